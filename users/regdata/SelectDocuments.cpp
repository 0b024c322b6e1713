/*
 * Edits a list of documents packed into one string and packs it again. LoadValue splits the
 * string, decodes each part and writes it to a temporary copy. From then on a block holds a path
 * rather than bytes, and btnSaveClick reads the contents back from those paths. FBlocks is the
 * state the actions share: its order becomes the order in the new value. The first show event puts
 * an empty block at its end, so loading has to come before showing, as CreateFileList does it.
 */
#include "users/regdata/SelectDocuments.h"

#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/MessageService.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBlockLeft = 10;
// The step is the block height plus a gap: 64 + 10 = 74. Changing kBlockHeight alone would make
// blocks overlap or drift apart.
constexpr int kBlockStep = 74;
constexpr int kBlockWidth = 464;
constexpr int kBlockHeight = 64;

// The generic document (0), a PDF (1) and a spreadsheet (2), drawn once.
QPixmap DocumentPicture(int index)
{
    // The cache lives as long as the program, and p refers to a slot in it, so drawing into p
    // fills the cache. A null pixmap marks a picture not yet drawn. QPixmap needs a running GUI
    // application, so this is for the GUI thread.
    static QPixmap pictures[3];
    QPixmap& p = pictures[std::clamp(index, 0, 2)];
    if (!p.isNull())
        return p;
    p = QPixmap(48, 55);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPolygon page({QPoint(6, 2), QPoint(32, 2), QPoint(44, 14), QPoint(44, 52), QPoint(6, 52)});
    painter.setPen(QPen(QColor(90, 90, 90), 1.5));
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.drawPolyline(QPolygon({QPoint(32, 2), QPoint(32, 14), QPoint(44, 14)}));
    static const struct
    {
        const char* Text;
        QColor Color;
    } kinds[3] = {{"", QColor()}, {"PDF", QColor(200, 40, 40)}, {"XLS", QColor(30, 120, 60)}};
    const auto& kind = kinds[std::clamp(index, 0, 2)];
    if (*kind.Text) {
        painter.fillRect(QRect(2, 30, 38, 14), kind.Color);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(2, 30, 38, 14), Qt::AlignCenter, QString::fromLatin1(kind.Text));
    } else {
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        // Four lines of "text", at y = 22, 28, 34 and 40.
        for (int y = 22; y <= 44; y += 6)
            painter.drawLine(12, y, 38, y);
    }
    return p;
}

// The picture is chosen by the extension alone, except for images, which are really decoded. A
// missing file gets the generic picture, and an image that cannot be decoded gets a null pixmap,
// which leaves the label blank.
QPixmap Preview(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DocumentPicture(0);
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png") ||
        ext == QLatin1String("bmp")) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull())
            return QPixmap();
        // 60 x 55 is the size of imgPreview. The proportions are kept, so an image of 1200 x 600
        // becomes 60 x 30; a smaller image is enlarged in the same way.
        return QPixmap::fromImage(image.scaled(60, 55, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    if (ext == QLatin1String("pdf"))
        return DocumentPicture(1);
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx") || ext == QLatin1String("csv"))
        return DocumentPicture(2);
    return DocumentPicture(0);
}

// A stored name may come from anywhere: only its last part is used, so that it cannot lead out of the
// temporary folder.
QString SafeBaseName(QString name, int index)
{
    // Backslashes are turned first so that a Windows path is cut on every platform:
    // "C:\docs\a.pdf" gives "a.pdf".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.trimmed();
    // A name ending in a slash is empty by now, and "." and ".." would mean a folder instead of a
    // file. The index counts from 0, so index 2 gives "document3".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("document%1").arg(index + 1);
    return name;
}

// Strict decoding: one wrong character fails the whole text, and bytes is then left as it was. An
// empty text is valid and gives no bytes, which is how an empty file comes through.
bool FromBase64(const QString& text, QByteArray& bytes)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    bytes = *decoded;
    return true;
}

QString FileFilter(const QString& extensions)
{
    // Qt separates the masks of a filter by spaces: "*.pdf;*.jpg" becomes "Документы (*.pdf
    // *.jpg)".
    QString masks = extensions;
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    return QStringLiteral("Документы (%1)").arg(masks.trimmed());
}

} // namespace

// ---- Value format -------------------------------------------------------------------------------

