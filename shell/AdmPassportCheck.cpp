/*
 * Shows a dialog with passport series under group headings, lets the user mark one or several, and
 * returns the codes and serials of the marked rows as comma-separated lists. GetCheckedPassports
 * runs it: LoadTable fills the grid from the given table or from the server, the dialog is
 * executed, and btnSetClick gathers the result. Heading rows are real records in FDataSet, told
 * apart by FGroupRows, so painting, marking and gathering ask IsGroupRow first. FMarking is shared
 * by the methods that set marks in code and keeps the markChanged handler from acting on their
 * changes.
 */
#include "shell/AdmPassportCheck.h"

#include "core/Face.h"
#include "core/GridTableCopy.h"
#include "core/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/PickListSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kGridKey = QStringLiteral("getlist_passports_from_cmd_trust");
const QString kGroup = QStringLiteral("group");

QColor GroupRowColor() { return QColor(247, 237, 172); }

// Group headings span the row with the group's name; the series rows are drawn in the house
// style, bold when "main" is "1".
class TPassportDelegate : public QStyledItemDelegate
{
public:
    TPassportDelegate(const TfmAdmPassportCheck* form, QObject* parent) : QStyledItemDelegate(parent), FForm(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The heading text is read from the table and not from the index, since the group column
        // is hidden and the span starts at the check column.
        const TMemTable& table = *FForm->DataSet();
        if (FForm->IsGroupRow(index.row())) {
            painter->fillRect(option.rect, GroupRowColor());
            painter->save();
            QFont font = option.font;
            font.setBold(true);
            painter->setFont(font);
            painter->setPen(Qt::black);
            painter->drawText(option.rect.adjusted(6, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              picklists::CellText(table, index.row(), kGroup));
            painter->restore();
            return;
        }
        QStyleOptionViewItem own = option;
        if (picklists::CellText(table, index.row(), QStringLiteral("main")) == QLatin1String("1"))
            own.font.setBold(true);
        // Column 0 holds the check box, which the standard delegate draws; DrawDataCell is for the
        // data columns.
        if (index.column() == 0)
            QStyledItemDelegate::paint(painter, own, index);
        else
            TFace::DrawDataCell(*painter, own, index);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Returning true reports the event as handled, so a click on a heading does not reach the
        // check box.
        if (FForm->IsGroupRow(index.row()))
            return true;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    const TfmAdmPassportCheck* FForm;
};

// Blanks around the number are allowed; an empty text is not an integer, nor is one beyond 64
// bits.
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
    connect(FDataSet.get(), &TMemTable::markChanged, this, [this](int row) {
        // Marks changed inside this handler can signal again, and FMarking stops that second
        // round. A heading loses its mark at once, and in single choice the new mark clears the
        // others; clearing a mark needs no follow-up.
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
        b->setAutoDefault(false);
        return b;
    };
    btnCheckAll = button("btnCheckAll", QStringLiteral("Отметить все"));
    btnUncheckAll = button("btnUncheckAll", QStringLiteral("Убрать выделение со всех"));
    btnSet = button("btnSet", QStringLiteral("Установить"));
    btnSet->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("Отмена"));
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
    // FDataSet is destroyed before the child widgets, which ~QWidget deletes later, so the grid
    // must let go of the table first.
    DBGridEh1->SetTable(nullptr);
}

// FGroupRows follows the order in which LoadTable appended the records, so a displayed row is
// first turned into its storage row. Rows out of range count as ordinary rows.
bool TfmAdmPassportCheck::IsGroupRow(int row) const
{
    if (row < 0 || row >= FDataSet->RecordCount())
        return false;
    const size_t storage = size_t(FDataSet->StorageRow(row));
    return storage < FGroupRows.size() && FGroupRows[storage];
}

// A given table is used directly; without one, both the series and the groups are requested from
// the server, and either one missing ends in an error box and false. The group names below are
// written through the pointer, into the table that was passed in.
bool TfmAdmPassportCheck::LoadTable(IDataSetPtr table, const IHybridArrayPtr& groups, const QString& checked)
{
    if (groups)
        FPassportGroups->LoadFrom(groups, false);
    QString err;
    if (!table) {
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("active"), QStringLiteral("1"));
        IResultCMDPtr res;
        IDataSetPtr groupTable;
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
        for (int row = 0; code >= 0 && name >= 0 && row < groupTable->GetRowCount(); ++row)
            FPassportGroups->SetItems(groupTable->GetItem(row, code).toString(),
                                      groupTable->GetItem(row, name).toString());
    }

