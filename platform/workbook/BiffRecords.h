#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

class QIODevice;

// The record level of an Excel 97-2003 (BIFF8) workbook stream: record types, a byte builder,
// a writer that frames records (CONTINUE included) and the shared string table builder.
// The workbook layer and the grid export both write through these, so their files agree byte for byte
// where they write the same thing.

namespace biff {

enum RecordType : uint16_t {
    rtFORMULA = 0x0006,
    rtEOF = 0x000A,
    rtCONTINUE = 0x003C,
    rtWINDOW1 = 0x003D,
    rtCODEPAGE = 0x0042,
    rtDEFCOLWIDTH = 0x0055,
    rtCOLINFO = 0x007D,
    rtBOUNDSHEET = 0x0085,
    rtFONT = 0x0031,
    rtMULRK = 0x00BD,
    rtMULBLANK = 0x00BE,
    rtXF = 0x00E0,
    rtMERGEDCELLS = 0x00E5,
    rtSST = 0x00FC,
    rtLABELSST = 0x00FD,
    rtEXTSST = 0x00FF,
    rtDIMENSIONS = 0x0200,
    rtBLANK = 0x0201,
    rtNUMBER = 0x0203,
    rtLABEL = 0x0204,
    rtBOOLERR = 0x0205,
    rtSTRING = 0x0207,
    rtROW = 0x0208,
    rtWINDOW2 = 0x023E,
    rtRK = 0x027E,
    rtSTYLE = 0x0293,
    rtFORMAT = 0x041E,
    rtDEFAULTROWHEIGHT = 0x0225,
    rtBOF = 0x0809,
};

// BOF kinds.
constexpr uint16_t bofGlobals = 0x0005;
constexpr uint16_t bofWorksheet = 0x0010;
// The first cell format.
constexpr uint16_t FirstCellXf = 15;

// Data bytes one record holds; longer data goes on in CONTINUE records.
constexpr int MaxRecordData = 8220;
// A cell's text holds no more characters than this.
constexpr int MaxCellText = 32767;

class Bytes
{
public:
    Bytes& u8(uint8_t v) { m_data.append(char(v)); return *this; }
    Bytes& u16(uint16_t v);
    Bytes& u32(uint32_t v);
    Bytes& f64(double v);
    Bytes& utf16(const QString& s);
    Bytes& raw(const QByteArray& b) { m_data.append(b); return *this; }
    // Length as one byte, option byte 1 (UTF-16), characters.
    Bytes& shortString(const QString& s) { return u8(uint8_t(s.size())).u8(1).utf16(s); }
    // Length as two bytes, option byte 1, characters.
    Bytes& longString(const QString& s) { return u16(uint16_t(s.size())).u8(1).utf16(s); }
    const QByteArray& data() const { return m_data; }
    operator const QByteArray&() const { return m_data; }

private:
    QByteArray m_data;
};

void PutU16(QByteArray& data, qsizetype at, uint16_t v);
void PutU32(QByteArray& data, qsizetype at, uint32_t v);
uint16_t GetU16(const char* p);
uint32_t GetU32(const char* p);
double GetF64(const char* p);

// The number a spreadsheet shows as this date and time (1900 date system).
double DateSerial(const QDateTime& value);

// The short number form of RK records: false when the value does not fit it exactly.
bool ToRk(double value, uint32_t& rk);
double FromRk(uint32_t rk);

// A text cut to what a cell holds, never between the halves of a surrogate pair.
QString CellText(const QString& s);

// Writes records to a device; the first failed write is remembered and later writes are skipped.
class Writer
{
public:
    explicit Writer(QIODevice& device);

    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    // The device's position relative to where the writer started.
    qint64 Pos() const;
    QIODevice& Device() { return m_device; }

    void Raw(const QByteArray& bytes);
    // Data longer than one record goes on in CONTINUE records.
    void Record(uint16_t type, const QByteArray& data);

    void Bof(uint16_t kind);
    void Eof() { Record(rtEOF, {}); }
    // `activeTab`: the sheet shown when the file is opened.
    void Window1(uint16_t activeTab = 0);
    void Font(int twips, bool bold, bool italic, uint16_t colour, uint8_t family, uint8_t charset,
              const QString& name);
    void Format(uint16_t index, const QString& code);
    // The 15 style formats every workbook starts with (XF 0 to 14); cell formats follow from XF 15 on.
    void StyleXfs();
    // One XF record, built from its fields.
    void CellXf(uint16_t font, uint16_t format, uint8_t hAlign, bool wrap, uint8_t vAlign, uint8_t left, uint8_t right,
                uint8_t top, uint8_t bottom);
    // Returns the position of the sheet's stream offset, to be patched when the sheet starts.
    qint64 BoundSheet(const QString& name);
    void ColInfo(uint16_t first, uint16_t last, uint16_t width256, uint16_t xf, uint16_t options = 0);
    void Dimensions(uint32_t rows, uint16_t columns);
    void Window2(bool selected);
    void Number(uint16_t row, uint16_t col, uint16_t xf, double value);
    void LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t sstIndex);
    void Blank(uint16_t row, uint16_t col, uint16_t xf);
    // Overwrites four bytes at an earlier position and comes back to the end.
    void PatchU32(qint64 pos, uint32_t value);

private:
    QIODevice& m_device;
    qint64 m_start = 0;
    bool m_failed = false;
};

// The shared string table: SST and its CONTINUE records, built in memory as strings are added.
// A string's header never straddles two records; a continued string repeats its option byte.
class SstBuilder
{
public:
    void Add(const QString& text);
    uint32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // SST and CONTINUE records with their headers; `total` is the number of cells that use the table.
    QByteArray Finish(uint32_t total);
    void Clear();

private:
    void StartContinue();

    QByteArray m_bytes;
    qsizetype m_sizeOffset = 0;  // length field of the record being filled
    int m_blockOffset = 0;       // data bytes used in that record
    uint32_t m_count = 0;
};

} // namespace biff
