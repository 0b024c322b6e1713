// The language files shipped in resources/LANG: they must load, agree with each other, and fit the
// forms that are built.

#include "core/local/LangFile.h"
#include "core/service/UpdateDialog.h"
#include "core/service/WaitWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_LangFiles {

namespace {

QString langPath(const QString& code)
{
    return QStringLiteral(BREVANTO_SOURCE_DIR "/resources/LANG/") + code + QStringLiteral(".xml");
}

bool loadXml(const QString& path, pugi::xml_document& doc)
{
    return bool(doc.load_file(path.toUtf8().constData(), pugi::parse_default, pugi::encoding_utf8));
}

pugi::xml_node formsOf(const pugi::xml_document& doc)
{
    return doc.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "forms") == 0; });
}

QStringList messageNames(const pugi::xml_document& doc)
{
    QStringList names;
    const pugi::xml_node messages =
        doc.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "messages") == 0; });
    for (const pugi::xml_node& m : messages.children())
        names << QString::fromUtf8(m.attribute("name").value());
    return names;
}

// Every element under "forms" as its path with its attribute names, so two files compare shape for shape.
void shapeOf(const pugi::xml_node& node, const QString& prefix, QStringList& out)
{
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString path = prefix + QLatin1Char('/') + QString::fromUtf8(child.name());
        QStringList attrs;
        for (const pugi::xml_attribute& a : child.attributes())
            attrs << QString::fromUtf8(a.name());
        out << path + QStringLiteral(" [") + attrs.join(QLatin1Char(',')) + QLatin1Char(']');
        shapeOf(child, path, out);
    }
}

// Texts that must never be empty; hints may be.
bool isShownText(const char* attribute)
{
    return std::strcmp(attribute, "hint") != 0 && std::strcmp(attribute, "value") != 0
        && std::strcmp(attribute, "item_index") != 0;
}

// The caption the localisation pass sets on a component; null for kinds it leaves alone.
QString shownText(QObject* o)
{
    if (auto* label = qobject_cast<QLabel*>(o))
        return label->text();
    if (auto* check = qobject_cast<QCheckBox*>(o))
        return check->text();
    if (auto* action = qobject_cast<QAction*>(o))
        return action->text();
    if (auto* menu = qobject_cast<QMenu*>(o))
        return menu->title();
    if (auto* box = qobject_cast<QGroupBox*>(o))
        return box->title();
    return {};
}

