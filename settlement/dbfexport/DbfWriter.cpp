#include "settlement/dbfexport/DbfWriter.h"

#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <shapefil.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace dbfexport {

namespace {

struct DbfCloser
{
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};
using TDbf = std::unique_ptr<DBFInfo, DbfCloser>;

// A dBase file whose header agrees with its size: the header, then as many records of the stated length as the
// header counts, then at most the end-of-file mark. shapelib takes the header's counts as they stand, so a
// damaged count would put the next record gigabytes past the end of the file.
TDbf Open(const QString& path, const char* access, QString& err)
{
    TDbf dbf(DBFOpen(QFile::encodeName(path).constData(), access));
    if (!dbf) {
        err = QStringLiteral("Файл не открывается как таблица dBase: ") + path;
        return nullptr;
    }
    const qint64 size = QFileInfo(path).size();
    const qint64 expected = qint64(dbf->nHeaderLength) + qint64(dbf->nRecords) * qint64(dbf->nRecordLength);
    if (dbf->nRecords < 0 || dbf->nRecordLength < 1 || dbf->nHeaderLength < 1 || size < expected
        || size > expected + 1) {
        err = QStringLiteral("Заголовок шаблона испорчен (%1 записей по %2 байт после заголовка в %3 байт, а в "
                             "файле %4 байт): ")
                  .arg(dbf->nRecords)
                  .arg(dbf->nRecordLength)
                  .arg(dbf->nHeaderLength)
                  .arg(size)
              + path;
        return nullptr;
    }
    return dbf;
}

struct TColumn
{
    QString name;
    DBFFieldType type = FTInvalid;
    int width = 0;
    int decimals = 0;
};

QList<TColumn> Columns(DBFInfo* dbf)
{
    QList<TColumn> columns;
    const int count = DBFGetFieldCount(dbf);
    columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        columns.append({QString::fromLatin1(name), type, width, decimals});
    }
    return columns;
}

QByteArray Encode(const QString& text, TDbfCodePage codePage)
{
    return codePage == TDbfCodePage::Win1251 ? Cp1251::fromUnicodeLossy(text) : Cp866::fromUnicodeLossy(text);
}

bool Digits(const QChar* p, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[i] < u'0' || p[i] > u'9')
            return false;
    return true;
}

// What may follow a date: nothing, or the separator and a rest on the same line.
bool DateTail(const QString& value, int at, char16_t separator, char16_t other)
{
    if (value.size() == at)
        return true;
    const QChar next = value.at(at);
    return (next == separator || next == other) && !QStringView(value).mid(at).contains(u'\n');
}

// "yyyy-mm-dd[ hh:nn:ss]" (or with "T"), "dd.mm.yyyy[ ...]" or "yyyymmdd" as dBase's "yyyymmdd", read by hand:
// every exported date column passes here.
bool DbfDate(const QString& value, char (&out)[9])
{
    const QChar* p = value.constData();
    const int n = int(value.size());
    int year = 0, month = 0, day = 0;   // where the parts stand in the value
    if (n >= 10 && Digits(p, 4) && p[4] == u'-' && Digits(p + 5, 2) && p[7] == u'-' && Digits(p + 8, 2)
        && DateTail(value, 10, u' ', u'T')) {
        year = 0, month = 5, day = 8;
    } else if (n >= 10 && Digits(p, 2) && p[2] == u'.' && Digits(p + 3, 2) && p[5] == u'.' && Digits(p + 6, 4)
               && DateTail(value, 10, u' ', u' ')) {
        year = 6, month = 3, day = 0;
    } else if (n == 8 && Digits(p, 8)) {
        year = 0, month = 4, day = 6;
    } else {
        return false;
    }
    auto number = [p](int from, int count) {
        int v = 0;
        for (int i = 0; i < count; ++i)
            v = v * 10 + (p[from + i].unicode() - u'0');
        return v;
    };
    // A day that exists: "2024-13-45" or "31.02.2024" is no date.
    if (!QDate(number(year, 4), number(month, 2), number(day, 2)).isValid())
        return false;
    auto put = [&out, p](int to, int from, int count) {
        for (int i = 0; i < count; ++i)
            out[to + i] = char(p[from + i].unicode());
    };
    put(0, year, 4);
    put(4, month, 2);
    put(6, day, 2);
    out[8] = 0;
    return true;
}

