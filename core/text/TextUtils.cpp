/*
 * Low-level helpers for numbers, dates, letter case, cutting text, streams and folders. The number
 * readers share one decimal separator and strip blanks and control characters before they parse.
 * Failure is reported in different ways, so check each function before relying on it: StrToBigInt
 * answers 0, StrToFloating answers 0 or throws, GetSpecialPath throws, and the folder functions
 * return false with an error text.
 */
#include "core/text/TextUtils.h"

#include "core/ThreadLog.h"
#include "core/local/PrivateFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Program-wide decimal separator ------------------------------------------------

namespace {
// Atomic, so one thread may read the separator while another stores it.
std::atomic<char16_t> gDecimalSeparator{u','};

// Narrower than QChar::isDigit, which also takes digits of other scripts; the parsers subtract '0'
// and would get wrong values from those.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

// Cuts blanks and control characters, codes 0 to 32, from both ends only. A non-breaking space,
// code 160, stays.
QString TrimControls(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

void InitGSxBigInt() { gDecimalSeparator.store(u','); }

QChar DecimalSeparator() { return QChar(gDecimalSeparator.load()); }

// ---- Numbers -----------------------------------------------------------------------

QString IntegerToStr(int32_t value) { return QString::number(value); }

QString BigIntToStr(int64_t value) { return QString::number(qlonglong(value)); }

// Answers 0 for an empty text, a stray character and an overflow alike, so a caller that must tell
// these from a real zero has to check the text first.
int64_t StrToBigInt(const QString& text)
{
    const QString s = TrimControls(DeleteSpaceInNumber(text));
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    if (i == s.size())
        return 0;
    // Accumulate as a negative number so that the smallest 64-bit value reads too.
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (!isAsciiDigit(s.at(i)))
            return 0;
        const int d = s.at(i).unicode() - u'0';
        // Tests before multiplying, because signed overflow is undefined. The division rounds
        // toward zero: with value at -922337203685477580, the digit 8 gives a limit of
        // -922337203685477580 and passes, reaching the smallest value, while 9 gives
        // -922337203685477579 and is refused.
        if (value < (INT64_MIN + d) / 10)
            return 0;
        value = value * 10 - d;
    }
    if (!negative) {
        // The smallest value has no positive counterpart, so 9223372036854775808 without a minus
        // counts as overflow.
        if (value == INT64_MIN)
            return 0;
        value = -value;
    }
    return value;
}

// Keeps the low 32 bits and does not clamp: "4294967297" gives 1.
int32_t StrToInteger(const QString& text) { return int32_t(uint32_t(uint64_t(StrToBigInt(text)))); }

// Takes a dot or a comma as the decimal mark. An empty text, a foreign character or a second
// separator gives 0, while allowed characters in a wrong order, such as "1-2" or a lone "-", throw
// std::invalid_argument. Callers need to be ready for both.
double StrToFloating(const QString& text)
{
    QString s = TrimControls(DeleteSpaceInNumber(text));
    const QChar sep = DecimalSeparator();
    if (sep == u',') {
        // Only the first dot is turned into a comma; a second one stays and makes IsFloating
        // refuse the text.
        const qsizetype dot = s.indexOf(u'.');
        if (dot >= 0)
            s[dot] = u',';
    }
    // This also stops an empty text, which the look at the first character below relies on.
    if (!IsFloating(s))
        return 0;
    // A sign, digits, at most one separator, at least one digit.
    qsizetype i = 0;
    if (s.at(0) == u'+' || s.at(0) == u'-')
        ++i;
    // Rebuilds the number in C form: "-1 234,5" arrives here as "-1234,5" and becomes "-1234.5".
    QString plain = s.left(i);
    bool digits = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isAsciiDigit(c)) {
            digits = true;
            plain += c;
        } else if (c == sep) {
            plain += u'.';
        } else {
            break;
        }
    }
    if (!digits || i != s.size())
        throw std::invalid_argument(
            QStringLiteral("'%1' не является числом").arg(text).toStdString());
    return plain.toDouble(); // QString::toDouble reads the C form whatever the locale
}

// Checks the characters, not their order: "+" and "1-2" pass.
bool IsInteger(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isAsciiDigit(c) && c != u'+' && c != u'-')
            return false;
    return true;
}

// Like IsInteger, a check of characters only, with at most one dot or comma; "-" passes, which is
// why StrToFloating checks the order itself.
bool IsFloating(const QString& text)
{
    if (text.isEmpty())
        return false;
    int separators = 0;
    for (QChar c : text) {
        if (c == u'.' || c == u',')
            ++separators;
        else if (!isAsciiDigit(c) && c != u'+' && c != u'-')
            return false;
    }
    return separators <= 1;
}

