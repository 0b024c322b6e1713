// One-time keys, web-cabinet access, one-click payment, Ident, super-user blocks and the archive database dialog.
#include "access/rights/AdmSuperCMD.h"
#include "access/rights/OptionsDB.h"
#include "access/rights/SecOneClick.h"
#include "access/rights/SecOneKey.h"
#include "access/rights/SecWeb.h"
#include "core/local/UserKey.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "tests/access/rights/RightsTesting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SecurityDialogs {

using namespace rightstest;

// Each dialog is built, loaded and clicked through its public members without being run modally.
// Many checks come in pairs: a refused or cancelled step that must leave dialog and server
// untouched, then the same step going through.
class TestSecurityDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The text starts with the number of its first key and the keys follow in order. "3,c,..."
    // leaves numbers 1 and 2 blank and puts "c" at 3; "13,a" fills only 13 and leaves 14 and 15
    // blank. A start that is zero or no number gives 15 blanks.
    void keySeriesFromItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");   // the 15 keys joined by "|"
        QTest::newRow("from 3") << "3,c,d,e,f,g,h,i,j,k,l,m,n,o" << "||c|d|e|f|g|h|i|j|k|l|m|n|o";
        QTest::newRow("only 15") << "15,z" << "||||||||||||||z";
        QTest::newRow("empty") << "" << "||||||||||||||";
        QTest::newRow("not a number") << "x,a,b" << "||||||||||||||";
        QTest::newRow("zero") << "0,a,b" << "||||||||||||||";
        QTest::newRow("short list") << "13,a" << "||||||||||||a||";
    }
    void keySeriesFromItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        // Joining shows the length as well as the places: 15 entries always give 14 separators,
        // even when all are blank.
        QCOMPARE(OneKeySeries(text).join(u'|'), keys);
    }

    void keysDialogSwitchesAndPrints()
    {
        Session t;
        TfmSecOneKey d;
        d.Load();
        // Key 3 stands in row 3, column 2, and key 15 in row 5, column 6, with its number in the
        // column to the left. Key 1 is blank, as the loaded series starts later.
        QCOMPARE(d.gridKeys->item(3, 2)->text(), QStringLiteral("k3q9"));
        QCOMPARE(d.gridKeys->item(1, 2)->text(), QString());
        QCOMPARE(d.gridKeys->item(5, 6)->text(), QStringLiteral("n2m9"));
        QCOMPARE(d.gridKeys->item(5, 5)->text(), QStringLiteral("15"));
        // The dialog itself is never shown, so isVisible would be false for every button. isHidden
        // tells whether the dialog has hidden the button on purpose.
        QVERIFY(!d.btnPrint->isHidden() && !d.btnHide->isHidden());
        // The caption names what a click will do, so "Включить" means the service is off now. The
        // first click therefore sends active=1 and the second, after the state has changed,
        // active=0.
        QCOMPARE(d.btnSwitch->text(), QStringLiteral("Включить сервис"));
        d.SwitchClick();
        d.SwitchClick();
        QCOMPARE(t.params(QStringLiteral("activation_disposable_keys"), 0), QStringList{"active=1"});
        QCOMPARE(t.params(QStringLiteral("activation_disposable_keys"), 1), QStringList{"active=0"});

        // The printed table, read back: heading row, then number and key, no borders.
        const auto doc = OneKeyPrintDocument(d.GridKeys());
        QTextTable* table = nullptr;
        // Keeps the first child frame that is a table. The document owns it, so the pointer is
        // good only as long as doc lives.
        for (QTextFrame* frame : doc->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(frame);
        QVERIFY(table);
        // One heading row and a row for each of the 15 keys, blank ones included, so a key's row
        // equals its number.
        QCOMPARE(table->rows(), 16);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(table->format().border(), 0.0);
        // Reads a cell by selecting from its first to its last cursor position, as a table cell
        // has no text of its own to ask for.
        const auto cellText = [table](int r, int c) {
            QTextCursor a = table->cellAt(r, c).firstCursorPosition(), b = table->cellAt(r, c).lastCursorPosition();
            a.setPosition(b.position(), QTextCursor::KeepAnchor);
            return a.selectedText();
        };
        QCOMPARE(cellText(0, 0), QStringLiteral("№"));
        QCOMPARE(cellText(0, 1), QStringLiteral("Ключ"));
        QCOMPARE(cellText(2, 1), QString());
        QCOMPARE(cellText(3, 0), QStringLiteral("3"));
        QCOMPARE(cellText(3, 1), QStringLiteral("k3q9"));
        QCOMPARE(cellText(15, 1), QStringLiteral("n2m9"));
        QVERIFY(doc->toPlainText().startsWith(QStringLiteral("Одноразовые ключи")));
    }

    void aNewSeriesIsAskedForOnlyOverAnExistingOneAndHidingAsksToo()
    {
        Session t;
        TfmSecOneKey none;
        // The answer without a series must be set before Load, since the question in GenerateClick
        // depends on what was loaded.
        t.variant(QStringLiteral("get_disposable_keys"), QStringLiteral("get_disposable_keys_none"));
        none.Load();
        none.GenerateClick();   // nothing to lose: no question
        QCOMPARE(t.sent(QStringLiteral("set_disposable_keys")).size(), 1);
        QVERIFY(!t.boxes().join(u'|').contains(QStringLiteral("перестанет")));

        // Puts the usual answer with a series back for the dialog that follows.
        t.f.server->onCommandFixture(QStringLiteral("get_disposable_keys"),
                                     QStringLiteral("standin/access/get_disposable_keys.xml"));
        TfmSecOneKey d;
        d.Load();
        const QStringList before = d.GridKeys();
        t.messages->answers.enqueue(ui::Answer::Cancel);
        d.GenerateClick();
        // Still the one request of the first dialog: the Session counts over both, so the
        // cancelled click has added none.
        QCOMPARE(t.sent(QStringLiteral("set_disposable_keys")).size(), 1);
        QCOMPARE(d.GridKeys(), before);
        QVERIFY(t.boxes().last().contains(QStringLiteral("перестанет действовать")));
        // No answer is queued now, so the question is taken as agreed to and the second request
        // goes out.
        d.GenerateClick();
        QCOMPARE(t.sent(QStringLiteral("set_disposable_keys")).size(), 2);

        // "Скрыть" asks, then hides on the server and says so; the keys then leave the grid and the print, as the
        // question promised.
        t.messages->answers.enqueue(ui::Answer::No);
        d.HideClick();
        QVERIFY(t.sent(QStringLiteral("offvisible_disposable_keys")).isEmpty());
        // The pattern keeps the entries with at least one character, so all 15 keys of the new
        // series must still be there after the "No".
        QCOMPARE(d.GridKeys().filter(QRegularExpression(QStringLiteral("."))).size(), 15);
        QVERIFY(t.boxes().last().contains(QStringLiteral("После этого их нельзя будет просмотреть и распечатать.")));
        d.HideClick();
        QCOMPARE(t.sent(QStringLiteral("offvisible_disposable_keys")).size(), 1);
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Ключи скрыты."));
        QCOMPARE(d.GridKeys(), QStringList(15, QString()));
        QVERIFY(d.btnHide->isHidden() && d.btnPrint->isHidden());
        int previews = 0;
        // Counts dialogs instead of running them. PrintClick is called although its button is
        // hidden, so the method itself must refuse to open a preview once the keys are gone.
        SetModalRunner([&previews](QDialog&) { ++previews; return int(QDialog::Rejected); });
        d.PrintClick();
        // Takes the counting runner away again; it refers to a local variable and must not outlive
        // this slot.
        SetModalRunner({});
        QCOMPARE(previews, 0);
        // A refused hide keeps the keys.
        TfmSecOneKey kept;
        kept.Load();
        const QStringList shown = kept.GridKeys();
        // Without a visible key the comparison after the refused hide would hold for two blank
        // lists as well.
        QVERIFY(!shown.join(QString()).isEmpty());
        t.refuse(QStringLiteral("offvisible_disposable_keys"));
        kept.HideClick();
        QCOMPARE(kept.GridKeys(), shown);
        QVERIFY(!kept.btnPrint->isHidden());
    }

    // The two states compared are a series that exists but is hidden, where the service can still
    // be switched, and no series at all, where generating one is the only thing offered.
    void hiddenSeriesOffersNeitherHideNorPrint()
    {
        Session t;
        t.variant(QStringLiteral("get_disposable_keys"), QStringLiteral("get_disposable_keys_hidden"));
        TfmSecOneKey d;
        d.Load();
        QVERIFY(d.btnHide->isHidden());
        QVERIFY(d.btnPrint->isHidden());
        QCOMPARE(d.btnSwitch->text(), QStringLiteral("Выключить сервис"));
        QCOMPARE(d.GridKeys(), QStringList(15, QString()));   // a hidden series is viewed no more
        t.variant(QStringLiteral("get_disposable_keys"), QStringLiteral("get_disposable_keys_none"));
        TfmSecOneKey none;
        none.Load();
        QVERIFY(none.btnSwitch->isHidden() && none.btnPrint->isHidden() && none.btnHide->isHidden());
        QVERIFY(!none.btnGenerate->isHidden());
    }

    // The parameters go out in full even with access off: the empty phone, e-mail and pay password
    // are sent too. Each password is compared with its repeat first, letter case included, and the
    // message names the pair that differs.
    void cabinetSendsEverythingAndComparesRepeats()
    {
        Session t;
        t.variant(QStringLiteral("getparams_cabinet_access"), QStringLiteral("cabinet_off"));
        TfmSecWeb d;
        d.Load();
        QVERIFY(!d.chkAccess->isChecked());
        QVERIFY(d.rbPassword->isChecked());
        QVERIFY(!d.edtPhone->isEnabled());
        d.edtPassword->setText(QStringLiteral("Aa1"));
        d.edtPasswordRepeat->setText(QStringLiteral("aa1"));
        d.SaveClick();
        QVERIFY(t.sent(QStringLiteral("setparams_cabinet_access")).isEmpty());
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Пароль и его повтор не совпадают: Пароль для входа"));
        d.edtPasswordRepeat->setText(QStringLiteral("Aa1"));
        d.SaveClick();
        // The pay password and its repeat are both empty, which counts as equal and does not stop
        // the save.
        QCOMPARE(t.params(QStringLiteral("setparams_cabinet_access")),
                 (QStringList{"is_access=0", "mobilenumber=", "email=", "typeauth=email_paypass", "cabinet_password=Aa1",
                              "pay_password="}));
    }

    // With a certificate as the kind of login, its group takes the place of both password groups.
    void cabinetCertificateKind()
    {
        Session t;
        t.variant(QStringLiteral("getparams_cabinet_access"), QStringLiteral("cabinet_crt"));
        TfmSecWeb d;
        d.Load();
        QVERIFY(d.rbCertificate->isChecked() && d.rbCertificate->isEnabled());
        QVERIFY(!d.grpCertificate->isHidden());
        QVERIFY(d.grpPassword->isHidden() && d.grpPayPassword->isHidden());
        QCOMPARE(d.edtEmail->text(), QStringLiteral("crt@example.ru"));
    }

    void oneClickRefusalKeepsTheState()
    {
        Session t;
        TfmSecOneClick d;
        d.Load();
        QVERIFY(!d.IsOn());
        // The switch is clicked while the server refuses: the request goes out, yet state and
        // labels must stay at "off", so the dialog follows the server's answer and not the click.
        t.refuse(QStringLiteral("change_oneclick_status"));
        d.swOneClick->click();
        QCOMPARE(t.params(QStringLiteral("change_oneclick_status")), QStringList{"status=1"});
        QVERIFY(!d.IsOn());
        QVERIFY(d.lblOn->isHidden() && !d.lblOff->isHidden());
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Операция запрещена."));
        // Replaces the refusal by the normal answer, after which the same click does change the
        // state.
        t.f.server->onCommandFixture(QStringLiteral("change_oneclick_status"),
                                     QStringLiteral("standin/access/change_oneclick_status.xml"));
        d.swOneClick->click();
        QVERIFY(d.IsOn());
        QVERIFY(!d.lblOn->isHidden());
    }

    void identRefusalKeepsTheState()
    {
        Session t;
        TfmSecIdent d;
        d.Load();
        QVERIFY(!d.HasIdent() && !d.btnCreate->isHidden() && d.btnDelete->isHidden());
        // An empty field is refused here, for a new Ident and a changed one alike.
        d.edtIdent->setText(QStringLiteral("  "));
        d.CreateClick();
        d.ChangeClick();
        // The whole list of boxes is compared, so each of the two clicks gives exactly one
        // message. Two blanks count as an empty field.
        QCOMPARE(t.boxes(), (QStringList{QStringLiteral("E:Заполните поле \"Ident\"."),
                                         QStringLiteral("E:Заполните поле \"Ident\".")}));
        QVERIFY(t.sent(QStringLiteral("add_ident")).isEmpty() && t.sent(QStringLiteral("change_ident")).isEmpty());
        t.refuse(QStringLiteral("add_ident"));
        d.edtIdent->setText(QStringLiteral("идент"));
        d.CreateClick();
        QCOMPARE(t.params(QStringLiteral("add_ident")), QStringList{"ident=идент"});
        QVERIFY(!d.HasIdent());
        // The refused text stays in the field for another try; after a success the field is
        // emptied.
        QCOMPARE(d.edtIdent->text(), QStringLiteral("идент"));
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Операция запрещена."));
        t.f.server->onCommandFixture(QStringLiteral("add_ident"), QStringLiteral("standin/access/add_ident.xml"));
        d.edtIdent->setText(QStringLiteral("мой идент"));
        d.CreateClick();
        QVERIFY(d.HasIdent() && d.edtIdent->text().isEmpty());
        QVERIFY(!d.btnChange->isHidden() && d.btnCreate->isHidden());
    }

    void superBlockLeavesTheUsersOwnIdentity()
    {
        Session t;
        t.f.server->addUser(QStringLiteral("root"), QStringLiteral(" super pass "));
        TfmAdmSuperCMD d;
        d.SendClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Заполните поле \"Суперлогин\"."));
        d.edtLogin->setText(QStringLiteral("root"));
        d.edtPassword->setText(QStringLiteral(" super pass "));
        d.cbBlockOperation->setCurrentIndex(3);
        // The operation is chosen but its state is not, so the dialog still refuses, now naming
        // the next missing field.
        d.SendClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Заполните поле \"Выполнение операции\"."));
        d.cbBlockStatus->setCurrentIndex(1);
        d.SendClick();
        const auto sent = t.sent(QStringLiteral("super_block"));
        // Three clicks, one request: the two incomplete attempts never reached the server.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("login")), QStringLiteral("root"));
        QVERIFY(sent[0].passwordChecked && sent[0].passwordOk);
        // The chosen positions go out as the server's own words: operation 3 as "fin", state 1 as
        // active=0.
        QCOMPARE(testsupport::OwnParams(sent[0]), (QStringList{"superuser=1", "operation=fin", "active=0"}));
        QCOMPARE(path(sent[0]), QStringLiteral("/semtra/admin.py"));
        QCOMPARE(d.btnCancel->text(), QStringLiteral("Закрыть"));
        // The login kept for the whole program is still the user's, although the block was sent as
        // "root".
        QCOMPARE(dmApi->UserKey->GetLogin(), testsupport::ServiceFixture::Login);
        // The next request of another screen goes under the user's own login.
        TfmSecOneKey keys;
        keys.Load();
        const auto next = t.sent(QStringLiteral("get_disposable_keys"));
        QCOMPARE(next.last().param(QStringLiteral("login")), testsupport::ServiceFixture::Login);
        QVERIFY(next.last().passwordOk);
    }

    void archiveDatabaseChoices()
    {
        Session t;
        {
            TfmOptionsDB d;
            QVERIFY(d.grpParams->isHidden());
            // The kind that is not supported can be clicked but is not kept. With nothing chosen
            // before, the dialog falls back to choice 0.
            d.rgDatabase->button(1)->click();
            QCOMPARE(t.boxes().last(), QStringLiteral("I:Архивная база данных ORACLE не поддерживается."));
            QCOMPARE(d.Chosen(), 0);
            QVERIFY(d.rgDatabase->button(0)->isChecked());
            d.rgDatabase->button(2)->click();
            QCOMPARE(d.pcPages->currentIndex(), 2);
            QCOMPARE(d.edtMyPort->text(), QStringLiteral("3306"));
            d.rgDatabase->button(1)->click();
            // After choice 2 the refused click returns to 2, not to 0: the last valid choice is
            // restored.
            QCOMPARE(d.Chosen(), 2);
            d.edtMyHost->setText(QStringLiteral("db.local"));
            d.btnOk->click();
            QVERIFY(d.isVisible() || !d.result());
        }
        // A new dialog, made after the first is gone, starts with nothing chosen and the default
        // host, so the "db.local" typed before has not been kept.
        TfmOptionsDB again;
        QCOMPARE(again.Chosen(), -1);
        QVERIFY(again.rgDatabase->checkedId() == -1);
        QCOMPARE(again.edtMyHost->text(), QStringLiteral("localhost"));
    }

private:
    static QString path(const standin::RecordedRequest& r) { return r.path; }
};

BREVANTO_QTEST(TestSecurityDialogs)

} // namespace tst_SecurityDialogs

#include "tst_SecurityDialogs.moc"
