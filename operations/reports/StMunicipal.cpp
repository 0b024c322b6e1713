/*
 * Lists the municipal payments of one payment form for a period, and builds a grouped Excel form
 * from the same server command. btnShowClick stores the answer in FResShow and fills the grid from
 * it; grid row 0 holds the titles, so grid row n belongs to answer row n - 1, and the details
 * action depends on that. Plain export and printing read the grid's cells, while the grouped form
 * sends a sorted request of its own and leaves the grid and FResShow alone. Amounts are added up
 * as Currency and rounded only when a total is turned into text.
 */
#include "operations/reports/StMunicipal.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/Excel.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/lists/ListFilters.h"
#include "shell/lists/OlderListScreen.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using picklists::LangText;

// An empty amount counts as nothing; "." is the answer's decimal point whatever the program's separator.
bool ReadAmount(const QString& text, Currency& amount)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        amount = Currency();
        return true;
    }
    // On text that does not parse, `amount` keeps its old value, so a caller must either test the
    // result or have run CheckAmounts before.
    const std::optional<Currency> parsed = Currency::parse(trimmed);
    if (!parsed)
        return false;
    amount = *parsed;
    return true;
}

} // namespace

TfmStMunicipal::TfmStMunicipal(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmStMunicipal::TfmStMunicipal(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmStMunicipal::~TfmStMunicipal() = default;

// Shared by both constructors, so the screen is the same with or without a tab sheet. The order
// matters in places: the actions come before the menu that holds them, and the menu before the
// button and the grid that take it.
void TfmStMunicipal::build()
{
    setObjectName(QStringLiteral("fmStMunicipal"));
    setWindowTitle(QStringLiteral("Коммунальные платежи"));

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const TPeriodEdits period = NewPeriodEdits(this);
    dtpBegin = period.Begin;
    dtpEnd = period.End;
    cbPayform = new QComboBox(this);
    cbPayform->setObjectName(QStringLiteral("cbPayform"));
    cbPayform->setMinimumContentsLength(30);
    auto* filters = new QGridLayout;
    filters->addWidget(label("lblBegin", QStringLiteral("с")), 0, 0);
    filters->addWidget(dtpBegin, 0, 1);
    filters->addWidget(label("lblEnd", QStringLiteral("по")), 0, 2);
    filters->addWidget(dtpEnd, 0, 3);
    filters->addWidget(label("lblPayform", QStringLiteral("Платежная форма")), 1, 0);
    filters->addWidget(cbPayform, 1, 1, 1, 3);
    filters->setColumnStretch(4, 1);

    btnShow = new QPushButton(QStringLiteral("Показать"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnShow->setMinimumWidth(110);
    btnShow->setDefault(true);

    // Makes a named action and runs its handler inside GuardedAction. With a null handler the
    // action is left unconnected.
    auto action = [this](const char* name, const QString& text, void (TfmStMunicipal::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), &TfmStMunicipal::btnShowClick);
    miDetails = action("miDetails", QStringLiteral("Показать подробности операции"), &TfmStMunicipal::miDetailsClick);
    // Stays disabled until btnShowClick has received an answer, as there is no operation to look
    // up before that.
    miDetails->setEnabled(false);
    miExportSimple = action("miExportSimple", QStringLiteral("Простой экспорт таблицы"), &TfmStMunicipal::miExportClick);
    miForm1 = action("miForm1", QStringLiteral("Форма №1"), &TfmStMunicipal::miForm1Click);
    miPrint = action("miPrint", QStringLiteral("Печать"), &TfmStMunicipal::miPrintClick);
    miSearch = action("miSearch", QStringLiteral("Поиск..."), nullptr);
    miSearch->setEnabled(false);
    miUnsearch = action("miUnsearch", QStringLiteral("Убрать поиск"), nullptr);
    miUnsearch->setEnabled(false);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pmGrid->addAction(miRefresh);
    pmGrid->addAction(miDetails);
    // Marks the entry that a double click on a row also runs.
    pmGrid->setDefaultAction(miDetails);
    pmGrid->addSeparator();
    pmExport = pmGrid->addMenu(QStringLiteral("Экспорт"));
    pmExport->setObjectName(QStringLiteral("pmExport"));
    pmExport->addAction(miExportSimple);
    pmExport->addAction(miForm1);
    pmGrid->addAction(miPrint);
    pmGrid->addSeparator();
    pmGrid->addAction(miSearch);
    pmGrid->addAction(miUnsearch);

    btnActions = new QToolButton(this);
    btnActions->setObjectName(QStringLiteral("btnActions"));
    btnActions->setText(QStringLiteral("Действия"));
    btnActions->setPopupMode(QToolButton::MenuButtonPopup);
    btnActions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnActions->setMenu(pmGrid);
    // With MenuButtonPopup only the arrow opens the menu by itself; this makes a click on the
    // caption open it too.
    connect(btnActions, &QToolButton::clicked, btnActions, &QToolButton::showMenu);

    auto* buttons = new QVBoxLayout;
    buttons->setAlignment(Qt::AlignTop);
    buttons->addWidget(btnShow);
    buttons->addWidget(btnActions);
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addLayout(buttons);

    sgList = NewOlderListGrid(this, pmGrid);
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Row 0 holds the titles, so a double click there does nothing. Going through the action
        // keeps its enabled state and its guarded handler in force.
        if (row > 0 && miDetails->isEnabled())
            miDetails->trigger();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sgList, 1);

    connect(btnShow, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnShowClick(); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] {
        // The pointers are tested when the load runs, not when it is handed over; without them the
        // list stays empty.
        if (dmApi && dmApi->LoadDB)
            dmApi->LoadDB->LoadSelfPayforms(cbPayform, true, LangText(QStringLiteral("message230")));
    });
}

// Builds the request for both the list and the grouped form. The period runs from the start of the
// first day to the end of the last, so both days are included whole.
uCMD_::TFormFields TfmStMunicipal::Fields(bool sorted) const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("date_start"), WireDate(dtpBegin->date(), TWireDateForm::DayStart));
    fields.AddFormField(QStringLiteral("date_end"), WireDate(dtpEnd->date(), TWireDateForm::DayEnd));
    // Brings the payments of one rkc together. WriteForm1 needs this: it closes a group when the
    // next rkc differs, so the order 1, 2, 1 would give three subtotals in place of two.
    if (sorted)
        fields.AddFormField(QStringLiteral("sort"), QStringLiteral("rkc,transact"));
    const QString payform = ComboGetValue(cbPayform);
    // With nothing chosen the field still goes out, as "-1", the same value that btnShowClick
    // refuses.
    fields.AddFormField(QStringLiteral("payform"), payform.isEmpty() ? QStringLiteral("-1") : payform);
    return fields;
}

