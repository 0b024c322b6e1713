#include "shell/dialogs/AmountField.h"

#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/dialogs/FieldRefusal.h"


#include <algorithm>

namespace {

constexpr QChar kGroup(0x00A0);

int TypedDecimals(const QString& wire)
{
    const qsizetype point = wire.indexOf(u'.');
    return point < 0 ? 0 : int(wire.size() - point - 1);
}

}   // namespace

TAmountField::TAmountField(const QString& caption, QWidget* parent, TKind kind)
    : TTypedLineEdit(parent), FKind(kind), FDecimals(kind == TKind::Whole ? 0 : 2)
{
    SetCaption(caption);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    FDecimals = FKind == TKind::Whole ? 0 : std::clamp(decimals, 0, Decimal::Decimals);
}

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
    FPresetWire.clear();
    setText(Shown(value));
}

void TAmountField::SetWireText(const QString& wire)
{
    FPresetWire.clear();
    if (const auto value = Decimal::parse(wire.trimmed()))
        SetValue(*value);
    else
        setText(wire);
}

void TAmountField::SetPreset(const QString& wire)
{
    SetWireText(wire);
    if (Decimal::parse(wire.trimmed())) {
        FPresetWire = wire.trimmed();
        FPresetShown = text();
    }
}

std::optional<Decimal> TAmountField::Value() const
{
    QString wire;
    if (!ReadTypedAmount(text(), wire))
        return std::nullopt;
    return Decimal::parse(wire);
}

bool TAmountField::Read(QString& wire, QString& error) const
{
    wire.clear();
    error.clear();
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        if (FOptional)
            return true;
        error = QStringLiteral("Заполните поле \"%1\".").arg(FCaption);
        return false;
    }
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
        wire = FPresetWire;
        return true;
    }
    const int shownDecimals = std::max(FWireDecimals, std::min(TypedDecimals(plain), FDecimals));
    wire = value->toString(shownDecimals, std::max(shownDecimals, FDecimals), QLatin1Char('.'));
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
