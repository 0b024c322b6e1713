#pragma once

#include "shell/dialogs/AmountField.h"

#include <QString>
#include <QStringList>

// A number typed into a cell of a grid, read as the amount field reads one: the same rule, the same refusals
// and messages, the cell named by `Caption`. For the grids whose cells are edited in place and the one-value
// boxes that ask for an amount, where no field of its own stands for the value.
struct TCellAmount
{
    QString Caption;
    TAmountField::TKind Kind = TAmountField::TKind::Amount;
    int Decimals = -1;      // the kind's own when negative
    bool Optional = false;  // an empty cell reads as an empty wire form
};

// True with the wire form; false with the message naming the cell. The field itself reads, so that a cell can
// never be read by a rule of its own.
inline bool ReadCellAmount(const TCellAmount& cell, const QString& text, QString& wire, QString& error)
{
    TAmountField reader(cell.Caption, nullptr, cell.Kind);
    if (cell.Decimals >= 0)
        reader.SetDecimals(cell.Decimals);
    reader.SetOptional(cell.Optional);
    reader.setText(text);
    return reader.Read(wire, error);
}

// What the cell's field shows for an amount as the server writes it ("89.6883" → "89,6883"); whole numbers and codes,
// and a text that is no number, as they came.
inline QString ShownCellAmount(const TCellAmount& cell, const QString& wire)
{
    if (cell.Kind != TAmountField::TKind::Amount)
        return wire;
    TAmountField shower(cell.Caption, nullptr, cell.Kind);
    if (cell.Decimals >= 0)
        shower.SetDecimals(cell.Decimals);
    shower.SetWireText(wire);
    return shower.text();
}

// IDs typed in a memo, split by the separators the screen takes: each is a code of digits, read as the field reads
// one. False with the message that names `caption` at the first that is not.
inline bool ReadCodes(const QString& caption, const QStringList& codes, QString& error)
{
    for (const QString& code : codes) {
        QString wire;
        if (!ReadCellAmount({caption, TAmountField::TKind::Code}, code, wire, error))
            return false;
    }
    return true;
}
