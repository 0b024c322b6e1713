// Credit parameters with the server's calculation and the payment schedule, and the credit types against the
// stand-in: what each dialog sends, the formats by currency precision, the totals and the template.

#include "accounts/credits/CreditParams.h"
#include "accounts/credits/CreditSchedule.h"
#include "accounts/credits/CreditTypes.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/ServiceHelpers.h"
#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Credits {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::Boxes;
using testsupport::RequestsOf;

namespace {

// Left out by OwnParams, so that the expected lists hold only what each command adds.
const QStringList kChannel{"cmd", "ext_transact", "device_fingerprint", "login", "password", "mac_address"};
const QString kCredit = QStringLiteral("45507810000000000031");
const QString kUid = QStringLiteral("720000000000042");
// Env answers each of these from standin/accounts/ with the command's name plus ".xml", unless the
// test answers it itself. A new entry needs a file of that name.
const QStringList kFixtures{"getlist_borrow_type",  "getparams_borrow_type", "sub_getparams_borrow",
                            "borrow_calculation",   "sub_setparams_borrow",  "write_borrow",
                            "delete_borrow_type",   "setparams_borrow_type", "get_file_example"};

// Keeps the order in which the parameters were sent. The comparisons rely on it, and
// paramsEditNeverSigns picks the credit number by its position.
QStringList OwnParams(const RecordedRequest& r)
{
    QStringList own;
    for (const auto& [name, value] : r.params)
        if (!kChannel.contains(name))
            own << name + u'=' + value;
    return own;
}

// Cells are matched to columns by position, so a row must follow the order of the column list.
AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    return t;
}

Answer With(const QList<AnswerTable>& tables)
{
    Answer a;
    a.tables = tables;
    return a;
}

// A type of the given currency code, as "getparams_borrow_type" gives it.
AnswerTable TypeTerms(const QString& curr)
{
    // The labels expected in paramsFormatByPrecision are made from these terms: 3 to 36 months,
    // 1000 to 50000, 18.5 percent. Changing a value here means changing the texts there.
    return Table(QStringLiteral("params_borrow_type"), {"key", "value"},
                 {{"curr", curr}, {"period_type", "month"}, {"period_min", "3"}, {"period_max", "36"},
                  {"amount_min", "1000.00"}, {"amount_max", "50000.00"}, {"percent", "18.5"}});
}

// The payment schedule as the server sends it. The preview's footer adds up the last three
// columns, and without this table a credit still opens, but has no schedule.
AnswerTable Schedule(const QList<QStringList>& rows)
{
    return Table(QStringLiteral("main"), {"num", "date_pay", "main_debt", "interest_charges", "amount_payment"}, rows);
}

// The calculation's own totals, which do not depend on the rows given to Schedule. A footer built
// from rows therefore cannot match these figures by accident. Loading a credit fails without this
// table.
AnswerTable Totals()
{
    return Table(QStringLiteral("total"), {"key", "value"}, {{"interest_charges", "120.50"}, {"amount_payment", "1620.75"}});
}

// Writes a picture only when BREVANTO_SHOTS names a folder. Here the name must carry its suffix,
// as none is added.
void Shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BREVANTO_SHOTS");
    if (dir.isEmpty())
        return;
    w.adjustSize();
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name));
}

