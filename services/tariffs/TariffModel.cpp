/*
 * Converts tariff data between the forms that dialogs show and the forms that requests carry:
 * amounts, field-value conditions, posting templates, comma lists of codes and gateway check
 * lists. Field values travel as "number=value" items joined by commas, with values percent-encoded
 * as bytes of code page 1251, and two of the functions build XML tables from such data. The
 * code-list functions work as a pair: CodesToNames records the codes it could not name, and
 * NamesToCodes accepts those same codes back, so unknown entries survive an edit. The gateway
 * functions keep their state in the list items and are meant to run in the order fill, check,
 * read.
 */
#include "services/tariffs/TariffModel.h"
#include "core/text/AmountFormat.h"

#include "core/answers/GridTableCopy.h"
#include "core/answers/SEMTRA.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/text/CommaList.h"
#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/MemTable.h"
#include "shell/dialogs/CodeNames.h"

#include <QListWidget>

#include <cmath>

namespace tariffs {

QString Script()
{
    return QStringLiteral("semtra/tariff_plan.py");
}

QStringList CommissionPrefixes()
{
    return {QStringLiteral("pay_commission"), QStringLiteral("shop_commission"), QStringLiteral("pay_compensation"),
            QStringLiteral("shop_compensation")};
}

// Positions count from 1: the codes A and C in that order give "A=1&C=2", and an empty list gives
// an empty string.
QString SortString(const QStringList& codesInShownOrder)
{
    QStringList items;
    for (int i = 0; i < codesInShownOrder.size(); ++i)
        items.append(codesInShownOrder.at(i) + QLatin1Char('=') + QString::number(i + 1));
    return items.join(QLatin1Char('&'));
}

// QString::number ignores the user's locale, so the separator is a point: 1.125 becomes 112.5,
// rounds to 113 and goes out as "1.13".
QString AmountToWire(double value)
{
    // Half away from zero, as the edits show it, and never "-0.00".
    double rounded = std::round(value * 100.0) / 100.0;
    // Negative zero compares equal to zero, so this assignment replaces it. For -0.004 the
    // rounding gives -0.0, and the result is "0.00".
    if (rounded == 0.0)
        rounded = 0.0;
    return QString::number(rounded, 'f', 2);
}

// An empty or blank amount is shown as zero, formatted like any other.
QString AmountFromWire(const QString& wire)
{
    const QString text = wire.trimmed();
    return FormatAmountText(text.isEmpty() ? QStringLiteral("0.00") : text);
}

// ---- Field-value condition -----------------------------------------------------------------------------------

namespace {

// Covers control characters, the blank and the whole upper half of the code page, where the
// Cyrillic letters lie. "%" must be in the list, or a typed "%41" would come back from decoding as
// "A". The comma and "=" are not in it, so FieldValueRowProblem refuses them instead.
bool encodedByte(unsigned char b)
{
    if (b <= 0x20 || b >= 0x7F)
        return true;
    switch (b) {
    case '"': case '%': case '<': case '>': case '[': case ']': case '{': case '}':
    case '^': case '|': case '\\': case '`':
        return true;
    default:
        return false;
    }
}

// Accepts both letter cases, although EncodeFieldValue writes capitals. Since 0 is a valid digit,
// callers must test for a result below zero.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

const char* const kHex = "0123456789ABCDEF";

void addText(pugi::xml_node parent, const char* name, const QString& text)
{
    parent.append_child(name).text().set(text.toUtf8().constData());
}

} // namespace

// Works on the bytes of code page 1251, not UTF-8: "А 5%" with a Cyrillic А becomes "%C0%205%25".
// A character outside the code page is appended unencoded, and DecodeFieldValue passes such
// characters through.
QString EncodeFieldValue(const QString& value)
{
    QString out;
    // A character of the code page takes at most three characters in the output, "%" and two
    // digits.
    out.reserve(value.size() * 3);
    for (qsizetype i = 0; i < value.size(); ++i) {
        // One character at a time, a surrogate pair as one, so that one without a byte of 1251 is kept whole.
        const qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = value.mid(i, length);
        // The loop's own ++i takes the last step, so a surrogate pair moves the index by two in
        // total.
        i += length - 1;
        if (!Cp1251::canEncode(character)) {
            out.append(character);
            continue;
        }
        for (char ch : Cp1251::fromUnicodeLossy(character)) {
            const auto b = static_cast<unsigned char>(ch);
            if (encodedByte(b)) {
                out.append(QLatin1Char('%'));
                out.append(QLatin1Char(kHex[b >> 4]));
                out.append(QLatin1Char(kHex[b & 0x0F]));
            } else {
                out.append(QLatin1Char(ch));
            }
        }
    }
    return out;
}

// Reverses EncodeFieldValue. Neighbouring escapes are collected in `pending` and converted
// together; a plain character flushes them first, so that the order is kept: "%41b" gives "Ab".
QString DecodeFieldValue(const QString& encoded)
{
    // Plain characters may be anything the server sent back; only the escapes are bytes of 1251.
    QString out;
    QByteArray pending;
    auto flush = [&] {
        if (!pending.isEmpty()) {
            out.append(Cp1251::toUnicode(pending));
            pending.clear();
        }
    };
    for (int i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        // A "%" without two hex digits after it is treated as plain text, so "5%" and "%zz" come
        // through unchanged.
        if (c == QLatin1Char('%') && i + 2 < encoded.size() && hexDigit(encoded.at(i + 1)) >= 0
            && hexDigit(encoded.at(i + 2)) >= 0) {
            pending.append(char(hexDigit(encoded.at(i + 1)) * 16 + hexDigit(encoded.at(i + 2))));
            i += 2;
            continue;
        }
        flush();
        out.append(c);
    }
    // Without this last flush, escapes at the end of the text would be lost.
    flush();
    return out;
}

// An empty result means the row can be written. The number is trimmed before the test but the
// value is not, so a value of one blank is accepted.
QString FieldValueRowProblem(const TFieldValueItem& item, int row)
{
    if (item.Num.trimmed().isEmpty() || item.Value.isEmpty())
        return QStringLiteral("Не удалось найти ключ/значение для строки ") + QString::number(row);
    // Both characters are separators in the joined text and EncodeFieldValue leaves them as they
    // are, so ParseFieldValues would split the item in the wrong place.
    const auto unwritable = [](const QString& s) {
        return s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('='));
    };
    if (unwritable(item.Num) || unwritable(item.Value))
        return QStringLiteral("Номер поля и значение не могут содержать \",\" и \"=\" (строка ") + QString::number(row)
               + QLatin1Char(')');
    return QString();
}

