// The shell's forms against the language files shipped in resources/LANG: every listed component exists
// and is of a kind the localisation pass applies, the Russian file gives each form the texts it is built
// with, the English file replaces them, and lists the program fills from data are left to the program.

#include "core/local/ConfigKRV.h"
#include "core/local/LangFile.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/SelectForms.h"
#include "shell/lists/ColumnChooser.h"
#include "shell/login/Authorization.h"
#include "shell/login/LoginTemplates.h"
#include "shell/login/ServerList.h"
#include "shell/mainwindow/About.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/Params.h"
#include "shell/mainwindow/StartForm.h"
#include "shell/mainwindow/Welcome.h"
#include "shell/mainwindow/WhatNew.h"
#include "shell/registration/RegKeyGeneration.h"
#include "shell/registration/RegSubdealer.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShellLangFiles {

using testsupport::ServiceFixture;

namespace {

QString langPath(const char* code)
{
    return QStringLiteral(BREVANTO_SOURCE_DIR "/resources/LANG/") + QLatin1String(code) + QStringLiteral(".xml");
}

pugi::xml_node formSection(const pugi::xml_document& doc, const char* form)
{
    return doc.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "forms") == 0; }).child(form);
}

bool loadXml(const char* code, pugi::xml_document& doc)
{
    return bool(doc.load_file(langPath(code).toUtf8().constData(), pugi::parse_default, pugi::encoding_utf8));
}

QString utf8(const char* s) { return QString::fromUtf8(s); }

// The texts the localisation pass sets on a component, kind by kind in the pass's order; empty for kinds it
// leaves alone. An action's hint is left out: the main window sets it by the command's availability.
QStringList shownTexts(QObject* o)
{
    if (auto* label = qobject_cast<QLabel*>(o))
        return {label->text(), label->toolTip()};
    if (auto* check = qobject_cast<QCheckBox*>(o))
        return {check->text(), check->toolTip()};
    if (auto* action = qobject_cast<QAction*>(o))
        return {action->text()};
    if (auto* menu = qobject_cast<QMenu*>(o))
        return {menu->title(), menu->toolTip()};
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        QStringList texts{combo->toolTip()};
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    if (auto* radio = qobject_cast<ui::RadioGroup*>(o)) {
        QStringList texts{radio->title(), radio->toolTip()};
        for (int i = 0; i < radio->count(); ++i)
            texts << radio->button(i)->text();
        return texts;
    }
    if (auto* box = qobject_cast<QGroupBox*>(o))
        return {box->title(), box->toolTip()};
    if (auto* grid = dynamic_cast<TGrid*>(o)) {
        QStringList texts;
        for (int i = 0; i < grid->FieldCount(); ++i)
            if (grid->ColumnVisible(i))
                texts << grid->ColumnCaption(i);
        return texts;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        if (QTabWidget* tabs = TabWidgetOf(w)) {
            const int i = tabs->indexOf(w);
            if (i < 0)   // out of the bar: the texts it takes back when it is shown again
                return {w->property(kTabCaptionProperty).toString(), w->property(kTabHintProperty).toString()};
            return {tabs->tabText(i), tabs->tabToolTip(i)};
        }
    }
    return {};
}

// The same texts as the file's entry gives them, for a component of that kind.
QStringList fileTexts(QObject* o, const pugi::xml_node& entry)
{
    auto children = [&entry](const char* attribute) {
        QStringList texts;
        for (const pugi::xml_node& child : entry.children())
            if (child.type() == pugi::node_element)
                texts << utf8(child.attribute(attribute).value());
        return texts;
    };
    const QString caption = utf8(entry.attribute("caption").value());
    const QString hint = utf8(entry.attribute("hint").value());
    if (qobject_cast<QAction*>(o))
        return {caption};
    if (qobject_cast<QComboBox*>(o))
        return QStringList{hint} + children("text");
    if (qobject_cast<ui::RadioGroup*>(o))
        return QStringList{caption, hint} + children("caption");
    if (dynamic_cast<TGrid*>(o))
        return children("caption");
    return {caption, hint};
}

struct ShellForm
{
    const char* name;
    // The form applies the service object's language file while it is made; the others are applied by
    // the code that shows them, here by the test.
    bool localisesItself;
    std::function<std::unique_ptr<QWidget>()> make;
};

template <typename T>
std::function<std::unique_ptr<QWidget>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

