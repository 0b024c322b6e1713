/*
 * Shows a modal window that edits a script beside palettes which build text to insert into it.
 * LoadPalettes asks the server for functions and examples; AddFunctionPanel turns each function
 * into a row of labels and combo boxes and stores the pieces of its call in FDSArray. Choosing a
 * value rewrites its piece there, and InsertCall later has BuildCall join the pieces. Calls,
 * operators and examples reach the editor through InsertText. The currencies must be loaded before
 * the panels, which copy them into their combo boxes. Saving first checks the script against each
 * function's template.
 */
#include "operations/antifraud/AntifraudScriptEditor.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "operations/antifraud/AsFlowPanel.h"
#include "platform/ui/FitScrollArea.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DialogLanguage.h"
#include "shell/dialogs/SourceEditor.h"

#include <Qsci/qscilexerpython.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kPaletteCmd = QStringLiteral("getlist_anti_fraud_script_validation_keywords");
const QString kPaletteScript = QStringLiteral("semtra/anti_fraud.py");
// A choice parameter of this type is filled from the local currency table instead of a table of
// the server's answer. AddFunctionPanel compares the type without regard to case.
const QString kCurrType = QStringLiteral("CURR");

// The Python words the scripts are written with (the lexer's own list is a later language's).
class TScriptLexer : public QsciLexerPython
{
public:
    using QsciLexerPython::QsciLexerPython;
    const char* keywords(int set) const override
    {
        // QScintilla numbers the word sets from 1, and set 1 holds the main keywords. Here print
        // and exec are words of the language, as in Python 2; the other sets still come from the
        // base lexer.
        if (set == 1)
            return "and as assert break class continue def del elif else except exec finally for from global if "
                   "import in is lambda None not or pass print raise return try while yield";
        return QsciLexerPython::keywords(set);
    }
};

QString Cell(const IDataSetPtr& table, int row, const QString& column)
{
    // An absent column reads as empty text instead of failing, so a table without one of the
    // expected columns still yields its rows.
    const int col = table->GetHeader()->IndexOf(column);
    return col < 0 ? QString() : table->GetItem(row, col).toString();
}

} // namespace

namespace antifraud {

void SetUpScriptEditor(TSourceEditor* editor)
{
    // The Python lexer with the scripts' own word list stands in for the wrapper's one.
    editor->SetLexerByName(TSourceEditor::PythonKind);
    // Taken before setLexer, because afterwards lexer() returns the new one. It is needed twice:
    // for its font, and to be deleted once replaced.
    QsciLexer* wrapperLexer = editor->lexer();
    auto* lexer = new TScriptLexer(editor);
    lexer->setFont(wrapperLexer ? wrapperLexer->font(0) : editor->font());
    editor->setLexer(lexer);
    // Deleted only after setLexer has detached it from the editor.
    if (wrapperLexer)
        wrapperLexer->deleteLater();
    editor->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    // This governs the line ends typed from now on. Text set later keeps the line ends it came
    // with, which is why SetScript converts them itself.
    editor->setEolMode(QsciScintilla::EolWindows);
}

// Both ways out give a complete script, so a caller can assign the result without asking whether
// the window was cancelled. A cancel returns the very text passed in, with its line ends
// untouched; an accepted one returns text normalised by Script.
QString AntifraudEditor(const QString& script, QWidget* parent)
{
    TfmAntifraudScriptEditor window(parent);
    window.FDSArray->Clear();
    window.FDSOptionalArray->Clear();
    window.LoadPalettes();
    window.pcPalettes->setCurrentIndex(0);
    window.SetScript(script);
    if (ExecModal(window) != QDialog::Accepted)
        return script;
    return window.Script();
}

} // namespace antifraud

