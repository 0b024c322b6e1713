// A date the user types is read by the date field alone: no source of the program builds a stock date or time
// edit, a calendar of its own, a masked date line, or reads a control's text as a date. Each of those once sent
// 11.06.2026 for a typed 15.06.2026, or 31.02.2026 as a birth date, so each is looked for in every source of the
// program's folders and named by file and line: a screen written later cannot bring one back unnoticed.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "tests/support/SourceCode.h"

#include <gtest/gtest.h>

namespace DateRule_test {

namespace {

const QString kRoot = testsupport::SourceRoot();

// The one field that reads typed dates.
bool IsTheField(const QString& relative)
{
    return relative.startsWith(QLatin1String("shell/dialogs/DateField."));
}

struct TException
{
    const char* file;   // relative to the source root
    const char* rule;   // the rule's `what`
    const char* reason;
};

// Each exception holds for its file and its rule alone.
const TException kExceptions[] = {
    {"accounts/deposits/HandlingType.cpp", "a calendar of its own",
     "the handling date picker is a month to click a day in, with nothing to type"},
    {"accounts/deposits/HandlingType.h", "a calendar of its own", "the handling date picker, as above"},
    {"shell/mainwindow/QtTranslation.cpp", "a calendar of its own",
     "it gives every calendar, the date field's pop-up among them, the program's month and day names"},
};

bool Excepted(const QString& relative, const char* rule)
{
    for (const TException& e : kExceptions)
        if (relative == QLatin1String(e.file) && qstrcmp(rule, e.rule) == 0)
            return true;
    return false;
}

struct TRule
{
    const char* what;
    QRegularExpression pattern;
    // Whether the rule reads the literals' words (a mask is one).
    bool inLiterals = false;
};

const QList<TRule>& Rules()
{
    static const QList<TRule> rules = {
        {"a stock date or time edit", QRegularExpression(QStringLiteral("\\bQ(Date|DateTime|Time)Edit\\b"))},
        {"a calendar of its own", QRegularExpression(QStringLiteral("\\bQCalendarWidget\\b"))},
        {"a masked date line",
         QRegularExpression(QStringLiteral("setInputMask\\s*\\([^;]*(\\d{2}|0|9)[./](\\d{2}|0|9)[./]")), true},
        {"a date read from a control's text",
         QRegularExpression(QStringLiteral(
             "Q(Date|DateTime|Time)::fromString\\s*\\([^;]*(->|\\.)(text|currentText|toPlainText)\\s*\\(\\s*\\)"))},
    };
    return rules;
}

// "file:line: what" for each place of `code` that reads a typed date around the field.
QStringList FaultsIn(const QString& relative, const QString& code)
{
    QStringList faults;
    if (IsTheField(relative))
        return faults;
    const QStringList bare = testsupport::CodeOf(code, true).split(u'\n');
    const QStringList withLiterals = testsupport::CodeOf(code, false).split(u'\n');
    for (int i = 0; i < bare.size(); ++i)
        for (const TRule& rule : Rules())
            if (rule.pattern.match((rule.inLiterals ? withLiterals : bare)[i]).hasMatch()
                && !Excepted(relative, rule.what))
                faults << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(QLatin1String(rule.what));
    return faults;
}

} // namespace

TEST(DateRule, FindsEachOtherWayToTypeADate)
{
    struct TCase
    {
        const char* code;
        bool fault;
    };
    const TCase cases[] = {
        {"auto* d = new QDateEdit(QDate::currentDate(), this);", true},
        {"QDateTimeEdit* when = nullptr;", true},
        {"connect(t, &QTimeEdit::timeChanged, this, f);", true},
        {"auto* c = new QCalendarWidget(this);", true},
        {"edit->setInputMask(QStringLiteral(\"00.00.0000\"));", true},
        {"edit->setInputMask(QStringLiteral(\"99/99/9999;_\"));", true},
        {"const QDate d = QDate::fromString(edtDate->text(), QStringLiteral(\"dd.MM.yyyy\"));", true},
        {"const QDate d = QDate::fromString(ui.cb->currentText(), f);", true},
        // the field itself, a server's text read as a date, a comment, a phone mask
        {"auto* d = new TDateField(QStringLiteral(\"С даты\"), this);", false},
        {"const QDate d = QDate::fromString(answer->GetAnswerValue(k), QStringLiteral(\"yyyy-MM-dd\"));", false},
        {"// a QDateEdit took the typed day as the month", false},
        {"edit->setInputMask(QStringLiteral(\"+7 (000) 000-00-00\"));", false},
        {"ShowError(QStringLiteral(\"QDateEdit\"));", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(!FaultsIn(QStringLiteral("users/a.cpp"), QString::fromUtf8(c.code)).isEmpty(), c.fault);
    }
    EXPECT_TRUE(FaultsIn(QStringLiteral("shell/dialogs/DateField.cpp"), QStringLiteral("new QCalendarWidget(this);"))
                    .isEmpty());
}

TEST(DateRule, NoSourceReadsATypedDateAroundTheDateField)
{
    QStringList faults;
    int sources = 0;
    for (const QString& folder : testsupport::ProgramFolders()) {
        QDirIterator it(kRoot + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ++sources;
            faults << FaultsIn(QDir(kRoot).relativeFilePath(path), QString::fromUtf8(file.readAll()));
        }
    }
    EXPECT_GT(sources, 500);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace DateRule_test
