/*
 * Turns a receipt template into text by replacing markers with the values of a payment.
 * CheckTemplateFile builds the path, CheckMarkers pairs markers with values, and FillCheck reads
 * the file and applies the pairs to its lines.
 */
#include "operations/actions/CheckReceipt.h"

#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"

#include <QFile>
#include <QFileInfo>

// Folder "data" and language "ru" give "data/report/check_ru.dat"; an empty folder gives a path
// relative to the working directory.
QString CheckTemplateFile(const QString& dataFolder, const QString& lang)
{
    QString folder = dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("report/check_") + lang + QStringLiteral(".dat");
}

// The order counts: FillCheck replaces one marker after another, so a marker inside an inserted
// value is replaced too if it comes later in this list.
QList<QPair<QString, QString>> CheckMarkers(const TLastPayment& last)
{
    return {{QStringLiteral("<%chek%>"), last.ExtTransact},   {QStringLiteral("<%transact%>"), last.Transact},
            {QStringLiteral("<%date%>"), last.Date},          {QStringLiteral("<%oper%>"), last.Oper},
            {QStringLiteral("<%summpay%>"), last.SummPay},    {QStringLiteral("<%summend%>"), last.SummEnd},
            {QStringLiteral("<%persent%>"), last.Persent},    {QStringLiteral("<%comiss%>"), last.Comiss},
            {QStringLiteral("<%syspersent%>"), last.SysPersent}, {QStringLiteral("<%syscomiss%>"), last.SysComiss},
            {QStringLiteral("<%params%>"), last.Params},      {QStringLiteral("<%curr%>"), last.Curr}};
}

// On failure value keeps its old content, since it is cleared after the file has been read.
// "A\r\nB" comes out as "A\nB\n", and an empty file gives an empty text.
bool FillCheck(const QString& file, const TLastPayment& last, QString& value, QString& err)
{
    if (!QFileInfo::exists(file)) {
        err = QStringLiteral("File not exist: ") + file;
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        err = FileErrorWithName(f);
        return false;
    }
    QStringList lines = Cp1251::toUnicode(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // the line feed that ends the last line
    const QList<QPair<QString, QString>> markers = CheckMarkers(last);
    value.clear();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        for (const auto& [marker, text] : markers)
            line.replace(marker, text, Qt::CaseSensitive);
        value += line + QLatin1Char('\n');
    }
    return true;
}
