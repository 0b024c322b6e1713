/*
 * Works with payments not yet in a registry and with the registries built from them, on two tabs
 * that share the payment system and type chosen above. The systems are fetched at the first show,
 * and each tab's list is fetched on request, once a system is chosen. Marked payments of a single
 * direction are sent off as a new registry, after which the payments are read again. On the other
 * tab the current row gives the registry number for marking it paid, viewing its payments or
 * archiving it. Actions that change data on the server usually end by refetching the list they
 * affect.
 */
#include "settlement/paysystems/AdmReestr.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/Currency.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "settlement/payouts/PayoutKit.h"
#include "settlement/paysystems/AdmReestrDialogs.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/ModalRunner.h"
#include "shell/lists/OlderListScreen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Shows the server's text for a finished command; a missing result gives an empty message instead
// of a null access.
void ShowResult(const uCMD_::TResultCMDPtr& res)
{
    ShowMessage(res ? res->result_text : QString(), TMsgDlgType::mtInformation);
}

} // namespace

TfmAdmReestr::TfmAdmReestr(QWidget* owner, QWidget* tabSheet)
    : TChildForm(owner, tabSheet), Pays(this, QStringLiteral("grPays"), true)
{
    build();
}

TfmAdmReestr::TfmAdmReestr(QWidget* owner) : TChildForm(owner), Pays(this, QStringLiteral("grPays"), true)
{
    build();
}

TfmAdmReestr::~TfmAdmReestr() = default;

