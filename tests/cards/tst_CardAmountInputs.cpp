// The PIN and card screens' number inputs mean what was typed: the discount's minimum count, the reserve's
// minimum and maximum set for all rows, and the pending card operations' sum filter go out as the number meant
// after a click into their preset "0", or are refused with the field named and nothing sent.
#include "cards/pins/PinDiscount.h"
#include "cards/pins/PinReserve.h"
#include "cards/stock/CardOperationList.h"
#include "core/text/ProgramLocale.h"
#include "shell/lists/EditableStringGrid.h"
#include "tests/cards/PinsTesting.h"
#include "tests/support/AmountInputTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CardAmountInputs {

using namespace cardstest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

TAmountInput DiscountCount()
{
    return {"discount's minimum count", QStringLiteral("add_pin_discount"), QStringLiteral("mincount"),
            QStringLiteral("При покупке не менее"), true, -1, [] {
                auto d = std::make_unique<TfmPinAddDiscount>(nullptr, 0);
                d->edtName->setText(QStringLiteral("Оптовая"));
                d->edtPersent->setText(QStringLiteral("2,5"));
                d->SetAll(true);
                TfmPinAddDiscount* p = d.get();
                return Opened(std::move(d), p->edtMinCount, [p] { p->btnSave->click(); });
            }};
}

// The first changed row's attribute `attribute` of the reserve document.
QString ReserveValue(const standin::RecordedRequest& r, const QString& attribute)
{
    const QRegularExpression row(QStringLiteral("<row [^>]*\\b") + attribute + QStringLiteral("=\"([^\"]*)\""));
    return row.match(r.param(QStringLiteral("reserve"))).captured(1);
}

// A bound of the reserve set for all rows with "Установить" and saved; the other bound is set wide enough that
// the rows stay in order.
TAmountInput ReserveBound(const char* name, bool minimum)
{
    const QString attribute = minimum ? QStringLiteral("min") : QStringLiteral("max");
    return {name,
            QStringLiteral("set_pin_reserve"),
            attribute,
            minimum ? QStringLiteral("Минимальный резерв") : QStringLiteral("Максимальный резерв"),
            true,
            -1,
            [minimum] {
                auto d = std::make_unique<TfmPinReserve>();
                d->cbPoint->setCurrentIndex(-1);
                d->cbPoint->setCurrentIndex(0);
                d->chkMin->setChecked(true);
                d->chkMax->setChecked(true);
                (minimum ? d->edtMax : d->edtMin)->setText(minimum ? QStringLiteral("999999") : QStringLiteral("0"));
                TfmPinReserve* p = d.get();
                // A refused bound marks no row, and the save would then send an empty reserve.
                return Opened(std::move(d), minimum ? p->edtMin : p->edtMax, [p] {
                    p->SetClick();
                    if (!p->sgReserve->MarkedRows().isEmpty())
                        p->SaveClick();
                });
            },
            [attribute](const standin::RecordedRequest& r) { return ReserveValue(r, attribute); }};
}

TAmountInput PendingSum()
{
    return {"pending card operations' sum", QStringLiteral("getlist_card_pending"), QStringLiteral("sum"),
            QStringLiteral("Сумма"), false, -1, [] {
                auto d = std::make_unique<TfmCardOperationList>(nullptr);
                d->resize(1100, 650);
                TfmCardOperationList* p = d.get();
                return Opened(std::move(d), p->edtSum, [p] { p->Refresh(); });
            }};
}

}   // namespace

class TestCardAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyPinAndCardInputSendsTheNumberMeant()
    {
        Session s;
        pinstest::Serve(*s.f.server);
        testsupport::WalkAmountInputs(s, {DiscountCount(), ReserveBound("reserve minimum", true),
                                          ReserveBound("reserve maximum", false), PendingSum()});
    }

    // An empty sum filter is the list's "any"; an empty bound of the reserve is refused like a word.
    void emptyFiltersAndBounds()
    {
        Session s;
        pinstest::Serve(*s.f.server);
        TfmCardOperationList list(nullptr);
        list.edtSum->clear();
        QVERIFY(list.Refresh());
        QCOMPARE(s.sent(QStringLiteral("getlist_card_pending")).last().param(QStringLiteral("sum")),
                 QStringLiteral("-1"));

        TfmPinReserve reserve;
        reserve.cbPoint->setCurrentIndex(-1);
        reserve.cbPoint->setCurrentIndex(0);
        reserve.chkMax->setChecked(true);
        reserve.edtMax->clear();
        s.messages->shown.clear();
        reserve.SetClick();
        QVERIFY2(s.boxes().size() == 1 && s.boxes().first().contains(QStringLiteral("\"Максимальный резерв\"")),
                 qPrintable(s.boxes().join(u'|')));
        QVERIFY(reserve.sgReserve->MarkedRows().isEmpty());
    }
};

BREVANTO_QTEST(TestCardAmountInputs)

}   // namespace tst_CardAmountInputs

#include "tst_CardAmountInputs.moc"
