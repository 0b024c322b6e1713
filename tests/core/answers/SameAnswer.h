/*
 * Runs an answer reader, keeps its outcome as a record and compares two such records.
 * ReadAnswerWith calls the reader with fixed command and script names and turns an EAnswerFormat
 * exception into a flag and a text. AnswerDifferences then goes from the outcome to the result's
 * fields, its named values and its tables, adding a line of text for what differs, and stops early
 * where a mismatch leaves nothing sensible to compare. compareTable does the same inside one
 * table, with cellText making a cell's type part of the compared text.
 */
#pragma once

// What two answer readers made of the same bytes, compared: the refusal or exception and its text, every value of
// the result and every column and cell of its tables. Shared by the readers' tests and the parser's fuzz target.
#include "core/answers/AnswerParser.h"
#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct TAnswerReading
{
    // Takes the reader's return value, so it stays false when the reader throws; raised tells that
    // case from a plain refusal.
    bool ok = false;
    bool raised = false;
    QString err; // the refusal, or the exception's text
    // Can be set although ok is false, if the reader filled it before it gave up.
    IResultCMDPtr res;
};

// `read` as ParseXML: (cmd, params, script, bytes, res, err) -> bool.
template <typename Reader>
TAnswerReading ReadAnswerWith(Reader read, const QByteArray& text)
{
    TAnswerReading r;
    try {
        // EAnswerFormat alone counts as an outcome to compare; another exception passes through to
        // the caller. What the reader wrote into r.res before throwing is kept.
        r.ok = read(QStringLiteral("cmd"), IHybridArrayPtr(), QStringLiteral("semtra/krv.py"), text, r.res, r.err);
    } catch (const EAnswerFormat& e) {
        r.raised = true;
        r.err = QString::fromStdString(e.what());
    }
    return r;
}

namespace SameAnswerDetail {

// The type id goes in front, so the integer 5 and the text "5" differ although both print as 5. An
// invalid variant and a null string get marks of their own, as toString() would make both look
// like an empty text.
inline QString cellText(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("<unassigned>");
    QString t = QString::number(v.metaType().id()) + QLatin1Char(':');
    if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
        return t + QStringLiteral("<null>");
    return t + v.toString();
}

inline void compareTable(const IDataSetPtr& a, const IDataSetPtr& b, const QString& where, QStringList& out)
{
    if (a->GetName() != b->GetName())
        out << where + QStringLiteral(" name: ") + a->GetName() + QStringLiteral(" / ") + b->GetName();
    if (a->GetColCount() != b->GetColCount() || a->GetRowCount() != b->GetRowCount()
        || a->GetCurRowIndex() != b->GetCurRowIndex()) {
        out << where + QStringLiteral(" size %1x%2@%3 / %4x%5@%6")
                           .arg(a->GetRowCount()).arg(a->GetColCount()).arg(a->GetCurRowIndex())
                           .arg(b->GetRowCount()).arg(b->GetColCount()).arg(b->GetCurRowIndex());
        // The loops below read both tables by the counts of a, so tables of different size must
        // not get there: b could be indexed past its end.
        return;
    }
    // Differing columns are all listed, while the cell loop further down stops at its first
    // difference, so one shifted row does not flood the output.
    for (int c = 0; c < a->GetColCount(); ++c) {
        const IColumnHeadItemPtr x = a->GetHeader()->GetItemByIndex(c), y = b->GetHeader()->GetItemByIndex(c);
        if (x->GetName() != y->GetName() || x->GetCaption() != y->GetCaption() || x->GetProcType() != y->GetProcType()
            || x->GetVisible() != y->GetVisible() || x->GetTypeOf() != y->GetTypeOf())
            out << where + QStringLiteral(" column %1: %2|%3|%4|%5 / %6|%7|%8|%9")
                               .arg(c).arg(x->GetName(), x->GetCaption(), x->GetProcType())
                               .arg(x->GetVisible()).arg(y->GetName(), y->GetCaption(), y->GetProcType())
                               .arg(y->GetVisible());
    }
    for (int r = 0; r < a->GetRowCount(); ++r)
        for (int c = 0; c < a->GetColCount(); ++c) {
            const QString x = cellText(a->GetItem(r, c)), y = cellText(b->GetItem(r, c));
            if (x != y) {
                out << where + QStringLiteral(" cell %1,%2: [%3] / [%4]").arg(r).arg(c).arg(x, y);
                return;
            }
        }
}

} // namespace SameAnswerDetail