// Shared by both constructors. It creates and connects the widgets but sends none of this class's
// commands; those wait for showEvent or for the user.
void TfmAdmReestr::build()
{
    setObjectName(QStringLiteral("fmAdmReestr"));
    setWindowTitle(QStringLiteral("Реестры ПС"));
    cbPaySystem = new QComboBox(this);
    cbPaySystem->setObjectName(QStringLiteral("cbPaySystem"));
    cbPaySystem->setMinimumWidth(220);
    // None is chosen at start; the list must not look empty then.
    cbPaySystem->setPlaceholderText(QStringLiteral("<Выберите ПС>"));
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // These values are used in two ways: they go to the server as user_income, and
    // RegistryDirection compares them with the codes from DirectionOf. So -1 must keep meaning no
    // filter, and 1 and 0 must stay equal to what DirectionOf returns.
    cbType->addItem(QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    cbType->addItem(QStringLiteral("Ввод средств"), QStringLiteral("1"));
    cbType->addItem(QStringLiteral("Вывод средств"), QStringLiteral("0"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Выберите ПС:"), this));
    filters->addWidget(cbPaySystem);
    filters->addSpacing(16);
    filters->addWidget(new QLabel(QStringLiteral("Тип реестров/платежей:"), this));
    filters->addWidget(cbType);
    filters->addStretch(1);

    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));

    // ---- payments outside registries
    auto* tsPays = new QWidget;
    tsPays->setObjectName(QStringLiteral("tsPays"));
    // The two radio buttons exclude each other because they share tsPays as parent. Moving one to
    // another parent, such as the period panel, would let both be checked at once.
    rbAllPays = new QRadioButton(QStringLiteral("Все платежи"), tsPays);
    rbAllPays->setObjectName(QStringLiteral("rbAllPays"));
    rbAllPays->setChecked(true);
    rbPeriod = new QRadioButton(QStringLiteral("За период:"), tsPays);
    rbPeriod->setObjectName(QStringLiteral("rbPeriod"));
    pnlPeriod = new QWidget(tsPays);
    pnlPeriod->setObjectName(QStringLiteral("pnlPeriod"));
    auto date = [](QWidget* parent, const char* name, const QString& caption) {
        TDateField* d = NewDateField(parent, name, caption);
        d->setDate(QDate::currentDate());
        d->setCalendarPopup(true);
        return d;
    };
    dtpFrom = date(pnlPeriod, "dtpFrom", QStringLiteral("Период с"));
    dtpTo = date(pnlPeriod, "dtpTo", QStringLiteral("Период по"));
    cbPeriod = new QComboBox(pnlPeriod);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    TFace::FillPeriod(*cbPeriod);
    auto* period = new QHBoxLayout(pnlPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(new QLabel(QStringLiteral("с"), pnlPeriod));
    period->addWidget(dtpFrom);
    period->addWidget(new QLabel(QStringLiteral("по"), pnlPeriod));
    period->addWidget(dtpTo);
    period->addWidget(cbPeriod);
    // Matches the initial choice of all payments. From then on the toggled signal of rbPeriod
    // enables and disables the panel, and that signal does not fire for the starting state.
    pnlPeriod->setEnabled(false);
    btnRefreshPays = Button(tsPays, "btnRefreshPays", QStringLiteral("Обновить"));
    btnMarkAll = Button(tsPays, "btnMarkAll", QStringLiteral("Выделить все"));
    btnUnmarkAll = Button(tsPays, "btnUnmarkAll", QStringLiteral("Убрать выделение со всех"));
    btnBuild = Button(tsPays, "btnBuild", QStringLiteral("Сформировать реестр из выделенных"));
    btnFindPay = Button(tsPays, "btnFindPay", QStringLiteral("Поиск платежа"));
    // Pays is built in the constructors' initialiser list, before this tab exists, so its grid is
    // moved onto the tab here.
    Pays.Grid->setParent(tsPays);
    auto* paysTop = new QHBoxLayout;
    paysTop->addWidget(rbAllPays);
    paysTop->addWidget(rbPeriod);
    paysTop->addWidget(pnlPeriod);
    paysTop->addStretch(1);
    paysTop->addWidget(btnRefreshPays);
    paysTop->addWidget(btnFindPay);
    auto* paysButtons = new QHBoxLayout;
    paysButtons->addWidget(btnMarkAll);
    paysButtons->addWidget(btnUnmarkAll);
    paysButtons->addStretch(1);
    paysButtons->addWidget(btnBuild);
    auto* paysLayout = new QVBoxLayout(tsPays);
    paysLayout->addLayout(paysTop);
    paysLayout->addWidget(Pays.Grid, 1);
    paysLayout->addLayout(paysButtons);
    pcPages->addTab(tsPays, QStringLiteral("Платежи вне реестров"));

    pmPays = new QMenu(this);
    pmPays->setObjectName(QStringLiteral("pmPays"));
    // The menu owns the new action. The handler is copied into the connection, so the temporary
    // lambdas passed in below may go out of scope.
    auto item = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler] { GuardedAction(handler); });
        return a;
    };
    item(pmPays, "miMarkCurrent", QStringLiteral("Выделить выбранную транзакцию"), [this] { MarkCurrent(true); });
    item(pmPays, "miUnmarkCurrent", QStringLiteral("Убрать выделение с выбр-й транзакции"),
         [this] { MarkCurrent(false); });
    item(pmPays, "miMarkAll", QStringLiteral("Выделить все"), [this] { MarkAll(true); });
    item(pmPays, "miUnmarkAll", QStringLiteral("Убрать выделение со всех"), [this] { MarkAll(false); });
    pmPays->addSeparator();
    item(pmPays, "miNote", QStringLiteral("Изменить примечание"), [this] { ChangeNote(); });
    Pays.Grid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Pays.Grid->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Marking one payment and changing a note both act on the current row, so a right click
        // first makes the row under the pointer current. A click below the rows leaves the current
        // row as it was, and the menu still opens.
        const QModelIndex index = Pays.Grid->View()->indexAt(at);
        if (index.isValid())
            Pays.Grid->View()->setCurrentIndex(index);
        // For a scroll area such as a table view, Qt gives this position relative to the viewport,
        // which is why it is the viewport that maps it to the screen. Mapping from the view itself
        // would shift the menu by the headers.
        pmPays->popup(Pays.Grid->View()->viewport()->mapToGlobal(at));
    });

    // ---- registries
    auto* tsReestrs = new QWidget;
    tsReestrs->setObjectName(QStringLiteral("tsReestrs"));
    chkArchive = new QCheckBox(QStringLiteral("Из архива"), tsReestrs);
    chkArchive->setObjectName(QStringLiteral("chkArchive"));
    btnRefreshReestrs = Button(tsReestrs, "btnRefreshReestrs", QStringLiteral("Обновить"));
    btnPaid = Button(tsReestrs, "btnPaid", QStringLiteral("Пометить как оплач-й"));
    btnReestrPays = Button(tsReestrs, "btnReestrPays", QStringLiteral("Список платежей"));
    btnArchive = Button(tsReestrs, "btnArchive", QStringLiteral("Пометить на отправку в архив"));
    btnFindReestr = Button(tsReestrs, "btnFindReestr", QStringLiteral("Поиск реестра"));
    // The menu is created and filled before the grid, which receives it as an argument.
    pmReestr = new QMenu(this);
    pmReestr->setObjectName(QStringLiteral("pmReestr"));
    item(pmReestr, "miPaid", QStringLiteral("Пометить как оплаченный"), [this] { MarkPaid(); });
    item(pmReestr, "miReestrPays", QStringLiteral("Список платежей"), [this] { ShowReestrPays(); });
    item(pmReestr, "miArchive", QStringLiteral("Пометить на отправку в архив"), [this] { ToArchive(); });
    item(pmReestr, "miFindReestr", QStringLiteral("Поиск реестра"), [this] { Find(1); });
    sgReestr = NewOlderListGrid(tsReestrs, pmReestr);
    sgReestr->setObjectName(QStringLiteral("sgReestr"));
    auto* reestrTop = new QHBoxLayout;
    reestrTop->addWidget(chkArchive);
    reestrTop->addStretch(1);
    for (QPushButton* b : {btnRefreshReestrs, btnPaid, btnReestrPays, btnArchive, btnFindReestr})
        reestrTop->addWidget(b);
    auto* reestrLayout = new QVBoxLayout(tsReestrs);
    reestrLayout->addLayout(reestrTop);
    reestrLayout->addWidget(sgReestr, 1);
    pcPages->addTab(tsReestrs, QStringLiteral("Реестры"));

    sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    lblPaysTotal = new QLabel(sbStatus);
    lblPaysTotal->setObjectName(QStringLiteral("lblPaysTotal"));
    lblPaysTotal->setTextFormat(Qt::PlainText);
    lblReestrTotal = new QLabel(sbStatus);
    lblReestrTotal->setObjectName(QStringLiteral("lblReestrTotal"));
    lblReestrTotal->setTextFormat(Qt::PlainText);
    // Spare width is shared 1 to 2 in favour of the registries, whose line carries three counts
    // with three sums.
    sbStatus->addWidget(lblPaysTotal, 1);
    sbStatus->addWidget(lblReestrTotal, 2);

    auto* root = new QVBoxLayout(this);
    root->addLayout(filters);
    root->addWidget(pcPages, 1);
    root->addWidget(sbStatus);

    // Turns a handler into a callable without arguments that runs it inside GuardedAction. Since
    // it takes none, Qt drops the checked flag that clicked would pass.
    auto guarded = [](std::function<void()> handler) { return [handler] { GuardedAction(handler); }; };
    connect(rbPeriod, &QRadioButton::toggled, pnlPeriod, &QWidget::setEnabled);
    // The activated signal comes from a choice by the user and not from a change made by code, so
    // filling the list leaves the dates alone. The first entry, index 0, does not touch them
    // either.
    connect(cbPeriod, &QComboBox::activated, this, [this] {
        if (cbPeriod->currentIndex() > 0)
            TFace::SetPeriod(*cbPeriod, *dtpFrom, *dtpTo);
    });
    connect(btnRefreshPays, &QPushButton::clicked, this, guarded([this] { RefreshPays(); }));
    connect(btnMarkAll, &QPushButton::clicked, this, guarded([this] { MarkAll(true); }));
    connect(btnUnmarkAll, &QPushButton::clicked, this, guarded([this] { MarkAll(false); }));
    connect(btnBuild, &QPushButton::clicked, this, guarded([this] { BuildReestr(); }));
    connect(btnFindPay, &QPushButton::clicked, this, guarded([this] { Find(0); }));
    connect(btnRefreshReestrs, &QPushButton::clicked, this, guarded([this] { RefreshReestrs(); }));
    connect(btnPaid, &QPushButton::clicked, this, guarded([this] { MarkPaid(); }));
    connect(btnReestrPays, &QPushButton::clicked, this, guarded([this] { ShowReestrPays(); }));
    connect(btnArchive, &QPushButton::clicked, this, guarded([this] { ToArchive(); }));
    connect(btnFindReestr, &QPushButton::clicked, this, guarded([this] { Find(1); }));
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmAdmReestr::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    // One fetch per form: switching away and back keeps the chosen system.
    if (!FSystemsLoaded)
        GuardedAction([this] { LoadPaySystems(); });
}

