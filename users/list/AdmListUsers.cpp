/*
 * Builds and runs the screen that lists users, either as a tab with filters, totals and menus or
 * as a modal picker for other screens. BuildRequest() and FilterParams() turn the filter controls
 * into a server request; AfterFill() and UpdateMarks() work out the totals. Menu items and buttons
 * act on the current row or the marked rows, and some reload the list when the operation reports
 * success. The trust level controls stay hidden until two hot-key steps, run in order, reveal
 * them. FFormSelect, set by SetSelectMode(), decides between tab and picker.
 */
#include "users/list/AdmListUsers.h"

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/LangFile.h"
#include "core/service/AccessHelpers.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/Decimal.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/FitScrollArea.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/ColumnChooser.h"
#include "shell/dialogs/RequiredInput.h"
#include "users/list/Partners.h"
#include "users/operations/AdmBPAInfo.h"
#include "users/operations/AdmBlockSumm.h"
#include "users/operations/AdmCancelRemoveDigitalPassport.h"
#include "users/operations/AdmComissList.h"
#include "users/operations/AdmPassportHistory.h"
#include "users/operations/AdmRemoveDigitalPassport.h"
#include "users/operations/AdmSendSMS.h"
#include "users/operations/AdmZenksSet.h"
#include "users/operations/Blocking.h"
#include "users/operations/GetListDocumentPrintType.h"
#include "users/operations/LevelRisk.h"
#include "users/operations/LevelTrust.h"
#include "users/operations/SecChangePassword.h"
#include "users/operations/SecIp.h"
#include "users/operations/UserAccounts.h"
#include "users/operations/UserCommands.h"
#include "users/operations/UserPassport.h"
#include "users/regdata/FmRegData.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

const QString kScriptSubdealer = QStringLiteral("semtra/subdealer.py");
const QString kScriptRights = QStringLiteral("semtra/rights.py");
// aVizLevelTrustExecute() asks the user's key for access to this number before it arms the trust
// level toggle.
constexpr int kTrustCommand = 52528;

// The five block flags by the number of their list item.
const char* const kBlockFlags[] = {nullptr, "block_input", "block_output", "block_balance", "block_fin", "block_full"};

// Writes nothing when the API object or its log is missing, so callers need no check of their own.
void Log(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

QString Fit(const QString& text, int length)
{
    return text.left(length);
}

// The balance of a cell in ten-thousandths (rounded half away from zero); false for an empty one.
bool BalanceRaw(const QVariant& cell, int64_t& raw)
{
    // A cell may hold a Decimal or its text. Blank text, and text for which Decimal::parse() gives
    // no value, leave d empty, and raw then keeps what the caller had in it.
    std::optional<Decimal> d;
    if (cell.metaType() == QMetaType::fromType<Decimal>())
        d = cell.value<Decimal>();
    else if (cell.isValid() && !cell.toString().trimmed().isEmpty())
        d = Decimal::parse(cell.toString().trimmed());
    if (!d)
        return false;
    // Division truncates towards zero and the remainder keeps the sign, so both signs need their
    // own test: 12345678 gives 1234 and 5678, hence 1235; -12345678 gives -1234 and -5678, hence
    // -1235.
    const int64_t r = d->raw();
    const int64_t q = r / 10000, rest = r % 10000;
    raw = q + (rest >= 5000 ? 1 : rest <= -5000 ? -1 : 0);
    return true;
}

// "# ### ### ### ##0": groups of three digits apart by a blank.
QString Grouped(qint64 value)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value);
    // Goes from the right, so a blank put in does not shift the places still to come: 1234567
    // becomes 1234 567 at index 4, then 1 234 567 at index 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return negative ? QLatin1Char('-') + digits : digits;
}

// "# ### ### ### ##0.00" of an amount in ten-thousandths, with the program's decimal separator.
QString GroupedAmount(int64_t raw)
{
    const bool negative = raw < 0;
    const int64_t magnitude = negative ? -raw : raw;
    // Rounds to hundredths before splitting: 12345678 stands for 1234.5678, which gives 123457
    // hundredths and the text 1 234,57.
    const int64_t cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    const QString text = Grouped(cents / 100) + QLatin1Char(',') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // An amount that rounds to nothing loses its sign: -49 shows as 0,00 and not as -0,00.
    return negative && cents != 0 ? QLatin1Char('-') + text : text;
}

// The request carries -1 where a search field is not filled in; an empty text is turned into it
// here.
QString OrMinusOne(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-1") : text;
}

