/*
 * Shows digital-passport series in a grid under group headings and returns the codes and serials
 * of the checked ones. LoadTable has to run before the dialog is executed: it obtains the rows,
 * puts group names in place of codes and fills the form's own table, in which headings are rows
 * too. FGroupRows tells those apart, and the painting, marking and collecting code asks IsGroupRow
 * so that a heading is not taken for a series. FMarking silences the mark handler while code sets
 * marks. GetCheckedPassports wraps the whole sequence.
 */
#include "shell/dialogs/AdmPassportCheck.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/GroupedRows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kPassportGridKey = QStringLiteral("getlist_passports_from_cmd_trust");
const QString kGroup = QStringLiteral("group");

// Series rows whose "main" is "1" are bold.
class TPassportDelegate : public TGroupedRowsDelegate
{
public:
    // The base class asks these two functions which rows are headings and what text they carry;
    // both look into the form's table when called.
    TPassportDelegate(const TfmAdmPassportCheck* form, QObject* parent)
        : TGroupedRowsDelegate([form](int row) { return form->IsGroupRow(row); },
                               [form](int row) { return picklists::CellText(*form->DataSet(), row, kGroup); }, parent),
          FForm(form)
    {
    }

protected:
    void PaintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option arrives const, so a copy takes the bold font and the base class draws the
        // rest.
        QStyleOptionViewItem own = option;
        if (picklists::CellText(*FForm->DataSet(), index.row(), QStringLiteral("main")) == QLatin1String("1"))
            own.font.setBold(true);
        TGroupedRowsDelegate::PaintRow(painter, own, index);
    }

private:
    const TfmAdmPassportCheck* FForm;
};

// Blanks around the number are allowed: " 12 " passes, while "", "1.5" and "A12" do not.
bool IsInteger(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

TfmAdmPassportCheck::TfmAdmPassportCheck(bool multiSelect, QWidget* parent)
    : QDialog(parent), FPassportGroups(CreateHybridArray()), FDataSet(std::make_unique<TMemTable>()),
      FIsMultySelect(multiSelect)
{
    setObjectName(QStringLiteral("fmAdmPassportCheck"));
    setWindowTitle(QStringLiteral("Настройка прав доступа к подгруппам"));
    resize(560, 520);

    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    DBGridEh1->SetCheckColumnVisible(true);
    // Grouped rows keep their order: a title click would scatter them.
    DBGridEh1->View()->horizontalHeader()->setSectionsClickable(false);
    // Reacts only to a mark being set, never to one being removed. A mark on a heading is taken
    // back at once; in single mode, marking a second series clears the first. FMarking is raised
    // meanwhile because these corrections change marks themselves and would otherwise call the
    // handler again.
    connect(FDataSet.get(), &TMemTable::markChanged, this, [this](int row) {
        if (FMarking || !FDataSet->IsMarked(row))
            return;
        FMarking = true;
        if (IsGroupRow(row))
            FDataSet->SetMarked(row, false);
        else if (!FIsMultySelect)
            picklists::KeepOnlyMark(*FDataSet, row);
        FMarking = false;
    });

    auto button = [this](const char* objectName, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(objectName));
        // Keeps the Enter key with btnSet, the default button, even while another button has the
        // focus.
        b->setAutoDefault(false);
        return b;
    };
    btnCheckAll = button("btnCheckAll", QStringLiteral("Отметить все"));
    btnUncheckAll = button("btnUncheckAll", QStringLiteral("Убрать выделение со всех"));
    btnSet = button("btnSet", QStringLiteral("Установить"));
    btnSet->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("Отмена"));
    // markAll works with the handler silenced, so the single-choice rule would not hold there;
    // both buttons are therefore off in single mode.
    btnCheckAll->setEnabled(multiSelect);
    btnUncheckAll->setEnabled(multiSelect);
    connect(btnCheckAll, &QPushButton::clicked, this, &TfmAdmPassportCheck::btnCheckAllClick);
    connect(btnUncheckAll, &QPushButton::clicked, this, &TfmAdmPassportCheck::btnUncheckAllClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmAdmPassportCheck::btnSetClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCheckAll);
    buttons->addWidget(btnUncheckAll);
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
}

TfmAdmPassportCheck::~TfmAdmPassportCheck()
{
    // FDataSet is freed right after this body, but the grid, a child widget, only in the base
    // destructor. Detaching it keeps it from pointing at a deleted table in between.
    DBGridEh1->SetTable(nullptr);
}

bool TfmAdmPassportCheck::IsGroupRow(int row) const
{
    return groupedrows::IsHeading(*FDataSet, FGroupRows, row);
}