QString FieldValuesText(const QList<TFieldValueItem>& items)
{
    QStringList parts;
    for (const TFieldValueItem& item : items)
        parts.append(item.Num.trimmed() + QLatin1Char('=') + EncodeFieldValue(item.Value));
    return parts.join(QLatin1Char(','));
}

// Blank text is a valid empty condition. "101=A,102=" gives two items, the second with an empty
// value, while "101" or a trailing comma fails because the item does not split into exactly two
// parts.
bool ParseFieldValues(const QString& text, QList<TFieldValueItem>& items, QString& error)
{
    items.clear();
    if (text.trimmed().isEmpty())
        return true;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QStringList parts = item.split(QLatin1Char('='));
        if (parts.size() != 2) {
            error = QStringLiteral("Не удалось найти номер поля и/или его значение для \"") + item
                    + QLatin1Char('"');
            // Drops the items parsed so far, so that a failed call does not hand over half a
            // condition.
            items.clear();
            return false;
        }
        items.append({parts.at(0).trimmed(), DecodeFieldValue(parts.at(1))});
    }
    return true;
}

// Parses first to validate, then builds the table from the raw text. For "101=A%20B" the table has
// row="1" and one colvalues with num 101 and value "A%20B".
bool FieldValuesDocument(const QString& text, qint64 extTransact, QString& document, QString& error)
{
    document.clear();
    QList<TFieldValueItem> items;
    if (!ParseFieldValues(text, items, error))
        return false;
    // No condition gives an empty document and true, so callers can tell it from a parse error.
    if (items.isEmpty())
        return true;
    TSEMTRA semtra(extTransact);
    pugi::xml_node table = semtra.GetTable(QStringLiteral("tariff_plan_rule_form_fields"));
    table.append_attribute("row").set_value(QString::number(items.size()).toUtf8().constData());
    table.append_attribute("col").set_value("2");
    pugi::xml_node names = table.append_child("colnames");
    addText(names, "num", QStringLiteral("Номер"));
    addText(names, "value", QStringLiteral("Значение"));
    // The values go as the text holds them, still encoded: a condition read from the server goes back as it came.
    for (const QString& item : text.split(QLatin1Char(','))) {
        // ParseFieldValues has accepted this same text, so exactly two parts are certain here and
        // both can be indexed unchecked.
        const QStringList parts = item.split(QLatin1Char('='));
        pugi::xml_node row = table.append_child("colvalues");
        addText(row, "num", parts.at(0).trimmed());
        addText(row, "value", parts.at(1));
    }
    document = semtra.ToString();
    return true;
}

