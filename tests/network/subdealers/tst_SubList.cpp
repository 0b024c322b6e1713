// The subdealer list against the stand-in's demo answers: its request and tree, the actions after a sort on the
// selected row's subdealer (openers, remote client, clipboard), the search buttons, the dealer tariff dialog and
// its refusal; and, in the main window, the menu-bar item and the terminal list opened twice.
#include "core/local/UserKey.h"
#include "core/service/GridFill.h"
#include "core/service/dmApi.h"
#include "network/NetworkOpeners.h"
#include "network/points/ListPayterm.h"
#include "network/subdealers/DealerTariff.h"
#include "network/subdealers/SubList.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/ProcessRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/RecordingProcessRunner.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/platform/XlsxReader.h"
#include "tests/support/FormLoad.h"
#include "tests/support/DemoSession.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SubList {

using testsupport::Boxes;
using testsupport::DemoSession;
using testsupport::RequestsOf;

namespace {

// A session of the dealer 710000000000001 (the root of the tree's answer) with the list's answers;
// `scripted` commands are left to the test's own handlers.
struct Env
{
    // Installs the recording message service before the login, so boxes raised from then on land
    // in `messages`. LogIn's outcome goes to `ok`, because a constructor cannot fail a QTest
    // check; each test therefore verifies `ok` first.
    explicit Env(const QStringList& scripted = {})
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        ok = LogIn();
        for (const char* path : {"operations/sub_getlist_id", "operations/sub_get_tree", "network/getlist_dealer_tariff",
                                 "network/set_dealer_tariff"}) {
            // The command is the part after the slash and the fixture path uses the whole entry:
            // "operations/sub_get_tree" answers `sub_get_tree` from
            // standin/operations/sub_get_tree.xml. A command named in `scripted` gets no fixture
            // here.
            const QString cmd = QString::fromLatin1(path).section(u'/', 1);
            if (!scripted.contains(cmd))
                f.server->onCommandFixture(cmd, QStringLiteral("standin/%1.xml").arg(QLatin1String(path)));
        }
    }
    // The body runs before the members are destroyed, so the global service is unset while `f` is
    // still alive. Without this the recorder would stay installed for the next test.
    ~Env() { ui::setMessageService(nullptr); }

    // Logs in through the fixture, then replaces the session's key with one carrying the dealer's
    // id and the shared client certificate. The key file is written to the session's settings
    // folder and opened from there, so the id and certificate come from a real file. The new key
    // is installed only once it has opened; a failure leaves the fixture's own key in place.
    bool LogIn()
    {
        f.LogIn();
        testkey::KeyFields fields;
        fields.id = "710000000000001";
        // Pairs each certificate file with the key field its bytes go to. The target is a pointer
        // into `fields`, so the loop fills the struct that is written out below.
        for (auto [file, target] : {std::pair{testsupport::SharedCertificates().clientCertFile(), &fields.certificate},
                                    std::pair{testsupport::SharedCertificates().clientKeyFile(), &fields.privateKey}}) {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                return false;
            *target = in.readAll();
        }
        const QString path = f.api->PathSettings + QStringLiteral("user.dat");
        TUserKeyEnvironment env;
        env.DataFolder = f.api->PathSettings;
        IUserKeyPtr key = CreateUserKey(env);
        if (!testkey::WriteKeyFile(path, fields) || !key->Open(path, error))
            return false;
        // The new key replaces the one from the fixture's login, so the login and password have to
        // be set on it again.
        key->SetLogin(testsupport::ServiceFixture::Login);
        key->SetPassword(testsupport::ServiceFixture::Password);
        f.api->UserKey = key;
        return true;
    }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
    bool ok = false;
    // Filled by opening the key alone. If `ok` is false and this is empty, a certificate file
    // could not be read or the key file could not be written.
    QString error;
};

