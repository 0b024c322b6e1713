#include "core/answers/AnswerDocumentParser.h"

#include "core/answers/AnswerParser.h"
#include "core/answers/AnswerValues.h"

#include "core/answers/DataSetTextRow.h"
#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"
#include "platform/Utf8.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <pugixml.hpp>

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <exception>
#include <new>
#include <vector>

namespace {

using namespace AnswerValues;

// How the document's bytes become text: UTF-8 answers are decoded, answers declared in
// the client's own code page are read as 1251.
enum class Source { Utf8, Cp1251 };

struct Decoder
{
    Source source = Source::Utf8;
    // Set when a 1251 document was parsed with its references left in place: a reference to a character 1251
    // lacks would otherwise become UTF-8 bytes inside 1251 text, read back as other letters.
    bool references = false;

    QString operator()(const char* s) const { return (*this)(s, std::strlen(s)); }
    QString operator()(const char* s, size_t n) const
    {
        if (source == Source::Utf8)
            return QString::fromUtf8(s, qsizetype(n));
        const QString text = Cp1251::toUnicode(QByteArray::fromRawData(s, qsizetype(n)));
        return references ? expandReferences(text) : text;
    }
};

// The element's text as a DOM reader gives it: the text of every descendant in order.
// The document is parsed with its character data embedded: an element's first text
// (before any child) is its own value.
QByteArray textBytes(const pugi::xml_node& node)
{
    QByteArray out(node.value());
    for (pugi::xml_node n = node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_element)
            out += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != node && !n.next_sibling())
            n = n.parent();
        if (!n || n == node)
            break;
        n = n.next_sibling();
    }
    return out;
}

QString nodeText(const pugi::xml_node& node, const Decoder& decode)
{
    if (!node.first_child()) {
        const char* own = node.value();
        return *own ? decode(own) : QString();
    }
    const QByteArray b = textBytes(node);
    return decode(b.constData(), size_t(b.size()));
}

// Checks the declaration and every node from the root down; the texts themselves are
// decoded when they are read.
bool ConversationXMLDocumentToAnsi(const pugi::xml_document& doc, bool mayHoldOtherNodes, Source& source,
                                   QString& err)
{
    pugi::xml_node decl;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_declaration) {
            decl = n;
            break;
        }
    if (!decl) {
        err = QStringLiteral("XML head not assigned");
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) {
        err = QStringLiteral("XML root not assigned");
        return false;
    }
    const pugi::xml_attribute version = decl.attribute("version");
    if (!version) {
        err = QStringLiteral("Attr not exist:VERSION");
        return false;
    }
    const pugi::xml_attribute encoding = decl.attribute("encoding");
    if (!encoding) {
        err = QStringLiteral("Attr not exist:ENCODING");
        return false;
    }
    if (!sameLatin(version.value(), "1.0")) {
        err = "Wrong xml VersionStr:" + QString::fromUtf8(version.value());
        return false;
    }
    const char* enc = encoding.value();
    if (sameLatin(enc, "windows-1251") || sameLatin(enc, "cp1251")) {
        source = Source::Cp1251;
    } else if (sameLatin(enc, "UTF-8")) {
        source = Source::Utf8;
    } else {
        err = "Source code page not supported:" + QString::fromUtf8(enc);
        return false;
    }

    if (!mayHoldOtherNodes)
        return true;
    // Iterative walk: a deeply nested answer cannot exhaust the stack.
    for (pugi::xml_node n = root.first_child(); n && n != root;) {
        switch (n.type()) {
        case pugi::node_element:
        case pugi::node_pcdata:
            break;
        default: {
            // The node kinds' numbers of the DOM: CDATA 4, processing instruction 7, comment 8.
            int id = 0;
            switch (n.type()) {
            case pugi::node_cdata: id = 4; break;
            case pugi::node_pi: id = 7; break;
            case pugi::node_comment: id = 8; break;
            case pugi::node_declaration: id = 7; break;
            case pugi::node_doctype: id = 10; break;
            default: id = int(n.type()); break;
            }
            err = "Unknown conversation XML node type ID:" + QString::number(id);
            return false;
        }
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling())
            n = n.parent();
        if (n == root)
            break;
        n = n.next_sibling();
    }
    return true;
}

