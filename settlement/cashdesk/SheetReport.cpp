/*
 * Gives settlement reports a common screen and a common way of building their sheet from a
 * template. A derived screen adds its filters, then calls AddButtons, whose show button runs the
 * report's own routine. That routine typically sends a request and hands the answer to
 * BuildFromAnswer, which goes through BuildReport to load the template, fill it and present it.
 * Printing and export work on what was last presented, not on the current filters. The static
 * helpers supply the pieces a fill needs: keywords, period texts, the search for the table part
 * and the messages when something does not fit.
 */
#include "settlement/cashdesk/SheetReport.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/workbook/SheetView.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/export/ReportTemplate.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

TSheetReportScreen::TSheetReportScreen(QWidget* owner, QWidget* tabSheet, const TSheetPageSetup& setup)
    : TChildForm(owner, tabSheet), FPageSetup(setup)
{
    build();
}

TSheetReportScreen::TSheetReportScreen(QWidget* owner, const TSheetPageSetup& setup)
    : TChildForm(owner), FPageSetup(setup)
{
    build();
}

void TSheetReportScreen::build()
{
    auto* root = new QVBoxLayout(this);
    FFilters = new QHBoxLayout;
    // The list must hold this first row from the start: AddButtons takes its first element and
    // NextFilterRow its last, and neither checks for an empty list.
    FFilterRows << FFilters;
    root->addLayout(FFilters);
    ssReport = new TBiffSheetView(this);
    ssReport->setObjectName(QStringLiteral("ssReport"));
    root->addWidget(ssReport, 1);
}

void TSheetReportScreen::NextFilterRow()
{
    auto* root = qobject_cast<QBoxLayout*>(layout());
    auto* row = new QHBoxLayout;
    // Placing the row right after the last filter row keeps the sheet at the bottom: with one row
    // at index 0 the new one gets index 1 and the sheet moves to 2.
    root->insertLayout(root->indexOf(FFilterRows.last()) + 1, row);
    FFilterRows << row;
    FFilters = row;
}

void TSheetReportScreen::AddButtons(const std::function<void()>& show)
{
    // The buttons go to the first row even when NextFilterRow has moved the current row further
    // down. Call this after all filters are in place: a control added later would land to the
    // right of the stretch, and a row started later would get no stretch at all.
    QHBoxLayout* first = FFilterRows.first();
    auto button = [this, first](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        first->addWidget(b);
        return b;
    };
    btnShow = button("btnShow", QStringLiteral("Показать"), QStringLiteral("Показать отчет"));
    btnShow->setDefault(true);
    btnPrint = button("btnPrint", QStringLiteral("Печать"), QStringLiteral("Предварительный просмотр печати"));
    btnExport = button("btnExport", QStringLiteral("Экспорт"), QStringLiteral("Экспортировать в Excel"));
    // Every row keeps its controls at their own width on the left.
    for (QHBoxLayout* row : FFilterRows)
        row->addStretch(1);
    // The routine is captured by value, since the click comes long after the caller's function
    // object may be gone.
    connect(btnShow, &QPushButton::clicked, this, [show] { GuardedAction(show); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnPrintClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExportClick(); }); });
}

bool TSheetReportScreen::LoadTemplate(const QString& name, TBiffWorkbook& book)
{
    const QString path = ReportTemplatePath(name);
    QString err;
    // A file that loads but holds no sheet is refused as well, because ReportSheet needs an active
    // sheet to return.
    if (book.Load(path, err) && book.SheetCount() > 0)
        return true;
    ShowInfo(LangMessage(QStringLiteral("message441")) + QStringLiteral("\n") + QFileInfo(path).absoluteFilePath());
    return false;
}

void TSheetReportScreen::Present(TBiffWorkbook&& book)
{
    FBook = std::move(book);
    // The view gets the address of the member, which outlives the build, and only after the new
    // content has been moved in.
    ssReport->SetWorkbook(&FBook);
}

