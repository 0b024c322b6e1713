// Software products against the stand-in over the older command path: the list with deleting (confirmed,
// never for an empty selection), the registration dialog for a new product (types, the default currency, a
// free product without price and term, the checks in order) and for an edited one (its data, price, status and
// commissions, the save by number), and a refused save that keeps the dialog.

#include "tests/accounts/TransferTestKit.h"

#include "accounts/payments/OpProgramList.h"
#include "accounts/payments/RegProgram.h"
#include "tests/shell/DialogScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OpProgramList {

using namespace trftest;

namespace {

// The demo answers for every command but those the test answers itself (a fixture would win over them).
struct ProgramSession : Session
{
    explicit ProgramSession(const QStringList& ownAnswers = {})
    {
        const QList<std::pair<const char*, const char*>> fixtures = {
            {"dictionaries", "getlist_curr"},        {"operations", "getlist_program"},
            {"accounts", "getlist_type_program"},    {"accounts", "getparams_program"},
            {"accounts", "register_program"},        {"accounts", "setparams_program"},
            {"accounts", "del_program"}};
        for (const auto& [folder, cmd] : fixtures)
            if (!ownAnswers.contains(QLatin1String(cmd)))
                Fixture(QLatin1String(folder), QLatin1String(cmd));
    }
};

// An edited product whose answer carries this price.
void ProductPriced(Session& s, const QString& price)
{
    s.f.server->onCommand(QStringLiteral("getparams_program"), [price](const RecordedRequest&) {
        standin::Answer a;
        a.value(QStringLiteral("type"), QStringLiteral("1"))
            .value(QStringLiteral("name"), QStringLiteral("Касса"))
            .value(QStringLiteral("version"), QStringLiteral("1.0"))
            .value(QStringLiteral("price"), price)
            .value(QStringLiteral("curr"), QStringLiteral("978"))
            .value(QStringLiteral("period"), QStringLiteral("30"))
            .value(QStringLiteral("status"), QStringLiteral("0"));
        return a;
    });
}

QStringList Column(const QTableWidget* grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return out;
}

} // namespace

