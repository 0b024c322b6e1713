#include "accounts/credits/CreditHistory.h"

#include "accounts/deposits/HistoryGrids.h"
#include "core/LocalData.h"
#include "core/MessageBoxes.h"
#include "core/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/DBGridEhExportAsXLS8.h"
#include "shell/DocumentFile.h"
#include "shell/GridExportSource.h"
#include "shell/ModalRunner.h"
#include "shell/OneCommandDialog.h"
#include "shell/PickListSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kScript = QStringLiteral("semtra/borrow.py");
const QString kTitle = QStringLiteral("Получение истории кредита");
const QString kCmd = QStringLiteral("getlist_borrow_history");

// The answer's table in the grid, its first row current.
bool FillGrid(const IResultCMDPtr& res, const QString& name, TMemTable& table, TGrid& grid)
{
    if (!FillHistoryGrid(res, name, table, grid))
        return false;
    if (table.RecordCount() > 0)
        table.First();
    return true;
}

} // namespace

TFmCreditHistory::TFmCreditHistory(const QString& credit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , FTransact(credit)
    , FDataSet(std::make_unique<TMemTable>())
    , FDataSetTrn(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("FmCreditHistory"));
    setWindowTitle(QStringLiteral("История кредита"));
    DBGrid = HistoryGrid(FDataSet.get(), "DBGrid", this);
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
    Splitter->addWidget(DBGrid);
    Splitter->addWidget(lower);

    btnExport = new QPushButton(QStringLiteral("Экспорт в Excel"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnPdf = new QPushButton(QStringLiteral("Получить PDF файл с полной информацией"), this);
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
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
    Splitter->setSizes({40, 60});

    connect(btnExport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExportClick(); }); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnPdfClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TFmCreditHistory::~TFmCreditHistory() = default;

bool TFmCreditHistory::LoadHistory()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), FTransact);
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(kTitle, kCmd, kScript, params, 2, 100, res, err)) {
        ShowError(err);
        return false;
    }
    const bool history = FillGrid(res, QStringLiteral("history"), *FDataSet, *DBGrid);
    const bool transacts = FillGrid(res, QStringLiteral("transacts"), *FDataSetTrn, *DBGridTrn);
    return history || transacts;
}

void TFmCreditHistory::btnExportClick()
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить как"), QString(),
                                                     QStringLiteral("Таблицы Excel (*.xls *.xlsx)"), true, this);
    if (chosen.isEmpty())
        return;
    QString err;
    if (!SaveGridAsXlsOrXlsx(TGridExportSource(*DBGrid), chosen, true, err))
        ShowError(err);
}

void TFmCreditHistory::btnPdfClick()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), FTransact);
    params->SetItems(QStringLiteral("format"), QStringLiteral("1"));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(kTitle, kCmd, kScript, params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    TDocumentSave save;
    SaveDocumentAsPdf(
        save,
        [&res](QString& base64, QString& reason) {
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

bool LoadCreditHistory(const QString& Credit, QWidget* parent)
{
    TFmCreditHistory dialog(Credit, parent);
    if (!dialog.LoadHistory())
        return false;
    ExecModal(dialog);
    return false;
}
