#include "platform/IniFile.h"

#include "platform/ErrorTexts.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// Enclosing quotes of one kind are not part of the value.
QString Unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// As written: the decoder would drop a byte-order mark that begins a line.
QString Decode(const QByteArray& raw)
{
    QString marks;
    qsizetype at = 0;
    while (raw.mid(at, Bom.size()) == Bom) {
        marks += QChar(0xFEFF);
        at += Bom.size();
    }
    return marks + QString::fromUtf8(raw.mid(at));
}

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

TIniDocument::Parsed TIniDocument::ParseLine(QByteArrayView raw)
{
    Parsed line;
    const QString text = Decode(raw.toByteArray()).trimmed();
    if (text.isEmpty() || text.startsWith(u';'))
        return line;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return line;
    line.name = text.left(eq).trimmed();
    if (line.name.isEmpty())
        return line;
    line.kind = Kind::Key;
    line.value = Unquote(text.mid(eq + 1).trimmed());
    return line;
}

QByteArrayView TIniDocument::Raw(const Line& line) const
{
    if (line.Own)
        return FOwn[line.At];
    return QByteArrayView(FText.constData() + line.At, line.Size);
}

QByteArrayView TIniDocument::EolOf(const Line& line) const
{
    switch (line.Eol) {
    case 1: return "\n";
    case 2: return "\r\n";
    default: return {};
    }
}

TIniDocument::Line TIniDocument::NewLine(const QByteArray& raw)
{
    Line line;
    line.kind = ParseLine(raw).kind;
    line.Eol = FEol == "\r\n" ? 2 : 1;
    line.Own = true;
    line.At = quint32(FOwn.size());
    FOwn.push_back(raw);
    return line;
}

void TIniDocument::Parse(const QByteArray& input)
{
    FLines.clear();
    FOwn.clear();
    Changed();
    FEol = "\n";
    FBom = input.startsWith(Bom);
    FText = FBom ? input.mid(Bom.size()) : input;
    if (quint64(FText.size()) >= quint64(std::numeric_limits<quint32>::max()))
        throw std::length_error("Текст настроек больше 4 ГБ");
    const QByteArray& bytes = FText;
    const qsizetype firstLf = bytes.indexOf('\n');
    if (firstLf > 0 && bytes.at(firstLf - 1) == '\r')
        FEol = "\r\n";

    FLines.reserve(size_t(bytes.count('\n')) + 1);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && stop < bytes.size() && bytes.at(stop - 1) == '\r')
            --stop;
        Line line;
        line.At = quint32(start);
        line.Size = quint32(stop - start);
        line.kind = ParseLine(QByteArrayView(bytes.constData() + start, stop - start)).kind;
        line.Eol = end == bytes.size() ? 0 : stop < end ? 2 : 1;
        FLines.push_back(line);
        start = end + 1;
    }
}

QByteArray TIniDocument::Serialize() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteTo(buffer);
    return buffer.data();
}

bool TIniDocument::WriteTo(QIODevice& device) const
{
    // Lines go out in pieces of this size, so that writing holds no second copy of a large file.
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray piece;
    piece.reserve(kPiece + 1024);
    const auto flush = [&] {
        const bool ok = piece.isEmpty() || device.write(piece) == piece.size();
        piece.clear();
        return ok;
    };
    if (FBom)
        piece += Bom;
    for (size_t i = 0; i < FLines.size(); ++i) {
        const Line& line = FLines[i];
        piece += Raw(line);
        const bool last = i + 1 == FLines.size();
        if (line.Eol == 0 && !last)
            piece += FEol;
        else
            piece += EolOf(line);
        if (piece.size() >= kPiece && !flush())
            return false;
    }
    return flush();
}

