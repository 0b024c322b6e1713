/*
 * Packs files into a ZIP archive held in memory and reads such archives back under limits on the
 * number of entries, the size of one and the size of all together. Pack checks the names, loads
 * the files and lets libzip build the bytes without an archive file on disk. IsArhiveCorrect,
 * EntryNames and Extract all pass through CheckEntries, so folders, repeated names and declared
 * sizes are treated alike. Extract also counts the bytes it really unpacks. Failure is false with
 * the reason in `error`.
 */
#include "settlement/registry/RegArchive.h"

#include "core/local/PrivateFiles.h"
#include "platform/ErrorTexts.h"
#include "settlement/registry/SizeLimitText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <zip.h>

#include <memory>

namespace regarchive {

namespace {

// Ends an archive opened for reading: zip_discard frees it with its source and writes nothing.
// Pack handles its archive by hand instead, because it has to end in zip_close to be written.
struct TZipCloser
{
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

// libzip tells only in English: the common faults by name, the system's part through the program's own texts.
QString ZipErrorText(zip_error_t* error)
{
    QString what;
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_OK: return QStringLiteral("нет ошибки");
    case ZIP_ER_NOENT: what = QStringLiteral("файл не найден"); break;
    case ZIP_ER_EXISTS: what = QStringLiteral("файл уже существует"); break;
    case ZIP_ER_OPEN: what = QStringLiteral("файл не открывается"); break;
    case ZIP_ER_TMPOPEN: what = QStringLiteral("временный файл не создаётся"); break;
    case ZIP_ER_WRITE: what = QStringLiteral("ошибка записи"); break;
    case ZIP_ER_READ: what = QStringLiteral("ошибка чтения"); break;
    case ZIP_ER_SEEK: what = QStringLiteral("ошибка позиционирования в файле"); break;
    case ZIP_ER_CLOSE: what = QStringLiteral("архив не закрывается"); break;
    case ZIP_ER_RENAME: what = QStringLiteral("временный файл не переименовывается"); break;
    case ZIP_ER_REMOVE: what = QStringLiteral("файл не удаляется"); break;
    case ZIP_ER_NOZIP: what = QStringLiteral("файл не является архивом ZIP"); break;
    case ZIP_ER_INCONS: what = QStringLiteral("архив поврежден"); break;
    case ZIP_ER_CRC: what = QStringLiteral("контрольная сумма не совпадает: архив поврежден"); break;
    case ZIP_ER_ZLIB: what = QStringLiteral("данные архива не распаковываются"); break;
    case ZIP_ER_COMPNOTSUPP: what = QStringLiteral("метод сжатия не поддерживается"); break;
    case ZIP_ER_MEMORY: what = QStringLiteral("не хватает памяти"); break;
    default: what = QStringLiteral("ошибка архива (код %1)").arg(zip_error_code_zip(error)); break;
    }
    // Only some libzip errors carry a system code; for those its text follows the fault, as in
    // "ошибка записи: " and the system's reason.
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        what += QStringLiteral(": ") + SystemErrorText(zip_error_code_system(error));
    return what;
}

// Opens the archive bytes for reading; the source belongs to the archive once opened.
TZipPtr OpenBuffer(const QByteArray& bytes, QString& error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer. It is not copied either, so `bytes` must outlive
    // the returned archive.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &ze);
    if (!src) {
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive whose records
    // disagree fails to open here.
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!z) {
        error = ZipErrorText(&ze);
        // A failed open does not take over the source, so it is still ours to free.
        zip_source_free(src);
    }
    zip_error_fini(&ze);
    return TZipPtr(z);
}

// Unlike OpenBuffer, gives the path along with the reason, and leaves `error` untouched on
// success.
TZipPtr OpenFile(const QString& path, QString& error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t ze;
        // For a system fault libzip takes the system code from errno at this call, so nothing that
        // may change errno should come between it and zip_open.
        zip_error_init_with_code(&ze, code);
        error = ZipErrorText(&ze) + QStringLiteral(" (") + path + u')';
        zip_error_fini(&ze);
    }
    return TZipPtr(z);
}

QString EntryTooLarge(const QString& name, const TArchiveLimits& limits)
{
    return QStringLiteral("Файл ") + name + QStringLiteral(" в контейнере реестров больше допустимого размера (")
           + SizeLimitText(limits.EntryBytes) + u')';
}

QString TotalTooLarge(const TArchiveLimits& limits)
{
    return QStringLiteral("Файлы контейнера реестров вместе больше допустимого размера (")
           + SizeLimitText(limits.TotalBytes) + u')';
}

QString EntryName(zip_t* z, zip_uint64_t index)
{
    // With this flag libzip returns the name as UTF-8 whatever encoding it was stored in, which is
    // what fromUtf8 expects. An unreadable name becomes an empty one, and the callers skip it as
    // they skip a folder.
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_GUESS);
    return raw ? EntryBaseName(QString::fromUtf8(raw)) : QString();
}

