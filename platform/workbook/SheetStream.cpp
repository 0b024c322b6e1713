/*
 * Writes a single worksheet to disk cell by cell through libxlsxwriter in its constant-memory
 * mode. Open creates a temporary file beside the target and a workbook on it; the cell methods
 * first pass Place, which checks the sheet's limits and the writing order, and then hand the cell
 * to the library. Close packs the workbook and renames the temporary file over the target, so an
 * existing target stays as it was until then. Data carries the state they share, and destroying it
 * before Close discards the unfinished work.
 */
#include "platform/workbook/SheetStream.h"

#include "platform/ErrorTexts.h"
#include "platform/workbook/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

struct TSheetStream::Data
{
    QString Path;
    QTemporaryFile Temp;
    QByteArray TempDir;
    lxw_workbook* Book = nullptr;
    lxw_worksheet* Sheet = nullptr;
    lxw_format* AmountFormat = nullptr;
    lxw_format* TextFormat = nullptr;
    // Position of the last accepted cell; -1 lets row 0, column 0 pass as the first one.
    int LastRow = -1, LastCol = -1;
    QByteArray Utf8;   // reused for every text cell

    // Takes the cell as the next one written; false with the reason when it cannot be.
    bool Place(int row, int col, QString& error);

    ~Data()
    {
        // A sheet given up before Close (a stopped job) is dropped as it is, not finished and packed only to be
        // deleted: its rows already on disk go with the handle of their temporary file.
        if (Book) {
            if (Sheet && Sheet->optimize_tmpfile) {
                std::fclose(Sheet->optimize_tmpfile);
                Sheet->optimize_tmpfile = nullptr;
            }
            lxw_workbook_free(Book);
            QFile::remove(Temp.fileName());
        }
    }
};

TSheetStream::TSheetStream() : d(std::make_unique<Data>()) {}

TSheetStream::~TSheetStream() = default;

