/*
 * The credit list screen: filters, a button bar, a popup menu, the grid and a summary by status
 * under it. build() creates the widgets and the actions shared by buttons and menus, then hands
 * over the loading of the filters and the first refresh. BuildRequest turns the filters into a
 * request, and AfterFill redraws the summary from the table in hand. Handlers take the current
 * row's values through CurrentValue, open a dialog or send a command, and reload when a change
 * went through; KeepingRow then puts the cursor back on the same "zenk".
 */
#include "accounts/credits/CreditList.h"

#include "accounts/credits/CreditApplication.h"
#include "accounts/credits/CreditHistory.h"
#include "accounts/credits/CreditParams.h"
#include "accounts/credits/CreditTypes.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/SummaryPanel.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kScript = QStringLiteral("semtra/borrow.py");
// Characters for the first column of the summary, the status or the heading. Alignment rests on a
// fixed-width font and on every line using the same number.
constexpr int kTextWidth = 60;
// Lower limit for an amount column. It also leaves room for the titles, the longest of which has
// 17 characters.
constexpr int kMinAmountWidth = 20;

// A blank or unreadable cell counts as a default Currency, the value the totals start from, so one
// bad cell does not spoil the sums of the others.
Currency AmountOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Currency();
    return Currency::parse(text.trimmed()).value_or(Currency());
}

// Pads the text to 60 characters and adds a space and an amount for each sum. `widths` needs at
// least as many entries as `sums`. At the minimum widths a line has 60 + 3 * (1 + 20) = 123
// characters.
QString SummaryLine(const QString& text, const QList<Currency>& sums, const QList<int>& widths)
{
    QString line = text.leftJustified(kTextWidth, u' ');
    for (int i = 0; i < sums.size(); ++i)
        line += u' ' + FormatSummaryAmount(sums.at(i), widths.at(i));
    return line;
}

// The first title stands over the text column, which has no entry in `widths`; title i therefore
// uses width i - 1. Four titles go with three widths.
QString HeaderLine(const QStringList& titles, const QList<int>& widths)
{
    QString line = titles.first().leftJustified(kTextWidth, u' ');
    for (int i = 1; i < titles.size(); ++i)
        line += u' ' + titles.at(i).rightJustified(widths.at(i - 1), u' ');
    return line;
}

} // namespace

// Groups the rows by the exact status text, in the order in which each status first appears. Rows
// A 100, B 50, A 25 give two entries, A with 125 and B with 50. A null table gives an empty list,
// which lets the summary be drawn before anything is loaded.
QList<TCreditStatusSum> SumCreditsByStatus(const IDataSetPtr& table)
{
    QList<TCreditStatusSum> sums;
    if (!table)
        return sums;
    // The columns are looked up once by name, ahead of the loop, not for each row.
    const int cStatus = listload::Column(table, QStringLiteral("status_text"));
    const int cAmount = listload::Column(table, QStringLiteral("amount"));
    const int cDebt = listload::Column(table, QStringLiteral("indebtedness"));
    const int cDelay = listload::Column(table, QStringLiteral("amount_delay"));
    for (int r = 0; r < table->GetRowCount(); ++r) {
        const QString status = listload::Cell(table, r, cStatus);
        auto it = std::find_if(sums.begin(), sums.end(), [&](const TCreditStatusSum& s) { return s.Status == status; });
        if (it == sums.end()) {
            sums.append({status, Currency(), Currency(), Currency()});
            // append may move the list's storage, which makes the iterator from find_if unusable,
            // so it is taken again at the new last entry.
            it = sums.end() - 1;
        }
        it->Amount += AmountOf(listload::Cell(table, r, cAmount));
        it->Debt += AmountOf(listload::Cell(table, r, cDebt));
        it->Delay += AmountOf(listload::Cell(table, r, cDelay));
    }
    return sums;
}

