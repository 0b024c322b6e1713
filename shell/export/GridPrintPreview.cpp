/*
 * Lays a list out as a report and shows its preview. BuildGridReport writes an XML template with a
 * page header, one data band and an optional summary, copies the shown texts into a table that the
 * template refers to, and prepares the report. GridPrintColumns and GridPrintRows gather what a
 * grid shows, and ShowGridPrintPreview builds behind a wait window before showing the result.
 * Position ties the parts together: column i, name "c" plus i and text i of each copied row must
 * stay in one order.
 */
#include "shell/export/GridPrintPreview.h"

#include "core/service/MessageBoxes.h"
#include "core/service/WaitJob.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "core/text/ShownValue.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QXmlStreamWriter>

#include <algorithm>
#include <numeric>

namespace {

// An inch is 25.4 mm and counts as 96 pixels, so a 100-pixel column is about 26.46 mm wide at full
// scale.
constexpr double kMmPerPixel = 25.4 / 96;
constexpr double kFontPt = 8;       // at the screen's own scale
constexpr double kMinFontPt = 4;
constexpr double kMmPerPt = 25.4 / 72;
const QString kSource = QStringLiteral("grid");

// Literal text of a template field: "[" would open a reference.
QString Literal(const QString& text)
{
    QString out = text;
    // Only the opening bracket is doubled: "Sum [kg]" becomes "Sum [[kg]".
    return out.replace(QLatin1Char('['), QStringLiteral("[["));
}

QString Mm(double value)
{
    // QString::number ignores the locale, so the decimal sign in the template is a point on every
    // desktop.
    return QString::number(value, 'f', 2);
}

constexpr double kHeaderPt = 10;
// The widest texts are found among this many rows; a long list is not measured row by row.
constexpr int kMeasuredRows = 2000;

// Each column as wide as its caption and the texts it shows, in screen pixels.
void FitToContents(const QAbstractItemModel& model, const std::vector<int>& rows, QList<TGridPrintColumn>& columns)
{
    const QFontMetrics metrics(QApplication::font());
    const int measured = int(std::min<size_t>(rows.size(), kMeasuredRows));
    for (TGridPrintColumn& c : columns) {
        const QString title = c.Title.isEmpty() ? model.headerData(c.Column, Qt::Horizontal).toString() : c.Title;
        int width = metrics.horizontalAdvance(title);
        for (int i = 0; i < measured; ++i)
            width = std::max(width, metrics.horizontalAdvance(
                                        model.data(model.index(rows[size_t(i)], c.Column), Qt::DisplayRole).toString()));
        // The 8 pixels are room beyond the widest text; a column with no caption and no texts
        // still gets them.
        c.Width = width + 8;
    }
}

} // namespace