// Comments, CDATA sections, processing instructions and document types all begin with
// "<!" or "<?", which text and attribute values cannot hold unescaped; without such bytes
// past the declaration the node walk has nothing to find.
bool mayHoldOtherNodes(const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    // The root begins at the first "<" that opens no declaration, PI or comment; what
    // comes before it is outside the root. (A "<" inside a comment there only makes the
    // start earlier, which checks more, never less.)
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        if (p + 1 == end)
            return false; // nothing can follow
        if (p[1] != '?' && p[1] != '!')
            break;
        ++p;
    }
    if (!p)
        return false;
    // "!" and "?" are rare in answers, so looking for them is faster than for "<"; both
    // are sought in one pass, as a long answer is read from memory, not from the cache.
    const char* q = p + 1;
#ifdef __SSE2__
    const __m128i bang = _mm_set1_epi8('!'), question = _mm_set1_epi8('?');
    for (; end - q >= 16; q += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        unsigned hits = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, bang), _mm_cmpeq_epi8(chunk, question))));
        for (; hits; hits &= hits - 1)
            if (q[__builtin_ctz(hits) - 1] == '<')
                return true;
    }
#endif
    for (; q < end; ++q)
        if ((*q == '!' || *q == '?') && q[-1] == '<')
            return true;
    return false;
}

struct TableNodes
{
    pugi::xml_node colNames;
    std::vector<pugi::xml_node> rows;
};

