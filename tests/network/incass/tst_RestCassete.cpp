// The cassette counts dialog: amounts of the counts, nominals outside the model's list, unreadable counts.
#include "network/incass/Incass2RestCassete.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

class TestRestCassete : public QObject
{
    Q_OBJECT

private slots:
    void handCountAmount()
    {
        TfmIncass2RestCassete d;
        d.SetNominal(1000);
        d.SetCountFact(25);
        QCOMPARE(d.edtAmountFact->text(), QStringLiteral("25") + QChar(0x00A0) + QStringLiteral("000"));
        // Typing updates the amount at once; zero or nothing shows "-".
        d.edtCountFact->setText(QStringLiteral("0"));
        QCOMPARE(d.edtAmountFact->text(), QStringLiteral("-"));
        d.edtCountFact->clear();
        QCOMPARE(d.edtAmountFact->text(), QStringLiteral("-"));
        d.edtCountFact->setText(QStringLiteral("3"));
        QCOMPARE(d.edtAmountFact->text(), QStringLiteral("3") + QChar(0x00A0) + QStringLiteral("000"));
    }

    void nominalsComeBackUnchanged_data()
    {
        QTest::addColumn<int>("nominal");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("amount");   // "|" for the no-break space that groups digits
        QTest::newRow("200") << 200 << 6 << "800";
        QTest::newRow("2000") << 2000 << 6 << "8|000";
        QTest::newRow("5000") << 5000 << 6 << "20|000";
        QTest::newRow("outside the model") << 300 << 7 << "1|200";
    }
    void nominalsComeBackUnchanged()
    {
        QFETCH(int, nominal);
        QFETCH(int, items);
        QFETCH(QString, amount);
        TfmIncass2RestCassete d;
        d.SetNominal(nominal);
        d.SetCount(4);
        QCOMPARE(d.cbNominal->currentText(), QString::number(nominal));
        QCOMPARE(d.cbNominal->count(), items);
        QCOMPARE(d.GetNominal(), nominal);
        QCOMPARE(d.edtAmount->text(), amount.replace(QLatin1Char('|'), QChar(0x00A0)));
    }

    void nominalZeroSelectsNothing()
    {
        TfmIncass2RestCassete d;
        d.SetNominal(0);
        d.SetCount(10);
        d.SetLastCount(9);
        d.SetCountDevice(8);
        d.SetCountFact(7);
        QCOMPARE(d.cbNominal->currentIndex(), -1);
        QCOMPARE(d.GetNominal(), 0);
        for (QLineEdit* amount : {d.edtAmount, d.edtLastAmount, d.edtAmountDevice, d.edtAmountFact})
            QCOMPARE(amount->text(), QStringLiteral("-"));
    }

    void countsReadBack()
    {
        TfmIncass2RestCassete d;
        d.SetNominal(100);
        d.SetCount(10);
        d.SetLastCount(9);
        d.SetCountDevice(8);
        d.edtCountFact->setText(QStringLiteral("1 2"));
        QCOMPARE(d.GetCount(), 10);
        QCOMPARE(d.GetLastCount(), 9);
        QCOMPARE(d.GetCountDevice(), 8);
        QCOMPARE(d.GetCountFact(), 12);
        d.edtCountFact->setText(QStringLiteral("двадцать"));
        QCOMPARE(d.GetCountFact(), 0);
        QCOMPARE(d.edtAmountFact->text(), QStringLiteral("-"));
        QVERIFY(d.edtCount->isReadOnly() && !d.edtCountFact->isReadOnly());
    }
};

QTEST_MAIN(TestRestCassete)
#include "tst_RestCassete.moc"
