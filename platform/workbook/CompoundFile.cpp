/*
 * Puts a workbook stream into an OLE compound file and takes it out again. Both writers hand a
 * sink to fillCompound, which lends the caller's filler a device over the stream; one sink is a
 * temporary file later renamed over the target, the other is memory. Both readers end in
 * ReadWorkbookStream, which works on bytes held in memory. File errors travel as errno values, and
 * fileError words them for the user. GLib objects are counted by hand, so an early return has to
 * drop the references taken before it.
 */
#include "platform/workbook/CompoundFile.h"

#include "platform/ErrorTexts.h"

#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf.h>
#pragma pop_macro("signals")

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The compound file's stream seen as a seekable device.
class GsfDevice : public QIODevice
{
public:
    // Unbuffered, so a write reaches libgsf at once, at the position the last seek set.
    explicit GsfDevice(GsfOutput* out) : m_out(out) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return gsf_output_size(m_out); }
    bool seek(qint64 pos) override
    {
        // The libgsf position moves first and Qt's own only if that worked, so the two stay equal.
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

// Fills the stream "Workbook" of a compound file written to `sink` (taken over).
bool fillCompound(GsfOutput* sink, const TStreamFiller& fill, QString& error, int& code)
{
    code = 0;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    // The compound file holds its own reference to the sink, so the caller's is dropped here on
    // success and failure alike.
    g_object_unref(sink);
    if (!ole) {
        code = errno ? errno : EIO;
        return false;
    }
    GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
    if (!workbook) {
        code = errno ? errno : EIO;
        gsf_output_close(GSF_OUTPUT(ole));
        g_object_unref(ole);
        error = QStringLiteral("Не удалось создать поток: %1").arg(code);
        // Zero tells WriteCompoundFile's discard to keep the message set just above.
        code = 0;
        return false;
    }
    bool ok;
    {
        GsfDevice device(workbook);
        ok = fill(device, error);
    }
    // Cleared so that a value left over from the filler is not taken for the cause of a failed
    // close.
    errno = 0;
    // The child is closed before its container. Each close stands to the left of "&&", so it runs
    // even when the filler has failed.
    ok = gsf_output_close(workbook) && ok;
    g_object_unref(workbook);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    if (!ok)
        code = errno ? errno : EIO;
    return ok;
}

} // namespace

bool WriteCompoundFile(const QString& FileName, const TStreamFiller& fill, QString& error)
{
    const QByteArray target = QFile::encodeName(FileName);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = fileError(FileName, EISDIR);
        return false;
    }
    // A rename needs rights on the directory, not on the file, so without this check a read-only
    // file would be replaced.
    if (exists && ::access(target.constData(), W_OK) != 0) {
        error = fileError(FileName, errno);
        return false;
    }

    // Written beside the target and renamed over it once complete.
    QByteArray temp;
    int fd = -1;
    // O_EXCL refuses a name that exists, and another random suffix is then tried, up to 100 times;
    // any other error ends the search at once.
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
    // The umask cuts the mode given to open: 0664 under umask 022 comes out as 0644, and this puts
    // 0664 back.
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        error = fileError(FileName, errno);
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    }
    // For failures while "file" is still open; its fclose closes the descriptor too. Code 0 leaves
    // the message in "error" as it is.
    auto discard = [&](int code) {
        if (code)
            error = fileError(FileName, code);
        ::fclose(file);
        ::unlink(temp.constData());
        return false;
    };

    // TRUE keeps "file" open when the sink is closed: it is still to be flushed, synced and closed
    // below.
    GsfOutput* sink = gsf_output_stdio_new_FILE(temp.constData(), file, TRUE);
    if (!sink)
        return discard(errno ? errno : EIO);
    int code = 0;
    QString fillError;
    if (!fillCompound(sink, fill, fillError, code)) {
        error = fillError;
        return discard(code);  // a failed file write is told as such, whatever the filler said
    }
    // The bytes are pushed to disk before the rename, so that a crash soon after it does not leave
    // the target's name on unfinished data.
    errno = 0;
    if (::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)
        return discard(errno ? errno : EIO);
    // Even a failed fclose ends the FILE, so discard, which would close it again, cannot be used
    // from here on.
    if (::fclose(file) != 0) {
        error = fileError(FileName, errno ? errno : EIO);
        ::unlink(temp.constData());
        return false;
    }
    // Both names lie in one directory, so the rename replaces the target in a single step.
    if (::rename(temp.constData(), target.constData()) != 0) {
        error = fileError(FileName, errno);
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool WriteCompoundBytes(const TStreamFiller& fill, QByteArray& file, QString& error)
{
    GsfOutput* sink = gsf_output_memory_new();
    g_object_ref(sink);  // kept past the compound file's close to read the bytes
    int code = 0;
    const bool ok = fillCompound(sink, fill, error, code);
    if (ok) {
        // The bytes belong to the sink, so they are copied before its reference is dropped.
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        file = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(gsf_output_size(sink)));
    } else if (error.isEmpty()) {
        error = QStringLiteral("Не удалось записать книгу (код ошибки: %1)").arg(code);
    }
    g_object_unref(sink);
    return ok;
}

bool ReadWorkbookStream(const QByteArray& file, QByteArray& stream, QString& error)
{
    stream.clear();
    if (file.isEmpty()) {
        error = QStringLiteral("Файл книги пуст.");
        return false;
    }
    // FALSE leaves the bytes with "file": the input reads them in place, and the objects over them
    // are released before this function returns.
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()), file.size(), FALSE);
    if (!input) {
        error = QStringLiteral("Не удалось прочитать книгу.");
        return false;
    }
    GError* gerr = nullptr;
    GsfInfile* ole = gsf_infile_msole_new(input, &gerr);
    g_object_unref(input);
    if (!ole) {
        if (gerr)
            g_error_free(gerr);
        error = QStringLiteral("Файл не является книгой Excel 97-2003 (.xls).");
        return false;
    }
    GsfInput* child = gsf_infile_child_by_name(ole, "Workbook");
    if (!child) {
        // Looked up only to choose the message; a file with the stream "Book" is refused as well.
        GsfInput* older = gsf_infile_child_by_name(ole, "Book");
        error = older ? QStringLiteral("Книга сохранена в формате старее Excel 97 и не читается.")
                      : QStringLiteral("В файле нет книги Excel 97-2003: нет потока Workbook.");
        if (older)
            g_object_unref(older);
        g_object_unref(ole);
        return false;
    }
    // Every byte of a stream lies in the file: a larger size is a broken directory, not room to allocate.
    const gsf_off_t size = gsf_input_size(child);
    bool ok = size >= 0 && size <= gsf_off_t(file.size());
    if (ok) {
        stream.resize(qsizetype(size));
        // An empty stream is accepted without a read; otherwise a null result means the bytes
        // could not be had.
        ok = size == 0 || gsf_input_read(child, size_t(size), reinterpret_cast<guint8*>(stream.data())) != nullptr;
    }
    g_object_unref(child);
    g_object_unref(ole);
    if (!ok) {
        stream.clear();
        error = QStringLiteral("Поток книги повреждён.");
    }
    return ok;
}

// "stream" keeps its old content when the file is missing or cannot be opened; past that point
// ReadWorkbookStream clears it first.
bool ReadWorkbookStreamFromFile(const QString& fileName, QByteArray& stream, QString& error)
{
    QFile f(fileName);
    if (!f.exists()) {
        error = QStringLiteral("Файл %1 не найден!").arg(fileName);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, FileErrorText(f));
        return false;
    }
    return ReadWorkbookStream(f.readAll(), stream, error);
}