// The grid's row showing the subdealer `id`; -1 when none.
int RowOf(const QTableWidget& grid, const QString& id)
{
    // Row 0 is skipped, so a found row is at least 1 and a test can check for success with `> 0`.
    // The id is read from column 1, and rows without an item there are passed over.
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.item(r, 1) && grid.item(r, 1)->text() == id)
            return r;
    return -1;
}

// Flattens the tree depth first, a parent before its children, with two spaces of indent per
// level. Comparing the result checks order and nesting at once: a grandchild of the root starts
// with four spaces. A null item is not handled, so the tree needs a top-level item.
QStringList TreeTexts(const QTreeWidgetItem* item, int level = 0)
{
    QStringList out{QString(level * 2, u' ') + item->text(0)};
    for (int i = 0; i < item->childCount(); ++i)
        out += TreeTexts(item->child(i), level + 1);
    return out;
}

} // namespace

class TestSubList : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test function, also when a failed check has returned early. The
    // modal runners set below capture locals of the test by reference, so one left installed would
    // refer to variables that no longer exist.
    void cleanup()
    {
        SetModalRunner(nullptr);
        ui::setProcessRunner(nullptr);
    }

    void listAndTree()
    {
        Env e;
        QVERIFY2(e.ok, qPrintable(e.error));
        TfmSubList s(nullptr);
        testsupport::Loaded(s);
        auto sent = RequestsOf(*e.f.server, QStringLiteral("sub_getlist_id"));
        // Loading the form fetches the list exactly once, before any button is pressed.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("code_group")), QStringLiteral("313"));
        QCOMPARE(s.sgList->rowCount(), 7);
        QCOMPARE(s.cbSort->count(), 7);
        QCOMPARE(s.cbSort->itemText(2), QStringLiteral("E-mail"));
        QCOMPARE(TreeTexts(s.treeSub->topLevelItem(0)),
                 (QStringList{"710000000000001", "  710000000000002 ООО Ромашка (1)", "    710000000000004 ИП Васильков",
                              "  710000000000003 ИП Лютиков"}));

        // The scheduled tariff's date shown by the rule; the tariff dialog still reads the answer's own text.
        const int alfa = RowOf(*s.sgList, QStringLiteral("100000000000101"));
        // The column is looked up by field name, so the test does not depend on the order of the
        // grid's columns.
        const int next = GridFill::GridColumnOf(s.sgList, QStringLiteral("tariff_next"));
        QVERIFY(alfa > 0 && next > 0);
        QCOMPARE(s.sgList->item(alfa, next)->text(), QStringLiteral("Оптовый/01.03.2024"));
        // CurrentValue reads the row the grid is on, so the row must be made current first. The
        // same field then gives 2024-03-01 where the cell shows 01.03.2024.
        s.sgList->setCurrentCell(alfa, 1);
        QCOMPARE(s.CurrentValue(QStringLiteral("tariff_next")), QStringLiteral("Оптовый/2024-03-01"));

        // Unchecking the box sends nothing by itself: after it and the click there are two list
        // requests in total, the loading one and this one. The group code changes from 313 to -1,
        // and the tree is fetched again along with the list.
        s.cbOnlyDealers->setChecked(false);
        s.btnShow->click();
        sent = RequestsOf(*e.f.server, QStringLiteral("sub_getlist_id"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].param(QStringLiteral("code_group")), QStringLiteral("-1"));
        QCOMPARE(RequestsOf(*e.f.server, QStringLiteral("sub_get_tree")).size(), 2);
    }

    void treeExportKeepsEachNodeInItsLevelsColumn()
    {
        Env e;
        QVERIFY2(e.ok, qPrintable(e.error));
        auto desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        {
            // The form lives in its own block, so it is destroyed while the recording desktop
            // service is still installed.
            TfmSubList s(nullptr);
            testsupport::Loaded(s);
            s.miExportTree->trigger();
        }
        // Unset before the first check, because a failing check returns at once and cleanup() does
        // not reset this service.
        ui::setDesktopService(nullptr);
        QCOMPARE(desktop->opened.size(), 1);
        QJsonObject book;
        QString err;
        const bool read = xlsxreader::read(desktop->opened.first(), book, err);
        // The exported file is deleted before the result of reading it is checked, so a failed
        // read leaves no file behind.
        QFile::remove(desktop->opened.first());
        QVERIFY2(read, qPrintable(err + QStringLiteral(" (python3-openpyxl: scripts/install-deps installs it)")));
        QCOMPARE(book[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("Дерево субдилеров"));
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        // A cell missing from the book gives an empty string, so a misplaced node shows up as a
        // failed comparison.
        auto cell = [&](const char* name) { return cells[QLatin1String(name)].toObject()[QStringLiteral("v")].toString(); };
        // Rows follow the tree depth first and the column letter gives the level: the root in A,
        // its children in B, the grandchild in C. Row 4 returns to column B for the root's second
        // child.
        QCOMPARE(cell("A1"), QStringLiteral("710000000000001"));
        QCOMPARE(cell("B2"), QStringLiteral("710000000000002 ООО Ромашка (1)"));
        QCOMPARE(cell("C3"), QStringLiteral("710000000000004 ИП Васильков"));
        QCOMPARE(cell("B4"), QStringLiteral("710000000000003 ИП Лютиков"));
        QVERIFY(Boxes(*e.messages).isEmpty());
    }

    void actionsFollowTheSelectedRowAfterSorting()
    {
        Env e;
        QVERIFY2(e.ok, qPrintable(e.error));
        e.f.api->UserKey->SetAccessComands({79053, 79063, 79069});   // the corrective credit and debits' rights
        QList<std::pair<QString, QVariantMap>> opened;
        // Each opener is replaced by a handler that records its name and arguments and shows no
        // window. `name` is captured by value because it changes with each turn of the loop.
        for (const char* name : {"TfmRegSubdealer", "TfmSecChangeLogin", "TfmSecChangePassword", "TfmSubCorr",
                                 "TfmSubCorrOver", "TfmSubTransfer"})
            Openers().RegisterDialog(QLatin1String(name), [&opened, name](QWidget*, const TOpenArgs& args) {
                opened.append({QLatin1String(name), args});
                return false;
            });
        auto runner = std::make_shared<ui::RecordingProcessRunner>();
        ui::setProcessRunner(runner);

        TfmSubList s(nullptr);
        testsupport::Loaded(s);
        // By e-mail: the fifth row of the answer moves up to the fourth.
        QCOMPARE(RowOf(*s.sgList, QStringLiteral("710000000000003")), 5);
        // QComboBox emits `activated` only for a user's choice, not for setCurrentIndex, so the
        // signal is emitted by hand. Index 2 is the E-mail entry.
        s.cbSort->setCurrentIndex(2);
        emit s.cbSort->activated(2);
        const int row = RowOf(*s.sgList, QStringLiteral("710000000000003"));
        QCOMPARE(row, 4);
        // The row is picked after the sort. An action that still used the answer's order would
        // take whatever stood fourth before it, not this subdealer, which stood fifth.
        s.sgList->setCurrentCell(row, 2);
        QCOMPARE(s.SelectedId(), QStringLiteral("710000000000003"));

        // The triggers run in the same order as the expected list below, since `opened` is
        // compared as a sequence. Note that TfmRegSubdealer gets no uid, and that the corrective
        // debit gets `admin` explicitly false.
        for (QAction* a : {s.miReg, s.miChangeLogin, s.miChangePassword, s.miSubCorr, s.miSubCorrOver, s.miSubTransfer})
            a->trigger();
        const QVariantMap id{{"uid", "710000000000003"}};
        const QVariantMap admin{{"uid", "710000000000003"}, {"admin", true}};
        QCOMPARE(opened, (QList<std::pair<QString, QVariantMap>>{
                             {"TfmRegSubdealer", {{"FSubdealer", true}}},
                             {"TfmSecChangeLogin", admin},
                             {"TfmSecChangePassword", admin},
                             {"TfmSubCorr", id},
                             {"TfmSubCorrOver", {{"uid", "710000000000003"}, {"admin", false}}},
                             {"TfmSubTransfer", id}}));

        s.miRemote->trigger();
        QCOMPARE(runner->started.size(), 1);
        const QStringList args = runner->started[0].arguments;
        // Only the last two arguments are compared, so whatever precedes `-s` and the id is left
        // open.
        QCOMPARE(args.mid(args.size() - 2), (QStringList{"-s", "710000000000003"}));

        s.miCopyId->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("710000000000003"));
        s.miCopyEmail->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("lyutik@example.ru"));

        // The tariff dialog shows this subdealer's tariff and scheduled switch.
        TfmSubTariff* shown = nullptr;
        QString label, chosen;
        QDate from;
        // Runs in place of the dialog's modal loop. The texts and date are copied while the dialog
        // is up, and Rejected is returned so that nothing is saved. For a dialog of another type
        // the cast gives null and the check on `shown` fails.
        SetModalRunner([&](QDialog& d) {
            shown = qobject_cast<TfmSubTariff*>(&d);
            if (shown) {
                label = shown->lblTariff->text();
                chosen = shown->cbTariff->currentText();
                from = shown->dtpFrom->date();
            }
            return int(QDialog::Rejected);
        });
        s.miDealerTariff->trigger();
        QVERIFY(shown);
        QCOMPARE(shown->subdealer, QStringLiteral("710000000000003"));
        QCOMPARE(label, QStringLiteral("Базовый"));
        QCOMPARE(chosen, QStringLiteral("Премиум"));
        QCOMPARE(from, QDate(2024, 6, 15));
        // Kept for the next use.
        s.miDealerTariff->trigger();
        // The same pointer after two openings proves that the form reuses its dialog, and the
        // single request that the tariff names are not fetched again for the second one.
        QCOMPARE(s.TariffDialog(), shown);
        QCOMPARE(RequestsOf(*e.f.server, QStringLiteral("getlist_dealer_tariff")).size(), 1);

        s.miRegData->trigger();
        // This is the complete list of boxes for the whole test, so it also proves that none of
        // the earlier actions raised a message.
        QCOMPARE(Boxes(*e.messages), QStringList{"E:not implement."});
    }

    void findNextWaitsForASearchText()
    {
        Env e;
        QVERIFY2(e.ok, qPrintable(e.error));
        TfmSubList s(nullptr);
        testsupport::Loaded(s);
        QVERIFY(!s.btnFindNext->isEnabled());
        QVERIFY(!s.miFindNext->isEnabled());
        // The answer to the input box has to be queued before the click that asks for it.
        e.messages->inputs.enqueue(QString()); // the search text asked for, none given
        s.btnFind->click();
        QVERIFY(!s.btnFindNext->isEnabled());
        e.messages->inputs.enqueue(QStringLiteral("ип "));
        s.miFind->trigger();
        QVERIFY(s.btnFindNext->isEnabled());
        QVERIFY(s.miFindNext->isEnabled());
        QCOMPARE(s.SelectedId(), QStringLiteral("710000000000003"));
        s.btnFindNext->click();
        QCOMPARE(s.SelectedId(), QStringLiteral("710000000000004"));
        // The search text is kept as typed, trailing space included, and is what the next search
        // uses.
        QCOMPARE(s.findStr, QStringLiteral("ип "));
        // Nothing further: the search text is gone with the last match.
        s.btnFindNext->click();
        QVERIFY(!s.btnFindNext->isEnabled());
        QCOMPARE(Boxes(*e.messages).last(), QStringLiteral("I:Ничего не найдено"));
    }

    // The values of each row must follow the order of the columns added here. `checked` also
    // stands for the enabled state of the next-tariff group, and `item` is the expected index in
    // the tariff combo box.
    void tariffDialogOpens_data()
    {
        QTest::addColumn<QString>("tariffNext");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("item");
        // "Оптовый" is at index 1 and again at index 3 of the scripted table, and 3 is expected.
        QTest::newRow("name and date: the last of equal names") << "Оптовый/2024-03-01" << true << QDate(2024, 3, 1) << 3;
        QTest::newRow("nothing scheduled") << "" << false << QDate::currentDate() << -1;
        // Name and date are judged separately: month 13 makes the date fall back to today, while
        // the name still selects index 0. The next row is the reverse case, a good date with no
        // matching name.
        QTest::newRow("no valid date") << "Базовый/2024-13-01" << true << QDate::currentDate() << 0;
        QTest::newRow("unknown name") << "Золотой/2024-03-01" << true << QDate(2024, 3, 1) << -1;
    }
    void tariffDialogOpens()
    {
        QFETCH(QString, tariffNext);
        QFETCH(bool, checked);
        QFETCH(QDate, from);
        QFETCH(int, item);
        // Leaves `getlist_dealer_tariff` without a fixture, so the handler registered below
        // supplies a table with a duplicate name.
        Env e({"getlist_dealer_tariff"});
        QVERIFY2(e.ok, qPrintable(e.error));
        e.f.server->onCommand(QStringLiteral("getlist_dealer_tariff"), [](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            a.tables.append({QStringLiteral("tariffs"),
                             {{"tariff", "Код"}, {"name", "Тариф"}},
                             {{"1", "Базовый"}, {"2", "Оптовый"}, {"3", "Премиум"}, {"7", "Оптовый"}}});
            return a;
        });
        TfmSubTariff d;
        // Shown for another subdealer first: nothing of that one stays.
        d.Prepare(QStringLiteral("100000000000101"), QStringLiteral("Премиум"), QStringLiteral("Премиум/2023-01-01"));
        d.Prepare(QStringLiteral("100000000000102"), QStringLiteral("Базовый"), tariffNext);
        QCOMPARE(d.lblTariff->text(), QStringLiteral("Базовый"));
        QCOMPARE(d.chkNextTariff->isChecked(), checked);
        QCOMPARE(d.grpNextTariff->isEnabled(), checked);
        QCOMPARE(d.dtpFrom->date(), from);
        QCOMPARE(d.cbTariff->currentIndex(), item);
        // Toggling the box alone must switch the group, without another Prepare.
        d.chkNextTariff->setChecked(!checked);
        QCOMPARE(d.grpNextTariff->isEnabled(), !checked);
    }

    void tariffSavedOrRefused()
    {
        Env e;
        QVERIFY2(e.ok, qPrintable(e.error));
        standin::Step refusal;
        refusal.kind = standin::Step::RetryCode;
        refusal.code = 5;
        refusal.text = QStringLiteral("Тариф недоступен");
        // One step is scripted, so only the first save is refused; the second gets the success
        // fixture registered by Env.
        e.f.server->script(QStringLiteral("set_dealer_tariff"), {refusal});
        TfmSubList s(nullptr);
        testsupport::Loaded(s);
        s.sgList->setCurrentCell(RowOf(*s.sgList, QStringLiteral("100000000000101")), 1);
        QList<int> results;
        SetModalRunner([&](QDialog& dialog) {
            auto& d = static_cast<TfmSubTariff&>(dialog);
            // Index 2 is sent as tariff code 3 below: the request carries the tariff's code and
            // not its position.
            d.cbTariff->setCurrentIndex(2);
            d.btnOk->click();
            // QDialog::result() stays at Rejected until the dialog is accepted, so the first entry
            // shows that the refused save did not accept it.
            results << d.result(); // refused: still open
            d.btnOk->click();
            results << d.result();
            return d.result();
        });
        s.miDealerTariff->trigger();
        QCOMPARE(results, (QList<int>{QDialog::Rejected, QDialog::Accepted}));
        const auto sent = RequestsOf(*e.f.server, QStringLiteral("set_dealer_tariff"));
        QCOMPARE(sent.size(), 2);
        QStringList fields;
        // Picks three fields and keeps the order in which they were sent, so the comparison also
        // fixes that order. The date was not touched here: 2024-03-01 comes from the tariff
        // already scheduled for this row.
        for (const auto& [name, value] : sent[1].params)
            if (name == u"from_date" || name == u"tariff" || name == u"subdealer")
                fields << name + u'=' + value;
        QCOMPARE(fields, (QStringList{"from_date=2024-03-01", "tariff=3", "subdealer=100000000000101"}));
        QCOMPARE(Boxes(*e.messages),
                 (QStringList{"E:Тариф недоступен", "I:Переключение тарифа запланировано."}));
        // Saved: the list is fetched again.
        QCOMPARE(RequestsOf(*e.f.server, QStringLiteral("sub_getlist_id")).size(), 2);
    }

    void terminalListOpenedTwiceIsReused()
    {
        DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        RegisterNetworkOpeners();
        // Declared after `demo`, so the window is destroyed first, while the session it signed in
        // to still exists.
        TfmMain window;
        demo.SignIn(window);
        QVERIFY(window.Trigger(QStringLiteral("Субдилеры/Субдилеры...")));
        auto* s = qobject_cast<TfmSubList*>(window.Screen(QStringLiteral("TfmSubList")));
        QVERIFY(s);
        QCOMPARE(s->sgList->rowCount(), 7);

        s->sgList->setCurrentCell(RowOf(*s->sgList, QStringLiteral("710000000000002")), 1);
        window.show();
        // A slow answer: the wait loop of the subdealer's fetch runs the new tab's deferred events.
        standin::Step slow;
        slow.kind = standin::Step::Stall;
        slow.ms = 300;
        // Only the next terminal request is delayed; the second opening further down is answered
        // without the stall.
        demo.f.server->script(QStringLiteral("getlist_payterm"), {slow});
        s->miTerminals->trigger();
        auto* terminals = qobject_cast<TfmListPayterm*>(window.Screen(QStringLiteral("TfmListPayterm")));
        QVERIFY(terminals);
        QCOMPARE(terminals->edtId->text(), QStringLiteral("710000000000002"));
        // The new tab's own first fetch must not run beside the one for the subdealer.
        QTest::qWait(50);
        const auto first = RequestsOf(*demo.f.server, QStringLiteral("getlist_payterm"));
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.last().param(QStringLiteral("uids")), QStringLiteral("710000000000002"));
        QVERIFY(demo.Errors().isEmpty());
        const auto before = first.size();

        // Brings the subdealer list back to the front. `s` is used on as before, with another row
        // selected.
        window.Trigger(QStringLiteral("Субдилеры/Субдилеры..."));
        s->sgList->setCurrentCell(RowOf(*s->sgList, QStringLiteral("710000000000004")), 1);
        s->miTerminals->trigger();
        // The same pointer proves the tab was reused, and its id field and the one added request
        // show that it switched to the new subdealer.
        QCOMPARE(window.Screen(QStringLiteral("TfmListPayterm")), terminals);
        QCOMPARE(terminals->edtId->text(), QStringLiteral("710000000000004"));
        const auto sent = RequestsOf(*demo.f.server, QStringLiteral("getlist_payterm"));
        QCOMPARE(sent.size(), before + 1);
        QCOMPARE(sent.last().param(QStringLiteral("uids")), QStringLiteral("710000000000004"));
        QVERIFY(demo.Errors().isEmpty());
    }
};

BREVANTO_QTEST(TestSubList)

} // namespace tst_SubList

#include "tst_SubList.moc"