// Works in two passes: the first finds the totals and the column widths, the second writes the
// lines. The caption, the status lines and the footer must share the final widths, or the columns
// would not line up.
TCreditSummaryText CreditSummaryText(const QList<TCreditStatusSum>& sums)
{
    QList<Currency> totals{Currency(), Currency(), Currency()};
    QList<int> widths{kMinAmountWidth, kMinAmountWidth, kMinAmountWidth};
    for (const TCreditStatusSum& s : sums) {
        const QList<Currency> own{s.Amount, s.Debt, s.Delay};
        for (int i = 0; i < 3; ++i) {
            totals[i] += own.at(i);
            // The total is measured after this status has been added, so the last round covers the
            // final total too. If two statuses format to 18 and 19 characters and their total to
            // 21, the width is 20 after the first and 21 after the second.
            widths[i] = std::max({widths.at(i), int(FormatSummaryAmount(own.at(i)).size()),
                                  int(FormatSummaryAmount(totals.at(i)).size())});
        }
    }
    TCreditSummaryText text;
    text.Caption = HeaderLine({QStringLiteral("СВОДНЫЕ ДАННЫЕ ПО КРЕДИТАМ"), QStringLiteral("СУММА КРЕДИТА"),
                               QStringLiteral("ОСТАТОК ДОЛГА"), QStringLiteral("ТЕКУЩАЯ ПРОСРОЧКА")},
                              widths);
    for (const TCreditStatusSum& s : sums)
        text.Lines.append(SummaryLine(s.Status, {s.Amount, s.Debt, s.Delay}, widths));
    text.Footer = SummaryLine(QStringLiteral("ИТОГО"), totals, widths);
    return text;
}

// Both constructors hand this to the base class, which gets the title, the command and the script
// for the credit types from it.
const TContractTypesCommand kTypes{QStringLiteral("Получение списка типов кредита"),
                                   QStringLiteral("getlist_borrow_type"), QStringLiteral("semtra/borrow.py")};

// build() is called from the body, when the base class is complete, because it works with the
// base's filter grid, button area and bottom area.
TfmPayCreditList::TfmPayCreditList(bool admin, QWidget* owner, QWidget* tabSheet)
    : TContractListScreen(admin, kTypes, owner, tabSheet)
{
    build();
}

TfmPayCreditList::TfmPayCreditList(bool admin, QWidget* owner) : TContractListScreen(admin, kTypes, owner)
{
    build();
}

TfmPayCreditList::~TfmPayCreditList() = default;

