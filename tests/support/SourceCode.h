#pragma once

// What the source checks share: the program's folders and the code of a source with its comments (and, when asked,
// its literals' words) blanked, its lines kept, so that a check names a line of code and never a comment.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString SourceRoot() { return QStringLiteral(BREVANTO_SOURCE_DIR); }

// Every folder of the program's sources but `leftOut`; a folder added later is held to a check without being
// listed. The tests, benchmarks, fuzz drivers and build folders are no program.
inline QStringList ProgramFolders(const QStringList& leftOut = {})
{
    static const QStringList notProgram = {QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("fuzz"),
                                           QStringLiteral("resources"), QStringLiteral("scripts"),
                                           QStringLiteral("cmake")};
    QStringList out;
    for (const QString& folder : QDir(SourceRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!folder.startsWith(u'.') && !folder.startsWith(QLatin1String("build")) && !notProgram.contains(folder)
            && !leftOut.contains(folder))
            out << folder;
    return out;
}

inline QString ReadSource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The code with its comments blanked, line breaks kept so that lines keep their numbers; with `blankStrings`
// the string and character literals are blanked too (their quotes stay).
inline QString CodeOf(const QString& source, bool blankStrings)
{
    QString out = source;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out[i];
        if (c == u'/' && i + 1 < n && out[i + 1] == u'/') {
            for (; i < n && out[i] != u'\n'; ++i)
                out[i] = u' ';
        } else if (c == u'/' && i + 1 < n && out[i + 1] == u'*') {
            for (; i < n && !(out[i] == u'*' && i + 1 < n && out[i + 1] == u'/'); ++i)
                if (out[i] != u'\n')
                    out[i] = u' ';
            if (i + 1 < n) {
                out[i] = out[i + 1] = u' ';
                ++i;
            }
        } else if (c == u'"' || c == u'\'') {
            for (++i; i < n && out[i] != c && out[i] != u'\n'; ++i) {
                const bool escape = out[i] == u'\\';
                if (blankStrings)
                    out[i] = u' ';
                if (escape && i + 1 < n) {
                    ++i;
                    if (blankStrings)
                        out[i] = u' ';
                }
            }
        }
    }
    return out;
}

} // namespace testsupport