bool BuildGridReport(const QAbstractItemModel& model, const QList<TGridPrintColumn>& columns,
                     const std::vector<int>& rows, const QString& title, TReport& report, QString& error,
                     const TGridPrintPaper& sheet, const TGridPrintOptions& options,
                     TWaitJob* job)
{
    if (options.OptimalWidths) {
        // Widths are fitted in a copy, as the caller's columns are const. The second call has
        // OptimalWidths off, so it goes on to the layout instead of fitting again.
        QList<TGridPrintColumn> fitted = columns;
        FitToContents(model, rows, fitted);
        return BuildGridReport(model, fitted, rows, title, report, error, sheet,
                               {options.HeaderLines, options.TrailerLines, false});
    }
    if (columns.isEmpty()) {
        error = QStringLiteral("Нет столбцов для печати.");
        return false;
    }
    // The columns keep their screen proportions; a list wider than the paper is narrowed to fit it.
    const double paper = sheet.WidthMm - 2 * sheet.MarginMm;
    // A width below 1 counts as 1 both here and where the cells are written. That keeps the
    // divisor above zero and the cells' total within the paper.
    const double pixels = std::accumulate(columns.begin(), columns.end(), 0.0,
                                          [](double sum, const TGridPrintColumn& c) { return sum + std::max(c.Width, 1); });
    // On the default paper 297 - 2 * 1 leaves 295 mm. A list of 1000 pixels needs about 265 mm and
    // keeps full scale; one of 2000 pixels would need 529 mm, so its scale drops to 295 / 2000 =
    // 0.1475 mm per pixel and its font to about 4.5 points.
    const double scale = std::min(kMmPerPixel, paper / pixels);
    // A narrowed list gets a smaller font, so that the columns still hold what they show.
    const double font = std::max(kMinFontPt, kFontPt * scale / kMmPerPixel);
    // One and a half times the font's height, but at least 2.5 mm: 8 points give about 4.23 mm,
    // while 4.5 points would give 2.4 and are raised to 2.5.
    const double rowHeight = std::max(2.5, font * kMmPerPt * 1.5);

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("name"), title);
    w.writeAttribute(QStringLiteral("paper"), sheet.Paper);
    w.writeAttribute(QStringLiteral("orientation"),
                     sheet.Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("margins"), QStringLiteral("%1 %1 %1 %1").arg(sheet.MarginMm));
    w.writeAttribute(QStringLiteral("font-size"), QString::number(font, 'f', 1));
    // Lines of their own across the paper, each in its own text.
    const double lineHeight = kHeaderPt * kMmPerPt * 1.5;
    // The y parameter is the lambda's own copy and moves down one line per text: three lines from
    // 0 start at 0, 5.29 and 10.58 mm.
    auto lines = [&](const QStringList& texts, double y, bool header) {
        for (const QString& text : texts) {
            w.writeStartElement(QStringLiteral("text"));
            w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("y"), Mm(y));
            w.writeAttribute(QStringLiteral("w"), Mm(paper));
            w.writeAttribute(QStringLiteral("h"), Mm(lineHeight));
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("0"));
            if (header) {
                w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
                w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
                w.writeAttribute(QStringLiteral("font-size"), QString::number(kHeaderPt));
            }
            w.writeCharacters(Literal(text));
            w.writeEndElement();
            y += lineHeight;
        }
    };
    const double headerHeight = options.HeaderLines.size() * lineHeight;
    // The title flag hides the report's title string inside this lambda. cellText receives a
    // column's position and must return finished template text, because it is written without a
    // call to Literal.
    auto band = [&](const QString& type, double height, bool title, auto&& cellText) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), type);
        // Header lines share the band with the captions and push them down. With two lines at full
        // scale the captions start at 10.58 mm and the band is 4.23 + 0.5 + 10.58, about 15.32 mm
        // high.
        const double top = title ? headerHeight : 0;
        w.writeAttribute(QStringLiteral("height"), Mm(height + top));
        if (!title)
            w.writeAttribute(QStringLiteral("source"), kSource);
        if (title)
            lines(options.HeaderLines, 0, true);
        double x = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const double width = std::max(columns[i].Width, 1) * scale;
            w.writeStartElement(QStringLiteral("text"));
            w.writeAttribute(QStringLiteral("x"), Mm(x));
            w.writeAttribute(QStringLiteral("y"), Mm(top));
            w.writeAttribute(QStringLiteral("w"), Mm(width));
            w.writeAttribute(QStringLiteral("h"), Mm(height));
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("valign"), QStringLiteral("center"));
            w.writeAttribute(QStringLiteral("border"), QStringLiteral("ltrb"));
            w.writeAttribute(QStringLiteral("border-width"), QStringLiteral("0.1"));
            if (title) {
                w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
                w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
            } else if (columns[i].AlignRight) {
                w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
            }
            w.writeCharacters(cellText(i));
            w.writeEndElement();
            // x adds up the unrounded widths and is rounded only when written, so rounding errors
            // do not pile up across many columns.
            x += width;
        }
        w.writeEndElement();
    };
    QStringList names;
    // Names come from positions, not captions, so empty or repeated captions cannot clash.
    for (int i = 0; i < columns.size(); ++i)
        names << QStringLiteral("c%1").arg(i);
    band(QStringLiteral("pageheader"), rowHeight + 0.5, true, [&](int i) {
        const TGridPrintColumn& c = columns[i];
        return Literal(c.Title.isEmpty() ? model.headerData(c.Column, Qt::Horizontal).toString() : c.Title);
    });
    // The brackets are meant to open a reference here, so Literal must not be applied: column 0
    // prints "[grid.c0]".
    band(QStringLiteral("masterdata"), rowHeight, false,
         [&](int i) { return QStringLiteral("[%1.%2]").arg(kSource, names[i]); });
    if (!options.TrailerLines.isEmpty()) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("summary"));
        w.writeAttribute(QStringLiteral("height"), Mm(options.TrailerLines.size() * lineHeight));
        lines(options.TrailerLines, 0, false);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();

    // The texts as the list shows them now, in one buffer: the print does not read a model that may change or
    // go while its preview is open.
    auto source = std::make_shared<TReportTextTable>(kSource, names);
    QStringList cells;
    const int modelRows = model.rowCount();
    source->Reserve(int(rows.size()));
    for (size_t n = 0; n < rows.size(); ++n) {
        // A stop leaves before LoadFromXml, so the caller's report has not been touched yet.
        if (job && !job->Step(qint64(n), qint64(rows.size()))) {
            error = QStringLiteral("Печать остановлена");
            return false;
        }
        const int row = rows[n];
        // A row number outside the model is left out altogether, not printed as a blank line.
        if (row < 0 || row >= modelRows)
            continue;
        cells.clear();
        for (const TGridPrintColumn& c : columns)
            cells << model.data(model.index(row, c.Column), Qt::DisplayRole).toString();
        source->AppendTexts(cells);
    }
    source->Squeeze();

    if (!report.LoadFromXml(xml, QString(), error))
        return false;
    report.AddDataSource(source);
    // The print holds the texts the list shows; its workbook takes back the figures and dates among them.
    report.SetSheetCellReader([](const QString& text, QVariant& value, QString& format) {
        const TShownValue shown = ReadShownValue(text);
        // False leaves value and format as they were. The lambda captures nothing, so it can still
        // be called after this function's locals are gone.
        if (shown.Kind == TShownValue::TKind::Text)
            return false;
        value = shown.CellValue(text);
        format = shown.SheetFormat();
        return true;
    });
    return report.Prepare(error);
}

