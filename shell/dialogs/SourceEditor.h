#pragma once

// The source editor of the program's text viewers and editors (exchange-log records, news bodies, scripts,
// the receipt template): built-in lexers chosen by kind name, line numbers and folding.

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <QSet>
#include <QString>
#include <QStringList>

// Colours a set of words (compared exactly) and the bracket characters of a template ("{", "}", "<%",
// "%>"); everything else is plain text.
class TKeywordLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    enum Style { Default = 0, Keyword = 1, Bracket = 2 };

    explicit TKeywordLexer(QObject* parent = nullptr);

    void AddKeyword(const QString& word);
    const QStringList& Keywords() const { return FKeywords; }

    const char* language() const override { return "Keywords"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

private:
    QStringList FKeywords;
    QSet<QByteArray> FWords;
};

class TSourceEditor : public QsciScintilla
{
    Q_OBJECT
public:
    // Kind names of the built-in lexers (compared ignoring case).
    static inline const QString XmlKind = QStringLiteral("XML documents");
    static inline const QString JsonKind = QStringLiteral("Java script");
    static inline const QString HtmlKind = QStringLiteral("HTML documents");
    static inline const QString PythonKind = QStringLiteral("Python");
    static inline const QString KeywordKind = QStringLiteral("Keywords");

    explicit TSourceEditor(QWidget* parent = nullptr);

    // Chooses the lexer of that kind; an unknown kind leaves plain text and gives false.
    bool SetLexerByName(const QString& kind);
    // The chosen kind as SetLexerByName spells it; empty for plain text.
    const QString& LexerName() const { return FLexerName; }
    // The keyword lexer (chosen by the kind KeywordKind), made on first use.
    TKeywordLexer* KeywordLexer();
    // Read-only when the program was started with the second argument "r".
    void ApplyCommandLine(const QStringList& arguments);

private:
    void useLexer(QsciLexer* lexer);

    QString FLexerName;
    TKeywordLexer* FKeywordLexer = nullptr;
};

// The command line's rule for the text viewers: the second argument (after the program) is "r" in any case.
bool ReadOnlyByCommandLine(const QStringList& arguments);
