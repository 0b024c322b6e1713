// The card sale's amount inputs mean what was typed: the face value and the number of electronic cheques send
// the amount meant after a click into their preset, or refuse the text with the field named and send nothing.
#include "cards/sale/OpCreateEcheck.h"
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
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
