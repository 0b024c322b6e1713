/*
 * Builds the current-assets report by filling a spreadsheet template from one server answer.
 * btnShowClick reads the user's own sums, sends the request, keeps the answer and passes
 * FillReport to BuildReport. FillReport runs FillBlock over the entries of kBlocks; a block finds
 * its marker, makes room for its rows, writes them and returns its total. Those totals then go
 * into the template's keywords, so the blocks have to be finished before the replacement. A
 * failing step returns false up the chain and stops the build.
 */
#include "settlement/bankflows/AdmRepFloatingAssets.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/Decimal.h"
#include "settlement/bankflows/BankFlowKit.h"
#include "settlement/cashdesk/SheetTable.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OrderInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include <stdexcept>

namespace {

// Gives a keyword as the template spells it: "sys_curr" becomes "<sys_curr>".
QString Key(const char* name)
{
    return u'<' + QLatin1String(name) + u'>';
}

// A basis the template writes in brackets after its caption: with none typed the caption stands alone, not
// followed by empty brackets.
QString BracketedKey(const char* name)
{
    // The leading space and the brackets belong to the searched text, so they vanish together with
    // the keyword when the value is empty.
    return QStringLiteral(" (") + Key(name) + u')';
}

// The value side of BracketedKey, and it must repeat the same space and brackets: "loan" gives "
// (loan)", an empty text gives an empty string.
QString Bracketed(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral(" (") + text + u')';
}

// The kind decides which columns are merged, which fields are read and which totals are written.
// Gate, Agent and Cash share a layout with one sum, User has three sums, and Echeck, Card and
// Process show a count and a sum.
enum class TBlockKind { Gate, Agent, Cash, User, Echeck, Card, Process };

// Describes one block of the template, so that FillBlock can treat them in one loop.
struct TBlock
{
    TBlockKind kind;
    // Name of the block's table in the answer; it is also appended to the error text when that
    // table is missing.
    const char* table;
    // Cell text that marks the block's first row in the template.
    const char* marker;
    // Key of the message shown in the wait window while the block is being filled.
    const char* status;
};

// FillReport pairs these entries by index with its `results` array. A reordered or inserted block
// must change there too, or a total lands in another block's figure.
const TBlock kBlocks[] = {{TBlockKind::Gate, "gate", "<table_gate>", "message606"},
                          {TBlockKind::Agent, "agent", "<table_agent>", "message607"},
                          {TBlockKind::Cash, "cash", "<table_cash>", "message608"},
                          {TBlockKind::User, "balance_user", "<table_user>", "message609"},
                          {TBlockKind::Echeck, "echeck", "<table_echeck>", "message610"},
                          {TBlockKind::Card, "card", "<table_card>", "message611"},
                          {TBlockKind::Process, "process", "<table_process>", "message612"}};

// Columns are counted from 0, so A is 0, B is 1 and J is 9.
constexpr int kColB = 1, kColE = 4, kColG = 6, kColH = 7, kColI = 8, kColJ = 9;

// Pairs of first and last column, both included. For each kind the spans cover B to J without a
// gap, and FillBlock writes its values into the first column of a span: for Gate these are B (B to
// G) and H (H to J).
QList<std::pair<int, int>> Merges(TBlockKind kind)
{
    switch (kind) {
    case TBlockKind::Gate:
    case TBlockKind::Agent:
    case TBlockKind::Cash:
        return {{kColB, kColG}, {kColH, kColJ}};
    case TBlockKind::User:
        return {{kColB, 3}, {kColE, 5}, {kColG, kColH}, {kColI, kColJ}};
    default:
        return {{kColB, 5}, {kColG, kColH}, {kColI, kColJ}};
    }
}

// Reads the cell's style, changes the one side named by the member pointer and writes it back, so
// the other edges, the font and the number format survive.
void SetEdge(TBiffSheet& sheet, int row, int col, TCellBorder TBiffStyle::*side, TCellBorder line)
{
    TBiffStyle style = sheet.Style(row, col);
    style.*side = line;
    sheet.SetStyle(row, col, style);
}

// A bold total of a block row, in the template's style otherwise.
void BlockTotal(TBiffSheet& sheet, int row, int col, Currency value, bool count)
{
    // Starts from the style already in the cell and overrides just the weight, alignment and
    // number format. A count is shown without decimals, an amount with two.
    TBiffStyle style = sheet.Style(row, col);
    style.bold = true;
    style.hAlign = TCellHAlign::Right;
    style.numberFormat = count ? QStringLiteral("0") : QStringLiteral("#,##0.00");
    sheet.SetStyle(row, col, style);
    sheet.SetNumber(row, col, value.toDouble());
}

// Writes one block; its result into `result`. False when its marker is not on the searched rows.
bool FillBlock(TBiffSheet& sheet, const TBlock& block, const uCMD_::TResultFields& table, const QString& sysCurr,
               int searchedRows, Currency& result)
{
    // Cleared first, so an empty block or an early return leaves zero and not an older figure.
    result = Currency();
    if (dmApi && dmApi->fmWaitMiniApi)
        dmApi->fmWaitMiniApi->FormWaitMiniUpdateTitle(LangMessage(QLatin1String(block.status)));
    TTablePart part;
    // The marker is looked up anew for each block, because rows inserted for the blocks before it
    // may have moved it down.
    if (!TSheetReportScreen::TablePartOrSay(sheet, QLatin1String(block.marker), part, searchedRows))
        return false;
    const int R = part.row;
    const int n = table.RowCount;
    TReportLook look;
    look.edge = TCellBorder::Hair;
    look.fontSize = 9;
    // An empty table is not an error. The marker cell is blanked so its text does not reach the
    // report, the left frame is drawn again, and the result stays zero; no total is written.
    if (n <= 0) {
        // Mind the argument order: SetTCText and the lambdas below take column then row, while
        // SetEdge, BlockTotal and the sheet's own methods take row then column.
        SetTCText(sheet, part.col, R, QString(), TCellFormat::General, TCellHAlign::Left, true, look);
        SetEdge(sheet, R, kColB, &TBiffStyle::left, TCellBorder::Medium);
        return true;
    }
    // The marker row serves as the first data row, so n records need n - 1 more: 5 records insert
    // 4 rows, one record none.
    if (n > 1 && !sheet.InsertRows(R, n - 1)) {
        TSheetReportScreen::SayRowsDoNotFit();
        return false;
    }
    auto field = [&table](const char* name, int row) { return table.GetFieldValue(QLatin1String(name), row); };
    auto text = [&](int col, int row, const QString& value) {
        SetTCText(sheet, col, row, value, TCellFormat::General, TCellHAlign::Left, true, look);
    };
    auto money = [&](int col, int row, const QString& value) {
        SetTCText(sheet, col, row, value, TCellFormat::Money, TCellHAlign::Right, false, look);
    };
    auto count = [&](int col, int row, const QString& value) {
        SetTCText(sheet, col, row, value, TCellFormat::Integer, TCellHAlign::Right, false, look);
    };
    // The block's totals in the columns where they stand.
    Currency totalE, totalG, totalI, totalH;
    for (int i = 0; i < n; ++i) {
        const int row = R + i;
        // Empty texts give the cells their font and hair edge before merging, so the whole width
        // of a merged span is styled. With the marker in column B this covers C to J; B gets its
        // text below.
        for (int c = part.col + 1; c <= part.col + 8; ++c)
            text(c, row, QString());
        for (const auto& [first, last] : Merges(block.kind))
            sheet.Merge(TCellRange{row, first, row, last});
        // A rate that does not parse counts as zero: the row still shows its own sums but adds
        // nothing to the converted totals. User, Echeck and Card use the rate, the other kinds do
        // not.
        const Decimal rate = Decimal::parse(field("rate_sys", i)).value_or(Decimal());
        switch (block.kind) {
        case TBlockKind::Gate:
            text(kColB, row, field("name", i) + QStringLiteral(", ") + field("curr_name", i));
            money(kColH, row, field("sum", i));
            // The row shows `sum` beside the gateway's own currency name, while the total adds
            // `sum_sys`; sums in different currencies could not be added up directly.
            totalH += ServerAmount(field("sum_sys", i));
            break;
        case TBlockKind::Agent:
            text(kColB, row, field("name", i) + QStringLiteral(", ") + sysCurr);
            money(kColH, row, field("sum", i));
            // The caption names the system currency for this sum, so it enters the total without a
            // rate.
            totalH += ServerAmount(field("sum", i));
            break;
        case TBlockKind::Cash:
            text(kColB, row, field("curr_text", i));
            money(kColH, row, field("sum", i));
            totalH += ServerAmount(field("sum", i));
            break;
        case TBlockKind::User:
            text(kColB, row, field("curr_name", i) + QStringLiteral(" - ") + field("curr_text", i));
            money(kColE, row, field("sum_positive", i));
            money(kColG, row, field("sum_negative", i));
            money(kColI, row, field("sum_balance", i));
            // The row keeps the sums in the user's currency, the totals are converted row by row:
            // a positive sum of 100.00 at rate 1.5 shows 100.00 and adds 150.00.
            totalE += rate.times(ServerAmount(field("sum_positive", i)));
            totalG += rate.times(ServerAmount(field("sum_negative", i)));
            totalI += rate.times(ServerAmount(field("sum_balance", i)));
            break;
        case TBlockKind::Echeck:
        case TBlockKind::Card:
            text(kColB, row, field("curr_name", i) + QStringLiteral(" - ") + field("curr_text", i));
            count(kColG, row, field("count", i));
            money(kColI, row, field("sum", i));
            // Counts are kept in a Currency so that BlockTotal can take them like amounts. A text
            // that is not a whole number gives 0 from toLongLong.
            totalG += Currency::fromInt(field("count", i).trimmed().toLongLong());
            totalI += rate.times(ServerAmount(field("sum", i)));
            break;
        case TBlockKind::Process:
            text(kColB, row, field("code_text", i) + QStringLiteral(", ") + sysCurr);
            count(kColG, row, field("count", i));
            money(kColI, row, field("sum", i));
            totalG += Currency::fromInt(field("count", i).trimmed().toLongLong());
            // No rate here, unlike Echeck and Card: the caption already gives the system currency.
            totalI += ServerAmount(field("sum", i));
            break;
        }
        // The outer frame comes after the cell texts, since those are written with the hair edge
        // and would replace the medium line.
        SetEdge(sheet, row, kColB, &TBiffStyle::left, TCellBorder::Medium);
        SetEdge(sheet, row, kColJ, &TBiffStyle::right, TCellBorder::Medium);
    }
    // The template's total row follows the data. With R = 20 and n = 5 the records take rows 20 to
    // 24 and the total stands in row 25.
    const int totalRow = R + n;
    switch (block.kind) {
    case TBlockKind::Gate:
    case TBlockKind::Agent:
    case TBlockKind::Cash:
        BlockTotal(sheet, totalRow, kColH, totalH, false);
        result = totalH;
        break;
    case TBlockKind::User:
        BlockTotal(sheet, totalRow, kColE, totalE, false);
        BlockTotal(sheet, totalRow, kColG, totalG, false);
        BlockTotal(sheet, totalRow, kColI, totalI, false);
        // Of the three totals just the balance goes on to the report's figures; the positive and
        // negative sums stay in the block.
        result = totalI;
        break;
    default:
        BlockTotal(sheet, totalRow, kColG, totalG, true);
        BlockTotal(sheet, totalRow, kColI, totalI, false);
        result = totalI;
        break;
    }
    // The bottom line of the block is drawn as the top edge of the row below the total, across B
    // to J.
    for (int c = kColB; c <= kColJ; ++c)
        SetEdge(sheet, totalRow + 1, c, &TBiffStyle::top, TCellBorder::Medium);
    return true;
}

// Rounding happens here, when a figure becomes text; ties go to the even neighbour. Sums and
// differences have to be taken from the unrounded values before calling it.
QString Figure(Currency value)
{
    return FormatAmount(bankflows::RoundHalfEven(value));
}

} // namespace

