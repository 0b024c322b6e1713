// The subdealers' own remuneration against the stand-in: the ID box that loads on the 15th digit, the quick
// setting by each rule, typing a percentage, the save's request (only marked rows, escaped codes) and a refused
// save, and the colours of the legend.
#include "core/service/dmApi.h"
#include "network/subdealers/AdmIdCompensation.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/SubdealerIdEdit.h"
#include "shell/lists/EditableStringGrid.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/AmountInputTable.h"
#include "tests/support/EmptyAmountInput.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"
#include "tests/platform/XlsxReader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmIdCompensation {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// Exactly 15 digits, the length that sets off the load. idBoxLoadsOnTheFifteenthDigit cuts it into
// the first 14 and the last one.
const QString kId = QStringLiteral("710000000000002");

// Sets up a logged-in session with canned answers and recorded message boxes. Declare it before
// the window under test, so that the window is destroyed first and never outlives the server or
// the message service.
struct Env
{
    // A command in `scripted` is left to the test's own handler.
    explicit Env(const QStringList& scripted = {})
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        f.LogIn();
        // Commands named in `scripted` get no fixture here, so the test must register its handler
        // before the window asks for them.
        for (const char* cmd : {"sub_getlist_idcompensation", "sub_set_idcompensation"})
            if (!scripted.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/network/%1.xml").arg(QLatin1String(cmd)));
        f.server->onCommandFixture(QStringLiteral("sub_getparams_id"), QStringLiteral("standin/accounts/sub_getparams_id.xml"));
        f.server->onCommandFixture(QStringLiteral("sub_getlist_id"), QStringLiteral("standin/operations/sub_getlist_id.xml"));
    }
    ~Env()
    {
        // The runner, the shared picker and the message service are program-wide, so they are
        // reset here rather than left to the next test. The members are still alive while this
        // body runs.
        SetModalRunner(nullptr);
        DropSharedSubdealerPicker();
        ui::setMessageService(nullptr);
    }

    // The window with the fixture's list loaded.
    std::unique_ptr<TfmAdmIdCompensation> Loaded()
    {
        auto w = std::make_unique<TfmAdmIdCompensation>();
        // Setting the whole ID at once is enough to load the list; no key or button follows. The
        // caller owns the window.
        w->edtId->setText(kId);
        return w;
    }

