/*
 * Keeps a thread-safe bag of named values in insertion order and writes it out as text, XML or a
 * URL-encoded windows-1251 form body. For a body, encodeBody copies the bag, converts each name
 * and value to bytes and adds them to a TFormBody, either already encoded or raw, to be encoded
 * when read. RequestFormBody and RequestBody refuse a text that cannot be sent in 1251, while
 * HybridArrayToURLEncodedBody falls back to a lossy conversion. TFormBody::Read hands the body out
 * in pieces and keeps its place between calls, so Rewind is needed before reading it again.
 */
#include "core/answers/HybridArray.h"
#include "core/answers/RequestBody.h"

#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"
#include "platform/Codepage.h"
#include "platform/Currency.h"
#include "platform/Variant.h"

#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

QString fromUtf8(const char* s) { return QString::fromUtf8(s); }
QByteArray toUtf8(const QString& s) { return s.toUtf8(); }

// Each access to the store is made under FCS. FNames and FValues have the same length, and FIndex
// maps each name to its position in both, so whatever adds or removes an entry must update all
// three under one lock.
class THybridArray final : public IHybridArray
{
public:
    QVariant GetItems(int index) const override
    {
        QMutexLocker lock(&FCS);
        checkIndex(index);
        return FValues.at(index);
    }

    void SetItems(int index, const QVariant& value) override
    {
        QMutexLocker lock(&FCS);
        checkIndex(index);
        FValues[index] = value;
    }

    // An unknown name gives an invalid QVariant, unlike an index out of range, which throws. Use
    // NameExist to tell a missing name from one stored with an empty value.
    QVariant GetItems(const QString& name) const override
    {
        QMutexLocker lock(&FCS);
        const auto it = FIndex.constFind(name);
        return it == FIndex.constEnd() ? QVariant() : FValues.at(*it);
    }

    void SetItems(const QString& name, const QVariant& value) override
    {
        QMutexLocker lock(&FCS);
        const auto it = FIndex.constFind(name);
        if (it != FIndex.constEnd()) {
            FValues[*it] = value;
            return;
        }
        // The size before the append is the position the new entry is about to take, so the index
        // is written first. An existing name returned above keeps its place and only changes its
        // value.
        FIndex.insert(name, int(FNames.size()));
        FNames.append(name);
        FValues.append(value);
    }

    // A linear search in insertion order that compares the values as text: if several entries hold
    // the value, the name added first is returned, and an invalid QVariant if none does.
    QVariant GetKey(const QString& byValue) const override
    {
        QMutexLocker lock(&FCS);
        for (qsizetype i = 0; i < FValues.size(); ++i)
            if (SameText(VarToStr(FValues.at(i)), byValue))
                return QVariant(FNames.at(i));
        return QVariant();
    }

    void Clear() override
    {
        QMutexLocker lock(&FCS);
        FNames.clear();
        FValues.clear();
        FIndex.clear();
    }

    int GetCount() const override
    {
        QMutexLocker lock(&FCS);
        return int(FNames.size());
    }

    TArrayOfNames GetNames() const override
    {
        QMutexLocker lock(&FCS);
        return FNames;
    }

    bool NameExist(const QString& name) const override
    {
        QMutexLocker lock(&FCS);
        return FIndex.contains(name);
    }

    bool NamesExist(const TArrayOfNames& names) const override
    {
        QMutexLocker lock(&FCS);
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            if (!FIndex.contains(names.at(i)))
                return false;
        return true;
    }

    void LoadFrom(const IHybridArrayPtr& source, bool append) override
    {
        // Snapshot the source first: taking both locks at once could deadlock two bags
        // loading from each other.
        TArrayOfNames names;
        QList<QVariant> values;
        // A null source counts as an empty one: without `append` the bag ends up empty, with it
        // nothing changes. As the values are read before Clear, a bag can also be loaded from
        // itself.
        if (source) {
            names = source->GetNames();
            values.reserve(names.size());
            for (const QString& n : names)
                values.append(source->GetItems(n));
        }
        QMutexLocker lock(&FCS);
        if (!append)
            Clear();
        for (qsizetype i = 0; i < names.size(); ++i)
            SetItems(names.at(i), values.at(i));
    }

