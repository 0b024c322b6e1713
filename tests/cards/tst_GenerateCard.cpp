// Card number generation against the stand-in: range alignment and count, the list's line checks, the checks
// before sending, the request of each mode and the CSV export of the generated cards.
#include <QGroupBox>
#include <QRegularExpression>
#include "cards/stock/FmGenerateCard2.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "tests/cards/CardsTesting.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_GenerateCard {

using namespace cardstest;

class TestGenerateCard : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a typed value, the width to reach and the text expected. Leading zeros carry
    // no meaning: they are dropped or added until the number fits the width.
    void alignment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("xCount");
        QTest::addColumn<QString>("aligned");
        QTest::newRow("7") << "7" << 4 << "0007";
        // Five characters shrink to four: the zeros go, leaving 123, and one comes back to give
        // 0123.
        QTest::newRow("00123") << "00123" << 4 << "0123";
        // A number longer than the width is kept whole, because cutting digits would change the
        // range.
        QTest::newRow("12345") << "12345" << 4 << "12345";
        // Zeros alone count as no digits, and a width of 0 adds none back, so the result is empty.
        QTest::newRow("000") << "000" << 0 << "";
        QTest::newRow("empty") << "" << 2 << "00";
    }
    void alignment()
    {
        QFETCH(QString, value);
        QFETCH(int, xCount);
        QFETCH(QString, aligned);
        QCOMPARE(AlignRange(value, xCount), aligned);
    }

    // The rows give a line, the text to be sent for it and the error. A good line has an empty
    // error and a bad one an empty result.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        const QString split = QStringLiteral("Не удалось разбить строку на номер карты/номер счета.");
        // The comma is required but the account after it may be empty, and the comma stays in the
        // result.
        QTest::newRow("trailing comma") << "2200123400000001," << "2200123400000001," << "";
        QTest::newRow("with account") << "2200123400000001,40817810000000000001" << "2200123400000001,40817810000000000001" << "";
        QTest::newRow("no comma") << "2200123400000001" << "" << split;
        // The length is checked after the split, so the message can quote the number itself: 15
        // characters where 16 are needed.
        QTest::newRow("15 digits") << "220012340000001,1" << ""
                                   << "Номер карты \"220012340000001\" содержит 15 символов вместо 16.";
        // Blanks outside quotes break the line into more parts than two, so this fails as a split
        // and not as a wrong length.
        QTest::newRow("grouped digits") << "2200 1234 0000 0001,1" << "" << split;
        QTest::newRow("empty line") << "" << "" << split;
        // Inside quotes a comma belongs to the account. The quotes are kept in the result, or the
        // account would fall apart into two values.
        QTest::newRow("quoted account with comma") << "2200123400000001,\"4081,7\"" << "2200123400000001,\"4081,7\"" << "";
        // Quotes carry the blanks through the split. They are then removed from the number, which
        // leaves 16 digits, and the quotes are no longer needed.
        QTest::newRow("quoted blanks") << "\"2200 1234 0000 0001\",x" << "2200123400000001,x" << "";
    }
    void lineChecks()
    {
        QFETCH(QString, line);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QString out, err;
        // The return value is tied to the error column: true exactly when no error is expected.
        QCOMPARE(CheckCardLine(line, out, err), error.isEmpty());
        QCOMPARE(out, result);
        QCOMPARE(err, error);
    }

    void rangeRequestAndChecks()
    {
        Session t;
        Serve(*t.f.server);
        // The template and the owner are put into the configuration before the dialog is created,
        // because the dialog takes its starting values from there.
        t.f.api->ConfigKRV->GenerateCard->SetTemplate(QStringLiteral("22001234500XXXXL"));
        t.f.api->ConfigKRV->GenerateCard->SetOwner(QStringLiteral("ULVENOR VARNEL"));
        TFmGenerateCard2 d;
        d.GetListCardType();
        QCOMPARE(d.cbType->count(), 3);
        // No type is chosen at first, which is what lets the type check further down fail.
        QCOMPARE(d.cbType->currentIndex(), -1);
        QCOMPARE(d.edtTemplate->text(), QStringLiteral("22001234500XXXXL"));
        // The count of X in the template, here XXXX, is the width the ends of the range are padded
        // to.
        QCOMPARE(d.FXCharCount, 4);
        QCOMPARE(d.lblCount->text(), QStringLiteral("5000"));
        QVERIFY(d.gbRange->isEnabled());
        QVERIFY(!d.gbList->isEnabled());
        d.edtFirst->setText(QStringLiteral("10"));
        d.edtLast->setText(QStringLiteral("5"));
        // The ends may be given in either order, and both are included: from 5 to 10 makes 6
        // cards.
        QCOMPARE(d.lblCount->text(), QStringLiteral("6"));
        // Padding waits until the field is left, so 10 turns into 0010 here and not while it is
        // being typed.
        d.RangeLeft();
        QCOMPARE(d.edtFirst->text(), QStringLiteral("0010"));
        d.edtLast->setText(QStringLiteral("x"));
        QCOMPARE(d.lblCount->text(), QStringLiteral("Нет данных"));
        d.edtLast->setText(QStringLiteral("0012"));

        // The checks in order; nothing is sent.
        d.btnGenerateClick();
        // Each click stops at the first failing check, so one field is put right between clicks to
        // reach the next one: BIK, then type, then month. Three clicks therefore give three boxes.
        d.edtBik->setText(QStringLiteral("044525225"));
        d.btnGenerateClick();
        // The type is selected by its code and not by its position, and the same 5 comes back as
        // the type parameter of the request.
        ComboSetValue(d.cbType, QStringLiteral("5"));
        d.edtMonth->setText(QStringLiteral("00"));
        d.btnGenerateClick();
        QCOMPARE(t.boxes(), (QStringList{"E:Необходимо указать БИК кредитной организации.", "E:Необходимо выбрать тип карты.",
                                         "E:Месяц не может быть \"0\""}));
        QCOMPARE(t.sent(QStringLiteral("create_varnel_card")).size(), 0);
        QVERIFY(!d.btnExport->isEnabled());

        // A month that is not a whole number is refused naming the field; an empty one is not sent; "05" goes as
        // "5".
        d.edtMonth->setText(QStringLiteral("ab"));
        d.edtYear->setText(QStringLiteral("2027"));
        // The recorded boxes are emptied before each attempt, so that the comparison sees only
        // what this click showed.
        t.messages->shown.clear();
        d.btnGenerateClick();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:В поле \"Месяц\" должно быть целое число, а не \"ab\".")});
        QCOMPARE(t.sent(QStringLiteral("create_varnel_card")).size(), 0);
        d.edtMonth->clear();
        // An end of the sequence that is not digits alone is refused by its name, nothing sent and the text kept.
        d.edtLast->setText(QStringLiteral("12a"));
        t.messages->shown.clear();
        d.btnGenerateClick();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral(
                                "E:В поле \"Сгенерировать последовательность ДО\" должны быть только цифры, а не \"12a\".")});
        QCOMPARE(t.sent(QStringLiteral("create_varnel_card")).size(), 0);
        QCOMPARE(d.edtLast->text(), QStringLiteral("12a"));
        d.edtLast->setText(QStringLiteral("0012"));
        t.messages->shown.clear();
        // The month is empty for this click and 05 for the next. The first and last recorded
        // requests are compared on that difference below.
        d.btnGenerateClick();
        d.edtMonth->setText(QStringLiteral("05"));
        d.btnGenerateClick();
        const auto sent = t.sent(QStringLiteral("create_varnel_card"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.first().path, QStringLiteral("/semtra/varnel_card.py"));
        QVERIFY(!sent.first().has(QStringLiteral("expiry_month")));
        QCOMPARE(sent.last().param(QStringLiteral("expiry_month")), QStringLiteral("5"));
        QStringList names = sent.last().names();
        // The list is cut from number_start on, because the request carries other parameters ahead
        // of it. The eight that follow are compared in order as well as by name.
        names = names.mid(names.indexOf(QStringLiteral("number_start")), 8);
        QCOMPARE(names, (QStringList{"number_start", "number_end", "format", "bik", "type", "expiry_year", "expiry_month",
                                     "cardowner"}));
        // The ends travel in their padded form, so the zeros typed or added in the fields reach
        // the server.
        QCOMPARE(sent.last().param(QStringLiteral("number_start")), QStringLiteral("0010"));
        QCOMPARE(sent.last().param(QStringLiteral("number_end")), QStringLiteral("0012"));
        QCOMPARE(sent.last().param(QStringLiteral("format")), QStringLiteral("22001234500XXXXL"));
        QCOMPARE(sent.last().param(QStringLiteral("type")), QStringLiteral("5"));
        QCOMPARE(sent.last().param(QStringLiteral("cardowner")), QStringLiteral("ULVENOR VARNEL"));
        QCOMPARE(t.boxes(), (QStringList{"I:Сгенерировано карт: 3", "I:Сгенерировано карт: 3"}));
        QVERIFY(d.btnExport->isEnabled());

        // No X in the template: one card.
        d.edtTemplate->setText(QStringLiteral("2200123450000017"));
        // Leaving the template field brings the count up to date. Without an X there is nothing to
        // vary, so the range typed earlier no longer matters.
        d.TemplateLeft();
        QCOMPARE(d.lblCount->text(), QStringLiteral("1"));
    }

    void listRequestAndExport()
    {
        Session t;
        Serve(*t.f.server);
        TFmGenerateCard2 d;
        d.GetListCardType();
        QVERIFY(d.FIsExample);
        // The radio button switches the two group boxes, so that only the fields of the chosen
        // mode can be edited.
        d.rbList->setChecked(true);
        QVERIFY(d.gbList->isEnabled());
        QVERIFY(!d.gbRange->isEnabled());
        d.edtBik->setText(QStringLiteral("044525225"));
        d.cbType->setCurrentIndex(0);

        // The first failing line stops it.
        d.mList->setPlainText(QStringLiteral("2200123400000001,\n220012340000002,7\n"));
        d.FIsExample = false;
        d.btnGenerateClick();
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:Номер карты \"220012340000002\" содержит 15 символов вместо 16.")});
        QCOMPARE(t.sent(QStringLiteral("create_varnel_card")).size(), 0);

        // The list ends with a line break, yet no split error appears as it would for an empty
        // line in lineChecks, so the empty tail is not taken for a card.
        d.mList->setPlainText(QStringLiteral("2200123400000001,\n2200123400000002,40817810000000000002\n"));
        t.messages->shown.clear();
        d.btnGenerateClick();
        const standin::RecordedRequest r = t.sent(QStringLiteral("create_varnel_card")).last();
        // The lines are joined by a single blank. The comma before that blank is the first line's
        // own, left there by its empty account.
        QCOMPARE(r.param(QStringLiteral("card_numbers")),
                 QStringLiteral("2200123400000001, 2200123400000002,40817810000000000002"));
        // The list mode must leave out the range and the template, just as the range mode sends
        // those and no list.
        QVERIFY(!r.has(QStringLiteral("number_start")));
        QVERIFY(!r.has(QStringLiteral("format")));

        QTemporaryDir dir;
        // Two answers are queued for the file dialog, one for each export. A name without an
        // extension gets .csv, while one ending in .CSV is taken as it is.
        t.messages->files.enqueue(dir.filePath(QStringLiteral("cards")));
        t.messages->files.enqueue(dir.filePath(QStringLiteral("cards.CSV")));
        d.btnExportClick();
        d.btnExportClick();
        for (const char* name : {"cards.csv", "cards.CSV"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            // Splitting on either kind of line break and skipping empty parts keeps the check free
            // of the platform's line ending and of a final break.
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                                          Qt::SkipEmptyParts);
            // A heading and three cards, although only two numbers were typed: the export writes
            // the cards the server returned, not the list that was entered.
            QCOMPARE(lines.size(), 4);
            QCOMPARE(lines.at(0), QStringLiteral("Номер карты;Счет;Смещение ПИН"));
            QCOMPARE(lines.at(1), QStringLiteral("2200123450000017;40817810000000005001;1234"));
        }
        // Two files and no more, so neither a bare "cards" nor a doubled extension was left
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

        // A later failed generation drops the cards: the export then has none to write.
        t.f.server->onCommandFixture(QStringLiteral("create_varnel_card"), kFolder + "single/refused.xml");
        t.messages->shown.clear();
        d.btnGenerateClick();
        d.btnExportClick();
        // One box comes from the refused generation and one from the export. Had the earlier cards
        // survived, the export would have had something to write and no error to show.
        QCOMPARE(t.boxes().size(), 2);
        QCOMPARE(t.boxes().first(), QStringLiteral("E:Недостаточно прав для операции"));
        QVERIFY(t.boxes().last().startsWith(QStringLiteral("E:")));
    }
};

BREVANTO_QTEST(TestGenerateCard)

} // namespace tst_GenerateCard

#include "tst_GenerateCard.moc"
