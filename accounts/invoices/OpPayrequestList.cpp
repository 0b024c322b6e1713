/*
 * Shows the invoices of one kind in a grid, filtered by period, status, addressee type and an
 * optional row limit, and starts viewing, paying or refusing the selected one. The kind passed to
 * the constructor becomes part of the request name and decides whether paying and refusing are
 * offered. Changing a filter fetches nothing: it marks the show button, btnShowClick sends the
 * filters, and the listShown signal clears the mark. Menu states, cell colours and handlers read
 * the last answer, so they first test that there is one. Grid row 0 holds the titles, which shifts
 * grid rows by one against answer rows.
 */
#include "accounts/invoices/OpPayrequestList.h"

#include "accounts/invoices/OpPayrequestCreate.h"
#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/CellColorDelegate.h"
#include "shell/lists/ListFilters.h"
#include "shell/lists/RowColors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Empty, "-1" and "0" stand for "no number" in the answer. Other texts pass without a look at
// their characters, so this tells whether a value is present, not whether it is well formed.
bool IsNumber(const QString& value)
{
    return !value.isEmpty() && value != QLatin1String("-1") && value != QLatin1String("0");
}

} // namespace

// Places the list on a tab sheet. The base gets the parameter and not the member, because
// type_payrequest is initialised only after the base; "in" gives the list name
// "getlist_in_payrequest".
TfmOpPayrequestList::TfmOpPayrequestList(QWidget* owner, QWidget* tabSheet, const QString& type)
    : TOlderListScreen(owner, tabSheet, QStringLiteral("getlist_") + type + QStringLiteral("_payrequest"),
                       picklists::LangText(QStringLiteral("message204")), QStringLiteral("Действия")),
      type_payrequest(type)
{
    build();
}

// The same list without a tab sheet. Only the base constructor differs; everything else is shared
// through build().
TfmOpPayrequestList::TfmOpPayrequestList(QWidget* owner, const QString& type)
    : TOlderListScreen(owner, QStringLiteral("getlist_") + type + QStringLiteral("_payrequest"),
                       picklists::LangText(QStringLiteral("message204")), QStringLiteral("Действия")),
      type_payrequest(type)
{
    build();
}

