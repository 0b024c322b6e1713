/*
 * Runs the financial statistics screen: filters, a grid of operations, their totals and row
 * colours chosen by the user, on top of TListScreen. The constructors call build, which makes the
 * controls and ends in formCreate, where the saved colours and the server dictionaries are loaded.
 * BuildRequest checks the number fields and gets the parameters from FilterParams; AfterFill then
 * restores the colours and works out the totals. The extra filters are kept in FTypeLocal, shared
 * by the search dialog, the reset button, ApplyFilters and FilterParams. A mass run in progress
 * holds back the closing of the window.
 */
#include "operations/finstat/FinStOnline.h"

#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/LangFile.h"
#include "core/local/UserKey.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "operations/actions/MassRun.h"
#include "operations/finstat/FinStSearch.h"
#include "operations/finstat/OfferedColumns.h"
#include "operations/finstat/ProgramListThread.h"
#include "operations/finstat/TotalsPanel.h"
#include "operations/finstat/TransactColors.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/TitleSortWait.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

using picklists::LangText;

const QString kOnlineStatistics = QStringLiteral("semtra/statistics.py");
const QString kRights = QStringLiteral("semtra/rights.py");
// Command numbers checked as access rights: the first enables the subdealer ID field and its
// picker, the second the trust group lists.
constexpr int kRightSubdealers = 79021;
constexpr int kRightTrust = 73411;

// Without the service object or its key the answer is false, so the controls that depend on a
// right end up disabled.
bool HasRight(int command)
{
    return dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(command);
}

