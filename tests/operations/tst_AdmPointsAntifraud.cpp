// The antifraud points against the stand-in: the filters and what each sends, the version list of a rule, the
// user's name lookup and the hand-made accrual.
#include "core/dictionaries/LocalData.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/text/TextUtils.h"
#include "operations/OperationsOpeners.h"
#include "operations/antifraud/AdmPointsAntifraud.h"
#include "platform/MemTable.h"
#include "shell/mainwindow/MainEntries.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/Keywords.h"

#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmPointsAntifraud {

using namespace actiontest;
using testsupport::LoadKeywords;
using standin::Answer;

namespace {

// Returns the item texts in row order, so comparing against a list checks the count, the wording
// and the order at once.
QStringList Items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

} // namespace

// Each slot makes its own Session ahead of the widgets it tests. Locals die in reverse order, so
// the session outlives the screen or dialog that sends through it.
class TestAdmPointsAntifraud : public QObject
{
    Q_OBJECT

private slots:
    // Walks one screen through three filter states and reads the newest list request after each,
    // so what the controls show and what is sent are checked together.
    void filtersSendOnlyWhatApplies()
    {
        Session s;
        QString err;
        QVERIFY2(LoadKeywords(s.f, err), qPrintable(err));
        // Both answers have to be registered before LoadFilters, which fills the rule list and
        // also leaves the points list loaded.
        for (const char* cmd : {"getlist_anti_fraud", "getlist_anti_fraud_points"})
            s.Fixture(QLatin1String(cmd));
        QWidget sheet;
        // The sheet is declared first so that the screen is destroyed before it; in the other
        // order a parent sheet would delete an object that lives on the stack.
        TfmAdmPointsAntifraud screen(nullptr, &sheet);
        screen.LoadFilters();
        QCOMPARE(s.Boxes(), QStringList());
        QCOMPARE(Items(screen.cbAuthorType), (QStringList{"==ВСЕ==", "Сотрудник", "Скрипт антифрода"}));
        QCOMPARE(ComboGetValue(screen.cbAuthorType), QStringLiteral("-1"));
        QCOMPARE(screen.cbRule->itemText(0), QStringLiteral("11: Крупные платежи ночью"));
        QVERIFY(!screen.FrameDate->timeBegin->isEnabled() && !screen.FrameDate->timeEnd->isEnabled());
        QCOMPARE(screen.DataSet()->RecordCount(), 4);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The whole list is compared, so an untouched filter that still sent a parameter would
        // fail here. The author type stands at -1 and is left out, while both dates go as today
        // although their edits are disabled.
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("getlist_anti_fraud_points")).last()),
                 (QStringList{"date_start=" + today, "date_end=" + today}));

        // A rule chosen under the script author offers its versions; switching to all disables and drops both.
        ComboSetValue(screen.cbAuthorType, QStringLiteral("script"));
        QVERIFY(screen.cbRule->isEnabled() && !screen.cbVersion->isEnabled());
        // The value is the bare rule number, not the item text: "11: Крупные платежи ночью" is
        // picked as 11 and goes out as script_anti_fraud=11.
        ComboSetValue(screen.cbRule, QStringLiteral("11"));
        QCOMPARE(Items(screen.cbVersion), (QStringList{"1", "2", "3"}));
        QVERIFY(screen.cbVersion->isEnabled());
        ComboSetValue(screen.cbVersion, QStringLiteral("2"));
        // The blanks around the number are deliberate: person_uid is expected without them.
        screen.edtUser->setText(QStringLiteral(" 100000000000021 "));
        // The mark goes on once filters differ from what was last loaded and must be gone after
        // Refresh.
        QVERIFY(screen.ShowMarked());
        QVERIFY(screen.Refresh());
        QVERIFY(!screen.ShowMarked());
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("getlist_anti_fraud_points")).last()),
                 (QStringList{"author_type=script", "date_start=" + today, "date_end=" + today,
                              "person_uid=100000000000021", "script_anti_fraud=11", "script_anti_fraud_version=2"}));

        // Going back to -1 has to remove three parameters, author_type, script_anti_fraud and
        // script_anti_fraud_version, while the user filter stays.
        ComboSetValue(screen.cbAuthorType, QStringLiteral("-1"));
        QVERIFY(!screen.cbRule->isEnabled() && !screen.cbVersion->isEnabled());
        QVERIFY(screen.Refresh());
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("getlist_anti_fraud_points")).last()),
                 (QStringList{"date_start=" + today, "date_end=" + today, "person_uid=100000000000021"}));
        sheet.resize(1100, 500);
        sheet.show();
        QCoreApplication::processEvents();
        Shot(sheet, QStringLiteral("antifraud-points.png"));
    }

    void missingRuleTablesShowOneErrorAndStillList()
    {
        Session s;
        QString err;
        QVERIFY2(LoadKeywords(s.f, err), qPrintable(err));
        s.Fixture(QStringLiteral("getlist_anti_fraud_points"));
        // A default Answer carries no tables, so the command itself succeeds but the rules have
        // nothing to load from.
        s.f.server->onCommand(QStringLiteral("getlist_anti_fraud"), [](const RecordedRequest&) { return Answer(); });
        QWidget sheet;
        TfmAdmPointsAntifraud screen(nullptr, &sheet);
        screen.LoadFilters();
        QCOMPARE(s.Boxes().size(), 1);
        QVERIFY(s.Boxes().first().startsWith(QStringLiteral("E:")));
        QCOMPARE(screen.cbRule->count(), 0);
        // The four rows prove that the failed rule load did not stop the points request.
        QCOMPARE(screen.DataSet()->RecordCount(), 4);
    }

    void nameLookupAndSave()
    {
        InitGSxBigInt();   // the program's decimal comma
        Session s;
        s.Fixture(QStringLiteral("add_anti_fraud_points"));
        s.f.server->onCommand(QStringLiteral("sub_get_user_info"), [](const RecordedRequest&) {
            standin::AnswerTable t;
            t.name = QStringLiteral("user_data");
            for (const char* c : {"alias", "name", "value"})
                t.columns.append({QLatin1String(c), QLatin1String(c)});
            // The phone row comes first on purpose: a lookup that took the first row instead of
            // the full_name one would show the phone number.
            t.rows = {{"phone", "Телефон", "+7 900 123-45-67"}, {"full_name", "Полное имя", "Петров Сергей Иванович"}};
            Answer a;
            a.tables = {t};
            return a;
        });
        TFmAddAntifraudPoints dialog;
        // Fourteen digits send no lookup; the fifteenth, added below, sends exactly one.
        dialog.edtUser->setText(QStringLiteral("10000000000002"));
        QCOMPARE(s.Sent(QStringLiteral("sub_get_user_info")).size(), 0);
        QVERIFY(dialog.lblUserName->text().isEmpty());
        dialog.edtUser->setText(QStringLiteral("100000000000021"));
        QCOMPARE(s.Sent(QStringLiteral("sub_get_user_info")).size(), 1);
        QCOMPARE(s.Sent(QStringLiteral("sub_get_user_info")).last().param("uid"), QStringLiteral("100000000000021"));
        QCOMPARE(dialog.lblUserName->text(), QStringLiteral("Петров Сергей Иванович"));
        // Fifteen characters again, but the last is a letter: length alone must not trigger a
        // lookup, and the name found earlier must not stay beside a changed number.
        dialog.edtUser->setText(QStringLiteral("10000000000002x"));
        QVERIFY(dialog.lblUserName->text().isEmpty());
        QCOMPARE(s.Sent(QStringLiteral("sub_get_user_info")).size(), 1);

        // Entering a zero clears it; leaving it empty puts the zero back.
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        // The focus events are sent straight to the edit because the dialog is never shown here
        // and would get no real focus.
        QCoreApplication::sendEvent(dialog.edtPoints, &in);
        QVERIFY(dialog.edtPoints->text().isEmpty());
        QCoreApplication::sendEvent(dialog.edtPoints, &out);
        QCOMPARE(dialog.edtPoints->text(), QStringLiteral("0"));
        dialog.edtPoints->clear();
        // Typed key by key, so the text passes whatever input checks the edit has; setText in the
        // loop below bypasses a validator, as a way to get bad text in.
        QTest::keyClicks(dialog.edtPoints, QStringLiteral("-2,5"));

        dialog.edtUser->setText(QStringLiteral("100000000000021"));
        dialog.mmComment->setPlainText(QStringLiteral("Жалоба"));
        // A text that is no number, typed or pasted, is refused naming the field; nothing goes and it stays.
        s.messages->shown.clear();
        for (const QString& bad : {QStringLiteral("1-5"), QStringLiteral("сто")}) {
            const QString typed = dialog.edtPoints->text();
            dialog.edtPoints->setText(bad);
            dialog.btnSaveClick();
            QCOMPARE(s.Sent(QStringLiteral("add_anti_fraud_points")).size(), 0);
            QVERIFY2(s.Boxes().size() == 1 && s.Boxes().first().contains(QStringLiteral("\"Количество баллов\"")),
                     qPrintable(s.Boxes().join(u'|')));
            QCOMPARE(dialog.edtPoints->text(), bad);
            // Emptied on each pass, since the check above expects exactly one box. The good text
            // is then put back for the final save.
            s.messages->shown.clear();
            dialog.edtPoints->setText(typed);
        }
        dialog.btnSaveClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The typed comma leaves as a point: "-2,5" is sent as number=-2.5.
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("add_anti_fraud_points")).last()),
                 (QStringList{"uid=100000000000021", "number=-2.5", "comment=Жалоба"}));
        QCOMPARE(s.Boxes(), QStringList());
    }

    void refusedSaveKeepsTheDialogOpen()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("add_anti_fraud_points"), [](const RecordedRequest&) {
            return Answer::refusal(5, QStringLiteral("Пользователь не найден"));
        });
        bool saved = true;
        // Has to be set up before AddAntifraudPoints, which blocks in the modal dialog until the
        // reject below closes it.
        WhenModal<TFmAddAntifraudPoints>([&](TFmAddAntifraudPoints* dialog) {
            dialog->edtUser->setText(QStringLiteral("1"));
            dialog->btnSave->click();
            QVERIFY(dialog->isVisible());
            dialog->reject();
        });
        saved = AddAntifraudPoints();
        QVERIFY(!saved);
        // The server's own refusal text is shown, so even the one-digit user number was sent on
        // save.
        QCOMPARE(s.Boxes(), QStringList{"E:Пользователь не найден"});
    }

    // The management menu's item reaches this screen as a tab.
    void reachedFromTheMainWindow()
    {
        Session s;
        const TMainEntry* entry = nullptr;
        for (const TMainEntry& e : MainEntries())
            if (e.Caption == QStringLiteral("Баллы антифрода") && e.Kind == TEntryKind::Tab)
                entry = &e;
        QVERIFY(entry);
        QCOMPARE(entry->Command, 16303);
        // The openers must be registered before the registry is asked for the entry's screen.
        RegisterOperationsOpeners();
        QVERIFY(Openers().HasScreen(entry->Opener));
        QWidget sheet;
        TChildForm* screen = Openers().Screen(entry->Opener)(&sheet, &sheet, {});
        // The cast gives null for a null or different screen, and the check then ends the test
        // before the title is read.
        QVERIFY(qobject_cast<TfmAdmPointsAntifraud*>(screen));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Антифрод"));
    }
};

BREVANTO_QTEST(TestAdmPointsAntifraud)

} // namespace tst_AdmPointsAntifraud

#include "tst_AdmPointsAntifraud.moc"
