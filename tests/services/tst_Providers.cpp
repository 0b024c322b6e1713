// Service providers against the stand-in on the older command path: the list, the registration and edit
// dialog with its checks, the refused save and what the request log keeps of the password.
#include "core/dictionaries/LocalData.h"
#include "services/gateways/MnProviderList.h"
#include "services/gateways/RegProvider.h"
#include "shell/dialogs/DateField.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Providers {

using namespace standin;
using namespace gatewaytest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

// The place dictionaries as the login caches them.
void CacheDictionaries(ServiceFixture& f)
{
    // Each pair joins a fixture name to the path TLocalData gives for that dictionary, so the
    // dialog under test finds the three place lists on disk instead of asking the server for them.
    const QString from = Server::fixturesFolder() + QStringLiteral("/standin/dictionaries/");
    const std::pair<const char*, QString> files[] = {{"getlist_countries.xml", TLocalData::CountriesFile()},
                                                     {"getlist_regions.xml", TLocalData::RegionsFile()},
                                                     {"getlist_cities.xml", TLocalData::CitiesFile()}};
    for (const auto& [name, to] : files) {
        // QFile::copy does not overwrite, so a copy left by an earlier test has to go first or the
        // next line would fail. The result of the removal is not checked because on a first run
        // there is nothing to remove.
        QFile::remove(to);
        // A failed QVERIFY2 returns from this helper and not from the test that called it: the
        // test is marked as failed but runs on with a dictionary missing. The path is given as the
        // message to show which copy it was.
        QVERIFY2(QFile::copy(from + QLatin1String(name), to), qPrintable(to));
    }
    Q_UNUSED(f);
}

// Gives valid values to the inputs that checksInTheirOrder breaks one by one, and leaves the
// contract, the log-in and the payment system boxes as Prepare set them. Callers run Prepare
// first. The texts and codes reappear literally in the request expected by
// newProviderWithoutAContract, so a change here has to be made there too.
void FillValid(TfmRegProvider& d)
{
    d.edtCompanyName->setText(QStringLiteral("ООО «Ромашка»"));
    d.edtTrademark->setText(QStringLiteral("Ромашка"));
    d.edtContactName->setText(QStringLiteral("Иванов"));
    d.edtEmail->setText(QStringLiteral("info@romashka.example"));
    d.edtTel->setText(QStringLiteral("+7 495 000-00-00"));
    d.mAddress->setPlainText(QStringLiteral("ул. Садовая, 1"));
    ComboSetValue(d.cbCountry, QStringLiteral("643"));
    ComboSetValue(d.cbRegion, QStringLiteral("77"));
    ComboSetValue(d.cbCity, QStringLiteral("1"));
}

// Looks for the first entry that starts with the name and its equals sign, so a longer name with
// the same beginning does not match. For contract_num, 12 characters long, "contract_num=17/04-П"
// is cut from position 13 and gives "17/04-П". A parameter sent empty gives an empty string and a
// missing one gives "<absent>", so a comparison tells the two apart.
QString Field(const QStringList& params, const QString& name)
{
    for (const QString& p : params)
        if (p.startsWith(name + QLatin1Char('=')))
            return p.mid(name.size() + 1);
    return QStringLiteral("<absent>");
}

} // namespace

