// The documents of a FILE field: the value format, the blocks of the dialog, the temporary copies and the
// round trip of a value the stand-in server sends.
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"
#include "users/regdata/SelectDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SelectDocuments {

using testsupport::ServiceFixture;

namespace {

// Checks a FILE field's list of documents at three levels: the text of one document, the counting
// and refusing of a whole value, and the dialog that edits it. The small functions at the top turn
// a value or a form into plain lists that the tests compare. The dialog tests follow one path:
// LoadValue, then clicks on a block's buttons, then btnSave, after which Value and Count hold the
// result. File choices and message boxes go through a recording service, so a test queues the
// paths a user would choose and reads the boxes afterwards.
struct TDocument
{
    QByteArray Content;
    QString Name;
};

// A part that cannot be decoded keeps its place in the list under a marker name, so sizes and
// indexes still match the value and the comparison of names fails visibly. Empty parts are
// dropped, so "a;" gives one document.
QList<TDocument> Documents(const QString& value)
{
    QList<TDocument> out;
    for (const QString& part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        TDocument d;
        if (!DecodeDocument(part, d.Content, d.Name))
            d.Name = QStringLiteral("<malformed>");
        out.append(d);
    }
    return out;
}

// Builds a document without EncodeDocument, so the decoder is tested on its own and the caller
// picks the encoding of the name bytes. Raw("abc", "a.txt") gives "YWJj:YS50eHQ=".
QString Raw(const QByteArray& content, const QByteArray& nameBytes)
{
    return QString::fromLatin1(content.toBase64()) + QLatin1Char(':') + QString::fromLatin1(nameBytes.toBase64());
}

// An empty block contributes an empty string, so the list also shows how many blocks there are and
// where the empty one stands.
QStringList Names(const TFmSelectDocuments& form)
{
    QStringList names;
    for (const TDocumentBlock* block : form.Blocks())
        names.append(block->edtFileName->text());
    return names;
}

// The tests expect 10, 84, 158: a block is 64 high and 10 is left between blocks, so each top is
// 74 below the one before.
QList<int> Tops(const TFmSelectDocuments& form)
{
    QList<int> tops;
    for (const TDocumentBlock* block : form.Blocks())
        tops.append(block->y());
    return tops;
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with content that is not empty.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the slots in the order of declaration and calls init and cleanup around each test
// and each data row. New tests therefore go above serverValueRoundTrip, which has to stay last.
class TestSelectDocuments : public QObject
{
    Q_OBJECT

private slots:
    // A new recorder for each run means that no queued path or recorded box is carried over from
    // the test before.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void valueFormat_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::newRow("name as UTF-8") << Raw("abc", QStringLiteral("Счёт.pdf").toUtf8()) << true << QByteArray("abc")
                                       << QStringLiteral("Счёт.pdf");
        // The same kind of name in the other encoding: the value does not say which one was used,
        // so the decoder has to tell them apart from the bytes.
        QTest::newRow("name as 1251") << Raw("abc", Cp1251::fromUnicodeLossy(QStringLiteral("Договор №5.pdf")))
                                      << true << QByteArray("abc") << QStringLiteral("Договор №5.pdf");
        QTest::newRow("empty content") << Raw("", "a.txt") << true << QByteArray() << QStringLiteral("a.txt");
        // "YWJj" is good Base64 for "abc", so the missing colon is the only reason to refuse it.
        QTest::newRow("no name part") << QStringLiteral("YWJj") << false << QByteArray() << QString();
        // Each of the three parts is good Base64 by itself; their number is what makes the
        // document unreadable.
        QTest::newRow("three parts") << QStringLiteral("YWJj:YQ==:YQ==") << false << QByteArray() << QString();
        // QByteArray::fromBase64 skips foreign characters by default, so "@@@" would pass as empty
        // content if the decoder did not check for them.
        QTest::newRow("not Base64") << QStringLiteral("@@@:YQ==") << false << QByteArray() << QString();
    }

    void valueFormat()
    {
        QFETCH(QString, document);
        QFETCH(bool, readable);
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QByteArray gotContent;
        QString gotName;
        QCOMPARE(DecodeDocument(document, gotContent, gotName), readable);
        // For unreadable rows only the returned flag is fixed; what the two outputs hold after a
        // failure is not tested.
        if (!readable)
            return;
        QCOMPARE(gotContent, content);
        QCOMPARE(gotName, name);
        // Written again, the name goes out in 1251 and reads back the same.
        QByteArray again;
        QString againName;
        QVERIFY(DecodeDocument(EncodeDocument(gotContent, gotName), again, againName));
        QCOMPARE(againName, name);
        // Base64 has no colon, so section 1 is exactly the encoded name. The row that came in as
        // UTF-8 must also leave as 1251 here.
        QCOMPARE(EncodeDocument(content, name).section(QLatin1Char(':'), 1),
                 QString::fromLatin1(Cp1251::fromUnicodeLossy(name).toBase64()));
    }

    // Neither "Ω" nor "✓" has a code in 1251, so a lossy conversion would change the name. The
    // encoder has to notice this and choose the other encoding for such names.
    void nameOutside1251IsKeptAsUtf8()
    {
        const QString name = QStringLiteral("Ωmega ✓.txt");
        QByteArray content;
        QString back;
        QVERIFY(DecodeDocument(EncodeDocument("x", name), content, back));
        QCOMPARE(back, name);
    }

    void documentCount_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one") << "YQ==:YS50eHQ=" << 1;
        QTest::newRow("two") << "YQ==:YS50eHQ=;Yg==:Yi50eHQ=" << 2;
        // The separator at the end opens an empty part, which must not be counted as a second
        // document.
        QTest::newRow("trailing separator") << "YQ==:YS50eHQ=;" << 1;
    }