struct Env
{
    // `own`: commands the test answers itself.
    explicit Env(const QStringList& own = {})
    {
        InitGSxBigInt();
        QString reason;
        // A failed login does not stop the test here; the warning puts the reason into the log.
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // Precisions 2, 3, 0 and 8.
        f.server->onCommand(QStringLiteral("getlist_curr"), [](const RecordedRequest&) {
            return With({Table(QStringLiteral("curr"), {"code", "small_name", "full_name", "precision"},
                               {{"810", "RUB", "Российский рубль", "2"},
                                {"048", "BHD", "Бахрейнский динар", "3"},
                                {"392", "JPY", "Иена", "0"},
                                {"999", "BTC", "Биткоин", "8"}})});
        });
        // One client, kUid, is enough: the dialog finds the name "ООО Ромашка" by this ID.
        f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
            return With({Table(QStringLiteral("t"), {"id", "name"}, {{kUid, "ООО Ромашка"}})});
        });
        f.server->onCommandFixture(QStringLiteral("getlist_keywords"),
                                   QStringLiteral("standin/dictionaries/getlist_keywords.xml"));
        // Loads the keywords, which fill the status items of the dialog. The answer has to be
        // registered before this call.
        IResultCMDPtr keywords;
        TLocalData::GetListKeywords(keywords);
        // Commands named in `own` are left without a fixture, and the test registers its handler
        // after Env is built.
        for (const QString& cmd : kFixtures)
            if (!own.contains(cmd))
                f.server->onCommandFixture(cmd, QStringLiteral("standin/accounts/") + cmd + QStringLiteral(".xml"));
    }
    // The runner and the message service outlive the test unless they are reset. A runner left
    // behind would use the destroyed local variables it captured.
    ~Env()
    {
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }
    QList<RecordedRequest> Sent(const QString& cmd) const { return RequestsOf(*f.server, cmd); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace

// The tests cover the credit's parameters, its payment schedule, and the editor and list of credit
// types. Each builds its own Env, calls Prepare or Fetch, which loads the lists and the record,
// then works the widgets and compares the requests and boxes recorded. Some also read the dialogs'
// own fields, such as FAmountFormat, to check a state that the widgets show only indirectly.
class TestCredits : public QObject
{
    Q_OBJECT
private slots:
    void paramsFormatByPrecision();
    void paramsTypesByMode_data();
    void paramsTypesByMode();
    void paramsEditLoadsAndKeepsName();
    void paramsNewSignedSendsWrite();
    void paramsEditNeverSigns();
    void paramsCalcWithoutType();
    void paramsChangesDisableSchedule();
    void paramsOpeningFails();

    void scheduleTotals_data();
    void scheduleTotals();
    void scheduleExportSuffix();

    void typeFormats();
    void typeFixedTerms();
    void typeUnchangedSendsServerTemplate();
    void typeAmountsForServer();
    void typeTemplateFileBytes();
    void typeChecksInOrder_data();
    void typeChecksInOrder();
    void typeSampleFile();
    void typeListDeleteAsksNothing();
};

// ---- Credit parameters ----------------------------------------------------------------------------------

void TestCredits::paramsFormatByPrecision()
{
    // The test answers both commands itself, to get three types whose currencies differ in
    // precision: 3 digits, 0 digits, and a code that the currency list does not know.
    Env env({"getparams_borrow_type", "getlist_borrow_type"});
    env.f.server->onCommand(QStringLiteral("getlist_borrow_type"), [](const RecordedRequest&) {
        return With({Table(QStringLiteral("t"), {"num", "name"}, {{"1", "Динары"}, {"2", "Иены"}, {"3", "Без валюты"}})});
    });
    env.f.server->onCommand(QStringLiteral("getparams_borrow_type"), [](const RecordedRequest& r) {
        // Type 1 gets "048" (precision 3) and type 2 gets "392" (precision 0). Any other type gets
        // "777", which is missing from the list in Env.
        const QString type = r.param(QStringLiteral("type"));
        return With({TypeTerms(type == u"1" ? QStringLiteral("048") : type == u"2" ? QStringLiteral("392")
                                                                                   : QStringLiteral("777"))});
    });
    TfmPayCreditParams dialog(QString(), otAdd, true);
    QVERIFY(dialog.Prepare());
    // With no type chosen yet the format has two decimals.
    QCOMPARE(dialog.FAmountFormat, QStringLiteral("0.00;(0.00)"));
    ComboSetValue(dialog.cbType, QStringLiteral("1"));
    // The precision gives the number of zeros after the point, in both halves of the format: 3
    // digits give "0.000;(0.000)".
    QCOMPARE(dialog.FAmountFormat, QStringLiteral("0.000;(0.000)"));
    QCOMPARE(dialog.FCurr, QStringLiteral("BHD"));
    ComboSetValue(dialog.cbType, QStringLiteral("2"));
    // Precision 0 leaves no zeros, but the point stays.
    QCOMPARE(dialog.FAmountFormat, QStringLiteral("0.;(0.)"));
    // An unknown currency: the default format, the name found last.
    ComboSetValue(dialog.cbType, QStringLiteral("3"));
    QCOMPARE(dialog.FAmountFormat, QStringLiteral("0.00;(0.00)"));
    QCOMPARE(dialog.FCurr, QStringLiteral("JPY"));
    // The label joins the currency name kept from type 2 with the limits of type 3, which are
    // written in the default format with two decimals.
    QCOMPARE(dialog.lblTypeCur->text(), QStringLiteral("JPY (от 1\u00A0000,00 до 50\u00A0000,00)"));
    QCOMPARE(dialog.lblPeriodType->text(), QStringLiteral("месяцев (от 3 до 36)"));
    QCOMPARE(dialog.lblBorrowType->text(),
             QStringLiteral("Процент: 18,5% годовых\nПериод (месяцев): 3 - 36\nОт 1\u00A0000,00 до 50\u00A0000,00 Руб."));
    QVERIFY(env.messages->shown.isEmpty());
}

// The list of types is requested with active=1 for a new credit and with active=-1 for an existing
// one.
void TestCredits::paramsTypesByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("active");
    QTest::newRow("new") << int(otAdd) << "1";
    QTest::newRow("edit") << int(otEdit) << "-1";
}

void TestCredits::paramsTypesByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, active);
    Env env;
    // A new credit has no number yet, so the key is empty in that mode.
    TfmPayCreditParams dialog(mode == otEdit ? kCredit : QString(), TOperationType(mode), true);
    QVERIFY(dialog.Prepare());
    const auto sent = env.Sent(QStringLiteral("getlist_borrow_type"));
    // One request only: the types are loaded once, with the value for the mode, and not fetched in
    // full and then narrowed.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(OwnParams(sent.first()), QStringList{QStringLiteral("active=") + active});
    QCOMPARE(dialog.cbType->count(), 3);
    // Status items come from the keywords, with no "all" entry.
    QCOMPARE(dialog.cbStatus->itemText(0), QStringLiteral("Заявка"));
    // Signing, status, contract number, client, type and period can be set only while the credit
    // is new. On an existing one they are shown but locked.
    const bool add = mode == otAdd;
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.cbSign, dialog.cbStatus, dialog.edtOrderNum,
                                                      dialog.edtIDClient, dialog.cbType, dialog.edtPeriod})
        QCOMPARE(w->isEnabled(), add);
    // The credit's number and the comment are locked in both modes, while the sum, the date and
    // the calculation below stay open in both.
    QVERIFY(!dialog.edtzenkNum->isEnabled());
    QVERIFY(!dialog.mmComment->isEnabled());
    QVERIFY(dialog.edtSum->isEnabled() && dialog.dtpBegin->isEnabled() && dialog.btnCalcCredit->isEnabled());
}

