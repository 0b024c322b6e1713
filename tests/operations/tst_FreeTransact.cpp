// The free transaction editor against the stand-in: the save checks in their order, the postings text, the
// amount keys, the owners' accounts, the currency following the debit account, the swap, the preview of the
// account signs and the clone of an operation.

#include "core/ThreadLog.h"
#include "core/dictionaries/LocalData.h"
#include "core/text/TextUtils.h"
#include "operations/management/FreeTransact.h"
#include "shell/Pickers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/operations/FreeTransactTestKit.h"
#include "tests/support/TypedText.h"
#include "tests/shell/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FreeTransact {

namespace {

using freetest::Env;

const QString kOwner = QStringLiteral("100000000000042");
const QString kRubDebit = QStringLiteral("40817810000000000042");    // 25000.00, sign "01"
const QString kRubCredit = QStringLiteral("30232810000000000001");   // 150000.00, sign "10"
const QString kUsdDebit = QStringLiteral("40817840000000000042");
const QString kUsdOther = QStringLiteral("40817840000000000043");

// The stored data of the items is read, not their text: for an account list this is the bare
// account number, for currencies a code such as 810.
QStringList ItemValues(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemData(i).toString();
    return out;
}

// A fresh editor on a test's server. The constructor registers the answers first and prepares the
// dialog after that, because Prepare already sends requests when an operation is cloned. Declare
// it after its Env, so that the dialog is destroyed while the server still exists. ok holds the
// result of Prepare; check it before touching a band, since Band and the controls' helpers expect
// the band to be there.
struct Editor
{
    explicit Editor(Env& env, const QString& clone = QString())
    {
        env.Fixture(QStringLiteral("sub_getlist_zenk"));
        // Each account's owner and sign as the demo accounts have them.
        env.f.server->onCommand(QStringLiteral("check_zenk"), [](const standin::RecordedRequest& r) {
            static const QHash<QString, QString> signs{{kRubDebit, "01"}, {kRubCredit, "10"}, {kUsdDebit, "01"},
                                                       {kUsdOther, "10"},
                                                       {"70601810000000000001", "01"}, {"47422810000000000007", "01"}};
            // Every account gets the same owner, whatever was asked; one missing from the table
            // gets the sign 00. ownerIds relies on this for the account 100200300.
            return standin::Answer::success()
                .value(QStringLiteral("uid"), kOwner)
                .value(QStringLiteral("activity_passivity"), signs.value(r.param(QStringLiteral("zenk")), "00"));
        });
        env.Fixture(QStringLiteral("create_free_transact"));
        env.Fixture(QStringLiteral("getparams_finoperation"));
        dialog.FMyID = QStringLiteral("710000000000001");
        ok = dialog.Prepare(clone, clone.isEmpty() ? otAdd : otClone, false);
    }
    TFreeTransactBand* Band(int i) const { return dialog.Bands().at(i); }
    template <class W>
    W* C(int band, const QString& tag) const
    {
        return dialog.GetControl<W>(Band(band), tag);
    }
    QComboBox* List(int band, const char* side) const
    {
        return C<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(QLatin1String(side)));
    }
    QLineEdit* Uid(int band, const char* side) const
    {
        return C<QLineEdit>(band, QStringLiteral("combo_edit_%1_user_id").arg(QLatin1String(side)));
    }
    // Picks the owner and one of the owner's accounts on a side, as the operator would.
    void Pick(int band, const char* side, const QString& zenk)
    {
        // The owner must come first, because the account list is empty until an owner is entered.
        // An owner already in place is left alone, so picking a second account works on the list
        // as it stands, also when it was narrowed by currency.
        if (Uid(band, side)->text() != kOwner)
            Uid(band, side)->setText(kOwner);
        QComboBox* list = List(band, side);
        list->setCurrentIndex(list->findData(zenk));
    }
    void Fill(int band, const QString& amount, const QString& purpose)
    {
        // Debit goes before credit: choosing a debit account can change the currency, which
        // narrows the credit list and drops a credit account chosen earlier.
        Pick(band, "debit", kRubDebit);
        Pick(band, "credit", kRubCredit);
        C<QLineEdit>(band, QStringLiteral("amount_edit"))->setText(amount);
        C<QPlainTextEdit>(band, QStringLiteral("appointment_edit"))->setPlainText(purpose);
    }
    void DateAndStatus()
    {
        // The save needs both a date and a status; an editor left without them is refused before
        // its bands are looked at.
        dialog.btnEditDateClick();
        dialog.cbDone->setCurrentIndex(0);
    }

