// Feeds arbitrary bytes to ParseXML and walks whatever it builds: every cell, the XML
// and text forms of each table, and a text-form round trip. ParseXML must end every input as the document
// reader does: the same result, refusal or exception, to the last cell and the last letter of the message.
#include "FuzzCheck.h"
#include "core/answers/AnswerDocumentParser.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/GridTableCopy.h"
#include "platform/MemTable.h"
#include "core/text/VariantText.h"
#include "tests/core/answers/SameAnswer.h"

#include <cstdio>

#include <cstdint>
#include <cstdlib>

namespace {

QStringList cellsOf(const TMemTable& mem)
{
    QStringList cells;
    for (int r = 0; r < mem.RecordCount(); ++r)
        for (int f = 0; f < mem.FieldCount(); ++f)
            cells << VarToStr(mem.StoredCell(r, f));
    return cells;
}

// The grid table reads the answer's rows in place and converts its typed cells from the server's texts: what it
// shows so must be what it holds once it takes cells of its own.
void copyToGrid(const IDataSetPtr& table)
{
    TMemTable mem;
    QString err;
    if (!CopyTo(table, mem, nullptr, err) || mem.RecordCount() == 0)
        return;
    const QStringList inPlace = cellsOf(mem);
    mem.SetStoredCell(0, 0, QVariant(mem.StoredCell(0, 0)));
    fuzz::Check(cellsOf(mem) == inPlace);
}

void walk(const IDataSetPtr& table)
{
    table->ResetRowCur();
    while (table->Next())
        for (int c = 0; c < table->GetColCount(); ++c)
            (void)VarToStr(table->GetFieldByIndex(c));
    (void)table->ToString();
    copyToGrid(table);

    QString csv, err;
    if (!table->SaveToCSVBuffer(csv, err))
        std::abort();
    const IDataSetPtr back = CreateDataSet(0, 0, QString());
    if (table->GetColCount() == 0)
        return;
    if (!back->LoadFromCSVBuffer(csv, err) || back->GetColCount() != table->GetColCount()
        || back->GetRowCount() != table->GetRowCount())
        std::abort();
    for (int r = 0; r < table->GetRowCount(); ++r)
        for (int c = 0; c < table->GetColCount(); ++c)
            if (VarToStr(back->GetItem(r, c)) != VarToStr(table->GetItem(r, c)))
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        const auto parse = [](const QString& cmd, const IHybridArrayPtr& params, const QString& script,
                              const QByteArray& bytes, IResultCMDPtr& res, QString& err) {
            return ParseXML(cmd, params, script, bytes, res, err);
        };
        const QStringList differences =
            AnswerDifferences(ReadAnswerWith(parse, text), ReadAnswerWith(ParseAnswerDocument, text));
        if (!differences.isEmpty())
            std::fprintf(stderr, "%s\n", differences.join(QLatin1Char('\n')).toUtf8().constData());
        fuzz::Check(differences.isEmpty());
    }
    IResultCMDPtr res;
    QString err;
    try {
        if (!ParseXML(QStringLiteral("cmd"), CreateHybridArray(), QStringLiteral("semtra/krv.py"), text, res, err))
            return 0;
    } catch (const EAnswerFormat&) {
        return 0; // malformed XML, status, result or date: the documented refusal
    }
    (void)res->GetAnswerValue(QStringLiteral("id"));
    for (const IDataSetPtr& table : *res->GetTables())
        walk(table);
    return 0;
}
