/*
 * Streams a one-sheet workbook to disk through libxlsxwriter and swaps it into place only when
 * complete. WriteXlsxRows hands ReplaceFileWith a callback that opens the book under the temporary
 * name, lets the caller's fill write through TXlsxSheetWriter, and closes the book. Library errors
 * gather in the writer and are judged after the close, so fill need not test each cell.
 */
#include "platform/workbook/XlsxRows.h"

#include "platform/ErrorTexts.h"
#include "platform/workbook/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>

void TXlsxSheetWriter::Check(int result)
{
    // The first failure is kept, so that later ones that may follow from it do not hide the cause.
    if (result != LXW_NO_ERROR && FFailure == 0)
        FFailure = result;
}

lxw_format* TXlsxSheetWriter::Look(TXlsxNumberLook look)
{
    if (look == TXlsxNumberLook::General)
        return nullptr;
    lxw_format*& format = FLooks[int(look)];
    // A format is made at its first use and then shared: a thousand Amount cells add one format to
    // the book, which owns it.
    if (!format) {
        format = workbook_add_format(FBook);
        format_set_num_format(format, look == TXlsxNumberLook::Amount ? "#,##0.00"
                                      : look == TXlsxNumberLook::Date ? "dd.mm.yyyy"
                                                                      : "dd.mm.yyyy hh:mm:ss");
    }
    return format;
}

void TXlsxSheetWriter::SetColumnWidth(int col, double characters)
{
    Check(worksheet_set_column(FSheet, lxw_col_t(col), lxw_col_t(col), characters, nullptr));
}

void TXlsxSheetWriter::Number(int row, int col, double value, TXlsxNumberLook look)
{
    Check(worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col), value, Look(look)));
}

void TXlsxSheetWriter::Text(int row, int col, const QString& text)
{
    const QByteArray bytes = text.left(TWorkbook::MaxCellText).toUtf8();
    // Empty text leaves the cell unwritten and counts as no failure.
    if (!bytes.isEmpty())
        Check(worksheet_write_string(FSheet, lxw_row_t(row), lxw_col_t(col), bytes.constData(), nullptr));
}

bool ReplaceFileWith(const QString& path, const std::function<bool(const QString& temp, QString& error)>& write,
                     QString& error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, SystemErrorText(EISDIR));
        return false;
    }
    // Staying in the same directory keeps the rename within one file system: /a/r.xlsx is written
    // as /a/.r.xlsx. plus six characters chosen by Qt.
    QTemporaryFile temp(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temp.open()) {
        error = QStringLiteral("Не удалось создать файл %1: %2").arg(path, FileErrorText(temp));
        return false;
    }
    // Closed because write opens the file by name; temp still removes it on every early return.
    temp.close();
    if (!write(temp.fileName(), error)) {
        // The caller knows only path, so the temporary name must not show in the reason.
        error.replace(temp.fileName(), path);
        return false;
    }
    // Set before the rename, so the file appears under path with its final permissions; a new one
    // gets 0644.
    QFile::setPermissions(temp.fileName(), QFile::exists(path) ? QFile::permissions(path)
                                                               : QFile::ReadOwner | QFile::WriteOwner
                                                                     | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, SystemErrorText(errno));
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

bool WriteXlsxRows(const QString& path, const QString& sheetName,
                   const std::function<bool(TXlsxSheetWriter& sheet, QString& error)>& fill, QString& error)
{
    return ReplaceFileWith(path, [&](const QString& temp, QString& reason) {
        const QByteArray file = QFile::encodeName(temp);
        // Rows go to the file as they come: the library keeps one row, never the sheet.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(file.constData(), &options);
        if (!book) {
            reason = QStringLiteral("Не удалось создать файл %1").arg(path);
            return false;
        }
        const QByteArray name = TWorkbook::ValidSheetName(sheetName).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
        if (!sheet) {
            workbook_close(book);
            reason = QStringLiteral("Не удалось создать лист \"%1\"").arg(sheetName);
            return false;
        }
        TXlsxSheetWriter writer(book, sheet);
        const bool filled = fill(writer, reason);
        // Closing also frees the book, so it is needed even when fill gave up; its result counts
        // only after a successful fill.
        const lxw_error closed = workbook_close(book);
        if (!filled)
            return false;
        // A cell's failure takes precedence over the one from closing.
        const int failure = writer.Failure() ? writer.Failure() : int(closed);
        if (failure != LXW_NO_ERROR) {
            reason = QStringLiteral("Не удалось записать файл %1: %2").arg(path, WorkbookErrorText(failure));
            return false;
        }
        return true;
    }, error);
}
