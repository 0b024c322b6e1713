// A number the user types is read by the amount field alone: no source of the screens reads a control's text
// or value as a number another way. Each way that once sent "сто", "1500.500.00" or 150 % for 1,5 is looked
// for in every source of the screen folders, and each place is named by file and line, so that a screen
// written later cannot bring one back unnoticed. Digit-only validators stay allowed: they guard identifiers
// and codes (card numbers, user IDs, cheque codes), whose text goes as typed and is never read as a number.
// A grid's number cell is held to the same rule: its editor is the amount field, never a plain line edit or a key
// filter of the grid's own. The few places that keep a reader the rule names are listed below by file, rule and
// line, each with why.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "tests/support/SourceCode.h"

#include <gtest/gtest.h>

namespace NumberRule_test {

namespace {

const QString kRoot = QStringLiteral(BREVANTO_SOURCE_DIR);

// Every folder of the program's sources but core/, whose text rule is what the field reads with.
QStringList Folders()
{
    return testsupport::ProgramFolders({QStringLiteral("core")});
}

// The one field that reads typed numbers, and what it reads them with.
bool IsTheField(const QString& relative)
{
    return relative.startsWith(QLatin1String("shell/dialogs/AmountField."));
}

struct TException
{
    const char* file;     // relative to the source root
    const char* rule;     // the rule's `what`
    const char* line;     // a text the line found holds; empty: any line of the file
    const char* reason;
};

// Each exception holds for its file, its rule and, where given, its line alone.
const TException kExceptions[] = {
    {"platform/report/ReportPreview.cpp", "a spin box", "",
     "the preview's page spinner moves the view among its own pages and sends nothing; platform/ lies below the "
     "shell's field"},
    {"platform/report/ReportPreview.h", "a spin box", "", "the preview's page spinner, as above"},
    {"cards/stock/FmGenerateCard2.cpp", "a number read from a control's text", "toLongLong(&ok",
     "the ends of the card-number range are card numbers that go as typed; their difference only shows how many "
     "cards the range makes"},
    {"network/incass/Incass2CardRest.cpp", "a loose reader of a control's text", "cbCardType->currentText()",
     "a card type typed in place of a listed one is a type code, not an amount: its Part gives its number, 0 "
     "when it is none"},
    {"users/operations/SecIp.cpp", "a number pattern validator", "",
     "an IP address: groups of digits between points that go as typed, never read as a number"},
    {"users/regdata/FmRegData.cpp", "a digits key filter", "OnKeyPress(edit, key)",
     "the notification box takes the shared key filter its screen is given; its text is stored as text, never "
     "read as a number"},
};

const TException* ExceptionFor(const QString& relative, const char* rule, const QString& line)
{
    for (const TException& e : kExceptions)
        if (relative == QLatin1String(e.file) && qstrcmp(rule, e.rule) == 0
            && line.contains(QLatin1String(e.line)))
            return &e;
    return nullptr;
}

using testsupport::CodeOf;

QString ReadAll(const QString& path)
{
    return testsupport::ReadSource(path);
}

int LineAt(const QString& text, qsizetype position)
{
    return int(text.left(position).count(u'\n')) + 1;
}

struct TRule
{
    const char* what;
    QRegularExpression pattern;
    bool onStrings;   // matched against the code with its literals (a validator's pattern), not without them
    bool ofAControl = false;   // a text read from its receiver: a grid's item holds the server's text, not a typed one
};

// Whether `name` is declared in the file as an item of a grid or a list rather than a control.
bool IsItem(const QString& code, const QString& name)
{
    const QRegularExpression item(QStringLiteral("\\b(QTableWidgetItem|QListWidgetItem|QTreeWidgetItem|QStandardItem)"
                                                 "\\s*\\*\\s*") + QRegularExpression::escape(name)
                                  + QStringLiteral("\\b"));
    return item.match(code).hasMatch();
}

const QList<TRule>& Rules()
{
    static const QString text = QStringLiteral("\\b(text|toPlainText|currentText|cleanText|displayText)\\s*\\(\\s*\\)");
    static const QList<TRule> rules = {
        {"a spin box", QRegularExpression(QStringLiteral("\\bQ(Double)?SpinBox\\b")), false},
        {"a number validator", QRegularExpression(QStringLiteral("\\bQ(Int|Double)Validator\\b")), false},
        // A pattern of digits that takes a decimal mark, a group blank or a sign is a number's.
        {"a number pattern validator",
         QRegularExpression(QStringLiteral("QRegularExpressionValidator\\s*\\(\\s*QRegularExpression\\s*\\(\\s*"
                                           "(QStringLiteral\\s*\\(\\s*)?R?\"(?=[^\"]*(\\\\\\\\?d|0-9))"
                                           "(?=[^\"]*(\\[[^\\]]*[.,][^\\]]*\\]|\\\\\\\\?\\.|x00A0|\\\\\\\\?s| |-\\?))")),
         true},
        // A validator's pattern is written where the validator is made, so that the rule above can read it.
        {"a validator of a pattern held elsewhere",
         QRegularExpression(QStringLiteral("\\bQRegularExpressionValidator\\s*\\((?!\\s*QRegularExpression\\s*\\()")),
         false},
        {"a digits key filter", QRegularExpression(QStringLiteral("\\b(edtDoubleKeyPress|OnKeyPress)\\s*\\(")), false},
        // The field's own rule, called beside the field, reads without its refusals and messages.
        {"the amount rule called around the field", QRegularExpression(QStringLiteral("\\bReadTypedAmount\\s*\\(")),
         false},
        {"a loose reader of a control's text",
         QRegularExpression(QStringLiteral("\\b(Conv|DigitalToString|StrToInteger|StrToInt|StrToBigInt|StrToFloat|"
                                           "ReadDecimal)\\s*\\([^;]*")
                            + text),
         false},
        // A grid's own key rules for its number cells, a second reader beside the field.
        {"a grid cell rule that is not the amount rule",
         QRegularExpression(QStringLiteral("\\b(TCellKeyRules|AcceptCellKey|TCellEditorFilter)\\b")), false},
        {"a number read from a control's text",
         QRegularExpression(QStringLiteral("(\\w+)\\s*(->|\\.)\\s*") + text + QStringLiteral("(\\s*\\.\\s*(trimmed|simplified)\\s*\\(\\s*\\))*\\s*\\.\\s*"
                                                  "to(Int|UInt|Double|Float|Long|LongLong|ULong|ULongLong|Short)\\s*\\(")),
         false, true},
    };
    return rules;
}

// A key-press handler that lets digits through: "isDigit" within the lines after a key press is looked at.
QList<int> KeyFilterLines(const QStringList& lines)
{
    static const QRegularExpression press(QStringLiteral("\\bKeyPress\\b|\\bkeyPressEvent\\b"));
    static const QRegularExpression digit(QStringLiteral("\\.isDigit\\s*\\(|\\bisAsciiDigit\\s*\\("));
    QList<int> out;
    int until = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (press.match(lines[i]).hasMatch())
            until = i + 25;
        if (i <= until && digit.match(lines[i]).hasMatch())
            out << i + 1;
    }
    return out;
}

// The top-level arguments of the call whose opening parenthesis is at `open`.
QStringList ArgumentsAt(const QString& code, qsizetype open)
{
    QStringList out;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (--depth == 0) {
                out << code.mid(start, i - start).trimmed();
                break;
            }
        } else if (c == u',' && depth == 1) {
            out << code.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return out;
}

// What a one-value box hands back is typed text: the places where it is read as a number by another reader than
// the field's. The boxes are the message service's question and the shell's one-value dialog.
QList<int> AskedNumberLines(const QString& code)
{
    static const QRegularExpression ask(QStringLiteral("\\b(inputValue|GetValue|GetValueWithOld)\\s*\\("));
    QList<int> out;
    for (auto it = ask.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QStringList args = ArgumentsAt(code, m.capturedEnd() - 1);
        const int index = m.captured(1) == QLatin1String("inputValue") ? 2 : 3;
        static const QRegularExpression name(QStringLiteral("^\\w+$"));
        if (args.size() <= index || !name.match(args[index]).hasMatch())
            continue;
        const QString value = QRegularExpression::escape(args[index]);
        const QRegularExpression read(
            QStringLiteral("\\b(Currency|Decimal)::parse\\s*\\(\\s*") + value + QStringLiteral("\\b|\\b") + value
            + QStringLiteral("(\\s*\\.\\s*(trimmed|simplified)\\s*\\(\\s*\\))*\\s*\\.\\s*"
                             "to(Int|UInt|Double|Float|Long|LongLong|ULong|ULongLong|Short)\\s*\\(|"
                             "\\b(Conv|DigitalToString|StrToInteger|StrToInt|StrToBigInt|StrToFloat|ReadDecimal)"
                             "\\s*\\(\\s*")
            + value + QStringLiteral("\\b"));
        for (auto use = read.globalMatch(code, m.capturedEnd()); use.hasNext();)
            out << LineAt(code, use.next().capturedStart());
    }
    return out;
}

// A cell editor of a grid's delegate that types into a line edit of its own or filters its keys: the places of the
// "createEditor" bodies that do.
QList<int> CellEditorLines(const QString& code)
{
    static const QRegularExpression editor(QStringLiteral("\\bcreateEditor\\s*\\([^;{]*\\)[^;{]*\\{"));
    static const QRegularExpression own(
        QStringLiteral("\\bnew\\s+Q(Line|PlainText|Text)Edit\\b|\\binstallEventFilter\\s*\\(|\\bsetValidator\\s*\\("));
    QList<int> out;
    for (auto it = editor.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        int depth = 0;
        qsizetype end = m.capturedEnd() - 1;
        for (; end < code.size(); ++end) {
            if (code[end] == u'{')
                ++depth;
            else if (code[end] == u'}' && --depth == 0)
                break;
        }
        const QString body = code.mid(m.capturedEnd(), end - m.capturedEnd());
        for (auto use = own.globalMatch(body); use.hasNext();)
            out << LineAt(code, m.capturedEnd() + use.next().capturedStart());
    }
    return out;
}

// The places of `source` the rules name, but those an exception excuses (which go into `used`).
QStringList OffendersIn(const QString& relative, const QString& source, QSet<const TException*>* used = nullptr)
{
    const QString withStrings = CodeOf(source, false);
    const QString bare = CodeOf(source, true);
    const QStringList lines = bare.split(u'\n');
    QStringList out;
    auto found = [&](int line, const char* what) {
        if (const TException* e = ExceptionFor(relative, what, lines.value(line - 1))) {
            if (used)
                used->insert(e);
            return;
        }
        out << QStringLiteral("%1:%2: %3").arg(relative).arg(line).arg(QLatin1String(what));
    };
    for (const TRule& rule : Rules()) {
        const QString& code = rule.onStrings ? withStrings : bare;
        for (auto it = rule.pattern.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            if (rule.ofAControl && IsItem(code, m.captured(1)))
                continue;
            found(LineAt(code, m.capturedStart()), rule.what);
        }
    }
    for (const int line : KeyFilterLines(lines))
        found(line, "a digits key filter");
    for (const int line : AskedNumberLines(bare))
        found(line, "a number read from a one-value box");
    for (const int line : CellEditorLines(bare))
        found(line, "a grid cell rule that is not the amount rule");
    return out;
}

QStringList Offenders(QSet<const TException*>& used)
{
    QStringList out;
    const QDir root(kRoot);
    for (const QString& folder : Folders()) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (!IsTheField(relative))
                out << OffendersIn(relative, ReadAll(path), &used);
        }
    }
    out.sort();
    return out;
}

}   // namespace

