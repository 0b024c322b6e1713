// The cassette counts dialog: amounts of the counts, nominals outside the model's list, unreadable counts.
#include "network/incass/CassetteRows.h"
#include "network/incass/Incass2RestCassete.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "tests/support/TypedText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RestCassete {

// Drives the cassette counts dialog through its setters, typed text and apply button, then through
// the row editor that wraps it. The amount beside a count is the nominal times that count, and
// shows "-" when either is zero or the count cannot be read. Reading a count back is lenient while
// applying the dialog is strict, and separate tests pin the two. Two tests replace the global
// message service or modal runner and set it back to null when they are done.
class TestRestCassete : public QObject
{
    Q_OBJECT

private slots:
    void handCountAmount()
    {
        TfmIncass2RestCassete d;
        // 1000 × 25 is shown as 25 000. The groups are joined by U+00A0, so a plain space in the
        // expected text would not match.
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

    // Each row gives a nominal, the number of entries the list should then hold and the amount for
    // a count of 4, so 2000 expects 4 × 2000 = 8 000.
    void nominalsComeBackUnchanged_data()
    {
        QTest::addColumn<int>("nominal");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("amount");   // "|" for the no-break space that groups digits
        QTest::newRow("200") << 200 << 6 << "800";
        QTest::newRow("2000") << 2000 << 6 << "8|000";
        QTest::newRow("5000") << 5000 << 6 << "20|000";
        // The list holds six entries for the nominals above; 300 is not one of them and adds a
        // seventh, and 4 × 300 makes 1 200.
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
        // All four counts are above zero, so the "-" in each amount below can come only from the
        // missing nominal.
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
        // A blank between typed digits is skipped, so this reads as 12.
        d.edtCountFact->setText(QStringLiteral("1 2"));
        QCOMPARE(d.GetCount(), 10);
        QCOMPARE(d.GetLastCount(), 9);
        QCOMPARE(d.GetCountDevice(), 8);
        QCOMPARE(d.GetCountFact(), 12);
        // The getter turns an unreadable text into 0 instead of reporting it; the refusal belongs
        // to the apply button, checked in the next test.
        d.edtCountFact->setText(QStringLiteral("двадцать"));
        QCOMPARE(d.GetCountFact(), 0);
        QCOMPARE(d.edtAmountFact->text(), QStringLiteral("-"));
        QVERIFY(d.edtCount->isReadOnly() && !d.edtCountFact->isReadOnly());
    }

    // "Применить" takes the hand count only as a whole number: a fraction, a word or nothing is refused with the
    // field named, the dialog staying open with the text kept.
    void applyTakesWholeCountsOnly()
    {
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // A count of -1 marks a text that must be refused. In "1 500" the blank only groups
        // digits, while "1,5" must not be cut to 1 or joined to 15.
        for (const auto& [typed, count] : {std::pair<QString, int>{"1 500", 1500}, {"1,5", -1}, {"сто", -1},
                                           {"1 234,560,00", -1}, {"", -1}}) {
            messages->shown.clear();
            TfmIncass2RestCassete d;
            d.SetNominal(100);
            // Empties the field first, so the typed text stands alone and the last row really
            // submits nothing.
            d.edtCountFact->clear();
            testsupport::TypeText(d.edtCountFact, typed);
            d.btnApply->click();
            if (count >= 0) {
                QCOMPARE(d.result(), int(QDialog::Accepted));
                QCOMPARE(d.GetCountFact(), count);
                continue;
            }
            QVERIFY2(d.result() != QDialog::Accepted, qPrintable(typed));
            QCOMPARE(messages->shown.size(), 1);
            QVERIFY2(messages->lastText().contains(QStringLiteral("\"Количество (Фактическое состояние)\"")),
                     qPrintable(messages->lastText()));
            QCOMPARE(d.edtCountFact->text(), typed);
        }
        ui::setMessageService(nullptr);
    }

    // A cassette row through the dialog: the counts and the ID always, the comment only where the screen
    // keeps its notes; a confirmed dialog writes back into the row, a cancelled one or a missing row leaves it.
    void cassetteRowThroughTheDialog_data()
    {
        QTest::addColumn<bool>("withNotes");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("rests, confirmed") << true << true;
        QTest::newRow("counters, confirmed") << false << true;
        QTest::newRow("rests, cancelled") << true << false;
    }
    void cassetteRowThroughTheDialog()
    {
        QFETCH(bool, withNotes);
        QFETCH(bool, confirmed);
        TMemTable table;
        std::vector<TFieldDef> fields;
        for (const char* name : {"cassette_id", "nominal", "load_count", "server_count", "bankomat_count", "fact_count",
                                 "comment", "load_info", "unload_info"})
            fields.push_back({QLatin1String(name), TFieldType::String, 0, QString(), true});
        table.SetFieldDefs(std::move(fields));
        table.Open();
        table.Append();
        // Values stand in the order of the field names above, since the loop below sets them by
        // position. fact_count starts at "0", so a written 148 can be told from an untouched row.
        const QStringList row{"2001.02", "1000", "200", "150", "148", "0", "заклеена", "загружена 10.01", ""};
        for (int f = 0; f < row.size(); ++f)
            table.SetValue(f, row.at(f));
        table.Post();

        int opened = 0;
        QString id, comment;
        int device = 0;
        // Takes the place of the modal loop: it notes what the dialog was filled with, types a
        // hand count of 148 and answers as the user would. It captures locals by reference, so it
        // is removed before they go out of scope.
        SetModalRunner([&](QDialog& dialog) {
            auto& d = static_cast<TfmIncass2RestCassete&>(dialog);
            ++opened;
            id = d.GetCasseteID();
            device = d.GetCountDevice();
            comment = d.GetComment();
            d.edtCountFact->setText(QStringLiteral("148"));
            return confirmed ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QCOMPARE(incass::EditCassetteRow(nullptr, table, 0, withNotes), confirmed);
        // The table has one row, so row 1 is missing: the call returns false and, as the opened
        // counter below shows, runs no dialog.
        QVERIFY(!incass::EditCassetteRow(nullptr, table, 1, withNotes));
        SetModalRunner(nullptr);

        QCOMPARE(opened, 1);
        QCOMPARE(id, QStringLiteral("2001.02"));
        QCOMPARE(device, 148);
        QCOMPARE(comment, withNotes ? QStringLiteral("заклеена") : QString());
        const int fact = table.FindField(QStringLiteral("fact_count"));
        QCOMPARE(table.Cell(0, fact).toString(), confirmed ? QStringLiteral("148") : QStringLiteral("0"));
    }
};

BREVANTO_QTEST(TestRestCassete)

} // namespace tst_RestCassete

#include "tst_RestCassete.moc"
