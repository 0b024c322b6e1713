/*
 * Lists the operations that carry the free-transaction command code in a filtered grid and opens
 * the editor that adds or clones one. Both constructors run build, which lays out and wires the
 * controls and hands FormCreate to the right check; FormCreate loads the lookup lists and sets the
 * default filters. For a reload BuildRequest checks the typed fields and has FilterParams turn the
 * controls and FTypeLocal into request parameters, and AfterFill then takes the offered columns
 * and enables the row buttons. FTypeLocal carries the additional filters between the search
 * dialog, the reset button and the request.
 */
#include "operations/management/FreeTransactList.h"

#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AccountText.h"
#include "operations/finstat/FinStSearch.h"
#include "operations/finstat/OfferedColumns.h"
#include "operations/management/FreeTransact.h"
#include "platform/MemTable.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/CheckListCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kListStatistics = QStringLiteral("semtra/statistics.py");
constexpr int kRightSubdealers = 79021;

// These command names are also the keys under which FormCreate asks the batch for its results, so
// the operation and the lookup must use the same constant.
const QString kPrograms = QStringLiteral("getlist_program");
const QString kZenks = QStringLiteral("getlist_zenk");
const QString kCmds = QStringLiteral("getlist_cmd");
const QString kPoints = QStringLiteral("getlist_point");

// An answer of the creation batch judged as if it had just come.
bool Judge(const IResultCMDPtr& res, const QString& cmd, QString& err)
{
    // A missing result is turned into an error text naming the command, because listload::Accepted
    // is only to be asked about an answer that exists.
    if (!res) {
        err = QStringLiteral("Нет ответа сервера на команду \"") + cmd + QStringLiteral("\"");
        return false;
    }
    return listload::Accepted(res, err);
}

} // namespace

QString TfmFreeTransactList::FixedFields()
{
    // One comma-separated value built from adjacent literals: each piece but the last must end
    // with a comma, or two field names would run together. Clone and details depend on "transact"
    // and "typelocal" being in it.
    return QStringLiteral("transact,typelocal,id_pay,zenk_pay,name_pay,id_shop,zenk_shop,name_shop,num_point,date_pay,"
                          "curr,sum,dcomiss,pcomiss,itogo,result,summ_start,summ_end,date_in,date_out,subj,subj_param,"
                          "chek,name_corr,code,done,param1,param2,param3,param4,param5,param6,param7,param8,param9,"
                          "param10,ip,pcomment,params");
}

TfmFreeTransactList::TfmFreeTransactList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    // The two constructors differ only in the base constructor they call, so everything else
    // belongs in build to keep the tab and the separate window alike.
    build();
}