TfmAdmRepFloatingAssets::TfmAdmRepFloatingAssets(QWidget* owner, QWidget* tabSheet)
    : TSheetReportScreen(owner, tabSheet, FloatingAssetsPageSetup())
{
    build();
}

TfmAdmRepFloatingAssets::TfmAdmRepFloatingAssets(QWidget* owner) : TSheetReportScreen(owner, FloatingAssetsPageSetup())
{
    build();
}

TSheetPageSetup TfmAdmRepFloatingAssets::FloatingAssetsPageSetup()
{
    // A4; margins top, left, right, bottom, then header and footer (mm).
    return {QPageSize::A4, QPageLayout::Portrait, 7, 12.7, 6.35, 12.7, 6.35, 6.35, TSheetPageOrder::DownThenOver};
}

void TfmAdmRepFloatingAssets::build()
{
    setObjectName(QStringLiteral("fmAdmRepFloatingAssets"));
    setWindowTitle(QStringLiteral("Оборотные средства"));
    QHBoxLayout* row = Filters();
    auto group = [this](const char* name, const QString& title) {
        auto* g = new QGroupBox(title, this);
        g->setObjectName(QLatin1String(name));
        return g;
    };
    auto line = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    QGroupBox* settings = group("gbSettings", QStringLiteral(" Настройки отчета "));
    auto* settingsForm = new QFormLayout(settings);
    cbProcessing = new QComboBox(settings);
    cbProcessing->setObjectName(QStringLiteral("cbProcessing"));
    cbProcessing->setMinimumContentsLength(16);
    settingsForm->addRow(QStringLiteral("Процессор:"), cbProcessing);
    QGroupBox* active = group("gbOtherActive", QStringLiteral(" Прочие активы "));
    auto* activeForm = new QFormLayout(active);
    // An empty sum is none; either sign is taken, as the figures it joins have both.
    auto sum = [](QWidget* parent, const char* name, const QString& caption) {
        TAmountField* e = NewAmountField(parent, name, caption);
        e->setPlaceholderText(QStringLiteral("0,00"));
        e->SetOptional(true);
        e->SetRange(std::nullopt, std::nullopt);
        return e;
    };
    edtOtherActive = sum(active, "edtOtherActive", QStringLiteral("Прочие активы"));
    activeForm->addRow(QStringLiteral("Сумма:"), edtOtherActive);
    edtOtherActiveContent = line(active, "edtOtherActiveContent");
    activeForm->addRow(QStringLiteral("Основание:"), edtOtherActiveContent);
    QGroupBox* debt = group("gbOtherDebt", QStringLiteral(" Прочие задолженности "));
    auto* debtForm = new QFormLayout(debt);
    edtOtherDebt = sum(debt, "edtOtherDebt", QStringLiteral("Прочие задолженности"));
    debtForm->addRow(QStringLiteral("Сумма:"), edtOtherDebt);
    edtOtherDebtContent = line(debt, "edtOtherDebtContent");
    debtForm->addRow(QStringLiteral("Основание:"), edtOtherDebtContent);
    row->addWidget(settings);
    row->addWidget(active);
    row->addWidget(debt);
    AddButtons([this] { btnShowClick(); });
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] {
        GuardedAction([this] {
            if (dmApi && dmApi->LoadDB) {
                dmApi->LoadDB->LoadProcessor(cbProcessing, true, QStringLiteral("==ВСЕ=="));
                // Selects the first row when something was loaded; an empty box stays at -1, which
                // btnShowClick translates.
                cbProcessing->setCurrentIndex(cbProcessing->count() > 0 ? 0 : -1);
            }
        });
    });
}

