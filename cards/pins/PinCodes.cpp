/*
 * Packs the values of all PINs into one run of texts, with FFirst marking where each PIN begins.
 * Values are appended one by one, and EndPin closes the PIN; until then size() does not count it.
 * Reading goes the other way, from a PIN's bounds to its values.
 */
#include "cards/pins/PinCodes.h"

void TPinCodes::clear()
{
    FValues.clear();
    FFirst.clear();
}

void TPinCodes::reserve(qsizetype pins, qsizetype values, qsizetype chars)
{
    FValues.reserve(pins * values, chars);
    FFirst.reserve(size_t(pins) + 1);
}

QString TPinCodes::Value(qsizetype pin, int value) const
{
    const QByteArrayView utf8 = Utf8Value(pin, value);
    return QString::fromUtf8(utf8.data(), utf8.size());
}

TPin TPinCodes::at(qsizetype pin) const
{
    TPin p;
    const int count = ValueCount(pin);
    QString* fixed[] = {&p.nominal_code, &p.nominal_name, &p.num_shop_pin, &p.price, &p.price_dealer};
    // A PIN with fewer than five values leaves the remaining fixed fields empty.
    for (int i = 0; i < count && i < FirstField; ++i)
        *fixed[i] = Value(pin, i);
    for (int i = FirstField; i < count; ++i)
        p.field_values.append(Value(pin, i));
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
    const QByteArray utf8 = value.toUtf8();
    AddUtf8Value(utf8.constData(), utf8.size());
}

void TPinCodes::AddUtf8Value(const char* value, qsizetype size)
{
    if (FFirst.empty())
        FFirst.push_back(0);
    FValues.append(value, size);
}

void TPinCodes::EndPin()
{
    if (FFirst.empty())
        FFirst.push_back(0);
    // PINs of 7 and 6 values leave 0, 7, 13 in FFirst.
    FFirst.push_back(FValues.size());
}

void TPinCodes::squeeze()
{
    FValues.squeeze();
}
