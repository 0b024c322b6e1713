/*
 * Turns typed digits into the text sent to the server, and server values into the form the field
 * shows. The edit's text is the one store of the value: the setters write it, and Value, Wire and
 * Take work it out again on each call. Read holds the checks and their messages and passes a code
 * on to ReadCode. FPresetWire and FPresetShown tie a shown text to the exact form it was given in;
 * SetValue and SetWireText drop that tie.
 */
#include "shell/dialogs/AmountField.h"

#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/dialogs/FieldRefusal.h"


#include <algorithm>

namespace {

constexpr QChar kGroup(0x00A0);

bool IsCodeCharacter(QChar c, bool wildcards)
{
    return (c >= u'0' && c <= u'9') || (wildcards && (c == u'%' || c == u'?'));
}

// Counts what follows the point: "15.50" gives 5 - 2 - 1 = 2. No point and a point at the end both
// give 0, so Read looks for the point separately when the field keeps no decimals.
int TypedDecimals(const QString& wire)
{
    const qsizetype point = wire.indexOf(u'.');
    return point < 0 ? 0 : int(wire.size() - point - 1);
}

}   // namespace

TAmountField::TAmountField(const QString& caption, QWidget* parent, TKind kind)
    : TTypedLineEdit(parent), FKind(kind), FDecimals(kind == TKind::Amount ? 2 : 0)
{
    SetCaption(caption);
    // A code is read as text is, from its start.
    setAlignment((kind == TKind::Code ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
}

void TAmountField::SetCaption(const QString& caption)
{
    FCaption = caption.trimmed();
    while (FCaption.endsWith(u':'))
        FCaption.chop(1);
    FCaption = FCaption.trimmed();
}

void TAmountField::SetDecimals(int decimals)
{
    FDecimals = FKind == TKind::Amount ? std::clamp(decimals, 0, Decimal::Decimals) : 0;
}

// An empty end lifts that limit, the default minimum of 0 included, so negative amounts need a
// lower minimum or none. The text already in the field is judged at the next Read.
void TAmountField::SetRange(std::optional<Decimal> minimum, std::optional<Decimal> maximum)
{
    FMinimum = minimum;
    FMaximum = maximum;
}

QString TAmountField::Shown(const Decimal& value) const
{
    // A field that keeps more decimals than money (a percent of a tariff) shows those the value has, money's two at
    // least, so that "15" reads "15,00" and "0.7525" stays whole.
    return value.toString(std::min(FDecimals, 2), FDecimals, DecimalSeparator(), kGroup);
}

void TAmountField::SetValue(const Decimal& value)
{
    // Without this a text equal to the preset's would still go out in the preset's form: after
    // SetPreset("0.0") the field shows "0,00", SetValue of zero shows the same, and Read would
    // return "0.0".
    FPresetWire.clear();
    setText(FKind == TKind::Code ? value.toString(0, 0, QLatin1Char('.')) : Shown(value));
}

void TAmountField::SetWireText(const QString& wire)
{
    FPresetWire.clear();
    // A code skips Decimal, as a number would not keep its leading zeros: "007" has to stay "007".
    if (FKind == TKind::Code)
        setText(wire);
    else if (const auto value = Decimal::parse(wire.trimmed()))
        SetValue(*value);
    else
        setText(wire);
}

void TAmountField::SetPreset(const QString& wire)
{
    // Comes first because it clears FPresetWire. A text that is no number leaves no preset behind
    // and is judged like typed text.
    SetWireText(wire);
    if (Decimal::parse(wire.trimmed())) {
        FPresetWire = wire.trimmed();
        FPresetShown = text();
    }
}

std::optional<Decimal> TAmountField::Value() const
{
    QString wire;
    if (FKind == TKind::Code) {
        QString error;
        return Read(wire, error) && !wire.isEmpty() && !wire.contains(u'%') && !wire.contains(u'?')
                   ? Decimal::parse(wire)
                   : std::nullopt;
    }
    // An amount is read by the typing rule alone, so a value outside the range or with too many
    // decimals is still returned. A code goes through Read above and has to pass its checks.
    if (!ReadTypedAmount(text(), wire))
        return std::nullopt;
    return Decimal::parse(wire);
}

bool TAmountField::Read(QString& wire, QString& error) const
{
    // Cleared up front and filled only on success, here and in ReadCode; Wire relies on this to
    // return an empty text after a refusal.
    wire.clear();
    error.clear();
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        if (FOptional)
            return true;
        error = QStringLiteral("Заполните поле \"%1\".").arg(FCaption);
        return false;
    }
    if (FKind == TKind::Code)
        return ReadCode(typed, wire, error);
    QString plain;
    const std::optional<Decimal> value = ReadTypedAmount(typed, plain) ? Decimal::parse(plain) : std::nullopt;
    if (!value) {
        error = FKind == TKind::Whole
                    ? QStringLiteral("В поле \"%1\" должно быть целое число, а не \"%2\".").arg(FCaption, typed)
                    : QStringLiteral("В поле \"%1\" должно быть число, а не \"%2\".").arg(FCaption, typed);
        return false;
    }
    // More decimals than the field keeps are refused even when they are zeros: "1.000" in a money or count field
    // is far more likely a thousand with a foreign group mark than one.
    if (TypedDecimals(plain) > FDecimals || (FDecimals == 0 && plain.contains(u'.'))) {
        error = FDecimals == 0
                    ? QStringLiteral("В поле \"%1\" должно быть целое число, а не \"%2\".").arg(FCaption, typed)
                    : QStringLiteral("В поле \"%1\" не больше %2 знаков после запятой: \"%3\".")
                          .arg(FCaption, QString::number(FDecimals), typed);
        return false;
    }
    if ((FMinimum && *value < *FMinimum) || (FMaximum && *value > *FMaximum)) {
        const QString low = FMinimum ? Shown(*FMinimum) : QString();
        const QString high = FMaximum ? Shown(*FMaximum) : QString();
        if (FMinimum && FMaximum)
            error = QStringLiteral("В поле \"%1\" должно быть число от %2 до %3.").arg(FCaption, low, high);
        else if (FMinimum)
            error = QStringLiteral("В поле \"%1\" должно быть число не меньше %2.").arg(FCaption, low);
        else
            error = QStringLiteral("В поле \"%1\" должно быть число не больше %2.").arg(FCaption, high);
        return false;
    }
    // A value handed in goes back as it came until the user changes it: "0.0" stays "0.0", not "0.00".
    if (!FPresetWire.isEmpty() && text() == FPresetShown && Decimal::parse(FPresetWire) == value) {
        // Retyping the very same text brings the preset's form back. Where the display dropped
        // decimals of the preset, the two values differ and the shown text is sent instead.
        wire = FPresetWire;
        return true;
    }
    // By default FWireDecimals is -1 and the typed decimals are kept: "1500,5" goes out as
    // "1500.5", "15,50" as "15.50". With FWireDecimals at 2, "15" becomes "15.00". The second
    // std::max keeps the upper count from falling below the lower when FWireDecimals exceeds
    // FDecimals.
    const int shownDecimals = std::max(FWireDecimals, std::min(TypedDecimals(plain), FDecimals));
    wire = value->toString(shownDecimals, std::max(shownDecimals, FDecimals), QLatin1Char('.'));
    return true;
}

bool TAmountField::ReadCode(const QString& typed, QString& wire, QString& error) const
{
    // An item holds no comma, so the recursion is one level deep. "12, 15" gives "12,15", while
    // "12,,15" and "12," are refused for their empty item. The message about the whole list
    // replaces the item's own, a range message included.
    if (FList && typed.contains(u',')) {
        QStringList codes;
        for (const QString& item : typed.split(u',')) {
            QString code;
            if (item.trimmed().isEmpty() || !ReadCode(item.trimmed(), code, error)) {
                error = QStringLiteral("В поле \"%1\" должны быть номера из цифр через запятую, а не \"%2\".")
                            .arg(FCaption, typed);
                return false;
            }
            codes << code;
        }
        wire = codes.join(u',');
        return true;
    }
    if (!std::all_of(typed.begin(), typed.end(), [this](QChar c) { return IsCodeCharacter(c, FWildcards); })) {
        error = FWildcards
                    ? QStringLiteral("В поле \"%1\" должны быть только цифры и знаки %% и ?, а не \"%2\".")
                    : QStringLiteral("В поле \"%1\" должны быть только цифры, а не \"%2\".");
        error = error.arg(FCaption, typed).replace(QStringLiteral("%%"), QStringLiteral("%"));
        return false;
    }
    const bool pattern = typed.contains(u'%') || typed.contains(u'?');
    // A pattern has no value to compare, so the range does not apply to it, nor to digits that
    // Decimal::parse gives no value for.
    const std::optional<Decimal> value = pattern ? std::nullopt : Decimal::parse(typed);
    // The range of a code that is a number (a port); 0 is the least of any code, so only a set end is told.
    if (value && ((FMinimum && *value < *FMinimum) || (FMaximum && *value > *FMaximum))) {
        // Limits are written without group blanks, since a code with blanks in it is refused:
        // "65535", not "65 535".
        const auto plain = [](const Decimal& d) { return d.toString(0, 0, QLatin1Char('.')); };
        if (FMinimum && FMaximum)
            error = QStringLiteral("В поле \"%1\" должно быть число от %2 до %3.")
                        .arg(FCaption, plain(*FMinimum), plain(*FMaximum));
        else if (FMaximum)
            error = QStringLiteral("В поле \"%1\" должно быть число не больше %2.").arg(FCaption, plain(*FMaximum));
        else
            error = QStringLiteral("В поле \"%1\" должно быть число не меньше %2.").arg(FCaption, plain(*FMinimum));
        return false;
    }
    wire = typed;
    return true;
}

QString TAmountField::Wire() const
{
    QString wire, error;
    Read(wire, error);
    return wire;
}

bool TAmountField::Take(QString& wire)
{
    QString error;
    if (Read(wire, error))
        return true;
    RefuseTypedField(this, error);
    return false;
}

TAmountField* NewAmountField(QWidget* parent, const char* name, const QString& caption, TAmountField::TKind kind)
{
    auto* field = new TAmountField(caption, parent, kind);
    field->setObjectName(QLatin1String(name));
    return field;
}