// The base names of the file entries, each once, with the sizes they declare within the limits.
bool CheckEntries(zip_t* z, const TArchiveLimits& limits, QStringList& names, QString& error)
{
    names.clear();
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) {
        error = QStringLiteral("Wrong archive content");
        return false;
    }
    // Folder entries count here too. The check stands before the reserve below, so a huge count
    // cannot ask for a huge set.
    if (count > limits.Entries) {
        error = QStringLiteral("В контейнере реестров ") + QString::number(count)
                + QStringLiteral(" файлов, допустимо не более ") + QString::number(limits.Entries);
        return false;
    }
    QSet<QString> seen;
    seen.reserve(qsizetype(count));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = EntryName(z, zip_uint64_t(i));
        if (name.isEmpty())
            continue;
        // Names are compared without their folders: "a/x.txt" and "b/x.txt" both give "x.txt" and
        // are refused, as Extract would write both to the same file.
        if (seen.contains(name)) {
            error = QStringLiteral("В контейнере реестров несколько файлов с именем ") + name;
            return false;
        }
        seen.insert(name);
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry that declares no size is still listed but adds nothing to the total; its real
        // size is counted in Extract.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            // Compared unsigned and before the addition, so a huge declared size can neither turn
            // negative in the cast nor overflow the total.
            if (st.size > zip_uint64_t(limits.EntryBytes)) {
                error = EntryTooLarge(name, limits);
                return false;
            }
            total += qint64(st.size);
            if (total > limits.TotalBytes) {
                error = TotalTooLarge(limits);
                return false;
            }
        }
        names.append(name);
    }
    return true;
}

} // namespace