// Opening an existing credit fills every field from one answer, including the results of the
// calculation, so nothing has to be calculated again before the schedule can be viewed.
void TestCredits::paramsEditLoadsAndKeepsName()
{
    Env env;
    TfmPayCreditParams dialog(kCredit, otEdit, true);
    QVERIFY(dialog.Prepare());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_getparams_borrow")).first()),
             QStringList{QStringLiteral("zenk=") + kCredit});
    QCOMPARE(dialog.edtzenkNum->text(), kCredit);
    QCOMPARE(dialog.edtSum->text(), QStringLiteral("100\u00A0000,00"));
    QCOMPARE(dialog.edtPeriod->text(), QStringLiteral("3"));
    QCOMPARE(ComboGetValue(dialog.cbType), QStringLiteral("1"));
    // The 15-digit ID is a whole number: the subdealer list's name stays.
    QCOMPARE(dialog.edtIDClient->text(), kUid);
    QCOMPARE(dialog.lblClientNameVal->text(), QStringLiteral("ООО Ромашка"));
    QCOMPARE(dialog.edtOrderNum->text(), QStringLiteral("К-2024/015"));
    QCOMPARE(ComboGetValue(dialog.cbStatus), QStringLiteral("1"));
    QCOMPARE(dialog.dtpBegin->date(), QDate(2024, 1, 15));
    QCOMPARE(ComboGetValue(dialog.cbSign), QStringLiteral("1"));
    QCOMPARE(dialog.mmComment->toPlainText(), QStringLiteral("Прошу рассмотреть заявку"));
    // The figures fit together: 100 000,00 borrowed and 3 117,64 of interest give 103 117,64 to
    // pay.
    QCOMPARE(dialog.lblInterestCharges->text(), QStringLiteral("3\u00A0117,64 RUB"));
    QCOMPARE(dialog.lblAmountPayment->text(), QStringLiteral("103\u00A0117,64 RUB"));
    // The schedule came with the credit, so its button works at once. The calculation button is
    // not highlighted, because no value has changed since the figures were made.
    QVERIFY(dialog.btnPaymentSchedule->isEnabled());
    QVERIFY(!IsHotTrackBtn(dialog.btnCalcCredit));
    QVERIFY(env.messages->shown.isEmpty());
}

// Goes from an empty form to a saved and signed credit. Saving sends the parameters, and with the
// signing combo at 1 a second command signs the credit just created.
void TestCredits::paramsNewSignedSendsWrite()
{
    Env env;
    TfmPayCreditParams dialog(QString(), otAdd, true);
    QVERIFY(dialog.Prepare());
    // An empty credit is refused, not saved as a success.
    dialog.btnSaveParams->click();
    QVERIFY(env.Sent(QStringLiteral("sub_setparams_borrow")).isEmpty());
    // The client ID is the first thing found missing, and the refusal comes before any request.
    QCOMPARE(Boxes(*env.messages), QStringList{"E:Заполните поле \"ID клиента\"."});
    // Drops the refusal, so the last check sees only the boxes of the successful save.
    env.messages->shown.clear();
    // The borrower's ID is an identifier of digits: whatever else is typed does not get in.
    QTest::keyClicks(dialog.edtIDClient, QStringLiteral("7a2 0,5-"));
    QCOMPARE(dialog.edtIDClient->text(), QStringLiteral("7205"));
    dialog.edtIDClient->setText(kUid);
    // Setting the text is enough to look the name up; no button is needed.
    QCOMPARE(dialog.lblClientNameVal->text(), QStringLiteral("ООО Ромашка"));
    ComboSetValue(dialog.cbType, QStringLiteral("1"));
    ComboSetValue(dialog.cbStatus, QStringLiteral("0"));
    ComboSetValue(dialog.cbSign, QStringLiteral("1"));
    dialog.edtOrderNum->setText(QStringLiteral("К-1"));
    dialog.edtPeriod->setText(QStringLiteral("12"));
    // Typed with a comma, the amount goes to the server with a point, as 1500.25.
    dialog.edtSum->setText(QStringLiteral("1500,25"));
    dialog.dtpBegin->setDate(QDate(2024, 3, 1));
    dialog.btnSaveParams->click();
    const auto saved = env.Sent(QStringLiteral("sub_setparams_borrow"));
    QCOMPARE(saved.size(), 1);
    // "zenk" is sent empty because the server assigns the number of a new credit.
    QCOMPARE(OwnParams(saved.first()),
             (QStringList{"amount=1500.25", "contract_number=К-1", "date_start=2024-03-01", "zenk=", "period=12",
                          "status=0", "type=1", "uid=" + kUid}));
    const auto signs = env.Sent(QStringLiteral("write_borrow"));
    QCOMPARE(signs.size(), 1);
    // This number is not entered anywhere in the test, so it can only come from the answer to the
    // save. Signing therefore has to follow the save and use its result.
    QCOMPARE(OwnParams(signs.first()), QStringList{"zenk=45507810000000000077"});
    // Saving and signing together give a single message.
    QCOMPARE(Boxes(*env.messages), QStringList{"I:Кредит сохранен"});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The loaded credit has the signing combo at 1, the value that makes a new credit send
// "write_borrow". Saving changes to an existing credit must not sign it again.
void TestCredits::paramsEditNeverSigns()
{
    Env env;
    TfmPayCreditParams dialog(kCredit, otEdit, true);
    QVERIFY(dialog.Prepare());
    QCOMPARE(ComboGetValue(dialog.cbSign), QStringLiteral("1"));
    dialog.btnSaveParams->click();
    QCOMPARE(env.Sent(QStringLiteral("sub_setparams_borrow")).size(), 1);
    // The fourth parameter is the credit number. It is filled here, so the server changes this
    // credit and does not create one.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_setparams_borrow")).first()).at(3),
             QStringLiteral("zenk=") + kCredit);
    QVERIFY(env.Sent(QStringLiteral("write_borrow")).isEmpty());

    // Outside administration the save command is not ours to send.
    TfmPayCreditParams plain(QString(), otAdd, false);
    // The third constructor argument is false here. Saving then sends neither command, and the
    // count of one below is still the save of the first dialog.
    QVERIFY(plain.Prepare());
    plain.btnSaveParams->click();
    QVERIFY(env.Sent(QStringLiteral("setparams_borrow")).isEmpty());
    QCOMPARE(env.Sent(QStringLiteral("sub_setparams_borrow")).size(), 1);
}

