// Every text of the program's own that reaches a user is Russian: each string literal handed to a message box, a
// window title, a caption or an error text is read, and an English sentence among them fails the test with its
// file and line. The technical texts the program keeps word for word (refusals support and users quote back,
// wire names) are the only English sentences allowed. No caption writes its own required "*" either: the dialog
// kit's mark draws it and makes the accept refuse the empty input, so a star the source writes is a promise
// nothing keeps.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace UserTexts_test {

namespace {

const QString kRoot = QStringLiteral(BREVANTO_SOURCE_DIR);

// Kept as they stand. A literal matches when it is one of these, or one of these followed by a single word with no
// blank in it (the column, table or answer value it names).
const char* const kTechnical[] = {
    "'%1' is an invalid mask at (%2)",
    ", Credit zenk:",
    ". Code error:",
    ". Error code:",
    "\"%1returns zero vars!",
    "] not exist in collection.",
    "AmmyAdmin ID:",
    "AmmyProgram not found:",
    "and as assert break class continue def del elif else except exec finally for from global if",
    "Answer name not exist:",
    "Attr not exist:ENCODING",
    "Attr not exist:VERSION",
    "Cant create dir:",
    "Cant delete file",
    "CMD is empty",
    "Column not exist:",
    "Compress method not implemented: deflate",
    "Constant already defined",
    "Empty column name value",
    "Empty column names",
    "Empty GpoupIndex.",
    "Empty host.",
    "Empty key file name",
    "Empty Param.",
    "Empty path value",
    "Empty post param mespro value",
    "Empty post param value",
    "Empty private key file name",
    "Empty response table count",
    "Empty response",
    "Empty result table count",
    "Empty rows data",
    "Empty source file name",
    "Error code:",
    "Exception in function \"ApplyExecute\":",
    "File not exist:",
    "File not found. (",
    "File not found:",
    "File source not exist:",
    "GetSpecialpath error code:",
    "GetVarsCount or GetVarValue not set!",
    "GetVarValue not set!",
    "Identifier already defined '%1'",
    "Illegal character '%1'",
    "import in is lambda None not or pass print raise return try while yield",
    "Index out of range:",
    "Key not found:",
    "Name not exist:",
    "No files to compress",
    "Not Assigned",
    "Not enough parameters",
    "Not finished",
    "not implement.",
    "Not implemented",
    "Operation aborted",
    "Reject / Retract",
    "Row: not found",
    "Select ID",
    "Sign not valid",
    "Socket code:",
    "Source code page not supported:",
    "status not found (%1)",
    "Syntax error",
    "Table \"Keywords\" is nil.",
    "Table \"KeywordsVal\" is nil.",
    "Table is empty",
    "Table not exist:",
    "Ulvenor Varnel",
    "unknow var type",
    "Unknown compress method:",
    "Unknown conversation XML node type ID:",
    "Unknown identifier '%1'",
    "Unknown zenk type:",
    "UNZIP unknow error",
    "Variable %1 does not exists",
    "Variable already exists",
    "Variable does not exists",
    "Variable not used",
    "Wrong archive content",
    "Wrong boolean value:",
    "Wrong bytecode!",
    "Wrong column count",
    "Wrong column head format:[",
    "Wrong column structure. Row ID:",
    "Wrong datetime value:",
    "Wrong head information",
    "Wrong integer value:",
    "Wrong sign encode format",
    "Wrong table index:",
    "Wrong try count value:",
    "Wrong xml VersionStr:",
    "XML head not assigned",
    "XML root not assigned",
};

struct Literal
{
    int line;
    QString text;
    QString statement;   // the code of its statement up to the literal
};

// The string literals of a C++ source (raw ones too) with their line and the statement that leads to them;
// comments and character literals are skipped.
QList<Literal> literalsOf(const QString& code)
{
    QList<Literal> out;
    const qsizetype n = code.size();
    int line = 1;
    qsizetype statement = 0;
    const auto advance = [&](qsizetype from, qsizetype to) {
        line += int(QStringView(code).mid(from, to - from).count(u'\n'));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'/') {
            const qsizetype end = code.indexOf(u'\n', i);
            if (end < 0)
                break;
            i = end - 1;
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'*') {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                break;
            advance(i, end);
            i = end + 1;
        } else if (c == u'\'') {
            for (++i; i < n && code[i] != u'\''; ++i)
                if (code[i] == u'\\')
                    ++i;
        } else if (c == u'R' && i + 1 < n && code[i + 1] == u'"'
                   && (i == 0 || !(code[i - 1].isLetterOrNumber() || code[i - 1] == u'_'))) {
            const qsizetype open = code.indexOf(u'(', i + 2);
            if (open < 0)
                break;
            const QString close = u')' + code.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = code.indexOf(close, open + 1);
            if (end < 0)
                break;
            out.append({line, code.mid(open + 1, end - open - 1), code.mid(statement, i - statement)});
            advance(i, end);
            i = end + close.size() - 1;
        } else if (c == u'"') {
            const qsizetype start = i;
            QString text;
            for (++i; i < n && code[i] != u'"'; ++i) {
                if (code[i] == u'\\' && i + 1 < n) {
                    ++i;
                    text += code[i] == u'n' ? u'\n' : (code[i] == u'"' || code[i] == u'\\') ? code[i] : u' ';
                } else {
                    text += code[i];
                }
            }
            out.append({line, text, code.mid(statement, start - statement)});
        } else if (c == u';' || c == u'{' || c == u'}') {
            statement = i + 1;
        }
    }
    return out;
}