// Fills only the operators tab, whose entries are built in. The other two tabs get just a layout
// here, and LoadPalettes adds their rows.
TfmAntifraudScriptEditor::TfmAntifraudScriptEditor(QWidget* parent)
    : QDialog(parent), FDSArray(CreateHybridArray()), FDSOptionalArray(CreateHybridArray())
{
    setObjectName(QStringLiteral("fmAntifraudScriptEditor"));
    setWindowTitle(QStringLiteral("Антифрод-редактор"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    ResizeWithinScreen(*this, {1100, 640});

    lblInfo = new QLabel(
        QStringLiteral("Здесь вы можете воспользоваться редактором подсказками при редактировании скрипта антифрода"),
        this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);

    SynEdit = new TSourceEditor(this);
    SynEdit->setObjectName(QStringLiteral("SynEdit"));
    // The code editor is a scroll area with a separate viewport, so both are watched for the Esc
    // key.
    SynEdit->installEventFilter(this);
    SynEdit->viewport()->installEventFilter(this);
    antifraud::SetUpScriptEditor(SynEdit);

    pcPalettes = new QTabWidget(this);
    pcPalettes->setObjectName(QStringLiteral("pcPalettes"));

    sbVariables = new QScrollArea(pcPalettes);
    sbVariables->setObjectName(QStringLiteral("sbVariables"));
    sbVariables->setWidgetResizable(true);
    sbVariables->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* variables = new QWidget(sbVariables);
    FVariablesLayout = new QVBoxLayout(variables);
    FVariablesLayout->setContentsMargins(0, 0, 0, 0);
    FVariablesLayout->setSpacing(2);
    // This stretch stays the last item and pushes the rows to the top. AddFunctionPanel inserts at
    // count() - 1 and relies on it being there.
    FVariablesLayout->addStretch(1);
    sbVariables->setWidget(variables);
    pcPalettes->addTab(sbVariables, QStringLiteral("Переменные"));

    tsOperators = new QWidget(pcPalettes);
    tsOperators->setObjectName(QStringLiteral("tsOperators"));
    auto* operators = new QGridLayout(tsOperators);
    int row = 0;
    for (const auto& [caption, label] : antifraud::Operators()) {
        auto* button = new QPushButton(caption, tsOperators);
        button->setObjectName(QStringLiteral("btnOperator%1").arg(row));
        // A click must not take the focus from the editor, where the operator's text goes.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
        // The caption is a structured binding, so the lambda takes its own named copy, which also
        // outlives the loop.
        connect(button, &QPushButton::clicked, this, [this, caption = caption] { OperatorClick(caption); });
        operators->addWidget(button, row, 0);
        operators->addWidget(new QLabel(label, tsOperators), row, 1);
        ++row;
    }
    operators->setColumnStretch(1, 1);
    // After the loop the row number is one past the last operator. That empty grid row takes the
    // spare height, so the buttons stay together at the top.
    operators->setRowStretch(row, 1);
    pcPalettes->addTab(tsOperators, QStringLiteral("Операторы"));

    auto* sbExamples = new QScrollArea(pcPalettes);
    sbExamples->setObjectName(QStringLiteral("sbExamples"));
    sbExamples->setWidgetResizable(true);
    sbExamples->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tsExamples = new QWidget(sbExamples);
    tsExamples->setObjectName(QStringLiteral("tsExamples"));
    FExamplesLayout = new QVBoxLayout(tsExamples);
    // As with the functions, the trailing stretch has to exist before the first example:
    // AddExample derives both the position and the number of a button from it.
    FExamplesLayout->addStretch(1);
    sbExamples->setWidget(tsExamples);
    pcPalettes->addTab(sbExamples, QStringLiteral("Примеры"));

    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(SynEdit);
    splitter->addWidget(pcPalettes);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({560, 540});

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    btnSave->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TfmAntifraudScriptEditor::btnSaveClick);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    ApplyDialogLanguage(this);
}

// The currencies come first because AddFunctionPanel copies FCurr into the combo boxes while it
// builds a row; loading them later would leave those boxes empty. Trouble with the currency table
// does not stop the request for the catalogue.
void TfmAntifraudScriptEditor::LoadPalettes()
{
    if (!dmApi)
        return;
    IResultCMDPtr curr;
    QString err;
    if (TLocalData::LoadCurr(curr) && curr && !curr->GetTableByIndex(0, FCurr, err))
        ShowError(err);

    if (!dmApi->SendCMDUI(QStringLiteral("Настройки антифрода"), kPaletteCmd, kPaletteScript, CreateHybridArray(), 2,
                          100, FAnswer, err)) {
        ShowError(err);
        return;
    }
    IDataSetPtr table;
    // Both lookups write to the same variable, so "classes" is only required to be present, and
    // the rows read below are those of "methods".
    if (!FAnswer->GetTableByName(QStringLiteral("classes"), table, err)
        || !FAnswer->GetTableByName(QStringLiteral("methods"), table, err)) {
        ShowError(err);
    } else {
        for (int r = 0; r < table->GetRowCount(); ++r)
            AddFunctionPanel(Cell(table, r, QStringLiteral("code")), Cell(table, r, QStringLiteral("description")),
                             Cell(table, r, QStringLiteral("value")));
    }
    // Looked up even when the functions could not be shown, so one broken table does not cost the
    // operator the other palette.
    if (!FAnswer->GetTableByName(QStringLiteral("examples"), table, err)) {
        ShowError(err);
        return;
    }
    // The columns swap roles here compared with the functions: "value" is the button's caption and
    // "description" is the text that gets inserted.
    for (int r = 0; r < table->GetRowCount(); ++r)
        AddExample(Cell(table, r, QStringLiteral("value")), Cell(table, r, QStringLiteral("description")));
}

void TfmAntifraudScriptEditor::AddFunctionPanel(const QString& code, const QString& description,
                                                const QString& help)
{
    // Created without a parent; insertWidget at the end of the method hands it to the widget that
    // holds the layout.
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("pnlFunction%1").arg(FFunctions.size()));
    row->setFrameShape(QFrame::StyledPanel);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 5, 0);
    rowLayout->setSpacing(4);

    auto* panel = new TAsFlowPanel(row);
    panel->SetMargins(QMargins(10, 5, 10, 5));
    panel->resize(panel->width(), 30);
    rowLayout->addWidget(panel, 1);

    // For a code such as "a.b" the object name is "a"; a code without a dot is its own object
    // name. Joining the parts again gives back the full code for the label.
    const QStringList parts = code.split(QLatin1Char('.'));
    const QString objectName = parts.first();
    auto* opening = new QLabel(parts.join(QLatin1Char('.')) + QLatin1Char('('), panel);
    opening->setToolTip(help);
    QFont bold = opening->font();
    bold.setBold(true);
    opening->setFont(bold);
    const antifraud::TTemplate parsed = antifraud::ParseTemplate(objectName, description);
    // An element that cannot be parsed is reported, and the row is still built from the parameters
    // that could be.
    for (const QString& bad : parsed.BadElements)
        ShowError(QStringLiteral("При парсинге строки ошибка: Не удалось распарсить [") + bad + QLatin1Char(']'));
    // The pieces must be in the arrays before a combo box can change one. The count is kept in the
    // function's record, because BuildCall needs it to collect the pieces again.
    const int pieceCount = antifraud::AddCallPieces(code, parsed, FDSArray, FDSOptionalArray);

    // The index runs over fixed and choice parameters alike, and ValuePieceKey is given that same
    // index. Counting only the combo boxes would make a choice overwrite the piece of another
    // parameter.
    for (int i = 0; i < parsed.Params.size(); ++i) {
        const antifraud::TTemplateParam& p = parsed.Params.at(i);
        if (!p.Choice) {
            new QLabel(p.Name + QLatin1Char('=') + p.Value + QLatin1Char(' '), panel);
            continue;
        }
        new QLabel(p.Name + QLatin1Char('='), panel);
        auto* combo = new QComboBox(panel);
        combo->setObjectName(QStringLiteral("cb_") + p.Name);
        combo->setFixedWidth(85);
        IDataSetPtr items;
        QString textColumn = QStringLiteral("value");
        QString err;
        // Currencies show "small_name" and the server's tables show "value", while in both cases
        // "code" is what goes into the call. If the currencies were not loaded, the box just stays
        // empty.
        if (p.ChoiceType.compare(kCurrType, Qt::CaseInsensitive) == 0) {
            items = FCurr;
            textColumn = QStringLiteral("small_name");
        } else if (!FAnswer || !FAnswer->GetTableByName(p.ChoiceType, items, err)) {
            ShowError(err.isEmpty() ? QStringLiteral("Table not exist: ") + p.ChoiceType : err);
            items.reset();
        }
        if (items)
            for (int r = 0; r < items->GetRowCount(); ++r)
                combo->addItem(Cell(items, r, textColumn), Cell(items, r, QStringLiteral("code")));
        // Adding the first item to an empty combo box selects it, so the selection is cleared to
        // make the operator choose. The signal is connected only afterwards, so this reset does
        // not touch the stored piece.
        combo->setCurrentIndex(-1);
        const QString valueKey = antifraud::ValuePieceKey(code, i);
        // Writes the chosen code straight into the piece array, so InsertCall needs no access to
        // the combo boxes. No selection is stored as empty text.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, valueKey](int index) {
            FDSArray->SetItems(valueKey, index < 0 ? QString() : combo->itemData(index).toString());
        });
    }
    (new QLabel(QStringLiteral(")"), panel))->setFont(bold);

    auto* insert = new QPushButton(QStringLiteral("Вставить"), row);
    insert->setObjectName(QStringLiteral("btnInsert"));
    insert->setFixedSize(75, 23);
    insert->setFocusPolicy(Qt::NoFocus);
    insert->setAutoDefault(false);
    auto* info = new QToolButton(row);
    info->setObjectName(QStringLiteral("btnHelp"));
    info->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    info->setFixedSize(23, 23);
    info->setFocusPolicy(Qt::NoFocus);
    info->setToolTip(help);
    rowLayout->addWidget(insert, 0, Qt::AlignVCenter | Qt::AlignRight);
    rowLayout->addWidget(info, 0, Qt::AlignVCenter);

    // The position the record is about to take in FFunctions. The button remembers the number and
    // not a reference, because a later append may move the list's elements.
    const int index = FFunctions.size();
    connect(insert, &QPushButton::clicked, this, [this, index] { InsertCall(index); });
    connect(info, &QToolButton::clicked, this, [help] { ShowInfo(help); });
    FFunctions.append({code, parsed, help, pieceCount, panel, insert});
    FVariablesLayout->insertWidget(FVariablesLayout->count() - 1, row);
    panel->Realign();
}