namespace {

// Each item of a comma list whose single "=" parts a number from a value, with the value converted.
QString mapFieldValues(const QString& text, QString (*convert)(const QString&))
{
    if (text.isEmpty())
        return text;
    QStringList items = text.split(QLatin1Char(','));
    for (QString& item : items) {
        // An item with no "=" or with several is left as it stands, so ParseFieldValues can still
        // report it in the user's own wording.
        const QStringList parts = item.split(QLatin1Char('='));
        if (parts.size() == 2)
            item = parts.at(0) + QLatin1Char('=') + convert(parts.at(1));
    }
    return items.join(QLatin1Char(','));
}

} // namespace

QString FieldValuesShown(const QString& text)
{
    return mapFieldValues(text, &DecodeFieldValue);
}

QString FieldValuesFromShown(const QString& shown)
{
    return mapFieldValues(shown, &EncodeFieldValue);
}

// ---- Limits ----------------------------------------------------------------------------------------------------

const QHash<QString, QString>& LimitStrategyCaptions()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A QHash has no dependable order; a list that needs one must set it itself.
    static const QHash<QString, QString> captions{{QStringLiteral("unlimited"), QStringLiteral("Без ограничений")},
                                                  {QStringLiteral("restricted"), QStringLiteral("Ограничить")},
                                                  {QStringLiteral("forbidden"), QStringLiteral("Запретить платежи")}};
    return captions;
}

// ---- Posting templates -----------------------------------------------------------------------------------------

QString PadVo(const QString& vo)
{
    // "1" becomes "01" and an empty value "00"; anything longer than two characters is kept whole.
    return vo.trimmed().rightJustified(2, QLatin1Char('0'));
}

QString PurposeToStored(const QString& typed)
{
    QString s = typed;
    // The pair must be replaced before the single characters, or one Windows line break would
    // become two semicolons. "A\r\nB" gives "A;B".
    s.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    s.replace(QLatin1Char('\r'), QLatin1Char(';'));
    s.replace(QLatin1Char('\n'), QLatin1Char(';'));
    // U+2029 is the paragraph separator that Qt text documents use inside selected text.
    s.replace(QChar(0x2029), QLatin1Char(';'));
    return s;
}

QString PurposeToShown(const QString& stored)
{
    QString s = stored;
    s.replace(QLatin1Char(';'), QLatin1Char('\n'));
    return s;
}

// An inactive table gives an empty list, the same result as a table without rows.
QList<TPostingTemplate> PostingTemplates(const TMemTable& table)
{
    QList<TPostingTemplate> out;
    if (!table.Active())
        return out;
    // A column the table does not have and a null cell both read as an empty string, so tables
    // with fewer columns can still be used.
    const auto text = [&table](int row, const char* name) {
        const int f = table.FindField(QLatin1String(name));
        if (f < 0 || table.IsNull(row, f))
            return QString();
        return table.Cell(row, f).toString();
    };
    for (int row = 0; row < table.RecordCount(); ++row) {
        TPostingTemplate t;
        t.EntryCode = text(row, "entry_code");
        t.Vo = text(row, "vo");
        t.DebetZenk = text(row, "debet_zenk");
        t.CreditZenk = text(row, "credit_zenk");
        t.Sum = text(row, "sum");
        t.Purpose = text(row, "purpose");
        t.SummaryDebet = text(row, "summary_debet");
        t.SummaryCredit = text(row, "summary_credit");
        t.SummaryPurpose = text(row, "summary_purpose");
        t.VisibleConsolidated = text(row, "visible_consolidated");
        t.Return = text(row, "return");
        t.Mission = text(row, "mission");
        out.append(t);
    }
    return out;
}

