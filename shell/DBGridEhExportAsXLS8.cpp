/*
 * Writes a grid's cells as an .xls workbook with one sheet. MakePlan picks the columns and
 * records, and Export then walks the cells twice: CollectStrings gathers the texts and widths, and
 * the write pass emits the cells. A text cell refers to its string by a running number, so both
 * passes must visit the same cells in the same order and get the same texts. The pass state sits
 * in members that Export resets, so one object runs one export at a time. ExportToFile puts the
 * stream into a compound file under a temporary name and renames it when complete.
 */
#include "shell/DBGridEhExportAsXLS8.h"

#include "platform/Variant.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QtEndian>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Record types of the workbook stream.
constexpr uint16_t rtBOF = 0x0809;
constexpr uint16_t rtWINDOW1 = 0x003D;
constexpr uint16_t rtFONT = 0x0031;
constexpr uint16_t rtFORMAT = 0x041E;
constexpr uint16_t rtBOUNDSHEET = 0x0085;
constexpr uint16_t rtSST = 0x00FC;
constexpr uint16_t rtCONTINUE = 0x003C;
constexpr uint16_t rtEXTSST = 0x00FF;
constexpr uint16_t rtEOF = 0x000A;
constexpr uint16_t rtCOLINFO = 0x007D;
constexpr uint16_t rtDIMENSIONS = 0x0200;
constexpr uint16_t rtWINDOW2 = 0x023E;
constexpr uint16_t rtNUMBER = 0x0203;
constexpr uint16_t rtLABELSST = 0x00FD;
constexpr uint16_t rtBLANK = 0x0201;

constexpr int MaxRecordData = 8220;
// A cell's text can hold no more characters than this.
constexpr int MaxCellText = 32767;

// Cell formats: 15 is the plain cell format, 16 shows the built-in date and time format, 17 an amount with
// two decimals and grouped thousands, 18 a date without its time, 19 a date and time as the grid shows it
// whatever the reader's locale.
constexpr uint16_t xfPlain = 15;
constexpr uint16_t xfDateTime = 16;
constexpr uint16_t xfAmount = 17;
constexpr uint16_t xfDate = 18;
constexpr uint16_t xfShownDateTime = 19;

// Number formats of our own (from 164 on, after the built-in ones).
constexpr uint16_t fmtAmount = 164;
constexpr uint16_t fmtDate = 165;
constexpr uint16_t fmtDateTime = 166;
const char* const AmountFormat = "#,##0.00";
const char* const DateFormat = "dd.mm.yyyy";
const char* const DateTimeFormat = "dd.mm.yyyy hh:mm:ss";

// Sheet widths are in 1/256 of a character; a screen column of 7 pixels holds one character.
constexpr int PixelsPerCharacter = 7;
constexpr int MinDateTimeCharacters = 16;
constexpr int MaxColumnCharacters = 100;

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// XF and STYLE records are written as fixed byte strings, headers included.
const char* const XFBytes[] = {
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 80 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 02 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 02 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 16 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 a4 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 a5 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
    "e0 00 14 00 00 00 a6 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20",
};

const char* const StyleBytes[] = {
    "93 02 04 00 10 80 04 FF", "93 02 04 00 11 80 07 FF", "93 02 04 00 00 80 00 FF",
    "93 02 04 00 12 80 05 FF", "93 02 04 00 13 80 03 FF", "93 02 04 00 14 80 06 FF",
};

