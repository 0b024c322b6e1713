// Every amount typed in the deposit, credit and credit-application dialogs reaches the stand-in as the one
// amount codec writes it: blanks and the locale's group separators gone, "." as the decimal separator.

#include "accounts/credits/CreditApplication.h"
#include "accounts/credits/CreditParams.h"
#include "accounts/deposits/DepositParams.h"
#include "core/dictionaries/LocalData.h"
#include "core/text/TextUtils.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/PickListSupport.h"
#include "tests/standin/AccountsHandlers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmounts {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::RequestsOf;

namespace {

const QString kDeposit = QStringLiteral("42303840000000000517");
const QString kCredit = QStringLiteral("45507810000000000031");
const QString kUid = QStringLiteral("720000000000042");
// Each entry is both a command and a file name: "write_borrow" is answered from
// standin/accounts/write_borrow.xml. A command added here needs an XML file of the same name.
const QStringList kFixtures{"getlist_deposit_type", "getparams_deposit_type", "adm_getparams_deposit",
                            "deposit_calculation",  "sub_create_deposit",     "sub_setparams_deposit",
                            "getlist_borrow_type",  "getparams_borrow_type",  "sub_getparams_borrow",
                            "borrow_calculation",   "sub_setparams_borrow",   "write_borrow",
                            "extradition_amount_borrow", "extradition_borrow"};

// Builds an answer holding a single table. Cells match columns by position, so each row must list
// its values in the order of `columns`: with "code" first and "small_name" second, a row starts
// "810", "RUB".
Answer With(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    Answer a;
    a.tables.append(t);
    return a;
}

// The surroundings of one data row. Construction order matters: login comes first, then the canned
// answers, and only then can a driver open a dialog that asks for them.
struct Env
{
    Env()
    {
        InitGSxBigInt();
        QString reason;
        // A failed login leaves only a warning in the test log and construction goes on, so look
        // for that warning first when a row fails.
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // Code 840 has to stay in this list, because DepositCreate selects its currency by that
        // value.
        f.server->onCommand(QStringLiteral("getlist_curr"), [](const RecordedRequest&) {
            return With(QStringLiteral("curr"), {"code", "small_name", "full_name", "precision"},
                        {{"810", "RUB", "Российский рубль", "2"}, {"840", "USD", "Доллар США", "2"}});
        });
        // Answers with the one client whatever the request asks for. It shares kUid with the
        // drivers, so the id they type is the id the server knows.
        f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
            return With(QStringLiteral("t"), {"id", "name"}, {{kUid, "ООО Ромашка"}});
        });
        // The answer is registered ahead of GetListKeywords, so the command can already be served
        // when the dictionary is loaded. The returned result itself is not used here.
        f.server->onCommandFixture(QStringLiteral("getlist_keywords"),
                                   QStringLiteral("standin/dictionaries/getlist_keywords.xml"));
        IResultCMDPtr keywords;
        TLocalData::GetListKeywords(keywords);
        standin::installAccountsHandlers(*f.server);
        for (const QString& cmd : kFixtures)
            f.server->onCommandFixture(cmd, QStringLiteral("standin/accounts/") + cmd + QStringLiteral(".xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    }
    ~Env()
    {
        // The runners set by CreditApproval and CreditPayout capture the typed text by reference,
        // so they must not outlive the row. The test declares Env after that text, which means
        // this runs while the text still exists.
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }
    // The named parameter of the last request of `cmd`; "<none>" when nothing was sent.
    QString Sent(const QString& cmd, const QString& name) const
    {
        const QList<RecordedRequest> sent = RequestsOf(*f.server, cmd);
        if (sent.isEmpty())
            return QStringLiteral("<none>");
        // Only the most recent request counts, and the first parameter of that name wins.
        for (const auto& [n, v] : sent.last().params)
            if (n == name)
                return v;
        return QStringLiteral("<absent>");
    }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Types `typed` into the dialog's amount, sends, and returns what the server received.
using Send = std::function<QString(Env&, const QString& typed)>;

// Opens the existing deposit for editing and uses the calculate button, whose request carries the
// amount as "sum". A failed Prepare returns a marker that no row expects, so the row fails with a
// readable reason.
QString DepositCalculation(Env& env, const QString& typed)
{
    TfmPayDepositParams dialog(kDeposit, kUid, otEdit);
    if (!dialog.Prepare())
        return QStringLiteral("<not prepared>");
    dialog.edtSumDeposit->setText(typed);
    dialog.btnCalculate->click();
    return env.Sent(QStringLiteral("deposit_calculation"), QStringLiteral("sum"));
}

// Same dialog and mode as DepositCalculation, but through the save handler, which sends another
// command and names the amount "sum_planned".
QString DepositEdit(Env& env, const QString& typed)
{
    TfmPayDepositParams dialog(kDeposit, kUid, otEdit);
    if (!dialog.Prepare())
        return QStringLiteral("<not prepared>");
    dialog.edtSumDeposit->setText(typed);
    dialog.btnSaveClick();
    return env.Sent(QStringLiteral("sub_setparams_deposit"), QStringLiteral("sum_planned"));
}

// A new deposit has no account or client yet, so type, client and currency are filled in first.
// The amount goes in last and replaces whatever text the field holds by then.
QString DepositCreate(Env& env, const QString& typed)
{
    TfmPayDepositParams dialog(QString(), QString(), otAdd);
    if (!dialog.Prepare())
        return QStringLiteral("<not prepared>");
    dialog.cbType->setCurrentIndex(0);
    dialog.edtIDClient->setText(kUid);
    ComboSetValue(dialog.cbTypeCurr, QStringLiteral("840"));
    dialog.edtSumDeposit->setText(typed);
    dialog.btnSaveClick();
    return env.Sent(QStringLiteral("sub_create_deposit"), QStringLiteral("amount"));
}

// Calculation is driven with just type, period and amount; CreditSave also fills client, status
// and order number before it saves.
QString CreditCalculation(Env& env, const QString& typed)
{
    TfmPayCreditParams dialog(QString(), otAdd, true);
    if (!dialog.Prepare())
        return QStringLiteral("<not prepared>");
    ComboSetValue(dialog.cbType, QStringLiteral("1"));
    dialog.edtPeriod->setText(QStringLiteral("12"));
    dialog.edtSum->setText(typed);
    dialog.btnCalcCredit->click();
    return env.Sent(QStringLiteral("borrow_calculation"), QStringLiteral("amount"));
}

QString CreditSave(Env& env, const QString& typed)
{
    TfmPayCreditParams dialog(QString(), otAdd, true);
    if (!dialog.Prepare())
        return QStringLiteral("<not prepared>");
    dialog.edtIDClient->setText(kUid);
    ComboSetValue(dialog.cbType, QStringLiteral("1"));
    ComboSetValue(dialog.cbStatus, QStringLiteral("0"));
    dialog.edtOrderNum->setText(QStringLiteral("К-1"));
    dialog.edtPeriod->setText(QStringLiteral("12"));
    dialog.edtSum->setText(typed);
    dialog.btnSaveParams->click();
    return env.Sent(QStringLiteral("sub_setparams_borrow"), QStringLiteral("amount"));
}

// IssuanceOfCredit opens its dialog itself, so the driver cannot reach the fields directly. The
// runner is installed before the call and acts as the user: it types, presses OK and returns the
// dialog's result.
QString CreditApproval(Env& env, const QString& typed)
{
    SetModalRunner([&](QDialog& d) {
        // The cast is unchecked, so the runner is valid only while TFmIssuanceOfCredit is the sole
        // dialog this call runs modally.
        auto& dialog = static_cast<TFmIssuanceOfCredit&>(d);
        dialog.edtSum->setText(typed);
        dialog.btnOk->click();
        return dialog.result();
    });
    // The 10.00 passed in differs from every expected amount in the table, so a request that
    // carried it instead of the typed text would fail the row.
    IssuanceOfCredit(QStringLiteral("10.00"), kCredit, QStringLiteral("ООО Ромашка"), QStringLiteral("К-1"));
    return env.Sent(QStringLiteral("extradition_amount_borrow"), QStringLiteral("amount"));
}

// Works like CreditApproval, with the payout dialog and its own command. Installing this runner
// replaces any earlier one.
QString CreditPayout(Env& env, const QString& typed)
{
    SetModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFmRecordOutputBorrow&>(d);
        dialog.edtSum->setText(typed);
        dialog.btnOk->click();
        return dialog.result();
    });
    CreateRecordOutputBorrow(QStringLiteral("10.00"), kCredit, QStringLiteral("ИП"), QString(), QStringLiteral("К-2"));
    return env.Sent(QStringLiteral("extradition_borrow"), QStringLiteral("amount"));
}

} // namespace

} // namespace tst_TypedAmounts