// Reduces an entry name to its last part, so that folders in it cannot steer where a file is
// written: "in\sub\r.txt" becomes "in/sub/r.txt" and then "r.txt". Empty means there is no file to
// speak of: a folder ("in/"), ".", ".." or an empty name.
QString EntryBaseName(const QString& entryName)
{
    QString name = entryName;
    name.replace(u'\\', u'/');
    if (name.endsWith(u'/'))
        return QString();
    // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

bool Pack(const QList<TPackItem>& items, QByteArray& archive, QString& error)
{
    archive.clear();
    if (items.isEmpty()) {
        error = QStringLiteral("No files to compress");
        return false;
    }
    // One entry per name: a second file of the same name would replace the first one unseen.
    QSet<QString> names;
    // All names are checked before the first file is read. Folders do not tell names apart:
    // "a/r.txt" and "b/r.txt" clash.
    for (const TPackItem& item : items) {
        const QString name = EntryBaseName(item.Name);
        if (name.isEmpty()) {
            error = QStringLiteral("Неверное имя файла: ") + item.Name;
            return false;
        }
        if (names.contains(name)) {
            error = QStringLiteral("Два файла с одним именем: ") + name;
            return false;
        }
        names.insert(name);
    }
    // The file contents must live until the archive is written.
    QList<QByteArray> contents;
    contents.reserve(items.size());
    for (const TPackItem& item : items) {
        QFile f(item.Path);
        if (!f.open(QIODevice::ReadOnly)) {
            error = FileErrorText(f) + QStringLiteral(" (") + item.Path + u')';
            return false;
        }
        contents.append(f.readAll());
    }

    zip_error_t ze;
    zip_error_init(&ze);
    // An empty memory source that libzip writes the archive into.
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!out) {
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return false;
    }
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    if (!z) {
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        zip_source_free(out);
        return false;
    }
    zip_error_fini(&ze);
    // A second reference to the source: closing or discarding the archive drops the first, and the
    // built bytes stay readable through `out`. From here on every way out must free `out` once.
    zip_source_keep(out);
    // The message is built by the caller before this runs, since zip_discard destroys the error
    // that belongs to `z`.
    auto fail = [&](const QString& text) {
        error = text;
        zip_discard(z);
        zip_source_free(out);
        return false;
    };
    for (int i = 0; i < items.size(); ++i) {
        const QString name = EntryBaseName(items[i].Name);
        zip_source_t* src = zip_source_buffer(z, contents[i].constData(), zip_uint64_t(contents[i].size()), 0);
        if (!src)
            return fail(ZipErrorText(zip_get_error(z)));
        // Once added, the source belongs to the archive; after a failure it is still ours to free.
        const zip_int64_t index = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            return fail(ZipErrorText(zip_get_error(z)));
        }
        if (zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
            return fail(ZipErrorText(zip_get_error(z)));
    }
    // The contents are read and compressed only now. When this fails the archive remains open,
    // hence the discard.
    if (zip_close(z) != 0) {
        error = ZipErrorText(zip_get_error(z));
        zip_discard(z);
        zip_source_free(out);
        return false;
    }
    zip_stat_t st;
    if (zip_source_stat(out, &st) != 0 || zip_source_open(out) != 0) {
        error = QStringLiteral("Не удалось прочитать собранный архив");
        zip_source_free(out);
        return false;
    }
    archive.resize(qsizetype(st.size));
    // Asks for the whole archive in one read; a shorter count is treated as a failure and the
    // partly filled result is cleared.
    const zip_int64_t got = zip_source_read(out, archive.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    if (got != zip_int64_t(st.size)) {
        archive.clear();
        error = QStringLiteral("Не удалось прочитать собранный архив");
        return false;
    }
    return true;
}

// Judges the archive by its structure, names and declared sizes; no entry is unpacked.
bool IsArhiveCorrect(const QByteArray& archive, const TArchiveLimits& limits, QString& error)
{
    if (archive.isEmpty()) {
        error = QStringLiteral("Wrong archive content");
        return false;
    }
    QString why;
    TZipPtr z = OpenBuffer(archive, why);
    if (!z) {
        error = why.isEmpty() ? QStringLiteral("Wrong archive content")
                              : QStringLiteral("Контейнер реестров поврежден: ") + why;
        return false;
    }
    QStringList names;
    return CheckEntries(z.get(), limits, names, error);
}

bool EntryNames(const QString& archivePath, const TArchiveLimits& limits, QStringList& names, QString& error)
{
    names.clear();
    if (!QFile::exists(archivePath)) {
        error = QStringLiteral("File not found. (") + archivePath + u')';
        return false;
    }
    TZipPtr z = OpenFile(archivePath, error);
    if (!z)
        return false;
    return CheckEntries(z.get(), limits, names, error);
}

// Writes the wanted entries into `folder`, in archive order. `names` must be base names as
// EntryNames gives them. A name the archive lacks is no error: asking for two files of which one
// is present returns true with `written` at 1.
bool Extract(const QString& archivePath, const QStringList& names, const QString& folder,
             const TArchiveLimits& limits, int& written, QString& error)
{
    written = 0;
    if (archivePath.isEmpty()) {
        error = QStringLiteral("Empty source file name");
        return false;
    }
    if (!QFile::exists(archivePath)) {
        error = QStringLiteral("File source not exist: ") + archivePath;
        return false;
    }
    TZipPtr z = OpenFile(archivePath, error);
    if (!z)
        return false;
    QStringList all;
    if (!CheckEntries(z.get(), limits, all, error))
        return false;
    // The error branches below fill in a file error only when `error` is empty, so text left by
    // the caller would hide the real reason.
    error.clear();
    const QSet<QString> wanted(names.cbegin(), names.cend());
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    // A refused archive goes as a whole: the files it already gave are taken back.
    QStringList done;
    const auto refuse = [&done, &written] {
        for (const QString& path : std::as_const(done))
            QFile::remove(path);
        written = 0;
        return false;
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = EntryName(z.get(), zip_uint64_t(i));
        if (name.isEmpty() || !wanted.contains(name))
            continue;
        zip_file_t* entry = zip_fopen_index(z.get(), zip_uint64_t(i), 0);
        if (!entry) {
            error = ZipErrorText(zip_get_error(z.get()));
            return refuse();
        }
        const QString target = QDir(folder).filePath(name);
        // QSaveFile writes to a temporary file and puts it in place at commit. Leaving the loop
        // body earlier drops it, so the entry in progress needs no removal in `refuse`.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)
            || (UnderDataFolder(target) && !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner))) {
            zip_fclose(entry);
            error = FileErrorWithName(out);
            return refuse();
        }
        zip_int64_t got = 0;
        qint64 size = 0;
        bool ok = true;
        while ((got = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
            size += got;
            total += got;
            // Counts the unpacked bytes, whatever size the entry declared, and does so before
            // writing. With a limit of 100 KB and full 64 KB reads, the second read makes 128 KB
            // and is refused with only the first one written.
            if (size > limits.EntryBytes || total > limits.TotalBytes) {
                error = size > limits.EntryBytes ? EntryTooLarge(name, limits) : TotalTooLarge(limits);
                ok = false;
                break;
            }
            if (out.write(buffer.constData(), got) != got) {
                ok = false;
                break;
            }
        }
        // A negative count is a fault in reading the archive. Its text comes from `entry`, so it
        // must be taken before zip_fclose.
        if (got < 0) {
            error = QStringLiteral("Контейнер реестров поврежден: ") + ZipErrorText(zip_file_get_error(entry));
            ok = false;
        } else if (!ok && error.isEmpty()) {
            error = FileErrorWithName(out);
        }
        zip_fclose(entry);
        if (!ok || !out.commit()) {
            if (error.isEmpty())
                error = FileErrorWithName(out);
            return refuse();
        }
        // Noted only after the commit, so `refuse` removes just the files this call has put in
        // place.
        done << out.fileName();
        ++written;
    }
    return true;
}

} // namespace regarchive