// Builds record data by chained calls, little-endian whatever the machine. Lengths are not added:
// a caller writes the count before calling utf16, which appends bare code units.
class Bytes
{
public:
    Bytes& u8(uint8_t v) { m_data.append(char(v)); return *this; }
    Bytes& u16(uint16_t v) { char b[2]; qToLittleEndian(v, b); m_data.append(b, 2); return *this; }
    Bytes& u32(uint32_t v) { char b[4]; qToLittleEndian(v, b); m_data.append(b, 4); return *this; }
    Bytes& f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    Bytes& utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// Overwrites bytes that must already be there; used to fill in sizes and counts known only later.
void putU16(QByteArray& data, int at, uint16_t v) { qToLittleEndian(v, data.data() + at); }
void putU32(QByteArray& data, int at, uint32_t v) { qToLittleEndian(v, data.data() + at); }

bool isAmountField(TExportFieldType t)
{
    return t == TExportFieldType::Float || t == TExportFieldType::Currency || t == TExportFieldType::BCD;
}

// Dates count as numbers because a cell stores them as day serials. Booleans are left out, as
// DataContent turns them into 1 or 0 itself; other types end up as text.
bool isNumberField(TExportFieldType t)
{
    switch (t) {
    case TExportFieldType::SmallInt:
    case TExportFieldType::Integer:
    case TExportFieldType::Word:
    case TExportFieldType::Float:
    case TExportFieldType::Currency:
    case TExportFieldType::BCD:
    case TExportFieldType::DateTime:
    case TExportFieldType::Bytes:
    case TExportFieldType::AutoInc:
    case TExportFieldType::LargeInt:
        return true;
    default:
        return false;
    }
}

double numberOf(const QVariant& v)
{
    if (Variant::isCurrency(v))
        return v.value<Currency>().toDouble();
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return TDBGridEhExportAsXLS8::DateTimeSerial(v.toDateTime());
    if (v.metaType() == QMetaType::fromType<QDate>())
        return TDBGridEhExportAsXLS8::DateTimeSerial(QDateTime(v.toDate(), QTime(0, 0)));
    return v.toDouble();
}

// Footer sums are kept as integers in ten-thousandths, so that adding many amounts does not gather
// binary rounding errors: 12.34 becomes 123400. A currency value gives its raw integer, which must
// have the same scale.
int64_t scaledOf(const QVariant& v)
{
    if (Variant::isCurrency(v))
        return v.value<Currency>().raw();
    return std::llround(numberOf(v) * 10000.0);
}

// Characters of a number as the spreadsheet shows it, grouped with two decimals for an amount.
int shownNumberLength(double v, bool amount)
{
    const int digits = int(QString::number(std::llround(std::fabs(v))).size());
    // For -1234567.25 as an amount, 1 for the sign, 7 digits, 2 separators and 3 for the decimals
    // make 13, the length of "-1,234,567.25".
    return (v < 0 ? 1 : 0) + digits + (amount ? (digits - 1) / 3 + 3 : 0);
}

QString cellText(const QString& s)
{
    if (s.size() <= MaxCellText)
        return s;
    // A cut between the two halves of a surrogate pair would leave a broken character, so the high
    // half goes too.
    int n = MaxCellText;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// The compound file's stream seen as a seekable device.
class GsfDevice : public QIODevice
{
public:
    // Unbuffered, so that each write reaches the output at once and both positions stay equal;
    // WriteSuffix seeks back over data already written. The output is borrowed, and ExportToFile
    // releases it.
    explicit GsfDevice(GsfOutput* out) : m_out(out) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return gsf_output_size(m_out); }
    // Both positions move, the output's first, so that a refused seek leaves the device where it
    // was.
    bool seek(qint64 pos) override
    {
        if (!gsf_output_seek(m_out, pos, G_SEEK_SET))
            return false;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (!gsf_output_write(m_out, size_t(len), reinterpret_cast<const guint8*>(data)))
            return -1;
        return len;
    }

private:
    GsfOutput* m_out;
};

QString fileError(const QString& fileName, int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Нельзя создать файл %1: доступ запрещён.").arg(fileName);
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Файл %1 уже открыт другой программой. Закройте её.").arg(fileName);
    default:
        return QStringLiteral("Не удалось создать файл: %1 (код ошибки: %2)").arg(fileName).arg(code);
    }
}

} // namespace

TDBGridEhExportAsXLS8::TDBGridEhExportAsXLS8(const IGridExportSource& grid) : FDBGridEh(grid) {}

TDBGridEhExportAsXLS8::~TDBGridEhExportAsXLS8() = default;