QString PostingsDocument(const QList<TPostingTemplate>& templates, qint64 extTransact)
{
    TSEMTRA semtra(extTransact);
    pugi::xml_node table = semtra.GetTable(QStringLiteral("tariff_plan_rule_postings_entry"));
    table.append_attribute("row").set_value(QString::number(templates.size()).toUtf8().constData());
    table.append_attribute("col").set_value("2");
    pugi::xml_node names = table.append_child("colnames");
    addText(names, "entry_code", QStringLiteral("Код шаблона проводки"));
    addText(names, "vo", QStringLiteral("Вид операции"));
    addText(names, "debet_zenk", QStringLiteral("Шаблон счёта дебета"));
    addText(names, "credit_zenk", QStringLiteral("Шаблон счёта кредита"));
    addText(names, "sum", QStringLiteral("Шаблон суммы"));
    addText(names, "purpose", QStringLiteral("Шаблон назначения проводки"));
    addText(names, "summary_debet", QStringLiteral("Шаблон дебета консолидированного счёта"));
    addText(names, "summary_credit", QStringLiteral("Шаблон кредита консолидированного счёта"));
    addText(names, "summary_purpose", QStringLiteral("Шаблон консолидированного назначения"));
    addText(names, "visible_consolidated", QStringLiteral("Отображать в консолидированном реестре"));
    addText(names, "return", QStringLiteral("Возвращение при аннулировании"));
    for (const TPostingTemplate& t : templates) {
        pugi::xml_node row = table.append_child("colvalues");
        addText(row, "entry_code", t.EntryCode);
        // The operation kind is padded on the way out, while PostingTemplates reads it as stored.
        addText(row, "vo", PadVo(t.Vo));
        addText(row, "debet_zenk", t.DebetZenk);
        addText(row, "credit_zenk", t.CreditZenk);
        addText(row, "sum", t.Sum);
        addText(row, "purpose", t.Purpose);
        addText(row, "summary_debet", t.SummaryDebet);
        addText(row, "summary_credit", t.SummaryCredit);
        addText(row, "summary_purpose", t.SummaryPurpose);
        addText(row, "visible_consolidated", t.VisibleConsolidated);
        addText(row, "return", t.Return);
        addText(row, "mission", t.Mission);
    }
    QString text = semtra.ToString();
    // Runs on the finished text, so these characters go wherever they stand literally, between
    // elements or inside values. A purpose in its stored form marks its line breaks with ";" and
    // is not affected.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\t'));
    return text;
}

// ---- Code lists ------------------------------------------------------------------------------------------------

QString MissingCodeText(const QString& item)
{
    return QStringLiteral("Для команды \"") + item + QStringLiteral("\" не найден код!");
}

namespace {

struct TColumns
{
    const char* name;
    const char* code;
};

// Currencies leave the switch and share the final return, which also gives the function a result
// for a value outside the enum.
TColumns columnsOf(TCodeKind kind)
{
    switch (kind) {
    case TCodeKind::Commands:
        return {"cmd", "code"};
    case TCodeKind::Points:
        return {"name", "num_point"};
    case TCodeKind::Currencies:
        break;
    }
    return {"small_name", "code"};
}

// These two words stand for themselves in a currency list, in any letter case. Both conversions
// pass them through before the table is consulted, so they work without a table as well.
bool isCurrencyWord(TCodeKind kind, const QString& item)
{
    return kind == TCodeKind::Currencies
           && (item.compare(QLatin1String("fiat"), Qt::CaseInsensitive) == 0
               || item.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0);
}

// One item through the shared converter: quoted, so that a name with blanks stays one item there.
QString lookUp(TMemTable* table, const QString& item, const char* key, const char* result, bool& found)
{
    // Quotes inside the item are doubled before it is wrapped: A "B" is passed as "A ""B""".
    QString quoted = item;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    found = true;
    const QString value = codenames::FindValues(table, QLatin1Char('"') + quoted + QLatin1Char('"'),
                                                QLatin1String(key), QLatin1String(result),
                                                [&found](const QString&) {
                                                    found = false;
                                                    return QString();
                                                });
    // A row whose result column is empty counts as not found, so an empty code does not slip into
    // the joined list.
    if (value.isEmpty())
        found = false;
    return value;
}

// With no table, a closed one or a missing column, the callers skip the lookup and treat the items
// as unknown instead of failing.
bool usable(TMemTable* table, const TColumns& c)
{
    return table && table->Active() && table->FindField(QLatin1String(c.name)) >= 0
           && table->FindField(QLatin1String(c.code)) >= 0;
}

} // namespace

// An item is tried as a currency word, then in the table, then among the kept codes. What remains
// goes to `missing`, or is left out of the result when the caller passes no list.
QString NamesToCodes(TCodeKind kind, TMemTable* table, const QString& names, QStringList* missing,
                     const QStringList& keptCodes)
{
    const TColumns c = columnsOf(kind);
    const bool canLook = usable(table, c);
    QStringList out;
    for (const QString& item : SplitCommaList(names)) {
        if (isCurrencyWord(kind, item)) {
            out.append(item);
            continue;
        }
        bool found = false;
        const QString code = canLook ? lookUp(table, item, c.name, c.code, found) : QString();
        if (found)
            out.append(code);
        else if (keptCodes.contains(item))
            out.append(item);
        else if (missing)
            missing->append(item);
    }
    return out.join(QLatin1Char(','));
}