namespace {

QString Folded(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace

quint64 TIniDocument::KeyHash(const QString& foldedSection, const QString& key)
{
    const QString folded = Folded(key);
    // FNV-1a over both names, a line break between them.
    quint64 h = 1469598103934665603ull;
    const auto add = [&h](const QString& text) {
        for (const QChar c : text) {
            h = (h ^ c.unicode()) * 1099511628211ull;
        }
    };
    add(foldedSection);
    h = (h ^ u'\n') * 1099511628211ull;
    add(folded);
    return h;
}

void TIniDocument::Index() const
{
    if (FIndexed)
        return;
    FSections.clear();
    FKeys.clear();
    FLaterKeys.clear();
    FOpen = false;
    FOpenSection.clear();
    IndexLines(0);
    std::sort(FKeys.begin(), FKeys.end());
    FIndexed = true;
}

void TIniDocument::IndexLines(size_t from) const
{
    std::vector<TKeyEntry>& keys = FIndexed ? FLaterKeys : FKeys;
    for (size_t i = from; i < FLines.size(); ++i) {
        const Line& line = FLines[i];
        if (line.kind == Kind::Section) {
            if (FOpen)
                FSections[FOpenSection].end = int(i);
            const QString name = Folded(NameOf(line));
            FOpen = !FSections.contains(name);
            if (FOpen) {
                FSections.insert(name, Span{int(i), int(FLines.size())});
                FOpenSection = name;
            }
        } else if (line.kind == Kind::Key && FOpen) {
            keys.push_back({KeyHash(FOpenSection, NameOf(line)), qint32(i)});
        }
    }
    if (FOpen)
        FSections[FOpenSection].end = int(FLines.size());
}

void TIniDocument::Append(Line line)
{
    FLines.push_back(line);
    if (FIndexed)
        IndexLines(FLines.size() - 1);
}

void TIniDocument::Insert(int at, Line line)
{
    FLines.insert(FLines.begin() + at, line);
    if (!FIndexed)
        return;
    // The lines from `at` on move one down; the new one is a key of the section it is put in.
    for (auto* keys : {&FKeys, &FLaterKeys})
        for (TKeyEntry& e : *keys)
            if (e.Line >= at)
                ++e.Line;
    QString section;
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        Span& span = it.value();
        if (span.header >= at)
            ++span.header;
        if (span.end >= at)
            ++span.end;
        if (span.header < at && span.end > at)
            section = it.key();
    }
    if (line.kind == Kind::Key && !section.isEmpty()) {
        // Kept in line order among the later keys, as a look-up takes the first line of a name.
        const TKeyEntry entry{KeyHash(section, NameOf(line)), qint32(at)};
        FLaterKeys.insert(std::upper_bound(FLaterKeys.begin(), FLaterKeys.end(), entry,
                                           [](const TKeyEntry& a, const TKeyEntry& b) { return a.Line < b.Line; }),
                          entry);
    }
}

TIniDocument::Span TIniDocument::FindSection(const QString& section) const
{
    Index();
    return FSections.value(Folded(section));
}

int TIniDocument::SectionEnd(int header) const
{
    size_t i = size_t(header) + 1;
    while (i < FLines.size() && FLines[i].kind != Kind::Section)
        ++i;
    return int(i);
}

int TIniDocument::FindKey(const QString& section, const QString& key) const
{
    const Span span = FindSection(section);
    if (span.header < 0)
        return -1;
    const QString foldedSection = Folded(section);
    const QString foldedKey = Folded(key);
    const quint64 hash = KeyHash(foldedSection, key);
    int found = -1;
    // The hash only narrows the search: a line is taken when its own name is the key's and it lies in the section.
    const auto take = [&](qint32 line) {
        if (line > span.header && line < span.end && (found < 0 || line < found)
            && Folded(NameOf(FLines[size_t(line)])) == foldedKey)
            found = line;
    };
    for (auto it = std::lower_bound(FKeys.begin(), FKeys.end(), TKeyEntry{hash, -1});
         it != FKeys.end() && it->Hash == hash; ++it)
        take(it->Line);
    for (const TKeyEntry& e : FLaterKeys)
        if (e.Hash == hash)
            take(e.Line);
    return found;
}

bool TIniDocument::SectionExists(const QString& section) const
{
    return FindSection(section).header >= 0;
}

bool TIniDocument::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) >= 0;
}

QString TIniDocument::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int line = FindKey(section, key);
    return line < 0 ? def : ParseLine(Raw(FLines[size_t(line)])).value;
}

QStringList TIniDocument::ReadSection(const QString& section) const
{
    QStringList keys;
    for (const auto& [key, value] : ReadSectionValues(section))
        keys << key;
    return keys;
}

QList<std::pair<QString, QString>> TIniDocument::ReadSectionValues(const QString& section) const
{
    QList<std::pair<QString, QString>> values;
    const Span span = FindSection(section);
    QSet<QString> seen;
    for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const Line& line = FLines[size_t(i)];
        if (line.kind != Kind::Key)
            continue;
        Parsed parsed = ParseLine(Raw(line));
        // A repeated key is read as its first line everywhere.
        const QString name = Folded(parsed.name);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        values.append({parsed.name, parsed.value});
    }
    return values;
}

bool TIniDocument::CheckEntry(const QString& section, const QString& key, const QString& value,
                              QString& reason)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) {
        reason = QStringLiteral("Пустое имя раздела или ключа настроек");
        return false;
    }
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        reason = QStringLiteral("Перевод строки в настройке: [%1] %2").arg(section.simplified(), key.simplified());
        return false;
    }
    if (section.contains(u']')) {
        reason = QStringLiteral("Знак \"]\" в имени раздела настроек: %1").arg(section);
        return false;
    }
    const QString k = key.trimmed();
    if (k.contains(u'=') || k.startsWith(u';') || k.startsWith(u'[')) {
        reason = QStringLiteral("Недопустимое имя ключа настроек: %1").arg(key);
        return false;
    }
    return true;
}

