#pragma once

#include "platform/PackedTexts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <iterator>
#include <vector>

struct TPin
{
    QString nominal_code, nominal_name, num_shop_pin, price, price_dealer;
    QStringList field_values;   // one per custom field, in the order of field_codes
};

// The PINs of one load, one after another in one UTF-8 text, as the file's parser hands them over: a file of
// 100,000 PINs would otherwise hold seven small strings a PIN, several times the file, and UTF-16 would double
// what stays. A PIN is handed out as a `TPin` made on the spot; the load document reads the values where they
// lie, the preview widens only the ones it shows.
class TPinCodes
{
public:
    // The values of a PIN in this order, then one per custom field.
    enum TValue { NominalCode, NominalName, NumShopPin, Price, PriceDealer, FirstField };

    qsizetype size() const { return FFirst.empty() ? 0 : qsizetype(FFirst.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    void clear();
    // Room for `pins` PINs of `values` values each, `chars` characters together.
    void reserve(qsizetype pins, qsizetype values, qsizetype chars);

    TPin at(qsizetype pin) const;
    TPin operator[](qsizetype pin) const { return at(pin); }
    TPin first() const { return at(0); }
    void append(const TPin& pin);

    // A value of a PIN; empty past the PIN's values.
    QString Value(qsizetype pin, int value) const;
    // The same where it lies, as UTF-8.
    QByteArrayView Utf8Value(qsizetype pin, int value) const
    {
        if (pin < 0 || pin >= size() || value < 0 || value >= ValueCount(pin))
            return QByteArrayView();
        return FValues.at(FFirst[size_t(pin)] + value);
    }
    int ValueCount(qsizetype pin) const
    {
        return pin < 0 || pin >= size() ? 0 : int(FFirst[size_t(pin) + 1] - FFirst[size_t(pin)]);
    }

    // A PIN built value by value: each AddValue adds the next one, EndPin closes the PIN.
    void AddValue(QStringView value);
    // UTF-8 text as the parser hands it over, without a string of its own between.
    void AddUtf8Value(const char* value, qsizetype size);
    void EndPin();
    // Gives back the room a reserve left over once the last PIN is in.
    void squeeze();

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TPin;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = TPin;
        const_iterator(const TPinCodes* codes, qsizetype at) : FCodes(codes), FAt(at) {}
        TPin operator*() const { return FCodes->at(FAt); }
        const_iterator& operator++()
        {
            ++FAt;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return FAt == other.FAt; }
        bool operator!=(const const_iterator& other) const { return FAt != other.FAt; }

    private:
        const TPinCodes* FCodes;
        qsizetype FAt;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    TPackedTexts<QByteArray> FValues;
    std::vector<qsizetype> FFirst;  // per PIN its first value in FValues, and one past the last PIN
};