void TfmStMunicipal::btnShowClick()
{
    if (!dtpBegin->Take() || !dtpEnd->Take())
        return;
    const QString payform = ComboGetValue(cbPayform);
    // The list is shown for one definite form. Both an empty value and "-1" are refused, because
    // Fields would send "-1" for either.
    if (payform.isEmpty() || payform == QLatin1String("-1")) {
        ShowInfo(LangText(QStringLiteral("message418")));
        cbPayform->setFocus();
        return;
    }
    // Thrown and not shown here; the button and the menu entry both reach this handler through
    // GuardedAction.
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    // The answer is received into a local first: if SendCMD throws, FResShow and the grid still
    // hold the same earlier list.
    uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(Fields(false), QStringLiteral("getlist_municipal"));
    FResShow = std::move(answer);
    GridFill::ShowResInGrid(sgList, FResShow.get(), QString(), QString(), QString(), 0, QString(), GridKeyName);
    // Cell (1, 1) is the first one below the titles and right of column 0, which export and
    // printing skip as well. With the title row alone there is nothing to select.
    if (sgList->rowCount() > 1)
        sgList->setCurrentCell(1, 1);
    // Enabled even when the answer has no rows; miDetailsClick then gets an empty value and
    // returns.
    miDetails->setEnabled(true);
}