// Removes the ordinary blank only; a non-breaking space between groups stays.
QString DeleteSpaceInNumber(const QString& text)
{
    QString s = text;
    s.remove(u' ');
    return s;
}

// Signs and separators go as well: "-12,50" gives "1250".
QString DeleteSymbolInNumber(const QString& text)
{
    QString s;
    for (QChar c : text)
        if (isAsciiDigit(c))
            s += c;
    return s;
}

// Pads with zeros on the left: width 5 and value 42 give "00042". A longer number is not cut.
QString StrNull(int width, int64_t value)
{
    return QStringLiteral("%1").arg(qlonglong(value), width, 10, QLatin1Char('0'));
}

QString BooleanToStr(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// ---- Dates -------------------------------------------------------------------------

bool TrySQLFormatToDateTime(const QString& text, QDateTime& value)
{
    // Month, day and time parts may have one digit, so "2024-6-5 9:05" is read. The output is set
    // only on success, and a date without a time means midnight.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?: +(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const auto m = re.match(TrimControls(text));
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0);
    if (m.hasCaptured(4))
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0);
    if (!date.isValid() || !time.isValid())
        return false;
    value = QDateTime(date, time);
    return true;
}

// ---- Text --------------------------------------------------------------------------

QChar UpRCase(QChar c)
{
    // In both alphabets the capital lies 32 codes below its small letter. The letter "ё" lies
    // outside the range "а" to "я" and is returned unchanged.
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'а' && u <= u'я'))
        return QChar(char16_t(u - 32));
    return c;
}

QString UpCaseStr(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        c = UpRCase(c);
    return s;
}

QString UpperCaseLatin(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return s;
}

// Ignores case for Latin letters only: "yes" equals "YES", but "да" and "Да" differ.
bool SameText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// Takes the piece before the first separator and removes both from text: "a;b;c" gives "a" and
// leaves "b;c". Without a separator the answer is empty and text is unchanged.
QString SliceStr(const QString& separator, QString& text)
{
    if (separator.isEmpty())
        return QString();
    const qsizetype pos = text.indexOf(separator);
    if (pos < 0)
        return QString();
    const QString piece = text.left(pos);
    text.remove(0, pos + separator.size());
    return piece;
}

QString SliceStrEx(const QString& separator, QString& text)
{
    QString piece = SliceStr(separator, text);
    // With no separator left, the remainder is handed out as the last piece and text is emptied,
    // so a caller can loop until text is empty.
    if (piece.isEmpty() && !text.isEmpty()) {
        piece = text;
        text.clear();
    }
    return piece;
}

// ---- Streams and files ---------------------------------------------------------------

QByteArray StringFromStream(QIODevice& stream)
{
    if (!stream.isReadable())
        return QByteArray();
    // Reads from the start wherever the stream stands, then puts the position back so the caller's
    // own reading is not disturbed.
    const qint64 pos = stream.pos();
    stream.seek(0);
    const QByteArray data = stream.readAll();
    stream.seek(pos);
    return data;
}

// Replaces the content and leaves the position at the start, ready for reading. Sequential devices
// are refused because they cannot seek.
bool StringToStream(const QByteArray& text, QIODevice& stream)
{
    if (!stream.isWritable() || stream.isSequential())
        return false;
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        // Assigned through the reference because QBuffer::setData does nothing on an open buffer.
        buffer->buffer() = text;
        return buffer->seek(0);
    }
    if (!stream.seek(0))
        return false;
    // Emptied before writing; otherwise a shorter new text would leave the tail of the old one
    // behind it.
    if (auto* file = qobject_cast<QFileDevice*>(&stream); file && !file->resize(0))
        return false;
    if (stream.write(text) != text.size())
        return false;
    return stream.seek(0);
}

// An unreadable file and an empty one both give an empty array.
QByteArray StringFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool StringToFile(const QByteArray& text, const QString& fileName)
{
    // The reason is dropped here; the caller learns only whether the write succeeded.
    QString reason;
    return WriteDataFile(fileName, text, reason);
}

// ---- Folders and files ---------------------------------------------------------------

namespace {

// The Linux homes of the profile folders the program asks for. The program-files folder
// (38) is taken as the folder of the program itself: programs are installed each in their
// own folder here, and that is the one the program can read its installed files from.
QString specialPath(int folderId, int& error)
{
    QString path;
    switch (folderId) {
    case 26: path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); break;
    case 38: path = QCoreApplication::applicationDirPath(); break;
    case 40: path = QStandardPaths::writableLocation(QStandardPaths::HomeLocation); break;
    case 0: path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    default: error = EINVAL; return QString();
    }
    if (path.isEmpty()) {
        error = ENOENT;
        return QString();
    }
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        // Keeps the code from being 0 on failure when errno was not set.
        error = errno ? errno : EACCES;
        return QString();
    }
    return QDir::cleanPath(path);
}

} // namespace