    ServiceFixture f;
    // Tests read the boxes from `shown` and queue answers to input prompts in `inputs`.
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Column 1 (flag or mark) and column 5 (percentage) of every data row.
QStringList FlagsAndPercents(const TfmAdmIdCompensation& w)
{
    // Row 0 is the heading, so data rows run from 1 to DataRowCount() inclusive. A row with flag
    // "Да" and percentage 1.80 comes out as "Да|1.80".
    QStringList out;
    for (int r = 1; r <= w.sgForm->DataRowCount(); ++r)
        out << w.sgForm->Cell(r, 1) + u'|' + w.sgForm->Cell(r, 5);
    return out;
}

// The grid, or its cell editor while one is open: where a typed key goes.
QWidget* KeyTarget(TEditableStringGrid& grid)
{
    // Editors may exist without being open, hence the visibility test. Callers ask again for every
    // key, because the first typed character can open an editor and the next one has to go there.
    for (QLineEdit* editor : grid.findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return &grid;
}

// A quick setting by a typed percent for every row, then the save: the first row's percentage as sent.
testsupport::TAmountInput QuickPercent(const char* name, int persent, TAmountField* TfmAdmIdCompensation::*field,
                                       const QString& caption)
{
    testsupport::TAmountInput input{
        name, QStringLiteral("sub_set_idcompensation"), QStringLiteral("compensation"), caption, false, -1,
        [persent, field] {
            auto w = std::make_unique<TfmAdmIdCompensation>();
            w->edtId->setText(kId);
            w->grpPersent->button(persent)->click();
            w->grpFor->button(TfmAdmIdCompensation::fAll)->click();
            // Taken before the window is moved into Opened(). The arguments and the lambda go
            // through `p`, since `w` may already be empty when they are evaluated; the window
            // itself stays at the same address.
            TfmAdmIdCompensation* p = w.get();
            return testsupport::Opened(std::move(w), p->*field, [p] {
                p->btnSetAll->click();
                // A refused percent marks no row. Saving anyway would send an empty list, as
                // typedPercentageIsSavedAlone shows, so the save is pressed only when something
                // was marked.
                if (!p->sgForm->MarkedRows().isEmpty())
                    p->btnOk->click();
            });
        },
        [](const standin::RecordedRequest& r) {
            // Reads the persent attribute of the first row: <row payform="1001" persent="0.95" />
            // gives 0.95. Without any row the capture is empty.
            static const QRegularExpression first(QStringLiteral("<row payform=\"[^\"]*\" persent=\"([^\"]*)\""));
            return first.match(r.param(QStringLiteral("compensation"))).captured(1);
        }};
    // A percentage has a ceiling that the amount checks need to know about: 100.
    input.maximum = Decimal::fromInt(100);
    return input;
}

// The counterpart of Env for the shared amount checks, which work on a SessionKit. It answers the
// same list, save and ID commands, but has no answer for the picker's sub_getlist_id, as no picker
// is opened.
struct TypingSession : testsupport::SessionKit
{
    TypingSession()
    {
        f.LogIn();
        RecordMessages();
        for (const char* cmd : {"sub_getlist_idcompensation", "sub_set_idcompensation"})
            f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/network/%1.xml").arg(QLatin1String(cmd)));
        f.server->onCommandFixture(QStringLiteral("sub_getparams_id"), QStringLiteral("standin/accounts/sub_getparams_id.xml"));
    }
};

} // namespace

class TestAdmIdCompensation : public QObject
{
    Q_OBJECT
private slots:
    // The percents shown by the program's rule and sent as the server wrote them; the export, read back by openpyxl,
    // holds them as numbers and the payment form codes as texts.
    void percentsShownAndExportedAsFigures()
    {
        Env e;
        auto w = e.Loaded();
        // The item's text is what the user sees, with a decimal comma; Cell() gives the stored
        // value with a point. Requests and comparisons rely on the stored one.
        QCOMPARE(w->sgForm->item(1, 6)->text(), QStringLiteral("1,50"));
        QCOMPARE(w->sgForm->Cell(1, 6), QStringLiteral("1.50"));
        auto desktop = std::make_shared<ui::RecordingDesktopService>();
        // Catches the path of the exported file instead of having the desktop open it.
        ui::setDesktopService(desktop);
        w->btnExcelClick();
        // Reset before the first check that follows, because a failing QCOMPARE returns from the
        // test at once and would leave the recorder installed.
        ui::setDesktopService(nullptr);
        QCOMPARE(desktop->opened.size(), 1);
        QJsonObject book;
        QString error;
        const bool read = xlsxreader::read(desktop->opened.first(), book, error);
        // Removed before the result of the read is checked, so a failed read leaves no file
        // behind.
        QFile::remove(desktop->opened.first());
        QVERIFY2(read, qPrintable(error));
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        // Sheet row 2 is the grid's first data row; column A its column 1.
        QCOMPARE(cells[QStringLiteral("F2")][QStringLiteral("v")].toDouble(), 1.5);
        QCOMPARE(cells[QStringLiteral("F2")][QStringLiteral("format")].toString(), QStringLiteral("#,##0.00"));
        // The code is numeric to look at, so its type is checked too: "str" shows that the export
        // did not turn 1001 into a number.
        QCOMPARE(cells[QStringLiteral("B2")][QStringLiteral("v")].toString(), QStringLiteral("1001"));
        QCOMPARE(cells[QStringLiteral("B2")][QStringLiteral("type")].toString(), QStringLiteral("str"));
    }

