// The payment forms list against the stand-in: the request its filters make, the colours, deleting several
// rows with a refusal among them, acceptance by right and row, the editor's modes and the hidden dialogs.
#include "core/answers/AnswerParser.h"
#include "core/local/UserKey.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/forms/FormsOpeners.h"
#include "services/forms/MnTransactList.h"
#include "services/forms/TransactParams.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "tests/standin/Demo.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MnTransactList {

using namespace standin;
using namespace usertest;
using testsupport::ServiceFixture;

namespace {

// "Формы транзакций", the command that opens the list.
constexpr int kListNumber = 11821;

struct Env
{
    explicit Env(const QList<int>& rights = {TfmMnTransactList::RightAccept}, const QStringList& own = {})
    {
        f.LogIn();
        // The list's own number besides: the numbers a test passes are those of the actions it is about.
        f.api->UserKey->SetAccessComands(QList<int>(rights) << kListNumber);
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        for (const char* cmd : {"getlist_group", "getlist_transact", "del_transact", "adm_setstatus_transact"})
            if (!own.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd),
                                           QStringLiteral("standin/services/%1.xml").arg(QLatin1String(cmd)));
    }
    ~Env() { ui::setMessageService(nullptr); }

    ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Empty when no list was asked for, so that a refused fetch fails the comparison instead of the program.
QString Param(const Env& env, const QString& name)
{
    const auto sent = RequestsOf(*env.f.server, QStringLiteral("getlist_transact"));
    return sent.isEmpty() ? QString() : sent.last().param(name);
}

QColor Background(TfmMnTransactList& screen, int row)
{
    TGrid& grid = *screen.Grid();
    return grid.Model()->data(grid.Model()->index(row, 1), Qt::BackgroundRole).value<QColor>();
}

} // namespace

