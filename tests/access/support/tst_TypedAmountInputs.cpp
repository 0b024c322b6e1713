// The notification settings' balance threshold means what was typed: with its notice on it goes out as the
// amount meant after a click into its preset, or is refused with the field named, nothing sent and the text kept.
#include "access/support/InformatorSettings.h"
#include "core/text/ProgramLocale.h"
#include "tests/access/support/SupportTesting.h"
#include "tests/support/AmountInputTable.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using namespace supporttest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

QList<TAmountInput> SupportInputs()
{
    return {
        {"balance threshold", QStringLiteral("set_sms_confirm"), QStringLiteral("info_balance_less_value"),
         QStringLiteral("Граница баланса"), false, -1,
         [] {
             auto d = std::make_unique<TfmInformatorSettings>();
             d->Load();
             // The threshold is read only while its notice is on.
             d->chkAdditional->setChecked(true);
             d->Flag(QStringLiteral("info_balance_less"))->setChecked(true);
             TfmInformatorSettings* p = d.get();
             return Opened(std::move(d), p->edtBalanceValue, [p] { p->btnOk->click(); });
         }},
    };
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everySupportInputSendsTheAmountMeant()
    {
        Session s;
        testsupport::WalkAmountInputs(s, SupportInputs());
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