    // Reads from the last attribute or child to the first, so the bag holds them in reverse
    // document order: a="1" b="2" is stored as b, a. Of children sharing a name the first in the
    // document wins, since its value is set last: <x>1</x><x>2</x> leaves x as "1".
    void LoadFrom(const pugi::xml_node& element, TXMLDataExchangeType type, bool append) override
    {
        QMutexLocker lock(&FCS);
        if (!append)
            Clear();
        if (type == xdeAttributes) {
            for (pugi::xml_attribute a = element.last_attribute(); a; a = a.previous_attribute())
                SetItems(fromUtf8(a.name()), QVariant(fromUtf8(a.value())));
        } else {
            // Comments and loose text between the children are skipped. A child without text of
            // its own gives an empty string, and the contents of elements nested deeper are not
            // read.
            for (pugi::xml_node c = element.last_child(); c; c = c.previous_sibling())
                if (c.type() == pugi::node_element)
                    SetItems(fromUtf8(c.name()), QVariant(fromUtf8(c.text().get())));
        }
    }

    // The names are the line numbers counted from "0". With `append`, entries already named "0",
    // "1" and so on are overwritten rather than added after.
    void LoadFrom(const QStringList& lines, bool append) override
    {
        if (!append) {
            QMutexLocker lock(&FCS);
            Clear();
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QMutexLocker lock(&FCS);
            SetItems(QString::number(i), QVariant(lines.at(i)));
        }
    }

    void SaveTo(pugi::xml_node element, TXMLDataExchangeType type, bool append) const override
    {
        QMutexLocker lock(&FCS);
        if (type == xdeAttributes) {
            if (!append)
                element.remove_attributes();
            for (qsizetype i = 0; i < FNames.size(); ++i) {
                const QByteArray name = toUtf8(FNames.at(i));
                // An attribute that is already there is reused, so appending updates it in place.
                // The element branch below has no such lookup: appending to an element that
                // already has a child of that name adds a second one.
                pugi::xml_attribute a = element.attribute(name.constData());
                if (!a)
                    a = element.append_attribute(name.constData());
                a.set_value(toUtf8(VarToStr(FValues.at(i))).constData());
            }
        } else {
            if (!append)
                element.remove_children();
            for (qsizetype i = 0; i < FNames.size(); ++i) {
                pugi::xml_node c = element.append_child(toUtf8(FNames.at(i)).constData());
                c.text().set(toUtf8(VarToStr(FValues.at(i))).constData());
            }
        }
    }

    void ClearElementByName(const QString& name) override
    {
        QMutexLocker lock(&FCS);
        const auto it = FIndex.constFind(name);
        if (it == FIndex.constEnd())
            throw std::out_of_range("Key not found: " + name.toStdString());
        const int pos = *it;
        FNames.removeAt(pos);
        FValues.removeAt(pos);
        FIndex.erase(it);
        // Entries behind the removed one have moved down by one in both lists, so their positions
        // follow. Removing b from a, b, c takes position 1 away and changes c from 2 to 1; without
        // this, c would be looked up past the end.
        for (auto i = FIndex.begin(); i != FIndex.end(); ++i)
            if (*i > pos)
                --*i;
    }

    bool IsEqual(const IHybridArrayPtr& other) const override
    {
        if (!other)
            return false;
        return IsEqual(other, GetNames());
    }