bool GetColumnNameAndValueXML(const pugi::xml_node& tableNode, TableNodes& nodes, const QString& tableName,
                              const Decoder& decode, QString& err)
{
    const pugi::xml_attribute colAttr = tableNode.attribute("col");
    if (!colAttr) {
        err = QStringLiteral("Не найден атрибут: [col]");
        return false;
    }
    const pugi::xml_attribute rowAttr = tableNode.attribute("row");
    if (!rowAttr) {
        err = QStringLiteral("Не найден атрибут: [row]");
        return false;
    }
    const qint32 colCount = toInt32(decode(colAttr.value()), "col");
    const qint32 rowCount = toInt32(decode(rowAttr.value()), "row");
    if (colCount < 1) {
        if (rowCount != 0) {
            err = QStringLiteral("[ColCount] равна нулю, при этом [RowCount] не равно нулю:") + QString::number(rowCount);
            return false;
        }
        return true;
    }
    nodes.colNames = tableNode.child("colnames");
    if (!nodes.colNames) {
        err = QStringLiteral("Не найдена секция: [colnames]");
        return false;
    }
    qint64 realCols = 0;
    for (pugi::xml_node c = nodes.colNames.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            ++realCols;
    if (realCols != colCount) {
        err = "Не совпадает число реальных и заявленных столбцов. [" + tableName + "]";
        return false;
    }
    if (rowCount >= 1) {
        for (pugi::xml_node r = tableNode.child("colvalues"); r; r = r.next_sibling("colvalues"))
            nodes.rows.push_back(r);
        if (qint64(nodes.rows.size()) != rowCount) {
            err = "Не совпадает число реальных и заявленных строк. [" + tableName + "]";
            return false;
        }
    }
    return true;
}

void ReadColumnName(const IDataSetPtr& dataSet, const pugi::xml_node& colNames, const Decoder& decode)
{
    for (pugi::xml_node c = colNames.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char* display = c.attribute("display").value();
        const bool visible = *display == 0 || sameLatin(display, "show");
        dataSet->AddColumn(decode(c.name()), trimBlanks(nodeText(c, decode)), ctNone, visible,
                           decode(c.attribute("type").value()));
    }
}

// Appends a text cell taking over `text`'s reference: QVariant(const QString&) would add one
// and the temporary's destructor drop it again, two atomic operations per cell on a block
// that the row's cells share.
void appendText(TArrayOfVariant& row, QString&& text)
{
    row.emplaceBack(QString());
    static_cast<QString*>(row.back().data())->swap(text);
}

// The texts of one row's cells in one block that they share (core/answers/DataSetTextRow.h): a long answer then costs one
// allocation per row instead of one per cell, and eight bytes of the table per cell instead of a variant. Each text
// is followed by a 0, so every cell is null-terminated.
TDataSetTextRow fillRowUtf8(const std::vector<pugi::xml_node>& cells, std::vector<char16_t>& scratch,
                            std::vector<qsizetype>& spans)
{
    const size_t n = cells.size();
    // UTF-16 never takes more units than UTF-8 takes bytes: the texts are decoded into the scratch room first, so
    // the row's block is only as long as its texts. A mixed-content cell (text beside child elements) is joined
    // before the room is counted, so the count is what is really decoded.
    std::vector<QByteArray> joined; // mixed-content cells, in the order of the cells
    qsizetype bytes = 0;
    spans.assign(2 * n, 0);
    for (size_t c = 0; c < n; ++c) {
        qsizetype length = 0;
        if (!cells[c].first_child()) {
            length = qsizetype(std::strlen(cells[c].value()));
        } else {
            joined.push_back(textBytes(cells[c]));
            length = joined.back().size();
        }
        spans[2 * c + 1] = length; // the byte count until the cell is decoded
        bytes += length + 1;
    }
    if (scratch.size() < size_t(bytes))
        scratch.resize(size_t(bytes));
    qsizetype used = 0;
    size_t nextJoined = 0;
    for (size_t c = 0; c < n; ++c) {
        const qsizetype length = spans[2 * c + 1];
        const char* text = cells[c].first_child() ? joined[nextJoined++].constData() : cells[c].value();
        spans[2 * c + 1] = 0;
        if (length == 0)
            continue;
        const qsizetype units =
            decodeUtf8(reinterpret_cast<const unsigned char*>(text), length, scratch.data() + used);
        scratch[size_t(used + units)] = 0;
        spans[2 * c] = used;
        spans[2 * c + 1] = units;
        used += units + 1;
    }
    TDataSetTextRow row(int(n), used);
    std::memcpy(row.Texts(), scratch.data(), sizeof(char16_t) * size_t(used));
    for (size_t c = 0; c < n; ++c)
        if (spans[2 * c + 1] != 0)
            row.SetCell(int(c), spans[2 * c], spans[2 * c + 1]);
    return row;
}

// One row's cells checked against the header and converted. False with the reason.
bool ReadRow(const pugi::xml_node& rowNode, size_t i, const std::vector<QByteArray>& names,
             const IColumnHeadCollectionPtr& header, const Decoder& decode, std::vector<pugi::xml_node>& cells,
             std::vector<char16_t>& scratch, std::vector<qsizetype>& spans, IDataSet& table, QString& err)
{
    const qsizetype colCount = qsizetype(names.size());
    cells.clear();
    for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            cells.push_back(c);
    if (qint64(cells.size()) != colCount) {
        err = QStringLiteral("Строка:[%1]. Разное количество записей в элементе строки XML и в заголовке XML (%2<>%3)")
                  .arg(i)
                  .arg(colCount)
                  .arg(cells.size());
        return false;
    }
    for (qsizetype c = colCount - 1; c >= 0; --c) {
        const pugi::xml_node& cell = cells[size_t(c)];
        if (!sameLatin(cell.name(), names[size_t(c)].constData())) {
            err = QStringLiteral("Строка:[%1]. Различны имя поля в строке данных:[%2] и в заголовке XML:[%3].")
                      .arg(i)
                      .arg(header->GetItemByIndex(int(c))->GetName(), decode(cell.name()));
            return false;
        }
    }
    if (decode.source == Source::Utf8) {
        AppendTextRow(table, fillRowUtf8(cells, scratch, spans));
    } else {
        TArrayOfVariant row;
        row.reserve(colCount);
        for (qsizetype c = 0; c < colCount; ++c)
            appendText(row, nodeText(cells[size_t(c)], decode));
        table.AddRow(row);
    }
    return true;
}

// Each row leaves the document once it is read, so the table grows into the room the row's nodes free instead of
// beside the whole document: a long answer then peaks near the size of its document alone. One thread does it all:
// rows converted on other threads would take their memory from those threads' heaps, beside the freed room.
bool ReadColumnValue(const IDataSetPtr& dataSet, const std::vector<pugi::xml_node>& rows, const Decoder& decode,
                     QString& err)
{
    const int colCount = dataSet->GetColCount();
    // Column names in the document's own bytes, compared ignoring Latin case.
    std::vector<QByteArray> names;
    names.reserve(size_t(colCount));
    const IColumnHeadCollectionPtr header = dataSet->GetHeader();
    for (int c = 0; c < colCount; ++c) {
        const QString name = header->GetItemByIndex(c)->GetName();
        names.push_back(decode.source == Source::Utf8 ? name.toUtf8() : Cp1251::fromUnicodeLossy(name));
    }

    std::vector<pugi::xml_node> cells;
    cells.reserve(size_t(colCount));
    std::vector<char16_t> scratch;
    std::vector<qsizetype> spans;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!ReadRow(rows[i], i, names, header, decode, cells, scratch, spans, *dataSet, err))
            return false;
        rows[i].parent().remove_child(rows[i]);
    }
    return true;
}

} // namespace

