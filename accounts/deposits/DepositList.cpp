/*
 * Builds the deposits screen, turns its filters into one list request and runs the commands for
 * the current row. Both constructors go through build, which lays out the filters, buttons and
 * menus, connects them, and then loads the types before the first list. The handlers read the
 * deposit number from column zenk and the depositor from column id, pass them to a dialog or a
 * server command, and refresh the list when an editing dialog returns true. The administrator mode
 * given at construction picks the list command and script, shows the ID filter and lets signing
 * through.
 */
#include "accounts/deposits/DepositList.h"

#include "accounts/deposits/DepositHistory.h"
#include "accounts/deposits/DepositParams.h"
#include "accounts/deposits/DepositTypes.h"
#include "accounts/deposits/PayDeposit.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/PickListSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

const QString kAdminScript = QStringLiteral("semtra/admin.py");
const QString kVelmoraScript = QStringLiteral("semtra/velmora.py");
const QString kAll = QStringLiteral("==ВСЕ==");

using TItems = std::initializer_list<std::pair<const char*, const char*>>;

// The first entry, with the value "-1", puts no restriction on the list and is the one selected at
// the start. The texts are Cyrillic and so are read as UTF-8, while the values are plain digits
// that BuildRequest sends as they stand.
void FillStatus(QComboBox* combo, TItems items)
{
    ComboAddItem(combo, kAll, QStringLiteral("-1"));
    for (const auto& [text, value] : items)
        ComboAddItem(combo, QString::fromUtf8(text), QString::fromLatin1(value));
    combo->setCurrentIndex(0);
}

// A list field as wide as a short entry and at most as its longest one, which shows in full in the list that
// drops down.
void Compact(QComboBox* combo)
{
    // Taken before the policy changes: until then the hint is measured on the entries, afterwards
    // on the 20 characters set below. The entries must therefore be in the combo before this
    // function is called.
    const int longest = combo->sizeHint().width();
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(20);
    // The larger of the two, so that a combo with short entries does not get a maximum below its
    // own minimum. With a longest entry of 120 pixels and a minimum hint of 180, the limit is 180.
    combo->setMaximumWidth(std::max(longest, combo->minimumSizeHint().width()));
    QAbstractItemView* list = combo->view();
    // The scroll bar's width is added so that the bar does not cover the end of the longest entry
    // when it appears.
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width());
}

} // namespace

const TContractTypesCommand kTypes{QStringLiteral("Получение списка типов депозитов"),
                                   QStringLiteral("getlist_deposit_type"), QStringLiteral("semtra/velmora.py")};

TfmPayDepositList::TfmPayDepositList(bool admin, QWidget* owner, QWidget* tabSheet)
    : TContractListScreen(admin, kTypes, owner, tabSheet)
{
    build();
}

TfmPayDepositList::TfmPayDepositList(bool admin, QWidget* owner) : TContractListScreen(admin, kTypes, owner)
{
    build();
}

TfmPayDepositList::~TfmPayDepositList() = default;

