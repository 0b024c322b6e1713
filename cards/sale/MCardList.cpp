/*
 * Shows the user's cards in a grid and keeps the last fetched answer next to it, so that grid rows
 * and answer rows can be matched. Refresh fetches the list, fills the grid, measures the columns
 * and selects the first card; selection changes then run UpdateActions, which enables the buttons
 * from the card's state fields. The click handlers find their card through CurrentRow, send a
 * command with values read from the stored answer, and then fetch again or patch the changed cell.
 * Grid row 0 holds the captions and column 0 the row numbers, hence the offsets of one throughout.
 */
#include "cards/sale/MCardList.h"

#include "cards/sale/McardOrder.h"
#include "cards/sale/SaleKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/SecretInput.h"
#include "shell/lists/ColumnFit.h"
#include "shell/lists/OlderListScreen.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// num × width / den rounded to the nearest whole number, halves to even.
int RoundedShare(int width, int num, int den)
{
    // Computed in 64 bits so that the product cannot overflow, and without floating point. With
    // num 11 and den 50, a width of 25 gives 275 / 50 = 5.5, which goes to the even 6, while a
    // width of 75 gives 16.5 and stays at 16. The remainder test expects a width that is not
    // negative.
    const qint64 scaled = qint64(width) * num;
    qint64 whole = scaled / den;
    const qint64 rest2 = (scaled % den) * 2;
    if (rest2 > den || (rest2 == den && whole % 2 != 0))
        ++whole;
    return int(whole);
}

} // namespace

TfmMCardList::TfmMCardList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMCardList"));
    setWindowTitle(QStringLiteral("Список пластиковых карт"));

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    auto action = [this](const char* name, const QString& text) {
        QAction* a = pmList->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    miRefresh = action("miRefresh", QStringLiteral("Обновить список"));
    miRename = action("miRename", QStringLiteral("Переименовать"));
    miActivate = action("miActivate", QStringLiteral("Активировать"));
    miBlock = action("miBlock", QStringLiteral("Заблокировать"));
    miPayout = action("miPayout", QStringLiteral("Заказать вывод средств"));
    // The menu's states are worked out at the moment it opens, so they need no updating when the
    // selection moves.
    connect(pmList, &QMenu::aboutToShow, this, &TfmMCardList::PrepareMenu);

    sgList = NewOlderListGrid(this, pmList);
    sgList->setMinimumSize(650, 220);

    auto button = [this](const char* name, const QString& text, const QString& hint = QString()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Switched off so that pressing Enter in the dialog does not set off a card operation by
        // way of an auto-default button.
        b->setAutoDefault(false);
        if (!hint.isEmpty())
            b->setToolTip(hint);
        return b;
    };
    btnRefresh = button("btnRefresh", QStringLiteral("Обновить список"));
    btnRename = button("btnRename", QStringLiteral("Переименовать"));
    btnActivate = button("btnActivate", QStringLiteral("Post"), QStringLiteral("Активировать"));
    btnBlock = button("btnBlock", QStringLiteral("Заблокировать"));
    btnPayout = button("btnPayout", QStringLiteral("Заказать вывод средств"));
    btnPrint = button("btnPrint", QStringLiteral("Print"), QStringLiteral("Печать списка"));
    btnOrder = button("btnOrder", QStringLiteral("Заказ новой карты"));
    btnClose = button("btnClose", QStringLiteral("Закрыть"));

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btnRefresh, btnRename, btnActivate, btnBlock, btnPayout, btnPrint})
        tools->addWidget(b);
    tools->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnOrder);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addLayout(tools);
    root->addWidget(sgList, 1);
    root->addLayout(bottom);

    // Wraps a handler so that EAbort ends the operation quietly instead of escaping into Qt's
    // event loop, which does not support exceptions passing through it. Other exceptions are not
    // caught here. A new handler that calls Refresh or sends a command should be connected through
    // this wrapper too.
    auto guarded = [this](void (TfmMCardList::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const EAbort&) {
            }
        };
    };
    connect(btnRefresh, &QPushButton::clicked, this, guarded(&TfmMCardList::Refresh));
    connect(miRefresh, &QAction::triggered, this, guarded(&TfmMCardList::Refresh));
    connect(btnRename, &QPushButton::clicked, this, guarded(&TfmMCardList::RenameClick));
    connect(miRename, &QAction::triggered, this, guarded(&TfmMCardList::RenameClick));
    connect(btnActivate, &QPushButton::clicked, this, guarded(&TfmMCardList::ActivateClick));
    connect(miActivate, &QAction::triggered, this, guarded(&TfmMCardList::ActivateClick));
    connect(btnBlock, &QPushButton::clicked, this, guarded(&TfmMCardList::BlockClick));
    connect(miBlock, &QAction::triggered, this, guarded(&TfmMCardList::BlockClick));
    connect(btnPayout, &QPushButton::clicked, this, guarded(&TfmMCardList::PayoutClick));
    connect(miPayout, &QAction::triggered, this, guarded(&TfmMCardList::PayoutClick));
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintStringGrid(*sgList, windowTitle(), this); });
    connect(btnOrder, &QPushButton::clicked, this, &TfmMCardList::OrderClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Clicking the cell that is already current does not emit currentCellChanged, so cellClicked
    // is connected as well.
    connect(sgList, &QTableWidget::currentCellChanged, this, &TfmMCardList::UpdateActions);
    connect(sgList, &QTableWidget::cellClicked, this, &TfmMCardList::UpdateActions);
    resize(760, 360);
    if (dmApi)
        dmApi->SetFormLang(this);
    // No answer has been fetched yet, so this call leaves activating, blocking and payout disabled
    // until Refresh finds a card.
    UpdateActions();
}

