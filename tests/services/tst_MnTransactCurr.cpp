// The currency pairs of a payment form against the stand-in on the older command path: the pairs loaded at
// their own precision, the "values" the save sends, duplicates, deletion, the pair editor's checks and a
// refused save that keeps the dialog open.
#include "core/text/TextUtils.h"
#include "platform/ui/RecordingMessageService.h"
#include "services/forms/MnTransactCurr.h"
#include "shell/dialogs/DateField.h"
#include "tests/support/ServiceFixture.h"
#include "tests/users/StandinHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MnTransactCurr {

using namespace standin;
using namespace usertest;
using testsupport::ServiceFixture;

namespace {

const QString kUsd = QStringLiteral("USD - Доллар США");
const QString kRub = QStringLiteral("RUB - Российский рубль");
const QString kEur = QStringLiteral("EUR - Евро");

struct Env
{
    explicit Env(const QStringList& own = {})
    {
        f.LogIn();
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        f.server->onCommandFixture(QStringLiteral("getlist_curr"),
                                   QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        for (const char* cmd : {"getlist_curr_transact", "set_curr_transact"})
            if (!own.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd),
                                           QStringLiteral("standin/services/%1.xml").arg(QLatin1String(cmd)));
    }
    ~Env() { ui::setMessageService(nullptr); }

    QString SentValues() const
    {
        return RequestsOf(*f.server, QStringLiteral("set_curr_transact")).last().param(QStringLiteral("values"));
    }

    ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace

class TestMnTransactCurr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGSxBigInt(); }

