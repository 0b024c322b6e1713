// The software partner dialog against the stand-in over the older command path: a user without a partner
// record registers with the e-mail prefilled, a registered partner edits the data with the memos line by line,
// the checks in their order, a refused save that keeps the dialog, and the opener that does not block.

#include "tests/accounts/TransferTestKit.h"

#include "accounts/AccountsOpeners.h"
#include "accounts/payments/RegProgramer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RegProgramer {

using namespace trftest;

namespace {

void NotPartner(Session& s)
{
    s.f.server->onCommand(QStringLiteral("getparams_partner_programer"), [](const RecordedRequest&) {
        return standin::Answer::refusal(4456, QStringLiteral("Партнер не зарегистрирован"))
            .value(QStringLiteral("email"), QStringLiteral("ivanov@mail.example.ru"));
    });
}

void FillRequired(TfmRegProgramer& d)
{
    d.edtExperience->setText(QStringLiteral("5 лет"));
    if (d.edtTel->text().isEmpty())
        d.edtTel->setText(QStringLiteral("+7 900 000-00-00"));
    d.edtBisnessKinds->setText(QStringLiteral("Услуги"));
}

} // namespace

class TestRegProgramer : public QObject
{
    Q_OBJECT
private slots:
    // Result 4456: registration with only the e-mail filled; saving registers with every field in order.
    void registersNewPartner()
    {
        Session s;
        NotPartner(s);
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("register_partner_programer"));
        TfmRegProgramer d;
        QVERIFY(d.Prepare());
        QVERIFY(d.prReg);
        QCOMPARE(d.windowTitle(), QStringLiteral("Регистрация партнера - разработчика ПО"));
        QCOMPARE(d.btnOk->text(), QStringLiteral("Зарегистрироваться"));
        QCOMPARE(d.edtEmail->text(), QStringLiteral("ivanov@mail.example.ru"));
        for (QLineEdit* e : {d.edtTel, d.edtUrl, d.edtExperience, d.edtBisnessKinds})
            QVERIFY(e->text().isEmpty());
        QVERIFY(s.Boxes().isEmpty());
        d.show();
        FillRequired(d);
        d.mRealized->setPlainText(QStringLiteral("https://a.example.ru\nhttps://b.example.ru"));
        d.btnOk->click();
        QVERIFY(s.Sent(QStringLiteral("setparams_partner_programer")).isEmpty());
        const auto sent = s.Sent(QStringLiteral("register_partner_programer"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]),
                 QStringList({"country=-1", "region=-1", "city=-1", "tel=+7 900 000-00-00", "email=ivanov@mail.example.ru", "url=",
                              "advanced=", "bisness_kinds=Услуги", "experience=5 лет",
                              "realized=https://a.example.ru\r\nhttps://b.example.ru", "part_realized="}));
        QCOMPARE(s.messages->shown.size(), 1);
        QCOMPARE(s.messages->shown[0].title, s.Lang("message"));
        QCOMPARE(s.Boxes(), QStringList({"I:Вы зарегистрированы как партнер - разработчик ПО."}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Result 0: the data fill the boxes, a two-line value fills two memo lines; the captions are the editing
    // ones and saving sends the changes.
    void editsRegisteredPartner()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_partner_programer"));
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("setparams_partner_programer"));
        TfmRegProgramer d;
        QVERIFY(d.Prepare());
        QVERIFY(!d.prReg);
        QCOMPARE(d.windowTitle(), s.Lang("message359"));
        QCOMPARE(d.lblHeader->text(), s.Lang("message359"));
        QCOMPARE(d.btnOk->text(), s.Lang("message315"));
        QCOMPARE(d.edtTel->text(), QStringLiteral("+7 495 123-45-67"));
        QCOMPARE(d.edtExperience->text(), QStringLiteral("12 лет"));
        QCOMPARE(d.mAdvanced->document()->blockCount(), 2);
        QCOMPARE(d.mAdvanced->document()->findBlockByNumber(1).text(), QStringLiteral("Сопровождение и поддержка"));
        QCOMPARE(d.mPartRealized->toPlainText(), QString());
        d.show();
        Shot(d, QStringLiteral("partner.png"));
        d.edtUrl->setText(QStringLiteral("https://new.example.ru"));
        d.btnOk->click();
        QVERIFY(s.Sent(QStringLiteral("register_partner_programer")).isEmpty());
        const auto sent = s.Sent(QStringLiteral("setparams_partner_programer"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("advanced")),
                 QStringLiteral("Разработка под заказ\r\nСопровождение и поддержка"));
        QCOMPARE(sent[0].param(QStringLiteral("url")), QStringLiteral("https://new.example.ru"));
        QCOMPARE(s.Boxes(), QStringList({"I:Данные партнера сохранены."}));
    }

    // Another refusal of the load: its text in a warning, registration mode with nothing filled.
    void loadRefused()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("getparams_partner_programer"), [](const RecordedRequest&) {
            return standin::Answer::refusal(17, QStringLiteral("Сервис временно недоступен"))
                .value(QStringLiteral("email"), QStringLiteral("x@y.example.ru"));
        });
        TfmRegProgramer d;
        QVERIFY(d.Prepare());
        QVERIFY(d.prReg);
        QVERIFY(d.edtEmail->text().isEmpty());
        QCOMPARE(s.Boxes(), QStringList({"W:Сервис временно недоступен"}));
        QCOMPARE(s.messages->shown[0].title, s.Lang("message"));
    }

    // The checks run in reading order, the first failure alone is shown and nothing is sent.
    void checks_data()
    {
        QTest::addColumn<QString>("experience");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("all empty") << "" << "" << "" << "Контактный E-mail" << "edtEmail";
        QTest::newRow("no experience") << "" << "" << "ivanov@mail.ru" << "Стаж разработки ПО" << "edtExperience";
        QTest::newRow("no kinds") << "3 года" << "" << "ivanov@mail.ru" << "Виды бизнеса" << "edtBisnessKinds";
        QTest::newRow("no @") << "3 года" << "Услуги" << "ivanov.mail.example.ru" << "message362" << "edtEmail";
        QTest::newRow("short domain") << "3 года" << "Услуги" << "ivanov@a.ru" << "message362" << "edtEmail";
    }
    void checks()
    {
        QFETCH(QString, experience);
        QFETCH(QString, kinds);
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Session s;
        NotPartner(s);
        TfmRegProgramer d;
        QVERIFY(d.Prepare());
        d.show();
        QApplication::setActiveWindow(&d);
        d.edtTel->setText(QStringLiteral("+7 900 000-00-00"));
        d.edtExperience->setText(experience);
        d.edtBisnessKinds->setText(kinds);
        d.edtEmail->setText(email);
        d.btnOk->click();
        // An empty input is refused by the kit naming its caption, a wrong address in the window's words.
        if (message.startsWith(QLatin1String("message")))
            QCOMPARE(s.Boxes(), QStringList({"E:" + s.Lang(message.toLatin1().constData())}));
        else
            QCOMPARE(s.Boxes(), QStringList({QStringLiteral("E:Заполните поле \"%1\".").arg(message)}));
        QVERIFY(s.Sent(QStringLiteral("register_partner_programer")).isEmpty());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QVERIFY(d.isVisible());
    }

    // A refused save shows the error and keeps the dialog with its input.
    void refusedSaveKeepsDialog()
    {
        Session s;
        NotPartner(s);
        s.f.server->onCommand(QStringLiteral("register_partner_programer"), [](const RecordedRequest&) {
            return standin::Answer::refusal(12, QStringLiteral("Партнер с таким E-mail уже есть"));
        });
        TfmRegProgramer d;
        QVERIFY(d.Prepare());
        d.show();
        FillRequired(d);
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList({"E:Партнер с таким E-mail уже есть"}));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtExperience->text(), QStringLiteral("5 лет"));
    }

    // The main window's item shows the dialog without blocking and without waiting for it; closing frees it.
    void openerDoesNotBlock()
    {
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_partner_programer"));
        RegisterAccountsOpeners();
        QWidget main;
        main.show();
        QVERIFY(!RunDialog(QStringLiteral("TfmRegProgramer"), {}, &main));
        QPointer<TfmRegProgramer> d = main.findChild<TfmRegProgramer*>();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        QCOMPARE(d->edtTel->text(), QStringLiteral("+7 495 123-45-67"));
        d->btnCancel->click();
        QTRY_VERIFY(d.isNull());
    }
};

BREVANTO_QTEST(TestRegProgramer)

} // namespace tst_RegProgramer

#include "tst_RegProgramer.moc"
