// The municipal payments registry against the stand-in over the older command path: the "all" form blocks the
// list but not "Форма №1", the registry's groups, subtotals and totals read back from the written workbook by
// openpyxl, an empty answer, amounts with "." summed and written with the program's separator, halves rounded
// to the even neighbour, an unreadable amount refused before any workbook, and the row's details.

#include "ActionTestKit.h"

#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/text/TextUtils.h"
#include "operations/reports/StMunicipal.h"
#include "platform/ui/DesktopService.h"
#include "shell/dialogs/DateField.h"
#include "tests/platform/XlsxReader.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_StMunicipal {

using namespace actiontest;

namespace {

const QString kCmd = QStringLiteral("getlist_municipal");

// Adds to the session a desktop service that records which files it is asked to open, so a
// finished workbook can be read from its path without starting an office program. The screen under
// test should be declared after the Env, so that it is destroyed first.
struct Env : Session
{
    // Scripted answers replace the list's file: the stand-in prefers a file to a handler.
    explicit Env(bool listFile = true)
    {
        if (listFile)
            Fixture(kCmd);
        Fixture(QStringLiteral("getlist_self_payform"));
        desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
    }
    // The recorded workbooks are real files and are deleted here. The desktop service and the
    // operation openers are global, and the openers may capture locals of a test, so both are
    // reset before the next test starts.
    ~Env()
    {
        for (const QString& f : desktop->opened)
            QFile::remove(f);
        ui::setDesktopService(nullptr);
        TFace::SetFinOperationOpeners(nullptr, nullptr);
    }

    // Gives every test the same period, 1 to 15 January 2024, and drops the boxes shown while the
    // screen was being set up, so that a test sees only those it causes.
    std::unique_ptr<TfmStMunicipal> Screen()
    {
        auto s = std::make_unique<TfmStMunicipal>(nullptr);
        s->resize(1100, 600);
        s->show();
        s->dtpBegin->setDate(QDate(2024, 1, 1));
        s->dtpEnd->setDate(QDate(2024, 1, 15));
        messages->shown.clear();
        return s;
    }

    // The workbook the desktop was asked to open, read by openpyxl.
    QJsonObject Opened()
    {
        if (desktop->opened.size() != 1)
            return {};
        QJsonObject book;
        QString err;
        if (!xlsxreader::read(desktop->opened.first(), book, err))
            qWarning("%s", qPrintable(err));
        return book;
    }