struct BuiltForm
{
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

const BuiltForm kForms[] = {
    {"fmUpdateForm", [] { return std::make_unique<TfmUpdateForm>(RUpdateData{}, TUpdateSource{}); }},
    {"fmWaitMini", [] { return std::make_unique<TfmWaitMini>(nullptr); }},
};

// Names the program asks the message table for; each must be in both files.
const char* const kRequiredMessages[] = {
    "message230", "message328", "message329", "message375", "message391", "message392", "message395",
    "message396", "message399", "message400", "message401", "message402", "message632", "message641",
    "message642", "message650", "message651", "message652", "message654", "message655", "message656",
    "message657", "message676", "message677", "message680", "message681", "message682", "message683",
    "message684", "message685", "message691", "message692", "message693", "message695", "message696",
    "message776", "set_login",  "set_password", "select_key_file", "reg_user", "reg_ulvenor_user",
    "fill_with_terminal1", "fill_with_terminal2",
};

// A message name as the sources ask for it, with where.
struct TAskedMessage
{
    QString name;
    QString where;
};

// Every message name the program's sources ask the language file for: the literal names given to the
// look-ups (and to the sources' own one-line wrappers of them), and every "messageNNN" literal, which
// covers names the code keeps in tables before it looks them up.
QList<TAskedMessage> messagesAskedBySources()
{
    static const char* const folders[] = {"app",      "core",     "platform", "shell",      "users", "operations",
                                          "services", "accounts", "network",  "cards", "settlement", "access"};
    QStringList texts, files;
    for (const char* folder : folders) {
        const QString root = QStringLiteral(BREVANTO_SOURCE_DIR "/") + QLatin1String(folder);
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            texts << QString::fromUtf8(f.readAll());
            files << QDir(QStringLiteral(BREVANTO_SOURCE_DIR)).relativeFilePath(f.fileName());
        }
    }
    // A function whose body hands its one text parameter to a look-up is a look-up too.
    QStringList lookups{QStringLiteral("LangText"), QStringLiteral("LangMessage"), QStringLiteral("GetMessage")};
    static const QRegularExpression wrapper(
        QStringLiteral("\\b(\\w+)\\s*\\(\\s*const\\s+(?:QString\\s*&|char\\s*\\*)\\s*(\\w+)\\s*\\)\\s*(?:const\\s*)?\\{[^{}]*?"
                       "\\b(?:LangText|LangMessage|GetMessage)\\s*\\(\\s*"
                       "(?:QLatin1String\\s*\\(|QString::fromLatin1\\s*\\(|QString::fromUtf8\\s*\\()?\\s*\\2\\b"));
    for (const QString& text : texts)
        for (auto m = wrapper.globalMatch(text); m.hasNext();)
            lookups << m.next().captured(1);
    lookups.removeDuplicates();
    // A look-up's literal argument, bare or in QStringLiteral, QLatin1String or u"".
    const QRegularExpression literalArg(
        QStringLiteral("\\b(?:%1)\\s*\\(\\s*(?:QStringLiteral\\s*\\(|QLatin1String\\s*\\(|u8?)?\\s*\"([^\"\\\\]+)\"")
            .arg(lookups.join(u'|')));
    static const QRegularExpression numbered(QStringLiteral("\"(message\\d+)\""));
    QList<TAskedMessage> asked;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto add = [&](const QRegularExpressionMatch& m) {
            const int line = int(texts[i].left(m.capturedStart(1)).count(u'\n')) + 1;
            asked.append({m.captured(1), files[i] + u':' + QString::number(line)});
        };
        for (auto m = literalArg.globalMatch(texts[i]); m.hasNext();)
            add(m.next());
        for (auto m = numbered.globalMatch(texts[i]); m.hasNext();)
            add(m.next());
    }
    return asked;
}

} // namespace