    TfmFreeTransact dialog;
    bool ok = false;
};

} // namespace

class TestFreeTransact : public QObject
{
    Q_OBJECT
private slots:
    void opensWithStatusesAndOneBand();
    void saveChecksInOrder();
    void postingsFollowBandOrder();
    void purposeOutside1251Refused();
    void amountKeys_data();
    void amountKeys();
    void amountTypedWithCommaSentWithPoint();
    void ownerIds();
    void ownerIdsAreDigitsAlone();
    void debitAccountSetsCurrencyAndNarrowsCredit();
    void swapWithEmptySideAndSwapBack();
    void directAccountEntry();
    void signPairs_data();
    void signPairs();
    void cloneMakesOneBandPerPosting();
    void cloneWithoutPostingsFails();
};

void TestFreeTransact::opensWithStatusesAndOneBand()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    QVERIFY(e.dialog.cbDone->count() > 0);
    // Nothing is preselected, so the operator has to choose a status; the save refuses without
    // one.
    QCOMPARE(e.dialog.cbDone->currentIndex(), -1);
    QCOMPARE(e.dialog.Bands().size(), 1);
    QCOMPARE(e.Band(0)->Header()->text(), QStringLiteral("# 1"));
    for (const char* tag : {"btn_del", "btn_up", "btn_down"})
        QVERIFY(!e.C<QToolButton>(0, QLatin1String(tag))->isEnabled());
    // The dialog isn't shown in this test, so isVisible would be false for any child; isVisibleTo
    // tells whether the button would appear with its parent.
    QVERIFY(e.dialog.btnAddTransact->isVisibleTo(&e.dialog));
    QVERIFY(!e.dialog.btnCreateTemplate->isEnabled());
    QVERIFY(!e.dialog.btnFromTemplate->isEnabled());
    QVERIFY(e.dialog.edtTransact->text().isEmpty());
    // The currencies of the dictionary, nothing chosen.
    QComboBox* curr = e.C<QComboBox>(0, QStringLiteral("curr_combo_box"));
    QVERIFY(ItemValues(curr).contains(QStringLiteral("810")));
    QCOMPARE(curr->currentIndex(), -1);
    e.dialog.AddItem();
    QCOMPARE(e.Band(1)->Header()->text(), QStringLiteral("# 2"));
    QVERIFY(e.C<QToolButton>(0, QStringLiteral("btn_del"))->isEnabled());

    // The trace of the opening steps, in order.
    env.f.api->Log()->Flush();
    QFile log(env.f.api->Log()->CurrentFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    qsizetype at = 0;
    for (const char* step : {"FFT007", "FFT008", "FFT000", "FFT001", "FFT002", "FFT005", "FFT006"}) {
        // Each search starts where the last step was found, so a step that appears only earlier in
        // the log gives -1 and fails. Other lines may stand between. The numbers don't follow the
        // order of work: FFT007 and FFT008 come before FFT000.
        at = text.indexOf(QLatin1String(step), at);
        QVERIFY2(at >= 0, step);
    }
}

void TestFreeTransact::saveChecksInOrder()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    // Each press stops at the first check that fails, so one defect is mended before the next
    // press and the boxes pile up one by one: date, status, credit account, purpose, no band. They
    // are compared together at the end.
    e.dialog.btnSaveClick();
    e.dialog.btnEditDateClick();
    e.dialog.btnSaveClick();
    e.dialog.cbDone->setCurrentIndex(0);

    // The second band lacks its credit account; the first is whole.
    e.Fill(0, QStringLiteral("10"), QStringLiteral("Перевод"));
    e.dialog.AddItem();
    e.Pick(1, "debit", kRubDebit);
    e.C<QLineEdit>(1, QStringLiteral("amount_edit"))->setText(QStringLiteral("5"));
    e.C<QPlainTextEdit>(1, QStringLiteral("appointment_edit"))->setPlainText(QStringLiteral("Второе"));
    // Folded first, so that the check below shows the refusal opening the band at fault.
    e.Band(1)->SetExpanded(false);
    e.dialog.btnSaveClick();
    QVERIFY(e.Band(1)->Expanded());
    QCOMPARE(TfmFreeTransact::PanelColor(e.Band(1)), TfmFreeTransact::ErrorColor());
    QVERIFY(TfmFreeTransact::PanelColor(e.Band(0)) != TfmFreeTransact::ErrorColor());

    // With the account chosen the mark goes at the next save; then no band at all.
    e.Pick(1, "credit", kRubCredit);
    // The credit account is now filled and the purpose emptied, so the next message has to come
    // from the later check.
    e.C<QPlainTextEdit>(1, QStringLiteral("appointment_edit"))->clear();
    e.dialog.btnSaveClick();
    e.dialog.OnClickDel(e.Band(1));
    e.dialog.OnClickDel(e.Band(0));
    e.dialog.btnSaveClick();

    QCOMPARE(env.Boxes(),
             (QStringList{QStringLiteral("E:Необходимо установить \"Дату\" и \"Время\" для свободной транзакции."),
                          QStringLiteral("E:Необходимо выбрать статус завершения!"),
                          QStringLiteral("E:Необходимо заполнить поля: \"Счет\" для Кредита проводки!"),
                          QStringLiteral("E:Необходимо заполнить поля: \"Назначение\"!"),
                          QStringLiteral("E:Необходимо заполнить поля хотя бы одной проводки.")}));
    QVERIFY(env.Sent(QStringLiteral("create_free_transact")).isEmpty());
    // Rejected is also the initial result of a QDialog, so this says that no save has accepted it.
    QCOMPARE(e.dialog.result(), int(QDialog::Rejected));
}