// For callers that cannot go on without the folder: an unknown id or a folder that cannot be made
// throws, with the error code in the message.
QString GetSpecialPath(int folderId)
{
    int error = 0;
    const QString path = specialPath(folderId, error);
    if (path.isEmpty())
        throw std::runtime_error(
            ("GetSpecialpath error code:" + QString::number(error)).toStdString());
    return path;
}

// Falls back where GetSpecialPath throws: first to the data folder, id 26, then to that folder's
// bare path, which may not exist on disk.
QString GetSpecialPathOrAppData(int folderId)
{
    int error = 0;
    QString path = specialPath(folderId, error);
    if (path.isEmpty() && folderId != 26)
        path = specialPath(26, error);
    if (path.isEmpty())
        path = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return path;
}

bool CheckAndFixDirectory(const QString& folder, QString& error)
{
    error.clear();
    if (QFileInfo(folder).isDir())
        return true;
    // Makes one level only, so a missing parent folder is an error. The mode is narrowed by the
    // process's umask.
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return true;
    const int code = errno;
    // Another process may have made the folder since the first check; that counts as success, but
    // a plain file of that name does not.
    if (code == EEXIST && QFileInfo(folder).isDir())
        return true;
    error = QStringLiteral("Cant create dir:") + folder + QStringLiteral(". Error code:")
            + QString::number(code);
    return false;
}

QString ExtractDirectory(const QString& path, bool withoutTrailingDelimiter)
{
    if (path.isEmpty())
        return QString();
    QString dir = path;
    // An existing folder is kept whole; anything else is cut after its last slash, so
    // "/data/a.txt" gives "/data/" when that is no folder. The answer thus depends on the disk as
    // well as the text.
    if (!QFileInfo(path).isDir()) {
        const qsizetype slash = path.lastIndexOf(u'/');
        dir = slash < 0 ? QString() : path.left(slash + 1);
    }
    // A bare file name has no folder part: never turn it into the root folder.
    if (dir.isEmpty())
        return QString();
    if (withoutTrailingDelimiter) {
        // The length check keeps the root "/" from becoming empty.
        if (dir.size() > 1 && dir.endsWith(u'/'))
            dir.chop(1);
    } else if (!dir.endsWith(u'/')) {
        dir += u'/';
    }
    return dir;
}

QString GetTempDir()
{
    QString dir = QDir::tempPath();
    // The ending slash lets a file name be appended directly.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

int64_t GetFileSize(const QString& fileName)
{
    const QFileInfo info(fileName);
    // -1 sets a missing file or a folder apart from an empty file, whose size is 0.
    if (!info.exists() || info.isDir())
        return -1;
    return info.size();
}

bool GetFilesAndDirectories(const QString& folder, const QString& mask, QStringList& dirs,
                            QStringList& files, QString& error)
{
    dirs.clear();
    files.clear();
    error.clear();
    // "*.*" stands for every name, as in DOS masks; taken literally it would miss names without a
    // dot.
    const QString pattern = (mask.isEmpty() || mask == QLatin1String("*.*")) ? QStringLiteral("*") : mask;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
        pattern));

    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* d = ::opendir(native.constData());
    if (!d) {
        error = folder + QStringLiteral(": ") + qt_error_string(errno);
        return false;
    }
    while (const dirent* e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!re.match(name).hasMatch())
            continue;
        struct stat st;
        // Joined from the raw bytes, so stat gets the name just as the disk holds it, whatever
        // decoding made of it.
        const QByteArray full = native + '/' + e->d_name;
        // stat follows links, so a link to a folder is listed as a folder; an entry that cannot be
        // examined goes among the files.
        const bool isDir = ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        (isDir ? dirs : files).append(name);
    }
    ::closedir(d);
    return true;
}

bool GetFilesList(const QString& folder, const QString& mask, QStringList& files, QString& error)
{
    QStringList dirs;
    return GetFilesAndDirectories(folder, mask, dirs, files, error);
}

// Subfolders are left alone. A file that cannot be deleted is logged, if there is a log, and the
// rest still go; false means only that the folder could not be listed.
bool ClearFilesInDir(const QString& folder, TThreadLog* log, QString& error)
{
    QStringList files;
    if (!GetFilesList(folder, QStringLiteral("*.*"), files, error))
        return false;
    const QDir dir(folder);
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        if (::unlink(QFile::encodeName(path).constData()) != 0 && log)
            log->WriteWarning(path + QStringLiteral(" не удален, код ошибки: ") + QString::number(errno));
    }
    return true;
}