class TestOpProgramList : public QObject
{
    Q_OBJECT
private slots:
    // Deleting asks with the product's name; Cancel sends nothing, OK deletes by number and fetches again.
    void deleteAsksFirst()
    {
        ProgramSession s;
        TfmOpProgramList list(nullptr);
        testsupport::Loaded(list);
        QCOMPARE(list.sgList->rowCount(), 4);
        list.sgList->setCurrentCell(2, 1);
        QCOMPARE(list.SelectedNumber(), QStringLiteral("2"));
        s.messages->answers.enqueue(ui::Answer::Cancel);
        list.btnDel->click();
        QVERIFY(s.Sent(QStringLiteral("del_program")).isEmpty());
        QCOMPARE(s.messages->shown.value(0).title, s.Lang("del_confirm"));
        QCOMPARE(s.Boxes(), QStringList({"C?:" + s.Lang("message206") + "Терминал самообслуживания"}));

        list.miDelete->trigger();
        const auto sent = s.Sent(QStringLiteral("del_program"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"num_program=2"}));
        QCOMPARE(s.Boxes().value(2), QStringLiteral("I:Программный продукт удален."));
        QCOMPARE(s.messages->shown.value(2).title, s.Lang("message"));
        QCOMPARE(s.Sent(QStringLiteral("getlist_program")).size(), 2);
    }

    // An empty list: deleting and editing ask nothing and send nothing.
    void emptySelectionDoesNothing()
    {
        ProgramSession s({"getlist_program"});
        s.f.server->onCommand(QStringLiteral("getlist_program"), [](const RecordedRequest&) {
            standin::AnswerTable t;
            t.name = QStringLiteral("programs");
            t.columns = {{QStringLiteral("num_program"), QStringLiteral("Номер")},
                         {QStringLiteral("code_program"), QStringLiteral("Код")},
                         {QStringLiteral("name"), QStringLiteral("Программа")}};
            standin::Answer a;
            a.tables.append(t);
            return a;
        });
        TfmOpProgramList list(nullptr);
        testsupport::Loaded(list);
        testsupport::DialogScript dialogs;
        list.btnDel->click();
        list.btnEdit->click();
        QVERIFY(s.Boxes().isEmpty());
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(s.Sent(QStringLiteral("del_program")).isEmpty());
        QVERIFY(s.Sent(QStringLiteral("getparams_program")).isEmpty());
    }

    // A new product: the types in answer order with none chosen, US dollars preset, no status or commissions; a
    // free one goes without price and term but with its currency; the version takes five characters at most.
    void newFreeProduct()
    {
        ProgramSession s;
        TfmRegProgram d;
        QVERIFY(d.Prepare());
        d.show();
        QVERIFY(d.prRegProgram);
        QCOMPARE(d.btnOk->text(), QStringLiteral("Зарегистрировать"));
        QCOMPARE(d.cbType->count(), 3);
        QCOMPARE(d.cbType->itemText(1), QStringLiteral("Веб-сервис"));
        QCOMPARE(d.cbType->currentIndex(), -1);
        QCOMPARE(d.cbCurr->currentData().toString(), QStringLiteral("840"));
        QVERIFY(!d.pRight->isVisible());
        QVERIFY(!d.edtPrice->isEnabled() && !d.cbCurr->isEnabled() && !d.edtPeriod->isEnabled());
        QVERIFY(s.Sent(QStringLiteral("getparams_program")).isEmpty());

        d.edtName->setText(QStringLiteral("Учет смен"));
        QTest::keyClicks(d.edtVersion, QStringLiteral("1.2.34"));
        QCOMPARE(d.edtVersion->text(), QStringLiteral("1.2.3"));
        d.cbType->setCurrentIndex(2);
        d.mDescript->setPlainText(QStringLiteral("Смены кассиров"));
        d.btnOk->click();
        const auto sent = s.Sent(QStringLiteral("register_program"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"name=Учет смен", "version=1.2.3", "type=3",
                                                  "descript=Смены кассиров", "curr=840"}));
        QCOMPARE(s.Boxes(), QStringList({"I:Программный продукт зарегистрирован."}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // An edited product: its data, a paid price in the local form, its status and commissions; the save starts
    // with its number and carries price and term.
    void editedPaidProduct()
    {
        ProgramSession s;
        TfmRegProgram d;
        d.num_program = QStringLiteral("2");
        QVERIFY(d.Prepare());
        d.show();
        QCOMPARE(s.Sent(QStringLiteral("getparams_program")).value(0).param(QStringLiteral("num_program")),
                 QStringLiteral("2"));
        QVERIFY(!d.prRegProgram);
        QCOMPARE(d.windowTitle(), s.Lang("message348"));
        QCOMPARE(d.lblHeader->text(), s.Lang("message348"));
        QCOMPARE(d.edtName->text(), QStringLiteral("Терминал самообслуживания"));
        QCOMPARE(d.cbType->currentText(), QStringLiteral("Веб-сервис"));
        QVERIFY(d.chPrice->isChecked());
        QVERIFY(d.edtPrice->isEnabled());
        QCOMPARE(d.edtPrice->text(), QStringLiteral("1\u00A0500,00"));
        QCOMPARE(d.cbCurr->currentData().toString(), QStringLiteral("810"));
        QCOMPARE(d.edtPeriod->text(), QStringLiteral("365"));
        QVERIFY(d.pRight->isVisible());
        QCOMPARE(d.pStatus->text(), s.Lang("message349"));
        QCOMPARE(Column(d.grdComiss, 0), QStringList({s.Lang("message351"), s.Lang("message352"),
                                                      s.Lang("message353"), s.Lang("message354")}));
        QCOMPARE(Column(d.grdComiss, 1), QStringList({"10 %", "7.5 %", "5 %", "2.5 %"}));

        Shot(d, QStringLiteral("product.png"));
        d.edtPrice->setText(QStringLiteral("1 750,50"));
        d.btnOk->click();
        const auto sent = s.Sent(QStringLiteral("setparams_program"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]),
                 QStringList({"num_program=2", "name=Терминал самообслуживания", "version=1.12", "type=2",
                              "descript=Программа для терминалов приема платежей", "curr=810", "price=1750.50",
                              "period=365"}));
        QVERIFY(s.Sent(QStringLiteral("register_program")).isEmpty());
    }

    // Only a real price makes an edited product paid.
    void priceOpensPaid_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("paid");
        QTest::newRow("0.00") << "0.00" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("0.50") << "0.50" << true;
    }
    void priceOpensPaid()
    {
        QFETCH(QString, price);
        QFETCH(bool, paid);
        ProgramSession s({"getparams_program"});
        ProductPriced(s, price);
        TfmRegProgram d;
        d.num_program = QStringLiteral("7");
        QVERIFY(d.Prepare());
        QCOMPARE(d.chPrice->isChecked(), paid);
        QCOMPARE(d.edtPrice->isEnabled(), paid);
        QCOMPARE(d.cbCurr->currentData().toString(), paid ? QStringLiteral("978") : QString());
        QCOMPARE(d.pStatus->text(), s.Lang("message350"));
    }

    // The checks in order; the first failure alone, with the focus on its field.
    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("currency");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank name") << "  " << "" << true << "" << false << "Название" << "edtName";
        QTest::newRow("blank version") << "Касса" << " " << true << "" << false << "Версия" << "edtVersion";
        QTest::newRow("paid, no price") << "Касса" << "1" << true << " " << false << "Стоимость" << "edtPrice";
        QTest::newRow("paid, no currency") << "Касса" << "1" << true << "10" << false << "Стоимость" << "cbCurr";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(bool, paid);
        QFETCH(QString, price);
        QFETCH(bool, currency);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ProgramSession s;
        TfmRegProgram d;
        QVERIFY(d.Prepare());
        d.show();
        QApplication::setActiveWindow(&d);
        d.edtName->setText(name);
        d.edtVersion->setText(version);
        d.chPrice->setChecked(paid);
        d.edtPrice->setText(price);
        if (!currency)
            d.cbCurr->setCurrentIndex(-1);
        d.btnOk->click();
        // An empty input is refused by the kit naming its caption.
        QCOMPARE(s.Boxes(), QStringList({QStringLiteral("E:Заполните поле \"%1\".").arg(message)}));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QVERIFY(s.Sent(QStringLiteral("register_program")).isEmpty());
    }

    // A refusal is an error; the dialog stays with its input.
    void refusedSaveKeepsDialog()
    {
        ProgramSession s({"register_program"});
        s.f.server->onCommand(QStringLiteral("register_program"), [](const RecordedRequest&) {
            return standin::Answer::refusal(5, QStringLiteral("Продукт с таким названием уже есть"));
        });
        TfmRegProgram d;
        QVERIFY(d.Prepare());
        d.show();
        d.edtName->setText(QStringLiteral("Касса"));
        d.edtVersion->setText(QStringLiteral("2"));
        d.btnOk->click();
        QCOMPARE(s.Boxes(), QStringList({"E:Продукт с таким названием уже есть"}));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.edtName->text(), QStringLiteral("Касса"));
    }

    // A product that cannot be loaded opens no dialog; the list's edit fetches the list again all the same.
    void editOfUnloadableProduct()
    {
        ProgramSession s({"getparams_program"});
        s.f.server->onCommand(QStringLiteral("getparams_program"), [](const RecordedRequest&) {
            return standin::Answer::refusal(9, QStringLiteral("Продукт не найден"));
        });
        TfmOpProgramList list(nullptr);
        testsupport::Loaded(list);
        list.sgList->setCurrentCell(3, 1);
        testsupport::DialogScript dialogs;
        list.btnEdit->click();
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(s.Boxes(), QStringList({"I:Продукт не найден"}));
        QCOMPARE(s.Sent(QStringLiteral("getparams_program")).value(0).param(QStringLiteral("num_program")),
                 QStringLiteral("3"));
        QCOMPARE(s.Sent(QStringLiteral("getlist_program")).size(), 2);
    }
};

BREVANTO_QTEST(TestOpProgramList)

} // namespace tst_OpProgramList

#include "tst_OpProgramList.moc"