// The first pair becomes the selection, so callers put the entry with value -1, which restricts
// nothing, in front.
QComboBox* ValueCombo(QWidget* parent, const char* name, const QList<QPair<QString, QString>>& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    for (const auto& [text, value] : items)
        ComboAddItem(combo, text, value);
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

// ---- RBPADresult -------------------------------------------------------------------------------------------

RBPADresult RBPADresult::FromAnswer(const IResultCMDPtr& answer)
{
    // A null answer gives back a record with nothing filled in. Col1 to Col4 come from the bpa
    // fields and Col5 to Col8 from the nko fields, each cut to its length by Fit().
    RBPADresult r;
    if (!answer)
        return r;
    auto v = [&](const char* name, int length) { return Fit(answer->GetAnswerValue(QLatin1String(name)), length); };
    r.Col1 = v("bpa_amount_begin", 32);
    r.Col2 = v("bpa_shop", 32);
    r.Col3 = v("bpa_pay", 32);
    r.Col4 = v("bpa_amount_end", 32);
    r.Col5 = v("nko_amount_begin", 32);
    r.Col6 = v("nko_comiss", 32);
    r.Col7 = v("nko_comiss_to_bpa", 32);
    r.Col8 = v("nko_amount_end", 32);
    r.DogNum = v("agreement_number", 128);
    r.DogDate = v("date_reg", 64);
    return r;
}

// ---- Creation ----------------------------------------------------------------------------------------------

TfmAdmListUsers::TfmAdmListUsers(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmAdmListUsers::TfmAdmListUsers(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmAdmListUsers::~TfmAdmListUsers() = default;

// Shared by both constructors. The order matters: formCreate() sets dates, fills lists and calls
// UpdateMarks(), so the filters, the summary and the menus have to exist by then.
void TfmAdmListUsers::build()
{
    setObjectName(QStringLiteral("fmAdmListUsers"));
    setWindowTitle(QStringLiteral("Список пользователей"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("uid"));
    // The server's refusal of the list is its word to the user, not a fault.
    SetRefusalBox(TRefusalBox::Information);
    SetTree(QStringLiteral("uid"), QStringLiteral("uid_main"));

    TGrid* grid = Grid();
    grid->SetSearchPanelVisible(true);
    grid->SetFilterRowVisible(true);
    grid->SetCheckColumnVisible(true);
    SetEmptyText(QStringLiteral("Поиск..."));
    grid->SetRowColorHook([](const TMemTable&, int row, QColor& background, QColor&) {
        if (row % 2 == 1)
            background = QColor(0xEF, 0xEF, 0xEF);
    });
    // Marks are followed through both a click in the grid and marksChanged. UpdateMarks() recounts
    // from scratch, so a second run for the same change gives the same totals.
    connect(grid->View(), &QAbstractItemView::clicked, this, [this] { Guard([this] { UpdateMarks(); }); });
    connect(this, &TListScreen::marksChanged, this, [this] { Guard([this] { UpdateMarks(); }); });

    buildFilters();
    buildSummary();
    buildMenus();

    // Neither this action nor aMagicValue gets a shortcut or a place in a menu here;
    // HotKeyAction() hands them out by key step.
    aVizLevelTrust = new QAction(QStringLiteral("aVizLevelTrust"), this);
    aVizLevelTrust->setObjectName(QStringLiteral("aVizLevelTrust"));
    connect(aVizLevelTrust, &QAction::triggered, this, [this] { Guard([this] { aVizLevelTrustExecute(); }); });
    aMagicValue = new QAction(QStringLiteral("aMagicValue"), this);
    aMagicValue->setObjectName(QStringLiteral("aMagicValue"));
    connect(aMagicValue, &QAction::triggered, this, [this] { Guard([this] { aMagicValueExecute(); }); });

    // Qt tells the main Enter key (Key_Return) from the keypad one (Key_Enter), so both are bound.
    // The shortcut context limits them to focus inside this screen, so other open screens do not
    // react.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { Guard([this] { Refresh(); }); });
    }

    formCreate();
}

// Creates the filter controls and lays them out as label and field pairs, in grid columns 0 and 1
// and in columns 2 and 3. The values are read back in FilterParams(), so a new filter needs a line
// there as well as here.
void TfmAdmListUsers::buildFilters()
{
    QWidget* area = FilterArea();
    QGridLayout* grid = FilterGrid();
    auto label = [this](const char* name, const QString& text) { return FilterControl<QLabel>(name, text); };
    auto edit = [this](const char* name) { return FilterControl<QLineEdit>(name); };

    // Column 0-1: period, series, resident, limit, trust level.
    chkPeriod = new QCheckBox(QStringLiteral("с"), area);
    chkPeriod->setObjectName(QStringLiteral("chkPeriod"));
    dtpBegin = NewDateField(area, "dtpBegin", QStringLiteral("Период с"));
    dtpBegin->setCalendarPopup(true);
    lblEnd = label("lblEnd", QStringLiteral("по"));
    dtpEnd = NewDateField(area, "dtpEnd", QStringLiteral("Период по"));
    dtpEnd->setCalendarPopup(true);
    auto* period = new QHBoxLayout;
    period->addWidget(chkPeriod);
    period->addWidget(dtpBegin);
    period->addWidget(lblEnd);
    period->addWidget(dtpEnd);
    period->addStretch(1);
    grid->addLayout(period, 0, 0, 1, 2);

    lblPassports = label("lblPassports", QStringLiteral("Серия цифрового паспорта"));
    cbPassports = new TCheckListCombo(area);
    cbPassports->setObjectName(QStringLiteral("cbPassports"));
    // The drop-down's list is kept as a member of its own, because loadPassports() and
    // FilterParams() work directly on its items.
    clbPassports = cbPassports->List();
    clbPassports->setObjectName(QStringLiteral("clbPassports"));
    grid->addWidget(lblPassports, 1, 0);
    grid->addWidget(cbPassports, 1, 1);

    lblResident = label("lblResident", QStringLiteral("Резидент:"));
    cbResident = ValueCombo(area, "cbResident",
                            {{QStringLiteral("==ВСЕ=="), QStringLiteral("-1")},
                             {QStringLiteral("Резидент"), QStringLiteral("0")},
                             {QStringLiteral("Не резидент"), QStringLiteral("1")}});
    grid->addWidget(lblResident, 2, 0);
    grid->addWidget(cbResident, 2, 1);

    chkLimit = new QCheckBox(QStringLiteral("Ограничение:"), area);
    chkLimit->setObjectName(QStringLiteral("chkLimit"));
    chkLimit->setChecked(true);
    edtLimit = NewAmountField(area, "edtLimit", chkLimit->text(), TAmountField::TKind::Whole);
    // The field takes 0 to 999999999 and starts at 100. With chkLimit off the request sends -1
    // instead of the field's value.
    edtLimit->SetRange(Decimal(), Decimal::fromInt(999999999));
    edtLimit->SetValue(*Decimal::fromInt(100));
    lblLimit = label("lblLimit", QStringLiteral("пользователей"));
    auto* limit = new QHBoxLayout;
    limit->addWidget(edtLimit, 1);
    limit->addWidget(lblLimit);
    grid->addWidget(chkLimit, 3, 0);
    grid->addLayout(limit, 3, 1);

    lblLevel = label("lblLevel", QStringLiteral("Уровень доверия"));
    cbLevel = ValueCombo(area, "cbLevel", {{QStringLiteral("==ВСЕ=="), QStringLiteral("-1")}});
    grid->addWidget(lblLevel, 4, 0);
    grid->addWidget(cbLevel, 4, 1);
    // Hidden from the start. The hidden state of cbLevel is also the record of whether the trust
    // level is shown: TrustLevelVisible() reads it, so cbLevel must not be hidden for another
    // reason.
    lblLevel->hide();
    cbLevel->hide();

    // Column 2-3: the searches.
    lblPhone = label("lblPhone", QStringLiteral("Поиск по телефону"));
    edtPhone = edit("edtPhone");
    SetPhoneInput(edtPhone, true);
    lblEmail = label("lblEmail", QStringLiteral("Поиск по e-mail"));
    edtEmail = edit("edtEmail");
    lblId = label("lblId", QStringLiteral("Поиск по ID"));
    // A user ID, with the wildcards of a search.
    edtId = FilterControl<TAmountField>("edtId", QStringLiteral("Поиск по ID"), TAmountField::TKind::Code);
    // An empty ID is a normal state: FilterParams() sends it as -1.
    edtId->SetOptional(true);
    edtId->SetWildcards(true);
    lblCard = label("lblCard", QStringLiteral("Поиск по ном.карты"));
    edtCard = edit("edtCard");
    lblZenk = label("lblZenk", QStringLiteral("Поиск по номеру счета:"));
    edtZenk = edit("edtZenk");
    lblUserData = label("lblUserData", QStringLiteral("Поиск по др.данным"));
    edtUserData = edit("edtUserData");
    const QList<QPair<QLabel*, QLineEdit*>> searches{{lblPhone, edtPhone}, {lblEmail, edtEmail}, {lblId, edtId},
                                                     {lblCard, edtCard},   {lblZenk, edtZenk},   {lblUserData, edtUserData}};
    // One column of searches, so that the filter fits a small screen beside its buttons.
    for (int i = 0; i < searches.size(); ++i) {
        grid->addWidget(searches[i].first, i, 2);
        grid->addWidget(searches[i].second, i, 3);
    }

    // Under the first column: hierarchy and registration; under the searches: blocks.
    lblHierarchy = label("lblHierarchy", QStringLiteral("Иерархия:"));
    cbHierarchy = new QComboBox(area);
    cbHierarchy->setObjectName(QStringLiteral("cbHierarchy"));
    lblRegConfirm = label("lblRegConfirm", QStringLiteral("Регистрация:"));
    cbRegConfirm = ValueCombo(area, "cbRegConfirm",
                              {{QStringLiteral("==ВСЕ=="), QStringLiteral("-1")},
                               {QStringLiteral("не подтверждена"), QStringLiteral("0")},
                               {QStringLiteral("подтверждена"), QStringLiteral("1")}});
    lblBlocks = label("lblBlocks", QStringLiteral("Блокировки"));
    cbBlocks = new TCheckListCombo(area);
    cbBlocks->setObjectName(QStringLiteral("cbBlocks"));
    cbBlocks->SetEmptyText(QStringLiteral("Нет блокировок"));
    clbBlocks = cbBlocks->List();
    clbBlocks->setObjectName(QStringLiteral("clbBlocks"));
    const QStringList blocks{QStringLiteral("Без блокировок"), QStringLiteral("Есть заблокированные счета на ввод"),
                             QStringLiteral("Есть заблокированные счета на вывод"),
                             QStringLiteral("Заблокированы средства на счете"),
                             QStringLiteral("Заблокированы фин.операции"), QStringLiteral("Полная блокировка")};
    // The position becomes the item's number, which FilterParams() uses as an index into
    // kBlockFlags: item 4, the blocked financial operations, is block_fin. Captions and flags must
    // therefore keep the same order.
    for (int i = 0; i < blocks.size(); ++i)
        CheckListAddItem(clbBlocks, blocks[i], i);
    grid->addWidget(lblHierarchy, 5, 0);
    grid->addWidget(cbHierarchy, 5, 1);
    grid->addWidget(lblRegConfirm, 6, 0);
    grid->addWidget(cbRegConfirm, 6, 1);
    grid->addWidget(lblBlocks, 6, 2);
    grid->addWidget(cbBlocks, 6, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    btnColumns = new QPushButton(QStringLiteral("Столбцы"), this);
    btnColumns->setObjectName(QStringLiteral("btnColumns"));
    btnExport = new QPushButton(QStringLiteral("Экспорт"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setToolTip(QStringLiteral("Экспорт списка"));
    ButtonArea()->addWidget(btnColumns);
    ButtonArea()->addWidget(btnExport);
    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guard([this] { btnExportClick(); }); });

    for (QWidget* w : std::initializer_list<QWidget*>{chkPeriod, dtpBegin, dtpEnd, chkLimit, edtLimit, edtPhone, edtEmail,
                                                     edtId, edtCard, edtZenk, edtUserData, cbResident, cbLevel,
                                                     cbRegConfirm, cbHierarchy, clbPassports})
        WatchFilter(w);
    // The dates go into the request only while chkPeriod is ticked, so they can be edited only
    // then.
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });
    connect(chkLimit, &QCheckBox::toggled, edtLimit, &QWidget::setEnabled);
    // A choice is stored in the configuration file under Main/UserListHierarchy, from where
    // loadHierarchy() restores it when the screen is next built. An index below 0 means a combo
    // without a selection, such as an emptied one, and leaves nothing to store.
    connect(cbHierarchy, &QComboBox::currentIndexChanged, this, [this] {
        if (!dmApi || !dmApi->ConfigKRV || cbHierarchy->currentIndex() < 0)
            return;
        QString reason;
        TIniFile ini(dmApi->ConfigKRV->ConfigFileName);
        if (!ini.WriteString(QStringLiteral("Main"), QStringLiteral("UserListHierarchy"), ComboGetValue(cbHierarchy),
                             reason))
            ShowError(reason);
    });
    connect(clbBlocks, &QListWidget::itemChanged, this, [this] { Guard([this] { blockListChanged(); }); });
}

// Makes three strips for the bottom of the screen: buttons for several users, the totals, and the
// picker's button. SetSelectMode() shows the first two for a tab and the third for a picker.
void TfmAdmListUsers::buildSummary()
{
    pnlMany = new QWidget(this);
    pnlMany->setObjectName(QStringLiteral("pnlMany"));
    auto* many = new QHBoxLayout(pnlMany);
    many->setContentsMargins(0, 0, 0, 0);
    btnManyPassport = new QPushButton(QStringLiteral("Цифровой паспорт"), pnlMany);
    btnManyPassport->setObjectName(QStringLiteral("btnManyPassport"));
    btnManyTrust = new QPushButton(QStringLiteral("Уровень доверия"), pnlMany);
    btnManyTrust->setObjectName(QStringLiteral("btnManyTrust"));
    many->addWidget(btnManyPassport);
    many->addWidget(btnManyTrust);
    many->addStretch(1);
    // UpdateMarks() enables it once more than one row is marked.
    pnlMany->setEnabled(false);
    connect(btnManyPassport, &QPushButton::clicked, this, [this] {
        // road is a local of the handler, so it lasts until Guard() has returned; addItem() does
        // the same for the menu items.
        TRoadScope road(0);
        Guard([this] { miManyPassportClick(); });
    });
    connect(btnManyTrust, &QPushButton::clicked, this, [this] {
        TRoadScope road(0);
        Guard([this] { miManyTrustClick(); });
    });

    pnlSummary = new QWidget(this);
    pnlSummary->setObjectName(QStringLiteral("pnlSummary"));
    auto* summary = new QGridLayout(pnlSummary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setHorizontalSpacing(8);
    summary->setVerticalSpacing(1);
    auto caption = [this](const char* name, const QString& text, bool bold = false) {
        auto* l = new QLabel(text, pnlSummary);
        l->setObjectName(QLatin1String(name));
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    // A value label is a bold caption with no text yet. The minimum width and the right alignment
    // keep the figures in place while they change.
    auto value = [&](const char* name) {
        QLabel* l = caption(name, QString(), true);
        l->setMinimumWidth(110);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    summary->addWidget(caption("lblBalanceHeader", QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО БАЛАНСАМ"), true), 0, 0, 1, 2);
    summary->addWidget(caption("lblSumCaption", QStringLiteral("Сумма:")), 1, 0);
    summary->addWidget(lblSum = value("lblSum"), 1, 1);
    summary->addWidget(caption("lblListHeader", QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО СПИСКУ"), true), 0, 3, 1, 6);
    summary->addWidget(caption("lblCountCaption", QStringLiteral("Всего в списке:")), 1, 3);
    summary->addWidget(lblCount = value("lblCount"), 1, 4);
    summary->addWidget(caption("lblMarkedCaption", QStringLiteral("Всего отмечено:")), 1, 5);
    summary->addWidget(lblMarked = value("lblMarked"), 1, 6);
    summary->addWidget(caption("lblMarkedSumCaption", QStringLiteral("Сумма на отмеченных:")), 1, 7);
    summary->addWidget(lblMarkedSum = value("lblMarkedSum"), 1, 8);
    // Column 2 is just a gap between the two blocks, and column 9 is an empty one that takes the
    // spare width, so the figures stay together on the left.
    summary->setColumnMinimumWidth(2, 24);
    summary->setColumnStretch(9, 1);

    pnlSelect = new QWidget(this);
    pnlSelect->setObjectName(QStringLiteral("pnlSelect"));
    auto* select = new QHBoxLayout(pnlSelect);
    select->setContentsMargins(0, 0, 0, 0);
    select->addStretch(1);
    btnSelect = new QPushButton(QStringLiteral("Выбрать"), pnlSelect);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    select->addWidget(btnSelect);
    connect(btnSelect, &QPushButton::clicked, this, [this] { Guard([this] { btnSelectClick(); }); });
    pnlSelect->hide();

    BottomArea()->addWidget(pnlMany);
    BottomArea()->addWidget(pnlSummary);
    BottomArea()->addWidget(pnlSelect);
    // The several-users actions take the marks a run over them is using up.
    LockWhileRunning(pnlMany);
}

// Common base of the menu items: names the action, attaches a command number unless it is 0, and
// runs the handler under Guard() when triggered. The handler is copied into the connection, so the
// caller's function object need not outlive the call.
QAction* TfmAdmListUsers::addItem(QMenu* menu, const QString& objectName, const QString& caption,
                                  const std::function<void()>& handler, int command)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(objectName);
    if (command)
        SetCommandNumber(a, command);
    // The pop-ups' items open for every logged-in user whatever number they carry: the server refuses what the
    // key lacks, and the windows they open check no number of their own.
    connect(a, &QAction::triggered, this, [handler] {
        TRoadScope road(0);
        Guard(handler);
    });
    return a;
}

// Wraps a method of the screen and drops the call when there is no current uid, so methods hooked
// up this way can pass CurrentUid() on without testing it.
QAction* TfmAdmListUsers::addItem(QMenu* menu, const QString& objectName, const QString& caption,
                                  void (TfmAdmListUsers::*handler)(), int command)
{
    // An operation on a user has nothing to act on before a list with rows is shown.
    return addItem(menu, objectName, caption, [this, handler] {
        if (!CurrentUid().isEmpty())
            (this->*handler)();
    }, command);
}

// For items that do not depend on a current user, such as refresh and export. The lambda selects
// the addItem() overload that has no uid test.
QAction* TfmAdmListUsers::addListItem(QMenu* menu, const QString& objectName, const QString& caption,
                                      void (TfmAdmListUsers::*handler)())
{
    return addItem(menu, objectName, caption, [this, handler] { (this->*handler)(); });
}

void TfmAdmListUsers::buildMenus()
{
    using L = TfmAdmListUsers;
    pmUser = new QMenu(this);
    pmUser->setObjectName(QStringLiteral("pmUser"));

    QMenu* passport = pmUser->addMenu(QStringLiteral("Цифровой паспорт"));
    passport->setObjectName(QStringLiteral("miPassportGroup"));
    addItem(passport, QStringLiteral("miRegData"), QStringLiteral("Регистрационные данные"), &L::miRegDataClick, 79012);
    QAction* miPassport = addItem(passport, QStringLiteral("miPassport"), QStringLiteral("Цифровой паспорт"), &L::miPassportClick);
    addItem(passport, QStringLiteral("miSimplePersonification"), QStringLiteral("Упрощенная идентификация"),
            &L::miSimplePersonificationClick);
    QAction* miRecall = addItem(passport, QStringLiteral("miRecall"), QStringLiteral("Отсроченный отзыв паспорта"),
                                &L::miRecallClick);
    QAction* miCancelRecall = addItem(passport, QStringLiteral("miCancelRecall"),
                                      QStringLiteral("Отмена отсроченного отзыва паспорта"), &L::miCancelRecallClick);
    addItem(passport, QStringLiteral("miPassportHistory"), QStringLiteral("История смены паспортов"),
            &L::miPassportHistoryClick);
    addItem(passport, QStringLiteral("miBpaInfo"), QStringLiteral("Данные по регистратору"), &L::miBpaInfoClick);
    miLevelTrust = addItem(passport, QStringLiteral("miLevelTrust"), QStringLiteral("Уровень доверия..."),
                           &L::miLevelTrustClick);
    // setTrustLevelVisible() shows it together with the level filter and the level_trust column.
    miLevelTrust->setVisible(false);
    addItem(passport, QStringLiteral("miLevelRisk"), QStringLiteral("Уровень риска"), &L::miLevelRiskClick);
    addListItem(passport, QStringLiteral("miPartner"), QStringLiteral("Партнер"), &L::miPartnerClick);
    // Worked out when the submenu opens, because the answer depends on the row that is current
    // then. The text None in recall_date_need means that no recall is set: a recall can then be
    // ordered, otherwise it can be cancelled, provided FResShow is set. The two items are never
    // enabled together.
    connect(passport, &QMenu::aboutToShow, this, [this, miPassport, miRecall, miCancelRecall] {
        const bool rows = HasRows();
        const bool none = CurrentValue(QStringLiteral("recall_date_need")) == QLatin1String("None");
        miPassport->setEnabled(rows);
        miRecall->setEnabled(rows && none);
        miCancelRecall->setEnabled(FResShow && rows && !none);
    });

    QMenu* security = pmUser->addMenu(QStringLiteral("Безопасность"));
    security->setObjectName(QStringLiteral("miSecurityGroup"));
    addItem(security, QStringLiteral("miChangeLogin"), QStringLiteral("Изменить логин"), &L::miChangeLoginClick, 79035);
    addItem(security, QStringLiteral("miChangePassword"), QStringLiteral("Изменить пароль на вход в систему ..."),
            &L::miChangePasswordClick, 79045);
    addItem(security, QStringLiteral("miSmsPassword"), QStringLiteral("Отправить новый пароль на вход по СМС"),
            &L::miSmsPasswordClick, 78606);
    addItem(security, QStringLiteral("miChangePayPassword"), QStringLiteral("Изменить платежный пароль ..."),
            &L::miChangePayPasswordClick, 73429);
    addItem(security, QStringLiteral("miSmsPayPassword"), QStringLiteral("Отправить новый платежный пароль  по СМС"),
            &L::miSmsPayPasswordClick, 78607);
    addItem(security, QStringLiteral("miRegEmail"), QStringLiteral("Послать повторное, регистрационное письмо"),
            &L::miRegEmailClick, 78935);
    addItem(security, QStringLiteral("miSendSms"), QStringLiteral("Послать пользователю СМС..."), &L::miSendSmsClick);
    addItem(security, QStringLiteral("miConfirmRegistration"), QStringLiteral("Подтвердить регистрацию пользователя"),
            &L::miConfirmRegistrationClick);
    addItem(security, QStringLiteral("miAccessIp"), QStringLiteral("Доступ по IP"), &L::miAccessIpClick);
    addItem(security, QStringLiteral("miBlocking"), QStringLiteral("Блокировка"), &L::miBlockingClick);

    QMenu* accounts = pmUser->addMenu(QStringLiteral("Счета и операции"));
    accounts->setObjectName(QStringLiteral("miAccountsGroup"));
    addItem(accounts, QStringLiteral("miNewAccount"), QStringLiteral("Создать новый счет для пользователя"),
            &L::miNewAccountClick, 12337);
    addItem(accounts, QStringLiteral("miAccounts"), QStringLiteral("Счета пользователя"), &L::miAccountsClick);
    addItem(accounts, QStringLiteral("miBalanceHistory"), QStringLiteral("История баланса"), &L::miBalanceHistoryClick);
    addItem(accounts, QStringLiteral("miTransfer"), QStringLiteral("Зачисление на счет"), &L::miTransferClick);
    addItem(accounts, QStringLiteral("miCorrection"), QStringLiteral("Корректирующее списание средств"),
            &L::miCorrectionClick);
    addItem(accounts, QStringLiteral("miOverdraft"), QStringLiteral("Списание овердрафта"), &L::miOverdraftClick);
    addItem(accounts, QStringLiteral("miBlockSumm"), QStringLiteral("Заблокировать средства на счете..."),
            &L::miBlockSummClick);
    addItem(accounts, QStringLiteral("miCommissions"), QStringLiteral("Указать системные комиссии для пользователя(ей)"),
            &L::miCommissionsClick);

    QMenu* reports = pmUser->addMenu(QStringLiteral("Отчеты, печатные формы"));
    reports->setObjectName(QStringLiteral("miReportsGroup"));
    addItem(reports, QStringLiteral("miBpaAct"), QStringLiteral("Акт сверки БПА"), &L::miBpaActClick);
    addItem(reports, QStringLiteral("miFnsNotice"), QStringLiteral("Уведомление в ФНС"), &L::miFnsNoticeClick);
    addItem(reports, QStringLiteral("miAccountCertificate"), QStringLiteral("Справка об открытии счета"),
            &L::miAccountCertificateClick);
    addItem(reports, QStringLiteral("miCardAnketa"), QStringLiteral("Анкета на получение карты"), &L::miCardAnketaClick)
        ->setVisible(false);
    addItem(reports, QStringLiteral("miAnketaFizFace"), QStringLiteral("Анкета клиента - Физического лица"),
            &L::miAnketaFizFaceClick)
        ->setVisible(false);
    addItem(reports, QStringLiteral("miPollingList"), QStringLiteral("Опросный лист клиента - физического лица"),
            &L::miPollingListClick)
        ->setVisible(false);
    addItem(reports, QStringLiteral("miDocuments"), QStringLiteral("Список анкет для печати"), &L::miDocumentsClick);

    QMenu* copy = pmUser->addMenu(QStringLiteral("Копировать"));
    copy->setObjectName(QStringLiteral("miCopyGroup"));
    const QList<QPair<QString, QString>> copies{{QStringLiteral("E-mail"), QStringLiteral("email_reg")},
                                                {QStringLiteral("Номер мобильного телефона"), QStringLiteral("mobilenumber")},
                                                {QStringLiteral("ID"), QStringLiteral("uid")},
                                                {QStringLiteral("ФИО"), QStringLiteral("name")},
                                                {QStringLiteral("IP регистрации"), QStringLiteral("ip_reg")},
                                                {QStringLiteral("Номера счетов"), QStringLiteral("zenk")},
                                                {QStringLiteral("Номера карт"), QStringLiteral("cards")}};
    // The capture copies the field name, because the handler outlives both the copies list and
    // this method. A lambda goes to the overload without the uid test, so with no current row the
    // handler passes on whatever CurrentValue() returns.
    for (const auto& [caption, field] : copies)
        addItem(copy, QStringLiteral("miCopy_") + field, caption, [this, field = field] { miCopyClick(field); });

    QMenu* list = pmUser->addMenu(QStringLiteral("Операции со списком"));
    list->setObjectName(QStringLiteral("miListGroup"));
    QAction* find = addListItem(list, QStringLiteral("miFind"), QStringLiteral("Найти..."), &L::miFindClick);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    miFindNext = addItem(list, QStringLiteral("miFindNext"), QStringLiteral("Найти далее"), [] {});
    miFindNext->setEnabled(false);
    QAction* refresh = addListItem(list, QStringLiteral("miRefresh"), QStringLiteral("Обновить список"), &L::miRefreshClick);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    addListItem(list, QStringLiteral("miExportExcel"), QStringLiteral("Экспортировать список в Excel"),
            &L::miExportExcelClick);
    addListItem(list, QStringLiteral("miExportIni"), QStringLiteral("Экспортировать в INI файл"), &L::miExportIniClick);
    // The keys work without the menu open.
    for (QAction* a : {find, refresh}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }

    addItem(pmUser, QStringLiteral("miDeleteUser"), QStringLiteral("Удалить пользователя"), &L::miDeleteUserClick);

    pmUsers = new QMenu(this);
    pmUsers->setObjectName(QStringLiteral("pmUsers"));
    // These two handlers read the marks themselves, so no current user is asked for here. The
    // buttons of pnlMany run the same two methods.
    addListItem(pmUsers, QStringLiteral("miManyPassport"), QStringLiteral("Цифровой паспорт"), &L::miManyPassportClick);
    addListItem(pmUsers, QStringLiteral("miManyTrust"), QStringLiteral("Уровень доверия"), &L::miManyTrustClick);
}

void TfmAdmListUsers::formCreate()
{
    // The screen starts as a tab; SetSelectMode() makes it a picker afterwards where one is
    // wanted.
    FFormSelect = stTab;
    pnlSelect->hide();
    const QDate today = QDate::currentDate();
    Quietly([&] {
        dtpBegin->setDate(today);
        dtpEnd->setDate(today);
    });
    // The toggled signal fires only on a change, so the first enabled state of the two dates has
    // to be set by hand.
    dtpBegin->setEnabled(chkPeriod->isChecked());
    dtpEnd->setEnabled(chkPeriod->isChecked());
    Quietly([this] { loadHierarchy(); });
    // The series come from the server: asked once the list may open.
    LoadAfterRightCheck(this, [this] { Quietly([this] { loadPassports(); }); });
    // Puts zeros into the totals of the marked rows and keeps pnlMany disabled while there is no
    // list yet.
    UpdateMarks();
}

// Fills the combo from local data, then restores the stored choice. A refusal and an exception end
// in the same message, and the stored choice is then not read.
void TfmAdmListUsers::loadHierarchy()
{
    QString err;
    bool ok = false;
    try {
        ok = TLocalData::LoadToComboBox(cbHierarchy, QStringLiteral("sub_getlist_users"), false, err,
                                        QStringLiteral("hierarchy"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok) {
        ShowError(err);
        return;
    }
    // 0 is the choice when there is no configuration or no stored entry.
    QString value = QStringLiteral("0");
    if (dmApi && dmApi->ConfigKRV)
        value = TIniFile(dmApi->ConfigKRV->ConfigFileName)
                    .ReadString(QStringLiteral("Main"), QStringLiteral("UserListHierarchy"), QStringLiteral("0"));
    // Without the blocker, restoring the value could fire currentIndexChanged and write the same
    // value straight back to the file.
    const QSignalBlocker quiet(cbHierarchy);
    ComboSetValue(cbHierarchy, value);
}

void TfmAdmListUsers::loadPassports()
{
    // The list and the codes are emptied together and later filled row by row together, since
    // FilterParams() matches an item to its code by position. After a failed load both are empty,
    // and the request carries -1 for the passport.
    clbPassports->clear();
    FPassportCodes.clear();
    IResultCMDPtr res;
    QString err;
    bool ok = false;
    try {
        ok = dmApi && dmApi->SendCMDUI(QStringLiteral("Получение списка серий цифровых паспортов"),
                                       QStringLiteral("adm_getlist_type_passport"), kScriptRights, CreateHybridArray(),
                                       2, 100, res, err);
        if (!dmApi)
            err = QStringLiteral("CMD is empty");
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    IDataSetPtr table;
    // res is looked at only after a successful call, and a missing table counts as a failure of
    // the whole load.
    if (ok && !res->GetTableByName(QStringLiteral("digital_passports"), table, err))
        ok = false;
    if (!ok) {
        ShowError(err);
        return;
    }
    const IColumnHeadCollectionPtr header = table->GetHeader();
    // Columns are found by name, so their order in the answer is free. If some are missing, the
    // message names the first one in the order code, serial, name.
    const int code = header->IndexOf(QStringLiteral("code")), serial = header->IndexOf(QStringLiteral("serial")),
              name = header->IndexOf(QStringLiteral("name"));
    if (code < 0 || serial < 0 || name < 0) {
        ShowError(QStringLiteral("Column not exist:") +
                  QLatin1String(code < 0 ? "code" : serial < 0 ? "serial" : "name"));
        return;
    }
    // Silences the list's own signals until the method ends, so filling it does not look like
    // ticking by the user.
    const QSignalBlocker quiet(clbPassports);
    for (int row = 0; row < table->GetRowCount(); ++row) {
        FPassportCodes << table->GetItem(row, code).toString();
        CheckListAddItem(clbPassports,
                         table->GetItem(row, serial).toString() + QStringLiteral(" - ") + table->GetItem(row, name).toString(),
                         table->GetItem(row, code).toString());
    }
    cbPassports->SetEmptyText(QString());
}

void TfmAdmListUsers::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. What follows belongs to the first show by the program and must not run again, or
    // it would tick item 0 over the user's later choice.
    if (event->spontaneous() || FShownOnce)
        return;
    FShownOnce = true;
    if (dmApi) {
        QString err;
        SetFormLang(this, dmApi->LangFile, {}, err);
    }
    // The list starts with item 0 ticked, which makes FilterParams() send -1 for the five block
    // flags.
    if (clbBlocks->count() > 0)
        clbBlocks->item(0)->setCheckState(Qt::Checked);
}

// ---- Picker ------------------------------------------------------------------------------------------------

void TfmAdmListUsers::SetSelectMode(TSelectType mode)
{
    FFormSelect = mode;
    // As a picker the list serves the screen that asked for a user, without the menus the list's right brings.
    if (mode != stTab)
        SetPickerUse(this);
    // Going back to a tab undoes what the picker branch below hides or shows, so a widget added to
    // one branch belongs in the other too.
    if (mode == stTab) {
        pnlSelect->hide();
        pnlSummary->show();
        pnlMany->show();
        btnColumns->show();
        btnExport->show();
        Grid()->SetCheckColumnVisible(true);
        return;
    }
    setWindowTitle(QStringLiteral("Пользователи"));
    pnlMany->hide();
    btnExport->hide();
    btnColumns->hide();
    pnlSummary->hide();
    pnlSelect->show();
    // Marks are needed only to pick several users; picking one goes by the current row.
    Grid()->SetCheckColumnVisible(mode == stMany);
    ResizeWithinScreen(*this, {1100, 640});
}

void TfmAdmListUsers::btnSelectClick()
{
    // Emptied first, so an attempt that ends early leaves no result from a previous one.
    FSelectResult.clear();
    FSelectUserName.clear();
    if (!FDataSet->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют значения для выбора"));
        return;
    }
    if (FDataSet->IsEmpty())
        return;
    // Several users come back as uids joined with commas and without names; a single one comes
    // with its name.
    if (FFormSelect == stMany) {
        FSelectResult = MarkedUids().join(u',');
    } else {
        FSelectResult = CurrentUid();
        FSelectUserName = CurrentValue(QStringLiteral("name"));
    }
    // Set before close(), because GetSubdialer() looks at it as soon as ShowModal() returns. A
    // window closed without this button leaves it unset, and the caller gets false.
    FConfirmed = true;
    close();
}

// Gives the uids in the order of MarkedRows(). A list that is not open gives an empty result,
// which the callers that fall back to the current user treat as nothing marked.
QStringList TfmAdmListUsers::MarkedUids() const
{
    QStringList ids;
    if (!FDataSet->Active())
        return ids;
    for (int row : FDataSet->MarkedRows())
        ids << Value(row, QStringLiteral("uid"));
    return ids;
}

// Runs the list as a modal picker and returns true only after the select button has confirmed a
// choice. Both outputs are cleared first, so they are empty on false. The results are read from
// the form after it has closed, so the form has to live until the end of the function.
bool GetSubdialer(bool many, QString& ids, QString& names, QWidget* parent)
{
    ids.clear();
    names.clear();
    auto form = std::make_unique<TfmAdmListUsers>(parent ? parent : QApplication::activeWindow());
    form->SetSelectMode(many ? stMany : stOne);
    form->ShowModal();
    if (!form->Confirmed())
        return false;
    ids = form->FSelectResult;
    names = form->FSelectUserName;
    return true;
}

// names is dropped, because picking several users does not fill it.
bool GetSubdialers(QString& ids)
{
    QString names;
    return GetSubdialer(true, ids, names);
}

// ---- The list ----------------------------------------------------------------------------------------------

IHybridArrayPtr TfmAdmListUsers::FilterParams() const
{
    // Translates the controls into named request fields, mostly with -1 for a filter that is not
    // set. The dates differ: they are left out altogether unless the period is ticked.
    IHybridArrayPtr p = CreateHybridArray();
    if (chkPeriod->isChecked()) {
        p->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
        p->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    }
    // Runs from the last item to the first so that item 0 comes last: its -1 values are set after
    // the 0 and 1 of items 5 to 1. With item 0 off and only item 2 ticked, block_output gets 1 and
    // the other four flags get 0.
    for (int i = clbBlocks->count() - 1; i >= 0; --i) {
        const QListWidgetItem* item = clbBlocks->item(i);
        const int number = item->data(Qt::UserRole).toInt();
        const bool checked = item->checkState() == Qt::Checked;
        if (number >= 1 && number <= 5)
            p->SetItems(QLatin1String(kBlockFlags[number]), checked ? QStringLiteral("1") : QStringLiteral("0"));
        else if (number == 0 && checked)
            for (int flag = 5; flag >= 1; --flag)
                p->SetItems(QLatin1String(kBlockFlags[flag]), QStringLiteral("-1"));
    }
    p->SetItems(QStringLiteral("reg_confirm"), ComboGetValue(cbRegConfirm));
    // Read after BuildRequest's Take passed.
    p->SetItems(QStringLiteral("limit"), chkLimit->isChecked() ? edtLimit->Wire() : QStringLiteral("-1"));
    p->SetItems(QStringLiteral("resident"), ComboGetValue(cbResident));
    p->SetItems(QStringLiteral("id_user"), OrMinusOne(edtId->Wire()));
    p->SetItems(QStringLiteral("mobilenumber"), OrMinusOne(edtPhone->text()));
    p->SetItems(QStringLiteral("email"), OrMinusOne(edtEmail->text()));
    // No control feeds this field or index_card further down, so both go out as -1 each time.
    p->SetItems(QStringLiteral("uin_user"), QStringLiteral("-1"));
    p->SetItems(QStringLiteral("user_data"), OrMinusOne(edtUserData->text()));
    p->SetItems(QStringLiteral("card_number"), OrMinusOne(edtCard->text()));
    p->SetItems(QStringLiteral("level"), ComboGetValue(cbLevel));
    QStringList codes;
    // Items and codes are paired by position; the second bound keeps the index inside
    // FPassportCodes if the two differ in length. The ticked codes are sent joined with commas.
    for (int i = 0; i < clbPassports->count() && i < FPassportCodes.size(); ++i)
        if (clbPassports->item(i)->checkState() == Qt::Checked)
            codes << FPassportCodes[i];
    p->SetItems(QStringLiteral("passport"), codes.isEmpty() ? QStringLiteral("-1") : codes.join(u','));
    p->SetItems(QStringLiteral("index_card"), QStringLiteral("-1"));
    const QString zenk = edtZenk->text();
    // Just the last 20 characters are sent: an entry of 23 characters loses its first three.
    p->SetItems(QStringLiteral("zenk"), zenk.isEmpty() ? QStringLiteral("-1") : zenk.right(20));
    p->SetItems(QStringLiteral("hierarchy"), ComboGetValue(cbHierarchy));
    return p;
}

bool TfmAdmListUsers::BuildRequest(TListRequest& request)
{
    // Take() has to accept the limit and the ID before FilterParams() reads them with Wire(); a
    // refused value ends the request here. The limit is not checked while its box is off, because
    // -1 is sent then whatever the field holds.
    if (QString limit; chkLimit->isChecked() && !edtLimit->Take(limit))
        return false;
    if (QString id; !edtId->Take(id))
        return false;
    request.Title = QStringLiteral("Получение списка пользователей");
    request.Cmd = QStringLiteral("sub_getlist_users");
    request.Script = kScriptSubdealer;
    request.Params = FilterParams();
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

void TfmAdmListUsers::ApplyColumnRules()
{
    // Passes the present state back in, so nothing toggles; it brings the level_trust column in
    // line with the filter.
    setTrustLevelVisible(TrustLevelVisible());
}

void TfmAdmListUsers::AfterFill()
{
    // Adds up whole ten-thousandths instead of floating-point numbers, so no rounding error builds
    // up in the addition. Without a balance column the loop does not start and the sum shows as
    // 0,00; empty cells are skipped.
    int64_t sum = 0;
    const int f = FDataSet->FindField(QStringLiteral("balance"));
    for (int row = 0; f >= 0 && row < FDataSet->RecordCount(); ++row) {
        int64_t raw = 0;
        if (BalanceRaw(FDataSet->Cell(row, f), raw))
            sum += raw;
    }
    lblSum->setText(GroupedAmount(sum));
    lblCount->setText(Grouped(FDataSet->RecordCount()));
    UpdateMarks();
}

QString TfmAdmListUsers::SumText() const { return lblSum->text(); }
QString TfmAdmListUsers::CountText() const { return lblCount->text(); }
QString TfmAdmListUsers::MarkedCountText() const { return lblMarked->text(); }
QString TfmAdmListUsers::MarkedSumText() const { return lblMarkedSum->text(); }

void TfmAdmListUsers::UpdateMarks()
{
    // A call that arrives while another is still running returns at once, so the totals being
    // built are not reset halfway.
    if (FInMarks)
        return;
    FInMarks = true;
    FMarkedSum = 0;
    FMarkedCount = 0;
    if (HasRows()) {
        const int f = FDataSet->FindField(QStringLiteral("balance"));
        for (int row : FDataSet->MarkedRows()) {
            int64_t raw = 0;
            // Counts the marked rows whose balance can be read, so FMarkedCount may be lower than
            // the data set's MarkedCount(), which decides on pnlMany below.
            if (f >= 0 && BalanceRaw(FDataSet->Cell(row, f), raw)) {
                FMarkedSum += raw;
                ++FMarkedCount;
            }
        }
        lblCount->setText(Grouped(FDataSet->RecordCount()));
    }
    lblMarkedSum->setText(GroupedAmount(FMarkedSum));
    lblMarked->setText(Grouped(FMarkedCount));
    pnlMany->setEnabled(FDataSet->Active() && FDataSet->MarkedCount() > 1);
    FInMarks = false;
}

QMenu* TfmAdmListUsers::CurrentPopup() const
{
    // A picker has no pop-up menu at all.
    if (FFormSelect != stTab)
        return nullptr;
    // Two marks or more switch to the menu for several users, the same threshold that enables
    // pnlMany. A single mark still gives the menu for the current row.
    return FDataSet->Active() && FDataSet->MarkedCount() >= 2 ? pmUsers : pmUser;
}

QMenu* TfmAdmListUsers::PopupMenu()
{
    return CurrentPopup();
}

void TfmAdmListUsers::RowDoubleClicked()
{
    if (FFormSelect == stTab) {
        // This direct call does not pass through addItem(), so it needs a road scope of its own.
        // In a picker the double click does nothing here.
        TRoadScope road(0);
        miRegDataClick();
    }
}

bool TfmAdmListUsers::TrustLevelVisible() const
{
    // isHidden() and not isVisible(): the latter is false for a control whose parent is not on
    // screen, for example in a background tab, and the level would then read as switched off.
    return !cbLevel->isHidden();
}

// Keeps four places in step: the label, the filter, the menu item and the grid column. The column
// is looked up at each call, as the grid may not have it.
void TfmAdmListUsers::setTrustLevelVisible(bool visible)
{
    lblLevel->setVisible(visible);
    cbLevel->setVisible(visible);
    miLevelTrust->setVisible(visible);
    const int f = Grid()->FindColumn(QStringLiteral("level_trust"));
    if (f >= 0)
        Grid()->SetColumnVisible(f, visible);
}

void TfmAdmListUsers::blockListChanged()
{
    // A conflict exists only while item 0 is ticked; the other items combine freely.
    if (clbBlocks->count() == 0 || clbBlocks->item(0)->checkState() != Qt::Checked)
        return;
    // Each other ticked item is cleared with a message of its own. Ticking item 3 while item 0 is
    // on is thus undone at once, and ticking item 0 while 2 and 4 are on clears both and shows two
    // messages.
    for (int i = 1; i < clbBlocks->count(); ++i) {
        QListWidgetItem* item = clbBlocks->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        {
            // Without the blocker, setCheckState() would fire itemChanged and enter this method
            // again. The inner braces lift it before the message is shown.
            const QSignalBlocker quiet(clbBlocks);
            item->setCheckState(Qt::Unchecked);
        }
        ShowError(QStringLiteral("Недопустимо использовать статус \"Без блокировок\" со статусом \"%1\"")
                      .arg(item->text()));
    }
    cbBlocks->SetEmptyText(QStringLiteral("Нет блокировок"));
}

// ---- Hot keys ------------------------------------------------------------------------------------------------

QAction* TfmAdmListUsers::HotKeyAction(THotKey key)
{
    if (FFormSelect != stTab)
        return nullptr;
    // StepOne arms the trust level toggle and the other key carries it out. A picker offers
    // neither.
    return key == THotKey::StepOne ? aVizLevelTrust : aMagicValue;
}

void TfmAdmListUsers::aVizLevelTrustExecute()
{
    if (!FDataSet->Active())
        return;
    Log(QStringLiteral("OnClick: Ctrl + Alt + T 1"));
    // This step only arms the next one, and nothing becomes visible yet. Without the access right
    // FTrustFlag stays as it was.
    if (dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(kTrustCommand)) {
        Log(QStringLiteral("OnClick: Ctrl + Alt + T 2"));
        FTrustFlag = true;
    } else {
        Log(QStringLiteral("OnClick: Ctrl + Alt + T 3"));
    }
}

void TfmAdmListUsers::aMagicValueExecute()
{
    if (!FDataSet->Active())
        return;
    Log(QStringLiteral("OnClick: Ctrl + Alt + S 1"));
    // Kept for the toggle at the end of the method, which shows the trust level if it was hidden
    // and hides it if it was shown.
    const bool wasShown = TrustLevelVisible();
    miLevelTrust->setVisible(false);
    if (const int f = Grid()->FindColumn(QStringLiteral("level_trust")); f >= 0)
        Grid()->SetColumnVisible(f, false);
    Log(QStringLiteral("OnClick: Ctrl + Alt + S : FIsLoad:") + QLatin1Char(FIsLoad ? '1' : '0'));
    // The server is asked for the levels at the first run only; later runs reuse what is in the
    // combo.
    if (!FIsLoad) {
        Log(QStringLiteral("OnClick: Ctrl + Alt + S 1.1"));
        IResultCMDPtr res;
        QString err;
        bool ok = false;
        try {
            ok = dmApi && dmApi->SendCMDUI(QStringLiteral("Получение уровня доверия к пользователю"),
                                           QStringLiteral("getlist_level_trust"), kScriptRights, CreateHybridArray(), 2,
                                           100, res, err);
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
        IDataSetPtr table;
        if (ok && !res->GetTableByIndex(0, table, err))
            ok = false;
        // Column 0 is used as the value and column 1 as the text of an entry, so the table needs
        // at least two columns.
        if (ok && table->GetColCount() < 2) {
            err = QStringLiteral("Column not exist:1");
            ok = false;
        }
        if (ok) {
            // Clearing and refilling the combo would otherwise send out index changes that no user
            // made.
            const QSignalBlocker quiet(cbLevel);
            cbLevel->clear();
            ComboAddItem(cbLevel, AllItemText(QStringLiteral("==ВСЕ==")), QStringLiteral("-1"));
            for (int row = 0; row < table->GetRowCount(); ++row)
                ComboAddItem(cbLevel, table->GetItem(row, 1).toString(), table->GetItem(row, 0).toString());
            cbLevel->setCurrentIndex(0);
        } else {
            ShowError(err);
        }
        FIsLoad = true;
    }
    Log(QStringLiteral("OnClick: Ctrl + Alt + S 2"));
    const bool entries = cbLevel->count() > 0;
    if (entries)
        Log(QStringLiteral("OnClick: Ctrl + Alt + S 3"));
    Log(QStringLiteral("OnClick: Ctrl + Alt + S 4"));
    if (entries && FTrustFlag) {
        Log(QStringLiteral("OnClick: Ctrl + Alt + S 4.0.1"));
        setTrustLevelVisible(!wasShown);
        Log(QStringLiteral("OnClick: Ctrl + Alt + S 4.0.2"));
        // The flag is used up, so a further toggle needs the first step again.
        FTrustFlag = false;
        Log(QStringLiteral("OnClick: Ctrl + Alt + S 4.0.3"));
    } else {
        Log(QStringLiteral("OnClick: Ctrl + Alt + S 4.1"));
    }
}

// ---- Buttons and list operations --------------------------------------------------------------------------------

void TfmAdmListUsers::btnColumnsClick()
{
    // The column chooser works on a loaded list, so one that is not open is loaded first; if it is
    // still not open after that, nothing is offered. Accepted changes are followed by another
    // load.
    if (!FDataSet->Active())
        Refresh();
    if (!FDataSet->Active())
        return;
    if (EditFieldsWithParam(*Grid(), FTable, GridKeyName, QStringLiteral("Fields"), this))
        Refresh();
}

void TfmAdmListUsers::miFindClick()
{
    throw std::runtime_error("Код не реализован");
}

void TfmAdmListUsers::miRefreshClick()
{
    Refresh();
}

void TfmAdmListUsers::miCopyClick(const QString& field)
{
    // The log is passed along where there is one; without dmApi the pointer is null.
    StrToClipbrd(CurrentValue(field), dmApi ? dmApi->Log() : nullptr);
}

// ---- The per-user operations -------------------------------------------------------------------------------------

void TfmAdmListUsers::miRegDataClick()
{
    const QString uid = CurrentUid();
    // admin is false just when the row is the logged-in user's own, with the IDs compared without
    // regard to case. With no dmApi or no key it is true.
    const bool admin = !(dmApi && dmApi->UserKey && uid.compare(dmApi->UserKey->GetID(), Qt::CaseInsensitive) == 0);
    RegEditNewAsync(uid, admin, this);
}

void TfmAdmListUsers::miPassportClick()
{
    if (!HasRows())
        return;
    SetUsersDigitalParssport(CurrentUid(), CurrentValue(QStringLiteral("passport_serial")),
                             CurrentValue(QStringLiteral("name")), this);
}

void TfmAdmListUsers::miManyPassportClick()
{
    if (!HasRows())
        return;
    const QStringList marked = MarkedUids();
    // Falls back to the current user when nothing is marked; the first argument of the call below
    // tells the two cases apart.
    const QStringList ids = marked.isEmpty() ? QStringList{CurrentUid()} : marked;
    if (SetUsersDigitalParssport(!marked.isEmpty(), ids, this))
        Refresh();
}

void TfmAdmListUsers::miLevelTrustClick()
{
    // Marked users take precedence and the current one is the fallback, so this method serves both
    // the menu for one user and the actions for several.
    const QStringList marked = MarkedUids();
    if (SetLevelTrust(marked.isEmpty() ? QStringList{CurrentUid()} : marked, this))
        Refresh();
}

void TfmAdmListUsers::miManyTrustClick()
{
    miLevelTrustClick();
}

void TfmAdmListUsers::miSimplePersonificationClick()
{
    SimplePersonification(*this);
}

void TfmAdmListUsers::miRecallClick()
{
    // Repeats the test that enables the menu item, because that state dates from the moment the
    // submenu opened.
    if (!HasRows() || CurrentValue(QStringLiteral("recall_date_need")) != QLatin1String("None"))
        return;
    TfmAdmRemoveDigitalPassport dialog(this);
    if (dialog.Execute(CurrentUid()))
        Refresh();
}

void TfmAdmListUsers::miCancelRecallClick()
{
    // The opposite test to the one in miRecallClick(), with FResShow required on top, just as for
    // the menu item.
    if (!FResShow || !HasRows() || CurrentValue(QStringLiteral("recall_date_need")) == QLatin1String("None"))
        return;
    CancelRemoveDigitalPassport(CurrentUid(), this);
}

void TfmAdmListUsers::miPassportHistoryClick()
{
    GetPassportsHist(CurrentUid(), this);
}

void TfmAdmListUsers::miBpaInfoClick()
{
    TfmAdmBPAInfo dialog(this);
    dialog.Execute(CurrentUid());
}

void TfmAdmListUsers::miLevelRiskClick()
{
    if (SetlevelRisk(CurrentUid(), this))
        Refresh();
}

void TfmAdmListUsers::miPartnerClick()
{
    EditingPartners(this);
}

void TfmAdmListUsers::miChangeLoginClick()
{
    TfmSecChangeLogin dialog(this);
    // uid and admin are inputs of the dialog and have to be set before Execute().
    dialog.uid = CurrentUid();
    dialog.admin = true;
    dialog.Execute();
}

void TfmAdmListUsers::miChangePasswordClick()
{
    ChangeLoginPasswords(*this);
}

void TfmAdmListUsers::miSmsPasswordClick()
{
    // Four handlers go through SendUserCommand() and differ just in the enumerator: the two SMS
    // passwords, the repeated registration letter and the confirmed registration. None of them
    // reloads the list.
    SendUserCommand(TUserCommand::SmsLoginPassword, CurrentUid());
}

void TfmAdmListUsers::miChangePayPasswordClick()
{
    ChangePayPasswords(*this);
}

void TfmAdmListUsers::miSmsPayPasswordClick()
{
    SendUserCommand(TUserCommand::SmsPayPassword, CurrentUid());
}

void TfmAdmListUsers::miRegEmailClick()
{
    SendUserCommand(TUserCommand::RepeatRegistration, CurrentUid());
}

void TfmAdmListUsers::miConfirmRegistrationClick()
{
    SendUserCommand(TUserCommand::ConfirmRegistration, CurrentUid());
}

void TfmAdmListUsers::miDeleteUserClick()
{
    DeleteUser(*this);
}

void TfmAdmListUsers::miSendSmsClick()
{
    // The message goes by the phone number in the row, not by the uid.
    SendSmsToUser(CurrentValue(QStringLiteral("mobilenumber")), this);
}

void TfmAdmListUsers::miAccessIpClick()
{
    SetAccessIP(CurrentUid(), this);
}

void TfmAdmListUsers::miBlockingClick()
{
    // EditBlockingParams() takes an output text, which is not needed here.
    QString out;
    EditBlockingParams(CurrentUid(), out, this);
}

void TfmAdmListUsers::miNewAccountClick()
{
    CreateSpecialKey(QStringLiteral("Создание нового расчетного счета для пользователя"),
                     QStringLiteral("Номер счета (15 цифр)"), CurrentUid(), this);
}

void TfmAdmListUsers::miAccountsClick()
{
    if (!HasRows())
        return;
    ShowUserZenks(CurrentUid(), this);
}

void TfmAdmListUsers::miBalanceHistoryClick()
{
    // The history is opened for one account, so an account has to be obtained first, and without
    // one the method ends. date comes from the same call but the history does not use it.
    QString account, date;
    if (!CheckedAccount(CurrentUid(), account, date, this))
        return;
    ViewHistoryBalance(account, this);
}

void TfmAdmListUsers::miTransferClick()
{
    GetSubTransfer(CurrentUid(), this);
}

void TfmAdmListUsers::miCorrectionClick()
{
    // The dialog is chosen by its class name and its inputs by their names, so a misspelling in
    // any of these strings would still compile. The overdraft dialog below is opened in the same
    // way.
    RunDialog(QStringLiteral("TfmSubCorr"), {{QStringLiteral("uid"), CurrentUid()}}, this);
}

void TfmAdmListUsers::miOverdraftClick()
{
    RunDialog(QStringLiteral("TfmSubCorrOver"), {{QStringLiteral("uid"), CurrentUid()}, {QStringLiteral("admin"), false}},
              this);
}

void TfmAdmListUsers::miBlockSummClick()
{
    // As with the risk and trust levels, the list is loaded again only when the routine returns
    // true, so a call that returns false costs no request.
    if (EditBlockSumm(CurrentUid(), this))
        Refresh();
}

void TfmAdmListUsers::miCommissionsClick()
{
    GetIndividualCommiss(CurrentUid(), this);
}

void TfmAdmListUsers::miDocumentsClick()
{
    GetListDocument(CurrentUid(), this);
}
