#include "accounts/deposits/DepositList.h"

#include "accounts/deposits/ContractRows.h"
#include "accounts/deposits/DepositHistory.h"
#include "accounts/deposits/DepositParams.h"
#include "accounts/deposits/DepositTypes.h"
#include "accounts/deposits/PayDeposit.h"
#include "accounts/deposits/TypeCombos.h"
#include "core/LocalData.h"
#include "core/MessageBoxes.h"
#include "core/ServiceHelpers.h"
#include "core/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/DocumentFile.h"
#include "shell/Openers.h"
#include "shell/PickListSupport.h"
#include "shell/Pickers.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <utility>

namespace {

const QString kAdminScript = QStringLiteral("semtra/admin.py");
const QString kVelmoraScript = QStringLiteral("semtra/velmora.py");
const QString kAll = QStringLiteral("==ВСЕ==");

using TItems = std::initializer_list<std::pair<const char*, const char*>>;

void FillStatus(QComboBox* combo, TItems items)
{
    ComboAddItem(combo, kAll, QStringLiteral("-1"));
    for (const auto& [text, value] : items)
        ComboAddItem(combo, QString::fromUtf8(text), QString::fromLatin1(value));
    combo->setCurrentIndex(0);
}

} // namespace

TfmPayDepositList::TfmPayDepositList(bool admin, QWidget* owner, QWidget* tabSheet)
    : TListScreen(owner, tabSheet), FAdmin(admin)
{
    build();
}

TfmPayDepositList::TfmPayDepositList(bool admin, QWidget* owner) : TListScreen(owner), FAdmin(admin)
{
    build();
}

TfmPayDepositList::~TfmPayDepositList() = default;

