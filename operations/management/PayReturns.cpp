/*
 * Dialog that loads the pending payment returns of a chosen gateway and can send a command pairing
 * one of them with a returned operation. Execute has Prepare load the gateways before the window
 * runs modally; Prepare keeps that answer in FResHows, and btnLoadClick uses the combo index to
 * find the gateway's return account in it. The received returns go through fillReturns into
 * lvReturns, while the state of btnReturn follows the selection in both lists.
 */
#include "operations/management/PayReturns.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

const QString kAdmin = QStringLiteral("semtra/admin.py");

// Reads a cell by field name. A missing table or column gives an empty text instead of an error,
// so an answer lacking a field still displays; the row itself must be within the table.
QString ReturnCellText(const IDataSetPtr& table, int row, const QString& field)
{
    const int c = table ? table->GetHeader()->IndexOf(field) : -1;
    return c < 0 ? QString() : table->GetItem(row, c).toString();
}

QTableWidget* MakeList(const QStringList& captions, QWidget* parent)
{
    auto* list = new QTableWidget(0, int(captions.size()), parent);
    list->setHorizontalHeaderLabels(captions);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    // Each column at least as wide as its caption before anything is loaded.
    for (int c = 0; c < list->columnCount(); ++c)
        list->setColumnWidth(c, std::max(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c)));
    return list;
}

} // namespace

TfmPayReturns::TfmPayReturns(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPayReturns"));
    setWindowTitle(QStringLiteral("Возвраты..."));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* lblGateways = new QLabel(QStringLiteral("Шлюз:"), this);
    lblGateways->setObjectName(QStringLiteral("lblGateways"));
    cbGateways = new QComboBox(this);
    cbGateways->setObjectName(QStringLiteral("cbGateways"));
    btnLoad = new QPushButton(QStringLiteral("Загрузить список возвратов"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    top->addWidget(lblGateways);
    top->addWidget(cbGateways, 1);
    top->addWidget(btnLoad);
    root->addLayout(top);

    auto* lblReturns = new QLabel(QStringLiteral("Список полученных возвратов:"), this);
    lblReturns->setObjectName(QStringLiteral("lblReturns"));
    root->addWidget(lblReturns);
    // The column order is shared with the field array in fillReturns, and column 0 is read as the
    // return's transaction by btnReturnClick; change them together.
    lvReturns = MakeList({QStringLiteral("Транзакция возврата"), QStringLiteral("Дата возврата"), QStringLiteral("Сумма"),
                          QStringLiteral("Назначение платежа"), QStringLiteral("Параметр")},
                         this);
    lvReturns->setObjectName(QStringLiteral("lvReturns"));
    root->addWidget(lvReturns, 1);

    gbReturned = new QGroupBox(QStringLiteral(" Возвращенные операции "), this);
    gbReturned->setObjectName(QStringLiteral("gbReturned"));
    auto* returned = new QVBoxLayout(gbReturned);
    // btnReturnClick takes the operation's transaction from column 1, after the row number, so the
    // order of these captions matters.
    lvReturned = MakeList({QStringLiteral("п/п"), QStringLiteral("Транзакция"), QStringLiteral("Дата"),
                           QStringLiteral("Сумма"), QStringLiteral("Клиент")},
                          gbReturned);
    lvReturned->setObjectName(QStringLiteral("lvReturned"));
    returned->addWidget(lvReturned);
    // Nothing fills this list, so "Вернуть" cannot be used: the screen says so rather than leave it to a guess.
    lblNoReturned = new QLabel(QStringLiteral("Возвращенные операции сюда не загружаются: вернуть из этого окна "
                                              "нельзя (код не реализован)."),
                               gbReturned);
    lblNoReturned->setObjectName(QStringLiteral("lblNoReturned"));
    lblNoReturned->setWordWrap(true);
    returned->addWidget(lblNoReturned);
    btnReturn = new QPushButton(QStringLiteral("Вернуть"), gbReturned);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    btnReturn->setEnabled(false);
    auto* returnRow = new QHBoxLayout;
    returnRow->addStretch(1);
    returnRow->addWidget(btnReturn);
    returned->addLayout(returnRow);
    root->addWidget(gbReturned, 1);
    resize(820, 520);

    connect(btnLoad, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnLoadClick(); }); });
    connect(btnReturn, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnReturnClick(); }); });
    // Both lists lead to the same check because the button needs a row in each of them.
    connect(lvReturned, &QTableWidget::itemSelectionChanged, this, [this] { updateReturnButton(); });
    connect(lvReturns, &QTableWidget::itemSelectionChanged, this, [this] { updateReturnButton(); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmPayReturns::~TfmPayReturns() = default;

// Loads the active gateways and fills the combo. False means either that the request failed, with
// the error shown, or that there are no gateways, which is silent.
bool TfmPayReturns::Prepare()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("active"), QStringLiteral("1"));
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The table is taken only if the command succeeded, and whichever step fails leaves its text
    // in err for the one message below.
    if (!picklists::Send(QStringLiteral("Получение списка шлюзов"), QStringLiteral("adm_getlist_how"), kAdmin, params, 1,
                         0, res, err)
        || !res->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return false;
    }
    if (table->GetRowCount() == 0)
        return false;
    // Kept because btnLoadClick looks the gateway up again by its combo index. That works only
    // while the combo has one item per row in the same order, so do not sort or filter the items.
    FResHows = res;
    // Clearing and filling the combo moves its current index; the blocker keeps those signals from
    // going out while the list is half built.
    const QSignalBlocker blocker(cbGateways);
    cbGateways->clear();
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString num = ReturnCellText(table, row, QStringLiteral("num"));
        // Gateway 3 named "Банк" with the return account 555 is shown as "3 - Банк (555)", and its
        // item value is "3".
        ComboAddItem(cbGateways,
                     num + QStringLiteral(" - ") + ReturnCellText(table, row, QStringLiteral("name")) + QStringLiteral(" (")
                         + ReturnCellText(table, row, QStringLiteral("zenk_return")) + u')',
                     num);
    }
    // Qt selects the first item added to an empty combo. Going back to -1 makes the user choose a
    // gateway, and btnLoadClick refuses to load until then.
    cbGateways->setCurrentIndex(-1);
    return true;
}

