/*
 * Turns variant values into display text and decides whether two variants hold the same value.
 * Both jobs first sort a value by its kind, using the small predicates here, and then take the
 * path for that kind. Comparison stays in exact integer or currency arithmetic where a branch
 * exists for it and drops to double otherwise. It falls back on the text conversion when a text
 * meets a value that is neither a number nor a Boolean. The functions keep no state of their own;
 * only the decimal separator comes from outside.
 */
#include "core/text/VariantText.h"

#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/Variant.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int typeId(const QVariant& v) { return v.metaType().id(); }

// Has to list each unsigned kind that VarIsInteger accepts: callers use it to choose between the
// signed and unsigned 64-bit reading, and an unlisted kind would have its large values read as
// negative.
bool isUnsignedKind(int id)
{
    return id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::UShort
        || id == QMetaType::UChar || id == QMetaType::ULong;
}

// A number read from a text the way variant comparison reads it: "." or the program's
// decimal separator, blanks around it ignored.
bool textToNumber(const QString& text, double& out)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    s.replace(DecimalSeparator(), QLatin1Char('.'));
    const QByteArray b = s.toLatin1();
    const char* first = b.constData();
    const char* last = first + b.size();
    if (*first == '+')
        ++first;
    // The whole text must be consumed, so "12abc" is refused rather than read as 12.
    const auto r = std::from_chars(first, last, out);
    return r.ec == std::errc() && r.ptr == last;
}

