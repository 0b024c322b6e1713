/*
 * Provides a code editor whose lexer is picked by kind name, and a lexer of its own that colours
 * given words and template brackets. SetLexerByName builds or reuses a lexer and hands it to
 * useLexer, which installs it before letting the old one go. The keyword lexer is the exception:
 * the editor keeps one for its whole life, so the words given to it survive a change of kind.
 */
#include "shell/dialogs/SourceEditor.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexerxml.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>

namespace {

bool IsWordByte(char c)
{
    // A plain char may be signed, which would make bytes from 0x80 up negative. Those bytes belong
    // to non-ASCII UTF-8 characters, so a Cyrillic word stays one run.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

QFont FixedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

} // namespace

TKeywordLexer::TKeywordLexer(QObject* parent) : QsciLexerCustom(parent)
{
    setDefaultFont(FixedFont());
}

// Empty and repeated words are ignored. The list keeps the order of adding, while the UTF-8 set is
// what styleText looks words up in.
void TKeywordLexer::AddKeyword(const QString& word)
{
    if (word.isEmpty() || FWords.contains(word.toUtf8()))
        return;
    FKeywords.append(word);
    FWords.insert(word.toUtf8());
}

// The empty answer for other numbers tells QScintilla that the style does not exist, so a new
// style needs a description here.
QString TKeywordLexer::description(int style) const
{
    switch (style) {
    case Default: return QStringLiteral("Default");
    case Keyword: return QStringLiteral("Keyword");
    case Bracket: return QStringLiteral("Bracket");
    default: return QString();
    }
}

QColor TKeywordLexer::defaultColor(int style) const
{
    switch (style) {
    case Keyword: return QColor(0x00, 0x00, 0xA0);
    case Bracket: return QColor(0xA0, 0x00, 0x00);
    default: return QColor(Qt::black);
    }
}

QFont TKeywordLexer::defaultFont(int style) const
{
    QFont font = FixedFont();
    font.setBold(style == Keyword);
    return font;
}

void TKeywordLexer::styleText(int start, int end)
{
    if (!editor() || end <= start)
        return;
    // Restyle from the line's start: a word cut at `start` would otherwise be judged by its tail.
    const int line = static_cast<int>(editor()->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    start = static_cast<int>(editor()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    const QByteArray text = editor()->bytes(start, end);
    // The count ends at the first zero byte, so a terminator in the buffer is not styled as text.
    const int n = static_cast<int>(qstrnlen(text.constData(), text.size()));
    startStyling(start);
    int i = 0;
    // Each branch styles exactly as many bytes as it moves i, which keeps the styling position in
    // step: "<%=price%>" goes as 2, 1, 5 and 2 bytes.
    while (i < n) {
        const char c = text.at(i);
        if (IsWordByte(c)) {
            int j = i;
            while (j < n && IsWordByte(text.at(j)))
                ++j;
            setStyling(j - i, FWords.contains(text.mid(i, j - i)) ? Keyword : Default);
            i = j;
        } else if ((c == '<' && i + 1 < n && text.at(i + 1) == '%') || (c == '%' && i + 1 < n && text.at(i + 1) == '>')) {
            setStyling(2, Bracket);
            i += 2;
        } else {
            setStyling(1, c == '{' || c == '}' ? Bracket : Default);
            ++i;
        }
    }
}

TSourceEditor::TSourceEditor(QWidget* parent) : QsciScintilla(parent)
{
    // The keyword lexer compares UTF-8 bytes, so the document has to hold its text in UTF-8 too.
    setUtf8(true);
    setFont(FixedFont());
    setMarginsFont(FixedFont());
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    setBraceMatching(QsciScintilla::SloppyBraceMatch);
    setAutoIndent(true);
    setTabWidth(4);
    // Scripts are Python: a line indented by a TAB under one indented by blanks is refused as a TabError, though
    // the two look aligned. Auto-indent and the Tab key write blanks.
    setIndentationsUseTabs(false);
}

void TSourceEditor::useLexer(QsciLexer* lexer)
{
    QsciLexer* old = this->lexer();
    if (lexer && lexer != FKeywordLexer)
        lexer->setFont(FixedFont());
    setLexer(lexer);
    // The old lexer goes only after its successor is set; the keyword lexer stays, as it holds the
    // added words.
    if (old && old != lexer && old != FKeywordLexer)
        old->deleteLater();
}

bool TSourceEditor::SetLexerByName(const QString& kind)
{
    const auto is = [&kind](const QString& name) { return kind.compare(name, Qt::CaseInsensitive) == 0; };
    QsciLexer* lexer = nullptr;
    QString name;
    if (is(XmlKind)) {
        lexer = new QsciLexerXML(this);
        name = XmlKind;
    } else if (is(JsonKind)) {
        lexer = new QsciLexerJSON(this);
        name = JsonKind;
    } else if (is(HtmlKind)) {
        lexer = new QsciLexerHTML(this);
        name = HtmlKind;
    } else if (is(PythonKind)) {
        lexer = new QsciLexerPython(this);
        name = PythonKind;
    } else if (is(KeywordKind)) {
        lexer = KeywordLexer();
        name = KeywordKind;
    }
    // For an unknown kind both the lexer and the name are still empty here, so the editor falls
    // back to plain text.
    useLexer(lexer);
    FLexerName = name;
    return lexer != nullptr;
}

TKeywordLexer* TSourceEditor::KeywordLexer()
{
    if (!FKeywordLexer)
        FKeywordLexer = new TKeywordLexer(this);
    return FKeywordLexer;
}

void TSourceEditor::ApplyCommandLine(const QStringList& arguments)
{
    if (ReadOnlyByCommandLine(arguments))
        setReadOnly(true);
}

bool ReadOnlyByCommandLine(const QStringList& arguments)
{
    // Argument 0 is the program, so three entries are needed: program, file, "R" gives true.
    return arguments.size() > 2 && arguments.at(2).compare(QLatin1String("r"), Qt::CaseInsensitive) == 0;
}
