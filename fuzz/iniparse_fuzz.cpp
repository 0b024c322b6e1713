// INI text of any bytes: parsing never fails, untouched text is written back byte for
// byte, and a written entry reads back as written.
#include "fuzz/FuzzCheck.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TIniDocument doc(bytes);
    Check(doc.Serialize() == bytes);

    // Section and key names from the input's first line, split at its first blank.
    const qsizetype lf = bytes.indexOf('\n');
    const QString head = QString::fromUtf8(lf < 0 ? bytes : bytes.left(lf));
    const qsizetype blank = head.indexOf(u' ');
    const QString section = blank < 0 ? head : head.left(blank);
    const QString key = blank < 0 ? QStringLiteral("k") : head.mid(blank + 1);

    for (const auto& [name, value] : doc.ReadSectionValues(section))
        Check(doc.ReadString(section, name, QStringLiteral("\x01")) == value);

    QString reason;
    if (!TIniDocument::CheckEntry(section, key, QStringLiteral("v=1;[x]"), reason))
        return 0;
    const QStringList othersBefore = doc.ReadSection(section);
    doc.WriteString(section, key, QStringLiteral("v=1;[x]"));
    Check(doc.ReadString(section, key, QString()) == QStringLiteral("v=1;[x]"));
    const TIniDocument again(doc.Serialize());
    Check(again.Serialize() == doc.Serialize());
    Check(again.ReadString(section, key, QString()) == QStringLiteral("v=1;[x]"));
    // Keys already there are still there.
    for (const QString& name : othersBefore)
        Check(again.ValueExists(section, name));
    doc.DeleteKey(section, key);
    doc.EraseSection(section);
    Check(!doc.SectionExists(section));
    return 0;
}
