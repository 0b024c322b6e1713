/*
 * Lists the pending card operations that match a set of filters and lets the operator refuse the
 * current one, complete it, or complete it with another amount. The build step lays out filters
 * and menu, then hands LoadAfterRightCheck two steps: filling the point list and the first
 * refresh. BuildRequest turns the filters into parameters, with "-1" for each one left unset. The
 * menu decisions meet in SendDecision, which sends the transact of the current row and reloads the
 * list after a success.
 */
#include "cards/stock/CardOperationList.h"

#include "cards/stock/CardModel.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/lists/CellFillDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace cards;

namespace {

// Stands for an unset filter in the request and is also the data of the first point item, so
// choosing all points sends the same value.
const QString kNone = QStringLiteral("-1");

// A field of blanks only goes as "-1", any other as typed (a leading blank included).
QString FieldParam(const QLineEdit* edit)
{
    return edit->text().trimmed().isEmpty() ? kNone : edit->text();
}

} // namespace

TfmCardOperationList::TfmCardOperationList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmCardOperationList::TfmCardOperationList(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmCardOperationList::build()
{
    setObjectName(QStringLiteral("fmCardOperationList"));
    setWindowTitle(QStringLiteral("Операции по картам"));
    SetGridKey(GridKeyName);
    // The same column is what SendDecision sends to name the operation.
    SetRowKeyField(QStringLiteral("transact"));
    FDelegate = TCellFillDelegate::WithoutHover(Grid()->View());
    Grid()->View()->setItemDelegate(FDelegate);

    QGridLayout* grid = FilterGrid();
    // Puts a label in the given column and its field in the next one. An amount field is made
    // beforehand and passed in, in which case the name is not used; without one a plain line edit
    // is created. The field is already watched here, so it must not be added to the later
    // WatchFilter loop.
    const auto field = [&](const char* label, const QString& caption, const char* name, int row, int col,
                           QLineEdit* e = nullptr) {
        grid->addWidget(FilterControl<QLabel>(label, caption), row, col);
        if (!e)
            e = FilterControl<QLineEdit>(name);
        SetWildcardHint(e);
        grid->addWidget(e, row, col + 1);
        WatchFilter(e);
        return e;
    };
    edtOwnerId = FilterControl<TAmountField>("edtOwnerId", QStringLiteral("ID владельца"), TAmountField::TKind::Code);
    // Optional lets the empty field pass Take, and BuildRequest then sends "-1" for it.
    edtOwnerId->SetOptional(true);
    edtOwnerId->SetWildcards(true);
    field("lblOwnerId", QStringLiteral("ID владельца:"), "edtOwnerId", 0, 0, edtOwnerId);
    btnSearchUser = FilterControl<QToolButton>("btnSearchUser");
    btnSearchUser->setText(QStringLiteral("..."));
    btnSearchUser->setToolTip(QStringLiteral("Поиск пользователя"));
    grid->addWidget(btnSearchUser, 0, 2);
    edtTransact = FilterControl<TAmountField>("edtTransact", QStringLiteral("Транзакция"), TAmountField::TKind::Code);
    edtTransact->SetOptional(true);
    edtTransact->SetWildcards(true);
    field("lblTransact", QStringLiteral("Транзакция:"), "edtTransact", 1, 0, edtTransact);
    edtCardNumber = field("lblCardNumber", QStringLiteral("Номер карты:"), "edtCardNumber", 0, 3);
    // Laid out by hand because the helper would add the wildcard hint, and this field is not set
    // to accept wildcards.
    grid->addWidget(FilterControl<QLabel>("lblSum", QStringLiteral("Сумма:")), 1, 3);
    edtSum = FilterControl<TAmountField>("edtSum", QStringLiteral("Сумма"));
    edtSum->SetOptional(true);
    grid->addWidget(edtSum, 1, 4);
    WatchFilter(edtSum);
    grid->addWidget(FilterControl<QLabel>("lblNumPoint", QStringLiteral("Номер точки")), 0, 5);
    cbNumPoint = FilterControl<QComboBox>("cbNumPoint");
    cbNumPoint->setMinimumWidth(200);
    grid->addWidget(cbNumPoint, 0, 6, 1, 3);
    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("Период"));
    grid->addWidget(chkPeriod, 1, 5);
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 1, 6);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"));
    grid->addWidget(dtpBegin, 1, 7);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 1, 8);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"));
    grid->addWidget(dtpEnd, 1, 9);
    // Disabled to match the unchecked box, since the handler below runs only when the box changes.
    // No time of day is set because the request takes only the dates.
    for (TDateField* e : {dtpBegin, dtpEnd}) {
        e->setDate(QDate::currentDate());
        e->setCalendarPopup(true);
        e->setEnabled(false);
    }
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });
    // Column 10 holds no control, so it takes the spare width and the filters stay together on the
    // left.
    grid->setColumnStretch(10, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{cbNumPoint, chkPeriod, dtpBegin, dtpEnd})
        WatchFilter(w);
    btnShow->setText(QStringLiteral("Показать"));

    pmOperations = new QMenu(this);
    pmOperations->setObjectName(QStringLiteral("pmOperations"));
    // The handler is copied into the connection and runs inside Guard; an empty one leaves the
    // menu item without an action.
    const auto item = [this](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = pmOperations->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (handler)
            connect(a, &QAction::triggered, this, [handler] { Guard(handler); });
        return a;
    };
    item("miRefuse", QStringLiteral("Отменить транзакцию"), [this] { DecideClick(false); });
    item("miComplete", QStringLiteral("Провести транзакцию"), [this] { DecideClick(true); });
    item("miChangeSum", QStringLiteral("Изменить сумму транзакции и провести"), [this] { PartialClick(); });
    pmOperations->addSeparator();
    item("miRefresh", QStringLiteral("Обновить информацию"), [this] { Refresh(); });
    connect(btnSearchUser, &QToolButton::clicked, this, [this] { Guard([this] { SearchUserClick(); }); });

    LoadAfterRightCheck(this, [this] { Quietly([this] {
        cbNumPoint->clear();
        if (dmApi && dmApi->LoadDB)
            dmApi->LoadDB->LoadNumPoint(cbNumPoint, QStringLiteral("6"), kNone, QStringLiteral("==ВСЕ=="), true);
        // Keeps "-1" as the first item whatever the load did. If dmApi is absent, for example, the
        // combo is still empty here, gets one item with "-1", and the next line gives it its
        // caption.
        if (cbNumPoint->count() == 0 || cbNumPoint->itemData(0).toString() != kNone)
            cbNumPoint->insertItem(0, QString(), kNone);
        cbNumPoint->setItemText(0, QStringLiteral("==ВСЕ=="));
        cbNumPoint->setCurrentIndex(0);
    }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { Refresh(); });
}

bool TfmCardOperationList::BuildRequest(TListRequest& request)
{
    QString sum;
    QString owner, transact;
    // The checks run from left to right and stop at the first refusal, before anything is written
    // to the request. The period comes last and is read only while its box is checked.
    if (!edtOwnerId->Take(owner) || !edtTransact->Take(transact) || !edtSum->Take(sum)
        || !TakePeriod(chkPeriod, dtpBegin, dtpEnd))
        return false;
    request.Title = QStringLiteral("Вывод незавершенных операций по картам Varnel");
    request.Cmd = QStringLiteral("getlist_card_pending");
    request.Script = kAdminScript;
    request.Tries = 1;
    request.WaitMs = 0;
    const IHybridArrayPtr& p = request.Params;
    p->SetItems(QStringLiteral("uid"), owner.isEmpty() ? kNone : owner);
    p->SetItems(QStringLiteral("transact"), transact.isEmpty() ? kNone : transact);
    p->SetItems(QStringLiteral("card_number"), FieldParam(edtCardNumber));
    p->SetItems(QStringLiteral("sum"), sum.isEmpty() ? kNone : sum);
    // A combo without a usable value gives an empty string, which is sent as "-1" like the item
    // for all points.
    const QString point = ComboGetValue(cbNumPoint);
    p->SetItems(QStringLiteral("num_point"), point.isEmpty() ? kNone : point);
    const bool period = chkPeriod->isChecked();
    // Both date keys are sent even without a period, as "-1", whereas AddPeriod leaves them out;
    // that is why it is not used here.
    p->SetItems(QStringLiteral("date_start"), period ? WireDate(dtpBegin->date()) : kNone);
    p->SetItems(QStringLiteral("date_end"), period ? WireDate(dtpEnd->date()) : kNone);
    return true;
}

QMenu* TfmCardOperationList::PopupMenu()
{
    return pmOperations;
}

// Cancelling the picker changes neither the filter nor the list. Picked ids are put in the owner
// field as text, so the refresh checks them through Take just like typed ones.
void TfmCardOperationList::SearchUserClick()
{
    QString ids, names;
    if (!pickers::GetSubdialer(false, ids, names, this))
        return;
    edtOwnerId->setText(ids);
    Refresh();
}

// Both outcomes ask first and go without an amount, so the request carries no "amount" key.
void TfmCardOperationList::DecideClick(bool complete)
{
    if (!HasRows())
        return;
    const QString question = complete ? QStringLiteral("Вы Уверены, что хотите установить транзакцию в успешную ?")
                                      : QStringLiteral("Вы Уверены, что хотите отказать транзакцию ?");
    if (!AskYesNo(question, QString(), TMsgDlgType::mtWarning, this))
        return;
    SendDecision(complete, QString());
}

void TfmCardOperationList::PartialClick()
{
    if (!HasRows())
        return;
    QString typed, amount;
    // A text that is not one amount is refused as the amount field refuses it and asked again with what was
    // typed, so the operator corrects it.
    for (;;) {
        // The text serves as both the old value and the result of the dialog, so a copy is passed
        // as the old one. It is empty in the first round; after a refused "abc" the dialog opens
        // with "abc" again. Cancelling in any round sends nothing.
        const QString before = typed;
        if (!GetValueWithOld(QStringLiteral("Частичное проведение"), QStringLiteral("Укажите сумму"), false, typed,
                             QString(), before))
            return;
        QString refusal;
        if (ReadCellAmount({QStringLiteral("Сумма")}, typed, amount, refusal))
            break;
        ShowError(refusal);
    }
    // Sends the amount as ReadCellAmount returned it, not the raw text. Entering it takes the
    // place of the yes/no question that DecideClick asks.
    SendDecision(true, amount);
}

// An empty amount means that none was given. The transact is read from the current row at this
// point, after the dialogs have closed, so callers check HasRows first.
void TfmCardOperationList::SendDecision(bool complete, const QString& amount)
{
    TOneCommand command;
    command.Title = complete ? QStringLiteral("Проводка транзакции") : QStringLiteral("Отказано вручную");
    command.Cmd = complete ? QStringLiteral("adm_delivery_confirm") : QStringLiteral("adm_delivery_refuse");
    command.Script = kAdminScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("transact"), CurrentValue(QStringLiteral("transact")));
    if (!amount.isEmpty())
        command.Params->SetItems(QStringLiteral("amount"), amount);
    IResultCMDPtr answer;
    TOneCommandReport report;
    // The server's text is shown at the end of this method, so the sender's own success message is
    // switched off to avoid a second box.
    report.InfoOnSuccess = false;
    if (!SendOneCommand(command, &answer, nullptr, report))
        return;
    // The list is refreshed before the message appears, and only after a success; a failed command
    // leaves it as it was. The answer is held in a local pointer, so its text is still available
    // after the refresh.
    Refresh();
    ShowInfo(answer->GetResult_text());
}