void TfmAdmReestr::LoadPaySystems()
{
    // Set before sending, so a fetch that fails is not repeated at the next show.
    FSystemsLoaded = true;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({}, QStringLiteral("adm_getlist_pay_system"));
    cbPaySystem->clear();
    if (const uCMD_::TResultFields* t = res->Table.get())
        for (int row = 0; row < t->RowCount; ++row)
            ComboAddItem(cbPaySystem, t->GetFieldValue(QStringLiteral("name"), row),
                         t->GetFieldValue(QStringLiteral("num"), row));
    // Leaves no system chosen, so RefreshPays and RefreshReestrs ask for one instead of working
    // with whichever came first in the answer. Each entry carries the system's num as its value,
    // and that is what the commands send.
    cbPaySystem->setCurrentIndex(-1);
}

void TfmAdmReestr::RefreshPays()
{
    // The test is on the index and not the text, since the placeholder is displayed while nothing
    // is chosen.
    if (cbPaySystem->currentIndex() < 0) {
        ShowMessage(LangMessage(QStringLiteral("message561")), TMsgDlgType::mtInformation, cbPaySystem);
        return;
    }
    // The dates are checked just when the period is in use, and a start date that is refused ends
    // the check before the end date is tried. With all payments chosen, a half-typed date does not
    // hold up the fetch.
    if (rbPeriod->isChecked() && (!dtpFrom->Take() || !dtpTo->Take()))
        return;
    // The dates are sent in both modes, with all_date telling the server which one applies: 1 for
    // all payments, 0 for the period.
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("system_num"), ComboGetValue(cbPaySystem)},
         {QStringLiteral("all_date"), rbAllPays->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
         {QStringLiteral("date_start"), WireDate(dtpFrom->date())},
         {QStringLiteral("date_end"), WireDate(dtpTo->date())},
         {QStringLiteral("user_income"), ComboGetValue(cbType)}},
        QStringLiteral("adm_getlist_noreestr_pay"));
    Pays.Fill(res.get());
    // The totals are worked out from the rows just filled in, so this has to follow the fill.
    lblPaysTotal->setText(
        Pays.Totals(LangMessage(QStringLiteral("message562")), LangMessage(QStringLiteral("message563"))));
}