// The order matters: SetUpContractList comes first because cbType and the filter grid are used
// further down, the menus must exist before their items are connected, and the first load comes
// last, when the filters that BuildRequest reads are in place.
void TfmPayDepositList::build()
{
    setObjectName(QStringLiteral("fmPayDepositList"));
    setWindowTitle(QStringLiteral("Вклады"));
    SetUpContractList(GridKeyName, QStringLiteral("Тип вклада:"));

    // Three rows of two filters each, so that the long status lists fit a small screen; the lists' fields
    // widen with the screen, and each drops down as wide as its longest entry.
    QGridLayout* grid = FilterGrid();
    FilterAt<QLabel>(1, 0, "lblStatus", QStringLiteral("Статус вклада:"));
    cbStatus = FilterAt<QComboBox>(1, 1, "cbStatus");
    FilterAt<QLabel>(0, 2, "lblStatusOutput", QStringLiteral("Статус вывода средств:"));
    cbStatusOutput = FilterAt<QComboBox>(0, 3, "cbStatusOutput");
    FilterAt<QLabel>(1, 2, "lblStatusCompensation", QStringLiteral("Статус выплаты вознаграждения:"));
    cbStatusCompensation = FilterAt<QComboBox>(1, 3, "cbStatusCompensation");
    FilterAt<QLabel>(2, 0, "lblNumDeposit", QStringLiteral("Номер вклада:"));
    edtNumDeposit = FilterAt<QLineEdit>(2, 1, "edtNumDeposit");
    edtNumDeposit->setMaxLength(20);
    edtNumDeposit->setMinimumWidth(170);
    lblId = FilterAt<QLabel>(2, 2, "lblId", QStringLiteral("ID:"));
    pnlId = FilterAt<QWidget>(2, 3, "pnlId");
    auto* idRow = new QHBoxLayout(pnlId);
    idRow->setContentsMargins(0, 0, 0, 0);
    idRow->setSpacing(2);
    // User IDs, one or several picked, as digits.
    edtId = NewAmountField(pnlId, "edtId", QStringLiteral("ID"), TAmountField::TKind::Code);
    // Optional because an empty field has a meaning: BuildRequest sends it as "all".
    edtId->SetOptional(true);
    edtId->SetList(true);
    edtId->setMaximumWidth(edtNumDeposit->minimumWidth());
    btnPickUsers = new QToolButton(pnlId);
    btnPickUsers->setObjectName(QStringLiteral("btnPickUsers"));
    btnPickUsers->setText(QStringLiteral("..."));
    idRow->addWidget(edtId);
    idRow->addWidget(btnPickUsers);
    idRow->addStretch();
    // The fields take the room first; the empty column on the right only what is left once they are whole.
    grid->setColumnStretch(1, 10);
    grid->setColumnStretch(3, 20);
    grid->setColumnStretch(4, 1);
    // A depositor's request carries no uid, so the ID filter is hidden together with its label.
    lblId->setVisible(Admin());
    pnlId->setVisible(Admin());

    FillStatus(cbStatus, {{"Вклад создан", "0"},
                          {"Вклад активен", "1"},
                          {"Вклад завершен", "2"},
                          {"Вклад автоматически пролонгирован", "3"},
                          {"Вклад отменен", "4"},
                          {"Вклад прерван досрочно", "5"}});
    FillStatus(cbStatusOutput, {{"Вывод невозможен до пополнения вклада", "0"},
                                {"Вывод невозможен до завершения срока вклада или досрочного прерывания", "1"},
                                {"Вывод невозможен до подписания документов", "2"},
                                {"Ожидается вывод средств", "3"},
                                {"Средства выведены по реквизитам", "4"}});
    FillStatus(cbStatusCompensation, {{"Вознаграждение периодически выплачивается", "0"},
                                      {"Ожидается выплата вознаграждения за завершенный вклад", "1"},
                                      {"Ожидается выплата вознаграждения за досрочно прерванный вклад", "2"},
                                      {"Вознаграждение выплачено за завершенный вклад", "3"},
                                      {"Вознаграждение выплачено за досрочно прерванный вклад", "4"}});
    for (QComboBox* combo : {cbStatus, cbStatusOutput, cbStatusCompensation})
        Compact(combo);
    // The types come from the server: their field keeps one width, as wide as the status field below it.
    cbType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbType->setMinimumContentsLength(20);
    // Read from cbStatus after Compact has set its maximum; before that the maximum is Qt's
    // default, which limits nothing.
    cbType->setMaximumWidth(cbStatus->maximumWidth());
    edtNumDeposit->setMaximumWidth(cbStatus->maximumWidth());

    // The deposit's actions stand in a row under the filters.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    // Row 3, across the four columns of labels and fields; the filters fill rows 0 to 2, and
    // column 4 takes the spare width.
    grid->addLayout(actions, 3, 0, 1, 4);
    // Adds the button to the row at once, so the order of the calls below is the order on the
    // screen.
    auto button = [this, actions](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        actions->addWidget(b);
        return b;
    };
    RzBitBtn1 = new QPushButton(QStringLiteral("Редактировать типы"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    ButtonArea()->addWidget(RzBitBtn1);
    btnCreate = button("btnCreate", QStringLiteral("Создать вклад"));
    btnDepositParam = button("btnDepositParam", QStringLiteral("Параметры вклада"));
    btnHistory = button("btnHistory", QStringLiteral("История вклада"));
    btnContract = button("btnContract", QStringLiteral("Договор"));
    RzMenuButton3 = button("RzMenuButton3", QStringLiteral("Компенсация"));
    RzMenuButton3->setEnabled(false);
    actions->addStretch();

    pmContract = new QMenu(this);
    pmContract->setObjectName(QStringLiteral("pmContract"));
    actPrint = pmContract->addAction(QStringLiteral("Распечатать"));
    actSign = pmContract->addAction(QStringLiteral("Подписать"));
    actSupport = pmContract->addAction(QStringLiteral("Открыть тикет с перепиской"));
    btnContract->setMenu(pmContract);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    miCreate = pmList->addAction(QStringLiteral("Создать вклад"));
    miParams = pmList->addAction(QStringLiteral("Параметры вклада"));
    // Marks the item that does the same as a double click on a row. The mark itself connects
    // nothing: the click arrives through RowDoubleClicked.
    pmList->setDefaultAction(miParams);
    miHistory = pmList->addAction(QStringLiteral("История вклада"));
    pmList->addSeparator();
    miSaveContract = pmList->addAction(QStringLiteral("Сохранить договор"));
    miSignContract = pmList->addAction(QStringLiteral("Подписать договор"));
    miSupport = pmList->addAction(QStringLiteral("Открыть тикет с перепиской"));
    pmList->addSeparator();
    miRefresh = pmList->addAction(QStringLiteral("Обновить"));
    // Signing is the administrators' business only.
    actSign->setVisible(Admin());
    miSignContract->setVisible(Admin());

    // Takes handlers without parameters, so the checked flag that clicked and triggered carry does
    // not reach them. A button and its twin in the menu share one handler, and the handlers that
    // need a row check for it themselves instead of relying on a disabled item.
    auto on = [this](auto* sender, auto signal, void (TfmPayDepositList::*handler)()) {
        ConnectGuarded(sender, signal, handler);
    };
    on(RzBitBtn1, &QPushButton::clicked, &TfmPayDepositList::btnEditTypesClick);
    on(btnPickUsers, &QToolButton::clicked, &TfmPayDepositList::btnPickUsersClick);
    on(btnCreate, &QPushButton::clicked, &TfmPayDepositList::btnCreateClick);
    on(miCreate, &QAction::triggered, &TfmPayDepositList::btnCreateClick);
    on(btnDepositParam, &QPushButton::clicked, &TfmPayDepositList::btnDepositParamClick);
    on(miParams, &QAction::triggered, &TfmPayDepositList::btnDepositParamClick);
    on(btnHistory, &QPushButton::clicked, &TfmPayDepositList::btnHistoryClick);
    on(miHistory, &QAction::triggered, &TfmPayDepositList::btnHistoryClick);
    on(actPrint, &QAction::triggered, &TfmPayDepositList::SaveContract);
    on(miSaveContract, &QAction::triggered, &TfmPayDepositList::SaveContract);
    on(actSign, &QAction::triggered, &TfmPayDepositList::SignContract);
    on(miSignContract, &QAction::triggered, &TfmPayDepositList::SignContract);
    on(actSupport, &QAction::triggered, &TfmPayDepositList::OpenSupport);
    on(miSupport, &QAction::triggered, &TfmPayDepositList::OpenSupport);
    // This menu opens straight from its button, so its items are brought up to date here; pmList
    // gets the same in PopupMenu.
    connect(pmContract, &QMenu::aboutToShow, this, &TfmPayDepositList::UpdateActions);

    if (dmApi)
        dmApi->SetFormLang(this);
    // These are the six fields BuildRequest reads; a filter added there belongs in this list too.
    for (QWidget* w : std::initializer_list<QWidget*>{cbType, cbStatus, cbStatusOutput, cbStatusCompensation,
                                                      edtNumDeposit, edtId})
        WatchFilter(w);
    MarkShow(false);
    // The types come first because the list request carries the chosen type. While the combo has
    // no types, this first list is not asked for.
    LoadAfterRightCheck(this, [this] {
        Quietly([this] { LoadTypes(); });
        if (cbType->count() > 0)
            Refresh();
    });
}

// Turns the filters into parameters; the result is false when BeginRequest refuses or the ID field
// does not give its value. An untouched filter still sends something: "-1" for the statuses and
// the deposit number, "all" for uid. For example, the status "Вклад активен" with the number " 105
// " gives status 1 and deposit 105, while the other two statuses go as -1.
bool TfmPayDepositList::BuildRequest(TListRequest& request)
{
    if (!BeginRequest(request, QStringLiteral("Получение списка депозитов"),
                      Admin() ? QStringLiteral("adm_getlist_deposit") : QStringLiteral("getlist_deposit"),
                      Admin() ? kAdminScript : kVelmoraScript))
        return false;
    // A reference, so what is set below goes into the request itself.
    IHybridArrayPtr& p = request.Params;
    p->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    p->SetItems(QStringLiteral("status"), ComboGetValue(cbStatus));
    p->SetItems(QStringLiteral("status_compensation"), ComboGetValue(cbStatusCompensation));
    p->SetItems(QStringLiteral("status_output"), ComboGetValue(cbStatusOutput));
    const QString deposit = edtNumDeposit->text().trimmed();
    p->SetItems(QStringLiteral("deposit"), deposit.isEmpty() ? QStringLiteral("-1") : deposit);
    if (Admin()) {
        QString uid;
        if (!edtId->Take(uid))
            return false;
        p->SetItems(QStringLiteral("uid"), uid.isEmpty() ? QStringLiteral("all") : uid);
    }
    return true;
}

// Stricter than HasRows: a list must also have been asked for. Editing the parameters, saving the
// contract and signing it use this check; the history and the support correspondence use HasRows
// alone.
bool TfmPayDepositList::HasRow() const
{
    return Requested() && HasRows();
}

void TfmPayDepositList::UpdateActions()
{
    btnCreate->setEnabled(true);
    btnDepositParam->setEnabled(true);
    // HasRows is tested first so that no value is read from an empty list. The row counts as
    // unsigned when system_write reads "Нет" in any letter case; "Да", which signing writes, or an
    // empty value turns saving and signing off.
    const bool unsigned_ = HasRows()
                           && CurrentValue(QStringLiteral("system_write")).compare(QStringLiteral("Нет"),
                                                                                    Qt::CaseInsensitive) == 0;
    actPrint->setEnabled(unsigned_);
    miSaveContract->setEnabled(unsigned_);
    actSign->setEnabled(unsigned_ && Admin());
    miSignContract->setEnabled(unsigned_ && Admin());
}

QMenu* TfmPayDepositList::PopupMenu()
{
    UpdateActions();
    return pmList;
}

void TfmPayDepositList::RowDoubleClicked()
{
    btnDepositParamClick();
}

void TfmPayDepositList::btnEditTypesClick()
{
    if (LoadDepositsList(this))
        Quietly([this] { LoadTypes(); });
}

void TfmPayDepositList::btnPickUsersClick()
{
    QString ids;
    // Leaving the picker without a choice changes neither the field nor the list. Otherwise the
    // picked IDs replace what the field held, and the list is asked for at once.
    if (!pickers::GetSubdialers(ids, this))
        return;
    edtId->setText(ids);
    Refresh();
}

void TfmPayDepositList::btnCreateClick()
{
    // A new deposit has no number or depositor yet, so both are empty; in add mode the dialog does
    // not look a deposit up.
    if (ViewDeposit(QString(), QString(), otAdd, this))
        Refresh();
}

void TfmPayDepositList::btnDepositParamClick()
{
    // UpdateActions keeps this button enabled even for an empty list, and a double click arrives
    // here too, so the row has to be checked at this point.
    if (!HasRow())
        return;
    if (ViewDeposit(CurrentValue(QStringLiteral("zenk")), CurrentValue(QStringLiteral("id")), otEdit, this))
        Refresh();
}

void TfmPayDepositList::btnHistoryClick()
{
    if (!HasRows())
        return;
    // The result is dropped because it is false after an ordinary close as well; no refresh
    // follows.
    LoadDepositsHistory(CurrentValue(QStringLiteral("zenk")), this);
}

void TfmPayDepositList::SaveContract()
{
    if (!HasRow())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), CurrentValue(QStringLiteral("zenk")));
    params->SetItems(QStringLiteral("uid"), CurrentValue(QStringLiteral("id")));
    // The reader hands over the answer's template value as the base64 text; it sets no reason and
    // never refuses the answer itself.
    SaveContractPdf(QStringLiteral("adm_getparams_print_deposit"), kAdminScript, params,
                    [](const IResultCMDPtr& res, QString& base64, QString&) {
                        base64 = res->GetAnswerValue(QStringLiteral("template"));
                        return true;
                    });
}

