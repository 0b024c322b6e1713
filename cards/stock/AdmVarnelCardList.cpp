/*
 * Gives administrators a filtered list of cards and the actions on them: blocking, status,
 * confiscation, index, PIN, history, copying, export and printing. BuildRequest() turns the
 * filters into a request, and PrepareTable() and ApplyColumnRules() adapt the table and the grid.
 * The context menu depends on whether cards are marked. Most actions read the current row, send
 * one command through SendChange() and call Refresh() on success, so the list shows what the
 * server holds and not a local guess.
 */
#include "cards/stock/AdmVarnelCardList.h"

#include "cards/stock/CardDialogs.h"
#include "cards/stock/CardModel.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <stdexcept>

using namespace cards;

namespace {

const QString kNotImplemented = QStringLiteral("Код не реализован.");

// Gives an empty string while there is no dmApi or no user key; AskComment() then builds its
// comment without a name in front.
QString UserName()
{
    return dmApi && dmApi->UserKey ? dmApi->UserKey->GetUserName() : QString();
}

// A change command of the list: the result text in the information box on success, the error box otherwise.
bool SendChange(const QString& title, const QString& cmd, const IHybridArrayPtr& params)
{
    TOneCommand command;
    command.Title = title;
    command.Cmd = cmd;
    command.Script = kAdminScript;
    command.Params = params;
    return SendOneCommand(command);
}

// "1" when a yes/no column of the card reads "Нет" in any letter case, "0" for any other text: the server sends
// its flags in either case.
QString OneWhenNo(const QString& state)
{
    return state.compare(QStringLiteral("Нет"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1") : QStringLiteral("0");
}

// Turns "1" into "0" and any other text, an empty one included, into "1". Callers here pass the
// result of OneWhenNo(), so a column reading "Нет" becomes "1" and then "0".
QString Inverted(const QString& flag)
{
    return flag == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
}

} // namespace

// Both constructors leave all the work to build(), so the screen has the same controls with or
// without a tab sheet.
TfmAdmVarnelCardList::TfmAdmVarnelCardList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmAdmVarnelCardList::TfmAdmVarnelCardList(QWidget* owner) : TListScreen(owner)
{
    build();
}

// Creates the filters, then the menus, and starts the load last: the first request reads nearly
// every control made here.
void TfmAdmVarnelCardList::build()
{
    setObjectName(QStringLiteral("fmAdmVarnelCardList"));
    setWindowTitle(QStringLiteral("Список карт"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("card_number"));
    Grid()->SetCheckColumnVisible(true);
    Grid()->View()->verticalHeader()->setVisible(true); // row numbers

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblState", QStringLiteral("Статус:")), 0, 0);
    cbState = FilterControl<QComboBox>("cbState");
    cbState->setMinimumWidth(200);
    // Spans two columns to line up with the owner ID field and its search button two rows below.
    grid->addWidget(cbState, 0, 1, 1, 2);
    grid->addWidget(FilterControl<QLabel>("lblOwnerGroup", QStringLiteral("Группа владельцев:")), 1, 0);
    cbOwnerGroup = FilterControl<QComboBox>("cbOwnerGroup");
    // Filled before the first Refresh(), since BuildRequest() sends the chosen group each time.
    FillOwnerGroups(cbOwnerGroup);
    grid->addWidget(cbOwnerGroup, 1, 1, 1, 2);
    grid->addWidget(FilterControl<QLabel>("lblOwnerId", QStringLiteral("ID владельца:")), 2, 0);
    edtOwnerId = FilterControl<TAmountField>("edtOwnerId", QStringLiteral("ID владельца"), TAmountField::TKind::Code);
    grid->addWidget(edtOwnerId, 2, 1);
    btnSearchUser = FilterControl<QToolButton>("btnSearchUser");
    btnSearchUser->setText(QStringLiteral("..."));
    btnSearchUser->setToolTip(QStringLiteral("Поиск пользователя"));
    grid->addWidget(btnSearchUser, 2, 2);

    grid->addWidget(FilterControl<QLabel>("lblNumber", QStringLiteral("Номер карты:")), 0, 3);
    edtNumber = FilterControl<QLineEdit>("edtNumber");
    grid->addWidget(edtNumber, 0, 4);
    grid->addWidget(FilterControl<QLabel>("lblAgentId", QStringLiteral("ID агента:")), 1, 3);
    edtAgentId = FilterControl<TAmountField>("edtAgentId", QStringLiteral("ID агента"), TAmountField::TKind::Code);
    grid->addWidget(edtAgentId, 1, 4);
    chkConfiscate = FilterControl<QCheckBox>("chkConfiscate", QStringLiteral("Ждущие конфискации"));
    grid->addWidget(chkConfiscate, 2, 3, 1, 2);

    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("продано с"));
    grid->addWidget(chkPeriod, 0, 5);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    grid->addWidget(dtpBegin, 0, 6);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 1, 5, Qt::AlignRight);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    grid->addWidget(dtpEnd, 1, 6);
    BindPeriod(chkPeriod, dtpBegin, dtpEnd);

    grid->addWidget(FilterControl<QLabel>("lblIndex", QStringLiteral("Индекс:")), 0, 7);
    edtIndex = FilterControl<QLineEdit>("edtIndex");
    grid->addWidget(edtIndex, 0, 8);
    grid->addWidget(FilterControl<QLabel>("lblName", QStringLiteral("ФИО")), 1, 7);
    edtName = FilterControl<QLineEdit>("edtName");
    grid->addWidget(edtName, 1, 8);
    grid->setColumnStretch(9, 1);
    // Both IDs may be left empty, and BuildRequest() then leaves their parameters out.
    for (TAmountField* e : {edtOwnerId, edtAgentId}) {
        e->SetOptional(true);
        e->SetWildcards(true);
    }
    // The list type is spelled out because the elements are of different pointer types, from which
    // the compiler could not deduce one.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtOwnerId, edtNumber, edtAgentId, edtIndex, edtName})
        SetWildcardHint(e);
    // A new filter control belongs in this list as well as in BuildRequest(); one missing here is
    // not watched for changes.
    for (QWidget* w : std::initializer_list<QWidget*>{cbState, cbOwnerGroup, edtOwnerId, edtNumber, edtAgentId,
                                                      chkConfiscate, chkPeriod, dtpBegin, dtpEnd, edtIndex, edtName})
        WatchFilter(w);

    btnShow->setText(QStringLiteral("Обновить"));
    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    ButtonArea()->addWidget(btnPrint);
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guard([this] { PrintClick(); }); });
    connect(btnSearchUser, &QToolButton::clicked, this, [this] { Guard([this] { SearchUserClick(); }); });

    buildMenus();
    if (dmApi)
        dmApi->SetFormLang(this);
    // The states come before the refresh, so the preferred state chosen in LoadStates() is already
    // part of the first request.
    LoadAfterRightCheck(this, [this] {
        LoadStates();
        Refresh();
    });
}