// The sum is filled in so that the type is the only thing missing. The dialog finds this itself
// and sends no calculation.
void TestCredits::paramsCalcWithoutType()
{
    Env env;
    TfmPayCreditParams dialog(QString(), otAdd, true);
    QVERIFY(dialog.Prepare());
    dialog.edtSum->setText(QStringLiteral("1000"));
    dialog.btnCalcCredit->click();
    QCOMPARE(Boxes(*env.messages), QStringList{"E:Некорректный формат параметра \"Тип кредита\""});
    QVERIFY(env.Sent(QStringLiteral("borrow_calculation")).isEmpty());
}

// A schedule holds only for the values it was calculated from. A change to the sum, the period or
// the date must clear the figures, disable the schedule and highlight the calculation button
// again.
void TestCredits::paramsChangesDisableSchedule()
{
    Env env;
    TfmPayCreditParams dialog(QString(), otAdd, true);
    QVERIFY(dialog.Prepare());
    ComboSetValue(dialog.cbType, QStringLiteral("1"));
    // Choosing a type already asks for a calculation.
    QVERIFY(IsHotTrackBtn(dialog.btnCalcCredit));
    using Change = std::function<void()>;
    // Three separate changes, so that each field is shown to have this effect on its own.
    const QList<Change> changes{[&] { dialog.edtSum->setText(QStringLiteral("2000")); },
                                [&] { dialog.edtPeriod->setText(QStringLiteral("7")); },
                                [&] { dialog.dtpBegin->setDate(dialog.dtpBegin->date().addDays(1)); }};
    for (const Change& change : changes) {
        // Each round calculates first, so there are figures and an enabled schedule for the change
        // to take away.
        dialog.btnCalcCredit->click();
        QVERIFY(dialog.btnPaymentSchedule->isEnabled());
        QVERIFY(!IsHotTrackBtn(dialog.btnCalcCredit));
        QCOMPARE(dialog.lblInterestCharges->text(), QStringLiteral("3\u00A0117,64 RUB"));
        change();
        QVERIFY(!dialog.btnPaymentSchedule->isEnabled());
        QVERIFY(IsHotTrackBtn(dialog.btnCalcCredit));
        QVERIFY(dialog.lblInterestCharges->text().isEmpty());
        QVERIFY(dialog.lblAmountPayment->text().isEmpty());
    }
    const auto calc = env.Sent(QStringLiteral("borrow_calculation"));
    QCOMPARE(calc.size(), 3);
    // The third calculation ran after the first two changes and before the third, so it carries
    // the new sum 2000 and the period 7. The date is not among the parameters.
    QCOMPARE(OwnParams(calc.last()), (QStringList{"amount=2000", "type=1", "period=7"}));

    // The schedule opens with its caption; the picture shows the dialog over it.
    dialog.btnCalcCredit->click();
    QString caption;
    // -1 stays if no preview opens, which an empty schedule would not produce.
    int rows = -1;
    QPixmap schedule;
    // The cast is checked here, so a dialog of another type leaves the caption empty and the row
    // count at -1, and the comparisons below fail.
    SetModalRunner([&](QDialog& d) {
        auto* preview = qobject_cast<TFmPreviewTable*>(&d);
        if (preview) {
            caption = preview->windowTitle();
            rows = preview->FTable->RecordCount();
            // The preview is at hand only while the runner runs, so its picture is taken now and
            // kept for the combined one below.
            schedule = preview->grab();
        }
        return int(QDialog::Rejected);
    });
    dialog.btnPaymentSchedule->click();
    QCOMPARE(caption, QStringLiteral("График платежей"));
    QCOMPARE(rows, 3);
    // These three lines only complete the picture; no check depends on them.
    dialog.setWindowTitle(QStringLiteral("Параметры кредита"));
    dialog.edtIDClient->setText(kUid);
    ComboSetValue(dialog.cbStatus, QStringLiteral("0"));
    const QString dir = qEnvironmentVariable("BREVANTO_SHOTS");
    if (!dir.isEmpty()) {
        // The dialog with the schedule it opened beside it.
        dialog.adjustSize();
        const QPixmap params = dialog.grab();
        // Both pictures side by side with a gap of 12 pixels, as high as the taller one. The grey
        // filling shows in the gap and below the shorter one.
        QPixmap both(params.width() + 12 + schedule.width(), qMax(params.height(), schedule.height()));
        both.fill(Qt::darkGray);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, params);
        painter.drawPixmap(params.width() + 12, 0, schedule);
        // Painting must have ended before the pixmap is saved.
        painter.end();
        QDir().mkpath(dir);
        both.save(QDir(dir).filePath(QStringLiteral("credit-params.png")));
    }
}