// The order matters in places: actions exist before the buttons and menus that show them, the
// links from actions to buttons before the first UpdateActions(), and the summary panel and its
// footer before DrawSummary().
void TfmPayCreditList::build()
{
    setObjectName(QStringLiteral("fmPayCreditList"));
    setWindowTitle(QStringLiteral("Кредиты"));
    SetUpContractList(GridKeyName, QStringLiteral("Тип кредита:"));

    const auto digits = [](QLineEdit* edit) {
        // The pattern also matches an empty text, so the filter can be cleared. The validator is a
        // child of the edit and is deleted with it.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
    };
    QGridLayout* grid = FilterGrid();
    FilterAt<QLabel>(1, 0, "lblStatus", QStringLiteral("Статус кредита:"));
    cbStatus = FilterAt<QComboBox>(1, 1, "cbStatus");
    cbStatus->setMinimumWidth(200);
    FilterAt<QLabel>(0, 2, "lblNumCredit", QStringLiteral("Номер кредита:"));
    edtNumCredit = FilterAt<QLineEdit>(0, 3, "edtNumCredit");
    edtNumCredit->setMaxLength(20);
    edtNumCredit->setMinimumWidth(170);
    digits(edtNumCredit);
    FilterAt<QLabel>(1, 2, "lblOrderNum", QStringLiteral("Номер договора:"));
    edtOrderNum = FilterAt<QLineEdit>(1, 3, "edtOrderNum");
    lblId = FilterAt<QLabel>(0, 4, "lblId", QStringLiteral("ID:"));
    edtId = FilterAt<TAmountField>(0, 5, "edtId", QStringLiteral("ID"), TAmountField::TKind::Code);
    // A blank ID is allowed; BuildRequest sends it as "all".
    edtId->SetOptional(true);
    grid->setColumnStretch(6, 1);
    // The ID field is created for everyone and only hidden from non-admins, so edtId is a valid
    // pointer for WatchFilter below. BuildRequest does not read it in that case.
    lblId->setVisible(Admin());
    edtId->setVisible(Admin());

    // Each call appends to the button area, so the order of the calls is the order of the buttons.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        ButtonArea()->addWidget(b);
        return b;
    };
    btnEditCreditType = button("btnEditCreditType", QStringLiteral("Редактировать типы"));

    auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    aNewBorrow = action("aNewBorrow", QStringLiteral("Создать кредит"));
    aEditBorrow = action("aEditBorrow", QStringLiteral("Параметры кредита"));
    aPayBorrow = action("aPayBorrow", QStringLiteral("Одобрение заявки на кредит"));
    aCreateRecordInput = action("aCreateRecordInput", QStringLiteral("Создать запись о выводе средств"));
    aRejectionBorrow = action("aRejectionBorrow", QStringLiteral("Отклонение заявки на кредит"));
    aWriteOrder = action("aWriteOrder", QStringLiteral("Подписать договор"));
    aSaveOrder = action("aSaveOrder", QStringLiteral("Сохранить договор"));
    aHistory = action("aHistory", QStringLiteral("История кредита"));
    aCopyZenkNum = action("aCopyZenkNum", QStringLiteral("Номер счета"));
    aCopyOrderNum = action("aCopyOrderNum", QStringLiteral("Номер договора"));
    aCopyUserID = action("aCopyUserID", QStringLiteral("ID заемщика"));
    aCopyUserID->setVisible(false);
    aExport = action("aExport", QStringLiteral("Экспорт списка в Excel"));

    // The buttons of the toolbar, with their drop-downs.
    auto actionButton = [&](const char* name, QAction* a) {
        QPushButton* b = button(name, a->text());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // A new button and a new action are both enabled, and the signal comes only on a change.
        // The link must therefore stand before the action is first disabled, or the two would
        // disagree.
        connect(a, &QAction::enabledChanged, b, &QPushButton::setEnabled);
        return b;
    };
    // The menu belongs to its button, but the actions belong to the screen, so one action can sit
    // in a drop-down and in the popup menu with the same state.
    auto menuButton = [&](const char* name, const QString& text, std::initializer_list<QAction*> actions) {
        QPushButton* b = button(name, text);
        auto* menu = new QMenu(b);
        for (QAction* a : actions)
            menu->addAction(a);
        b->setMenu(menu);
        // The states are worked out again each time the menu opens, as the rows may have changed
        // since the last call.
        connect(menu, &QMenu::aboutToShow, this, &TfmPayCreditList::UpdateActions);
        return b;
    };
    actionButton("btnNewBorrow", aNewBorrow);
    actionButton("btnPayBorrow", aPayBorrow);
    menuButton("btnActions", QStringLiteral("Действия"), {aCreateRecordInput, aRejectionBorrow, aWriteOrder});
    actionButton("btnEditBorrow", aEditBorrow);
    menuButton("btnInfo", QStringLiteral("Информация"), {aHistory, aSaveOrder});
    menuButton("btnCopy", QStringLiteral("Копировать"), {aCopyZenkNum, aCopyOrderNum, aCopyUserID});
    btnExport = button("btnExport", QStringLiteral("Экспорт"));

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    for (QAction* a : {aNewBorrow, aEditBorrow, aPayBorrow, aCreateRecordInput, aRejectionBorrow, aWriteOrder,
                       aSaveOrder, aHistory})
        pmList->addAction(a);
    // The default entry matches the double click, which runs the same handler.
    pmList->setDefaultAction(aEditBorrow);
    pmList->addSeparator();
    pmList->addAction(aCopyZenkNum);
    pmList->addAction(aCopyOrderNum);
    pmList->addAction(aExport);

    // The single route by which handlers are connected: all are member functions without
    // arguments, and all pass through ConnectGuarded.
    auto on = [this](auto* sender, auto signal, void (TfmPayCreditList::*handler)()) {
        ConnectGuarded(sender, signal, handler);
    };
    on(aNewBorrow, &QAction::triggered, &TfmPayCreditList::aNewBorrowExecute);
    on(aEditBorrow, &QAction::triggered, &TfmPayCreditList::aEditBorrowExecute);
    on(aPayBorrow, &QAction::triggered, &TfmPayCreditList::aPayBorrowExecute);
    on(aCreateRecordInput, &QAction::triggered, &TfmPayCreditList::aCreateRecordInputExecute);
    on(aRejectionBorrow, &QAction::triggered, &TfmPayCreditList::aRejectionBorrowExecute);
    on(aWriteOrder, &QAction::triggered, &TfmPayCreditList::aWriteOrderExecute);
    on(aSaveOrder, &QAction::triggered, &TfmPayCreditList::aSaveOrderExecute);
    on(aHistory, &QAction::triggered, &TfmPayCreditList::aHistoryExecute);
    on(aCopyZenkNum, &QAction::triggered, &TfmPayCreditList::aCopyZenkNumExecute);
    on(aCopyOrderNum, &QAction::triggered, &TfmPayCreditList::aCopyOrderNumExecute);
    on(aExport, &QAction::triggered, &TfmPayCreditList::btnExportClick);
    on(btnExport, &QPushButton::clicked, &TfmPayCreditList::btnExportClick);
    on(btnEditCreditType, &QPushButton::clicked, &TfmPayCreditList::btnEditCreditTypeClick);

    // The summary: caption, a line per status and the totals, in a fixed-width font.
    rzPanelSum = new TSummaryPanel(this);
    rzPanelSum->setObjectName(QStringLiteral("rzPanelSum"));
    rzPanelSum->HeadingLabel()->hide();   // the caption line names the panel itself
    QFont bold = rzPanelSum->CaptionLabel()->font();
    bold.setBold(true);
    rzPanelSum->CaptionLabel()->setFont(bold);
    rzPanelSum->CaptionLabel()->move(TSummaryPanel::LineLeft, 13);
    lblFooter = new QLabel(rzPanelSum);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setFont(bold);
    // Plain text keeps the runs of spaces that align the columns; a label that took the text for
    // rich text would collapse them.
    lblFooter->setTextFormat(Qt::PlainText);
    lblFooter->setStyleSheet(QStringLiteral("color: maroon"));
    BottomArea()->addWidget(rzPanelSum);

    if (dmApi)
        dmApi->SetFormLang(this);
    // cbType is not created in build(); it comes from the base class and is watched like this
    // screen's own filters.
    for (QWidget* w : std::initializer_list<QWidget*>{cbType, cbStatus, edtId})
        WatchFilter(w);
    // Fills the type and status combos. It is handed over before the refresh callback further
    // down, which tests whether cbType has items.
    LoadAfterRightCheck(this, [this] { Quietly([this] {
        LoadTypes();
        QString err;
        bool loaded = false;
        try {
            loaded = TLocalData::LoadToComboBox(cbStatus, QStringLiteral("sub_getlist_borrow"), true, err,
                                                QStringLiteral("status"));
        } catch (const std::exception& e) {
            // An exception from the loader becomes an error text, so it takes the same path as a
            // plain false.
            err = QString::fromUtf8(e.what());
        }
        if (!loaded) {
            // Anything loaded so far is dropped and one "all" item with the value "-1" is put in,
            // so BuildRequest still finds a status to send.
            cbStatus->clear();
            ComboAddItem(cbStatus, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
            ShowError(err);
        }
        cbStatus->setCurrentIndex(0);
    }); });
    // The state before the first answer: an empty summary and actions set for a list without rows.
    MarkShow(false);
    DrawSummary();
    UpdateActions();
    LoadAfterRightCheck(this, [this] {
        // Without credit types there is no automatic first request.
        if (cbType->count() > 0)
            Refresh();
    });
}