void TfmAntifraudScriptEditor::AddExample(const QString& caption, const QString& text)
{
    auto* button = new QPushButton(caption + QLatin1Char(' '), tsExamples);
    // The stretch counts as one item, so the first button, added when count() is 1, gets number 0.
    button->setObjectName(QStringLiteral("btnExample%1").arg(FExamplesLayout->count() - 1));
    button->setToolTip(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, text] { ExampleClick(text); });
    FExamplesLayout->insertWidget(FExamplesLayout->count() - 1, button);
}

// Returns false and leaves the script unchanged when the index is out of range or BuildCall
// refuses the pieces, in which case its message is shown.
bool TfmAntifraudScriptEditor::InsertCall(int index)
{
    if (index < 0 || index >= FFunctions.size())
        return false;
    const TFunction& f = FFunctions.at(index);
    QString call, err;
    if (!antifraud::BuildCall(FDSArray, FDSOptionalArray, f.Code, f.PieceCount, call, err)) {
        ShowError(err);
        return false;
    }
    InsertText(call);
    return true;
}

// The selected text is handed over because InsertText replaces the selection; OperatorText can
// only keep it by making it part of its result.
void TfmAntifraudScriptEditor::OperatorClick(const QString& caption)
{
    InsertText(antifraud::OperatorText(caption, SynEdit->selectedText()));
}

