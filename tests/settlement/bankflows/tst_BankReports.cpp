// The bank flow and floating-assets reports: the requests with their search fields, the lists loaded once,
// the rows, frames and totals as xlrd reads the saved file, the seven blocks with their conversion and figures,
// and the builds that must stop (a refusal, a missing table, a marker pushed off the searched rows).
#include "tests/settlement/bankflows/BankFlowsTesting.h"

#include "core/text/TextUtils.h"
#include "platform/workbook/SheetView.h"
#include "settlement/bankflows/AdmBankReport.h"
#include "settlement/bankflows/AdmRepFloatingAssets.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_BankReports {

using namespace bankflowtest;

namespace {

const QString kFlow = QStringLiteral("adm_getlist_bank_flow");
const QString kAssets = QStringLiteral("adm_get_floating_assets");

// A figure of the summary as the program shows amounts, written with plain blanks between the digit groups.
QString Amount(const char* shown)
{
    return QString::fromUtf8(shown).replace(u' ', QChar(0x00A0));
}

// A floating-assets answer made here: each table with `rows` rows of the given cells.
struct TTable
{
    QString name;
    QStringList columns;
    QList<QStringList> rows;
};

uCMD_::TResultCMD AssetsAnswer(const QList<TTable>& tables)
{
    uCMD_::TResultCMD a;
    a.status = 2;
    a.result = 0;
    a.Answer = {{QStringLiteral("company_name"), QStringLiteral("ПЦ")}, {QStringLiteral("sys_curr_name"), QStringLiteral("RUB")},
                {QStringLiteral("report_date"), QStringLiteral("15.01.2024")}};
    for (const TTable& t : tables) {
        uCMD_::TResultFields f;
        f.Name = t.name;
        f.ColName = t.columns;
        f.ColCount = int(t.columns.size());
        f.Data = t.rows;
        f.RowCount = int(t.rows.size());
        if (!a.Table)
            a.Table = std::make_unique<uCMD_::TResultFields>(f);
        else
            a.advTables.push_back(f);
    }
    return a;
}

QList<TTable> EmptyTables()
{
    return {{"gate", {"name", "curr_name", "sum", "sum_sys"}, {}},
            {"agent", {"name", "sum"}, {}},
            {"cash", {"curr_text", "sum"}, {}},
            {"balance_user", {"curr_name", "curr_text", "sum_positive", "sum_negative", "sum_balance", "rate_sys"}, {}},
            {"echeck", {"curr_name", "curr_text", "count", "sum", "rate_sys"}, {}},
            {"card", {"curr_name", "curr_text", "count", "sum", "rate_sys"}, {}},
            {"process", {"code_text", "count", "sum"}, {}}};
}

// The text next to a figure's label in the sample template (column F of the row whose B holds `label`).
QString FigureOf(const TBiffSheet& s, const QString& label)
{
    for (int r = 0; r < s.RowCount(); ++r)
        if (s.Text(r, 1).startsWith(label))
            return s.Text(r, 5);
    return QStringLiteral("<none>");
}

bool Merged(const TBiffSheet& s, int row, int first, int last)
{
    for (const TCellRange& m : s.Merges())
        if (m.firstRow == row && m.lastRow == row && m.firstCol == first && m.lastCol == last)
            return true;
    return false;
}

// What a tab screen has of a 1024×768 screen once the main window's frame, borders and toolbar are taken off.
constexpr int kSmallScreenRoom = 1010;

// One row of a list answer: each column named and holding `text`.
standin::Answer ListOf(const QStringList& columns, const QStringList& row)
{
    standin::AnswerTable t{QStringLiteral("list"), {}, {row}};
    for (const QString& c : columns)
        t.columns.append({c, c});
    standin::Answer a;
    a.tables.append(t);
    return a;
}

QStringList Pairs(const uCMD_::TFormFields& fields)
{
    QStringList out;
    for (const auto& [name, value] : fields.Items())
        out << name + u'=' + value;
    return out.mid(2); // after the period
}

} // namespace