    // Loaded rates keep every decimal and show the local separator; a grouped rate typed as "1 234,50" and a
    // pair from 5 March 2024 go out as "1234.50" and "2024-03-05", rows joined by ";" without a trailing one.
    void saveSendsValues()
    {
        Env env;
        TfmMnTransactCurr dialog(101, QStringLiteral("Мобильный оператор «Север»"));
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "getlist_curr").value(0)),
                 (QStringList{"full_name=-1", "active=1"}));
        QCOMPARE(dialog.Item()->cbFrom->count(), 4);
        dialog.LoadPairs();
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "getlist_curr_transact").value(0)), QStringList{"form=101"});
        QCOMPARE(dialog.PairCount(), 2);
        QCOMPARE(dialog.PairAt(1).Rate, QStringLiteral("0,01234"));
        QCOMPARE(dialog.PairAt(0).Date, QDate(2024, 3, 5));
        QCOMPARE(dialog.Grid->item(1, 4)->text(), QStringLiteral("05.03.2024"));

        // The pair editor hands the rate back as loaded.
        dialog.Item()->SetPair(dialog.PairAt(1));
        QVERIFY(dialog.Item()->btnSaveClick());
        QCOMPARE(dialog.Item()->Pair().Rate, QStringLiteral("0,01234"));
        QCOMPARE(dialog.Item()->lblRate->text(), QStringLiteral("1 ") + kEur + QStringLiteral(" = 0,01234 ") + kRub);

        dialog.SetPairAt(0, {kUsd, kRub, QStringLiteral("1 234,50"), QDate(2024, 3, 5)});
        QVERIFY(dialog.btnSaveClick());
        QCOMPARE(env.SentValues(), QStringLiteral("840:810:1234.50:2024-03-05;978:810:0.01234:2024-01-10"));
        QCOMPARE(OwnParams(RequestsOf(*env.f.server, "set_curr_transact").last()).first(), QStringLiteral("form=101"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // An identical pair adds nothing; deleting the second of four rows leaves 1, 3, 4; the only row is
    // emptied and an empty grid saves "values" empty.
    void addDeleteAndEmpty()
    {
        Env env;
        TfmMnTransactCurr dialog(101, QString());
        QCOMPARE(dialog.PairCount(), 1);
        const QDate d(2024, 5, 1);
        QVERIFY(dialog.AddPair({kUsd, kRub, QStringLiteral("90"), d}));
        QCOMPARE(dialog.PairCount(), 1);   // the empty row was used
        QVERIFY(!dialog.AddPair({kUsd, kRub, QStringLiteral("90"), d}));
        QCOMPARE(env.messages->lastText(), QStringLiteral("Такая строка уже есть в списке. Добавление не выполнено"));
        QCOMPARE(dialog.PairCount(), 1);
        QVERIFY(dialog.AddPair({kEur, kRub, QStringLiteral("100"), d}));
        QVERIFY(dialog.AddPair({kRub, kUsd, QStringLiteral("0,011"), d}));
        QVERIFY(dialog.AddPair({kRub, kEur, QStringLiteral("0,0099"), d}));
        dialog.DeletePair(1);
        QCOMPARE(dialog.PairCount(), 3);
        QCOMPARE(dialog.PairAt(0).From, kUsd);
        QCOMPARE(dialog.PairAt(1).Rate, QStringLiteral("0,011"));
        QCOMPARE(dialog.PairAt(2).Rate, QStringLiteral("0,0099"));
        QCOMPARE(dialog.Grid->item(3, 0)->text(), QStringLiteral("3"));

        for (int i = 0; i < 3; ++i)
            dialog.DeletePair(0);
        QCOMPARE(dialog.PairCount(), 1);
        QCOMPARE(dialog.ValuesText(), QString());
        QVERIFY(dialog.btnSaveClick());
        QVERIFY(RequestsOf(*env.f.server, "set_curr_transact").last().has(QStringLiteral("values")));
        QCOMPARE(env.SentValues(), QString());
    }

    // The pair editor names what is missing and stays open.
    void pairEditorChecks()
    {
        Env env;
        TfmMnTransactCurr dialog(101, QString());
        TfmMnTransactCurrItem& item = *dialog.Item();
        item.SetPair({QString(), QString(), QStringLiteral("0"), QDate::currentDate()});
        QVERIFY(!item.btnSaveClick());
        QCOMPARE(env.messages->lastText(), QStringLiteral("Выберите исходную валюту"));
        item.cbFrom->setCurrentIndex(1);
        QVERIFY(!item.btnSaveClick());
        QCOMPARE(env.messages->lastText(), QStringLiteral("Выберите получаемую валюту"));
        item.cbTo->setCurrentIndex(0);
        for (const char* rate : {"0", "0,00", ""}) {
            item.edtRate->setText(QLatin1String(rate));
            QVERIFY2(!item.btnSaveClick(), rate);
            QCOMPARE(env.messages->lastText(), QStringLiteral("Укажите курс конвертации"));
        }
        // A text that is no number is refused by the field, named.
        for (const char* rate : {"abc", "1.500,5"}) {
            item.edtRate->setText(QString::fromUtf8(rate));
            QVERIFY2(!item.btnSaveClick(), rate);
            QCOMPARE(env.messages->lastText(),
                     QStringLiteral("В поле \"Курс\" должно быть число, а не \"%1\".").arg(QString::fromUtf8(rate)));
        }
        item.edtRate->setText(QStringLiteral("0,5"));
        QVERIFY(item.btnSaveClick());
        QCOMPARE(item.Pair().From, kUsd);
        QCOMPARE(item.Pair().To, kRub);
    }

    // A refused save: the error box with the server's text, the dialog stays open with its rows.
    void refusedSaveKeepsTheDialogOpen()
    {
        Env env({"set_curr_transact"});
        env.f.server->onCommand(QStringLiteral("set_curr_transact"),
                                [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Неверный курс")); });
        TfmMnTransactCurr dialog(101, QString());
        dialog.show();
        dialog.LoadPairs();
        QVERIFY(!dialog.btnSaveClick());
        QCOMPARE(env.messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(env.messages->lastText(), QStringLiteral("Неверный курс"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.PairCount(), 2);
    }
};

BREVANTO_QTEST(TestMnTransactCurr)

} // namespace tst_MnTransactCurr

#include "tst_MnTransactCurr.moc"
