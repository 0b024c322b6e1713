// The point list against the stand-in: its request and export, the actions on an empty list, the refresh after a
// registration whatever its end, an edit that leaves the list alone, the incassations of the current point
// and the openers.
#include "network/incass/IncassPointList.h"
#include "network/points/MnPointList.h"
#include "network/points/RegisterPoint.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/DesktopService.h"
#include "shell/Openers.h"
#include "tests/network/points/PointTesting.h"
#include "tests/platform/XlsxReader.h"
#include "tests/standin/NetworkHandlers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MnPointList {

using pointtest::Env;

namespace {

// Builds a successful answer holding one table named point. Each row must give its cells in the
// heading order: number, name, type code. No rows still gives a table with its three columns,
// which is how a test gets an empty list.
standin::Answer Points(const QList<QStringList>& rows)
{
    standin::Answer a = standin::Answer::success();
    a.tables.append({QStringLiteral("point"),
                     {{"num_point", "Номер точки"}, {"name", "Наименование"}, {"type_code", "Тип точки"}},
                     rows});
    return a;
}

} // namespace

// Each test makes its own Env and form, and Loaded starts the first list request, so the expected
// counts of getlist_point begin at 1 and grow with each refresh.
class TestMnPointList : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row. The registry behind Openers outlives a single test,
    // so what RegisterPointOpeners adds must be taken out here, or later tests would find it
    // filled.
    void cleanup() { Openers().Clear(); }

    void fetchesOwnPoints()
    {
        Env env;
        standin::installNetworkHandlers(*env.f.server);
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        // Loading must send exactly one request. It asks for points of type 1 and carries no uid
        // at all, which is stricter than an empty one.
        const auto sent = env.Sent(QStringLiteral("getlist_point"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/direct.py"));
        QCOMPARE(sent.first().param(QStringLiteral("type_point")), QStringLiteral("1"));
        QVERIFY(!sent.first().has(QStringLiteral("uid")));
        QCOMPARE(list.DataSet()->RecordCount(), 3);
        QCOMPARE(list.CurrentValue(QStringLiteral("num_point")), QStringLiteral("1001"));
        // Deleting ends in an information box. The expected text is looked up by its key, so
        // rewording the message does not break the check.
        list.btnDelete->click();
        QCOMPARE(env.Boxes(), QStringList{"I:" + env.Lang(QStringLiteral("del_point_not_realized"))});
        // The picture is made only when the variable is set. An ordinary run neither shows the
        // window nor writes to the disk.
        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            list.resize(1100, 420);
            list.show();
            QApplication::processEvents();
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            list.grab().save(QStringLiteral("/tmp/shots/point_list.png"));
        }
    }

    void exportsTheListUnderItsTitle()
    {
        Env env;
        standin::installNetworkHandlers(*env.f.server);
        auto desktop = std::make_shared<ui::RecordingDesktopService>();
        // The recorder takes the place of the real desktop, so the exported workbook is noted by
        // its path and no outside program starts.
        ui::setDesktopService(desktop);
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        list.miExport->trigger();
        // Put back before the first check on purpose: a failing QCOMPARE leaves the function at
        // once and would keep the recorder installed for the next tests. The shared pointer still
        // holds what was recorded.
        ui::setDesktopService(nullptr);
        QCOMPARE(desktop->opened.size(), 1);
        QJsonObject book;
        QString err;
        QVERIFY2(xlsxreader::read(desktop->opened.first(), book, err), qPrintable(err));
        QCOMPARE(book[QStringLiteral("sheets")].toVariant().toStringList(), QStringList{"Список точек"});
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        // Reads the value of a cell by its reference. A missing cell comes out as an empty string,
        // so the comparison fails instead of the lookup.
        auto cell = [&cells](const char* ref) {
            return cells[QLatin1String(ref)].toObject()[QStringLiteral("v")].toVariant().toString();
        };
        QCOMPARE(cell("A1"), QStringLiteral("Номер точки"));
        // Row 1 holds the headings, so the three points take rows 2 to 4, and B4 is the name of
        // the third.
        QCOMPARE(cell("B4"), QStringLiteral("Офис Химки"));
        QVERIFY(env.Boxes().isEmpty());
    }

    void emptyListEditAndIncassationsDoNothing()
    {
        Env env;
        // Only the list command gets an answer here, with no rows, so the form loads normally but
        // has no current point.
        env.f.server->onCommand(QStringLiteral("getlist_point"),
                                [](const standin::RecordedRequest&) { return Points({}); });
        int shown = 0;
        // Counts each dialog that would have opened and closes it as cancelled, so nothing waits
        // for a user.
        SetModalRunner([&](QDialog&) { return ++shown, int(QDialog::Rejected); });
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        QVERIFY(list.WasShow());
        list.btnEdit->click();
        list.miEdit->trigger();
        list.btnIncass->click();
        // With no current point the edit button, its menu action and the incassations stay silent:
        // no dialog, no request and no message.
        QCOMPARE(shown, 0);
        QVERIFY(env.Sent(QStringLiteral("getparams_point")).isEmpty());
        QVERIFY(env.Sent(QStringLiteral("getlist_incass_point_orders")).isEmpty());
        QVERIFY(env.Boxes().isEmpty());
    }

    // Both ends of the dialog are run against the same expectations, since the refresh must not
    // depend on the result.
    void registrationRefreshesWhateverItsEnd_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("cancelled") << int(QDialog::Rejected);
        QTest::newRow("saved") << int(QDialog::Accepted);
    }
    void registrationRefreshesWhateverItsEnd()
    {
        QFETCH(int, result);
        Env env;
        standin::installNetworkHandlers(*env.f.server);
        int shown = 0;
        bool newOfType1 = false;
        // The runner stands in for the dialog's own loop, and its return value is the result the
        // form sees. The cast is unchecked, so it holds only while the actions used below open
        // TfmRegisterPoint. The findings go into variables because QVERIFY contains a plain
        // return, which does not fit a lambda returning int.
        SetModalRunner([&](QDialog& dialog) {
            ++shown;
            auto& d = static_cast<TfmRegisterPoint&>(dialog);
            newOfType1 = d.Mode() == TfmRegisterPoint::TMode::New && d.TypePoint() == 1;
            return result;
        });
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        list.btnRegister->click();
        QCOMPARE(shown, 1);
        QVERIFY(newOfType1);
        // One request comes from loading and one from the button, which makes 2. The menu action
        // below adds the third.
        QCOMPARE(env.Sent(QStringLiteral("getlist_point")).size(), 2);
        list.miRegister->trigger();
        QCOMPARE(env.Sent(QStringLiteral("getlist_point")).size(), 3);
    }

    void registrationThatCannotOpenDoesNotRefresh()
    {
        Env env({QStringLiteral("getlist_additional_params")});
        standin::installNetworkHandlers(*env.f.server);
        // Set after the common handlers, so that the refusal is the answer in force for this
        // command.
        env.f.server->onCommand(QStringLiteral("getlist_additional_params"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(5, QStringLiteral("Нет типов"));
        });
        int shown = 0;
        SetModalRunner([&](QDialog&) { return ++shown, int(QDialog::Rejected); });
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        list.btnRegister->click();
        // The refused lookup stops the dialog before it reaches the runner. The server's text is
        // shown as an error, and the list request from loading stays the only one.
        QCOMPARE(shown, 0);
        QCOMPARE(env.Boxes(), QStringList{"E:Нет типов"});
        QCOMPARE(env.Sent(QStringLiteral("getlist_point")).size(), 1);
    }

    void editLeavesTheListUntilShown()
    {
        Env env;
        standin::installNetworkHandlers(*env.f.server);
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        // Model rows count from 0, so index 1 is the second point, 1002. Choosing a row other than
        // the first proves that the edit follows the current row.
        list.Grid()->View()->setCurrentIndex(list.Grid()->View()->model()->index(1, 0));
        QCOMPARE(list.CurrentValue(QStringLiteral("num_point")), QStringLiteral("1002"));
        SetModalRunner([](QDialog& dialog) {
            auto& d = static_cast<TfmRegisterPoint&>(dialog);
            // OK is pressed only once the accounts are ready, with 5 seconds at most. On a timeout
            // the dialog is cancelled without pressing OK, and the count of setparams_point below
            // shows it.
            if (!QTest::qWaitFor([&] { return d.AccountsReady(); }, 5000))
                return int(QDialog::Rejected);
            d.btnOK->click();
            return d.result();
        });
        list.btnEdit->click();
        const auto loads = env.Sent(QStringLiteral("getparams_point"));
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.first().param(QStringLiteral("num_point")), QStringLiteral("1002"));
        QCOMPARE(env.Sent(QStringLiteral("setparams_point")).size(), 1);
        // The edit was saved, yet the list was not fetched again. Only the show button brings the
        // second request.
        QCOMPARE(env.Sent(QStringLiteral("getlist_point")).size(), 1);
        list.btnShow->click();
        QCOMPARE(env.Sent(QStringLiteral("getlist_point")).size(), 2);
    }

    // The type arrives as text in the point's row. Only a text that reads as a number lets the
    // edit go on; an empty one and a word both stop it.
    void editNeedsANumberType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("number") << "1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "касса" << false;
    }
    void editNeedsANumberType()
    {
        QFETCH(QString, type);
        QFETCH(bool, opens);
        Env env;
        env.f.server->onCommand(QStringLiteral("getlist_point"),
                                [type](const standin::RecordedRequest&) { return Points({{"1001", "Касса", type}}); });
        SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        list.btnEdit->click();
        // The request for the point's parameters is the sign that the edit began, so it is counted
        // instead of the dialogs.
        QCOMPARE(env.Sent(QStringLiteral("getparams_point")).size(), opens ? 1 : 0);
    }

    void incassationsOfTheCurrentPoint()
    {
        Env env;
        standin::installNetworkHandlers(*env.f.server);
        QList<QDialog*> windows;
        SetModalRunner([&](QDialog& dialog) {
            windows << &dialog;
            return int(QDialog::Rejected);
        });
        TfmMnPointList list(nullptr);
        testsupport::Loaded(list);
        // No row was chosen yet, so this uses the first point, 1001. Row index 2 then gives 1003.
        list.btnIncass->click();
        list.Grid()->View()->setCurrentIndex(list.Grid()->View()->model()->index(2, 0));
        list.btnIncass->click();
        const auto sent = env.Sent(QStringLiteral("getlist_incass_point_orders"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].param(QStringLiteral("num_point")), QStringLiteral("1001"));
        QCOMPARE(sent[1].param(QStringLiteral("num_point")), QStringLiteral("1003"));
        QCOMPARE(windows.size(), 2);
        QVERIFY(qobject_cast<TfmIncassPointList*>(windows[0]));
        // The same address twice means that one window serves both points. It has to outlive its
        // first run, as the cast above also needs it alive.
        QCOMPARE(windows[0], windows[1]);
    }

    void openersMakeTheScreenAndTheDialog()
    {
        Env env;
        standin::installNetworkHandlers(*env.f.server);
        RegisterPointOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmMnPointList")));
        QVERIFY(Openers().HasDialog(QStringLiteral("TfmRegisterPoint")));
        QWidget sheet;
        // The opener hands over a new screen that the test owns. It is declared after sheet, so it
        // is destroyed first and a parent widget cannot delete it a second time.
        std::unique_ptr<TChildForm> screen(Openers().Screen(QStringLiteral("TfmMnPointList"))(nullptr, &sheet, {}));
        QVERIFY(qobject_cast<TfmMnPointList*>(screen.get()));
        // Making the screen must not reach the server; the first request belongs to loading.
        QCOMPARE(env.Sent(QStringLiteral("getlist_point")).size(), 0);
        testsupport::Loaded(*screen);
        QCOMPARE(env.Sent(QStringLiteral("getlist_point")).size(), 1);
    }
};

BREVANTO_QTEST(TestMnPointList)

} // namespace tst_MnPointList

#include "tst_MnPointList.moc"