// Builds both context menus from one set of actions. The screen owns the actions and the menus
// only refer to them, which is why one action can stand in both.
void TfmAdmVarnelCardList::buildMenus()
{
    pmOneCard = new QMenu(this);
    pmOneCard->setObjectName(QStringLiteral("pmOneCard"));
    pmManyCards = new QMenu(this);
    pmManyCards->setObjectName(QStringLiteral("pmManyCards"));
    // Wraps each handler in Guard, so an exception it throws passes through there and not straight
    // into the Qt event loop. The handler is captured by value because it is called long after
    // this method has returned.
    const auto action = [this](const char* name, const QString& caption, std::function<void()> handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler] { Guard(handler); });
        return a;
    };
    const auto submenu = [this](const char* name, const QString& caption) {
        auto* m = new QMenu(caption, this);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu* copy = submenu("miCopy", QStringLiteral("Копировать"));
    // Capturing by reference is fine for this helper, which is used only inside this method. The
    // inner handler outlives it and therefore copies the field name and the flag.
    const auto copyItem = [&](const char* name, const QString& caption, const char* field, bool russian) {
        const QString f = QLatin1String(field);
        copy->addAction(action(name, caption, [this, f, russian] { CopyClick(f, russian); }));
    };
    copyItem("miCopyOwnerName", QStringLiteral("Имя владельца"), "user_name", true);
    copyItem("miCopyOwnerId", QStringLiteral("ID владельца"), "user_id", false);
    copyItem("miCopyZenk", QStringLiteral("Номер счета"), "zenk", true);
    copyItem("miCopyCardNumber", QStringLiteral("Номер карты"), "card_number", false);
    copy->addSeparator();
    copyItem("miCopyAgentName", QStringLiteral("Имя агента"), "agent_name", true);
    copyItem("miCopyAgentId", QStringLiteral("ID агента"), "agent_id", false);

    QAction* history = action("miHistory", QStringLiteral("Посмотреть историю операций"), [this] { HistoryClick(); });
    QAction* duplicates = action("miDuplicates", QStringLiteral("Дубликаты"), [this] { DuplicatesClick(); });
    QAction* index = action("miIndex", QStringLiteral("Показать/изменить индекс"), [this] { IndexClick(); });
    QAction* secret = action("miSecretWord", QStringLiteral("Показать секретное слово"), [this] { SecretWordClick(); });
    QAction* block = action("miBlockCard", QStringLiteral("Заблокировать карту Администратором"),
                            [this] { BlockCardClick(true); });
    QAction* unblock = action("miUnblockCard", QStringLiteral("Разблокировать карту"), [this] { BlockCardClick(false); });
    QAction* status = action("miSetStatus", QStringLiteral("Изменить статус карты"), [this] { SetStatusClick(); });
    QAction* statusMany = action("miSetStatusMany", QStringLiteral("Изменить статус карт"),
                                 [this] { SetStatusManyClick(); });
    QMenu* account = submenu("miBlockAccount", QStringLiteral("Заблокировать счет карты"));
    account->addAction(action("miBlockIn", QStringLiteral("Изменить блокировку на ввод"),
                              [this] { BlockAccountClick(TBlockSide::In); }));
    account->addAction(action("miBlockOut", QStringLiteral("Изменить блокировку на вывод"),
                              [this] { BlockAccountClick(TBlockSide::Out); }));
    account->addAction(action("miBlockInOut", QStringLiteral("Изменить блокировку на ввод/вывод"),
                              [this] { BlockAccountClick(TBlockSide::Both); }));
    const auto notImplemented = [] { throw std::runtime_error(kNotImplemented.toStdString()); };
    QAction* toAgent = action("miToAgent", QStringLiteral("Передать агенту на реализацию"), notImplemented);
    QMenu* writeOff = submenu("miWriteOff", QStringLiteral("Списать"));
    writeOff->addAction(action("miDefective", QStringLiteral("В брак"), notImplemented));
    writeOff->addAction(action("miLost", QStringLiteral("В утрату"), notImplemented));
    writeOff->addAction(action("miWriteOffCancel", QStringLiteral("Отменить"), notImplemented));
    QAction* confiscate = action("miConfiscate", QStringLiteral("Изменить статус конфискации"),
                                 [this] { ConfiscateClick(); });
    QAction* pin = action("miNewPin", QStringLiteral("Сменить ПИН код карты"), [this] { NewPinClick(); });
    QAction* exportXls = action("miExport", QStringLiteral("Экспортировать список в Excel"), [this] { ExportClick(); });
    QAction* print = action("miPrint", QStringLiteral("Печать"), [this] { PrintClick(); });

    pmOneCard->addMenu(copy);
    pmOneCard->addAction(history);
    pmOneCard->addAction(duplicates);
    pmOneCard->addAction(index);
    pmOneCard->addAction(secret);
    pmOneCard->addSeparator();
    // The loop keeps the two menus in the same order. They differ in two places: the status
    // action, which handles either the current card or the marked ones, and the PIN action, which
    // only the single-card menu has.
    for (QMenu* m : {pmOneCard, pmManyCards}) {
        m->addAction(block);
        m->addAction(unblock);
        m->addAction(m == pmOneCard ? status : statusMany);
        m->addMenu(account);
        m->addSeparator();
        m->addAction(toAgent);
        m->addMenu(writeOff);
        m->addAction(confiscate);
        if (m == pmOneCard)
            m->addAction(pin);
        m->addSeparator();
        m->addAction(exportXls);
        m->addAction(print);
    }
}