bool TfmPayReturns::Execute()
{
    // Without gateways there is nothing to return: the dialog does not open.
    LoadAfterRightCheck(this, [this] { return Prepare(); });
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmPayReturns::clearReturned()
{
    // Dropping the rows also removes the selection the button depends on, so its state is worked
    // out again straight after.
    lvReturned->setRowCount(0);
    updateReturnButton();
}

void TfmPayReturns::updateReturnButton()
{
    // Nothing fills the returned operations yet, so the button stays off until a row of that list is chosen.
    btnReturn->setEnabled(lvReturned->rowCount() > 0 && lvReturned->currentRow() >= 0
                          && !lvReturned->selectedItems().isEmpty() && lvReturns->currentRow() >= 0);
}

// Replaces the contents of the list of received returns; a null table simply leaves it empty.
void TfmPayReturns::fillReturns(const IDataSetPtr& table)
{
    lvReturns->setRowCount(0);
    if (!table)
        return;
    // Listed in the order of the captions given to lvReturns. The numbers 1 and 2 tested below are
    // positions in this array: the date and the amount, which are formatted before display.
    static const char* const fields[] = {"transact", "date_in", "sum", "purpose", "param"};
    const QColor green(0, 128, 0);
    // The rows must exist before setItem is called, since QTableWidget does not add rows for items
    // placed outside its range.
    lvReturns->setRowCount(table->GetRowCount());
    for (int row = 0; row < table->GetRowCount(); ++row) {
        // Rows counted from 1: odd ones the darker green.
        const QColor back = row % 2 == 0 ? QColor(220, 255, 220) : QColor(236, 255, 236);
        for (int c = 0; c < 5; ++c) {
            QString text = ReturnCellText(table, row, QLatin1String(fields[c]));
            if (c == 1)
                text = FormatDateText(text);
            else if (c == 2)
                text = FormatAmountText(text);
            auto* item = new QTableWidgetItem(text);
            item->setForeground(green);
            item->setBackground(back);
            // The table widget takes ownership of the item, so it is not deleted here; the next
            // setRowCount(0) frees it.
            lvReturns->setItem(row, c, item);
        }
    }
    lvReturns->resizeColumnsToContents();
}

// Checks the gateway, asks the server for its pending returns and shows them. If a check or the
// request fails, the received returns already on screen stay, because they are replaced only in
// the last step.
void TfmPayReturns::btnLoadClick()
{
    clearReturned();
    if (cbGateways->count() == 0) {
        ShowError(QStringLiteral("Не удалось загрузить список шлюзов"));
        return;
    }
    const int index = cbGateways->currentIndex();
    if (index < 0) {
        ShowError(QStringLiteral("Не выбран шлюз."));
        return;
    }
    IDataSetPtr hows;
    QString err;
    // The index comes from the combo but is used on the stored answer, so it is checked against
    // that table's rows before any cell is read. An empty err means no table error was given,
    // hence the general text.
    if (!FResHows || !FResHows->GetTableByIndex(0, hows, err) || index >= hows->GetRowCount()) {
        ShowError(err.isEmpty() ? QStringLiteral("Не удалось загрузить список шлюзов") : err);
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    // The returns are requested by the gateway's return account, not by the number stored as the
    // combo item's value, which is why the stored answer is needed.
    params->SetItems(QStringLiteral("zenk"), ReturnCellText(hows, index, QStringLiteral("zenk_return")));
    IResultCMDPtr res;
    if (!picklists::Send(QStringLiteral("Загрузка списка возвратов"),
                         QStringLiteral("getlist_finoperation_cancel_pending_payments"),
                         QStringLiteral("semtra/statistics.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    FResReturns = res;
    IDataSetPtr table;
    // An answer without a table is treated as having no returns: the pointer is cleared and the
    // list emptied, with no error shown.
    if (!res->GetTableByIndex(0, table, err))
        table.reset();
    fillReturns(table);
}

// Sends the two transaction numbers taken from the current rows. Without a current row in both
// lists, or with a missing cell, it returns without a message.
void TfmPayReturns::btnReturnClick()
{
    const int returned = lvReturned->currentRow();
    const int received = lvReturns->currentRow();
    if (returned < 0 || received < 0 || !lvReturned->item(returned, 1) || !lvReturns->item(received, 0))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact"), lvReturned->item(returned, 1)->text());
    params->SetItems(QStringLiteral("transact_return"), lvReturns->item(received, 0)->text());
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Возврат средств"), QStringLiteral("return_transact_manual"),
                         QStringLiteral("semtra/fin.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    clearReturned();
    // Loads the list again for the gateway still selected, so that it reflects the server's state
    // after the command. A failed command returns earlier and leaves both lists alone.
    btnLoadClick();
}