void TestFreeTransact::postingsFollowBandOrder()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    e.DateAndStatus();
    // The purpose holds a colon and a semicolon, the very marks that separate fields and postings
    // in the text sent. It goes out encoded, so they can't split the posting in the wrong place.
    e.Fill(0, QStringLiteral("100.50"), QStringLiteral("a:b;c"));
    e.dialog.AddItem();
    e.Fill(1, QStringLiteral("5"), QStringLiteral("Второе\nок"));
    // The second band moved up becomes band 1 and is sent first.
    e.dialog.GetControl<QToolButton>(e.Band(1), QStringLiteral("btn_up"))->click();
    QVERIFY(e.Band(0)->Header()->text().startsWith(QStringLiteral("# 1: Дт. ") + kRubDebit + QStringLiteral(" - Кт. ")
                                                   + kRubCredit + QStringLiteral("   5 RUB")));
    e.dialog.btnSaveClick();

    const QString d = kRubDebit, k = kRubCredit;
    // One posting reads debit:credit:amount:purpose:1, and postings are joined by a semicolon
    // without one at the end. The band moved up, with 5, comes first and the one with 100.50
    // second; amounts keep the decimals typed.
    QCOMPARE(env.Param(QStringLiteral("create_free_transact"), QStringLiteral("postings")),
             d + ":" + k + ":5:wvLu8O7lDQru6g==:1;" + d + ":" + k + ":100.50:YTpiO2M=:1");
    QCOMPARE(env.Param(QStringLiteral("create_free_transact"), QStringLiteral("done")),
             ComboGetValue(e.dialog.cbDone));
    const QString date = env.Param(QStringLiteral("create_free_transact"), QStringLiteral("date_inout"));
    QVERIFY2(QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(), qPrintable(date));
    QCOMPARE(env.Sent(QStringLiteral("create_free_transact")).first().path, QStringLiteral("/semtra/fin.py"));
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Свободная транзакция создана: 1000000000000201")});
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
}

void TestFreeTransact::purposeOutside1251Refused()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    e.DateAndStatus();
    // A dash of 1251 passes; a Greek letter does not.
    e.Fill(0, QStringLiteral("1"), QStringLiteral("Оплата — счет"));
    e.dialog.AddItem();
    e.Fill(1, QStringLiteral("2"), QStringLiteral("Сумма α"));
    e.Band(1)->SetExpanded(false);
    e.dialog.btnSaveClick();
    QVERIFY(env.Sent(QStringLiteral("create_free_transact")).isEmpty());
    QCOMPARE(env.Boxes().size(), 1);
    // The message has to lead to the spot: it names the second band and the letter that 1251
    // lacks. One box and no request show that the whole save stops, though the first band is good.
    QVERIFY2(env.Boxes().first().startsWith(QStringLiteral("E:")) && env.Boxes().first().contains(QStringLiteral("# 2"))
                 && env.Boxes().first().contains(QStringLiteral("α")),
             qPrintable(env.Boxes().first()));
    QVERIFY(e.Band(1)->Expanded());
    QCOMPARE(TfmFreeTransact::PanelColor(e.Band(1)), TfmFreeTransact::ErrorColor());
    QVERIFY(TfmFreeTransact::PanelColor(e.Band(0)) != TfmFreeTransact::ErrorColor());
}

