// Antifraud rule texts of any content: the field-values condition is an answer document that reads back with
// every value in its row, in order, as an XML reader gives text (line ends as LF, blank-only text as empty); the
// same texts as a palette's call template parse into parameters of distinct names whose call pieces and call
// text are made without fault.
#include "fuzz/FuzzCheck.h"
#include "core/answers/AnswerParser.h"
#include "operations/antifraud/AntifraudRule.h"
#include "operations/antifraud/AntifraudTemplate.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

namespace {

QString asRead(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n')
            return text;
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList values;
    for (const QByteArray& v : bytes.split('\x01'))
        values.append(QString::fromUtf8(v));
    const qint64 ext = qint64(size) * 7919;
    const QString document = antifraud::FieldValuesDocument(values, ext);

    IResultCMDPtr back;
    QString err;
    try {
        Check(ParseXML(QStringLiteral("anti_fraud"), CreateHybridArray(), QStringLiteral("semtra/krv.py"), document,
                       back, err));
    } catch (const EAnswerFormat&) {
        std::abort();
    }
    IDataSetPtr table;
    Check(back->GetTableByName(QStringLiteral("tariff_plan_rule_form_fields"), table, err));
    Check(table->GetRowCount() == values.size());
    for (int r = 0; r < values.size(); ++r) {
        Check(table->GetItem(r, 0).toString() == QString::number(r + 1));
        Check(table->GetItem(r, 1).toString() == asRead(values.at(r)));
    }

    // The template: object name, description, and a script to check, from the first three texts.
    const QString object = values.value(0), description = values.value(1), script = values.value(2);
    const antifraud::TTemplate parsed = antifraud::ParseTemplate(object, description);
    QSet<QString> names;
    for (const antifraud::TTemplateParam& p : parsed.Params) {
        Check(!names.contains(p.Name));
        names.insert(p.Name);
    }
    const QString code = QStringLiteral("transact.amount");
    const IHybridArrayPtr pieces = CreateHybridArray(), optional = CreateHybridArray();
    const int count = antifraud::AddCallPieces(code, parsed, pieces, optional);
    Check(count == 2 * int(parsed.Params.size()) + 2);
    QString call, error;
    if (antifraud::BuildCall(pieces, optional, code, count, call, error))
        Check(call.startsWith(code + QLatin1Char('(')) && call.endsWith(QLatin1Char(')')));
    else
        Check(!error.isEmpty());
    (void)antifraud::CheckCalls(script, code, parsed);
    const QChar before = script.isEmpty() ? QChar() : script.front(), after = object.isEmpty() ? QChar() : object.back();
    (void)antifraud::SeparatedInsert(before, description.isEmpty() ? QStringLiteral("x") : description, after);
    return 0;
}