void TfmPayDepositList::SignContract()
{
    // The mode is tested again here, so the command does not depend on the menu items being
    // hidden.
    if (!Admin() || !HasRow())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), CurrentValue(QStringLiteral("zenk")));
    // The class name is needed because this class's SignContract without parameters hides the
    // base's one with four. Once signed, the row reads "Да", and UpdateActions then turns signing
    // off for it without a new list.
    TContractListScreen::SignContract(QStringLiteral("adm_write_deposit"), kAdminScript, params, QStringLiteral("Да"));
}

void TfmPayDepositList::OpenSupport()
{
    if (!HasRows())
        return;
    // Taken before the dialog opens, because the same row number may belong to another deposit
    // afterwards.
    const QString key = CurrentValue(QStringLiteral("zenk"));
    // The support correspondence of the deposit's topic; the list may have been refreshed meanwhile.
    ShowSupportDialog(CurrentValue(QStringLiteral("id")), CurrentValue(QStringLiteral("support_topic")),
                      CurrentValue(QStringLiteral("user_name")), CurrentValue(QStringLiteral("date_start")),
                      CurrentValue(QStringLiteral("name")), this);
    if (!HasRows())
        return;
    // Searched by key and not by number: a deposit that moved from row 7 to row 3 gets the cursor
    // on 3, and one no longer listed gives a negative index, which puts the cursor on row 0. That
    // row exists because HasRows was tested just before.
    const int row = FindRow(QStringLiteral("zenk"), key);
    DataSet()->SetRecNo(row >= 0 ? row : 0);
}

void RegisterDepositListOpeners()
{
    // The screen's mode comes from the FAdmin argument of whoever opens it. The cast makes the
    // lambda return a pointer to the base form and not to this class.
    Openers().RegisterScreen(QStringLiteral("TfmPayDepositList"), [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) {
        return static_cast<TChildForm*>(
            new TfmPayDepositList(args.value(QStringLiteral("FAdmin")).toBool(), owner, sheet));
    });
    RegisterPayDepositOpeners();
}