void TfmPayDepositList::build()
{
    setObjectName(QStringLiteral("fmPayDepositList"));
    setWindowTitle(QStringLiteral("Вклады"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("zenk"));

    QGridLayout* grid = FilterGrid();
    auto label = [&](const char* name, const QString& text, int row, int column) {
        auto* l = FilterControl<QLabel>(name, text);
        grid->addWidget(l, row, column);
        return l;
    };
    label("lblType", QStringLiteral("Тип вклада:"), 0, 0);
    cbType = FilterControl<QComboBox>("cbType");
    cbType->setMinimumWidth(200);
    grid->addWidget(cbType, 0, 1);
    label("lblStatus", QStringLiteral("Статус вклада:"), 1, 0);
    cbStatus = FilterControl<QComboBox>("cbStatus");
    grid->addWidget(cbStatus, 1, 1);
    label("lblStatusOutput", QStringLiteral("Статус вывода средств:"), 0, 2);
    cbStatusOutput = FilterControl<QComboBox>("cbStatusOutput");
    cbStatusOutput->setMinimumWidth(260);
    grid->addWidget(cbStatusOutput, 0, 3);
    label("lblStatusCompensation", QStringLiteral("Статус выплаты вознаграждения:"), 1, 2);
    cbStatusCompensation = FilterControl<QComboBox>("cbStatusCompensation");
    grid->addWidget(cbStatusCompensation, 1, 3);
    label("lblNumDeposit", QStringLiteral("Номер вклада:"), 0, 4);
    edtNumDeposit = FilterControl<QLineEdit>("edtNumDeposit");
    edtNumDeposit->setMaxLength(20);
    edtNumDeposit->setMinimumWidth(170);
    grid->addWidget(edtNumDeposit, 0, 5);
    lblId = label("lblId", QStringLiteral("ID:"), 1, 4);
    pnlId = FilterControl<QWidget>("pnlId");
    auto* idRow = new QHBoxLayout(pnlId);
    idRow->setContentsMargins(0, 0, 0, 0);
    idRow->setSpacing(2);
    edtId = new QLineEdit(pnlId);
    edtId->setObjectName(QStringLiteral("edtId"));
    btnPickUsers = new QToolButton(pnlId);
    btnPickUsers->setObjectName(QStringLiteral("btnPickUsers"));
    btnPickUsers->setText(QStringLiteral("..."));
    idRow->addWidget(edtId);
    idRow->addWidget(btnPickUsers);
    grid->addWidget(pnlId, 1, 5);
    grid->setColumnStretch(6, 1);
    lblId->setVisible(FAdmin);
    pnlId->setVisible(FAdmin);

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

    // The deposit's actions stand in a row under the filters.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    grid->addLayout(actions, 2, 0, 1, 7);
    auto button = [this, actions](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        actions->addWidget(b);
        return b;
    };
    btnShow->setDefault(true);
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
    pmList->setDefaultAction(miParams);
    miHistory = pmList->addAction(QStringLiteral("История вклада"));
    pmList->addSeparator();
    miSaveContract = pmList->addAction(QStringLiteral("Сохранить договор"));
    miSignContract = pmList->addAction(QStringLiteral("Подписать договор"));
    miSupport = pmList->addAction(QStringLiteral("Открыть тикет с перепиской"));
    pmList->addSeparator();
    miRefresh = pmList->addAction(QStringLiteral("Обновить"));
    // Signing is the administrators' business only.
    actSign->setVisible(FAdmin);
    miSignContract->setVisible(FAdmin);

    auto on = [this](auto* sender, auto signal, void (TfmPayDepositList::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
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
    connect(pmContract, &QMenu::aboutToShow, this, &TfmPayDepositList::UpdateActions);
    connect(Grid()->View(), &QAbstractItemView::clicked, this, &TfmPayDepositList::UpdateActions);
    Grid()->SetTitleSorter([](TGrid& g, int field) { DBGridTitleBtnClick(g, field); });
    // The request counts as made whatever came of it; "Показать" follows the type filter.
    connect(this, &TListScreen::listFetched, this, [this] {
        FRequested = true;
        btnShow->setEnabled(cbType->count() > 0);
    });

    if (dmApi)
        dmApi->SetFormLang(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cbType, cbStatus, cbStatusOutput, cbStatusCompensation,
                                                      edtNumDeposit, edtId})
        WatchFilter(w);
    Quietly([this] { LoadTypes(); });
    MarkShow(false);
    if (cbType->count() > 0)
        Refresh();
}

void TfmPayDepositList::LoadTypes()
{
    QString err;
    if (!LoadTypeFilter(cbType, QStringLiteral("Получение списка типов депозитов"),
                        QStringLiteral("getlist_deposit_type"), kVelmoraScript, FTableDepTypes, err))
        ShowError(err);
    btnShow->setEnabled(cbType->count() > 0);
}

bool TfmPayDepositList::BuildRequest(TListRequest& request)
{
    if (cbType->count() == 0)
        return false;
    request.Title = QStringLiteral("Получение списка депозитов");
    request.Cmd = FAdmin ? QStringLiteral("adm_getlist_deposit") : QStringLiteral("getlist_deposit");
    request.Script = FAdmin ? kAdminScript : kVelmoraScript;
    request.Tries = 2;
    request.WaitMs = 100;
    IHybridArrayPtr& p = request.Params;
    p->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    p->SetItems(QStringLiteral("status"), ComboGetValue(cbStatus));
    p->SetItems(QStringLiteral("status_compensation"), ComboGetValue(cbStatusCompensation));
    p->SetItems(QStringLiteral("status_output"), ComboGetValue(cbStatusOutput));
    const QString deposit = edtNumDeposit->text().trimmed();
    p->SetItems(QStringLiteral("deposit"), deposit.isEmpty() ? QStringLiteral("-1") : deposit);
    if (FAdmin) {
        const QString uid = edtId->text().trimmed();
        p->SetItems(QStringLiteral("uid"), uid.isEmpty() ? QStringLiteral("all") : uid);
    }
    return true;
}

void TfmPayDepositList::AfterFill()
{
    const TMemTable& table = *DataSet();
    for (int field = 0; field < int(table.FieldDefs().size()); ++field)
        if (table.Field(field).DataType == TFieldType::Decimal)
            Grid()->SetColumnDisplayFormat(field, QStringLiteral("#,###,###,###,##0.00"));
}

bool TfmPayDepositList::HasRow() const
{
    return FRequested && HasRows();
}

void TfmPayDepositList::UpdateActions()
{
    btnCreate->setEnabled(true);
    btnDepositParam->setEnabled(true);
    const bool unsigned_ = HasRows()
                           && CurrentValue(QStringLiteral("system_write")).compare(QStringLiteral("Нет"),
                                                                                    Qt::CaseInsensitive) == 0;
    actPrint->setEnabled(unsigned_);
    miSaveContract->setEnabled(unsigned_);
    actSign->setEnabled(unsigned_ && FAdmin);
    miSignContract->setEnabled(unsigned_ && FAdmin);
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
    if (!pickers::GetSubdialers(ids, this))
        return;
    edtId->setText(ids);
    Refresh();
}

void TfmPayDepositList::btnCreateClick()
{
    if (ViewDeposit(QString(), QString(), otAdd, this))
        Refresh();
}

void TfmPayDepositList::btnDepositParamClick()
{
    if (!HasRow())
        return;
    if (ViewDeposit(CurrentValue(QStringLiteral("zenk")), CurrentValue(QStringLiteral("id")), otEdit, this))
        Refresh();
}

void TfmPayDepositList::btnHistoryClick()
{
    if (!HasRows())
        return;
    LoadDepositsHistory(CurrentValue(QStringLiteral("zenk")), this);
}

void TfmPayDepositList::SaveContract()
{
    if (!HasRow())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), CurrentValue(QStringLiteral("zenk")));
    params->SetItems(QStringLiteral("uid"), CurrentValue(QStringLiteral("id")));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение параметров для печати договора"),
                         QStringLiteral("adm_getparams_print_deposit"), kAdminScript, params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    TDocumentSave save;
    save.Saved = QStringLiteral("Договор успешно сохранен (");
    save.Question = QStringLiteral("Открыть договор?");
    SaveDocumentAsPdf(
        save,
        [&res](QString& base64, QString&) {
            base64 = res->GetAnswerValue(QStringLiteral("template"));
            return true;
        },
        this);
}

void TfmPayDepositList::SignContract()
{
    if (!FAdmin || !HasRow())
        return;
    const int row = DataSet()->RecNo();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), CurrentValue(QStringLiteral("zenk")));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Подписание документов системой"), QStringLiteral("adm_write_deposit"),
                         kAdminScript, params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    MarkContractSigned(*DataSet(), row, QStringLiteral("Да"));
    UpdateActions();
    ShowInfo(res->GetResult_text());
}

void TfmPayDepositList::OpenSupport()
{
    if (!HasRows())
        return;
    const QString key = CurrentValue(QStringLiteral("zenk"));
    // The support subsystem registers this opener; until then the shell says the section is not there yet.
    ShowSupportDialog(CurrentValue(QStringLiteral("id")), CurrentValue(QStringLiteral("support_topic")),
                      CurrentValue(QStringLiteral("user_name")), CurrentValue(QStringLiteral("date_start")),
                      CurrentValue(QStringLiteral("name")), this);
    if (!HasRows())
        return;
    const int row = FindRow(QStringLiteral("zenk"), key);
    DataSet()->SetRecNo(row >= 0 ? row : 0);
}

void RegisterDepositListOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmPayDepositList"), [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) {
        return static_cast<TChildForm*>(
            new TfmPayDepositList(args.value(QStringLiteral("FAdmin")).toBool(), owner, sheet));
    });
    RegisterPayDepositOpeners();
}
