#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <iterator>

struct TPin
{
    QString nominal_code, nominal_name, num_shop_pin, price, price_dealer;
    QStringList field_values;   // one per custom field, in the order of field_codes
};

// The PINs of one load, one after another in one text: a file of 100,000 PINs would otherwise hold seven small
// strings a PIN, several times the file. A PIN is handed out as a `TPin` made on the spot; the load document
// and the preview read the values where they lie.
class TPinCodes
{
public:
    // The values of a PIN in this order, then one per custom field.
    enum TValue { NominalCode, NominalName, NumShopPin, Price, PriceDealer, FirstField };

    qsizetype size() const { return FFirst.isEmpty() ? 0 : FFirst.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    void clear();
    // Room for `pins` PINs of `values` values each, `chars` characters together.
    void reserve(qsizetype pins, qsizetype values, qsizetype chars);

    TPin at(qsizetype pin) const;
    TPin operator[](qsizetype pin) const { return at(pin); }
    TPin first() const { return at(0); }
    void append(const TPin& pin);

    // A value of a PIN where it lies; empty past the PIN's values.
    QStringView Value(qsizetype pin, int value) const;
    int ValueCount(qsizetype pin) const;

    // A PIN built value by value: each AddValue adds the next one, EndPin closes the PIN.
    void AddValue(QStringView value);
    // UTF-8 text as the parser hands it over, without a string of its own between.
    void AddUtf8Value(const char* value, qsizetype size);
    void EndPin();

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
    QString FText;
    QList<qsizetype> FEnds;    // where each value ends in FText
    QList<qsizetype> FFirst;   // per PIN its first value in FEnds, and one past the last PIN
};