    void idBoxLoadsOnTheFifteenthDigit()
    {
        Env e;
        TfmAdmIdCompensation w;
        QCOMPARE(w.lblId->text(), QStringLiteral("<Выберите ID>"));
        // Fifteen keystrokes but only fourteen digits, so nothing is requested. The box does not
        // keep the "x" either: one more digit completes kId exactly.
        QTest::keyClicks(w.edtId, kId.left(14) + QStringLiteral("x"));
        QVERIFY(RequestsOf(*e.f.server, QStringLiteral("sub_getlist_idcompensation")).isEmpty());
        QVERIFY(!w.WasShow);
        QTest::keyClicks(w.edtId, kId.right(1));
        const auto sent = RequestsOf(*e.f.server, QStringLiteral("sub_getlist_idcompensation"));
        // One request for the whole typing, not one for each key.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("subdealer")), kId);
        QCOMPARE(w.lblId->text(), kId + QStringLiteral(" (Щукина Ёлка Эдуардовна)"));
        QCOMPARE(w.sgForm->DataRowCount(), 6);
        QCOMPARE(w.sgForm->Cell(2, 5), QStringLiteral("1.80"));
        QCOMPARE(w.sgForm->columnWidth(3), 220);
        // Filling the grid must not count as editing, otherwise an untouched list would be saved
        // in full.
        QVERIFY(w.sgForm->MarkedRows().isEmpty());
        QVERIFY(Boxes(*e.messages).isEmpty());
    }

    void pickedSubdealerIsNotLookedUpAgain()
    {
        Env e;
        TfmAdmIdCompensation w;
        // Stands in for the user in the picker. The cast is unchecked, so this runner suits only a
        // test in which no other dialog opens.
        SetModalRunner([](QDialog& dialog) {
            auto& picker = static_cast<TfmDlgSelectSubdealerOne&>(dialog);
            picker.cbId->setCurrentIndex(picker.cbId->findData(QStringLiteral("710000000000003")));
            picker.btnOk->click();
            return picker.result();
        });
        w.btnPickId->click();
        QCOMPARE(w.edtId->text(), QStringLiteral("710000000000003"));
        QCOMPARE(w.lblId->text(), QStringLiteral("710000000000003 (ИП Лютиков)"));
        // Picking fills the ID box as well, yet the list is fetched once. The name comes from the
        // picker, so sub_getparams_id is not needed until an ID is entered by hand.
        QCOMPARE(RequestsOf(*e.f.server, QStringLiteral("sub_getlist_idcompensation")).size(), 1);
        QVERIFY(RequestsOf(*e.f.server, QStringLiteral("sub_getparams_id")).isEmpty());
        // Typed afterwards, an ID is looked up again.
        w.edtId->setText(kId);
        QCOMPARE(RequestsOf(*e.f.server, QStringLiteral("sub_getparams_id")).size(), 1);
    }

    void newSearchStartsAtTheFirstRow()
    {
        Env e;
        auto w = e.Loaded();
        // Puts the current cell below the only match. A search that began at the current row would
        // miss row 1.
        w->sgForm->setCurrentCell(4, 2);
        // Queued before the click, because the search asks for its text while the click is being
        // handled.
        e.messages->inputs.enqueue(QStringLiteral("1001"));
        w->btnFind->click();
        QCOMPARE(w->findRow, 1);
        QCOMPARE(w->sgForm->currentRow(), 1);
        QCOMPARE(w->CellColor(1, 2), std::optional<QColor>(QColor(0xA6, 0xCA, 0xF0)));
        QVERIFY(w->btnFindNext->isEnabled());
        // No second match: findRow falls to -1 and the button switches itself off.
        w->btnFindNext->click();
        QCOMPARE(w->findRow, -1);
        QVERIFY(!w->btnFindNext->isEnabled());
    }

