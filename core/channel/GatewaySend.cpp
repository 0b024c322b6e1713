/*
 * Reads an answer by searching its text for named elements and fills one result object from them.
 * The "response" element is cut out first, and the header fields, the name and value pairs and the
 * tables are then searched for inside it. Text that does not convert leaves by an exception, and
 * the half-filled result is released with its unique pointer.
 */
#include "core/channel/GatewaySend.h"

#include "core/channel/XmlParser.h"
#include "core/text/TextUtils.h"

#include <QDate>
#include <QTime>

namespace {

// Status and result are 32-bit, as in the newer parser: a number beyond that is a conversion
// error rather than a value cut to fit (a result of 65536 must never read as 0, success). A
// text that is no number at all reads as 0, as every number of the older format does.
qint32 HeaderNumber(const QString& text, const char* what)
{
    const QString s = TrimControls(DeleteSpaceInNumber(text));
    qsizetype i = (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) ? 1 : 0;
    // Empty text and a lone sign both end here as 0.
    if (i == s.size())
        return 0;
    for (; i < s.size(); ++i)
        if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
            return 0;
    // What is left is a sign and digits, so the conversion can fail only by overflow. For example,
    // "12a" has already returned 0, "65536" passes, and "4294967296" fits 64 bits but is refused
    // by the range check.
    bool ok = false;
    const qint64 value = s.toLongLong(&ok);
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        throw EConvertError(QStringLiteral("'") + text.left(100) + QStringLiteral("' не является целым числом (")
                            + QLatin1String(what) + QLatin1Char(')'));
    return qint32(value);
}

} // namespace

uCMD_::TResultCMDPtr _ParseXML(const QByteArray& Text)
{
    auto res = std::make_unique<uCMD_::TResultCMD>();
    if (Text.trimmed().isEmpty())
        return res;
    const QString all = QString::fromUtf8(Text);
    const QString response = GetXmlElement(all, QStringLiteral("response"));
    if (response.trimmed().isEmpty())
        return res;

    res->transact = StrToBigInt(GetXmlElement(response, QStringLiteral("transact")));
    res->ext_transact = StrToBigInt(GetXmlElement(response, QStringLiteral("ext_transact")));
    const QString date = GetXmlElement(response, QStringLiteral("date"));
    // An absent or blank date leaves the field as constructed; anything else must decode, or the
    // whole answer is refused.
    if (!TrimControls(date).isEmpty())
        res->date = DateDecode(date);
    res->status = HeaderNumber(GetXmlElement(response, QStringLiteral("status")), "status");
    res->result = HeaderNumber(GetXmlElement(response, QStringLiteral("result")), "result");
    res->result_text = GetXmlElement(response, QStringLiteral("result_text"));

    const QString advanced = GetXmlElement(response, QStringLiteral("advanced"));
    // The position is carried from call to call, so the loop goes on after the last pair found.
    // Pairs are appended in text order and repeated names are kept.
    qsizetype pos = 0;
    QString name, value;
    while (GetXmlSubElement(advanced, pos, name, value))
        res->Answer.append({name, value});

    res->All = all;

    // The table search starts again from the beginning of the response, since the position above
    // belonged to another string.
    pos = 0;
    uCMD_::TResultFields table;
    while (GetXmlTableElement(response, pos, table)) {
        // The first table becomes the main one and later ones queue behind it in order. The
        // moved-from variable is filled again by the next search.
        if (!res->Table)
            res->Table = std::make_unique<uCMD_::TResultFields>(std::move(table));
        else
            res->advTables.push_back(std::move(table));
    }
    return res;
}

QDateTime DateDecode(const QString& Text)
{
    const QString t = TrimControls(Text);
    // The length test comes first because the fixed cuts below rely on it: "20230913140509" gives
    // 13 September 2023, 14:05:09. Fourteen digits are not enough by themselves, as month 13 or
    // hour 25 fails the validity test and throws.
    bool digits = t.size() == 14;
    for (QChar c : t)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits) {
        const QDate date(t.mid(0, 4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
        const QTime time(t.mid(8, 2).toInt(), t.mid(10, 2).toInt(), t.mid(12, 2).toInt());
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    throw EConvertError(QStringLiteral("'") + Text.left(100) + QStringLiteral("' не является датой и временем"));
}