const std::vector<ShellForm>& shellForms()
{
    static const std::vector<ShellForm> forms = {
        {"fmMain", false, maker<TfmMain>()},
        {"fmStartForm", false, maker<TfmStartForm>()},
        {"fmAbout", false, maker<TfmAbout>()},
        {"fmWelcome", false, maker<TfmWelcome>()},
        {"fmWhatNew", false, maker<TfmWhatNew>()},
        {"fmAuthorization", true, maker<TfmAuthorization>()},
        {"FmServers", false, maker<TFmServers>()},
        {"FmSaveTemplate", false, maker<TFmSaveTemplate>()},
        {"FmInput", false, maker<TFmInput>()},
        {"fmDlgShowInfo", true, maker<TfmDlgShowInfo>()},
        {"fmRegSubdealer", true, maker<TfmRegSubdealer>()},
        {"fmRegKeyGeneration", true, maker<TfmRegKeyGeneration>()},
        {"fmParams", true, maker<TfmParams>()},
        {"fmDlgSelectSubdealerOne", false, maker<TfmDlgSelectSubdealerOne>()},
        {"FmSelectForms", false, [] { return std::make_unique<TFmSelectForms>(false); }},
        {"fmAdmCmdList", false,
         [] {
             // The picker works on its caller's table; here the form keeps it.
             auto* table = new TMemTable;
             auto form = std::make_unique<TfmAdmCmdList>(QString(), false, *table);
             table->setParent(form.get());
             return std::unique_ptr<QWidget>(std::move(form));
         }},
        {"fmAdmPassportCheck", false, [] { return std::make_unique<TfmAdmPassportCheck>(false); }},
        {"FmColumnsSettings", false, maker<TFmColumnsSettings>()},
    };
    return forms;
}

// Lists filled from settings, the server or the program itself: the file must not name them, since applying
// it clears a combo box and refills it from the file.
const char* const kFilledCombos[][2] = {
    {"fmAuthorization", "cbTemplate"},
    {"fmAuthorization", "cbServerName"},
    {"fmRegSubdealer", "cbServerName"},
    {"fmRegKeyGeneration", "cbServerName"},
    {"FmServers", "cbServers"},
    {"fmParams", "cbSkin"},
    {"fmParams", "cbCountry"},
    {"fmParams", "cbRegion"},
    {"fmParams", "cbTypeSign"},   // its item texts are the signer names the settings store
    {"fmDlgSelectSubdealerOne", "cbId"},
};

} // namespace