    void quickSetting_data()
    {
        QTest::addColumn<int>("persent");
        QTest::addColumn<int>("forRows");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QStringList>("expected");
        // Rows: empty/1.5/2, 1.80/1.5/2, "no" empty/1/1.5, 0.50/0.8/1, 1.20/0.8/1, 0/1.2/1.6.
        const QString m = TEditableStringGrid::ChangeMark;
        // Rows 1 and 6 change: an empty percentage and a 0 both count as not set. Row 3 is empty
        // too, but its flag is "Нет", and such rows are passed over by every rule here.
        QTest::newRow("tariff where not set")
            << int(TfmAdmIdCompensation::pTariff) << int(TfmAdmIdCompensation::fNotSet) << ""
            << QStringList{m + "|1.5", "Да|1.80", "Нет|", "Да|0.50", "Да|1.20", m + "|1.2"};
        // 70% comes from the field's initial value: 2 gives 1.4, 1 gives 0.7 and 1.6 gives 1.12.
        // Percentages already set are overwritten.
        QTest::newRow("70% of the maximum for all")
            << int(TfmAdmIdCompensation::pFromMax) << int(TfmAdmIdCompensation::fAll) << ""
            << QStringList{m + "|1.4", m + "|1.4", "Нет|", m + "|0.7", m + "|0.7", m + "|1.12"};
        // Below the tariff are row 1 (empty against 1.5), row 4 (0.50 against 0.8) and row 6 (0
        // against 1.2); they take their maximums 2, 1 and 1.6. Row 2 stays, since 1.80 is over
        // 1.5.
        QTest::newRow("maximum where below the tariff")
            << int(TfmAdmIdCompensation::pMax) << int(TfmAdmIdCompensation::fBelowTariff) << ""
            << QStringList{m + "|2", "Да|1.80", "Нет|", m + "|1", "Да|1.20", m + "|1.6"};
        // Only row 5 exceeds its maximum, 1.20 against 1, so it alone gets 0.95 and the mark. The
        // other rows keep both flag and value.
        QTest::newRow("fixed where above the maximum")
            << int(TfmAdmIdCompensation::pFixed) << int(TfmAdmIdCompensation::fAboveMax) << "0.95"
            << QStringList{"Да|", "Да|1.80", "Нет|", "Да|0.50", m + "|0.95", "Да|0"};
    }
    void quickSetting()
    {
        QFETCH(int, persent);
        QFETCH(int, forRows);
        QFETCH(QString, fixed);
        QFETCH(QStringList, expected);
        Env e;
        auto w = e.Loaded();
        QCOMPARE((QStringList{w->edtFixed->text(), w->edtPersentFromMax->text()}), (QStringList{"0,00", "70,00"}));
        w->grpPersent->button(persent)->click();
        // Each typed field is enabled only while its own rule is chosen.
        QCOMPARE(w->edtFixed->isEnabled(), persent == TfmAdmIdCompensation::pFixed);
        QCOMPARE(w->edtPersentFromMax->isEnabled(), persent == TfmAdmIdCompensation::pFromMax);
        if (!fixed.isEmpty())
            w->edtFixed->setText(fixed);
        w->grpFor->button(forRows)->click();
        w->btnSetAll->click();
        QCOMPARE(FlagsAndPercents(*w), expected);
    }

    // The first row's maximum is 2: 1,5 % of it is 0.03.
    void quickSettingTakesTheTypedPercent()
    {
        TypingSession s;
        const QList<testsupport::TAmountInput> fixed{QuickPercent(
            "fixed", TfmAdmIdCompensation::pFixed, &TfmAdmIdCompensation::edtFixed, QStringLiteral("Фиксированный"))};
        testsupport::WalkAmountInputs(s, fixed);
        testsupport::RefuseEmptyInputs(s, fixed);
        auto w = std::make_unique<TfmAdmIdCompensation>();
        w->edtId->setText(kId);
        w->grpPersent->button(TfmAdmIdCompensation::pFromMax)->click();
        w->grpFor->button(TfmAdmIdCompensation::fAll)->click();
        // An empty second value means the text is refused: 1500.50 is too large for a percentage
        // and "сто" is no number. Refusal shows one box naming the field, leaves the cell empty
        // and keeps the typed text for correction.
        for (const auto& [typed, first] : {std::pair<QString, QString>{"1,5", "0.03"}, {"1 500,50", ""}, {"сто", ""}}) {
            s.messages->shown.clear();
            // Clears what the previous pass wrote; otherwise the 0.03 of the first pass would
            // still stand when the refused texts are checked.
            w->sgForm->SetCell(1, 5, QString());
            w->edtPersentFromMax->setText(typed);
            w->btnSetAll->click();
            QCOMPARE(w->sgForm->Cell(1, 5), first);
            QCOMPARE(s.Boxes().size(), first.isEmpty() ? 1 : 0);
            if (first.isEmpty())
                QVERIFY2(s.Boxes().first().contains(QStringLiteral("\"% от максимального\"")), qPrintable(s.Boxes().first()));
            QCOMPARE(w->edtPersentFromMax->text(), typed);
        }
    }

    void quickSettingBeforeAListDoesNothing()
    {
        Env e;
        TfmAdmIdCompensation w;
        // With no list loaded there are no data rows, so the click has to pass without marking
        // anything.
        w.btnSetAll->click();
        QVERIFY(w.sgForm->MarkedRows().isEmpty());
    }

