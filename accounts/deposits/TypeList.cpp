/*
 * Shows a table of types in a grid and runs an editor or a delete command on the current row. What
 * differs between lists comes in through the setup, so the dialog itself knows only the columns
 * "num" and "edit". A saved edit, an addition or a deletion is followed by a new Fetch, which
 * replaces the rows; nothing is patched in place. Column widths are stored before each reload and
 * on closing, since a reload applies the stored ones again.
 */
#include "accounts/deposits/TypeList.h"

#include "accounts/deposits/TypeCombos.h"
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TTypeListDialog::TTypeListDialog(TTypeListSetup setup, QWidget* parent) : QDialog(parent), FSetup(std::move(setup))
{
    setObjectName(QLatin1String(FSetup.ObjectName));
    setWindowTitle(FSetup.Title);
    resize(FSetup.Size);
    FDataSet = new TMemTable(this);
    DBGrid = Named(new TGrid(this), "DBGrid");
    DBGrid->SetTable(FDataSet);
    DBGrid->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->View()->setAlternatingRowColors(true);
    // The widths stored under the key are applied to an empty table too.
    if (!FSetup.GridKey.isEmpty())
        TFace::LoadStringWidth(*DBGrid, FSetup.GridKey);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& text, const QString& tip) {
        auto* b = Named(new QPushButton(text, this), name);
        b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // The buttons act on types, not fields: a tip naming a field would send the user looking for one.
    btnAdd = button("btnAdd", QStringLiteral("Добавить"), QString());
    btnEdit = button("btnEdit", QStringLiteral("Редактировать"), QString());
    // Without a delete command btnDelete stays null, which is why its later uses check it.
    if (!FSetup.DeleteCommand.isEmpty())
        btnDelete = button("btnDelete", QStringLiteral("Удалить"), QString());
    buttons->addStretch(1);

    auto* root = new QVBoxLayout(this);
    if (FSetup.NoteOnTop)
        root->addWidget(CreateHeaderBand(FSetup.Note, this, QStringLiteral("lblInfo")));
    root->addLayout(buttons);
    root->addWidget(DBGrid, 1);
    if (!FSetup.NoteOnTop) {
        auto* note = Named(new QLabel(FSetup.Note, this), "lblInfo");
        note->setWordWrap(true);
        QFont font = note->font();
        font.setItalic(true);
        note->setFont(font);
        root->addWidget(note);
    }

    connect(btnAdd, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnEditClick(); }); });
    if (btnDelete)
        connect(btnDelete, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnDeleteClick(); }); });
    connect(DBGrid->View(), &QTableView::doubleClicked, this, [this] { GuardedAction([this] { btnEditClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TTypeListDialog::~TTypeListDialog()
{
    // Grid and table are both children of the dialog and are deleted after this body. Detaching
    // here keeps the grid from pointing at a table already destroyed.
    DBGrid->SetTable(nullptr);
}

// Before the first Fetch the grid may have no columns, and saving then would replace the stored
// widths with nothing. A failed save is not reported: its reason is dropped.
void TTypeListDialog::SaveWidths()
{
    QString reason;
    if (!FSetup.GridKey.isEmpty() && DBGrid->FieldCount() > 0)
        TFace::SaveStringWidth(*DBGrid, FSetup.GridKey, reason);
}

bool TTypeListDialog::HasRow() const
{
    // With three records, positions 0 to 2 pass, while -1 and 3 do not.
    return FDataSet->Active() && FDataSet->RecNo() >= 0 && FDataSet->RecNo() < FDataSet->RecordCount();
}

bool TTypeListDialog::Fetch()
{
    // Must come first: the stored widths are applied again below, and a column the user has just
    // resized would otherwise jump back.
    SaveWidths();
    IDataSetPtr table;
    QString err;
    if (!FetchTypes(FSetup.FetchTitle, FSetup.Command, FSetup.Script, QStringLiteral("-1"), 2, 100, table, err)) {
        ShowError(err);
        return false;
    }
    // The grid is off the table while its contents are replaced, and goes back on whether or not
    // the copy succeeded.
    DBGrid->SetTable(nullptr);
    const bool copied = CopyTo(table, *FDataSet, nullptr, err);
    DBGrid->SetTable(FDataSet);
    if (!copied) {
        ShowError(err);
        // With PartialRowsShown the error is still shown, but the rows copied so far are set up as
        // usual and the result is true.
        if (!FSetup.PartialRowsShown)
            return false;
    }
    if (!FSetup.GridKey.isEmpty())
        TFace::LoadStringWidth(*DBGrid, FSetup.GridKey, table);
    TFace::SetColumnsNames(*DBGrid, FSetup.GridKey, table);
    for (const char* hidden : FSetup.HiddenColumns) {
        // A column the answer does not have is passed over, so the setup may name columns that are
        // sometimes absent.
        const int field = DBGrid->FindColumn(QLatin1String(hidden));
        if (field >= 0)
            DBGrid->SetColumnVisible(field, false);
    }
    if (FSetup.GridKey.isEmpty())
        DBGrid->FitColumnsToContents(300);
    if (FDataSet->RecordCount() > 0)
        FDataSet->First();
    return true;
}

void TTypeListDialog::btnAddClick()
{
    btnAdd->setEnabled(false);
    // An empty number means a new type, and the "1" passes it to the editor as editable.
    const bool saved = FSetup.EditType(QString(), QStringLiteral("1"), otAdd, this);
    btnAdd->setEnabled(true);
    if (saved)
        Fetch();
}

void TTypeListDialog::btnEditClick()
{
    if (!HasRow())
        return;
    // Number and flag are read before the editor opens; the number is also needed after Fetch,
    // when the old rows are gone.
    const int row = FDataSet->RecNo();
    const QString num = picklists::CellText(*FDataSet, row, QStringLiteral("num"));
    const QString edit = picklists::CellText(*FDataSet, row, QStringLiteral("edit"));
    // A cancelled edit skips the reload, and a failed reload skips the search below.
    if (!FSetup.EditType(num, edit, otEdit, this) || !Fetch() || !FSetup.KeepRowAfterEdit)
        return;
    // The row is found by number because its position may change: type "7" edited in row 2 may
    // come back in row 4. If it is no longer there, the first row chosen by Fetch stays current.
    const int f = FDataSet->FindField(QStringLiteral("num"));
    for (int r = 0; f >= 0 && r < FDataSet->RecordCount(); ++r)
        if (FDataSet->Cell(r, f).toString() == num) {
            FDataSet->SetRecNo(r);
            break;
        }
}

void TTypeListDialog::btnDeleteClick()
{
    if (!btnDelete || !HasRow())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("type"), picklists::CellText(*FDataSet, FDataSet->RecNo(), QStringLiteral("num")));
    // Disabled while the command runs, so a second click cannot send the same deletion again.
    btnDelete->setEnabled(false);
    const bool deleted = SendOneCommand({FSetup.DeleteTitle, FSetup.DeleteCommand, FSetup.Script, params, 1, 0});
    btnDelete->setEnabled(true);
    if (deleted)
        Fetch();
}

// QDialog's accept and reject both end here, so the widths are saved however the dialog is closed.
void TTypeListDialog::done(int result)
{
    SaveWidths();
    QDialog::done(result);
}

bool ShowTypeList(TTypeListDialog& dialog)
{
    // Loading before the modal loop means a failure shows only its error box, never an empty list.
    if (!dialog.Fetch())
        return false;
    ExecModal(dialog);
    return true;
}