// Adds this screen's filters to what BeginRequest has prepared; false means that no request is to
// be sent. With every field blank, "zenk" goes as "-1" and "uid" as "all".
bool TfmPayCreditList::BuildRequest(TListRequest& request)
{
    if (!BeginRequest(request, QStringLiteral("Получение списка кредитов"), QStringLiteral("sub_getlist_borrow"),
                      kScript))
        return false;
    IHybridArrayPtr& p = request.Params;
    p->SetItems(QStringLiteral("contract_number"), edtOrderNum->text());
    p->SetItems(QStringLiteral("status"), ComboGetValue(cbStatus));
    p->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    const QString zenk = edtNumCredit->text().trimmed();
    p->SetItems(QStringLiteral("zenk"), zenk.isEmpty() ? QStringLiteral("-1") : zenk);
    QString uid;
    // For a non-admin Take is not called and `uid` stays empty, which the next line sends as
    // "all". For an admin, an ID that Take refuses stops the request.
    if (Admin() && !edtId->Take(uid))
        return false;
    p->SetItems(QStringLiteral("uid"), uid.isEmpty() ? QStringLiteral("all") : uid);
    return true;
}

// The base class does its part first; the summary is then computed from the table as it stands
// after the fill.
void TfmPayCreditList::AfterFill()
{
    TContractListScreen::AfterFill();
    DrawSummary();
}