// Reads from the stored answer, so fields that the grid does not show are available too. Grid row
// 3 gives answer row 2; no selection (-1) and the title row (0) give an empty string. The grid
// must keep the answer's order, or the details of another payment would open.
QString TfmStMunicipal::CurrentValue(const QString& field) const
{
    const int row = sgList->currentRow();
    if (!FResShow || !FResShow->Table || row < 1)
        return QString();
    return FResShow->Table->GetFieldValue(field, row - 1);
}

void TfmStMunicipal::miDetailsClick()
{
    if (!FResShow)
        return;
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (transact.isEmpty())
        return;
    TFace::ShowParamsFinOperation(transact, 0, QStringLiteral("-1"), CurrentValue(QStringLiteral("typelocal")));
}

// Exports what the grid shows, with its current column widths. Row 0 goes along as the title line
// and column 0 is left out, so widths and cells both start at column 1 and stay in step.
void TfmStMunicipal::miExportClick()
{
    QList<QStringList> cells;
    QList<int> widths;
    for (int c = 1; c < sgList->columnCount(); ++c)
        widths.append(sgList->columnWidth(c));
    for (int r = 0; r < sgList->rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < sgList->columnCount(); ++c) {
            const QTableWidgetItem* item = sgList->item(r, c);
            // A cell without an item still adds an empty string, otherwise the later columns of
            // that row would shift left.
            row.append(item ? item->text() : QString());
        }
        cells.append(row);
    }
    TExcel excel(QStringLiteral("Коммунальные платежи"));
    QString err;
    // A failure is shown unless the export was stopped.
    if (!excel.SaveAsExcelStringGrid(cells, widths, err) && !excel.Stopped())
        ShowError(err);
}

void TfmStMunicipal::miPrintClick()
{
    QList<TGridPrintColumn> columns;
    for (int c = 1; c < sgList->columnCount(); ++c) {
        const QTableWidgetItem* title = sgList->item(0, c);
        // The grid's own column number is passed on, because the preview reads the cells from the
        // grid's model. The title comes from row 0, which is why the printed rows below start at
        // 1.
        columns.append({c, title ? title->text() : QString(), sgList->columnWidth(c), false});
    }
    std::vector<int> rows;
    for (int r = 1; r < sgList->rowCount(); ++r)
        rows.push_back(r);
    ShowGridPrintPreview(*sgList->model(), columns, rows, windowTitle(), this);
}

// Rounds to two decimals, with an exact half going to the even hundredth, in whole numbers so that
// no binary fraction disturbs the tie. If Scale is 10000, step is 100: raw 12350 (1.235) gives
// whole 123 and rest 50, and the odd 123 rises to 1.24; raw 12450 (1.245) has the even 124 and
// stays 1.24. Scale has to be a multiple of 100.
QString TfmStMunicipal::RoundedText(const Currency& amount)
{
    constexpr int64_t step = Currency::Scale / 100;
    int64_t whole = amount.raw() / step;
    int64_t rest = amount.raw() % step;
    // C++ division cuts towards zero, so a negative amount leaves a negative rest. This moves it
    // to the hundredth below: raw -12350 with step 100 goes from -123 and -50 to -124 and 50, and
    // the even -124 stays, giving -1.24, the mirror of the positive case.
    if (rest < 0) {
        rest += step;
        whole -= 1;
    }
    if (rest * 2 > step || (rest * 2 == step && (whole & 1)))
        whole += 1;
    return Currency::fromRaw(whole * step).toString(2, DecimalSeparator());
}

// Reads each amount the report will add up and stops at the first that is not a number, naming its
// row counted from 1 and its field. A null table counts as no rows and passes, and so do empty
// amounts.
bool TfmStMunicipal::CheckAmounts(const uCMD_::TResultFields* table, QString& error)
{
    const int rows = table ? table->RowCount : 0;
    for (int r = 0; r < rows; ++r) {
        Currency amount;
        for (const char* field : {"sum_pay", "comiss"}) {
            const QString text = table->GetFieldValue(QLatin1String(field), r);
            if (!ReadAmount(text, amount)) {
                error = QStringLiteral("Сумма не является числом (строка %1, %2): ").arg(r + 1).arg(QLatin1String(field))
                        + text;
                return false;
            }
        }
    }
    return true;
}

