/*
 * Runs a list screen on a QTableWidget whose row 0 holds the captions, so that data begin at row
 * 1, column 1. FetchList sends the command and hands the answer to ShowAnswer, which keeps it in
 * FResShow, fills the grid, applies the field shows and fits the columns that have no stored
 * width. The answer stays held because current values are read from its table, not from the cell
 * texts, which a field show may have changed. Column widths are saved against the held answer,
 * hence before a fetch or refill replaces it. The dialog at the end shows its answer in a
 * QTreeWidget instead.
 */
#include "shell/lists/OlderListScreen.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "shell/export/Excel.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/ColumnFit.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

QTableWidget* NewOlderListGrid(QWidget* parent, QMenu* popup)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("sgList"));
    // Both headers are hidden because the captions are ordinary cells of row 0.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    TFace::InstallDrawCell(*grid);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid, popup](const QPoint& pos) {
        const int row = grid->rowAt(pos.y());
        // rowAt gives -1 below the last row and 0 on the captions; neither becomes current, though
        // the menu still opens. With no current cell, currentColumn is -1 and column 1 is taken.
        if (row > 0)
            grid->setCurrentCell(row, qMax(1, grid->currentColumn()));
        if (popup)
            popup->popup(grid->viewport()->mapToGlobal(pos));
    });
    return grid;
}

TOlderListScreen::TOlderListScreen(QWidget* owner, QWidget* tabSheet, const QString& gridKey,
                                   const QString& sheetTitle, const QString& moreText)
    : TChildForm(owner, tabSheet), FGridKey(gridKey), FSheetTitle(sheetTitle)
{
    build(moreText);
}

TOlderListScreen::TOlderListScreen(QWidget* owner, const QString& gridKey, const QString& sheetTitle,
                                   const QString& moreText)
    : TChildForm(owner), FGridKey(gridKey), FSheetTitle(sheetTitle)
{
    build(moreText);
}

TOlderListScreen::~TOlderListScreen() = default;

