/*
 * Lists service providers in a grid and lets the user register, edit, export and print them. The
 * first show of the form loads the list through btnShowClick, which keeps the answer in FAnswer
 * and fills the grid from it. Grid row 0 holds the titles, so grid row r belongs to table row r -
 * 1, and CurrentCodes depends on that offset. Column widths are stored before a reload and on
 * closing, while FAnswer still matches what the grid shows.
 */
#include "services/gateways/MnProviderList.h"

#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "services/gateways/RegProvider.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/export/Excel.h"
#include "shell/export/GridPrintPreview.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TfmMnProviderList::TfmMnProviderList(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    setObjectName(QStringLiteral("fmMnProviderList"));
    setWindowTitle(QStringLiteral("Поставщики услуг"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnShow = button("btnShow", QStringLiteral("Показать"));
    btnRegister = button("btnRegister", QStringLiteral("Регистрация"));
    btnEdit = button("btnEdit", QStringLiteral("Редактировать"));
    btnDelete = button("btnDelete", QStringLiteral("Удалить"));

    sgProviders = new QTableWidget(this);
    sgProviders->setObjectName(QStringLiteral("sgProviders"));
    // Both built-in headers are hidden because the titles are ordinary cells in row 0.
    sgProviders->horizontalHeader()->hide();
    sgProviders->verticalHeader()->hide();
    sgProviders->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgProviders->setSelectionMode(QAbstractItemView::SingleSelection);
    sgProviders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgProviders->setContextMenuPolicy(Qt::CustomContextMenu);
    TFace::InstallDrawCell(*sgProviders);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    QAction* miRefresh = pmGrid->addAction(QStringLiteral("Обновить"));
    QAction* miRegister = pmGrid->addAction(QStringLiteral("Регистрация нового поставщика"));
    QAction* miEdit = pmGrid->addAction(QStringLiteral("Редактировать"));
    // Marked as the default action to match the double click, which also edits.
    pmGrid->setDefaultAction(miEdit);
    QAction* miDelete = pmGrid->addAction(QStringLiteral("Удалить"));
    pmGrid->addSeparator();
    QAction* miExport = pmGrid->addAction(QStringLiteral("Экспортировать в Excel"));
    QAction* miPrint = pmGrid->addAction(QStringLiteral("Печать"));

    // Wraps a handler in a lambda without parameters. Qt lets a slot take fewer arguments than the
    // signal sends, so the same wrapper fits clicked, triggered and cellDoubleClicked. Handlers
    // connected this way run inside GuardedAction.
    auto guarded = [this](void (TfmMnProviderList::*handler)()) {
        return [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); };
    };
    connect(btnShow, &QPushButton::clicked, this, guarded(&TfmMnProviderList::btnShowClick));
    connect(miRefresh, &QAction::triggered, this, guarded(&TfmMnProviderList::btnShowClick));
    connect(btnRegister, &QPushButton::clicked, this, guarded(&TfmMnProviderList::btnRegisterClick));
    connect(miRegister, &QAction::triggered, this, guarded(&TfmMnProviderList::btnRegisterClick));
    connect(btnEdit, &QPushButton::clicked, this, guarded(&TfmMnProviderList::btnEditClick));
    connect(miEdit, &QAction::triggered, this, guarded(&TfmMnProviderList::btnEditClick));
    connect(sgProviders, &QTableWidget::cellDoubleClicked, this, guarded(&TfmMnProviderList::btnEditClick));
    connect(btnDelete, &QPushButton::clicked, this, guarded(&TfmMnProviderList::btnDeleteClick));
    connect(miDelete, &QAction::triggered, this, guarded(&TfmMnProviderList::btnDeleteClick));
    connect(miExport, &QAction::triggered, this, guarded(&TfmMnProviderList::miExportClick));
    connect(miPrint, &QAction::triggered, this, guarded(&TfmMnProviderList::miPrintClick));
    connect(sgProviders, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The pop-up acts on the row under the mouse.
        const int row = sgProviders->rowAt(pos.y());
        // Row 0 is the title row and -1 means the click was below the last row; in both cases the
        // current row stays as it was. The qMax keeps the current cell out of column 0 and covers
        // -1, the value when no cell is current.
        if (row > 0)
            sgProviders->setCurrentCell(row, qMax(1, sgProviders->currentColumn()));
        // A table reports this position relative to its viewport, so the viewport has to do the
        // conversion to screen coordinates.
        pmGrid->popup(sgProviders->viewport()->mapToGlobal(pos));
    });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnShow, btnRegister, btnEdit, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(sgProviders, 1);
    // Comes last, when the buttons, grid and menu already exist as children of the form.
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmMnProviderList::~TfmMnProviderList() = default;