class TestBankReports : public QObject
{
    Q_OBJECT
private slots:
    // Amounts are typed as a Russian workstation writes them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // The search field by correspondent type; the lists are fetched on the first switch only.
    void bankFlowSearchFields()
    {
        Session s;
        TfmAdmBankReport screen(nullptr);
        testsupport::Loaded(screen);
        QCOMPARE(screen.cbBank->itemText(0), LangMessage("message230"));
        QVERIFY(!screen.pcSearch->isVisible() && screen.pcSearch->isHidden());
        struct Case
        {
            const char* type;
            std::function<void(TfmAdmBankReport&)> fill;
            QStringList tail; // after "type_corr"
        };
        const QList<Case> cases{
            {"subdealer", [](TfmAdmBankReport& r) { r.edtFindSubdealer->clear(); }, {}},
            {"subdealer", [](TfmAdmBankReport& r) { r.edtFindSubdealer->setText("710000000000002"); },
             {"find_subdealer=710000000000002"}},
            {"gate", [](TfmAdmBankReport& r) { r.cbFindGate->setCurrentIndex(0); }, {}},
            {"gate", [](TfmAdmBankReport& r) { r.cbFindGate->setCurrentIndex(2); }, {"find_gate=102"}},
            {"provider", [](TfmAdmBankReport& r) { r.cbFindProvider->setCurrentIndex(1); }, {"find_provider_id=710000000000101"}},
            {"other", [](TfmAdmBankReport& r) { r.edtFindOther->setText("40802810000000000009"); },
             {"find_other=40802810000000000009"}},
            // Back to all: the pages keep their contents, nothing of them is sent.
            {"-1", [](TfmAdmBankReport&) {}, {}},
            {"gate", [](TfmAdmBankReport&) {}, {"find_gate=102"}},
        };
        for (const Case& c : cases) {
            ComboSetValue(screen.cbCorrType, QLatin1String(c.type));
            c.fill(screen);
            const QStringList own = Pairs(screen.ReportFields());
            QCOMPARE(own.mid(0, 2), (QStringList{"type=-1", "settlaccount=-1"}));
            QCOMPARE(own.at(2), "type_corr=" + QString::fromLatin1(c.type));
            QCOMPARE(own.mid(3), c.tail);
        }
        QCOMPARE(screen.edtFindOther->text(), QStringLiteral("40802810000000000009"));
        QCOMPARE(screen.cbFindGate->itemText(0), LangMessage("message230"));
        QCOMPARE(s.Sent("adm_getlist_how").size(), 1);
        QCOMPARE(s.Sent("adm_getlist_provider").size(), 1);
    }

    // The subdealer's ID searched by is digits alone: any other is refused by the field's name, nothing sent and
    // the text kept; "123" goes out as typed.
    void bankFlowSubdealerIdIsDigits()
    {
        Session s;
        Session::Template(TfmAdmBankReport::TemplateName);
        TfmAdmBankReport screen(nullptr);
        testsupport::Loaded(screen);
        ComboSetValue(screen.cbCorrType, QStringLiteral("subdealer"));
        for (const QString& typed : {QStringLiteral("сто"), QStringLiteral("1,5"), QStringLiteral("12 345")}) {
            s.ClearBoxes();
            screen.edtFindSubdealer->setText(typed);
            screen.btnShow->click();
            QCOMPARE(s.Boxes(), QStringList{"E:В поле \"ID субдилера\" должны быть только цифры, а не \"" + typed + "\"."});
            QCOMPARE(s.Sent(kFlow).size(), 0);
            QCOMPARE(screen.edtFindSubdealer->text(), typed);
        }
        s.ClearBoxes();
        screen.edtFindSubdealer->setText(QStringLiteral("123"));
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        QCOMPARE(OwnParams(s.Sent(kFlow).last()).mid(4), (QStringList{"type_corr=subdealer", "find_subdealer=123"}));
        QCOMPARE(screen.edtFindSubdealer->text(), QStringLiteral("123"));
    }

