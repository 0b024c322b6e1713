#include "accounts/deposits/DepositHistory.h"

#include "accounts/deposits/HistoryGrids.h"
#include "core/LocalData.h"
#include "core/MessageBoxes.h"
#include "core/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/DBGridEhExportAsXLS8.h"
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

TFmDepositHistory::TFmDepositHistory(const QString& deposit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , FDeposit(deposit)
    , FDataSet(std::make_unique<TMemTable>())
    , FDataSetTrn(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("FmDepositHistory"));
    setWindowTitle(QStringLiteral("История вклада"));
    DBGridHistory = HistoryGrid(FDataSet.get(), "DBGridHistory", this);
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
    Splitter->addWidget(DBGridHistory);
    Splitter->addWidget(lower);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);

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
    Splitter->setSizes({1, 1});

    connect(btnExport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExportClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TFmDepositHistory::~TFmDepositHistory() = default;

bool TFmDepositHistory::LoadHistory()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), FDeposit);
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Просмотр истории вклада"), QStringLiteral("getlist_deposit_history"),
                         QStringLiteral("semtra/velmora.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return false;
    }
    // A history that cannot be shown is reported and the transactions are still loaded.
    if (FillHistoryGrid(res, QStringLiteral("history"), *FDataSet, *DBGridHistory) && FDataSet->RecordCount() > 0)
        FDataSet->First();
    return FillHistoryGrid(res, QStringLiteral("transacts"), *FDataSetTrn, *DBGridTrn);
}

void TFmDepositHistory::btnExportClick()
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить как"), QString(),
                                                     QStringLiteral("Таблицы Excel (*.xls)"), true, this);
    if (chosen.isEmpty())
        return;
    QString err;
    if (!SaveGridAsXlsOrXlsx(TGridExportSource(*DBGridHistory), chosen, true, err))
        ShowError(err);
}

bool LoadDepositsHistory(const QString& Deposit, QWidget* parent)
{
    TFmDepositHistory dialog(Deposit, parent);
    if (!dialog.LoadHistory())
        return false;
    ExecModal(dialog);
    return false;
}
