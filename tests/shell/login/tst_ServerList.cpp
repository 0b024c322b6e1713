/*
 * Checks the server list dialog, on its own and as opened from the login dialog, against the
 * servers section of an options file. An entry is stored as "address;name" under a key such as
 * Server_01, and item 0 of the combo box stands for a new server. Tests of the dialog alone write
 * entries first, then build the form, choose an item, edit the fields and click, and finally read
 * the file again. Runs that go through ServersEditing or the login dialog use a DialogScript,
 * which must have its step before the dialog opens and closes the dialog when no step is left.
 * Messages are recorded instead of shown.
 */
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/login/Authorization.h"
#include "shell/login/ServerList.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/LoginFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ServerList {

using testsupport::LoginFixture;

class TestServerList : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;
    // Replaced in init(), so each test starts with an empty folder; destroying the old object
    // removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only a path: the file doesn't exist until something writes to it.
    QString m_ini;

    void writeServers(const QList<QPair<QString, QString>>& lines)
    {
        TIniFile ini(m_ini);
        QString err;
        for (const auto& [key, value] : lines)
            QVERIFY(ini.WriteString(ServersSection, key, value, err));
    }
    // Opens the file anew at each call, so it shows what the dialog really wrote.
    QList<std::pair<QString, QString>> servers() const { return TIniFile(m_ini).ReadSectionValues(ServersSection); }

    static void choose(TFmServers& form, int index)
    {
        // Moves the selection, then calls the handler by hand, which fills the fields and sets the
        // buttons. As item 0 is the new server, entry n of the file is index n.
        form.cbServers->setCurrentIndex(index);
        form.cbServersChange(index);
    }

