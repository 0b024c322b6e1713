/*
 * Shows a history and its transactions in two grids, one above the other, both filled from a
 * single server answer. A THistoryWindowSetup supplies the names, the command and the reading
 * rules, so one class serves several windows. ShowHistoryWindow loads first and opens the window
 * only if LoadHistory succeeds. Fetch builds the request both for the tables and for the PDF
 * document, and it reports its own errors, so its callers just return on false.
 */
#include "accounts/deposits/HistoryWindow.h"

#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DocumentFile.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/export/GridExportSource.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The grid belongs to its Qt parent, while the table stays with the caller, here in the window's
// unique_ptr members.
TGrid* HistoryGrid(TMemTable* table, const char* name, QWidget* parent)
{
    auto* grid = new TGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->SetTable(table);
    grid->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->View()->setAlternatingRowColors(true);
    grid->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return grid;
}

// The answer's table in the grid with the answer's captions, its first row current; false after the error box.
bool FillHistoryGrid(const IResultCMDPtr& res, const QString& name, TMemTable& table, TGrid& grid)
{
    IDataSetPtr t;
    QString err;
    // The copy is tried only when the named table was found, so `err` explains whichever of the
    // two steps failed.
    if (!listload::NamedTable(res, name, t, err) || !CopyTo(t, table, nullptr, err)) {
        ShowError(err);
        return false;
    }
    TFace::SetColumnsNames(grid, QString(), t);
    if (table.RecordCount() > 0)
        table.First();
    return true;
}

} // namespace

// The body reads FSetup and not `setup`, because `setup` has already been moved from by then. Both
// tables are created in the initializer list, so they exist when the grids are bound to them.
THistoryWindow::THistoryWindow(THistoryWindowSetup setup, const QString& key, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , FDataSet(std::make_unique<TMemTable>())
    , FDataSetTrn(std::make_unique<TMemTable>())
    , FSetup(std::move(setup))
    , FKey(key)
{
    setObjectName(QLatin1String(FSetup.ObjectName));
    setWindowTitle(FSetup.Title);
    HistoryGridView = HistoryGrid(FDataSet.get(), FSetup.HistoryGridName, this);
    DBGridTrn = HistoryGrid(FDataSetTrn.get(), "DBGridTrn", this);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("  Транзакции:"), lower);
    caption->setObjectName(QStringLiteral("lblTransacts"));
    lowerLayout->addWidget(caption);
    lowerLayout->addWidget(DBGridTrn, 1);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(HistoryGridView);
    Splitter->addWidget(lower);
    // Equal stretch factors share later changes of height between the two panes; the starting
    // heights come from SplitterSizes, set after the resize below.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);

    btnExport = new QPushButton(QStringLiteral("Экспорт в Excel"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnPdf = new QPushButton(QStringLiteral("Получить PDF файл с полной информацией"), this);
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter
    // could start an export or a PDF request.
    for (QPushButton* b : {btnExport, btnPdf})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnExport);
    buttons->addWidget(btnPdf);
    buttons->addStretch(1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(buttons);
    root->addWidget(Splitter, 1);
    resize(900, 560);
    Splitter->setSizes(FSetup.SplitterSizes);

    connect(btnExport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExportClick(); }); });
    if (FSetup.PdfDocument)
        connect(btnPdf, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnPdfClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Defined here because the header only forward-declares TMemTable, and unique_ptr needs the
// complete type to delete it.
THistoryWindow::~THistoryWindow() = default;

// Sends the key under the parameter name the setup gives; "format" is added only for the PDF, and
// the command is otherwise the same. `res` is to be used only after true.
bool THistoryWindow::Fetch(bool pdf, IResultCMDPtr& res)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(FSetup.KeyParam, FKey);
    if (pdf)
        params->SetItems(QStringLiteral("format"), QStringLiteral("1"));
    QString err;
    if (!picklists::Send(FSetup.CommandTitle, FSetup.Command, FSetup.Script, params, FSetup.Tries, FSetup.Interval, res,
                         err)) {
        ShowError(err);
        return false;
    }
    return true;
}

bool THistoryWindow::LoadHistory()
{
    IResultCMDPtr res;
    if (!Fetch(false, res))
        return false;
    // A history that cannot be shown is reported and the transactions are still loaded.
    const bool history = FillHistoryGrid(res, QStringLiteral("history"), *FDataSet, *HistoryGridView);
    // Both fills run before the result is worked out, so a failure of one never skips the other.
    // With the history shown and the transactions failed, the result is EitherTableShows; with
    // both failed it is false.
    const bool transacts = FillHistoryGrid(res, QStringLiteral("transacts"), *FDataSetTrn, *DBGridTrn);
    return transacts || (FSetup.EitherTableShows && history);
}

void THistoryWindow::btnExportClick()
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить как"), QString(), FSetup.ExportFilter,
                                                     true, this);
    if (chosen.isEmpty())
        return;
    QString err;
    bool stopped = false;
    // `stopped` separates an export that was broken off from one that failed: only the second gets
    // an error box. It is tested after the call, which is what sets it.
    if (!SaveGridAsXls(TGridExportSource(*HistoryGridView), chosen, true, err, nullptr, &stopped) && !stopped)
        ShowError(err);
}

void THistoryWindow::btnPdfClick()
{
    IResultCMDPtr res;
    if (!Fetch(true, res))
        return;
    TDocumentSave save;
    // The callback hands over the "pdf" value from row 0 of the answer. It captures `res` by
    // reference, so it can be used only until this method returns.
    SaveDocumentAsPdf(
        save,
        [&res](QString& base64, QString& reason) {
            // An exception while the value is read becomes the reason text and a false result, so
            // it does not pass through SaveDocumentAsPdf.
            try {
                base64 = res->GetTableValue(QStringLiteral("pdf"), 0);
            } catch (const std::exception& e) {
                reason = QString::fromUtf8(e.what());
                return false;
            }
            return true;
        },
        this);
}

bool ShowHistoryWindow(THistoryWindow& window)
{
    if (!window.LoadHistory())
        return false;
    ExecModal(window);
    return false;
}
