/*
 * Shows subdealers in a grid with markable rows and returns the marked ones as two comma-joined
 * strings, IDs and names. GetSubdialer drives it all: it builds the form, loads the table before
 * showing it and copies the strings out once the user accepts. The rows come from the caller's
 * table or, without one, from the server, and are copied into FDataSet, which both the grid and
 * the selection code read.
 */
#include "shell/dialogs/DlgSelectUsers.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/PickGrid.h"
#include "shell/dialogs/PickListSupport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace subdealerpicker {

namespace {
const QString kGridKey = QStringLiteral("sub_getlist_id");
}

TfmDlgSelectUsers::TfmDlgSelectUsers(bool multiSelect, QWidget* parent)
    : QDialog(parent), FDataSet(std::make_unique<TMemTable>()), FIsMultySelect(multiSelect)
{
    setObjectName(QStringLiteral("fmDlgSelectUsers"));
    setWindowTitle(QStringLiteral("Выбор субдилера"));
    resize(620, 480);

    DBGridEh1 = picklists::NewPickGrid(this, *FDataSet, FIsMultySelect, FMarking);

    btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    connect(btnSelect, &QPushButton::clicked, this, &TfmDlgSelectUsers::btnSelectClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
}

TfmDlgSelectUsers::~TfmDlgSelectUsers()
{
    // FDataSet is destroyed with the members, before QWidget deletes the child grid, so the grid
    // has to let go of the table first.
    DBGridEh1->SetTable(nullptr);
}

void TfmDlgSelectUsers::showEvent(QShowEvent* event)
{
    if (dmApi)
        dmApi->SetFormLang(this);
    QDialog::showEvent(event);
}

// False means the request itself failed and the dialog should not open. An answer without a table,
// or a failed copy, is reported but still returns true.
bool TfmDlgSelectUsers::LoadTable(const IDataSetPtr& given)
{
    IDataSetPtr table = given;
    QString err;
    if (!table) {
        IResultCMDPtr res;
        if (!picklists::Send(QStringLiteral("Получение списка субдилеров"), QStringLiteral("sub_getlist_id"),
                             QStringLiteral("semtra/subdealer.py"), CreateHybridArray(), 2, 100, res, err)) {
            ShowError(err);
            return false;
        }
        table = picklists::AnswerTable(res, QString(), err);
        if (!table) {
            ShowError(err);
            return true;
        }
    }
    if (!CopyTo(table, *FDataSet, nullptr, err)) {
        ShowError(err);
        return true;
    }
    TFace::LoadStringWidth(*DBGridEh1, kGridKey, table);
    TFace::SetColumnsNames(*DBGridEh1, QString(), table);
    // A list without some of these columns still opens.
    for (const char* name : {"tariff", "tariff_next", "tariff_plus", "count_point", "over", "region", "passport_serial"}) {
        const int field = FDataSet->FindField(QLatin1String(name));
        if (field >= 0)
            DBGridEh1->SetColumnVisible(field, false);
    }
    FDataSet->First();
    return true;
}

// Rows 17 North and 23 South, both marked, give "17,23" and "North,South", in table order. With
// nothing marked the dialog is still accepted, with both strings empty.
void TfmDlgSelectUsers::btnSelectClick()
{
    QStringList ids, names;
    const int current = FDataSet->RecNo();
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (FDataSet->IsMarked(row)) {
            ids.append(picklists::CellText(*FDataSet, row, QStringLiteral("id")));
            names.append(picklists::CellText(*FDataSet, row, QStringLiteral("name")));
        }
    // Puts the current record back where it was before the loop; the range test skips this for an
    // empty table.
    if (current >= 0 && current < FDataSet->RecordCount())
        FDataSet->SetRecNo(current);
    FUids = ids.join(QLatin1Char(','));
    FUIdsText = names.join(QLatin1Char(','));
    accept();
}

// Accepting and rejecting both end here, so column widths are saved either way; a failed save does
// not hold up closing.
void TfmDlgSelectUsers::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    QDialog::done(result);
}

bool GetSubdialer(QString& ids, QString& names, const IDataSetPtr& table, bool multiSelect, QWidget* parent)
{
    // Cleared first, so that a false result always comes with empty strings.
    ids.clear();
    names.clear();
    TfmDlgSelectUsers form(multiSelect, parent);
    if (!form.LoadTable(table))
        return false;
    if (form.exec() != QDialog::Accepted)
        return false;
    ids = form.FUids;
    names = form.FUIdsText;
    return true;
}

} // namespace subdealerpicker
