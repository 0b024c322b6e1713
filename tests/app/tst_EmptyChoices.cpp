// Empty or impossible choices on the demo set: each save is refused with a box that names what is missing, and
// its command never reaches the server; where an empty choice can be meant, the user is asked first.
#include "core/service/dmApi.h"
#include "network/incass/Incass2CollectorsList.h"
#include "network/points/PointComiss.h"
#include "operations/actions/ActivateMomentalPay.h"
#include "operations/management/AdminNewsParams.h"
#include "operations/management/FreeTransact.h"
#include "platform/MemTable.h"
#include "shell/dialogs/PickListSupport.h"
#include "tests/support/DemoSession.h"
#include "tests/support/StandinRequests.h"
#include "users/operations/UserPassport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_EmptyChoices {

namespace {

// Makes the row of the operator tree whose "code" is `code` current; false when there is none.
bool GoToCode(TMemTable& table, const char* code)
{
    // Rows are tried from the top and the first match wins. The codes are compared whole, so "1"
    // would not stop at "10". SetRecNo runs only on a match, so a failed search leaves the current
    // row where it was.
    for (int row = 0; row < table.RecordCount(); ++row)
        if (picklists::CellText(table, row, QStringLiteral("code")) == QLatin1String(code)) {
            table.SetRecNo(row);
            return true;
        }
    return false;
}

// Fetches the list of passport types that the news dialog's Prepare takes as its second argument.
// A failed request gives a null pointer and drops the error text, so the caller must test the
// result before using it.
IResultCMDPtr PassportSeries()
{
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("series"), QStringLiteral("adm_getlist_type_passport"),
                          QStringLiteral("semtra/rights.py"), CreateHybridArray(), 1, 0, res, err))
        return nullptr;
    return res;
}

} // namespace

