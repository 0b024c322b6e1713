#include "settlement/registry/RegistryText.h"

#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"
#include "settlement/registry/SizeLimitText.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace regtext {

namespace {

const QString kEnd = QStringLiteral("#END#");

// Digits with one decimal point ("." or the local one) and an optional leading sign: what a number with a
// fraction is written as.
bool ReadsAsNumber(QStringView field, QChar decimalSeparator)
{
    if (!field.contains(u'.'))
        return false;
    qsizetype digits = 0, separators = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == u'.' || c == decimalSeparator)
            ++separators;
        else if (!(i == 0 && (c == u'-' || c == u'+')))
            return false;
    }
    return digits > 0 && separators == 1;
}

// The decoded text of one file, split where it lies: a quoted field is unquoted in place (it only gets
// shorter) and the separator after a field becomes its terminator, so every cell is a slice of this one buffer
// that shares its block instead of a block of its own. The block lives as long as the last cell that uses it.
class TTextBuffer
{
public:
    explicit TTextBuffer(QString text) : FText(std::move(text)), FData(FText.data()) {}

    qsizetype Size() const { return FText.size(); }
    char16_t At(qsizetype i) const { return FData[i].unicode(); }
    QStringView View(qsizetype from, qsizetype length) const { return QStringView(FData + from, length); }
    qsizetype IndexOf(char16_t c, qsizetype from, qsizetype to) const
    {
        const qsizetype i = View(from, to - from).indexOf(QChar(c));
        return i < 0 ? -1 : from + i;
    }

    // The field that starts at `from` in the line ending at `lineEnd`: its start and length; `next` is where the
    // following field starts, or -1 after the last one.
    void Field(qsizetype from, qsizetype lineEnd, qsizetype& start, qsizetype& length, qsizetype& next)
    {
        start = from;
        qsizetype write = from, read = from;
        const bool quoted = read < lineEnd && FData[read] == u'\'';
        if (quoted) {
            // Up to the closing quote, a doubled quote standing for one; what follows up to the TAB belongs to
            // the field too.
            ++read;
            while (read < lineEnd) {
                if (FData[read] == u'\'') {
                    if (read + 1 < lineEnd && FData[read + 1] == u'\'') {
                        FData[write++] = u'\'';
                        read += 2;
                        continue;
                    }
                    ++read;
                    break;
                }
                FData[write++] = FData[read++];
            }
        }
        const qsizetype tab = IndexOf(u'\t', read, lineEnd);
        const qsizetype stop = tab < 0 ? lineEnd : tab;
        if (quoted)
            write = std::copy(FData + read, FData + stop, FData + write) - FData;
        else
            write = stop;
        length = write - start;
        next = tab < 0 ? -1 : tab + 1;
    }

    // A number written with "." as the decimal point takes the local one, in place.
    void LocalizeNumber(qsizetype start, qsizetype length, QChar decimalSeparator)
    {
        if (decimalSeparator == u'.' || !ReadsAsNumber(View(start, length), decimalSeparator))
            return;
        for (qsizetype i = start; i < start + length; ++i)
            if (FData[i] == u'.')
                FData[i] = decimalSeparator;
    }

    // The field as a string sharing this buffer; the character after it (its separator, or the end) is
    // overwritten with the terminator a string's data must carry.
    QString Slice(qsizetype start, qsizetype length)
    {
        FData[start + length] = QChar(0);
        QString::DataPointer& whole = FText.data_ptr();
        whole.d_ptr()->ref();
        return QString(QString::DataPointer(whole.d_ptr(), reinterpret_cast<char16_t*>(FData + start), length));
    }

private:
    QString FText;
    QChar* FData;   // taken while the text was still unshared; writing through it never detaches
};

// What ends a line: LF (a CR before it dropped), or CR alone in a file without a single LF.
char LineBreak(const char* data, qsizetype size)
{
    if (std::memchr(data, '\n', size_t(size)))
        return '\n';
    return std::memchr(data, '\r', size_t(size)) ? '\r' : '\n';
}

size_t LineBreaks(const QByteArray& bytes, char lineBreak)
{
    size_t n = 0;
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, lineBreak, size_t(end - at))))) {
        ++n;
        ++at;
    }
    return n;
}

} // namespace

QStringList SplitLine(const QString& line)
{
    QStringList out;
    TTextBuffer buffer(QString(line.constData(), line.size()));
    for (qsizetype from = 0, start, length; from >= 0;) {
        buffer.Field(from, buffer.Size(), start, length, from);
        out.append(buffer.View(start, length).toString());
    }
    return out;
}

QString LocalNumber(const QString& field, QChar decimalSeparator)
{
    if (!ReadsAsNumber(field, decimalSeparator))
        return field;
    QString local = field;
    return local.replace(u'.', decimalSeparator);
}