void TestCredits::paramsOpeningFails()
{
    Env env({"sub_getparams_borrow"});
    // The server's refusal text reaches the user unchanged, and the dialog must not open on a
    // credit that was not loaded.
    env.f.server->onCommand(QStringLiteral("sub_getparams_borrow"),
                            [](const RecordedRequest&) { return Answer::refusal(12, QStringLiteral("Нет кредита")); });
    bool shown = false;
    SetModalRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    QVERIFY(!ViewCredit(kCredit, QStringLiteral("Кредит"), nullptr, otEdit, true));
    QVERIFY(!shown);
    QCOMPARE(Boxes(*env.messages), QStringList{"E:Нет кредита"});

    // Without a "total" table the loading ends; without "main" only the schedule is missing.
    for (const bool withTotal : {false, true}) {
        env.messages->shown.clear();
        // withTotal is captured by value, so the handler keeps the value of its own round.
        env.f.server->onCommand(QStringLiteral("sub_getparams_borrow"), [withTotal](const RecordedRequest&) {
            QList<AnswerTable> tables{Table(QStringLiteral("borrow"), {"key", "value"}, {{"amount", "10.00"}})};
            if (withTotal)
                tables << Totals();
            return With(tables);
        });
        TfmPayCreditParams dialog(kCredit, otEdit, true);
        // Prepare fails without the totals and succeeds with them, although the schedule is
        // missing in both rounds.
        QCOMPARE(dialog.Prepare(), withTotal);
        // One error in each round: for the totals in the first, for the schedule in the second.
        QCOMPARE(env.messages->shown.size(), 1);
        QCOMPARE(env.messages->shown.first().kind, ui::MessageKind::Error);
        QVERIFY(!dialog.btnPaymentSchedule->isEnabled());
    }
}

// ---- Schedule -------------------------------------------------------------------------------------------

void TestCredits::scheduleTotals_data()
{
    // Each row gives the default locale, the schedule as the server sends it, and the footer
    // expected for the five columns. The footer must come out the same in every locale, with a
    // comma and grouped thousands.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("footer");
    QTest::newRow("empty") << "C" << QList<QStringList>{} << QStringList{"ИТОГО:", "", "0,00", "0,00", "0,00"};
    // Text that is no number and an empty cell both count as zero, and the valid amount in the
    // first column is still summed.
    QTest::newRow("point in C") << "C" << QList<QStringList>{{"1", "2024-02-01", "1500.25", "abc", ""}}
                                << QStringList{"ИТОГО:", "", "1 500,25", "0,00", "0,00"};
    // In German the point separates thousands, so reading by the locale would misread "1500.25".
    // The rows mix both signs: 10.5 + "5,25" = 15.75, while the other columns give 2 * 1500.25 =
    // 3000.50 and 1510.75 + 1505.50 = 3016.25.
    QTest::newRow("point in de") << "de_DE"
                                 << QList<QStringList>{{"1", "2024-02-01", "1500.25", "10.5", "1510.75"},
                                                       {"2", "2024-03-01", "1500.25", "5,25", "1505.50"}}
                                 << QStringList{"ИТОГО:", "", "3 000,50", "15,75", "3 016,25"};
}

void TestCredits::scheduleTotals()
{
    QFETCH(QString, locale);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, footer);
    Env env({"borrow_calculation"});
    // Set only after Env is built, and in force while the schedule is loaded and added up.
    QLocale::setDefault(QLocale(locale));
    env.f.server->onCommand(QStringLiteral("borrow_calculation"),
                            [rows](const RecordedRequest&) { return With({Totals(), Schedule(rows)}); });
    TfmPayCreditParams dialog(QString(), otAdd, true);
    QVERIFY(dialog.Prepare());
    ComboSetValue(dialog.cbType, QStringLiteral("1"));
    dialog.btnCalcCredit->click();
    // An empty schedule is still a table, so the pointer is set; the button depends on the table
    // having rows.
    QVERIFY(dialog.FPaymentSchedule);
    QCOMPARE(dialog.btnPaymentSchedule->isEnabled(), !rows.isEmpty());
    // The preview is built directly, because in the empty case the button that opens it is
    // disabled.
    TFmPreviewTable preview;
    QVERIFY(preview.Prepare(QStringLiteral("График платежей"), dialog.FPaymentSchedule));
    // One text for each grid column, with no-break spaces turned into plain ones so that the
    // expected values can be typed normally.
    QStringList shown;
    for (int f = 0; f < preview.DBGrid->FieldCount(); ++f)
        shown << QString(preview.DBGrid->FooterText(f)).replace(QChar(0xA0), u' ');
    // Reset ahead of the comparisons, because a failed QCOMPARE leaves the function at once.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(shown, footer);
    // The preview starts on the first row, counted from 0; -1 means that there is no row.
    QCOMPARE(preview.FTable->RecNo(), rows.isEmpty() ? -1 : 0);
}

