/*
 * Shows the cash book for a chosen period and movement type as a filled spreadsheet. The button
 * handler reads the filters once, sends the command and hands the answer to the report builder,
 * which calls back into the static fill code with the same dates and type. The fill runs in two
 * stages: the shared period report handles the header data and then calls the row filler, which
 * adds up both totals and supplies the cell texts. The column numbers in the layout and in the row
 * filler's switch form one contract and have to be changed together.
 */
#include "settlement/cashdesk/AdmCashBook.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/workbook/SheetView.h"
#include "settlement/cashdesk/SheetTable.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Both currency loads get this same text, so the short list and the full list word the entry
// alike.
const QString kAllText = QStringLiteral("==ВСЕ==");

} // namespace

TfmAdmCashBook::TfmAdmCashBook(QWidget* owner, QWidget* tabSheet)
    : TSheetReportScreen(owner, tabSheet, CashBookPageSetup())
{
    build();
}

TfmAdmCashBook::TfmAdmCashBook(QWidget* owner) : TSheetReportScreen(owner, CashBookPageSetup())
{
    build();
}

TSheetPageSetup TfmAdmCashBook::CashBookPageSetup()
{
    return LandscapePageSetup(12.7, 6.35);
}

void TfmAdmCashBook::build()
{
    setObjectName(QStringLiteral("fmAdmCashBook"));
    setWindowTitle(QStringLiteral("Кассовая книга"));
    AddPeriodAndMovements(dtpBegin, dtpEnd, cbType);
    NextFilterRow();
    QHBoxLayout* row = Filters();
    cbCurr = new QComboBox(this);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    cbCurr->setMinimumContentsLength(16);
    btnAllCurr = NewTool("btnAllCurr", QStringLiteral("Показать все валюты"), QStringLiteral("..."));
    btnUpdateCurr = NewTool("btnUpdateCurr", QStringLiteral("Обновить список валют с сервера"), QStringLiteral("↻"));
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));

    AddLabel("lblCurr", QStringLiteral("Валюта"));
    row->addWidget(cbCurr);
    row->addWidget(btnAllCurr);
    row->addWidget(btnUpdateCurr);
    row->addWidget(cbPeriod);
    AddButtons([this] { btnShowClick(); });

    // The short list is loaded first; either button later replaces it with the list from LoadCurr.
    // Each load goes back to index 0 when anything arrived, so an earlier choice is not kept.
    LoadAfterRightCheck(this, [this] {
        TLocalData::LoadCurrMini(cbCurr, true, kAllText);
        if (cbCurr->count() > 0)
            cbCurr->setCurrentIndex(0);
    });
    auto allCurrencies = [this] {
        TLocalData::LoadCurr(cbCurr, true, kAllText);
        if (cbCurr->count() > 0)
            cbCurr->setCurrentIndex(0);
    };
    connect(btnAllCurr, &QToolButton::clicked, this, allCurrencies);
    connect(btnUpdateCurr, &QToolButton::clicked, this, allCurrencies);
    // Comes after the widgets have been created and named. The screen is still built when dmApi is
    // null.
    if (dmApi)
        dmApi->SetFormLang(this);
}

QString TfmAdmCashBook::ReportName(const QString& type)
{
    // "-1" stands for all movements and "in" for income; every other value takes the expense name.
    const char* message = type == QLatin1String("-1") ? "message492"
                          : type == QLatin1String("in") ? "message101"
                                                        : "message102";
    return LangMessage(QLatin1String(message));
}

QString TfmAdmCashBook::PurposeText(const QString& purpose)
{
    static const QHash<QString, QString> messages{
        {QStringLiteral("salary"), QStringLiteral("message480")},   {QStringLiteral("rent"), QStringLiteral("message481")},
        {QStringLiteral("office"), QStringLiteral("message482")},   {QStringLiteral("house"), QStringLiteral("message483")},
        {QStringLiteral("food"), QStringLiteral("message484")},     {QStringLiteral("special"), QStringLiteral("message485")},
        {QStringLiteral("bank"), QStringLiteral("message486")},     {QStringLiteral("partner"), QStringLiteral("message487")},
        {QStringLiteral("other"), QStringLiteral("message488")},    {QStringLiteral("subdealer"), QStringLiteral("message489")},
        {QStringLiteral("transport"), QStringLiteral("message490")}, {QStringLiteral("muni"), QStringLiteral("message491")}};
    // A purpose without an entry in the map is returned unchanged, so a value new to the server
    // still shows up in the report. The keys cover the purposes offered by the cash entry dialog,
    // plus "subdealer".
    const auto it = messages.constFind(purpose);
    return it == messages.constEnd() ? purpose : LangMessage(it.value());
}