private slots:
    void init()
    {
        // Qt Test runs this before each test function, so the message service is in place before
        // any form is built.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = m_dir->filePath(QStringLiteral("Options.ini"));
    }
    // The service is global, so it is taken back after each test, a failed one included.
    void cleanup() { ui::setMessageService(nullptr); }

    void listsEntriesAfterANewServerItem()
    {
        writeServers({{"Server_01", "10.0.0.1:8443;Основной"}, {"Server_02", "10.0.0.9:Резерв"},
                      {"Server_03", "bare.example"}});
        TFmServers form(nullptr, m_ini);
        QCOMPARE(form.windowTitle(), QStringLiteral("Сервера"));
        QCOMPARE(form.cbServers->count(), 4);
        QCOMPARE(form.cbServers->itemText(0), QStringLiteral("Новый сервер"));
        QCOMPARE(form.cbServers->itemData(0).toString(), QStringLiteral("-1"));
        QCOMPARE(form.cbServers->itemText(1), QStringLiteral("Основной"));
        QCOMPARE(form.cbServers->itemData(1).toString(), QStringLiteral("10.0.0.1:8443"));
        // Without ";" the colon separates.
        QCOMPARE(form.cbServers->itemText(2), QStringLiteral("Резерв"));
        QCOMPARE(form.cbServers->itemData(2).toString(), QStringLiteral("10.0.0.9"));
        QCOMPARE(form.cbServers->itemText(3), QStringLiteral("bare.example"));
        QCOMPARE(form.cbServers->currentIndex(), 0);
        QVERIFY(!form.btnEdit->isEnabled() && !form.btnDel->isEnabled());
        // The form is never shown, so isVisible() would be false in any case; isHidden() tells
        // whether the label itself was hidden.
        QVERIFY(form.lblState->isHidden());
    }

    void addTakesTheFirstFreeKey()
    {
        writeServers({{"Server_01", "a.example;A"}, {"Server_03", "c.example;C"}});
        TFmServers form(nullptr, m_ini);
        QString key;
        // Server_01 and Server_03 are taken, so the gap at 02 is used rather than 04.
        form.GetSectionKey(key);
        QCOMPARE(key, QStringLiteral("Server_02"));
        form.edtServerName->setText(QStringLiteral("Б"));
        form.edtServerValue->setText(QStringLiteral("b.example:9443"));
        form.btnAdd->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The address is written first and the name after ";", the reverse of the order in which
        // the fields are set here.
        QCOMPARE(TIniFile(m_ini).ReadString(ServersSection, QStringLiteral("Server_02"), QString()),
                 QStringLiteral("b.example:9443;Б"));
        QCOMPARE(form.ServerName(), QStringLiteral("Б"));
        QCOMPARE(form.ServerValue(), QStringLiteral("b.example:9443"));
    }

    void applyReplacesTheSelectedEntry()
    {
        writeServers({{"Server_01", "a.example;A"}, {"Server_02", "b.example;B"}});
        TFmServers form(nullptr, m_ini);
        choose(form, 2);
        QCOMPARE(form.edtServerName->text(), QStringLiteral("B"));
        QCOMPARE(form.edtServerValue->text(), QStringLiteral("b.example"));
        QCOMPARE(form.SectionKey(), QStringLiteral("Server_02"));
        QVERIFY(form.btnEdit->isEnabled() && form.btnDel->isEnabled() && form.lblState->isHidden());
        form.edtServerValue->setText(QStringLiteral("b2.example"));
        form.btnEdit->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The count stays at 2, so the entry was rewritten under its own key and not added beside
        // the old one.
        QCOMPARE(servers().size(), 2);
        QCOMPARE(servers()[1].second, QStringLiteral("b2.example;B"));
        QCOMPARE(form.ServerValue(), QStringLiteral("b2.example"));
    }

    void deleteRemovesTheEntryAndKeepsTheDialogOpen()
    {
        writeServers({{"Server_01", "a.example;A"}, {"Server_02", "b.example;B"}});
        TFmServers form(nullptr, m_ini);
        choose(form, 1);
        form.btnDel->click();
        // Still 0, since accept() would have set 1: after a deletion the user can go on editing.
        QCOMPARE(form.result(), 0);
        QCOMPARE(servers().size(), 1);
        QCOMPARE(servers()[0].first, QStringLiteral("Server_02"));
        // The new server item and the remaining entry, with the selection back on the former and
        // the fields emptied.
        QCOMPARE(form.cbServers->count(), 2);
        QCOMPARE(form.cbServers->currentIndex(), 0);
        QVERIFY(form.edtServerName->text().isEmpty());
    }

    // An entry stored with ":" has no key of the dialog's own form: it can be neither changed nor deleted.
    void colonEntryCanNeitherBeChangedNorDeleted()
    {
        writeServers({{"Server_01", "10.0.0.9:Резерв"}});
        TFmServers form(nullptr, m_ini);
        choose(form, 1);
        QCOMPARE(form.edtServerValue->text(), QStringLiteral("10.0.0.9"));
        QVERIFY(!form.lblState->isHidden());
        QCOMPARE(form.lblState->text(), QStringLiteral("Нельзя изменить или удалить этот сервер."));
        // Neither click may close the dialog, touch the file or raise a box; the reason already
        // stands in lblState.
        form.btnEdit->click();
        form.btnDel->click();
        QCOMPARE(form.result(), 0);
        QCOMPARE(servers()[0].second, QStringLiteral("10.0.0.9:Резерв"));
        QVERIFY(m_messages->shown.isEmpty());

        choose(form, 0);   // "Новый сервер" has no key either
        // Choosing item 0 by hand shows the note, while a form that has just opened on the same
        // item keeps it hidden.
        QVERIFY(!form.lblState->isHidden());
        QVERIFY(!form.btnEdit->isEnabled());
    }

    void missingOrUnstorableFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        // An empty message means that the test accepts any wording and checks only that one error
        // box appears.
        QTest::addColumn<QString>("message");
        QTest::newRow("no address") << "A" << "" << "Необходимо заполнить адрес сервера.";
        // With both fields empty the address is complained of first.
        QTest::newRow("nothing") << "" << "" << "Необходимо заполнить адрес сервера.";
        QTest::newRow("no name") << "" << "a.example" << "Необходимо заполнить название шаблона.";
        // ";" separates address from name in the stored line, so neither field may contain it.
        QTest::newRow("separator in the address") << "A" << "a.example;x" << "";
        QTest::newRow("separator in the name") << "A;B" << "a.example" << "";
        QTest::newRow("blank in the address") << "A" << "a. example" << "";
    }
    void missingOrUnstorableFieldsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, message);
        writeServers({{"Server_01", "a.example;A"}});
        TFmServers form(nullptr, m_ini);
        // The same bad input goes through both ways of saving: adding from item 0 and changing
        // entry 1.
        for (QPushButton* button : {form.btnAdd, form.btnEdit}) {
            // Cleared in each pass, so the count of 1 below belongs to this click alone.
            m_messages->shown.clear();
            // Must come before the fields are set, because choosing an entry fills them from the
            // file.
            choose(form, button == form.btnAdd ? 0 : 1);
            form.edtServerName->setText(name);
            form.edtServerValue->setText(address);
            button->click();
            QCOMPARE(m_messages->shown.size(), 1);
            QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
            if (!message.isEmpty())
                QCOMPARE(m_messages->lastText(), message);
            QCOMPARE(form.result(), 0);
        }
        // After both passes the one original entry is unchanged, so nothing was added or
        // rewritten.
        QCOMPARE(servers().size(), 1);
        QCOMPARE(servers()[0].second, QStringLiteral("a.example;A"));
    }

    void serversEditingHandsBackOnlyWhatWasSaved()
    {
        testsupport::DialogScript dialogs;
        dialogs.then([](QDialog& d) {
            auto& form = static_cast<TFmServers&>(d);
            form.edtServerName->setText(QStringLiteral("Новый"));
            form.edtServerValue->setText(QStringLiteral("n.example"));
            form.btnAdd->click();
            return form.result();
        });
        QComboBox list;
        // Start values that differ from both outcomes, so the checks prove that the call sets the
        // strings, also when the dialog is closed unsaved.
        QString name = QStringLiteral("x"), address = QStringLiteral("y");
        ServersEditing(list, name, address, m_ini);
        QCOMPARE(name, QStringLiteral("Новый"));
        QCOMPARE(address, QStringLiteral("n.example"));
        ServersEditing(list, name, address, m_ini);   // closed by its close box
        QVERIFY(name.isEmpty() && address.isEmpty());
    }

    void loginDialogRefillsItsServersAfterEditing()
    {
        LoginFixture t;
        testsupport::DialogScript dialogs;
        dialogs.then([](QDialog& d) {
            auto& form = static_cast<TFmServers&>(d);
            form.edtServerName->setText(QStringLiteral("третий"));
            form.edtServerValue->setText(QStringLiteral("c.example"));
            form.btnAdd->click();
            return form.result();
        });
        auto dlg = t.dialog();
        dlg->btnEditServers->click();
        // The fixture's two servers and the added one; the new one becomes the selection.
        QCOMPARE(dlg->cbServerName->count(), 3);
        QCOMPARE(dlg->cbServerName->currentText(), QStringLiteral("третий"));
        QCOMPARE(dlg->cbServerName->currentData().toString(), QStringLiteral("c.example"));

        dlg->btnEditServers->click();   // closed without OK: nothing selected
        QCOMPARE(dlg->cbServerName->count(), 3);
        QCOMPARE(dlg->cbServerName->currentIndex(), -1);
        // With no server selected the login stops at a message.
        dlg->btnAuthorizate->click();
        QCOMPARE(t.messages->lastText(), QStringLiteral("Необходимо выбрать сервер!"));
    }

    // The refresh goes out without a client certificate, which the stand-in refuses; what is checked here is
    // that a pick by the user starts it and a selection by the program does not.
    void pickingAServerRefreshesItsCommandMap()
    {
        LoginFixture t;
        auto dlg = t.dialog();
        QCOMPARE(dlg->cbServerName->currentIndex(), 0);
        // Away and back, so the index really changes twice without starting a thread.
        dlg->cbServerName->setCurrentIndex(1);
        dlg->cbServerName->setCurrentIndex(0);
        QCOMPARE(TThreadLoadCmdDict::Running(), 0);
        emit dlg->cbServerName->activated(0);   // what a pick by the user signals
        QCOMPARE(TThreadLoadCmdDict::Running(), 1);
        // Keeps events running until the thread has ended, so it doesn't outlive the dialog and
        // the fixture.
        QTRY_COMPARE(TThreadLoadCmdDict::Running(), 0);
    }
};

BREVANTO_QTEST(TestServerList)

} // namespace tst_ServerList

#include "tst_ServerList.moc"