void TfmAdmVarnelCardList::LoadStates()
{
    Quietly([this] {
        // A failed dictionary leaves "all states" alone, without a word.
        FillStateFilter(cbState, false, false);
        // findData() gives -1 when the preferred state is not in the list, and the choice falls
        // back to item 0. Found at index 3, it selects item 3.
        const int preferred = cbState->findData(kDefaultListState);
        cbState->setCurrentIndex(preferred > 0 ? preferred : 0);
    });
}

// Returns false as soon as one input is refused, before anything is written to the request. Some
// filters are left out when empty, while the group, the index and the name are sent every time.
bool TfmAdmVarnelCardList::BuildRequest(TListRequest& request)
{
    QString owner, agent;
    // The checks stop at the first failure: a bad owner ID means the agent ID and the period are
    // not looked at.
    if (!edtOwnerId->Take(owner) || !edtAgentId->Take(agent) || !TakePeriod(chkPeriod, dtpBegin, dtpEnd))
        return false;
    request.Title = kCardListTitle;
    request.Cmd = kCardListCmd;
    request.Script = kAdminScript;
    request.Tries = 1;
    request.WaitMs = 0;
    const IHybridArrayPtr& p = request.Params;
    const QString state = ChosenState(cbState);
    // An empty value means no particular state was chosen, and the parameter is left out.
    if (!state.isEmpty())
        p->SetItems(QStringLiteral("state"), state);
    p->SetItems(QStringLiteral("owner_group"), ComboGetValue(cbOwnerGroup));
    if (!owner.isEmpty())
        p->SetItems(QStringLiteral("owner_ids"), owner);
    // Sent exactly as typed, without trimming, so blanks around the number reach the server.
    if (!edtNumber->text().isEmpty())
        p->SetItems(QStringLiteral("to_number"), edtNumber->text());
    if (chkConfiscate->isChecked())
        p->SetItems(QStringLiteral("to_confiscate"), QStringLiteral("1"));
    if (!agent.isEmpty())
        p->SetItems(QStringLiteral("agent_id"), agent);
    AddPeriod(p, chkPeriod, dtpBegin, dtpEnd);
    // An empty field is sent as "-1" and not left out; a typed 25 goes as "25".
    p->SetItems(QStringLiteral("index_card"), edtIndex->text().isEmpty() ? QStringLiteral("-1") : edtIndex->text());
    p->SetItems(QStringLiteral("user_name"), edtName->text());
    return true;
}

