/*
 * Fetches the re-postings of one payment and shows them in a read-only grid. LoadRePayHistory
 * creates the window, GetHistTransact copies the server's table into the window's own in-memory
 * table, and the modal window opens only if that succeeded. The grid is bound to that table in the
 * constructor, so filling the table is what supplies its rows.
 */
#include "operations/actions/RepayHistory.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/PickListSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TfmRepayHistory::TfmRepayHistory(const QString& transact, QWidget* parent)
    : QDialog(parent)
    , FTransact(transact)
    , FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmRepayHistory"));
    setWindowTitle(QStringLiteral("История перепроводок транзакции"));
    auto* caption = new QLabel(QStringLiteral("Транзакция:"), this);
    caption->setObjectName(QStringLiteral("lblTransactCap"));
    lblTransact = new QLabel(this);
    lblTransact->setObjectName(QStringLiteral("lblTransact"));
    lblTransact->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = lblTransact->font();
    bold.setBold(true);
    lblTransact->setFont(bold);
    DBGrid = new TGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetTable(FDataSet.get());
    DBGrid->SetFilterRowVisible(true);
    DBGrid->View()->setAlternatingRowColors(true);
    DBGrid->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(lblTransact);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid, 1);
    resize(860, 420);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Defined here and not in the header, where TMemTable is only forward declared: destroying the
// unique_ptr needs the complete type.
TfmRepayHistory::~TfmRepayHistory() = default;

bool TfmRepayHistory::GetHistTransact()
{
    lblTransact->setText(FTransact);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_num"), FTransact);
    IResultCMDPtr res;
    IDataSetPtr table;
    QString err;
    // Each step runs only if the one before it succeeded, and all three report through the same
    // `err`. GridKey doubles as the command name here and as the key for the column settings
    // below.
    const bool ok = picklists::Send(QStringLiteral("Получение истории перепроводок платежа"), GridKey,
                                    QStringLiteral("semtra/statistics.py"), params, 1, 0, res, err)
                    && (table = picklists::AnswerTable(res, QString(), err)) && CopyTo(table, *FDataSet, nullptr, err);
    if (!ok) {
        ShowError(err);
        return false;
    }
    // Fitting comes before the widths kept under GridKey are applied; in the reverse order it
    // would overwrite them.
    DBGrid->FitColumnsToContents();
    TFace::LoadStringWidth(*DBGrid, GridKey, table);
    TFace::SetColumnsNames(*DBGrid, GridKey, table);
    // Puts the table's cursor on the first row after the copy, so the window opens at the top of
    // the history.
    FDataSet->First();
    return true;
}

bool LoadRePayHistory(const QString& FTransact, QWidget* parent)
{
    TfmRepayHistory window(FTransact, parent);
    if (!window.GetHistTransact())
        return false;
    return ExecModal(window) == QDialog::Accepted;
}
