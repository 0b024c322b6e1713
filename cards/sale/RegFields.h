#pragma once

#include "core/channel/OlderCMD.h"

#include <QList>
#include <QString>

class QGroupBox;
class QWidget;

// The registration fields the registration server asks for a country and region ("getparams_register"), built
// as labelled inputs in the group boxes of the registration wizard's pages.
namespace regfields {

// The input kinds of a definition; any other number is an edit.
enum TKind { kEdit = 1, kDate = 2, kMemo = 3, kRadio = 7, kSex = 8, kCheck = 9, kDocType = 10 };

struct TFieldDef
{
    int Num = 0;
    int Group = 0;
    int Kind = kEdit;
    QString Value;
    QString Label;
    bool Optional = false;
    QString Param;
};

// The rows of the definitions table in order; a row whose number or group is not a number is left out.
QList<TFieldDef> ReadDefs(const uCMD_::TResultFields* table);
// Numbers the wizard never builds (the server fills them itself).
bool IsSkipped(int num);
// Whether any definition goes into the group.
bool HasGroup(const QList<TFieldDef>& defs, int group);


// One input of the definition's kind, named "edt" + param, with the keyword set; not placed.
QWidget* MakeInput(const TFieldDef& def, QWidget* parent);
// A static input already in a box: the built rows go below it.
void MarkInput(QWidget* input);
// What an input sends: texts as typed, dates "dd.MM.yyyy" (empty while unset), boxes "1"/"0", lists their value.
QString InputValue(const QWidget* input);

// Lays the definitions of each group into its box, in box order: a label and an input a row, 27 pixels a row
// below the lowest input already there (a taller input pushes the next row down), the label at 8 and the input
// at 184 (230 wide); each box grows to 10 pixels below its last input, and the next box moves to 8 pixels below.
// Returns the bottom of the last box.
int BuildGroups(const QList<QGroupBox*>& groups, const QList<TFieldDef>& defs);
// Every date field of the boxes is empty or reads; false after the first one's refusal.
bool TakeDates(const QList<QGroupBox*>& groups);

// The number of a group box ("gb" + number in its object name's digits); 0 when none.
int GroupNumber(const QGroupBox* box);

} // namespace regfields
