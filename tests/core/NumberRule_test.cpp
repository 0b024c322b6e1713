// A number the user types is read by the amount field alone: no source of the screens reads a control's text
// or value as a number another way. Each way that once sent "сто", "1500.500.00" or 150 % for 1,5 is looked
// for in every source of the screen folders, and each place is named by file and line, so that a screen
// written later cannot bring one back unnoticed. Digit-only validators stay allowed: they guard identifiers
// and codes (card numbers, user IDs, cheque codes), whose text goes as typed and is never read as a number.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace NumberRule_test {

namespace {

const QString kRoot = QStringLiteral(BREVANTO_SOURCE_DIR);

// The screen folders the rule holds in; accounts, network, settlement, users and shell join as soon as the last
// of their own readers is gone (adding one here names what is left).
const char* const kFolders[] = {"access", "cards", "operations", "services"};

// The one field that reads typed numbers, and what it reads them with.
bool IsTheField(const QString& relative)
{
    return relative.startsWith(QLatin1String("shell/dialogs/AmountField."));
}

QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The code with its comments blanked, line breaks kept so that lines keep their numbers; with `blankStrings`
// the string and character literals are blanked too (their quotes stay).
QString CodeOf(const QString& source, bool blankStrings)
{
    QString out = source;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out[i];
        if (c == u'/' && i + 1 < n && out[i + 1] == u'/') {
            for (; i < n && out[i] != u'\n'; ++i)
                out[i] = u' ';
        } else if (c == u'/' && i + 1 < n && out[i + 1] == u'*') {
            for (; i < n && !(out[i] == u'*' && i + 1 < n && out[i + 1] == u'/'); ++i)
                if (out[i] != u'\n')
                    out[i] = u' ';
            if (i + 1 < n) {
                out[i] = out[i + 1] = u' ';
                ++i;
            }
        } else if (c == u'"' || c == u'\'') {
            for (++i; i < n && out[i] != c && out[i] != u'\n'; ++i) {
                const bool escape = out[i] == u'\\';
                if (blankStrings)
                    out[i] = u' ';
                if (escape && i + 1 < n) {
                    ++i;
                    if (blankStrings)
                        out[i] = u' ';
                }
            }
        }
    }
    return out;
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
    static const QString text = QStringLiteral("\\b(text|toPlainText)\\s*\\(\\s*\\)");
    static const QList<TRule> rules = {
        {"a spin box", QRegularExpression(QStringLiteral("\\bQ(Double)?SpinBox\\b")), false},
        {"a number validator", QRegularExpression(QStringLiteral("\\bQ(Int|Double)Validator\\b")), false},
        // A pattern of digits that takes a decimal mark, a group blank or a sign is a number's.
        {"a number pattern validator",
         QRegularExpression(QStringLiteral("QRegularExpressionValidator\\s*\\(\\s*QRegularExpression\\s*\\(\\s*"
                                           "(QStringLiteral\\s*\\(\\s*)?\"(?=[^\"]*(\\\\\\\\d|0-9))"
                                           "(?=[^\"]*(\\[[^\\]]*[.,][^\\]]*\\]|\\\\\\\\\\.|x00A0|\\\\\\\\s| |-\\?))")),
         true},
        {"a digits key filter", QRegularExpression(QStringLiteral("\\b(edtDoubleKeyPress|OnKeyPress)\\s*\\(")), false},
        {"a loose reader of a control's text",
         QRegularExpression(QStringLiteral("\\b(Conv|DigitalToString|StrToInteger|StrToInt|StrToBigInt|StrToFloat|"
                                           "ReadDecimal)\\s*\\([^;]*")
                            + text),
         false},
        {"a number read from a control's text",
         QRegularExpression(QStringLiteral("(\\w+)\\s*(->|\\.)\\s*") + text + QStringLiteral("(\\s*\\.\\s*(trimmed|simplified)\\s*\\(\\s*\\))*\\s*\\.\\s*"
                                                  "to(Int|UInt|Double|Float|Long|Short)\\s*\\(")),
         false, true},
    };
    return rules;
}