// Adjusts the fetched table: placeholder dates become empty cells, and the balance column gets a
// numeric type if its content allows. A column the answer lacks is skipped.
void TfmAdmVarnelCardList::PrepareTable(const IDataSetPtr& table)
{
    const IColumnHeadCollectionPtr header = table->GetHeader();
    const int rows = table->GetRowCount();
    // "None" is the server's word for a date a card does not have yet.
    for (const char* name : {"date_sell", "valid_thru"}) {
        // The index is -1 for a missing column, and the loop condition then fails before the first
        // row.
        const int col = header->IndexOf(QLatin1String(name));
        for (int row = 0; col >= 0 && row < rows; ++row)
            if (table->GetItem(row, col).toString() == QLatin1String("None"))
                table->SetItem(row, col, QString());
    }
    // Balances are amounts: shown by the program's own rule and exported as numbers, as long as every one reads
    // as a number (a text the server may send instead stays text, for the whole column).
    const int balance = header->IndexOf(QStringLiteral("balance"));
    if (balance < 0)
        return;
    // The whole column is checked before its type changes. With "10.50", an empty cell and "25" it
    // becomes decimal, as empty cells do not count against it; one cell holding a word keeps the
    // column as text.
    for (int row = 0; row < rows; ++row) {
        const QString text = table->GetItem(row, balance).toString().trimmed();
        if (!text.isEmpty() && !Decimal::parse(text))
            return;
    }
    header->GetItemByIndex(balance)->SetProcType(QStringLiteral("decimal"));
}

void TfmAdmVarnelCardList::ApplyColumnRules()
{
    // Every holder's secret word stays off the screen and out of the export; one card's word is shown on demand.
    const int secret = Grid()->FindColumn(kSecretWordField);
    // The column is hidden, not removed: the data set still holds the value, and SecretWordClick()
    // reads it from there.
    if (secret >= 0)
        Grid()->SetColumnVisible(secret, false);
}

QMenu* TfmAdmVarnelCardList::CurrentMenu() const
{
    // A single marked card is enough for the many-cards menu. Without an active data set the
    // single-card menu is used.
    return DataSet()->Active() && DataSet()->MarkedCount() > 0 ? pmManyCards : pmOneCard;
}

QMenu* TfmAdmVarnelCardList::PopupMenu()
{
    return CurrentMenu();
}

void TfmAdmVarnelCardList::SearchUserClick()
{
    QString ids, names;
    // A cancelled search leaves the owner filter and the list alone.
    if (!pickers::GetSubdialer(false, ids, names, this))
        return;
    // Replaces whatever ID was typed, and the refresh below searches by it at once. The names the
    // picker returns are not used.
    edtOwnerId->setText(ids);
    Refresh();
}