    std::shared_ptr<ui::RecordingDesktopService> desktop;
};

// Builds an answer with a single table. A row must list its twelve values in the order of the
// columns here, from transact to comiss, and an empty list gives a table with columns but no rows.
standin::Answer Rows(const QList<QStringList>& rows)
{
    standin::AnswerTable t;
    t.name = QStringLiteral("municipal");
    for (const char* c : {"transact", "typelocal", "rkc", "date_pay", "account", "month", "year", "street", "house",
                          "apartment", "sum_pay", "comiss"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    t.rows = rows;
    standin::Answer a;
    a.tables.append(t);
    return a;
}

// Goes through QVariant so that a number and a text both come out as a string. A cell that is not
// in the file gives an empty string, so expecting "" also matches a cell that was never written.
QString V(const QJsonObject& book, const char* cell)
{
    return book[QStringLiteral("cells")].toObject()[QLatin1String(cell)].toObject()[QStringLiteral("v")].toVariant().toString();
}
QJsonObject C(const QJsonObject& book, const char* cell)
{
    return book[QStringLiteral("cells")].toObject()[QLatin1String(cell)].toObject();
}

} // namespace

class TestStMunicipal : public QObject
{
    Q_OBJECT
private slots:
    // When initTestCase fails, Qt Test runs none of the other functions. A missing openpyxl is
    // thus reported once with its cause, not as an unreadable workbook in test after test.
    void initTestCase()
    {
        InitGSxBigInt();
        QVERIFY2(xlsxreader::available(), "openpyxl is missing: python3-openpyxl is not installed (scripts/install-deps installs it)");
    }

    void allFormBlocksTheListNotTheReport()
    {
        Env env;
        auto s = env.Screen();
        QCOMPARE(s->cbPayform->count(), 3);
        // The first entry carries -1 and stands for all forms. It is the initial choice, so the
        // list button is expected to answer with a box and send nothing.
        QCOMPARE(s->cbPayform->currentData().toString(), QStringLiteral("-1"));
        QVERIFY(!s->miDetails->isEnabled());
        s->btnShow->click();
        QCOMPARE(env.Boxes(), QStringList{"I:" + env.Lang("message418")});
        QVERIFY(env.Sent(kCmd).isEmpty());

        s->miForm1->trigger();
        const auto sent = env.Sent(kCmd);
        QCOMPARE(sent.size(), 1);
        // The period's dates are widened to whole days, from 00:00:00 to 23:59:59. The report asks
        // for rows sorted by rkc, which keeps the payments of one centre together for its
        // subtotal; the list's request further down has no sort.
        QCOMPARE(OwnParams(sent[0]), (QStringList{"date_start=2024-01-01 00:00:00", "date_end=2024-01-15 23:59:59",
                                                  "sort=rkc,transact", "payform=-1"}));
        QCOMPARE(env.desktop->opened.size(), 1);
        // Boxes are not cleared between the two actions, so a count still at one shows that the
        // report added none.
        QCOMPARE(env.Boxes().size(), 1);   // only the first one's

        s->cbPayform->setCurrentIndex(1);
        s->btnShow->click();
        QCOMPARE(OwnParams(env.Sent(kCmd).last()), (QStringList{"date_start=2024-01-01 00:00:00",
                                                                "date_end=2024-01-15 23:59:59", "payform=210"}));
        QCOMPARE(s->sgList->rowCount(), 4);
        QVERIFY(s->miDetails->isEnabled());
        Shot(*s, QStringLiteral("municipal.png"));
    }

    // rkc 7, 8, 8: a subtotal after the first row and after the third, the total counting three; the sums of
    // "." amounts in the program's "," with halves to even (1250.125 -> 1250,12; 899.995 -> 900,00).
    void registryGroupsBySettlementCentre()
    {
        Env env;
        env.f.api->ConfigKRV->Main->SetMunicipalProvider(QStringLiteral("МУП «Водоканал»"));
        env.f.api->ConfigKRV->Main->SetMunicipalRecipient(QStringLiteral("ООО «Расчетный центр»"));
        auto s = env.Screen();
        s->cbPayform->setCurrentIndex(1);
        s->miForm1->trigger();
        QVERIFY2(env.Boxes().isEmpty(), qPrintable(env.Boxes().join(u'\n')));
        const QJsonObject book = env.Opened();
        QVERIFY(!book.isEmpty());
        QCOMPARE(book[QStringLiteral("sheets")].toArray().first().toString(), env.Lang("message419"));

        const QString title = V(book, "A1");
        const QString shortBegin = QStringLiteral("01.01.2024");
        const QString shortEnd = QStringLiteral("15.01.2024");
        QCOMPARE(title, QStringLiteral("МУП «Водоканал»\nСписок произведенных оплат по ПЕНИ\nза период с ") + shortBegin
                            + QStringLiteral(" по ") + shortEnd);
        QCOMPARE(C(book, "A1")[QStringLiteral("align")].toString(), QStringLiteral("center"));
        QCOMPARE(book[QStringLiteral("merges")].toArray(), QJsonArray{QStringLiteral("A1:G1")});
        QCOMPARE(book[QStringLiteral("heights")].toObject()[QStringLiteral("1")].toDouble(), 45.0);
        QCOMPARE(V(book, "A2"), QStringLiteral("ООО «Расчетный центр»"));
        // The cell starts with the day of the run, and what follows it is not compared. The date
        // is taken from the clock here, so it cannot be a fixed text.
        QVERIFY(V(book, "F2").startsWith(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        const QJsonObject widths = book[QStringLiteral("widths")].toObject();
        // The file keeps each width with the writer's padding of about 0.71 of a character.
        const QList<QPair<const char*, double>> columnWidths{{"A", 4.57}, {"B", 14.57}, {"C", 13.14}, {"D", 10},
                                                              {"E", 32},  {"F", 9},     {"G", 7.57}};
        // Column A, for example, is set to 4.57 and read back as about 5.28, that is 4.57 + 0.71.
        // The tolerance of 0.05 absorbs the writer's rounding.
        for (const auto& [column, width] : columnWidths)
            QVERIFY2(qAbs(widths[QLatin1String(column)].toDouble() - width - 0.71) < 0.05,
                     qPrintable(QLatin1String(column) + QStringLiteral(": ")
                                + QString::number(widths[QLatin1String(column)].toDouble())));

        QCOMPARE(V(book, "A3"), QStringLiteral("РКУ"));
        QCOMPARE(V(book, "G3"), QStringLiteral("Вознагр."));
        QVERIFY(C(book, "D3")[QStringLiteral("bold")].toBool());
        QCOMPARE(C(book, "D3")[QStringLiteral("border")].toString(), QStringLiteral("thin"));

        // Row 4 is the payment of centre 7 and row 5 its subtotal, row 6 is blank, rows 7 and 8
        // belong to centre 8 with the subtotal in row 9, and after another blank the totals stand
        // in rows 11 and 12. F11 is 1250.125 + 899.995 = 2150.12, G11 is 12.50 + 9.00 = 21.50, and
        // F12 is their difference, 2128.62.
        const QList<QPair<const char*, QString>> expected{
            {"A4", "7"},
            {"D4", "12/2023"},
            {"E4", "ул. Ленина д.5 кв.12"},
            {"F4", "1250.125"},
            {"C5", "Количество платежей:"},
            {"D5", "1"},
            {"E5", "Итого по РКУ №7:"},
            {"F5", "1250,12"},
            {"G5", "12,50"},
            {"A6", ""},
            {"A7", "8"},
            {"A8", "8"},
            {"D9", "2"},
            {"E9", "Итого по РКУ №8:"},
            {"F9", "900,00"},
            {"G9", "9,00"},
            {"A10", ""},
            {"D11", "3"},
            {"E11", "Итого:"},
            {"F11", "2150,12"},
            {"G11", "21,50"},
            {"E12", "Всего к перечислению:"},
            {"F12", "2128,62"},
        };
        for (const auto& [cell, text] : expected)
            QVERIFY2(V(book, cell) == text, qPrintable(QLatin1String(cell) + QStringLiteral(": ") + V(book, cell)));
        // A payment row keeps the amount as the text that came in the answer, point and third
        // decimal included. Rounding and the program's separator apply to the sums.
        QCOMPARE(C(book, "F4")[QStringLiteral("type")].toString(), QStringLiteral("str"));
        QCOMPARE(C(book, "G8")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
        // The small size belongs to the subtotal rows; the payment rows and the grand total,
        // checked next, must differ from it.
        for (const char* cell : {"C5", "D5", "F9", "G9"})
            QVERIFY2(C(book, cell)[QStringLiteral("size")].toDouble() == 8.0, cell);
        QVERIFY(C(book, "F4")[QStringLiteral("size")].toDouble() != 8.0);
        QVERIFY(C(book, "F11")[QStringLiteral("size")].toDouble() != 8.0);
        for (const char* cell : {"C5", "E5", "C9", "C11", "E11", "E12"})
            QVERIFY2(C(book, cell)[QStringLiteral("align")].toString() == QLatin1String("right"), cell);
        QCOMPARE(book[QStringLiteral("maxRow")].toInt(), 12);
    }

    void emptyAnswerGivesHeadersAndZeroTotal()
    {
        // The list's fixture file is left out because it would win over the handler set on the
        // next line.
        Env env(false);
        env.f.server->onCommand(kCmd, [](const standin::RecordedRequest&) { return Rows({}); });
        auto s = env.Screen();
        s->miForm1->trigger();
        const QJsonObject book = env.Opened();
        QVERIFY(!book.isEmpty());
        QCOMPARE(V(book, "A3"), QStringLiteral("РКУ"));
        // With no payments there is no subtotal, so the grand total follows the headings directly
        // in row 4 and the sum to transfer in row 5, which is also the last row.
        QCOMPARE(V(book, "C4"), QStringLiteral("Количество платежей:"));
        QCOMPARE(V(book, "D4"), QStringLiteral("0"));
        QCOMPARE(V(book, "E4"), QStringLiteral("Итого:"));
        QCOMPARE(V(book, "F4"), QStringLiteral("0,00"));
        QCOMPARE(V(book, "G4"), QStringLiteral("0,00"));
        QCOMPARE(V(book, "F5"), QStringLiteral("0,00"));
        QCOMPARE(book[QStringLiteral("maxRow")].toInt(), 5);
    }

    void simpleExportWritesTheGrid()
    {
        Env env;
        auto s = env.Screen();
        s->cbPayform->setCurrentIndex(1);
        // The simple export writes what the grid holds, so the list has to be loaded first. Form
        // No. 1 needs no such step, since it sends its own request.
        s->btnShowClick();
        s->miExportSimple->trigger();
        const QJsonObject book = env.Opened();
        QVERIFY(!book.isEmpty());
        QCOMPARE(book[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("Коммунальные платежи"));
        QCOMPARE(V(book, "A1"), QStringLiteral("Транзакция"));
        QCOMPARE(V(book, "C2"), QStringLiteral("7"));
        // One heading row and the three operations of the fixture, the same four rows that the
        // grid has.
        QCOMPARE(book[QStringLiteral("maxRow")].toInt(), 4);
    }

    void unreadableAmountOpensNoWorkbook()
    {
        Env env(false);
        env.f.server->onCommand(kCmd, [](const standin::RecordedRequest&) {
            // The first row is good on purpose: a readable payment ahead of the bad one must not
            // lead to a partly filled workbook. The box has to quote the text that could not be
            // read, so the operator can find it.
            return Rows({{"1", "0", "7", "", "", "", "", "", "", "", "10.00", "1.00"},
                         {"2", "0", "7", "", "", "", "", "", "", "", "12,5 руб", "1.00"}});
        });
        auto s = env.Screen();
        s->miForm1->trigger();
        QVERIFY(env.desktop->opened.isEmpty());
        QCOMPARE(env.Boxes().size(), 1);
        QVERIFY2(env.Boxes().first().startsWith(QStringLiteral("E:")) && env.Boxes().first().contains(QStringLiteral("12,5 руб")),
                 qPrintable(env.Boxes().first()));
    }

    void halvesRoundToEven_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // 0.125 lies halfway between 0.12 and 0.13 and goes to the even 2; 0.135 lies between 0.13
        // and 0.14 and goes to the even 4. 0.1251 is past the half and simply rounds up to 0.13.
        // Negative amounts round by the same rule, mirrored.
        QTest::newRow("half down to even") << "0.125" << "0,12";
        QTest::newRow("half up to even") << "0.135" << "0,14";
        QTest::newRow("above half") << "0.1251" << "0,13";
        QTest::newRow("negative half") << "-0.125" << "-0,12";
        QTest::newRow("negative half up") << "-0.135" << "-0,14";
        QTest::newRow("whole") << "7" << "7,00";
    }
    void halvesRoundToEven()
    {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        // The result of parse() is dereferenced without a check, so each amount in the data rows
        // has to be a readable number.
        QCOMPARE(TfmStMunicipal::RoundedText(*Currency::parse(amount)), text);
    }

    void detailsOfTheRowsOperation()
    {
        Env env;
        QStringList opened;
        // The same lambda is set for both openers, so the call is recorded whichever of the two
        // the screen picks, and a second call would show up as a second entry.
        auto capture = [&](const QString& transact, int archive, const QString& subdealers, const QString& type) {
            opened << QStringLiteral("%1|%2|%3|%4").arg(transact).arg(archive).arg(subdealers, type);
        };
        TFace::SetFinOperationOpeners(capture, capture);
        auto s = env.Screen();
        s->cbPayform->setCurrentIndex(2);
        s->btnShowClick();
        s->sgList->setCurrentCell(2, 1);
        // The signal is emitted directly instead of imitating the mouse. The current cell is set
        // to the same row first, so the two agree on which operation is meant.
        emit s->sgList->cellDoubleClicked(2, 1);
        // The joined text reads as operation 7700102, archive 0, subdealers -1, type 0. Comparing
        // the whole list also requires that the details were opened exactly once.
        QCOMPARE(opened, QStringList{"7700102|0|-1|0"});
    }
};

BREVANTO_QTEST(TestStMunicipal)

} // namespace tst_StMunicipal

#include "tst_StMunicipal.moc"