TfmMCardList::~TfmMCardList() = default;

QList<int> TfmMCardList::ColumnWidths(int width, int firstWidth)
{
    // Five columns get a rounded share of the width and the sixth takes what is left, less 7
    // pixels. For width 650 and firstWidth 32 the shares are 102, 143, 85, 65 and 65; together
    // with the first column that makes 492, so the last gets 650 - 492 - 7 = 151. In a very narrow
    // grid the last value can be negative, which FitColumns raises to 0.
    QList<int> widths = {RoundedShare(width, 51, 325), RoundedShare(width, 11, 50), RoundedShare(width, 17, 130),
                         RoundedShare(width, 1, 10), RoundedShare(width, 1, 10)};
    int used = firstWidth;
    for (int w : widths)
        used += w;
    widths << width - used - 7;
    return widths;
}

TfmMCardList::TActions TfmMCardList::ButtonActions(int activation, int status, int stoplist)
{
    TActions a;
    // Activation needs a card not yet activated and in status 6; the stop list plays no part in
    // it. Values (0, 6, 0) therefore allow just activation, and (1, 11, 0) allow blocking and
    // payout.
    a.activate = activation == 0 && status == 6;
    a.block = a.payout = stoplist == 0 && activation == 1 && status == 11;
    return a;
}

TfmMCardList::TActions TfmMCardList::MenuActions(int activation, int status, int stoplist)
{
    TActions a;
    a.activate = activation == 0 && status == 6;
    // Status is left out of this test on purpose of the menu's wider offer: (1, 6, 0) enables
    // blocking here, while ButtonActions refuses it.
    a.block = stoplist == 0 && activation == 1;
    a.payout = activation == 1 && status == 11 && stoplist == 0;
    return a;
}

void TfmMCardList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    // Set before the fetch, so a show event that arrives while the request is running, or after an
    // aborted one, does not start a second load.
    FShown = true;
    try {
        Refresh();
    } catch (const EAbort&) {
    }
}

void TfmMCardList::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitColumns();
}

void TfmMCardList::FitColumns()
{
    // Resize events can arrive before the first fetch has set up the grid. Seven columns are the
    // row numbers plus the six fields named in Columns, so a field added there also needs a share
    // in ColumnWidths.
    if (sgList->columnCount() < 7)
        return;
    // The row numbers stay narrow, as in every fitted list, and leave the shares their room.
    sgList->setColumnWidth(0, 32);
    // The viewport's width is used because it leaves out the frame and any vertical scroll bar.
    const QList<int> widths = ColumnWidths(sgList->viewport()->width(), sgList->columnWidth(0));
    // The shares are the least a column gets: a whole card number or state never goes cut to its share.
    for (int c = 0; c < widths.size(); ++c)
        sgList->setColumnWidth(c + 1, qMax(qMax(0, widths[c]), FContentWidths.value(c + 1)));
}

void TfmMCardList::Refresh()
{
    // Without an answer the previous list and its rows stay as they are. EAbort is left to the
    // callers, which catch it.
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_mcard"));
    if (!res)
        return;
    // The answer is kept because CurrentValue and the click handlers read fields from it that the
    // grid does not display, such as "order" and "activation".
    FAnswer = std::move(res);
    GridFill::ShowResInGrid(sgList, FAnswer.get(), QString(), QString(), QString(), 0, Columns, GridKey);
    // Measured here and not at every resize: a window dragged wider resizes it many times a second.
    FContentWidths.clear();
    for (int c = 0; c < sgList->columnCount(); ++c) {
        // Each column is fitted to its contents just to read off the width, then put back; the
        // final widths are set by FitColumns below.
        const int kept = sgList->columnWidth(c);
        sgList->resizeColumnToContents(c);
        FContentWidths.append(sgList->columnWidth(c));
        sgList->setColumnWidth(c, kept);
    }
    FitColumns();
    FHasRows = FAnswer->Table && FAnswer->Table->RowCount > 0;
    // The first card sits in grid row 1, under the captions. FHasRows is set beforehand because
    // changing the current cell can run UpdateActions at once, and that relies on it.
    if (FHasRows && sgList->rowCount() > 1)
        sgList->setCurrentCell(1, 1);
    // Needed even after the selection above: an empty list selects nothing, and a cell that was
    // already current emits no change although its card's state may be new.
    UpdateActions();
}

