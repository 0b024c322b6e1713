// The source editor: lexers chosen by kind name, the keyword lexer's colouring, the read-only rule.
#include "shell/dialogs/SourceEditor.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexerxml.h>

#include <QApplication>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SourceEditor {

// The slots share no editor: each builds its own TSourceEditor, so a lexer choice or read-only
// flag set in one slot does not reach the next.
class TestSourceEditor : public QObject
{
    Q_OBJECT

private slots:
    void lexerByKindIgnoringCase()
    {
        TSourceEditor editor;
        QVERIFY(editor.SetLexerByName(QStringLiteral("xml DOCUMENTS")));
        QVERIFY(qobject_cast<QsciLexerXML*>(editor.lexer()));
        QCOMPARE(editor.LexerName(), TSourceEditor::XmlKind);
        QVERIFY(editor.SetLexerByName(QStringLiteral("java script")));
        QVERIFY(qobject_cast<QsciLexerJSON*>(editor.lexer()));
        QVERIFY(editor.SetLexerByName(QStringLiteral("Html documents")));
        QVERIFY(qobject_cast<QsciLexerHTML*>(editor.lexer()));
        QVERIFY(editor.SetLexerByName(QStringLiteral("PYTHON")));
        QVERIFY(qobject_cast<QsciLexerPython*>(editor.lexer()));
        QVERIFY(editor.SetLexerByName(TSourceEditor::KeywordKind));
        QCOMPARE(editor.lexer(), editor.KeywordLexer());

        // An unknown kind name returns false and also removes the lexer that was active, so the
        // editor is left with no lexer and an empty name rather than with the previous choice.
        QVERIFY(!editor.SetLexerByName(QStringLiteral("Pascal")));
        QVERIFY(!editor.lexer());
        QVERIFY(editor.LexerName().isEmpty());
        // The keyword lexer survives being switched away from and back.
        editor.KeywordLexer()->AddKeyword(QStringLiteral("chek"));
        // The word was added while no lexer was installed. Finding it again here shows that
        // choosing the keyword kind reinstalls the same lexer object without clearing its list.
        QVERIFY(editor.SetLexerByName(TSourceEditor::KeywordKind));
        QCOMPARE(editor.KeywordLexer()->Keywords(), QStringList{QStringLiteral("chek")});
        QVERIFY(editor.marginLineNumbers(0));
        QVERIFY(editor.folding() != QsciScintilla::NoFoldStyle);
    }

    void keywordLexerColoursExactWordsAndMarkers()
    {
        TSourceEditor editor;
        editor.SetLexerByName(TSourceEditor::KeywordKind);
        editor.KeywordLexer()->AddKeyword(QStringLiteral("transact"));
        editor.show();
        // The leading "№" takes three bytes in UTF-8, so byte and character positions differ from
        // there on: "<%" starts at character 2 but at byte 4.
        editor.setText(QStringLiteral("№ <%transact%> Transact transacts {x}"));
        // An end of -1 styles the text to its end at once, so the checks need not wait for a
        // repaint.
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        const QByteArray bytes = editor.text().toUtf8();
        // Scintilla positions count bytes, so the search runs over the UTF-8 copy and not over the
        // QString. It takes the first match, so the text passed must be distinct: "transact%"
        // finds the marked word, "transacts" the longer one.
        auto styleAt = [&](const char* what, int offset = 0) {
            const int pos = bytes.indexOf(what) + offset;
            return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
        };
        QCOMPARE(styleAt("<%"), int(TKeywordLexer::Bracket));
        QCOMPARE(styleAt("transact%"), int(TKeywordLexer::Keyword));
        QCOMPARE(styleAt("%>"), int(TKeywordLexer::Bracket));
        QCOMPARE(styleAt("Transact"), int(TKeywordLexer::Default));     // other letter case
        QCOMPARE(styleAt("transacts"), int(TKeywordLexer::Default));    // longer word
        QCOMPARE(styleAt("{"), int(TKeywordLexer::Bracket));
        QCOMPARE(styleAt("x}"), int(TKeywordLexer::Default));
    }

    // A new line under one indented by blanks, and the Tab key, indent by blanks: Python refuses a script that mixes
    // them, though the lines look aligned.
    void newLinesIndentWithBlanks()
    {
        TSourceEditor editor;
        QVERIFY(editor.SetLexerByName(QStringLiteral("python")));
        editor.show();
        // The key events go to the viewport, so the window has to be on screen before they are
        // sent.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.setText(QStringLiteral("if x:\n    y = 1"));
        // Line and column count from 0. Column 9 is the end of "    y = 1" (four blanks and five
        // characters), so Return opens a line below an indented one.
        editor.setCursorPosition(1, 9);
        QTest::keyClick(editor.viewport(), Qt::Key_Return);
        QTest::keyClicks(editor.viewport(), QStringLiteral("z = 2"));
        QTest::keyClick(editor.viewport(), Qt::Key_Return);
        // The Tab is pressed on a fresh line, where an editor set to indent by tabs would insert a
        // tab character.
        QTest::keyClick(editor.viewport(), Qt::Key_Tab);
        QTest::keyClicks(editor.viewport(), QStringLiteral("w"));
        QVERIFY2(!editor.text().contains(u'\t'), qPrintable(editor.text()));
        QVERIFY2(editor.text().contains(QStringLiteral("\n    z = 2")), qPrintable(editor.text()));
    }

    void readOnlyOnlyForSecondArgumentR()
    {
        const QString p = QStringLiteral("brevanto");
        // Entry 0 is the program name, so the second argument is entry 2 of the list. Letter case
        // and later arguments make no difference, while "r" in first place or a longer word such
        // as "rw" does not count.
        QVERIFY(ReadOnlyByCommandLine({p, QStringLiteral("x"), QStringLiteral("r")}));
        QVERIFY(ReadOnlyByCommandLine({p, QStringLiteral("x"), QStringLiteral("R"), QStringLiteral("y")}));
        QVERIFY(!ReadOnlyByCommandLine({p, QStringLiteral("r")}));
        QVERIFY(!ReadOnlyByCommandLine({p, QStringLiteral("x"), QStringLiteral("rw")}));
        QVERIFY(!ReadOnlyByCommandLine({p}));

        TSourceEditor editor;
        editor.ApplyCommandLine({p, QStringLiteral("x"), QStringLiteral("r")});
        QVERIFY(editor.isReadOnly());
        TSourceEditor writable;
        writable.ApplyCommandLine({p});
        QVERIFY(!writable.isReadOnly());
    }
};

BREVANTO_QTEST(TestSourceEditor)

} // namespace tst_SourceEditor

#include "tst_SourceEditor.moc"