// Asks for the reason of a change and puts the user's name in front of it. The prompt must end in
// an open bracket, which is closed here after the name. For user "anna", separator ":" and entry
// "lost" the prompt ends in "(anna)" and the comment becomes "anna:lost". False means the action
// must not be sent.
bool TfmAdmVarnelCardList::AskComment(const QString& caption, const QString& prompt, const QString& separator,
                                      QString& comment)
{
    const QString user = UserName();
    for (;;) {
        // Declared inside the loop so that each new question starts with an empty field.
        QString entry;
        if (!GetValue(caption, prompt + user + QStringLiteral(")"), false, entry))
            return false;
        if (entry.trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("Поле комментария должно быть заполнено !"));
            // An empty entry asks again; one of blanks only ends the action.
            if (entry.isEmpty())
                continue;
            return false;
        }
        // The entry is joined as typed; trimming served only the check above.
        comment = user + separator + entry;
        return true;
    }
}

// Blocks or unblocks the current card. The two directions differ in their texts, the separator
// after the user name and the command, while the parameters are the same.
void TfmAdmVarnelCardList::BlockCardClick(bool block)
{
    if (!HasRows())
        return;
    QString comment;
    const bool asked = block ? AskComment(QStringLiteral("Комментарий блокировки карты"),
                                          QStringLiteral("Опишите причину блокировки карты ("), QStringLiteral(":"),
                                          comment)
                             : AskComment(QStringLiteral("Комментарий разблокировки карты"),
                                          QStringLiteral("Опишите причину разблокировки карты ("), QStringLiteral(": "),
                                          comment);
    // Leaves before anything is sent when the comment was not given.
    if (!asked)
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("comment"), comment);
    p->SetItems(QStringLiteral("card_number"), current(QStringLiteral("card_number")));
    const bool sent = block ? SendChange(QStringLiteral("Блокировка карты Администратором"),
                                         QStringLiteral("adm_set_blocked_card"), p)
                            : SendChange(QStringLiteral("Разблокировка карты Администратором"),
                                         QStringLiteral("adm_set_un_blocked_card"), p);
    // A failed command changed nothing worth fetching, so the list is left as it is.
    if (sent)
        Refresh();
}

// Toggles the block of the card's account for incoming payments, outgoing ones or both, depending
// on the side. The command carries both flags each time, so the side that was not chosen is sent
// with its present value.
void TfmAdmVarnelCardList::BlockAccountClick(TBlockSide side)
{
    if (!HasRows())
        return;
    QString comment;
    if (!AskComment(QStringLiteral("Комментарий блокировки счета"), QStringLiteral("Опишите причину блокировки счета ("),
                    QStringLiteral(":"), comment))
        return;
    const TCardRow row = ReadCardRow(*DataSet(), DataSet()->RecNo());
    // Both flags start from the present state of the row. With InStat "Нет" and OutStat "Да" they
    // are "1" and "0"; side In then sends block_in "0" and block_out "0", side Both sends "0" and
    // "1".
    QString in = OneWhenNo(row.InStat), out = OneWhenNo(row.OutStat);
    // Testing for "not Out" covers In and Both with one condition; the next test does the same for
    // the other side.
    if (side != TBlockSide::Out)
        in = Inverted(in);
    if (side != TBlockSide::In)
        out = Inverted(out);
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("comment"), comment);
    p->SetItems(QStringLiteral("block_in"), in);
    p->SetItems(QStringLiteral("block_out"), out);
    // The account number identifies what is blocked here; no card number goes with this command.
    p->SetItems(QStringLiteral("zenk"), row.Zenk);
    p->SetItems(QStringLiteral("state"), ComboGetValue(cbState));
    if (SendChange(QStringLiteral("Заблокировать счет карты"), QStringLiteral("adm_set_varnel_blocked"), p))
        Refresh();
}

void TfmAdmVarnelCardList::ConfiscateClick()
{
    if (!HasRows())
        return;
    IHybridArrayPtr p = CreateHybridArray();
    // Works as a toggle: a card reading "Нет" is sent "1", any other text sends "0".
    p->SetItems(QStringLiteral("new_status"), OneWhenNo(current(QStringLiteral("need_confiscate"))));
    p->SetItems(QStringLiteral("card_number"), current(QStringLiteral("card_number")));
    if (SendChange(QStringLiteral("пометить карту - к конфискации"), QStringLiteral("adm_set_varnel_confiscate"), p))
        Refresh();
}