QString EncodeDocument(const QByteArray& content, const QString& fileName)
{
    QByteArray name;
    if (!Cp1251::fromUnicode(fileName, name))
        name = fileName.toUtf8();
    // Base64 contains neither ":" nor ";", so the separators cannot occur inside the content or
    // the name, whatever the file is called.
    return QString::fromLatin1(content.toBase64()) + QLatin1Char(':') + QString::fromLatin1(name.toBase64());
}

bool DecodeDocument(const QString& document, QByteArray& content, QString& fileName)
{
    // Exactly one ":" is required. The content is decoded before the name, so content may already
    // be overwritten when a bad name makes the result false.
    const QStringList parts = document.split(QLatin1Char(':'));
    QByteArray name;
    if (parts.size() != 2 || !FromBase64(parts[0].trimmed(), content) || !FromBase64(parts[1].trimmed(), name))
        return false;
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. The conversion runs on the assignment to fileName, so hasError can only be asked
    // after it. "Акт" in 1251 starts with byte C0, which UTF-8 does not allow, and so falls
    // through to 1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    fileName = utf8(name);
    if (utf8.hasError() || fileName.isEmpty())
        fileName = Cp1251::toUnicode(name);
    return true;
}

// Example: 200 Cyrillic letters and ".pdf" take 404 bytes. The extension leaves room for 251, 125
// letters of two bytes fill 250 of them, and the result has 254 bytes.
QString FitFileName(const QString& name)
{
    constexpr qsizetype kMaxBytes = 255;
    // An "extension" longer than this is part of the name.
    constexpr qsizetype kMaxExtensionBytes = 32;
    if (name.toUtf8().size() <= kMaxBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension includes its dot. A dot in first place, as in ".profile", starts no extension,
    // and neither does a missing dot (-1).
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() > kMaxExtensionBytes)
        extension.clear();
    // With the extension cleared, the whole name is the part to cut. The stem is a view into name,
    // not a copy.
    const QStringView stem = QStringView(name).left(extension.isEmpty() ? name.size() : dot);
    const qsizetype room = kMaxBytes - extension.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype keep = 0;
    while (keep < stem.size()) {
        // A character outside the basic plane takes two UTF-16 units. They are measured and kept
        // together, because half a pair is not a valid character.
        const bool pair = stem[keep].isHighSurrogate() && keep + 1 < stem.size() && stem[keep + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = stem.mid(keep, units).toUtf8().size();
        if (bytes + size > room)
            break;
        bytes += size;
        keep += units;
    }
    return stem.left(keep).toString() + extension;
}

// Nothing is decoded here, so malformed documents count too. Empty parts do not: "a:b;;c:d;" gives
// 2 and an empty value gives 0.
int GetDocumentCount(const QString& Value)
{
    return int(Value.split(QLatin1Char(';'), Qt::SkipEmptyParts).size());
}

// ---- TDocumentBlock -----------------------------------------------------------------------------

TDocumentBlock::TDocumentBlock(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(kBlockWidth, kBlockHeight);

    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setGeometry(4, 4, 60, 55);
    imgPreview->setAlignment(Qt::AlignCenter);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setGeometry(72, 5, 328, 21);
    edtFileName->setReadOnly(true);
    lblFileInfo = new QLabel(this);
    lblFileInfo->setObjectName(QStringLiteral("lblFileInfo"));
    lblFileInfo->setGeometry(72, 27, 204, 56);

    // The buttons are only created here; AddBlock connects their clicks, because the actions need
    // the dialog's list.
    auto button = [this](const char* name, QStyle::StandardPixmap icon, int left) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setGeometry(left, 5, 18, 18);
        return b;
    };
    btnAdd = button("btnAdd", QStyle::SP_DialogOpenButton, 404);
    btnSaveFile = button("btnSaveFile", QStyle::SP_DialogSaveButton, 423);
    btnDelete = button("btnDelete", QStyle::SP_TrashIcon, 442);
    // Sets the starting state of the buttons and the "emptyBlock" property, so it has to come
    // after all the widgets exist.
    Clear();
}