// Lets QtTest store a Send in a data column. The macro specialises a Qt template and so must stand
// at global scope, after Send is defined and before the column is added or fetched; that is why
// the namespace is closed and reopened around it.
Q_DECLARE_METATYPE(tst_TypedAmounts::Send)

namespace tst_TypedAmounts {

// QtTest pairs the test slot with the slot of the same name plus "_data", so the two must be
// renamed together.
class TestTypedAmounts : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each data row, failed ones included, so a row's locale does not leak
    // into whatever runs next in the process.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void amountAsTheServerGetsIt_data();
    void amountAsTheServerGetsIt();
};

// Crosses seven drivers with seven amounts, giving 49 rows. A driver added to the first list is
// tried with all the amounts without further changes.
void TestTypedAmounts::amountAsTheServerGetsIt_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    const QList<std::pair<const char*, Send>> dialogs{
        {"deposit calculation", DepositCalculation}, {"deposit edit", DepositEdit},
        {"deposit create", DepositCreate},           {"credit calculation", CreditCalculation},
        {"credit save", CreditSave},                 {"credit approval", CreditApproval},
        {"credit payout", CreditPayout}};
    const QString nbsp(QChar(0x00A0));
    // Fields are row name, default locale, typed text and expected text. Fraction digits are
    // expected as typed, without padding: "1 234,5" becomes "1234.5", and " 250 " loses its outer
    // blanks but gains no ".00".
    const QList<std::tuple<const char*, QString, QString, QString>> amounts{
        {"blank groups", QStringLiteral("ru_RU"), QStringLiteral("1 000,50"), QStringLiteral("1000.50")},
        {"no-break groups", QStringLiteral("ru_RU"), QStringLiteral("1") + nbsp + QStringLiteral("000") + nbsp + QStringLiteral("000,5"),
         QStringLiteral("1000000.5")},
        // Only blanks group digits; "," and "." are both decimal marks, under every system locale.
        {"comma under de", QStringLiteral("de_DE"), QStringLiteral("1 000,50"), QStringLiteral("1000.50")},
        {"point under de", QStringLiteral("de_DE"), QStringLiteral("1000.50"), QStringLiteral("1000.50")},
        {"comma under en", QStringLiteral("en_US"), QStringLiteral("1234,50"), QStringLiteral("1234.50")},
        {"comma under C", QStringLiteral("C"), QStringLiteral("1 234,5"), QStringLiteral("1234.5")},
        {"whole", QStringLiteral("ru_RU"), QStringLiteral(" 250 "), QStringLiteral("250")}};
    // The row name joins both parts, as in "credit save, comma under de", so a failure names the
    // dialog and the amount.
    for (const auto& [dialog, send] : dialogs)
        for (const auto& [name, locale, typed, sent] : amounts)
            QTest::addRow("%s, %s", dialog, name) << send << locale << typed << sent;
}

void TestTypedAmounts::amountAsTheServerGetsIt()
{
    QFETCH(Send, send);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    // Set before Env and the dialog are built, because a default-constructed QLocale takes the
    // default in force at its construction.
    QLocale::setDefault(QLocale(locale));
    Env env;
    // QCOMPARE returns from the function on a mismatch; Env is a local, so its destructor still
    // resets the global hooks.
    QCOMPARE(send(env, typed), sent);
}

BREVANTO_QTEST(TestTypedAmounts)

} // namespace tst_TypedAmounts

#include "tst_TypedAmounts.moc"