// Qt Test finds the private slots through the meta-object and takes the rows of a test from the
// slot of the same name with _data added. As the Q_OBJECT class lives in a .cpp, the .moc include
// at the end of the file is needed for it to link.
class TestProviders : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so a comparison of the
    // complete message list never sees boxes left by the row before.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Qt Test calls this after a failed check as well, so this recorder does not stay set as the
    // message service for whatever runs next.
    void cleanup() { ui::setMessageService(nullptr); }

    // Takes a new provider from the empty dialog to the accepted save. The contract and log-in
    // boxes stay off, which shows what is sent for the parts that are switched off.
    void newProviderWithoutAContract()
    {
        ServiceFixture f;
        f.LogIn();
        CacheDictionaries(f);
        ServeFixtures(*f.server, {"register_partner_provider"});
        // The main window has to exist before the save, because the last check reads from it
        // whether the saved provider switched its transact interface on.
        // aRefusedSaveKeepsTheDialogOpen checks the opposite outcome.
        TfmMain window;
        TfmRegProvider dialog(true);
        QVERIFY(dialog.Prepare(QString()));
        // An empty code means there is nothing to read. The check also shows that LogIn leaves no
        // entry in the request record, which the count of 0 in checksInTheirOrder depends on.
        QVERIFY(f.server->requests().isEmpty());
        QVERIFY(dialog.chkActive->isChecked());
        QVERIFY(!dialog.dtpContract->isEnabled() && !dialog.pnlLogin->isEnabled());
        QCOMPARE(dialog.dtpContract->date(), QDate::currentDate());
        FillValid(dialog);
        // With the contract box off the typed 12 must not travel: the request below carries
        // contract_num=-1.
        dialog.edtContractNum->setText(QStringLiteral("12"));   // typed, but no contract
        dialog.btnOk->click();
        const RecordedRequest sent = RequestsOf(*f.server, QStringLiteral("register_partner_provider")).last();
        // The complete list is compared, so names, order and values are all fixed. Without a
        // contract the date and the number go as -1, while the unused text values such as
        // contact_url and provider_login are sent empty and not left out.
        QCOMPARE(OwnParams(sent),
                 (QStringList{"company_name=ООО «Ромашка»", "trademark=Ромашка", "country=643", "region=77", "city=1",
                              "address=ул. Садовая, 1", "tel=+7 495 000-00-00", "contact_name=Иванов",
                              "contact_url=", "contact_email=info@romashka.example", "active=1", "activity_type=",
                              "contract_is=0", "contract_date=-1", "contract_num=-1", "work_eport=0",
                              "work_cyberplat=0", "work_webmoney=0", "work_rapida=0", "work_yandexmoney=0",
                              "work_osmp=0", "advanced=", "is_login=0", "provider_login=",
                              "provider_password="}));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Данные поставщика услуг сохранены."});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(window.TransactInterfaceEnabled());
    }

    // Each row names the input to break, the message expected and the object name of the page that
    // must be in front afterwards. The message column holds either an input's caption or a key
    // into LangMsg. The test tells them apart by form: a text that begins with "message" or
    // contains an underscore is a key, so a caption added here must do neither.
    void checksInTheirOrder_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tab");
        QTest::newRow("company") << "company" << "Название компании" << "tsCommon";
        QTest::newRow("trademark") << "trademark" << "Торговая марка" << "tsCommon";
        QTest::newRow("contact") << "contact" << "Контактное лицо" << "tsContacts";
        QTest::newRow("e-mail") << "email" << "message366" << "tsContacts";
        QTest::newRow("telephone") << "tel" << "Телефон" << "tsContacts";
        QTest::newRow("address") << "address" << "Адрес" << "tsContacts";
        QTest::newRow("city") << "city" << "Город" << "tsContacts";
        // The log-in box stays off in this row, yet a password without its repetition is still
        // refused: the comparison does not depend on the box.
        QTest::newRow("passwords differ, log-in off") << "password" << "pass_and_repass_not_correct" << "tsLogin";
    }

    // Starts from a completely valid dialog and spoils one row's input, so the box that appears
    // can be put down to that input. The dialog must then show the right page, put the focus on
    // the input, send nothing and stay open.
    void checksInTheirOrder()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        QFETCH(QString, tab);
        ServiceFixture f;
        f.LogIn();
        CacheDictionaries(f);
        TfmRegProvider dialog(true);
        QVERIFY(dialog.Prepare(QString()));
        FillValid(dialog);
        // The dialog is shown without exec, so the click on OK returns here and the open window
        // can be examined. Without this the visibility check at the end could not hold.
        dialog.show();
        // Stays null for the password row, which skips the focus check below.
        QWidget* focus = nullptr;
        // The company row also clears the telephone. With two inputs empty, the single box must
        // name the company, which proves that its check comes earlier and that checking stops at
        // the first failure.
        if (broken == QLatin1String("company"))
            dialog.edtCompanyName->clear(), dialog.edtTel->clear(), focus = dialog.edtCompanyName;
        else if (broken == QLatin1String("trademark"))
            dialog.edtTrademark->clear(), focus = dialog.edtTrademark;
        else if (broken == QLatin1String("contact"))
            dialog.edtContactName->clear(), focus = dialog.edtContactName;
        else if (broken == QLatin1String("email"))
            dialog.edtEmail->setText(QStringLiteral("info@ab.c")), focus = dialog.edtEmail;
        else if (broken == QLatin1String("tel"))
            dialog.edtTel->clear(), focus = dialog.edtTel;
        else if (broken == QLatin1String("address"))
            dialog.mAddress->clear(), focus = dialog.mAddress;
        else if (broken == QLatin1String("city"))
            dialog.cbCity->setCurrentIndex(-1), focus = dialog.cbCity;
        else
            dialog.edtPassword->setText(QStringLiteral("a"));   // its panel is off: nothing to focus
        dialog.btnOk->click();
        // An empty input is refused by the kit naming its caption; a wrong address or password in the window's words.
        if (message.startsWith(QLatin1String("message")) || message.contains(u'_'))
            QCOMPARE(Boxes(*m_messages), QStringList{"E:" + f.api->LangMsg.GetMessage(message)});
        else
            QCOMPARE(Boxes(*m_messages), QStringList{QStringLiteral("E:Заполните поле \"%1\".").arg(message)});
        QCOMPARE(dialog.pcMain->currentWidget()->objectName(), tab);
        // focusWidget of the dialog gives the child that last took the focus within it, so the
        // check does not need the window to be the active one on the desktop.
        if (focus)
            QCOMPARE(dialog.focusWidget(), focus);
        // Covers two things: the refused save was not sent, and the place lists came from the
        // cached files and not from the server.
        QCOMPARE(f.server->requestCount(), 0);
        QVERIFY(dialog.isVisible());
    }

    // A round trip: the provider is read, shown and saved without touching an input, so what goes
    // out must equal what came in. There is no TfmMain here, so the save must also succeed without
    // a main window.
    void editShowsTheProviderAndSendsItBack()
    {
        ServiceFixture f;
        f.LogIn();
        CacheDictionaries(f);
        ServeFixtures(*f.server, {"getparams_partner_provider", "setparams_partner_provider"});
        TfmRegProvider dialog(false);
        QVERIFY(dialog.Prepare(QStringLiteral("P-001")));
        // Prepare with a code has already asked for the provider when it returns, with that code
        // as the one parameter of its own.
        QCOMPARE(OwnParams(f.server->requests().last()), QStringList{"codes=P-001"});
        QVERIFY(dialog.chkContract->isChecked());
        QCOMPARE(dialog.dtpContract->date(), QDate(2023, 4, 17));
        // The combo shows the name from the cached city list, while the save below sends the code
        // 2 again.
        QCOMPARE(dialog.cbCity->currentText(), QStringLiteral("Зеленоград"));
        QVERIFY(dialog.chkLogin->isChecked() && dialog.pnlLogin->isEnabled());
        QVERIFY(dialog.chkRapida->isChecked() && !dialog.chkEport->isChecked());
        // Brings the first page to the front for the picture; the save does not depend on it.
        dialog.pcMain->setCurrentIndex(0);
        Screenshot(&dialog, QStringLiteral("provider"));
        dialog.btnOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QStringList sent = OwnParams(RequestsOf(*f.server, QStringLiteral("setparams_partner_provider")).last());
        QCOMPARE(sent.first(), QStringLiteral("codes=P-001"));
        // The date goes out as year, month and day with dashes: QDate(2023, 4, 17) becomes
        // 2023-04-17.
        QCOMPARE(Field(sent, QStringLiteral("contract_date")), QStringLiteral("2023-04-17"));
        QCOMPARE(Field(sent, QStringLiteral("contract_num")), QStringLiteral("17/04-П"));
        QCOMPARE(Field(sent, QStringLiteral("city")), QStringLiteral("2"));
        QCOMPARE(Field(sent, QStringLiteral("work_osmp")), QStringLiteral("1"));
        QCOMPARE(Field(sent, QStringLiteral("advanced")), QStringLiteral("Расчеты по лицевым счетам"));
        QCOMPARE(Field(sent, QStringLiteral("provider_password")), QStringLiteral("demo-provider"));

        // The password travels, the request log masks it.
        const QString log = LogText(f);
        // Checked first because an empty log would also pass the next line. Once the command is
        // known to be logged, the missing password says something about the masking.
        QVERIFY(log.contains(QStringLiteral("setparams_partner_provider")));
        QVERIFY(!log.contains(QStringLiteral("demo-provider")));
    }

    void aContractWithoutADateOrNumberIsNone_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("4 characters") << "2023";
        QTest::newRow("empty") << "";
    }

    // The server claims a contract with contract_is=1, but each row pairs it with a date that is
    // too short or empty and with the number -1, the same value a save without a contract sends.
    // The dialog must then treat the contract as absent and not trust the flag alone.
    void aContractWithoutADateOrNumberIsNone()
    {
        QFETCH(QString, date);
        ServiceFixture f;
        f.LogIn();
        CacheDictionaries(f);
        // The date is captured by value because the server keeps the handler and runs it later,
        // when Prepare asks for the provider.
        f.server->onCommand(QStringLiteral("getparams_partner_provider"), [date](const RecordedRequest&) {
            return Answer::success()
                .value(QStringLiteral("company_name"), QStringLiteral("ИП Сидоров"))
                .value(QStringLiteral("contract_is"), QStringLiteral("1"))
                .value(QStringLiteral("contract_date"), date)
                .value(QStringLiteral("contract_num"), QStringLiteral("-1"));
        });
        TfmRegProvider dialog(false);
        QVERIFY(dialog.Prepare(QStringLiteral("P-003")));
        QVERIFY(!dialog.chkContract->isChecked());
        QVERIFY(!dialog.edtContractNum->isEnabled());
        // A date that cannot be used is replaced by today, the same starting value a new provider
        // gets.
        QCOMPARE(dialog.dtpContract->date(), QDate::currentDate());
        // The answer has no "active" value, and for an existing provider that reads as inactive. A
        // new provider, by contrast, starts with the box on.
        QVERIFY(!dialog.chkActive->isChecked());
    }

    void aRefusedSaveKeepsTheDialogOpen()
    {
        ServiceFixture f;
        f.LogIn();
        CacheDictionaries(f);
        // The refusal carries a code and a text. The box below must show the server's text alone,
        // without the 14.
        f.server->onCommand(QStringLiteral("register_partner_provider"), [](const RecordedRequest&) {
            return Answer::refusal(14, QStringLiteral("Поставщик с таким названием уже есть"));
        });
        TfmMain window;
        TfmRegProvider dialog(true);
        QVERIFY(dialog.Prepare(QString()));
        FillValid(dialog);
        dialog.show();
        dialog.btnOk->click();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Поставщик с таким названием уже есть"});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.edtCompanyName->text(), QStringLiteral("ООО «Ромашка»"));
        // The main window may be told of a provider only after a successful save, so after the
        // refusal its transact interface is still off.
        QVERIFY(!window.TransactInterfaceEnabled());
    }

    // The server reports success but sends no values. RegProvider must take that as a provider it
    // could not read, warn and return false, and not open a dialog with empty inputs.
    void anUnreadableProviderIsNotShown()
    {
        ServiceFixture f;
        f.LogIn();
        CacheDictionaries(f);
        f.server->onCommand(QStringLiteral("getparams_partner_provider"),
                            [](const RecordedRequest&) { return Answer::success(); });
        // Stands ready to record a dialog that opens, with no step queued. Its empty list below is
        // the proof that none did.
        DialogScript dialogs;
        QVERIFY(!RegProvider(false, QStringLiteral("P-404")));
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(Boxes(*m_messages), QStringList{"W:" + f.api->LangMsg.GetMessage(QStringLiteral("message372"))});
    }

    // Follows the number of list requests through the actions: 1 after showing, still 1 after a
    // cancelled edit, 2 after a saved one and 3 after a registration.
    void theList()
    {
        ServiceFixture f;
        f.LogIn();
        CacheDictionaries(f);
        ServeFixtures(*f.server, {"getlist_partner_provider", "getparams_partner_provider",
                                  "setparams_partner_provider"});
        QWidget sheet;
        TfmMnProviderList list(nullptr, &sheet);
        sheet.show();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_partner_provider")).size(), 1);
        QCOMPARE(list.sgProviders->rowCount(), 4);
        QCOMPARE(list.CurrentCodes(), QStringLiteral("P-001"));
        // Rows count from 0, so this selects the third row of the table. The edit below must ask
        // for the code found there, P-002, and not for the one that was current at the start.
        list.sgProviders->setCurrentCell(2, 1);
        QCOMPARE(list.CurrentCodes(), QStringLiteral("P-002"));

        DialogScript dialogs;
        // Rejected is 0 and the added term is 0 as well, so the step returns 0. The sum makes the
        // return type int, as in the steps that return d.result(), and it uses the parameter.
        dialogs.then([](QDialog& d) { return QDialog::Rejected + 0 * d.result(); });
        list.btnEditClick();
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getparams_partner_provider")).last()),
                 QStringList{"codes=P-002"});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_partner_provider")).size(), 1);
        // Steps are taken in the order they are queued, so this one meets the second edit dialog.
        // The cast is not checked at run time, which makes that order a condition: the dialog must
        // be a TfmRegProvider.
        dialogs.then([](QDialog& d) {
            static_cast<TfmRegProvider&>(d).btnOk->click();
            return d.result();
        });
        list.btnEditClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_partner_provider")).size(), 2);
        // Registration refreshes whatever came of it.
        list.btnRegisterClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_partner_provider")).size(), 3);

        // The save above left its own box in the record. Without clearing it the comparison at the
        // end would find two texts instead of one.
        m_messages->shown.clear();
        const int before = f.server->requestCount();
        // The button answers with a message and sends nothing, so the request count must be the
        // same before and after.
        list.btnDelete->click();
        QCOMPARE(f.server->requestCount(), before);
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"I:" + f.api->LangMsg.GetMessage(QStringLiteral("del_provider_not_realized"))});
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestProviders)

} // namespace tst_Providers

#include "tst_Providers.moc"
