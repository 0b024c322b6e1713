// The payment to a messenger number against the stand-in over the older command path: its fields on the wire
// in any locale, the protection code and days sent even without protection, a refusal that keeps the input,
// the generated code, the secret kept out of the log and the opener of the main window's item.

#include "tests/accounts/TransferTestKit.h"

#include "accounts/AccountsOpeners.h"
#include "accounts/payments/OpPayUin.h"
#include "core/ThreadLog.h"
#include "core/service/dmApi.h"
#include "tests/shell/DialogScript.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OpPayUin {

using namespace trftest;

namespace {

QString LogText()
{
    dmApi->Log()->Flush();
    QFile file(dmApi->Log()->CurrentFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestOpPayUin : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Without protection the code typed before and the days still go out, "protect" is "0"; the amount goes
    // with "." whatever the locale's separators.
    void payFields_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("1 000,50");
        QTest::newRow("ru") << QStringLiteral("ru_RU") << QStringLiteral("1\u00A0000,50");
        QTest::newRow("en") << QStringLiteral("en_US") << QStringLiteral("1000,50");
        QTest::newRow("de") << QStringLiteral("de_DE") << QStringLiteral("1 000,50");
    }
    void payFields()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QLocale::setDefault(QLocale(locale));
        Session s;
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("pay_uin"));
        TfmOpPayUin d;
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        QCOMPARE(d.lblCurr->text(), QStringLiteral("810"));
        d.cbZenk->setCurrentIndex(1);
        QCOMPARE(d.lblCurr->text(), QStringLiteral("840"));
        d.edtUin->setText(QStringLiteral("user@jabber.example "));
        d.edtSum->setText(typed);
        d.mComment->setPlainText(QStringLiteral("за обед"));
        d.chkProtect->setChecked(true);
        d.edtProtectCode->setText(QStringLiteral("Kq7Zr2Wm9x"));
        d.chkProtect->setChecked(false);
        d.btnOk->click();

        const auto pay = s.Sent(QStringLiteral("pay_uin"));
        QCOMPARE(pay.size(), 1);
        QStringList own = OwnParams(pay[0]);
        QCOMPARE(own.size(), 9);
        const QString date = own.takeAt(5);
        QVERIFY2(QRegularExpression(QStringLiteral("^date_pay=\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(date)
                     .hasMatch(),
                 qPrintable(date));
        QCOMPARE(own, QStringList({"zenk=40817840000000000002", "uin=user@jabber.example ", "sum=1000.50",
                                   "comment=за обед", "auto_rate=0", "protect=0", "protect_code=Kq7Zr2Wm9x",
                                   "protect_day=3"}));
        QCOMPARE(s.Boxes(), QStringList({"I:Перевод выполнен. Средства отправлены в кошелек Mirvex."}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The request is in the log with its fields, the protection code masked.
        const QString log = LogText();
        QVERIFY(log.contains(QStringLiteral("user@jabber.example")));
        QVERIFY(!log.contains(QStringLiteral("Kq7Zr2Wm9x")));
    }

    // A refusal is an error with the server's text; the dialog stays with its input and can send again.
    void refusalKeepsInput()
    {
        Session s;
        s.f.server->onCommand(QStringLiteral("pay_uin"), [](const RecordedRequest&) {
            return standin::Answer::refusal(31, QStringLiteral("Недостаточно средств на счете"));
        });
        TfmOpPayUin d;
        d.show();
        QVERIFY(WaitAccounts(*d.cbZenk, 3));
        d.edtUin->setText(QStringLiteral("123456789"));
        d.edtSum->setText(QStringLiteral("99 000,00"));
        d.chkProtect->setChecked(true);
        d.edtProtectDay->setText(QStringLiteral("7"));
        d.btnOk->click();
        Shot(d, QStringLiteral("messenger.png"));
        QCOMPARE(s.Boxes(), QStringList({"E:Недостаточно средств на счете"}));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtUin->text(), QStringLiteral("123456789"));
        QCOMPARE(d.edtSum->text(), QStringLiteral("99 000,00"));
        d.btnOk->click();
        const auto pay = s.Sent(QStringLiteral("pay_uin"));
        QCOMPARE(pay.size(), 2);
        QCOMPARE(pay[1].param(QStringLiteral("protect")), QStringLiteral("1"));
        QCOMPARE(pay[1].param(QStringLiteral("protect_day")), QStringLiteral("7"));
    }

    // The protection inputs follow the box; a generated code is 10 distinct Latin letters and digits.
    void protection()
    {
        Session s;
        TfmOpPayUin d;
        QVERIFY(!d.gbProtect->isEnabled() && !d.btnProtectGenCode->isEnabled() && !d.edtProtectDay->isEnabled());
        // The longest term is 255 days.
        QString wire, error;
        d.edtProtectDay->setText(QStringLiteral("256"));
        QVERIFY(!d.edtProtectDay->Read(wire, error));
        d.edtProtectDay->setText(QStringLiteral("255"));
        QVERIFY(d.edtProtectDay->Read(wire, error));
        QCOMPARE(wire, QStringLiteral("255"));
        d.chkProtect->setChecked(true);
        QVERIFY(d.gbProtect->isEnabled() && d.edtProtectCode->isEnabled() && d.btnProtectGenCode->isEnabled());
        for (int i = 0; i < 20; ++i) {
            d.btnProtectGenCode->click();
            const QString code = d.edtProtectCode->text();
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(code).hasMatch(), qPrintable(code));
            QCOMPARE(QSet<QChar>(code.begin(), code.end()).size(), 10);
        }
        d.chkProtect->setChecked(false);
        QVERIFY(!d.edtProtectCode->isEnabled());
        QVERIFY(!d.edtProtectCode->text().isEmpty());
    }

    void opener()
    {
        Session s;
        RegisterAccountsOpeners();
        testsupport::DialogScript script;
        QVERIFY(!RunDialog(QStringLiteral("TfmOpPayUin"), {}));
        QCOMPARE(script.shown, QStringList({"fmOpPayUin"}));
    }
};

BREVANTO_QTEST(TestOpPayUin)

} // namespace tst_OpPayUin

#include "tst_OpPayUin.moc"
