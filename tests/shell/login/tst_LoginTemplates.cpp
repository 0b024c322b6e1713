/*
 * Drives the login dialog and reads its options file back to check how login templates are stored,
 * offered, overwritten and deleted. In the file, TemplateArray holds the comma-joined ids, and
 * each id has its own keys, such as TemplateName_0. A test either seeds templates with
 * saveTemplate before it opens the dialog, which fills its list on opening, or lets a login save
 * one through the scripted naming dialog. Answers and file names for message boxes are queued
 * before the action that asks for them. Results are read through a TIniFile opened after the
 * dialog has written.
 */
#include "core/service/dmApi.h"
#include "shell/login/Authorization.h"
#include "shell/login/LoginTemplates.h"
#include "tests/shell/LoginFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_LoginTemplates {

using testsupport::LoginFixture;

class TestLoginTemplates : public QObject
{
    Q_OBJECT

    static void saveTemplate(const LoginFixture& t, const QString& id, const QString& server)
    {
        TIniFile ini(t.optionsFile);
        QString err;
        QVERIFY(WriteTemplate(ini, {id, QStringLiteral("Демо"), t.user.login, t.user.password, t.keyFile, server},
                              err));
        // WriteTemplate stores only the keys of this id; the id must also be appended to
        // TemplateArray to be listed. Saving "0" and then "3" leaves "0,3", and that order is the
        // order in the combo box.
        const QStringList ids = TemplateIds(ini);
        QVERIFY(ini.WriteString(TemplateSection, QStringLiteral("TemplateArray"), (ids + QStringList{id}).join(u','),
                                err));
    }

    // The naming dialog: its preset name is recorded, then `name` is saved.
    static testsupport::DialogScript::Step nameIt(QString& preset, const QString& name)
    {
        // `preset` is captured by reference and must outlive the dialog, while `name` is copied.
        // The preset is read before setText replaces it, and the cast holds only if the step meets
        // the naming dialog.
        return [&preset, name](QDialog& d) {
            auto& form = static_cast<TFmSaveTemplate&>(d);
            preset = form.edtNameTemplate->text();
            form.edtNameTemplate->setText(name);
            form.btnSave->click();
            return form.result();
        };
    }

private slots:
    void newIdentifiersFillTheFirstGap()
    {
        QTemporaryDir dir;
        TIniFile ini(dir.filePath(QStringLiteral("Options.ini")));
        QString id, err;
        // GetTemplateValue not only finds an id but also writes it into TemplateArray. With no
        // file yet the id is "0".
        QVERIFY(GetTemplateValue(ini, id, err));
        QCOMPARE(id, QStringLiteral("0"));
        QCOMPARE(ini.ReadString(TemplateSection, QStringLiteral("TemplateArray"), QString()), QStringLiteral("0"));
        // With 0 and 2 taken the first gap is 1. The new id goes to the end of the list, which is
        // not sorted: "0,2" becomes "0,2,1".
        QVERIFY(ini.WriteString(TemplateSection, QStringLiteral("TemplateArray"), QStringLiteral("0,2"), err));
        QVERIFY(GetTemplateValue(ini, id, err));
        QCOMPARE(id, QStringLiteral("1"));
        QCOMPARE(ini.ReadString(TemplateSection, QStringLiteral("TemplateArray"), QString()), QStringLiteral("0,2,1"));
    }

    void firstRunOffersOnlyANewTemplate()
    {
        LoginFixture t;
        auto dlg = t.dialog();
        // Without saved templates the list still has its "new template" item, marked by the id
        // "-1". There is nothing to choose or delete, so both controls are disabled, yet the first
        // server is already selected.
        QCOMPARE(dlg->cbTemplate->count(), 1);
        QCOMPARE(dlg->cbTemplate->itemText(0), QStringLiteral("Новый шаблон"));
        QCOMPARE(dlg->cbTemplate->itemData(0).toString(), QStringLiteral("-1"));
        QVERIFY(!dlg->cbTemplate->isEnabled());
        QVERIFY(!dlg->btnDel->isEnabled());
        QCOMPARE(dlg->lblUserName->text(), QStringLiteral("<>"));
        QCOMPARE(dlg->cbServerName->currentIndex(), 0);
    }

