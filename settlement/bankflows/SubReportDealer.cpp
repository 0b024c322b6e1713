/*
 * Builds two spreadsheet reports for subdealers, one of funds credited and one of turnover, on a
 * shared screen with a period and a subdealer tree. A click on the show button collects the form
 * fields, and Build sends the command and hands the answer to the report's FillReport. That method
 * replaces the template's placeholders, finds the table part by its marker and writes the rows and
 * totals. The field collectors return their success apart from the fields, so callers must test it
 * before sending. Column order is shared between layouts and field names, so the two have to be
 * changed together.
 */
#include "settlement/bankflows/SubReportDealer.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/workbook/SheetView.h"
#include "settlement/bankflows/BankFlowKit.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Turns a name into its template placeholder, for example "now" into "<now>".
QString Key(const char* name)
{
    return u'<' + QLatin1String(name) + u'>';
}

// The boxes start checked. For chkAllSub this has to agree with the tree being disabled in
// build(), because the toggled handler is connected later and does not run for the initial state.
QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(true);
    return c;
}

// Makes a whole-number field limited to 0 through 1000000000. The dereference relies on fromInt
// accepting the value, which here is a small constant (100 or 1).
TAmountField* NewCount(QWidget* parent, const char* name, const QString& caption, int value)
{
    TAmountField* s = NewAmountField(parent, name, caption, TAmountField::TKind::Whole);
    s->SetRange(Decimal(), Decimal::fromInt(1000000000));
    s->SetValue(*Decimal::fromInt(value));
    return s;
}

} // namespace

// ---- the common part ----------------------------------------------------------------------------------------

TDealerReportScreen::TDealerReportScreen(QWidget* owner, QWidget* tabSheet)
    : TSheetReportScreen(owner, tabSheet, DealerPageSetup())
{
    // A call made in this constructor reaches this class's build() and never a derived one, so
    // each report class calls its own build() from its own constructors, after the shared widgets
    // exist.
    build();
}

TDealerReportScreen::TDealerReportScreen(QWidget* owner) : TSheetReportScreen(owner, DealerPageSetup())
{
    build();
}

TSheetPageSetup TDealerReportScreen::DealerPageSetup()
{
    // A4; margins top, left, right, bottom, then header and footer (mm).
    return {QPageSize::A4, QPageLayout::Landscape, 12.7, 12.7, 12.7, 6.35, 6.35, 6.35};
}

// Gives the cell look and frame common to both reports; each FillReport adds its own columns to
// the copy it gets.
TTableLayout TDealerReportScreen::BaseLayout()
{
    TTableLayout setup;
    setup.look.edge = TCellBorder::Thin;
    setup.look.fontSize = 8;
    setup.look.topAlign = false;
    setup.frame = TTableFrame{TCellBorder::Medium, 0, 12, false, {}};
    return setup;
}