void TfmAdmReestr::MarkAll(bool marked)
{
    Pays.Table()->SetAllMarked(marked);
}

void TfmAdmReestr::MarkCurrent(bool marked)
{
    // With no current row, as in an empty list, there is nothing to mark.
    if (Pays.CurrentRow() >= 0)
        Pays.Table()->SetMarked(Pays.CurrentRow(), marked);
}

void TfmAdmReestr::ChangeNote()
{
    ChangePayNote(this, Pays, LangMessage(QStringLiteral("message568")), LangMessage(QStringLiteral("message569")));
}

// Turns the direction text of a grid cell into the code used by the type filter. The comparison is
// with the text in the program's language, so a cell equal to it gives 1 and anything else, an
// empty cell included, gives 0.
QString TfmAdmReestr::DirectionOf(const QString& text)
{
    return text == LangMessage(QStringLiteral("Ввод")) ? QStringLiteral("1") : QStringLiteral("0");
}

// Returns the direction for the new registry, or an empty string when none can be built. With
// filter -1, marks 1 and 1 give 1, while 1 and 0 give an empty string. With filter 1, a mark of 0
// gives an empty string and a mark of 1 gives 1. With no marks, filter 1 returns 1 and filter -1
// an empty string, though BuildReestr stops before asking in that case.
QString TfmAdmReestr::RegistryDirection(const QString& typeFilter, const QStringList& markedDirections)
{
    // A registry holds payments of one direction: marks of both build none, whatever the type filter says, since
    // the list may still show what an earlier filter fetched; nor do marks of the direction the filter excludes.
    for (const QString& d : markedDirections)
        if (d != markedDirections.first())
            return QString();
    if (typeFilter != QLatin1String("-1"))
        return markedDirections.isEmpty() || markedDirections.first() == typeFilter ? typeFilter : QString();
    // The marks agree by now, so the first speaks for the rest; value(0) yields an empty string
    // for an empty list, where first() would not be allowed.
    return markedDirections.value(0);
}

