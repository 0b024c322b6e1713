#pragma once

#include "core/answers/HybridArray.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The call templates of the antifraud script palettes as the server sends them, and the call texts made of them.
namespace antifraud {

// One parameter of a call template "<object>.<function>(<name>=<value>, ...)".
struct TTemplateParam
{
    QString Name;
    QString Value;           // as the template writes it
    bool Choice = false;     // the value holds "_SELECT_": the operator picks it from a list
    bool Optional = false;   // a choice whose value ends with "?" may stay empty
    QString ChoiceType;      // the list to pick from ("CURR" or a table of the palette answer)
};

struct TTemplate
{
    QList<TTemplateParam> Params;   // in the template's order, one per name
    QStringList BadElements;        // elements that are not "<name>=<value>"
};

// The parameters between the first "(" and the first ")" of the template, after every "<object>." is taken
// out (any case) and every blank removed; a repeated name keeps its first place and takes the last value.
TTemplate ParseTemplate(const QString& objectName, const QString& description);
// "_SELECT_TYPE_", "_SELECT_" and "?" removed (any case), in that order.
QString ChoiceTypeOf(const QString& value);
// Writes the pieces of the function's call text: "<code>_0" = "<code>(", then per parameter its name piece
// "<name> = " and its value piece (empty for a choice until one is made), then ")"; marks the optional
// parameters under their name piece's key. Gives the number of pieces.
int AddCallPieces(const QString& code, const TTemplate& parsed, const IHybridArrayPtr& pieces,
                  const IHybridArrayPtr& optional);
// The key of the value piece of parameter `param` (from 0).
QString ValuePieceKey(const QString& code, int param);
// The call text of the pieces "<code>_0" ... "<code>_<count - 1>" (missing ones skipped): a parameter whose
// value is empty is left out when optional, else the result is false with the message about it.
bool BuildCall(const IHybridArrayPtr& pieces, const IHybridArrayPtr& optional, const QString& code, int count,
               QString& call, QString& error);
// The text to put between `before` and `after` (the characters around the selection, "\0" at an end of the
// script): `text` with a blank on a side where it would otherwise run into a word, as "10" and
// "transact.amount()" would.
QString SeparatedInsert(QChar before, const QString& text, QChar after);
// The first call in `script` of the function `code` that leaves out, or leaves empty, a parameter that the
// template requires, as the message of an insertion missing it; empty when every call is complete. Calls are
// found by their name followed by "(", outside strings.
QString CheckCalls(const QString& script, const QString& code, const TTemplate& parsed);
// What an operator button inserts: its caption, with "..." standing for the selected text.
QString OperatorText(const QString& caption, const QString& selection);
// The operator buttons: caption and label.
const QList<QPair<QString, QString>>& Operators();

} // namespace antifraud