void TSheetReportScreen::BuildReport(const QString& templateName, const std::function<bool(TBiffSheet& sheet)>& fill)
{
    // The build works on a local workbook, so each early return simply drops it and leaves FBook,
    // and with it printing and export, on the previous report.
    TBiffWorkbook book;
    if (!LoadTemplate(templateName, book))
        return;
    // Opened after the template check, so the message about a missing template does not appear
    // behind the wait window; it lasts until this function returns.
    TWaitMiniScope wait(LangMessage(QStringLiteral("message442")));
    if (!fill(ReportSheet(book)))
        return;
    Present(std::move(book));
}

uCMD_::TResultCMDPtr TSheetReportScreen::SendReportCommand(const uCMD_::TFormFields& fields, const QString& command)
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    return dmApi->GetCMD_()->SendCMD(fields, command);
}

void TSheetReportScreen::BuildFromAnswer(uCMD_::TResultCMDPtr answer, const QString& templateName,
                                         const TAnswerFill& fill)
{
    // The report reads the answer's table and values; its whole text, as large again as the table, goes first.
    answer->All = QString();
    // Capturing by reference is enough here, as BuildReport runs the fill before it returns and
    // the parameter keeps the answer alive until then.
    BuildReport(templateName, [&](TBiffSheet& sheet) { return fill(sheet, *answer); });
}

uCMD_::TFormFields TSheetReportScreen::PeriodFields(const QDateTime& begin, const QDateTime& end, const QString& type)
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("date_start"), WireDate(begin, TWireDateForm::DateTime));
    fields.AddFormField(QStringLiteral("date_end"), WireDate(end, TWireDateForm::DateTime));
    fields.AddFormField(QStringLiteral("type"), type);
    return fields;
}

bool TSheetReportScreen::FillPeriodReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const TPeriodHead& head,
                                          const TPeriodRows& fillRows)
{
    // Keywords and values are matched by position, so a new keyword needs its value at the same
    // place in the second list.
    const QStringList keywords{Keyword("date_start"), Keyword("date_end"),  Keyword("now"),
                               Keyword(head.keyword), Keyword("sum_start"), Keyword("sum_end")};
    const QStringList values{PeriodText(head.begin),
                             PeriodText(head.end),
                             NowText(head.now),
                             head.value,
                             LocalAmount(answer.GetAnswerValue(QStringLiteral("sum_start"))),
                             LocalAmount(answer.GetAnswerValue(QStringLiteral("sum_end")))};
    // The area is passed as last zero-based indexes: 21 rows and 21 columns give 20 and 20, which
    // is cell U21.
    TFace::SpreadSheetReplaceKeywords(sheet, PeriodKeywordRows - 1, PeriodKeywordCols - 1, 0, 100, keywords, values);

    const uCMD_::TResultFields* table = answer.Table.get();
    const int rows = table ? table->RowCount : 0;
    // A period without movements is still a valid report with its head and balances, so this
    // returns true before the table part is looked for.
    if (rows <= 0)
        return true;
    TTablePart part;
    if (!TablePartOrSay(sheet, Marker, part))
        return false;
    return fillRows(sheet, *table, rows, part.row);
}

bool TSheetReportScreen::TablePartOrSay(const TBiffSheet& sheet, const QString& marker, TTablePart& part,
                                        int searchedRows)
{
    part = FindTablePart(sheet, marker, searchedRows);
    if (part.Found())
        return true;
    ShowError(LangMessage(QStringLiteral("message425")));
    return false;
}

bool TSheetReportScreen::FillFormOrSay(TBiffSheet& sheet, int firstRow, int rows, const TTableLayout& setup,
                                       const std::function<QString(int row, int column)>& text,
                                       const QList<TTableTotal>& totals)
{
    // A refusal comes before FillForm has written any cell. Returning false from the fill then
    // makes BuildReport discard the workbook.
    if (FillForm(sheet, firstRow, rows, setup, text, totals))
        return true;
    SayRowsDoNotFit();
    return false;
}