void TDocumentBlock::SetDocument(const QString& filePath, const QString& shownName, const QString& documentName)
{
    FFilePath = filePath;
    // For a chosen file the field shows the full path while the value keeps only "scan.pdf". For a
    // loaded document the name is passed in, since the name of its copy may have been shortened.
    FDocumentName = documentName.isEmpty() ? QFileInfo(filePath).fileName() : documentName;
    edtFileName->setText(shownName);
    imgPreview->setPixmap(Preview(filePath));
    // A full block cannot be given another file: it has to be removed and a new one added.
    // RemoveBlock reads "emptyBlock" to tell whether there is something to remove.
    btnAdd->setEnabled(false);
    btnDelete->setProperty("emptyBlock", false);
}

// Only the block forgets the document; the file on disk stays.
void TDocumentBlock::Clear()
{
    FFilePath.clear();
    FDocumentName.clear();
    edtFileName->clear();
    imgPreview->clear();
    btnAdd->setEnabled(true);
    btnDelete->setProperty("emptyBlock", true);
}

// ---- TFmSelectDocuments -------------------------------------------------------------------------

TFmSelectDocuments::TFmSelectDocuments(const QString& InfoText, const QString& Extensions, QWidget* parent)
    : QDialog(parent), FExtensions(Extensions)
{
    setObjectName(QStringLiteral("FmSelectDocuments"));
    setWindowTitle(QStringLiteral("Список файлов"));

    // The folder pattern is appended directly to the base, so the base has to end with a
    // separator.
    const QString base = PathTemporary().isEmpty() ? QDir::tempPath() + QLatin1Char('/') : PathTemporary();
    QString ignored;
    // The reason is dropped because a base that cannot be used shows up as an invalid FTempDir,
    // which LoadValue checks and reports.
    MakeDataFolders(base, ignored);
    FTempDir = std::make_unique<QTemporaryDir>(base + QStringLiteral("documents-XXXXXX"));

    lblInfo = new QLabel(InfoText, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);

    sbFiles = new QScrollArea(this);
    sbFiles->setObjectName(QStringLiteral("sbFiles"));
    // The content widget keeps the size the code gives it, so AddBlock and LayoutBlocks must
    // resize it for the scroll range to be right.
    sbFiles->setWidgetResizable(false);
    // Created without a parent because setWidget makes the scroll area its owner.
    FContent = new QWidget;
    FContent->resize(kBlockWidth + 2 * kBlockLeft, kBlockLeft);
    sbFiles->setWidget(FContent);
    // The vertical scroll bar's width is included, so that its appearance does not cover the
    // blocks' right edge or call for horizontal scrolling.
    sbFiles->setMinimumWidth(kBlockWidth + 2 * kBlockLeft + sbFiles->verticalScrollBar()->sizeHint().width() + 4);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TFmSelectDocuments::btnSaveClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(sbFiles, 1);
    layout->addLayout(buttons);
    resize(sbFiles->minimumWidth() + 24, 420);
}

// Defined here because the header only declares QTemporaryDir, and unique_ptr needs the complete
// type to delete it. Its destructor also removes the folder.
TFmSelectDocuments::~TFmSelectDocuments() = default;

QString TFmSelectDocuments::TemporaryFolder() const
{
    return FTempDir && FTempDir->isValid() ? FTempDir->path() : QString();
}

TDocumentBlock* TFmSelectDocuments::AddBlock()
{
    auto* block = new TDocumentBlock(FContent);
    block->setObjectName(QStringLiteral("pnlDocument%1").arg(FBlocks.size() + 1));
    block->move(kBlockLeft, FNextComponentTop);
    // A child created after its parent is visible stays hidden until it is shown explicitly.
    block->show();
    FBlocks.append(block);
    // FNextComponentTop is both the next block's top and the content's height: 10 with no blocks,
    // 84 with one, 158 with two.
    FNextComponentTop += kBlockStep;
    FContent->resize(FContent->width(), FNextComponentTop);
    connect(block->btnAdd, &QToolButton::clicked, this, [this, block] { AddFile(block); });
    connect(block->btnSaveFile, &QToolButton::clicked, this, [this, block] { SaveFile(block); });
    connect(block->btnDelete, &QToolButton::clicked, this, [this, block] { RemoveBlock(block); });
    return block;
}

void TFmSelectDocuments::LayoutBlocks()
{
    // Places come from the index, which closes the gap a removed block leaves. The caller lowers
    // FNextComponentTop beforehand, as the height below is taken from it.
    for (int i = 0; i < FBlocks.size(); ++i)
        FBlocks[i]->move(kBlockLeft, kBlockLeft + kBlockStep * i);
    FContent->resize(FContent->width(), std::max(FNextComponentTop, kBlockLeft));
}