void TestFreeTransact::amountKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");   // the posting's amount; empty: refused
    // Group blanks are dropped and the comma becomes a point, with no decimals added or cut: "1
    // 500,50" gives 1500.50, while "1500.5" stays 1500.5.
    QTest::newRow("groups and comma") << "1 500,50" << "1500.50";
    QTest::newRow("point") << "1500.5" << "1500.5";
    QTest::newRow("comma") << "1,5" << "1.5";
    QTest::newRow("two marks") << "1 234,560,00" << QString();
    QTest::newRow("a word") << "сто" << QString();
    QTest::newRow("signs among digits") << "1a-2+b" << QString();
    // Three decimals are refused, not rounded to 1.56 or cut to 1.55.
    QTest::newRow("three decimals") << "1,555" << QString();
}

// Whatever is typed or pasted stays as it is; the save sends the amount meant or refuses naming the field.
void TestFreeTransact::amountKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    e.DateAndStatus();
    e.Fill(0, QString(), QStringLiteral("Перевод"));
    QLineEdit* amount = e.C<QLineEdit>(0, QStringLiteral("amount_edit"));
    testsupport::TypeText(amount, typed);
    // The field filters nothing, so even a word reaches the save, where the check is made.
    QCOMPARE(amount->text(), typed);
    env.messages->shown.clear();
    e.dialog.btnSaveClick();
    // An empty expected amount marks the refused rows: one box naming the field, a marked band,
    // the typed text kept and the dialog not accepted.
    if (sent.isEmpty()) {
        QVERIFY(env.Sent(QStringLiteral("create_free_transact")).isEmpty());
        QCOMPARE(env.Boxes().size(), 1);
        QVERIFY2(env.Boxes().first().startsWith(QStringLiteral("E:"))
                     && env.Boxes().first().contains(QStringLiteral("\"Сумма\"")),
                 qPrintable(env.Boxes().first()));
        QCOMPARE(TfmFreeTransact::PanelColor(e.Band(0)), TfmFreeTransact::ErrorColor());
        QCOMPARE(amount->text(), typed);
        QVERIFY(e.dialog.result() != QDialog::Accepted);
    } else {
        QCOMPARE(env.Param(QStringLiteral("create_free_transact"), QStringLiteral("postings")),
                 kRubDebit + ":" + kRubCredit + ":" + sent + ":z+Xw5eLu5A==:1");
    }
}

void TestFreeTransact::amountTypedWithCommaSentWithPoint()
{
    // The program's separator is "," whatever the system's locale.
    QCOMPARE(DecimalSeparator(), QLatin1Char(','));
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    e.DateAndStatus();
    e.Fill(0, QString(), QStringLiteral("Перевод"));
    // Key events go to the field one by one, unlike setText in Fill, so its handling of keys is
    // passed through as well.
    QTest::keyClicks(e.C<QLineEdit>(0, QStringLiteral("amount_edit")), QStringLiteral("1,5"));
    QCOMPARE(e.C<QLineEdit>(0, QStringLiteral("amount_edit"))->text(), QStringLiteral("1,5"));
    e.dialog.btnSaveClick();
    QCOMPARE(env.Param(QStringLiteral("create_free_transact"), QStringLiteral("postings")),
             kRubDebit + ":" + kRubCredit + ":1.5:z+Xw5eLu5A==:1");
}