    void newTemplateIsSavedEncipheredAfterLogin()
    {
        LoginFixture t;
        testsupport::DialogScript dialogs;
        QString preset;
        // The step must be queued before the login click, because the naming dialog runs inside
        // that click.
        dialogs.then(nameIt(preset, QStringLiteral("Мой шаблон")));
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        // The preset name checked below begins with the user name, so the label is given it before
        // the login.
        dlg->lblUserName->setText(t.user.userName);
        dlg->btnAuthorizate->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // No answer was queued, so the box gets the recording service's default, which here
        // accepts the offer. Exactly one box means that the login itself reported nothing.
        QCOMPARE(t.messages->shown.size(), 1);
        QCOMPARE(t.messages->shown[0].title, QStringLiteral("Запрос на сохранение шаблона"));
        QCOMPARE(t.messages->shown[0].text, QStringLiteral("Сохранить шаблон?"));
        QCOMPARE(preset, t.user.userName + QStringLiteral(" / demo (") + t.address() + u')');

        const TIniFile ini(t.optionsFile);
        // A missing key reads as "?", so it can't be mistaken for one stored empty.
        auto read = [&](const char* key) { return ini.ReadString(TemplateSection, QString::fromLatin1(key), "?"); };
        QCOMPARE(read("TemplateArray"), QStringLiteral("0"));
        QCOMPARE(read("TemplateName_0"), QStringLiteral("Мой шаблон"));
        QCOMPARE(read("TemplateUser_0"), QStringLiteral("demo"));
        QCOMPARE(read("TemplateKey_0"), t.keyFile);
        QCOMPARE(read("TemplateServer_0"), t.address());
        // The stored password must differ from the plain one and must not be empty; the last check
        // shows that ReadTemplate turns it back into "demo".
        QVERIFY(read("TemplatePassword_0") != QStringLiteral("demo"));
        QVERIFY(!read("TemplatePassword_0").isEmpty());
        QCOMPARE(ReadTemplate(ini, QStringLiteral("0")).Password, QStringLiteral("demo"));
    }

    void declinedOfferWritesNothing_data()
    {
        // The offer can be declined at two points: in the question box, or later by closing the
        // naming dialog.
        QTest::addColumn<bool>("inBox");
        QTest::newRow("box cancelled") << true;
        QTest::newRow("naming dialog closed") << false;
    }
    void declinedOfferWritesNothing()
    {
        QFETCH(bool, inBox);
        LoginFixture t;
        testsupport::DialogScript dialogs;   // closes the naming dialog
        if (inBox)
            t.messages->answers.enqueue(ui::Answer::Cancel);
        // Taken before the dialog is built, so the comparison also covers opening it. Comparing
        // bytes catches any stray key, an id reserved in TemplateArray included.
        const QByteArray before = testsupport::FileBytes(t.optionsFile);
        auto dlg = t.dialog();
        t.fillDemo(*dlg);
        dlg->btnAuthorizate->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // Cancelling the box means the naming dialog never opens, hence 0; otherwise it opens once
        // and is closed unsaved. The login succeeds in both cases.
        QCOMPARE(dialogs.shown.size(), inBox ? 0 : 1);
        QCOMPARE(testsupport::FileBytes(t.optionsFile), before);
    }