// Two or more English words and no Cyrillic letter. A word is two or more Latin letters with a vowel, standing
// between blanks or punctuation: identifiers, paths and picture formats ("dd.MM.yyyy") are not words.
bool isEnglishSentence(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z]{2,}$"));
    static const QRegularExpression vowel(QStringLiteral("[aeiouAEIOU]"));
    if (cyrillic.match(text).hasMatch())
        return false;
    int words = 0;
    for (const QString& chunk : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        QString w = chunk;
        const QString punctuation = QStringLiteral(".,:;!?()[]'\"-*«»");
        while (!w.isEmpty() && punctuation.contains(w.front()))
            w.remove(0, 1);
        while (!w.isEmpty() && punctuation.contains(w.back()))
            w.chop(1);
        if (word.match(w).hasMatch() && vowel.match(w).hasMatch())
            ++words;
    }
    return words >= 2;
}

// Whether the statement hands its literal to a user: a message box or question, a window title, a control's
// caption or text, or an error text that a caller shows.
bool reachesUser(const QString& statement)
{
    static const QRegularExpression sink(QStringLiteral(
        "\\b(ShowError|ShowInfo|ShowConfirm|AskYesNo|ShowMessage|showMessage|ask|inputValue|Warn|setWindowTitle|"
        "setText|setTitle|setPlainText|setPlaceholderText|setToolTip|addRow|addTab|addAction|setTabText|"
        "setHeaderLabels|setHorizontalHeaderLabels|fail|Fail|refuse|raise|Raise)\\s*\\(|QMessageBox::|"
        // an exception's text ends in the error box of whoever catches it, and a helper's returned text in the box
        // of whoever asked it
        "\\bthrow\\b|\\breturn\\b|\\b(std::(runtime_error|logic_error|out_of_range|invalid_argument|domain_error|range_error|"
        "overflow_error)|EMemTable|EAnswerFormat|EDataSet|EConvertError|EMaskException|FormulaError|FormulaException|"
        "FormulaConvertError|FormulaMathError|FCompileError)\\s*[({]|"
        "\\bnew\\s+Q(PushButton|Label|CheckBox|RadioButton|GroupBox|Action|ToolButton)\\s*\\(|"
        "\\b(err|Err|FErr|error|Error|reason|Reason|FError|errorText|ErrorText|TextError|message|Message|refusal|"
        "problem|why|failure|failedText|warning|readError|sendErr|channelError)\\s*\\+?=(?!=)"));
    return sink.match(statement).hasMatch();
}

bool isTechnical(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* allowed : kTechnical) {
        const QString a = QString::fromUtf8(allowed);
        if (t == a)
            return true;
        if (t.startsWith(a) && !t.mid(a.size()).trimmed().isEmpty()
            && !t.mid(a.size()).trimmed().contains(QRegularExpression(QStringLiteral("\\s"))))
            return true;
    }
    return false;
}