bool TFmSelectDocuments::LoadValue(const QString& Value, QString& err)
{
    if (!FTempDir->isValid()) {
        err = QStringLiteral("Не удалось создать временную папку: ") + TemporaryDirErrorText(*FTempDir);
        return false;
    }
    // Empty parts are skipped, so a trailing ";" does no harm, and the number in the error message
    // counts the remaining parts from 1.
    const QStringList documents = Value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<std::pair<QString, QString>> files; // path, name as the value has it
    for (int i = 0; i < documents.size(); ++i) {
        QByteArray content;
        QString name;
        if (!DecodeDocument(documents[i], content, name)) {
            err = QStringLiteral("Документ %1 списка не читается.").arg(i + 1);
            return false;
        }
        name = SafeBaseName(name, i);
        // Each document in a folder of its own, so that two documents of one name stay apart; the copy's
        // name is cut to what the file system holds, the value keeps the whole name.
        const QString folder = FTempDir->filePath(QString::number(i + 1));
        const QString path = folder + QLatin1Char('/') + FitFileName(name);
        QString reason;
        if (!MakeDataFolders(folder, reason) || !WriteDataFile(path, content, reason)) {
            err = QStringLiteral("Не удалось записать файл: ") + path;
            return false;
        }
        files.append({path, name});
    }
    // Blocks are made only after every file is written, so an early return leaves the list
    // untouched.
    for (const auto& [path, name] : files)
        AddBlock()->SetDocument(path, name, name);
    return true;
}

void TFmSelectDocuments::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can get more than one show event, and each would otherwise add another empty block.
    if (FShown)
        return;
    FShown = true;
    AddBlock();
}

void TFmSelectDocuments::AddFile(TDocumentBlock* block)
{
    if (!block->IsEmpty())
        return;
    const QString chosen = ui::messages().chooseFile(windowTitle(), QString(), FileFilter(FExtensions), false, this);
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    // A chosen file is not copied: its path is kept and its bytes are read when the value is
    // built, so it must still be there then.
    block->SetDocument(chosen, chosen);
    // Filling the last block adds a new empty one, so there is a place for the next file.
    if (block == FBlocks.last())
        AddBlock();
}

void TFmSelectDocuments::RemoveBlock(TDocumentBlock* block)
{
    if (block->btnDelete->property("emptyBlock").toBool())
        return;
    // The only block is emptied, not removed, so the list keeps an element for FBlocks.last() in
    // AddFile.
    if (FBlocks.size() == 1) {
        block->Clear();
        return;
    }
    // Resizing the content can move the scroll bar. The position is put back after the layout, and
    // the bar limits it to its new range.
    FPosition = sbFiles->verticalScrollBar()->value();
    FBlocks.removeOne(block);
    // The call comes from a click on the block's own button, so deleting at once would destroy the
    // sender while its signal is running. Until the event loop deletes the block, it is hidden.
    block->deleteLater();
    block->hide();
    FNextComponentTop = std::max(FNextComponentTop - kBlockStep, 0);
    LayoutBlocks();
    sbFiles->verticalScrollBar()->setValue(FPosition);
}

void TFmSelectDocuments::SaveFile(TDocumentBlock* block)
{
    if (FBlocks.size() <= 1 || block->IsEmpty())
        return;
    const QString name = block->edtFileName->text();
    QFile source(block->FilePath());
    if (!source.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Файл не найден: ") + name);
        return;
    }
    // The content is read in full before the target is chosen, so saving over the source file
    // itself still writes the right bytes.
    const QByteArray content = source.readAll();
    const QString target =
        ui::messages().chooseFile(windowTitle(), QFileInfo(block->FilePath()).fileName(), QString(), true, this);
    if (target.isEmpty())
        return;
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        ShowError(QStringLiteral("Не удалось записать файл: ") + target);
        return;
    }
    ShowInfo(QStringLiteral("Файл успешно сохранен."));
}