// The rule finds what it is meant to find, and leaves identifiers, comments and the field's own reading alone.
TEST(NumberRule, FindsEachLooseReaderAndNothingElse)
{
    struct Case
    {
        const char* what;
        const char* code;
        bool offends;
    };
    const Case cases[] = {
        {"spin box", "auto* s = new QSpinBox(this);", true},
        {"double spin box member", "QDoubleSpinBox* edSumm;", true},
        {"int validator", "e->setValidator(new QIntValidator(0, 10, e));", true},
        {"decimal pattern", "e->setValidator(new QRegularExpressionValidator(QRegularExpression("
                            "QStringLiteral(\"[0-9 ]*([.,][0-9]{0,2})?\")), e));",
         true},
        {"signed pattern", "v = new QRegularExpressionValidator(QRegularExpression(\"-?\\\\d{0,12}\"), e);", true},
        {"escaped point pattern", "v = new QRegularExpressionValidator(QRegularExpression(\"\\\\d*\\\\.\\\\d*\"), e);",
         true},
        {"digits of an identifier", "e->setValidator(new QRegularExpressionValidator(QRegularExpression("
                                    "QStringLiteral(\"[0-9]{0,18}\")), e));",
         false},
        {"raw decimal pattern",
         "e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R\"(\\d*[.,]\\d*)\")), e));",
         true},
        {"raw digits of an identifier",
         "e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R\"(\\d{0,15})\")), e));",
         false},
        {"a pattern held elsewhere", "setValidator(new QRegularExpressionValidator(pattern, this));", true},
        {"a pattern on the next line", "setValidator(new QRegularExpressionValidator(\n QRegularExpression(\"[a-z]*\"), e));",
         false},
        {"letters and digits", "new QRegularExpressionValidator(QRegularExpression(QStringLiteral(\"[0-9A-Za-z]*\")), e);",
         false},
        {"Conv of a text", "p->SetItems(QStringLiteral(\"sum\"), Conv(edtAmount->text()));", true},
        {"DigitalToString of a text", "f.Add(DigitalToString(edtComiss->text()));", true},
        {"StrToInteger of a text", "const int n = StrToInteger(edtCount->text().trimmed());", true},
        {"toInt of a text", "const int month = edtMonth->text().toInt(&ok);", true},
        {"toDouble of a trimmed text", "double v = e.text().trimmed().toDouble();", true},
        {"toInt of a memo", "int v = m->toPlainText().toInt();", true},
        {"toLongLong of a text", "const qint64 n = edtFirst->text().toLongLong(&ok);", true},
        {"a combo's typed text", "return StrToInteger(cbType->currentText());", true},
        {"key filter helper", "edtDoubleKeyPress(*edtPoints, typed);", true},
        {"digits in a key press", "if (event->type() == QEvent::KeyPress) {\n auto c = key->text().at(0);\n"
                                  " if (c.isDigit()) return false;\n}",
         true},
        {"digits of a name", "for (QChar c : box->objectName())\n if (c.isDigit()) digits += c;", false},
        {"a wire value", "const int month = monthWire.toInt();", false},
        {"a server value", "StrToInteger(a->Table->GetFieldValue(QStringLiteral(\"field\"), r));", false},
        {"a grid's item", "const QTableWidgetItem* number = sgList->item(row, 0);\nint n = number->text().toInt(&ok);",
         false},
        {"the amount rule beside the field", "if (ReadTypedAmount(typed, amount)) send(amount);", true},
        {"an asked amount parsed", "ui::messages().inputValue(t, p, typed, this);\nconst auto b = Currency::parse(typed);",
         true},
        {"an asked count", "if (!GetValueWithOld(c, h, false, n, QString(), old)) return;\nint k = n.trimmed().toInt(&ok);",
         true},
        {"an asked name", "if (!ui::messages().inputValue(t, p, name, this)) return;\nrename(name);", false},
        {"an asked amount read by the field", "inputValue(t, p, typed, this);\nReadCellAmount({c}, typed, wire, e);",
         false},
        {"a grid's key rules", "sgReserve->Rules = TCellKeyRules{0, false};", true},
        {"a cell key filter", "if (AcceptCellKey(text, caret, c, rules).isEmpty()) return true;", true},
        {"a cell editor of its own",
         "QWidget* createEditor(QWidget* p, const QStyleOptionViewItem&, const QModelIndex&) const override\n"
         "{\n auto* e = new QLineEdit(p);\n return e;\n}",
         true},
        {"a cell editor filtering its keys",
         "QWidget* createEditor(QWidget* p, const QStyleOptionViewItem&, const QModelIndex& i) const override\n"
         "{\n auto* e = new TAmountField(c, p);\n e->installEventFilter(new TKeys(e));\n return e;\n}",
         true},
        {"the amount field as a cell editor",
         "QWidget* createEditor(QWidget* p, const QStyleOptionViewItem&, const QModelIndex& i) const override\n"
         "{\n if (i.column() == 1) {\n return new QComboBox(p);\n }\n return new TAmountField(c, p, k);\n}\n"
         "void f() { auto* e = new QLineEdit(this); }",
         false},
        {"in a comment", "// once a QSpinBox read Conv(edt->text())\n/* QDoubleValidator */", false},
        {"in a message", "ShowError(QStringLiteral(\"QSpinBox\"));", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!OffendersIn(QStringLiteral("x.cpp"), QString::fromUtf8(c.code)).isEmpty(), c.offends) << c.what;
    const QStringList lines = OffendersIn(QStringLiteral("a/b.cpp"), QStringLiteral("int a;\n\nQSpinBox* s;\n"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("a/b.cpp:3: a spin box")});

    // An exception excuses its file, its rule and its line, nothing beside them.
    const QString notify = QStringLiteral("InstallKeyFilter(box, [](QLineEdit& edit, QChar& key) { OnKeyPress(edit, key); });");
    const QString regdata = QStringLiteral("users/regdata/FmRegData.cpp");
    EXPECT_TRUE(OffendersIn(regdata, notify).isEmpty());
    EXPECT_FALSE(OffendersIn(QStringLiteral("users/regdata/FieldNotify.cpp"), notify).isEmpty());
    EXPECT_FALSE(OffendersIn(regdata, QStringLiteral("InstallKeyFilter(e, [](QLineEdit& l, QChar& k) { OnKeyPress(l, k); });"))
                     .isEmpty());
    EXPECT_FALSE(OffendersIn(regdata, QStringLiteral("auto* s = new QSpinBox(this);")).isEmpty());
    EXPECT_TRUE(OffendersIn(QStringLiteral("platform/report/ReportPreview.cpp"), QStringLiteral("FPage = new QSpinBox(bar);"))
                    .isEmpty());
    EXPECT_FALSE(OffendersIn(QStringLiteral("platform/report/ReportPreview.cpp"), QStringLiteral("int n = e->text().toInt();"))
                     .isEmpty());
}

TEST(NumberRule, NoScreenReadsATypedNumberAroundTheAmountField)
{
    ASSERT_TRUE(QFileInfo::exists(kRoot + QStringLiteral("/shell/dialogs/AmountField.cpp"))) << kRoot.toStdString();
    QSet<const TException*> used;
    const QStringList offenders = Offenders(used);
    EXPECT_TRUE(offenders.isEmpty()) << "Read typed numbers through TAmountField (shell/dialogs/AmountField.h):\n"
                                     << offenders.join(u'\n').toStdString();
    // An exception whose place is gone goes too, so that none stays to excuse a reader written there later.
    for (const TException& e : kExceptions)
        EXPECT_TRUE(used.contains(&e)) << "no longer needed: " << e.file << " (" << e.rule << ")";
}

}   // namespace NumberRule_test