void Log(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

QLabel* Bold(QLabel* label)
{
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

TfmFinStOnline::TfmFinStOnline(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmFinStOnline::TfmFinStOnline(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmFinStOnline::~TfmFinStOnline() = default;

// The order matters: buildFilters and buildTotals create the controls, buildActions adds its own
// widgets to the same areas, and formCreate comes last because it sets and fills what they made.
void TfmFinStOnline::build()
{
    setObjectName(QStringLiteral("fmFinStOnline"));
    setWindowTitle(QStringLiteral("Финансовая статистика"));
    SetGridKey(GridKeyName);
    // Every load starts at the top of the new list, whatever sort the grid keeps.
    SetRowAfterFetch(TRowAfterFetch::First);
    btnShow->setToolTip(QStringLiteral("Показать статистику"));
    btnShow->setDefault(true);
    FCmdTable = new TMemTable(this);
    // Made once and then shared: formCreate hands these containers to the loaders, and the search
    // dialog and the grid's colouring work with the same ones.
    FProgramsList = CreateHybridArray();
    FPointsList = CreateHybridArray();
    FTransactColors = CreateHybridArray();

    buildFilters();
    buildTotals();

    buildActions();

    // These two actions are what HotKeyAction returns: the first flips FPreShow, the second
    // applies it to the trust group lists.
    OnPreShow = new QAction(QStringLiteral("OnPreShow"), this);
    OnPreShow->setObjectName(QStringLiteral("OnPreShow"));
    connect(OnPreShow, &QAction::triggered, this, [this] { Guard([this] { OnPreShowExecute(); }); });
    OnShow = new QAction(QStringLiteral("OnShow"), this);
    OnShow->setObjectName(QStringLiteral("OnShow"));
    connect(OnShow, &QAction::triggered, this, [this] { Guard([this] { OnShowExecute(); }); });

    // The colours are given as a function because formCreate loads them only later; a value taken
    // here could differ from what FTransactColors holds when a row is drawn.
    OperationList::InstallDoneColors(*Grid(), OperationList::TDoneColors(), [this] { return FTransactColors; });
    OperationList::ShowDoneWords(*Grid());
    // Newest and largest first: an unsorted column is sorted descending, a click on it again flips the order.
    SortTitlesWithWait(*Grid());
    // Each load is a new list: it starts at the grid's top row, in the order the stored sort gives it.
    formCreate();
}

void TfmFinStOnline::buildFilters()
{
    QWidget* area = FilterArea();
    QGridLayout* grid = FilterGrid();
    auto label = [this](const char* name, const QString& text) { return FilterControl<QLabel>(name, text); };

    // Row 0: date kind, the period, direction, status.
    btnDateType = new QToolButton(area);
    btnDateType->setObjectName(QStringLiteral("btnDateType"));
    btnDateType->setPopupMode(QToolButton::InstantPopup);
    pmDateType = new QMenu(btnDateType);
    pmDateType->setObjectName(QStringLiteral("pmDateType"));
    const QStringList kinds{QStringLiteral("По дате начала операции"), QStringLiteral("По дате завершения операции"),
                            QStringLiteral("По дате аннулирования операции")};
    for (int i = 0; i < kinds.size(); ++i) {
        QAction* a = pmDateType->addAction(kinds[i]);
        a->setObjectName(QStringLiteral("miDateType%1").arg(i));
        // The third kind is created but kept out of the menu. Its index 2 still has an icon and a
        // hint in setDateType and the code "date_back" in FilterParams, so the three places must
        // keep the same order.
        a->setVisible(i < 2);
        // `i` is captured by value because the loop variable is gone when the action fires.
        // MarkShow is called here and not in setDateType, so the first setDateType(0) in
        // formCreate does not trigger it.
        connect(a, &QAction::triggered, this, [this, i] {
            setDateType(i);
            MarkShow(true);
        });
    }
    btnDateType->setMenu(pmDateType);
    auto* period = new QWidget(area);
    period->setObjectName(QStringLiteral("pnlDate"));
    FrameDate = CreateDataFiler(period, btnShow, 55);
    auto* dates = new QHBoxLayout;
    dates->addWidget(btnDateType);
    dates->addWidget(period, 1);
    grid->addLayout(dates, 0, 0, 1, 4);

    lblTypeId = label("lblTypeId", QStringLiteral("Приход/расход:"));
    cbTypeId = new QComboBox(area);
    cbTypeId->setObjectName(QStringLiteral("cbTypeId"));
    // The last argument is the value FilterParams sends as "type", so the captions can be
    // translated freely while these codes must stay.
    ComboAddItem(cbTypeId, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(cbTypeId, QStringLiteral("Приход"), QStringLiteral("1"));
    ComboAddItem(cbTypeId, QStringLiteral("Расход"), QStringLiteral("2"));
    cbTypeId->setCurrentIndex(0);
    grid->addWidget(lblTypeId, 1, 0);
    grid->addWidget(cbTypeId, 1, 1);

    lblStatus = label("lblStatus", QStringLiteral("Статус:"));
    cbStatus = new TCheckListCombo(area);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->SetEmptyText(QStringLiteral("==ВСЕ=="));
    // The list inside the combo box: formCreate loads the dictionary into it, and FilterParams and
    // StatusName read the codes from it.
    clbStatus = cbStatus->List();
    clbStatus->setObjectName(QStringLiteral("clbStatus"));
    grid->addWidget(lblStatus, 1, 2);
    grid->addWidget(cbStatus, 1, 3);

    // Row 2: subdealers, limit, returns.
    lblSubdealers = label("lblSubdealers", QStringLiteral("ID:"));
    // Subdealers' user IDs, one or several picked, as digits.
    edtSubdealers = NewAmountField(area, "edtSubdealers", QStringLiteral("ID"), TAmountField::TKind::Code);
    // An empty field is a valid choice; FilterParams then leaves "subdealers" out of the request.
    edtSubdealers->SetOptional(true);
    edtSubdealers->SetList(true);
    btnSubdealers = new QToolButton(area);
    btnSubdealers->setObjectName(QStringLiteral("btnSubdealers"));
    btnSubdealers->setText(QStringLiteral("..."));
    chkAllSubdealers = new QCheckBox(QStringLiteral("Все субдилеры"), area);
    chkAllSubdealers->setObjectName(QStringLiteral("chkAllSubdealers"));
    auto* ids = new QHBoxLayout;
    ids->addWidget(edtSubdealers, 1);
    ids->addWidget(btnSubdealers);
    ids->addWidget(chkAllSubdealers);
    grid->addWidget(lblSubdealers, 2, 0);
    grid->addLayout(ids, 2, 1);

    chkLimit = new QCheckBox(QStringLiteral("Ограничение:"), area);
    chkLimit->setObjectName(QStringLiteral("chkLimit"));
    chkLimit->setChecked(true);
    pnlLimit = new QWidget(area);
    pnlLimit->setObjectName(QStringLiteral("pnlLimit"));
    auto* limit = new QHBoxLayout(pnlLimit);
    limit->setContentsMargins(0, 0, 0, 0);
    limit->addWidget(new QLabel(QStringLiteral("показать"), pnlLimit));
    edtLimit = NewAmountField(pnlLimit, "edtLimit", QStringLiteral("Ограничение"), TAmountField::TKind::Whole);
    edtLimit->SetRange(Decimal(), Decimal::fromInt(999999999));
    edtLimit->setText(QStringLiteral("100"));
    limit->addWidget(edtLimit, 1);
    limit->addWidget(new QLabel(QStringLiteral("последних операций"), pnlLimit));
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(chkLimit);
    limitRow->addWidget(pnlLimit, 1);
    grid->addLayout(limitRow, 2, 2, 1, 2);

    chkNoQueueReturns = new QCheckBox(QStringLiteral("Не выводить возвраты из очереди"), area);
    chkNoQueueReturns->setObjectName(QStringLiteral("chkNoQueueReturns"));
    grid->addWidget(chkNoQueueReturns, 3, 0, 1, 2);

    // Row 3: the trust groups, shown by the hot keys only.
    lblPayLevelTrust = label("lblPayLevelTrust", QStringLiteral("Группа отправителя:"));
    cbPayLevelTrust = new QComboBox(area);
    cbPayLevelTrust->setObjectName(QStringLiteral("cbPayLevelTrust"));
    lblShopLevelTrust = label("lblShopLevelTrust", QStringLiteral("Группа получателя:"));
    cbShopLevelTrust = new QComboBox(area);
    cbShopLevelTrust->setObjectName(QStringLiteral("cbShopLevelTrust"));
    auto* trust = new QHBoxLayout;
    for (QWidget* w : trustWidgets()) {
        trust->addWidget(w);
        w->hide();
    }
    grid->addLayout(trust, 3, 2, 1, 2);

    lblProgramState = Bold(label("lblProgramState", QString()));
    lblProgramState->setStyleSheet(QStringLiteral("color: #B00000;"));
    grid->addWidget(lblProgramState, 4, 0, 1, 4);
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
    ButtonArea()->addWidget(btnExtFilters);
    ButtonArea()->addWidget(btnResetFilters);
    ButtonArea()->addWidget(btnColumns);
    connect(btnExtFilters, &QPushButton::clicked, this, [this] { Guard([this] { btnExtFiltersClick(); }); });
    connect(btnResetFilters, &QPushButton::clicked, this, [this] { Guard([this] { btnResetFiltersClick(); }); });
    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    connect(btnSubdealers, &QToolButton::clicked, this, [this] { Guard([this] { btnSubdealersClick(); }); });

    for (QWidget* w : std::initializer_list<QWidget*>{cbTypeId, clbStatus, edtSubdealers, edtLimit, chkNoQueueReturns})
        WatchFilter(w);
    // Disabling the panel also disables the number field inside it, but its text stays and
    // FilterParams still reads it.
    connect(chkLimit, &QCheckBox::toggled, pnlLimit, &QWidget::setEnabled);
    // The right is tested again here, otherwise ticking and unticking the box would open the field
    // to a user who lacks it: with `all` false and no right both controls stay disabled.
    connect(chkAllSubdealers, &QCheckBox::toggled, this, [this](bool all) {
        edtSubdealers->setEnabled(!all && HasRight(kRightSubdealers));
        btnSubdealers->setEnabled(!all && HasRight(kRightSubdealers));
    });
}

void TfmFinStOnline::buildTotals()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlTotals"));
    QGridLayout* grid = OperationList::BuildTotalsGrid(panel, lblTotals, lblTotalsFail);

    auto* colors = new QVBoxLayout;
    colors->addWidget(new QLabel(QStringLiteral("Перекрасить транзакцию\nв цвет (локально):"), panel));
    auto* pick = new QHBoxLayout;
    btnColor = new QPushButton(panel);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    btnColor->setMinimumWidth(60);
    btnColor->setEnabled(false);
    btnColorPick = new QToolButton(panel);
    btnColorPick->setObjectName(QStringLiteral("btnColorPick"));
    btnColorPick->setText(QStringLiteral("..."));
    btnColorPick->setEnabled(false);
    pick->addWidget(btnColor);
    pick->addWidget(btnColorPick);
    colors->addLayout(pick);
    colors->addStretch(1);
    // rowCount() is read after BuildTotalsGrid has filled the grid, so the colour block spans all
    // rows of totals. The stretch on column 4 pushes the block to the right edge.
    grid->addLayout(colors, 0, 5, grid->rowCount(), 1);
    grid->setColumnStretch(4, 1);
    // Captures only `this`, and the picker's handler keeps its own copy, because this local is
    // gone once buildTotals returns.
    auto paintButton = [this] {
        btnColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(FColor.name()));
    };
    paintButton();
    // Paints the current row with the last chosen colour in one click; the picker below chooses a
    // new colour, remembers it in FColor and paints at once.
    connect(btnColor, &QPushButton::clicked, this, [this] { Guard([this] { SetRowColor(FColor); }); });
    connect(btnColorPick, &QToolButton::clicked, this, [this, paintButton] {
        Guard([&] {
            const QColor chosen = QColorDialog::getColor(FColor, this, QStringLiteral("Цвет операции"));
            // A cancelled colour dialog returns an invalid colour; the old choice stays and no row
            // is painted.
            if (!chosen.isValid())
                return;
            FColor = chosen;
            paintButton();
            SetRowColor(FColor);
        });
    });
    BottomArea()->addWidget(panel);
}

// Brings the finished controls to their starting state. Inside the block that follows the right
// check, a dictionary that reports a failure does not stop the next ones from loading, so the
// screen can open with some of its lists empty.
void TfmFinStOnline::formCreate()
{
    // The overrides first: whatever fails later, closing writes them back whole.
    QString reason;
    if (!TransactColors::Load(TransactColors::FileName(), FTransactColors, reason))
        Log(reason);
    if (dmApi)
        dmApi->SetFormLang(this);
    FPreShow = false;
    setDateType(0);

    // The dictionaries come from the server once the screen may open.
    LoadAfterRightCheck(this, [this] {
    TThreadProgramsList::Start(this, FProgramsList);

    Quietly([&] {
        const bool trust = HasRight(kRightTrust);
        for (QWidget* w : trustWidgets())
            w->setEnabled(trust);
        // The receiver's list is copied from the sender's instead of being loaded a second time.
        // Without the right nothing is loaded and the four widgets are disabled, so the hot keys
        // can show them but not make them usable.
        if (trust && TLocalData::LoadLevelTrust(cbPayLevelTrust)) {
            TFace::CopyCombo(*cbPayLevelTrust, *cbShopLevelTrust);
            cbShopLevelTrust->setCurrentIndex(cbShopLevelTrust->count() > 0 ? 0 : -1);
        }
    });

    if (dmApi) {
        IResultCMDPtr answer;
        QString err;
        FZenkList.clear();
        TLoadDB(dmApi).LoadZenks(FZenkList, err, answer, QString(), QStringLiteral("-1"), QString(), QString(), false,
                                 false);
    }

    {
        IResultCMDPtr res;
        QString err;
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("fin"), QStringLiteral("1"));
        bool ok = picklists::Send(QStringLiteral("Получение справочника команд"), QStringLiteral("getlist_cmd"),
                                  kRights, params, 2, 100, res, err);
        IDataSetPtr table;
        // Each step runs only if the one before succeeded, so `err` holds the text of the first
        // failure when the message is shown. The copied table is what the search dialog gets as
        // its commands.
        if (ok)
            ok = res->GetTableByIndex(0, table, err) && CopyTo(table, *FCmdTable, nullptr, err);
        if (!ok)
            ShowError(err);
    }

    Quietly([&] {
        QString err;
        bool ok = false;
        // An exception is turned into the same text as a reported failure, so both end in one
        // message. The list is then emptied, since a partly filled one would offer an incomplete
        // choice of statuses.
        try {
            ok = TLocalData::LoadToCheckComboBox(clbStatus, GridKeyName, false, err, QStringLiteral("done"));
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
        if (!ok) {
            clbStatus->clear();
            ShowError(err);
        }
    });

    {
        QString err;
        IResultCMDPtr answer;
        bool ok = false;
        try {
            ok = dmApi && TLocalData::LoadPoints(FPointsList, err, answer, QString(), QStringLiteral("==ВСЕ=="), true);
            if (!dmApi)
                err = QStringLiteral("CMD is empty");
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
        if (!ok) {
            // Remembered beyond the message because the starting period and the extra filters are
            // set only when the points were loaded.
            FPointsFailed = true;
            ShowError(err);
        }
    }
    if (!FPointsFailed) {
        const QDate today = QDate::currentDate();
        // The starting period is the whole current day, from 00:00:00 to 23:59:59. `today` is
        // taken once, so both ends fall on the same date even around midnight.
        Quietly([&] { FrameDate->SetRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))); });
        FIsShow = false;
        FTypeLocal.Reset();
    }
    });

    // Stands outside the checked block because it needs only the user's key and none of the
    // dictionaries.
    const bool ids = HasRight(kRightSubdealers);
    edtSubdealers->setEnabled(ids);
    btnSubdealers->setEnabled(ids);
    MarkShow(false);
}

// The one list of widgets that are placed, hidden, shown and enabled together. Its order is also
// their order in the row, each label before its box.
std::array<QWidget*, 4> TfmFinStOnline::trustWidgets() const
{
    return {lblPayLevelTrust, cbPayLevelTrust, lblShopLevelTrust, cbShopLevelTrust};
}

// `type` must be 0, 1 or 2: it indexes both tables directly, and FilterParams later turns the
// stored value into the "date_type" code.
void TfmFinStOnline::setDateType(int type)
{
    FDateType = type;
    static const char* const hints[] = {"message702", "message703", "message704"};
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
                                                   QStyle::SP_DialogCancelButton};
    btnDateType->setIcon(style()->standardIcon(icons[type]));
    btnDateType->setToolTip(LangText(QLatin1String(hints[type])));
}

