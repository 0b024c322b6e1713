// The regulator notice window against the stand-in: its lists from the demo's keyword dictionary, the
// parameters it sends, and the file it saves.
#include "core/dictionaries/LocalData.h"
#include "operations/actions/FmGetTransactNotice.h"
#include "tests/operations/ActionTestKit.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TransactNotice {

using namespace actiontest;
using standin::Answer;
using testsupport::DialogScript;

namespace {

IDataSetPtr FixtureTable(const QString& file, const QString& table)
{
    IResultCMDPtr res;
    QString err;
    if (!TLocalData::ReadDirect(standin::Server::fixturesFolder() + QStringLiteral("/standin/") + file, res, err))
        qFatal("%s", qPrintable(err));
    return res->GetTables()->GetItemByName(table);
}

// The dictionaries the login leaves, read from the demo set.
void LoadDictionaries(TdmApi& api)
{
    // Both keyword tables come from this one file, which is read once for each. The dictionaries
    // must be in the api before InitForm, which fills the window's lists from them.
    const QString keywords = QStringLiteral("dictionaries/getlist_keywords.xml");
    api.Keywords = FixtureTable(keywords, QStringLiteral("keywords_group"));
    api.KeywordsVal = FixtureTable(keywords, QStringLiteral("keywords_values"));
    api.SetFilesInfo(FixtureTable(QStringLiteral("demo/getlist_files_info.xml"), QStringLiteral("type_files_info")));
}

// A file that cannot be opened reads as an empty array. The tests compare with a body that is not
// empty, so a missing file still fails them.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test logs in through a Session of its own, loads the dictionaries, scripts the server's
// answer and then presses OK by calling btnOkClick. The save dialog takes its path from the queue
// in messages->files, so a path must be queued before the click. A path still in the queue
// afterwards proves that no dialog was opened.
class TestTransactNotice : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, failed ones too, so a modal runner set in one test does not reach the
    // next.
    void cleanup() { SetModalRunner({}); }

