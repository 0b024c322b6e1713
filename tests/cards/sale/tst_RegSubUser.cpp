// The registration of a new user with a card sale: the session's stand-in for the lists and the sale, the
// registration desk (a server that asks for no client certificate) for the registration server's addresses.
#include "cards/sale/RegSubUser.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/registration/KeyFileWriter.h"
#include "tests/cards/sale/SaleTesting.h"
#include "tests/standin/RegistrationHandlers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegSubUser {

using namespace saletest;

namespace {

// Has to pass PasswordAllowed, and is unusual enough that finding it in a log can only mean that
// it was written there.
const QString kPassword = QStringLiteral("Ulv-pass.77");

// The session's stand-in with the sale folder, and the registration desk.
struct Registration
{
    Registration()
    {
        standin::ServerOptions options;
        options.requireClientCert = false;
        reg = std::make_unique<standin::Server>(testsupport::SharedCertificates(), options);
        QString err;
        // Ends the whole test program, since no test that uses this struct could say anything
        // useful without the desk.
        if (!reg->start(&err))
            qFatal("registration desk: %s", qPrintable(err));
        desk = standin::installRegistration(*reg, testsupport::SharedCertificates());
        reg->onCommandFixture(QStringLiteral("getcurr"), kFolder + QStringLiteral("getcurr.xml"));
        reg->onCommandFixture(QStringLiteral("getparams_register"), kFolder + QStringLiteral("getparams_register.xml"));
        ServeSale(*t.f.server);
        t.f.server->onCommandFixture(QStringLiteral("getlist_countries"),
                                     QStringLiteral("standin/dictionaries/getlist_countries.xml"));
        // The sale is sent to the session's server but handled by the desk, so the user registered
        // here is the one the desk knows when "end" arrives at the other server. The lambda holds
        // its own copy of the desk pointer.
        t.f.server->onCommand(QStringLiteral("sell_ulvenor_card_and_reg"),
                              [d = desk](const standin::RecordedRequest& r) { return d->sellAndRegister(r); });
        // Sends the older command channel to the desk. The address is read after start(), when the
        // server is listening.
        SessionOlderCmd().ServerName = reg->address();
        QString why;
        TLocalData::UpdateCountries(why);
    }
    // Sees only what reached the desk. The sale goes to the session's server and has to be looked
    // up with t.sent().
    QList<standin::RecordedRequest> regSent(const QString& cmd) const { return testsupport::RequestsOf(*reg, cmd); }

    // The main page filled so that it passes its checks.
    void FillMain(TfmRegSubUser& w) const
    {
        // The lists are set by the value that is sent, not by the text shown: 643 and 63 come back
        // as "country" and "region" in the request for the definitions.
        ComboSetValue(w.cbCitizenship, QStringLiteral("643"));
        ComboSetValue(w.cbRegion, QStringLiteral("63"));
        w.edtEmail->setText(QStringLiteral("new.holder@example.org"));
        w.edtMobile->setText(QStringLiteral("79270001122"));
        w.edtPassword->setText(kPassword);
        w.edtRePassword->setText(kPassword);
        w.edtPayPassword->setText(QStringLiteral("pay-5566"));
        w.edtRePayPassword->setText(QStringLiteral("pay-5566"));
        w.edtCardNumber->setText(QStringLiteral("2200123400000029"));
        w.edtSecretWord->setText(QStringLiteral("Ромашка"));
    }