void TestFreeTransact::ownerIds()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    QLineEdit* uid = e.Uid(0, "debit");
    QLabel* name = e.C<QLabel>(0, QStringLiteral("label_debit_user_name"));
    // An owner's ID is 15 digits. The three texts are one digit short, one digit too long, and of
    // the right length with a letter at the end.
    for (const QString& wrong : {QStringLiteral("10000000000004"), QStringLiteral("1000000000000420"),
                                 QStringLiteral("10000000000004a")}) {
        // An old name is put in first, so that the empty label afterwards proves a clearing and
        // not just a blank start.
        name->setText(QStringLiteral("прежний владелец"));
        uid->setText(wrong);
        QVERIFY2(name->text().isEmpty(), qPrintable(wrong));
        QCOMPARE(e.List(0, "debit")->count(), 0);
    }
    QVERIFY(env.Sent(QStringLiteral("sub_getlist_zenk")).isEmpty());

    uid->setText(kOwner);
    QCOMPARE(name->text(), QStringLiteral("Щукина Ёлка Эдуардовна"));
    QCOMPARE(e.List(0, "debit")->count(), 6);
    QCOMPARE(e.List(0, "debit")->itemText(0),
             QString::fromUtf8("RUB 40817810000000000042 (25\u00A0000,00) Текущий счет"));
    QCOMPARE(e.List(0, "debit")->currentIndex(), -1);
    // The same owner again, on the other side and in another band: the remembered answer.
    e.Uid(0, "credit")->setText(kOwner);
    e.dialog.AddItem();
    e.Uid(1, "debit")->setText(kOwner);
    QCOMPARE(e.List(1, "debit")->count(), 6);
    const auto sent = env.Sent(QStringLiteral("sub_getlist_zenk"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(actiontest::OwnParams(sent.first()), (QStringList{"stat_code=-1", "uid=" + kOwner}));
    QCOMPARE(sent.first().path, QStringLiteral("/semtra/subdealer.py"));

    // "Я": the user's own accounts through the other command.
    env.FixtureFrom(QStringLiteral("getlist_zenk"), QStringLiteral("users"));
    QCheckBox* me = e.C<QCheckBox>(0, QStringLiteral("check_box_credit_active"));
    me->click();
    QCOMPARE(e.Uid(0, "credit")->text(), QStringLiteral("710000000000001"));
    QVERIFY(!e.Uid(0, "credit")->isEnabled());
    QCOMPARE(actiontest::OwnParams(env.Sent(QStringLiteral("getlist_zenk")).value(0)), QStringList{"stat_code=-1"});
    QCOMPARE(e.List(0, "credit")->count(), 6);
    // This account isn't in the sign table of Editor, so the check answers 00 for it.
    e.List(0, "credit")->setCurrentIndex(e.List(0, "credit")->findData(QStringLiteral("100200300")));
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("lbl_credit_zenk_addition"))->text(), QStringLiteral("00"));
    // The second click takes the user's ID back out, frees the field and empties what hung on it:
    // the list, the choice and the sign.
    me->click();
    QVERIFY(e.Uid(0, "credit")->text().isEmpty() && e.Uid(0, "credit")->isEnabled());
    QCOMPARE(e.List(0, "credit")->count(), 0);
    QVERIFY(e.C<QLabel>(0, QStringLiteral("lbl_credit_zenk_addition"))->text().isEmpty());

    // The user picker (with the users list's right, which it takes): its ID loads the accounts, its name is shown.
    env.f.api->UserKey->SetAccessComands({73401});
    // This picker returns an empty ID when asked for many, so the checks below hold only if the
    // editor asks for a single user. Both outputs are filled, and true means that a choice was
    // made.
    pickers::EntryPoints().GetSubdialer = [](bool many, QString& ids, QString& names, QWidget*) {
        ids = many ? QString() : kOwner;
        names = QStringLiteral("Щукина Ё. Э.");
        return true;
    };
    e.dialog.OnClickUsers(e.Band(0), TfmFreeTransact::sdCredit);
    // The entry points are shared by the whole program, so they are reset at once; a later test
    // would otherwise get this picker.
    pickers::EntryPoints() = {};
    QCOMPARE(e.Uid(0, "credit")->text(), kOwner);
    QCOMPARE(e.List(0, "credit")->count(), 6);
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("label_credit_user_name"))->text(), QStringLiteral("Щукина Ё. Э."));
}

// An owner's ID typed with a letter or a mark loads nothing, not even when the currency changes, and the save refuses
// it by its side with nothing sent and the text kept; digits go out as typed.
void TestFreeTransact::ownerIdsAreDigitsAlone()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    e.DateAndStatus();
    // The cast gives null if the owner field is another kind of line edit; the next check then
    // stops the test before the pointer is used.
    auto* uid = qobject_cast<TAmountField*>(e.Uid(0, "debit"));
    QVERIFY(uid);
    auto* curr = e.C<QComboBox>(0, QStringLiteral("curr_combo_box"));
    // The third text is kOwner with a blank in it: were blanks dropped as in an amount, it would
    // become a whole ID and load accounts.
    for (const QString& typed : {QStringLiteral("сто"), QStringLiteral("1,5"), QStringLiteral("10000000000004 2")}) {
        env.messages->shown.clear();
        uid->clear();
        testsupport::TypeText(uid, typed);
        // The index must really change for the combo box to signal it: -1 goes to 0, 0 to 1, and 1
        // back to 0 over the three rounds.
        curr->setCurrentIndex(curr->currentIndex() == 0 ? 1 : 0);
        QVERIFY2(env.Sent(QStringLiteral("sub_getlist_zenk")).isEmpty(), qPrintable(typed));
        e.dialog.btnSave->click();
        QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:В поле \"Дебет\" должны быть только цифры, а не \"%1\".")
                                              .arg(typed)});
        QVERIFY(env.Sent(QStringLiteral("create_free_transact")).isEmpty());
        QCOMPARE(uid->text(), typed);
    }
    uid->clear();
    testsupport::TypeText(uid, kOwner);
    const auto sent = env.Sent(QStringLiteral("sub_getlist_zenk"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().param(QStringLiteral("uid")), kOwner);
    QVERIFY(e.List(0, "debit")->count() > 0);
}