// "file:line: text" for each English sentence of `code` that reaches a user.
QStringList faultsIn(const QString& file, const QString& code)
{
    QStringList faults;
    for (const Literal& literal : literalsOf(code)) {
        if (isEnglishSentence(literal.text) && reachesUser(literal.statement) && !isTechnical(literal.text))
            faults << QStringLiteral("%1:%2: %3").arg(QDir(kRoot).relativeFilePath(file)).arg(literal.line).arg(
                          literal.text);
    }
    return faults;
}

QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Every source of the program's folders, the tests, benchmarks and fuzz drivers aside: no user meets their texts.
QStringList programSources()
{
    QStringList out;
    for (const char* folder : {"platform", "core", "shell", "users", "operations", "services", "accounts", "network",
                               "cards", "settlement", "access", "app"}) {
        QDirIterator it(kRoot + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    }
    return out;
}

// "file:line: text" for each literal of `code` that draws a required star itself: a caption ending in "*", or the
// " *" added to a caption (a grid's change mark of its own is no caption).
QStringList handMadeStarsIn(const QString& file, const QString& code)
{
    static const QRegularExpression starredCaption(QStringLiteral("[:?)\\p{L}]\\s*\\*\\s*$"));
    static const QRegularExpression starSuffix(QStringLiteral("^\\s+\\*\\s*$"));
    QStringList faults;
    for (const Literal& literal : literalsOf(code))
        if ((starSuffix.match(literal.text).hasMatch() && literal.statement.contains(u'+'))
            || (starredCaption.match(literal.text).hasMatch() && reachesUser(literal.statement)))
            faults << QStringLiteral("%1:%2: %3").arg(QDir(kRoot).relativeFilePath(file)).arg(literal.line).arg(
                          literal.text);
    return faults;
}

} // namespace

TEST(UserTexts, NoCaptionDrawsItsOwnRequiredStar)
{
    QStringList faults;
    for (const QString& path : programSources())
        if (!path.endsWith(QLatin1String("shell/dialogs/RequiredInput.cpp")))
            faults << handMadeStarsIn(path, readAll(path));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The check itself sees a star written by hand, in either form.
    EXPECT_EQ(handMadeStarsIn(QStringLiteral("x.cpp"),
                              QStringLiteral("form->addRow(QStringLiteral(\"Счет: *\"), cb);\n"
                                             "auto* l = new QLabel(name + QStringLiteral(\" *\"), box);\n"
                                             "grid->setText(QStringLiteral(\"*\"));\n"
                                             "static inline const QString ChangeMark = QStringLiteral(\" *\");\n"))
                  .size(),
              2);
}

