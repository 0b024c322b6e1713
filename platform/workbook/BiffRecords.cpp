/*
 * Encodes the low-level pieces of a BIFF8 stream. Bytes appends little-endian fields to a buffer;
 * Writer frames that buffer as records and sends it to a QIODevice, while cells take a shorter
 * path through a stack buffer. After the first failed write Writer goes quiet, so a caller can
 * issue a whole run of records and ask Failed() once at the end. SstBuilder does its own framing
 * in memory, because strings must be split by rules that Record() does not know; its Finish()
 * result already carries headers and so belongs in Raw(), not Record().
 */
#include "platform/workbook/BiffRecords.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace biff {

Bytes& Bytes::u16(uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    m_data.append(b, 2);
    return *this;
}

Bytes& Bytes::u32(uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_data.append(b, 4);
    return *this;
}

Bytes& Bytes::f64(double v)
{
    // The bits are copied through an integer, since the byte swap works on integers and memcpy
    // avoids an illegal pointer cast.
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    m_data.append(b, 8);
    return *this;
}

Bytes& Bytes::utf16(const QString& s)
{
    // One QChar is one UTF-16 unit, so the byte count is exactly twice s.size(). A surrogate pair
    // counts as two, which matches the length that shortString and longString write in front.
    const qsizetype at = m_data.size();
    m_data.resize(at + s.size() * 2);
    char* out = m_data.data() + at;
    for (QChar c : s) {
        qToLittleEndian(c.unicode(), out);
        out += 2;
    }
    return *this;
}

// The Put functions overwrite in place and never grow the array: the bytes at `at` must already
// exist.
void PutU16(QByteArray& data, qsizetype at, uint16_t v) { qToLittleEndian(v, data.data() + at); }
void PutU32(QByteArray& data, qsizetype at, uint32_t v) { qToLittleEndian(v, data.data() + at); }
uint16_t GetU16(const char* p) { return qFromLittleEndian<uint16_t>(p); }
uint32_t GetU32(const char* p) { return qFromLittleEndian<uint32_t>(p); }