bool TfmAdmRepFloatingAssets::FillReport(TBiffSheet& sheet, uCMD_::TResultCMD& answer, const QString& processingName,
                                         const TOther& other, TFigures* figures, int searchedRows)
{
    const QString sysCurr = answer.GetAnswerValue(QStringLiteral("sys_curr_name"));
    TFigures f;
    // One target per entry of kBlocks, in the same order. The loop bound 7 has to follow if a
    // block is added to both.
    Currency* results[] = {&f.gate, &f.agent, &f.cash, &f.user, &f.echeck, &f.card, &f.process};
    for (int b = 0; b < 7; ++b) {
        const TBlock& block = kBlocks[b];
        // A missing table stops the report with its name in the message, whereas a table without
        // rows is handled by FillBlock. The sheet may already hold the earlier blocks by then, so
        // after false it must not be used as a finished report.
        const uCMD_::TResultFields* table = answer.GetNamedTable(QLatin1String(block.table), false);
        if (!table) {
            ShowError(LangMessage(QStringLiteral("message654")) + QLatin1String(block.table));
            return false;
        }
        if (!FillBlock(sheet, block, *table, sysCurr, searchedRows, *results[b]))
            return false;
    }
    const Currency assets = f.Active(other);
    // The user's own debt joins the blocks here: user 300, echeck 50, card 20, process 30 and
    // another debt of 100 give 500.
    const Currency debts = f.Debt(other);
    // Matched with `values` by position, so both lists must change together. The bracketed keys
    // stand first because they contain the plain ones: replacing "<other_debt_content>" earlier
    // would leave the brackets behind around an empty text.
    const QStringList keywords{BracketedKey("other_active_content"), BracketedKey("other_debt_content"),
                               Key("company_name"),        Key("processing_name"),   Key("sys_curr"),
                               Key("report_date"),         Key("itogo_gate_sys"),    Key("itogo_agent_sys"),
                               Key("itogo_cash_sys"),      Key("itogo_user_sys"),    Key("itogo_echeck_sys"),
                               Key("itogo_card_sys"),      Key("itogo_process_sys"), Key("itogo_refusal_sys"),
                               Key("itogo_active_sys"),    Key("itogo_debt_sys"),    Key("itogo_processing_sys"),
                               Key("itogo_other_active_sys"), Key("other_active_content"), Key("itogo_other_debt_sys"),
                               Key("other_debt_content")};
    // The order is that of `keywords`. The zero after the process figure belongs to
    // "itogo_refusal_sys", for which no block is summed; the following three are assets, debts and
    // their difference, taken before rounding.
    const QStringList values{Bracketed(other.activeContent),
                             Bracketed(other.debtContent),
                             answer.GetAnswerValue(QStringLiteral("company_name")),
                             processingName,
                             sysCurr,
                             answer.GetAnswerValue(QStringLiteral("report_date")),
                             Figure(f.gate),
                             Figure(f.agent),
                             Figure(f.cash),
                             Figure(f.user),
                             Figure(f.echeck),
                             Figure(f.card),
                             Figure(f.process),
                             Figure(Currency()),
                             Figure(assets),
                             Figure(debts),
                             Figure(assets - debts),
                             Figure(other.activeSum),
                             other.activeContent,
                             Figure(other.debtSum),
                             other.debtContent};
    // The sizes are passed as last indexes counted from 0: 111 rows and 7 columns become 110 and
    // 6, the latter being column G.
    TFace::SpreadSheetReplaceKeywords(sheet, kKeywordRows - 1, kKeywordCols - 1, 0, 100, keywords, values);
    // Written on success only; after false the caller's structure is as it was.
    if (figures)
        *figures = f;
    return true;
}