bool TIniDocument::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QByteArray keyLine = key.trimmed().toUtf8() + '=' + value.toUtf8();
    const Span span = FindSection(section);
    if (span.header < 0) {
        Append(NewLine('[' + section.trimmed().toUtf8() + ']'));
        Append(NewLine(keyLine));
        return true;
    }
    const int existing = FindKey(section, key);
    if (existing >= 0) {
        Line& line = FLines[size_t(existing)];
        const Parsed parsed = ParseLine(Raw(line));
        // A value written as it reads already is no change: the file stays as it is.
        if (ParseLine(parsed.name.toUtf8() + '=' + value.toUtf8()).value == parsed.value)
            return false;
        // The file's own spelling of the key stays; the line keeps its name, so the index holds.
        const QByteArray text = parsed.name.toUtf8() + '=' + value.toUtf8();
        if (line.Own) {
            FOwn[line.At] = text;
        } else {
            const quint8 eol = line.Eol;
            line = NewLine(text);
            line.Eol = eol;
        }
        return true;
    }
    // After the section's last non-blank line, so blank lines stay between sections.
    int insertAt = span.end;
    while (insertAt > span.header + 1 && Raw(FLines[size_t(insertAt - 1)]).trimmed().isEmpty())
        --insertAt;
    if (size_t(insertAt) == FLines.size()) {
        Append(NewLine(keyLine));
        return true;
    }
    Insert(insertAt, NewLine(keyLine));
    return true;
}

// Repeated keys and sections go too, so that none of them shows through afterwards.
bool TIniDocument::DeleteKey(const QString& section, const QString& key)
{
    bool changed = false;
    for (int line = FindKey(section, key); line >= 0; line = FindKey(section, key)) {
        FLines.erase(FLines.begin() + line);
        Changed();
        changed = true;
    }
    return changed;
}

bool TIniDocument::EraseSection(const QString& section)
{
    bool changed = false;
    for (int header = FindSection(section).header; header >= 0; header = FindSection(section).header) {
        FLines.erase(FLines.begin() + header, FLines.begin() + SectionEnd(header));
        Changed();
        changed = true;
    }
    return changed;
}

// ---- TIniFile ---------------------------------------------------------------------------

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    Load();
}

namespace {

// The readings of the files that some object holds, by the file's absolute path, with what the file was then.
struct TSharedReading
{
    std::weak_ptr<TIniDocument> Doc;
    QByteArray Stamp;
};

QMutex g_readingsLock;
QHash<QString, TSharedReading>& Readings()
{
    static QHash<QString, TSharedReading> readings;
    return readings;
}

} // namespace