// The suffix is compared without regard to case: "plan" becomes "plan.xls", while "plan2.XLS" is
// kept and does not turn into "plan2.XLS.xls".
void TestCredits::scheduleExportSuffix()
{
    Env env({"borrow_calculation"});
    env.f.server->onCommand(QStringLiteral("borrow_calculation"), [](const RecordedRequest&) {
        return With({Totals(), Schedule({{"1", "2024-02-01", "1500.25", "10.50", "1510.75"}})});
    });
    TfmPayCreditParams dialog(QString(), otAdd, true);
    QVERIFY(dialog.Prepare());
    ComboSetValue(dialog.cbType, QStringLiteral("1"));
    dialog.btnCalcCredit->click();
    TFmPreviewTable preview;
    QVERIFY(preview.Prepare(QStringLiteral("График платежей"), dialog.FPaymentSchedule));
    QTemporaryDir dir;
    // Each press of the export button takes the next name from the queue, so the order here is the
    // order of the two clicks.
    env.messages->files << dir.filePath(QStringLiteral("plan")) << dir.filePath(QStringLiteral("plan2.XLS"));
    preview.btnExport->click();
    preview.btnExport->click();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("plan.xls"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("plan2.XLS"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("plan2.XLS.xls"))));
    QVERIFY(env.messages->shown.isEmpty());
}

// ---- Credit types -----------------------------------------------------------------------------------------

void TestCredits::typeFormats()
{
    // With 8 decimals the format has no grouping of thousands, while with 6 it still has.
    QCOMPARE(CreditTypeAmountFormat(8), QStringLiteral("0.00000000;(0.00000000)"));
    QCOMPARE(CreditTypeAmountFormat(6), QStringLiteral("###,##0.000000;(###,##0.000000)"));
    Env env;
    TFmCreditTypes dialog(QString(), QStringLiteral("1"), otAdd);
    QVERIFY(dialog.Prepare());
    // A new type starts without a currency, so none is taken over by accident.
    QCOMPARE(dialog.cbCurrType->currentIndex(), -1);
    const QList<QPair<QString, QString>> cases{{"999", "0.00000000;(0.00000000)"},
                                               {"810", "###,##0.00;(###,##0.00)"},
                                               {"392", "###,##0.;(###,##0.)"}};
    // The same rule reached through the currency combo: precision 8 gives the ungrouped format,
    // while 2 and 0 give grouped ones. The label beside the amount must follow the combo as well.
    for (const auto& [code, format] : cases) {
        ComboSetValue(dialog.cbCurrType, code);
        QCOMPARE(dialog.FAmountFormat, format);
        QCOMPARE(dialog.lblCurrMin->text(), dialog.cbCurrType->currentText());
    }
}

void TestCredits::typeFixedTerms()
{
    Env env;
    // The second argument is "0" here and "1" in the tests that save. With "0" the period unit,
    // interest, payments, penalty and currency are fixed, while the name, the limits, the template
    // and the active flag can still be changed.
    TFmCreditTypes dialog(QStringLiteral("1"), QStringLiteral("0"), otEdit);
    QVERIFY(dialog.Prepare());
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.cbPeriodType, dialog.edtPersent, dialog.cbPayType,
                                                      dialog.cbPeriodPay, dialog.edtPenalty, dialog.cbCurrType})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.edtName, dialog.edtAmountMin, dialog.edtAmountMax,
                                                      dialog.btnTemplate, dialog.chkIsActiveType})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_borrow_type")).first()), QStringList{"type=1"});
    QCOMPARE(dialog.edtName->text(), QStringLiteral("Потребительский"));
    QCOMPARE(dialog.edtAmountMin->text(), QStringLiteral("10\u00A0000,00"));
    QCOMPARE(dialog.edtPersent->text(), QStringLiteral("18,50"));
    QCOMPARE(ComboGetValue(dialog.cbCurrType), QStringLiteral("810"));
    QCOMPARE(ComboGetValue(dialog.cbPayType), QStringLiteral("annuity"));
    QCOMPARE(dialog.lblTypeMaxPeriod->text(), QStringLiteral("месяцев"));
    QVERIFY(dialog.chkIsActiveType->isChecked());
    // The edit does not show the template that came from the server but a fixed note in grey, and
    // it cannot be typed into. A path chosen by the user appears in black instead.
    QCOMPARE(dialog.edtTemplate->text(), kTemplateLoaded);
    QCOMPARE(dialog.edtTemplate->palette().color(QPalette::Text), QColor(0x77, 0x77, 0x77));
    QVERIFY(dialog.edtTemplate->isReadOnly());
    // The service holds no file types in this test, so there are no masks. typeTemplateFileBytes
    // covers the case where they are set.
    QCOMPARE(dialog.FTemplateFilter, QString());
}

// Saving without touching anything must return the type as the server gave it.
void TestCredits::typeUnchangedSendsServerTemplate()
{
    Env env;
    TFmCreditTypes dialog(QStringLiteral("1"), QStringLiteral("1"), otEdit);
    QVERIFY(dialog.Prepare());
    Shot(dialog, QStringLiteral("credit-types.png"));
    dialog.btnSave->click();
    const auto saved = env.Sent(QStringLiteral("setparams_borrow_type"));
    QCOMPARE(saved.size(), 1);
    // The amounts are shown grouped and with a comma but go back plain: "10 000,00" is sent as
    // 10000.00. The template sent is the server's text, not the grey note standing in the edit.
    QCOMPARE(OwnParams(saved.first()),
             (QStringList{"active=1", "amount_max=500000.00", "amount_min=10000.00", "curr=810",
                          "name=Потребительский", "num=1", "pay_type=annuity", "penalty=0.10", "percent=18.50",
                          "period_max=36", "period_min=3", "period_pay=month", "period_type=month",
                          "template={\\rtf1 Договор кредита №[contract_number]}"}));
    QCOMPARE(Boxes(*env.messages), QStringList{"I:Тип кредита сохранен"});
    QVERIFY(dialog.Saved());
}