// Days since 30 December 1899 with the time as a fraction, so noon adds 0.5. 1 January 1900 counts
// 2 and is lowered to 1; 28 February 1900 goes from 60 to 59, and 1 March 1900 stays 61, which
// leaves 60 for the day that never was.
double TDBGridEhExportAsXLS8::DateTimeSerial(const QDateTime& value)
{
    double serial = double(QDate(1899, 12, 30).daysTo(value.date()))
                    + value.time().msecsSinceStartOfDay() / 86400000.0;
    // The 1900 date system counts a 29 February 1900 that never was.
    if (serial >= 1 && serial < 61)
        serial -= 1;
    return serial;
}

bool TDBGridEhExportAsXLS8::TestExportSize(int Columns, int Rows, QString& error)
{
    if (Columns > MaxColumns) {
        error = QStringLiteral("Экспорт невозможен: слишком много столбцов в таблице: ") + QString::number(Columns);
        return false;
    }
    if (Rows > MaxRows) {
        error = QStringLiteral("Экспорт невозможен: слишком много строк в таблице: ") + QString::number(Rows);
        return false;
    }
    return true;
}

// Turns the selection into lists of column and record numbers, dropping those outside the grid.
// With no selection `any` is not set, and the exports then report success without writing.
// Bookmarks and listed columns keep the order of the selection, and listed columns are taken
// without asking whether they are visible.
TDBGridEhExportAsXLS8::Plan TDBGridEhExportAsXLS8::MakePlan(bool exportAll) const
{
    Plan plan;
    const TGridSelection sel = FDBGridEh.selection();
    const TGridSelectionKind kind = exportAll ? TGridSelectionKind::All : sel.kind;
    const int columnCount = FDBGridEh.columnCount();
    const int recordCount = FDBGridEh.recordCount();
    auto visibleBetween = [&](int from, int to) {
        for (int c = std::max(from, 0); c <= to && c < columnCount; ++c)
            if (FDBGridEh.column(c).visible)
                plan.columns << c;
    };
    auto recordsBetween = [&](int from, int to) {
        for (int r = std::max(from, 0); r <= to && r < recordCount; ++r)
            plan.records << r;
    };
    switch (kind) {
    case TGridSelectionKind::None:
        return plan;
    case TGridSelectionKind::All:
        visibleBetween(0, columnCount - 1);
        recordsBetween(0, recordCount - 1);
        break;
    case TGridSelectionKind::Bookmarks:
        visibleBetween(0, columnCount - 1);
        for (int r : sel.bookmarks)
            if (r >= 0 && r < recordCount)
                plan.records << r;
        break;
    case TGridSelectionKind::Rectangle:
        visibleBetween(sel.leftColumn, sel.rightColumn);
        recordsBetween(sel.topRecord, sel.bottomRecord);
        break;
    case TGridSelectionKind::Columns:
        for (int c : sel.columns)
            if (c >= 0 && c < columnCount)
                plan.columns << c;
        recordsBetween(0, recordCount - 1);
        break;
    }
    plan.any = true;
    plan.rows = int(plan.records.size()) + FDBGridEh.footerRowCount() + (FDBGridEh.showsTitles() ? 1 : 0);
    return plan;
}

namespace {
// Ends the grid's export state on each way out of a method, early returns included.
struct ExportScope {
    explicit ExportScope(const IGridExportSource& g) : grid(g) { grid.beginExport(); }
    ~ExportScope() { grid.endExport(); }
    const IGridExportSource& grid;
};
} // namespace

// Writes the bare workbook stream, without the compound file around it. The device must be open
// for writing and able to seek, because WriteSuffix goes back to fill in an offset.
bool TDBGridEhExportAsXLS8::ExportToStream(QIODevice& Stream, bool ExportAll, QString& error)
{
    ExportScope scope(FDBGridEh);
    const Plan plan = MakePlan(ExportAll);
    if (!plan.any)
        return true;
    if (!TestExportSize(int(plan.columns.size()), plan.rows, error))
        return false;
    return Export(Stream, plan, error);
}

