#pragma once

#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QPushButton;
class TGrid;
class TMemTable;

// What tells the deposit types list from the credit types list.
struct TTypeListSetup
{
    const char* ObjectName;
    QString Title;
    QSize Size;
    // The note on what switching a type off does: a band above the buttons, or a line under the grid.
    QString Note;
    bool NoteOnTop = false;
    QString FetchTitle;
    QString Command;
    QString Script;
    // The stored column widths; without one the columns fit their contents.
    QString GridKey{};
    QList<const char*> HiddenColumns;
    // A copy that stops half way still shows its rows (else the list counts as not loaded).
    bool PartialRowsShown = false;
    // After an edit the list comes back on the edited type (else on its first row).
    bool KeepRowAfterEdit = false;
    // The type editor: the type's number (empty for a new one), its "edit" flag and the mode; true when saved.
    std::function<bool(const QString& num, const QString& editable, TOperationType mode, QWidget* parent)> EditType;
    // "Удалить" sends this command with the type's number; no button when it is empty.
    QString DeleteTitle{};
    QString DeleteCommand{};
};

// The types of deposits or credits, added and edited (and, for credits, deleted) here.
class TTypeListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TTypeListDialog(TTypeListSetup setup, QWidget* parent = nullptr);
    ~TTypeListDialog() override;

    // The list from the server; false after the error box when there is none.
    bool Fetch();

    TMemTable* FDataSet = nullptr;
    TGrid* DBGrid = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void done(int result) override;

private:
    void SaveWidths();
    bool HasRow() const;

    TTypeListSetup FSetup;
};

// Shows the list; false when it could not be loaded (no dialog then), true after it is closed.
bool ShowTypeList(TTypeListDialog& dialog);
