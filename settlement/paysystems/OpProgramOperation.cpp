/*
 * Shows a program's financial operations and rewards for a period on two pages, fetched separately
 * and kept until they go stale. build lays out the filters and pages and arranges for the programs
 * to load after the right check. btnRefreshClick checks the filters and refreshes the page in
 * view; PageChanged calls it for a page that is not fresh, once a program is chosen. The pages
 * share the FFresh and FWasShow flags, indexed by page, and FSwitching tells a requested refresh
 * from a page change. The operations answer also feeds the summary panel.
 */
#include "settlement/paysystems/OpProgramOperation.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/text/AmountFormat.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/OlderListScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each name is both the command sent and the key given to GridFill when saving and showing, so the
// two calls for one grid must use the same constant.
const QString kOperations = QStringLiteral("getlist_program_operation");
const QString kRewards = QStringLiteral("getlist_program_compensation");

} // namespace

TfmOpProgramOperation::TfmOpProgramOperation(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmOpProgramOperation::TfmOpProgramOperation(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmOpProgramOperation::~TfmOpProgramOperation() = default;

void TfmOpProgramOperation::build()
{
    setObjectName(QStringLiteral("fmOpProgramOperation"));
    setWindowTitle(QStringLiteral("Фин.операции из ПО"));
    cbProgram = new QComboBox(this);
    cbProgram->setObjectName(QStringLiteral("cbProgram"));
    cbProgram->setMinimumWidth(220);
    auto date = [this](const char* name, const QString& caption) {
        TDateField* d = NewDateField(this, name, caption);
        d->setDate(QDate::currentDate());
        d->setCalendarPopup(true);
        return d;
    };
    dtpFrom = date("dtpFrom", QStringLiteral("Период с"));
    dtpTo = date("dtpTo", QStringLiteral("Период по"));
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    TFace::FillPeriod(*cbPeriod);
    chkInOperation = new QCheckBox(QStringLiteral("Только внутренние операции"), this);
    chkInOperation->setObjectName(QStringLiteral("chkInOperation"));
    chkInOperation->setChecked(true);
    chkInOperation->setToolTip(QStringLiteral("Вознаграждение начисляется только по внутренним операциям"));
    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Программа:"), this));
    filters->addWidget(cbProgram);
    filters->addWidget(new QLabel(QStringLiteral("с"), this));
    filters->addWidget(dtpFrom);
    filters->addWidget(new QLabel(QStringLiteral("по"), this));
    filters->addWidget(dtpTo);
    filters->addWidget(cbPeriod);
    filters->addWidget(chkInOperation);
    filters->addStretch(1);
    filters->addWidget(btnRefresh);

    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    auto* operations = new QSplitter(Qt::Vertical);
    operations->setObjectName(QStringLiteral("tsOperations"));
    sgOperations = NewOlderListGrid(operations, nullptr);
    sgOperations->setObjectName(QStringLiteral("sgOperations"));
    TFace::InstallDrawCell(*sgOperations);
    pnlSummary = new QWidget(operations);
    pnlSummary->setObjectName(QStringLiteral("pnlSummary"));
    pnlSummary->setMinimumHeight(84);
    operations->addWidget(sgOperations);
    operations->addWidget(pnlSummary);
    // Extra height goes to the grid at index 0, while the summary panel below keeps its own.
    operations->setStretchFactor(0, 1);
    pcPages->addTab(operations, QStringLiteral("Список операций"));
    sgRewards = NewOlderListGrid(nullptr, nullptr);
    sgRewards->setObjectName(QStringLiteral("sgRewards"));
    TFace::InstallDrawCell(*sgRewards);
    pcPages->addTab(sgRewards, QStringLiteral("Список вознаграждений"));
    // No operations have been fetched yet, so this draws just the captions; pnlSummary has to
    // exist by now.
    ShowSummary();

    auto* root = new QVBoxLayout(this);
    root->addLayout(filters);
    root->addWidget(pcPages, 1);

    // activated is emitted for a user's pick, not for a change made in code. Entry 0 leaves the
    // two dates as they are.
    connect(cbPeriod, &QComboBox::activated, this, [this] {
        if (cbPeriod->currentIndex() > 0)
            TFace::SetPeriod(*cbPeriod, *dtpFrom, *dtpTo);
    });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnRefreshClick(); }); });
    // Connected after both tabs are in place, because adding the first tab already changes the
    // current page.
    connect(pcPages, &QTabWidget::currentChanged, this, [this](int page) { GuardedAction([this, page] { PageChanged(page); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { GuardedAction([this] {
        uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_program"));
        if (const uCMD_::TResultFields* t = res->Table.get())
            for (int row = 0; row < t->RowCount; ++row)
                ComboAddItem(cbProgram, t->GetFieldValue(QStringLiteral("name"), row),
                             t->GetFieldValue(QStringLiteral("code_program"), row));
        // The first program added became current by itself; with -1 the user has to pick one, and
        // until then a page change fetches nothing.
        cbProgram->setCurrentIndex(-1);
    }); });
}

void TfmOpProgramOperation::btnRefreshClick()
{
    if (cbProgram->currentIndex() < 0) {
        ShowMessage(LangMessage(QStringLiteral("message207")), TMsgDlgType::mtInformation, cbProgram);
        return;
    }
    // A refused first date skips the second check, and either refusal ends the refresh with both
    // lists and their flags unchanged.
    if (!dtpFrom->Take() || !dtpTo->Take())
        return;
    const int page = pcPages->currentIndex();
    if (page == pgOperations)
        RefreshOperations();
    else
        RefreshRewards();
    // A refresh asked for makes the other page's list stale; the fetch of a page on its first showing does not.
    if (!FSwitching)
        FFresh[1 - page] = false;
}

// The range test keeps FFresh from being indexed with the -1 that a tab widget reports when it has
// no page. If the refresh stops at a refused date, the page stays stale and its next showing tries
// again.
void TfmOpProgramOperation::PageChanged(int page)
{
    if (page >= 0 && page < 2 && !FFresh[page] && cbProgram->currentIndex() >= 0) {
        FSwitching = true;
        btnRefreshClick();
        FSwitching = false;
    }
}

void TfmOpProgramOperation::RefreshOperations()
{
    // Runs before FOperations is replaced, since the grid still shows the columns of the old
    // answer. On the first fetch there is no such answer, which FWasShow tells.
    if (FWasShow[pgOperations])
        GridFill::SaveStringWidth(sgOperations, FOperations.get(), QString(), QString(), kOperations);
    FOperations = SessionOlderCmd().SendCMD(
        {{QStringLiteral("date_start"), WireDate(dtpFrom->date())},
         {QStringLiteral("date_end"), WireDate(dtpTo->date())},
         {QStringLiteral("num_program"), ComboGetValue(cbProgram)},
         {QStringLiteral("in_operation"), chkInOperation->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}},
        kOperations);
    GridFill::ShowResInGrid(sgOperations, FOperations.get(), QString(), QString(), QString(), 0, QString(), kOperations);
    FWasShow[pgOperations] = true;
    // Set after the answer has been shown, so a fetch that does not get this far leaves the flag
    // as it was.
    FFresh[pgOperations] = true;
    ShowSummary();
}

// Follows the same order as RefreshOperations, but sends no "in_operation", so the checkbox does
// not affect this list, and leaves the summary alone.
void TfmOpProgramOperation::RefreshRewards()
{
    if (FWasShow[pgRewards])
        GridFill::SaveStringWidth(sgRewards, FRewards.get(), QString(), QString(), kRewards);
    FRewards = SessionOlderCmd().SendCMD({{QStringLiteral("date_start"), WireDate(dtpFrom->date())},
                                          {QStringLiteral("date_end"), WireDate(dtpTo->date())},
                                          {QStringLiteral("num_program"), ComboGetValue(cbProgram)}},
                                         kRewards);
    GridFill::ShowResInGrid(sgRewards, FRewards.get(), QString(), QString(), QString(), 0, QString(), kRewards);
    FWasShow[pgRewards] = true;
    FFresh[pgRewards] = true;
}

// Redraws the panel from nothing: captions in a left column, then one column per currency on the
// same heights of 8, 27, 44 and 61.
void TfmOpProgramOperation::ShowSummary()
{
    // The old labels are deleted at once, before new ones are placed; otherwise they would pile up
    // at the same positions.
    qDeleteAll(pnlSummary->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
    auto label = [this](const QString& text, int left, int top, bool bold) {
        auto* l = new QLabel(text, pnlSummary);
        // Currency codes and amounts come from the server, so they are shown literally even if
        // they look like markup.
        l->setTextFormat(Qt::PlainText);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        // The panel has no layout, so a label is placed and sized by hand. It also needs show(),
        // because a child added to an already visible parent stays hidden.
        l->move(left, top);
        l->adjustSize();
        l->show();
        return l;
    };
    label(QStringLiteral("СВОДНЫЕ ДАННЫЕ"), 8, 8, true);
    label(QStringLiteral("Сумма платежей:"), 8, 27, false);
    label(QStringLiteral("Комиссия системы:"), 8, 44, false);
    label(QStringLiteral("Вознаграждение:"), 8, 61, false);
    if (!FOperations)
        return;
    const QString curr = FOperations->GetAnswerValue(QStringLiteral("curr"));
    // Splitting an empty string gives one empty part, which would draw a column for a nameless
    // currency.
    if (curr.isEmpty())
        return;
    // The four lists match by position: "A|B" with sums "10|20" puts 10 under A and 20 under B.
    const QStringList currs = curr.split(QLatin1Char('|'));
    const QStringList sums = FOperations->GetAnswerValue(QStringLiteral("sum")).split(QLatin1Char('|'));
    const QStringList comiss = FOperations->GetAnswerValue(QStringLiteral("comiss")).split(QLatin1Char('|'));
    const QStringList rewards = FOperations->GetAnswerValue(QStringLiteral("compensation")).split(QLatin1Char('|'));
    const QString currencyText = LangMessage(QStringLiteral("currency"));
    // Four labels per currency: an answer with very many currencies shows the first ones and says how many
    // more there are, instead of growing the panel without end.
    constexpr qsizetype kMaxCurrencies = 12;
    // With 15 currencies 12 are shown, and the note "… ещё 3" stands where the next column would
    // start, at 130 + 120 * 12 = 1570.
    const qsizetype shown = qMin(currs.size(), kMaxCurrencies);
    if (currs.size() > shown)
        label(QStringLiteral("… ещё %1").arg(currs.size() - shown), 130 + 120 * int(shown), 8, true)
            ->setObjectName(QStringLiteral("lblMoreCurr"));
    for (int i = 0; i < shown; ++i) {
        const int left = 130 + 120 * i;
        const QString c = currs.at(i);
        label(currencyText + QStringLiteral(": ") + c, left, 8, true)->setObjectName(QStringLiteral("lblCurr%1").arg(i));
        // value(i) gives an empty string when an amount list is shorter than the currency list,
        // where at(i) would be out of range.
        label(FormatAmountText(sums.value(i)) + QLatin1Char(' ') + c, left, 27, false);
        label(FormatAmountText(comiss.value(i)) + QLatin1Char(' ') + c, left, 44, false);
        label(FormatAmountText(rewards.value(i)) + QLatin1Char(' ') + c, left, 61, false);
    }
}
