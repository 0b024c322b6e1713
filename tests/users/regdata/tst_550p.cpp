// The search under regulation 550-P against the stand-in server: the request of each kind of search, the
// grid and viewer it fills, the 100-record notice, the copy menu and the spreadsheet export.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/Openers.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"
#include "users/regdata/550p_p2.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_550p {

using namespace standin;
using testsupport::ServiceFixture;
using usertest::OwnParams;
using usertest::Table;
using usertest::WithTables;

namespace {

// The same string is the command sent to the server and the name of the table expected in its
// answer, so a successful answer without tables is reported as "Не найдена таблица:
// search_registry550p".
const QString kCmd = QStringLiteral("search_registry550p");

// The order is that of the grid's fields, not of the answer, which starts with the XML column.
// That column has no caption here because the grid must not show it.
const QStringList kCaptions{"ФИО или наименование клиента", "Дата отказа", "Тип и причина отказа", "Документ",
                            "ИНН", "Дата рождения", "ОГРН", "Адрес"};

// Walks the fields in the grid's order and skips the hidden ones, so one comparison with kCaptions
// catches a wrong caption, a wrong order and a column that should not be shown.
QStringList VisibleCaptions(const TGrid& grid)
{
    QStringList out;
    for (int field = 0; field < grid.FieldCount(); ++field)
        if (grid.ColumnVisible(field))
            out.append(grid.ColumnCaption(field));
    return out;
}

QStringList MenuItems(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out.append(a->text() + QLatin1Char('|') + a->toolTip());
    return out;
}

// Builds an answer with two columns, the client's name and an XML element numbered like its row. A
// count of zero still gives the table, just without rows, which is a different case from an answer
// with no table.
Answer Rows(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("Клиент %1").arg(i), QStringLiteral("<r n=\"%1\"/>").arg(i)});
    return WithTables({Table(kCmd, {"name", "xml"}, rows)});
}

void ServeFixture(Server& server)
{
    server.onCommandFixture(kCmd, QStringLiteral("standin/users/search_registry550p.xml"));
}

} // namespace