    void singleTemplateOpensChosenWithTheFirstServer()
    {
        LoginFixture t;
        // The template names the spare server, so that selecting the first server and selecting
        // the template's own can be told apart.
        saveTemplate(t, QStringLiteral("0"), LoginFixture::SpareAddress);
        auto dlg = t.dialog();
        QVERIFY(dlg->cbTemplate->isEnabled());
        QCOMPARE(dlg->cbTemplate->count(), 2);
        // Item 0 is the "new template" item, so the only template stands at index 1.
        QCOMPARE(dlg->cbTemplate->currentIndex(), 1);
        QCOMPARE(dlg->cbTemplate->currentText(), QStringLiteral("Демо"));
        QVERIFY(dlg->btnDel->isEnabled());
        QCOMPARE(dlg->edtLogin->text(), t.user.login);
        QCOMPARE(dlg->edtPassword->text(), t.user.password);
        QCOMPARE(dlg->edtKeyFileName->text(), t.keyFile);
        QCOMPARE(dlg->lblUserName->text(), t.user.userName);
        QCOMPARE(dlg->cbServerName->currentIndex(), 0);   // not the template's server

        // Choosing it again selects its server; "Новый шаблон" empties everything.
        dlg->cbTemplateChange();
        QCOMPARE(dlg->cbServerName->currentData().toString(), LoginFixture::SpareAddress);
        dlg->cbTemplate->setCurrentIndex(0);
        dlg->cbTemplateChange();
        QVERIFY(dlg->edtLogin->text().isEmpty() && dlg->edtPassword->text().isEmpty());
        QVERIFY(dlg->edtKeyFileName->text().isEmpty());
        // Here no server is selected at all, unlike on a first run, where index 0 is.
        QCOMPARE(dlg->cbServerName->currentIndex(), -1);
        QCOMPARE(dlg->lblUserName->text(), QStringLiteral("<>"));
        QVERIFY(!dlg->btnDel->isEnabled());
    }

    void unchangedTemplateAsksNothingAndAChangedOneIsOverwritten()
    {
        LoginFixture t;
        saveTemplate(t, QStringLiteral("0"), t.address());
        {
            // The inner scope destroys this dialog before the second one opens. Its data equal the
            // template, so the login raises no question.
            auto dlg = t.dialog();
            QCOMPARE(dlg->edtLogin->text(), QStringLiteral("demo"));
            dlg->btnAuthorizate->click();
            QCOMPARE(dlg->result(), int(QDialog::Accepted));
            QVERIFY(t.messages->shown.isEmpty());
        }
        // The server refuses the new password only after it is changed on its side.
        t.f.server->addUser(QStringLiteral("demo"), QStringLiteral("n3w"));
        testsupport::DialogScript dialogs;
        QString preset;
        dialogs.then(nameIt(preset, QStringLiteral("Демо, новый пароль")));
        auto dlg = t.dialog();
        dlg->edtPassword->setText(QStringLiteral("n3w"));
        dlg->btnAuthorizate->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(t.messages->lastText(), QStringLiteral("Сохранить шаблон?"));
        // For a chosen template the preset is its present name, not the one made up from user,
        // login and address.
        QCOMPARE(preset, QStringLiteral("Демо"));
        const TIniFile ini(t.optionsFile);
        // The id list is still just "0": the changed template is written over the old one, under
        // the same id, even though its name differs.
        QCOMPARE(TemplateIds(ini), QStringList{QStringLiteral("0")});
        const TLoginTemplate saved = ReadTemplate(ini, QStringLiteral("0"));
        QCOMPARE(saved.Name, QStringLiteral("Демо, новый пароль"));
        QCOMPARE(saved.Password, QStringLiteral("n3w"));
    }

