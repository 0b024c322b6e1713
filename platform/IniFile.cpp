#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <unistd.h>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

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

int TIniDocument::FindSection(const QString& section) const
{
    const QString name = section.trimmed();
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].kind == Kind::Section && SameName(FLines[i].name, name))
            return int(i);
    return -1;
}

int TIniDocument::SectionEnd(int header) const
{
    size_t i = size_t(header) + 1;
    while (i < FLines.size() && FLines[i].kind != Kind::Section)
        ++i;
    return int(i);
}

int TIniDocument::FindKey(int header, const QString& key) const
{
    const QString name = key.trimmed();
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (FLines[size_t(i)].kind == Kind::Key && SameName(FLines[size_t(i)].name, name))
            return i;
    return -1;
}

bool TIniDocument::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool TIniDocument::ValueExists(const QString& section, const QString& key) const
{
    const int header = FindSection(section);
    return header >= 0 && FindKey(header, key) >= 0;
}

QString TIniDocument::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int header = FindSection(section);
    if (header < 0)
        return def;
    const int line = FindKey(header, key);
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
    const int header = FindSection(section);
    if (header < 0)
        return values;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = FLines[size_t(i)];
        if (line.kind != Kind::Key)
            continue;
        // A repeated key is read as its first line everywhere.
        bool seen = false;
        for (const auto& entry : values)
            seen = seen || SameName(entry.first, line.name);
        if (!seen)
            values.append({line.name, line.value});
    }
    return values;
}

bool TIniDocument::CheckEntry(const QString& section, const QString& key, const QString& value,
                              QString& reason)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) {
        reason = QStringLiteral("Empty INI section or key name");
        return false;
    }
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        reason = QStringLiteral("INI entry with a line break: [%1] %2").arg(section.simplified(), key.simplified());
        return false;
    }
    if (section.contains(u']')) {
        reason = QStringLiteral("INI section name with \"]\": %1").arg(section);
        return false;
    }
    const QString k = key.trimmed();
    if (k.contains(u'=') || k.startsWith(u';') || k.startsWith(u'[')) {
        reason = QStringLiteral("Not a valid INI key name: %1").arg(key);
        return false;
    }
    return true;
}

void TIniDocument::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QByteArray keyLine = key.trimmed().toUtf8() + '=' + value.toUtf8();
    int header = FindSection(section);
    if (header < 0) {
        FLines.push_back(NewLine('[' + section.trimmed().toUtf8() + ']'));
        FLines.push_back(NewLine(keyLine));
        return;
    }
    const int existing = FindKey(header, key);
    if (existing >= 0) {
        // The file's own spelling of the key stays.
        Line& line = FLines[size_t(existing)];
        Line changed = ParseLine(line.name.toUtf8() + '=' + value.toUtf8());
        changed.eol = line.eol;
        line = std::move(changed);
        return;
    }
    // After the section's last non-blank line, so blank lines stay between sections.
    int insertAt = SectionEnd(header);
    while (insertAt > header + 1 && FLines[size_t(insertAt - 1)].raw.trimmed().isEmpty())
        --insertAt;
    FLines.insert(FLines.begin() + insertAt, NewLine(keyLine));
}

// Repeated keys and sections go too, so that none of them shows through afterwards.
void TIniDocument::DeleteKey(const QString& section, const QString& key)
{
    const int header = FindSection(section);
    if (header < 0)
        return;
    for (int line = FindKey(header, key); line >= 0; line = FindKey(header, key))
        FLines.erase(FLines.begin() + line);
}

void TIniDocument::EraseSection(const QString& section)
{
    for (int header = FindSection(section); header >= 0; header = FindSection(section))
        FLines.erase(FLines.begin() + header, FLines.begin() + SectionEnd(header));
}

// ---- TIniFile ---------------------------------------------------------------------------

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    QByteArray bytes;
    if (ReadFile(bytes, FLoadError))
        FDoc.Parse(bytes);
}

bool TIniFile::ReadFile(QByteArray& bytes, QString& reason) const
{
    bytes.clear();
    QFile file(FFileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Cannot read %1: %2").arg(FFileName, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("Cannot read %1: %2").arg(FFileName, file.errorString());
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
    // Another writer may have changed the file since it was read: start from what is there.
    QByteArray bytes;
    if (!ReadFile(bytes, reason))
        return false;
    TIniDocument doc(bytes);
    change(doc);
    const QByteArray out = doc.Serialize();

    const QFileInfo info(FFileName);
    // A file marked read-only stays as it is even for a user the system would let replace it.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        reason = QStringLiteral("Cannot write %1: the file is read-only").arg(FFileName);
        return false;
    }
    QSaveFile file(FFileName);
    // Settings hold enciphered passwords: the owner's only, also over an older file others could read.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(out) != out.size() || !file.commit()) {
        reason = QStringLiteral("Cannot write %1: %2").arg(FFileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    FDoc = std::move(doc);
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
