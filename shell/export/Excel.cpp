/*
 * Fills an in-memory sheet from grids, tables, trees or single cells and hands it over as an .xlsx
 * file in the temporary folder. The SaveAsExcel variants that return bool share one path: gather
 * the values, pass them through SaveAsExcel into the sheet, turn shown figures and dates into real
 * ones where the source calls for it, and end in Release. Release works once per object, and the
 * destructor calls it for callers that only set cells and formats. The wait job and the stopped
 * flag are shared by gathering and saving, so a stop in either leads to the same refusal. Range
 * texts and the row and column setters count from 1, the sheet from 0.
 */
#include "shell/export/Excel.h"

#include "core/service/WaitJob.h"
#include "core/text/ShownValue.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/MessageService.h"
#include "platform/workbook/XlsxRows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <stdexcept>

namespace {

// A screen pixel width over this gives a sheet width in characters.
constexpr int PixelsPerSheetCharacter = 7;
// Pixels, divided by PixelsPerSheetCharacter in SaveAsExcel: 70 / 7 gives 10 characters, and 30 /
// 7 gives 4 because the division is whole.
constexpr int TableColumnPixels = 70;
constexpr int TreeColumnPixels = 30;

// QTemporaryFile replaces the X run with random characters. The fixed start and ending must keep
// matching the wildcard in RemoveWhenQuitting, or leftovers of earlier runs would not be found.
const QString kTemporaryPattern = QStringLiteral("Brevanto-XXXXXX.xlsx");

// The workbooks handed to the spreadsheet program stay while it shows them; the program removes them when it
// quits, and on its first export those an earlier run could not remove (a day old or more).
void RemoveWhenQuitting(const QString& path)
{
    // Null only until the first call, so the sweep of old files and the connection to aboutToQuit
    // happen once per run. Later calls just add their path to the list.
    static QStringList* left = nullptr;
    if (!left) {
        left = new QStringList;
        const QDir temp(QDir::tempPath());
        // Age goes by the last modification. A younger file is left alone, as another running copy
        // of the program may still have it on show.
        const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
        for (const QFileInfo& old : temp.entryInfoList({QStringLiteral("Brevanto-*.xlsx")}, QDir::Files))
            if (old.lastModified() < dayAgo)
                QFile::remove(old.filePath());
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
                for (const QString& f : std::as_const(*left))
                    QFile::remove(f);
                left->clear();
            });
    }
    left->append(path);
}

// Throws std::invalid_argument for a text that is no range, so the methods that take a reference
// or range text throw it too, before they change the sheet.
TCellRange parseRange(const QString& text)
{
    TCellRange range;
    if (!TWorkbook::ParseRange(text, range))
        throw std::invalid_argument(QStringLiteral("Неверная ссылка на ячейки: \"%1\"").arg(text).toStdString());
    return range;
}

TCellHAlign hAlign(int alignment)
{
    switch (alignment) {
    case xlHAlign::Left: return TCellHAlign::Left;
    case xlHAlign::Center: return TCellHAlign::Center;
    case xlHAlign::Right: return TCellHAlign::Right;
    case xlHAlign::Fill: return TCellHAlign::Fill;
    case xlHAlign::Justify: return TCellHAlign::Justify;
    case xlHAlign::CenterAcrossSelection: return TCellHAlign::CenterAcross;
    case xlHAlign::Distributed: return TCellHAlign::Distributed;
    default: return TCellHAlign::General;
    }
}

} // namespace

// The second argument is accepted but has no effect.
TExcel::TExcel(const QString& SheetName, bool /*Visible*/) : m_sheet(SheetName) {}

// Delivers the workbook if no one has called Release yet. There is no caller left to take the
// error, so it goes into a message box; a stop by the user stays silent, since it is no failure.
// Opening the file or asking for a name can therefore happen while the object is being destroyed.
TExcel::~TExcel()
{
    if (m_released)
        return;
    QString error;
    if (!Release(error) && !m_stopped)
        ui::messages().showMessage(ui::MessageKind::Error, QStringLiteral("Ошибка"), error, nullptr);
}

// A leading apostrophe marks a value as text and is not part of it. Just one is taken off: "'007"
// becomes "007" and "''a" becomes "'a". Values that are not strings pass unchanged.
QVariant TExcel::CellValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1Char('\'')))
            return text.mid(1);
    }
    return value;
}