bool ParseAnswerDocument(const QString& cmd, const IHybridArrayPtr& params, const QString& script,
                         const QByteArray& text,
              IResultCMDPtr& res, QString& err)
{
    err.clear();
    if (text.isEmpty())
        return false;

    pugi::xml_document doc;
    // Character data embedded in its element halves the nodes of an answer's cells; the
    // text readers above take it from there.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                             pugi::parse_embed_pcdata;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.constData(), size_t(text.size()), options, pugi::encoding_utf8);
    if (!parsed && parsed.status != pugi::status_no_document_element)
        throw EAnswerFormat(QStringLiteral("Ошибка разбора XML: ") + XmlErrorText(parsed));

    Decoder decode;
    if (!ConversationXMLDocumentToAnsi(doc, mayHoldOtherNodes(text), decode.source, err))
        return false;
    // A 1251 answer with character references is read again with them left in place, for the decoder to turn
    // into characters after the bytes became text. Only such answers pay for the second reading.
    if (decode.source == Source::Cp1251 && text.contains("&#")) {
        doc.reset();
        const pugi::xml_parse_result again =
            doc.load_buffer(text.constData(), size_t(text.size()), options & ~pugi::parse_escapes, pugi::encoding_utf8);
        if (!again && again.status != pugi::status_no_document_element)
            throw EAnswerFormat(QStringLiteral("Ошибка разбора XML: ") + XmlErrorText(again));
        decode.references = true;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) {
        err = QStringLiteral("Not Assigned");
        return false;
    }

    res = CreateResultCMD(cmd, script);
    res->SetParams(params);

    pugi::xml_node transact, extTransact, date, status, result, resultText, statusText, advanced;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const char* name = n.name();
        if (std::strcmp(name, "transact") == 0)
            transact = n;
        else if (std::strcmp(name, "ext_transact") == 0)
            extTransact = n;
        else if (std::strcmp(name, "date") == 0)
            date = n;
        else if (std::strcmp(name, "status") == 0)
            status = n;
        else if (std::strcmp(name, "result") == 0)
            result = n;
        else if (std::strcmp(name, "result_text") == 0)
            resultText = n;
        else if (std::strcmp(name, "status_text") == 0)
            statusText = n;
        else if (std::strcmp(name, "advanced") == 0)
            advanced = n;
    }
    if (transact)
        res->SetTransact(toInt64OrZero(nodeText(transact, decode)));
    if (extTransact)
        res->SetExt_transact(toInt64OrZero(nodeText(extTransact, decode)));
    if (date)
        res->SetDateLabel(toAnswerDate(nodeText(date, decode)));
    if (status)
        res->SetStatus(toInt32(nodeText(status, decode), "status"));
    if (result)
        res->SetResult(toInt32(nodeText(result, decode), "result"));
    if (resultText)
        res->SetResult_text(nodeText(resultText, decode));
    if (statusText)
        res->SetStatus_text(nodeText(statusText, decode));

    if (advanced) {
        const IResultAnswerCollectionPtr answer = res->GetAnswer();
        for (pugi::xml_node c = advanced.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                answer->Add(CreateResultAnswerItem(decode(c.name()), nodeText(c, decode)));
    }

    const IDataSetCollectionPtr tables = res->GetTables();
    for (pugi::xml_node t = root.child("table"); t; t = t.next_sibling("table")) {
        const QString name = decode(t.attribute("name").value());
        const int index = tables->IndexOf(name);
        IDataSetPtr table;
        if (index >= 0) {
            table = tables->GetItemByIndex(index);
        } else {
            table = CreateDataSet(0, 0, name);
            tables->Add(table);
        }
        TableNodes nodes;
        if (!GetColumnNameAndValueXML(t, nodes, name, decode, err))
            return false;
        if (!nodes.colNames)
            continue;
        ReadColumnName(table, nodes.colNames, decode);
        if (!nodes.rows.empty()) {
            if (!ReadColumnValue(table, nodes.rows, decode, err))
                return false;
            table->ResetRowCur();
        }
    }
    return true;
}
