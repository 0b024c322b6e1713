/*
 * Works out what kind of cell a shown text should become. ReadShownValue tries a number first,
 * then a date, and otherwise leaves the kind as text. CellValue and SheetFormat then both switch
 * on that kind, so a cell's value and its format agree.
 */
#include "core/text/ShownValue.h"

#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/Decimal.h"

#include <QRegularExpression>

namespace {

// More significant digits than a sheet's number keeps would change the figure.
constexpr int kSheetDigits = 15;

// The pattern decides the shape and insists on a decimal mark; only then is the text converted.
// The result is filled after all checks pass, so a refusal leaves value as it was.
bool ReadShownNumber(const QString& shown, TShownValue& value)
{
    // Groups of three between group marks (any blank the rule or a fill used), or no groups at all, then the
    // program's decimal mark and the decimals.
    static const QRegularExpression number(
        QStringLiteral("^-?(?:\\d{1,3}(?:\\p{Zs}\\d{3})+|\\d+)[%1](\\d+)$")
            .arg(QRegularExpression::escape(QString(DecimalSeparator()))));
    const QRegularExpressionMatch m = number.match(shown);
    if (!m.hasMatch())
        return false;
    const QString wire = DigitalToString(shown);
    qsizetype digits = 0;
    for (QChar c : wire)
        digits += c.isDigit() ? 1 : 0;
    const std::optional<Decimal> exact = Decimal::parse(wire);
    // Counts the digits of the whole converted text, decimals included; a longer figure stays a
    // text and so keeps each digit.
    if (!exact || digits > kSheetDigits)
        return false;
    value.Kind = TShownValue::TKind::Number;
    value.Number = exact->toPlainString().toDouble();
    // Counted on the shown text, so "1 500,00" gives 2 and its zeros come back through the cell's
    // format.
    value.Decimals = int(m.capturedLength(1));
    return true;
}

bool ReadShownMoment(const QString& shown, TShownValue& value)
{
    QDateTime when;
    bool withTime = false;
    if (!ReadShownDate(shown, when, withTime))
        return false;
    value.Kind = withTime ? TShownValue::TKind::DateTime : TShownValue::TKind::Date;
    value.When = when;
    return true;
}

} // namespace

TShownValue ReadShownValue(const QString& shown)
{
    TShownValue value;
    // The order is harmless: a number must hold the decimal mark, a comma, which neither shown
    // date form has.
    if (!ReadShownNumber(shown, value) && !ReadShownMoment(shown, value))
        value = TShownValue();
    return value;
}

// The structure does not keep the text, so the caller passes the same one that ReadShownValue was
// given.
QVariant TShownValue::CellValue(const QString& shown) const
{
    switch (Kind) {
    case TKind::Number: return Number;
    case TKind::Date: return When.date();
    case TKind::DateTime: return When;
    case TKind::Text: break;
    }
    return shown;
}

QString TShownValue::SheetFormat() const
{
    switch (Kind) {
    case TKind::Number:
        // Two decimals give "#,##0.00". The comma and dot are signs of the format code, not the
        // marks the reader sees.
        return QStringLiteral("#,##0") + (Decimals > 0 ? QStringLiteral(".") + QString(Decimals, u'0') : QString());
    case TKind::Date: return QStringLiteral("dd.mm.yyyy");
    case TKind::DateTime: return QStringLiteral("dd.mm.yyyy hh:mm:ss");
    case TKind::Text: break;
    }
    return QString();
}