TIniFile::TStamp TIniFile::StampOf(const QString& fileName)
{
    TStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Device = quint64(st.st_dev);
    stamp.Inode = quint64(st.st_ino);
    stamp.Size = qint64(st.st_size);
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

namespace {

QByteArray StampKey(bool exists, quint64 device, quint64 inode, qint64 size, qint64 modified, qint64 changed)
{
    return QByteArray::number(exists) + ':' + QByteArray::number(device) + ':' + QByteArray::number(inode) + ':'
           + QByteArray::number(size) + ':' + QByteArray::number(modified) + ':' + QByteArray::number(changed);
}

} // namespace

void TIniFile::Load()
{
    // Taken before the read: a change while it reads shows as a change at the next look at it.
    FStamp = StampOf(FFileName);
    Share(FStamp);
}

void TIniFile::Share(const TStamp& stamp)
{
    const QString path = QFileInfo(FFileName).absoluteFilePath();
    const QByteArray key = StampKey(stamp.Exists, stamp.Device, stamp.Inode, stamp.Size, stamp.ModifiedNs,
                                    stamp.ChangedNs);
    FLoadError.clear();
    FRefused = false;
    // A file that is not there, or one changed within the clock's grain, is read anew.
    if (stamp.Exists) {
        QMutexLocker lock(&g_readingsLock);
        const TSharedReading reading = Readings().value(path);
        if (reading.Stamp == key)
            if (std::shared_ptr<TIniDocument> doc = reading.Doc.lock()) {
                FDoc = std::move(doc);
                return;
            }
    }
    QByteArray bytes;
    auto doc = std::make_shared<TIniDocument>();
    if (ReadFile(bytes, FLoadError, FRefused))
        doc->Parse(bytes);
    bytes = QByteArray();
    doc->Prepare();
    FDoc = std::move(doc);
    if (stamp.Exists && FLoadError.isEmpty())
        Publish();
}

void TIniFile::Publish() const
{
    QMutexLocker lock(&g_readingsLock);
    Readings().insert(QFileInfo(FFileName).absoluteFilePath(),
                      {FDoc, StampKey(FStamp.Exists, FStamp.Device, FStamp.Inode, FStamp.Size, FStamp.ModifiedNs,
                                      FStamp.ChangedNs)});
}

bool TIniFile::Refresh()
{
    if (StampOf(FFileName) == FStamp)
        return false;
    Load();
    return true;
}

bool TIniFile::ReadFile(QByteArray& bytes, QString& reason, bool& refused) const
{
    bytes.clear();
    refused = false;
    QFile file(FFileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Файл %1 не читается: %2").arg(FFileName, FileErrorText(file));
        return false;
    }
    const QString untouched = QStringLiteral(" Программа работает с настройками по умолчанию и не меняет этот файл.");
    // One byte past the bound tells a file over it, also one that grows while it is read.
    bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("Файл %1 не читается: %2").arg(FFileName, FileErrorText(file));
        bytes.clear();
        return false;
    }
    if (bytes.size() > MaxFileBytes) {
        reason = QStringLiteral("Файл %1 больше %2 МБ, наибольшего файла настроек, который читает программа.")
                     .arg(FFileName)
                     .arg(MaxFileBytes / (1024 * 1024))
                 + untouched;
        refused = true;
    } else if (bytes.contains('\0')) {
        reason = QStringLiteral("Файл %1 повреждён: в нём есть нулевые байты, а файл настроек — текст.").arg(FFileName)
                 + untouched;
        refused = true;
    }
    if (refused) {
        bytes.clear();
        return false;
    }
    return true;
}

bool TIniFile::ParseInteger(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    int value = def;
    return ParseInteger(ReadString(section, key, QString()), value) ? value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

template <typename Change> bool TIniFile::Update(Change&& change, QString& reason)
{
    // Another writer may have changed the file since it was read: then start from what is there.
    Refresh();
    if (!FLoadError.isEmpty()) {
        reason = FLoadError;
        return false;
    }
    const QFileInfo info(FFileName);
    // A file marked read-only stays as it is even for a user the system would let replace it.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        reason = QStringLiteral("Файл %1 не записывается: он только для чтения").arg(FFileName);
        return false;
    }
    // The reading other objects hold stays theirs: this one changes a copy of its own.
    if (FDoc.use_count() > 1)
        FDoc = std::make_shared<TIniDocument>(*FDoc);
    if (!change(*FDoc))
        return true;

    QSaveFile file(FFileName);
    // Settings hold enciphered passwords: the owner's only, also over an older file others could read.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !FDoc->WriteTo(file) || !file.commit()) {
        reason = QStringLiteral("Файл %1 не записывается: %2").arg(FFileName, FileErrorText(file));
        file.cancelWriting();
        // What the file still holds is what this object reads: the changed reading goes before anyone takes it.
        FDoc.reset();
        Load();
        return false;
    }
    FStamp = StampOf(FFileName);
    FDoc->Prepare();
    Publish();
    return true;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value, QString& reason)
{
    if (!TIniDocument::CheckEntry(section, key, value, reason))
        return false;
    return Update([&](TIniDocument& doc) { return doc.WriteString(section, key, value); }, reason);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value, QString& reason)
{
    return WriteString(section, key, QString::number(value), reason);
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value, QString& reason)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), reason);
}

bool TIniFile::DeleteKey(const QString& section, const QString& key, QString& reason)
{
    return Update([&](TIniDocument& doc) { return doc.DeleteKey(section, key); }, reason);
}

bool TIniFile::EraseSection(const QString& section, QString& reason)
{
    return Update([&](TIniDocument& doc) { return doc.EraseSection(section); }, reason);
}

int TIniFile::RemoveStaleTemporaries(const QString& folder, std::chrono::seconds minAge)
{
    // What a replace leaves when the program ends between writing the temporary file and the rename:
    // the file's name, a dot and six random letters of both cases. A suffix that reads as a word
    // (backup, OLD, Backup) is somebody's copy and stays.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.ini\\.([A-Za-z]{6})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAge.count());
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = pattern.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink() || entry.ownerId() != ::geteuid())
            continue;
        const QString suffix = match.captured(1);
        const QString tail = suffix.mid(1);
        if (suffix == suffix.toLower() || suffix == suffix.toUpper() || tail == tail.toLower())
            continue;
        // A younger one may belong to a save of another copy of the program still under way.
        if (entry.lastModified().toUTC() > before)
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}