void TfmAntifraudScriptEditor::ExampleClick(const QString& text)
{
    if (!text.isEmpty())
        InsertText(text);
}

// Checks the text in the editor and not the palette's choices, so calls typed by hand are checked
// too. The first problem found ends the check and keeps the window open.
void TfmAntifraudScriptEditor::btnSaveClick()
{
    const QString script = SynEdit->text();
    for (const TFunction& f : std::as_const(FFunctions)) {
        const QString problem = antifraud::CheckCalls(script, f.Code, f.Template);
        if (!problem.isEmpty()) {
            ShowError(problem);
            return;
        }
    }
    accept();
}

void TfmAntifraudScriptEditor::InsertText(const QString& text)
{
    // The characters around the selection, read as Scintilla keeps them (UTF-8 bytes): any byte of a
    // character outside ASCII counts as a letter.
    const auto charAt = [this](long pos) {
        if (pos < 0)
            return QChar();
        // Scintilla positions are byte offsets. The letter "я" is stored as D1 8F, so with the
        // caret just after it the byte read is 8F, which is reported as a letter instead of a
        // stray control character.
        const auto byte = static_cast<unsigned char>(SynEdit->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, pos));
        return byte >= 0x80 ? QChar(u'я') : QChar(char16_t(byte));
    };
    // Without a selection start and end are both the caret. At either edge of the text a null
    // character stands for "no neighbour". The neighbours are read before the replacement, while
    // these positions still hold.
    const long start = SynEdit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = SynEdit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    const long length = SynEdit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    SynEdit->replaceSelectedText(
        antifraud::SeparatedInsert(start > 0 ? charAt(start - 1) : QChar(), text, end < length ? charAt(end) : QChar()));
    SynEdit->ensureCursorVisible();
    SynEdit->setFocus();
}

void TfmAntifraudScriptEditor::SetScript(const QString& script)
{
    SynEdit->setText(script);
    SynEdit->convertEols(QsciScintilla::EolWindows);
}

// The pair comes first in the pattern, so CR LF counts as one line end and not two. For example
// "a\r\nb\nc" becomes "a\r\nb\r\nc", and an empty last line survives the split and join.
QString TfmAntifraudScriptEditor::Script() const
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return SynEdit->text().split(lineEnd).join(QStringLiteral("\r\n"));
}

bool TfmAntifraudScriptEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Only a plain Esc is taken, and it is consumed so that the editor does not handle it as well.
    // While a completion list or call tip is open the key passes through and closes that first.
    if ((watched == SynEdit || watched == SynEdit->viewport()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !SynEdit->isListActive()
            && !SynEdit->isCallTipActive()) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
