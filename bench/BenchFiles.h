#pragma once

// What several benchmarks set up alike: the program's folders with its language files for a service object
// without a session, and the registries they read, written once into a folder.
#include "core/local/UserFolders.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>

namespace bench {

// The program folder gets the language files; boxes are recorded rather than shown.
inline std::shared_ptr<ui::RecordingMessageService> InitProgramFolders(const QString& program, const QString& appData)
{
    const QDir languages(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/LANG"));
    QDir().mkpath(QDir(program).filePath(QStringLiteral("Template/LANG")));
    for (const QString& name : languages.entryList({QStringLiteral("*.xml")}, QDir::Files))
        QFile::copy(languages.filePath(name), QDir(program).filePath(QStringLiteral("Template/LANG/")) + name);
    InitGlobalVars(program + QLatin1Char('/'), appData);
    auto messages = std::make_shared<ui::RecordingMessageService>();
    ui::setMessageService(messages);
    return messages;
}

inline void WriteOnce(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

// A registry of `lines` lines x 10 fields in 1251, the account numbers of the first column out of order so that a
// sort moves rows.
inline QString WideRegistryFile(int lines, const QString& folder)
{
    const QString p = QDir(folder).filePath(QStringLiteral("registry-%1.csv").arg(lines));
    if (QFileInfo::exists(p))
        return p;
    QByteArray text = "account\tpayer\tsum\tdate\tpurpose\tcode\trate\tnote\tbranch\tsign\r\n";
    text.reserve(qsizetype(lines) * 110);
    const QByteArray payer = QByteArray::fromHex("c8e2e0edeee220c82ec82e");   // "Иванов И.И." in 1251
    for (int i = 0; i < lines; ++i) {
        const int n = int((quint64(i) * 7919) % quint64(lines));
        text += "408178100000" + QByteArray::number(10000000 + n) + '\t' + payer + '\t'
                + QByteArray::number(i % 100000) + '.' + QByteArray::number(10 + i % 90) + "\t2024-01-15\t"
                + "'Оплата\tуслуг'\t" + QByteArray::number(i % 977) + "\t1.2.3\tнет\t" + QByteArray::number(i % 12)
                + "\tOK\r\n";
    }
    WriteOnce(p, text);
    return p;
}

// A registry of many short lines (two short fields each), the worst case for a copy a row.
inline QString ShortRegistryFile(int lines, const QString& folder)
{
    const QString p = QDir(folder).filePath(QStringLiteral("short-%1.csv").arg(lines));
    if (QFileInfo::exists(p))
        return p;
    QByteArray text = "n\tc\r\n";
    text.reserve(qsizetype(lines) * 12);
    for (int l = 0; l < lines; ++l)
        text += QByteArray::number(int((quint64(l) * 7919) % quint64(lines))) + "\tab\r\n";
    WriteOnce(p, text);
    return p;
}

} // namespace bench