void TOlderListScreen::Guarded(const std::function<void()>& handler)
{
    // EAbort ends the handler quietly, a std::exception is shown with its text read as UTF-8, and
    // anything else passes on to the caller.
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TOlderListScreen::build(const QString& moreText)
{
    FilterArea = new QGridLayout;
    btnShow = new QPushButton(QStringLiteral("Показать"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnShow->setToolTip(QStringLiteral("Обновить данные"));
    btnShow->setMinimumWidth(110);
    btnShow->setDefault(true);

    auto action = [this](const char* name, const QString& text, void (TOlderListScreen::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miExport = action("miExport", QStringLiteral("Экспортировать в Excel"), &TOlderListScreen::ExportGrid_);
    miPrint = action("miPrint", QStringLiteral("Печать"), &TOlderListScreen::PrintGrid);
    miColumns = action("miColumns", QStringLiteral("Настройка столбцов..."), &TOlderListScreen::ColumnsClick);
    // There are no columns to set up until ShowAnswer has filled the grid; it enables the action.
    miColumns->setEnabled(false);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pmGrid->addAction(miExport);

    btnMore = new QToolButton(this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setText(moreText);
    btnMore->setPopupMode(QToolButton::MenuButtonPopup);
    btnMore->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnMore->setMinimumWidth(110);
    btnMore->setMenu(pmGrid);
    // In MenuButtonPopup mode only the arrow opens the menu; this makes a click on the text open
    // it too.
    connect(btnMore, &QToolButton::clicked, btnMore, &QToolButton::showMenu);

    ButtonArea = new QVBoxLayout;
    ButtonArea->setAlignment(Qt::AlignTop);
    ButtonArea->addWidget(btnShow);
    ButtonArea->addWidget(btnMore);
    auto* top = new QHBoxLayout;
    top->addLayout(FilterArea, 1);
    top->addLayout(ButtonArea);

    sgList = NewOlderListGrid(this, pmGrid);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sgList, 1);

    connect(btnShow, &QPushButton::clicked, this, [this] {
        // A filter date that does not read would fetch another period than the one typed.
        if (TakeDateFields(FilterArea))
            Guarded([this] { btnShowClick(); });
    });
}

void TOlderListScreen::ExportGrid_()
{
    // The result can be dropped: ExportGrid has already shown any failure. The wrapper exists
    // because an action's handler must return void.
    ExportGrid();
}

void TOlderListScreen::closeEvent(QCloseEvent* event)
{
    SaveWidths();
    TChildForm::closeEvent(event);
}

void TOlderListScreen::SaveWidths()
{
    // Needs both a list once shown and an answer still held; otherwise the stored widths are left
    // as they are.
    if (FWasShow && FResShow)
        GridFill::SaveStringWidth(sgList, FResShow.get(), QString(), FColumns, FGridKey);
}

// The returned pointer belongs to the screen and holds only until another answer replaces it, so
// callers must not keep it across a fetch. Null also means that one of the checks stopped the
// fetch.
uCMD_::TResultCMD* TOlderListScreen::FetchList(const uCMD_::TFormFields& fields, const QString& cmd,
                                               bool checkResult, const QString& script)
{
    // A screen its key may not open fetches nothing, whoever built it; its show says why. One fetched before
    // it is shown has its dictionaries first.
    if (!LoadIfGranted(this))
        return nullptr;
    // A menu's refresh reaches here past "Показать": a filter date that does not read still fetches nothing.
    if (!TakeDateFields(FilterArea))
        return nullptr;
    uCMD_::TCMD& older = SessionOlderCmd();
    SaveWidths();
    // SendCMD finishes before ShowAnswer is entered, so if it throws, the former answer and the
    // grid's rows stay as they were.
    ShowAnswer(older.SendCMD(fields, cmd, checkResult, 100, 0, script));
    return FResShow.get();
}

void TOlderListScreen::ShowHeldAnswer()
{
    if (FResShow)
        ShowAnswer(std::move(FResShow));
}

void TOlderListScreen::RefillHeldAnswer()
{
    // Read before the refill, because ShowAnswer makes the first data row current. The row is kept
    // by its place, not by a key: with a row count of 5, a remembered row 7 fails the test below
    // and row 1 stays current.
    const int row = sgList->currentRow();
    const int column = sgList->currentColumn();
    SaveWidths();
    ShowHeldAnswer();
    if (row > 0 && row < sgList->rowCount())
        sgList->setCurrentCell(row, qMax(1, column));
}

void TOlderListScreen::ShowAnswer(uCMD_::TResultCMDPtr answer)
{
    // Stored before anything is filled, since ApplyFieldShows and AnswerRowOf read FResShow.
    FResShow = std::move(answer);
    GridFill::ShowResInGrid(sgList, FResShow.get(), QString(), QString(), QString(), 0, FColumns, FGridKey);
    ApplyFieldShows();
    // Measured on the texts as shown: a column the user has not sized yet reads its caption and values whole.
    FitUnstoredWidths(sgList, FieldsOfCaptions(sgList), FGridKey);
    FWasShow = true;
    miColumns->setEnabled(true);
    // A row count of 1 is the captions alone, so no cell is chosen then. The column is 1, or 0
    // when the grid has a single column.
    if (sgList->rowCount() > 1)
        sgList->setCurrentCell(1, qMin(1, sgList->columnCount() - 1));
    // Emitted last, so that listeners find the new answer and its current row in place.
    emit listShown();
}

void TOlderListScreen::ShowFieldAs(const QString& field, TCellShow show)
{
    // A rule takes effect at the next fill. Rules run in the order added, so of two for one field
    // the later decides whatever both set.
    FFieldShows.emplace_back(field, std::move(show));
}

void TOlderListScreen::ApplyFieldShows()
{
    const uCMD_::TResultFields* table = FResShow ? FResShow->Table.get() : nullptr;
    if (!table || FFieldShows.empty())
        return;
    // The fill reuses cells: a check box of an earlier fill must not stay in a column that moved.
    for (int row = 1; row < sgList->rowCount(); ++row)
        for (int c = 1; c < sgList->columnCount(); ++c)
            if (QTableWidgetItem* cell = sgList->item(row, c); cell && cell->data(Qt::CheckStateRole).isValid())
                cell->setData(Qt::CheckStateRole, QVariant());
    for (const auto& [field, show] : FFieldShows) {
        // A field that has no column in the grid is skipped; its rule stays for later fills.
        const int column = GridFill::GridColumnOf(sgList, field);
        if (column < 0)
            continue;
        for (int row = 1; row < sgList->rowCount(); ++row) {
            QTableWidgetItem* cell = sgList->item(row, column);
            // Grid rows are not answer rows, so each one is mapped. The show gets the answer's raw
            // value, not the cell's text, and a refill therefore never formats an already
            // formatted text.
            const int answerRow = AnswerRowOf(row);
            if (cell && answerRow >= 0)
                show(*cell, table->GetFieldValue(field, answerRow));
        }
    }
}

TOlderListScreen::TCellShow AmountCellShow()
{
    return [](QTableWidgetItem& cell, const QString& value) { cell.setText(FormatAmountText(value)); };
}

TOlderListScreen::TCellShow CaptionCellShow(QHash<QString, QString> captions, QStringList blanks)
{
    return [captions = std::move(captions), blanks = std::move(blanks)](QTableWidgetItem& cell, const QString& value) {
        // Blanks win over captions, and an unknown value shows as itself: with the caption 1 =
        // "Да" and the blank 0, the values 1, 0 and 7 show as "Да", nothing and 7.
        cell.setText(blanks.contains(value) ? QString() : captions.value(value, value));
    };
}

TOlderListScreen::TCellShow CheckCellShow()
{
    return [](QTableWidgetItem& cell, const QString& value) {
        cell.setText(QString());
        // Without this flag a click cannot toggle the box, which only displays the answer. Just
        // the exact text "1" checks it; an empty value leaves it unchecked.
        cell.setFlags(cell.flags() & ~Qt::ItemIsUserCheckable);
        cell.setCheckState(value == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    };
}

int TOlderListScreen::CurrentAnswerRow() const
{
    return AnswerRowOf(sgList->currentRow());
}

int TOlderListScreen::AnswerRowOf(int row) const
{
    // The table is passed as null while no answer is held. Callers take a negative result to mean
    // that the grid row has no answer row.
    return GridFill::AnswerRowOf(sgList, row, FResShow ? FResShow->Table.get() : nullptr);
}

QString TOlderListScreen::CurrentValue(const QString& field) const
{
    const int row = CurrentAnswerRow();
    return row < 0 ? QString() : FResShow->Table->GetFieldValue(field, row);
}

QList<QStringList> TOlderListScreen::GridCells(const std::function<bool(int, int)>& going) const
{
    // Row 0 is included, so the captions become the first line, while column 0 is left out. A
    // missing cell gives an empty text, which keeps all lines equally long.
    QList<QStringList> cells;
    for (int r = 0; r < sgList->rowCount(); ++r) {
        // Asked before each row; a false answer ends the reading, and the rows gathered so far are
        // returned.
        if (going && !going(r, sgList->rowCount()))
            break;
        QStringList row;
        for (int c = 1; c < sgList->columnCount(); ++c) {
            const QTableWidgetItem* item = sgList->item(r, c);
            // A check box cell carries no text of its own, so its state is written as 1 or 0.
            if (item && item->data(Qt::CheckStateRole).isValid())
                row.append(item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
            else
                row.append(item ? item->text() : QString());
        }
        cells.append(row);
    }
    return cells;
}

bool TOlderListScreen::ExportGrid()
{
    QList<int> widths;
    // Starts at column 1 as GridCells does, so that widths[0] belongs to the first text of each
    // line.
    for (int c = 1; c < sgList->columnCount(); ++c)
        widths.append(sgList->columnWidth(c));
    TExcel excel(FSheetTitle);
    // The rows are read behind the export's own wait window.
    const QList<QStringList> cells = GridCells([&excel](int row, int rows) { return excel.Going(row, rows); });
    QString err;
    if (!excel.SaveAsExcelStringGrid(cells, widths, err)) {
        // A stopped export returns false without a box; only a real failure is shown.
        if (!excel.Stopped())
            ShowError(err);
        return false;
    }
    return true;
}

void PrintStringGrid(const QTableWidget& grid, const QString& title, QWidget* parent, const TGridPrintPaper& paper)
{
    QList<TGridPrintColumn> columns;
    for (int c = 1; c < grid.columnCount(); ++c) {
        const QTableWidgetItem* caption = grid.item(0, c);
        // The column keeps its index in the grid's model, which the preview is given whole: the
        // first entry is column 1, not 0.
        columns.append({c, caption ? caption->text() : QString(), grid.columnWidth(c), false});
    }
    std::vector<int> rows;
    // Row 0 has already given the captions, so a grid of 4 rows prints rows 1, 2 and 3.
    for (int r = 1; r < grid.rowCount(); ++r)
        rows.push_back(r);
    ShowGridPrintPreview(*grid.model(), columns, rows, title, parent, paper);
}

void TOlderListScreen::PrintGrid()
{
    PrintStringGrid(*sgList, windowTitle(), this, FPrintPaper);
}

void TOlderListScreen::OfferColumnChooser()
{
    pmGrid->addSeparator();
    // Until the first list is shown the entry appears greyed, as build leaves the action disabled.
    pmGrid->addAction(miColumns);
}

void TOlderListScreen::ColumnsClick()
{
    ShowError(QStringLiteral("Код не реализован"));
}

// ---- TOlderListDialog --------------------------------------------------------------------

TOlderListDialog::TOlderListDialog(QWidget* parent, const QString& title, const QString& gridKey)
    : QDialog(parent), FGridKey(gridKey)
{
    setWindowTitle(title);
    lblHeading = new QLabel(this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lvList = new QTreeWidget(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setRootIsDecorated(false);
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(lvList, 1);
    layout->addLayout(buttons);
}

TOlderListDialog::~TOlderListDialog() = default;

bool TOlderListDialog::FetchAnswer(const uCMD_::TFormFields& fields, const QString& cmd)
{
    // Dropped first, so that a failed fetch cannot leave the previous answer to be taken for the
    // new one.
    FResShow.reset();
    try {
        FResShow = SessionOlderCmd().SendCMD(fields, cmd, false);
    } catch (const EAbort&) {
        return false;   // the delivery's failure was shown
    }
    return FResShow != nullptr;
}

void TOlderListDialog::ShowInListView(const QString& columns, bool rowNumbers)
{
    // Call after FetchAnswer has returned true; otherwise the answer passed here is null.
    GridFill::ShowResInListView(lvList, FResShow.get(), FGridKey, QString(), rowNumbers, columns);
}