    // Compares only the names given, after the entry counts of the two bags have matched. A name a
    // bag lacks is compared as an invalid QVariant. No lock is held across the loop, each getter
    // taking its own, so two bags compared with each other from two threads cannot deadlock.
    bool IsEqual(const IHybridArrayPtr& other, const TArrayOfNames& names) const override
    {
        if (!other)
            return false;
        if (other.get() == this)
            return true;
        if (other->GetCount() != GetCount())
            return false;
        for (const QString& n : names)
            if (!VarSameValue(other->GetItems(n), GetItems(n)))
                return false;
        return true;
    }

private:
    // To be called with FCS held, so that the size cannot change between the check and the access
    // that follows.
    void checkIndex(int index) const
    {
        if (index < 0 || index >= FNames.size())
            throw std::out_of_range("Index out of range: " + std::to_string(index));
    }

    // Recursive because the LoadFrom overloads call Clear and SetItems, and these lock again on
    // the same thread. A plain mutex would deadlock there.
    mutable QRecursiveMutex FCS;
    // The store: names and values in parallel, insertion order, hashed by exact name.
    QStringList FNames;
    QList<QVariant> FValues;
    QHash<QString, int> FIndex;
};

// Rounds a plain decimal text ("-123.456", no exponent) half away from zero to `decimals`.
std::string roundDecimalText(std::string text, int decimals)
{
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.erase(0, 1);
    }
    std::string whole = text, frac;
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        whole = text.substr(0, dot);
        frac = text.substr(dot + 1);
    }
    if (whole.empty())
        whole = "0";
    bool roundUp = false;
    if (int(frac.size()) > decimals) {
        roundUp = frac[size_t(decimals)] >= '5';
        frac.resize(size_t(decimals));
    } else {
        frac.append(size_t(decimals) - frac.size(), '0');
    }
    std::string digits = whole + frac;
    if (roundUp) {
        // Carries through trailing nines. "-9.996" to 2 decimals gives the digits "999", which
        // turn to "000" and get a leading 1; cutting the last two digits off "1000" then gives
        // "-10.00".
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    whole = digits.substr(0, digits.size() - size_t(decimals));
    frac = digits.substr(digits.size() - size_t(decimals));
    if (negative && digits.find_first_not_of('0') == std::string::npos)
        negative = false; // no "-0.00"
    std::string out = negative ? "-" : "";
    out += whole;
    if (decimals > 0) {
        out += '.';
        out += frac;
    }
    return out;
}

QString fixedDouble(double value, QChar separator, int decimals)
{
    // Both special values are returned before the rounding, which understands nothing but plain
    // digits, a sign and a dot.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The shortest decimal that reads back as the value: 1.005 is meant as 1.005, not as
    // its binary neighbour 1.00499999...
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    QString s = QString::fromStdString(roundDecimalText(std::string(buf, r.ptr), decimals));
    // Replaced only after the rounding, since roundDecimalText looks for "." to find the fraction.
    if (separator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), separator);
    return s;
}

} // namespace

IHybridArrayPtr CreateHybridArray() { return std::make_shared<THybridArray>(); }

IHybridArrayPtr CreateHybridArray(const TArrayOfNames& names)
{
    auto bag = std::make_shared<THybridArray>();
    for (const QString& n : names)
        bag->SetItems(n, QVariant());
    return bag;
}

IHybridArrayPtr CreateHybridArray(const IHybridArrayPtr& source)
{
    auto bag = std::make_shared<THybridArray>();
    bag->LoadFrom(source, false);
    return bag;
}

// Only currency, double and float values get a fixed number of decimals; others, integers among
// them, come out as VarToStr gives them. A negative `decimals` counts as 0.
QString VarToStrFixed(const QVariant& value, QChar decimalSeparator, int decimals)
{
    decimals = std::max(decimals, 0);
    if (Variant::isCurrency(value)) {
        const Currency c = value.value<Currency>();
        if (decimals <= 4)
            return c.toString(decimals, decimalSeparator);
        // Currency is asked for at most four decimals and the rest is filled with zeros: six
        // decimals are its four and "00".
        return c.toString(4, decimalSeparator) + QString(decimals - 4, QLatin1Char('0'));
    }
    const int id = value.metaType().id();
    if (id == QMetaType::Double)
        return fixedDouble(value.toDouble(), decimalSeparator, decimals);
    if (id == QMetaType::Float)
        return fixedDouble(double(value.toFloat()), decimalSeparator, decimals);
    return VarToStr(value);
}