    // Group codes become their names in the table itself; a code the groups do not know stays.
    const int groupColumn = table->GetHeader()->IndexOf(kGroup);
    for (int row = 0; groupColumn >= 0 && row < table->GetRowCount(); ++row) {
        const QString code = table->GetItem(row, groupColumn).toString().trimmed();
        // Only integers are looked up, so a text that is already a name stays.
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
    // Sorted by group (stable, so the server's order stays within a group), each group under a
    // heading row.
    const int groupField = copy.FindField(kGroup);
    std::vector<int> order(size_t(copy.RecordCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto groupOf = [&copy, groupField](int row) {
        return groupField < 0 ? QString() : copy.Cell(row, groupField).toString();
    };
    // For rows 0 to 3 in groups B, A, B, A the order becomes 1, 3, 0, 2, and the table gets
    // heading A, rows 1 and 3, heading B, rows 0 and 2. Without a group column every key is empty
    // and the order stays.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return groupOf(a) < groupOf(b); });

    FDataSet->DisableControls();
    FDataSet->SetFieldDefs(copy.FieldDefs());
    FDataSet->Open();
    FGroupRows.clear();
    bool first = true;
    QString current;
    for (int row : order) {
        // `first` gives a leading group with an empty name its heading, since `current` starts out
        // empty too.
        if (groupField >= 0 && (first || groupOf(row) != current)) {
            current = groupOf(row);
            FDataSet->Append();
            FDataSet->SetValue(groupField, current, err);
            FDataSet->Post();
            // One flag goes in per posted record: IsGroupRow relies on FGroupRows growing in step
            // with FDataSet.
            FGroupRows.push_back(true);
        }
        first = false;
        FDataSet->Append();
        for (int field = 0; field < copy.FieldCount(); ++field)
            FDataSet->SetValue(field, copy.Cell(row, field), err);
        FDataSet->Post();
        FGroupRows.push_back(false);
    }
    FDataSet->EnableControls();

    TFace::LoadStringWidth(*DBGridEh1, kGridKey, table);
    TFace::SetColumnsNames(*DBGridEh1, QString(), table);
    if (groupField >= 0)
        DBGridEh1->SetColumnVisible(groupField, false);
    QTableView* view = DBGridEh1->View();
    // setItemDelegate takes no ownership, so the view is made the parent and frees the delegate.
    view->setItemDelegate(new TPassportDelegate(this, view));
    // Spans belong to row numbers, so those of an earlier load would cover the wrong rows. The new
    // ones are one column wider than the field count, for the check column.
    view->clearSpans();
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (IsGroupRow(row))
            view->setSpan(row, 0, 1, FDataSet->FieldCount() + 1);

    QStringList wanted = checked.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& code : wanted)
        code = code.trimmed();
    // The handler stays out here, so each listed code is marked whatever the choice mode.
    FMarking = true;
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (!IsGroupRow(row) && wanted.contains(picklists::CellText(*FDataSet, row, QStringLiteral("code"))))
            FDataSet->SetMarked(row, true);
    FMarking = false;
    FDataSet->First();
    return true;
}

// Heading rows are set to unmarked in both directions, because the handler that would clear them
// is held off by FMarking.
void TfmAdmPassportCheck::markAll(bool marked)
{
    FMarking = true;
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        FDataSet->SetMarked(row, marked && !IsGroupRow(row));
    FMarking = false;
}

void TfmAdmPassportCheck::btnCheckAllClick() { markAll(true); }

void TfmAdmPassportCheck::btnUncheckAllClick() { markAll(false); }

// Codes and serials are added in pairs, so the same position in both lists means the same row.
// With nothing marked both are empty and the dialog is still accepted.
void TfmAdmPassportCheck::btnSetClick()
{
    QStringList codes, serials;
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

// accept() and reject() both end here, so column widths are kept after a cancel too. They go under
// the key that LoadTable reads, and a failure to save is not reported.
void TfmAdmPassportCheck::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    QDialog::done(result);
}

// False means a failed load, which LoadTable has already shown, or a cancel; `codes` and `serials`
// are then left as they were.
bool GetCheckedPassports(const IDataSetPtr& table, const IHybridArrayPtr& groups, const QString& checked,
                         bool multiSelect, QString& codes, QString& serials, QWidget* parent)
{
    TfmAdmPassportCheck form(multiSelect, parent);
    if (!form.LoadTable(table, groups, checked))
        return false;
    if (form.exec() != QDialog::Accepted)
        return false;
    codes = form.ResultCode();
    serials = form.ResultValue();
    return true;
}

bool GetCheckedPassports(const IDataSetPtr& table, const IHybridArrayPtr& groups, const QString& checked,
                         bool multiSelect, QString& codes, QWidget* parent)
{
    QString serials;
    return GetCheckedPassports(table, groups, checked, multiSelect, codes, serials, parent);
}