bool TSheetStream::Open(const QString& path, const QString& sheetName, QString& error)
{
    // A fresh Data drops what an earlier Open left unfinished and resets the writing position.
    d = std::make_unique<Data>();
    d->Path = path;
    const QFileInfo info(path);
    // For report.xlsx the name is .report.xlsx. plus six random characters. Being in the target's
    // own folder lets the rename in Close put the file in place without copying it.
    d->Temp.setFileTemplate(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!d->Temp.open()) {
        error = QStringLiteral("Не удалось создать файл %1: %2").arg(path, FileErrorText(d->Temp));
        return false;
    }
    // From here on just the name is needed, as the library opens the file itself. Temp still
    // removes it when destroyed.
    d->Temp.close();
    // The rows wait on disk beside the file, not in a temporary folder that may live in memory.
    d->TempDir = QFile::encodeName(info.absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->TempDir.data();
    options.use_zip64 = LXW_TRUE;
    const QByteArray file = QFile::encodeName(d->Temp.fileName());
    d->Book = workbook_new_opt(file.constData(), &options);
    const QByteArray name = TWorkbook::ValidSheetName(sheetName).toUtf8();
    d->Sheet = d->Book ? workbook_add_worksheet(d->Book, name.constData()) : nullptr;
    if (!d->Sheet) {
        error = QStringLiteral("Не удалось создать файл %1").arg(path);
        d = std::make_unique<Data>();
        return false;
    }
    d->AmountFormat = workbook_add_format(d->Book);
    format_set_num_format(d->AmountFormat, "0.00");
    d->TextFormat = workbook_add_format(d->Book);
    format_set_num_format(d->TextFormat, "@");
    return true;
}

namespace {

bool Written(lxw_error e, QString& error)
{
    if (e == LXW_NO_ERROR)
        return true;
    error = WorkbookErrorText(int(e));
    return false;
}

} // namespace

// After cell (3, 5) both (3, 5) and (3, 2) are refused, while (3, 6) and (4, 0) pass. A refused
// cell leaves the position as it was. Messages count rows and columns from 1.
bool TSheetStream::Data::Place(int row, int col, QString& error)
{
    if (!Sheet) {
        error = QStringLiteral("Файл не открыт");
        return false;
    }
    if (row < 0 || col < 0 || row >= TWorkbook::MaxRows || col >= TWorkbook::MaxColumns) {
        error = TWorkbook::OutsideSheetText(row, col);
        return false;
    }
    if (row < LastRow || (row == LastRow && col <= LastCol)) {
        error = QStringLiteral("строка %1, колонка %2 записана не по порядку").arg(row + 1).arg(col + 1);
        return false;
    }
    LastRow = row;
    LastCol = col;
    return true;
}

bool TSheetStream::Text(int row, int col, QStringView text, QString& error)
{
    if (!d->Place(row, col, error))
        return false;
    // An empty text still takes its place in the order but leaves no cell in the file.
    if (text.isEmpty())
        return true;
    d->Utf8 = text.left(TWorkbook::MaxCellText).toUtf8();
    return Written(worksheet_write_string(d->Sheet, lxw_row_t(row), lxw_col_t(col), d->Utf8.constData(), nullptr),
                   error);
}

bool TSheetStream::KeptText(int row, int col, QStringView text, QString& error)
{
    if (!d->Place(row, col, error))
        return false;
    d->Utf8 = text.left(TWorkbook::MaxCellText).toUtf8();
    // An empty text becomes a blank cell carrying the format, so that what is typed there later is
    // kept as text.
    return Written(d->Utf8.isEmpty() ? worksheet_write_blank(d->Sheet, lxw_row_t(row), lxw_col_t(col), d->TextFormat)
                                     : worksheet_write_string(d->Sheet, lxw_row_t(row), lxw_col_t(col),
                                                              d->Utf8.constData(), d->TextFormat),
                   error);
}

bool TSheetStream::Number(int row, int col, double value, QString& error)
{
    // When Place refuses the cell, && skips the write and its reason stays in error.
    return d->Place(row, col, error)
           && Written(worksheet_write_number(d->Sheet, lxw_row_t(row), lxw_col_t(col), value, nullptr), error);
}

bool TSheetStream::Amount(int row, int col, double value, QString& error)
{
    return d->Place(row, col, error)
           && Written(worksheet_write_number(d->Sheet, lxw_row_t(row), lxw_col_t(col), value, d->AmountFormat),
                      error);
}

void TSheetStream::SetColumn(int col, double characters, bool keptText)
{
    if (d->Sheet && col >= 0 && col < TWorkbook::MaxColumns)
        worksheet_set_column(d->Sheet, lxw_col_t(col), lxw_col_t(col), std::clamp(characters, 0.0, 255.0),
                             keptText ? d->TextFormat : nullptr);
}

bool TSheetStream::Close(QString& error)
{
    if (!d->Book) {
        error = QStringLiteral("Файл не открыт");
        return false;
    }
    const QString temp = d->Temp.fileName();
    // Closing frees the workbook whether or not it succeeds, so both pointers are cleared before
    // the result is looked at; otherwise ~Data would free it again.
    const lxw_error e = workbook_close(d->Book);
    d->Book = nullptr;
    d->Sheet = nullptr;
    if (e != LXW_NO_ERROR) {
        QFile::remove(temp);
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(d->Path, WorkbookErrorText(int(e)));
        return false;
    }
    const QString path = d->Path;
    // QTemporaryFile creates its file for the owner alone. A file being replaced passes on its
    // permissions; a new one gets rw-r--r--.
    QFile::setPermissions(temp, QFile::exists(path) ? QFile::permissions(path)
                                                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                          | QFile::ReadOther);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is read before the removal below, which could change it.
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, SystemErrorText(errno));
        QFile::remove(temp);
        return false;
    }
    // After the rename the temporary name no longer exists, so Temp has nothing left to remove.
    d->Temp.setAutoRemove(false);
    return true;
}
