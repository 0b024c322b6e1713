// The receipt template editor: markers inserted whatever the captions' language with the clipboard kept,
// the original template, the close question and the file's code page.
#include "core/service/dmApi.h"
#include "operations/actions/ActionsOpeners.h"
#include "operations/actions/DlgTemplate.h"
#include "platform/Codepage.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/SourceEditor.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/ServiceFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DlgTemplate {

using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

QByteArray ReadBytes(const QString& path)
{
    // A file that cannot be opened reads as empty bytes, the same as an empty file, so a
    // comparison with expected text fails in both cases.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the text as 1251 bytes. The file is opened without QIODevice::Text, so "\n" stays one
// byte on every platform. A failed open is silent here and shows up only in the caller's later
// checks.
void WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Cp1251::fromUnicodeLossy(text));
}

} // namespace

// init() gives each test its own message recorder and service fixture. m_file is just a path: a
// test that wants the template present makes the "report" folder and the file itself, and
// missingFilesLeaveTheText relies on their absence.
class TestDlgTemplate : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The recorder goes in before the fixture is built, so a box raised during start-up would
        // land in it too.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_f = std::make_unique<ServiceFixture>();
        m_file = m_f->api->PathSettings + QStringLiteral("report/check_ru.dat");
    }
    void cleanup()
    {
        // The fixture goes first, while the recorder is still installed. Clearing the openers
        // keeps the registration made by one test from reaching the next.
        m_f.reset();
        ui::setMessageService(nullptr);
        Openers().Clear();
    }

    void insertPutsTheMarkerAndKeepsTheClipboard()
    {
        TfmDlgTemplate w;
        w.AddKeyword(QStringLiteral("chek"), QStringLiteral("Номер чека"));
        w.AddKeyword(QStringLiteral("summpay"), QStringLiteral("Payment amount"));
        w.AddKeyword(QStringLiteral("oper"), QStringLiteral("Оператор - получатель"));
        // A row reads "caption - keyword", so the third caption, which has " - " inside it, cannot
        // be split at the first dash.
        QCOMPARE(w.listKeywords->item(0)->text(), QStringLiteral("Номер чека - chek"));
        QVERIFY(w.SynMemo->KeywordLexer()->Keywords().contains(QStringLiteral("summpay")));
        QDir().mkpath(m_f->api->PathSettings + QStringLiteral("report"));
        WriteText(m_file, QStringLiteral("№ \n"));
        w.FFileName = m_file;
        w.LoadTemplate();
        w.SynMemo->setCursorPosition(0, 2);
        QApplication::clipboard()->setText(QStringLiteral("keep me"));

        w.btnInsertClick();   // nothing selected: nothing happens
        QCOMPARE(w.SynMemo->text(), QStringLiteral("№ \n"));
        // Loading sets the editor's text but does not count as an edit; the flag turns false only
        // after the inserts below.
        QVERIFY(w.Saved());

        w.listKeywords->setCurrentRow(0);
        w.btnInsert->click();
        w.listKeywords->setCurrentRow(1);
        // The signal is emitted by hand to run the double-click path without needing the item's
        // position on screen.
        emit w.listKeywords->itemDoubleClicked(w.listKeywords->currentItem());
        w.listKeywords->setCurrentRow(2);   // a caption holding " - " still gives its keyword
        w.btnInsertClick();
        // Each insert leaves the cursor behind its marker: "<%chek%>" is 8 characters from index
        // 2, so the next one starts at index 10. Three inserts by three routes give three markers,
        // none doubled.
        QCOMPARE(w.SynMemo->text(), QStringLiteral("№ <%chek%><%summpay%><%oper%>\n"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep me"));
        QVERIFY(!w.Saved());
    }

    // Opened through its opener: the original loaded, then the close asks; Cancel stays, Save writes 1251.
    void originalThenCloseAsksToSave()
    {
        RegisterActionsOpeners();
        // Checked apart from RunDialog, so a missing registration fails here and is not mistaken
        // for a cancelled dialog.
        QVERIFY(Openers().HasDialog(QStringLiteral("TfmDlgTemplate")));
        QDir().mkpath(m_f->api->PathSettings + QStringLiteral("report"));
        WriteText(m_file, QStringLiteral("мой чек <%chek%>"));
        WriteText(m_file + QStringLiteral(".default"), QStringLiteral("Исходный чек <%transact%>"));
        // Taken in order: Cancel for the first click on btnCancel, Ok for the second. Any other
        // box in between would use up an answer and upset the count below.
        m_messages->answers.append({ui::Answer::Cancel, ui::Answer::Ok});
        DialogScript script;
        QString loaded, title;
        QStringList keywords;
        bool stayed = false;
        // The step runs while RunDialog holds the editor open, so it is queued beforehand. It
        // copies what it sees into locals, since the QtTest macros leave by a bare return, which a
        // lambda returning a value cannot contain.
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmDlgTemplate&>(d);
            title = w.windowTitle();
            loaded = w.SynMemo->text();
            // The keyword is read from Qt::UserRole and not from the visible text, so the order
            // and spelling are checked apart from the captions.
            for (int i = 0; i < w.listKeywords->count(); ++i)
                keywords << w.listKeywords->item(i)->data(Qt::UserRole).toString();
            // Replaces the text with that of the ".default" file and leaves it unsaved, which is
            // why the close below asks.
            w.btnDef->click();
            w.btnCancel->click();          // asked: Cancel keeps the editor open
            // Zero is also the value of QDialog::Rejected, so the result alone does not prove the
            // editor stayed. The second question counted below does.
            stayed = w.result() == 0 && w.SynMemo->text().startsWith(QStringLiteral("Исходный"));
            w.btnCancel->click();          // asked again: Save writes and closes
            return w.result();
        });
        QVERIFY(RunDialog(QStringLiteral("TfmDlgTemplate"), {}));
        QCOMPARE(title, QStringLiteral("Редактирование шаблона"));
        QCOMPARE(loaded, QStringLiteral("мой чек <%chek%>"));
        QCOMPARE(keywords, (QStringList{"chek", "transact", "date", "oper", "summpay", "summend", "curr", "persent",
                                        "comiss", "syspersent", "syscomiss", "params"}));
        QVERIFY(stayed);
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Confirmation);
        QVERIFY(m_messages->shown[0].question && m_messages->shown[0].withCancel);
        QCOMPARE(m_messages->shown[0].text, m_f->api->LangMsg.GetMessage(QStringLiteral("message689")));
        // Bytes are compared, not decoded text: a Cyrillic letter takes one byte in 1251 and two
        // in UTF-8, so a file written in the wrong code page fails.
        QCOMPARE(ReadBytes(m_file), Cp1251::fromUnicodeLossy(QStringLiteral("Исходный чек <%transact%>")));
    }

    void missingFilesLeaveTheText()
    {
        DialogScript script;
        QString afterDefault;
        bool savedAfterDefault = false;
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmDlgTemplate&>(d);
            // Makes the text unsaved before the failing load, so the test can see that a failure
            // neither replaces the text nor marks it as saved.
            w.SynMemo->setText(QStringLiteral("набранный текст"));
            w.btnDef->click();   // no ".default" beside it
            afterDefault = w.SynMemo->text();
            savedAfterDefault = w.Saved();
            return QDialog::Rejected;
        });
        // Both answers are queued before the editor opens, since a box may come up while it is
        // still loading.
        m_messages->answers.append({ui::Answer::Ok, ui::Answer::Ok});
        QVERIFY(!EditCheckTemplate());
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown[0].text, m_f->api->LangMsg.GetMessage(QStringLiteral("message690")));
        QCOMPARE(m_messages->shown[1].text, m_f->api->LangMsg.GetMessage(QStringLiteral("message688")));
        QCOMPARE(m_messages->shown[1].kind, ui::MessageKind::Error);
        QCOMPARE(afterDefault, QStringLiteral("набранный текст"));
        QVERIFY(!savedAfterDefault);
        // Neither the failed loads nor closing with Rejected creates the file.
        QVERIFY(!QFile::exists(m_file));
    }

    // Discarding closes without writing; a folder that cannot be written keeps the editor open.
    void discardAndFailedWrite()
    {
        TfmDlgTemplate w;
        // A file stands where the folder would be made.
        QFile blocker(m_f->api->PathSettings + QStringLiteral("no-such-folder"));
        // Opening for writing creates the file. With that name taken by a file, no folder of the
        // same name can be made, whatever the user's rights.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w.FFileName = blocker.fileName() + QStringLiteral("/check_ru.dat");
        w.SynMemo->setText(QStringLiteral("x"));
        m_messages->answers.append({ui::Answer::Ok});
        w.btnSave->click();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(w.result(), 0);
        QVERIFY2(m_messages->shown[0].text.contains(QStringLiteral("no-such-folder/check_ru.dat")),
                 qPrintable(m_messages->shown[0].text));

        // A character the 1251 file has no byte for is refused before anything is written, naming it; the text stays.
        w.FFileName = m_file;
        // This time the folder really exists, so the character is the only thing left that can
        // stop the write.
        QDir().mkpath(QFileInfo(m_file).path());
        const QString typed = QStringLiteral("Łukasz <%chek%>");
        w.SynMemo->setText(typed);
        m_messages->answers.append({ui::Answer::Ok});
        w.btnSave->click();
        // The count runs on from the first failure: one box for the folder, one for the character.
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown[1].kind, ui::MessageKind::Error);
        QVERIFY2(m_messages->shown[1].text.contains(QStringLiteral("\"Ł\" (U+0141)")), qPrintable(m_messages->shown[1].text));
        // Not even an empty file is left, so the text is checked before the file is opened for
        // writing.
        QVERIFY(!QFile::exists(m_file));
        QCOMPARE(w.SynMemo->text(), typed);
        QCOMPARE(w.result(), 0);
        m_messages->answers.append({ui::Answer::Discard});
        w.reject();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // The result is 0 before and after the discard, so Wrote() is what tells that nothing was
        // saved.
        QVERIFY(!w.Wrote());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::unique_ptr<ServiceFixture> m_f;
    // Built from the fixture's PathSettings, so it has a meaning only after init() has made the
    // fixture.
    QString m_file;
};

BREVANTO_QTEST(TestDlgTemplate)

} // namespace tst_DlgTemplate

#include "tst_DlgTemplate.moc"
