#include "core/answers/HybridArray.h"

#include <array>

#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"
#include "platform/Codepage.h"
#include "platform/Currency.h"
#include "platform/Variant.h"

#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

QString fromUtf8(const char* s) { return QString::fromUtf8(s); }
QByteArray toUtf8(const QString& s) { return s.toUtf8(); }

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
        FIndex.insert(name, int(FNames.size()));
        FNames.append(name);
        FValues.append(value);
    }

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

    void LoadFrom(const pugi::xml_node& element, TXMLDataExchangeType type, bool append) override
    {
        QMutexLocker lock(&FCS);
        if (!append)
            Clear();
        if (type == xdeAttributes) {
            for (pugi::xml_attribute a = element.last_attribute(); a; a = a.previous_attribute())
                SetItems(fromUtf8(a.name()), QVariant(fromUtf8(a.value())));
        } else {
            for (pugi::xml_node c = element.last_child(); c; c = c.previous_sibling())
                if (c.type() == pugi::node_element)
                    SetItems(fromUtf8(c.name()), QVariant(fromUtf8(c.text().get())));
        }
    }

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
    void checkIndex(int index) const
    {
        if (index < 0 || index >= FNames.size())
            throw std::out_of_range("Index out of range: " + std::to_string(index));
    }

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
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The shortest decimal that reads back as the value: 1.005 is meant as 1.005, not as
    // its binary neighbour 1.00499999...
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    QString s = QString::fromStdString(roundDecimalText(std::string(buf, r.ptr), decimals));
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

QString VarToStrFixed(const QVariant& value, QChar decimalSeparator, int decimals)
{
    decimals = std::max(decimals, 0);
    if (Variant::isCurrency(value)) {
        const Currency c = value.value<Currency>();
        if (decimals <= 4)
            return c.toString(decimals, decimalSeparator);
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
// Appends the bytes percent-encoded, so that a large value is encoded once, into the body itself.
void urlEncodeBytesTo(QByteArray& out, const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    static const std::array<bool, 256> plain = [] {
        const QByteArray reserved("\"%<>[]\\^`{}|#&+/:;=?@");
        std::array<bool, 256> p{};
        for (int b = 0; b < 256; ++b)
            p[size_t(b)] = b > 32 && b < 127 && !reserved.contains(char(b));
        return p;
    }();
    qsizetype escaped = 0;
    for (const char ch : bytes)
        escaped += plain[static_cast<unsigned char>(ch)] ? 0 : 1;
    qsizetype at = out.size();
    out.resize(at + bytes.size() + 2 * escaped);
    char* o = out.data();
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (plain[b]) {
            o[at++] = ch;
        } else {
            o[at++] = '%';
            o[at++] = hex[b >> 4];
            o[at++] = hex[b & 15];
        }
    }
}

QString urlEncodeBytes(const QByteArray& bytes)
{
    QByteArray out;
    urlEncodeBytesTo(out, bytes);
    return QString::fromLatin1(out);
}

// The marker of a value carried as UTF-8: its bytes are kept in a QByteArray.
bool isUtf8Value(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray;
}
} // namespace

QString UrlEncode1251(const QString& text)
{
    return urlEncodeBytes(Cp1251::fromUnicodeLossy(text));
}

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

QByteArray HybridArrayToUrlEncodedBody(const IHybridArrayPtr& bag, QChar separator, QChar delimiter, int decimals,
                                       QChar decimalSeparator)
{
    QByteArray out;
    if (!bag)
        return out;
    // One snapshot, so a bag changed by another thread is written consistently.
    const IHybridArrayPtr copy = CreateHybridArray(bag);
    const TArrayOfNames names = copy->GetNames();
    const int n = int(names.size());
    for (int i = 0; i < n; ++i) {
        const QVariant value = copy->GetItems(i);
        const QChar delim = i + 1 < n ? delimiter : QChar();
        if (isUtf8Value(value)) {
            out += UrlEncode1251(TrimControls(names.at(i))).toLatin1();
            out += QString(separator).toLatin1();
            urlEncodeBytesTo(out, value.toByteArray());
            if (!delim.isNull())
                out += QString(delim).toLatin1();
        } else {
            out += PrintPairByNameUrlEncode(names.at(i), VarToStrFixed(value, decimalSeparator, decimals), separator,
                                            delim)
                       .toLatin1();
        }
    }
    return out;
}

QString HybridArrayToStringURLEncodeFormated(const IHybridArrayPtr& bag, QChar separator, QChar delimiter,
                                             int decimals, QChar decimalSeparator)
{
    return QString::fromLatin1(HybridArrayToUrlEncodedBody(bag, separator, delimiter, decimals, decimalSeparator));
}