int TfmMCardList::CurrentRow() const
{
    if (!FHasRows || !FAnswer || !FAnswer->Table)
        return -1;
    // Grid row 3 is answer row 2. The caption row gives -1 and a grid without a current cell gives
    // -2; both are reported as -1, as is a row beyond the answer.
    const int row = sgList->currentRow() - 1;
    return row >= 0 && row < FAnswer->Table->RowCount ? row : -1;
}

QString TfmMCardList::CurrentValue(const QString& field) const
{
    const int row = CurrentRow();
    return row < 0 ? QString() : FAnswer->Table->GetFieldValue(field, row);
}

void TfmMCardList::UpdateActions()
{
    // Without a current card the defaults disable the three actions. toInt() turns empty or
    // non-numeric text into 0, so a blank "activation" counts as not activated.
    TActions a;
    if (CurrentRow() >= 0)
        a = ButtonActions(CurrentValue(QStringLiteral("activation")).toInt(),
                          CurrentValue(QStringLiteral("status")).toInt(),
                          CurrentValue(QStringLiteral("stoplist")).toInt());
    btnActivate->setEnabled(a.activate);
    btnBlock->setEnabled(a.block);
    btnPayout->setEnabled(a.payout);
}

void TfmMCardList::PrepareMenu()
{
    TActions a;
    if (CurrentRow() >= 0)
        a = MenuActions(CurrentValue(QStringLiteral("activation")).toInt(),
                        CurrentValue(QStringLiteral("status")).toInt(),
                        CurrentValue(QStringLiteral("stoplist")).toInt());
    miActivate->setEnabled(a.activate);
    miBlock->setEnabled(a.block);
    miPayout->setEnabled(a.payout);
}

void TfmMCardList::RenameClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString old = FAnswer->Table->GetFieldValue(QStringLiteral("uname_card"), row);
    QString name;
    // Cancelling the input or leaving the name unchanged ends here, without a request.
    if (!GetValueWithOld(LangMessage(QStringLiteral("new_card_name")), LangMessage(QStringLiteral("input_new_card_name")),
                         false, name, QString(), old)
        || name == old)
        return;
    const uCMD_::TResultCMDPtr res = cardsale::SendShowingResult(
        {{QStringLiteral("order_num"), FAnswer->Table->GetFieldValue(QStringLiteral("order"), row)},
         {QStringLiteral("new_name"), name}},
        QStringLiteral("rename_mcard"));
    // Stricter than the other handlers: the result code must be 0 as well, because the new name is
    // written locally and not read back from the server.
    if (!res || res->result != 0)
        return;
    // The stored answer and the visible cell are changed together, which spares a fetch and keeps
    // the selection. The next rename takes its old name from this answer.
    FAnswer->Table->SetFieldValue(QStringLiteral("uname_card"), row, name);
    // "uname_card" has index 1 in Columns and so stands in grid column 2, after the row numbers.
    const int col = Columns.split(u',').indexOf(QStringLiteral("uname_card")) + 1;
    if (QTableWidgetItem* item = sgList->item(row + 1, col))
        item->setText(name);
}

void TfmMCardList::ActivateClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    QString cvc;
    // The security code is a secret: typed hidden, and masked in the request log.
    if (!InputSecret(QStringLiteral("CVC"), LangMessage(QStringLiteral("input_cvc")), cvc, this) || cvc.isEmpty())
        return;
    if (!cardsale::SendShowingResult(
            {{QStringLiteral("order_num"), FAnswer->Table->GetFieldValue(QStringLiteral("order"), row)},
             {QStringLiteral("cvc"), cvc}},
            QStringLiteral("active_mcard")))
        return;
    // Activation changes the card's state fields, so the list is fetched again and the buttons
    // follow from the new values.
    Refresh();
}

void TfmMCardList::BlockClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (!AskYesNo(LangMessage(QStringLiteral("are_you_shure_block_card")), QString(), TMsgDlgType::mtWarning, this))
        return;
    // The card is named by its "order" value, as in renaming and activating, and the request is
    // sent after the user has confirmed.
    if (!cardsale::SendShowingResult(
            {{QStringLiteral("order_num"), FAnswer->Table->GetFieldValue(QStringLiteral("order"), row)},
             {QStringLiteral("stoplist"), QStringLiteral("1")}},
            QStringLiteral("set_mcard_blocklist_status")))
        return;
    Refresh();
}

void TfmMCardList::PayoutClick()
{
    // Payout passes on the card's "num", unlike the commands above, which use "order". Without a
    // current row the value is empty, and the check below stops before the dialog opens.
    const QString num = CurrentValue(QStringLiteral("num"));
    if (CurrentRow() < 0)
        return;
    RunDialog(QStringLiteral("TfmOutMCard"), {{QStringLiteral("cbMCard"), num}}, this);
}

void TfmMCardList::OrderClick()
{
    ShowMcardOrder(this);
}
