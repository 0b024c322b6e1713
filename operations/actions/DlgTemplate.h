#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;
class TSourceEditor;

// "Редактирование шаблона": the receipt template with the keywords it knows, each inserted as a marker.
class TfmDlgTemplate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDlgTemplate(QWidget* parent = nullptr);

    // Adds the keyword to the highlighter and the line "<caption> - <name>" to the list.
    void AddKeyword(const QString& name, const QString& caption);
    // Loads the file into the editor; an error box on failure, the editor then empty.
    void LoadTemplate();
    bool Saved() const { return FSaved; }
    // True once the file was written.
    bool Wrote() const { return FWrote; }

    QString FFileName;
    QString FPrefix = QStringLiteral("<%");
    QString FSuffix = QStringLiteral("%>");

    QListWidget* listKeywords = nullptr;
    TSourceEditor* SynMemo = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDef = nullptr;
    QPushButton* btnInsert = nullptr;

public slots:
    void btnInsertClick();
    void btnDefClick();
    void btnSaveClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool ReadFile(const QString& file, QString& text) const;
    bool WriteFile();
    // Asks about unsaved changes; true when the window may close.
    bool CanClose();

    bool FSaved = true;
    bool FWrote = false;
    bool FLoading = false;
};

// The receipt template editor over the data folder's "report/check_<lang>.dat"; true when it was saved.
bool EditCheckTemplate(QWidget* parent = nullptr);
