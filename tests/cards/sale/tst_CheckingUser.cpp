// The card-sale wizard against the stand-in.
#include "cards/sale/CheckingUser.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "tests/cards/sale/SaleTesting.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CheckingUser {

using namespace saletest;

namespace {

// Sets all five search fields on each call, so an argument given as {} clears its field. The order
// is surname, phone, email, id, account; no search starts until the test clicks btnSearch.
void Type(TfmCheckingUser& w, const QString& surname, const QString& phone, const QString& email, const QString& id,
          const QString& zenk)
{
    w.edtSurname->setText(surname);
    w.edtPhone->setText(phone);
    w.edtEmail->setText(email);
    w.edtId->setText(id);
    w.edtZenk->setText(zenk);
}

} // namespace

class TestCheckingUser : public QObject
{
    Q_OBJECT

private slots:
    // Each row breaks one rule and keeps the other: the first has an account but no surname, the
    // second a surname but no identifier. The box therefore tells which check stopped the search.
    void searchChecks_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("zenk");
        QTest::addColumn<QString>("box");
        QTest::newRow("no surname") << "" << "100200300" << "E:Необходимо ввести ввести фамилию клиента.";
        QTest::newRow("no identifier") << "Щукина" << "" << "E:Необходимо указать EMail или Id или номер счета.";
    }
    void searchChecks()
    {
        QFETCH(QString, surname);
        QFETCH(QString, zenk);
        QFETCH(QString, box);
        Session t;
        ServeSale(*t.f.server);
        TfmCheckingUser w;
        Type(w, surname, {}, {}, {}, zenk);
        w.btnSearch->click();
        QCOMPARE(t.boxes(), QStringList{box});
        QVERIFY(t.sent(QStringLiteral("control_user_with_params")).isEmpty());
        QVERIFY(!w.Found());
    }

    // An account number next to the surname is identifier enough. The unused fields still show up
    // as empty values such as "id=", and an answer without a user leaves the wizard on page 0 with
    // Next disabled.
    void accountAloneSearchesAndNobodyIsTold()
    {
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("control_user_with_params"), QStringLiteral("single/control_user_none.xml")}});
        TfmCheckingUser w;
        w.show();
        Type(w, QStringLiteral("Щукина"), {}, {}, {}, QStringLiteral("100200300"));
        w.btnSearch->click();
        const auto sent = t.sent(QStringLiteral("control_user_with_params"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/varnel_card.py"));
        QCOMPARE(Fields(sent.first(), {"id", "mobile", "email", "last_name", "zenk", "search_user_all_params"}),
                 (QStringList{"id=", "mobile=", "email=", "last_name=Щукина", "zenk=100200300",
                              "search_user_all_params=1"}));
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Пользователь не найден.")});
        QCOMPARE(w.currentId(), 0);
        QVERIFY(!w.button(QWizard::NextButton)->isEnabled());
    }

    // Several found: the row chosen in the list is the client sold to; a refusal stays, a sale goes back to step 1
    // with the search kept.
    void chosenRowIsSoldTo()
    {
        Session t;
        // Only the sale is overridden, with a refusal. The search keeps its default answer, which
        // holds two users.
        ServeSale(*t.f.server, {{QStringLiteral("sell_ulvenor_card_for_existed_user"), QStringLiteral("single/refused.xml")}});
        TfmCheckingUser w;
        ShowAt(w, 640, 520);
        Type(w, QStringLiteral("Щукин"), QStringLiteral("7900"), {}, {}, {});
        w.btnSearch->click();
        // A successful search moves the wizard to page 1 by itself; next() has not been called
        // yet.
        QCOMPARE(w.currentId(), 1);
        QCOMPARE(w.Users().RecordCount(), 2);
        // With several users found, the first row is current at once, so the label and the id
        // already describe it before anyone picks a row.
        QCOMPARE(w.lblClient->text(), QStringLiteral("Щукина Ёлка Эдуардовна"));
        QVERIFY(w.lblResult->text().startsWith(QStringLiteral("Пользователь найден.\n\r")));
        QCOMPARE(w.edtUserId->text(), QStringLiteral("710000000000021"));
        // Rows count from 0, so index 1 is the second user. The id changes from 710000000000021 to
        // 710000000000034, which shows that the current row decides the client, not the first one
        // found.
        w.grdUsers->View()->setCurrentIndex(w.grdUsers->View()->model()->index(1, 0));
        w.next();
        QCOMPARE(w.currentId(), 2);
        QCOMPARE(w.edtUserId->text(), QStringLiteral("710000000000034"));
        QCOMPARE(w.edtMobile->text(), QStringLiteral("79007654321"));
        QCOMPARE(w.edtPassport->text(), QStringLiteral("1905"));
        // No card, no sale: nothing is sent and the step stays.
        w.edtCardNumber->setText(QStringLiteral("  "));
        // The number typed is two blanks rather than nothing, so this also covers that a
        // blank-only number counts as missing.
        w.button(QWizard::FinishButton)->click();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Необходимо указать номер новой карты.")});
        QCOMPARE(t.sent(QStringLiteral("sell_ulvenor_card_for_existed_user")).size(), 0);
        QCOMPARE(w.currentId(), 2);
        // Emptied so that the next comparison of the whole list sees only what the sale attempt
        // says.
        t.messages->shown.clear();
        w.edtCardNumber->setText(QStringLiteral("2200123400000011"));
        w.edtSecretWord->setText(QStringLiteral("Ромашка"));
        ScreenShot(QStringLiteral("card-sale-step3"));
        w.button(QWizard::FinishButton)->click();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Недостаточно прав для операции")});
        QCOMPARE(w.currentId(), 2);
        QVERIFY(w.isVisible());

        // The answer is swapped on the running server while the wizard stays open, so the second
        // click repeats the sale with the card number and secret word already typed.
        t.f.server->onCommandFixture(QStringLiteral("sell_ulvenor_card_for_existed_user"),
                                     kFolder + QStringLiteral("sell_ulvenor_card_for_existed_user.xml"));
        w.button(QWizard::FinishButton)->click();
        const auto sold = t.sent(QStringLiteral("sell_ulvenor_card_for_existed_user"));
        // One refused and one accepted request; the attempt without a card number added none. The
        // last one is the accepted sale.
        QCOMPARE(sold.size(), 2);
        // The phone is the chosen user's 79007654321, not the "7900" typed for the search.
        QCOMPARE(Fields(sold.last(), {"user_id", "user_phone", "card_number", "secret_word"}),
                 (QStringList{"user_id=710000000000034", "user_phone=79007654321", "card_number=2200123400000011",
                              "secret_word=Ромашка"}));
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Карта успешно привязана к пользователю (ID: 710000000000034)"));
        QCOMPARE(w.currentId(), 0);
        QCOMPARE(w.edtSurname->text(), QStringLiteral("Щукин"));
        QVERIFY(w.button(QWizard::NextButton)->isEnabled());
        QVERIFY(w.isVisible());
    }

    // Cancel does not close this wizard: it returns to page 0 and clears the fields, the result
    // texts and the found users. A completed sale differs, as it returns to page 0 but keeps the
    // search.
    void cancelStartsOver()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmCheckingUser w;
        w.show();
        Type(w, QStringLiteral("Щукин"), {}, QStringLiteral("elka@example.org"), {}, {});
        w.btnSearch->click();
        w.next();
        w.button(QWizard::CancelButton)->click();
        QVERIFY(w.isVisible());
        QCOMPARE(w.currentId(), 0);
        QVERIFY(w.edtSurname->text().isEmpty() && w.edtEmail->text().isEmpty());
        QCOMPARE(w.lblClient->text(), QStringLiteral("Нет данных"));
        QVERIFY(w.lblResult->text().isEmpty());
        QCOMPARE(w.Users().RecordCount(), 0);
        // With the found users gone there is nobody to go on with, so Next is disabled again.
        QVERIFY(!w.button(QWizard::NextButton)->isEnabled());
    }

    void printsAndDetails()
    {
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("control_user_with_params"), QStringLiteral("single/control_user_one.xml")}});
        t.f.server->onCommandFixture(QStringLiteral("sub_get_user_info"), QStringLiteral("standin/users/user_data.xml"));
        // From here on each printed form lands in prints.shown as HTML text, so it has to exist
        // before the first print button is clicked.
        Prints prints;
        QVariantMap details;
        // Takes the place of the user details dialog and only records the arguments it is opened
        // with. The lambda holds a reference to the local map, so the registration has to be
        // cleared before the test returns.
        Openers().RegisterDialog(QStringLiteral("RegEditNew"), [&details](QWidget*, const TOpenArgs& args) {
            details = args;
            return false;
        });
        TfmCheckingUser w;
        w.show();
        Type(w, QStringLiteral("Щукина"), {}, {}, QStringLiteral("710000000000021"), {});
        w.btnSearch->click();
        w.next();
        w.btnDetails->click();
        QCOMPARE(details.value(QStringLiteral("uid")).toString(), QStringLiteral("710000000000021"));
        QCOMPARE(details.value(QStringLiteral("admin")).toBool(), true);
        Openers().Clear();

        // The IPDL button prints the IPDL form, not the questionnaire again.
        w.btnIpdl->click();
        // The count is checked after each button, 1 and then 2, so one click prints exactly one
        // form and last() is the form of that click.
        QCOMPARE(prints.shown.size(), 1);
        QVERIFY(prints.shown.last().contains(QStringLiteral("СВЕДЕНИЯ О ПРИНАДЛЕЖНОСТИ К ИНОСТРАННЫМ")));
        w.btnRules->click();
        QCOMPARE(prints.shown.size(), 2);
        QVERIFY(prints.shown.last().contains(QStringLiteral("ПРАВИЛА ИСПОЛЬЗОВАНИЯ КАРТЫ")));
        w.btnHistory->click();
        QCOMPARE(t.sent(QStringLiteral("get_user_detail_information")).first().param(QStringLiteral("user_id")),
                 QStringLiteral("710000000000021"));
        QVERIFY(t.boxes().isEmpty());

        // Removes the copy that Prints put into the report folder. The same button has just
        // printed with the template in place, so the error can only come from the absent file, and
        // the box has to name its full path.
        QFile::remove(dmApi->PathReport + QStringLiteral("RightsVarnelCards.fr3"));
        w.btnRules->click();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Не найден шаблона: ") + dmApi->PathReport
                                        + QStringLiteral("RightsVarnelCards.fr3")});
    }
};

BREVANTO_QTEST(TestCheckingUser)

} // namespace tst_CheckingUser

#include "tst_CheckingUser.moc"
