// Payment-form answers of any bytes: the fields and choices load, a field moves or goes, and the "form_fields"
// document sent back is an answer the server can read, with every field in its place, numbered 1..n.
#include "fuzz/FuzzCheck.h"
#include "core/answers/AnswerParser.h"
#include "services/forms/TransactFields.h"

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The last byte picks the edit; the rest is the answer.
    const uint8_t edit = data[size - 1];
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size - 1));
    IResultCMDPtr answer;
    QString err;
    try {
        if (!ParseXML(QStringLiteral("getparams_transact"), CreateHybridArray(), QStringLiteral("semtra/reg_transact.py"),
                      text, answer, err))
            return 0;
    } catch (const EAnswerFormat&) {
        return 0;
    }
    TTransactFields fields;
    (void)fields.Load(answer, err);
    if (const int n = fields.FieldCount(); n > 0) {
        (void)fields.MoveField(1 + edit % n, edit & 0x80);
        if (edit & 0x40)
            Check(fields.DeleteField(1 + (edit >> 1) % n));
    }

    QString document, error;
    QStringList warnings;
    if (!fields.CurFieldsTransact(document, error, warnings)) {
        Check(!error.isEmpty());
        return 0;
    }
    if (document.isEmpty())
        return 0;
    IResultCMDPtr back;
    QString backError;
    try {
        Check(ParseXML(QStringLiteral("form_fields"), CreateHybridArray(), QStringLiteral("semtra/reg_transact.py"),
                       document, back, backError));
    } catch (const EAnswerFormat&) {
        std::abort(); // a document the server cannot read
    }
    IDataSetPtr sent;
    if (back->GetTableByName(QStringLiteral("fields"), sent, backError) && sent->GetColCount() > 0) {
        Check(sent->GetRowCount() == fields.FieldCount());
        const int number = sent->GetHeader()->IndexOf(QStringLiteral("f_field"));
        for (int r = 0; number >= 0 && r < sent->GetRowCount(); ++r)
            Check(sent->GetItem(r, number).toString() == QString::number(r + 1));
    }
    return 0;
}