void TfmAdmRepFloatingAssets::btnShowClick()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    // Both sums have to read before the request is sent, so a mistyped one costs no server call
    // and leaves the last answer in place.
    QString activeSum, debtSum;
    if (!edtOtherActive->Take(activeSum) || !edtOtherDebt->Take(debtSum))
        return;
    // Without a selected processor, for example before the list is loaded, "-1" is sent.
    const QString processing = cbProcessing->currentIndex() < 0 ? QStringLiteral("-1") : ComboGetValue(cbProcessing);
    // A refusal shows its text and ends the build here; the last answer stays.
    uCMD_::TResultCMDPtr answer =
        dmApi->GetCMD_()->SendCMD({{QStringLiteral("processing"), processing}}, QStringLiteral("adm_get_floating_assets"));
    // Stored before the build because the lambda below reads *FAnswer and LastAnswer() serves it
    // afterwards. A pointer taken from LastAnswer() earlier should not be used past this line.
    FAnswer = std::move(answer);
    TOther other;
    other.activeSum = ServerAmount(activeSum);
    other.activeContent = edtOtherActiveContent->text();
    other.debtSum = ServerAmount(debtSum);
    other.debtContent = edtOtherDebtContent->text();
    const QString processingName = cbProcessing->currentText();
    // The lambda captures the locals by reference, so it is valid only while this method runs and
    // must not be kept for later.
    BuildReport(TemplateName, [&](TBiffSheet& sheet) { return FillReport(sheet, *FAnswer, processingName, other); });
}
