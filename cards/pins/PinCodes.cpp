#include "cards/pins/PinCodes.h"

void TPinCodes::clear()
{
    FText.clear();
    FEnds.clear();
    FFirst.clear();
}

void TPinCodes::reserve(qsizetype pins, qsizetype values, qsizetype chars)
{
    FText.reserve(chars);
    FFirst.reserve(pins + 1);
    FEnds.reserve(pins * values);
}

QStringView TPinCodes::Value(qsizetype pin, int value) const
{
    if (pin < 0 || pin >= size() || value < 0 || value >= ValueCount(pin))
        return QStringView();
    const qsizetype index = FFirst.at(pin) + value;
    const qsizetype start = index == 0 ? 0 : FEnds.at(index - 1);
    return QStringView(FText).mid(start, FEnds.at(index) - start);
}

int TPinCodes::ValueCount(qsizetype pin) const
{
    return pin < 0 || pin >= size() ? 0 : int(FFirst.at(pin + 1) - FFirst.at(pin));
}

TPin TPinCodes::at(qsizetype pin) const
{
    TPin p;
    const int count = ValueCount(pin);
    QString* fixed[] = {&p.nominal_code, &p.nominal_name, &p.num_shop_pin, &p.price, &p.price_dealer};
    for (int i = 0; i < count && i < FirstField; ++i)
        *fixed[i] = Value(pin, i).toString();
    for (int i = FirstField; i < count; ++i)
        p.field_values.append(Value(pin, i).toString());
    return p;
}

void TPinCodes::append(const TPin& pin)
{
    for (const QString* v : {&pin.nominal_code, &pin.nominal_name, &pin.num_shop_pin, &pin.price, &pin.price_dealer})
        AddValue(*v);
    for (const QString& v : pin.field_values)
        AddValue(v);
    EndPin();
}

void TPinCodes::AddValue(QStringView value)
{
    if (FFirst.isEmpty())
        FFirst.append(0);
    if (FText.size() + value.size() > FText.capacity())
        FText.reserve(qMax(FText.capacity() * 2, FText.size() + value.size()));
    FText.append(value);
    FEnds.append(FText.size());
}

void TPinCodes::AddUtf8Value(const char* value, qsizetype size)
{
    if (FFirst.isEmpty())
        FFirst.append(0);
    // Codes and prices are ASCII as a rule: widened in place, without a decoder.
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(value[i]) < 0x80;
    if (ascii) {
        const qsizetype at = FText.size();
        if (at + size > FText.capacity())
            FText.reserve(qMax(FText.capacity() * 2, at + size));
        FText.resize(at + size);
        QChar* out = FText.data() + at;
        for (qsizetype i = 0; i < size; ++i)
            out[i] = QLatin1Char(value[i]);
    } else {
        FText.append(QString::fromUtf8(value, size));
    }
    FEnds.append(FText.size());
}

void TPinCodes::EndPin()
{
    if (FFirst.isEmpty())
        FFirst.append(0);
    FFirst.append(FEnds.size());
}