class TestMnTransactList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGSxBigInt(); }

    // The filters in the order sent; every group checked and none checked both send "-1"; "Код:" of blanks
    // sends "-1" and " 12 " goes untrimmed; "Все субдилеры" wins over a filled box.
    void filterParams()
    {
        Env env;
        TfmMnTransactList screen(nullptr);
        testsupport::Loaded(screen);
        QCOMPARE(screen.clbGroup->count(), 4);
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "getlist_group").value(0)), QStringList{"visible=1"});
        QVERIFY(screen.Refresh());
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "getlist_transact").last()),
                 (QStringList{"info=", "accept=-1", "active=-1", "validation_status=-1", "type_transact=-1",
                              "form=-1", "group=-1"}));

        for (int i = 0; i < screen.clbGroup->count(); ++i)
            screen.clbGroup->item(i)->setCheckState(Qt::Checked);
        screen.edtForm->setText(QStringLiteral("   "));
        QVERIFY(screen.ShowMarked());
        QVERIFY(screen.Refresh());
        QVERIFY(!screen.ShowMarked());
        QCOMPARE(Param(env, "group"), QStringLiteral("-1"));
        QCOMPARE(Param(env, "form"), QStringLiteral("-1"));

        screen.clbGroup->item(1)->setCheckState(Qt::Unchecked);
        screen.edtForm->setText(QStringLiteral(" 12 "));
        screen.cbStatus->setCurrentIndex(3);
        screen.cbValidation->setCurrentIndex(2);
        screen.edtSubdealer->setText(QStringLiteral("000000000000042"));
        QVERIFY(screen.Refresh());
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "getlist_transact").last()),
                 (QStringList{"admin=1", "uid=000000000000042", "info=", "accept=-1", "active=-1",
                              "validation_status=5", "type_transact=3", "form= 12 ", "group=1,3,4"}));
        screen.chkAllSubdealers->setChecked(true);
        QVERIFY(!screen.ShowMarked());
        QVERIFY(screen.Refresh());
        QCOMPARE(Param(env, "uid"), QStringLiteral("-1"));
    }

    // The subdealer picker's choice fills the box and shows the list at once.
    void subdealerPickerShowsAtOnce()
    {
        Env env({TfmMnTransactList::RightAccept});   // without the users list's number: the picker takes none
        pickers::EntryPoints().GetSubdialer = [](bool many, QString& ids, QString&, QWidget*) {
            ids = many ? QStringLiteral("000000000000007,000000000000008") : QString();
            return true;
        };
        TfmMnTransactList screen(nullptr);
        testsupport::Loaded(screen);
        screen.btnSubdealerClick();
        pickers::EntryPoints() = {};
        QCOMPARE(screen.edtSubdealer->text(), QStringLiteral("000000000000007,000000000000008"));
        QCOMPARE(Param(env, "uid"), QStringLiteral("000000000000007,000000000000008"));
    }

    // Each of the four status texts has its colour, the current row is darker by 51 in each channel, and a
    // text the list does not know keeps the plain tint.
    void rowColours()
    {
        Env env;
        TfmMnTransactList screen(nullptr);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        screen.DataSet()->SetRecNo(5);
        QCOMPARE(Background(screen, 0), QColor(196, 255, 196));
        QCOMPARE(Background(screen, 1), QColor(255, 255, 196));
        QCOMPARE(Background(screen, 2), QColor(255, 151, 151));
        QCOMPARE(Background(screen, 3), QColor(100, 150, 200));
        QCOMPARE(Background(screen, 5), QColor(204, 204, 145));
        QCOMPARE(TfmMnTransactList::StatusColor(QStringLiteral("Неизвестный")), std::nullopt);

        if (qEnvironmentVariableIsSet("BREVANTO_SHOTS")) {
            screen.resize(1300, 560);
            screen.show();
            screen.DataSet()->SetRecNo(1);
            QTest::qWait(100);
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            screen.grab().save(QStringLiteral("/tmp/shots/forms-list.png"));
        }
    }

    // Three marked rows, the second refused: the first and third go, the second stays marked; the note is
    // cleared afterwards. One current row alone goes with the server's text shown.
    void deleteMarkedWithARefusal()
    {
        Env env({TfmMnTransactList::RightAccept}, {"del_transact"});
        env.f.server->onCommand(QStringLiteral("del_transact"), [](const RecordedRequest& r) {
            if (r.param(QStringLiteral("form")) == QStringLiteral("103"))
            return Answer::refusal(5, QStringLiteral("Форма используется"));
        Answer a;
        a.resultText = QStringLiteral("Форма транзакции удалена.");
        return a;
        });
        TfmMnTransactList screen(nullptr);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        TMemTable& table = *screen.DataSet();
        for (int row : {1, 2, 4})
            table.SetMarked(row, true);
        screen.btnDeleteClick();
        QCOMPARE(env.messages->shown.first().kind, ui::MessageKind::Confirmation);
        QVERIFY(env.messages->shown.first().question);
        QCOMPARE(env.messages->shown.first().text.right(1), QStringLiteral("?"));
        QStringList sent;
        for (const RecordedRequest& r : RequestsOf(*env.f.server, "del_transact"))
            sent << r.param(QStringLiteral("form"));
        QCOMPARE(sent, (QStringList{"102", "103", "105"}));
        QCOMPARE(table.RecordCount(), 4);
        QCOMPARE(screen.FindRow(QStringLiteral("form"), QStringLiteral("102")), -1);
        QCOMPARE(screen.FindRow(QStringLiteral("form"), QStringLiteral("105")), -1);
        const int kept = screen.FindRow(QStringLiteral("form"), QStringLiteral("103"));
        QVERIFY(kept >= 0);
        QVERIFY(table.IsMarked(kept));
        QCOMPARE(table.MarkedCount(), 1);
        QCOMPARE(table.RecNo(), 0);
        QCOMPARE(env.messages->shown.last().text, QStringLiteral("Форма используется"));
        QVERIFY(screen.lblLoading->text().isEmpty());

        // "No" stops before anything is sent.
        env.messages->answers.enqueue(ui::Answer::Cancel);
        table.SetMarked(kept, false);
        screen.btnDeleteClick();
        QCOMPARE(RequestsOf(*env.f.server, "del_transact").size(), 3);

        table.SetRecNo(0);
        screen.btnDeleteClick();
        QCOMPARE(RequestsOf(*env.f.server, "del_transact").last().param(QStringLiteral("form")), QStringLiteral("101"));
        QCOMPARE(table.RecordCount(), 3);
        QCOMPARE(env.messages->shown.last().text, QStringLiteral("Форма транзакции удалена."));
    }

    // Acceptance follows the right and the current row's "accept"; accepting sets the row's flag locally.
    void acceptance()
    {
        {
            Env env(QList<int>{});
            TfmMnTransactList screen(nullptr);
            testsupport::Loaded(screen);
            QVERIFY(screen.Refresh());
            for (int row = 0; row < screen.DataSet()->RecordCount(); ++row) {
                screen.DataSet()->SetRecNo(row);
                QVERIFY(!screen.miAccept->isEnabled());
                QVERIFY(!screen.miGridAccept->isEnabled());
            }
        }
        Env env;
        TfmMnTransactList screen(nullptr);
        testsupport::Loaded(screen);
        QVERIFY(!screen.miAccept->isEnabled());
        QVERIFY(screen.Refresh());
        QVERIFY(!screen.miAccept->isEnabled());   // row 101 is accepted
        screen.resize(1000, 400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTableView* view = screen.Grid()->View();
        const QRect cell = view->visualRect(view->model()->index(1, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(screen.miAccept->isEnabled());
        QCOMPARE(screen.CurrentValue(QStringLiteral("form")), QStringLiteral("102"));
        screen.btnAcceptClick();
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "adm_setstatus_transact").value(0)),
                 (QStringList{"form=102", "status=3"}));
        QCOMPARE(screen.CurrentValue(QStringLiteral("accept")), QStringLiteral("1"));
        QVERIFY(!screen.miAccept->isEnabled());
        QVERIFY(!screen.miCurr->isVisible());
    }

    // New, copy and edit reach the editor with their codes and modes; a double click edits.
    void editorModes()
    {
        Env env;
        QList<QPair<QString, TOperationType>> opened;
        const auto saved = TfmMnTransactList::EditorOpener();
        TfmMnTransactList::EditorOpener() = [&](const QString& code, TOperationType mode, QWidget*) {
            opened.append({code, mode});
            return false;
        };
        TfmMnTransactList screen(nullptr);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        screen.DataSet()->SetRecNo(2);
        screen.btnAdd->click();
        screen.btnClone->click();
        screen.miGeneral->trigger();
        screen.resize(1000, 400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTableView* view = screen.Grid()->View();
        const QPoint row4 = view->visualRect(view->model()->index(3, 2)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row4);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row4);
        TfmMnTransactList::EditorOpener() = saved;
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[0], qMakePair(QString(), otAdd));
        QCOMPARE(opened[1], qMakePair(QStringLiteral("103"), otAdd));
        QCOMPARE(opened[2], qMakePair(QStringLiteral("103"), otEdit));
        QCOMPARE(opened[3], qMakePair(QStringLiteral("104"), otEdit));
    }

    // On the demo data set the list shows a page of forms and a double click opens the editor on the form.
    void demoListAndEditor()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        QVERIFY2(installDemo(*f.server, DemoUser(), {}, &reason), qPrintable(reason));
        // The keyword dictionary the login loads.
        QFile keywords(QDir(Server::fixturesFolder()).filePath(QStringLiteral("standin/dictionaries/getlist_keywords.xml")));
        QVERIFY(keywords.open(QIODevice::ReadOnly));
        IResultCMDPtr dictionary;
        QVERIFY(ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(), keywords.readAll(), dictionary, reason));
        QVERIFY(dictionary->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, reason));
        QVERIFY(dictionary->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, reason));
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        QString shownName;
        SetModalRunner([&](QDialog& dialog) {
            if (auto* editor = dynamic_cast<TfmTransactParams*>(&dialog))
                shownName = editor->edtName->text();
            return int(QDialog::Rejected);
        });
        {
            TfmMnTransactList screen(nullptr);
            testsupport::Loaded(screen);
            QVERIFY(screen.Refresh());
            QVERIFY(screen.DataSet()->RecordCount() >= 4);
            screen.resize(1000, 400);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            QTableView* view = screen.Grid()->View();
            const QPoint first = view->visualRect(view->model()->index(0, 2)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first);
        }
        SetModalRunner({});
        ui::setMessageService(nullptr);
        QVERIFY(!shownName.isEmpty());
        QCOMPARE(RequestsOf(*f.server, "getparams_transact").size(), 1);
    }

    // The main window's entry and the hidden items reach registered openers.
    void openersRegistered()
    {
        Openers().Clear();
        RegisterFormsOpeners();
        QVERIFY(Openers().HasScreen(QStringLiteral("TfmMnTransactList")));
        QVERIFY(Openers().HasDialog(QStringLiteral("TfmMnTransactCurr")));
        QVERIFY(Openers().HasDialog(QStringLiteral("TfmControlTransact")));
        Openers().Clear();
    }
};

BREVANTO_QTEST(TestMnTransactList)

} // namespace tst_MnTransactList

#include "tst_MnTransactList.moc"