    // Long gateway and provider names leave every search, with the period and correspondent rows, within a small
    // screen; the names stay whole in the lists.
    void bankFlowFitsASmallScreen()
    {
        Session s;
        const QString name = QStringLiteral("Межрегиональный расчетный процессинговый центр ").repeated(4).trimmed();
        s.demo.f.server->onCommand(QStringLiteral("adm_getlist_how"), [name](const RecordedRequest&) {
            return ListOf({"num", "name"}, {"101", name});
        });
        s.demo.f.server->onCommand(QStringLiteral("adm_getlist_provider"), [name](const RecordedRequest&) {
            return ListOf({"id", "name", "formlist"}, {"710000000000101", name, name});
        });
        TfmAdmBankReport screen(nullptr);
        testsupport::Loaded(screen);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        for (const char* type : {"-1", "subdealer", "gate", "provider", "other"}) {
            ComboSetValue(screen.cbCorrType, QLatin1String(type));
            QCOMPARE(screen.pcSearch->isVisible(), type != QLatin1String("-1"));
            const int least = screen.minimumSizeHint().width();
            QVERIFY2(least <= kSmallScreenRoom, qPrintable(QStringLiteral("%1: %2 px").arg(QLatin1String(type)).arg(least)));
        }
        QCOMPARE(screen.cbFindGate->itemText(1), name);
        QCOMPARE(screen.cbFindProvider->itemText(1), name + QStringLiteral(" (") + name + u')');
    }

