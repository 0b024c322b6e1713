#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;

// "Анкеты": the questionnaire documents the server can produce for a user, saved or opened as PDF files.
class TFmGetListDocumentPrintType : public QDialog
{
    Q_OBJECT
public:
    explicit TFmGetListDocumentPrintType(QWidget* parent = nullptr);
    ~TFmGetListDocumentPrintType() override;

    // The documents ("getlist_document_print_type"); false after the error box.
    bool LoadDocuments();
    // The chosen document's bytes ("document_print"); false with the reason (nothing is shown).
    bool FetchDocument(QByteArray& body, QString& err);

    // A document's name as listed: every occurrence of its own file extension removed, letter case ignored.
    static QString DisplayName(const QString& name);
    // A name from the server made fit to be one file name in a folder: no separators, no "..".
    static QString SafeFileName(const QString& name);

    QString FUId;
    // The temporary files opened from this dialog; deleted when it closes.
    QStringList FListFiles;

    QComboBox* cbDocuments = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnPrint = nullptr;

public slots:
    void btnSaveClick();
    void btnOpenClick();
    void done(int result) override;

private:
    void updateButtons();
    void removeTemporaryFiles();
};

// Fetches the user's document list and, when that succeeded, shows the dialog modally. The dialog has no
// OK, so the result is false unless it closed with OK.
bool GetListDocument(const QString& UserId, QWidget* parent = nullptr);
