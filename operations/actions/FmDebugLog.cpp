/*
 * Fetches the gateway log of one operation and shows it one processing step at a time. GetLog
 * sends the request, keeps the complete answer in FAll and makes a tab for each distinct step.
 * PageControlPageChange then copies the chosen step's rows into FDataSet, the table the grid
 * displays, and the memo shows the "log" field of the current record. A tab's index is also its
 * index in FTabsArray, so the two must be rebuilt together. Column widths are kept under GridKey
 * between uses of the window.
 */
#include "operations/actions/FmDebugLog.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "operations/actions/FmDebugLogDetails.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// The field whose value sorts the log's rows into tabs.
const QString kStep = QStringLiteral("next_operation_request");

// A step's tab: the gateway's requests a user knows by their words; any other step as the server names it.
QString StepCaption(const QString& step)
{
    if (step == QLatin1String("check"))
        return QStringLiteral("Проверка");
    if (step == QLatin1String("pay"))
        return QStringLiteral("Оплата");
    return step;
}
}

TFmDebugLog::TFmDebugLog(const QString& transact, QWidget* parent)
    : QDialog(parent)
    , FTransact(transact)
    , FAll(std::make_unique<TMemTable>())
    , FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("FmDebugLog"));
    setWindowTitle(QStringLiteral("Отладочная информация"));

    QLabel* header = CreateHeaderBand(QStringLiteral("Отладочная информация."), this);
    header->setStyleSheet(QStringLiteral("background: white;"));
    auto* how = new QLabel(QStringLiteral("Шлюз: "), this);
    how->setObjectName(QStringLiteral("lblHow"));
    lblHowData = new QLabel(this);
    lblHowData->setObjectName(QStringLiteral("lblHowData"));
    lblHowData->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* howLine = new QHBoxLayout;
    howLine->addWidget(how);
    howLine->addWidget(lblHowData, 1);

    PageControl = new QTabBar(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setExpanding(false);
    PageControl->setDrawBase(true);
    PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { background: rgb(255, 245, 200); padding: 4px 10px; "
                                              "border: 1px solid #c8b878; } "
                                              "QTabBar::tab:selected { background: rgb(255, 230, 150); }"));
    mMemo = new QPlainTextEdit(this);
    mMemo->setObjectName(QStringLiteral("mMemo"));
    mMemo->setReadOnly(true);
    DBGrid = new TGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // The grid is bound to this one table for the window's life, so changing the step refills
    // FDataSet instead of replacing it.
    DBGrid->SetTable(FDataSet.get());
    DBGrid->SetFilterRowVisible(true);
    DBGrid->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(mMemo);
    split->addWidget(DBGrid);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(howLine);
    layout->addWidget(PageControl);
    layout->addWidget(split, 1);
    resize(1000, 640);

    // PageControlPageChange throws when a step has no rows, and an exception must not escape into
    // Qt's event loop, hence the guarded call.
    connect(PageControl, &QTabBar::currentChanged, this,
            [this](int index) { GuardedAction([this, index] { PageControlPageChange(index); }); });
    // A double click is preceded by a click on the same cell, so DBGridCellClick has already set
    // FActiveColumn when DBGridDblClick reads it.
    connect(DBGrid->View(), &QTableView::clicked, this, &TFmDebugLog::DBGridCellClick);
    connect(DBGrid->View(), &QTableView::doubleClicked, this, [this] { GuardedAction([this] { DBGridDblClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Defined here because the header only declares TMemTable, and the unique_ptr members need the
// complete type to delete it.
TFmDebugLog::~TFmDebugLog() = default;

bool TFmDebugLog::GetLog()
{
    QString err;
    TFace::SaveStringWidth(*DBGrid, GridKey, err);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_num"), FTransact);
    params->SetItems(QStringLiteral("subdealers"), QStringLiteral("all"));
    params->SetItems(QStringLiteral("archive"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("how_log"), QStringLiteral("2"));
    IResultCMDPtr res;
    if (!picklists::Send(QStringLiteral("Получение параметров финансовой операции"),
                         QStringLiteral("getparams_finoperation"), QStringLiteral("semtra/statistics.py"), params, 2,
                         100, res, err)) {
        ShowError(err);
        return false;
    }
    // Joins three answer values into one line: 12, "Alpha" and "XML" would read "12 Alpha (XML)".
    lblHowData->setText(res->GetAnswerValue(QStringLiteral("how")) + QLatin1Char(' ')
                        + res->GetAnswerValue(QStringLiteral("how_name")) + QStringLiteral(" (")
                        + res->GetAnswerValue(QStringLiteral("protocol_name")) + QLatin1Char(')'));
    const IDataSetPtr table = picklists::AnswerTable(res, QStringLiteral("how_log"), err);
    if (!table || !CopyTo(table, *FAll, nullptr, true, err)) {
        ShowError(err);
        return false;
    }
    // Both tables share the same field layout, so PageControlPageChange can copy cells by
    // position.
    FDataSet->SetFieldDefs(FAll->FieldDefs());
    FDataSet->Open();

    // If the answer has no such field the index is negative, both loops over the rows are skipped,
    // and the window opens without tabs or records.
    const int step = FAll->FindField(kStep);
    FTabsArray.clear();
    // Collects each step once, in order of first appearance: rows with check, pay, check give two
    // tabs, check and pay.
    for (int row = 0; step >= 0 && row < FAll->RecordCount(); ++row) {
        const QString value = FAll->Cell(row, step).toString();
        if (!FTabsArray.contains(value))
            FTabsArray.append(value);
    }
    {
        // Removing and adding tabs changes the current one and would emit currentChanged, loading
        // steps while the bar is half rebuilt.
        const QSignalBlocker quiet(PageControl);
        while (PageControl->count() > 0)
            PageControl->removeTab(0);
        // A single ampersand in a tab's text marks a shortcut key; doubling it shows the character
        // itself, so "a&b" is passed as "a&&b".
        for (const QString& value : FTabsArray)
            PageControl->addTab(StepCaption(value).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    if (!FTabsArray.isEmpty()) {
        // The first tab became current while signals were blocked, so this call may emit nothing;
        // the step is therefore loaded explicitly on the next line.
        PageControl->setCurrentIndex(0);
        PageControlPageChange(0);
    }
    // Columns without a stored width fit the first step's records, long ones cut to a readable width.
    DBGrid->FitColumnsToContents(260);
    // Must follow the fitting above, otherwise the fitted widths would replace the ones the user
    // has stored.
    TFace::LoadStringWidth(*DBGrid, GridKey, table);
    TFace::SetColumnsNames(*DBGrid, GridKey, table);
    return true;
}

void TFmDebugLog::PageControlPageChange(int index)
{
    // QTabBar reports -1 when it has no current tab.
    if (index < 0 || index >= FTabsArray.size())
        return;
    // The step's rows only, compared exactly (a quote in the value needs no escaping here).
    const QString value = FTabsArray[index];
    const int step = FAll->FindField(kStep);
    const int fields = FAll->FieldCount();
    std::vector<QVariant> cells;
    // Gathers the matching rows into one flat array, row after row with every field in order: two
    // rows of five fields make ten cells. Skipping a field would shift all the values after it.
    for (int row = 0; step >= 0 && row < FAll->RecordCount(); ++row) {
        if (FAll->Cell(row, step).toString() != value)
            continue;
        for (int f = 0; f < fields; ++f)
            cells.push_back(FAll->StoredCell(row, f));
    }
    // Reopening clears out the previous step's rows before the new ones are appended.
    FDataSet->Close();
    FDataSet->Open();
    if (cells.empty())
        throw std::runtime_error("Не удалось получить отфильтрованные записи лога.");
    FDataSet->AppendStoredRows(std::move(cells));
    // The memo is filled from the current record, so the move to the first one has to come before
    // it.
    FDataSet->First();
    mMemo->setPlainText(CurrentText(QStringLiteral("log")));
}

QString TFmDebugLog::CurrentText(const QString& field) const
{
    return picklists::CellText(*FDataSet, FDataSet->RecNo(), field);
}

void TFmDebugLog::DBGridCellClick(const QModelIndex& index)
{
    // Grid columns and table fields are numbered separately; a column that maps to no field is
    // ignored and the last active column stays.
    const int field = TMemTableModel::FieldOfColumn(index.column());
    if (field < 0 || field >= FDataSet->FieldCount())
        return;
    FActiveColumn = FDataSet->Field(field).Name;
    if (FDataSet->RecordCount() > 0) {
        // The record has to be made current first, because CurrentText reads from the current
        // record and not from the clicked index.
        if (index.row() >= 0 && index.row() < FDataSet->RecordCount())
            FDataSet->SetRecNo(index.row());
        mMemo->setPlainText(CurrentText(QStringLiteral("log")));
    }
}

void TFmDebugLog::DBGridDblClick()
{
    // Only these two fields open in the details window; a double click on another column, or
    // before any cell was clicked, does nothing.
    if (FActiveColumn == QLatin1String("request") || FActiveColumn == QLatin1String("response"))
        PreviewLogDetails(CurrentText(FActiveColumn), this);
}

void TFmDebugLog::showEvent(QShowEvent* event)
{
    TFace::LoadStringWidth(*DBGrid, GridKey);
    QDialog::showEvent(event);
}

// Accepting, rejecting and closing a visible dialog all end in done, which makes it the one place
// to store the widths. A failure to store them is not reported and does not hold up the closing.
void TFmDebugLog::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGrid, GridKey, reason);
    QDialog::done(result);
}

bool GetDebugLog(const QString& FTransact, QWidget* parent)
{
    TFmDebugLog window(FTransact, parent);
    // The log is loaded before the window appears, so a failed request shows just its error box.
    // The result carries no outcome: it is the same whether or not the window was shown.
    if (window.GetLog())
        ExecModal(window);
    return false;
}