    void bankFlowOnTheDemoSet()
    {
        Session s;
        Session::Template(TfmAdmBankReport::TemplateName);
        TfmAdmBankReport screen(nullptr);
        testsupport::Loaded(screen);
        screen.dtpBegin->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(0, 0, 0)));
        screen.dtpEnd->setDateTime(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59)));
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        QCOMPARE(OwnParams(s.Sent(kFlow).last()),
                 (QStringList{"date_start=2024-01-15 00:00:00", "date_end=2024-01-15 23:59:59", "type=-1",
                              "settlaccount=-1", "type_corr=-1"}));
        const TBiffSheet& sheet = screen.Book().Sheet(0);
        QCOMPARE(sheet.Text(1, 0), "Расчетный счет: " + LangMessage("message230"));
        QCOMPARE(sheet.Text(5, 0), "Остаток на начало периода: " + QStringLiteral("120\u00A0000,00"));
        const int R = 8, n = 5;
        QCOMPARE(sheet.Text(R, 1), LangMessage("input"));
        QCOMPARE(sheet.Text(R + 1, 1), LangMessage("output"));
        QCOMPARE(sheet.Text(R, 3), QStringLiteral("15.01.2024"));
        const QStringList corr{LangMessage("message476"), LangMessage("message477"), LangMessage("message478"),
                               LangMessage("message479"), QStringLiteral("bank")};
        for (int i = 0; i < n; ++i)
            QCOMPARE(sheet.Text(R + i, 7), corr.at(i));
        QVERIFY(LangMessage("message479") != QStringLiteral("message479"));
        QCOMPARE(sheet.Text(R + n + 3, 0), "Остаток на конец периода: " + QStringLiteral("131\u00A0840,50"));

        QTemporaryDir dir;
        s.demo.messages->files.enqueue(dir.filePath(QStringLiteral("bank")));
        screen.btnExport->click();
        QString err;
        const QJsonObject book = reportkit::ReadWithXlrd(dir.filePath(QStringLiteral("bank.xls")), err);
        QVERIFY2(!book.isEmpty(), qPrintable(err));
        auto cell = [&book](int r, int c) { return reportkit::XlrdCell(book, 0, r, c); };
        // Totals by direction, amounts and commissions (in: 25000 + 0, commissions 0 + 15).
        QCOMPARE(cell(R + n, 4).value("v").toDouble(), 25000.0);
        QCOMPARE(cell(R + n, 5).value("v").toDouble(), 15.0);
        QCOMPARE(cell(R + n + 1, 4).value("v").toDouble(), 13159.5);
        QCOMPARE(cell(R + n + 1, 5).value("v").toDouble(), 55.5);
        QCOMPARE(cell(R + n + 1, 4).value("format").toString(), QStringLiteral("#,##0.00"));
        // xlrd line styles: 1 thin, 2 medium; borders left, right, top, bottom.
        QCOMPARE(cell(R + 2, 0).value("borders").toArray(), (QJsonArray{2, 1, 1, 1}));
        QCOMPARE(cell(R + 2, 10).value("borders").toArray(), (QJsonArray{1, 2, 1, 1}));
        QCOMPARE(cell(R + 2, 4).value("borders").toArray(), (QJsonArray{1, 1, 1, 1}));
        QCOMPARE(cell(R + n, 4).value("borders").toArray().at(2).toInt(), 2);
        QCOMPARE(cell(R + n + 1, 4).value("borders").toArray().at(2).toInt(), 1);
        QCOMPARE(cell(R + n + 2, 3).value("borders").toArray().at(2).toInt(), 2);
        QCOMPARE(cell(R + 1, 4).value("v").toDouble(), 8000.0);
        QCOMPARE(cell(R + 1, 4).value("size").toDouble(), 9.0);

        screen.resize(1400, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Shot(screen, QStringLiteral("bank-flow-report.png"));
    }

    void floatingAssetsOnTheDemoSet()
    {
        Session s;
        Session::Template(TfmAdmRepFloatingAssets::TemplateName);
        TfmAdmRepFloatingAssets screen(nullptr);
        testsupport::Loaded(screen);
        QCOMPARE(screen.cbProcessing->itemText(0), LangMessage("message230"));
        QCOMPARE(screen.cbProcessing->count(), 3);
        screen.edtOtherActive->setText(QStringLiteral("100,50"));
        screen.edtOtherActiveContent->setText(QStringLiteral("депозит"));
        screen.btnShow->click();
        QCOMPARE(s.Boxes(), QStringList());
        QCOMPARE(OwnParams(s.Sent(kAssets).last()), QStringList{"processing=-1"});
        QVERIFY(screen.LastAnswer());
        const TBiffSheet& sheet = screen.Book().Sheet(0);
        QCOMPARE(sheet.Text(0, 1), "Оборотные средства процессинга " + LangMessage("message230"));
        // Gateways at the marker's row, two rows, the total in H of the row below in bold.
        QCOMPARE(sheet.Text(5, 1), QStringLiteral("Киберплат, точка 12, RUB"));
        QCOMPARE(sheet.Value(6, 7).toDouble(), 1000.0);
        QCOMPARE(sheet.Value(7, 7).toDouble(), 240125.5);
        QVERIFY(sheet.Style(7, 7).bold);
        QVERIFY(Merged(sheet, 5, 1, 6));
        QVERIFY(Merged(sheet, 6, 7, 9));
        // The agents follow one row lower; the cash desk's balance as the cash book ends the day.
        QCOMPARE(sheet.Text(11, 1), QStringLiteral("ООО Ромашка, RUB"));
        QCOMPARE(sheet.Text(17, 1), QStringLiteral("RUB"));
        QCOMPARE(sheet.Style(17, 1).left, TCellBorder::Medium);
        QCOMPARE(sheet.Value(18, 7).toDouble(), 16734.4);
        // User balances: E, G, I, converted by the rate.
        QCOMPARE(sheet.Text(22, 1), QStringLiteral("Рубль - RUB"));
        QCOMPARE(sheet.Value(24, 8).toDouble(), 253562.75);
        QCOMPARE(FigureOf(sheet, "Остатки на шлюзах:"), Amount("240 125,50"));
        QCOMPARE(FigureOf(sheet, "Касса:"), Amount("16 734,40"));
        QCOMPARE(FigureOf(sheet, "Карты:"), Amount("6 753,14"));
        QCOMPARE(FigureOf(sheet, "Отказы:"), Amount("0,00"));
        QCOMPARE(FigureOf(sheet, "Итого активы:"), Amount("276 476,25"));
        QCOMPARE(FigureOf(sheet, "Прочие задолженности:"), Amount("0,00"));
        QCOMPARE(FigureOf(sheet, "Итого задолженности:"), Amount("269 436,64"));
        QCOMPARE(FigureOf(sheet, "Оборотные средства процессинга:"), Amount("7 039,61"));
        QVERIFY(FigureOf(sheet, "Прочие активы (депозит):") == Amount("100,50"));

        QTemporaryDir dir;
        s.demo.messages->files.enqueue(dir.filePath(QStringLiteral("assets")));
        screen.btnExport->click();
        QString err;
        const QJsonObject book = reportkit::ReadWithXlrd(dir.filePath(QStringLiteral("assets.xls")), err);
        QVERIFY2(!book.isEmpty(), qPrintable(err));
        // Hair cells (xlrd style 7) in a medium frame on B and J.
        QCOMPARE(reportkit::XlrdCell(book, 0, 5, 1).value("borders").toArray(), (QJsonArray{2, 7, 7, 7}));
        QCOMPARE(reportkit::XlrdCell(book, 0, 5, 9).value("borders").toArray(), (QJsonArray{7, 2, 7, 7}));
        QCOMPARE(reportkit::XlrdCell(book, 0, 8, 2).value("borders").toArray().at(2).toInt(), 2);

        screen.resize(1200, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Shot(screen, QStringLiteral("floating-assets.png"));
    }

    // The two typed sums of the report are read by the amount rule: the amount meant reaches its figure, and
    // a text that is not one amount is refused naming its field before anything is asked of the server.
    void floatingAssetsTypedSums()
    {
        Session s;
        Session::Template(TfmAdmRepFloatingAssets::TemplateName);
        TfmAdmRepFloatingAssets screen(nullptr);
        testsupport::Loaded(screen);
        screen.show();
        const struct
        {
            const char* typed;
            const char* figure;   // nullptr: refused
        } cases[] = {{"1 500,50", "1 500,50"}, {"1500.5", "1 500,50"}, {"1,5", "1,50"}, {"", "0,00"},
                     {"сто", nullptr},         {"1 234,560,00", nullptr}, {"1,555", nullptr}};
        for (const bool debt : {false, true}) {
            TAmountField* field = debt ? screen.edtOtherDebt : screen.edtOtherActive;
            const QString caption = debt ? QStringLiteral("Прочие задолженности") : QStringLiteral("Прочие активы");
            for (const auto& c : cases) {
                const QString row = caption + QStringLiteral(", typed \"") + QString::fromUtf8(c.typed) + u'"';
                field->setText(QString::fromUtf8(c.typed));
                const qsizetype before = s.Sent(kAssets).size();
                s.ClearBoxes();
                screen.btnShow->click();
                if (!c.figure) {
                    QVERIFY2(s.Sent(kAssets).size() == before, qPrintable(row));
                    QVERIFY2(s.Boxes().size() == 1 && s.Boxes().first().startsWith(QLatin1String("E:"))
                                 && s.Boxes().first().contains(u'"' + caption + u'"'),
                             qPrintable(row + QStringLiteral(": ") + s.Boxes().join(u'|')));
                    QCOMPARE(field->text(), QString::fromUtf8(c.typed));
                    continue;
                }
                QVERIFY2(s.Sent(kAssets).size() == before + 1, qPrintable(row + s.Boxes().join(u'|')));
                QCOMPARE(FigureOf(screen.Book().Sheet(0), caption + u':'), Amount(c.figure));
            }
            field->clear();
        }
    }

    // Figures round half to the even hundredth, the sums from unrounded values.
    void figuresRoundHalfToEvenFromUnroundedValues()
    {
        QList<TTable> tables = EmptyTables();
        tables[4].rows = {{"Рубль", "RUB", "1", "1.00", "0.125"}};
        tables[5].rows = {{"Рубль", "RUB", "1", "1.00", "0.125"}};
        TBiffWorkbook book;
        cashkit::BuildFloatingAssetsTemplate(book);
        uCMD_::TResultCMD answer = AssetsAnswer(tables);
        TfmAdmRepFloatingAssets::TFigures figures;
        QVERIFY(TfmAdmRepFloatingAssets::FillReport(book.Sheet(0), answer, QStringLiteral("Все"), {}, &figures));
        const TBiffSheet& s = book.Sheet(0);
        QCOMPARE(FigureOf(s, "Электронные чеки:"), Amount("0,12"));
        QCOMPARE(FigureOf(s, "Карты:"), Amount("0,12"));
        QCOMPARE(FigureOf(s, "Итого задолженности:"), Amount("0,25"));
        QCOMPARE(FigureOf(s, "Оборотные средства процессинга:"), Amount("-0,25"));
        QCOMPARE(FigureOf(s, "Итого активы:"), Amount("0,00"));
        // No basis typed: the caption stands without empty brackets.
        QCOMPARE(FigureOf(s, "Прочие активы:"), Amount("0,00"));
        QCOMPARE(FigureOf(s, "Прочие задолженности:"), Amount("0,00"));
        // Seven empty blocks but two: no row inserted, no total written.
        QCOMPARE(s.Kind(7, 7), TBiffCellKind::Empty);
        QCOMPARE(s.Text(6, 1), QStringLiteral("Итого:"));
    }

    // A rate keeps all its digits until it multiplies the amount; only the product is rounded.
    void ratesKeepTheirDigits()
    {
        QList<TTable> tables = EmptyTables();
        tables[3].rows = {{"Иена", "JPY", "1000000.00", "0.00", "1000000.00", "0.012345"},
                          {"Доллар США", "USD", "0.03", "0.00", "0.03", "0.5"}};
        tables[4].rows = {{"Иена", "JPY", "1", "1000000.00", "0.012345"}};
        tables[5].rows = {{"Иена", "JPY", "1", "1000000.00", "0.00001234"}};
        TBiffWorkbook book;
        cashkit::BuildFloatingAssetsTemplate(book);
        uCMD_::TResultCMD answer = AssetsAnswer(tables);
        TfmAdmRepFloatingAssets::TFigures figures;
        QVERIFY(TfmAdmRepFloatingAssets::FillReport(book.Sheet(0), answer, QStringLiteral("Все"), {}, &figures));
        // 0.03 × 0.5 = 0.015 exactly, not a rate cut to four places.
        QCOMPARE(figures.user, Currency::fromRaw(123450000 + 150));
        QCOMPARE(figures.echeck, Currency::fromInt(12345));
        QCOMPARE(figures.card, Currency::fromRaw(123400));
        QCOMPARE(FigureOf(book.Sheet(0), "Электронные чеки:"), Amount("12 345,00"));
        QCOMPARE(figures.Debt({}), Currency::fromRaw(123450000 + 150 + 123450000 + 123400));
    }

    void buildsThatStop_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("gateRows");
        QTest::addColumn<QString>("box");
        QTest::newRow("refused") << "adm_get_floating_assets_refused" << 0 << "I:Отчет недоступен";
        QTest::newRow("no card table") << "adm_get_floating_assets_no_card" << 0 << "E:message654:card";
        // 86 gateway rows push the agents' marker from row 11 to row 96, beyond the searched 90.
        QTest::newRow("marker pushed off") << QString() << 86 << "E:message425:";
    }
    void buildsThatStop()
    {
        QFETCH(QString, variant);
        QFETCH(int, gateRows);
        QFETCH(QString, box);
        Session s;
        // "E:<message>:<tail>": a language message looked up once the session has its language.
        if (box.count(u':') == 2)
            box = box.section(u':', 0, 0) + u':' + LangMessage(box.section(u':', 1, 1)) + box.section(u':', 2);
        if (!variant.isEmpty()) {
            Session::Template(TfmAdmRepFloatingAssets::TemplateName);
            TfmAdmRepFloatingAssets screen(nullptr);
            testsupport::Loaded(screen);
            screen.btnShow->click();
            const int shown = screen.Book().Sheet(0).RowCount();
            s.Answer(kAssets, variant);
            s.ClearBoxes();
            screen.btnShow->click();
            QCOMPARE(s.Boxes(), QStringList{box});
            QCOMPARE(screen.Book().Sheet(0).RowCount(), shown);
            QVERIFY(screen.LastAnswer());
            return;
        }
        QList<TTable> tables = EmptyTables();
        for (int i = 0; i < gateRows; ++i)
            tables[0].rows.append({"Шлюз " + QString::number(i), "RUB", "1.00", "1.00"});
        tables[1].rows = {{"Агент", "2.00"}};
        TBiffWorkbook book;
        cashkit::BuildFloatingAssetsTemplate(book);
        uCMD_::TResultCMD answer = AssetsAnswer(tables);
        QVERIFY(!TfmAdmRepFloatingAssets::FillReport(book.Sheet(0), answer, QString(), {}));
        QCOMPARE(s.Boxes(), QStringList{box});
    }
};

BREVANTO_QTEST(TestBankReports)

} // namespace tst_BankReports

#include "tst_BankReports.moc"