void TestFreeTransact::debitAccountSetsCurrencyAndNarrowsCredit()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    // The credit side is chosen first, with no currency set, so its list holds all six accounts of
    // the owner and there is a choice for the debit account to undo.
    e.Pick(0, "credit", kRubCredit);
    QCOMPARE(e.List(0, "credit")->count(), 6);
    QComboBox* curr = e.C<QComboBox>(0, QStringLiteral("curr_combo_box"));
    QCOMPARE(curr->currentIndex(), -1);

    e.Pick(0, "debit", kUsdDebit);
    QCOMPARE(curr->currentText(), QStringLiteral("USD"));
    // The credit list shrinks from six accounts to the two in dollars. The ruble account chosen
    // before is no longer in it, so the choice and its sign are cleared. The debit account itself
    // stays in the credit list.
    QCOMPARE(ItemValues(e.List(0, "credit")), (QStringList{kUsdDebit, kUsdOther}));
    QCOMPARE(e.List(0, "credit")->currentIndex(), -1);
    QVERIFY(e.C<QLabel>(0, QStringLiteral("lbl_credit_zenk_addition"))->text().isEmpty());
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("lbl_debit_zenk_addition"))->text(), QStringLiteral("01"));

    // A credit account never moves the currency.
    e.Pick(0, "credit", kUsdOther);
    QCOMPARE(curr->currentText(), QStringLiteral("USD"));
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("lbl_credit_zenk_addition"))->text(), QStringLiteral("10"));
    // One check per account at most.
    QStringList checked;
    for (const auto& r : env.Sent(QStringLiteral("check_zenk")))
        checked << r.param(QStringLiteral("zenk"));
    QCOMPARE(checked, (QStringList{kRubCredit, kUsdDebit, kUsdOther}));
}

void TestFreeTransact::swapWithEmptySideAndSwapBack()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    e.Pick(0, "debit", kRubDebit);
    // Swapping with an empty credit side still moves the owners, but reports the missing account.
    e.dialog.OnExchange(e.Band(0));
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Не выбран один или оба счета!")});
    // The owners stay exchanged; no account is chosen on the credit side.
    QCOMPARE(e.Uid(0, "credit")->text(), kOwner);
    QCOMPARE(e.List(0, "credit")->currentIndex(), -1);

    e.Pick(0, "debit", kRubDebit);
    e.Pick(0, "credit", kRubCredit);
    e.C<QLineEdit>(0, QStringLiteral("amount_edit"))->setText(QStringLiteral("100"));
    QToolButton* swap = e.C<QToolButton>(0, QStringLiteral("btn_exchange"));
    QVERIFY(swap->isEnabled());
    swap->click();
    QCOMPARE(ComboGetValue(e.List(0, "debit")), kRubCredit);
    QCOMPARE(ComboGetValue(e.List(0, "credit")), kRubDebit);
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("lbl_debit_zenk_addition"))->text(), QStringLiteral("10"));
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("lbl_credit_zenk_addition"))->text(), QStringLiteral("01"));
    // After the swap the debit account is kRubCredit with 150000.00 and the sign 10, for which a
    // debit adds: 150000.00 + 100 = 150100.00. The figures are shown with a comma and a no-break
    // space.
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("label_debit_zenk_info"))->text(),
             QStringLiteral("Счет активный. Планируемый результат: +100,00, итог 150\u00A0100,00 RUB"));
    QCOMPARE(env.Boxes().size(), 1);
}

