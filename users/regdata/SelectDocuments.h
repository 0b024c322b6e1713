#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTemporaryDir;
class QToolButton;

// One document of the list: its preview, its name (a path for a file just chosen) and the add, save and
// remove buttons. The empty block at the end of the list takes the next file.
class TDocumentBlock : public QFrame
{
    Q_OBJECT
public:
    explicit TDocumentBlock(QWidget* parent);

    // Where the document's bytes are: its copy in the dialog's temporary folder, or the chosen file.
    // Empty for the empty block.
    const QString& FilePath() const { return FFilePath; }
    bool IsEmpty() const { return FFilePath.isEmpty(); }
    // Shows the document (name or path in the name field, its preview) and makes the block a full one.
    // `documentName` is the name the value keeps (the file's own name when empty).
    void SetDocument(const QString& filePath, const QString& shownName, const QString& documentName = QString());
    const QString& DocumentName() const { return FDocumentName; }
    // Back to an empty block.
    void Clear();

    QLabel* imgPreview = nullptr;
    QLineEdit* edtFileName = nullptr;
    QLabel* lblFileInfo = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnSaveFile = nullptr;
    QToolButton* btnDelete = nullptr;

private:
    QString FFilePath;
    QString FDocumentName;
};

// "Список файлов": the documents of a FILE field's value as a list of blocks with previews; documents are
// added, removed and saved to disk, and "Сохранить" builds the value again. The documents of the value
// are written to a private temporary folder of the dialog, which is removed with it.
class TFmSelectDocuments : public QDialog
{
    Q_OBJECT
public:
    // Extensions: the masks of the open-file dialog, as "*.pdf;*.jpg".
    TFmSelectDocuments(const QString& InfoText, const QString& Extensions, QWidget* parent = nullptr);
    ~TFmSelectDocuments() override;

    // One block per document of the value; false with the reason when a document cannot be read or
    // written to the temporary folder (no block is then kept).
    bool LoadValue(const QString& Value, QString& err);

    // The block actions.
    void AddFile(TDocumentBlock* block);
    void RemoveBlock(TDocumentBlock* block);
    void SaveFile(TDocumentBlock* block);
    // "Сохранить": the value of every block with a document; a document whose file is gone is shown in
    // the error box and the dialog stays open.
    void btnSaveClick();

    const QString& Value() const { return FParamDocBase64; }
    int Count() const { return FDocCount; }
    const QList<TDocumentBlock*>& Blocks() const { return FBlocks; }
    QString TemporaryFolder() const;

    QLabel* lblInfo = nullptr;
    QScrollArea* sbFiles = nullptr;
    QPushButton* btnSave = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDocumentBlock* AddBlock();
    void LayoutBlocks();

    QString FExtensions;
    QString FParamDocBase64;
    int FDocCount = 0;
    int FNextComponentTop = 10;
    int FPosition = 0;
    bool FShown = false;
    QWidget* FContent = nullptr;
    QList<TDocumentBlock*> FBlocks;
    std::unique_ptr<QTemporaryDir> FTempDir;
};

// Edits the documents of Value; on "Сохранить" true with the new value and its number of documents.
bool CreateFileList(const QString& InfoText, const QString& Extensions, QString& Value, int& Count,
                    QWidget* parent = nullptr);
// The same, starting without documents.
bool ProcessingFileList(const QString& InfoText, const QString& Extensions, QString& Value, int& Count,
                        QWidget* parent = nullptr);
// The number of ";"-separated documents of a value.
int GetDocumentCount(const QString& Value);

// One document of the value format: the Base64 of the bytes, ":", the Base64 of the name's bytes (code
// page 1251, or UTF-8 for a name that 1251 cannot hold).
QString EncodeDocument(const QByteArray& content, const QString& fileName);
// The reverse; a name is read as UTF-8 first and as 1251 when that fails. False for a malformed document.
bool DecodeDocument(const QString& document, QByteArray& content, QString& fileName);

// A file name the file system can hold: at most 255 bytes of UTF-8, the part before the extension cut at
// the end of a character, the extension kept.
QString FitFileName(const QString& name);