// Amounts typed in the display form lose the separator and get a point: "1 234,50" is sent as
// 1234.50. "99 000", typed without decimals, is sent as 99000 and not filled up with zeros.
void TestCredits::typeAmountsForServer()
{
    Env env;
    TFmCreditTypes dialog(QStringLiteral("1"), QStringLiteral("1"), otEdit);
    QVERIFY(dialog.Prepare());
    dialog.edtAmountMin->setText(QStringLiteral("1") + QChar(0xA0) + QStringLiteral("234,50"));
    dialog.edtAmountMax->setText(QStringLiteral("99") + QChar(0xA0) + QStringLiteral("000"));
    dialog.edtPenalty->setText(QStringLiteral("0,05"));
    dialog.btnSave->click();
    const QStringList sent = OwnParams(env.Sent(QStringLiteral("setparams_borrow_type")).first());
    QVERIFY(sent.contains(QStringLiteral("amount_min=1234.50")));
    QVERIFY(sent.contains(QStringLiteral("amount_max=99000")));
    QVERIFY(sent.contains(QStringLiteral("penalty=0.05")));
}

// A template file must reach the server byte for byte, including its line ends and bytes that are
// not valid UTF-8.
void TestCredits::typeTemplateFileBytes()
{
    Env env;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contract.rtf"));
    // 1251 bytes: Cyrillic letters, "№" and bytes no UTF-8 reader would take.
    const QByteArray bytes = QByteArray("{\\rtf1 \xC4\xEE\xE3\xEE\xE2\xEE\xF0 \xB9 [num]\r\n\x80\xFF}");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed before the dialog reads it, as the bytes may otherwise still sit in the buffer.
    file.close();
    // The file types of the demo: the template's masks.
    env.f.server->onCommandFixture(QStringLiteral("getlist_files_info"),
                                   QStringLiteral("standin/demo/getlist_files_info.xml"));
    IResultCMDPtr info;
    QString err;
    // The file types are fetched and handed to the service before the dialog is built, so that
    // Prepare finds the masks.
    QVERIFY(picklists::Send(QString(), QStringLiteral("getlist_files_info"), QStringLiteral("semtra/options.py"),
                            CreateHybridArray(), 1, 0, info, err));
    IDataSetPtr filesInfo;
    QVERIFY(info->GetTableByName(QStringLiteral("type_files_info"), filesInfo, err));
    env.f.api->SetFilesInfo(filesInfo);
    TFmCreditTypes dialog(QStringLiteral("1"), QStringLiteral("1"), otEdit);
    QVERIFY(dialog.Prepare());
    QCOMPARE(dialog.FTemplateFilter, QStringLiteral("*.rtf;*.doc;*.txt"));
    env.messages->files << path;
    dialog.btnTemplate->click();
    QCOMPARE(dialog.edtTemplate->text(), path);
    // Black marks a path picked by the user, unlike the grey of the template already loaded.
    QCOMPARE(dialog.edtTemplate->palette().color(QPalette::Text), QColor(Qt::black));
    dialog.btnSave->click();
    const QString sent = env.Sent(QStringLiteral("setparams_borrow_type")).first().param(QStringLiteral("template"));
    // The recorded parameter is Unicode text. Turning it back to code page 1251 must give exactly
    // the bytes of the file, so no character was lost on the way.
    QCOMPARE(Cp1251::fromUnicodeLossy(sent), bytes);
}

void TestCredits::typeChecksInOrder_data()
{
    // "clear" names the one thing left wrong, and "error" is the only message expected for it.
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QString>("error");
    QTest::newRow("name") << "name" << "Отсутствует название типа кредита.";
    QTest::newRow("interest") << "percent" << "Отсутствует вознаграждение.";
    QTest::newRow("max period") << "period_max" << "Недопустимые символы в поле \"Максимальный период\".";
    QTest::newRow("min period") << "period_min" << "Недопустимые символы в поле \"Минимальный период\".";
    QTest::newRow("period unit") << "period_type" << "Недопустимый тип периода.";
    QTest::newRow("no template") << "template" << "Необходимо указать путь к файлу шаблона договора.";
    QTest::newRow("missing file") << "missing" << "Файл не найден.";
    QTest::newRow("empty file") << "empty" << "Файл шаблона пуст.";
}