    void listsAndTheSentParameters()
    {
        Session s;
        LoadDictionaries(*s.f.api);
        s.Fixture(QStringLiteral("get_transact_notice"));
        TFmGetTransactNotice w;
        w.InitForm();
        QVERIFY(s.messages->shown.isEmpty());
        for (QComboBox* list : {w.cbTypeFES, w.cbInfoType, w.cbOperationsType, w.cbOperCode, w.cbAdditOperCode,
                                w.cbEspOperation, w.cbTerror, w.cbUnusualOperCode}) {
            // Two entries are the least the test can work with, since it later chooses index 1 in
            // each list.
            QVERIFY2(list->count() >= 2, qPrintable(list->objectName()));
            QCOMPARE(list->currentIndex(), -1);   // nothing preselected, no "all"
        }
        QCOMPARE(w.cbOperCode->itemText(0), QStringLiteral("Перевод денежных средств"));
        w.edtTransactNum->setText(QStringLiteral("t1,t2"));

        // Nothing chosen: the four lists that are always sent go empty, the others and the comment not at all.
        w.btnOkClick();
        // value(0) gives an empty request when nothing was sent, so a missing request fails the
        // comparisons below instead of reading past the end.
        const RecordedRequest bare = s.Sent(QStringLiteral("get_transact_notice")).value(0);
        QCOMPARE(bare.path, QStringLiteral("/semtra/statistics.py"));
        QCOMPARE(OwnParams(bare), (QStringList{"fes_type=", "info_type=", "operations_type=", "oper_code=",
                                               "transact_num=t1,t2"}));

        // Everything chosen, a comment of blanks: the table's order.
        for (QComboBox* list : {w.cbTypeFES, w.cbInfoType, w.cbOperationsType, w.cbOperCode, w.cbAdditOperCode,
                                w.cbEspOperation, w.cbTerror, w.cbUnusualOperCode})
            list->setCurrentIndex(1);
        // Blanks count as a comment: both spaces are expected in the request untrimmed, while a
        // comment left empty is not sent at all.
        w.mmOperationsComments->setPlainText(QStringLiteral("  "));
        w.edtTransactNum->clear();
        w.btnOkClick();
        // The lists send the keyword's code, not the position: index 1 gives 5005 for oper_code
        // and 1102 for unusual_oper_code. The cleared number field still goes out, as an empty
        // transact_num.
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("get_transact_notice")).value(1)),
                 (QStringList{"addit_oper_code=1", "esp_operation=1", "fes_type=2", "info_type=2",
                              "operations_comments=  ", "operations_type=2", "oper_code=5005", "terror=1",
                              "transact_num=", "unusual_oper_code=1102"}));
        QVERIFY(s.messages->shown.isEmpty());   // both save dialogs were cancelled: nothing written
    }

    void savesTheFileUnderItsBaseName()
    {
        Session s;
        LoadDictionaries(*s.f.api);
        // The length 16 takes in the literal's closing zero byte after its 15 characters. With the
        // line break, 0x01, 0xff and that zero, the body would show a save that treats it as text.
        const QByteArray body("<FES>\r\n\x01\xff</FES>", 16);
        int calls = 0;
        // The first answer names the file with parent folders and slashes, the second with a drive
        // and backslashes. Both must shrink to the last part, x.xml and y.xml. The lambda holds
        // calls and body by reference, so both must live as long as requests arrive.
        s.f.server->onCommand(QStringLiteral("get_transact_notice"), [&](const RecordedRequest&) {
            ++calls;
            return Answer()
                .value(QStringLiteral("name"), calls == 1 ? QStringLiteral("../../x.xml") : QStringLiteral("C:\\fes\\y.xml"))
                .value(QStringLiteral("body"), QString::fromLatin1(body.toBase64()));
        });
        QTemporaryDir folder;
        TFmGetTransactNotice w;
        w.InitForm();
        s.messages->files.enqueue(folder.filePath(QStringLiteral("x.xml")));
        w.btnOkClick();
        QCOMPARE(w.FSaveName, QStringLiteral("x.xml"));
        QCOMPARE(Read(folder.filePath(QStringLiteral("x.xml"))), body);
        QCOMPARE(s.Boxes(), QStringList{"I:Файл успешно сохранен!"});
        // Forming again asks again and saves a second file.
        s.messages->files.enqueue(folder.filePath(QStringLiteral("y.xml")));
        w.btnOkClick();
        QCOMPARE(w.FSaveName, QStringLiteral("y.xml"));
        QCOMPARE(Read(folder.filePath(QStringLiteral("y.xml"))), body);
        QCOMPARE(calls, 2);

        // A name whose last part is ".." gives an empty string, so neither ".." nor "dir/.." can
        // lead to a parent folder.
        for (const auto& [name, base] : QList<QPair<QString, QString>>{
                 {"a/b/c.xml", "c.xml"}, {"..", ""}, {"dir/..", ""}, {"plain.xml", "plain.xml"}, {"", ""}})
            QCOMPARE(TFmGetTransactNotice::SafeFileName(name), base);
    }

    // A body that is empty or not Base64 is refused before anything is asked or written.
    void brokenBodyWritesNothing_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  \r\n");
        QTest::newRow("not Base64") << QStringLiteral("@@@@");
        // Only the asterisk is outside the Base64 alphabet. A decoder that skips unknown
        // characters, as Qt's does by default, would still produce bytes here, so the row demands
        // strict decoding.
        QTest::newRow("broken in the middle") << QStringLiteral("PD94bW*sIHZlcnNpb249");
    }
    void brokenBodyWritesNothing()
    {
        QFETCH(QString, body);
        Session s;
        LoadDictionaries(*s.f.api);
        s.f.server->onCommand(QStringLiteral("get_transact_notice"), [body](const RecordedRequest&) {
            return Answer().value(QStringLiteral("name"), QStringLiteral("fes.xml")).value(QStringLiteral("body"), body);
        });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fes.xml"));
        TFmGetTransactNotice w;
        w.InitForm();
        // The path is queued although no dialog is expected: if one did open, it would take the
        // path and the size check below would fail.
        s.messages->files.enqueue(path);
        w.btnOkClick();
        // QCOMPARE leaves the test when it fails, so first() below is not called on an empty list.
        QCOMPARE(s.messages->shown.size(), 1);
        QCOMPARE(s.messages->shown.first().kind, ui::MessageKind::Error);
        QVERIFY2(s.messages->shown.first().text.startsWith(QStringLiteral("Сервер не прислал файл ФЭС: ")),
                 qPrintable(s.messages->shown.first().text));
        QCOMPARE(s.messages->files.size(), 1);   // no save dialog
        QVERIFY(!QFile::exists(path));
    }

    void failures()
    {
        Session s;
        LoadDictionaries(*s.f.api);
        s.f.server->onCommand(QStringLiteral("get_transact_notice"), [](const RecordedRequest&) {
            return Answer::refusal(8, QStringLiteral("Операция не подлежит контролю"));
        });
        DialogScript script;
        // The script handles the window that GetTransactNotice opens, and the cast relies on that
        // being the only dialog shown. The returned Rejected stands for the user closing the
        // window, so the call reports false.
        script.then([&s](QDialog& dialog) {
            auto& w = static_cast<TFmGetTransactNotice&>(dialog);
            s.messages->files.enqueue(QStringLiteral("/nonexistent/never.xml"));
            w.btnOkClick();
            return int(QDialog::Rejected);
        });
        QVERIFY(!GetTransactNotice(QStringLiteral("t1")));
        QCOMPARE(s.Boxes(), QStringList{"E:Операция не подлежит контролю"});
        QCOMPARE(s.messages->files.size(), 1);   // no save dialog after a refusal

        // A list without keywords stops the filling: its box, the later lists stay empty.
        s.messages->shown.clear();
        // This is the api's own table, not a copy, so renaming the oper_code group below changes
        // what InitForm finds.
        IDataSetPtr groups = s.f.api->Keywords;
        const int row = groups->IndexOf(QStringLiteral("cmd_param"), QStringLiteral("oper_code"));
        QVERIFY(row >= 0);
        groups->SetItem(row, 0, QStringLiteral("other"));
        TFmGetTransactNotice w;
        w.InitForm();
        QCOMPARE(s.messages->shown.size(), 1);
        QVERIFY(s.messages->shown[0].text.startsWith(QStringLiteral("Empty GpoupIndex. (Cmd:")));
        // The lists are filled in a fixed order: the operation type comes before the broken group
        // and has its entries, the operation code and those after it have none.
        QVERIFY(w.cbOperationsType->count() > 0);
        QCOMPARE(w.cbOperCode->count(), 0);
        QCOMPARE(w.cbUnusualOperCode->count(), 0);
    }

    void screenshot()
    {
        if (qEnvironmentVariableIsEmpty("BREVANTO_SHOTS"))
            QSKIP("screenshots only");
        Session s;
        LoadDictionaries(*s.f.api);
        TFmGetTransactNotice w;
        w.InitForm();
        w.edtTransactNum->setText(QStringLiteral("1000000000000102,1000000000000103"));
        w.cbTypeFES->setCurrentIndex(0);
        w.cbOperCode->setCurrentIndex(0);
        w.show();
        // Lets the shown window handle its pending layout and paint events before the picture is
        // taken.
        QApplication::processEvents();
        Shot(w, QStringLiteral("fes.png"));
    }
};

BREVANTO_QTEST(TestTransactNotice)

} // namespace tst_TransactNotice

#include "tst_TransactNotice.moc"
