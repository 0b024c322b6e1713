#pragma once

// The text of a PDF we wrote, read back by pdftotext with its layout kept. Empty when the tool is missing or
// fails, so the check reading it fails as well.

#include <QProcess>
#include <QString>

namespace testsupport {

inline QString PdfLayoutText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace testsupport
