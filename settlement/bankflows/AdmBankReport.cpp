/*
 * Asks the server for the bank movements of a period and fills them into a sheet with totals of
 * amounts and commissions. Both constructors go through build(), which sets up the filters;
 * CorrTypeChanged then shows the search page of the chosen correspondent type and loads its list
 * on first use. btnShowClick checks the input, sends what ReportFields collects and hands the
 * answer to FillReport, which passes FillRows on to write the table. The correspondent types,
 * their search pages and the table columns are matched by position, so their orders must change
 * together.
 */
#include "settlement/bankflows/AdmBankReport.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "settlement/bankflows/BankFlowKit.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Wraps a label and a search field into one page of the stack. The field is created without a
// parent and handed over here, so the page owns and deletes it; the stretch of 1 gives the field
// the width the label leaves.
QWidget* SearchPage(QWidget* parent, const char* name, const QString& label, QWidget* field)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, page));
    field->setParent(page);
    row->addWidget(field, 1);
    return page;
}

// Turns the server's type code into its message text. A code that is not in the map is returned
// unchanged, so an unknown type still shows in the sheet. The map holds message keys, not texts,
// so the text is looked up at each call.
QString CorrTypeText(const QString& type)
{
    static const QHash<QString, QString> messages{{QStringLiteral("subdealer"), QStringLiteral("message476")},
                                                  {QStringLiteral("gate"), QStringLiteral("message477")},
                                                  {QStringLiteral("provider"), QStringLiteral("message478")},
                                                  {QStringLiteral("other"), QStringLiteral("message479")}};
    const auto it = messages.constFind(type);
    return it == messages.constEnd() ? type : LangMessage(it.value());
}

// Uses just the first ten characters, so a time after the date is dropped: "2024-03-05 14:20:00"
// is read as 2024-03-05. Text that is no valid date, an empty one included, comes back as it was.
QString ShortDate(const QString& serverDate)
{
    const QDate date = QDate::fromString(serverDate.left(10), QStringLiteral("yyyy-MM-dd"));
    // The short date of the program's Russian workstation, whatever the system locale says.
    return date.isValid() ? FormatDate(date) : serverDate;
}

} // namespace

TfmAdmBankReport::TfmAdmBankReport(QWidget* owner, QWidget* tabSheet)
    : TSheetReportScreen(owner, tabSheet, BankFlowPageSetup())
{
    build();
}

TfmAdmBankReport::TfmAdmBankReport(QWidget* owner) : TSheetReportScreen(owner, BankFlowPageSetup())
{
    build();
}

// Static because the constructors pass its result to the base class, before this class's own
// members are initialised.
TSheetPageSetup TfmAdmBankReport::BankFlowPageSetup()
{
    return LandscapePageSetup(7, 6.35);
}

