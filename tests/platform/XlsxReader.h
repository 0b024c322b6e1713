/*
 * Runs a small Python program in a child process, gives it the workbook's path as an argument and
 * parses the JSON it prints. Tests call available() first, then read().
 */
#pragma once

// Reads an .xlsx back with openpyxl (Debian's python3-openpyxl, a reader we did not write).

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace xlsxreader {

// Covers the first sheet only, though "sheets" names them all. A cell without a value is listed
// only if it is bold, has a left border or a horizontal alignment. Exit code 3 is kept for a
// failed import of openpyxl.
inline const char* script()
{
    return R"PY(
import json, sys, datetime
try:
    import openpyxl
except Exception:
    sys.exit(3)
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.font.b and not c.border.left.style and c.alignment.horizontal is None:
            continue
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
            v = v.isoformat()
        cells[c.coordinate] = {"v": v, "type": type(c.value).__name__, "bold": bool(c.font.b),
                               "size": c.font.sz, "align": c.alignment.horizontal,
                               "border": c.border.left.style, "format": c.number_format}
out = {"sheets": wb.sheetnames, "cells": cells,
       "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth},
       "heights": {str(k): d.height for k, d in ws.row_dimensions.items() if d.height is not None},
       "merges": sorted(str(r) for r in ws.merged_cells.ranges),
       "maxRow": ws.max_row, "maxCol": ws.max_column}
print(json.dumps(out, ensure_ascii=False))
)PY";
}

// False when the reader cannot run here (no Python or no openpyxl); `error` says why.
inline bool read(const QString& path, QJsonObject& result, QString& error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script()), path});
    // Also false when the program could not be started, not only after the 60 seconds.
    if (!p.waitForFinished(60000)) {
        error = QStringLiteral("python3 did not run: ") + p.errorString();
        return false;
    }
    // Comes before the general check, which would otherwise report this case with an empty error
    // text.
    if (p.exitCode() == 3) {
        error = QStringLiteral("openpyxl is not installed");
        return false;
    }
    if (p.exitCode() != 0) {
        error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    result = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return true;
}

inline bool available()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // A crash is ruled out apart from the exit code, which means nothing unless the program ended
    // normally.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace xlsxreader