void TDealerReportScreen::build()
{
    // The subdealer tree stands beside the sheet.
    auto* root = qobject_cast<QBoxLayout*>(layout());
    // The sheet already sits in the root layout that the base class made. It is taken out before
    // being placed beside the tree, so that it is not managed by two layouts. The cast needs that
    // root to be a box layout.
    root->removeWidget(ssReport);
    auto* body = new QHBoxLayout;
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("pnlSubdealers"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    chkAllSub = NewCheck(side, "chkAllSub", QStringLiteral("Все субдилеры"));
    tvSubdealers = new QTreeWidget(side);
    tvSubdealers->setObjectName(QStringLiteral("tvSubdealers"));
    tvSubdealers->setHeaderHidden(true);
    tvSubdealers->setEnabled(false);
    sideLayout->addWidget(chkAllSub);
    sideLayout->addWidget(tvSubdealers, 1);
    side->setFixedWidth(260);
    body->addWidget(side);
    body->addWidget(ssReport, 1);
    root->addLayout(body, 1);

    AddPeriod(dtpBegin, dtpEnd);
    connect(chkAllSub, &QCheckBox::toggled, tvSubdealers, [this](bool all) { tvSubdealers->setEnabled(!all); });
    // The tree is filled only after the right check. Without a channel it stays empty, and then
    // "all" is the one subdealer choice that passes PeriodFields.
    LoadAfterRightCheck(this, [this] { GuardedAction([this] {
        if (dmApi && dmApi->GetCMD_())
            FTree = GridFill::FillSubdealerTree(tvSubdealers);
    }); });
}

// The ID is cut from the first 15 characters of the node's text, so the tree must put it there:
// "42" padded to 15 characters and followed by a name gives "42". With nothing selected the result
// is empty, which PeriodFields treats as no choice.
QString TDealerReportScreen::Subdealer() const
{
    if (chkAllSub->isChecked())
        return QStringLiteral("all");
    const QTreeWidgetItem* node = tvSubdealers->currentItem();
    return node ? node->text(0).left(15).trimmed() : QString();
}

bool TDealerReportScreen::PeriodFields(uCMD_::TFormFields& fields) const
{
    const QString subdealer = Subdealer();
    if (subdealer.isEmpty()) {
        ShowMessage(LangMessage(QStringLiteral("message426")), TMsgDlgType::mtInformation, tvSubdealers);
        return false;
    }
    // Both dates must be accepted before a field is added, so on false the list is left as it came
    // in. The end date is not checked while the start date fails.
    if (!dtpBegin->Take() || !dtpEnd->Take())
        return false;
    fields.AddFormField(QStringLiteral("date_start"), WireDate(dtpBegin->dateTime(), TWireDateForm::DateTime));
    fields.AddFormField(QStringLiteral("date_end"), WireDate(dtpEnd->dateTime(), TWireDateForm::DateTime));
    fields.AddFormField(QStringLiteral("subdealer"), subdealer);
    return true;
}

void TDealerReportScreen::ReplaceKeywords(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, int rows, bool zenkAndTerm,
                                          const QDateTime& begin, const QDateTime& end, const QDateTime& now)
{
    // The two lists are matched by position, so every keyword needs its value added in the same
    // place. The account and term are replaced only for the report that asks for them through
    // zenkAndTerm.
    QStringList keywords{Key("date_start"), Key("date_end"), Key("name"), Key("id")};
    QStringList values{PeriodText(begin), PeriodText(end), answer.GetAnswerValue(QStringLiteral("name")),
                       answer.GetAnswerValue(QStringLiteral("id"))};
    if (zenkAndTerm) {
        keywords << Key("zenk") << Key("term");
        values << answer.GetAnswerValue(QStringLiteral("zenk")) << answer.GetAnswerValue(QStringLiteral("term"));
    }
    keywords << Key("now");
    values << NowText(now);
    // The limits are the last row and column indexes, hence the counts less one.
    TFace::SpreadSheetReplaceKeywords(sheet, rows - 1, kKeywordCols - 1, 0, 100, keywords, values);
}

void TDealerReportScreen::Build(const QString& command, const uCMD_::TFormFields& fields, const QString& templateName,
                                const std::function<bool(TBiffSheet&, const uCMD_::TResultCMD&)>& fill)
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    // A refusal shows its text and ends the build here.
    const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(fields, command);
    BuildReport(templateName, [&](TBiffSheet& sheet) { return fill(sheet, *answer); });
}

// ---- funds credited -----------------------------------------------------------------------------------------

TfmSubReportDealerIn::TfmSubReportDealerIn(QWidget* owner, QWidget* tabSheet) : TDealerReportScreen(owner, tabSheet)
{
    build();
}

TfmSubReportDealerIn::TfmSubReportDealerIn(QWidget* owner) : TDealerReportScreen(owner)
{
    build();
}