    void deletingATemplateRemovesItsKeys()
    {
        LoginFixture t;
        saveTemplate(t, QStringLiteral("0"), t.address());
        saveTemplate(t, QStringLiteral("3"), t.address());
        auto dlg = t.dialog();
        QCOMPARE(dlg->cbTemplate->count(), 3);
        QCOMPARE(dlg->cbTemplate->currentIndex(), 0);   // two templates: none chosen
        // Index 1 is id "0" and index 2 is id "3", after the "new template" item at 0.
        dlg->cbTemplate->setCurrentIndex(1);
        dlg->cbTemplateChange();
        dlg->btnDel->click();
        const TIniFile ini(t.optionsFile);
        QCOMPARE(TemplateIds(ini), QStringList{QStringLiteral("3")});
        for (const char* key : {"TemplateName_0", "TemplateUser_0", "TemplatePassword_0", "TemplateKey_0",
                                "TemplateServer_0"})
            QVERIFY2(!ini.ValueExists(TemplateSection, QString::fromLatin1(key)), key);
        // Only the keys with the deleted id's suffix go; those of template 3 stay.
        QVERIFY(ini.ValueExists(TemplateSection, QStringLiteral("TemplateName_3")));
        // One template remains, but deleting doesn't choose it, so there is nothing to delete.
        // Opening a dialog with a single template does choose it.
        QCOMPARE(dlg->cbTemplate->count(), 2);
        QVERIFY(!dlg->btnDel->isEnabled());
    }

    void templateWithAnUnreadableKeyAsksToResetIt_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("reset") << true;
        QTest::newRow("kept") << false;
    }
    void templateWithAnUnreadableKeyAsksToResetIt()
    {
        QFETCH(bool, reset);
        LoginFixture t;
        saveTemplate(t, QStringLiteral("0"), t.address());
        // The key file is removed before the dialog opens, because the template is loaded, and the
        // question asked, while it opens.
        QFile::remove(t.keyFile);
        // The default answer resets the file name, so only the "kept" row needs a queued Cancel.
        if (!reset)
            t.messages->answers.enqueue(ui::Answer::Cancel);
        auto dlg = t.dialog();
        QCOMPARE(t.messages->shown.size(), 1);
        const QString text = t.messages->shown[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Ошибка при загрузке файла ключа:")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral(".\rСбросить имя файла ключа?")));
        QCOMPARE(dlg->edtKeyFileName->text().isEmpty(), reset);
        QCOMPARE(dlg->edtLogin->text(), QStringLiteral("demo"));
        // After a failed load the label is empty, not the "<>" shown when no key was named.
        QVERIFY(dlg->lblUserName->text().isEmpty());
    }

    void browsingForAKey()
    {
        LoginFixture t;
        auto dlg = t.dialog();
        // The queued name is what the file choice returns when the action is triggered.
        t.messages->files.enqueue(t.keyFile);
        dlg->actKeyFile->trigger();
        QCOMPARE(dlg->edtKeyFileName->text(), t.keyFile);
        QCOMPARE(t.messages->lastText(), QStringLiteral("Ключ успешно загружен.\r Имя пользователя: ") + t.user.userName);
        QCOMPARE(dlg->lblUserName->text(), t.user.userName);
        // The folder of the chosen key is remembered under KeyPath with its trailing slash.
        const QString folder = QFileInfo(t.keyFile).absolutePath() + u'/';
        QCOMPARE(TIniFile(t.optionsFile).ReadString(TemplateSection, QStringLiteral("KeyPath"), QString()), folder);

        const QString broken = QFileInfo(t.keyFile).absolutePath() + QStringLiteral("/broken.dat");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("short");
        // Closed first, so that the five bytes are in the file when the dialog reads it.
        f.close();
        t.messages->files.enqueue(broken);
        dlg->actKeyFile->trigger();
        QCOMPARE(t.messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(t.messages->lastText().startsWith(QStringLiteral("Ошибка при загрузке ключа: ")));
        // A failed load clears the user name but leaves the previous, working file name in the
        // field.
        QVERIFY(dlg->lblUserName->text().isEmpty());
        QCOMPARE(dlg->edtKeyFileName->text(), t.keyFile);
    }
};

BREVANTO_QTEST(TestLoginTemplates)

} // namespace tst_LoginTemplates

#include "tst_LoginTemplates.moc"