void TestFreeTransact::directAccountEntry()
{
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    auto enter = [&](const QString& zenk) {
        // If the input dialog never opens, this text comes back and no comparison below matches
        // it.
        QString prefill = QStringLiteral("<not asked>");
        WhenModal<TFmInput>([&](TFmInput* input) {
            prefill = input->edtInput->text();
            input->edtInput->setText(zenk);
            input->btnOk->click();
        });
        e.C<QToolButton>(0, QStringLiteral("btn_debit_edt"))->click();
        return prefill;
    };
    // The number has 19 digits, one short, and is refused without asking the server. The value
    // compared is what the input held on opening, not what was entered.
    QCOMPARE(enter(QStringLiteral("4081784000000000004")), QString());
    QCOMPARE(enter(QString()), QString());
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral(
                              "E:Ошибка: Номер счета должен состоять из 20 цифр. (Введенный номер счета: "
                              "4081784000000000004)")});
    QVERIFY(env.Sent(QStringLiteral("check_zenk")).isEmpty());

    // A number of 20 digits fills the side from the account backwards: the check gives the owner,
    // the owner's list is loaded and the account chosen in it, and the currency follows as with a
    // pick.
    QCOMPARE(enter(kUsdDebit), QString());
    QCOMPARE(ComboGetValue(e.List(0, "debit")), kUsdDebit);
    QCOMPARE(e.C<QComboBox>(0, QStringLiteral("curr_combo_box"))->currentText(), QStringLiteral("USD"));
    QCOMPARE(e.Uid(0, "debit")->text(), kOwner);
    QVERIFY(!e.C<QCheckBox>(0, QStringLiteral("check_box_debit_active"))->isChecked());
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("label_debit_user_name"))->text(), QStringLiteral("Щукина Ёлка Эдуардовна"));
    QCOMPARE(e.C<QLabel>(0, QStringLiteral("lbl_debit_zenk_addition"))->text(), QStringLiteral("01"));
    // The account in force is offered next time.
    QCOMPARE(enter(QString()), kUsdDebit);
    QCOMPARE(env.Boxes().size(), 1);
}

void TestFreeTransact::signPairs_data()
{
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("debitText");
    QTest::addColumn<QString>("creditText");
    QTest::addColumn<bool>("debitTeal");
    QTest::addColumn<bool>("creditTeal");
    // The program's separator is ","; thousands are grouped with a no-break space.
    const QString plus = QStringLiteral(" Планируемый результат: +100,50, итог ");
    const QString minus = QStringLiteral(" Планируемый результат: -100,50, итог ");
    // Balances moved by 100,50: the debit account starts from 25000.00, giving 25100,50 or
    // 24899,50, and the credit account from 150000.00, giving 150100,50 or 149899,50.
    const QString d1 = QStringLiteral("25\u00A0100,50 RUB"), d2 = QStringLiteral("24\u00A0899,50 RUB");
    const QString c1 = QStringLiteral("150\u00A0100,50 RUB"), c2 = QStringLiteral("149\u00A0899,50 RUB");
    // An account with the sign 10 grows on the debit side and shrinks on the credit side; with 01
    // it is the reverse. Here both are 10, so the debit account gains and the credit account
    // loses.
    QTest::newRow("10 10") << "10" << "10" << "Счет активный." + plus + d1 << "Счет активный." + minus + c2 << true << false;
    QTest::newRow("01 01") << "01" << "01" << "Счет пассивный." + minus + d2 << "Счет пассивный." + plus + c1 << false << true;
    QTest::newRow("10 01") << "10" << "01" << "Счет активный." + plus + d1 << "Счет пассивный." + plus + c1 << true << true;
    QTest::newRow("01 10") << "01" << "10" << "Счет пассивный." + minus + d2 << "Счет активный." + minus + c2 << false << false;
    // In this pair and the next, 11 and 00 are counted like 01: down on the debit side, up on the
    // credit side.
    QTest::newRow("11 00") << "11" << "00" << "Балансовый счёт." + minus + d2 << "Счёт без признака." + plus + c1 << false << true;
    QTest::newRow("00 11") << "00" << "11" << "Счёт без признака." + minus + d2 << "Балансовый счёт." + plus + c1 << false << true;
    // A mix of 10 with 11 has no rule; the empty texts stand for an error box instead of a
    // forecast.
    QTest::newRow("unknown") << "10" << "11" << "" << "" << false << false;
}

