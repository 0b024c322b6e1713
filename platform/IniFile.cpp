#include "platform/IniFile.h"

#include "platform/ErrorTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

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

TIniDocument::Line TIniDocument::ParseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    const QString text = Decode(raw).trimmed();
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

TIniDocument::Line TIniDocument::NewLine(const QByteArray& raw) const
{
    Line line = ParseLine(raw);
    line.eol = FEol;
    return line;
}

void TIniDocument::Parse(const QByteArray& input)
{
    FLines.clear();
    Changed();
    FEol = "\n";
    FBom = input.startsWith(Bom);
    const QByteArray bytes = FBom ? input.mid(Bom.size()) : input;
    const qsizetype firstLf = bytes.indexOf('\n');
    if (firstLf > 0 && bytes.at(firstLf - 1) == '\r')
        FEol = "\r\n";

    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && stop < bytes.size() && bytes.at(stop - 1) == '\r')
            --stop;
        Line line = ParseLine(bytes.mid(start, stop - start));
        line.eol = bytes.mid(stop, end + 1 - stop);
        FLines.push_back(std::move(line));
        start = end + 1;
    }
}

QByteArray TIniDocument::Serialize() const
{
    QByteArray out;
    if (FBom)
        out += Bom;
    for (size_t i = 0; i < FLines.size(); ++i) {
        const Line& line = FLines[i];
        out += line.raw;
        const bool last = i + 1 == FLines.size();
        out += line.eol.isEmpty() && !last ? FEol : line.eol;
    }
    return out;
}

namespace {

QString Folded(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

QString KeyOf(const QString& foldedSection, const QString& key)
{
    return foldedSection + u'\n' + Folded(key);
}

} // namespace

void TIniDocument::Index() const
{
    if (FIndexed)
        return;
    FSections.clear();
    FKeys.clear();
    FOpen = false;
    FOpenSection.clear();
    IndexLines(0);
    FIndexed = true;
}

void TIniDocument::IndexLines(size_t from) const
{
    for (size_t i = from; i < FLines.size(); ++i) {
        const Line& line = FLines[i];
        if (line.kind == Kind::Section) {
            if (FOpen)
                FSections[FOpenSection].end = int(i);
            const QString name = Folded(line.name);
            FOpen = !FSections.contains(name);
            if (FOpen) {
                FSections.insert(name, Span{int(i), int(FLines.size())});
                FOpenSection = name;
            }
        } else if (line.kind == Kind::Key && FOpen) {
            const QString key = KeyOf(FOpenSection, line.name);
            if (!FKeys.contains(key))
                FKeys.insert(key, int(i));
        }
    }
    if (FOpen)
        FSections[FOpenSection].end = int(FLines.size());
}

void TIniDocument::Append(Line line)
{
    FLines.push_back(std::move(line));
    if (FIndexed)
        IndexLines(FLines.size() - 1);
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
    Index();
    return FKeys.value(KeyOf(Folded(section), key), -1);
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
    return line < 0 ? def : FLines[size_t(line)].value;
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
        // A repeated key is read as its first line everywhere.
        const QString name = Folded(line.name);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        values.append({line.name, line.value});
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

void TIniDocument::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QByteArray keyLine = key.trimmed().toUtf8() + '=' + value.toUtf8();
    const Span span = FindSection(section);
    if (span.header < 0) {
        Append(NewLine('[' + section.trimmed().toUtf8() + ']'));
        Append(NewLine(keyLine));
        return;
    }
    const int existing = FindKey(section, key);
    if (existing >= 0) {
        // The file's own spelling of the key stays; the line keeps its name, so the index holds.
        Line& line = FLines[size_t(existing)];
        Line changed = ParseLine(line.name.toUtf8() + '=' + value.toUtf8());
        changed.eol = line.eol;
        line = std::move(changed);
        return;
    }
    // After the section's last non-blank line, so blank lines stay between sections.
    int insertAt = span.end;
    while (insertAt > span.header + 1 && FLines[size_t(insertAt - 1)].raw.trimmed().isEmpty())
        --insertAt;
    if (size_t(insertAt) == FLines.size()) {
        Append(NewLine(keyLine));
        return;
    }
    FLines.insert(FLines.begin() + insertAt, NewLine(keyLine));
    Changed();
}

// Repeated keys and sections go too, so that none of them shows through afterwards.
void TIniDocument::DeleteKey(const QString& section, const QString& key)
{
    for (int line = FindKey(section, key); line >= 0; line = FindKey(section, key)) {
        FLines.erase(FLines.begin() + line);
        Changed();
    }
}

void TIniDocument::EraseSection(const QString& section)
{
    for (int header = FindSection(section).header; header >= 0; header = FindSection(section).header) {
        FLines.erase(FLines.begin() + header, FLines.begin() + SectionEnd(header));
        Changed();
    }
}

// ---- TIniFile ---------------------------------------------------------------------------

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    Load();
}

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

void TIniFile::Load()
{
    // Taken before the read: a change while it reads shows as a change at the next look at it.
    FStamp = StampOf(FFileName);
    FLoadError.clear();
    FRefused = false;
    QByteArray bytes;
    if (ReadFile(bytes, FLoadError, FRefused))
        FDoc.Parse(bytes);
    else
        FDoc = TIniDocument();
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
    TIniDocument doc = FDoc;
    change(doc);
    const QByteArray out = doc.Serialize();

    const QFileInfo info(FFileName);
    // A file marked read-only stays as it is even for a user the system would let replace it.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        reason = QStringLiteral("Файл %1 не записывается: он только для чтения").arg(FFileName);
        return false;
    }
    QSaveFile file(FFileName);
    // Settings hold enciphered passwords: the owner's only, also over an older file others could read.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(out) != out.size() || !file.commit()) {
        reason = QStringLiteral("Файл %1 не записывается: %2").arg(FFileName, FileErrorText(file));
        file.cancelWriting();
        return false;
    }
    FDoc = std::move(doc);
    FStamp = StampOf(FFileName);
    return true;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value, QString& reason)
{
    if (!TIniDocument::CheckEntry(section, key, value, reason))
        return false;
    return Update([&](TIniDocument& doc) { doc.WriteString(section, key, value); }, reason);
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
    return Update([&](TIniDocument& doc) { doc.DeleteKey(section, key); }, reason);
}

bool TIniFile::EraseSection(const QString& section, QString& reason)
{
    return Update([&](TIniDocument& doc) { doc.EraseSection(section); }, reason);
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