    // Declared first, so the session exists before the constructor body uses its server and is
    // destroyed after the desk, as members go in reverse order.
    Session t;
    std::unique_ptr<standin::Server> reg;
    standin::RegistrationDeskPtr desk;
};

// Every input a page marks required and leaves empty gets a value (the definitions' fields the tests do not name).
void FillMarked(QWidget* page)
{
    // Fields that already hold something are skipped, so values a test has set by name survive.
    // The text typed depends on the kind of input and has no meaning of its own.
    for (QWidget* input : page->findChildren<QWidget*>()) {
        if (!IsMarkedRequired(input) || !IsEmptyInput(input))
            continue;
        if (auto* date = qobject_cast<TDateField*>(input))
            date->setDate(QDate(2015, 6, 1));
        else if (auto* line = qobject_cast<QLineEdit*>(input))
            line->setText(line->inputMask().isEmpty() ? QStringLiteral("123") : QStringLiteral("123456"));
        else if (auto* text = qobject_cast<QPlainTextEdit*>(input))
            text->setPlainText(QStringLiteral("ОВД района"));
        else if (auto* combo = qobject_cast<QComboBox*>(input)) {
            combo->setCurrentIndex(0);
            if (IsEmptyInput(combo)) {   // a list the stand-in leaves without a choice
                combo->addItem(QStringLiteral("Паспорт"), QStringLiteral("21"));
                combo->setCurrentIndex(combo->count() - 1);
            }
        }
        else if (auto* box = qobject_cast<QAbstractButton*>(input))
            box->setChecked(true);
    }
}

// Fills the personal, bank and address pages in one go, so it can be called once the first next()
// has built the fields. The named fields come first, since FillMarked would otherwise put "123"
// into an empty surname. A QVERIFY that fails here leaves only this helper, not the calling test.
void FillPersonal(TfmRegSubUser& w)
{
    QVERIFY(w.Field(QStringLiteral("surname")));
    qobject_cast<QLineEdit*>(w.Field(QStringLiteral("surname")))->setText(QStringLiteral("Лаптева"));
    qobject_cast<QLineEdit*>(w.Field(QStringLiteral("firstname")))->setText(QStringLiteral("Ирина"));
    // Index 1 is the female entry: the sale later sends it as "male=female".
    qobject_cast<QComboBox*>(w.Field(QStringLiteral("male")))->setCurrentIndex(1);
    qobject_cast<TDateField*>(w.Field(QStringLiteral("date_birth")))->setDate(QDate(1991, 4, 17));
    FillMarked(w.page(TfmRegSubUser::pgPersonal));
    // The page is null when the definitions hold no bank group.
    if (w.page(TfmRegSubUser::pgBank))
        FillMarked(w.page(TfmRegSubUser::pgBank));
    FillMarked(w.page(TfmRegSubUser::pgAddress));
}

} // namespace

