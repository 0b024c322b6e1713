// Exchange rates administration against the stand-in over the older command path: the rouble's rates at
// opening, typing a rate (its key rules, the row's mark and the derived internal rates), the save's fields
// with the marked rows byte for byte, a margin that is missing or no number, and the window that stays open.

#include "shell/dialogs/DateField.h"
#include "tests/accounts/TransferTestKit.h"

#include "accounts/AccountsOpeners.h"
#include "accounts/invoices/AdmRates.h"
#include "shell/lists/EditableStringGrid.h"
#include "tests/shell/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmRates {

using namespace trftest;

namespace {

struct RatesSession : Session
{
    // `margin` null: the fixture's answer (margin 2); otherwise one row with this margin value, or none at all
    // for an empty text. With ownSave the test answers the save itself.
    explicit RatesSession(const QString& margin = QString(), bool ownSave = false)
    {
        Fixture(QStringLiteral("dictionaries"), QStringLiteral("getlist_curr"));
        if (!ownSave)
            Fixture(QStringLiteral("accounts"), QStringLiteral("adm_set_rates"));
        if (margin.isNull()) {
            Fixture(QStringLiteral("accounts"), QStringLiteral("adm_getlist_rates"));
            return;
        }
        f.server->onCommand(QStringLiteral("adm_getlist_rates"), [margin](const RecordedRequest&) {
            standin::AnswerTable t;
            t.name = QStringLiteral("rates");
            for (const char* c : {"flag", "src", "dst", "small_name", "full_name", "rate", "inner_rate", "inner_rate_p"})
                t.columns.append({QLatin1String(c), QLatin1String(c)});
            t.rows = {{"", "810", "840", "USD", "Доллар США", "89.6883", "87.8945", "91.4821"}};
            standin::Answer a;
            a.tables.append(t);
            if (!margin.isEmpty())
                a.value(QStringLiteral("margin"), margin);
            return a;
        });
    }
};

// Opens the editor of a cell and types into it as the user would, replacing what it held.
QLineEdit* TypeInto(TfmAdmRates& d, int row, int col, const QString& keys)
{
    d.sgShow->setCurrentCell(row, col);
    d.sgShow->editItem(d.sgShow->item(row, col));
    auto* editor = d.sgShow->viewport()->findChild<QLineEdit*>();
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    return editor;
}

QString SentRates(const Session& s)
{
    const auto sent = s.Sent(QStringLiteral("adm_set_rates"));
    return sent.isEmpty() ? QString() : sent.last().param(QStringLiteral("rates"));
}

} // namespace