TTableLayout TfmAdmCashBook::TableLayout()
{
    using H = TCellHAlign;
    using F = TCellFormat;
    TTableLayout setup;
    // The first number in each entry is the column index that FillRows switches on: 4 is the sum,
    // 6 and 7 the balances before and after it. A column added here needs its case there, or it
    // falls into the default and shows the comment.
    setup.columns = {{0, F::Integer, H::Center, false}, {1, F::General, H::Left, false}, {2, F::Date, H::Left, true},
                    {3, F::Date, H::Left, true},       {4, F::Money, H::Right, false},  {5, F::General, H::Center, false},
                    {6, F::Money, H::Right, false},    {7, F::Money, H::Right, false},  {8, F::General, H::Left, true},
                    {9, F::General, H::Left, true},    {10, F::General, H::Left, true}, {11, F::General, H::Left, true}};
    setup.look.edge = TCellBorder::Dashed;
    // The frame runs over columns 0 to 11, the same span as the list above, so it has to follow
    // when columns are added or removed.
    setup.frame = TTableFrame{TCellBorder::Thin, 0, 11, true, {0}};
    return setup;
}

bool TfmAdmCashBook::FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const QDateTime& begin,
                                const QDateTime& end, const QString& type, const QDateTime& now)
{
    // FillRows is passed as the callback that writes the entries, while the period, the current
    // time and the report name go along for the rest of the sheet.
    return FillPeriodReport(sheet, answer, {begin, end, now, "report_name", ReportName(type)}, FillRows);
}

bool TfmAdmCashBook::FillRows(TBiffSheet& sheet, const uCMD_::TResultFields& table, int rows, int firstRow)
{
    const TTableLayout setup = TableLayout();

    auto field = [&table](const char* name, int row) { return table.GetFieldValue(QLatin1String(name), row); };
    Currency income, expense;
    // The totals are added up here from the parsed amounts. Anything that is not "in" counts as
    // expense, the same test that picks the text of column 1. For example, "in" 100, "out" 30 and
    // "in" 50 give an income of 150 and an expense of 30.
    for (int i = 0; i < rows; ++i) {
        const Currency sum = ServerAmount(field("sum", i));
        (field("type", i) == QLatin1String("in") ? income : expense) += sum;
    }
    // Looked up once before the cells are filled, not again for each row.
    const QString incomeText = LangMessage(QStringLiteral("income"));
    const QString outcomeText = LangMessage(QStringLiteral("outcome"));
    // Gives the text of one cell by entry and column. It holds the locals by reference, so it must
    // not be kept beyond this call.
    auto text = [&](int i, int column) -> QString {
        switch (column) {
        case 0:
            return QString::number(i + 1);
        case 1:
            return field("type", i) == QLatin1String("in") ? incomeText : outcomeText;
        case 2:
            return field("date_flow", i);
        case 3:
            return field("date_write", i);
        case 4:
            return field("sum", i);
        case 5:
            return field("curr_text", i);
        case 6:
            return field("sum_start", i);
        case 7:
            return field("sum_end", i);
        case 8:
            return field("user", i);
        case 9:
            return PurposeText(field("purpose", i));
        case 10: {
            // The separator appears only with a second part: "Office" and "may-2024" give "Office;
            // may-2024", while an empty purpose_3 leaves just "Office".
            const QString third = field("purpose_3", i);
            return field("purpose_2", i) + (third.isEmpty() ? QString() : QStringLiteral("; ") + third);
        }
        default:
            return field("comment", i);
        }
    };
    // Both totals go into column 4, under the sums they add up, income at offset 0 and expense at
    // offset 1.
    return FillFormOrSay(sheet, firstRow, rows, setup, text, {{0, 4, income}, {1, 4, expense}});
}

void TfmAdmCashBook::btnShowClick()
{
    // A date that cannot be taken stops here, before anything is sent. The end date is not looked
    // at when the begin date fails.
    if (!dtpBegin->Take() || !dtpEnd->Take())
        return;
    // The values are read once and serve both the request and the report, so the sheet names the
    // same period and type that were asked for.
    const QDateTime begin = dtpBegin->dateTime();
    const QDateTime end = dtpEnd->dateTime();
    const QString type = ComboGetValue(cbType);
    ShowReport(SendReportCommand(PeriodFields(begin, end, type), QStringLiteral("adm_getlist_cashflow")), begin, end,
               type);
}

void TfmAdmCashBook::ShowReport(uCMD_::TResultCMDPtr answer, const QDateTime& begin, const QDateTime& end,
                                const QString& type)
{
    // The lambda borrows the dates and the type by reference, so it has to run before this method
    // returns. The time on the report is taken when the sheet is filled, not when the command was
    // sent.
    BuildFromAnswer(std::move(answer), TemplateName, [&](TBiffSheet& sheet, const uCMD_::TResultCMD& received) {
        return FillReport(sheet, received, begin, end, type, QDateTime::currentDateTime());
    });
}