namespace {

// The exact encoded length: three for an escaped byte, one for any other. It must use the same
// test as urlEncodeInto, because appendUrlEncoded sizes its buffer by it and TFormBody adds it to
// FSize.
qsizetype urlEncodedSize(const QByteArray& bytes)
{
    qsizetype size = 0;
    for (const char ch : bytes)
        size += FormByteEscaped(static_cast<unsigned char>(ch)) ? 3 : 1;
    return size;
}

// `bytes` from `at` URL-encoded into `out`, as far as `room` takes whole encoded bytes; the bytes written.
qsizetype urlEncodeInto(const QByteArray& bytes, qsizetype& at, char* out, qsizetype room)
{
    // `at` is the caller's cursor and stays on the first byte not written, so the next call goes
    // on from there. An escape is never split: with 2 bytes of room left and an escaped byte next,
    // the loop stops and leaves those 2 unused. Room of at least 3 ensures progress while bytes
    // remain.
    static const char hex[] = "0123456789ABCDEF";
    const char* from = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype written = 0;
    for (; at < size; ++at) {
        const unsigned char b = static_cast<unsigned char>(from[at]);
        if (!FormByteEscaped(b)) {
            if (written == room)
                break;
            out[written++] = char(b);
        } else {
            if (room - written < 3)
                break;
            out[written++] = '%';
            out[written++] = hex[b >> 4];
            out[written++] = hex[b & 15];
        }
    }
    return written;
}

void appendUrlEncoded(QByteArray& out, const QByteArray& bytes)
{
    // One resize to the exact size lets urlEncodeInto write straight into the array and finish in
    // a single call.
    const qsizetype start = out.size();
    const qsizetype size = urlEncodedSize(bytes);
    out.resize(start + size);
    qsizetype at = 0;
    urlEncodeInto(bytes, at, out.data() + start, size);
}

QByteArray urlEncodeBytes(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(urlEncodedSize(bytes));
    appendUrlEncoded(out, bytes);
    return out;
}

// The marker of a value carried as UTF-8: its bytes are kept in a QByteArray.
bool isUtf8Value(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray;
}
} // namespace

QString UrlEncode1251(const QString& text)
{
    return QString::fromLatin1(urlEncodeBytes(Cp1251::fromUnicodeLossy(text)));
}

// The QByteArray type is itself the mark: encodeBody sends such a value as these UTF-8 bytes, with
// no conversion to 1251 and so no refusal for its characters.
QVariant Utf8Value(const QString& text)
{
    return QVariant(text.toUtf8());
}

QString PrintPairByName(const QString& name, const QString& valueText, QChar separator, QChar delimiter)
{
    QString s = TrimControls(name) + separator + TrimControls(valueText);
    if (!delimiter.isNull())
        s += delimiter;
    return s;
}

// Control trimming applies to the name only; the value is encoded as given, whereas
// PrintPairByName trims both. A null delimiter is left out.
QString PrintPairByNameUrlEncode(const QString& name, const QString& valueText, QChar separator, QChar delimiter)
{
    QString s = UrlEncode1251(TrimControls(name)) + separator + UrlEncode1251(valueText);
    if (!delimiter.isNull())
        s += delimiter;
    return s;
}

namespace {
template <typename Pair>
QString joinBag(const IHybridArrayPtr& bag, QChar delimiter, Pair pair)
{
    if (!bag)
        return QString();
    // One snapshot, so a bag changed by another thread is written consistently.
    const IHybridArrayPtr copy = CreateHybridArray(bag);
    const TArrayOfNames names = copy->GetNames();
    const int n = int(names.size());
    QString out;
    // The last pair is given a null delimiter, which the pair functions leave out, so the text
    // does not end in a delimiter.
    for (int i = 0; i < n; ++i)
        out += pair(names.at(i), copy->GetItems(i), i + 1 < n ? delimiter : QChar());
    return out;
}
} // namespace