void TestCredits::typeChecksInOrder()
{
    QFETCH(QString, clear);
    QFETCH(QString, error);
    Env env;
    TFmCreditTypes dialog(QString(), QStringLiteral("1"), otAdd);
    QVERIFY(dialog.Prepare());
    QTemporaryDir dir;
    // A file that exists but has no content, for the last of the checks.
    QFile empty(dir.filePath(QStringLiteral("empty.rtf")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Each field gets a valid value unless it is the one under test, so no other field can cause
    // the message.
    dialog.edtName->setText(clear == u"name" ? QString() : QStringLiteral("Новый"));
    dialog.edtPersent->setText(clear == u"percent" ? QString() : QStringLiteral("12"));
    dialog.edtPeriodMax->setText(clear == u"period_max" ? QString() : QStringLiteral("12"));
    dialog.edtPeriodMin->setText(clear == u"period_min" ? QString() : QStringLiteral("1"));
    if (clear != u"period_type")
        ComboSetValue(dialog.cbPeriodType, QStringLiteral("month"));
    // Apart from the rows without a template or with a missing file, every row uses the empty
    // file, which is itself an error. That the field's message appears instead shows that the
    // fields are checked before the file's content.
    const QString templ = clear == u"template" ? QString()
                          : clear == u"missing" ? dir.filePath(QStringLiteral("none.rtf"))
                                                : empty.fileName();
    if (!templ.isEmpty()) {
        env.messages->files << templ;
        dialog.btnTemplate->click();
    }
    dialog.btnSave->click();
    // Exactly one box: the checks stop at the first failure and do not collect the rest.
    QCOMPARE(Boxes(*env.messages), QStringList{"E:" + error});
    QVERIFY(env.Sent(QStringLiteral("setparams_borrow_type")).isEmpty());
    QVERIFY(!dialog.Saved());
}

// The sample contract is saved to the chosen file as the server's raw bytes. An answer that is
// empty or not base64 gives one error and no file.
void TestCredits::typeSampleFile()
{
    // Shared by both parts of the test, while each answer gets an Env of its own in a narrower
    // scope.
    QTemporaryDir dir;
    {
        Env env;
        TFmCreditTypes dialog(QString(), QStringLiteral("1"), otAdd);
        QVERIFY(dialog.Prepare());
        const QString path = dir.filePath(QStringLiteral("sample.rtf"));
        env.messages->files << path;
        dialog.btnExample->click();
        QCOMPARE(OwnParams(env.Sent(QStringLiteral("get_file_example")).first()),
                 QStringList{"example_type=borrow_contract"});
        QCOMPARE(Boxes(*env.messages), QStringList{"I:Файл успешно сохранен!"});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as bytes of code page 1251: the sample must not be converted to UTF-8 on its
        // way to the disk.
        QVERIFY(file.readAll().startsWith("{\\rtf1 \xC4\xEE\xE3\xEE\xE2\xEE\xF0"));
    }
    const QStringList bad{QString(), QStringLiteral("%%not base64%%")};
    for (const QString& value : bad) {
        Env env({"get_file_example"});
        // The value is captured by copy, and the answer holds a single named value and no table.
        env.f.server->onCommand(QStringLiteral("get_file_example"), [value](const RecordedRequest&) {
            Answer a;
            a.value(QStringLiteral("file"), value);
            return a;
        });
        TFmCreditTypes dialog(QString(), QStringLiteral("1"), otAdd);
        QVERIFY(dialog.Prepare());
        const QString path = dir.filePath(QStringLiteral("bad.rtf"));
        env.messages->files << path;
        dialog.btnExample->click();
        QCOMPARE(env.messages->shown.size(), 1);
        QCOMPARE(env.messages->shown.first().kind, ui::MessageKind::Error);
        // The answer is checked before the file is created, or an empty "bad.rtf" would be left
        // behind.
        QVERIFY(!QFile::exists(path));
    }
}

// Deleting a type asks for no confirmation: one click sends the command, shows one message and
// fetches the list again.
void TestCredits::typeListDeleteAsksNothing()
{
    Env env;
    TFmCreditTypeList list;
    QVERIFY(list.Fetch());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_borrow_type")).first()), QStringList{"active=-1"});
    QCOMPARE(list.FDataSet->RecordCount(), 3);
    // These columns are needed in the data but not shown, so the test looks them up by name and
    // checks that they are hidden.
    for (const char* hidden :
         {"period_min", "period_max", "period_type_text", "period_pay_text", "amount_min", "amount_max"})
        QVERIFY(!list.DBGrid->ColumnVisible(list.DBGrid->FindColumn(QLatin1String(hidden))));
    QVERIFY(list.DBGrid->ColumnVisible(list.DBGrid->FindColumn(QStringLiteral("name"))));
    // Rows are counted from 0, so row 1 is the second type, whose number is 2.
    list.FDataSet->SetRecNo(1);
    list.btnDelete->click();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("delete_borrow_type")).first()), QStringList{"type=2"});
    QCOMPARE(Boxes(*env.messages), QStringList{"I:Тип кредита удален"});
    // One request for the first Fetch and one after the delete.
    QCOMPARE(env.Sent(QStringLiteral("getlist_borrow_type")).size(), 2);

    // Editing a row opens the editor with the row's number and flag and keeps the row afterwards.
    list.FDataSet->SetRecNo(2);
    TFmCreditTypes* editor = nullptr;
    // The runner saves the editor without changing anything. Its accepted result is what makes the
    // list fetch itself a third time.
    SetModalRunner([&](QDialog& d) {
        editor = qobject_cast<TFmCreditTypes*>(&d);
        if (editor)
            editor->btnSave->click();
        return d.result();
    });
    list.btnEditClick();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_borrow_type")).last()), QStringList{"type=3"});
    QCOMPARE(env.Sent(QStringLiteral("getlist_borrow_type")).size(), 3);
    // Fetching replaces the rows, so the list has to put the position back itself, or the user
    // would land on another type after each edit.
    QCOMPARE(list.FDataSet->RecNo(), 2);
}

BREVANTO_QTEST(TestCredits)

} // namespace tst_Credits

#include "tst_Credits.moc"