bool Parse(const QByteArray& bytes, QChar decimalSeparator, TRegistryText& out, QString& error)
{
    out = {};
    // CR and LF are the same bytes in 1251 as in the decoded text.
    const char lineBreak = LineBreak(bytes.constData(), bytes.size());
    TTextBuffer text(Cp1251::toUnicode(bytes));
    const qsizetype size = text.Size();
    qsizetype pos = 0;
    // The next line as [begin, end) without its line break.
    auto nextLine = [&](qsizetype& begin, qsizetype& end) {
        if (pos >= size)
            return false;
        qsizetype lf = text.IndexOf(char16_t(lineBreak), pos, size);
        if (lf < 0)
            lf = size;
        begin = pos;
        end = lf > begin && text.At(lf - 1) == u'\r' ? lf - 1 : lf;
        pos = lf + 1;
        return true;
    };
    qsizetype begin = 0, end = 0, start = 0, length = 0;
    if (!nextLine(begin, end) || begin == end) {
        error = QStringLiteral("В файле нет строки с названиями колонок");
        return false;
    }
    for (qsizetype from = begin; from >= 0;) {
        if (out.Columns.size() == kMaxColumns) {
            error = QStringLiteral("В строке названий колонок больше ") + QString::number(kMaxColumns)
                    + QStringLiteral(" колонок");
            out = {};
            return false;
        }
        text.Field(from, end, start, length, from);
        out.Columns.append(text.View(start, length).toString());
    }
    const size_t width = size_t(out.Columns.size());
    // Short lines are padded to the columns; the cells are bounded by the file's size so that a wide column line
    // over many short lines cannot make the table many times larger than the file.
    const size_t cellLimit = size_t(bytes.size()) + width;
    out.Cells.reserve(std::min(LineBreaks(bytes, lineBreak) * width, cellLimit));
    int lineNo = 1;
    while (nextLine(begin, end)) {
        ++lineNo;
        if (begin == end)
            break;
        const size_t rowStart = out.Cells.size();
        size_t fields = 0;
        for (qsizetype from = begin; from >= 0;) {
            text.Field(from, end, start, length, from);
            if (fields == 0 && text.View(start, length) == kEnd)
                return true;
            if (++fields > width)
                continue;
            text.LocalizeNumber(start, length, decimalSeparator);
            // The slice moves into a variant made for a string: a copy would count the shared block up and
            // down once more per cell.
            QString cell = text.Slice(start, length);
            static_cast<QString*>(out.Cells.emplace_back(QString()).data())->swap(cell);
        }
        if (fields > width) {
            error = QStringLiteral("Строка ") + QString::number(lineNo) + QStringLiteral(": полей ")
                    + QString::number(fields) + QStringLiteral(", колонок ") + QString::number(width);
            out.Cells.resize(rowStart);
            return false;
        }
        if (rowStart + width > cellLimit) {
            error = QStringLiteral("Строка ") + QString::number(lineNo)
                    + QStringLiteral(": строки файла много короче строки названий колонок (колонок ")
                    + QString::number(width) + u')';
            return false;
        }
        out.Cells.resize(rowStart + width);
        ++out.RowCount;
    }
    return true;
}

namespace {

// The end of the field [from, end) as SplitLine splits it, on the 1251 bytes (quote and TAB are single
// bytes there): its TAB, or the line's end.
qsizetype FieldEnd(const char* data, qsizetype from, qsizetype end)
{
    qsizetype read = from;
    if (read < end && data[read] == '\'') {
        ++read;
        while (read < end) {
            if (data[read] == '\'') {
                if (read + 1 < end && data[read + 1] == '\'') {
                    read += 2;
                    continue;
                }
                ++read;
                break;
            }
            ++read;
        }
    }
    const void* tabAt = std::memchr(data + read, '\t', size_t(end - read));
    return tabAt ? static_cast<const char*>(tabAt) - data : end;
}

// The fields of the line [from, end), no further than one beyond `limit`; `first` gets the first field's bytes as
// written.
qsizetype CountFields(const char* data, qsizetype from, qsizetype end, qsizetype limit, QByteArrayView& first)
{
    qsizetype fields = 0;
    while (true) {
        ++fields;
        const qsizetype stop = FieldEnd(data, from, end);
        if (fields == 1)
            first = QByteArrayView(data + from, stop - from);
        if (stop == end || fields > limit)
            return fields;
        from = stop + 1;
    }
}

// Whether a first field as written reads as the end mark (quoted or not).
bool IsEndMark(QByteArrayView field)
{
    if (field.size() > 4 * kEnd.size() || !std::memchr(field.data(), '#', size_t(field.size())))
        return false;
    return SplitLine(QString::fromLatin1(field)).value(0) == kEnd;
}

} // namespace