// Saves to a temporary file and replaces the target only as the last step, so a failure leaves an
// existing target as it was. With nothing selected it returns true and touches no file.
bool TDBGridEhExportAsXLS8::ExportToFile(const QString& FileName, bool ExportAll, QString& error)
{
    ExportScope scope(FDBGridEh);
    const Plan plan = MakePlan(ExportAll);
    if (!plan.any)
        return true;
    if (!TestExportSize(int(plan.columns.size()), plan.rows, error))
        return false;

    const QByteArray target = QFile::encodeName(FileName);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = fileError(FileName, EISDIR);
        return false;
    }
    // rename() asks for rights on the folder only, so without this check a write-protected target
    // would be replaced.
    if (exists && ::access(target.constData(), W_OK) != 0) {
        error = fileError(FileName, errno);
        return false;
    }

    // Written beside the target and renamed over it once complete.
    QByteArray temp;
    int fd = -1;
    // O_EXCL refuses a name that exists, and only that error leads to another random name. The
    // file lies in the target's folder because rename() does not work across file systems.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, exists ? (st.st_mode & 07777) : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = fileError(FileName, errno);
        return false;
    }
    // The umask may have taken bits from the mode given to open(), so the old file's permissions
    // are set again.
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        error = fileError(FileName, errno);
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    }
    // For failures while `file` is still open: closes it, removes the temporary file and returns
    // false, so that a caller can return its result directly. The code is passed in because
    // clean-up can change errno.
    auto discard = [&](int code) {
        error = fileError(FileName, code);
        ::fclose(file);
        ::unlink(temp.constData());
        return false;
    };

    // TRUE keeps `file` open when the sink is closed, since it is still flushed, synced and closed
    // below.
    GsfOutput* sink = gsf_output_stdio_new_FILE(temp.constData(), file, TRUE);
    if (!sink)
        return discard(errno ? errno : EIO);
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    if (!ole)
        return discard(errno ? errno : EIO);
    GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
    if (!workbook) {
        // Saved at once, because the clean-up calls may change errno. The message from discard is
        // then replaced by a more exact one.
        const int code = errno;
        gsf_output_close(GSF_OUTPUT(ole));
        g_object_unref(ole);
        discard(code);
        error = QStringLiteral("Не удалось создать поток: %1").arg(code);
        return false;
    }

    bool ok;
    {
        GsfDevice device(workbook);
        ok = Export(device, plan, error);
    }
    // Cleared so that an old errno is not blamed for a failure; if it is still 0 afterwards, EIO
    // is reported.
    errno = 0;
    // The close stands before `ok` in the expression so that it runs after a failed export too.
    // The stream is closed before its container, which then completes the file.
    ok = gsf_output_close(workbook) && ok;
    g_object_unref(workbook);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    if (!ok)
        return discard(errno ? errno : EIO);
    // fsync before the rename keeps a system crash from leaving the target's name on a file whose
    // data never reached the disk.
    errno = 0;
    if (::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)
        return discard(errno ? errno : EIO);
    // fclose() gives up the stream even when it fails, so discard, which would close it again,
    // must not be used here.
    if (::fclose(file) != 0) {
        error = fileError(FileName, errno ? errno : EIO);
        ::unlink(temp.constData());
        return false;
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        error = fileError(FileName, errno);
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

// The strings stand before the sheet, so they are collected in a pass of their own, and the
// sheet's offset is known only once they are written. Offsets count from where the stream stood at
// the start. Footer totals grow while the records are written, so the footer cells must come after
// them.
bool TDBGridEhExportAsXLS8::Export(QIODevice& stream, const Plan& plan, QString& error)
{
    FStream = &stream;
    FStreamStart = stream.pos();
    FWriteFailed = false;
    FPlan = plan;
    FCol = 0;
    FRow = 0;
    Fsst.clear();
    FSSTIndex = 0;
    FooterValues.assign(size_t(FDBGridEh.footerRowCount()), std::vector<int64_t>(size_t(plan.columns.size()), 0));

    WritePrefix();
    CollectStrings();
    WriteSSTAndFinishWB();
    FStreamBOFOffset = FStream->pos() - FStreamStart;
    FSSTIndex = 0;
    StartWS();
    if (FDBGridEh.showsTitles())
        WriteTitle();
    for (int record : FPlan.records) {
        CalcFooterValues(record);
        WriteDataRow(record);
    }
    for (int f = 0; f < int(FooterValues.size()); ++f)
        for (int c = 0; c < int(FPlan.columns.size()); ++c)
            WriteFooterCell(f, c);
    WriteSuffix();

    const bool ok = !FWriteFailed;
    if (!ok)
        error = stream.errorString().isEmpty() ? QStringLiteral("Не удалось записать файл.") : stream.errorString();
    Fsst.clear();
    Fsst.squeeze();
    FooterValues.clear();
    FShownLength.clear();
    FStream = nullptr;
    return ok;
}

void TDBGridEhExportAsXLS8::WriteBytes(const QByteArray& bytes)
{
    // After one failed write the rest is dropped; Export looks at the flag once, at the end.
    if (FWriteFailed)
        return;
    if (FStream->write(bytes) != bytes.size())
        FWriteFailed = true;
}

// Splits long data: 10000 bytes become 8220 under `type` and 1780 in a CONTINUE record. The loop
// body runs at least once, so that a record without data, such as EOF, still gets its header.
void TDBGridEhExportAsXLS8::WriteRecord(uint16_t type, const QByteArray& data)
{
    int at = 0;
    do {
        const int len = std::min<int>(int(data.size()) - at, MaxRecordData);
        Bytes header;
        header.u16(at == 0 ? type : rtCONTINUE).u16(uint16_t(len));
        WriteBytes(header.data() + data.mid(at, len));
        at += len;
    } while (at < data.size());
}

void TDBGridEhExportAsXLS8::WritePrefix()
{
    auto bof = [](uint16_t kind) {
        return Bytes().u16(0x0600).u16(kind).u16(3515).u16(1996).u32(0).u32(0x0600).data();
    };
    WriteRecord(rtBOF, bof(0x0005));
    WriteRecord(rtWINDOW1, Bytes().u16(360).u16(30).u16(7454).u16(6240).u16(56).u16(0).u16(0).u16(1).u16(600).data());

    const QString fontName = QStringLiteral("Arial Cyr");
    for (int points : {10, 11, 12, 13}) {
        Bytes font;
        font.u16(uint16_t(points * 20)) // twentieths of a point
            .u16(0)                     // not italic, not struck out
            .u16(0)                     // colour
            .u16(400)                   // weight
            .u16(0)                     // escapement
            .u8(0)                      // underline
            .u8(2)                      // family: swiss
            .u8(204)                    // character set: Cyrillic
            .u8(0)                      // reserved
            .u8(uint8_t(fontName.size()))
            .u8(1)
            .utf16(fontName);
        WriteRecord(rtFONT, font.data());
    }
    for (const auto& [index, code] : {std::pair{fmtAmount, AmountFormat}, std::pair{fmtDate, DateFormat},
                                      std::pair{fmtDateTime, DateTimeFormat}}) {
        const QString text = QString::fromLatin1(code);
        WriteRecord(rtFORMAT, Bytes().u16(index).u16(uint16_t(text.size())).u8(1).utf16(text).data());
    }
    // Cells name an XF by its position among these records, so the order of XFBytes must agree
    // with xfPlain to xfShownDateTime. The strings hold their own headers, hence WriteBytes.
    for (const char* xf : XFBytes)
        WriteBytes(fromHex(xf));
    for (const char* style : StyleBytes)
        WriteBytes(fromHex(style));

    const QString sheetName = QStringLiteral("WorkSheet1");
    // Skips the record's type and length, two bytes each, to the sheet offset that is written as 0
    // here and filled in by WriteSuffix.
    FStreamBOFOffsetPosition = FStream->pos() + 4;
    WriteRecord(rtBOUNDSHEET,
                Bytes().u32(0).u8(0).u8(0).u8(uint8_t(sheetName.size())).u8(1).utf16(sheetName).data());
}

// Appends one string to Fsst, which holds whole records with their headers. Fsstsizeoffset is
// where the open record's size goes, and Fsstblockoffset counts its data bytes, starting at 8 for
// the two counters. Equal texts are not merged, since cells are matched to strings by order alone.
// A string is begun only with at least 5 bytes free: 3 for its header and 2 for a first character.
void TDBGridEhExportAsXLS8::AddString(const QString& text)
{
    if (Fsst.isEmpty()) {
        Fsst = Bytes().u16(rtSST).u16(0).u32(0).u32(0).data();
        Fsstsizeoffset = 2;
        Fsstblockoffset = 8;
    }
    auto startContinue = [this] {
        putU16(Fsst, Fsstsizeoffset, uint16_t(Fsstblockoffset));
        Fsstsizeoffset = int(Fsst.size()) + 2;
        Fsst.append(Bytes().u16(rtCONTINUE).u16(0).data());
        Fsstblockoffset = 0;
    };

    const QString s = cellText(text);
    // A string's header never straddles two records.
    if (MaxRecordData - Fsstblockoffset <= 4)
        startContinue();
    Fsst.append(Bytes().u16(uint16_t(s.size())).u8(1).data());
    Fsstblockoffset += 3;

    const QByteArray chars = Bytes().utf16(s).data();
    int Fltitleoffset = 0;
    while (Fltitleoffset < chars.size()) {
        // Rounded down to even, so that a 2-byte character is not split. As the first string, a
        // text of 5000 characters finds 8220 - 11 = 8209 bytes, so 8208 bytes or 4104 characters
        // go here and 896 characters into the next record.
        const int room = (MaxRecordData - Fsstblockoffset) & ~1;
        if (room == 0) {
            startContinue();
            // A record that goes on with characters repeats the flag byte for 2-byte text, and
            // that byte counts as data.
            Fsst.append(char(1));
            Fsstblockoffset = 1;
            continue;
        }
        const int n = std::min<int>(room, int(chars.size()) - Fltitleoffset);
        Fsst.append(chars.constData() + Fltitleoffset, n);
        Fltitleoffset += n;
        Fsstblockoffset += n;
    }
    ++FSSTIndex;
}

TDBGridEhExportAsXLS8::Content TDBGridEhExportAsXLS8::TitleContent(int column) const
{
    Content c;
    c.text = FDBGridEh.column(column).title;
    c.kind = c.text.isEmpty() ? Content::Blank : Content::Text;
    c.xf = xfPlain;
    c.shownLength = int(c.text.size());
    return c;
}

// Chooses how a cell is stored. It runs in both passes and must answer alike each time, or the
// string numbers would shift.
TDBGridEhExportAsXLS8::Content TDBGridEhExportAsXLS8::DataContent(int record, int column) const
{
    const TExportColumn col = FDBGridEh.column(column);
    const TExportCell cell = FDBGridEh.cell(record, column);
    const bool hasField = col.fieldType != TExportFieldType::None;
    Content c;
    c.xf = xfPlain;
    // A null in a field is left blank and not written as 0; a calculated cell is judged by its
    // display text, not by its value.
    if ((hasField && !cell.calculated && Variant::isNull(cell.value))
        || (cell.calculated && cell.displayText.isEmpty()))
        return c;
    c.shownLength = int(cell.displayText.size());
    if (col.specialBar) {
        c.kind = Content::Text;
        c.text = cell.displayText;
        return c;
    }
    if (isNumberField(col.fieldType)) {
        c.kind = Content::Number;
        c.number = numberOf(cell.value);
        if (col.fieldType == TExportFieldType::DateTime) {
            // Shown as the grid shows it: a date alone at midnight.
            const bool midnight = cell.value.metaType() == QMetaType::fromType<QDate>()
                || (cell.value.metaType() == QMetaType::fromType<QDateTime>()
                    && cell.value.toDateTime().time() == QTime(0, 0));
            c.xf = midnight ? xfDate : xfShownDateTime;
        } else if (isAmountField(col.fieldType)) {
            c.xf = xfAmount;
        }
        return c;
    }
    if (col.fieldType == TExportFieldType::Boolean) {
        c.kind = Content::Number;
        c.number = cell.value.toBool() ? 1 : 0;
        return c;
    }
    if (cell.displayText.isEmpty())
        return c;
    c.kind = Content::Text;
    c.text = (cell.calculated || !hasField) ? cell.displayText : cell.text;
    c.shownLength = std::max(c.shownLength, int(c.text.size()));
    return c;
}

// `exportedColumn` is a position in the plan, from which the grid's own column number is looked
// up. During CollectStrings the totals are still 0, which does not disturb the string order: a
// total is a number in both passes.
TDBGridEhExportAsXLS8::Content TDBGridEhExportAsXLS8::FooterContent(int footerRow, int exportedColumn) const
{
    const int column = FPlan.columns.at(exportedColumn);
    const TExportFooter footer = FDBGridEh.footer(footerRow, column);
    Content c;
    c.xf = xfPlain;
    if (footer.kind == TExportFooterKind::Sum || footer.kind == TExportFooterKind::Count) {
        c.kind = Content::Number;
        // Totals are in ten-thousandths: three counted records give 30000, written as 3.
        if (!FooterValues.empty())
            c.number = double(FooterValues[size_t(footerRow)][size_t(exportedColumn)]) / 10000.0;
        const TExportFieldType type = FDBGridEh.column(column).fieldType;
        if (type == TExportFieldType::DateTime)
            c.xf = xfDateTime;
        else if (footer.kind == TExportFooterKind::Sum && isAmountField(type))
            c.xf = xfAmount;
        c.shownLength = shownNumberLength(c.number, c.xf == xfAmount);
        return c;
    }
    if (!footer.text.isEmpty()) {
        c.kind = Content::Text;
        c.text = footer.text;
        c.shownLength = int(c.text.size());
    }
    return c;
}

// Title, records, footers: the same order as in Export, or text cells would show each other's
// strings.
void TDBGridEhExportAsXLS8::CollectStrings()
{
    FShownLength.assign(size_t(FPlan.columns.size()), 0);
    auto add = [this](const Content& c, int exportedColumn) {
        int& longest = FShownLength[size_t(exportedColumn)];
        longest = std::max(longest, c.shownLength);
        if (c.kind == Content::Text)
            AddString(c.text);
    };
    if (FDBGridEh.showsTitles())
        for (int i = 0; i < FPlan.columns.size(); ++i)
            add(TitleContent(FPlan.columns.at(i)), i);
    for (int record : FPlan.records)
        for (int i = 0; i < FPlan.columns.size(); ++i)
            add(DataContent(record, FPlan.columns.at(i)), i);
    for (int f = 0; f < int(FooterValues.size()); ++f)
        for (int c = 0; c < int(FPlan.columns.size()); ++c)
            add(FooterContent(f, c), c);
}

void TDBGridEhExportAsXLS8::WriteSSTAndFinishWB()
{
    // The last record's size is still open, as startContinue fills in only the one it leaves. Both
    // counters get the same number because no string is shared. Fsst has its headers already, so
    // it goes out through WriteBytes.
    if (FSSTIndex > 0) {
        putU16(Fsst, Fsstsizeoffset, uint16_t(Fsstblockoffset));
        putU32(Fsst, 4, FSSTIndex);
        putU32(Fsst, 8, FSSTIndex);
        WriteBytes(Fsst);
        WriteRecord(rtEXTSST, Bytes().u16(8).data());
    }
    WriteRecord(rtEOF, {});
}

void TDBGridEhExportAsXLS8::StartWS()
{
    WriteRecord(rtBOF, Bytes().u16(0x0600).u16(0x0010).u16(3515).u16(1996).u32(0).u32(0x0600).data());
    // Each column as wide as on the screen, and wide enough for what it shows, so that neither the
    // spreadsheet nor a print of it cuts a value.
    for (int i = 0; i < FPlan.columns.size(); ++i) {
        const TExportColumn col = FDBGridEh.column(FPlan.columns.at(i));
        // A column of 70 pixels makes 10 characters; with a longest value of 19 it becomes 21,
        // stored as 5376.
        int characters = std::max(col.width / PixelsPerCharacter, FShownLength.at(size_t(i)) + 2);
        if (col.fieldType == TExportFieldType::DateTime)
            characters = std::max(characters, MinDateTimeCharacters);
        characters = std::min(characters, MaxColumnCharacters);
        WriteRecord(rtCOLINFO, Bytes()
                                   .u16(uint16_t(i))
                                   .u16(uint16_t(i))
                                   .u16(uint16_t(characters * 256))
                                   .u16(xfPlain)
                                   .u16(0)
                                   .u16(0)
                                   .data());
    }
    WriteRecord(rtDIMENSIONS,
                Bytes().u32(0).u32(uint32_t(FPlan.rows)).u16(0).u16(uint16_t(FPlan.columns.size())).u16(0).data());
    WriteRecord(rtWINDOW2, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0).data());
}

