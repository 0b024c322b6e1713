#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "operations/antifraud/AntifraudTemplate.h"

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

protected:
    // Esc in the code editor closes the window once the editor has no list or tip of its own to close.
    bool eventFilter(QObject* watched, QEvent* event) override;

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