// The wizard tests share one path: FillMain and next() fetch the definitions and build the fields,
// FillPersonal fills all later pages, and each further next() moves one page on, through the bank
// page if there is one, to the address page. There CustomButton1 registers the user. The pattern
// and file name tests call static methods and need no server.
class TestRegSubUser : public QObject
{
    Q_OBJECT

private slots:
    void passwordPattern_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("allowed");
        // An empty password passes the pattern; the rule limits only what has been typed. The
        // other rows mark the edges: 4 characters fail and 5 pass, 127 pass and 128 fail.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("4 characters") << "ab1_" << false;
        QTest::newRow("5 characters") << "ab1_!" << true;
        QTest::newRow("a blank") << "abc de" << false;
        QTest::newRow("a Cyrillic letter") << QStringLiteral("abcdЖ1") << false;
        // The sample has 14 characters, so ten copies give 140 and left(127) cuts them to the
        // longest length allowed. It also runs through the permitted signs.
        QTest::newRow("127 allowed") << QString(QStringLiteral("aZ09_-.!@$%^*=")).repeated(10).left(127) << true;
        QTest::newRow("128") << QString(128, u'a') << false;
    }
    void passwordPattern()
    {
        QFETCH(QString, password);
        QFETCH(bool, allowed);
        QCOMPARE(TfmRegSubUser::PasswordAllowed(password), allowed);
    }

    // Each step repairs the previous fault and makes a new one, so the four collected messages
    // show the order of the checks.
    void mainChecksInOrder()
    {
        Registration r;
        TfmRegSubUser w;
        r.FillMain(w);
        QStringList said;
        // Clears the old boxes first, so each call adds only its own. The final comparison with
        // four entries also fails if a check says two things at once. QVERIFY leaves only the
        // lambda, and the steps after it still run.
        auto next = [&] {
            r.t.messages->shown.clear();
            QVERIFY(!w.MainNext());
            said << r.t.boxes();
        };
        // Four characters are too few, and the repeated password no longer matches either. Only
        // the message for the pattern is expected, so that check runs before the comparison of the
        // two.
        w.edtPassword->setText(QStringLiteral("abcd"));
        next();
        w.edtPassword->setText(kPassword);
        w.edtRePassword->setText(QStringLiteral("other"));
        next();
        w.edtRePassword->setText(kPassword);
        w.edtRePayPassword->clear();
        next();
        w.edtRePayPassword->setText(QStringLiteral("pay-5566"));
        w.edtMobile->clear();
        next();
        QCOMPARE(said, (QStringList{"E:" + LangMessage("message376"), "E:" + LangMessage("message346"),
                                    "E:" + LangMessage("message324"),
                                    QStringLiteral("E:Заполните поле \"Мобильный телефон\".")}));
        // A main page that fails its checks must not ask the desk for definitions, as that request
        // carries the email and the password.
        QVERIFY(r.regSent(QStringLiteral("getparams_register")).isEmpty());
    }

    // The fields come from the definitions once; skipped numbers stay out; the groups grow and move down.
    void fieldsFromDefinitions()
    {
        Registration r;
        TfmRegSubUser w;
        // The currency is already chosen when the wizard opens, before anything is filled in; it
        // is sent as 810.
        QCOMPARE(w.cbCurr->currentText(), QStringLiteral("RUB - Российский рубль"));
        r.FillMain(w);
        ShowAt(w, 640, 600);
        w.next();
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgPersonal));
        const auto asked = r.regSent(QStringLiteral("getparams_register"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(Fields(asked.first(), {"country", "usertype", "email", "password", "region", "curr"}),
                 (QStringList{"country=643", "usertype=1", "email=new.holder@example.org", "password=" + kPassword,
                              "region=63", "curr=810"}));
        QVERIFY(w.Field(QStringLiteral("male")) && w.Field(QStringLiteral("date_birth")));
        QVERIFY(!w.Field(QStringLiteral("service_c")) && !w.Field(QStringLiteral("service_d")));
        QVERIFY(!w.Field(QStringLiteral("service_g")));
        // The kind in a definition decides the class of the input. A cast to the wrong class gives
        // null and fails the check.
        QVERIFY(qobject_cast<QLineEdit*>(w.Field(QStringLiteral("pasport_code_place"))));
        QVERIFY(qobject_cast<QPlainTextEdit*>(w.Field(QStringLiteral("pasport_place_delivery"))));
        QVERIFY(qobject_cast<QRadioButton*>(w.Field(QStringLiteral("ipdl_you"))));
        QCOMPARE(qobject_cast<QComboBox*>(w.Field(QStringLiteral("male")))->currentText(), QStringLiteral("Женский"));
        // The field "Mobile" from the definitions starts with the number typed on the main page.
        QCOMPARE(qobject_cast<QLineEdit*>(w.Field(QStringLiteral("Mobile")))->text(), QStringLiteral("79270001122"));
        // Rows 27 pixels apart below the static citizenship list; the next box 8 pixels below the grown one.
        QWidget* surname = w.Field(QStringLiteral("surname"));
        QWidget* firstname = w.Field(QStringLiteral("firstname"));
        QCOMPARE(surname->geometry().left(), 184);
        QCOMPARE(surname->width(), 230);
        // The label 27 pixels below the input above it, the input 3 pixels above its label.
        QCOMPARE(firstname->y() - surname->y(), 24);
        auto* gb11 = w.findChild<QGroupBox*>(QStringLiteral("gb11"));
        auto* gb12 = w.findChild<QGroupBox*>(QStringLiteral("gb12"));
        // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first free
        // row and 8 more the gap. With a top of 10 and a height of 100, bottom() is 109 and the
        // next box starts at 118.
        QCOMPARE(gb12->y(), gb11->geometry().bottom() + 1 + 8);
        // The box ends 10 pixels below its lowest field. The field's geometry is relative to the
        // box, so its lower edge can be compared with the height directly.
        QCOMPARE(gb11->height(), w.Field(QStringLiteral("birth_place"))->geometry().bottom() + 1 + 10);
        // The captions are the server's texts: shown as they stand, never as markup.
        auto* surnameLabel = w.findChild<QLabel*>(QStringLiteral("lblsurname"));
        QVERIFY(surnameLabel);
        QCOMPARE(surnameLabel->textFormat(), Qt::PlainText);
        QCOMPARE(surnameLabel->toolTip(), QStringLiteral("Фамилия"));
        ScreenShot(QStringLiteral("registration-personal"));

        // Back and on again: asked again, nothing built twice.
        w.back();
        w.next();
        // The second request shows that the definitions are fetched on every pass, while the
        // single edtsurname below shows that the fields are built only once.
        QCOMPARE(r.regSent(QStringLiteral("getparams_register")).size(), 2);
        QCOMPARE(w.findChildren<QWidget*>(QStringLiteral("edtsurname")).size(), 1);
        QVERIFY(w.HasBankPage());
        FillPersonal(w);
        w.next();
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgBank));
    }

    void noBankGroupRemovesTheBankPage()
    {
        Registration r;
        // Replaces the desk's default definitions, so it has to come before the wizard asks for
        // them.
        r.reg->onCommandFixture(QStringLiteral("getparams_register"),
                                kFolder + QStringLiteral("single/getparams_register_nobank.xml"));
        TfmRegSubUser w;
        w.show();
        r.FillMain(w);
        w.next();
        // The page goes only after the definitions have arrived without a bank group, which is why
        // this is checked after next().
        QVERIFY(!w.HasBankPage());
        FillPersonal(w);
        w.next();
        // One next() is enough here, since the personal page leads straight to the address page.
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgAddress));
        // The address page holds the country and region chosen on the main page, 643 and 63,
        // though the test names neither of them there.
        QCOMPARE(ComboGetValue(w.cbJurCountry), QStringLiteral("643"));
        QCOMPARE(ComboGetValue(w.cbJurRegion), QStringLiteral("63"));
        QCOMPARE(ComboGetValue(w.cbFactCity), QStringLiteral("1280"));
    }

    // The pages the server defines ask for their marked fields before the wizard moves on or registers.
    void laterPagesAskForTheirRequiredFields()
    {
        Registration r;
        TfmRegSubUser w;
        w.show();
        r.FillMain(w);
        w.next();
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgPersonal));
        r.t.messages->shown.clear();
        // Nothing has been filled on the personal page yet, so the wizard must stay. One box is
        // expected although several fields are empty: the check stops at the first.
        w.next();
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgPersonal));
        QCOMPARE(r.t.boxes().size(), 1);
        QVERIFY2(r.t.boxes().first().startsWith(QStringLiteral("E:Заполните поле")), qPrintable(r.t.boxes().first()));
        FillPersonal(w);
        // FillPersonal has filled all three pages, so the two steps lead over the bank page to the
        // address page.
        w.next();
        w.next();
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgAddress));
        // Undoes a single choice on a page that is otherwise complete, so the message has to name
        // exactly this field.
        w.cbFactRegion->setCurrentIndex(-1);
        r.t.messages->shown.clear();
        // On the address page this button registers the user; on the end page the same button
        // saves the key file.
        w.button(QWizard::CustomButton1)->click();
        QCOMPARE(r.t.boxes(),
                 QStringList{QStringLiteral("E:Заполните поле \"Регион (Фактическое место жительства)\".")});
        QVERIFY(r.t.sent(QStringLiteral("sell_ulvenor_card_and_reg")).isEmpty());
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgAddress));
    }

    void refusedRegistrationStays()
    {
        Registration r;
        // Takes the place of the desk's handler for the sale, so no user is registered and there
        // is no uid to show.
        r.t.f.server->onCommandFixture(QStringLiteral("sell_ulvenor_card_and_reg"), kFolder + QStringLiteral("single/refused.xml"));
        TfmRegSubUser w;
        w.show();
        r.FillMain(w);
        w.next();
        FillPersonal(w);
        w.next();
        w.next();
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgAddress));
        w.button(QWizard::CustomButton1)->click();
        QCOMPARE(r.t.boxes().last(), QStringLiteral("E:Недостаточно прав для операции"));
        // The wizard stays where it was, so the user can correct the entries and try again.
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgAddress));
        QVERIFY(w.NewUid().isEmpty());
    }

    // Registered with the card sale; the desk's "end" gives the key, written owner-only into the "crt" folder under
    // the base name of the certificate number; the questionnaire prints the sex from the one list.
    void registrationAndKeyFile()
    {
        Registration r;
        Prints prints;
        // The second argument supplies the numbers for the key file. Here it answers the highest
        // value below the bound, 255 for a bound of 256, so each run draws the same.
        TfmRegSubUser w(nullptr, [](quint32 bound) { return bound - 1; });
        w.show();
        r.FillMain(w);
        w.next();
        FillPersonal(w);
        w.next();
        w.next();
        // The help button prints the questionnaire from the entries made so far, before anything
        // is registered.
        w.button(QWizard::HelpButton)->click();
        QCOMPARE(prints.shown.size(), 1);
        QVERIFY(prints.shown.first().contains(QStringLiteral("Лаптева")));
        // The one list for the sex becomes two flags for the report, of which just one is set.
        QCOMPARE(w.AnketaSource()->Value(0, QStringLiteral("female")).toBool(), true);
        QCOMPARE(w.AnketaSource()->Value(0, QStringLiteral("male")).toBool(), false);
        // The date set as 1991, 4, 17 is written day first, here and in the sale request below.
        QCOMPARE(w.AnketaValue(QStringLiteral("date_birth")), QStringLiteral("17.04.1991"));

        w.button(QWizard::CustomButton1)->click();
        QCOMPARE(w.currentId(), int(TfmRegSubUser::pgEnd));
        const auto sold = r.t.sent(QStringLiteral("sell_ulvenor_card_and_reg"));
        QCOMPARE(sold.size(), 1);
        // The request gathers values from several pages. The country chosen once goes out three
        // times, as user_international, citizenship and jur_country.
        QCOMPARE(Fields(sold.first(), {"user_international", "curr", "user_phone", "jur_region", "card_number",
                                       "secret_word", "citizenship", "jur_country", "fact_city", "surname", "male",
                                       "date_birth"}),
                 (QStringList{"user_international=643", "curr=810", "user_phone=79270001122", "jur_region=63",
                              "card_number=2200123400000029", "secret_word=Ромашка", "citizenship=643",
                              "jur_country=643", "fact_city=1280", "surname=Лаптева", "male=female",
                              "date_birth=17.04.1991"}));
        QVERIFY(!w.NewUid().isEmpty() && !w.ActivationCode().isEmpty());
        // The button has to stay enabled on the end page, as it now saves the key file.
        QVERIFY(w.button(QWizard::CustomButton1)->isEnabled());

        w.btnWebAccess->click();
        QVERIFY(prints.shown.last().contains(QStringLiteral("active ") + w.ActivationCode()));

        // A cancelled save writes nothing and keeps the issued key: the next try saves it without asking again.
        w.button(QWizard::CustomButton1)->click();
        // No file name has been queued yet, so the file question ends without a choice.
        QVERIFY(w.KeyFile().isEmpty());
        QVERIFY(w.isVisible() || w.result() != QDialog::Accepted);
        const QString chosen = QDir(PathData()).filePath(QStringLiteral("crt/second-try.dat"));
        // Queued before the click, because the question for the file is asked while the click is
        // handled.
        r.t.messages->files.enqueue(chosen);
        w.button(QWizard::CustomButton1)->click();
        // The chosen name already ends in ".dat" and is taken as it stands.
        QCOMPARE(w.KeyFile(), chosen);
        const auto ends = r.regSent(QStringLiteral("end"));
        // Two clicks on save, yet one "end": the key from the first is kept and written by the
        // second.
        QCOMPARE(ends.size(), 1);
        QCOMPARE(Fields(ends.first(), {"program", "uid"}), (QStringList{"program=10016", "uid=" + w.NewUid()}));
    }

    void keyFileOwnerOnlyWithItsPadding()
    {
        Registration r;
        // The largest padding, every byte the highest the generator gives.
        TfmRegSubUser w(nullptr, [](quint32 bound) { return bound - 1; });
        w.show();
        r.FillMain(w);
        w.next();
        FillPersonal(w);
        w.next();
        w.next();
        w.button(QWizard::CustomButton1)->click();
        const QString chosen = QDir(PathData()).filePath(QStringLiteral("crt/new-holder"));
        r.t.messages->files.enqueue(chosen);
        w.button(QWizard::CustomButton1)->click();
        // The name was chosen without an extension, so ".dat" is added.
        QCOMPARE(w.KeyFile(), chosen + QStringLiteral(".dat"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QFile key(w.KeyFile());
        QVERIFY(key.open(QIODevice::ReadOnly));
        // With every draw at its highest, the file must still keep within these limits.
        QVERIFY(key.size() >= 1088001 && key.size() <= 6330880);
        // Takes away the read and write bits of the owner and the current user; nothing may
        // remain, so neither the group nor others have access and no execute bit is set. Qt can
        // report the owner's rights under both names, hence the four flags.
        QCOMPARE(key.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
        // From this offset to the end no byte may be 0xFF. The generator answers bound − 1, so a
        // bound of 256 for the bytes would put 0xFF here and fail the check.
        QVERIFY(key.seek(39424));
        QVERIFY(!key.readAll().contains(char(0xFF)));
        QVERIFY(r.t.boxes().last().startsWith(QStringLiteral("I:Регистрация завершена")));
        // The new user logs in with the key just issued.
        QVERIFY(!r.desk->loginOf(w.NewUid()).isEmpty());
    }

    void keyFileProposal_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("digits") << "0123456789" << "0123456789.dat";
        // Only the last part of a path is kept: "../../.ssh/authorized_keys" leaves
        // "authorized_keys", which then gets ".dat". The next row expects the same with back
        // slashes.
        QTest::newRow("parent folders") << "../../.ssh/authorized_keys" << "authorized_keys.dat";
        QTest::newRow("back slashes") << "..\\..\\key" << "key.dat";
        // Nothing usable as a name is left of "..", so the uid given as the third argument takes
        // its place.
        QTest::newRow("dot-dot only") << ".." << "720000000000001.dat";
        // An extension already there is not doubled.
        QTest::newRow("with extension") << "cert.dat" << "cert.dat";
    }
    void keyFileProposal()
    {
        QFETCH(QString, number);
        QFETCH(QString, file);
        // The folder need not exist, as only the text of the proposed path is compared.
        const QString crt = QDir(QStringLiteral("/data")).filePath(QStringLiteral("crt"));
        QCOMPARE(TfmRegSubUser::KeyFileProposal(crt, number, QStringLiteral("720000000000001")),
                 crt + u'/' + file);
    }

    // Neither the login password of the definitions' address nor a cheque's code reaches a log.
    void secretsStayOutOfTheLogs()
    {
        Registration r;
        {
            // The wizard lives in its own block, so it is destroyed before the files are searched,
            // and whatever it writes while closing is covered too.
            TfmRegSubUser w;
            w.show();
            r.FillMain(w);
            w.next();
            QCOMPARE(w.currentId(), int(TfmRegSubUser::pgPersonal));
            // A failed request too: the address is not in the error text.
            r.reg->stop();
            // Back and on again repeats the request for the definitions, now against a stopped
            // server, so that it fails.
            w.back();
            w.next();
        }
        // Proves that the failure was reported. Without a box the loop below would check nothing
        // and still pass.
        QVERIFY(!r.t.boxes().isEmpty());
        for (const QString& box : r.t.boxes())
            QVERIFY2(!box.contains(kPassword), qPrintable(box));
        SessionOlderCmd().SendCMD({}, QStringLiteral("create_echeck"), false);
        int files = 0;
        // Searches the data folder as well as the log folder, subfolders included, so a secret
        // written to another file there is found too.
        for (const QString& root : {PathData(), dmApi->PathLogs}) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                // The raw bytes are searched, so the form of the file does not matter; the
                // password is turned into UTF-8 for the comparison.
                const QByteArray text = f.readAll();
                ++files;
                QVERIFY2(!text.contains(kPassword.toUtf8()), qPrintable(f.fileName()));
                QVERIFY2(!text.contains("4417720913"), qPrintable(f.fileName()));
            }
        }
        // Guards against a search that opened no file and so found nothing. Files that cannot be
        // opened are not counted.
        QVERIFY(files > 0);
    }
};

BREVANTO_QTEST(TestRegSubUser)

} // namespace tst_RegSubUser

#include "tst_RegSubUser.moc"