TEST(UserTexts, NoEnglishSentenceReachesAUser)
{
    QStringList faults;
    int sources = 0;
    for (const QString& path : programSources()) {
        faults << faultsIn(path, readAll(path));
        ++sources;
    }
    EXPECT_GT(sources, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

namespace {

// The code of a source with its comments and literals blanked, lines kept.
QString codeOnly(const QString& code)
{
    QString out = code;
    const qsizetype n = code.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        qsizetype end = -1;
        if (c == u'/' && i + 1 < n && code[i + 1] == u'/') {
            end = code.indexOf(u'\n', i);
            if (end < 0)
                end = n;
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'*') {
            end = code.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == u'"' || c == u'\'') {
            for (end = i + 1; end < n && code[end] != c; ++end)
                if (code[end] == u'\\')
                    ++end;
            ++end;
        }
        if (end > i) {
            blank(i, end);
            i = end - 1;
        }
    }
    return out;
}

// "file:line" of each call of Qt's errorString() or of a library's or the system's error text (strerror and the
// archive and workbook writers' own): their texts are English or follow the machine's locale, so the program says
// why a file, a folder, a program or a document failed through platform/ErrorTexts.
QStringList qtErrorTextsIn(const QString& file, const QString& code)
{
    static const QRegularExpression call(QStringLiteral(
        "\\b(errorString|strerror|lxw_strerror|zip_strerror|zip_error_strerror|zip_file_strerror)\\s*\\("));
    QStringList out;
    const QString bare = codeOnly(code);
    for (auto it = call.globalMatch(bare); it.hasNext();) {
        const auto m = it.next();
        out << QStringLiteral("%1:%2").arg(QDir(kRoot).relativeFilePath(file)).arg(
            QStringView(bare).left(m.capturedStart()).count(u'\n') + 1);
    }
    return out;
}

} // namespace

TEST(UserTexts, NoQtErrorTextReachesAUser)
{
    EXPECT_EQ(qtErrorTextsIn(kRoot + QStringLiteral("/a.cpp"),
                             QStringLiteral("// f.errorString()\nx = \"errorString()\";\nerr = f.errorString();\n"
                                            "e = std::strerror(errno);")),
              (QStringList{QStringLiteral("a.cpp:3"), QStringLiteral("a.cpp:4")}));
    QStringList faults;
    for (const QString& path : programSources())
        faults << qtErrorTextsIn(path, readAll(path));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(UserTexts, TheReaderTellsTheTextsThatReachAUser)
{
    struct Case
    {
        const char* code;
        bool fault;
    };
    const Case cases[] = {
        {"ShowError(QStringLiteral(\"Cannot open the file\"));", true},
        {"ShowError(QStringLiteral(\"Файл не открывается\"));", false},
        {"if (x) {\n    reason = QStringLiteral(\"Cannot write %1: read-only\").arg(f);\n}", true},
        {"Err += QStringLiteral(\"the answer is cut\");", true},
        {"btn->setText(QStringLiteral(\"Save all\"));", true},
        {"setWindowTitle(QStringLiteral(\"Report \\\"monthly\\\"\"));", true},
        {"auto* b = new QPushButton(QStringLiteral(\"Apply changes\"), this);", true},
        {"form->addRow(QStringLiteral(\"User name:\"), edit);", true},
        {"edit->setPlaceholderText(QStringLiteral(\"Type the code\"));", true},
        {"return fail(QStringLiteral(\"Cannot read the part\"));", true},
        {"QString RefusalOf(int code)\n{\n    return QStringLiteral(\"The account is blocked\");\n}", true},
        {"return ok ? QString() : QStringLiteral(\"Not enough money\");", true},
        {"refusal = QStringLiteral(\"Not a number here\");", true},
        {"ui::messages().ask(ui::MessageKind::Confirmation, title, R\"(Delete it now?)\", this);", true},
        // an exception's text, thrown, made or raised through a helper
        {"if (!dmApi)\n    throw std::runtime_error(\"No service object here\");", true},
        {"throw std::out_of_range(\"position \" + std::to_string(i) + \" out of range\");", true},
        {"throw EMemTable(QStringLiteral(\"No current record\"));", true},
        {"auto e = std::make_exception_ptr(std::logic_error(\"the older object is missing\"));", true},
        {"raise(QStringLiteral(\"Wrong cell count\"));", true},
        {"failure = QStringLiteral(\"Unknown error\");", true},
        {"throw std::runtime_error(\"Буфер обмена недоступен\");", false},
        {"throw FormulaException(QStringLiteral(\"Wrong bytecode!\"));", false},
        // a log line, a comparison, a comment, a single word, a picture, a wire name
        {"log->WriteInfo(QStringLiteral(\"Started process log messages\"));", false},
        {"if (error == QStringLiteral(\"not found here\")) return;", false},
        {"// ShowError(QStringLiteral(\"Cannot open the file\"));", false},
        {"/* ShowError(\"Cannot open the file\"); */ f();", false},
        {"btn->setText(QStringLiteral(\"Excel\"));", false},
        {"lbl->setText(d.toString(QStringLiteral(\"dd.MM.yyyy hh:mm:ss\")));", false},
        {"err = QStringLiteral(\"set_param value_one\");", false},
        // the technical texts, alone or with the name they refer to
        {"Err = QStringLiteral(\"CMD is empty\");", false},
        {"Err = QStringLiteral(\"Column not exist:group\");", false},
        {"Err = QStringLiteral(\"Column not exist: a second sentence\");", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QStringList faults = faultsIn(kRoot + QStringLiteral("/a.cpp"), QString::fromUtf8(c.code));
        EXPECT_EQ(!faults.isEmpty(), c.fault) << faults.join(u'\n').toStdString();
    }
    const QStringList located =
        faultsIn(kRoot + QStringLiteral("/a.cpp"), QStringLiteral("f();\n\n  ShowInfo(\"All rows are saved\");\n"));
    EXPECT_EQ(located, QStringList{QStringLiteral("a.cpp:3: All rows are saved")});
}

} // namespace UserTexts_test