bool TfmAdmPassportCheck::LoadTable(IDataSetPtr table, const IHybridArrayPtr& groups, const QString& checked)
{
    // Loaded into the form's own array, to which a fetch below adds its names.
    if (groups)
        FPassportGroups->LoadFrom(groups, false);
    QString err;
    if (!table) {
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("active"), QStringLiteral("1"));
        IResultCMDPtr res;
        IDataSetPtr groupTable;
        // The chain stops at the first step that fails, so `err` is shown once for the request,
        // the series or the groups. `table` is assigned inside the condition, and the code below
        // then treats a fetched table like a given one.
        if (!picklists::Send(QStringLiteral("Получение списка серий цифровых паспортов"),
                             QStringLiteral("adm_getlist_type_passport"), QStringLiteral("semtra/rights.py"), params, 2,
                             100, res, err) ||
            !(table = picklists::AnswerTable(res, QStringLiteral("digital_passports"), err)) ||
            !(groupTable = picklists::AnswerTable(res, QStringLiteral("digital_passports_group"), err))) {
            ShowError(err);
            return false;
        }
        const int code = groupTable->GetHeader()->IndexOf(QStringLiteral("code"));
        const int name = groupTable->GetHeader()->IndexOf(QStringLiteral("name"));
        // If the answer lacks either column, its index is negative and the loop is skipped; no
        // names are added then.
        for (int row = 0; code >= 0 && name >= 0 && row < groupTable->GetRowCount(); ++row)
            FPassportGroups->SetItems(groupTable->GetItem(row, code).toString(),
                                      groupTable->GetItem(row, name).toString());
    }

    // Group codes become their names in the table itself; a code the groups do not know stays.
    const int groupColumn = table->GetHeader()->IndexOf(kGroup);
    // The names replace numeric codes, so the column can no longer be typed as a number.
    if (groupColumn >= 0)
        table->GetHeader()->GetItemByIndex(groupColumn)->SetProcType(QStringLiteral("str"));
    // With code 3 known as "North", a cell "3" becomes "North", while "7" without a known name
    // stays "7". Cells that hold text are passed over, so a table whose names were filled in
    // earlier can be given again.
    for (int row = 0; groupColumn >= 0 && row < table->GetRowCount(); ++row) {
        const QString code = table->GetItem(row, groupColumn).toString().trimmed();
        if (!IsInteger(code))
            continue;
        const QVariant name = FPassportGroups->GetItems(code);
        if (name.isValid())
            table->SetItem(row, groupColumn, name.toString());
    }

    TMemTable copy;
    if (!CopyTo(table, copy, nullptr, err)) {
        ShowError(err);
        return false;
    }
    // Looked up in the copy but used on the grid below, which relies on Fill keeping the field
    // positions.
    const int groupField = copy.FindField(kGroup);
    groupedrows::Fill(copy, *FDataSet, kGroup, FGroupRows, err);

    TFace::LoadStringWidth(*DBGridEh1, kPassportGridKey, table);
    // Captions must be set before the columns are fitted, since the fit has to make room for them.
    TFace::SetColumnsNames(*DBGridEh1, QString(), table);
    // The answer's widths are those of another program's font: captions and names are shown whole.
    DBGridEh1->FitColumnsToContents(400);
    // The headings already show the group name, so its column would only repeat it.
    if (groupField >= 0)
        DBGridEh1->SetColumnVisible(groupField, false);
    QTableView* view = DBGridEh1->View();
    // The view does not own its delegate; making it the parent gets the delegate deleted with it.
    view->setItemDelegate(new TPassportDelegate(this, view));
    groupedrows::SpanHeadings(*view, *FDataSet, FGroupRows);

    QStringList wanted = checked.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& code : wanted)
        code = code.trimmed();
    // The handler is silent here, so the loop has to skip headings itself.
    FMarking = true;
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (!IsGroupRow(row) && wanted.contains(picklists::CellText(*FDataSet, row, QStringLiteral("code"))))
            FDataSet->SetMarked(row, true);
    FMarking = false;
    FDataSet->First();
    return true;
}

void TfmAdmPassportCheck::markAll(bool marked)
{
    FMarking = true;
    // Headings are given false explicitly, because the silenced handler would not take a mark off
    // them.
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        FDataSet->SetMarked(row, marked && !IsGroupRow(row));
    FMarking = false;
}

void TfmAdmPassportCheck::btnCheckAllClick() { markAll(true); }

void TfmAdmPassportCheck::btnUncheckAllClick() { markAll(false); }

void TfmAdmPassportCheck::btnSetClick()
{
    QStringList codes, serials;
    // Both lists grow together, so the first serial belongs to the first code and so on. With
    // nothing marked both results are empty and the dialog is still accepted, which lets the user
    // clear a choice.
    for (int row : FDataSet->MarkedRows()) {
        if (IsGroupRow(row))
            continue;
        codes.append(picklists::CellText(*FDataSet, row, QStringLiteral("code")));
        serials.append(picklists::CellText(*FDataSet, row, QStringLiteral("serial")));
    }
    FResultCode = codes.join(QLatin1Char(','));
    FResultValue = serials.join(QLatin1Char(','));
    accept();
}

// Runs on acceptance and cancelling alike, so changed column widths are kept either way.
void TfmAdmPassportCheck::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGridEh1, kPassportGridKey, reason);
    QDialog::done(result);
}

bool GetCheckedPassports(const IDataSetPtr& table, const IHybridArrayPtr& groups, const QString& checked,
                         bool multiSelect, QString& codes, QString& serials, QWidget* parent, const QString& caption)
{
    TfmAdmPassportCheck form(multiSelect, parent);
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    // LoadTable has already shown its error box, so the caller sees only false, the same as for a
    // cancelled dialog.
    if (!form.LoadTable(table, groups, checked))
        return false;
    if (form.exec() != QDialog::Accepted)
        return false;
    codes = form.ResultCode();
    serials = form.ResultValue();
    return true;
}

// For callers that need the codes alone: the serials are collected and dropped, and the window
// keeps its own caption.
bool GetCheckedPassports(const IDataSetPtr& table, const IHybridArrayPtr& groups, const QString& checked,
                         bool multiSelect, QString& codes, QWidget* parent)
{
    QString serials;
    return GetCheckedPassports(table, groups, checked, multiSelect, codes, serials, parent);
}