void TestFreeTransact::signPairs()
{
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(QString, debitText);
    QFETCH(QString, creditText);
    QFETCH(bool, debitTeal);
    QFETCH(bool, creditTeal);
    Env env;
    Editor e(env);
    QVERIFY(e.ok);
    e.Pick(0, "debit", kRubDebit);
    e.Pick(0, "credit", kRubCredit);
    e.C<QLineEdit>(0, QStringLiteral("amount_edit"))->setText(QStringLiteral("100,50"));
    // The signs given by the server are written over in the labels, so SetZenkInfo is shown to
    // take them from there. The picked accounts still give the balances.
    e.C<QLabel>(0, QStringLiteral("lbl_debit_zenk_addition"))->setText(debit);
    e.C<QLabel>(0, QStringLiteral("lbl_credit_zenk_addition"))->setText(credit);
    env.messages->shown.clear();
    e.dialog.SetZenkInfo(e.Band(0));
    QLabel* d = e.C<QLabel>(0, QStringLiteral("label_debit_zenk_info"));
    QLabel* c = e.C<QLabel>(0, QStringLiteral("label_credit_zenk_info"));
    QCOMPARE(d->text(), debitText);
    QCOMPARE(c->text(), creditText);
    // Here both texts are empty, and the box names the pair of signs. The return skips the colour
    // checks, which have no forecast to judge.
    if (debitText.isEmpty()) {
        QCOMPARE(env.Boxes(), QStringList{"E:Не предусмотрено системой! (Debet zenk: " + debit + ", Credit zenk: "
                                          + credit + ")"});
        return;
    }
    QVERIFY(env.Boxes().isEmpty());
    const QString teal = QStringLiteral("#008080"), purple = QStringLiteral("#800080");
    // Teal goes with a growing balance and purple with a falling one in each row of the table.
    QVERIFY(d->styleSheet().contains(debitTeal ? teal : purple));
    QVERIFY(c->styleSheet().contains(creditTeal ? teal : purple));
}

void TestFreeTransact::cloneMakesOneBandPerPosting()
{
    Env env;
    // An operation number makes Editor open the dialog for cloning. Editor passes false as the
    // last argument of Prepare and the request says subdealers=-1; the next test passes true and
    // gets "all".
    Editor e(env, QStringLiteral("1000000000000102"));
    QVERIFY(e.ok);
    QCOMPARE(actiontest::OwnParams(env.Sent(QStringLiteral("getparams_finoperation")).value(0)),
             (QStringList{"transact_num=1000000000000102", "archive=0", "subdealers=-1"}));
    QCOMPARE(e.dialog.Bands().size(), 3);
    // The operation has one debit account and three credit accounts, one posting each, and the
    // bands keep this order.
    const QStringList credits{kRubCredit, QStringLiteral("70601810000000000001"), QStringLiteral("47422810000000000007")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ComboGetValue(e.List(i, "debit")), kRubDebit);
        QCOMPARE(ComboGetValue(e.List(i, "credit")), credits[i]);
        QCOMPARE(e.Uid(i, "debit")->text(), kOwner);
        QVERIFY(!e.C<QCheckBox>(i, QStringLiteral("check_box_debit_active"))->isChecked());
        QCOMPARE(e.C<QComboBox>(i, QStringLiteral("curr_combo_box"))->currentText(), QStringLiteral("RUB"));
    }
    // Shown with the program's separator, sent with ".".
    QCOMPARE(e.C<QLineEdit>(0, QStringLiteral("amount_edit"))->text(), QStringLiteral("15\u00A0000,00"));
    QCOMPARE(e.C<QPlainTextEdit>(0, QStringLiteral("appointment_edit"))->toPlainText(),
             QStringLiteral("Сумма перевода по договору № 17"));
    QVERIFY(e.Band(0)->Header()->text().startsWith(QStringLiteral("# 1: Дт. ")));
    // Date, time and status are the operator's.
    QCOMPARE(e.dialog.cbDone->currentIndex(), -1);
    QVERIFY(e.dialog.dtpDate->IsEmpty());
    QVERIFY(env.Boxes().isEmpty());
}

void TestFreeTransact::cloneWithoutPostingsFails()
{
    Env env;
    env.f.server->onCommand(QStringLiteral("getparams_finoperation"),
                            [](const standin::RecordedRequest&) { return standin::Answer::success(); });
    // The dialog is made without Editor, which would register its own fixture for the command
    // answered above.
    TfmFreeTransact dialog;
    QVERIFY(!dialog.Prepare(QStringLiteral("1000000000000102"), otClone, true));
    QCOMPARE(env.Param(QStringLiteral("getparams_finoperation"), QStringLiteral("subdealers")), QStringLiteral("all"));
    // The message names the missing part of the answer, and no half-filled band is left behind.
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY2(env.Boxes().first().startsWith(QStringLiteral("E:")) && env.Boxes().first().contains(QStringLiteral("kernel_entry")),
             qPrintable(env.Boxes().first()));
    QVERIFY(dialog.Bands().isEmpty());
}

BREVANTO_QTEST(TestFreeTransact)

} // namespace tst_FreeTransact

#include "tst_FreeTransact.moc"
