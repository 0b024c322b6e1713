// E-shops against the stand-in over the older command path: the registration and editing dialog with its key,
// checks and request, the list with deleting and the interface description, the signed payment-form code with
// its preview, and the shops' secrets kept out of the logs.

#include "tests/support/FormLoad.h"
#include "tests/support/TypedText.h"
#include "tests/accounts/TransferTestKit.h"

#include "accounts/invoices/EshopCode.h"
#include "shell/dialogs/AmountField.h"
#include "accounts/invoices/OpEshopCreate.h"
#include "accounts/invoices/OpEshopList.h"
#include "core/ThreadLog.h"
#include "core/channel/OlderCMD.h"
#include "core/local/ConfigKRV.h"
#include "core/service/ServiceHelpers.h"
#include "platform/Codepage.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopService.h"
#include "tests/shell/DialogScript.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Eshops {

using namespace trftest;

namespace {

using testsupport::TypeText;

// Drives the shop dialogs and the list as a user would and compares three traces: the requests
// recorded by the session, the message boxes in their order, and the payment-form code. Signatures
// are recomputed here from the request mark found in the code, so the program's own hashing is not
// its own judge. Answers, box replies and dialog scripts have to be set before the action that
// uses them. The brand site is kept in the configuration file and the locale is global to the
// process, so tests that depend on them set them first.
const QString kKey = QStringLiteral("Ab3dE5gH7jK9mN1pQ3sT5vW7yZ9bC1");

// HMAC-MD5 (RFC 2104) over the 1251 bytes, computed apart from the program's own helper.
QString HmacMd5(const QString& message, const QString& key)
{
    // Qt takes the message first and the key second. The digest comes back as 32 lower-case hex
    // digits, and the comparisons with the form's signature are case-sensitive.
    return QString::fromLatin1(QMessageAuthenticationCode::hash(Cp1251::fromUnicodeLossy(message),
                                                                Cp1251::fromUnicodeLossy(key), QCryptographicHash::Md5)
                                   .toHex());
}

// A new shop's dialog filled so that every check passes.
void FillValid(TfmOpEshopCreate& d)
{
    // Fills just the inputs required by default. The terminal commission and the result address
    // stay out, since they are needed only once their own boxes are ticked.
    d.edtName->setText(QStringLiteral("Книжная лавка"));
    d.edtAddress->setText(QStringLiteral("https://books.example.ru"));
    d.mDescription->setPlainText(QStringLiteral("Книги"));
    d.edtSKeys->setText(kKey);
    d.edtSuccessUrl->setText(QStringLiteral("https://books.example.ru/ok"));
    d.edtFailUrl->setText(QStringLiteral("https://books.example.ru/fail"));
}

// Writes the host under [Sites] in the program's configuration file, from which the form's page
// address is built. Call it before any code is generated.
void SetBrandSite(const QString& host)
{
    QString reason;
    TIniFile(dmApi->ConfigKRV->ConfigFileName).WriteString(QStringLiteral("Sites"), QStringLiteral("BrandSite"), host, reason);
}

QString LogText()
{
    // Flushed first, so that lines still waiting to be written are in the file when it is read. A
    // log that cannot be opened gives an empty string, so a caller that looks for absent text must
    // also look for some that is present.
    dmApi->Log()->Flush();
    QFile file(dmApi->Log()->CurrentFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The hidden lines of a code, name -> value as written.
QHash<QString, QString> Hidden(const QString& code)
{
    // Values keep their quotes: the shop number comes out as "17" with the quote marks, while the
    // identified field, written without them, comes out as a bare 1. The lines of the form tag and
    // the submit button do not match and are skipped. The split needs CR LF, so text taken from an
    // edit widget has to be converted first.
    QHash<QString, QString> out;
    static const QRegularExpression line(QStringLiteral("^<input type=hidden name=\"([a-z_]+)\" value=(.*)>$"));
    for (const QString& l : code.split(QStringLiteral("\r\n"))) {
        const auto m = line.match(l);
        if (m.hasMatch())
            out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

// A session and a shown dialog for a new shop, ready for input. The answers are set before
// Prepare, which needs the payment systems to build its boxes.
struct Registration
{
    Registration()
    {
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_paysystems"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("register_eshop"));
        // An empty number makes this a registration; editShop gives one and gets the editing path.
        d.NumShop.clear();
        // Throwing keeps a test from going on with a dialog that was never prepared.
        if (!d.Prepare())
            throw std::runtime_error("no pay systems");
        d.show();
    }
    // Declared before the dialog, so the session is built first and destroyed last, and the dialog
    // has it for its whole life.
    Session s;
    TfmOpEshopCreate d;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one named without it. The slots that count requests or boxes build a session of their own, so
// their counts start from nothing.
class TestEshops : public QObject
{
    Q_OBJECT
private slots:
    // A new shop: one box per payment system, the defaults, the key's counter.
    void newShop()
    {
        Registration r;
        QCOMPARE(r.d.PaySystems.size(), 3);
        QCOMPARE(r.d.PaySystems[2]->text(), QStringLiteral("Интернет-банкинг"));
        // The group grows with its boxes: the third starts at 72 and is 20 high, so it ends at 92,
        // and the group's height of 96 leaves 4 below it.
        QCOMPARE(r.d.PaySystems[2]->geometry(), QRect(16, 72, 550, 20));
        QCOMPARE(r.d.grpTavrix->height(), 96);
        QVERIFY(r.d.rbModeWork->isChecked() && r.d.rbComissPay->isChecked() && r.d.chActive->isChecked());
        // These inputs follow their check boxes and start disabled; ticking the terminal box below
        // enables its commission.
        QVERIFY(!r.d.edtComissTerm->isEnabled() && !r.d.gbFTP->isEnabled() && !r.d.edtIpProtect->isEnabled());
        r.d.chTerminal->setChecked(true);
        QVERIFY(r.d.edtComissTerm->isEnabled());
        // The counter shows how many characters are still missing from 30: an empty key gives 30,
        // "abc" gives 30 - 3 = 27. The 33 characters set last would give a negative number, so the
        // counter keeps its 27.
        QCOMPARE(r.d.edtWidthSKeys->text(), QStringLiteral("30"));
        r.d.edtSKeys->setText(QStringLiteral("abc"));
        QCOMPARE(r.d.edtWidthSKeys->text(), QStringLiteral("27"));
        r.d.edtSKeys->setText(kKey + QStringLiteral("XYZ"));
        QCOMPARE(r.d.edtWidthSKeys->text(), QStringLiteral("27"));   // longer keys leave it
    }

    // Only Latin letters and digits can be typed into the key; "Сгенерировать" gives 30 distinct ones.
    void shopKey()
    {
        Registration r;
        r.d.edtSKeys->setFocus();
        // Nine characters are typed and five stay: the hyphen, the Cyrillic letter, the underscore
        // and the space are dropped one by one, without losing what follows them.
        TypeText(r.d.edtSKeys, QStringLiteral("ab-Яc_9 Z"));
        QCOMPARE(r.d.edtSKeys->text(), QStringLiteral("abc9Z"));
        for (int i = 0; i < 3; ++i) {
            r.d.btnGenerate->click();
            const QString key = r.d.edtSKeys->text();
            QCOMPARE(key.size(), 30);
            // A set drops repeats, so a size of 30 means no character occurs twice. Thirty
            // independent draws from the 62 letters and digits would almost certainly repeat one.
            QCOMPARE(QSet<QChar>(key.begin(), key.end()).size(), 30);
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-Za-z]{30}$")).match(key).hasMatch());
            QCOMPARE(r.d.edtWidthSKeys->text(), QStringLiteral("0"));
        }
    }

    // The checks in order with their focus; a key of 29 is refused, 30 passes.
    void checks_data()
    {
        // "breaks" names the input to spoil, "message" is either the start of a caption or the key
        // of a language text, and "focus" is the object name of the input that must get the
        // cursor. Three empty values mean nothing is spoiled and the registration goes through.
        QTest::addColumn<QString>("breaks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // An empty input is refused naming its caption (its first words here); a short key in its own words.
        QTest::newRow("no name") << "name" << "Ваше название" << "edtName";
        QTest::newRow("blank description") << "description" << "Краткое описание" << "mDescription";
        QTest::newRow("terminal without commission") << "terminal" << "Комиссия для терминала" << "edtComissTerm";
        QTest::newRow("no key") << "nokey" << "Секретный ключ" << "edtSKeys";
        QTest::newRow("key of 29") << "key29" << "incorrect_param_secret_length" << "edtSKeys";
        QTest::newRow("result without address") << "result" << "Посылать результаты" << "edtResultUrl";
        QTest::newRow("blank success page") << "success" << "Адрес страницы" << "edtSuccessUrl";
        QTest::newRow("key of 30") << "" << "" << "";
    }
    // Starts from a valid dialog, spoils one input and presses OK. Except for the short key and
    // the valid row, the fail page is emptied as well, so there are two faults and only the
    // earlier one may be reported.
    void checks()
    {
        QFETCH(QString, breaks);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Registration r;
        // The focus is compared at the end, and Qt reports a focus widget only for an active
        // window, so the dialog has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&r.d));
        FillValid(r.d);
        if (breaks == u"name")
            r.d.edtName->clear();
        // Spaces and a line break alone count as empty, as do the blanks of the success page
        // below.
        if (breaks == u"description")
            r.d.mDescription->setPlainText(QStringLiteral("  \n"));
        // The commission is required only with the terminal box ticked. It is cleared explicitly,
        // so the row does not depend on what the field holds by default.
        if (breaks == u"terminal") {
            r.d.chTerminal->setChecked(true);
            r.d.edtComissTerm->clear();
        }
        if (breaks == u"nokey")
            r.d.edtSKeys->clear();
        // One character short of the required 30.
        if (breaks == u"key29")
            r.d.edtSKeys->setText(kKey.left(29));
        // Ticking the box is enough, because nothing has filled the result address and it now
        // becomes required.
        if (breaks == u"result")
            r.d.chResultUrl->setChecked(true);
        if (breaks == u"success")
            r.d.edtSuccessUrl->setText(QStringLiteral("   "));
        // A later failure too; a short key is judged once every required input is filled.
        r.d.edtFailUrl->setText(breaks.isEmpty() || breaks == u"key29" ? r.d.edtFailUrl->text() : QString());
        // OK is pressed from the page with index 3. A refused input on another page can only hold
        // the focus if the dialog brings that page forward.
        r.d.pcMain->setCurrentIndex(3);
        r.d.btnOk->click();
        if (breaks.isEmpty()) {
            QCOMPARE(r.s.Sent(QStringLiteral("register_eshop")).size(), 1);
            QCOMPARE(r.s.Boxes(), QStringList{"I:Магазин зарегистрирован. Номер магазина: 19."});
            QCOMPARE(r.s.messages->shown.value(0).title, r.s.Lang("message"));
            QCOMPARE(r.d.result(), int(QDialog::Accepted));
            return;
        }
        // Exactly one box: the checks stop at the first failure, although the emptied fail page
        // would fail too.
        QCOMPARE(r.s.Boxes().size(), 1);
        // A language key is looked up and the whole box compared. Any other message is only the
        // beginning of a caption, so the quote after the field's name is left open and the start
        // of the box is compared.
        if (message.startsWith(QLatin1String("incorrect_param")))
            QCOMPARE(r.s.Boxes().first(), "E:" + r.s.Lang(message.toLatin1().constData()));
        else
            QVERIFY2(r.s.Boxes().first().startsWith(QStringLiteral("E:Заполните поле \"") + message),
                     qPrintable(r.s.Boxes().first()));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(r.s.Sent(QStringLiteral("register_eshop")).isEmpty());
        QVERIFY(r.d.isVisible());
    }

    // The request in order: with FTP off no FTP field; on, its four follow "ftp_need"; payment systems 3 and 7
    // joined in the group's order; the commission with ".".
    void registerRequest_data()
    {
        // The same input is sent with the FTP box off and on, and only the FTP part of the request
        // may differ.
        QTest::addColumn<bool>("ftp");
        QTest::newRow("ftp off") << false;
        QTest::newRow("ftp on") << true;
    }
    void registerRequest()
    {
        QFETCH(bool, ftp);
        Registration r;
        FillValid(r.d);
        r.d.rbModeTest->setChecked(true);
        r.d.chTerminal->setChecked(true);
        // Typed with a comma, sent as 1.75.
        r.d.edtComissTerm->setText(QStringLiteral("1,75"));
        // Index 2 is LINK, as the expected success_method shows; the fail method is left alone and
        // goes as GET.
        r.d.cbSuccessMethod->setCurrentIndex(2);
        // The third box is ticked before the first, yet the request must say "3,7": the order
        // comes from the group and not from the clicks.
        r.d.PaySystems[2]->setChecked(true);
        r.d.PaySystems[0]->setChecked(true);
        // The FTP fields are filled in both rows. With the box off they must be missing from the
        // request even though they hold text.
        r.d.edtFtpHost->setText(QStringLiteral("ftp://ftp.books.example.ru"));
        r.d.edtFtpPort->setText(QStringLiteral("21"));
        r.d.edtFtpLogin->setText(QStringLiteral("books"));
        r.d.edtFtpPassword->setText(QStringLiteral("pw1"));
        r.d.chFtpNeed->setChecked(ftp);
        QCOMPARE(r.d.edtFtpPassword->echoMode(), QLineEdit::Password);
        r.d.btnOk->click();
        const auto sent = r.s.Sent(QStringLiteral("register_eshop"));
        QCOMPARE(sent.size(), 1);
        // The lists are compared whole, so a field that is added, lost or moved fails the test.
        // Options that are off are still sent, as 0, and their empty addresses go as empty values.
        QStringList expected{"name=Книжная лавка", "address=https://books.example.ru", "mode=0",
                             "description=Книги", "comiss_shop=0", "terminal=1", "terminal_comiss=1.75", "mirvex=0",
                             "active=1", "skeys=" + kKey, "autopay=0", "is_result_url=0", "result_url=",
                             "result_method=GET", "is_result_email=0", "result_email=", "result_email_only_ok=0",
                             "success_url=https://books.example.ru/ok", "success_method=LINK",
                             "fail_url=https://books.example.ru/fail", "fail_method=GET", "ip_protect_need=0",
                             "ip_protect=0.0.0.0", QStringLiteral("ftp_need=%1").arg(ftp ? 1 : 0)};
        // These go between ftp_need and script_need. With FTP off nothing stands in their place,
        // and script_need follows at once.
        if (ftp)
            expected << "ftp_host=ftp://ftp.books.example.ru" << "ftp_port=21" << "ftp_login=books"
                     << "ftp_password=pw1";
        expected << "script_need=0" << "mysql_need=0" << "pay_systems=3,7";
        QCOMPARE(OwnParams(sent[0]), expected);
    }

    // An edited shop shows the server's values, its number in the caption, and ends its request with it; a
    // refused save keeps the dialog.
    void editShop()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_eshop"));
        // The save is refused here, so the test can see both the request that was sent and what
        // the dialog does after an error.
        s.f.server->onCommand(QStringLiteral("setparams_eshop"), [](const RecordedRequest&) {
            return standin::Answer::refusal(3, QStringLiteral("Адрес магазина уже зарегистрирован"));
        });
        TfmOpEshopCreate d;
        // The number has to be set before Prepare, which then asks for this shop's values instead
        // of starting an empty form.
        d.NumShop = QStringLiteral("17");
        QVERIFY(d.Prepare());
        d.resize(700, 560);
        d.show();
        // value(0) gives an empty request if none was sent, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("getparams_eshop")).value(0)), QStringList{"num_eshop=17"});
        QCOMPARE(d.windowTitle(), s.Lang("edit_shop_info") + QStringLiteral("17"));
        QCOMPARE(d.lblHeader->text(), d.windowTitle());
        QVERIFY(d.rbModeTest->isChecked() && d.rbComissShop->isChecked());
        QVERIFY(d.chTerminal->isChecked() && d.edtComissTerm->isEnabled());
        // Shown with a comma, the way the user would type it.
        QCOMPARE(d.edtComissTerm->text(), QStringLiteral("2,50"));
        QCOMPARE(d.cbResultMethod->currentText(), QStringLiteral("POST"));
        QCOMPARE(d.cbSuccessMethod->currentText(), QStringLiteral("LINK"));
        QVERIFY(d.chFtpNeed->isChecked() && d.gbFTP->isEnabled() && !d.gbURL->isEnabled());
        QCOMPARE(d.PaySystems.size(), 3);
        // The ticks match the ids 3 and 7 that go back in the request below.
        QVERIFY(d.PaySystems[0]->isChecked() && !d.PaySystems[1]->isChecked() && d.PaySystems[2]->isChecked());
        Shot(d, QStringLiteral("eshop_dialog.png"));
        // Nothing was edited, so the request has to carry the loaded values back, the FTP password
        // among them; otherwise a plain save would wipe it.
        d.btnOk->click();
        const auto sent = s.Sent(QStringLiteral("setparams_eshop"));
        QCOMPARE(sent.size(), 1);
        const QStringList own = OwnParams(sent[0]);
        // The last two fields: the shop's number follows everything a registration sends.
        QCOMPARE(own.mid(own.size() - 2), QStringList({"pay_systems=3,7", "num_eshop=17"}));
        QVERIFY(own.contains(QStringLiteral("ftp_password=ftp-demo-pass")));
        QCOMPARE(s.Boxes(), QStringList{"E:Адрес магазина уже зарегистрирован"});
        QVERIFY(d.isVisible());
        // A dialog's result is Rejected until it is accepted, so together with the visible window
        // this shows that the refusal did not close it as a success.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // Deleting asks with the shop's number right after the text; No sends nothing, Yes deletes and fetches again.
    void deleteShop_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    // Runs the same deletion with both replies and compares how many requests each one causes.
    void deleteShop()
    {
        QFETCH(bool, confirm);
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_eshop"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("delete_eshop"));
        TfmOpEshopList list(nullptr);
        testsupport::Loaded(list);
        list.show();
        QCOMPARE(list.sgList->rowCount(), 3);
        // The key stays off the screen.
        QCOMPARE(list.GridCells().value(0),
                 QStringList({"Номер", "Название", "Режим", "Активен", "Акцептован", "Адрес"}));
        // The test has selected nothing yet: the list opens with the first shop current, and that
        // is the one deleted below.
        QCOMPARE(list.SelectedShop(), QStringLiteral("17"));
        // The reply is queued before the click, because the question is asked and answered while
        // click() is still running.
        s.messages->answers.enqueue(confirm ? ui::Answer::Ok : ui::Answer::Cancel);
        list.btnDel->click();
        QCOMPARE(s.messages->shown.value(0).title, s.Lang("del_comfirm"));
        // The number is joined to the text without a separator, so any space between them has to
        // come from the language text.
        QCOMPARE(s.Boxes().value(0), "C?:" + s.Lang("del_shop_confirm") + "17");
        const auto sent = s.Sent(QStringLiteral("delete_eshop"));
        QCOMPARE(sent.size(), confirm ? 1 : 0);
        // One fetch comes from loading the list. A confirmed deletion adds a second, so the grid
        // shows what the server holds afterwards.
        QCOMPARE(s.Sent(QStringLiteral("getlist_eshop")).size(), confirm ? 2 : 1);
        if (confirm) {
            QCOMPARE(OwnParams(sent[0]), QStringList{"num_eshop=17"});
            QCOMPARE(s.Boxes().value(1), QStringLiteral("I:Магазин удален."));
            QCOMPARE(s.messages->shown.value(1).title, s.Lang("oper_result"));
        }
    }

    // "Пример кода" opens the code dialog in shop mode with the selected shop's number and its key from the list.
    void exampleCodeOfTheSelectedShop()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_eshop"));
        TfmOpEshopList list(nullptr);
        testsupport::Loaded(list);
        list.show();
        testsupport::DialogScript dialogs;
        QString seen;
        // The handler runs in place of the user when the dialog opens. It copies the values out
        // while the dialog still exists, and its return value closes it. A dialog of another class
        // leaves "seen" empty and fails the comparison.
        dialogs.then([&](QDialog& d) {
            auto* code = qobject_cast<TfmExampleHtmlCode*>(&d);
            seen = code ? QStringLiteral("%1|%2|%3").arg(code->type_code).arg(code->num_shop, code->skeys) : QString();
            return int(QDialog::Rejected);
        });
        // Moves away from shop 17, which is selected at opening, so an action that took the first
        // row instead of the current one would be caught.
        list.sgList->setCurrentCell(2, 1);
        list.miExampleCode->trigger();
        QCOMPARE(dialogs.shown, QStringList{"fmExampleHtmlCode"});
        // Mode 1 is the shop form, followed by the number and the key of the selected row.
        QCOMPARE(seen, QStringLiteral("1|18|Zx5tY3bQ2lM5vD4iJ1oU2eW7gW3wB2"));
        QVERIFY(s.Boxes().isEmpty());
    }

    // The description opens only as an https address through the desktop; an empty path opens nothing.
    void interfaceDescription_data()
    {
        // "opened" is what must reach the desktop, and "error" says whether a box is expected. An
        // empty path is quiet, while an address of another scheme or a local path is refused with
        // an error.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("error");
        QTest::newRow("empty") << "" << QStringList{} << false;
        QTest::newRow("plain http") << "http://docs.example.ru/wpn2.html" << QStringList{} << true;
        QTest::newRow("a program") << "C:\\Windows\\system32\\calc.exe" << QStringList{} << true;
        QTest::newRow("a file") << "file:///etc/passwd" << QStringList{} << true;
        QTest::newRow("https") << "https://docs.example.ru/wpn2.html"
                               << QStringList{"https://docs.example.ru/wpn2.html"} << false;
    }
    // The server names the address, so the program must check it before handing it to the desktop,
    // which might otherwise start a program or open a local file.
    void interfaceDescription()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, opened);
        QFETCH(bool, error);
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_eshop"));
        s.f.server->onCommand(QStringLiteral("get_path_description_wpn2"), [path](const RecordedRequest&) {
            return standin::Answer().value(QStringLiteral("path_wpn2"), path);
        });
        // Records the addresses instead of opening them, so no browser starts during the run.
        auto desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        TfmOpEshopList list(nullptr);
        testsupport::Loaded(list);
        list.miDescription->trigger();
        // Taken off before the checks: a failed comparison leaves the slot at once and would
        // otherwise leave the recorder in place for later tests. The local pointer keeps it alive
        // for reading.
        ui::setDesktopService(nullptr);
        QCOMPARE(s.Sent(QStringLiteral("get_path_description_wpn2")).size(), 1);
        QCOMPARE(desktop->opened, opened);
        QCOMPARE(s.Boxes().size(), error ? 1 : 0);
        if (error)
            QVERIFY(s.Boxes()[0].startsWith(QStringLiteral("E:")));
    }

    // A good address the desktop could not open is not blamed on its scheme.
    void interfaceDescriptionNotOpened()
    {
        // A desktop on which every call fails, as on a machine without a browser.
        struct NoBrowser final : ui::IDesktopService
        {
            bool openFile(const QString&) override { return false; }
            bool openFolder(const QString&) override { return false; }
            bool openUrl(const QUrl&) override { return false; }
            bool revealFile(const QString&) override { return false; }
        };
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_eshop"));
        s.f.server->onCommand(QStringLiteral("get_path_description_wpn2"), [](const RecordedRequest&) {
            return standin::Answer().value(QStringLiteral("path_wpn2"), QStringLiteral("https://docs.example.ru/wpn2.html"));
        });
        ui::setDesktopService(std::make_shared<NoBrowser>());
        TfmOpEshopList list(nullptr);
        testsupport::Loaded(list);
        list.miDescription->trigger();
        ui::setDesktopService(nullptr);
        // The whole text is compared: it names the address and says only that it was not opened.
        QCOMPARE(s.Boxes(), QStringList{"E:Описание интерфейса не открыто: https://docs.example.ru/wpn2.html"});
    }

    // The shop form: ten lines, the signature as RFC 2104 HMAC-MD5 over the raw values, the attributes escaped.
    void shopCode()
    {
        TPaymentFormInput in;
        in.TypeCode = 1;
        in.NumShop = QStringLiteral("17");
        // The blanks around the key must not enter the signature: the expected one below is
        // computed with the bare key.
        in.SKeys = QStringLiteral("  ") + kKey + QStringLiteral(" ");
        in.Zenk = QStringLiteral("40817810000000000001");
        in.SumWire = QStringLiteral("1234.50");
        // Holds all three kinds of character that need escaping, quotes, an ampersand and angle
        // brackets, with outer blanks that the shop form trims.
        in.Note = QStringLiteral("  Книга \"Мастер & <Маргарита>\"  ");
        in.ExtTransact = QStringLiteral("1702345678901");
        in.PayCaption = QStringLiteral("Оплатить");
        in.MerchantUrl = QStringLiteral("https://brand.example.ru/merchant/index.py");
        const QString raw = QStringLiteral("Книга \"Мастер & <Маргарита>\"");
        // The signed text is the request mark, shop number, account, type code, amount and note,
        // joined without separators. The note goes in trimmed but not escaped, because a browser
        // sends the decoded value and the receiver signs what it gets.
        const QString sign =
            HmacMd5(QStringLiteral("1702345678901") + "17" + in.Zenk + "1" + "1234.50" + raw, kKey);
        const QStringList lines{
            "<form method=\"post\" action=\"https://brand.example.ru/merchant/index.py\">",
            "<input type=hidden name=\"zenk_shop\" value=\"40817810000000000001\">",
            "<input type=hidden name=\"num_shop\" value=\"17\">",
            "<input type=hidden name=\"sum\" value=\"1234.50\">",
            "<input type=hidden name=\"ext_transact\" value=\"1702345678901\">",
            "<input type=hidden name=\"comment\" value=\"Книга &quot;Мастер &amp; &lt;Маргарита&gt;&quot;\">",
            "<input type=hidden name=\"identified\" value=1>",
            "<input type=hidden name=\"sign\" value=\"" + sign + "\">",
            "<input type=submit value=\"Оплатить\">",
            "</form>"};
        QCOMPARE(BuildPaymentFormCode(in), lines.join(QStringLiteral("\r\n")));
        // The published HMAC-MD5 test vector with the key "Jefe" checks the program's helper by
        // itself, apart from the form and from HmacMd5 above.
        QCOMPARE(HashCodeMD5(QStringLiteral("what do ya want for nothing?"), QStringLiteral("Jefe")),
                 QStringLiteral("750c783e6ab0b503eaa86e310a5db738"));

        // The card page form: eight lines, the note as typed, no shop and no signature.
        in.TypeCode = 2;
        in.Note = QStringLiteral(" as typed ");
        in.CardUrl = QStringLiteral("https://brand.example.ru/mcard/index.php");
        const QStringList card = BuildPaymentFormCode(in).split(QStringLiteral("\r\n"));
        // Ten lines less the shop number and the signature. With the number's line gone the
        // comment moves up from index 5 to index 4.
        QCOMPARE(card.size(), 8);
        QCOMPARE(card[0], QStringLiteral("<form method=\"post\" action=\"https://brand.example.ru/mcard/index.php\">"));
        QCOMPARE(card[4], QStringLiteral("<input type=hidden name=\"comment\" value=\" as typed \">"));
        QCOMPARE(card[5], QStringLiteral("<input type=hidden name=\"identified\" value=2>"));
        // An unknown mode gives no code at all, although every other input is still filled.
        in.TypeCode = 0;
        QCOMPARE(BuildPaymentFormCode(in), QString());
    }

    // The typed amount goes into the code and its signature as the amount meant, whatever the locale's
    // separators; a text that is not one amount is refused naming the field, and no code is made.
    void amountInAnyLocale()
    {
        Session s;
        SetBrandSite(QStringLiteral("https://brand.example.ru"));
        // The decimals stay as typed and are not padded: "1,5" gives 1.5 and "1 234,50" gives
        // 1234.50. The second case has a no-break space between the groups. Two decimal commas, a
        // word and an empty text are refused.
        const struct
        {
            QString typed;
            QString sum;   // empty: refused
        } cases[] = {{QStringLiteral("1 234,50"), QStringLiteral("1234.50")},
                     {QStringLiteral("1\u00A0234,50"), QStringLiteral("1234.50")},
                     {QStringLiteral("1 500,50"), QStringLiteral("1500.50")},
                     {QStringLiteral("1500.5"), QStringLiteral("1500.5")},
                     {QStringLiteral("1,5"), QStringLiteral("1.5")},
                     {QStringLiteral("1 234,560,00"), QString()},
                     {QStringLiteral("сто"), QString()},
                     {QString(), QString()}};
        TfmExampleHtmlCode d;
        d.type_code = 1;
        d.num_shop = QStringLiteral("17");
        d.skeys = kKey;
        d.show();
        // The accounts fill in after the dialog is shown, and the code and its signature need the
        // current one.
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        for (const char* locale : {"C", "en_US", "de_DE", "ru_RU"}) {
            // The comma groups digits in en_US and the dot does so in de_DE, so reading "1,5" or
            // "1500.5" by the default locale would change the amount from one pass to the next.
            QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
            for (const auto& c : cases) {
                const QString row = QStringLiteral("%1, typed \"%2\"").arg(QLatin1String(locale), c.typed);
                d.edtSum->setText(c.typed);
                // Cleared for each case, so the count of boxes below belongs to this amount alone.
                s.messages->shown.clear();
                const auto fields = Hidden(d.GenerateCode());
                if (c.sum.isEmpty()) {
                    QVERIFY2(fields.isEmpty(), qPrintable(row));
                    QVERIFY2(s.Boxes().size() == 1 && s.Boxes()[0].startsWith(QLatin1String("E:"))
                                 && s.Boxes()[0].contains(QStringLiteral("\"Сумма к получению\"")),
                             qPrintable(row + s.Boxes().join(u'|')));
                    // The refused text stays in the field for the user to correct.
                    QCOMPARE(d.edtSum->text(), c.typed);
                    continue;
                }
                QVERIFY2(fields.value(QStringLiteral("sum")) == u'"' + c.sum + u'"', qPrintable(row));
                // Hidden keeps the quotes, so the first and the last character are cut off before
                // the mark is signed again.
                const QString mark = fields.value("ext_transact").mid(1).chopped(1);
                const QString zenk = d.cbZenk->currentData().toString();
                // Computed from the mark and account that the dialog itself used. "Description for
                // user" is the note's text as the dialog opens, since the test types none.
                QVERIFY2(fields.value("sign")
                             == u'"' + HmacMd5(mark + "17" + zenk + "1" + c.sum + "Description for user", kKey) + u'"',
                         qPrintable(row));
            }
        }
        // The default locale is global to the process, so it goes back to C for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // Each generation takes a fresh request mark, so the signatures differ; the page comes from [Sites] as https.
    void generations()
    {
        Session s;
        SetBrandSite(QStringLiteral("brand.example.ru/"));
        testsupport::DialogScript dialogs;
        QStringList codes;
        auto keep = [&](QDialog& d) {
            codes << d.findChild<QPlainTextEdit*>(QStringLiteral("mHtml"))->toPlainText();
            return int(QDialog::Rejected);
        };
        // One handler for each of the two clicks below.
        dialogs.then(keep);
        dialogs.then(keep);
        TfmExampleHtmlCode d;
        d.type_code = 1;
        d.num_shop = QStringLiteral("17");
        d.skeys = kKey;
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        QCOMPARE(d.lblCurr->text(), QStringLiteral("810"));
        d.edtSum->setText(QStringLiteral("100,00"));
        d.mNote->setPlainText(QStringLiteral(" Книга "));
        d.btnGenerate->click();
        d.btnGenerate->click();
        QCOMPARE(dialogs.shown, QStringList({"fmHtmlCode", "fmHtmlCode"}));
        // The text widget returns plain line feeds, while Hidden splits at CR LF. The replacement
        // works on a copy, because codes[0] is read again below with its line feeds.
        const auto first = Hidden(QString(codes[0]).replace(u'\n', QStringLiteral("\r\n")));
        const auto second = Hidden(QString(codes[1]).replace(u'\n', QStringLiteral("\r\n")));
        QVERIFY(first.value("ext_transact") != second.value("ext_transact"));
        QVERIFY(first.value("sign") != second.value("sign"));
        QCOMPARE(first.value("comment"), QStringLiteral("\"Книга\""));
        const QString mark = first.value("ext_transact").mid(1).chopped(1);
        // Put together by hand: "17" and the account make the first literal, then type code 1 and
        // the amount 100.00 run together as "1100.00", followed by the trimmed note.
        QCOMPARE(first.value("sign"), "\"" + HmacMd5(mark + "1740817810000000000001" + "1100.00Книга", kKey) + "\"");
        QVERIFY(codes[0].startsWith(
            QStringLiteral("<form method=\"post\" action=\"https://brand.example.ru/merchant/index.py\">\n")));

        // Another mode builds nothing and opens nothing.
        d.type_code = 0;
        d.btnGenerate->click();
        // Still the two dialogs of the earlier clicks.
        QCOMPARE(dialogs.shown.size(), 2);
        QVERIFY(s.Boxes().isEmpty());
    }

    // No https page set: the box says so and no code is made.
    void pageNotSet_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << "";
        QTest::newRow("plain http") << "http://brand.example.ru";
    }
    // Asks for the code twice, by a direct call and by the button, and expects one error box for
    // each and no code window.
    void pageNotSet()
    {
        QFETCH(QString, host);
        Session s;
        SetBrandSite(host);
        testsupport::DialogScript dialogs;
        TfmExampleHtmlCode d;
        d.type_code = 2;
        QCOMPARE(d.GenerateCode(), QString());
        d.btnGenerate->click();
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(s.Boxes().size(), 2);
        QVERIFY(s.Boxes()[0].startsWith(QStringLiteral("E:")));
    }

    // The preview writes the code with CR LF into the data folder and shows it without a web engine; the close
    // button stays centred.
    void preview()
    {
        Session s;
        SetBrandSite(QStringLiteral("https://brand.example.ru"));
        TPaymentFormInput in;
        in.TypeCode = 1;
        in.NumShop = QStringLiteral("17");
        in.SKeys = kKey;
        in.Zenk = QStringLiteral("40817810000000000001");
        in.SumWire = QStringLiteral("250.00");
        // The quotes and the tags would break out of the value attribute if they were not escaped;
        // the preview check at the end relies on this.
        in.Note = QStringLiteral("Книга \"Мастер\" <b>жирно</b>");
        in.ExtTransact = QStringLiteral("17000001");
        in.PayCaption = QStringLiteral("Оплатить");
        in.MerchantUrl = MerchantPageUrl();
        const QString code = BuildPaymentFormCode(in);
        testsupport::DialogScript dialogs;
        QString shown;
        int offCentre = -1;
        dialogs.then([&](QDialog& d) {
            auto* browser = d.findChild<QTextBrowser*>(QStringLiteral("WebBrowser"));
            shown = browser->toPlainText();
            // Resized and shown inside the handler, so that the layout has placed the button
            // before its position is read.
            d.resize(800, 500);
            d.show();
            auto* close = d.findChild<QPushButton*>(QStringLiteral("btnClose"));
            // The distance between the button's centre and the window's. Halving whole numbers can
            // cost a pixel: a button 75 wide in a window of 800 sits at 362, and 362 + 37 = 399
            // against 400, hence the tolerance of 1.
            offCentre = qAbs(close->x() + close->width() / 2 - d.width() / 2);
            Shot(d, QStringLiteral("payment_form_code_preview.png"));
            return int(QDialog::Rejected);
        });
        TfmHtmlCode h(code);
        h.resize(760, 300);
        h.show();
        Shot(h, QStringLiteral("payment_form_code.png"));
        QVERIFY(h.btnPreviewClick());
        QFile file(TfmHtmlCode::PreviewFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so CR LF is compared exactly as it was written.
        QCOMPARE(QString::fromUtf8(file.readAll()), code);
        // The added "/x" makes QFileInfo take the settings path as a folder, so both sides come
        // out in the same absolute form, with or without a closing slash.
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(dmApi->PathSettings + "/x").absolutePath());
        QCOMPARE(dialogs.shown, QStringList{"fmWebBrowser"});
        // The quoted markup of the description is text in the field, not a bold line on the page.
        QVERIFY2(!shown.contains(QStringLiteral("жирно")), qPrintable(shown));
        QVERIFY(offCentre <= 1);
    }

    // The shops' secrets never reach the request or the answer log.
    void secretsMasked()
    {
        // Secrets travel both ways: the shop keys and the FTP password arrive in answers, the
        // script and MySQL passwords and the protection code leave in requests.
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_eshop"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_eshop"));
        TfmOpEshopList list(nullptr);
        testsupport::Loaded(list);
        TfmOpEshopCreate d;
        d.NumShop = QStringLiteral("17");
        QVERIFY(d.Prepare());
        // The sections are switched on so that their passwords go into the request and have a
        // chance to reach the log.
        d.chUrlNeed->setChecked(true);
        d.edtScriptPassword->setText(QStringLiteral("script-secret-5"));
        d.chMysqlNeed->setChecked(true);
        d.edtMysqlPassword->setText(QStringLiteral("mysql-secret-6"));
        d.btnOk->click();
        // Sent straight through the command channel, without a form.
        dmApi->GetCMD_()->SendCMD({{QStringLiteral("protect_code"), QStringLiteral("protect-7")}},
                                  QStringLiteral("pay_uin"), false);
        const QString log = LogText();
        // Both commands must be in the log; otherwise an empty or unreadable file would pass the
        // search for secrets below.
        QVERIFY(log.contains(QStringLiteral("setparams_eshop")));
        QVERIFY(log.contains(QStringLiteral("getlist_eshop")));
        for (const QString& secret : {kKey, QStringLiteral("Zx5tY3bQ2lM5vD4iJ1oU2eW7gW3wB2"),
                                      QStringLiteral("ftp-demo-pass"), QStringLiteral("script-secret-5"),
                                      QStringLiteral("mysql-secret-6"), QStringLiteral("protect-7")})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
        // An ordinary value from the same exchange is still there, so the masking hides the secret
        // fields and does not drop the whole content.
        QVERIFY(log.contains(QStringLiteral("Книжная лавка")));
    }
};

BREVANTO_QTEST(TestEshops)

} // namespace tst_Eshops

#include "tst_Eshops.moc"