// The differences, empty when the two readings are the same.
inline QStringList AnswerDifferences(const TAnswerReading& a, const TAnswerReading& b)
{
    QStringList out;
    if (a.ok != b.ok || a.raised != b.raised || a.err != b.err)
        out << QStringLiteral("outcome %1/%2 [%3] / %4/%5 [%6]")
                   .arg(a.ok).arg(a.raised).arg(a.err).arg(b.ok).arg(b.raised).arg(b.err);
    if (bool(a.res) != bool(b.res)) {
        out << QStringLiteral("a result only on one side");
        return out;
    }
    // Both results are set or both are empty here, so testing one is enough before both are
    // dereferenced.
    if (!a.res)
        return out;
    const IResultCMDPtr& x = a.res;
    const IResultCMDPtr& y = b.res;
    // The time of the results is left out, since two readings happen at different moments.
    if (x->GetCmd() != y->GetCmd() || x->GetStatus() != y->GetStatus() || x->GetResult() != y->GetResult()
        || x->GetResult_text() != y->GetResult_text() || x->GetStatus_text() != y->GetStatus_text()
        || x->GetDateLabel() != y->GetDateLabel() || x->GetTransact() != y->GetTransact()
        || x->GetExt_transact() != y->GetExt_transact() || x->GetParams() != y->GetParams())
        out << QStringLiteral("values: %1 %2 [%3] [%4] %5 / %6 %7 [%8] [%9] %10")
                   .arg(x->GetStatus()).arg(x->GetResult()).arg(x->GetResult_text(), x->GetStatus_text())
                   .arg(x->GetTransact()).arg(y->GetStatus()).arg(y->GetResult())
                   .arg(y->GetResult_text(), y->GetStatus_text()).arg(y->GetTransact());
    const IResultAnswerCollectionPtr p = x->GetAnswer(), q = y->GetAnswer();
    // Items are compared by position, which needs equal counts. On a mismatch just the counts are
    // reported, and the tables are still compared.
    if (p->Count() != q->Count()) {
        out << QStringLiteral("named values %1 / %2").arg(p->Count()).arg(q->Count());
    } else {
        // A null and an empty QString are equal for !=, so isNull is compared separately to tell a
        // missing value from an empty one.
        for (int i = 0; i < p->Count(); ++i)
            if (p->GetItems(i)->GetName() != q->GetItems(i)->GetName()
                || p->GetItems(i)->GetValue() != q->GetItems(i)->GetValue()
                || p->GetItems(i)->GetValue().isNull() != q->GetItems(i)->GetValue().isNull())
                out << QStringLiteral("named value %1: %2=%3 / %4=%5")
                           .arg(i).arg(p->GetItems(i)->GetName(), p->GetItems(i)->GetValue(),
                                       q->GetItems(i)->GetName(), q->GetItems(i)->GetValue());
    }
    const IDataSetCollectionPtr s = x->GetTables(), t = y->GetTables();
    if (s->GetCount() != t->GetCount()) {
        out << QStringLiteral("tables %1 / %2").arg(s->GetCount()).arg(t->GetCount());
        return out;
    }
    for (int i = 0; i < s->GetCount(); ++i)
        SameAnswerDetail::compareTable(s->GetItemByIndex(i), t->GetItemByIndex(i), QStringLiteral("table %1").arg(i),
                                       out);
    return out;
}