void TfmSubReportDealerIn::build()
{
    setObjectName(QStringLiteral("fmSubReportDealerIn"));
    setWindowTitle(QStringLiteral("Отчет по зачислениям"));
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    ComboAddItem(cbType, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(cbType, QStringLiteral("==ВСЕ (кроме оверд.)=="), QStringLiteral("-2"));
    ComboAddItem(cbType, QStringLiteral("Банковский приход"), QStringLiteral("1"));
    ComboAddItem(cbType, QStringLiteral("Взнос наличными в кассу"), QStringLiteral("2"));
    ComboAddItem(cbType, QStringLiteral("Другое"), QStringLiteral("3"));
    ComboAddItem(cbType, QStringLiteral("Овердрафт"), QStringLiteral("4"));
    // Starts on the second entry, "-2", everything except overdrafts. The code "4" of the
    // overdraft entry is the one FillReport looks for in the "type" field of the rows.
    cbType->setCurrentIndex(1);
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    NextFilterRow();
    AddLabel("lblType", QStringLiteral("Тип зачислений"));
    Filters()->addWidget(cbType);
    Filters()->addWidget(cbPeriod);
    AddButtons([this] { btnShowClick(); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The type is added even when PeriodFields fails, so the returned list may be incomplete and is
// fit to send only if ok is true.
uCMD_::TFormFields TfmSubReportDealerIn::ReportFields(bool& ok) const
{
    uCMD_::TFormFields f;
    ok = PeriodFields(f);
    f.AddFormField(QStringLiteral("type"), ComboGetValue(cbType));
    return f;
}

bool TfmSubReportDealerIn::FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const QDateTime& begin,
                                      const QDateTime& end, const QDateTime& now)
{
    ReplaceKeywords(sheet, answer, kKeywordRows, true, begin, end, now);
    TTablePart part;
    if (!TablePartOrSay(sheet, Marker, part))
        return false;
    using H = TCellHAlign;
    using F = TCellFormat;
    TTableLayout setup = BaseLayout();
    // The columns and names run in parallel, both indexed 0 to 12. A column added or moved in one
    // must be changed in the other, or values land under the wrong heading. Entry 0 has no field
    // name because that column holds the row number.
    setup.columns = {{0, F::Integer, H::Center, false}, {1, F::Integer, H::Center, false}, {2, F::General, H::Left, true},
                     {3, F::Integer, H::Center, false}, {4, F::General, H::Right, true},   {5, F::General, H::Left, true},
                     {6, F::Money, H::Right, false},    {7, F::General, H::Center, false}, {8, F::General, H::Left, true},
                     {9, F::General, H::Center, false}, {10, F::General, H::Center, false}, {11, F::General, H::Left, true},
                     {12, F::General, H::Left, true}};
    static const char* const names[] = {nullptr, "shop_id", "shop_name", "transact", "date", "resp_type", "sum",
                                        "curr", "bankself", "payment_order", "payment_date", "respons_person", "comment"};
    const uCMD_::TResultFields* table = answer.Table.get();
    // An answer without a table counts as zero rows, so the null pointer is never read in the loop
    // below.
    const int rows = table ? table->RowCount : 0;
    Currency total, overdraft;
    for (int i = 0; i < rows; ++i) {
        // Overdraft rows are counted in both sums, which is why the text under the table subtracts
        // them again. Rows of 100 and 50, the second of type "4", give a total of 150 and print as
        // 100 and 50.
        const Currency sum = ServerAmount(table->GetFieldValue(QStringLiteral("sum"), i));
        total += sum;
        if (table->GetFieldValue(QStringLiteral("type"), i) == QLatin1String("4"))
            overdraft += sum;
    }
    auto text = [&](int i, int column) {
        return column == 0 ? QString::number(i + 1) : table->GetFieldValue(QLatin1String(names[column]), i);
    };
    if (!FillFormOrSay(sheet, part.row, rows, setup, text, {}))
        return false;
    // The first row after the data; with no rows it is the table's starting row itself.
    const int below = part.row + rows;
    SetTotal(sheet, 4, below, total);
    sheet.SetText(below, 5,
                  LangMessage(QStringLiteral("message439")) + bankflows::GeneralNumber(total - overdraft) +
                      LangMessage(QStringLiteral("message440")) + bankflows::GeneralNumber(overdraft));
    return true;
}

void TfmSubReportDealerIn::btnShowClick()
{
    bool ok = false;
    const uCMD_::TFormFields fields = ReportFields(ok);
    if (!ok)
        return;
    // The dates are read once ReportFields has accepted them and are passed on as copies, so the
    // heading shows the period that was requested. The time printed is taken later, when the sheet
    // is filled.
    const QDateTime begin = dtpBegin->dateTime(), end = dtpEnd->dateTime();
    Build(QStringLiteral("get_income_report"), fields, TemplateName,
          [&](TBiffSheet& sheet, const uCMD_::TResultCMD& answer) {
              return FillReport(sheet, answer, begin, end, QDateTime::currentDateTime());
          });
}

// ---- turnover -----------------------------------------------------------------------------------------------

TfmSubReportDealerProc::TfmSubReportDealerProc(QWidget* owner, QWidget* tabSheet) : TDealerReportScreen(owner, tabSheet)
{
    build();
}

TfmSubReportDealerProc::TfmSubReportDealerProc(QWidget* owner) : TDealerReportScreen(owner)
{
    build();
}

void TfmSubReportDealerProc::build()
{
    setObjectName(QStringLiteral("fmSubReportDealerProc"));
    setWindowTitle(QStringLiteral("Процессинг"));
    chkWithSub = NewCheck(this, "chkWithSub", QStringLiteral("Включая субдилеров"));
    chkNotEmpty = NewCheck(this, "chkNotEmpty", QStringLiteral("Только не пустые"));
    chkLimit = NewCheck(this, "chkLimit", QStringLiteral("Ограничение:"));
    seLimitCount = NewCount(this, "seLimitCount", QStringLiteral("Ограничение"), 100);
    seLimitFrom = NewCount(this, "seLimitFrom", QStringLiteral("Начиная с"), 1);
    NextFilterRow();
    Filters()->addWidget(chkWithSub);
    Filters()->addWidget(chkNotEmpty);
    Filters()->addWidget(chkLimit);
    Filters()->addWidget(seLimitCount);
    AddLabel("lblLimitFrom", QStringLiteral("начиная с"));
    Filters()->addWidget(seLimitFrom);
    AddButtons([this] { btnShowClick(); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The order here is the order on the sheet: entry a goes to column 4 + a, so the 25 entries fill
// columns 4 to 28. The names are also the answer's field names. An insertion in the middle shifts
// every later column and needs a matching template.
const QStringList& TfmSubReportDealerProc::AmountColumns()
{
    static const QStringList columns{
        "income_sys_transfer_bank", "income_sys_transfer_cash", "income_sys_transfer_other", "income_terminal",
        "income_pay_id_sys",        "income_provider",          "income_pay_id",             "income_sub_transfer",
        "income_sub_corr",          "income_sub_corr_over",     "income_other",              "income_all",
        "outcome_payment",          "outcome_sys_corr",         "outcome_pay_id_sys",        "outcome_corr_error",
        "outcome_pay_id",           "outcome_sub_transfer",     "outcome_over",              "outcome_corr",
        "outcome_other",            "outcome_all",              "real_balance",              "expected_balance",
        "difference_balance"};
    return columns;
}

// The "not empty" box is not sent; FillReport applies it to the rows received. With a limit on,
// the sheet can therefore show fewer rows than limit_count: if 100 arrive and 30 are all zeros, 70
// remain.
uCMD_::TFormFields TfmSubReportDealerProc::ReportFields(bool& ok) const
{
    uCMD_::TFormFields f;
    ok = PeriodFields(f);
    f.AddFormField(QStringLiteral("with_sub"), chkWithSub->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    f.AddFormField(QStringLiteral("is_limit"), chkLimit->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // A limit switched off still goes, as the numbers read; one that does not read goes as none.
    f.AddFormField(QStringLiteral("limit_from"), seLimitFrom->Wire());
    f.AddFormField(QStringLiteral("limit_count"), seLimitCount->Wire());
    return f;
}

bool TfmSubReportDealerProc::FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, bool nonEmptyOnly,
                                        const QDateTime& begin, const QDateTime& end, const QDateTime& now)
{
    ReplaceKeywords(sheet, answer, kKeywordRows, false, begin, end, now);
    TTablePart part;
    if (!TablePartOrSay(sheet, Marker, part))
        return false;
    const uCMD_::TResultFields* table = answer.Table.get();
    const QStringList& amounts = AmountColumns();
    // Holds the answer's row indexes that pass the filter. With the filter off, any starts true
    // and the amounts are not examined; with it on, the first non-zero amount, negative ones
    // included, keeps the row. A missing table leaves the list empty, so the later reads through
    // it never touch the null pointer.
    QList<int> shown;
    for (int r = 0; table && r < table->RowCount; ++r) {
        bool any = !nonEmptyOnly;
        for (int a = 0; !any && a < amounts.size(); ++a)
            any = ServerAmount(table->GetFieldValue(amounts.at(a), r)) != Currency();
        if (any)
            shown << r;
    }
    using H = TCellHAlign;
    using F = TCellFormat;
    TTableLayout setup = BaseLayout();
    // Column D stays as the template has it.
    setup.columns = {{0, F::Integer, H::Center, false}, {1, F::Integer, H::Center, false}, {2, F::General, H::Left, true}};
    for (int a = 0; a < amounts.size(); ++a)
        setup.columns.append({4 + a, F::Money, H::Right, false});
    // Here i counts the rows shown and r is the row in the answer, so numbering stays unbroken: if
    // rows 0 and 2 are kept, the second line is numbered 2 and reads row 2.
    auto text = [&](int i, int column) -> QString {
        const int r = shown.at(i);
        switch (column) {
        case 0:
            return QString::number(i + 1);
        case 1:
            return table->GetFieldValue(QStringLiteral("id"), r);
        case 2:
            return table->GetFieldValue(QStringLiteral("name"), r);
        default:
            // The column is taken as a position in setup.columns, not as the sheet column. The
            // first amount is at position 3 there although it is written to sheet column 4, hence
            // the 3 here and the 4 in the layout.
            return table->GetFieldValue(amounts.at(column - 3), r);
        }
    };
    // "Итого:" sums every figure column of the rows shown.
    QList<TTableTotal> totals;
    // Rows dropped by the filter have zero in all these columns, so the totals are the same with
    // it on or off.
    for (int a = 0; a < amounts.size(); ++a) {
        Currency sum;
        for (int r : shown)
            sum += ServerAmount(table->GetFieldValue(amounts.at(a), r));
        totals.append({0, 4 + int(a), sum});
    }
    if (!FillFormOrSay(sheet, part.row, int(shown.size()), setup, text, totals))
        return false;
    return true;
}

void TfmSubReportDealerProc::btnShowClick()
{
    QString wire;
    // The limit fields are checked only while the limit is on, the count first and the start after
    // it. The text put into wire is not used, because ReportFields reads both fields through
    // Wire().
    if (chkLimit->isChecked() && (!seLimitCount->Take(wire) || !seLimitFrom->Take(wire)))
        return;
    bool ok = false;
    const uCMD_::TFormFields fields = ReportFields(ok);
    if (!ok)
        return;
    const QDateTime begin = dtpBegin->dateTime(), end = dtpEnd->dateTime();
    // Read together with the dates before the command goes out, so the filter applied to the
    // answer is the one set at the click.
    const bool nonEmpty = chkNotEmpty->isChecked();
    Build(QStringLiteral("sub_get_report_processing"), fields, TemplateName,
          [&](TBiffSheet& sheet, const uCMD_::TResultCMD& answer) {
              return FillReport(sheet, answer, nonEmpty, begin, end, QDateTime::currentDateTime());
          });
}