// Joins a line style and a weight into the single border kind a sheet cell has. Weight counts for
// the dashed styles, where Medium and Thick both give the medium form, and for the default branch,
// where an unknown weight gives Thin. Dotted, double and slanted lines ignore it.
TCellBorder TExcel::Border(int weight, int lineStyle)
{
    const bool heavy = weight == xlBorderWeight::Medium || weight == xlBorderWeight::Thick;
    switch (lineStyle) {
    case xlLineStyle::None: return TCellBorder::None;
    case xlLineStyle::Dash: return heavy ? TCellBorder::MediumDashed : TCellBorder::Dashed;
    case xlLineStyle::DashDot: return heavy ? TCellBorder::MediumDashDot : TCellBorder::DashDot;
    case xlLineStyle::DashDotDot: return heavy ? TCellBorder::MediumDashDotDot : TCellBorder::DashDotDot;
    case xlLineStyle::Dot: return TCellBorder::Dotted;
    case xlLineStyle::Double: return TCellBorder::Double;
    case xlLineStyle::SlantDashDot: return TCellBorder::SlantDashDot;
    default:
        switch (weight) {
        case xlBorderWeight::Hairline: return TCellBorder::Hair;
        case xlBorderWeight::Medium: return TCellBorder::Medium;
        case xlBorderWeight::Thick: return TCellBorder::Thick;
        default: return TCellBorder::Thin;
        }
    }
}

QString TExcel::RefToCell(int Row, int Col)
{
    return TWorkbook::CellName(Row - 1, Col - 1);
}

// When Ref spans several cells, only its top left one receives the value.
void TExcel::SetCell(const QString& Ref, const QVariant& Value)
{
    const TCellRange r = parseRange(Ref);
    m_sheet.SetValue(r.firstRow, r.firstCol, CellValue(Value));
}

// Row and Col count from 0 here. A text that reads as neither figure nor date returns early and
// leaves the cell as it was, so the plain text must already have been written by SetRange. The
// number format goes with the value so that the cell still looks like the shown text.
void TExcel::SetShownCell(int Row, int Col, const QString& Shown)
{
    const TShownValue value = ReadShownValue(Shown);
    if (value.Kind == TShownValue::TKind::Text)
        return;
    m_sheet.SetValue(Row, Col, value.CellValue(Shown));
    m_sheet.SetNumberFormat(TCellRange{Row, Col, Row, Col}, value.SheetFormat());
}

// Stops at the smaller of the given counts and the real sizes, so short rows are allowed and their
// missing cells are not touched.
void TExcel::SetRange(const QList<QVariantList>& Data, int ColCount, int RowCount)
{
    for (int r = 0; r < RowCount && r < Data.size(); ++r)
        for (int c = 0; c < ColCount && c < Data[r].size(); ++c)
            m_sheet.SetValue(r, c, CellValue(Data[r][c]));
}

// Widths are pixels and may be fewer than the columns; columns beyond the list keep the width they
// had. The whole division drops the remainder, so 75 pixels give 10 characters just as 70 do.
void TExcel::SaveAsExcel(const QList<QVariantList>& Data, const QList<int>& Widths, int RowCount, int ColCount)
{
    SetRange(Data, ColCount, RowCount);
    for (int i = 0; i < Widths.size(); ++i)
        m_sheet.SetColumnWidth(i, Widths[i] / PixelsPerSheetCharacter);
    m_sheet.SetBold(parseRange(QStringLiteral("A1:AA1")));
}

bool TExcel::SaveAsExcelStringGrid(const QList<QStringList>& Cells, const QList<int>& ColWidths, QString& error)
{
    // Rows may differ in length, so the longest one sets the column count.
    int colCount = 0;
    for (const QStringList& row : Cells)
        colCount = std::max(colCount, int(row.size()));
    QList<QVariantList> data;
    data.reserve(Cells.size());
    for (const QStringList& row : Cells) {
        // After a stop Release writes nothing and returns false with the text for a stopped
        // export.
        if (!Going(data.size(), Cells.size()))
            return Release(error);
        QVariantList values;
        values.reserve(row.size());
        // The added apostrophe is the one CellValue takes off again, so a text that itself begins
        // with an apostrophe arrives whole.
        for (const QString& text : row)
            values << QVariant(QLatin1Char('\'') + text);
        data << values;
    }
    SaveAsExcel(data, ColWidths, int(Cells.size()), colCount);
    // The captions stay texts; below them a figure or a date goes in as what it shows.
    for (int r = 1; r < Cells.size(); ++r)
        for (int c = 0; c < Cells[r].size(); ++c)
            SetShownCell(r, c, Cells[r][c]);
    return Release(error);
}

