// The list of gateway settings on payment forms against the stand-in: its filters, the flag columns, the row
// actions and the local removal after a delete.
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/SetHowOnForm.h"
#include "services/gateways/TransactParamsHowInfo.h"
#include "shell/dialogs/CheckListCombo.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/WhenModal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SetHowOnForm {

using namespace standin;
using namespace gatewaytest;
using testsupport::ServiceFixture;

// The tests share just the message recorder. Each builds its own server, log-in and screen, so
// checked filters and deleted rows do not carry over to the next one.
class TestSetHowOnForm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // Runs one screen through its complete use, so the later counts depend on the earlier steps:
    // two refreshes give two list requests, and the five rows loaded become four after the delete.
    void filtersFlagsAndDelete()
    {
        ServiceFixture f;
        f.LogIn();
        ServeFixtures(*f.server, {"getlist_group", "getlist_how", "adm_getlist_how_operator", "adm_delete_how_operator"});
        QWidget sheet;
        TfmSetHowOnForm screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        // The groups and gateways that fill the filters are read when the screen loads, before the
        // settings themselves are asked for.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_group")).last().param("visible"), QStringLiteral("1"));
        QCOMPARE(screen.cbGroup->List()->count(), 4);
        QCOMPARE(screen.cbHows->List()->item(0)->text(), QStringLiteral("101 Киберплат, точка 12"));
        // No row has been fetched yet, so the three row actions have nothing to work on and must
        // be off.
        QVERIFY(!screen.btnEdit->isEnabled() && !screen.btnClone->isEnabled() && !screen.btnDelete->isEnabled());

        // Nothing checked: every group, no gateway.
        QVERIFY(screen.Refresh());
        RecordedRequest fetch = RequestsOf(*f.server, QStringLiteral("adm_getlist_how_operator")).last();
        QCOMPARE(fetch.path, QStringLiteral("/semtra/admin.py"));
        // The two empty filters are sent differently: no checked group becomes the word "all", no
        // checked gateway an empty value.
        QCOMPARE(OwnParams(fetch), (QStringList{"form=", "group=all", "how=", "name="}));
        QCOMPARE(screen.DataSet()->RecordCount(), 5);
        QVERIFY(screen.btnEdit->isEnabled() && screen.btnClone->isEnabled() && screen.btnDelete->isEnabled());

        screen.edtFormNum->setText(QStringLiteral("105"));
        // What is sent is the code of an item and not its position: items 1 and 3 give group=2,4,
        // joined with a comma in list order, and item 2 of the gateways gives how=103.
        screen.cbGroup->List()->item(1)->setCheckState(Qt::Checked);
        screen.cbGroup->List()->item(3)->setCheckState(Qt::Checked);
        screen.cbHows->List()->item(2)->setCheckState(Qt::Checked);
        QVERIFY(screen.ShowMarked());
        QVERIFY(screen.Refresh());
        fetch = RequestsOf(*f.server, QStringLiteral("adm_getlist_how_operator")).last();
        QCOMPARE(OwnParams(fetch), (QStringList{"form=105", "group=2,4", "how=103", "name="}));

        // The flag columns read yes or no; an empty one stays empty (also once the shown grid restored its layout).
        sheet.resize(1100, 500);
        sheet.show();
        QTableView* view = screen.Grid()->View();
        // The view has one column before the fields, so field 0 is found in view column 1. The
        // display role is read because it holds the text the user sees, which for the flags
        // differs from the stored value.
        auto shown = [&](int row, const char* column) {
            const int field = screen.DataSet()->FindField(QLatin1String(column));
            return view->model()->index(row, field + 1).data(Qt::DisplayRole).toString();
        };
        QCOMPARE(shown(0, "active"), QStringLiteral("Да"));
        QCOMPARE(shown(1, "active"), QStringLiteral("Нет"));
        QCOMPARE(shown(2, "auto_check"), QString());
        QCOMPARE(shown(1, "export_active"), QStringLiteral("Нет"));
        QCOMPARE(shown(0, "form_name"), QStringLiteral("Мобильный оператор «Север»"));
        Screenshot(&sheet, QStringLiteral("how-on-form-list"));

        // Records count from 0, so this is the second row: form 101 with gateway 102.
        screen.DataSet()->SetRecNo(1);
        screen.btnDeleteClick();
        const RecordedRequest del = RequestsOf(*f.server, QStringLiteral("adm_delete_how_operator")).last();
        // The pair is written gateway first here, but form first in the list of remaining rows
        // below. "102/101" is therefore the deleted gateway 102 on form 101, while the "102/101"
        // that remains is gateway 101 on form 102.
        QCOMPARE(del.param("how") + '/' + del.param("form"), QStringLiteral("102/101"));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Шлюз удален с формы."});
        QCOMPARE(screen.DataSet()->RecordCount(), 4);
        QStringList left;
        for (int row = 0; row < 4; ++row)
            left.append(screen.Value(row, QStringLiteral("form")) + '/' + screen.Value(row, QStringLiteral("how")));
        QCOMPARE(left, (QStringList{"101/101", "102/101", "105/103", "105/105"}));
        // These two are the Refresh calls above. A third would mean that the delete had fetched
        // the list again instead of dropping the row from the table.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_how_operator")).size(), 2);
    }

    // After a refused delete the row must stay in the table, since the server still has it. The
    // second half then empties the list through the same handler.
    void refusedDeleteKeepsTheRowAndEmptyListDisablesActions()
    {
        ServiceFixture f;
        f.LogIn();
        ServeFixtures(*f.server, {"getlist_group", "getlist_how"});
        // Captured by reference, so the handler reads it anew at each fetch. Setting it to true
        // further down changes the next answer without registering another handler.
        bool empty = false;
        f.server->onCommand(QStringLiteral("adm_getlist_how_operator"), [&empty](const RecordedRequest&) {
            QList<QStringList> rows{{"101", "Север", "101", "1"}, {"102", "Водоканал", "101", "0"}};
            Answer a;
            a.tables = {Table(QStringLiteral("how_operator"), {"form", "form_name", "how", "active"},
                              empty ? QList<QStringList>{} : rows)};
            return a;
        });
        f.server->onCommand(QStringLiteral("adm_delete_how_operator"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Нет прав на удаление"));
        });
        QWidget sheet;
        TfmSetHowOnForm screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        // No record is chosen first: the delete takes the row that is current after the load. The
        // refusal is the one box shown, so no question comes before the request.
        screen.btnDeleteClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет прав на удаление"});
        QCOMPARE(screen.DataSet()->RecordCount(), 2);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_delete_how_operator")).size(), 1);

        empty = true;
        // An empty list is a successful answer, so Refresh still returns true. Only the row
        // actions show the difference.
        QVERIFY(screen.Refresh());
        QVERIFY(!screen.btnEdit->isEnabled() && !screen.btnClone->isEnabled() && !screen.btnDelete->isEnabled());
    }

    // Both actions open the same editor, and the test tells the modes apart by what is locked:
    // editing locks the gateway combo, while cloning leaves the form button usable.
    void editAndCloneOpenTheEditorForTheRow()
    {
        ServiceFixture f;
        f.LogIn();
        QString err;
        QVERIFY2(LoadKeywords(f, err), qPrintable(err));
        ServeFixtures(*f.server, {"getlist_group", "getlist_how", "adm_getlist_how_operator", "getparams_transact",
                                  "adm_getparams_how_operator", "adm_setparams_how_operator",
                                  "getlist_form_how_fields", "setlist_form_how_fields"});
        QWidget sheet;
        TfmSetHowOnForm screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        // The fourth row, as records count from 0. The fixture's rows run 101/101, 101/102,
        // 102/101, 105/103, 105/105 as form/gateway, so the editor must load form 105 with gateway
        // 103.
        screen.DataSet()->SetRecNo(3);
        QString caption;
        bool edit = false;
        // Has to be set up before the click, because the click does not return until the editor is
        // closed. The callback runs meanwhile, notes what it needs in the locals and closes the
        // dialog itself.
        WhenModal<TfmTransactParamsHowInfo>([&](TfmTransactParamsHowInfo* d) {
            caption = d->edtForm->text();
            edit = !d->cbHow->isEnabled();
            d->btnSave->click();
        });
        screen.btnEditClick();
        QCOMPARE(caption, QStringLiteral("105 - Электроэнергия"));
        QVERIFY(edit);
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Настройка на форму успешно отредактирована"});
        const RecordedRequest load = RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).last();
        QCOMPARE(load.param("form") + '/' + load.param("how"), QStringLiteral("105/103"));
        // The list is not fetched again.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_getlist_how_operator")).size(), 1);

        // Drops the box of the successful edit, so that the check at the end speaks for the
        // cancelled clone alone.
        m_messages->shown.clear();
        WhenModal<TfmTransactParamsHowInfo>([&](TfmTransactParamsHowInfo* d) {
            // The variable still holds true from the edit above. The later check for false
            // therefore also proves that this callback ran.
            edit = !d->btnForm->isEnabled();
            d->btnCancel->click();
        });
        screen.btnCloneClick();
        QVERIFY(!edit);
        QVERIFY(m_messages->shown.isEmpty());
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestSetHowOnForm)

} // namespace tst_SetHowOnForm

#include "tst_SetHowOnForm.moc"