// The decimal places a number's text needs, trailing zeros not counted: "12.345" 3, "12.50" 1, "1.5e-3" 4,
// "1e9" 0. The text is one that reads as a number.
qint64 DecimalPlaces(const QString& value)
{
    const qsizetype e = value.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QStringView mantissa = QStringView(value).left(e < 0 ? value.size() : e);
    qint64 exponent = 0;
    if (e >= 0) {
        const QStringView digits = QStringView(value).mid(e + 1);
        const bool negative = digits.startsWith(u'-');
        for (const QChar c : digits)
            if (c.isDigit())
                exponent = qMin<qint64>(exponent * 10 + c.digitValue(), 1 << 20);
        exponent = negative ? -exponent : exponent;
    }
    const qsizetype point = mantissa.indexOf(u'.');
    qsizetype places = point < 0 ? 0 : mantissa.size() - point - 1;
    while (places > 0 && mantissa.at(point + places) == u'0')
        --places;
    return qMax<qint64>(0, places - exponent);
}

bool WriteCell(DBFInfo* dbf, int record, int field, const TColumn& column, const QString& cell,
               TDbfCodePage codePage, QString& why)
{
    const QString value = cell.trimmed();
    if (value.isEmpty()) {
        // Blanks, as dBase leaves an empty field (shapelib's own null marks numbers with stars).
        QByteArray blank(qMax(1, column.width), ' ');
        return DBFWriteAttributeDirectly(dbf, record, field, blank.data()) != 0
               || (why = QStringLiteral("запись не удалась"), false);
    }
    switch (column.type) {
    case FTInteger:
    case FTDouble: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            why = QStringLiteral("не число");
            return false;
        }
        // Digits the column has no room for are refused, never rounded away.
        if (DecimalPlaces(value) > column.decimals) {
            why = column.decimals == 0
                      ? QStringLiteral("дробное число в целом поле")
                      : QStringLiteral("знаков после точки больше, чем в поле (%1)").arg(column.decimals);
            return false;
        }
        // Formatted here, not by shapelib's printf, so that the locale's decimal comma never reaches the file.
        const QByteArray digits = QByteArray::number(number, 'f', column.decimals);
        // Right-aligned in the field's width; a numeric field's width is one header byte, so it fits the buffer.
        char padded[256];
        if (digits.size() > column.width || column.width >= int(sizeof padded)) {
            why = QStringLiteral("число не помещается в поле");
            return false;
        }
        const int pad = column.width - int(digits.size());
        std::memset(padded, ' ', size_t(pad));
        std::memcpy(padded + pad, digits.constData(), size_t(digits.size()));
        padded[column.width] = 0;
        return DBFWriteAttributeDirectly(dbf, record, field, padded) != 0
               || (why = QStringLiteral("запись не удалась"), false);
    }
    case FTLogical: {
        const QChar c = value.at(0).toUpper();
        const char mark = (c == QLatin1Char('1') || c == QLatin1Char('T') || c == QLatin1Char('Y')) ? 'T'
                          : (c == QLatin1Char('0') || c == QLatin1Char('F') || c == QLatin1Char('N')) ? 'F'
                                                                                                        : 0;
        if (!mark) {
            why = QStringLiteral("не логическое значение");
            return false;
        }
        return DBFWriteLogicalAttribute(dbf, record, field, mark) != 0;
    }
    case FTDate: {
        char date[9];
        if (!DbfDate(value, date)) {
            why = QStringLiteral("не дата");
            return false;
        }
        // Directly: shapelib's own writer reads a date column as a number.
        return DBFWriteAttributeDirectly(dbf, record, field, date) != 0;
    }
    default: {
        QByteArray bytes = Encode(cell, codePage);
        bytes.replace('\0', ' ');
        if (bytes.size() > column.width) {
            why = QStringLiteral("текст длиннее поля (%1)").arg(column.width);
            return false;
        }
        return DBFWriteStringAttribute(dbf, record, field, bytes.constData()) != 0
               || (why = QStringLiteral("запись не удалась"), false);
    }
    }
}

} // namespace

TDbfCodePage CodePageOfDriver(int languageDriver)
{
    // 0xC9: Russian Windows; 0x26, 0x65 and no driver at all: DOS 866.
    return languageDriver == 0xC9 ? TDbfCodePage::Win1251 : TDbfCodePage::Dos866;
}

bool ReadLayout(const QString& path, QStringList& columns, TDbfCodePage& codePage, QString& err)
{
    const TDbf dbf = Open(path, "rb", err);
    if (!dbf)
        return false;
    columns.clear();
    for (const TColumn& c : Columns(dbf.get()))
        columns.append(c.name);
    codePage = CodePageOfDriver(dbf->iLanguageDriver);
    return true;
}

