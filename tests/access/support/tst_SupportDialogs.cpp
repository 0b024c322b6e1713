// New support topics and the ticket categories against the stand-in.
#include "access/support/SupportDialogs.h"
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "tests/access/support/SupportTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SupportDialogs {

using namespace supporttest;

namespace {

// Runs the new-topic dialog, the category editor and the category list without showing them: the
// tests fill the widgets, call the click handlers directly, then read back the requests the
// session recorded and the message boxes it collected. Each test starts with its own Session, so
// request counts begin at zero and the dialogs, declared later, are destroyed before it. Combos
// and check lists are loaded before anything is chosen in them. Collected boxes are plain strings
// whose prefix tells their kind, "E:" on the refusals and "I:" on the saved notice.
QStringList Checked(const QListWidget* list)
{
    QStringList out;
    // A row counts only when it is user-checkable and fully checked, so a partially checked one is
    // left out. Codes come out in list order, which the callers rely on when they compare with an
    // ordered list.
    for (int i = 0; i < list->count(); ++i)
        if ((list->item(i)->flags() & Qt::ItemIsUserCheckable) && list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

} // namespace

class TestSupportDialogs : public QObject
{
    Q_OBJECT

private slots:
    void theNewTopicOffersCategoriesAndUrgenciesFromTheirOwnLists()
    {
        Session t;
        TfmSupportAdminCreateTopic d;
        d.LoadLists();
        // Exactly one request per command: the two combos are filled from different lists, and
        // neither the constructor nor LoadLists fetches one twice.
        QCOMPARE(t.sent(QStringLiteral("getlist_support_category")).size(), 1);
        QCOMPARE(t.sent(QStringLiteral("getlist_support_urgency")).size(), 1);
        const auto texts = [](QComboBox* combo) {
            QStringList out;
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
            return out;
        };
        QCOMPARE(texts(d.cbUrgency), (QStringList{"Низкая", "Средняя", "Высокая"}));
        QCOMPARE(texts(d.cbCategory).first(), QStringLiteral("Платежи"));
        d.cbUrgency->setCurrentIndex(2);
        // The user is filled in before the first click, so the two refusals below can come only
        // from the topic and the message.
        d.edtUserId->setText(QStringLiteral("000000000000042"));
        // An empty topic, or one without a message, is refused and nothing is sent.
        d.CreateClick();
        d.edtTopic->setText(QStringLiteral("Вопрос"));
        d.CreateClick();
        QVERIFY(t.sent(QStringLiteral("admin_add_support_topic")).isEmpty());
        // On the first click both fields are empty but only the topic is named, so the check stops
        // at the first empty field. The second click, with the topic typed, gets as far as the
        // message.
        QCOMPARE(t.boxes(), (QStringList{"E:Заполните поле \"Тема\".", "E:Заполните поле \"Сообщение\"."}));
        d.mMessage->setPlainText(QStringLiteral("Текст"));
        d.CreateClick();
        // Index 2 is the third entry, "Высокая", and "3" is sent: the request carries the entry's
        // code, not its position or its text.
        QCOMPARE(t.sent(QStringLiteral("admin_add_support_topic")).last().param(QStringLiteral("urgency")),
                 QStringLiteral("3"));
    }

    void aNewTopicGoesToAUserToAllOrToAnOperation()
    {
        Session t;
        TfmSupportAdminCreateTopic d;
        d.LoadLists();
        QCOMPARE(d.cbCategory->currentIndex(), 0);
        QCOMPARE(d.cbCategory->count(), 4);   // no "all" entry
        // The dialog is not shown, so isVisible() would be false for its children whatever their
        // state. isVisibleTo(&d) tells whether they would appear if the dialog did.
        QVERIFY(d.edtUserId->isVisibleTo(&d));
        QVERIFY(!d.edtTransact->isVisibleTo(&d));

        struct Case
        {
            const char* category;
            bool forAll;
            const char* userId;
        };
        // Both edits stay filled throughout, so category and check box alone decide user_id. Under
        // "90" it carries the operation number 5551234 even with the box ticked; under "1" the
        // ticked box gives "all"; under "2" the typed list of two ids goes out unchanged.
        const Case cases[] = {{"90", false, "5551234"}, {"90", true, "5551234"}, {"1", true, "all"},
                              {"2", false, "000000000000042,000000000000043"}};
        d.edtTransact->setText(QStringLiteral("5551234"));
        d.edtUserId->setText(QStringLiteral("000000000000042,000000000000043"));
        d.edtTopic->setText(QStringLiteral("Тема"));
        d.mMessage->setPlainText(QStringLiteral("Текст"));
        for (const Case& c : cases) {
            ComboSetValue(d.cbCategory, QLatin1String(c.category));
            // setChecked also works on a hidden box, which is how the second case gets "for all"
            // ticked under category 90.
            d.chkForAll->setChecked(c.forAll);
            const bool operation = QLatin1String(c.category) == QLatin1String("90");
            QCOMPARE(d.edtTransact->isVisibleTo(&d), operation);
            QCOMPARE(d.edtUserId->isVisibleTo(&d), !operation);
            QCOMPARE(d.chkForAll->isVisibleTo(&d), !operation);
            d.CreateClick();
            // Requests pile up over the loop, so each case looks at the last one.
            const auto sent = t.sent(QStringLiteral("admin_add_support_topic"));
            QCOMPARE(sent.last().param(QStringLiteral("user_id")), QLatin1String(c.userId));
            QCOMPARE(sent.last().param(QStringLiteral("category")), QLatin1String(c.category));
            QCOMPARE(sent.last().param(QStringLiteral("urgency")), QStringLiteral("1"));
            QCOMPARE(sent.last().param(QStringLiteral("topic")), QStringLiteral("Тема"));
            QCOMPARE(sent.last().param(QStringLiteral("message")), QStringLiteral("Текст"));
        }
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(t.boxes().isEmpty());

        // A refusal keeps the dialog for another try.
        TfmSupportAdminCreateTopic refused;
        refused.edtTopic->setText(QStringLiteral("Тема"));
        refused.mMessage->setPlainText(QStringLiteral("Текст"));
        // Scripted after the four successful sends, so the refusal meets this click alone. Its
        // text is expected back unchanged as the error box.
        t.f.server->script(QStringLiteral("admin_add_support_topic"), {standin::Step::retryCode(12, QStringLiteral("Нет прав"))});
        refused.CreateClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Нет прав"));
        // Rejected is the result a QDialog starts with, so this shows that the dialog was not
        // accepted, not that it was closed.
        QCOMPARE(refused.result(), int(QDialog::Rejected));
    }

    void aCategoryIsEditedWithItsSeriesStaffAndResponsible()
    {
        Session t;
        TFmTicketCategories d(otEdit, QStringLiteral("1"));
        // The lists are loaded first, then the category, whose codes show up as ticked rows and as
        // the chosen person in the combo.
        QVERIFY(d.LoadLists());
        QVERIFY(d.LoadCategory());
        QCOMPARE(d.edtName->text(), QStringLiteral("Платежи"));
        QCOMPARE(Checked(d.clbPassports), (QStringList{QStringLiteral("12"), QStringLiteral("22")}));
        QCOMPARE(ComboGetValue(d.cbUserBind), QStringLiteral("8"));
        // Saved with nothing changed, so the request has to give back what was loaded: the ticked
        // passports 12 and 22 return as "12,22".
        d.SaveClick();
        auto sent = t.sent(QStringLiteral("setparams_support_category"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("category")), QStringLiteral("1"));
        QCOMPARE(sent[0].param(QStringLiteral("code_users")), QStringLiteral("7"));
        QCOMPARE(sent[0].param(QStringLiteral("passports_code")), QStringLiteral("12,22"));
        QCOMPARE(sent[0].param(QStringLiteral("code_user_bind")), QStringLiteral("8"));
        QCOMPARE(sent[0].param(QStringLiteral("emails")), QStringLiteral("pay@example.org"));
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Категория сохранена."));

        // A new category with nothing chosen sends empty lists and no responsible person.
        TFmTicketCategories add(otAdd, QString());
        QVERIFY(add.LoadLists());
        QCOMPARE(add.cbUserBind->currentText(), QStringLiteral("Ответственное лицо отсутствует"));
        add.edtName->setText(QStringLiteral("Новая"));
        add.SaveClick();
        sent = t.sent(QStringLiteral("add_support_category"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent[0].has(QStringLiteral("category")));
        for (const char* empty : {"code_users", "passports_code", "code_user_bind"}) {
            // Presence is checked apart from the value, so a parameter left out fails as well as
            // one that is filled; QVERIFY2 prints its name.
            QVERIFY2(sent[0].has(QLatin1String(empty)), empty);
            QCOMPARE(sent[0].param(QLatin1String(empty)), QString());
        }
        // The refused mode has to return at once: nothing here would close a modal dialog if one
        // opened.
        QVERIFY(!EditTicketCategories(QStringLiteral("1"), otClone));
    }

    void deletingACategoryFetchesTheListAgain()
    {
        Session t;
        TFmSupportCategories list(nullptr);
        QVERIFY(list.Refresh());
        QVERIFY(list.btnDelete->isEnabled());
        // DeleteClick takes the category from the current record, so the cursor is first moved to
        // the row with code 2.
        list.DataSet()->SetRecNo(list.FindRow(QStringLiteral("code"), QStringLiteral("2")));
        list.DeleteClick();
        const auto sent = t.sent(QStringLiteral("delete_support_category"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("category")), QStringLiteral("2"));
        // One fetch from Refresh and one after the deletion.
        QCOMPARE(t.sent(QStringLiteral("getlist_support_category")).size(), 2);
        QVERIFY(t.boxes().isEmpty());

        // A first fetch that fails does not show the dialog.
        t.f.server->script(QStringLiteral("getlist_support_category"), {standin::Step::retryCode(3, QStringLiteral("Нет"))});
        QVERIFY(!GetListCategories());
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Нет"));
    }
};

BREVANTO_QTEST(TestSupportDialogs)

} // namespace tst_SupportDialogs

#include "tst_SupportDialogs.moc"