// Creates the filters, places them in rows and connects them. The type list is filled before its
// signal is connected, so CorrTypeChanged first runs on the user's own choice and opening the
// screen loads neither gateways nor providers.
void TfmAdmBankReport::build()
{
    setObjectName(QStringLiteral("fmAdmBankReport"));
    setWindowTitle(QStringLiteral("Отчет по банкам"));
    AddPeriodAndMovements(dtpBegin, dtpEnd, cbType);
    cbCorrType = new QComboBox(this);
    cbCorrType->setObjectName(QStringLiteral("cbCorrType"));
    // "-1" stands for all types. This entry must stay first: CorrTypeChanged hides the search at
    // index 0 and counts the search pages from index 1.
    ComboAddItem(cbCorrType, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(cbCorrType, QStringLiteral("Субдилер"), QStringLiteral("subdealer"));
    ComboAddItem(cbCorrType, QStringLiteral("Шлюз (обработчик)"), QStringLiteral("gate"));
    ComboAddItem(cbCorrType, QStringLiteral("Оператор"), QStringLiteral("provider"));
    ComboAddItem(cbCorrType, QStringLiteral("Другой"), QStringLiteral("other"));
    cbCorrType->setCurrentIndex(0);
    const bankflows::TBankAccountRow bank = bankflows::NewBankAccountRow(this, true);
    cbBank = bank.combo;
    btnRefreshBank = bank.refresh;
    btnDictBank = bank.dictionary;

    pcSearch = new QStackedWidget(this);
    pcSearch->setObjectName(QStringLiteral("pcSearch"));
    edtFindSubdealer = NewAmountField(nullptr, "edtFindSubdealer", QStringLiteral("ID субдилера"), TAmountField::TKind::Code);
    // An empty ID is allowed and means all subdealers; ReportFields then leaves find_subdealer
    // out.
    edtFindSubdealer->SetOptional(true);
    cbFindGate = new QComboBox;
    cbFindGate->setObjectName(QStringLiteral("cbFindGate"));
    cbFindProvider = new QComboBox;
    cbFindProvider->setObjectName(QStringLiteral("cbFindProvider"));
    // Long gateway and provider names may be cut on a small screen rather than widen it; the popup shows them whole.
    for (QComboBox* names : {cbFindGate, cbFindProvider})
        names->setMinimumContentsLength(30);
    edtFindOther = new QLineEdit;
    edtFindOther->setObjectName(QStringLiteral("edtFindOther"));
    // The pages are added in the order of the type list after its first entry: subdealer, gate,
    // provider, other. A type inserted in one place only would show the wrong search field.
    pcSearch->addWidget(SearchPage(pcSearch, "tsSubdealer", QStringLiteral("Поиск корреспондента по ID субдилера"),
                                   edtFindSubdealer));
    pcSearch->addWidget(SearchPage(pcSearch, "tsGate", QStringLiteral("Поиск корреспондента по коду шлюза"), cbFindGate));
    pcSearch->addWidget(
        SearchPage(pcSearch, "tsProvider", QStringLiteral("Поиск корреспондента по коду оператора"), cbFindProvider));
    pcSearch->addWidget(SearchPage(pcSearch, "tsOther", QStringLiteral("Поиск корреспондента по номеру счета"), edtFindOther));
    pcSearch->setVisible(false);
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));

    // The correspondent and the account below the period, and the search, when it shows, in a row of its own.
    NextFilterRow();
    AddLabel("lblCorrType", QStringLiteral("Тип корреспондента"));
    Filters()->addWidget(cbCorrType);
    AddLabel("lblBank", QStringLiteral("Расчетный счет"));
    Filters()->addLayout(bank.layout);
    Filters()->addWidget(cbPeriod);
    NextFilterRow();
    Filters()->addWidget(pcSearch);
    AddButtons([this] { btnShowClick(); });
    connect(cbCorrType, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { CorrTypeChanged(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Shows the search page that belongs to the type, or hides the search for "all". The gateway and
// provider lists are loaded the first time their type is chosen and kept while the screen lives.
void TfmAdmBankReport::CorrTypeChanged()
{
    const int index = cbCorrType->currentIndex();
    pcSearch->setVisible(index > 0);
    if (index <= 0)
        return;
    // The list has one entry more than the stack, the "all" at the top: "gate" at index 2 shows
    // page 1.
    pcSearch->setCurrentIndex(index - 1);
    const QString type = ComboGetValue(cbCorrType);
    if (type == QLatin1String("gate") && !FGatesLoaded) {
        bankflows::LoadGateways(cbFindGate, true);
        FGatesLoaded = true;
    } else if (type == QLatin1String("provider") && !FProvidersLoaded) {
        const uCMD_::TResultCMDPtr answer = bankflows::LoadProviders();
        cbFindProvider->clear();
        // The first entry again carries "-1" for all providers, which ReportFields treats as no
        // search. The entries below it carry the bare provider id, since the report searches by id
        // alone.
        ComboAddItem(cbFindProvider, LangMessage(QStringLiteral("message230")), QStringLiteral("-1"));
        if (const uCMD_::TResultFields* t = answer->Table.get())
            for (int r = 0; r < t->RowCount; ++r)
                ComboAddItem(cbFindProvider,
                             t->GetFieldValue(QStringLiteral("name"), r) + QStringLiteral(" (") +
                                 t->GetFieldValue(QStringLiteral("formlist"), r) + u')',
                             t->GetFieldValue(QStringLiteral("id"), r));
        cbFindProvider->setCurrentIndex(0);
        FProvidersLoaded = true;
    }
}

// Collects the filters into the request. The type is always sent, while at most one find_ field
// goes with it, the one of the chosen type; searches left filled on hidden pages are ignored.
uCMD_::TFormFields TfmAdmBankReport::ReportFields() const
{
    uCMD_::TFormFields f = PeriodFields(dtpBegin->dateTime(), dtpEnd->dateTime(), ComboGetValue(cbType));
    // No account selected is sent as "-1" instead of an empty value.
    f.AddFormField(QStringLiteral("settlaccount"), cbBank->currentIndex() < 0 ? QStringLiteral("-1") : ComboGetValue(cbBank));
    const QString corr = ComboGetValue(cbCorrType);
    f.AddFormField(QStringLiteral("type_corr"), corr);
    // Maps the "-1" of the "all" entry to an empty string, so one emptiness test covers both "all"
    // and nothing chosen.
    auto chosen = [](const QComboBox* c) {
        const QString v = ComboGetValue(c);
        return v == QLatin1String("-1") ? QString() : v;
    };
    if (corr == QLatin1String("subdealer") && !edtFindSubdealer->Wire().isEmpty())
        f.AddFormField(QStringLiteral("find_subdealer"), edtFindSubdealer->Wire());
    else if (corr == QLatin1String("gate") && !chosen(cbFindGate).isEmpty())
        f.AddFormField(QStringLiteral("find_gate"), chosen(cbFindGate));
    else if (corr == QLatin1String("provider") && !chosen(cbFindProvider).isEmpty())
        f.AddFormField(QStringLiteral("find_provider_id"), chosen(cbFindProvider));
    else if (corr == QLatin1String("other") && !edtFindOther->text().isEmpty())
        f.AddFormField(QStringLiteral("find_other"), edtFindOther->text());
    return f;
}

// Describes the eleven columns, 0 to 10. The numbers must match the cases of the switch in
// FillRows, and the frame's last column the loop there that draws the medium lines.
TTableLayout TfmAdmBankReport::TableLayout()
{
    using H = TCellHAlign;
    using F = TCellFormat;
    TTableLayout setup;
    setup.columns = {{0, F::Integer, H::Center, false}, {1, F::General, H::Left, false}, {2, F::General, H::Left, true},
                     {3, F::General, H::Left, true},    {4, F::Money, H::Right, false},  {5, F::Money, H::Right, false},
                     {6, F::General, H::Center, false}, {7, F::General, H::Left, true},  {8, F::General, H::Left, true},
                     {9, F::General, H::Left, true},    {10, F::General, H::Left, true}};
    setup.look.edge = TCellBorder::Thin;
    setup.look.fontSize = 9;
    // The medium tops under the rows are drawn after the totals, which have thin edges of their own.
    setup.frame = TTableFrame{TCellBorder::Medium, 0, 10, false, {}};
    return setup;
}

// Takes the period, the bank name and the current time as parameters and reads no control, so the
// sheet depends only on what is passed in.
bool TfmAdmBankReport::FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const QDateTime& begin,
                                  const QDateTime& end, const QString& bankName, const QDateTime& now)
{
    return FillPeriodReport(sheet, answer, {begin, end, now, "bank_name", bankName}, FillRows);
}

// Sums the rows first, then writes the table, and last puts the totals under it. Returns false
// when the table could not be filled, and then no totals are written.
bool TfmAdmBankReport::FillRows(TBiffSheet& sheet, const uCMD_::TResultFields& table, int rows, int firstRow)
{
    auto field = [&table](const char* name, int row) { return table.GetFieldValue(QLatin1String(name), row); };
    Currency inSum, inComiss, outSum, outComiss;
    for (int i = 0; i < rows; ++i) {
        // Whatever is not "in" counts as outgoing, in the sums here and in the text of column 1
        // alike. Rows of in 100, out 40 and in 10 give 110 incoming and 40 outgoing.
        const bool in = field("type", i) == QLatin1String("in");
        (in ? inSum : outSum) += ServerAmount(field("sum", i));
        (in ? inComiss : outComiss) += ServerAmount(field("comiss", i));
    }
    const QString inText = LangMessage(QStringLiteral("input"));
    const QString outText = LangMessage(QStringLiteral("output"));
    auto text = [&](int i, int column) -> QString {
        switch (column) {
        case 0:
            // Rows are counted from 0 in the table but numbered from 1 in the sheet.
            return QString::number(i + 1);
        case 1:
            return field("type", i) == QLatin1String("in") ? inText : outText;
        case 2:
            return field("settlname", i);
        case 3:
            return ShortDate(field("date_flow", i));
        case 4:
            return field("sum", i);
        case 5:
            return field("comiss", i);
        case 6:
            return field("curr_text", i);
        case 7:
            return CorrTypeText(field("type_corr", i));
        case 8:
            return field("corr_name", i);
        case 9:
            return field("user", i);
        // Column 10, the last one of TableLayout, lands here; a column added there needs a case of
        // its own, or it would repeat the statement.
        default:
            return field("statement", i);
        }
    };
    const TTableLayout setup = TableLayout();
    if (!FillFormOrSay(sheet, firstRow, rows, setup, text, {}))
        return false;
    // The first row after the data. With firstRow 12 and 3 rows the data fills 12 to 14, the
    // incoming totals go to row 15 and the outgoing ones to row 16.
    const int below = firstRow + rows;
    const struct
    {
        int row, col;
        Currency value;
    } totals[] = {{below, 4, inSum}, {below, 5, inComiss}, {below + 1, 4, outSum}, {below + 1, 5, outComiss}};
    for (const auto& t : totals)
        SetTCText(sheet, t.col, t.row, t.value.toString(4), TCellFormat::Money, TCellHAlign::Right, false, setup.look);
    // One line separates the data from the totals and the other closes the totals, drawn as the
    // top edge of the row beneath them: rows 15 and 17 in the example above.
    for (const int r : {below, below + 2})
        for (int c = 0; c <= 10; ++c) {
            // The style is read back and only its top edge changed, so the number format and the
            // thin edges the totals have just received survive.
            TBiffStyle style = sheet.Style(r, c);
            style.top = TCellBorder::Medium;
            sheet.SetStyle(r, c, style);
        }
    return true;
}

// Checks the dates, and the ID when subdealers are searched, then requests and builds the report;
// a field that fails its check ends the press before anything is sent.
void TfmAdmBankReport::btnShowClick()
{
    // The subdealer's ID searched by is digits alone, looked at only while the subdealers are searched.
    QString subdealer;
    // Take is called here for its verdict; the ID that is sent comes from Wire() in ReportFields.
    if (!dtpBegin->Take() || !dtpEnd->Take()
        || (ComboGetValue(cbCorrType) == QLatin1String("subdealer") && !edtFindSubdealer->Take(subdealer)))
        return;
    // The period is copied before the request, so the sheet is filled with the dates as they stood
    // when the button was pressed.
    const QDateTime begin = dtpBegin->dateTime();
    const QDateTime end = dtpEnd->dateTime();
    BuildFromAnswer(SendReportCommand(ReportFields(), QStringLiteral("adm_getlist_bank_flow")), TemplateName,
                    [&](TBiffSheet& sheet, const uCMD_::TResultCMD& answer) {
                        return FillReport(sheet, answer, begin, end, cbBank->currentText(),
                                          QDateTime::currentDateTime());
                    });
}