// Rebuilds the whole summary from ListTable() on each call, keeping no sums between calls, so it
// can be called at any time.
void TfmPayCreditList::DrawSummary()
{
    const TCreditSummaryText text = CreditSummaryText(SumCreditsByStatus(ListTable()));
    rzPanelSum->SetCaption(text.Caption);
    rzPanelSum->SetLines(text.Lines);
    // The property is set after SetLines, on the labels that show the current lines.
    for (QLabel* line : rzPanelSum->LineLabels())
        line->setProperty("helpKeyword", QStringLiteral("ItemInfo"));
    lblFooter->setText(text.Footer);
    // The footer takes the caption's font so that its amounts stand exactly under the titles.
    lblFooter->setFont(rzPanelSum->CaptionLabel()->font());
    lblFooter->adjustSize();
    const int footerHeight = TSummaryPanel::LineHeight;
    // The panel's height is read after SetLines(), and one line is added for the footer. With no
    // status lines EmptyHeight is used instead.
    const int height = text.Lines.isEmpty() ? TSummaryPanel::EmptyHeight : rzPanelSum->height() + footerHeight;
    rzPanelSum->setFixedHeight(height);
    // The footer is placed by hand, 4 pixels above the bottom edge: with a height of 120 and a
    // line height of 18 it starts at 120 - 18 - 4 = 98. Its width comes from adjustSize() above.
    lblFooter->setGeometry(TSummaryPanel::LineLeft, height - footerHeight - 4, lblFooter->width(), footerHeight);
}

namespace {

// What an action needs before it can run.
struct TActionNeeds
{
    // A pointer to member, not to an object, so that one constant table serves every instance of
    // the screen.
    QAction* TfmPayCreditList::*Action;
    // The list must have rows.
    bool Rows;
    // Requested() must be true.
    bool Fetch;
    // The user must be an admin.
    bool Admin;
};

// Actions missing here are left alone by UpdateActions(). Of those, aRejectionBorrow, aHistory and
// the two connected copy actions test HasRows() in their handlers.
constexpr TActionNeeds kNeeds[] = {
    {&TfmPayCreditList::aEditBorrow, true, true, false},
    {&TfmPayCreditList::aSaveOrder, true, true, false},
    {&TfmPayCreditList::aWriteOrder, true, true, true},
    {&TfmPayCreditList::aCreateRecordInput, true, false, false},
    {&TfmPayCreditList::aPayBorrow, true, false, false},
};

} // namespace

void TfmPayCreditList::UpdateActions()
{
    // Each part reads "not needed, or present". For aWriteOrder with rows and a request made, a
    // non-admin gets true && true && false, so it is disabled.
    for (const TActionNeeds& n : kNeeds)
        (this->*n.Action)->setEnabled((!n.Rows || HasRows()) && (!n.Fetch || Requested()) && (!n.Admin || Admin()));
}

QMenu* TfmPayCreditList::PopupMenu()
{
    // Brings the entries up to date before the menu is handed over to be shown.
    UpdateActions();
    return pmList;
}

// Calls the handler directly, past the action's enabled state, so the tests at the top of
// aEditBorrowExecute are what guards this path.
void TfmPayCreditList::RowDoubleClicked()
{
    aEditBorrowExecute();
}

// Runs a step that may reload the list, then returns to the credit that was current. The key is
// read first, since after a reload the old position may hold another credit. The step must have
// finished its reload when it returns.
void TfmPayCreditList::KeepingRow(const std::function<void()>& step)
{
    const QString key = CurrentValue(QStringLiteral("zenk"));
    step();
    if (!HasRows())
        return;
    const int row = FindRow(QStringLiteral("zenk"), key);
    // A credit that is no longer in the list, for instance because the filter now excludes it,
    // leaves the cursor where the reload put it.
    if (row >= 0)
        DataSet()->SetRecNo(row);
}

// Needs no current row, so it also works on an empty list; the empty key and otAdd stand for a new
// credit.
void TfmPayCreditList::aNewBorrowExecute()
{
    if (ViewCredit(QString(), QStringLiteral("Добавление кредита"), TableTypes(), otAdd, Admin(), this))
        Refresh();
}

void TfmPayCreditList::aEditBorrowExecute()
{
    if (!Requested() || !HasRows())
        return;
    // The key is read inside the step, before the reload, so it is still the row the user chose.
    KeepingRow([this] {
        if (ViewCredit(CurrentValue(QStringLiteral("zenk")), QStringLiteral("Параметры кредита"), TableTypes(),
                       otEdit, Admin(), this))
            Refresh();
    });
}