class TestShellLangFiles : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;
    QTemporaryDir m_dir;
    QString m_noSections;

    // Localises a made form from the file; the components' errors are collected.
    static bool apply(QWidget* form, const QString& file, QStringList& infos, QString& error)
    {
        TFormLangOptions options;
        options.showInfo = [&infos](const QString& text) { infos << text; };
        return SetFormLang(form, file, options, error);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_noSections = m_dir.filePath(QStringLiteral("none.xml"));
        QFile f(m_noSections);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lang><messages/><forms/></lang>\n");
    }

    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // Made once without any section and once under the Russian file, each form shows the same texts; every
    // entry names a component of a kind the pass applies, with every attribute that kind needs.
    void russianFileKeepsTheBuiltTexts()
    {
        ServiceFixture f;
        f.LogIn();
        pugi::xml_document ru;
        QVERIFY(loadXml("ru", ru));
        for (const ShellForm& form : shellForms()) {
            const pugi::xml_node section = formSection(ru, form.name);
            QVERIFY2(section, form.name);

            f.api->LangFile = m_noSections;
            const std::unique_ptr<QWidget> built = form.make();
            QCOMPARE(built->objectName(), QString::fromLatin1(form.name));
            QHash<QString, QStringList> designed;
            for (const pugi::xml_node& entry : section.children()) {
                const QString name = utf8(entry.name());
                const QString where = QString::fromLatin1(form.name) + u'/' + name;
                QObject* component = built->findChild<QObject*>(name);
                QVERIFY2(component, qPrintable(where + ": no such component"));
                designed.insert(name, shownTexts(component));
                QVERIFY2(!designed.value(name).isEmpty(), qPrintable(where + ": a kind the pass leaves alone"));
            }

            f.api->LangFile = langPath("ru");
            const std::unique_ptr<QWidget> localised = form.make();
            QStringList infos;
            QString error;
            if (!form.localisesItself)
                QVERIFY2(apply(localised.get(), langPath("ru"), infos, error), qPrintable(error));
            QCOMPARE(localised->windowTitle(), built->windowTitle());
            for (auto it = designed.cbegin(); it != designed.cend(); ++it)
                QCOMPARE(shownTexts(localised->findChild<QObject*>(it.key())), it.value());

            // The forms that apply the file themselves do not report a component's error.
            QVERIFY2(apply(built.get(), langPath("ru"), infos, error), qPrintable(error));
            QVERIFY2(infos.isEmpty(), qPrintable(infos.join(u'\n')));
        }
    }

    void englishFileReplacesTheTexts()
    {
        ServiceFixture f;
        f.LogIn();
        f.api->LangFile = m_noSections;
        pugi::xml_document en;
        QVERIFY(loadXml("en", en));
        for (const ShellForm& form : shellForms()) {
            const std::unique_ptr<QWidget> made = form.make();
            QStringList infos;
            QString error;
            QVERIFY2(apply(made.get(), langPath("en"), infos, error), qPrintable(error));
            QVERIFY2(infos.isEmpty(), qPrintable(infos.join(u'\n')));
            const pugi::xml_node section = formSection(en, form.name);
            QCOMPARE(made->windowTitle(), utf8(section.attribute("caption").value()));
            for (const pugi::xml_node& entry : section.children()) {
                QObject* component = made->findChild<QObject*>(utf8(entry.name()));
                QVERIFY2(component, entry.name());
                QCOMPARE(shownTexts(component), fileTexts(component, entry));
            }
        }
    }

    void listsFilledByTheProgramAreNotListed()
    {
        for (const char* code : {"ru", "en"}) {
            pugi::xml_document doc;
            QVERIFY(loadXml(code, doc));
            for (const auto& [form, combo] : kFilledCombos) {
                QVERIFY2(formSection(doc, form), form);
                QVERIFY2(!formSection(doc, form).child(combo),
                         qPrintable(QStringLiteral("%1: %2/%3").arg(code, form, combo)));
            }
        }
    }

    // The login dialog under the English file: English labels, and the saved template and the servers of
    // Options.ini still offered and chosen as without the file.
    void loginUnderEnglishKeepsTemplatesAndServers()
    {
        ServiceFixture f;
        const QString options = f.api->PathSettings + QStringLiteral("Options.ini");
        {
            TIniFile ini(options);
            QString err;
            QVERIFY(ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_01"),
                                    QStringLiteral("10.0.0.1:8443;Основной"), err));
            QVERIFY(ini.WriteString(QStringLiteral("Servers"), QStringLiteral("Server_02"),
                                    QStringLiteral("10.0.0.2:8443;Резерв"), err));
            TLoginTemplate t{QString(), QStringLiteral("Рабочий"), QStringLiteral("alice"), QStringLiteral("pw"),
                             QString(), QStringLiteral("10.0.0.2:8443")};
            QVERIFY2(GetTemplateValue(ini, t.Id, err) && WriteTemplate(ini, t, err), qPrintable(err));
        }
        f.api->LangFile = langPath("en");
        TfmAuthorization dialog(nullptr, options);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("User login"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblLogin"))->text(), QStringLiteral("Login:"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblAppName"))->text(), QStringLiteral("Oruma. Brevanto"));
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("lblVersion"))->text().startsWith(QStringLiteral("Version ")));

        auto* templates = dialog.findChild<QComboBox*>(QStringLiteral("cbTemplate"));
        QCOMPARE(templates->count(), 2);
        QCOMPARE(templates->itemText(1), QStringLiteral("Рабочий"));
        QCOMPARE(templates->currentIndex(), 1);
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edtLogin"))->text(), QStringLiteral("alice"));

        auto* servers = dialog.findChild<QComboBox*>(QStringLiteral("cbServerName"));
        QCOMPARE(servers->count(), 2);
        QCOMPARE(servers->itemText(0), QStringLiteral("Основной"));
        QCOMPARE(servers->itemData(1).toString(), QStringLiteral("10.0.0.2:8443"));
        QCOMPARE(servers->currentIndex(), 0);
    }

    // The settings dialog is localised again by the skin preview: the log period list is refilled in place
    // and the stored period stays selected.
    void periodListKeepsTheStoredChoiceWhenLocalisedAgain()
    {
        ServiceFixture f;
        f.api->ConfigKRV->Main->SetSaveLogs(true);
        f.api->ConfigKRV->Main->SetStoragelPeriod(spHalfYear);
        f.api->LangFile = langPath("en");
        TfmParams params;
        auto* period = params.findChild<QComboBox*>(QStringLiteral("cbStoragelPeriod"));
        QCOMPARE(period->currentText(), QStringLiteral("6 months"));
        const qsizetype shown = m_messages->shown.size();
        QVERIFY(f.api->SetFormLang(&params));
        QCOMPARE(m_messages->shown.size(), shown);   // no component reported
        QCOMPARE(period->count(), 5);
        QCOMPARE(period->currentIndex(), 3);
        QCOMPARE(period->currentText(), QStringLiteral("6 months"));
    }
};

BREVANTO_QTEST(TestShellLangFiles)

} // namespace tst_ShellLangFiles

#include "tst_ShellLangFiles.moc"