// A key-press handler that lets digits through: "isDigit" within the lines after a key press is looked at.
QStringList KeyFilters(const QString& relative, const QString& code)
{
    static const QRegularExpression press(QStringLiteral("\\bKeyPress\\b|\\bkeyPressEvent\\b"));
    static const QRegularExpression digit(QStringLiteral("\\.isDigit\\s*\\(|\\bisAsciiDigit\\s*\\("));
    QStringList out;
    const QStringList lines = code.split(u'\n');
    int until = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (press.match(lines[i]).hasMatch())
            until = i + 25;
        if (i <= until && digit.match(lines[i]).hasMatch())
            out << QStringLiteral("%1:%2: a digits key filter").arg(relative).arg(i + 1);
    }
    return out;
}

QStringList OffendersIn(const QString& relative, const QString& source)
{
    const QString withStrings = CodeOf(source, false);
    const QString bare = CodeOf(source, true);
    QStringList out;
    for (const TRule& rule : Rules()) {
        const QString& code = rule.onStrings ? withStrings : bare;
        for (auto it = rule.pattern.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            if (rule.ofAControl && IsItem(code, m.captured(1)))
                continue;
            out << QStringLiteral("%1:%2: %3").arg(relative).arg(LineAt(code, m.capturedStart()))
                       .arg(QLatin1String(rule.what));
        }
    }
    out << KeyFilters(relative, bare);
    return out;
}

QStringList Offenders()
{
    QStringList out;
    const QDir root(kRoot);
    for (const char* folder : kFolders) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (!IsTheField(relative))
                out << OffendersIn(relative, ReadAll(path));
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
        {"letters and digits", "new QRegularExpressionValidator(QRegularExpression(QStringLiteral(\"[0-9A-Za-z]*\")), e);",
         false},
        {"Conv of a text", "p->SetItems(QStringLiteral(\"sum\"), Conv(edtAmount->text()));", true},
        {"DigitalToString of a text", "f.Add(DigitalToString(edtComiss->text()));", true},
        {"StrToInteger of a text", "const int n = StrToInteger(edtCount->text().trimmed());", true},
        {"toInt of a text", "const int month = edtMonth->text().toInt(&ok);", true},
        {"toDouble of a trimmed text", "double v = e.text().trimmed().toDouble();", true},
        {"toInt of a memo", "int v = m->toPlainText().toInt();", true},
        {"key filter helper", "edtDoubleKeyPress(*edtPoints, typed);", true},
        {"digits in a key press", "if (event->type() == QEvent::KeyPress) {\n auto c = key->text().at(0);\n"
                                  " if (c.isDigit()) return false;\n}",
         true},
        {"digits of a name", "for (QChar c : box->objectName())\n if (c.isDigit()) digits += c;", false},
        {"a wire value", "const int month = monthWire.toInt();", false},
        {"a server value", "StrToInteger(a->Table->GetFieldValue(QStringLiteral(\"field\"), r));", false},
        {"a grid's item", "const QTableWidgetItem* number = sgList->item(row, 0);\nint n = number->text().toInt(&ok);",
         false},
        {"in a comment", "// once a QSpinBox read Conv(edt->text())\n/* QDoubleValidator */", false},
        {"in a message", "ShowError(QStringLiteral(\"QSpinBox\"));", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!OffendersIn(QStringLiteral("x.cpp"), QString::fromUtf8(c.code)).isEmpty(), c.offends) << c.what;
    const QStringList lines = OffendersIn(QStringLiteral("a/b.cpp"), QStringLiteral("int a;\n\nQSpinBox* s;\n"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("a/b.cpp:3: a spin box")});
}

TEST(NumberRule, NoScreenReadsATypedNumberAroundTheAmountField)
{
    ASSERT_TRUE(QFileInfo::exists(kRoot + QStringLiteral("/shell/dialogs/AmountField.cpp"))) << kRoot.toStdString();
    const QStringList offenders = Offenders();
    EXPECT_TRUE(offenders.isEmpty()) << "Read typed numbers through TAmountField (shell/dialogs/AmountField.h):\n"
                                     << offenders.join(u'\n').toStdString();
}

}   // namespace NumberRule_test
