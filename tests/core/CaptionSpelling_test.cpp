// The misspellings users met in captions and messages do not come back: every string literal of the program's
// sources and every text of both language files is read against them, and against words that mix a Latin letter
// into a Cyrillic one (a Latin "C" reads like "С" but does not search or sort as one).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace CaptionSpelling_test {

namespace {

const char* const kMisspelt[] = {
    "Проводвка",     "Код не рализован", "реализолван",  "Именить",       "пладельца",   "стредств",
    "коментари",     "отстатки",         "инкасацион",   "колличеств",    "Инвистиц",    "ежежневн",
    "Спискок",       "Максиимальн",      "скоректир",    "Расчитыв",      "определн ",   "коммисси",
    "комисся",       "лимитна ",         "консалидир",   "аннулированиия", "Сгенерированно", "окночания",
    "платажей",      "субьект",          "пользоател",   "Взвращено",     "рееестре",    "диллер",
    "диреткория",    "опраторов",        "процессигу",   "Обяза тельное",
};

const QString kRoot = QStringLiteral(BREVANTO_SOURCE_DIR);

// The string literals of a C++ source with their escapes blanked, comments and character literals skipped.
QStringList literalsOf(const QString& code)
{
    QStringList out;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u'/' && i + 1 < n && code[i + 1] == u'/') {
            i = code.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'*') {
            i = code.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (c == u'\'') {
            for (++i; i < n && code[i] != u'\''; ++i)
                if (code[i] == u'\\')
                    ++i;
        } else if (c == u'"') {
            QString text;
            for (++i; i < n && code[i] != u'"'; ++i) {
                if (code[i] == u'\\') {
                    ++i;
                    text += u' ';
                } else {
                    text += code[i];
                }
            }
            out << text;
        }
    }
    return out;
}

QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// "file: text" for each text of `texts` that holds a misspelling or a mixed-script word.
QStringList faultsIn(const QString& file, const QStringList& texts)
{
    static const QRegularExpression mixed(QStringLiteral("[A-Za-z][А-Яа-яЁё]|[А-Яа-яЁё][A-Za-z]"));
    QStringList faults;
    for (const QString& text : texts) {
        bool bad = mixed.match(text).hasMatch();
        for (const char* word : kMisspelt)
            bad = bad || text.contains(QString::fromUtf8(word));
        if (bad)
            faults << QDir(kRoot).relativeFilePath(file) + QStringLiteral(": ") + text;
    }
    return faults;
}

} // namespace

TEST(CaptionSpelling, SourcesAndLanguageFilesAreFreeOfTheKnownMisspellings)
{
    QStringList faults;
    int sources = 0;
    for (const char* folder : {"platform", "core", "shell", "users", "entrypoints", "operations", "services", "accounts",
                               "network", "cards", "settlement", "access", "app"}) {
        QDirIterator it(kRoot + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            faults << faultsIn(path, literalsOf(readAll(path)));
            ++sources;
        }
    }
    EXPECT_GT(sources, 100);
    for (const char* code : {"ru", "en"}) {
        const QString path = kRoot + QStringLiteral("/resources/LANG/") + QLatin1String(code) + QStringLiteral(".xml");
        const QString text = readAll(path);
        ASSERT_FALSE(text.isEmpty()) << path.toStdString();
        faults << faultsIn(path, text.split(u'\n'));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(CaptionSpelling, TheReaderFindsAMisspellingInALiteralAndNotInAComment)
{
    const QStringList literals =
        literalsOf(QStringLiteral("// \"Проводвка\"\nf(QStringLiteral(\"Cумма\\n\"), 'x', \"\\nОк\");"));
    ASSERT_EQ(literals.size(), 2);
    EXPECT_EQ(faultsIn(kRoot + QStringLiteral("/a.cpp"), literals), QStringList{QStringLiteral("a.cpp: Cумма ")});
}

} // namespace CaptionSpelling_test