TfmFreeTransactList::TfmFreeTransactList(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmFreeTransactList::~TfmFreeTransactList() = default;

void TfmFreeTransactList::build()
{
    setObjectName(QStringLiteral("fmFreeTransactList"));
    setWindowTitle(QStringLiteral("Свободные транзакции"));
    // The same key goes to TakeOfferedColumns and EditColumns later; they must agree for the
    // column setup to concern this grid.
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("transact"));
    OperationList::ShowDoneWords(*Grid());
    btnShow->setToolTip(QStringLiteral("Показать статистику"));
    btnShow->setDefault(true);
    FListCMD = new TMemTable(this);
    FListPrograms = CreateHybridArray();
    FListPoints = CreateHybridArray();
    // The default editor is set here as a replaceable function; whoever substitutes another must
    // do it after construction, since build would overwrite an earlier one.
    EditTransact = [](const QString& transact, TOperationType mode, bool all, QWidget* parent) {
        return EditFreeTransact(transact, mode, all, parent);
    };

    QWidget* area = FilterArea();
    QGridLayout* grid = FilterGrid();
    auto* period = new QWidget(area);
    period->setObjectName(QStringLiteral("pnlDate"));
    FDFilter = CreateDataFiler(period, btnShow, 0);
    grid->addWidget(period, 0, 0, 1, 4);

    grid->addWidget(FilterControl<QLabel>("lblTypeId", QStringLiteral("Приход/расход:")), 1, 0);
    cbTypeId = FilterControl<QComboBox>("cbTypeId");
    // The second text is the value ComboGetValue hands to the "type" parameter: choosing "Приход"
    // sends 1, and "==ВСЕ==" sends -1 rather than leaving the parameter out.
    ComboAddItem(cbTypeId, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(cbTypeId, QStringLiteral("Приход"), QStringLiteral("1"));
    ComboAddItem(cbTypeId, QStringLiteral("Расход"), QStringLiteral("2"));
    cbTypeId->setCurrentIndex(0);
    grid->addWidget(cbTypeId, 1, 1);
    grid->addWidget(FilterControl<QLabel>("lblStatus", QStringLiteral("Статус:")), 1, 2);
    cbStatus = FilterControl<TCheckListCombo>("cbStatus");
    cbStatus->SetEmptyText(QStringLiteral("==ВСЕ=="));
    // The filter reads and fills the inner list, not the combo around it: FormCreate loads the
    // statuses into clbStatus and FilterParams takes the codes from it.
    clbStatus = cbStatus->List();
    clbStatus->setObjectName(QStringLiteral("clbStatus"));
    grid->addWidget(cbStatus, 1, 3);

    chkId = FilterControl<QCheckBox>("chkId", QStringLiteral("Все субдилеры"));
    // Subdealers' user IDs, one or several picked, as digits.
    edtId = FilterControl<TAmountField>("edtId", QStringLiteral("ID субдилеров"), TAmountField::TKind::Code);
    edtId->SetOptional(true);
    edtId->SetList(true);
    btnId = FilterControl<QToolButton>("btnId");
    btnId->setText(QStringLiteral("..."));
    auto* ids = new QHBoxLayout;
    ids->addWidget(edtId, 1);
    ids->addWidget(btnId);
    grid->addWidget(chkId, 2, 0);
    grid->addLayout(ids, 2, 1);

    cbLimit = FilterControl<QCheckBox>("cbLimit", QStringLiteral("Ограничение:"));
    cbLimit->setChecked(true);
    edtLimit = FilterControl<TAmountField>("edtLimit", QStringLiteral("Ограничение"), TAmountField::TKind::Whole);
    // The limit is a whole number from 0 to 999999999; it starts at 100 with the box ticked, so
    // the first request is limited unless the user changes that.
    edtLimit->SetRange(Decimal(), Decimal::fromInt(999999999));
    edtLimit->setText(QStringLiteral("100"));
    auto* limit = new QHBoxLayout;
    limit->addWidget(cbLimit);
    limit->addWidget(FilterControl<QLabel>("lblLimit", QStringLiteral("показать")));
    limit->addWidget(edtLimit, 1);
    limit->addWidget(FilterControl<QLabel>("lblLimit2", QStringLiteral("последних операций")));
    grid->addLayout(limit, 2, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    btnExtFilters = new QPushButton(QStringLiteral("Дополнительные фильтры"), this);
    btnExtFilters->setObjectName(QStringLiteral("btnExtFilters"));
    btnResetFilters = new QPushButton(QStringLiteral("Сбросить дополнительные фильтры"), this);
    btnResetFilters->setObjectName(QStringLiteral("btnResetFilters"));
    btnResetFilters->setEnabled(false);
    btnColumns = new QPushButton(QStringLiteral("Столбцы"), this);
    btnColumns->setObjectName(QStringLiteral("btnColumns"));
    btnColumns->setToolTip(QStringLiteral("Настройка отображения столбцов"));
    btnExport = new QPushButton(QStringLiteral("Экспорт списка"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    for (QPushButton* b : {btnExtFilters, btnResetFilters, btnColumns, btnExport})
        ButtonArea()->addWidget(b);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("pnlActions"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    btnAdd = new QPushButton(QStringLiteral("Добавить транзакцию"), actions);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnClone = new QPushButton(QStringLiteral("Клонировать"), actions);
    btnClone->setObjectName(QStringLiteral("btnClone"));
    btnClone->setEnabled(false);
    btnDetails = new QPushButton(QStringLiteral("Подробности транзакции"), actions);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnDetails->setEnabled(false);
    row->addWidget(btnAdd);
    row->addWidget(btnClone);
    row->addWidget(btnDetails);
    row->addStretch(1);
    BottomArea()->addWidget(actions);

    // Ties a button to a member function and runs it inside Guard, so a handler added here gets
    // the same error handling as the others. The handler pointer is captured by value because the
    // lambda outlives this call.
    auto on = [this](QAbstractButton* b, void (TfmFreeTransactList::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { Guard([&] { (this->*handler)(); }); });
    };
    on(btnExtFilters, &TfmFreeTransactList::btnExtFiltersClick);
    on(btnResetFilters, &TfmFreeTransactList::btnResetFiltersClick);
    on(btnColumns, &TfmFreeTransactList::btnColumnsClick);
    on(btnExport, &TfmFreeTransactList::btnExportClick);
    on(btnId, &TfmFreeTransactList::btnSubdealersClick);
    on(btnAdd, &TfmFreeTransactList::btnAddClick);
    on(btnClone, &TfmFreeTransactList::btnCloneClick);
    on(btnDetails, &TfmFreeTransactList::btnDetailsClick);
    // A new filter control must be added to this list as well as to FilterParams. The status entry
    // is the inner list, where the ticks are made.
    for (QWidget* w : std::initializer_list<QWidget*>{cbTypeId, clbStatus, chkId, edtId, edtLimit, cbLimit})
        WatchFilter(w);
    // toggled fires only on a change, so this relies on the starting state already matching: the
    // box was ticked above and the field is enabled by default.
    connect(cbLimit, &QCheckBox::toggled, edtLimit, &QWidget::setEnabled);

    // Kept as the last step because FormCreate fills and enables controls created above; any
    // control it touches has to exist by now.
    LoadAfterRightCheck(this, [this] { FormCreate(); });
}

// Loads four lookups in one batch and judges each answer on its own, so a failed one shows its
// error and the next is still processed. The points are the exception: without them the statuses
// are not loaded and the default filters are not set.
void TfmFreeTransactList::FormCreate()
{
    if (dmApi)
        dmApi->SetFormLang(this);
    // The order matters: the parameters below are set by position, so 1 is the accounts, 2 the
    // commands and 3 the points. Inserting an operation anywhere but at the end shifts them.
    QList<ISEMTRAOperationPtr> operations{CreateSEMTRAOperation(kPrograms, QStringLiteral("semtra/register_partner.py")),
                                          CreateSEMTRAOperation(kZenks, QStringLiteral("semtra/zenk.py")),
                                          CreateSEMTRAOperation(kCmds, QStringLiteral("semtra/rights.py")),
                                          CreateSEMTRAOperation(kPoints, QStringLiteral("semtra/direct.py"))};
    operations[1]->GetParams()->SetItems(QStringLiteral("stat_code"), QStringLiteral("-1"));
    operations[2]->GetParams()->SetItems(QStringLiteral("fin"), QStringLiteral("1"));
    operations[3]->GetParams()->SetItems(QStringLiteral("uid"), QString());
    const ICollectionOperationPtr batch = CreateCollectionOperation(operations);
    if (dmApi && dmApi->CMD())
        CreateThreadCollection()->Run(batch);

    // Both variables are reused for all the lookups. In each condition the checks stop at the
    // first failure, so err holds that check's message, and it is cleared before the next lookup
    // to keep an old text from being shown again.
    QString err;
    IDataSetPtr table;
    // Programs: name -> code.
    if (Judge(batch->GetResult(kPrograms), kPrograms, err)
        && listload::FirstTable(batch->GetResult(kPrograms), table, err)
        && listload::HasColumns(table, {QStringLiteral("name"), QStringLiteral("code_program")}, err)) {
        const int cName = listload::Column(table, QStringLiteral("name"));
        const int cCode = listload::Column(table, QStringLiteral("code_program"));
        // The visible name is the key and the code the value, the same way round as in the points
        // list below.
        for (int r = 0; r < table->GetRowCount(); ++r)
            FListPrograms->SetItems(listload::Cell(table, r, cName), listload::Cell(table, r, cCode));
    } else {
        ShowError(err + QStringLiteral("\"cmd=getlist_program\""));
    }
    // Accounts: "zenk=text" lines after the "all" line.
    err.clear();
    if (Judge(batch->GetResult(kZenks), kZenks, err) && listload::FirstTable(batch->GetResult(kZenks), table, err)
        && listload::HasColumns(table, {QStringLiteral("curr"), QStringLiteral("zenk"), QStringLiteral("summ"),
                                        QStringLiteral("name")},
                                err)) {
        // The value before the equals sign is what identifies the line, so "-1" stands for all
        // accounts. It is added only when the accounts have loaded; after a failure the list stays
        // empty.
        FListZenks.append(QStringLiteral("-1=") + AllItemText(QStringLiteral("==ВСЕ==")));
        for (int r = 0; r < table->GetRowCount(); ++r) {
            auto cell = [&](const char* f) { return listload::Cell(table, r, listload::Column(table, QLatin1String(f))); };
            FListZenks.append(cell("zenk") + u'=' + AccountItemText(cell("curr"), cell("zenk"), cell("summ"), cell("name")));
        }
    } else {
        ShowError(err);
    }
    // Financial commands.
    err.clear();
    // The commands are copied into a table owned by this screen, because the local table variable
    // is reassigned by the next lookup while the search dialog needs the commands later.
    if (!Judge(batch->GetResult(kCmds), kCmds, err) || !listload::FirstTable(batch->GetResult(kCmds), table, err)
        || !CopyTo(table, *FListCMD, nullptr, err))
        ShowError(err);
    // Points, then the statuses and the defaults.
    err.clear();
    // This flag is carried through the rest of the method: it first means that the points loaded,
    // then that the statuses loaded too, and only then are the defaults applied.
    bool points = Judge(batch->GetResult(kPoints), kPoints, err)
                  && listload::FirstTable(batch->GetResult(kPoints), table, err)
                  && listload::HasColumns(table, {QStringLiteral("num_point"), QStringLiteral("name")}, err);
    if (points) {
        FListPoints->SetItems(AllItemText(QStringLiteral("==ВСЕ==")), QStringLiteral("-1"));
        const int cNum = listload::Column(table, QStringLiteral("num_point"));
        const int cName = listload::Column(table, QStringLiteral("name"));
        // The key joins number and name and the value is the number alone: point 7 named "Касса"
        // becomes "7 - Касса" with the value "7".
        for (int r = 0; r < table->GetRowCount(); ++r)
            FListPoints->SetItems(listload::Cell(table, r, cNum) + QStringLiteral(" - ") + listload::Cell(table, r, cName),
                                  listload::Cell(table, r, cNum));
    } else {
        ShowError(err);
    }
    if (points) {
        Quietly([&] {
            err.clear();
            try {
                // A failure can come back as false with err filled or as an exception; both end as
                // points being false with a text in err. The message is shown after Quietly has
                // returned, not inside it.
                points = TLocalData::LoadToCheckComboBox(clbStatus, QStringLiteral("getlist_finoperation"), false, err,
                                                         QStringLiteral("done"));
            } catch (const std::exception& e) {
                err = QString::fromUtf8(e.what());
                points = false;
            }
        });
        if (!points)
            ShowError(err);
    }
    if (points) {
        const QDate today = QDate::currentDate();
        // The default period is the whole current day, from 00:00:00 to 23:59:59. The date is read
        // once so that both ends fall on the same day even if midnight passes in between.
        Quietly([&] { FDFilter->SetRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))); });
        ResetTypeLocal();
        // A missing dmApi or user key counts as having no right, which leaves the subdealer field
        // and its pick button disabled.
        const bool right = dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(kRightSubdealers);
        edtId->setEnabled(right);
        btnId->setEnabled(right);
    }
    MarkShow(false);
}

void TfmFreeTransactList::ResetTypeLocal()
{
    FTypeLocal.Reset();
    // Set after Reset so that the reset cannot wipe it; without the code the record would no
    // longer be tied to free transactions.
    FTypeLocal.cmd_codes = FreeTransactCode;
}

// Builds a new parameter set from the controls as they stand and from FTypeLocal. On false p
// already holds part of the parameters, so the caller must drop it. The typed fields are read
// through Wire without a check here, which is why BuildRequest calls Take on them first.
bool TfmFreeTransactList::FilterParams(IHybridArrayPtr& p, QString& reason) const
{
    p = CreateHybridArray();
    p->SetItems(QStringLiteral("code"), FreeTransactCode);
    const QDateTime begin = FDFilter->Begin(), end = FDFilter->End();
    OperationList::PutPeriod(*p, begin, end);
    p->SetItems(QStringLiteral("done"), OperationList::DoneCodes(*clbStatus));
    p->SetItems(QStringLiteral("type"), ComboGetValue(cbTypeId));
    p->SetItems(QStringLiteral("list_fields"), FixedFields());
    const bool limited = cbLimit->isChecked();
    // With the box ticked and 100 typed, is_limit is 1 and num_limit is 100; with it cleared,
    // is_limit is 0 and num_limit is not sent at all.
    p->SetItems(QStringLiteral("is_limit"), limited ? QStringLiteral("1") : QStringLiteral("0"));
    if (limited)
        p->SetItems(QStringLiteral("num_limit"), edtLimit->Wire());
    const TTypeLocal& r = FTypeLocal;
    OperationList::PutRecordFilters(*p, r);
    QString condition;
    // The amount filter is the one part that can be refused; the text in reason is passed up for
    // BuildRequest to show.
    if (!OperationList::AmountCondition(r, condition, reason))
        return false;
    p->SetItems(QStringLiteral("sum"), condition);
    // The tick wins over typed IDs: when it is set, "all" is sent and the field is ignored. With
    // no tick and an empty field the parameter is left out.
    if (chkId->isChecked())
        p->SetItems(QStringLiteral("subdealers"), QStringLiteral("all"));
    else if (!edtId->Wire().isEmpty())
        p->SetItems(QStringLiteral("subdealers"), edtId->Wire());
    return true;
}

// Returning false stops the request. Take checks a field only when its value will be used, so a
// bad limit does not matter while the limit box is cleared. The values it returns are dropped, as
// FilterParams reads the same fields again.
bool TfmFreeTransactList::BuildRequest(TListRequest& request)
{
    QString limit, ids;
    if (cbLimit->isChecked() && !edtLimit->Take(limit))
        return false;
    if (!chkId->isChecked() && !edtId->Take(ids))
        return false;
    QString reason;
    IHybridArrayPtr params;
    if (!FilterParams(params, reason)) {
        ShowError(reason);
        return false;
    }
    request.Title = QStringLiteral("Получение списка свободных транзакций");
    request.Cmd = QStringLiteral("getlist_finoperation");
    request.Script = kListStatistics;
    request.Params = params;
    return true;
}

void TfmFreeTransactList::AfterFill()
{
    // Fills FAllFields and FAllFieldsCaption, which btnColumnsClick hands to the column editor, so
    // that editor depends on a list having been loaded.
    OperationList::TakeOfferedColumns(*this, GridKeyName, FAllFields, FAllFieldsCaption);
    // An empty answer leaves both buttons as they were, so their handlers check for a current
    // transaction themselves.
    if (HasRows()) {
        btnClone->setEnabled(true);
        btnDetails->setEnabled(true);
    }
}

void TfmFreeTransactList::btnExtFiltersClick()
{
    MarkShow(true);
    // The dialog works with FTypeLocal and the lists FormCreate loaded. If it returns false,
    // neither the reset button nor the grid changes; otherwise the reload sends the record through
    // FilterParams.
    if (!GetFmSearchTransact(&FListZenks, FListPrograms, FListPoints, FTypeLocal, FListCMD, this))
        return;
    btnResetFilters->setEnabled(true);
    Refresh();
}

void TfmFreeTransactList::btnResetFiltersClick()
{
    MarkShow(true);
    // The record is restored before Refresh, because the request is built from it. Period, status
    // and the other visible filters keep their values.
    ResetTypeLocal();
    btnResetFilters->setEnabled(false);
    Refresh();
}

void TfmFreeTransactList::btnColumnsClick()
{
    OperationList::EditColumns(*this, FAllFields, FAllFieldsCaption, GridKeyName, [this] { return WasShow(); });
}

void TfmFreeTransactList::btnSubdealersClick()
{
    OperationList::PickSubdealers(*this, *edtId);
}

void TfmFreeTransactList::btnExportClick()
{
    // Export does nothing until WasShow reports that the list has been shown.
    if (!WasShow())
        return;
    ExportToXls();
}

void TfmFreeTransactList::btnAddClick()
{
    // An empty number asks the editor for a new transaction with one empty posting. The result is
    // not used, so the grid is not reloaded from here.
    EditTransact(QString(), otAdd, chkId->isChecked(), this);
}

void TfmFreeTransactList::btnCloneClick()
{
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    EditTransact(transact, otClone, chkId->isChecked(), this);
}

void TfmFreeTransactList::btnDetailsClick()
{
    // The fields are looked for first because the grid's columns may not include them before a
    // list has arrived; both values are needed for the details call below.
    if (!FDataSet->Active() || FDataSet->FindField(QStringLiteral("transact")) < 0
        || FDataSet->FindField(QStringLiteral("typelocal")) < 0)
        return;
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    TFace::ShowParamsFinOperation(transact, 0, QStringLiteral("-1"), CurrentValue(QStringLiteral("typelocal")));
}

void TfmFreeTransactList::RowDoubleClicked()
{
    // Goes through the button's handler to share its checks, so a double click with no current
    // transaction does nothing.
    btnDetailsClick();
}