// Cells run left to right and row by row, so blank cells must be written too, or the ones after
// them would move up.
void TDBGridEhExportAsXLS8::NextCell()
{
    if (++FCol >= FPlan.columns.size()) {
        FCol = 0;
        ++FRow;
    }
}

void TDBGridEhExportAsXLS8::WriteContent(const Content& c)
{
    switch (c.kind) {
    case Content::Blank:
        WriteRecord(rtBLANK, Bytes().u16(FRow).u16(FCol).u16(c.xf).data());
        break;
    case Content::Number:
        WriteRecord(rtNUMBER, Bytes().u16(FRow).u16(FCol).u16(c.xf).f64(c.number).data());
        break;
    case Content::Text:
        WriteRecord(rtLABELSST, Bytes().u16(FRow).u16(FCol).u16(c.xf).u32(FSSTIndex++).data());
        break;
    }
    NextCell();
}

void TDBGridEhExportAsXLS8::WriteTitle()
{
    for (int column : FPlan.columns)
        WriteContent(TitleContent(column));
}

void TDBGridEhExportAsXLS8::WriteDataRow(int record)
{
    for (int column : FPlan.columns)
        WriteDataCell(record, column);
}

void TDBGridEhExportAsXLS8::WriteDataCell(int record, int column)
{
    WriteContent(DataContent(record, column));
}