QString HybridArrayToString(const IHybridArrayPtr& bag, QChar separator, QChar delimiter)
{
    return joinBag(bag, delimiter, [&](const QString& name, const QVariant& value, QChar delim) {
        return PrintPairByName(name, VarToStr(value), separator, delim);
    });
}

namespace {

// The first character of `text` without a 1251 byte, a surrogate pair as one; empty when there is none.
QString firstUnencodable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair stands for a character above U+FFFF, and 1251 has none of those, so it
        // is returned without asking the codec. Both halves are kept together so that the message
        // can show the whole character.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            return text.mid(i, 2);
        }
        if (!Cp1251::canEncode(QString(ch)))
            return QString(ch);
    }
    return {};
}

bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A proper pair is stepped over as a whole; otherwise its low half would be taken for a
        // lone one on the next turn.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (ch.isSurrogate())
            return true;
    }
    return false;
}

// Compares type, name, value and attributes in their order, but not the children, which are left
// to sameDocument.
bool sameNode(const pugi::xml_node& a, const pugi::xml_node& b)
{
    if (a.type() != b.type() || std::strcmp(a.name(), b.name()) != 0 || std::strcmp(a.value(), b.value()) != 0)
        return false;
    pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute())
        if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
            return false;
    return !x && !y;
}

// The two trees node by node, without recursion (a document may nest deeply).
bool sameDocument(const pugi::xml_document& a, const pugi::xml_document& b)
{
    pugi::xml_node x = a.first_child(), y = b.first_child();
    while (x && y) {
        if (!sameNode(x, y))
            return false;
        // Both trees are walked in step: down to the first child if there is one, otherwise to the
        // next sibling, otherwise up until a parent has one. As x and y move together they stay at
        // the same depth, and a node present on one side only ends the walk with false.
        const pugi::xml_node cx = x.first_child(), cy = y.first_child();
        if (cx || cy) {
            if (!cx || !cy)
                return false;
            x = cx;
            y = cy;
            continue;
        }
        for (;;) {
            const pugi::xml_node nx = x.next_sibling(), ny = y.next_sibling();
            if (nx || ny) {
                if (!nx || !ny)
                    return false;
                x = nx;
                y = ny;
                break;
            }
            x = x.parent();
            y = y.parent();
            // Having climbed back to the document node, no siblings are left on the way up, so the
            // whole tree has been compared.
            if (x.type() == pugi::node_document || y.type() == pugi::node_document)
                return x.type() == y.type();
        }
    }
    return !x && !y;
}

bool parseDocument(const QString& text, pugi::xml_document& doc)
{
    const QByteArray utf8 = text.toUtf8();
    // Parsing in full keeps comments, processing instructions, the declaration and the doctype as
    // nodes, so a change inside one of them shows up in the comparison. A text without a root
    // element is not taken as a document.
    const pugi::xml_parse_result r =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_full, pugi::encoding_utf8);
    return r && doc.document_element();
}

} // namespace

bool RequestText1251(const QString& text, QString& sent, QString& character)
{
    if (Cp1251::canEncode(text)) {
        sent = text;
        return true;
    }
    // Set before the checks that can fail, so every false return names the character. It is also
    // filled when the text goes out with references, so only the return value tells whether the
    // text was refused; `sent` is set only on success.
    character = firstUnencodable(text);
    if (hasLoneSurrogate(text))
        return false;
    // A reference means its character only where the reader decodes it (element text and attribute values), not
    // in a name, a comment or a CDATA section: the document must read back the same.
    if (!text.trimmed().startsWith(QLatin1Char('<')))
        return false;
    QString referenced = Cp1251::withCharacterReferences(text);
    pugi::xml_document original, withReferences;
    if (!parseDocument(text, original) || !parseDocument(referenced, withReferences)
        || !sameDocument(original, withReferences))
        return false;
    sent = std::move(referenced);
    return true;
}