void TfmPayCreditList::aPayBorrowExecute()
{
    if (!HasRows())
        return;
    // The reload goes through the Show button, and QPushButton::click() does nothing while the
    // button is disabled.
    KeepingRow([this] {
        if (IssuanceOfCredit(CurrentValue(QStringLiteral("amount")), CurrentValue(QStringLiteral("zenk")),
                             CurrentValue(QStringLiteral("user_name")), CurrentValue(QStringLiteral("num")), this))
            btnShow->click();
    });
}

void TfmPayCreditList::aCreateRecordInputExecute()
{
    if (!HasRows())
        return;
    // The row's "date_output" is passed as the approval date; when it is empty the dialog offers
    // no link for copying it.
    KeepingRow([this] {
        if (CreateRecordOutputBorrow(CurrentValue(QStringLiteral("amount")), CurrentValue(QStringLiteral("zenk")),
                                     CurrentValue(QStringLiteral("user_name")),
                                     CurrentValue(QStringLiteral("date_output")), CurrentValue(QStringLiteral("num")),
                                     this))
            btnShow->click();
    });
}

void TfmPayCreditList::aRejectionBorrowExecute()
{
    if (!HasRows())
        return;
    KeepingRow([this] {
        if (!RejectionBorrow(CurrentValue(QStringLiteral("zenk")), this))
            return;
        // The grid is disabled while the list is reloaded, so the user cannot act on a row that is
        // being replaced. KeepingRow looks for the old row after it is enabled again.
        Grid()->setEnabled(false);
        Refresh();
        Grid()->setEnabled(true);
    });
}

void TfmPayCreditList::aWriteOrderExecute()
{
    // The same three conditions as in the kNeeds entry, tested again at the moment of running.
    if (!Admin() || !Requested() || !HasRows())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), CurrentValue(QStringLiteral("zenk")));
    SignContract(QStringLiteral("write_borrow"), kScript, params, QStringLiteral("Договор подписан"));
}

// Asks for the contract of the current credit. The callback tells SaveContractPdf where the
// document is in the answer: column "template" of the first row, in base64.
void TfmPayCreditList::aSaveOrderExecute()
{
    if (!Requested() || !HasRows())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), CurrentValue(QStringLiteral("zenk")));
    SaveContractPdf(QStringLiteral("print_borrow"), kScript, params,
                    [](const IResultCMDPtr& res, QString& base64, QString& reason) {
                        try {
                            base64 = res->GetTableValue(QStringLiteral("template"), 0);
                        } catch (const std::exception& e) {
                            // An answer without that value ends as false with a reason, so the
                            // exception does not leave the callback.
                            reason = QString::fromUtf8(e.what());
                            return false;
                        }
                        return true;
                    });
}

// The window changes nothing in the list, so its result is ignored and there is no reload.
void TfmPayCreditList::aHistoryExecute()
{
    if (!HasRows())
        return;
    LoadCreditHistory(CurrentValue(QStringLiteral("zenk")), this);
}

// Without rows the clipboard keeps what it had, instead of being overwritten with an empty text.
void TfmPayCreditList::aCopyZenkNumExecute()
{
    if (HasRows())
        QGuiApplication::clipboard()->setText(CurrentValue(QStringLiteral("zenk")));
}

void TfmPayCreditList::aCopyOrderNumExecute()
{
    if (HasRows())
        QGuiApplication::clipboard()->setText(CurrentValue(QStringLiteral("num")));
}

void TfmPayCreditList::btnEditCreditTypeClick()
{
    // False leaves the type filter as it is; otherwise the types are loaded again so that the
    // combo follows the edited list.
    if (!LoadCreditTypeList(this))
        return;
    btnShow->setEnabled(false);
    Quietly([this] { LoadTypes(); });
}

void TfmPayCreditList::btnExportClick()
{
    // The pointer is tested before Active(), as there may be no data set yet; a closed one is not
    // exported either.
    if (DataSet() && DataSet()->Active())
        ExportToXls();
}

// Ties the screen's name to a function that creates it, so it must run before the screen is opened
// by that name. The "FAdmin" argument decides the admin mode for the life of the screen.
void RegisterCreditListOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmPayCreditList"), [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) {
        return static_cast<TChildForm*>(
            new TfmPayCreditList(args.value(QStringLiteral("FAdmin")).toBool(), owner, sheet));
    });
}