bool TRegistryTable::Load(const QString& path, qint64 maxBytes, QChar decimalSeparator, QString& error,
                          qint64 maxLines)
{
    *this = {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = FileErrorText(f) + QStringLiteral(" (") + path + u')';
        return false;
    }
    if (f.size() > maxBytes) {
        error = QStringLiteral("Файл ") + QFileInfo(path).fileName()
                + QStringLiteral(" больше допустимого для просмотра размера (") + SizeLimitText(maxBytes) + u')';
        return false;
    }
    return Read(f.readAll(), decimalSeparator, error, maxLines);
}

bool TRegistryTable::Read(QByteArray bytes, QChar decimalSeparator, QString& error, qint64 maxLines)
{
    *this = {};
    // A cell's place in the file is kept in 31 bits.
    if (bytes.size() >= qsizetype(std::numeric_limits<qint32>::max())) {
        error = QStringLiteral("Файл слишком велик для просмотра");
        return false;
    }
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    const char lineBreak = LineBreak(data, size);
    qsizetype pos = 0;
    // The next line as [begin, end) without its line break; `next` where the one after it begins.
    auto nextLine = [&](qsizetype& begin, qsizetype& end) {
        if (pos >= size)
            return false;
        const void* lfAt = std::memchr(data + pos, lineBreak, size_t(size - pos));
        const qsizetype lf = lfAt ? static_cast<const char*>(lfAt) - data : size;
        begin = pos;
        end = lf > begin && data[lf - 1] == '\r' ? lf - 1 : lf;
        pos = lf + 1;
        return true;
    };
    qsizetype begin = 0, end = 0;
    if (!nextLine(begin, end) || begin == end) {
        error = QStringLiteral("В файле нет строки с названиями колонок");
        return false;
    }
    QByteArrayView first;
    if (CountFields(data, begin, end, kMaxColumns, first) > kMaxColumns) {
        error = QStringLiteral("В строке названий колонок больше ") + QString::number(kMaxColumns)
                + QStringLiteral(" колонок");
        return false;
    }
    FColumns = SplitLine(Cp1251::toUnicode(QByteArray::fromRawData(data + begin, end - begin)));
    const qsizetype width = FColumns.size();
    int lineNo = 1;
    // The data lines are checked and counted first, so that their starts are held in one block of their own size:
    // never grown, never copied.
    const qsizetype dataStart = pos;
    qsizetype lineStart = pos;
    size_t lines = 0;
    while (nextLine(begin, end)) {
        ++lineNo;
        if (begin == end)
            break;
        const qsizetype fields = CountFields(data, begin, end, std::numeric_limits<qsizetype>::max(), first);
        if (IsEndMark(first))
            break;
        if (fields > width) {
            error = QStringLiteral("Строка ") + QString::number(lineNo) + QStringLiteral(": полей ")
                    + QString::number(fields) + QStringLiteral(", колонок ") + QString::number(width);
            *this = {};
            return false;
        }
        ++lines;
        lineStart = pos;
    }
    if (maxLines >= 0 && qint64(lines) > maxLines) {
        error = QStringLiteral("Реестр слишком велик для просмотра: строк ") + QString::number(lines)
                + QStringLiteral(", а в файле такого размера показывается не больше ") + QString::number(maxLines)
                + QStringLiteral(" строк.");
        *this = {};
        return false;
    }
    FStarts.Reserve(lines + 1);
    pos = dataStart;
    for (size_t line = 0; line < lines; ++line) {
        FStarts.Append(quint32(pos));
        nextLine(begin, end);
    }
    FStarts.Append(quint32(qMin(lineStart, size + 1)));
    FBytes = std::move(bytes);
    FBytes.squeeze();
    FDecimal = decimalSeparator;
    return true;
}

QStringList TRegistryTable::Row(int row) const
{
    QStringList cells;
    if (row < 0 || row >= RowCount())
        return cells;
    const qsizetype begin = FStarts[size_t(row)];
    qsizetype end = qsizetype(FStarts[size_t(row) + 1]) - 1;
    if (end > FBytes.size())
        end = FBytes.size();
    if (end > begin && FBytes.at(end - 1) == '\r')
        --end;
    cells = SplitLine(Cp1251::toUnicode(QByteArray::fromRawData(FBytes.constData() + begin, end - begin)));
    for (QString& cell : cells)
        cell = LocalNumber(cell, FDecimal);
    while (cells.size() < FColumns.size())
        cells.append(QString());
    return cells;
}

