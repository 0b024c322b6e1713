// The electronic cheques and the gift cards against the stand-in.
#include "cards/sale/EcheckDialogs.h"
#include "cards/sale/OpCreateEcheck.h"
#include "cards/sale/OpListEcheck.h"
#include "core/dictionaries/LoadDB.h"
#include "cards/sale/PayGift.h"
#include "core/answers/LogRedaction.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/cards/sale/SaleTesting.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Vouchers {

using namespace saletest;

// Exercises the dialogs that create, list, annul, activate and check electronic cheques, and the
// gift card purchase. The tests fill in the fields, click, and compare the recorded requests, the
// message boxes and the dialog's result. A pattern runs through them: input that fails a dialog's
// own check sends nothing, and a refusal by the server leaves the dialog open with its input.
// Accounts arrive in the background, so tests that depend on them wait before clicking. Modal
// viewers and confirmations are answered from queues, which must be filled before the click that
// needs them.
class TestVouchers : public QObject
{
    Q_OBJECT

private slots:
    // All rows mean the same amount, 1000.50, typed with different decimal and group separators
    // under different default locales. The C row has a comma although that locale's own decimal
    // sign is a point, so the result must not depend on the locale.
    void faceValueFromTypedSeparators_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::newRow("ru") << "ru_RU" << QStringLiteral("1\u00A0000,50");
        QTest::newRow("en") << "en_US" << QStringLiteral("1 000.50");
        QTest::newRow("de") << "de_DE" << QStringLiteral("1000,50");
        QTest::newRow("C") << "C" << QStringLiteral("1000,50");
    }
    void faceValueFromTypedSeparators()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        // A default-constructed QLocale takes the default of that moment, so it has to be created
        // before setDefault to be able to restore it.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        Session t;
        ServeSale(*t.f.server);
        ModalScript script;
        QStringList viewer;
        // Answers the viewer that opens during the click on Create. The label goes in first and
        // then each line of the text, so three cheques give four entries, with the cheques at
        // positions 1 to 3.
        script.then([&viewer](QDialog& d) {
            auto* info = qobject_cast<TfmDlgShowInfo*>(&d);
            viewer << info->lblInfo->text() << info->mInfo->toPlainText().split(u'\n');
            return int(QDialog::Accepted);
        });
        TfmOpCreateEcheck d;
        QVERIFY(WaitAccounts(*d.cbZenk));
        d.cbZenk->setCurrentIndex(2);
        d.edtSumm->setText(typed);
        d.edtCount->setText(QStringLiteral("3"));
        d.btnCreate->click();
        QLocale::setDefault(before);
        const auto sent = t.sent(QStringLiteral("create_echeck"));
        QCOMPARE(sent.size(), 1);
        // Whatever was typed, the request has a decimal point and no group separator: "1 000.50"
        // and "1000,50" both go out as 1000.50.
        QCOMPARE(Fields(sent.first(), {"summ", "zenk", "count"}),
                 (QStringList{"summ=1000.50", "zenk=100200302", "count=3"}));
        // Three cheques, three lines under the language text.
        QCOMPARE(viewer.size(), 4);
        QCOMPARE(viewer.at(1), QStringLiteral("UA 100231 4417720913"));
        QCOMPARE(viewer.at(3), QStringLiteral("UA 100233 2290476118"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(t.boxes().isEmpty());
    }

    void refusedWriteShowsNoViewerAndKeepsTheDialog()
    {
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("create_echeck"), QStringLiteral("single/refused.xml")}});
        // No answer is queued; the script is here only to count modal dialogs, and the count has
        // to stay 0.
        ModalScript script;
        TfmOpCreateEcheck d;
        d.edtSumm->setText(QStringLiteral("10"));
        // Lets the background requests end first, so that the only box compared below is the one
        // from the refused creation.
        QTRY_VERIFY_WITH_TIMEOUT(TThreadListZenk::Running() == 0, 30000);
        d.btnCreate->click();
        QCOMPARE(script.shown, 0);
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Недостаточно прав для операции")});
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(d.edtSumm->text(), QStringLiteral("10"));
    }

    // The codes of written cheques and the code that annuls or cashes one never reach a log line.
    void chequeCodesAreSecretsOfTheirCommands()
    {
        // Whether a name is secret depends on the command it comes with: "code" is hidden for
        // close_echeck but not for getlist_transport, where it is an ordinary field.
        QVERIFY(LogRedaction::IsSecretName(QStringLiteral("all_echeck"), QStringLiteral("create_echeck")));
        QVERIFY(LogRedaction::IsSecretName(QStringLiteral("code"), QStringLiteral("close_echeck")));
        QVERIFY(LogRedaction::IsSecretName(QStringLiteral("code"), QStringLiteral("active_echeck")));
        QVERIFY(LogRedaction::IsSecretName(QStringLiteral("code"), QStringLiteral("sell_ulvenor_card_and_reg")));
        QVERIFY(!LogRedaction::IsSecretName(QStringLiteral("code"), QStringLiteral("getlist_transport")));
        // Looks at a whole answer, not just a name: the value sits two levels deep in the XML and
        // still must not survive.
        const QString answer = LogRedaction::RedactAnswer(
            QStringLiteral("<response><advanced><all_echeck>UA 1 4417720913</all_echeck></advanced></response>"),
            QStringLiteral("create_echeck"));
        QVERIFY(!answer.contains(QStringLiteral("4417720913")));
    }

    void listLimitCopyAndAnnul()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmOpListEcheck d;
        testsupport::Loaded(d);
        QCOMPARE(d.sgList->rowCount(), 4);
        // The box cleared still sends the panel's values.
        d.chkLimit->setChecked(false);
        QVERIFY(!d.pnlLimit->isEnabled());
        d.edtNumLimit->setText(QStringLiteral("50"));
        d.seFromLimit->setText(QStringLiteral("201"));
        d.btnRefresh->click();
        const auto lists = t.sent(QStringLiteral("getlist_echeck"));
        // The first request was sent while the form loaded and the second by the button, so
        // first() shows the initial values and last() the edited ones.
        QCOMPARE(lists.size(), 2);
        QCOMPARE(Fields(lists.first(), {"is_limit", "num_limit", "from_limit"}),
                 (QStringList{"is_limit=1", "num_limit=100", "from_limit=1"}));
        QCOMPARE(Fields(lists.last(), {"is_limit", "num_limit", "from_limit"}),
                 (QStringList{"is_limit=0", "num_limit=50", "from_limit=201"}));

        // Copying and annulling both work on the current row, so this one selection decides the
        // clipboard text and the close_echeck request below.
        d.sgList->setCurrentCell(3, 1);
        d.CopyClick();
        // The three parts are separated by a bare carriage return, without a line feed.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Serial: UB\rNumber: 200118\rCode activation: 5520983377"));

        // The answer to the confirmation must be waiting before AnnulClick, which goes on to send
        // the request within the same call.
        t.messages->answers.enqueue(ui::Answer::Ok);
        d.AnnulClick();
        const auto closed = t.sent(QStringLiteral("close_echeck"));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(Fields(closed.first(), {"serial", "number", "code"}),
                 (QStringList{"serial=UB", "number=200118", "code=5520983377"}));
        // A successful annulment asks for the list once more, after the request from loading and
        // the one from the button.
        QCOMPARE(t.sent(QStringLiteral("getlist_echeck")).size(), 3);
        // Looks for the one message among the boxes, since others may have been recorded along the
        // way.
        QVERIFY(t.boxes().contains(QStringLiteral("I:Электронный чек аннулирован, сумма чека возвращена на счет.")));
    }

    void seriesUpperCaseAndDigitsOnly()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmPayPecheck d;
        d.show();
        // Key events pass through the fields' input rules, as real typing does: "10a02-31" keeps
        // only its digits and becomes 100231, and "44 17x" becomes 4417.
        QTest::keyClicks(d.edtSerial, QStringLiteral("ua"));
        QTest::keyClicks(d.edtNumber, QStringLiteral("10a02-31"));
        QTest::keyClicks(d.edtCode, QStringLiteral("44 17x"));
        QCOMPARE(d.edtSerial->text(), QStringLiteral("UA"));
        QCOMPARE(d.edtNumber->text(), QStringLiteral("100231"));
        QCOMPARE(d.edtCode->text(), QStringLiteral("4417"));
        // Whatever reaches the field, the series goes in upper case.
        d.edtSerial->setText(QStringLiteral("ub"));
        QVERIFY(WaitAccounts(*d.cbZenk));
        d.btnActivate->click();
        const auto sent = t.sent(QStringLiteral("active_echeck"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(Fields(sent.first(), {"serial", "number", "code", "auto_rate"}),
                 (QStringList{"serial=UB", "number=100231", "code=4417", "auto_rate=0"}));
        QCOMPARE(d.result(), int(QDialog::Accepted));

        TfmOpCheckEcheck check;
        check.edtSerial->setText(QStringLiteral("ua"));
        check.edtNumber->setText(QStringLiteral("100231"));
        check.btnCheck->click();
        QCOMPARE(Fields(t.sent(QStringLiteral("check_echeck")).first(), {"serial", "number"}),
                 (QStringList{"serial=UA", "number=100231"}));
        // A check only informs, so its dialog is not accepted, unlike the activation above, which
        // ends with Accepted.
        QVERIFY(check.result() != QDialog::Accepted);
    }

    // The fields are checked in the order series, number, code, and only the first blank one is
    // named: with all three blank the message is about the series. A field holding nothing but
    // spaces counts as blank.
    void blankChequeFieldsAreAskedForBeforeSending_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("all blank") << "" << "" << "" << "Серия";
        QTest::newRow("series of blanks") << "  " << "100231" << "4417" << "Серия";
        QTest::newRow("no number") << "UA" << "" << "4417" << "Номер";
        QTest::newRow("no code") << "UA" << "100231" << "" << "Код активации";
    }
    void blankChequeFieldsAreAskedForBeforeSending()
    {
        QFETCH(QString, serial);
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, said);
        Session t;
        ServeSale(*t.f.server);
        TfmPayPecheck d;
        d.edtSerial->setText(serial);
        d.edtNumber->setText(number);
        d.edtCode->setText(code);
        d.btnActivate->click();
        QCOMPARE(t.boxes(), QStringList{"E:Заполните поле \"" + said + "\"."});
        QCOMPARE(t.sent(QStringLiteral("active_echeck")).size(), 0);
        QVERIFY(d.result() != QDialog::Accepted);
        // The check dialog is given only the series and the number. In the row without a code both
        // are filled in, so there would be no blank field for it to report.
        if (said != QStringLiteral("Код активации")) {
            TfmOpCheckEcheck check;
            check.edtSerial->setText(serial);
            check.edtNumber->setText(number);
            // The box from the activation dialog is still recorded and would otherwise be compared
            // along with the new one.
            t.messages->shown.clear();
            check.btnCheck->click();
            QCOMPARE(t.boxes(), QStringList{"E:Заполните поле \"" + said + "\"."});
            QCOMPARE(t.sent(QStringLiteral("check_echeck")).size(), 0);
        }
    }

    void refusedActivationKeepsTheInput()
    {
        Session t;
        ServeSale(*t.f.server, {{QStringLiteral("active_echeck"), QStringLiteral("single/refused.xml")}});
        TfmPayPecheck d;
        d.edtSerial->setText(QStringLiteral("UA"));
        d.edtNumber->setText(QStringLiteral("100231"));
        d.edtCode->setText(QStringLiteral("1"));
        // Background requests are finished before the click, so that the refusal is the only box.
        QTRY_VERIFY_WITH_TIMEOUT(TThreadListZenk::Running() == 0, 30000);
        d.btnActivate->click();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Недостаточно прав для операции")});
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(d.edtCode->text(), QStringLiteral("1"));
    }

    // The limits are inclusive: the rows take each limit, 5 and 30, and the nearest length outside
    // it, 4 and 31.
    void giftPasswordLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("4") << 4 << false;
        QTest::newRow("5") << 5 << true;
        QTest::newRow("30") << 30 << true;
        QTest::newRow("31") << 31 << false;
    }
    void giftPasswordLengths()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        Session t;
        ServeSale(*t.f.server);
        TfmPayGift d(QStringLiteral("normal"));
        d.show();
        // The dialog chooses an account by itself once the accounts arrive. Buying before that
        // would run into the check for an absent account instead of the password rule.
        QTRY_VERIFY_WITH_TIMEOUT(d.cbZenk->currentIndex() >= 0, 30000);
        const QString password(length, u'x');
        d.edtPassword->setText(password);
        d.edtRePassword->setText(password);
        d.btnBuy->click();
        QCOMPARE(t.sent(QStringLiteral("create_gift")).size(), sent ? 1 : 0);
        if (!sent)
            QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Пароль карты должен содержать от 5 до 30 знаков")});
    }

    void giftWithoutAnAccountBuysNothing()
    {
        Session t;
        ServeSale(*t.f.server);
        TfmPayGift d(QStringLiteral("normal"));
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(d.cbZenk->currentIndex() >= 0, 30000);
        // Must follow the wait: accounts that arrive later would choose one again and undo this.
        // The passwords are valid and equal, so only the account is left to complain about.
        d.cbZenk->setCurrentIndex(-1);
        d.edtPassword->setText(QStringLiteral("secret5"));
        d.edtRePassword->setText(QStringLiteral("secret5"));
        d.btnBuy->click();
        QVERIFY(t.sent(QStringLiteral("create_gift")).isEmpty());
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Заполните поле \"Счет списания средств\".")});
        QCOMPARE(d.edtPassword->text(), QStringLiteral("secret5"));
    }

    // The nominal column is what the request must carry, and it is not always a number: the vip
    // mode sends the word "vip" and the free mode sends 0. Only the normal mode lets the user
    // choose.
    void giftModesSendTheirNominal_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<bool>("editable");
        QTest::newRow("normal") << "normal" << "50" << true;
        QTest::newRow("vip") << "vip" << "vip" << false;
        QTest::newRow("free") << "free" << "0" << false;
    }
    void giftModesSendTheirNominal()
    {
        QFETCH(QString, mode);
        QFETCH(QString, nominal);
        QFETCH(bool, editable);
        Session t;
        ServeSale(*t.f.server);
        // No picture is shipped: the picture stays empty and the price comes all the same.
        QVERIFY(!QFileInfo::exists(TfmPayGift::PicturePath(nominal)));
        TfmPayGift d(mode);
        d.show();
        QCOMPARE(d.cbNominal->isEnabled(), editable);
        QVERIFY(d.imgCard->pixmap().isNull());
        // The price is asked once the accounts have come, for the account chosen, never for none.
        QTRY_COMPARE(d.edtPrice->text(), QStringLiteral("51,50"));   // the program's decimal rule, not the locale's
        QCOMPARE(d.lblCurrName->text(), QStringLiteral("VX"));
        QCOMPARE(t.sent(QStringLiteral("get_gift_price")).first().param(QStringLiteral("nominal")), nominal);
        // Goes through all the price requests and not just the first, so that one sent with an
        // empty account would be noticed too.
        for (const auto& price : t.sent(QStringLiteral("get_gift_price")))
            QCOMPARE(price.param(QStringLiteral("zenk")), d.cbZenk->itemData(0).toString());
        // Both boxes are cleared so that the request has to show their state, as 0, rather than a
        // value left at its default.
        d.chkActiveIn->setChecked(false);
        d.chkActiveOut->setChecked(false);
        d.edtPassword->setText(QStringLiteral("secret5"));
        d.edtRePassword->setText(QStringLiteral("secret5"));
        d.btnBuy->click();
        const auto sent = t.sent(QStringLiteral("create_gift"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(Fields(sent.first(), {"nominal", "active_in", "active_out", "card_pass"}),
                 (QStringList{"nominal=" + nominal, "active_in=0", "active_out=0", "card_pass=secret5"}));
        QCOMPARE(d.mResult->toPlainText(), QStringLiteral("GIFT-карта 2200700000001234 оформлена."));
        // The next purchase needs the password again.
        QVERIFY(d.edtPassword->text().isEmpty() && d.edtRePassword->text().isEmpty());
        // Clicks again with the passwords now empty. The number of requests stays at 1, so a
        // double click cannot buy a second card, and the dialog stays open with the result in
        // view.
        d.btnBuy->click();
        QCOMPARE(t.sent(QStringLiteral("create_gift")).size(), 1);
        QVERIFY(d.isVisible());
    }

    void giftPictureOfTheNominal()
    {
        Session t;
        ServeSale(*t.f.server);
        // QImage::save does not create directories, so the folder has to exist before the picture
        // is written.
        QDir().mkpath(QFileInfo(TfmPayGift::PicturePath(QStringLiteral("100"))).path());
        QImage image(40, 25, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(TfmPayGift::PicturePath(QStringLiteral("100")), "JPG"));
        TfmPayGift d(QStringLiteral("normal"));
        ShowAt(d, 460, 520);
        // Only the nominal 100 has been given a picture, and the normal mode starts at another
        // one, so the dialog opens without any.
        QVERIFY(d.imgCard->pixmap().isNull());
        QVERIFY(WaitAccounts(*d.cbZenk));
        // Position 4 is the nominal 100, as the price request below confirms. The picture changes
        // together with the choice, so it is checked without waiting.
        d.cbNominal->setCurrentIndex(4);
        QVERIFY(!d.imgCard->pixmap().isNull());
        QCOMPARE(t.sent(QStringLiteral("get_gift_price")).last().param(QStringLiteral("nominal")), QStringLiteral("100"));
        QVERIFY(WaitAccounts(*d.cbZenk));
        ScreenShot(QStringLiteral("gift-card"));
    }
};

BREVANTO_QTEST(TestVouchers)

} // namespace tst_Vouchers

#include "tst_Vouchers.moc"