void TSheetReportScreen::SayRowsDoNotFit()
{
    ShowError(QStringLiteral("Строки отчета не помещаются на лист шаблона."));
}

void TSheetReportScreen::btnPrintClick()
{
    QString err;
    if (!ssReport->ShowPreview(err, &FPageSetup))
        ShowError(err);
}

void TSheetReportScreen::btnExportClick()
{
    // Exports the workbook last presented; filters changed since then have no effect until the
    // report is built again.
    ExportReportWorkbook(FBook, this);
}

TDateField* TSheetReportScreen::NewPeriodEdit(const char* name, const QString& caption, const QTime& time)
{
    TDateField* d = NewDateField(this, name, caption, TDateField::TKind::DateTime);
    // The date is read once, when the field is created, so a screen left open past midnight keeps
    // the earlier day.
    d->setDateTime(QDateTime(QDate::currentDate(), time));
    d->setCalendarPopup(true);
    return d;
}

void TSheetReportScreen::AddPeriod(TDateField*& begin, TDateField*& end)
{
    // NewPeriodEdit only creates the field. Its place in the row comes from the order of the
    // AddLabel and addWidget calls below, all of which use the current filter row.
    begin = NewPeriodEdit("dtpBegin", QStringLiteral("Период с"), QTime(0, 0, 0));
    end = NewPeriodEdit("dtpEnd", QStringLiteral("Период по"), QTime(23, 59, 59));
    AddLabel("lblBegin", QStringLiteral("с"));
    FFilters->addWidget(begin);
    AddLabel("lblEnd", QStringLiteral("по"));
    FFilters->addWidget(end);
}

void TSheetReportScreen::AddPeriodAndMovements(TDateField*& begin, TDateField*& end, QComboBox*& type)
{
    AddPeriod(begin, end);
    type = NewMovementTypes("cbType");
    AddLabel("lblType", QStringLiteral("Тип движений"));
    FFilters->addWidget(type);
}

QComboBox* TSheetReportScreen::NewMovementTypes(const char* name)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    ComboAddItem(c, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(c, QStringLiteral("Приход"), QStringLiteral("in"));
    ComboAddItem(c, QStringLiteral("Расход"), QStringLiteral("out"));
    c->setCurrentIndex(0);
    return c;
}

void TSheetReportScreen::AddLabel(const char* name, const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    FFilters->addWidget(l);
}

QToolButton* TSheetReportScreen::NewTool(const char* name, const QString& hint, const QString& text)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text);
    return b;
}

TSheetPageSetup TSheetReportScreen::LandscapePageSetup(double right, double bottom)
{
    TSheetPageSetup setup;
    setup.paper = QPageSize::A4;
    setup.orientation = QPageLayout::Landscape;
    // Margins are in millimetres: 12.7 is half an inch and 6.35 a quarter, so the header starts
    // halfway into the top margin.
    setup.top = 12.7;
    setup.left = 12.7;
    setup.right = right;
    setup.bottom = bottom;
    setup.header = 6.35;
    setup.footer = 6.35;
    return setup;
}

QString TSheetReportScreen::Keyword(const char* name)
{
    // Keyword("now") gives "<now>", the same bracketed form as the table part's marker.
    return u'<' + QLatin1String(name) + u'>';
}

QString TSheetReportScreen::PeriodText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString TSheetReportScreen::NowText(const QDateTime& now)
{
    // The date part follows FormatDate, while PeriodText fixes its own pattern; the leading space
    // in the time pattern separates the two parts.
    return FormatDate(now.date()) + now.toString(QStringLiteral(" HH:mm:ss"));
}

QString TSheetReportScreen::LocalAmount(QString serverText)
{
    return FormatAmountText(serverText);
}
