#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;

// The text of an INI file with the semantics of the Windows profile functions: section
// and key names match without regard to case, the first section or key of a name wins,
// values are trimmed and lose one pair of enclosing quotes, and a write changes one line
// in place while every other line (comments, blank lines, unknown entries) keeps its
// exact bytes. Held as UTF-8; no I/O here.
class TIniDocument
{
public:
    TIniDocument() = default;
    explicit TIniDocument(const QByteArray& bytes) { Parse(bytes); }

    void Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // The value as read (trimmed, quotes removed); `def` when the key is absent.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Key names of the section in file order; empty when the section is absent.
    QStringList ReadSection(const QString& section) const;
    // Key and value pairs of the section in file order.
    QList<std::pair<QString, QString>> ReadSectionValues(const QString& section) const;

    // False with a reason when a name or value would change the file's structure
    // (line breaks, "]" in a section name, "=" in a key name, an empty name).
    static bool CheckEntry(const QString& section, const QString& key, const QString& value,
                           QString& reason);
    // The key's line is rewritten in place, or a new line is added at the end of the
    // section, or the section is added at the end of the file. Call CheckEntry first.
    // False when the key already reads as `value`: nothing changes then.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // Every line of the key in the section that reads use; false when there was none.
    bool DeleteKey(const QString& section, const QString& key);
    // Every section of the name; false when there was none.
    bool EraseSection(const QString& section);
    // Makes the look-up index now: a document read this way is read by several holders without changing.
    void Prepare() const { Index(); }
    // What Serialize() gives, written in pieces: a large file is never held twice.
    bool WriteTo(QIODevice& device) const;

private:
    enum class Kind : quint8 { Other, Section, Key };
    // A settings file may be large: a line is a place in the text as read, or in a line written since, and its
    // name and value are read from its bytes when asked for.
    struct Line
    {
        quint32 At = 0;     // where the line starts in FText, or the index of its text in FOwn
        quint32 Size = 0;   // its length in FText (without the line end)
        Kind kind = Kind::Other;
        quint8 Eol = 0;     // 0: none (a last line), 1: "\n", 2: "\r\n"
        bool Own = false;   // its text is FOwn[At]
    };
    struct Parsed
    {
        Kind kind = Kind::Other;
        QString name;    // section or key name, trimmed
        QString value;   // a key's value as read
    };

    static Parsed ParseLine(QByteArrayView raw);
    QByteArrayView Raw(const Line& line) const;
    QByteArrayView EolOf(const Line& line) const;
    Line NewLine(const QByteArray& raw);
    QString NameOf(const Line& line) const { return ParseLine(Raw(line)).name; }
    // The lines of the first section of a name: its header and one past its last line.
    struct Span
    {
        int header = -1;
        int end = -1;
    };
    // The section's first header and its end; header -1 when absent.
    Span FindSection(const QString& section) const;
    // One past the last line of the section that starts at `header`.
    int SectionEnd(int header) const;
    // The key's first line under the section's first header, -1 when absent.
    int FindKey(const QString& section, const QString& key) const;
    // Look-ups go through an index of the first sections and of their keys by a hash of the names, made in one
    // pass when first needed, carried on over lines appended at the end or put in, and made again after a removal.
    void Index() const;
    void IndexLines(size_t from) const;
    void Append(Line line);
    void Insert(int at, Line line);
    void Changed() { FIndexed = false; }
    static quint64 KeyHash(const QString& foldedSection, const QString& key);

    struct TKeyEntry
    {
        quint64 Hash;
        qint32 Line;
        bool operator<(const TKeyEntry& other) const
        {
            return Hash != other.Hash ? Hash < other.Hash : Line < other.Line;
        }
    };