// Extends what the base constructor has made (the filter area, the buttons and the pop-up menu),
// so it can run only from the constructor bodies.
void TfmOpPayrequestList::build()
{
    setObjectName(QStringLiteral("fmOpPayrequestList"));
    setWindowTitle(QStringLiteral("Платежные требования"));

    const TPeriodEdits period = NewPeriodEdits(this);
    dtpBegin = period.Begin;
    dtpEnd = period.End;
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The data of each entry is the code that goes to the server, with "-1" for no restriction;
    // the order of the entries can change without touching the request.
    cbStatus->addItem(QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    cbStatus->addItem(QStringLiteral("Не обработанные"), QStringLiteral("1"));
    cbStatus->addItem(QStringLiteral("Оплаченные"), QStringLiteral("2"));
    cbStatus->addItem(QStringLiteral("Отказанные"), QStringLiteral("3"));
    cbPosteRestante = new QComboBox(this);
    cbPosteRestante->setObjectName(QStringLiteral("cbPosteRestante"));
    cbPosteRestante->addItem(QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    cbPosteRestante->addItem(QStringLiteral("На конкретного пользователя"), QStringLiteral("0"));
    cbPosteRestante->addItem(QStringLiteral("До востребования"), QStringLiteral("1"));
    cbLimit = new QCheckBox(QStringLiteral("Ограничить количество показываемых счетов:"), this);
    cbLimit->setObjectName(QStringLiteral("cbLimit"));
    cbLimit->setChecked(true);
    pnlLimit = new QWidget(this);
    pnlLimit->setObjectName(QStringLiteral("pnlLimit"));
    // A whole-number field, because it counts rows. With the box ticked and 100 preset, the first
    // fetch is limited unless the user changes that.
    edtLimit = NewAmountField(pnlLimit, "edtLimit", cbLimit->text(), TAmountField::TKind::Whole);
    edtLimit->setText(QStringLiteral("100"));
    edtLimit->setMaximumWidth(80);
    auto* limit = new QHBoxLayout(pnlLimit);
    limit->setContentsMargins(0, 0, 0, 0);
    limit->addWidget(new QLabel(QStringLiteral("показать"), pnlLimit));
    limit->addWidget(edtLimit);
    limit->addWidget(new QLabel(QStringLiteral("последних счетов"), pnlLimit));
    limit->addStretch();

    FilterArea->addWidget(new QLabel(QStringLiteral("с"), this), 0, 0);
    FilterArea->addWidget(dtpBegin, 0, 1);
    FilterArea->addWidget(new QLabel(QStringLiteral("по"), this), 0, 2);
    FilterArea->addWidget(dtpEnd, 0, 3);
    FilterArea->addWidget(new QLabel(QStringLiteral("Статус завершенности"), this), 0, 4);
    FilterArea->addWidget(cbStatus, 0, 5);
    FilterArea->addWidget(new QLabel(QStringLiteral("Вид Платежного требования"), this), 1, 4);
    FilterArea->addWidget(cbPosteRestante, 1, 5);
    FilterArea->addWidget(cbLimit, 1, 0, 1, 4);
    FilterArea->addWidget(pnlLimit, 2, 0, 1, 4);
    FilterArea->setColumnStretch(6, 1);
    // Switching the limit off disables the panel but keeps its number, which is there again when
    // the box is ticked.
    connect(cbLimit, &QCheckBox::toggled, pnlLimit, &QWidget::setEnabled);
    // A changed filter marks "Показать" until the list is fetched with it.
    auto mark = [this] { SetHotTrackBtn(true, btnShow); };
    for (TDateField* d : {dtpBegin, dtpEnd})
        connect(d, &TDateField::dateChanged, this, mark);
    // Connected after the entries were added, so filling the boxes does not mark the button.
    for (QComboBox* c : {cbStatus, cbPosteRestante})
        connect(c, &QComboBox::currentIndexChanged, this, mark);
    connect(cbLimit, &QCheckBox::toggled, this, mark);
    // textEdited fires for typing only, not for setText from code.
    connect(edtLimit, &QLineEdit::textEdited, this, mark);

    // The drop-down of the hidden "Действия" is the grid's pop-up; the menu stays reachable by the right click.
    btnMore->hide();
    // Creates a named menu action whose handler runs inside Guarded. The member pointer is
    // captured by value, since the connection outlives this function.
    auto action = [this](const char* name, const QString& text, void (TfmOpPayrequestList::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miDetails = action("miDetails", QStringLiteral("Подробности счета..."), &TfmOpPayrequestList::miDetailsClick);
    miPay = action("miPay", QStringLiteral("Оплатить..."), &TfmOpPayrequestList::miPayClick);
    miRefuse = action("miRefuse", QStringLiteral("Отказаться от оплаты"), &TfmOpPayrequestList::miRefuseClick);
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), &TfmOpPayrequestList::btnShowClick);
    miTransact = action("miTransact", QStringLiteral("Посмотреть транзакцию..."), &TfmOpPayrequestList::miTransactClick);
    miPrint->setText(QStringLiteral("Печать..."));
    // Drops the connections of this action to this object before the new one is made; otherwise a
    // handler set by the base would run as well and one click would print twice.
    disconnect(miPrint, &QAction::triggered, this, nullptr);
    connect(miPrint, &QAction::triggered, this, [this] { Guarded([this] { PrintList(); }); });
    // The menu is put together again in this screen's order. QMenu::clear deletes actions that the
    // menu itself owns, so reusing miExport, miPrint and miColumns below requires that they belong
    // to another object.
    pmGrid->clear();
    pmGrid->addAction(miDetails);
    // The default entry matches the double click, which opens the details too.
    pmGrid->setDefaultAction(miDetails);
    pmGrid->addAction(miPay);
    pmGrid->addAction(miRefuse);
    pmGrid->addSeparator();
    pmGrid->addAction(miRefresh);
    pmGrid->addAction(miTransact);
    pmGrid->addSeparator();
    pmGrid->addAction(miExport);
    pmGrid->addAction(miPrint);
    pmGrid->addAction(miColumns);
    // The states are worked out at the moment the menu opens, so nothing has to follow the
    // selection in between.
    connect(pmGrid, &QMenu::aboutToShow, this, &TfmOpPayrequestList::UpdateMenu);
    // Runs when a list has been shown: the grid now matches the filters, and exporting, printing
    // and the column choice depend on there being rows.
    connect(this, &TOlderListScreen::listShown, this, [this] {
        SetHotTrackBtn(false, btnShow);
        const bool rows = RowHasRows();
        miExport->setEnabled(rows);
        miPrint->setEnabled(rows);
        miColumns->setEnabled(rows);
    });
    // A double click on row 0 hits the titles and is ignored.
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row > 0)
            Guarded([this] { miDetailsClick(); });
    });
    InstallCellColorDelegate(sgList, [this](int row, int col) { return CellColor(row, col); });
    // Sets the menu for the time before the first fetch, when no row can be acted on.
    UpdateMenu();
    miExport->setEnabled(false);
    miPrint->setEnabled(false);

    if (dmApi)
        dmApi->SetFormLang(this);
}