double GetF64(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double DateSerial(const QDateTime& value)
{
    // Whole days since 30 December 1899 plus the elapsed part of the day: noon on 1 January 2000
    // gives 36526.5. Early dates need the correction below: 28 February 1900 counts 60 days and
    // becomes 59, while 1 March 1900 counts 61 and stays, so 60 is never produced for a date.
    double serial = double(QDate(1899, 12, 30).daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
    // The 1900 date system counts a 29 February 1900 that never was.
    if (serial >= 1 && serial < 61)
        serial -= 1;
    return serial;
}

// Bit 0 means "divide by 100" and bit 1 means "integer". The other 30 bits are either that signed
// integer or the top of a double whose remaining bits are zero. For example 49383 is 12345 * 4 + 3
// and reads as 123.45.
double FromRk(uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        // The cast to a signed type comes before the shift, so that negative integers keep their
        // sign.
        v = double(int32_t(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// Tries the integer form, then the shortened double, first on the value itself and then on the
// value times 100. Each candidate is decoded with FromRk and must give back the same value; rk is
// written only on success.
bool ToRk(double value, uint32_t& rk)
{
    // Comparing bits rather than values tells -0.0 from 0.0: the integer form of -0.0 decodes to
    // 0.0 and is refused, and the shortened double then takes it.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto fits = [&](uint32_t candidate) {
        if (!same(FromRk(candidate), value))
            return false;
        rk = candidate;
        return true;
    };
    constexpr double limit = 536870912.0; // 2^29: the integer form has 30 bits
    if (!std::isfinite(value))
        return false;
    for (const bool hundredths : {false, true}) {
        // The multiplication can round, as 0.07 * 100 gives 7.000000000000001, so a scaled value
        // counts only after the round trip in `fits`.
        const double scaled = hundredths ? value * 100 : value;
        if (std::fabs(scaled) < limit && scaled == std::trunc(scaled)
            && fits(uint32_t(int32_t(scaled) * 4) | 2 | (hundredths ? 1 : 0)))
            return true;
        quint64 bits;
        std::memcpy(&bits, &scaled, sizeof bits);
        // The low 34 bits must be zero: 32 are cut off and the next two make room for the flags.
        // 0.5 passes and becomes 0x3FE00000.
        if ((bits & 0x3FFFFFFFFull) == 0 && fits(uint32_t(bits >> 32) | (hundredths ? 1 : 0)))
            return true;
    }
    return false;
}

QString CellText(const QString& s)
{
    if (s.size() <= MaxCellText)
        return s;
    qsizetype n = MaxCellText;
    // A high surrogate in the last kept place would lose its partner, so it goes too and 32766
    // characters remain.
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

Writer::Writer(QIODevice& device) : m_device(device), m_start(device.pos()) {}

qint64 Writer::Pos() const { return m_device.pos() - m_start; }

void Writer::Raw(const QByteArray& bytes)
{
    if (m_failed)
        return;
    // A short write counts as a failure just like an error, since the records after it would be
    // misplaced.
    if (m_device.write(bytes) != bytes.size())
        m_failed = true;
}

void Writer::Record(uint16_t type, const QByteArray& data)
{
    qsizetype at = 0;
    // The body runs at least once, so a record without data, such as Eof(), still gets its header.
    // 10000 bytes become 8220 under `type` and 1780 under CONTINUE.
    do {
        const int len = int(std::min<qsizetype>(data.size() - at, MaxRecordData));
        char header[4];
        qToLittleEndian(at == 0 ? type : uint16_t(rtCONTINUE), header);
        qToLittleEndian(uint16_t(len), header + 2);
        if (!m_failed && m_device.write(header, 4) != 4)
            m_failed = true;
        if (!m_failed && len > 0 && m_device.write(data.constData() + at, len) != len)
            m_failed = true;
        at += len;
    } while (at < data.size());
}

void Writer::Bof(uint16_t kind)
{
    Record(rtBOF, Bytes().u16(0x0600).u16(kind).u16(3515).u16(1996).u32(0).u32(0x0600));
}

void Writer::Window1(uint16_t activeTab)
{
    Record(rtWINDOW1, Bytes().u16(360).u16(30).u16(7454).u16(6240).u16(56).u16(activeTab).u16(0).u16(1).u16(600));
}

// The height is in twentieths of a point, so 10 points is 200. The name is cut to 255 characters
// because shortString keeps its length in one byte.
void Writer::Font(int twips, bool bold, bool italic, uint16_t colour, uint8_t family, uint8_t charset,
                  const QString& name)
{
    Record(rtFONT, Bytes()
                       .u16(uint16_t(twips))
                       // Bit 0 repeats the weight for readers that look only there.
                       .u16(uint16_t((bold ? 0x0001 : 0) | (italic ? 0x0002 : 0)))
                       .u16(colour)
                       .u16(bold ? 700 : 400)
                       .u16(0)  // escapement
                       .u8(0)   // underline
                       .u8(family)
                       .u8(charset)
                       .u8(0)
                       .shortString(name.left(255)));
}

void Writer::Format(uint16_t index, const QString& code)
{
    Record(rtFORMAT, Bytes().u16(index).longString(code.left(255)));
}

void Writer::StyleXfs()
{
    static const char* const xfs[] = {
        "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 80 00 00 00 00 00 00 00 00 c0 20",
        "e0 00 14 00 01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
        "e0 00 14 00 01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
        "e0 00 14 00 02 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
        "e0 00 14 00 02 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    };
    static const char* const other = "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20";
    // Each text is a whole record with its header, hence Raw() and not Record().
    auto hex = [](const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); };
    for (const char* xf : xfs)
        Raw(hex(xf));
    // Starts at 5 because `xfs` holds five records; together they must come to FirstCellXf, or the
    // indexes of the cell formats that follow would shift.
    for (int i = 5; i < FirstCellXf; ++i)
        Raw(hex(other));
}

void Writer::CellXf(uint16_t font, uint16_t format, uint8_t hAlign, bool wrap, uint8_t vAlign, uint8_t left,
                    uint8_t right, uint8_t top, uint8_t bottom)
{
    // An edge with a line is drawn black (colour 8); the parent is the normal style, every attribute our own.
    auto colour = [](uint8_t line) { return line ? 8u : 0u; };
    // Four bits of line style per side, then seven-bit colour fields from bits 16 and 23. With
    // left and right both 1 and no other edge the result is 0x04080011.
    const uint32_t edges = uint32_t(left & 0xF) | uint32_t(right & 0xF) << 4 | uint32_t(top & 0xF) << 8
        | uint32_t(bottom & 0xF) << 12 | colour(left) << 16 | colour(right) << 23;
    const uint32_t edges2 = colour(top) | colour(bottom) << 7;
    Record(rtXF, Bytes()
                     .u16(font)
                     .u16(format)
                     .u16(0x0001)
                     .u8(uint8_t((hAlign & 7) | (wrap ? 0x08 : 0) | (vAlign & 7) << 4))
                     .u8(0)
                     .u8(0)
                     .u8(0xFC)
                     .u32(edges)
                     .u32(edges2)
                     .u16(0x20C0));
}

qint64 Writer::BoundSheet(const QString& name)
{
    // Taken before the record is written; the 4 skips the header, so the result points at the
    // offset field. PatchU32 takes this position as it is. The name is not cut here and must fit a
    // one-byte length.
    const qint64 at = Pos() + 4;
    Record(rtBOUNDSHEET, Bytes().u32(0).u8(0).u8(0).shortString(name));
    return at;
}

void Writer::ColInfo(uint16_t first, uint16_t last, uint16_t width256, uint16_t xf, uint16_t options)
{
    Record(rtCOLINFO, Bytes().u16(first).u16(last).u16(width256).u16(xf).u16(options).u16(0));
}

void Writer::Dimensions(uint32_t rows, uint16_t columns)
{
    Record(rtDIMENSIONS, Bytes().u32(0).u32(rows).u16(0).u16(columns).u16(0));
}

void Writer::Window2(bool selected)
{
    Record(rtWINDOW2, Bytes().u16(selected ? 0x06B6 : 0x00B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
}

namespace {
// Cell records are the bulk of a sheet: built on the stack, written in one go.
template <int N> struct CellRecord {
    // N counts the data after the four header bytes. Row, column and format use the first six, so
    // N is at least 6 and a cell's own value starts at b + 10.
    char b[4 + N];
    CellRecord(uint16_t type, uint16_t row, uint16_t col, uint16_t xf)
    {
        qToLittleEndian(type, b);
        qToLittleEndian(uint16_t(N), b + 2);
        qToLittleEndian(row, b + 4);
        qToLittleEndian(col, b + 6);
        qToLittleEndian(xf, b + 8);
    }
};
} // namespace

void Writer::Number(uint16_t row, uint16_t col, uint16_t xf, double value)
{
    CellRecord<14> r(rtNUMBER, row, col, xf);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, r.b + 10);
    if (!m_failed && m_device.write(r.b, sizeof r.b) != qint64(sizeof r.b))
        m_failed = true;
}

// sstIndex is the place of the string in the order of SstBuilder::Add calls, counted from 0.
void Writer::LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t sstIndex)
{
    CellRecord<10> r(rtLABELSST, row, col, xf);
    qToLittleEndian(sstIndex, r.b + 10);
    if (!m_failed && m_device.write(r.b, sizeof r.b) != qint64(sizeof r.b))
        m_failed = true;
}

void Writer::Blank(uint16_t row, uint16_t col, uint16_t xf)
{
    CellRecord<6> r(rtBLANK, row, col, xf);
    if (!m_failed && m_device.write(r.b, sizeof r.b) != qint64(sizeof r.b))
        m_failed = true;
}

void Writer::PatchU32(qint64 pos, uint32_t value)
{
    if (m_failed)
        return;
    // The device must allow seeking. The end is remembered so that the next record is appended and
    // does not overwrite what follows the patched field.
    const qint64 end = m_device.pos();
    if (!m_device.seek(m_start + pos)) {
        m_failed = true;
        return;
    }
    Raw(Bytes().u32(value));
    if (!m_device.seek(end))
        m_failed = true;
}

void SstBuilder::StartContinue()
{
    // The length of the record being left is known only now. The new header gets length 0, to be
    // filled in by the next call or by Finish().
    PutU16(m_bytes, m_sizeOffset, uint16_t(m_blockOffset));
    m_sizeOffset = m_bytes.size() + 2;
    m_bytes.append(Bytes().u16(rtCONTINUE).u16(0).data());
    m_blockOffset = 0;
}

// Equal texts are not merged: each call adds an entry, whose index is Count() as it was before the
// call.
void SstBuilder::Add(const QString& text)
{
    if (m_bytes.isEmpty()) {
        // The four header bytes are followed by the two totals that Finish() fills in. Those eight
        // bytes are data, so the block offset starts at 8.
        m_bytes = Bytes().u16(rtSST).u16(0).u32(0).u32(0).data();
        m_sizeOffset = 2;
        m_blockOffset = 8;
    }
    const QString s = CellText(text);
    // A string's header never straddles two records.
    if (MaxRecordData - m_blockOffset <= 4)
        StartContinue();
    // At least five bytes are free here, so one character always fits behind the three header
    // bytes.
    m_bytes.append(Bytes().u16(uint16_t(s.size())).u8(1).data());
    m_blockOffset += 3;

    const char16_t* chars = reinterpret_cast<const char16_t*>(s.utf16());
    qsizetype done = 0;
    while (done < s.size()) {
        // Rounded down to whole characters; an odd last byte stays unused and the record is just
        // shorter. A first string of 5000 characters starts at offset 11, puts 4104 in the SST
        // record and the other 896 in a CONTINUE record.
        const int room = ((MaxRecordData - m_blockOffset) & ~1) / 2;
        if (room == 0) {
            StartContinue();
            m_bytes.append(char(1));
            m_blockOffset = 1;
            continue;
        }
        const qsizetype n = std::min<qsizetype>(room, s.size() - done);
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + n * 2);
        char* out = m_bytes.data() + at;
        for (qsizetype i = 0; i < n; ++i, out += 2)
            qToLittleEndian(uint16_t(chars[done + i]), out);
        done += n;
        m_blockOffset += int(n * 2);
    }
    ++m_count;
}

QByteArray SstBuilder::Finish(uint32_t total)
{
    if (m_count == 0)
        return {};
    // The last record was not closed by StartContinue, so its length is set here. Nothing is
    // reset: more strings may be added and Finish() called again.
    PutU16(m_bytes, m_sizeOffset, uint16_t(m_blockOffset));
    PutU32(m_bytes, 4, total);
    PutU32(m_bytes, 8, m_count);
    return m_bytes;
}

void SstBuilder::Clear()
{
    // With m_bytes empty, the next Add lays out a new SST header.
    m_bytes.clear();
    m_bytes.squeeze();
    m_count = 0;
    m_sizeOffset = 0;
    m_blockOffset = 0;
}

} // namespace biff