QString UnencodableCharacterMessage(const QString& field, const QString& character)
{
    const QString code = Cp1251::codePoints(character);
    return QStringLiteral("Поле \"%1\" содержит символ \"%2\" (%3), который нельзя передать серверу: "
                          "кодировка windows-1251 его не содержит. Замените или удалите этот символ.")
        .arg(field, character, code);
}

QString HybridArrayToStringURLEncodeFormated(const IHybridArrayPtr& bag, QChar separator, QChar delimiter,
                                             int decimals, QChar decimalSeparator)
{
    return QString::fromLatin1(HybridArrayToURLEncodedBody(bag, separator, delimiter, decimals, decimalSeparator));
}

namespace {

// A text of at least this many 1251 bytes goes into the body as they are, to be URL-encoded while it is read:
// encoded at once it would be held a second time, three times as large at worst.
constexpr qsizetype kEncodeWhileRead = 4096;

// The bag's form body into `body`, each name and text value converted to 1251 once. With `refusal` given, a text
// 1251 cannot hold goes out as RequestText1251 has it, and the first that cannot go refuses the whole body (false,
// with `refusal` and `refused` set); without it, the older lossy form. A short entry is encoded at once into the
// run of encoded bytes before it, so that a body of many fields is few parts.
bool encodeBody(const IHybridArrayPtr& bag, QChar separator, QChar delimiter, int decimals, QChar decimalSeparator,
                QString* refusal, TRefusedCharacter* refused, TFormBody& body)
{
    // Starts from a fresh body, so parts and a reading position from an earlier use do not carry
    // over. A null bag gives an empty body and counts as success.
    body = TFormBody();
    if (!bag)
        return true;
    // One snapshot, so a bag changed by another thread is written consistently.
    const IHybridArrayPtr copy = CreateHybridArray(bag);
    const TArrayOfNames names = copy->GetNames();
    const int n = int(names.size());
    const QByteArray separatorByte = QString(separator).toLatin1();
    const QByteArray delimiterByte = delimiter.isNull() ? QByteArray() : QString(delimiter).toLatin1();
    QByteArray encoded;
    // Pending encoded bytes must go into the body before a raw part is added, or the value would
    // come ahead of its own name and separator.
    auto flush = [&] {
        body.AddEncoded(encoded);
        encoded.clear();
    };
    // Tries the exact conversion first. Where that fails, a null `refusal` selects the lossy one,
    // and otherwise RequestText1251 decides. `field` only serves to name the culprit in the
    // message.
    auto toBytes = [&](const QString& text, const QString& field, QByteArray& bytes) {
        if (Cp1251::fromUnicode(text, bytes))
            return true;
        if (!refusal) {
            bytes = Cp1251::fromUnicodeLossy(text);
            return true;
        }
        QString sent, character;
        if (RequestText1251(text, sent, character)) {
            bytes = Cp1251::fromUnicodeLossy(sent);
            return true;
        }
        *refusal = UnencodableCharacterMessage(field, character);
        if (refused)
            *refused = {field, text, character};
        return false;
    };
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        const QVariant value = copy->GetItems(i);
        const QString name = TrimControls(names.at(i));
        // A name goes through the same check as a value, and a refused one is reported as its own
        // field.
        if (!toBytes(name, name, bytes))
            return false;
        appendUrlEncoded(encoded, bytes);
        encoded += separatorByte;
        if (isUtf8Value(value)) {
            flush();
            body.AddToEncode(value.toByteArray());
        } else {
            if (!toBytes(VarToStrFixed(value, decimalSeparator, decimals), name, bytes))
                return false;
            if (bytes.size() >= kEncodeWhileRead) {
                flush();
                // The bytes are handed to the body unencoded, and `bytes` is left empty for the
                // next field.
                body.AddToEncode(std::exchange(bytes, QByteArray()));
            } else {
                appendUrlEncoded(encoded, bytes);
            }
        }
        if (i + 1 < n)
            encoded += delimiterByte;
    }
    flush();
    return true;
}

