// The choice-list configuration of a gateway against the stand-in on the older command path: the items and
// their action, the values each action sends, and a refused save that keeps the dialog.
#include "core/dictionaries/LocalData.h"
#include "services/gateways/AdmHowChecklist.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/WhenModal.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmHowChecklist {

using namespace standin;
using namespace gatewaytest;
using testsupport::ServiceFixture;

namespace {

// Two items, codes 1 and 2, with the given action.
void ServeItems(Server& server, const QString& type)
{
    // The type is captured by value because the handler runs later, when the dialog asks for the
    // list, after this function has returned. Both items come with empty values, so a value seen
    // in a saved request was put there by the chosen action or by the test.
    server.onCommand(QStringLiteral("adm_getparams_how_checklist"), [type](const RecordedRequest&) {
        Answer a;
        a.tables.append(Table(QStringLiteral("checklist"), {"code", "text", "value", "type", "field_name"},
                              {{"1", "Базовый", "", type, "Тариф"}, {"2", "Премиум", "", type, "Тариф"}}));
        return a;
    });
}

// A grid cell can have no item at all; it reads as empty text, so comparisons work without a null
// check.
QString Cell(const TfmAdmHowChecklist& d, int row, int column)
{
    const QTableWidgetItem* item = d.sgList->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Each test builds its own service fixture and dialog, serves the load command, calls Prepare, and
// then checks the grid, the recorded save request and the message boxes. Nothing but the message
// recorder is held in the class.
class TestAdmHowChecklist : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again for each data row, so the expected
    // message lists start empty every time.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void loadsOneLinePerItem()
    {
        ServiceFixture f;
        f.LogIn();
        ServeFixtures(*f.server, {"adm_getparams_how_checklist"});
        TfmAdmHowChecklist dialog(QStringLiteral("204"), QStringLiteral("101"), QStringLiteral("101 - Киберплат, точка 12"),
                                  QStringLiteral("Газ"));
        QVERIFY(dialog.Prepare());
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_checklist")).last()),
                 (QStringList{"form=204", "how=101"}));
        // Row 0 of the grid is a heading row, so three items give four rows and the second item is
        // in row 2.
        QCOMPARE(dialog.sgList->rowCount(), 4);
        QCOMPARE(Cell(dialog, 0, 0), f.api->LangMsg.GetMessage(QStringLiteral("message523")));
        QCOMPARE(Cell(dialog, 2, 1), QStringLiteral("Премиум"));
        QCOMPARE(ComboGetValue(dialog.cbAction), QStringLiteral("param"));
        QCOMPARE(dialog.lblFieldName->text(), QStringLiteral("Тариф"));
        QCOMPARE(dialog.lblOperator->text(), QStringLiteral("Газ"));
        // The loaded values stay hidden until an action is chosen, and are saved as they came.
        QVERIFY(dialog.sgList->isColumnHidden(2));
        // Each item becomes code:value, joined with semicolons. The third item has no value and
        // still keeps its colon, so it is sent as "other:" and not left out.
        QCOMPARE(dialog.Values(), QStringLiteral("basic:B1;premium:P2;other:"));
        Screenshot(&dialog, QStringLiteral("how-checklist"));
    }