// The two tests belong together: the first proves that an empty choice is stopped, the second that
// the same dialogs still send when the choice is meant. A dialog that refused everything would
// pass the first and fail the second.
class TestEmptyChoices : public QObject
{
    Q_OBJECT
private slots:
    void refusedWithTheMissingNamed()
    {
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));
        QVERIFY2(demo.LoadSessionDictionaries(why), qPrintable(why));

        struct Case
        {
            const char* what;
            // The command that must not go out.
            const char* cmd;
            // Drives the dialog to its save; false when it could not be got there.
            std::function<bool()> drive;
            // The boxes shown, as testsupport::Boxes gives them.
            QStringList boxes;
        };
        const QString noSeries = QStringLiteral("W?:Не отмечена ни одна серия цифрового паспорта. У выбранных "
                                                "пользователей будут сняты все серии цифрового паспорта. Продолжить?");
        const QString group = QStringLiteral("E:Выбрана группа операторов, а не оператор. Выберите оператора, на "
                                             "которого перепроводится платеж.");
        // Builds the drive step for one row of the operator tree. The lambda keeps only the
        // pointer, which stays valid because the codes are string literals. The row has to be
        // current before ASelectedForm is called, and a missing code ends the case as not driven.
        // There is no dialog result to look at here, so the verdict rests on the box and on
        // get_form_fields not being sent.
        const auto repost = [](const char* code) {
            return [code] {
                TfmMomental tree;
                QString err;
                if (!tree.LoadListMomentalPaymentOperators(err) || !GoToCode(*tree.Table(), code))
                    return false;
                tree.ASelectedForm();
                return true;
            };
        };
        const Case cases[] = {
            {"several users' passport with no series, not confirmed", "right_setparams_trust",
             [&demo] {
                 TfmUserPassport dialog;
                 if (!dialog.LoadManyUsers(true, {QStringLiteral("11"), QStringLiteral("12")}))
                     return false;
                 dialog.mComment->setPlainText(QStringLiteral("пересмотр"));
                 // The answer is queued before ApplyExecute because the question comes up inside
                 // that call.
                 demo.messages->answers.enqueue(ui::Answer::No);
                 dialog.ApplyExecute();
                 // Zero is QDialog::Rejected and also the result of a dialog that has not been
                 // closed. A save that went through and accepted the dialog would therefore make
                 // the drive return false.
                 return dialog.result() == 0;
             },
             {noSeries}},
            {"point commission with no point", "set_formpoint",
             [] {
                 TfmPointComiss dialog;
                 if (!dialog.FormShow())
                     return false;
                 // Index -1 is Qt's "nothing selected". The combo's signals are blocked so that
                 // code listening to them does not react to the change, and they stay blocked
                 // through the save, until the lambda returns.
                 const QSignalBlocker blocker(dialog.cbNumPoint);
                 dialog.cbNumPoint->setCurrentIndex(-1);
                 dialog.btnSaveClick();
                 return dialog.result() == 0;
             },
             {QStringLiteral("E:Не выбрана точка: выберите точку, для которой сохраняется комиссия.")}},
            {"re-posting to \"all operators\"", "get_form_fields", repost("0"), {group}},
            {"re-posting to a group", "get_form_fields", repost("10"), {group}},
            {"re-posting to a group typed \"None\"", "get_form_fields", repost("20"), {group}},
            {"news without its Russian subject", "setparams_news",
             [] {
                 const IResultCMDPtr series = PassportSeries();
                 TfmAdminNewsParams dialog(otAdd);
                 if (!series || !dialog.Prepare(QString(), series))
                     return false;
                 // Blanks instead of an empty string: the subject has to count as missing even
                 // though the field holds three characters.
                 dialog.edtTitle->setText(QStringLiteral("   "));
                 dialog.SaveData();
                 return dialog.result() == 0;
             },
             {QStringLiteral("E:Не заполнена тема новости на русском языке (\"Тема:\", язык RU).")}},
            {"free transaction with one account on both sides", "create_free_transact",
             [] {
                 TfmFreeTransact dialog;
                 if (!dialog.Prepare(QString(), otAdd, false))
                     return false;
                 dialog.btnEditDateClick();
                 dialog.cbDone->setCurrentIndex(0);
                 TFreeTransactBand* band = dialog.Bands().first();
                 const QString zenk = QStringLiteral("40817810000000000042");
                 // Both sides get the same user and the same account. The pattern's %1 gives
                 // combo_edit_debit_user_id and combo_box_debit_zenk on the first pass, then the
                 // credit pair.
                 for (const char* side : {"debit", "credit"}) {
                     dialog.GetControl<QLineEdit>(band, QStringLiteral("combo_edit_%1_user_id").arg(QLatin1String(side)))
                         ->setText(QStringLiteral("100000000000042"));
                     auto* list =
                         dialog.GetControl<QComboBox>(band, QStringLiteral("combo_box_%1_zenk").arg(QLatin1String(side)));
                     // If the account is not in the list, findData returns -1, the combo is left
                     // without a selection and its data reads as an empty string. The check below
                     // then ends the case as not driven, before any save is tried.
                     list->setCurrentIndex(list->findData(zenk));
                     if (list->currentData().toString() != zenk)
                         return false;
                 }
                 // The sum and the purpose are filled in so that the refusal is about the matching
                 // accounts and not about a blank field.
                 dialog.GetControl<QLineEdit>(band, QStringLiteral("amount_edit"))->setText(QStringLiteral("10"));
                 dialog.GetControl<QPlainTextEdit>(band, QStringLiteral("appointment_edit"))
                     ->setPlainText(QStringLiteral("Перенос"));
                 dialog.btnSaveClick();
                 return dialog.result() == 0;
             },
             {QStringLiteral("E:Счет кредита проводки совпадает со счетом дебета: выберите для кредита другой счет!")}},
            {"collector without a name", "add_collector",
             [] {
                 TfmIncass2Collector dialog;
                 dialog.edtFio->setText(QStringLiteral("  "));
                 dialog.btnApply->click();
                 // The name must still read as two blanks: a refusal leaves what was typed
                 // untouched.
                 return dialog.result() == 0 && dialog.edtFio->text() == QLatin1String("  ");
             },
             {QStringLiteral("E:Заполните поле \"ФИО\".")}},
        };
        for (const Case& c : cases) {
            // All cases share one session, so boxes and unused answers of the previous case are
            // dropped; a leftover answer could otherwise reply to this case's question.
            demo.messages->shown.clear();
            demo.messages->answers.clear();
            // The requests are counted before and after because the log grows over the whole
            // session, and three cases watch get_form_fields. With two such requests before the
            // drive, there must still be two after it.
            const qsizetype before = testsupport::RequestsOf(*demo.f.server, QLatin1String(c.cmd)).size();
            const bool driven = c.drive();
            // Taken before the first check, so that a drive that failed can report the boxes it
            // raised.
            const QStringList boxes = testsupport::Boxes(*demo.messages);
            QVERIFY2(driven, qPrintable(QStringLiteral("%1: not driven to its save (%2)")
                                            .arg(QLatin1String(c.what), boxes.join(u';'))));
            QVERIFY2(testsupport::RequestsOf(*demo.f.server, QLatin1String(c.cmd)).size() == before,
                     qPrintable(QStringLiteral("%1: \"%2\" was sent").arg(QLatin1String(c.what), QLatin1String(c.cmd))));
            // The whole list is compared, so an extra box, a missing one or a different order
            // fails the case too.
            QVERIFY2(boxes == c.boxes, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), boxes.join(u';'))));
        }
    }

    // What the empty choices leave meant: confirmed, the series are taken away; "all points" saves for all.
    void meantEmptyChoicesStillGo()
    {
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));

        TfmUserPassport passport;
        QVERIFY(passport.LoadManyUsers(true, {QStringLiteral("11"), QStringLiteral("12")}));
        passport.mComment->setPlainText(QStringLiteral("пересмотр"));
        // Same steps as the refused case, but with Yes queued: the command must now go out once,
        // with no series and with both users joined by a comma.
        demo.messages->answers.enqueue(ui::Answer::Yes);
        passport.ApplyExecute();
        const auto sent = testsupport::RequestsOf(*demo.f.server, QStringLiteral("right_setparams_trust"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("passports_code")), QString());
        QCOMPARE(sent.first().param(QStringLiteral("id_user")), QStringLiteral("11,12"));

        TfmPointComiss commission;
        QVERIFY(commission.FormShow());
        {
            // The inner scope lifts the block before the save, so only the index change goes
            // unnoticed by listeners.
            const QSignalBlocker blocker(commission.cbNumPoint);
            commission.cbNumPoint->setCurrentIndex(0);
        }
        demo.messages->shown.clear();
        commission.btnSaveClick();
        const auto saved = testsupport::RequestsOf(*demo.f.server, QStringLiteral("set_formpoint"));
        QCOMPARE(saved.size(), 1);
        // Two different values of -1 meet here: the combo's index 0 is sent as num_point "-1",
        // while a combo index of -1 is the missing choice that the first test expects to be
        // refused.
        QCOMPARE(saved.first().param(QStringLiteral("num_point")), QStringLiteral("-1"));
    }
};

BREVANTO_QTEST(TestEmptyChoices)

} // namespace tst_EmptyChoices

#include "tst_EmptyChoices.moc"