QByteArray encodeBody(const IHybridArrayPtr& bag, QChar separator, QChar delimiter, int decimals,
                      QChar decimalSeparator, QString* refusal, TRefusedCharacter* refused)
{
    TFormBody body;
    // An empty array stands both for an empty bag and for a refusal, so a caller that passes
    // `refusal` has to look at that text to tell them apart.
    return encodeBody(bag, separator, delimiter, decimals, decimalSeparator, refusal, refused, body) ? body.Bytes()
                                                                                                      : QByteArray();
}

} // namespace

QByteArray HybridArrayToURLEncodedBody(const IHybridArrayPtr& bag, QChar separator, QChar delimiter, int decimals,
                                       QChar decimalSeparator)
{
    return encodeBody(bag, separator, delimiter, decimals, decimalSeparator, nullptr, nullptr);
}

void TFormBody::AddEncoded(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return;
    FParts.append({encoded, false});
    FSize += encoded.size();
}

// Stores the bytes as they are but adds their encoded length to FSize, so the total size is known
// before anything is encoded.
void TFormBody::AddToEncode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    FParts.append({bytes, true});
    FSize += urlEncodedSize(bytes);
}

void TFormBody::Rewind()
{
    FPart = 0;
    FOffset = 0;
}

// Fills `out` across part borders and goes on where the last call stopped. A raw part may be cut
// at any byte, while one still to be encoded stops short of an escape that does not fit, so fewer
// than `room` bytes can come back before the end. Give it room for at least 3 bytes, so that 0
// means the body is finished.
qsizetype TFormBody::Read(char* out, qsizetype room)
{
    qsizetype written = 0;
    while (FPart < FParts.size() && written < room) {
        const TPart& part = FParts.at(FPart);
        const qsizetype size = part.bytes.size();
        if (part.encode) {
            written += urlEncodeInto(part.bytes, FOffset, out + written, room - written);
            // The part is unfinished because the next escape needs more than the 1 or 2 bytes
            // left, or none are left. Going round again would make no progress and never end.
            if (FOffset < size)
                return written;
        } else {
            const qsizetype n = qMin(size - FOffset, room - written);
            std::memcpy(out + written, part.bytes.constData() + FOffset, size_t(n));
            written += n;
            FOffset += n;
        }
        if (FOffset == size) {
            ++FPart;
            FOffset = 0;
        }
    }
    return written;
}

// Builds the whole body at once without touching the reading position, so it can be called between
// reads.
QByteArray TFormBody::Bytes() const
{
    QByteArray out;
    out.reserve(qsizetype(FSize));
    for (const TPart& part : FParts) {
        if (part.encode)
            appendUrlEncoded(out, part.bytes);
        else
            out += part.bytes;
    }
    return out;
}

bool RequestFormBody(const IHybridArrayPtr& bag, TFormBody& body, QString& refusal, int decimals,
                     QChar decimalSeparator, TRefusedCharacter* refused)
{
    refusal.clear();
    if (refused)
        *refused = TRefusedCharacter();
    if (encodeBody(bag, QLatin1Char('='), QLatin1Char('&'), decimals, decimalSeparator, &refusal, refused, body))
        return true;
    // Fields ahead of the refused one may already be in the body; they are dropped so that a
    // partial form is not sent.
    body = TFormBody();
    return false;
}

bool RequestBody(const IHybridArrayPtr& bag, QByteArray& body, QString& refusal, int decimals, QChar decimalSeparator,
                 TRefusedCharacter* refused)
{
    refusal.clear();
    if (refused)
        *refused = TRefusedCharacter();
    body = encodeBody(bag, QLatin1Char('='), QLatin1Char('&'), decimals, decimalSeparator, &refusal, refused);
    // The refusal text is the result here, which is why it is cleared at the start: a message left
    // from an earlier call would read as a refusal.
    if (refusal.isEmpty())
        return true;
    body.clear();
    return false;
}