// An unknown code is shown as the code itself. For "12,99" with 99 not in the table, the text is
// the name of 12 followed by 99, and 99 joins keptCodes, which NamesToCodes needs to turn the text
// back into "12,99".
QString CodesToNames(TCodeKind kind, TMemTable* table, const QString& codes, QStringList* keptCodes)
{
    const TColumns c = columnsOf(kind);
    const bool canLook = usable(table, c);
    QStringList out;
    for (const QString& item : SplitCommaList(codes)) {
        if (isCurrencyWord(kind, item)) {
            out.append(item);
            continue;
        }
        bool found = false;
        const QString name = canLook ? lookUp(table, item, c.code, c.name, found) : QString();
        if (found) {
            out.append(name);
        } else {
            out.append(item);
            if (keptCodes && !keptCodes->contains(item))
                keptCodes->append(item);
        }
    }
    return out.join(QLatin1Char(','));
}

// Reports the first unknown name and empties `codes`, so a partial list cannot be sent by mistake.
// The kept codes should be those that CodesToNames collected for the same field.
bool NamesToCodesForSave(TCodeKind kind, TMemTable* table, const QString& names, const QStringList& keptCodes,
                         QString& codes)
{
    QStringList missing;
    codes = NamesToCodes(kind, table, names, &missing, keptCodes);
    if (missing.isEmpty())
        return true;
    ShowError(MissingCodeText(missing.first()));
    codes.clear();
    return false;
}

bool CurrencyTable(const IDataSetPtr& source, TMemTable& table, QString& error)
{
    if (!source) {
        error = QStringLiteral("Нет списка валют");
        return false;
    }
    // Both columns are checked before copying because the lookup for currencies depends on them;
    // without this the table would load and then fail to match.
    if (!source->FindField(QStringLiteral("code")) || !source->FindField(QStringLiteral("small_name"))) {
        error = QStringLiteral("В списке валют нет столбцов \"code\" и \"small_name\"");
        return false;
    }
    return CopyTo(source, table, nullptr, true, error);
}

// Returns false just for a missing table; a table without usable rows gives true and an empty
// list. Rows with a blank protocol are not offered.
bool FillGateways(QListWidget& list, const IDataSetPtr& hows)
{
    list.clear();
    if (!hows)
        return false;
    const auto cell = [&hows](int row, const char* name) {
        const int col = hows->GetHeader()->IndexOf(QLatin1String(name));
        return col < 0 ? QString() : hows->GetItem(row, col).toString();
    };
    for (int row = 0; row < hows->GetRowCount(); ++row) {
        if (cell(row, "protocol").trimmed().isEmpty())
            continue;
        const QString num = cell(row, "num");
        // Passing the list to the constructor appends the item and makes the list its owner. The
        // number is also stored as item data, so reading it back does not depend on the caption.
        auto* item = new QListWidgetItem(num + QLatin1Char(' ') + cell(row, "name"), &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, num);
    }
    return true;
}

// Call it after FillGateways, which clears the list. Listed gateways are checked or unchecked to
// match, and wanted numbers not in the list are added checked, so that saving does not lose them:
// with 1 and 2 listed, "2,7" checks 2 and adds 7.
void CheckGateways(QListWidget& list, const QString& numbers, const IDataSetPtr& hows)
{
    const QStringList wanted = SplitCommaList(numbers);
    QStringList listed;
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* item = list.item(i);
        const QString num = item->data(Qt::UserRole).toString();
        listed.append(num);
        item->setCheckState(wanted.contains(num) ? Qt::Checked : Qt::Unchecked);
    }
    for (const QString& num : wanted) {
        if (listed.contains(num))
            continue;
        // Recorded at once so that a number repeated in the stored text adds one item.
        listed.append(num);
        QString caption = num;
        // This search includes the rows FillGateways skipped for their blank protocol, so such a
        // gateway still gets its name. Otherwise the bare number is the caption.
        if (hows) {
            const int numCol = hows->GetHeader()->IndexOf(QStringLiteral("num"));
            const int nameCol = hows->GetHeader()->IndexOf(QStringLiteral("name"));
            for (int row = 0; numCol >= 0 && nameCol >= 0 && row < hows->GetRowCount(); ++row)
                if (hows->GetItem(row, numCol).toString() == num) {
                    caption += QLatin1Char(' ') + hows->GetItem(row, nameCol).toString();
                    break;
                }
        }
        auto* item = new QListWidgetItem(caption, &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, num);
    }
}

// The numbers come out in list order, which may differ from the order of the text given to
// CheckGateways. Nothing checked gives an empty string.
QString CheckedGateways(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked)
            out.append(list.item(i)->data(Qt::UserRole).toString());
    return out.join(QLatin1Char(','));
}

} // namespace tariffs