// There is no caption row: record 0 goes to the first sheet row, which is why the second pass
// starts at 0, unlike the string grid's.
bool TExcel::SaveAsExcelStringGrid(const ITableExportSource& MemTable, QString& error)
{
    const int fields = MemTable.fieldCount();
    const int records = MemTable.recordCount();
    QList<QVariantList> data(records, QVariantList(fields));
    for (int r = 0; r < records; ++r) {
        if (!Going(r, records))
            return Release(error);
        for (int f = 0; f < fields; ++f)
            data[r][f] = QVariant(QLatin1Char('\'') + MemTable.fieldText(r, f));
    }
    SaveAsExcel(data, QList<int>(fields, TableColumnPixels), records, fields);
    for (int r = 0; r < records; ++r)
        for (int f = 0; f < fields; ++f)
            SetShownCell(r, f, MemTable.fieldText(r, f));
    return Release(error);
}

// Each node takes one row, and its level picks the column, which gives the indentation. Levels 0,
// 1 and 2 make three columns; the width list has one entry per level below the deepest, so the
// last column keeps its default width. A negative level lands in the first column.
bool TExcel::SaveAsExcelTree(const ITreeExportSource& Tree, QString& error)
{
    const int nodes = Tree.nodeCount();
    int deepest = 0;
    for (int i = 0; i < nodes; ++i)
        deepest = std::max(deepest, Tree.nodeLevel(i));
    const int cols = deepest + 1;
    QList<QVariantList> data(nodes, QVariantList(cols));
    for (int i = 0; i < nodes; ++i)
        data[i][std::max(0, Tree.nodeLevel(i))] = Tree.nodeText(i);
    SaveAsExcel(data, QList<int>(deepest, TreeColumnPixels), nodes, cols);
    return Release(error);
}

// Columns go out by the grid's own index, hidden ones included, so ColWidths must be in that order
// too. Row 0 holds the titles and record r goes to row r + 1.
bool TExcel::SaveAsExcelDev(const IGridExportSource& Grid, const QList<int>& ColWidths, QString& error)
{
    Grid.beginExport();
    const int cols = Grid.columnCount();
    const int records = Grid.recordCount();
    QList<QVariantList> data(records + 1, QVariantList(cols));
    // A text the grid shows as a figure or a date goes in as one.
    QList<std::pair<int, int>> texts;
    // Runs parallel to texts: entry i is the displayed text of the cell at texts[i]. Both are kept
    // because SetShownCell can run only after SaveAsExcel has filled the sheet.
    QStringList shown;
    for (int c = 0; c < cols; ++c)
        data[0][c] = Grid.column(c).title;
    for (int r = 0; r < records && Going(r, records); ++r)
        for (int c = 0; c < cols; ++c) {
            const TExportCell cell = Grid.cell(r, c);
            data[r + 1][c] = cell.value;
            if (cell.value.typeId() == QMetaType::QString) {
                texts.append({r + 1, c});
                shown.append(cell.displayText);
            }
        }
    // Reached after a stop as well, since a stop merely ends the loop above. The grid is thus
    // released before Release can open a file or a dialog.
    Grid.endExport();
    if (m_stopped)
        return Release(error);
    SaveAsExcel(data, ColWidths, records + 1, cols);
    for (qsizetype i = 0; i < texts.size(); ++i)
        SetShownCell(texts[i].first, texts[i].second, shown[i]);
    return Release(error);
}

// Created on first use, so an export that sets cells one by one gets its job only when Release
// saves.
TWaitJob& TExcel::Job()
{
    if (!m_job)
        m_job = std::make_unique<TWaitJob>(QStringLiteral("Экспорт в Excel"));
    return *m_job;
}

// Once stopped it stays stopped: the job is not asked again, and each later call gives false.
bool TExcel::Going(qint64 row, qint64 rows)
{
    if (!m_stopped && !Job().Step(row, rows))
        m_stopped = true;
    return !m_stopped;
}