void TfmAdmVarnelCardList::NewPinClick()
{
    if (!HasRows())
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("card_number"), current(QStringLiteral("card_number")));
    // The result is not used: the outcome has been shown by SendChange(), and the list is not
    // fetched again.
    SendChange(QStringLiteral("Смена пин-кода у Ulvenor Varnel"), QStringLiteral("adm_set_varnel_card_pin"), p);
}

void TfmAdmVarnelCardList::IndexClick()
{
    if (!HasRows())
        return;
    QString index;
    // The present index is passed as the old value, so the same box serves for looking and for
    // changing. Leaving it without confirming sends nothing.
    if (!GetValueWithOld(QStringLiteral("Индекс (Смотреть/Изменить)"), QStringLiteral("Значение (макс.16 сим.)"), false,
                         index, QString(), current(QStringLiteral("index_card"))))
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("card_number"), current(QStringLiteral("card_number")));
    p->SetItems(QStringLiteral("index"), index);
    if (SendChange(QStringLiteral("Установка индекса карты"), QStringLiteral("adm_set_varnel_index"), p))
        Refresh();
}

void TfmAdmVarnelCardList::SecretWordClick()
{
    if (!HasRows())
        return;
    // Reads the word from the current row of the data set, so no request is sent.
    ShowMessage(QStringLiteral("Секретное слово для этой карты - \"") + current(kSecretWordField) + QStringLiteral("\""),
                TMsgDlgType::mtWarning);
}

void TfmAdmVarnelCardList::SetStatusClick()
{
    if (!HasRows())
        return;
    // SetStatusCard() takes a string of card numbers: one number here, a comma-separated list from
    // SetStatusManyClick().
    if (SetStatusCard(current(QStringLiteral("card_number")), this))
        Refresh();
}

// Collects the numbers of all marked cards in row order and passes them on as one string, so three
// marked cards become "A,B,C" and are handled by one call.
void TfmAdmVarnelCardList::SetStatusManyClick()
{
    TMemTable* t = DataSet();
    if (!HasRows() || t->MarkedCount() == 0)
        return;
    const int field = t->FindField(QStringLiteral("card_number"));
    // Remembered so that the current record can be set again after the walk over the rows.
    const int kept = t->RecNo();
    QStringList numbers;
    for (int row = 0; row < t->RecordCount(); ++row)
        if (t->IsMarked(row))
            numbers.append(field < 0 ? QString() : t->Cell(row, field).toString());
    // A remembered position outside the table, such as -1, falls back to record 0.
    t->SetRecNo(kept >= 0 && kept < t->RecordCount() ? kept : 0);
    if (SetStatusCard(numbers.join(QLatin1Char(',')), this))
        Refresh();
}

void TfmAdmVarnelCardList::DuplicatesClick()
{
    // Passes the owner's ID and not the card number, so two cards of one owner open the same list
    // of duplicates.
    if (HasRows())
        ShowRipCards(current(QStringLiteral("user_id")), this);
}

void TfmAdmVarnelCardList::HistoryClick()
{
    // The history is only looked at, so the list is not refreshed afterwards.
    if (HasRows())
        GetHistCardState(current(QStringLiteral("card_number")), this);
}

void TfmAdmVarnelCardList::CopyClick(const QString& field, bool russian)
{
    if (!HasRows())
        return;
    // Without dmApi the log is null, and the copy is still made with that null pointer passed
    // along.
    TThreadLog* log = dmApi ? dmApi->Log() : nullptr;
    if (russian)
        StrToClipbrdRus(current(field), log);
    else
        StrToClipbrd(current(field), log);
}

void TfmAdmVarnelCardList::ExportClick()
{
    AfterFill();
    ExportToXls();
}

// Copies every record of the table into rows for the report, marked or not. Rows are read by
// index, so the current record does not move.
TReportDataSourcePtr TfmAdmVarnelCardList::PrintSource() const
{
    QList<TCardRow> rows;
    const TMemTable* t = DataSet();
    // An inactive data set counts as zero rows, which gives the report an empty source.
    const int count = t->Active() ? t->RecordCount() : 0;
    for (int row = 0; row < count; ++row)
        rows.append(ReadCardRow(*t, row));
    return CardListPrintSource(rows);
}

void TfmAdmVarnelCardList::PrintClick()
{
    // The report gets the rows already fetched; printing sends no new list request, so filters
    // changed since the last refresh have no effect on it.
    ShowTemplateReport(QStringLiteral("VarnelCardList.fr3"), {PrintSource()}, {}, QStringLiteral("Не найден файл: "));
}
