#pragma once

// Reads a dBase file back with python3-dbf of the system's python3: every record as [deleted, values…] (dates
// as "yyyy-mm-dd", texts trimmed, empty fields null). An empty array when the file does not read.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

namespace dbftest {

inline QJsonArray ReadBack(const QString& path, QString* error = nullptr)
{
    const QString script = QStringLiteral(
        "import dbf, json, sys, datetime\n"
        "t = dbf.Table(sys.argv[1]); t.open()\n"
        "def v(x):\n"
        "    if isinstance(x, (datetime.date, dbf.Date)): return str(x)\n"
        "    return x.strip() if isinstance(x, str) else x\n"
        "print(json.dumps([[dbf.is_deleted(r)] + [v(x) for x in r] for r in t]))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace dbftest
