#pragma once

#include "platform/Decimal.h"
#include "shell/dialogs/TypedLineEdit.h"

#include <QString>

#include <optional>

// The one input of an amount, a percent, a count, or a code typed as digits (an ID, a form, cheque or page number,
// a port). What it reads is the program's amount rule (ReadTypedAmount), whatever the machine's locale: digits
// grouped by blanks, "," or "." as the one decimal mark; a code is digits alone, shown and sent as typed and never
// grouped, with the wildcards "%" and "?" where a search filter takes them. Entering it, by the keyboard or by a click, selects all its text, and so does the first click into it
// while nothing was typed, so typing replaces a preset "0,00" instead of landing before it. It refuses, naming itself, any text that is not one amount, a fraction where
// only whole numbers go, more decimals than it keeps, or a value outside its range; what it hands on is the
// wire form ("1500.50", "." as separator, no groups).
class TAmountField : public TTypedLineEdit
{
    Q_OBJECT
public:
    enum class TKind { Amount, Whole, Code };

    // `caption` names the field in its messages ("Сумма"); a trailing ":" is dropped.
    explicit TAmountField(const QString& caption, QWidget* parent = nullptr, TKind kind = TKind::Amount);
    // The same with the parent last, as the list screens build their filter controls.
    TAmountField(const QString& caption, TKind kind, QWidget* parent) : TAmountField(caption, parent, kind) {}

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TKind Kind() const { return FKind; }
    // Decimals kept (2 for amounts, 0 for whole numbers): more typed ones are refused, zeros too, and a whole
    // number takes no decimal mark at all.
    void SetDecimals(int decimals);
    int Decimals() const { return FDecimals; }
    // At least this many decimals in the wire form ("15.00"); by default as many as were typed.
    void SetWireDecimals(int decimals) { FWireDecimals = decimals; }
    // The values accepted, both ends included; 0 and no upper end unless set.
    void SetRange(std::optional<Decimal> minimum, std::optional<Decimal> maximum);
    // Whether an empty field is accepted (its wire form is then empty). Not by default.
    void SetOptional(bool optional) { FOptional = optional; }
    // A code that also takes the search wildcards "%" and "?" (a filter's). Not by default.
    void SetWildcards(bool wildcards) { FWildcards = wildcards; }
    // A code that is a list of codes, one or more after one another with "," between them (a filter's transaction
    // or form numbers): each is read as a code, and the list goes out joined by "," without blanks. Not by default.
    void SetList(bool list) { FList = list; }

    // Shows `value` in the program's form ("1 500,00", "0" for whole numbers, "7589" for a code).
    void SetValue(const Decimal& value);
    // Shows an amount as the server writes it; a text that is not a number, and a code, is shown as it came.
    void SetWireText(const QString& wire);
    // The same for a preset that goes to the server as it is given ("0.0") until the user changes the text.
    void SetPreset(const QString& wire);

    // The typed value by the rule, or none when it does not read (empty included).
    std::optional<Decimal> Value() const;
    // True with the wire form; false with a message that names the field.
    bool Read(QString& wire, QString& error) const;
    // The wire form, empty when the text does not read (for requests built after Take passed).
    QString Wire() const;
    // Read, and when it fails the error box with the message; the field then takes the focus with its text
    // selected (its page of tabs brought forward), and everything typed stays.
    bool Take(QString& wire);

private:
    QString Shown(const Decimal& value) const;
    bool ReadCode(const QString& typed, QString& wire, QString& error) const;

    QString FCaption;
    TKind FKind;
    int FDecimals;
    int FWireDecimals = -1;
    std::optional<Decimal> FMinimum = Decimal();
    std::optional<Decimal> FMaximum;
    bool FOptional = false;
    bool FWildcards = false;
    bool FList = false;
    QString FPresetWire;
    QString FPresetShown;
};

// An amount field with the object name `name` and `caption` in its messages, for building forms in one expression.
TAmountField* NewAmountField(QWidget* parent, const char* name, const QString& caption,
                             TAmountField::TKind kind = TAmountField::TKind::Amount);