class TestAdmRates : public QObject
{
    Q_OBJECT
private slots:
    // Opening chooses the rouble and shows its rates with the fixed first widths and the rate column green.
    void opensOnTheRouble()
    {
        RatesSession s;
        TfmAdmRates d;
        d.Prepare();
        QCOMPARE(d.cbCurr->currentData().toString(), QStringLiteral("810"));
        const auto sent = s.Sent(QStringLiteral("adm_getlist_rates"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"curr=810"}));
        QCOMPARE(d.sgShow->DataRowCount(), 3);
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColDst), QStringLiteral("840"));
        QCOMPARE(d.sgShow->Cell(3, 9), QString());
        // The rates and their date shown by the program's rule; the cells keep them as the server wrote them.
        QCOMPARE(d.sgShow->item(1, TfmAdmRates::ColRate)->text(), QStringLiteral("89,6883"));
        QCOMPARE(d.sgShow->item(2, TfmAdmRates::ColInnerRateP)->text(), QStringLiteral("100,16"));
        QCOMPARE(d.sgShow->item(1, 9)->text(), QStringLiteral("15.01.2024"));
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColRate), QStringLiteral("89.6883"));
        QCOMPARE(d.sgShow->Cell(1, 9), QStringLiteral("2024-01-15"));
        QCOMPARE(d.dtpBegin->date(), QDate::currentDate());
        QVERIFY(d.chkRecount->isChecked() && d.chkInverse->isChecked());
        const int widths[] = {30, 30, 85, 30, 38, 170};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(d.sgShow->columnWidth(c), widths[c]);
        QCOMPARE(d.sgShow->CellColor(1, TfmAdmRates::ColRate), std::optional<QColor>(QColor(0xC4, 0xFF, 0xC4)));
        QCOMPARE(d.sgShow->CellColor(1, TfmAdmRates::ColInnerRate), std::optional<QColor>(QColor(0xEE, 0xEE, 0xEE)));
        QVERIFY(!d.sgShow->CellColor(0, TfmAdmRates::ColRate));
        QVERIFY(!(d.sgShow->item(1, 5)->flags() & Qt::ItemIsEditable));
        QVERIFY(d.sgShow->item(1, TfmAdmRates::ColRate)->flags() & Qt::ItemIsEditable);

        // Another base currency fetches its rates.
        d.cbCurr->setCurrentIndex(d.cbCurr->findData(QStringLiteral("840")));
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_rates")).value(1).param(QStringLiteral("curr")),
                 QStringLiteral("840"));
    }

    // A typed rate stays as typed, and as it reads by the amount rule it derives the internal rates by the margin
    // of 2 (one that does not read is refused by the save).
    void typedRate_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("innerP");
        QTest::newRow("whole") << "100" << "98" << "102";
        QTest::newRow("comma") << "65,1234" << "63.8209" << "66.4259";
        QTest::newRow("groups") << "1 234,5" << "1209.81" << "1259.19";
        // What follows the last text that read moves nothing.
        QTest::newRow("fifth decimal") << "65.12345" << "63.8209" << "66.4259";
        QTest::newRow("two marks") << "1 234,560,00" << "1209.8688" << "1259.2512";
    }
    void typedRate()
    {
        QFETCH(QString, keys);
        QFETCH(QString, inner);
        QFETCH(QString, innerP);
        RatesSession s;
        TfmAdmRates d;
        d.Prepare();
        d.show();
        QLineEdit* editor = TypeInto(d, 2, TfmAdmRates::ColRate, keys);
        QVERIFY(editor);
        QCOMPARE(editor->text(), keys);
        QVERIFY(d.sgShow->IsMarked(2));
        QVERIFY(!d.sgShow->IsMarked(1));
        QCOMPARE(d.sgShow->Cell(2, TfmAdmRates::ColInnerRate), inner);
        QCOMPARE(d.sgShow->Cell(2, TfmAdmRates::ColInnerRateP), innerP);
    }

    // Escape puts the rate back; the key's release in the rate column puts the internal rates back with it.
    void cancelledEdit()
    {
        RatesSession s;
        TfmAdmRates d;
        d.Prepare();
        d.show();
        QLineEdit* editor = TypeInto(d, 1, TfmAdmRates::ColRate, QStringLiteral("100"));
        QVERIFY(editor);
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColInnerRate), QStringLiteral("98"));
        QTest::keyPress(editor, Qt::Key_Escape);
        QTest::keyRelease(d.sgShow, Qt::Key_Escape);
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColRate), QStringLiteral("89.6883"));
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColInnerRate), QStringLiteral("87.8945"));
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColInnerRateP), QStringLiteral("91.4821"));
    }

    // The save: the fields in order, only the marked row, byte for byte; the window stays and is not reloaded.
    void saveSendsMarkedRows()
    {
        RatesSession s;
        TfmAdmRates d;
        d.Prepare();
        d.show();
        TypeInto(d, 1, TfmAdmRates::ColRate, QStringLiteral("100"));
        d.chkInverse->setChecked(false);
        d.dtpBegin->setDate(QDate(2024, 2, 1));
        d.btnOk->click();
        const auto sent = s.Sent(QStringLiteral("adm_set_rates"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]),
                 QStringList({"curr=810", "dt=2024-02-01", "recount=1", "inverse=0",
                              "rates=<request><row dst=\"840\" rate=\"100\" inner_rate=\"98\" inner_rate_p=\"102\" />"
                              "</request>"}));
        QCOMPARE(s.Boxes(), QStringList({"I:Курсы валют установлены."}));
        QVERIFY(d.isVisible());
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_rates")).size(), 1);
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColRate), QStringLiteral("100"));
    }

    // "Установить с" typed after a click into the shown date: the day typed goes, an impossible one is refused by the
    // field's name and nothing is saved.
    void typedStartDateGoesAsTyped()
    {
        const QList<QPair<QString, QString>> cases{{"15.06.2026", "dt=2026-06-15"},
                                                   {"15062026", "dt=2026-06-15"},
                                                   {"31.02.2026", "E:В поле \"Установить с\" указана несуществующая дата: \"31.02.2026\"."}};
        for (const auto& [typed, meant] : cases) {
            RatesSession s;
            TfmAdmRates d;
            d.Prepare();
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QTest::mouseClick(d.dtpBegin, Qt::LeftButton, {}, QPoint(4, d.dtpBegin->height() / 2));
            QTest::keyClicks(d.dtpBegin, typed);
            d.btnOk->click();
            const auto sent = s.Sent(QStringLiteral("adm_set_rates"));
            if (meant.startsWith(u'E')) {
                QCOMPARE(s.Boxes(), QStringList{meant});
                QVERIFY(sent.isEmpty());
                QCOMPARE(d.dtpBegin->text(), typed);
                continue;
            }
            QCOMPARE(sent.size(), 1);
            QCOMPARE(OwnParams(sent[0]).value(1), meant);
        }
    }

    void noMarkedRow()
    {
        RatesSession s;
        TfmAdmRates d;
        d.Prepare();
        d.btnOk->click();
        QCOMPARE(SentRates(s), QStringLiteral("<request></request>"));
    }

    // Without a usable margin nothing is derived; the row is still marked and sent as it stands.
    void marginUnusable_data()
    {
        QTest::addColumn<QString>("margin");
        QTest::newRow("missing") << "";
        QTest::newRow("no number") << "n/a";
    }
    void marginUnusable()
    {
        QFETCH(QString, margin);
        RatesSession s(margin);
        TfmAdmRates d;
        d.Prepare();
        d.show();
        QVERIFY(!d.margin);
        TypeInto(d, 1, TfmAdmRates::ColRate, QStringLiteral("100"));
        QVERIFY(d.sgShow->IsMarked(1));
        QCOMPARE(d.sgShow->Cell(1, TfmAdmRates::ColInnerRate), QStringLiteral("87.8945"));
        d.btnOk->click();
        QCOMPARE(SentRates(s), QStringLiteral("<request><row dst=\"840\" rate=\"100\" inner_rate=\"87.8945\" "
                                              "inner_rate_p=\"91.4821\" /></request>"));
    }

    // Rounded half away from zero at the fourth decimal, in exact arithmetic.
    void innerRatesRounding_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("innerP");
        QTest::newRow("half up") << "0.0001" << "50" << "0.0001" << "0.0002";
        QTest::newRow("fractional margin") << "89.6883" << "1.5" << "88.343" << "91.0336";
        QTest::newRow("large") << "123456789.1234" << "2" << "120987653.3409" << "125925924.9059";
    }
    void innerRatesRounding()
    {
        QFETCH(QString, rate);
        QFETCH(QString, margin);
        QFETCH(QString, inner);
        QFETCH(QString, innerP);
        const auto got = TfmAdmRates::InnerRates(rate, margin);
        QVERIFY(got);
        QCOMPARE(got->first, inner);
        QCOMPARE(got->second, innerP);
        QVERIFY(!TfmAdmRates::InnerRates(QString(), margin));
        QVERIFY(!TfmAdmRates::InnerRates(rate, std::nullopt));
    }

    // A rate emptied, or a cell that holds no number, is refused naming the cell: nothing is saved, least of all
    // the internal rates of the rate that was there before.
    void unreadableRateIsRefused_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("cell");   // empty: erased by the keyboard
        QTest::addColumn<QString>("box");
        QTest::newRow("emptied") << 1 << "" << "E:Заполните поле \"Курс USD\".";
        QTest::newRow("a word") << 2 << "сто" << "E:В поле \"Курс EUR\" должно быть число, а не \"сто\".";
        QTest::newRow("two marks") << 3 << "1.234,5" << "E:В поле \"Курс KZT\" должно быть число, а не \"1.234,5\".";
        QTest::newRow("two decimal marks")
            << 3 << "1 234,560,00" << "E:В поле \"Курс KZT\" должно быть число, а не \"1 234,560,00\".";
    }
    void unreadableRateIsRefused()
    {
        QFETCH(int, row);
        QFETCH(QString, cell);
        QFETCH(QString, box);
        RatesSession s;
        TfmAdmRates d;
        d.Prepare();
        d.show();
        if (cell.isEmpty()) {
            QLineEdit* editor = TypeInto(d, row, TfmAdmRates::ColRate, QString());
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else {
            d.sgShow->SetCell(row, TfmAdmRates::ColRate, cell);
            d.sgShow->MarkRow(row);
        }
        d.btnOk->click();
        QVERIFY(s.Sent(QStringLiteral("adm_set_rates")).isEmpty());
        QCOMPARE(s.Boxes(), QStringList{box});
        QVERIFY(d.isVisible());
        QCOMPARE(d.sgShow->currentRow(), row);
        QCOMPARE(d.sgShow->currentColumn(), int(TfmAdmRates::ColRate));
    }

    // A refused save is an error; the window stays with the typed rates.
    void refusedSave()
    {
        RatesSession s(QString(), true);
        s.f.server->onCommand(QStringLiteral("adm_set_rates"), [](const RecordedRequest&) {
            return standin::Answer::refusal(7, QStringLiteral("Нет прав на изменение курсов"));
        });
        TfmAdmRates d;
        d.Prepare();
        d.show();
        TypeInto(d, 3, TfmAdmRates::ColRate, QStringLiteral("0.2"));
        Shot(d, QStringLiteral("rates.png"));
        d.btnOk->click();
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Нет прав на изменение курсов"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.sgShow->Cell(3, TfmAdmRates::ColRate), QStringLiteral("0.2"));
    }

    void opener()
    {
        RatesSession s;
        RegisterAccountsOpeners();
        testsupport::DialogScript dialogs;
        QVERIFY(!RunDialog(QStringLiteral("TfmAdmRates"), {}));
        QCOMPARE(dialogs.shown, QStringList({"fmAdmRates"}));
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_rates")).size(), 1);
    }
};

BREVANTO_QTEST(TestAdmRates)

} // namespace tst_AdmRates

#include "tst_AdmRates.moc"