// Collects the marked payments, settles on one direction and sends them as a new registry. Nothing
// is sent when no payment is marked or when RegistryDirection finds no usable direction; the user
// gets a message explaining which it was.
void TfmAdmReestr::BuildReestr()
{
    QStringList transacts;
    QStringList directions;
    for (int row : Pays.Table()->MarkedRows()) {
        transacts.append(Pays.Cell(row, TReestrPaysGrid::cTransact));
        directions.append(DirectionOf(Pays.Cell(row, TReestrPaysGrid::cInOut)));
    }
    // This return also protects the code below, which calls directions.first() and so needs at
    // least one entry. Both lists are filled in the same loop and have the same length.
    if (transacts.isEmpty()) {
        ShowMessage(LangMessage(QStringLiteral("message570")), TMsgDlgType::mtInformation);
        return;
    }
    const QString direction = RegistryDirection(ComboGetValue(cbType), directions);
    if (direction.isEmpty()) {
        // Tells the two refusals apart. Directions 1, 1, 0 hold the first value 2 times out of 3,
        // so they are mixed. Directions 0, 0 hold it 2 times out of 2, so they agree with each
        // other and it was the filter that excluded them.
        const bool mixed = directions.count(directions.first()) != directions.size();
        ShowMessage(LangMessage(mixed ? QStringLiteral("reestr_mixed_directions")
                                      : QStringLiteral("reestr_other_direction")),
                    TMsgDlgType::mtInformation, cbType);
        return;
    }
    // The payments travel as one comma-separated text, for example 101,102,105. The direction sent
    // is the one worked out above and never the -1 of an unfiltered list.
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("pays"), transacts.join(QLatin1Char(','))},
                                                          {QStringLiteral("system_num"), ComboGetValue(cbPaySystem)},
                                                          {QStringLiteral("user_income"), direction}},
                                                         QStringLiteral("adm_add_reestr"), false);
    ShowResult(res);
    // The list is fetched again whatever the server's message said, so the grid shows the state
    // after the attempt.
    RefreshPays();
}