QList<TGridPrintColumn> GridPrintColumns(const TGrid& grid)
{
    QList<TGridPrintColumn> out;
    const QHeaderView* header = grid.View()->horizontalHeader();
    const QAbstractItemModel* model = grid.View()->model();
    for (int visual = 0; visual < header->count(); ++visual) {
        // The header is walked in visual order, so columns the user has dragged print where they
        // now stand. The logical index addresses the model, while caption, width and visibility
        // are asked by field.
        const int column = header->logicalIndex(visual);
        const int field = TMemTableModel::FieldOfColumn(column);
        // The range test comes first because the field is then used as an index. A column hidden
        // either by the grid or by the header is skipped.
        if (field < 0 || field >= grid.FieldCount() || !grid.ColumnVisible(field) || header->isSectionHidden(column))
            continue;
        TGridPrintColumn c;
        c.Column = column;
        c.Title = grid.ColumnCaption(field);
        c.Width = grid.ColumnWidth(field);
        const int rows = model ? model->rowCount() : 0;
        // The model's first row decides the alignment of the whole column, even if a filter hides
        // that row; with no rows the column is not right-aligned.
        const QVariant align = rows > 0 ? model->data(model->index(0, column), Qt::TextAlignmentRole) : QVariant();
        // Alignment is a set of flags, so right combined with vertical centring still counts as
        // right.
        c.AlignRight = align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignRight);
        out << c;
    }
    return out;
}

std::vector<int> GridPrintRows(const TGrid& grid)
{
    return grid.ShownRows();
}

std::vector<int> AllPrintRows(const QAbstractItemModel& model)
{
    // The clamp keeps a negative count from turning into a huge size_t. Three rows give {0, 1, 2}.
    std::vector<int> rows(size_t(std::max(model.rowCount(), 0)));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

TGridPrintPaper LetterPortraitPaper()
{
    TGridPrintPaper paper;
    paper.Paper = QStringLiteral("Letter");
    paper.Landscape = false;
    // The layout computes from WidthMm, not from the paper's name, so the two must agree with the
    // orientation. Here 215.9 - 2 * 12.7 leaves 190.5 mm for the columns.
    paper.WidthMm = 215.9;
    paper.MarginMm = 12.7;
    return paper;
}

bool ShowGridPrintPreview(const QAbstractItemModel& model, const QList<TGridPrintColumn>& columns,
                          const std::vector<int>& rows, const QString& title, QWidget* parent,
                          const TGridPrintPaper& paper, const TGridPrintOptions& options)
{
    TReport report;
    QString err;
    bool shown = false, stopped = false;
    {
        // The job lives only in this block, so it is destroyed before the preview opens; that is
        // why its stop flag is copied out. A stop may be recorded by the job or by the report.
        TWaitJob job(QStringLiteral("Подготовка к печати"));
        shown = BuildGridReport(model, columns, rows, title, report, err, paper, options, &job);
        stopped = job.Stopped() || report.Stopped();
    }
    // The service object is used only when every link to it is set. If its ShowReport fails, the
    // built-in preview is not tried; the failure is reported below.
    if (shown)
        shown = dmApi && dmApi->Print && dmApi->Print->ShowReport
                    ? dmApi->Print->ShowReport(report, err)
                    : report.ShowPreview(parent ? parent : QApplication::activeWindow(), err);
    // The user who stopped it needs no box.
    if (!shown && !stopped)
        ShowError(err);
    return shown;
}

bool ShowGridPrintPreview(const TGrid& grid, const QString& title, QWidget* parent)
{
    return ShowGridPrintPreview(*grid.View()->model(), GridPrintColumns(grid), GridPrintRows(grid), title, parent);
}