// Fills rows 1 to 3 with the heading, the recipient with the print time and the column titles,
// then writes the payments in one pass, closing each rkc group with a subtotal. The table must be
// sorted by rkc.
bool TfmStMunicipal::WriteForm1(TExcel& excel, const uCMD_::TResultFields* table, const TForm1Header& header,
                                QString& error)
{
    // Nothing is written unless every amount reads.
    if (!CheckAmounts(table, error))
        return false;
    const double widths[] = {4.57, 14.57, 13.14, 10, 32, 9, 7.57};
    // Excel columns count from 1, so widths[0] belongs to column A; the loop bound has to match
    // the array's size.
    for (int c = 0; c < 7; ++c)
        excel.SetColWidth(c + 1, widths[c]);

    excel.SetCell(QStringLiteral("A1"), header.Provider + QLatin1Char('\n') + QStringLiteral("Список произведенных оплат по ПЕНИ")
                                            + QLatin1Char('\n') + QStringLiteral("за период с ") + FormatDate(header.Begin)
                                            + QStringLiteral(" по ") + FormatDate(header.End));
    excel.MergeCells(QStringLiteral("A1:G1"));
    // The heading holds two line breaks, so the row is made tall enough for three lines.
    excel.SetRowHeight(1, 45);
    excel.SetHAlign(QStringLiteral("A1"), xlHAlign::Center);
    excel.SetCell(QStringLiteral("A2"), header.Recipient);
    excel.SetCell(QStringLiteral("F2"), FormatDate(header.Printed.date()) + QLatin1Char(' ')
                                            + header.Printed.time().toString(QStringLiteral("HH:mm:ss")));

    const QStringList titles{QStringLiteral("РКУ"),   QStringLiteral("Дата/время"), QStringLiteral("Лицевой счет"),
                             QStringLiteral("Месяц/год"), QStringLiteral("Адрес"),   QStringLiteral("Сумма"),
                             QStringLiteral("Вознагр.")};
    for (int c = 0; c < titles.size(); ++c)
        excel.SetCell(TExcel::RefToCell(3, c + 1), titles[c]);
    excel.SetBold(QStringLiteral("A3:G3"));
    excel.SetBorder(QStringLiteral("A3:G3"), xlBorderWeight::Thin, xlLineStyle::Continuous);

    // One argument replaces both places: row 7 gives "A7:G7".
    auto span = [](int row) { return QStringLiteral("A%1:G%1").arg(row); };
    auto cell = [&excel](const char* column, int row, const QString& text) {
        excel.SetCell(QLatin1String(column) + QString::number(row), text);
    };
    // Writes the subtotals and the grand total alike. Rounding touches just the text, and the sums
    // passed in stay exact.
    auto totalsRow = [&](int row, int count, const QString& caption, const Currency& sum, const Currency& comiss) {
        cell("C", row, QStringLiteral("Количество платежей:"));
        cell("D", row, QString::number(count));
        cell("E", row, caption);
        cell("F", row, RoundedText(sum));
        cell("G", row, RoundedText(comiss));
        excel.SetHAlign(QStringLiteral("C%1").arg(row), xlHAlign::Right);
        excel.SetHAlign(QStringLiteral("E%1").arg(row), xlHAlign::Right);
    };

    // Payments start below the titles in row 4. With a group of two and a group of one, the
    // payments take rows 4 and 5, their subtotal row 6, the next payment row 8, its subtotal row
    // 9, the grand total row 11 and the amount to transfer row 12.
    int row = 4;
    Currency groupSum, groupComiss, totalSum, totalComiss;
    int groupCount = 0, totalCount = 0;
    const int rows = table ? table->RowCount : 0;
    // Does not test `table`; it is called inside the loop alone, which does not run for a null
    // table because `rows` is then 0.
    auto value = [table](const char* field, int r) { return table->GetFieldValue(QLatin1String(field), r); };
    for (int r = 0; r < rows; ++r) {
        const QString rkc = value("rkc", r).trimmed();
        cell("A", row, rkc);
        cell("B", row, value("date_pay", r));
        cell("C", row, value("account", r));
        cell("D", row, value("month", r) + QLatin1Char('/') + value("year", r));
        cell("E", row, value("street", r) + QStringLiteral(" д.") + value("house", r) + QStringLiteral(" кв.")
                           + value("apartment", r));
        // The amounts of a payment are written as the answer's text, unrounded.
        cell("F", row, value("sum_pay", r));
        cell("G", row, value("comiss", r));
        excel.SetBorder(span(row), xlBorderWeight::Thin, xlLineStyle::Continuous);

        Currency sum, comiss;
        // The results can be ignored, because CheckAmounts has already read these same fields at
        // the top.
        ReadAmount(value("sum_pay", r), sum);
        ReadAmount(value("comiss", r), comiss);
        groupSum += sum;
        groupComiss += comiss;
        ++groupCount;
        ++row;

        const bool last = r + 1 == rows;
        // `last` is tested first, so the look at row r + 1 does not go past the table's end. Both
        // sides are trimmed, so stray spaces do not split a group.
        if (last || value("rkc", r + 1).trimmed() != rkc) {
            totalsRow(row, groupCount, QStringLiteral("Итого по РКУ №") + rkc + QLatin1Char(':'), groupSum, groupComiss);
            excel.SetFontSize(span(row), 8);
            row += 2;   // the subtotal and one empty row
            // The exact group sums are added, not the rounded ones shown. Two groups of 0.005 each
            // print as 0.00, yet the grand total prints as 0.01.
            totalSum += groupSum;
            totalComiss += groupComiss;
            totalCount += groupCount;
            groupSum = groupComiss = Currency();
            groupCount = 0;
        }
    }
    // Written for an empty table too, in row 4, with a count of 0 and zero sums.
    totalsRow(row, totalCount, QStringLiteral("Итого:"), totalSum, totalComiss);
    ++row;
    cell("E", row, QStringLiteral("Всего к перечислению:"));
    excel.SetHAlign(QStringLiteral("E%1").arg(row), xlHAlign::Right);
    // Subtracts first and rounds once, so the result can differ by a hundredth from the two totals
    // above: 10.004 less 0.006 is 9.998 and prints as 10.00, while the totals show 10.00 and 0.01.
    cell("F", row, RoundedText(totalSum - totalComiss));
    return true;
}