bool AppendRecords(const QString& path, int columnCount, const QList<QStringList>& rows, int& written, QString& err,
                   const TDbfProgress& going, bool* stopped)
{
    written = 0;
    if (stopped)
        *stopped = false;
    const TDbf dbf = Open(path, "rb+", err);
    if (!dbf)
        return false;
    const QList<TColumn> columns = Columns(dbf.get());
    if (columns.isEmpty()) {
        err = QStringLiteral("В шаблоне нет ни одного поля: ") + path;
        return false;
    }
    // shapelib fills each field inside a record buffer of the header's record length: a header whose fields
    // do not fit in it would be written past the buffer.
    for (int k = 0; k < dbf->nFields; ++k)
        if (dbf->panFieldSize[k] <= 0 || dbf->panFieldOffset[k] < 1
            || dbf->panFieldOffset[k] + dbf->panFieldSize[k] > dbf->nRecordLength) {
            err = QStringLiteral("Заголовок шаблона испорчен (поле %1 не помещается в запись): ").arg(k + 1) + path;
            return false;
        }
    if (columnCount > columns.size()) {
        err = QStringLiteral("В шаблоне %1 полей, в ответе сервера %2").arg(columns.size()).arg(columnCount);
        return false;
    }
    const TDbfCodePage codePage = CodePageOfDriver(dbf->iLanguageDriver);
    int record = DBFGetRecordCount(dbf.get());
    if (rows.size() > std::numeric_limits<int>::max() - record) {
        err = QStringLiteral("Таблица dBase не примет ещё %1 записей: ").arg(rows.size()) + path;
        return false;
    }
    for (const QStringList& row : rows) {
        if (going && !going(written, rows.size())) {
            if (stopped)
                *stopped = true;
            return false;
        }
        for (int k = 0; k < columnCount; ++k) {
            const QString cell = k < row.size() ? row.at(k) : QString();
            QString why;
            if (!WriteCell(dbf.get(), record, k, columns.at(k), cell, codePage, why)) {
                // A half-written record would be posted with the next one: it is marked deleted instead.
                DBFMarkRecordDeleted(dbf.get(), record, 1);
                err = QStringLiteral("Запись %1, поле %2: значение \"%3\" не принято (%4)")
                          .arg(written + 1)
                          .arg(columns.at(k).name, cell, why);
                return false;
            }
        }
        if (columnCount == 0)
            DBFWriteNULLAttribute(dbf.get(), record, 0);
        ++record;
        ++written;
    }
    return true;
}

bool ExportFromTemplate(const QString& templatePath, const QString& target, int columnCount,
                        const QList<QStringList>& rows, int& written, QString& err, const TDbfProgress& going,
                        bool* stopped)
{
    written = 0;
    if (stopped)
        *stopped = false;
    // A damaged template is refused before anything is copied, also when no row would be appended to it.
    if (!Open(templatePath, "rb", err))
        return false;
    const QFileInfo from(templatePath);
    const QFileInfo to(target);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath()) {
        err = QStringLiteral("Файл не может заменить свой шаблон: ") + target;
        return false;
    }
    // The copy is filled beside the target and takes its place once filled.
    // The library takes a table by its ".dbf" name.
    QTemporaryFile temp(to.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.dbf").arg(to.completeBaseName())));
    if (!temp.open()) {
        err = QStringLiteral("Не удалось создать файл %1: %2").arg(target, FileErrorText(temp));
        return false;
    }
    temp.close();
    QFile::remove(temp.fileName());
    if (!QFile::copy(templatePath, temp.fileName())) {
        err = QStringLiteral("Не удалось скопировать шаблон %1 в %2").arg(templatePath, target);
        return false;
    }
    // Copies keep the template's read-only mode; the copy is ours to fill.
    QFile::setPermissions(temp.fileName(), QFile::permissions(temp.fileName()) | QFileDevice::WriteOwner);
    bool halted = false;
    const bool appended = rows.isEmpty() || AppendRecords(temp.fileName(), columnCount, rows, written, err, going, &halted);
    err.replace(temp.fileName(), target);
    if (stopped)
        *stopped = halted;
    if (halted)
        return false;
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        err = QStringLiteral("Не удалось заменить файл %1: %2").arg(target, SystemErrorText(errno));
        return false;
    }
    temp.setAutoRemove(false);
    return appended;
}

} // namespace dbfexport