class Test550p : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row, so requests and messages are
    // counted from nothing. The log-in must leave the request count at zero, because the tests
    // compare it with 1 after one search and with 0 after none.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_fixture = std::make_unique<ServiceFixture>();
        m_fixture->LogIn();
    }


    // QtTest runs this after a failed check too. The fixture with its server goes first, and the
    // recorder stays installed until that is done.
    void cleanup()
    {
        m_fixture.reset();
        ui::setMessageService(nullptr);
    }

    // Only the chosen kind of data is sent; the group's other parameters go empty.
    void searchSendsTheOpenGroupsParameters_data()
    {
        // group and choice are object names looked up in the form, so a control renamed there must
        // be renamed in these rows. The expected lists are compared in order.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("company by OGRN") << "gbLegal" << "rbLegalOgrn"
                                         << QStringList{"usertype=2", "inn=", "ogrn=1027700132195", "name="};
        QTest::newRow("company by name") << "gbLegal" << "rbLegalName"
                                         << QStringList{"usertype=2", "inn=", "ogrn=", "name=ООО \"Ромашка\""};
        // The first name is typed with a leading space and the patronymic as three spaces, so
        // trimming gives "firstname=Иван" and an empty patronymic.
        QTest::newRow("person by name") << "gbPerson" << "rbPersonFio"
                                        << QStringList{"usertype=1",         "document_number=", "document_series=",
                                                       "inn=",               "firstname=Иван",   "patronymic=",
                                                       "surname=Петров"};
        QTest::newRow("person by passport")
            << "gbPerson" << "rbPersonPassport"
            << QStringList{"usertype=1", "document_number=123456", "document_series=4510", "inn=",
                           "firstname=", "patronymic=", "surname="};
        QTest::newRow("person by tax number") << "gbPerson" << "rbPersonInn"
                                              << QStringList{"usertype=1", "document_number=", "document_series=",
                                                             "inn=770123456789", "firstname=", "patronymic=",
                                                             "surname="};
    }

    void searchSendsTheOpenGroupsParameters()
    {
        QFETCH(QString, group);
        QFETCH(QString, choice);
        QFETCH(QStringList, expected);
        ServeFixture(*m_fixture->server);
        Tfm550p_p2 form(nullptr);
        form.show();
        // Fields for every kind of search are filled before one kind is chosen, so a value that
        // slipped in from another kind would appear in the request.
        form.edtINNUr->setText(QStringLiteral("7701234567"));
        form.edtOGRN->setText(QStringLiteral("  1027700132195 "));
        form.edtNameUr->setText(QStringLiteral("ООО \"Ромашка\""));
        form.edtSurname->setText(QStringLiteral("Петров"));
        form.edtNameFiz->setText(QStringLiteral(" Иван"));
        form.edtMiddle->setText(QStringLiteral("   "));
        form.edtPersonalPassportSerial->setText(QStringLiteral("4510"));
        form.edtPersonalPassportNumber->setText(QStringLiteral("123456"));
        form.edtINNFiz->setText(QStringLiteral("770123456789"));
        form.findChild<TSearchGroup*>(group)->SetExpanded(true);
        auto* radio = form.findChild<QRadioButton*>(choice);
        radio->setChecked(true);
        // Only the chosen panel is enabled.
        QString panel = choice;
        // A panel's name differs from its button's by the prefix alone: rbLegalOgrn gives
        // pnlLegalOgrn. replace() changes each lowercase "rb" it finds, so a button's name may
        // hold only one.
        panel.replace(QStringLiteral("rb"), QStringLiteral("pnl"));
        QVERIFY(form.findChild<QWidget*>(panel)->isEnabled());
        for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>())
            if (other != radio) {
                QString otherPanel = other->objectName();
                otherPanel.replace(QStringLiteral("rb"), QStringLiteral("pnl"));
                QVERIFY2(!form.findChild<QWidget*>(otherPanel)->isEnabled(), qPrintable(otherPanel));
            }

        form.btnSearch->click();
        QCOMPARE(m_fixture->server->requestCount(), 1);
        const RecordedRequest request = m_fixture->server->requests().last();
        QCOMPARE(request.path, QStringLiteral("/semtra/registry.py"));
        QCOMPARE(request.cmd(), kCmd);
        QCOMPARE(OwnParams(request), expected);
    }

    void resultFillsTheGridViewerAndCopyMenu()
    {
        ServeFixture(*m_fixture->server);
        Tfm550p_p2 form(nullptr);
        form.resize(1100, 600);
        form.show();
        QVERIFY(form.gbLegal->Expanded());
        QVERIFY(!form.gbPerson->Expanded());
        QVERIFY(form.rbLegalInn->isChecked());
        form.edtINNUr->setText(QStringLiteral("7701234567"));
        form.btnSearch->click();
        QVERIFY(m_messages->shown.isEmpty());

        QCOMPARE(form.DBGridEh1->Table(), form.DataSet());
        QCOMPARE(form.DataSet()->RecordCount(), 2);
        QCOMPARE(VisibleCaptions(*form.DBGridEh1), kCaptions);
        QCOMPARE(form.DBGridEh1->FieldName(0), QStringLiteral("name"));
        QCOMPARE(form.DataSet()->RecNo(), 0);
        QVERIFY(form.Editor->isReadOnly());
        // Quotes in XML text may stand as they are or as an entity; both are valid, so either
        // spelling passes.
        QVERIFY(form.Editor->text().contains(QStringLiteral("<Наименование>ООО &quot;Ромашка&quot;</Наименование>")) ||
                form.Editor->text().contains(QStringLiteral("<Наименование>ООО \"Ромашка\"</Наименование>")));
        // Record numbers start at 0, so this moves to the second record; the editor must follow
        // the data set without another search.
        form.DataSet()->SetRecNo(1);
        QVERIFY(form.Editor->text().contains(QStringLiteral("АО Вектор")));

        // One copy item per answer column, in the answer's order, captioned and hinted by the column.
        QCOMPARE(MenuItems(form.miCopy),
                 (QStringList{"Документ XML|xml", "ИНН|inn", "Клиент|name", "Дата отказа|date_of_failure",
                              "Причина|type_and_reason_for_failure", "Документ|document", "Дата рождения|birthdate",
                              "ОГРН|ogrn", "Адрес|address"}));
        // The second item is "ИНН|inn". It copies from the current record, the one moved to above,
        // hence 7709876543 and not the number typed into the search.
        form.miCopy->actions()[1]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("7709876543"));
        Screenshot(&form, QStringLiteral("search550p"));

        // Another answer: the menu holds exactly its columns.
        m_fixture->server->script(kCmd, {Step::raw(writeAnswer(Rows(3))), Step::raw(writeAnswer(Rows(3)))});
        // A menu that was added to and not rebuilt would keep the fixture's nine items and gain
        // two with each of these searches. The scripted table is given only column names, and the
        // item texts are those names in capitals.
        form.btnSearch->click();
        form.btnSearch->click();
        QCOMPARE(MenuItems(form.miCopy), (QStringList{"NAME|name", "XML|xml"}));
        QCOMPARE(form.DataSet()->RecordCount(), 3);
        QCOMPARE(form.Editor->text(), QStringLiteral("<r n=\"0\"/>"));
    }

    void hundredRecordsAreNoticed_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("notice");
        // Both sides of the limit: 100 rows bring the notice, 99 do not. No rows is a separate
        // case, since the grid then gets no table.
        QTest::newRow("100") << 100 << true;
        QTest::newRow("99") << 99 << false;
        QTest::newRow("none") << 0 << false;
    }

    void hundredRecordsAreNoticed()
    {
        QFETCH(int, rows);
        QFETCH(bool, notice);
        // The handler stays with the server after this function's locals are gone, so it takes the
        // row count by value.
        m_fixture->server->onCommand(kCmd, [rows](const RecordedRequest&) { return Rows(rows); });
        Tfm550p_p2 form(nullptr);
        form.btnSearch->click();
        if (notice) {
            QCOMPARE(m_messages->shown.size(), 1);
            QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Information);
            QCOMPARE(m_messages->shown[0].text,
                     QStringLiteral("Внимание: В выборке представлено только 100 записей. \n\r"
                                    "Стоит указать больше данных для более эффективного поиска."));
        } else {
            QVERIFY(m_messages->shown.isEmpty());
        }
        // An empty answer leaves the grid without a table: nothing to export.
        QCOMPARE(form.DBGridEh1->Table() != nullptr, rows > 0);
        if (rows == 0) {
            form.btnExport->click();
            QCOMPARE(m_messages->lastText(), QStringLiteral("Отсутствуют данные для выгрузки."));
        }
    }

    void nothingIsSentWithBothGroupsClosed()
    {
        Tfm550p_p2 form(nullptr);
        // No handler is set for the command, as none should be needed: with both groups closed
        // there is no kind of search to take parameters from.
        form.gbLegal->SetExpanded(false);
        QVERIFY(!form.gbPerson->Expanded());
        form.btnSearch->click();
        QCOMPARE(m_fixture->server->requestCount(), 0);
        // Opening one group closes the other.
        form.gbPerson->SetExpanded(true);
        form.gbLegal->SetExpanded(true);
        QVERIFY(!form.gbPerson->Expanded());
    }

    void failuresAreShown_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("refusal") << 31 << "Реестр недоступен";
        QTest::newRow("no table") << 0 << "Не найдена таблица: search_registry550p";
    }

    void failuresAreShown()
    {
        QFETCH(int, result);
        QFETCH(QString, text);
        m_fixture->server->onCommand(kCmd, [result, text](const RecordedRequest&) {
            return result ? Answer::refusal(result, text) : Answer::success();
        });
        Tfm550p_p2 form(nullptr);
        form.btnSearch->click();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QCOMPARE(m_messages->shown[0].text, text);
        QVERIFY(!form.DBGridEh1->Table());
    }

    // The grid goes to an Excel 97 workbook with its captions and shown columns.
    void exportWritesTheShownColumns()
    {
        ServeFixture(*m_fixture->server);
        Tfm550p_p2 form(nullptr);
        form.btnSearch->click();
        QTemporaryDir dir;
        // The queued name stands for the user's answer to the save dialog. It has no extension,
        // and the file is looked for as отказы.xls, so the export must add it.
        m_messages->files.enqueue(dir.filePath(QStringLiteral("отказы")));
        form.btnExport->click();
        const QString path = dir.filePath(QStringLiteral("отказы.xls"));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(m_messages->shown.isEmpty());

        QProcess python;
        // With -c the path becomes sys.argv[1]. The script prints a line per row with the cells
        // joined by bars; cell type 3 is a date in xlrd and gets the prefix "D:", so a date
        // written as text would not match below.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, xlrd\n"
                                     "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                     "def shown(c):\n"
                                     "    return 'D:%s' % xlrd.xldate.xldate_as_datetime(c.value, 0).date() "
                                     "if c.ctype == 3 else str(c.value)\n"
                                     "for r in range(s.nrows):\n"
                                     "    print('|'.join(shown(c) for c in s.row(r)))\n"),
                      path});
        // scripts/install-deps installs the reader: a missing one fails rather than hiding the check.
        QVERIFY2(python.waitForFinished(30000) && python.exitCode() == 0,
                 qPrintable(QStringLiteral("reading with xlrd of /usr/bin/python3 failed (python3-xlrd missing?): ")
                            + QString::fromUtf8(python.readAllStandardError())));
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                                       Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], kCaptions.join(QLatin1Char('|')));
        // The refusal's date as a date cell of the day shown.
        QVERIFY2(lines[1].startsWith(QStringLiteral("ООО \"Ромашка\"|D:2023-11-02|")), qPrintable(lines[1]));
        QVERIFY(!lines[1].contains(QStringLiteral("<Запись>")));
    }

    void widthsAreKeptUnderTheGridKey()
    {
        ServeFixture(*m_fixture->server);
        {
            // The inner block destroys the first form before the second is made, so the width can
            // come only from what was stored. Both forms search before the address column is
            // looked up.
            Tfm550p_p2 form(nullptr);
            form.show();
            form.btnSearch->click();
            form.DBGridEh1->SetColumnWidth(form.DBGridEh1->FindColumn(QStringLiteral("address")), 333);
            form.close();
        }
        Tfm550p_p2 form(nullptr);
        form.show();
        form.btnSearch->click();
        QCOMPARE(form.DBGridEh1->ColumnWidth(form.DBGridEh1->FindColumn(QStringLiteral("address"))), 333);
        QCOMPARE(form.DBGridEh1->GridKey(), QStringLiteral("search_registry550p"));
    }

    // The main window reaches the screen by its class name and embeds it in the tab sheet it gives.
    void openerMakesTheScreenInASheet()
    {
        // Openers() gives one shared registry. It is emptied first, so that the screen found can
        // come only from the installer called here, and again at the end for the tests that
        // follow.
        Openers().Clear();
        InstallSearch550pOpener();
        QVERIFY(Openers().HasScreen(QStringLiteral("Tfm550p_p2")));
        // sheet is declared after owner and so destroyed first, which takes it off the owner
        // before the owner deletes its children. The screen is a child of the sheet and is deleted
        // with it.
        QWidget owner, sheet(&owner);
        TChildForm* screen = Openers().Screen(QStringLiteral("Tfm550p_p2"))(&owner, &sheet, {});
        QVERIFY(qobject_cast<Tfm550p_p2*>(screen));
        QCOMPARE(screen->parentWidget(), &sheet);
        QVERIFY(screen->AsChild());
        QCOMPARE(screen->windowTitle(), QStringLiteral("Поиск сведений по 550-п"));
        Openers().Clear();
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::unique_ptr<ServiceFixture> m_fixture;
};

BREVANTO_QTEST(Test550p)

} // namespace tst_550p

#include "tst_550p.moc"