void TfmAdmReestr::RefreshReestrs()
{
    if (cbPaySystem->currentIndex() < 0) {
        ShowMessage(LangMessage(QStringLiteral("message564")), TMsgDlgType::mtInformation, cbPaySystem);
        return;
    }
    // One name serves as the server command and as the key under which the grid's column widths
    // are saved and shown.
    const QString key = QStringLiteral("adm_getlist_reestr");
    // Has to run before FReestrs is replaced, because the widths belong to the answer now on
    // screen. The first fetch has no earlier answer, hence the flag.
    if (FWasShowReestrs)
        GridFill::SaveStringWidth(sgReestr, FReestrs.get(), QString(), QString(), key);
    FReestrs = SessionOlderCmd().SendCMD({{QStringLiteral("system_num"), ComboGetValue(cbPaySystem)},
                                          {QStringLiteral("user_income"), ComboGetValue(cbType)},
                                          {QStringLiteral("archive"), chkArchive->isChecked() ? QStringLiteral("1")
                                                                                              : QStringLiteral("0")}},
                                         key);
    FWasShowReestrs = true;
    GridFill::ShowResInGrid(sgReestr, FReestrs.get(), QString(), QString(), QString(), 0, QString(), key);

    Currency all, paid, other;
    int allCount = 0, paidCount = 0;
    QString curr;
    const QString yes = LangMessage(QStringLiteral("message641"));
    if (const uCMD_::TResultFields* t = FReestrs->Table.get()) {
        for (int row = 0; row < t->RowCount; ++row) {
            // A sum that cannot be parsed falls back to a default amount, so its registry is still
            // counted.
            const Currency sum = Currency::parse(t->GetFieldValue(QStringLiteral("sum"), row)).value_or(Currency());
            ++allCount;
            all += sum;
            // The paid column holds text, not a flag, and is compared with the program's own word
            // from message641. Any other text puts the registry among the rest.
            if (t->GetFieldValue(QStringLiteral("paid"), row) == yes) {
                ++paidCount;
                paid += sum;
            } else {
                other += sum;
            }
        }
        // The unit for all three totals is taken from the first row; an empty list leaves it
        // blank.
        if (t->RowCount > 0)
            curr = t->GetFieldValue(QStringLiteral("curr"), 0);
    }
    // Three registries of 100, 50 and 25, with the first one paid, give 3 with 175 in all, 1 with
    // 100 paid and 2 with 75 for the rest. The last count is not kept separately but found as 3 -
    // 1.
    lblReestrTotal->setText(LangMessage(QStringLiteral("message565")) + QStringLiteral(": ")
                            + QString::number(allCount) + QStringLiteral(" (") + FormatAmount(all)
                            + QLatin1Char(' ') + curr + QStringLiteral("), ") + LangMessage(QStringLiteral("message566"))
                            + QStringLiteral(": ") + QString::number(paidCount) + QStringLiteral(" (")
                            + FormatAmount(paid) + QLatin1Char(' ') + curr + QStringLiteral("). ")
                            + LangMessage(QStringLiteral("message567")) + QStringLiteral(": ")
                            + QString::number(allCount - paidCount) + QStringLiteral(" (") + FormatAmount(other)
                            + QLatin1Char(' ') + curr + QLatin1Char(')'));
}

// Gives the number of the registry in the current grid row, or an empty string when there is none,
// and the callers treat empty as a reason to do nothing. The grid row is first translated into a
// row of the answer, so the number is read from the fetched data and not from a cell. Before the
// first fetch FReestrs is null, and a null table is passed instead.
QString TfmAdmReestr::CurrentReestr() const
{
    const int row = GridFill::AnswerRowOf(sgReestr, sgReestr->currentRow(), FReestrs ? FReestrs->Table.get() : nullptr);
    return row < 0 ? QString() : FReestrs->Table->GetFieldValue(QStringLiteral("num"), row);
}

void TfmAdmReestr::MarkPaid()
{
    const QString num = CurrentReestr();
    if (num.isEmpty())
        return;
    TfmAdmReestrPaid dialog(this, num);
    // The banks are loaded before the dialog is run, so its choice is ready when it appears. The
    // list is fetched again just when the dialog was accepted; a cancel leaves the grid and its
    // current row as they are.
    dialog.LoadBanks();
    if (ExecModal(dialog) == QDialog::Accepted)
        RefreshReestrs();
}

void TfmAdmReestr::ShowReestrPays()
{
    const QString num = CurrentReestr();
    if (num.isEmpty())
        return;
    TfmAdmReestrPays dialog(this, num);
    // Fills the dialog before it opens. The registries are not fetched again after it closes.
    dialog.btnRefreshClick();
    ExecModal(dialog);
}

void TfmAdmReestr::ToArchive()
{
    const QString num = CurrentReestr();
    if (num.isEmpty())
        return;
    // Sent at once, without a question to the user. The list is read again after the server's
    // message, whatever it says.
    ShowResult(SessionOlderCmd().SendCMD({{QStringLiteral("reestr_num"), num}}, QStringLiteral("adm_reestr_to_archive"),
                                         false));
    RefreshReestrs();
}

// Opens the search dialog on the tab for payments (0) or for registries (1), matching the button
// or menu entry used. The index refers to the dialog's own tabs. The system chosen on this form is
// not handed over.
void TfmAdmReestr::Find(int page)
{
    TfmAdmReestrFind dialog(this);
    dialog.pcPages->setCurrentIndex(page);
    ExecModal(dialog);
}
