#include "settlement/registry/RegArchive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace regarchive {

namespace {

struct TZipCloser
{
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

QString ZipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Opens the archive bytes for reading; the source belongs to the archive once opened.
TZipPtr OpenBuffer(const QByteArray& bytes, QString& error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &ze);
    if (!src) {
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!z) {
        error = ZipErrorText(&ze);
        zip_source_free(src);
    }
    zip_error_fini(&ze);
    return TZipPtr(z);
}

TZipPtr OpenFile(const QString& path, QString& error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = ZipErrorText(&ze) + QStringLiteral(" (") + path + u')';
        zip_error_fini(&ze);
    }
    return TZipPtr(z);
}

} // namespace

QString EntryBaseName(const QString& entryName)
{
    QString name = entryName;
    name.replace(u'\\', u'/');
    if (name.endsWith(u'/'))
        return QString();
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
    // The file contents must live until the archive is written.
    QList<QByteArray> contents;
    contents.reserve(items.size());
    for (const TPackItem& item : items) {
        QFile f(item.Path);
        if (!f.open(QIODevice::ReadOnly)) {
            error = f.errorString() + QStringLiteral(" (") + item.Path + u')';
            return false;
        }
        contents.append(f.readAll());
    }

    zip_error_t ze;
    zip_error_init(&ze);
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
    zip_source_keep(out);
    auto fail = [&](const QString& text) {
        error = text;
        zip_discard(z);
        zip_source_free(out);
        return false;
    };
    for (int i = 0; i < items.size(); ++i) {
        const QString name = EntryBaseName(items[i].Name);
        if (name.isEmpty())
            return fail(QStringLiteral("Wrong file name: ") + items[i].Name);
        zip_source_t* src = zip_source_buffer(z, contents[i].constData(), zip_uint64_t(contents[i].size()), 0);
        if (!src)
            return fail(QString::fromLocal8Bit(zip_strerror(z)));
        const zip_int64_t index = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            return fail(QString::fromLocal8Bit(zip_strerror(z)));
        }
        if (zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
            return fail(QString::fromLocal8Bit(zip_strerror(z)));
    }
    if (zip_close(z) != 0) {
        error = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        zip_source_free(out);
        return false;
    }
    zip_stat_t st;
    if (zip_source_stat(out, &st) != 0 || zip_source_open(out) != 0) {
        error = QStringLiteral("Cannot read the packed archive");
        zip_source_free(out);
        return false;
    }
    archive.resize(qsizetype(st.size));
    const zip_int64_t got = zip_source_read(out, archive.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    if (got != zip_int64_t(st.size)) {
        archive.clear();
        error = QStringLiteral("Cannot read the packed archive");
        return false;
    }
    return true;
}

bool IsArhiveCorrect(const QByteArray& archive, QString& error)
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
    if (zip_get_num_entries(z.get(), 0) < 0) {
        error = QStringLiteral("Wrong archive content");
        return false;
    }
    return true;
}

bool EntryNames(const QString& archivePath, QStringList& names, QString& error)
{
    names.clear();
    if (!QFile::exists(archivePath)) {
        error = QStringLiteral("File not found. (") + archivePath + u')';
        return false;
    }
    TZipPtr z = OpenFile(archivePath, error);
    if (!z)
        return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? EntryBaseName(QString::fromUtf8(raw)) : QString();
        if (!name.isEmpty())
            names.append(name);
    }
    return true;
}

bool Extract(const QString& archivePath, const QStringList& names, const QString& folder, int& written,
             QString& error)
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
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? EntryBaseName(QString::fromUtf8(raw)) : QString();
        if (name.isEmpty() || !names.contains(name))
            continue;
        zip_file_t* entry = zip_fopen_index(z.get(), zip_uint64_t(i), 0);
        if (!entry) {
            error = QString::fromLocal8Bit(zip_strerror(z.get()));
            return false;
        }
        QSaveFile out(QDir(folder).filePath(name));
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(entry);
            error = out.errorString() + QStringLiteral(" (") + out.fileName() + u')';
            return false;
        }
        zip_int64_t got = 0;
        bool ok = true;
        while ((got = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
            if (out.write(buffer.constData(), got) != got) {
                ok = false;
                break;
            }
        if (got < 0) {
            error = QStringLiteral("Контейнер реестров поврежден: ") + QString::fromLocal8Bit(zip_file_strerror(entry));
            ok = false;
        } else if (!ok) {
            error = out.errorString();
        }
        zip_fclose(entry);
        if (!ok || !out.commit()) {
            if (error.isEmpty())
                error = out.errorString();
            return false;
        }
        ++written;
    }
    return true;
}

} // namespace regarchive
