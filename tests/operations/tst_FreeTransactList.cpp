// The free transactions list against the stand-in: the creation batch, the request its filters make, the
// buttons that follow a list and the editor calls, and the export's file name.

#include "core/answers/AnswerParser.h"
#include "core/service/Face.h"
#include "operations/management/FreeTransactList.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/operations/FreeTransactTestKit.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FreeTransactList {

namespace {

struct ListEnv
{
    ListEnv()
    {
        // A failed log-in is only printed as a warning; the constructor goes on and the test body
        // still runs.
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        IResultCMDPtr res;
        QString err;
        // The keyword dictionary is parsed straight from its fixture into the api's two tables,
        // without a request to the server. When parsing gives no result the tables stay as they
        // were.
        ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(),
                 freetest::ReadFixture(QStringLiteral("standin/dictionaries/getlist_keywords.xml")), res, err);
        if (res) {
            res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
            res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
        }
        // These answers have to be in place before a screen is loaded, because loading already
        // sends getlist_program, getlist_cmd, getlist_point and getlist_zenk.
        for (const char* cmd : {"getlist_finoperation", "getlist_program", "getlist_cmd"})
            f.server->onCommandFixture(QLatin1String(cmd),
                                       QStringLiteral("standin/operations/") + QLatin1String(cmd) + QStringLiteral(".xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    }
    // The destructor body runs before the members are destroyed, so the global service is unset
    // while the recorder is still alive.
    ~ListEnv() { ui::setMessageService(nullptr); }

    QList<standin::RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Splits each "name=value" at its first equals sign and keeps the rest whole: "sum=<=10.00" gives
// sum and "<=10.00". A name that comes twice keeps its last value.
QMap<QString, QString> Params(const standin::RecordedRequest& r)
{
    QMap<QString, QString> out;
    for (const QString& own : actiontest::OwnParams(r))
        out.insert(own.section(u'=', 0, 0), own.section(u'=', 1));
    return out;
}

} // namespace

// Each slot builds its own ListEnv and screen, so no filter or recorded request passes from one
// test to the next. Most slots go through Refresh() and look at what the server recorded;
// sumConditions stops earlier, at the parameters FilterParams builds.
class TestFreeTransactList : public QObject
{
    Q_OBJECT
private slots:
    void creationBatchAndDefaults();
    void requestParameters();
    void sumConditions_data();
    void sumConditions();
    void buttonsFollowTheList();
    void detailsOfTheCurrentRow();
    void exportKeepsOneSuffix();
};

void TestFreeTransactList::creationBatchAndDefaults()
{
    ListEnv env;
    TfmFreeTransactList screen(nullptr);
    testsupport::Loaded(screen);
    // Exactly one request of each kind: a second one would mean that loading asks for the same
    // dictionary again.
    for (const char* cmd : {"getlist_program", "getlist_zenk", "getlist_cmd", "getlist_point"})
        QCOMPARE(env.Sent(QLatin1String(cmd)).size(), 1);
    QCOMPARE(Params(env.Sent(QStringLiteral("getlist_zenk")).first()).value(QStringLiteral("stat_code")),
             QStringLiteral("-1"));
    QCOMPARE(Params(env.Sent(QStringLiteral("getlist_cmd")).first()).value(QStringLiteral("fin")), QStringLiteral("1"));
    QVERIFY(env.messages->shown.isEmpty());
    QCOMPARE(screen.clbStatus->count(), 7);
    // The first entry is the "-1=" one, so a size above 1 means that the answer added at least one
    // more.
    QVERIFY(screen.FListZenks.size() > 1);
    QVERIFY(screen.FListZenks.first().startsWith(QStringLiteral("-1=")));
    QVERIFY(screen.FListPrograms->GetCount() > 0);
    QVERIFY(screen.FListPoints->GetCount() > 1);
    QVERIFY(screen.FListCMD->RecordCount() > 0);
    QVERIFY(screen.cbLimit->isChecked());
    QCOMPARE(screen.edtLimit->Wire(), QStringLiteral("100"));
    QVERIFY(!screen.btnClone->isEnabled());
    QVERIFY(!screen.btnDetails->isEnabled());
    QVERIFY(!screen.btnResetFilters->isEnabled());
    QVERIFY(!screen.ShowMarked());
    QCOMPARE(screen.FTypeLocal.cmd_codes, QStringLiteral("78936"));
    // Loading leaves the reset button disabled, and click() on a disabled button does nothing, so
    // the test enables it by hand. The reset brings zenk back to -1, keeps the command code 78936
    // and disables the button again.
    screen.FTypeLocal.zenk = QStringLiteral("100200300");
    screen.btnResetFilters->setEnabled(true);
    screen.btnResetFilters->click();
    QCOMPARE(screen.FTypeLocal.zenk, QStringLiteral("-1"));
    QCOMPARE(screen.FTypeLocal.cmd_codes, QStringLiteral("78936"));
    QVERIFY(!screen.btnResetFilters->isEnabled());
    QVERIFY(screen.WasShow());
}

void TestFreeTransactList::requestParameters()
{
    ListEnv env;
    TfmFreeTransactList screen(nullptr);
    testsupport::Loaded(screen);
    // Three blanks count as no card number: the request is expected to carry -1, not the blanks.
    screen.FTypeLocal.card_number = QStringLiteral("   ");
    // The tick wins over the typed number: subdealers goes out as "all" although edtId holds an
    // id.
    screen.chkId->setChecked(true);
    screen.edtId->setText(QStringLiteral("100000000000042"));
    QVERIFY(screen.ShowMarked());
    QVERIFY(screen.Refresh());
    QMap<QString, QString> p = Params(env.Sent(QStringLiteral("getlist_finoperation")).last());
    QStringList all;
    // With no status ticked, done is expected to name them all, so the codes kept under
    // Qt::UserRole are collected in list order and joined with commas.
    for (int i = 0; i < screen.clbStatus->count(); ++i)
        all << screen.clbStatus->item(i)->data(Qt::UserRole).toString();
    QCOMPARE(p.value(QStringLiteral("done")), all.join(u','));
    QCOMPARE(p.value(QStringLiteral("code")), QStringLiteral("78936"));
    QCOMPARE(p.value(QStringLiteral("subdealers")), QStringLiteral("all"));
    QCOMPARE(p.value(QStringLiteral("card_number")), QStringLiteral("-1"));
    QCOMPARE(p.value(QStringLiteral("sum")), QStringLiteral("-1"));
    QCOMPARE(p.value(QStringLiteral("list_fields")), TfmFreeTransactList::FixedFields());
    QCOMPARE(p.value(QStringLiteral("is_limit")), QStringLiteral("1"));
    QCOMPARE(p.value(QStringLiteral("num_limit")), QStringLiteral("100"));
    QCOMPARE(p.value(QStringLiteral("type")), QStringLiteral("-1"));
    QCOMPARE(env.Sent(QStringLiteral("getlist_finoperation")).last().path, QStringLiteral("/semtra/statistics.py"));

    // One status ticked; no subdealers at all; no limit.
    screen.clbStatus->item(1)->setCheckState(Qt::Checked);
    screen.chkId->setChecked(false);
    screen.edtId->clear();
    screen.cbLimit->setChecked(false);
    QVERIFY(screen.Refresh());
    p = Params(env.Sent(QStringLiteral("getlist_finoperation")).last());
    // Only item 1 is ticked now, so its code goes alone, where the first request carried the whole
    // list.
    QCOMPARE(p.value(QStringLiteral("done")), all.at(1));
    QVERIFY(!p.contains(QStringLiteral("subdealers")));
    QCOMPARE(p.value(QStringLiteral("is_limit")), QStringLiteral("0"));
    QVERIFY(!p.contains(QStringLiteral("num_limit")));
    // With chkId off the typed ids decide: two ids go as typed, comma included, while the empty
    // field just before left the parameter out.
    screen.edtId->setText(QStringLiteral("100000000000042,100000000000043"));
    QVERIFY(screen.Refresh());
    QCOMPARE(Params(env.Sent(QStringLiteral("getlist_finoperation")).last()).value(QStringLiteral("subdealers")),
             QStringLiteral("100000000000042,100000000000043"));
}

void TestFreeTransactList::sumConditions_data()
{
    // type goes into the filter's sum_type and sent is the text expected under "sum". Every row
    // runs with 10.00 and 20.50, but only type 7 uses the second amount.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sent");
    QTest::newRow("equal") << "1" << "=10.00";
    QTest::newRow("below or equal") << "6" << "<=10.00";
    QTest::newRow("between, lower first") << "7" << "between 10.00 and 20.50";
    // A type without a condition gives -1, the same as a request with no sum filter.
    QTest::newRow("outside 1-7") << "8" << "-1";
}

void TestFreeTransactList::sumConditions()
{
    QFETCH(QString, type);
    QFETCH(QString, sent);
    ListEnv env;
    TfmFreeTransactList screen(nullptr);
    testsupport::Loaded(screen);
    screen.FTypeLocal.sum_type = type;
    screen.FTypeLocal.sum = QStringLiteral("10.00");
    screen.FTypeLocal.sum2 = QStringLiteral("20.50");
    // Starts null; FilterParams is expected to fill it, and the test reads the result without
    // sending a request.
    IHybridArrayPtr params;
    QString reason;
    QVERIFY2(screen.FilterParams(params, reason), qPrintable(reason));
    QCOMPARE(params->GetItems(QStringLiteral("sum")).toString(), sent);
}

void TestFreeTransactList::buttonsFollowTheList()
{
    ListEnv env;
    TfmFreeTransactList screen(nullptr);
    testsupport::Loaded(screen);
    QStringList calls;
    // Stands in for the editor and writes each call down as transact|mode|all, with the flag as 0
    // or 1, so no dialog opens.
    screen.EditTransact = [&](const QString& transact, TOperationType mode, bool all, QWidget*) {
        calls << QStringLiteral("%1|%2|%3").arg(transact).arg(int(mode)).arg(all);
        return true;
    };
    // Adding needs no list: it is called before the first Refresh() and has to give an empty
    // transaction with the flag 0.
    screen.btnAddClick();
    QVERIFY(screen.Refresh());
    QVERIFY(screen.btnClone->isEnabled());
    QVERIFY(screen.btnDetails->isEnabled());
    // Rows count from 0, so 1 is the second row, the one with transaction 1000000000000102.
    screen.DataSet()->SetRecNo(1);
    // Ticked before the clone, whose call is expected with the flag 1.
    screen.chkId->setChecked(true);
    screen.btnClone->click();
    QCOMPARE(calls, (QStringList{QStringLiteral("|%1|0").arg(int(otAdd)),
                                 QStringLiteral("1000000000000102|%1|1").arg(int(otClone))}));
    // An empty list leaves the buttons as they were.
    standin::Answer empty;
    empty.tables = {freetest::Table(QStringLiteral("finoperation"), {"transact", "typelocal", "done"}, {})};
    // Scripted after the first Refresh(), which needed the fixture's rows. HasRows() turning false
    // below shows that this answer was used in the fixture's place.
    env.f.server->script(QStringLiteral("getlist_finoperation"), {standin::Step::raw(standin::writeAnswer(empty))});
    QVERIFY(screen.Refresh());
    QVERIFY(!screen.HasRows());
    QVERIFY(screen.btnClone->isEnabled());
    QVERIFY(screen.btnDetails->isEnabled());
}

void TestFreeTransactList::detailsOfTheCurrentRow()
{
    ListEnv env;
    QStringList opened;
    auto record = [&](const QString& transact, int archive, const QString& subdealers, const QString& typeLocal) {
        opened << QStringList{transact, QString::number(archive), subdealers, typeLocal}.join(u'|');
    };
    // The openers are set on the class, not on this screen, and the recorder refers to the local
    // `opened`. They are cleared before the compare, because a failing QCOMPARE leaves the
    // function at once.
    TFace::SetFinOperationOpeners(record, record);
    TfmFreeTransactList screen(nullptr);
    testsupport::Loaded(screen);
    // Pressed before anything is listed, this must record nothing: the final compare allows a
    // single entry, the one from the second row.
    screen.btnDetailsClick();
    QVERIFY(screen.Refresh());
    screen.DataSet()->SetRecNo(1);
    screen.btnDetails->click();
    TFace::SetFinOperationOpeners({}, {});
    QCOMPARE(opened, QStringList{QStringLiteral("1000000000000102|0|-1|Приход")});
}

void TestFreeTransactList::exportKeepsOneSuffix()
{
    ListEnv env;
    TfmFreeTransactList screen(nullptr);
    testsupport::Loaded(screen);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("free.xls"));
    // One file name waits for the save question. The queue still holding it after the first export
    // proves that the question was not asked.
    env.messages->files.enqueue(chosen);
    screen.btnExportClick();
    QVERIFY(!QFileInfo::exists(chosen));   // nothing listed yet: nothing asked, nothing written
    QCOMPARE(env.messages->files.size(), 1);
    QVERIFY(screen.Refresh());
    screen.btnExportClick();
    // A missing file has size 0, so this checks in one go that the file exists and has content.
    QVERIFY(QFileInfo(chosen).size() > 0);
    // The chosen name already ends in .xls; a suffix added again would have made free.xls.xls.
    QVERIFY(!QFileInfo::exists(chosen + QStringLiteral(".xls")));
}

BREVANTO_QTEST(TestFreeTransactList)

} // namespace tst_FreeTransactList

#include "tst_FreeTransactList.moc"
