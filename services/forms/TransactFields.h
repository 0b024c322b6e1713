#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "platform/MemTable.h"

#include <QString>
#include <QStringList>

#include <vector>

// The input fields of one payment form as the editors hold them: the table "fields" (one row per
// field, its number "f_field" being its 1-based position) and the table "fields_list_values" (the
// choices of list fields, each naming its field in "field" and the field to jump to in "next_field"),
// both kept as text exactly as loaded, together with the answer they came from. Moves and deletions
// keep every choice on its field; the "form_fields" document renumbers the fields 1..n and carries
// the choices along.
class TTransactFields
{
public:
    TTransactFields();

    // The answer document a new form starts from.
    static QString EmptyFormTemplate();

    // The tables: the grid shows Fields().
    TMemTable& Fields() { return FFields; }
    TMemTable& Choices() { return FChoices; }
    const TMemTable& Fields() const { return FFields; }
    const TMemTable& Choices() const { return FChoices; }
    // The answer the tables were shaped from (the template for a new form); null before a load.
    IResultCMDPtr Loaded() const { return FLoaded; }

    // Shapes both tables from the parsed empty-form template, which becomes the loaded answer.
    bool LoadTemplate(QString& error);
    // Shapes both tables from a "getparams_transact" answer, which becomes the loaded answer. Fields
    // whose numbers are not their positions (3, 7, 9) are numbered by position, their choices and
    // jumps following. False with the reason when a table is missing: that table is left without
    // columns or rows, the other is shaped all the same.
    bool Load(const IResultCMDPtr& answer, QString& error);

    int FieldCount() const { return FFields.RecordCount(); }

    // Deletes the field at `position` (1-based): its choices go, later fields' choices and jumps are
    // lowered by one, a jump to the deleted field becomes empty (the next field). False when there is
    // no such field.
    bool DeleteField(int position);
    // Swaps the field at `position` with its upper (up) or lower neighbour, the choices' numbers
    // following; the current row follows the field. False (nothing changes) at the edge.
    bool MoveField(int position, bool up);
    // Rows of Choices() (in the shown order) that belong to the field numbered `field`.
    std::vector<int> ChoiceRows(int field) const;

    // The "form_fields" document. Empty text when the fields table is not open. False with
    // "Поле не имеет номера, продолжение работы невозможно" when a field has no number. A loaded
    // answer without one of the tables puts its error text in `warnings` and the document leaves out
    // that table's captions.
    bool CurFieldsTransact(QString& text, QString& error, QStringList& warnings) const;

private:
    TMemTable FFields;
    TMemTable FChoices;
    IResultCMDPtr FLoaded;
};

// Code-to-caption lookup of a dictionary table (field types "num"/"name", tabs and groups
// "code"/"name"), in the table's row order.
IHybridArrayPtr LoadCodeNames(const IDataSetPtr& table, const QString& codeColumn, const QString& nameColumn);
// The caption of a code; empty for an unknown code.
QString CodeName(const IHybridArrayPtr& lookup, const QString& code);

// The text of a cell of the current record; empty for a null cell or a missing field.
QString FieldText(const TMemTable& table, const QString& field);
