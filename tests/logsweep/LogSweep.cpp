// Reads every log the tests of a run left and fails on what the log must not say: a whole card number in a field
// that carries cards (whatever its digits), or an identifier, an account, a date or a sum masked as if it were one.
// `log_sweep <folder>`: exit 0 when every log reads clean, 1 with the findings listed, 2 when the folder is missing.
#include "core/answers/LogRedaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A value of a named field in a log: a request parameter ("\r\tname=value") or an answer element ("<name>value</name>").
struct TField
{
    qsizetype at = 0;
    QString name;
    QString value;
};

std::vector<TField> FieldsOf(const QString& text)
{
    static const QRegularExpression param(QStringLiteral("\\r\\t([A-Za-z_][A-Za-z0-9_]*)=([^\\r\\n\\]]*)"));
    static const QRegularExpression element(
        QStringLiteral("<([A-Za-z_][A-Za-z0-9_.-]*)(?:\\s[^<>]*)?>([^<]*)</\\1\\s*>"));
    std::vector<TField> fields;
    for (const QRegularExpression* pattern : {&param, &element}) {
        auto it = pattern->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            fields.push_back({m.capturedStart(), m.captured(1), m.captured(2)});
        }
    }
    std::sort(fields.begin(), fields.end(), [](const TField& a, const TField& b) { return a.at < b.at; });
    return fields;
}

QStringList Findings(const QString& text)
{
    static const QRegularExpression wholeCard(QStringLiteral("(?<![0-9])[0-9]{13,19}(?![0-9])"));
    static const QRegularExpression maskedCard(QStringLiteral("[0-9]{6}\\*+[0-9]{4}"));
    QStringList found;
    QString cmd;   // the command of the request the lines that follow belong to
    for (const TField& f : FieldsOf(text)) {
        if (f.name == QLatin1String("cmd")) {
            cmd = f.value.trimmed();
            continue;
        }
        if (LogRedaction::IsCardField(f.name, cmd) && wholeCard.match(f.value).hasMatch())
            found << QStringLiteral("%1: a whole card number in %2: %3").arg(cmd, f.name, f.value.left(80));
        else if (LogRedaction::IsIdentifierField(f.name, cmd) && maskedCard.match(f.value).hasMatch())
            found << QStringLiteral("%1: %2 masked as a card: %3").arg(cmd, f.name, f.value.left(80));
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || !QFileInfo(args.at(1)).isDir()) {
        std::fprintf(stderr, "No folder of test logs: %s\n", args.size() < 2 ? "(none given)" : qPrintable(args.at(1)));
        return 2;
    }
    int logs = 0;
    QStringList report;
    QDirIterator it(args.at(1), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++logs;
        const QStringList found = Findings(QString::fromUtf8(file.readAll()));
        for (const QString& line : found)
            report << QFileInfo(path).fileName() + QStringLiteral(": ") + line;
    }
    report.removeDuplicates();
    std::printf("%d logs read, %lld findings\n", logs, static_cast<long long>(report.size()));
    for (const QString& line : report)
        std::printf("%s\n", qPrintable(line));
    return report.isEmpty() ? 0 : 1;
}
