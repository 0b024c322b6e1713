// The card sale's amount inputs mean what was typed: the face value and the number of electronic cheques send
// the amount meant after a click into their preset, or refuse the text with the field named and send nothing.
#include "cards/sale/OpCreateEcheck.h"
#include "cards/sale/OpListEcheck.h"
#include "cards/sale/VarnelOrder.h"
#include "core/text/ProgramLocale.h"
#include "tests/cards/sale/SaleTesting.h"
#include "tests/support/AmountInputTable.h"

#include <QComboBox>
#include <QPushButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using namespace saletest;
using testsupport::Opened;
using testsupport::TAmountInput;
using testsupport::TOpenedInput;

namespace {

// The cheque dialog with an account chosen; the other of its two figures keeps a valid value.
TOpenedInput Cheques(TAmountField* TfmOpCreateEcheck::*field)
{
    auto d = std::make_unique<TfmOpCreateEcheck>();
    if (!WaitAccounts(*d->cbZenk))
        qWarning("the accounts did not arrive");
    d->cbZenk->setCurrentIndex(2);
    d->edtSumm->setText(QStringLiteral("10"));
    TfmOpCreateEcheck* p = d.get();
    return Opened(std::move(d), p->*field, [p] { p->btnCreate->click(); });
}

QList<TAmountInput> ChequeInputs()
{
    const QString cmd = QStringLiteral("create_echeck");
    return {
        {"cheque face value", cmd, QStringLiteral("summ"), QStringLiteral("Номинал"), false, -1,
         [] { return Cheques(&TfmOpCreateEcheck::edtSumm); }},
        {"number of cheques", cmd, QStringLiteral("count"), QStringLiteral("Количество"), true, -1,
         [] { return Cheques(&TfmOpCreateEcheck::edtCount); }},
    };
}

// The written cheques' list: how many to show, and from which.
TAmountInput ChequeList(const char* name, const char* param, const QString& caption,
                        TAmountField* TfmOpListEcheck::*field)
{
    return {name, QStringLiteral("getlist_echeck"), QLatin1String(param), caption, true, -1, [field] {
                auto d = std::make_unique<TfmOpListEcheck>();
                TfmOpListEcheck* p = d.get();
                return Opened(std::move(d), p->*field, [p] { p->btnRefresh->click(); });
            }};
}

// The card order with a type, a delivery picked up at the office, and a variant.
TAmountInput CardOrderCount()
{
    return {"ordered cards", QStringLiteral("add_varnelcard_order"), QStringLiteral("card_count"),
            QStringLiteral("Количество"), true, -1, [] {
                auto d = std::make_unique<TfmVarnelOrder>();
                if (!d->Load())
                    qWarning("the card order did not load");
                d->cbCardType->setCurrentIndex(0);
                d->cbTransport->setCurrentIndex(2);
                d->cbVariant->setCurrentIndex(0);
                d->cbTypeOut->setCurrentIndex(2);
                TfmVarnelOrder* p = d.get();
                return Opened(std::move(d), p->seCount, [p] { p->btnOrder->click(); });
            }};
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyChequeInputSendsTheAmountMeant()
    {
        Session s;
        ServeSale(*s.f.server);
        // The written cheques' viewer is closed as it opens.
        ModalScript script;
        testsupport::WalkAmountInputs(s, ChequeInputs());
        testsupport::WalkAmountInputs(
            s, {ChequeList("cheques shown", "num_limit", QStringLiteral("Ограничение"), &TfmOpListEcheck::edtNumLimit),
                ChequeList("first cheque shown", "from_limit", QStringLiteral("Начиная с"), &TfmOpListEcheck::seFromLimit),
                CardOrderCount()});
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
