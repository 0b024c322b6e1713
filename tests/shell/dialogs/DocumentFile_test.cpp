// Base64 documents saved as PDF files: the name's suffix, refused documents that write nothing, and the
// confirmation that opens the file through the desktop service.
#include "shell/dialogs/DocumentFile.h"

#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace DocumentFile_test {

namespace {

// The second line holds high bytes that are not valid UTF-8, so the comparisons below hold only if
// the document travels as raw bytes; a detour through text would change them.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\n%%EOF\n");

// Installs both recording doubles for the life of one test. The member initializers run before the
// constructor body, so the objects exist when they are handed over, and the destructor removes
// them even when a failed ASSERT leaves the test early.
struct Services
{
    Services()
    {
        ui::setMessageService(messages);
        ui::setDesktopService(desktop);
    }
    ~Services()
    {
        ui::setMessageService(nullptr);
        ui::setDesktopService(nullptr);
    }
    std::shared_ptr<ui::RecordingMessageService> messages = std::make_shared<ui::RecordingMessageService>();
    std::shared_ptr<ui::RecordingDesktopService> desktop = std::make_shared<ui::RecordingDesktopService>();
};

// Builds a fetch that succeeds with the given text, even an empty one, and leaves the error text
// alone. The text is captured by value because callers pass temporaries that may be gone when the
// fetch runs.
TDocumentFetch Answering(const QString& base64)
{
    return [base64](QString& text, QString&) {
        text = base64;
        return true;
    };
}

} // namespace

TEST(DocumentFile, PdfSuffixUnlessTheNameEndsWithIt)
{
    // Only the very end of the name counts, in either case: "my.pdf.old" and "a.pdfx" still get
    // the suffix, and so does "dir.pdf/a", where the ending belongs to the folder.
    const QList<std::pair<QString, QString>> cases{
        {"договор", "договор.pdf"}, {"X.PDF", "X.PDF"},          {"x.Pdf", "x.Pdf"},
        {"my.pdf.old", "my.pdf.old.pdf"}, {"dir.pdf/a", "dir.pdf/a.pdf"}, {"a.pdfx", "a.pdfx.pdf"},
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(WithPdfSuffix(chosen), expected) << chosen.toStdString();
}

TEST(DocumentFile, DecodesFoldedBase64AndRefusesEmptyOrBroken)
{
    QByteArray body;
    QString err;
    QString folded = QString::fromLatin1(kPdf.toBase64());
    // The second insert counts positions in the already lengthened text, so the tab lands after 17
    // Base64 characters (20 less the 3 inserted), in the middle of a group of four.
    folded.insert(8, QStringLiteral("\r\n ")).insert(20, QLatin1Char('\t'));
    ASSERT_TRUE(DecodeBase64Document(folded, body, err)) << err.toStdString();
    EXPECT_EQ(body, kPdf);

    // On entry body still holds the document decoded above, so the first refusal also shows that
    // the output is emptied. The error is cleared each time so that an earlier text cannot pass
    // for a new one.
    for (const QString& bad : {QString(), QStringLiteral("  \n"), QStringLiteral("не base64"), QStringLiteral("JVBE*Rg==")}) {
        err.clear();
        EXPECT_FALSE(DecodeBase64Document(bad, body, err)) << bad.toStdString();
        EXPECT_TRUE(body.isEmpty());
        EXPECT_FALSE(err.isEmpty());
    }
}

TEST(DocumentFile, SavesConfirmsAndOpensThroughTheDesktop)
{
    Services s;
    QTemporaryDir dir;
    TDocumentSave save;
    save.Caption = QStringLiteral("Сохранить договор");
    save.Saved = QStringLiteral("Договор успешно сохранен (");
    save.Question = QStringLiteral("Открыть договор?");

    // Both answers are queued before the call because the save runs through its dialogs without
    // returning here: first the file name, then the reply to the question about opening it.
    s.messages->files.enqueue(dir.filePath(QStringLiteral("Договор")));
    s.messages->answers.enqueue(ui::Answer::Ok);
    QString written;
    ASSERT_TRUE(SaveDocumentAsPdf(save, Answering(QString::fromLatin1(kPdf.toBase64())), nullptr, &written));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("Договор.pdf")));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kPdf);
    EXPECT_EQ(s.messages->shown.last().kind, ui::MessageKind::Confirmation);
    EXPECT_EQ(s.messages->lastText(), QStringLiteral("Договор успешно сохранен (") + written
                                          + QStringLiteral(")\n\rОткрыть договор?"));
    EXPECT_EQ(s.desktop->opened, QStringList{written});

    // Declined: kept, not opened.
    s.messages->files.enqueue(dir.filePath(QStringLiteral("X.PDF")));
    // Cancel answers only the question about opening. The file is already written by then, so the
    // call still succeeds, and the one opened entry is the file from the first save.
    s.messages->answers.enqueue(ui::Answer::Cancel);
    ASSERT_TRUE(SaveDocumentAsPdf(save, Answering(QString::fromLatin1(kPdf.toBase64())), nullptr, &written));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("X.PDF")));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(s.desktop->opened.size(), 1);
}

TEST(DocumentFile, RefusedDocumentWritesNothing)
{
    Services s;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("d"));
    struct Case
    {
        const char* name;
        TDocumentFetch fetch;
    };
    const QList<Case> cases{
        {"empty", Answering(QString())},
        {"malformed", Answering(QStringLiteral("%%%не документ"))},
        {"failed request", [](QString&, QString& err) {
             err = QStringLiteral("Нет связи");
             return false;
         }},
    };
    for (const Case& c : cases) {
        // The name is queued anew for each case, so a refusal comes from the document and not from
        // a cancelled dialog. The directory check looks at whole contents and would notice "d" as
        // well as "d.pdf".
        s.messages->files.enqueue(target);
        EXPECT_FALSE(SaveDocumentAsPdf({}, c.fetch)) << c.name;
        EXPECT_EQ(s.messages->shown.last().kind, ui::MessageKind::Error) << c.name;
        EXPECT_TRUE(s.messages->lastText().startsWith(QStringLiteral("Произошла ошибка при сохранении файла: ")))
            << c.name;
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.name;
    }
    // The failed request is the last case, so the latest message must end with the text its fetch
    // put into err.
    EXPECT_TRUE(s.messages->lastText().endsWith(QStringLiteral("Нет связи")));
    EXPECT_TRUE(s.desktop->opened.isEmpty());

    // A cancelled save dialog asks the server nothing.
    bool fetched = false;
    // No file name is queued here, which the double answers like a cancelled dialog. The lambda
    // sets the flag and returns true in one expression, so a fetch made by mistake would show in
    // both checks.
    EXPECT_FALSE(SaveDocumentAsPdf({}, [&](QString&, QString&) { return fetched = true; }));
    EXPECT_FALSE(fetched);
}

} // namespace DocumentFile_test