namespace {

// The characters of one field as written, as SplitLine gives them: a quoted field without its quotes (a doubled
// quote standing for one), what follows the closing quote up to the TAB kept.
class TFieldReader
{
public:
    TFieldReader(const char* data, qsizetype length) : FAt(data), FEnd(data + length)
    {
        if (FAt < FEnd && *FAt == '\'') {
            FQuoted = true;
            ++FAt;
        }
    }
    // The next byte, false at the field's end.
    bool Next(unsigned char& byte)
    {
        while (FAt < FEnd) {
            if (FQuoted && *FAt == '\'') {
                if (FAt + 1 < FEnd && FAt[1] == '\'') {
                    FAt += 2;
                    byte = '\'';
                    return true;
                }
                FQuoted = false;
                ++FAt;
                continue;
            }
            byte = static_cast<unsigned char>(*FAt++);
            return true;
        }
        return false;
    }

private:
    const char* FAt;
    const char* FEnd;
    bool FQuoted = false;
};

// The 1251 bytes as UTF-16 units, one each, as Cp1251::toUnicode reads them.
const std::array<char16_t, 256>& Units()
{
    static const std::array<char16_t, 256> units = [] {
        std::array<char16_t, 256> out{};
        for (int b = 0; b < 256; ++b) {
            const QString one = Cp1251::toUnicode(QByteArray(1, char(b)));
            out[size_t(b)] = one.size() == 1 ? one.front().unicode() : char16_t(0xFFFD);
        }
        return out;
    }();
    return units;
}

} // namespace

std::vector<TRegistryTable::TCellSpan> TRegistryTable::ColumnSpans(int column) const
{
    std::vector<TCellSpan> spans(static_cast<size_t>(RowCount()));
    if (column < 0 || column >= FColumns.size())
        return spans;
    const char* data = FBytes.constData();
    for (int row = 0; row < RowCount(); ++row) {
        const qsizetype begin = FStarts[size_t(row)];
        qsizetype end = std::min<qsizetype>(qsizetype(FStarts[size_t(row) + 1]) - 1, FBytes.size());
        if (end > begin && data[end - 1] == '\r')
            --end;
        qsizetype from = begin;
        for (int f = 0; f < column && from <= end; ++f)
            from = FieldEnd(data, from, end) + 1;
        if (from > end)
            continue;   // a short line: the cell is empty
        const qsizetype stop = FieldEnd(data, from, end);
        TCellSpan& span = spans[size_t(row)];
        span.Offset = quint32(from);
        span.Length = quint32(stop - from) & 0x7fffffffu;
        // The number test of LocalNumber on the field's characters; its digits, sign and points are ASCII.
        TFieldReader reader(data + from, stop - from);
        unsigned char b = 0;
        qsizetype digits = 0, separators = 0, i = 0;
        bool point = false, number = true;
        for (; number && reader.Next(b); ++i) {
            if (b >= '0' && b <= '9')
                ++digits;
            else if (b == '.' || QChar(Units()[b]) == FDecimal)
                ++separators, point = point || b == '.';
            else if (!(i == 0 && (b == '-' || b == '+')))
                number = false;
        }
        span.LocalNumber = number && point && digits > 0 && separators == 1 ? 1 : 0;
    }
    return spans;
}

int TRegistryTable::CompareCells(const TCellSpan& a, const TCellSpan& b) const
{
    const std::array<char16_t, 256>& units = Units();
    const char16_t decimal = FDecimal.unicode();
    const char* pa = FBytes.constData() + a.Offset;
    const char* pb = FBytes.constData() + b.Offset;
    const qsizetype la = qsizetype(a.Length), lb = qsizetype(b.Length);
    // Two fields without quotes, their "." read alike: equal bytes are equal characters, so the common start is
    // passed over as bytes and only the first differing byte is decoded.
    if (a.LocalNumber == b.LocalNumber && (la == 0 || *pa != '\'') && (lb == 0 || *pb != '\'')) {
        const qsizetype n = std::min(la, lb);
        const qsizetype i = std::mismatch(pa, pa + n, pb).first - pa;
        if (i == n)
            return int(la > n) - int(lb > n);
        const auto ca = static_cast<unsigned char>(pa[i]), cb = static_cast<unsigned char>(pb[i]);
        const char16_t ua = a.LocalNumber && ca == '.' ? decimal : units[ca];
        const char16_t ub = b.LocalNumber && cb == '.' ? decimal : units[cb];
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    TFieldReader ra(pa, la), rb(pb, lb);
    unsigned char ca = 0, cb = 0;
    while (true) {
        const bool moreA = ra.Next(ca), moreB = rb.Next(cb);
        if (!moreA || !moreB)
            return int(moreA) - int(moreB);
        const char16_t ua = a.LocalNumber && ca == '.' ? decimal : units[ca];
        const char16_t ub = b.LocalNumber && cb == '.' ? decimal : units[cb];
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
}

qint64 TRegistryTable::HeldBytes() const
{
    return FBytes.capacity() + FStarts.HeldBytes();
}

} // namespace regtext