void TExcel::MergeCells(const QString& Range)
{
    m_sheet.Merge(parseRange(Range));
}

void TExcel::SetBorder(const QString& Range, int Weight, int LineStyle)
{
    m_sheet.SetBorder(parseRange(Range), Border(Weight, LineStyle));
}

void TExcel::SetBold(const QString& Range)
{
    m_sheet.SetBold(parseRange(Range));
}

void TExcel::SetFontSize(const QString& Range, double Size)
{
    m_sheet.SetFontSize(parseRange(Range), Size);
}

void TExcel::SetHAlign(const QString& Range, int Alignment)
{
    m_sheet.SetHAlign(parseRange(Range), hAlign(Alignment));
}

// Col counts from 1, and Width is in sheet characters, not pixels as in SaveAsExcel.
void TExcel::SetColWidth(int Col, double Width)
{
    m_sheet.SetColumnWidth(Col - 1, Width);
}

void TExcel::SetRowHeight(int Row, double Height)
{
    m_sheet.SetRowHeight(Row - 1, Height);
}

// Does its work on the first call only; later calls repeat the stored result and error text. The
// flag is set before anything can fail, so the destructor does not try a second time after a
// failure.
bool TExcel::Release(QString& error)
{
    if (m_released) {
        error = m_releaseError;
        return m_releaseOk;
    }
    m_released = true;
    if (m_stopped) {
        m_job.reset();
        m_releaseError = error = QStringLiteral("Экспорт остановлен");
        return false;
    }

    // A name of our own in the temporary folder, made exclusively, so that nothing
    // else can have put a file or a link there first.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(kTemporaryPattern));
    // The workbook has to outlive this local object, so removing it is left to the branches below.
    file.setAutoRemove(false);
    if (!file.open()) {
        m_releaseError = QStringLiteral("Не удалось создать файл во временной папке %1: %2")
                             .arg(QDir::tempPath(), FileErrorText(file));
    } else {
        const QString path = file.fileName();
        // SaveAs writes by path, so the handle is given up first, while the empty file keeps the
        // name taken.
        file.close();
        const bool saved = m_sheet.SaveAs(path, m_releaseError, [this](qint64 done, qint64 total) {
            return Job().Step(done, total, TWaitJob::TUnit::Percent);
        });
        // Has to be read before the job is reset. The destructor relies on it to tell a stop
        // during saving from an error.
        m_stopped = Job().Stopped();
        // The spreadsheet program and the dialogs below come after the window.
        m_job.reset();
        // A failed or stopped save may leave a partial file, which is removed; SaveAs has already
        // put its reason into m_releaseError.
        if (!saved) {
            QFile::remove(path);
        } else {
            if (ui::desktop().openFile(path)) {
                m_fileName = path;
                m_releaseOk = true;
                RemoveWhenQuitting(path);
            } else {
                // Nothing opens the workbook: offered for saving where the user wants it, never left behind.
                QString target = ui::messages().chooseFile(
                    QStringLiteral("Сохранить книгу Excel"), QDir::homePath(), QStringLiteral("Книга Excel (*.xlsx)"),
                    true, nullptr);
                // A name typed without its extension would give a file that no program takes for a workbook.
                if (!target.isEmpty() && !target.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
                    target += QStringLiteral(".xlsx");
                // An empty target means the dialog was cancelled. Otherwise the workbook is copied
                // over the file ReplaceFileWith names; that one is removed first because
                // QFile::copy refuses to overwrite an existing file.
                if (target.isEmpty()) {
                    m_releaseError = QStringLiteral("Книга не открыта: на компьютере нет программы, которая открывает "
                                                    "файлы .xlsx, и она не сохранена.");
                } else if (QString reason; !ReplaceFileWith(target, [&path](const QString& temp, QString& why) {
                               // The copy goes in place of the file chosen only once whole.
                               if (QFile::remove(temp) && QFile::copy(path, temp))
                                   return true;
                               why = QStringLiteral("Не удалось сохранить файл %1").arg(temp);
                               return false;
                           }, reason)) {
                    m_releaseError = reason;
                } else {
                    m_fileName = target;
                    m_releaseOk = true;
                }
                // Runs whether the copy was made, failed or was declined, so this path never needs
                // RemoveWhenQuitting.
                QFile::remove(path);
            }
        }
    }
    error = m_releaseError;
    return m_releaseOk;
}