class TestLangFiles : public QObject
{
    Q_OBJECT

private slots:
    void bothFilesLoadWithTheirLanguageList_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("ru") << "ru";
        QTest::newRow("en") << "en";
    }

    void bothFilesLoadWithTheirLanguageList()
    {
        QFETCH(QString, code);
        TLangMessages messages;
        QString error;
        QVERIFY2(messages.Load(langPath(code), error), qPrintable(error));
        for (const char* name : kRequiredMessages) {
            const QString text = messages.GetMessage(QString::fromLatin1(name));
            QVERIFY2(text != QLatin1String(name), name);
            QVERIFY2(!text.trimmed().isEmpty(), name);
        }
        TLangList list;
        list.Load(langPath(code));
        QCOMPARE(list.Names(), QStringList({"ru", "en"}));
        QCOMPARE(list.Captions(), QStringList({"Русский", "English"}));
    }

    void filesAgreeOnMessageNamesAndNoneIsShadowed()
    {
        pugi::xml_document ru, en;
        QVERIFY(loadXml(langPath("ru"), ru));
        QVERIFY(loadXml(langPath("en"), en));
        const QStringList names = messageNames(ru);
        QCOMPARE(messageNames(en), names);
        // Look-up ignores case and takes the first entry: a second spelling would never be reached.
        QStringList lower;
        for (const QString& n : names)
            lower << n.toLower();
        lower.removeDuplicates();
        QCOMPARE(lower.size(), names.size());
    }

    void everyMessageTheSourcesAskForStandsInBothFiles()
    {
        const QList<TAskedMessage> asked = messagesAskedBySources();
        // The scan itself must see the look-ups, or it would pass on nothing.
        QVERIFY(asked.size() > 300);
        QStringList missing;
        for (const char* code : {"ru", "en"}) {
            pugi::xml_document doc;
            QVERIFY(loadXml(langPath(QLatin1String(code)), doc));
            QSet<QString> names;
            for (const QString& n : messageNames(doc))
                names.insert(n.toLower());
            for (const TAskedMessage& m : asked)
                if (!names.contains(m.name.toLower()))
                    missing << QLatin1String(code) + QStringLiteral(": ") + m.name + QStringLiteral(" (") + m.where
                                   + u')';
        }
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    void filesAgreeOnFormsAndComponentsWithNoEmptyCaption()
    {
        QStringList shapes[2];
        QList<bool> emptyCaptions[2];
        const QString codes[2] = {"ru", "en"};
        for (int i = 0; i < 2; ++i) {
            pugi::xml_document doc;
            QVERIFY(loadXml(langPath(codes[i]), doc));
            const pugi::xml_node forms = formsOf(doc);
            QVERIFY(forms);
            shapeOf(forms, {}, shapes[i]);
            // A form's own caption may be empty (a window without a title bar has none); its components'
            // texts may not.
            for (const pugi::xpath_node& x : doc.select_nodes("//forms/*/descendant::*")) {
                for (const pugi::xml_attribute& a : x.node().attributes()) {
                    if (isShownText(a.name()))
                        QVERIFY2(*a.value() != '\0', qPrintable(codes[i] + ": " + x.node().name() + " " + a.name()));
                }
            }
            for (const pugi::xml_node& form : forms.children())
                emptyCaptions[i] << (*form.attribute("caption").value() == '\0');
        }
        QVERIFY(!shapes[0].isEmpty());
        QCOMPARE(shapes[1], shapes[0]);
        QCOMPARE(emptyCaptions[1], emptyCaptions[0]);
    }

    // The Russian file restates the designed texts, and every entry names a component the form has.
    void russianFileKeepsTheDesignedTexts()
    {
        pugi::xml_document doc;
        QVERIFY(loadXml(langPath("ru"), doc));
        for (const BuiltForm& built : kForms) {
            const std::unique_ptr<QWidget> form = built.make();
            QCOMPARE(form->objectName(), QString::fromLatin1(built.name));
            const pugi::xml_node section = formsOf(doc).child(built.name);
            QVERIFY2(section, built.name);

            QHash<QString, QString> designed;
            for (const pugi::xml_node& entry : section.children()) {
                const QString name = QString::fromUtf8(entry.name());
                QObject* component = form->findChild<QObject*>(name);
                QVERIFY2(component, qPrintable(QString::fromLatin1(built.name) + "/" + name));
                designed.insert(name, shownText(component));
                QVERIFY2(!designed.value(name).isNull(), qPrintable(name + ": a kind the pass leaves alone"));
            }

            QStringList infos;
            TFormLangOptions options;
            options.showInfo = [&](const QString& t) { infos << t; };
            QString error;
            QVERIFY2(SetFormLang(form.get(), langPath("ru"), options, error), qPrintable(error));
            QVERIFY2(infos.isEmpty(), qPrintable(infos.join('\n')));
            for (auto it = designed.cbegin(); it != designed.cend(); ++it)
                QCOMPARE(shownText(form->findChild<QObject*>(it.key())), it.value());
        }
    }

    void englishFileReplacesTheCaptions()
    {
        pugi::xml_document doc;
        QVERIFY(loadXml(langPath("en"), doc));
        for (const BuiltForm& built : kForms) {
            const std::unique_ptr<QWidget> form = built.make();
            QStringList infos;
            TFormLangOptions options;
            options.showInfo = [&](const QString& t) { infos << t; };
            QString error;
            QVERIFY2(SetFormLang(form.get(), langPath("en"), options, error), qPrintable(error));
            QVERIFY2(infos.isEmpty(), qPrintable(infos.join('\n')));
            const pugi::xml_node section = formsOf(doc).child(built.name);
            QCOMPARE(form->windowTitle(), QString::fromUtf8(section.attribute("caption").value()));
            for (const pugi::xml_node& entry : section.children()) {
                QObject* component = form->findChild<QObject*>(QString::fromUtf8(entry.name()));
                QVERIFY(component);
                QCOMPARE(shownText(component), QString::fromUtf8(entry.attribute("caption").value()));
            }
        }

        // Spelled out once, so that a broken reader cannot pass by comparing the file with itself.
        const std::unique_ptr<QWidget> update = kForms[0].make();
        QString error;
        QVERIFY(SetFormLang(update.get(), langPath("en"), {}, error));
        QCOMPARE(update->findChild<QLabel*>("lblTop")->text(), QString("A NEW VERSION OF THE PROGRAM IS AVAILABLE"));
    }
};

BREVANTO_QTEST(TestLangFiles)

} // namespace tst_LangFiles

#include "tst_LangFiles.moc"