// Loads the list once. Spontaneous show events come from the window system, for instance when a
// minimised window is restored, and must not trigger a new request. FShown is set before loading,
// so a failed first load is not repeated on the next show; the user can still press the button.
void TfmMnProviderList::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    if (event->spontaneous() || FShown)
        return;
    FShown = true;
    GuardedAction([this] { btnShowClick(); });
}

void TfmMnProviderList::closeEvent(QCloseEvent* event)
{
    saveWidths();
    TChildForm::closeEvent(event);
}

// Without an answer nothing has been loaded yet, so there are no widths worth storing.
void TfmMnProviderList::saveWidths()
{
    if (FAnswer)
        GridFill::SaveStringWidth(sgProviders, FAnswer.get(), QString(), QString(), GridKeyName);
}

void TfmMnProviderList::btnShowClick()
{
    // Must come before FAnswer is replaced and the grid refilled, or the widths the user has just
    // set would be lost.
    saveWidths();
    // Reported by exception; the button, the menu and the first show all reach this method through
    // GuardedAction.
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    // Received in a local variable first: if the command throws, FAnswer and the grid still hold
    // the previous list and agree with each other.
    uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD({}, QStringLiteral("getlist_partner_provider"));
    FAnswer = std::move(answer);
    GridFill::ShowResInGrid(sgProviders, FAnswer.get(), QString(), QString(), QString(), 0, QString(), GridKeyName);
    // More than one row means at least one provider below the titles. Selecting it lets editing
    // work at once.
    if (sgProviders->rowCount() > 1)
        sgProviders->setCurrentCell(1, 1);
}

// Returns an empty string before the first load, with no current row (-1) and on the title row
// (0). Otherwise it subtracts the title row: grid row 3 reads table row 2.
QString TfmMnProviderList::CurrentCodes() const
{
    const int row = sgProviders->currentRow();
    if (!FAnswer || !FAnswer->Table || row < 1)
        return QString();
    return FAnswer->Table->GetFieldValue(QStringLiteral("codes"), row - 1);
}

// Reloads whatever RegProvider returns, so the list is also fetched again after a cancelled
// registration.
void TfmMnProviderList::btnRegisterClick()
{
    RegProvider(true, QString(), this);
    btnShowClick();
}

// Does nothing when no provider is current, which also covers a double click on the title row.
// Unlike registration, it reloads only when RegProvider returns true.
void TfmMnProviderList::btnEditClick()
{
    const QString codes = CurrentCodes();
    if (codes.isEmpty())
        return;
    if (RegProvider(false, codes, this))
        btnShowClick();
}

void TfmMnProviderList::btnDeleteClick()
{
    // Deleting a provider is not offered by the server.
    ShowInfo(dmApi ? dmApi->LangMsg.GetMessage(QStringLiteral("del_provider_not_realized"))
                   : QStringLiteral("del_provider_not_realized"));
}

// Copies the grid as displayed, leaving out column 0. Widths and cells both start at column 1, so
// entry 0 of each describes the same column.
void TfmMnProviderList::miExportClick()
{
    QList<QStringList> cells;
    QList<int> widths;
    for (int c = 1; c < sgProviders->columnCount(); ++c)
        widths.append(sgProviders->columnWidth(c));
    // Starts at row 0, so the titles become the first exported row.
    for (int r = 0; r < sgProviders->rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < sgProviders->columnCount(); ++c) {
            const QTableWidgetItem* item = sgProviders->item(r, c);
            // A cell without an item still adds an empty text; skipping it would shift the rest of
            // the row to the left.
            row.append(item ? item->text() : QString());
        }
        cells.append(row);
    }
    TExcel excel(dmApi ? dmApi->LangMsg.GetMessage(QStringLiteral("providers")) : QStringLiteral("providers"));
    QString err;
    // Stopped is asked after the export has failed, so that a stopped export ends without an error
    // box.
    if (!excel.SaveAsExcelStringGrid(cells, widths, err) && !excel.Stopped())
        ShowError(err);
}

void TfmMnProviderList::miPrintClick()
{
    QList<TGridPrintColumn> columns;
    for (int c = 1; c < sgProviders->columnCount(); ++c) {
        const QTableWidgetItem* title = sgProviders->item(0, c);
        // Carries the real grid column number, since the preview reads from the grid's model and
        // not from a copy as the export does. The title is taken from row 0.
        columns.append({c, title ? title->text() : QString(), sgProviders->columnWidth(c), false});
    }
    std::vector<int> rows;
    // Starts at 1 because the titles are already passed with the columns; row 0 would print them
    // again as data.
    for (int r = 1; r < sgProviders->rowCount(); ++r)
        rows.push_back(r);
    ShowGridPrintPreview(*sgProviders->model(), columns, rows, windowTitle(), this);
}