void TfmStMunicipal::miForm1Click()
{
    if (!dtpBegin->Take() || !dtpEnd->Take())
        return;
    // Unlike btnShowClick, this asks the server again and keeps the answer local, so the report
    // follows the current filters even when the grid shows an earlier list.
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    // The report takes whatever form is chosen, the "all" item included.
    uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(Fields(true), QStringLiteral("getlist_municipal"));
    TForm1Header header;
    header.Begin = dtpBegin->date();
    header.End = dtpEnd->date();
    // Without the configuration both names stay empty and the report is still made.
    if (dmApi->ConfigKRV && dmApi->ConfigKRV->Main) {
        header.Provider = dmApi->ConfigKRV->Main->MunicipalProvider();
        header.Recipient = dmApi->ConfigKRV->Main->MunicipalRecipient();
    }
    header.Printed = QDateTime::currentDateTime();
    QString err;
    // The workbook opens when its object goes, so none is made for an answer that cannot be summed.
    if (!CheckAmounts(answer->Table.get(), err)) {
        ShowError(err);
        return;
    }
    TExcel excel(LangText(QStringLiteral("message419")), true);
    // Release runs only after the form was written in full. A failure of either step is shown,
    // unless the workbook was stopped.
    if ((!WriteForm1(excel, answer->Table.get(), header, err) || !excel.Release(err)) && !excel.Stopped())
        ShowError(err);
}
