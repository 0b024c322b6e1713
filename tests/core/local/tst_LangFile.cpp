/*
 * Checks the reading of a language file and its application to a form, using one small XML text
 * that initTestCase writes to disk before the other tests run. Messages and the language list are
 * loaded straight from that file. For forms, a widget tree is built by hand with object names
 * matching the XML, SetFormLang is run over it, and the captions, lists and reported problems are
 * compared.
 */
#include "core/local/LangFile.h"

#include "platform/ui/LocalizableGrid.h"
#include "platform/ui/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_LangFile {

namespace {

// Stands in for a real grid by keeping captions in two lists that a test can compare. The setters
// replace existing entries and do not grow the lists, so an index must stay below the matching
// count.
class FakeGrid : public QWidget, public ui::ILocalizableGrid
{
public:
    QStringList bands{"b0", "b1"};
    QStringList columns{"c0", "c1", "c2"};
    int bandCount() const override { return int(bands.size()); }
    void setBandCaption(int i, const QString& c) override { bands[i] = c; }
    int columnCount() const override { return int(columns.size()); }
    void setColumnCaption(int i, const QString& c) override { columns[i] = c; }
};

// Holds the odd cases on purpose: bands and columns are interleaved, cbBroken has no item_index,
// lblMissing has no hint, and FMTESTUPPER differs from a form's name by letter case alone.
const char* kLangFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<lang>
  <forms>
    <fmTest caption="Окно Ульвенор">
      <lblName caption="Имя Ульвенор" hint="подсказка"/>
      <chkAll caption="Все" hint=""/>
      <cbKind hint="вид" item_index="">
        <i value="1" text="Один"/>
        <i value="2" text="Два"/>
        <i value="3" text="Три"/>
      </cbKind>
      <cbBroken hint="x">
        <i value="a" text="A"/>
      </cbBroken>
      <tsMain caption="Главная Ульвенор" hint="h"/>
      <rgMode caption="Режим" hint="">
        <b caption="Первый"/>
        <b caption="Второй"/>
      </rgMode>
      <grid>
        <column caption="К0"/>
        <band caption="Б0"/>
        <column caption="К1"/>
        <band caption="Б1"/>
        <column caption="К2"/>
      </grid>
      <lblMissing caption="no hint here"/>
    </fmTest>
    <FMTESTUPPER caption="should not apply"/>
  </forms>
  <messages>
    <m name="message641" text="Сообщение"/>
    <m name="set_login" text="Логин"/>
  </messages>
  <languages>
    <ru caption="Русский"/>
    <en caption="English"/>
  </languages>
</lang>
)";

} // namespace

class TestLangFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    // Qt Test runs this slot once, ahead of the tests. The file is closed when f goes out of
    // scope, so its contents are complete before anything loads it.
    void initTestCase()
    {
        m_file = m_dir.filePath("ru.xml");
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kLangFile);
    }

    void messagesIgnoreCaseAndFallBackToTheName()
    {
        TLangMessages m;
        QString error;
        QVERIFY2(m.Load(m_file, error), qPrintable(error));
        QCOMPARE(m.GetMessage("MESSAGE641"), QString("Сообщение"));
        // An unknown name comes back unchanged, so a caller gets some text to show even without an
        // entry.
        QCOMPARE(m.GetMessage("unknown_name"), QString("unknown_name"));

        TLangList list;
        list.Load(m_file);
        // The languages keep the order of the file, and names and captions run in parallel: index
        // 1 is "en" and "English".
        QCOMPARE(list.Names(), QStringList({"ru", "en"}));
        QCOMPARE(list.Captions().at(1), QString("English"));
    }

    void brokenFilesAreRefusedWithAReason()
    {
        // One fault each: a message without its text, a file with no messages section, and XML
        // whose tags are not closed.
        const QList<QByteArray> bad{"<lang><messages><m name='x'/></messages></lang>", "<lang/>", "<lang><messages>"};
        for (const QByteArray& body : bad) {
            const QString path = m_dir.filePath("bad.xml");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(body);
            // Closing flushes the body to disk; Load opens the same path while f is still in
            // scope.
            f.close();
            TLangMessages m;
            QString error;
            QVERIFY(!m.Load(path, error));
            QVERIFY(!error.isEmpty());
        }
        TLangMessages m;
        QString error;
        QVERIFY(!m.Load(m_dir.filePath("missing.xml"), error));
        QVERIFY(error.contains("missing.xml"));
    }

    void aFormIsLocalisedComponentByComponent()
    {
        QWidget form;
        // The object name picks the form's section in the file, and the children's names pick the
        // entries within it.
        form.setObjectName("fmTest");
        auto* name = new QLabel("designed", &form);
        name->setObjectName("lblName");
        auto* all = new QCheckBox(&form);
        all->setObjectName("chkAll");
        auto* kind = new QComboBox(&form);
        kind->setObjectName("cbKind");
        kind->addItems({"x", "y"});
        // Index 1 differs from the default 0, so the check below can tell a kept index from a
        // reset one.
        kind->setCurrentIndex(1);
        auto* broken = new QComboBox(&form);
        broken->setObjectName("cbBroken");
        auto* tabs = new QTabWidget(&form);
        auto* page = new QWidget;
        // The name sits on the page and not on the tab widget, so the tab's text has to be found
        // through its page.
        page->setObjectName("tsMain");
        tabs->addTab(page, "designed tab");
        auto* mode = new ui::RadioGroup(&form);
        mode->setObjectName("rgMode");
        mode->addButton("a");
        mode->addButton("b");
        auto* grid = new FakeGrid;
        // Makes the grid a child of the form, so that it belongs to the tree being localised and
        // is deleted with it.
        grid->setParent(&form);
        grid->setObjectName("grid");
        auto* missing = new QLabel("keep", &form);
        missing->setObjectName("lblMissing");

        QStringList infos;
        TFormLangOptions options;
        options.showInfo = [&](const QString& t) { infos << t; };
        QString error;
        // The call succeeds even though two components have incomplete entries; those are passed
        // to showInfo instead.
        QVERIFY2(SetFormLang(&form, m_file, options, error), qPrintable(error));

        // The Cyrillic brand name in the file is shown in Latin letters in window titles and
        // labels.
        QCOMPARE(form.windowTitle(), QString("Окно Ulvenor"));
        QCOMPARE(name->text(), QString("Имя Ulvenor"));
        QCOMPARE(name->toolTip(), QString("подсказка"));
        QCOMPARE(all->text(), QString("Все"));
        // An empty item_index keeps the index the combo had, now in the new list.
        QCOMPARE(kind->count(), 3);
        QCOMPARE(kind->currentIndex(), 1);
        // Each item's value attribute becomes its data: index 1 is now the second entry, with
        // value "2".
        QCOMPARE(kind->currentData().toString(), QString("2"));
        // The brand stays Cyrillic on a tab.
        QCOMPARE(tabs->tabText(0), QString("Главная Ульвенор"));
        QCOMPARE(mode->title(), QString("Режим"));
        QCOMPARE(mode->button(1)->text(), QString("Второй"));
        // Bands and columns are numbered separately in file order, so the third column gets its
        // caption although two bands stand before it.
        QCOMPARE(grid->bands, QStringList({"Б0", "Б1"}));
        QCOMPARE(grid->columns, QStringList({"К0", "К1", "К2"}));
        // Attributes are applied in order until the missing one, as with the combo's list above.
        QCOMPARE(missing->text(), QString("no hint here"));
        // Components whose entries lack a listed attribute are reported by name; the pass went on.
        QCOMPARE(infos.size(), 2);
        QVERIFY(infos.at(0).endsWith(" ON COMPONENT cbBroken"));
        // The single item was loaded before the missing item_index ended the work on this combo.
        QCOMPARE(broken->count(), 1);
        QVERIFY(infos.at(1).endsWith(" ON COMPONENT lblMissing"));
    }

    void aFormNameIsMatchedExactly()
    {
        QWidget form;
        form.setObjectName("fmTestUpper");
        form.setWindowTitle("designed");
        QString error;
        // A form without a section is no error: the call returns true and the designed title
        // stays.
        QVERIFY(SetFormLang(&form, m_file, {}, error));
        QCOMPARE(form.windowTitle(), QString("designed"));
    }
};

BREVANTO_QTEST(TestLangFile)

} // namespace tst_LangFile

#include "tst_LangFile.moc"