void TDBGridEhExportAsXLS8::WriteFooterCell(int footerRow, int exportedColumn)
{
    WriteContent(FooterContent(footerRow, exportedColumn));
}

// Adds one record to the totals, and so must run once per record before the footers are written. A
// footer may total a field other than its column's by naming it. Count adds 10000, a whole 1, even
// for a null value; a sum skips nulls.
void TDBGridEhExportAsXLS8::CalcFooterValues(int record)
{
    for (int f = 0; f < int(FooterValues.size()); ++f) {
        for (int i = 0; i < FPlan.columns.size(); ++i) {
            const int column = FPlan.columns.at(i);
            const TExportFooter footer = FDBGridEh.footer(f, column);
            if (footer.kind != TExportFooterKind::Sum && footer.kind != TExportFooterKind::Count)
                continue;
            const QString field = footer.fieldName.isEmpty() ? FDBGridEh.column(column).fieldName : footer.fieldName;
            QVariant value;
            if (field.isEmpty() || !FDBGridEh.fieldValue(record, field, value))
                continue;
            int64_t& total = FooterValues[size_t(f)][size_t(i)];
            if (footer.kind == TExportFooterKind::Count)
                total += 10000;
            else if (!Variant::isNull(value) && value.isValid())
                total += scaledOf(value);
        }
    }
}

// Fills in the sheet offset that WritePrefix left as 0, then returns to the end so that the device
// stands after the last byte. After a failed write nothing is patched.
void TDBGridEhExportAsXLS8::WriteSuffix()
{
    WriteRecord(rtEOF, {});
    const qint64 end = FStream->pos();
    if (FWriteFailed || !FStream->seek(FStreamBOFOffsetPosition)) {
        FWriteFailed = true;
        return;
    }
    WriteBytes(Bytes().u32(uint32_t(FStreamBOFOffset)).data());
    if (!FStream->seek(end))
        FWriteFailed = true;
}

// The case of an existing suffix does not matter: "report.XLS" stays, while "report.old" becomes
// "report.old.xls".
QString WithXlsSuffix(const QString& FileName)
{
    if (FileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return FileName;
    return FileName + QStringLiteral(".xls");
}

// `written` is set before the export, so it gets the path even when the export fails or there is
// nothing to write.
bool SaveGridAsXls(const IGridExportSource& grid, const QString& ChosenName, bool ExportAll, QString& error,
                   QString* written)
{
    const QString path = WithXlsSuffix(ChosenName);
    if (written)
        *written = path;
    return TDBGridEhExportAsXLS8(grid).ExportToFile(path, ExportAll, error);
}