    void typedPercentageIsSavedAlone()
    {
        Env e;
        auto w = e.Loaded();
        w->show();
        w->activateWindow();
        // Keys reach the cell editors only in an active window with focus, so the test waits for
        // activation before typing.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Walking the grid first marks nothing.
        w->sgForm->setCurrentCell(1, 1);
        w->sgForm->setFocus();
        // Row 1 to 2 to 3, one column right, then up to row 2. Moving through cells may open
        // editors, which must not mark a row as changed.
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up})
            QTest::keyClick(KeyTarget(*w->sgForm), k);
        QCOMPARE(w->sgForm->currentRow(), 2);
        w->btnOk->click();
        auto sent = RequestsOf(*e.f.server, QStringLiteral("sub_set_idcompensation"));
        QCOMPARE(sent.size(), 1);
        // With nothing marked the save still goes out, carrying an empty list.
        QCOMPARE(sent[0].param(QStringLiteral("compensation")), QStringLiteral("<request></request>"));

        w->sgForm->setCurrentCell(3, 5);
        w->sgForm->setFocus();
        for (QChar c : QStringLiteral("5,25"))
            QTest::keyClicks(KeyTarget(*w->sgForm), QString(c));
        QTest::keyClick(KeyTarget(*w->sgForm), Qt::Key_Return);
        // Lets the editor finish closing, so that the cell is read after the typed value has been
        // committed.
        QApplication::processEvents();
        QCOMPARE(w->sgForm->Cell(3, 5), QStringLiteral("5.25"));
        // "Установить с" goes as the day typed over the shown one; a day the calendar has not sends nothing.
        w->dtpBegin->selectAll();
        QTest::keyClicks(w->dtpBegin, QStringLiteral("31.02.2024"));
        w->btnOk->click();
        // Still the one request from before: the impossible date stops the save on the client, and
        // the text stays in the field for correction.
        QCOMPARE(RequestsOf(*e.f.server, QStringLiteral("sub_set_idcompensation")).size(), 1);
        QCOMPARE(w->dtpBegin->text(), QStringLiteral("31.02.2024"));
        w->dtpBegin->selectAll();
        QTest::keyClicks(w->dtpBegin, QStringLiteral("01.03.2024"));
        w->btnOk->click();
        sent = RequestsOf(*e.f.server, QStringLiteral("sub_set_idcompensation"));
        QCOMPARE(sent.size(), 2);
        QStringList names;
        // Keeps just the save's own parameters, in the order sent, so the comparison checks their
        // sequence and ignores whatever else the request carries.
        for (const auto& [name, value] : sent[1].params)
            if (name == u"compensation" || name == u"subdealers" || name == u"dt")
                names << name;
        QCOMPARE(names, (QStringList{"compensation", "subdealers", "dt"}));
        // Row 3 is the only row in the request. The typed comma has become a point, and the row's
        // "Нет" flag does not keep a hand-typed value from being sent.
        QCOMPARE(sent[1].param(QStringLiteral("compensation")),
                 QStringLiteral("<request><row payform=\"2001\" persent=\"5.25\" /></request>"));
        QCOMPARE(sent[1].param(QStringLiteral("subdealers")), kId);
        QCOMPARE(sent[1].param(QStringLiteral("dt")), QStringLiteral("2024-03-01"));
        QCOMPARE(Boxes(*e.messages),
                 (QStringList{"I:Вознаграждение субдилера сохранено.",
                              "E:В поле \"Установить с\" указана несуществующая дата: \"31.02.2024\".",
                              "I:Вознаграждение субдилера сохранено."}));

        // A lone "-" typed into a cell is kept as typed; the save refuses it by its column and row instead of sending
        // it.
        e.messages->shown.clear();
        w->sgForm->setCurrentCell(4, 5);
        w->sgForm->setFocus();
        w->sgForm->SetCell(4, 5, QString());
        QTest::keyClicks(KeyTarget(*w->sgForm), QStringLiteral("-"));
        QTest::keyClick(KeyTarget(*w->sgForm), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(w->sgForm->Cell(4, 5), QStringLiteral("-"));
        w->btnOk->click();
        // The count stays at 2, so the lone minus was caught before anything was sent.
        QCOMPARE(RequestsOf(*e.f.server, QStringLiteral("sub_set_idcompensation")).size(), 2);
        QCOMPARE(Boxes(*e.messages), QStringList{"E:В поле \"Процент, строка 4\" должно быть число, а не \"-\"."});
        QCOMPARE(w->sgForm->currentRow(), 4);
    }