    QByteArray FText;
    std::vector<Line> FLines;
    std::vector<QByteArray> FOwn;
    QByteArray FEol = "\n";
    bool FBom = false;
    mutable bool FIndexed = false;
    mutable QHash<QString, Span> FSections;      // by folded name
    mutable std::vector<TKeyEntry> FKeys;        // sorted
    mutable std::vector<TKeyEntry> FLaterKeys;   // lines indexed since, in line order
    mutable QString FOpenSection;                // the first section of its name that the last line belongs to
    mutable bool FOpen = false;                  // whether there is one
};

// An INI file on disk: read once when made; a write changes one entry and replaces the file atomically
// (temporary file, then rename), so that a crash never leaves half a file. The file is read again only when it
// changed on disk since this object last read or wrote it, so another writer's entries are kept without a
// read and a parse at every write. Objects of one file share its one reading while the file stays as it was, and
// a write that changes nothing leaves the file alone. A missing file reads as empty and the first write creates it. Written
// files are readable by the owner only. A file larger than MaxFileBytes, or one with NUL bytes, is no
// settings file: it reads as empty, with the reason in LoadError, and no write replaces it.
class TIniFile
{
public:
    explicit TIniFile(const QString& fileName);

    // A settings file holds kilobytes; reading a far larger one would cost the memory and time of its size.
    static constexpr qint64 MaxFileBytes = qint64(16) * 1024 * 1024;

    const QString& FileName() const { return FFileName; }
    // Empty when the file was read or does not exist; otherwise why it could not be read.
    const QString& LoadError() const { return FLoadError; }
    // Refused as no settings file (see above): the file stays as it is.
    bool Refused() const { return FRefused; }
    // Reads the file again when it changed on disk since it was last read or written; true when it did.
    bool Refresh();

    bool SectionExists(const QString& section) const { return FDoc->SectionExists(section); }
    bool ValueExists(const QString& section, const QString& key) const { return FDoc->ValueExists(section, key); }
    QString ReadString(const QString& section, const QString& key, const QString& def) const
    {
        return FDoc->ReadString(section, key, def);
    }
    // Decimal text with an optional sign; anything else reads as `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Read as an integer, non-zero meaning true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    QStringList ReadSection(const QString& section) const { return FDoc->ReadSection(section); }
    QList<std::pair<QString, QString>> ReadSectionValues(const QString& section) const
    {
        return FDoc->ReadSectionValues(section);
    }

    bool WriteString(const QString& section, const QString& key, const QString& value, QString& reason);
    bool WriteInteger(const QString& section, const QString& key, int value, QString& reason);
    // "1" or "0".
    bool WriteBool(const QString& section, const QString& key, bool value, QString& reason);
    bool DeleteKey(const QString& section, const QString& key, QString& reason);
    bool EraseSection(const QString& section, QString& reason);

    // Removes the temporary files ("<name>.ini.XXXXXX") that replaces in `folder` left behind when the
    // program was ended in the middle of one; those younger than minAge, and names whose suffix reads as a
    // word, are left alone. The count removed.
    static int RemoveStaleTemporaries(const QString& folder, std::chrono::seconds minAge = std::chrono::seconds(60));

    // Strict decimal integer of 32 bits, optional sign; false for anything else.
    static bool ParseInteger(const QString& text, int& value);

private:
    // What tells one version of the file from another: a replace makes a new file, an edit in place
    // changes the times or the size.
    struct TStamp
    {
        bool Exists = false;
        quint64 Device = 0, Inode = 0;
        qint64 Size = 0, ModifiedNs = 0, ChangedNs = 0;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& fileName);
    template <typename Change> bool Update(Change&& change, QString& reason);
    // False with the reason when the file cannot be read or is refused (`refused` set).
    bool ReadFile(QByteArray& bytes, QString& reason, bool& refused) const;
    void Load();
    // The one reading of the file as it stands at `stamp`, made now when no other object holds it.
    void Share(const TStamp& stamp);
    // Puts this object's reading where the others of the file find it.
    void Publish() const;

    QString FFileName;
    QString FLoadError;
    bool FRefused = false;
    TStamp FStamp;
    std::shared_ptr<TIniDocument> FDoc;
};