// Tests the answer, then its table, then the count; CellColor relies on this before it reads from
// the table.
bool TfmOpPayrequestList::RowHasRows() const
{
    return Answer() && Answer()->Table && Answer()->Table->RowCount > 0;
}

uCMD_::TFormFields TfmOpPayrequestList::ListFields() const
{
    // A limit switched off still goes, as the number it reads; a text that does not read goes as none.
    const QString limit = edtLimit->Wire();
    uCMD_::TFormFields f;
    // The period runs from the start of the first day to the end of the last one, so invoices from
    // that last day are included.
    f.AddFormField(QStringLiteral("date_start"), WireDate(dtpBegin->date(), TWireDateForm::DayStart));
    f.AddFormField(QStringLiteral("date_end"), WireDate(dtpEnd->date(), TWireDateForm::DayEnd));
    f.AddFormField(QStringLiteral("status"), cbStatus->currentData().toString());
    f.AddFormField(QStringLiteral("poste_restante"), cbPosteRestante->currentData().toString());
    f.AddFormField(QStringLiteral("is_limit"), cbLimit->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    f.AddFormField(QStringLiteral("num_limit"), limit);
    return f;
}

// The limit is checked only while it is switched on. The taken text is dropped because ListFields
// reads the field itself.
void TfmOpPayrequestList::btnShowClick()
{
    if (QString limit; cbLimit->isChecked() && !edtLimit->Take(limit))
        return;
    FetchList(ListFields(), QStringLiteral("getlist_") + type_payrequest + QStringLiteral("_payrequest"));
}

// Needs a shown list and a current answer row; otherwise the row-bound entries are disabled. A
// received invoice with status "1" can be paid, and with result "23" also refused. With status "2"
// neither is possible, while the details stay open as long as the row has a number.
void TfmOpPayrequestList::UpdateMenu()
{
    const bool shown = WasShow() && CurrentAnswerRow() >= 0;
    const bool in = type_payrequest == QLatin1String("in");
    const bool open = shown && CurrentValue(QStringLiteral("status")) == QLatin1String("1");
    miDetails->setEnabled(shown && IsNumber(CurrentValue(QStringLiteral("payrequest_num"))));
    miPay->setEnabled(open && in);
    miRefuse->setEnabled(open && in && CurrentValue(QStringLiteral("result")) == QLatin1String("23"));
    miTransact->setEnabled(shown && IsNumber(CurrentValue(QStringLiteral("transact"))));
}

QColor TfmOpPayrequestList::CellColor(int row, int col) const
{
    // Equals 0x00EEEEEE, a light grey, which stays for rows whose result is none of the four
    // below.
    TColor color = 15658734;
    if (row > 0 && RowHasRows()) {
        const int answerRow = row - 1;
        const QTableWidgetItem* number = sgList->item(row, 0);
        bool ok = false;
        const int n = number ? number->text().trimmed().toInt(&ok) : 0;
        // The number in column 0 finds the answer row, so the colour follows the invoice and not
        // its place in the grid. Grid row 2 showing number 5 reads answer row 4; without a
        // readable number of at least 1 it falls back to answer row 1.
        const QString result = Answer()->Table->GetFieldValue(QStringLiteral("result"), ok && n >= 1 ? n - 1 : answerRow);
        const TColors* colors = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Color.get() : nullptr;
        // The result code picks the colour. The configured colours win; the fixed ones serve when
        // no colour configuration is loaded.
        if (result == QLatin1String("23"))
            color = colors ? colors->ClrVSnotPay() : 0x00FFFFFF;
        else if (result == QLatin1String("24"))
            color = colors ? colors->ClrVSpay() : 0x00C4FFC4;
        else if (result == QLatin1String("25"))
            color = colors ? colors->ClrVSrefused() : 0x009797FF;
        else if (result == QLatin1String("26"))
            color = colors ? colors->ClrVSpartPay() : 0x00C4FFFF;
    }
    QColor background = ColorToQColor(color);
    // The current row is darkened, not repainted in one selection colour, so its result can still
    // be told.
    if (row == sgList->currentRow())
        background = DarkenCurrentRowColor(background);
    // Comes last, so the title row and the number column look like headers even in the current
    // row.
    if (row == 0 || col == 0)
        background = sgList->palette().color(QPalette::Button);
    return background;
}

// Starts at column 1 and so leaves out the row numbers. The titles come from grid row 0, an absent
// title cell gives an empty text, and the widths are those on the screen.
QList<TGridPrintColumn> TfmOpPayrequestList::PrintColumns() const
{
    QList<TGridPrintColumn> columns;
    for (int c = 1; c < sgList->columnCount(); ++c) {
        const QTableWidgetItem* title = sgList->item(0, c);
        columns.append({c, title ? title->text() : QString(), sgList->columnWidth(c), false});
    }
    return columns;
}

// With four grid rows the result is 1, 2, 3; with nothing but titles it is empty.
std::vector<int> TfmOpPayrequestList::PrintRows() const
{
    std::vector<int> rows;   // row 0 holds the titles
    for (int r = 1; r < sgList->rowCount(); ++r)
        rows.push_back(r);
    return rows;
}

// Passes the same columns, rows, title and paper as PrintList, so the report and the preview
// agree. These two calls have to be changed together.
bool TfmOpPayrequestList::BuildListReport(TReport& report, QString& error) const
{
    return BuildGridReport(*sgList->model(), PrintColumns(), PrintRows(), windowTitle(), report, error,
                           LetterPortraitPaper());
}

void TfmOpPayrequestList::PrintList()
{
    ShowGridPrintPreview(*sgList->model(), PrintColumns(), PrintRows(), windowTitle(), this, LetterPortraitPaper());
}

// Also reached by a double click, which bypasses the menu, so the conditions from UpdateMenu are
// tested again here.
void TfmOpPayrequestList::miDetailsClick()
{
    if (!WasShow())
        return;
    const QString num = CurrentValue(QStringLiteral("payrequest_num"));
    if (!IsNumber(num))
        return;
    ShowPayrequestDialog(this, false, type_payrequest, num);
}

// Repeats the menu's conditions because the method is public and can be called without the menu.
void TfmOpPayrequestList::miPayClick()
{
    if (!WasShow() || type_payrequest != QLatin1String("in")
        || CurrentValue(QStringLiteral("status")) != QLatin1String("1"))
        return;
    const QString num = CurrentValue(QStringLiteral("payrequest_num"));
    if (!IsNumber(num))
        return;
    // The dialog gets its button to the invoice here, since the list shows only a summary row.
    ShowPayrequestPay(this, num, true);
}

// Makes sure only that there is a current row; kind, status and result are judged in UpdateMenu,
// which enables the entry. RefusePayrequest asks for confirmation before it sends anything.
void TfmOpPayrequestList::miRefuseClick()
{
    if (!WasShow() || CurrentAnswerRow() < 0)
        return;
    RefusePayrequest(this, CurrentValue(QStringLiteral("payrequest_num")), QStringLiteral("message205"));
}

// An invoice without a transaction carries one of the values IsNumber rejects, and nothing opens
// for it.
void TfmOpPayrequestList::miTransactClick()
{
    if (!WasShow())
        return;
    const QString transact = CurrentValue(QStringLiteral("transact"));
    if (!IsNumber(transact))
        return;
    TFace::ShowParamsFinOperation(transact, 0, QStringLiteral("-1"), CurrentValue(QStringLiteral("typelocal")));
}
