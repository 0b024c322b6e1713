#pragma once

#include "core/DataSet.h"
#include "core/HybridArray.h"
#include "core/ResultCMD.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TAsFlowPanel;
class TSourceEditor;

namespace antifraud {

// "Антифрод-редактор": edits an antifraud rule's validation script with the server's palettes; gives the
// edited text (lines joined by CR LF) on "Сохранить", the given text unchanged otherwise.
QString AntifraudEditor(const QString& script, QWidget* parent = nullptr);

// Python colouring, line numbers, folding and CR LF line ends: the editor of antifraud scripts.
void SetUpScriptEditor(TSourceEditor* editor);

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

class TfmAntifraudScriptEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAntifraudScriptEditor(QWidget* parent = nullptr);

    // The currencies, then the server's catalogue; each failure is shown and leaves its palette empty.
    void LoadPalettes();
    void SetScript(const QString& script);
    // The editor's lines joined by CR LF.
    QString Script() const;

    // Inserts the call of the function panel at `index` (in "methods" order) at the caret.
    bool InsertCall(int index);
    void OperatorClick(const QString& caption);
    void ExampleClick(const QString& text);
    // "Сохранить": a script whose catalogue calls miss a required parameter is refused with the message of
    // the insertion; the window then stays open.
    void btnSaveClick();

    // One function of the catalogue as its panel shows it.
    struct TFunction
    {
        QString Code;
        antifraud::TTemplate Template;
        QString Help;
        int PieceCount = 0;
        TAsFlowPanel* Panel = nullptr;
        QPushButton* Insert = nullptr;
    };
    const QList<TFunction>& Functions() const { return FFunctions; }

    QLabel* lblInfo = nullptr;
    TSourceEditor* SynEdit = nullptr;
    QTabWidget* pcPalettes = nullptr;
    QScrollArea* sbVariables = nullptr;
    QWidget* tsOperators = nullptr;
    QWidget* tsExamples = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    IHybridArrayPtr FDSArray;           // "<code>_<n>" -> the piece of the call text
    IHybridArrayPtr FDSOptionalArray;   // the name piece's key -> true when the value may stay empty

private:
    void AddFunctionPanel(const QString& code, const QString& description, const QString& help);
    void AddExample(const QString& caption, const QString& text);
    void InsertText(const QString& text);

    IResultCMDPtr FAnswer;
    IDataSetPtr FCurr;
    QList<TFunction> FFunctions;
    QVBoxLayout* FVariablesLayout = nullptr;
    QVBoxLayout* FExamplesLayout = nullptr;
};