    void documentCount()
    {
        QFETCH(QString, value);
        QFETCH(int, count);
        QCOMPARE(GetDocumentCount(value), count);
    }

    // The names come from the stored value and become names of files on disk, so any folder in
    // them, with slashes of either kind, must be dropped. A name such as ".." leaves nothing
    // usable and is replaced by "document" and its position, here 4.
    void storedNamesCannotLeaveTheTemporaryFolder()
    {
        const QString value = Raw("one", "../../evil.txt") + QLatin1Char(';') + Raw("two", "C:\\docs\\x.pdf") +
                              QLatin1Char(';') + Raw("three", "x.pdf") + QLatin1Char(';') + Raw("four", "..");
        TFmSelectDocuments form(QString(), QStringLiteral("*.pdf"));
        QString err;
        QVERIFY2(form.LoadValue(value, err), qPrintable(err));
        // The form is not shown in this test, and the list holds the loaded documents alone. The
        // tests that call show() find one empty block more at the end.
        QCOMPARE(Names(form), (QStringList{"evil.txt", "x.pdf", "x.pdf", "document4"}));
        // The canonical path has ".." and symbolic links resolved, so it tells where the file
        // really is. It is empty for a file that does not exist, so a copy that was not written
        // fails the check too. The slash added below keeps a neighbouring folder with the same
        // beginning from matching.
        const QString folder = QFileInfo(form.TemporaryFolder()).canonicalFilePath();
        for (const TDocumentBlock* block : form.Blocks())
            QVERIFY2(QFileInfo(block->FilePath()).canonicalFilePath().startsWith(folder + QLatin1Char('/')),
                     qPrintable(block->FilePath()));
        form.btnSave->click();
        // Two documents of one name keep their own contents.
        const QList<TDocument> back = Documents(form.Value());
        QCOMPARE(back.size(), 4);
        // Both documents are called "x.pdf". If they shared one temporary file, the later copy
        // would replace the earlier one and both would read "three".
        QCOMPARE(back[1].Content, QByteArray("two"));
        QCOMPARE(back[2].Content, QByteArray("three"));
    }

