#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/ModalRunner.h"

#include <QDialog>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The directory of collectors: lists them, adds one, renames one, marks one removed, and in its picking form
// returns the checked collectors.
class TfmIncass2CollectorsList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2CollectorsList(QWidget* parent = nullptr);
    ~TfmIncass2CollectorsList() override;

    // The plain directory: no check boxes, no lower panel.
    void SetPlain();
    // Checks the rows whose "inc" is among ids ("," between them; an empty piece ends the list), shows the
    // directory modally; true when it closed with "Применить".
    bool Execute(const QString& ids);
    // The list as it is now, then picked: valid after a true Execute.
    QString PickedNames() const { return FNames; }
    QString PickedIds() const { return FIds; }

    // Refresh and the checks of the IDs, without showing (Execute runs them too).
    void Prepare(const QString& ids);
    static QStringList ReadIds(const QString& ids);

    QTreeWidget* lvList = nullptr;
    QPushButton *btnRefresh = nullptr, *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton *btnCancel = nullptr, *btnApply = nullptr;
    QMenu* pmList = nullptr;

    void Refresh();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ApplyClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int r) override;

private:
    int SelectedRow() const;
    QString Cell(int row, const QString& column) const;
    bool Removed(int row) const;
    void PaintRows();
    void UpdateActions();
    void SaveWidths();
    // Sends a change; refreshes on success, otherwise shows the server's text and keeps the list.
    void SendChange(const QString& cmd, const uCMD_::TFormFields& fields);

    uCMD_::TResultCMDPtr FAnswer;
    QStringList FCheckIds;
    QString FNames, FIds;
    bool FCheckBoxes = true;
    bool FFilling = false;
};

// The dialog that edits one collector: the ID (never editable) and the full name.
class TfmIncass2Collector : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2Collector(QWidget* parent = nullptr);
    void SetId(const QString& id);
    void SetFio(const QString& fio);
    QString GetId() const;
    QString GetFio() const;
    bool Execute() { return ExecModal(*this) == QDialog::Accepted; }

    QLineEdit *edtId = nullptr, *edtFio = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;
};

// The main window's plain directory.
bool ShowCollectorsDirectory(QWidget* parent);