void TFmSelectDocuments::btnSaveClick()
{
    // The value holds every document about three times over (in base64, as text), and the request that
    // sends it more: the sizes are checked against the limit before a byte is read.
    const int limitMb = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->MaxDocumentMB()
                                                  : TMainOpt::DefaultMaxDocumentMB;
    // Megabytes to bytes, widened first: 2048 MB is 2^31 bytes, which an int cannot hold.
    const qint64 limit = qint64(limitMb) << 20;
    // Two texts: with a limit of 10 MB, a file of 11 MB is too large by itself, while files of 6
    // and 5 MB break the limit together and the second one is named.
    const auto tooLarge = [&](const TDocumentBlock* block, qint64 size) {
        ShowError((size > limit ? QStringLiteral("Файл \"%1\" больше %2 МБ, наибольшего размера документов поля "
                                                 "(настройка [Main] MaxDocumentMB).")
                                : QStringLiteral("С файлом \"%1\" документы поля больше %2 МБ, наибольшего размера "
                                                 "документов поля (настройка [Main] MaxDocumentMB)."))
                      .arg(block->DocumentName())
                      .arg(limitMb));
    };
    QList<TDocumentBlock*> filled;
    qint64 total = 0;
    for (TDocumentBlock* block : std::as_const(FBlocks)) {
        if (block->edtFileName->text().isEmpty())
            continue;
        const QFileInfo info(block->FilePath());
        if (!info.isFile()) {
            ShowError(QStringLiteral("Файл не найден: ") + block->edtFileName->text());
            return;
        }
        total += info.size();
        if (total > limit) {
            tooLarge(block, info.size());
            return;
        }
        filled.append(block);
    }
    // Room for the whole value at once; each document is encoded straight into it.
    qsizetype room = 0;
    for (const TDocumentBlock* block : std::as_const(filled))
        room += (QFileInfo(block->FilePath()).size() + 2) / 3 * 4 + 2 * block->DocumentName().size() + 8;
    QString value;
    value.reserve(room);
    // The second pass counts again from the bytes actually read, as a file may have changed since
    // the first.
    total = 0;
    for (TDocumentBlock* block : std::as_const(filled)) {
        QFile file(block->FilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            ShowError(QStringLiteral("Файл не найден: ") + block->edtFileName->text());
            return;
        }
        QByteArray encoded;
        {
            // Read no further than the limit: a file that grew since it was measured.
            const QByteArray content = file.read(limit - total + 1);
            // One byte more than the remaining room was asked for, so that an excess can be seen:
            // with 10 bytes left, up to 11 are read, and the eleventh puts total over the limit.
            total += content.size();
            if (total > limit) {
                tooLarge(block, content.size());
                return;
            }
            encoded = content.toBase64();
        }
        if (!value.isEmpty())
            value += QLatin1Char(';');
        value += QLatin1StringView(encoded);
        // Frees the encoded copy early, as the raw content was freed by the inner scope, to keep
        // the memory peak low with large documents.
        encoded = QByteArray();
        value += QLatin1Char(':');
        // The same name rule as in EncodeDocument; the two must stay alike for DecodeDocument to
        // read both.
        QByteArray name;
        if (!Cp1251::fromUnicode(block->DocumentName(), name))
            name = block->DocumentName().toUtf8();
        value += QLatin1StringView(name.toBase64());
    }
    // Set only when every document has been encoded, so an error above keeps the earlier result
    // and the open dialog. With no documents the value is empty, the count is 0 and the dialog is
    // still accepted.
    FParamDocBase64 = std::move(value);
    FDocCount = int(filled.size());
    accept();
}

// ---- Entry points -------------------------------------------------------------------------------

bool CreateFileList(const QString& InfoText, const QString& Extensions, QString& Value, int& Count, QWidget* parent)
{
    TFmSelectDocuments form(InfoText, Extensions, parent);
    QString err;
    if (!form.LoadValue(Value, err)) {
        ShowError(err);
        return false;
    }
    if (form.exec() != QDialog::Accepted)
        return false;
    // Value and Count change only here, so a failed load or a cancelled dialog leaves the caller's
    // data as it was.
    Value = form.Value();
    Count = form.Count();
    return true;
}

bool ProcessingFileList(const QString& InfoText, const QString& Extensions, QString& Value, int& Count,
                        QWidget* parent)
{
    // The dialog works on a local empty value, so the caller's documents are not shown; on success
    // they are replaced, not added to.
    QString value;
    if (!CreateFileList(InfoText, Extensions, value, Count, parent))
        return false;
    Value = value;
    return true;
}