    void longNamesFitTheFileSystem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fitted");
        // The limit is 255 bytes, and the extension is kept while the stem is cut. 125 letters
        // make 250 bytes and ".pdf" makes 254; one more letter would make 256.
        const QString cyr = QString(148, QChar(0x0414));   // "Д": two bytes each, 296 with the four of ".pdf"
        QTest::newRow("300 bytes of Cyrillic") << cyr + ".pdf" << QString(125, QChar(0x0414)) + ".pdf";
        // The stem starts with 50 Cyrillic letters, 100 bytes. With 37 smiles (148) and ".txt" (4)
        // that is 252, and a 38th would make 256. The cut must fall between whole characters,
        // never inside a surrogate pair.
        const QString smile = QStringLiteral("\U0001F600");   // four bytes, two UTF-16 units
        QTest::newRow("four-byte characters") << QString(50, QChar(0x0430)) + smile.repeated(40) + ".txt"
                                              << QString(50, QChar(0x0430)) + smile.repeated(37) + ".txt";
        // With no extension to keep, the whole 255 bytes are for the stem: 127 letters take 254.
        QTest::newRow("no extension") << QString(150, QChar(0x044F)) << QString(127, QChar(0x044F));
        // The part after the dot alone is 300 bytes, so it cannot be kept as an extension. The
        // name is cut at its end instead: 2 bytes for "a." and 252 for 126 letters.
        QTest::newRow("an 'extension' that is most of the name")
            << "a." + QString(150, QChar(0x044F)) << "a." + QString(126, QChar(0x044F));
        QTest::newRow("short names stay") << "Договор №5.pdf" << "Договор №5.pdf";
    }
    // The length is measured in UTF-8 bytes, not in characters, since that is how common Linux
    // file systems count their limit of 255 for one name.
    void longNamesFitTheFileSystem()
    {
        QFETCH(QString, name);
        QFETCH(QString, fitted);
        const QString got = FitFileName(name);
        QCOMPARE(got, fitted);
        QVERIFY(got.toUtf8().size() <= 255);
    }

    // The name of the temporary copy and the name of the document are two different things. The
    // copy gets a shortened name that the file system accepts, while the block and the saved value
    // keep all 300 bytes.
    void aDocumentWithAFileNameOver255BytesOpensAndKeepsItsName()
    {
        const QString longName = QString(148, QChar(0x0416)) + ".pdf";   // "Ж" x 148: 300 bytes of UTF-8
        QCOMPARE(longName.toUtf8().size(), 300);
        const QString value = Raw("%PDF-1.4", longName.toUtf8()) + QLatin1Char(';') + Raw("x", "x.pdf");
        TFmSelectDocuments form(QString(), QStringLiteral("*.pdf"));
        QString err;
        QVERIFY2(form.LoadValue(value, err), qPrintable(err));
        QCOMPARE(Names(form), (QStringList{longName, "x.pdf"}));
        const QFileInfo copy(form.Blocks()[0]->FilePath());
        QVERIFY(copy.exists());
        QCOMPARE(copy.suffix(), QStringLiteral("pdf"));
        QVERIFY(copy.fileName().toUtf8().size() <= 255);
        QCOMPARE(FileBytes(copy.filePath()), QByteArray("%PDF-1.4"));
        form.btnSave->click();
        const QList<TDocument> back = Documents(form.Value());
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].Name, longName);
        QCOMPARE(back[0].Content, QByteArray("%PDF-1.4"));
    }

    // One bad part refuses the whole value, although the first document is good. The caller's
    // value and count must stay untouched, and -1 is used because no real count could equal it.
    void malformedValueDoesNotOpen()
    {
        QString value = Raw("one", "a.txt") + QStringLiteral(";not-a-document");
        const QString given = value;
        int count = -1;
        QVERIFY(!CreateFileList(QString(), QStringLiteral("*.txt"), value, count));
        QCOMPARE(value, given);
        QCOMPARE(count, -1);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
    }

    void blocksAreAddedAndRemoved()
    {
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("справка.pdf"));
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
        file.close();

        TFmSelectDocuments form(QString(), QStringLiteral("*.pdf;*.jpg"));
        QString err;
        QVERIFY(form.LoadValue(QString(), err));
        form.show();
        QCOMPARE(form.Blocks().size(), 1);
        // Removing the empty block does nothing.
        form.Blocks()[0]->btnDelete->click();
        QCOMPARE(form.Blocks().size(), 1);

        // A cancelled choice leaves the block empty; a chosen file fills it and adds an empty block.
        form.Blocks()[0]->btnAdd->click();
        // Nothing is queued yet, so the recorder answers the file choice as a user who cancels.
        QCOMPARE(Names(form), QStringList{""});
        m_messages->files.enqueue(chosen);
        form.Blocks()[0]->btnAdd->click();
        // A block filled from disk shows the full path, while a block loaded from a value shows
        // only the stored name.
        QCOMPARE(Names(form), (QStringList{chosen, ""}));
        // A filled block cannot be given another file; it has to be removed first.
        QVERIFY(!form.Blocks()[0]->btnAdd->isEnabled());
        QCOMPARE(Tops(form), (QList<int>{10, 84}));

        // Removing the only filled block of two leaves the empty block at the top.
        form.Blocks()[0]->btnDelete->click();
        QCOMPARE(Names(form), QStringList{""});
        QCOMPARE(Tops(form), QList<int>{10});

        form.btnSave->click();
        QCOMPARE(form.Value(), QString());
        QCOMPARE(form.Count(), 0);
        // The block pointed at the user's own file, so removing the block must leave that file on
        // disk.
        QVERIFY(QFileInfo::exists(chosen));
    }

    void documentIsSavedToDisk()
    {
        QTemporaryDir dir;
        TFmSelectDocuments form(QString(), QStringLiteral("*.txt"));
        QString err;
        QVERIFY(form.LoadValue(Raw("содержимое", "заметка.txt"), err));
        form.show();
        TDocumentBlock* block = form.Blocks()[0];

        const QString target = dir.filePath(QStringLiteral("копия.txt"));
        // The queue also answers the choice of a target when saving, so the path goes in before
        // the click.
        m_messages->files.enqueue(target);
        block->btnSaveFile->click();
        QCOMPARE(FileBytes(target), QByteArray("содержимое"));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Файл успешно сохранен."));

        // Once its file is gone, neither the block nor the list can be saved, and the dialog stays open.
        QVERIFY(QFile::remove(block->FilePath()));
        block->btnSaveFile->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Файл не найден: заметка.txt"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        form.btnSave->click();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Файл не найден: заметка.txt"));
        QVERIFY(form.isVisible());
        // A dialog that has not been accepted has the result Rejected, so this and the visibility
        // together show that the save did not close it.
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // Documents beyond [Main] MaxDocumentMB, one file or several together, are refused before they are read:
    // the dialog stays open with its documents. The files are sparse: no disk is spent.
    void documentsOverTheLimitAreRefusedBeforeTheyAreRead()
    {
        QTemporaryDir dir;
        // Returns an empty string if the file could not be made, which the loop below checks
        // before it uses the path.
        const auto file = [&](const QString& name, qint64 size) {
            QFile f(dir.filePath(name));
            const bool made = f.open(QIODevice::WriteOnly) && f.resize(size);
            return made ? f.fileName() : QString();
        };
        const qint64 mb = 1024 * 1024;
        // The sizes and the message texts below are written for 20 MB, so a changed default fails
        // here first, with a clear cause.
        QCOMPARE(TMainOpt::DefaultMaxDocumentMB, 20);
        // The first case is one byte over by itself. In the second both files are within the
        // limit, but 12 + 9 = 21 MB is not, and the message names the file with which the sum went
        // over.
        const struct
        {
            QStringList files;
            QString box;
        } cases[] = {
            {{file(QStringLiteral("скан.pdf"), 20 * mb + 1)},
             QStringLiteral("Файл \"скан.pdf\" больше 20 МБ, наибольшего размера документов поля (настройка [Main] "
                            "MaxDocumentMB).")},
            {{file(QStringLiteral("a.pdf"), 12 * mb), file(QStringLiteral("b.pdf"), 9 * mb)},
             QStringLiteral("С файлом \"b.pdf\" документы поля больше 20 МБ, наибольшего размера документов поля "
                            "(настройка [Main] MaxDocumentMB).")},
        };
        for (const auto& c : cases) {
            TFmSelectDocuments form(QString(), QStringLiteral("*.pdf"));
            QString err;
            QVERIFY(form.LoadValue(QString(), err));
            form.show();
            for (const QString& path : c.files) {
                QVERIFY(!path.isEmpty());
                m_messages->files.enqueue(path);
                form.Blocks().last()->btnAdd->click();
            }
            // Drops what the choosing of files may have recorded, so the box compared below comes
            // from the save.
            m_messages->shown.clear();
            form.btnSave->click();
            QCOMPARE(m_messages->lastText(), c.box);
            QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
            QVERIFY(form.isVisible());
            QCOMPARE(form.Value(), QString());
            // All chosen files are still listed, plus the empty block at the end: two names in the
            // first case, three in the second.
            QCOMPARE(Names(form).size(), c.files.size() + 1);
        }

        // At the limit the documents go into the value whole, each once.
        TFmSelectDocuments form(QString(), QStringLiteral("*.pdf"));
        QString err;
        QVERIFY(form.LoadValue(QString(), err));
        form.show();
        // 12 + 8 is exactly 20 MB, so the limit itself is still allowed. The odd bytes at the very
        // start of one and the very end of the other reveal content that was cut or shifted.
        QByteArray first(12 * int(mb), 'a'), second(8 * int(mb), 'b');
        first[0] = 'x';
        second[second.size() - 1] = 'y';
        const std::pair<QString, QByteArray> files[] = {{QStringLiteral("a.pdf"), first},
                                                        {QStringLiteral("b.pdf"), second}};
        for (const auto& [name, bytes] : files) {
            const QString path = dir.filePath(QStringLiteral("whole-") + name);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
            // Closing writes out what is still buffered, so the form finds the complete file when
            // it reads it.
            f.close();
            m_messages->files.enqueue(path);
            form.Blocks().last()->btnAdd->click();
        }
        form.btnSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The empty block at the end is not a document and is not counted.
        QCOMPARE(form.Count(), 2);
        const QList<TDocument> documents = Documents(form.Value());
        QCOMPARE(documents.size(), 2);
        QVERIFY(documents[0].Content == first);
        QVERIFY(documents[1].Content == second);
        // The block showed the full path, but the value receives the file name without its folder.
        QCOMPARE(documents[1].Name, QStringLiteral("whole-b.pdf"));
    }

    // The ending "PNG" in capitals still has to count as a picture: its content fails to load and
    // the preview stays empty. Any other kind, such as the csv, gets a document image whatever it
    // contains. Its loading also shows that the filter "*.png" does not restrict documents already
    // in the value.
    void unreadablePictureLeavesThePreviewEmpty()
    {
        TFmSelectDocuments form(QString(), QStringLiteral("*.png"));
        QString err;
        QVERIFY(form.LoadValue(Raw("not a picture", "photo.PNG") + QLatin1Char(';') + Raw("x", "data.csv"), err));
        QVERIFY(form.Blocks()[0]->imgPreview->pixmap().isNull());
        QVERIFY(!form.Blocks()[1]->imgPreview->pixmap().isNull());
    }

    // Last, since the service fixture's folders outlive it in the folder globals.
    // The server's value, with one name stored as UTF-8 and one as 1251, opens with readable names and
    // comes back with the same documents.
    void serverValueRoundTrip()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("user_data"),
                                   QStringLiteral("standin/users/attachments/user_data_documents.xml"));
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("Данные"), QStringLiteral("user_data"), QStringLiteral("semtra/krv.py"),
                                  CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        const IDataSetPtr table = res->GetTables()->GetItemByName(QStringLiteral("user_data"));
        table->First();
        const QString value = table->GetFieldByName(QStringLiteral("value")).toString();
        const QList<TDocument> sent = Documents(value);
        QCOMPARE(sent.size(), 2);

        // Declared outside the inner block because the path is needed after the form has been
        // destroyed, to see that its folder went with it.
        QString folder;
        {
            TFmSelectDocuments form(QStringLiteral("Сканы документов"), QStringLiteral("*.pdf;*.png"));
            QVERIFY(form.LoadValue(value, err));
            form.show();
            folder = form.TemporaryFolder();
            QVERIFY(folder.startsWith(PathTemporary()));
            QCOMPARE(form.lblInfo->text(), QStringLiteral("Сканы документов"));
            QCOMPARE(Names(form), (QStringList{"Паспорт гражданина.png", "Договор №5.pdf", ""}));
            QCOMPARE(Tops(form), (QList<int>{10, 84, 158}));
            QCOMPARE(form.Blocks()[0]->x(), 10);
            QCOMPARE(form.Blocks()[0]->size(), QSize(464, 64));
            QVERIFY(!form.Blocks()[0]->btnAdd->isEnabled());
            // Only the empty block at the end can take a new file.
            QVERIFY(form.Blocks()[2]->btnAdd->isEnabled());
            // The picture shows itself, scaled into the preview; the PDF shows a document image.
            const QPixmap picture = form.Blocks()[0]->imgPreview->pixmap();
            QVERIFY(!picture.isNull());
            QVERIFY(picture.width() <= 60 && picture.height() <= 55);
            QVERIFY(!form.Blocks()[1]->imgPreview->pixmap().isNull());
            QCOMPARE(FileBytes(form.Blocks()[0]->FilePath()), sent[0].Content);
            QVERIFY(form.Blocks()[0]->FilePath().startsWith(folder + QLatin1Char('/')));
            Screenshot(&form, QStringLiteral("select-documents"));

            form.btnSave->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(form.Count(), 2);
            const QList<TDocument> back = Documents(form.Value());
            QCOMPARE(back.size(), 2);
            for (int i = 0; i < 2; ++i) {
                QCOMPARE(back[i].Content, sent[i].Content);
                QCOMPARE(back[i].Name, sent[i].Name);
            }
            // Both names now go out in 1251.
            QCOMPARE(form.Value().section(QLatin1Char(';'), 1), value.section(QLatin1Char(';'), 1));
        }
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(m_messages->shown.isEmpty());
    }

private:
    // Shared with the ui layer: the tests put answers into `files` and read boxes from `shown`
    // through this pointer while the forms use the same object.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestSelectDocuments)

} // namespace tst_SelectDocuments

#include "tst_SelectDocuments.moc"