// ---- Load ----------------------------------------------------------------------------------------------

bool TfmFinStOnline::FilterParams(IHybridArrayPtr& p, QString& reason) const
{
    // Only the amount condition can make this return false; `p` is then partly filled and
    // BuildRequest drops it. The method changes nothing on the screen and shows no message, so
    // reporting `reason` is up to the caller.
    p = CreateHybridArray();
    if (chkNoQueueReturns->isChecked())
        p->SetItems(QStringLiteral("stat_40905"), QStringLiteral("1"));
    // 0 sends "date_in", 1 "date_out" and 2 "date_back", in the order of the date menu.
    p->SetItems(QStringLiteral("date_type"), FDateType == 0   ? QStringLiteral("date_in")
                                             : FDateType == 1 ? QStringLiteral("date_out")
                                                              : QStringLiteral("date_back"));
    p->SetItems(QStringLiteral("type"), ComboGetValue(cbTypeId));
    const QDateTime begin = FrameDate->Begin(), end = FrameDate->End();
    OperationList::PutPeriod(*p, begin, end);
    p->SetItems(QStringLiteral("done"), OperationList::DoneCodes(*clbStatus));
    const TTypeLocal& r = FTypeLocal;
    OperationList::PutRecordFilters(*p, r);
    p->SetItems(QStringLiteral("code"), OperationList::FieldOrNone(r.cmd_codes));
    QString condition;
    if (!OperationList::AmountCondition(r, condition, reason))
        return false;
    p->SetItems(QStringLiteral("sum"), condition);
    p->SetItems(QStringLiteral("pay_level_trust"), ComboGetValue(cbPayLevelTrust));
    p->SetItems(QStringLiteral("shop_level_trust"), ComboGetValue(cbShopLevelTrust));
    // The tick wins over IDs still standing in the field; with no tick and no IDs the parameter is
    // not sent.
    if (chkAllSubdealers->isChecked())
        p->SetItems(QStringLiteral("subdealers"), QStringLiteral("all"));
    else if (!edtSubdealers->Wire().isEmpty())
        p->SetItems(QStringLiteral("subdealers"), edtSubdealers->Wire());
    QString fields, saveReason;
    // A failure reported here is only logged: the request still goes out with the list in
    // `fields`.
    if (!OperationList::ColumnList(GridKeyName, OperationList::FinOperationDefaultFields(),
                                   OperationList::FinOperationObligatoryFields(), fields, saveReason))
        Log(saveReason);
    p->SetItems(QStringLiteral("list_fields"), fields);
    // The number below is sent even when this flag is "0".
    p->SetItems(QStringLiteral("is_limit"), chkLimit->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Switched off, the limit's box cannot be edited: what it holds goes as it reads, its preset when it does not.
    const QString limit = edtLimit->Wire();
    p->SetItems(QStringLiteral("num_limit"), limit.isEmpty() ? QStringLiteral("100") : limit);
    return true;
}

bool TfmFinStOnline::BuildRequest(TListRequest& request)
{
    // Take is called for its check and the two results are not used, because FilterParams reads
    // the same fields again through Wire(). A field that is switched off is skipped, so a leftover
    // text in it cannot block a load.
    QString limit, subdealers;
    if (chkLimit->isChecked() && !edtLimit->Take(limit))
        return false;
    if (!chkAllSubdealers->isChecked() && !edtSubdealers->Take(subdealers))
        return false;
    QString reason;
    IHybridArrayPtr params;
    if (!FilterParams(params, reason)) {
        ShowError(reason);
        return false;
    }
    request.Title = QStringLiteral("Получение финансовой статистики");
    // The grid key doubles as the server command. It also names the stored column choice and the
    // status dictionary, so a change to it reaches all of these.
    request.Cmd = GridKeyName;
    request.Script = kOnlineStatistics;
    request.Params = params;
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

void TfmFinStOnline::AfterFill()
{
    // The columns the server offers are kept from each load, because btnColumnsClick builds its
    // chooser from them.
    OperationList::TakeOfferedColumns(*this, GridKeyName, FAllFields, FAllFieldsCaption);
    // The fill put the house cell drawing back; the status colours draw the current and selected rows too.
    OperationList::InstallDoneColors(*Grid(), OperationList::TDoneColors(), [this] { return FTransactColors; });
    // Computed from the rows in the table, so after a limited load the totals cover the loaded
    // operations and not the whole period.
    const OperationList::TFinTotals totals = OperationList::ComputeFinTotals(
        *FDataSet, LangText(QStringLiteral("output")), LangText(QStringLiteral("input")));
    const auto lines = totals.Lines();
    // Each line fills the pair of labels with the same index, so both label arrays need at least
    // as many entries as Lines() returns.
    for (size_t i = 0; i < lines.size(); ++i) {
        lblTotals[i]->setText(OperationList::FormatTotal(lines[i].Successful));
        lblTotalsFail[i]->setText(OperationList::FormatTotal(lines[i].Unsuccessful));
    }
    // Replaces the whole text, so notes added by AddProgramStateNote last until the next load.
    lblProgramState->setText(OperationList::FinTotalsState(totals));
    FIsShow = true;
    UpdateActions(false);
}

QStringList TfmFinStOnline::TotalsTexts() const
{
    QStringList out;
    for (QLabel* l : lblTotals)
        out << l->text();
    for (QLabel* l : lblTotalsFail)
        out << l->text();
    return out;
}

QString TfmFinStOnline::ProgramStateText() const
{
    return lblProgramState->text();
}

// A note already on screen is not added again, so repeated double clicks on a row leave one copy.
// The test is a plain search in the shown text, so a note that is part of a longer one counts as
// present.
void TfmFinStOnline::AddProgramStateNote(const QString& note)
{
    // The notes of the last load stay: a later note joins them instead of taking their place.
    const QString shown = lblProgramState->text();
    if (!shown.contains(note))
        lblProgramState->setText(shown.isEmpty() ? note : shown + QLatin1Char(' ') + note);
}

// ---- Actions -------------------------------------------------------------------------------------------

void TfmFinStOnline::buildActions()
{
    // FActions creates the menu and the mass run widgets; this screen places them and keeps the
    // pointers below as shortcuts to the same objects. It must therefore exist before any of the
    // lines that follow.
    FActions = new TFinStOnlineActions(*this);
    FilterGrid()->addWidget(FActions->pnlRowButtons, 5, 0, 1, 4);
    ButtonArea()->addLayout(FActions->Toolbar);
    BottomArea()->insertWidget(0, FActions->pMassQR);
    // CanChange depends on whether a run is in progress, so both its start and its end must be
    // announced to those who ask.
    connect(FActions->MassRun(), &TMassRun::runningChanged, this, [this] { emit canChangeChanged(); });
    pmGrid = FActions->pmGrid;
    miDetails = FActions->miDetails;
    miRefresh = FActions->miRefresh;
    pMassQR = FActions->pMassQR;
    btnMassQRCancel = FActions->btnMassQRCancel;
    gbMassQR = FActions->gbMassQR;
    mMassQR = FActions->mMassQR;
    btnMassQRBreak = FActions->btnMassQRBreak;
}

// Finds the code among the loaded statuses and returns text and code together, such as "Done" (1).
// A code that is not in the list, or a list that failed to load, gives just the code in quotes,
// such as "7".
QString TfmFinStOnline::StatusName(const QString& done) const
{
    // The texts of the "Статус:" list, which come from the server's dictionary of completion states.
    for (int i = 0; i < clbStatus->count(); ++i)
        if (clbStatus->item(i)->data(Qt::UserRole).toString() == done)
            return QStringLiteral("\"%1\" (%2)").arg(clbStatus->item(i)->text(), done);
    return QStringLiteral("\"%1\"").arg(done);
}

// ---- Colours -------------------------------------------------------------------------------------------

void TfmFinStOnline::SetRowColor(const QColor& color)
{
    // The colour is stored under the transaction number and not the row, so it stays with the
    // operation after a sort or a new load. It lives in memory until closeEvent saves it.
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (!HasRows() || transact.isEmpty() || !color.isValid())
        return;
    FTransactColors->SetItems(OperationList::TDoneColors::BuildTransactName(transact),
                              QString::number(OperationList::TDoneColors::ToTColor(color)));
    // The colour is not part of the table's data, so no data change prompts the view to redraw;
    // without this the row would keep its old look until the next repaint.
    Grid()->View()->viewport()->update();
}

// A failure is logged and returned but not shown. closeEvent ignores the result, so colours that
// cannot be written do not keep the window open.
bool TfmFinStOnline::SaveColors()
{
    QString reason;
    if (TransactColors::Save(TransactColors::FileName(), FTransactColors, reason))
        return true;
    Log(reason);
    return false;
}

void TfmFinStOnline::closeEvent(QCloseEvent* event)
{
    // A window closed during a mass run stops it and closes once the run has ended.
    if (MassRun()->Running()) {
        MassRun()->StopAndCloseList();
        event->ignore();
        return;
    }
    // Saved before the base class handles the event, and only when nothing holds the screen back.
    if (CanChange())
        SaveColors();
    TListScreen::closeEvent(event);
}

// Adds the mass run to the conditions of the base class, so the screen counts as busy until the
// run has ended.
bool TfmFinStOnline::CanChange()
{
    return TListScreen::CanChange() && !MassRun()->Running();
}

// Tells whether closing has to wait for a stop; StopForClose then asks for it.
bool TfmFinStOnline::StopsForClose()
{
    return MassRun()->Running();
}

// Only asks the run to stop, whereas closeEvent calls StopAndCloseList so that the window also
// closes once the run is over.
void TfmFinStOnline::StopForClose()
{
    MassRun()->Stop();
}

// ---- Buttons -------------------------------------------------------------------------------------------

void TfmFinStOnline::btnExtFiltersClick()
{
    MarkShow(true);
    // The dialog works on FTypeLocal with the dictionaries loaded in formCreate. Leaving it
    // without a confirmed choice returns here, before the reset button is enabled or a load is
    // started.
    if (!GetFmSearchTransact(&FZenkList, FProgramsList, FPointsList, FTypeLocal, FCmdTable, this))
        return;
    btnResetFilters->setEnabled(true);
    Refresh();
}

// Clears only what is kept in FTypeLocal, including a point code set by ApplyFilters. The filters
// on the screen itself, such as the period, the status and the limit, stay and apply to the
// reload.
void TfmFinStOnline::btnResetFiltersClick()
{
    FTypeLocal.Reset();
    btnResetFilters->setEnabled(false);
    Refresh();
}

void TfmFinStOnline::btnColumnsClick()
{
    // The table's state is passed as a function, so it is read when EditColumns asks and not fixed
    // at the moment of the click.
    OperationList::EditColumns(*this, FAllFields, FAllFieldsCaption, GridKeyName, [this] { return FDataSet->Active(); });
}

void TfmFinStOnline::btnSubdealersClick()
{
    OperationList::PickSubdealers(*this, *edtSubdealers);
}

void TfmFinStOnline::miDetailsClick()
{
    // Columns can be switched off, and the table then lacks their fields, so both needed fields
    // are looked up before their values are read. A missing one is told in the state line, and the
    // details are not opened.
    if (FDataSet->FindField(QStringLiteral("transact")) < 0) {
        AddProgramStateNote(
            QStringLiteral("В настройке столбцов выключен столбец \"Транзакция\", программа может некорректно работать."));
        return;
    }
    if (FDataSet->FindField(QStringLiteral("typelocal")) < 0) {
        AddProgramStateNote(
            QStringLiteral("В настройке столбцов выключен столбец \"Пр./расх.\", программа может некорректно работать."));
        return;
    }
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    // A ticked box gives "all" and typed IDs go in the same form as in the request. With neither
    // the value is "-1", unlike FilterParams, which leaves the parameter out.
    QString subdealers = chkAllSubdealers->isChecked() ? QStringLiteral("all") : edtSubdealers->Wire();
    if (subdealers.isEmpty())
        subdealers = QStringLiteral("-1");
    TFace::ShowParamsFinOperation(transact, FTypeLocal.is_archive == QLatin1String("1") ? 1 : 0, subdealers,
                                  CurrentValue(QStringLiteral("typelocal")));
}

// The actions are updated before the menu is handed over, so it opens in the state that fits the
// current row.
QMenu* TfmFinStOnline::PopupMenu()
{
    UpdateActions(true);
    return pmGrid;
}

void TfmFinStOnline::RowDoubleClicked()
{
    miDetailsClick();
}

// ---- Hot keys ------------------------------------------------------------------------------------------

QAction* TfmFinStOnline::HotKeyAction(THotKey key)
{
    // The first step gets the action that flips the flag; any other key value gets the one that
    // applies it.
    return key == THotKey::StepOne ? OnPreShow : OnShow;
}

// Changes nothing on screen until OnShowExecute applies the flag. As FPreShow starts false, the
// first key followed by the second shows the trust group lists, and the same pair again hides
// them; the second key alone repeats the present state.
void TfmFinStOnline::OnPreShowExecute()
{
    FPreShow = !FPreShow;
}

void TfmFinStOnline::OnShowExecute()
{
    for (QWidget* w : trustWidgets())
        w->setVisible(FPreShow);
}

// ---- Filters set by other screens ----------------------------------------------------------------------

void TfmFinStOnline::ApplyFilters(const TFinStFilters& f)
{
    Quietly([&] {
        // A bound that is not given keeps the current one, and the shift is applied after that:
        // with no Begin and a shift of -7 the start now on screen moves back seven days, while the
        // end stays. This method only sets the filters and does not start a load.
        QDateTime begin = f.Begin.value_or(FrameDate->Begin());
        const QDateTime end = f.End.value_or(FrameDate->End());
        if (f.BeginShiftDays != 0)
            begin = begin.addDays(f.BeginShiftDays);
        FrameDate->SetRange(begin, end);
        if (f.PointCode)
            FTypeLocal.point_code = *f.PointCode;
        // Unticking "all subdealers" matters when a user ID is given as well, since FilterParams
        // would otherwise send "all" and pass over the ID. Index -1 leaves the trust group lists
        // with nothing chosen.
        if (f.ClearLimits) {
            chkLimit->setChecked(false);
            chkAllSubdealers->setChecked(false);
            cbPayLevelTrust->setCurrentIndex(-1);
            cbShopLevelTrust->setCurrentIndex(-1);
        }
        if (f.UserId)
            edtSubdealers->setText(*f.UserId);
    });
}