double toDouble(const QVariant& v)
{
    if (Variant::isCurrency(v))
        return v.value<Currency>().toDouble();
    // True counts as -1, not 1, so the text "-1" matches True while "1" does not.
    if (typeId(v) == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

bool isNumberLike(const QVariant& v)
{
    return VarIsInteger(v) || VarIsFloating(v) || typeId(v) == QMetaType::Bool;
}

} // namespace

bool VarIsInteger(const QVariant& v)
{
    switch (typeId(v)) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool VarIsFloating(const QVariant& v)
{
    const int id = typeId(v);
    return id == QMetaType::Double || id == QMetaType::Float || Variant::isCurrency(v);
}

bool VarIsText(const QVariant& v)
{
    const int id = typeId(v);
    return id == QMetaType::QString || id == QMetaType::QChar;
}

QString FloatToStrGeneral(double value, QChar decimalSeparator, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    // Infinities and NaN must leave before the digit work below, which relies on finding an "e" in
    // the output.
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Also catches negative zero, which would otherwise keep its sign.
    if (value == 0)
        return QStringLiteral("0");
    precision = std::clamp(precision, 1, 17);

    // Scientific digits first: "d.ddde±x", correctly rounded whatever the locale.
    char buf[64];
    // The precision argument counts digits after the point, hence one less than the significant
    // digits. Rounding happens here, so the exponent is already the final one: 999999999999999.9
    // at 15 digits becomes 1.00000000000000e+15 and ends as "1E15".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    std::string sci(buf, r.ptr);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    // At least one digit stays: 100 leaves "1" with exponent 2, and the fixed form puts the zeros
    // back.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // The text is built in single bytes; a separator outside Latin-1 is stood in for by "." and
    // swapped in at the end.
    const char sep = decimalSeparator.toLatin1() ? decimalSeparator.toLatin1() : '.';
    if (exponent < precision && std::fabs(value) >= 0.00001) {
        // With a comma as separator, 0.00125 has digits "125" and exponent -3, so two zeros follow
        // the separator: "0,00125". 1200 has "12" and exponent 3, so two zeros are appended. 12.5
        // has "125" and exponent 1, so it splits after two digits.
        if (exponent < 0) {
            out += '0';
            out += sep;
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        } else if (size_t(exponent) + 1 >= digits.size()) {
            out += digits;
            out.append(size_t(exponent) + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, size_t(exponent) + 1);
            out += sep;
            out += digits.substr(size_t(exponent) + 1);
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += sep;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    QString s = QString::fromLatin1(out.data(), qsizetype(out.size()));
    if (sep != decimalSeparator.toLatin1())
        s.replace(QLatin1Char(sep), decimalSeparator);
    return s;
}

QString VarToStr(const QVariant& value)
{
    if (!value.isValid() || Variant::isNull(value))
        return QString();
    // Currency is tested ahead of the switch because its type has no constant among the built-in
    // ids.
    if (Variant::isCurrency(value))
        return value.value<Currency>().toPlainString(DecimalSeparator());
    switch (typeId(value)) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QChar:
        return QString(value.toChar());
    case QMetaType::Double:
    case QMetaType::Float:
        // The default 15 digits hide binary noise: 0.1 + 0.2 shows as 0.3 with the program's
        // separator.
        return FloatToStrGeneral(value.toDouble(), DecimalSeparator());
    case QMetaType::QByteArray:
        return Cp1251::toUnicode(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        break;
    }
    if (VarIsInteger(value)) {
        if (isUnsignedKind(typeId(value)))
            return QString::number(value.toULongLong());
        return QString::number(value.toLongLong());
    }
    // Interfaces and other objects have no text.
    return QString();
}

bool VarSameValue(const QVariant& a, const QVariant& b)
{
    // Unassigned and null are settled first and never match each other, so the code below sees
    // only real values.
    const bool ua = Variant::isUnassigned(a), ub = Variant::isUnassigned(b);
    if (ua || ub)
        return ua && ub;
    const bool na = Variant::isNull(a), nb = Variant::isNull(b);
    if (na || nb)
        return na && nb;

    const bool ta = VarIsText(a), tb = VarIsText(b);
    if (ta && tb)
        return a.toString() == b.toString();
    if (ta != tb) {
        const QVariant& text = ta ? a : b;
        const QVariant& other = ta ? b : a;
        // Only the words are handled here; other texts go on to the numeric comparison.
        if (typeId(other) == QMetaType::Bool) {
            const QString t = text.toString().trimmed();
            if (SameText(t, QStringLiteral("True")))
                return other.toBool();
            if (SameText(t, QStringLiteral("False")))
                return !other.toBool();
        }
        if (isNumberLike(other)) {
            // Whole numbers are compared as integers first, since a double cannot tell
            // 9007199254740993 from 9007199254740992. A text such as "5.0" fails this reading and
            // falls through to the double comparison, where it equals 5.
            if (VarIsInteger(other)) {
                bool ok = false;
                const qlonglong n = text.toString().trimmed().toLongLong(&ok);
                if (ok)
                    return !isUnsignedKind(typeId(other)) ? n == other.toLongLong()
                                                          : n >= 0 && qulonglong(n) == other.toULongLong();
            }
            if (Variant::isCurrency(other)) {
                const auto c = Currency::parse(text.toString());
                return c && *c == other.value<Currency>();
            }
            double d = 0;
            return textToNumber(text.toString(), d) && d == toDouble(other);
        }
        // Dates and byte arrays match by their displayed text, with case and blanks significant: a
        // date-time at midnight equals "31.01.2024", without a time.
        return VarToStr(other) == text.toString();
    }
    if (isNumberLike(a) && isNumberLike(b)) {
        if (Variant::isCurrency(a) && Variant::isCurrency(b))
            return a.value<Currency>() == b.value<Currency>();
        if (VarIsInteger(a) && VarIsInteger(b)) {
            const bool sa = isUnsignedKind(typeId(a)), sb = isUnsignedKind(typeId(b));
            if (!sa && !sb)
                return a.toLongLong() == b.toLongLong();
            if (sa && sb)
                return a.toULongLong() == b.toULongLong();
            const QVariant& s = sa ? b : a;
            const QVariant& u = sa ? a : b;
            // The sign is checked before the cast, because -1 would otherwise turn into the
            // largest unsigned value and match it.
            return s.toLongLong() >= 0 && qulonglong(s.toLongLong()) == u.toULongLong();
        }
        if ((Variant::isCurrency(a) && VarIsInteger(b)) || (Variant::isCurrency(b) && VarIsInteger(a))) {
            const QVariant& c = Variant::isCurrency(a) ? a : b;
            const QVariant& n = Variant::isCurrency(a) ? b : a;
            // The integer is scaled up instead of the currency being scaled down, so no fraction
            // is lost; 128 bits keep the product from overflowing.
            const __int128 raw = __int128(n.toLongLong()) * Currency::Scale;
            return !isUnsignedKind(typeId(n)) && raw == c.value<Currency>().raw();
        }
        return toDouble(a) == toDouble(b);
    }
    return a == b;
}