    void actionsSetTheValues_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("third");
        // "param" and "account" fill each value with the item's own code, giving 1:1;2:2.
        // "operator" clears the values but keeps the column visible for typing, and "ignore"
        // clears them and hides the column.
        QTest::newRow("param") << "param" << "1:1;2:2" << true;
        QTest::newRow("account") << "account" << "1:1;2:2" << true;
        QTest::newRow("operator") << "operator" << "1:;2:" << true;
        QTest::newRow("ignore") << "ignore" << "1:;2:" << false;
    }
    void actionsSetTheValues()
    {
        QFETCH(QString, action);
        QFETCH(QString, values);
        QFETCH(bool, third);
        ServiceFixture f;
        f.LogIn();
        ServeItems(*f.server, QString());
        ServeFixtures(*f.server, {"adm_setparams_how_checklist"});
        TfmAdmHowChecklist dialog(QStringLiteral("204"), QStringLiteral("101"), QStringLiteral("101 - Киберплат"),
                                  QStringLiteral("Газ"));
        QVERIFY(dialog.Prepare());
        QCOMPARE(dialog.sgList->rowCount(), 3);
        // The items were served with an empty type, so the box stands on its first entry, the
        // prompt to choose an action.
        QCOMPARE(dialog.cbAction->currentIndex(), 0);
        ComboSetValue(dialog.cbAction, action);
        // QComboBox emits activated only for a choice made by the user, so the test emits it after
        // setting the value in code. Without it the handler that fills the values and shows the
        // column would not run.
        emit dialog.cbAction->activated(dialog.cbAction->currentIndex());
        QCOMPARE(!dialog.sgList->isColumnHidden(2), third);
        dialog.btnSaveClick();
        const RecordedRequest save = RequestsOf(*f.server, QStringLiteral("adm_setparams_how_checklist")).last();
        QCOMPARE(OwnParams(save), (QStringList{"form=204", "how=101", "operation=" + action, "values=" + values}));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Список выбора сохранен."});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void noActionSendsAnEmptyOperation()
    {
        ServiceFixture f;
        f.LogIn();
        ServeItems(*f.server, QString());
        ServeFixtures(*f.server, {"adm_setparams_how_checklist"});
        TfmAdmHowChecklist dialog(QStringLiteral("204"), QStringLiteral("101"), QString(), QString());
        QVERIFY(dialog.Prepare());
        QCOMPARE(dialog.cbAction->currentText(), QStringLiteral("<<< Выберите действие >>>"));
        // Saving with the prompt still selected is not refused: the request goes out, and its
        // operation is empty rather than the prompt's text.
        dialog.btnSaveClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_setparams_how_checklist")).last().param("operation"), QString());
    }

    // ":" parts a code from its value and ";" one pair from the next: a code or value holding either would
    // change the list the server receives, so the save is refused naming it and nothing is sent.
    void aSeparatorInACodeOrValueIsRefused_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // An empty "sent" column marks a row that must be refused; otherwise it holds the expected
        // beginning of the values parameter.
        QTest::newRow("colon in a value") << 2 << "a:b" << "";
        // Sent unchecked, this value would give 1:x;2:y;2: and the server would read a second pair
        // that nobody entered.
        QTest::newRow("semicolon in a value") << 2 << "x;2:y" << "";
        QTest::newRow("colon in a code") << 0 << "1:1" << "";
        QTest::newRow("plain value") << 2 << "B-1 (тест)" << "1:B-1 (тест);2:";
    }

    void aSeparatorInACodeOrValueIsRefused()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        ServiceFixture f;
        f.LogIn();
        ServeItems(*f.server, QStringLiteral("param"));
        f.server->onCommand(QStringLiteral("adm_setparams_how_checklist"),
                            [](const RecordedRequest&) { return Answer::success(); });
        TfmAdmHowChecklist dialog(QStringLiteral("204"), QStringLiteral("101"), QString(), QString());
        QVERIFY(dialog.Prepare());
        // Row 1 is the first item, below the headings. Column 0 holds its code and column 2 its
        // value, and both are open to a stray separator.
        dialog.sgList->item(1, column)->setText(typed);
        dialog.btnSaveClick();
        const auto saves = RequestsOf(*f.server, QStringLiteral("adm_setparams_how_checklist"));
        if (sent.isEmpty()) {
            QCOMPARE(Boxes(*m_messages),
                     QStringList{"E:Значение \"" + typed
                                 + "\" не может быть сохранено: символы \":\" и \";\" разделяют элементы списка."});
            // Checking the request list as well as the message makes sure the refusal happens
            // before sending, not after a server answer.
            QVERIFY(saves.isEmpty());
            QVERIFY(dialog.result() != QDialog::Accepted);
        } else {
            QCOMPARE(saves.size(), 1);
            // A prefix is compared because the row is about the first item's value; the expected
            // text ends at the second item's colon.
            QVERIFY2(saves[0].param(QStringLiteral("values")).startsWith(sent),
                     qPrintable(saves[0].param(QStringLiteral("values"))));
        }
    }

    void aRefusedSaveKeepsTheDialogOpen()
    {
        ServiceFixture f;
        f.LogIn();
        ServeItems(*f.server, QStringLiteral("param"));
        f.server->onCommand(QStringLiteral("adm_setparams_how_checklist"),
                            [](const RecordedRequest&) { return Answer::refusal(7, QStringLiteral("Поле не найдено")); });
        TfmAdmHowChecklist dialog(QStringLiteral("204"), QStringLiteral("101"), QString(), QString());
        QVERIFY(dialog.Prepare());
        // A value that did not come from the server, so finding it in the cell after the refusal
        // proves that the grid was neither cleared nor reloaded.
        dialog.sgList->item(1, 2)->setText(QStringLiteral("X1"));
        dialog.btnSaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Поле не найдено"});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(Cell(dialog, 1, 2), QStringLiteral("X1"));

        // A refused load shows why and the dialog is not shown.
        f.server->onCommand(QStringLiteral("adm_getparams_how_checklist"),
                            [](const RecordedRequest&) { return Answer::refusal(2, QStringLiteral("Нет доступа")); });
        // The recorder still holds the refused save's message; without clearing it, the comparison
        // below would see two entries.
        m_messages->shown.clear();
        TfmAdmHowChecklist second(QStringLiteral("204"), QStringLiteral("101"), QString(), QString());
        QVERIFY(!second.Prepare());
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет доступа"});
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestAdmHowChecklist)

} // namespace tst_AdmHowChecklist

#include "tst_AdmHowChecklist.moc"