    void refusedSaveShowsTheErrorAndKeepsTheMarks()
    {
        // Both commands are left to the handlers below. They are registered before Loaded(), which
        // already requests the list.
        Env e({"sub_getlist_idcompensation", "sub_set_idcompensation"});
        e.f.server->onCommand(QStringLiteral("sub_getlist_idcompensation"), [](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            // One row whose code holds a quote and a "<", the characters that would break the XML
            // attribute if sent unescaped.
            a.tables.append({QStringLiteral("compensation"),
                             {{"active", "Инд."}, {"payform", "Код"}, {"name", "Форма"},
                              {"category", "Категория"}, {"persent", "Процент"}, {"tariff_persent", "Тариф"},
                              {"max_persent", "Макс."}},
                             {{"Да", "a\"<b", "Форма", "К", "", "1.5", "2"}}});
            return a;
        });
        e.f.server->onCommand(QStringLiteral("sub_set_idcompensation"), [](const standin::RecordedRequest&) {
            return standin::Answer::refusal(12, QStringLiteral("Дата в прошлом"));
        });
        auto w = e.Loaded();
        // No rule is picked first, so the window's initial choice applies; it fills the empty
        // percentage with the tariff, 1.5.
        w->btnSetAll->click();
        w->btnOk->click();
        // The second press shows that the refusal cleared nothing: the same row goes out again,
        // and the error appears a second time.
        w->btnOk->click();
        const auto sent = RequestsOf(*e.f.server, QStringLiteral("sub_set_idcompensation"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].param(QStringLiteral("compensation")),
                 QStringLiteral("<request><row payform=\"a&quot;&lt;b\" persent=\"1.5\" /></request>"));
        QCOMPARE(Boxes(*e.messages), (QStringList{"E:Дата в прошлом", "E:Дата в прошлом"}));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("persent");
        QTest::addColumn<QString>("tariff");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("not set") << "" << "1" << "2" << QColor(0xEE, 0xEE, 0xEE);
        // Both bounds belong to the allowed range: a percentage equal to the tariff or to the
        // maximum is coloured like one between them.
        QTest::newRow("at the tariff") << "1" << "1" << "2" << QColor(0xC4, 0xFF, 0xC4);
        QTest::newRow("at the maximum") << "2" << "1" << "2" << QColor(0xC4, 0xFF, 0xC4);
        QTest::newRow("below the tariff") << "0.5" << "1" << "2" << QColor(0xFF, 0xFF, 0xC4);
        QTest::newRow("above the maximum") << "2.01" << "1" << "2" << QColor(0xFF, 0x97, 0x97);
        // "-" is read as 0 and lies within 0 to 2, unlike an empty cell, which counts as not set
        // and gets the grey.
        QTest::newRow("a lone minus counts 0") << "-" << "0" << "2" << QColor(0xC4, 0xFF, 0xC4);
    }
    void colours()
    {
        QFETCH(QString, persent);
        QFETCH(QString, tariff);
        QFETCH(QString, max);
        QFETCH(QColor, colour);
        Env e;
        auto w = e.Loaded();
        // Overwrites the percentage, tariff and maximum of row 1, the three values its colour
        // depends on; the fixture's own figures play no part.
        w->sgForm->SetCell(1, 5, persent);
        w->sgForm->SetCell(1, 6, tariff);
        w->sgForm->SetCell(1, 7, max);
        // Column 3 is asked, not the percentage's column 5: the colour reaches beyond the cell it
        // is worked out from. The heading row stays grey whatever row 1 holds.
        QCOMPARE(w->CellColor(1, 3), std::optional<QColor>(colour));
        QCOMPARE(w->CellColor(0, 3), std::optional<QColor>(QColor(0xEE, 0xEE, 0xEE)));
    }
};

BREVANTO_QTEST(TestAdmIdCompensation)

} // namespace tst_AdmIdCompensation

#include "tst_AdmIdCompensation.moc"
