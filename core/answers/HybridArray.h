#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string_view>

// A list of names.
using TArrayOfNames = QStringList;
// An array of variants.
using TArrayOfVariant = QList<QVariant>;

// The form of an XML exchange of a bag: the attributes of one element, or its child
// elements (each named by the entry's name, the value as its text).
enum TXMLDataExchangeType { xdeAttributes, xdeNodes };

class IHybridArray;
using IHybridArrayPtr = std::shared_ptr<IHybridArray>;

// The parameter bag of every server command: an ordered map from an exactly compared name
// to a variant value (see platform/Variant.h for unassigned and null). Entries keep the
// order in which their names were first added; setting a present name changes its value in
// place. Every operation holds the bag's own re-entrant lock, so a bag may be shared
// between threads. Reads return copies.
class IHybridArray
{
public:
    virtual ~IHybridArray() = default;

    // Positions run from 0 to GetCount() - 1 (std::out_of_range otherwise).
    virtual QVariant GetItems(int index) const = 0;
    virtual void SetItems(int index, const QVariant& value) = 0;
    // An absent name reads as an unassigned value; reading never adds an entry.
    virtual QVariant GetItems(const QString& name) const = 0;
    // Appends the name when it is new.
    virtual void SetItems(const QString& name, const QVariant& value) = 0;
    // The name (a text value) of the first entry whose value as text equals `byValue`
    // ignoring the case of Latin letters; unassigned when none does.
    virtual QVariant GetKey(const QString& byValue) const = 0;
    virtual void Clear() = 0;
    virtual int GetCount() const = 0;
    virtual TArrayOfNames GetNames() const = 0;
    virtual bool NameExist(const QString& name) const = 0;
    // Every name present; an empty list gives true.
    virtual bool NamesExist(const TArrayOfNames& names) const = 0;
    // Unless `append`, clears first; then sets each entry of `source` in its order.
    virtual void LoadFrom(const IHybridArrayPtr& source, bool append) = 0;
    // Attributes or children are read from the last to the first, so names new to the bag
    // are appended in reverse document order and the first of two equal names wins.
    virtual void LoadFrom(const pugi::xml_node& element, TXMLDataExchangeType type, bool append) = 0;
    // Line i is stored under the name "i" as a text value.
    virtual void LoadFrom(const QStringList& lines, bool append) = 0;
    // Unless `append`, the element's attributes (or children) are removed first.
    virtual void SaveTo(pugi::xml_node element, TXMLDataExchangeType type, bool append) const = 0;
    // Throws std::out_of_range "Key not found: <name>" when the name is absent.
    virtual void ClearElementByName(const QString& name) = 0;
    // Same count and, for every name of this bag, the same value (VarSameValue).
    virtual bool IsEqual(const IHybridArrayPtr& other) const = 0;
    // Same count and the same value for each of `names`.
    virtual bool IsEqual(const IHybridArrayPtr& other, const TArrayOfNames& names) const = 0;
};

IHybridArrayPtr CreateHybridArray();
// The names in order, each unassigned.
IHybridArrayPtr CreateHybridArray(const TArrayOfNames& names);
// A copy of `source` (an interface value shares its object); a missing source gives an
// empty bag.
IHybridArrayPtr CreateHybridArray(const IHybridArrayPtr& source);

// The plain form for the request log: trimmed names and trimmed value texts of the standard
// conversion, "name<separator>value" joined by `delimiter` (code 0 joins with nothing).
QString HybridArrayToString(const IHybridArrayPtr& bag, QChar separator = QLatin1Char('='),
                            QChar delimiter = QLatin1Char('&'));

// The URL-encoded form for the request body: trimmed names, untrimmed value texts of
// VarToStrFixed, both percent-encoded from their code page 1251 bytes. Characters without a
// 1251 byte go out as "?" (%3F). A value made by Utf8Value goes out as its own UTF-8 bytes.
QString HybridArrayToStringURLEncodeFormated(const IHybridArrayPtr& bag, QChar separator = QLatin1Char('='),
                                             QChar delimiter = QLatin1Char('&'), int decimals = 2,
                                             QChar decimalSeparator = QLatin1Char('.'));
// Whether a 1251 byte of a form body is written as "%XX": controls, blanks, bytes above 126 and the characters
// the form's syntax or a URL gives a meaning. Read once a byte over bodies of many megabytes: a table, not a search.
inline bool FormByteEscaped(unsigned char b)
{
    static const std::array<bool, 256> escaped = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = c <= 32 || c >= 127;
        for (const char c : std::string_view("\"%<>[]\\^`{}|#&+/:;=?@"))
            t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    return escaped[b];
}
// The same form as the bytes of the request body, made in one buffer of its final size: a value of many
// bytes (a file) is encoded once, straight into the body.
QByteArray HybridArrayToURLEncodedBody(const IHybridArrayPtr& bag, QChar separator = QLatin1Char('='),
                                       QChar delimiter = QLatin1Char('&'), int decimals = 2,
                                       QChar decimalSeparator = QLatin1Char('.'));

// Floating values (single, double, currency) in fixed notation, rounded half away from zero
// to `decimals`, never in exponent notation, no thousands separator; a double is taken as
// the shortest decimal that reads back as it. Anything else: the standard conversion.
QString VarToStrFixed(const QVariant& value, QChar decimalSeparator, int decimals);

// One entry of the plain and of the URL-encoded form, followed by `delimiter` unless it is
// code 0.
QString PrintPairByName(const QString& name, const QString& valueText, QChar separator, QChar delimiter);
QString PrintPairByNameUrlEncode(const QString& name, const QString& valueText, QChar separator,
                                 QChar delimiter);

// A value the request body carries as the UTF-8 bytes of `text` (a document whose declaration says
// UTF-8), where every other value keeps the code page 1251.
QVariant Utf8Value(const QString& text);

// Percent-encoding of the 1251 bytes of a text: bytes 0-32 and 127-255 and the characters
// " % < > [ ] \ ^ ` { } | # & + / : ; = ? @ as %XX; the rest unchanged.
QString UrlEncode1251(const QString& text);
