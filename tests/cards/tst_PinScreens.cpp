// The PIN list, the terminal reserve, the summary and the dealer discounts against the stand-in.
#include "cards/pins/PinCommon.h"
#include "cards/pins/PinDiscount.h"
#include "cards/pins/PinList.h"
#include "cards/pins/PinReserve.h"
#include "cards/pins/PincodeSummary.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/lists/EditableStringGrid.h"
#include "platform/ui/DesktopService.h"
#include "platform/workbook/Workbook.h"
#include "tests/cards/PinsTesting.h"
#include "tests/platform/XlsxReader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PinScreens {

using namespace cardstest;

namespace {

// Gives the texts in list order, including the leading "all" entry, so indexes used in the tests
// can be checked against the whole list.
QStringList Items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Takes the states in the order of the given actions, which lets a test compare a whole menu in
// one line and see in the failure which action differs.
QList<bool> Enabled(const QList<QAction*>& actions)
{
    QList<bool> out;
    for (const QAction* a : actions)
        out << a->isEnabled();
    return out;
}

// The row of the reserve grid whose nominal is `nominal`.
int ReserveRow(const TEditableStringGrid* grid, const QString& nominal)
{
    // Row 0 of this grid holds the captions, so the data run from 1 up to and including
    // DataRowCount(). Column 2 is the nominal's code, not its name; -1 means that no row has it.
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->Cell(r, 2) == nominal)
            return r;
    return -1;
}

// The prices and the load dates by the program's rule, and in its export, read back by openpyxl, as numbers and
// dates with the shown formats; the PIN numbers stay texts.
void PricesAndDatesShownAndExported(TfmPinList& s)
{
    // A column without a header item still adds an empty string. Skipping it would shift every
    // later index, and the captions are used below to find columns by position.
    QStringList captions;
    for (int c = 0; c < s.vGrid->columnCount(); ++c)
        captions << (s.vGrid->horizontalHeaderItem(c) ? s.vGrid->horizontalHeaderItem(c)->text() : QString());
    // indexOf gives -1 for a missing caption, and column 0 holds the row numbers, so only an index
    // above 0 is a real find. Looking the columns up by caption leaves the check valid when their
    // order changes.
    const int price = int(captions.indexOf(QStringLiteral("Цена"))), date = int(captions.indexOf(QStringLiteral("Загружен")));
    QVERIFY(price > 0 && date > 0);
    QCOMPARE(s.vGrid->item(0, price)->text(), QStringLiteral("100,00"));
    QCOMPARE(s.vGrid->item(0, date)->text(), QStringLiteral("15.01.2024 09:30:00"));

    // Takes the place of the real desktop for the export, so the finished workbook is noted in
    // "opened" and no program is started for it.
    auto desktop = std::make_shared<ui::RecordingDesktopService>();
    ui::setDesktopService(desktop);
    const bool exported = s.ExportClick();
    // Put back before the first check. A failing QVERIFY returns at once and would otherwise leave
    // the recording service in place for the tests that follow. The temporary workbook is removed
    // ahead of its check for the same reason.
    ui::setDesktopService(nullptr);
    QVERIFY(exported);
    QCOMPARE(desktop->opened.size(), 1);
    QJsonObject book;
    QString error;
    const bool read = xlsxreader::read(desktop->opened.first(), book, error);
    QFile::remove(desktop->opened.first());
    QVERIFY2(read, qPrintable(error));
    const QJsonObject cells = book[QStringLiteral("cells")].toObject();
    // Row 1 holds the captions; the grid's row-number column is left out.
    const auto cell = [&](int col) { return cells[TWorkbook::CellName(1, col - 1)].toObject(); };
    // The grid shows the text "100,00" but the sheet must hold the number 100 and leave the two
    // decimals to the format. A text would look the same and could not be summed.
    QCOMPARE(cell(price)[QStringLiteral("v")].toDouble(), 100.0);
    QCOMPARE(cell(price)[QStringLiteral("format")].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cell(date)[QStringLiteral("v")].toString(), QStringLiteral("2024-01-15T09:30:00"));
    QCOMPARE(cell(date)[QStringLiteral("format")].toString(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    QCOMPARE(cell(1)[QStringLiteral("type")].toString(), QStringLiteral("str"));
}

} // namespace

// Every test builds its own Session and sets up the answers before it creates a screen, since some
// screens fetch their lists while being built or loaded. sent() and boxes() therefore count from
// nothing in each test.
class TestPinScreens : public QObject
{
    Q_OBJECT

private slots:
    void pinListFiltersAndActions()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinList s;
        testsupport::Loaded(s);
        QCOMPARE(Items(s.cbEmitent), (QStringList{"==ВСЕ==", "Связьком", "Телеком-Юг", "Игровые карты"}));
        QCOMPARE(s.cbStatus->currentText(), QStringLiteral("На складе"));
        // These five act on a PIN, so they go on and off together with the presence of rows.
        // Enabled() reports them in this order.
        const QList<QAction*> rowActions{s.miStatus->menuAction(), s.miActivate, s.miDelete, s.miExport, s.miPrint};
        // The menu brings its items up to date when it is about to show. Emitting the signal by
        // hand runs that without opening a menu, and it has to be repeated after each change, or
        // the states checked are the old ones.
        emit s.pmActions->aboutToShow();
        QCOMPARE(Enabled(rowActions), (QList<bool>{false, false, false, false, false}));

        // Emitent, service, another emitent: the services go back to "all", the nominals stay as they were.
        s.cbEmitent->setCurrentIndex(1);
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_service")).last().param(QStringLiteral("emitent")), QStringLiteral("1"));
        QCOMPARE(s.cbService->currentData().toString(), QStringLiteral("-1"));
        s.cbService->setCurrentIndex(1);
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_nominal")).last().param(QStringLiteral("service")), QStringLiteral("21"));
        // Noted while service 21 is chosen, to be compared after the emitent changes. The nominal
        // picked next must survive that change as well: the query further down still sends the
        // code of item 2.
        const QStringList nominals = Items(s.cbNominal);
        s.cbNominal->setCurrentIndex(2);
        s.cbEmitent->setCurrentIndex(2);
        QCOMPARE(s.cbService->currentIndex(), 0);
        QCOMPARE(s.cbService->currentText(), LangMessage(QStringLiteral("message230")));
        QCOMPARE(Items(s.cbNominal), nominals);
        // Changing the emitent put the service back to "all" without asking for nominals again, so
        // the only request is the one from choosing the service.
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_nominal")).size(), 1);

        // The first entry stands for every status and is sent as "-1", like the "all" of the
        // service list. The screen itself starts on "На складе".
        s.cbStatus->setCurrentIndex(0);
        s.btnShow->click();
        const auto r = t.sent(QStringLiteral("getlist_pincode")).last();
        QCOMPARE(r.param(QStringLiteral("status_card")), QStringLiteral("-1"));
        QCOMPARE(r.param(QStringLiteral("emitent_code")), QStringLiteral("2"));
        QCOMPARE(r.param(QStringLiteral("service_code")), QStringLiteral("-1"));
        QCOMPARE(r.param(QStringLiteral("nominal_code")), s.cbNominal->itemData(2).toString());
        QCOMPARE(s.vGrid->rowCount(), 5);
        emit s.pmActions->aboutToShow();
        QCOMPARE(Enabled(rowActions), (QList<bool>{true, true, true, true, true}));
        PricesAndDatesShownAndExported(s);

        // Rows count from 0 here, unlike the string grids with a caption row: row 2 is the third
        // PIN, 100233. The status change and the deletion must both name this code.
        s.vGrid->setCurrentCell(2, 1);
        QCOMPARE(s.CurrentCode(), QStringLiteral("100233"));
        // Taken by position, with the text checked before it is triggered. If the menu's order
        // changes, the test stops here and not at a puzzling status code.
        QAction* blocked = s.miStatus->actions().at(4);
        QCOMPARE(blocked->text(), QStringLiteral("Заблокирована"));
        blocked->trigger();
        const auto status = t.sent(QStringLiteral("set_pin_status")).last();
        QCOMPARE(status.param(QStringLiteral("num_pin")), QStringLiteral("100233"));
        QCOMPARE(status.param(QStringLiteral("status")), QStringLiteral("12"));
        s.miDelete->trigger();
        QCOMPARE(t.sent(QStringLiteral("delete_pincode")).last().param(QStringLiteral("num_pin")), QStringLiteral("100233"));
        // Only the last two boxes are compared, in the order of the two actions. "I:" marks them
        // as plain information, where a refusal would have come with "E:".
        QCOMPARE(t.boxes().mid(t.boxes().size() - 2), (QStringList{"I:Статус пин-кода изменен", "I:Пин-код удален"}));
        // Neither fetches the list again.
        QCOMPARE(t.sent(QStringLiteral("getlist_pincode")).size(), 1);

        // An empty answer leaves only the refresh and the column items.
        t.f.server->onCommandFixture(QStringLiteral("getlist_pincode"), kFolder + "single/getlist_pincode_empty.xml");
        // The refresh repeats the query and has to clear the five old rows when the new answer is
        // empty. The menu is then back in the state it had before the first fetch.
        s.miRefresh->trigger();
        QCOMPARE(s.vGrid->rowCount(), 0);
        emit s.pmActions->aboutToShow();
        QCOMPARE(Enabled(rowActions), (QList<bool>{false, false, false, false, false}));
        QVERIFY(s.miRefresh->isEnabled() && s.miColumns->isEnabled());
    }

    void activationShowsTheAnswer()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinList s;
        testsupport::Loaded(s);
        s.btnShow->click();
        // Prices read as amounts; dates and captions are not cut.
        QCOMPARE(s.vGrid->item(0, 6)->text(), QStringLiteral("100,00"));
        QCOMPARE(s.vGrid->item(0, 7)->text(), QStringLiteral("95,50"));
        // Begins at 1 to leave out the row numbers. Cells and header are measured each with their
        // own font, as the two may differ, and a column must be wide enough for both texts.
        for (int c = 1; c < s.vGrid->columnCount(); ++c) {
            const QFontMetrics cells = s.vGrid->fontMetrics();
            QVERIFY2(s.vGrid->columnWidth(c) >= cells.horizontalAdvance(s.vGrid->item(0, c)->text()),
                     qPrintable(s.vGrid->item(0, c)->text()));
            QVERIFY2(s.vGrid->columnWidth(c) >= s.vGrid->horizontalHeader()->fontMetrics().horizontalAdvance(
                         s.vGrid->horizontalHeaderItem(c)->text()),
                     qPrintable(s.vGrid->horizontalHeaderItem(c)->text()));
        }
        // Row 3 is PIN 100234, the one that the activation request and the dialog's text must
        // name.
        s.vGrid->setCurrentCell(3, 1);
        emit s.pmActions->aboutToShow();
        QStringList shown;
        // Runs in place of the dialog's own modal loop, so the test is not blocked: it notes the
        // heading and the lines and answers as if accepted. Another kind of dialog would be
        // accepted without a note and the comparison below would fail. "shown" is captured by
        // reference and has to outlive the runs.
        SetModalRunner([&shown](QDialog& d) {
            auto* info = qobject_cast<TfmDlgShowInfo*>(&d);
            if (info)
                shown << info->lblInfo->text() << info->mInfo->toPlainText();
            return int(QDialog::Accepted);
        });
        s.miActivate->trigger();
        QCOMPARE(t.sent(QStringLiteral("active_pin")).size(), 1);
        QCOMPARE(t.sent(QStringLiteral("active_pin")).last().param(QStringLiteral("num_pin")), QStringLiteral("100234"));
        QCOMPARE(shown, (QStringList{"Пин-код активирован", "Номер: 100234\nСерия: 0003767342\nДействует до 31.12.2026"}));
        // Without "active_list" the dialog has no lines.
        t.f.server->onCommandFixture(QStringLiteral("active_pin"), kFolder + "single/active_pin_nolist.xml");
        shown.clear();
        s.miActivate->trigger();
        // The second entry is an empty text and not a missing one: the dialog still opens with its
        // heading when the answer has no list.
        QCOMPARE(shown, (QStringList{"Пин-код активирован", QString()}));
    }

    void reserveMarksAndSavesTheChangedRows()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinReserve d;
        QVERIFY(d.cbPoint->count() > 0);
        // Going over -1 makes sure that the index really changes. Setting an index that is already
        // current emits no signal, and the reserve of the point would then not be fetched by this
        // step.
        d.cbPoint->setCurrentIndex(-1);
        d.cbPoint->setCurrentIndex(0);
        QVERIFY(d.sgReserve->HasData());
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_reserve")).last().param(QStringLiteral("num_point")), pins::Value(d.cbPoint));
        QCOMPARE(d.sgReserve->columnWidth(3), 140);
        // The nominal's code and its name, which the server captions alike, say which is which.
        QCOMPARE(d.sgReserve->Cell(0, 2), QStringLiteral("Код номинала"));
        QCOMPARE(d.sgReserve->Cell(0, 5), QStringLiteral("Номинал"));
        // A set width grows only as far as its caption needs.
        for (int c = 0; c < d.sgReserve->columnCount(); ++c)
            QVERIFY2(d.sgReserve->columnWidth(c) >= d.sgReserve->fontMetrics().horizontalAdvance(d.sgReserve->Cell(0, c)),
                     qPrintable(d.sgReserve->Cell(0, c)));

        // Saving without a change sends no rows.
        t.f.server->onCommandFixture(QStringLiteral("set_pin_reserve"), kFolder + "single/refused.xml");
        d.SaveClick();
        auto r = t.sent(QStringLiteral("set_pin_reserve")).last();
        QCOMPARE(r.param(QStringLiteral("reserve")), QStringLiteral("<request></request>"));
        QCOMPARE(r.param(QStringLiteral("code_group")), QStringLiteral("313"));
        // The parameter is left out altogether while its box is not ticked; the last save, with
        // the box ticked, sends it as "1".
        QVERIFY(!r.has(QStringLiteral("all_point")));
        // A refusal keeps the dialog with its marks.
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Недостаточно прав для операции"));
        // Rejected is also the result a dialog starts with, so this says that the save did not
        // accept it.
        QCOMPARE(d.result(), int(QDialog::Rejected));

        // "Установить" with no box ticked only marks, and leaves the "Нет" row alone.
        const int no = ReserveRow(d.sgReserve, QStringLiteral("12"));
        d.SetClick();
        QVERIFY(!d.sgReserve->IsMarked(no));
        // The two marked rows are those of nominals 11 and 14, which the final request lists next
        // to the hand-edited 12. With no box ticked the values stay as they were, so the minimum
        // of 11 is still 5.
        QCOMPARE(d.sgReserve->MarkedRows().size(), 2);
        QCOMPARE(d.sgReserve->Cell(ReserveRow(d.sgReserve, QStringLiteral("11")), 6), QStringLiteral("5"));
        // Typing marks the "Нет" row too; a reserve is a whole number, and "1,5" typed into its editor is kept as
        // typed and refused by its column and row, nothing sent.
        d.sgReserve->setCurrentCell(no, 6);
        d.sgReserve->editItem(d.sgReserve->item(no, 6));
        // editItem has just created the editor, so it is found as a child of the grid. commitData
        // is a protected slot, hence the call by name; it stores the text as leaving the cell
        // would, without key or focus events.
        auto* editor = d.sgReserve->findChild<TAmountField*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("1,5"));
        QMetaObject::invokeMethod(d.sgReserve, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
        QVERIFY(d.sgReserve->IsMarked(no));
        QCOMPARE(d.sgReserve->Cell(no, 6), QStringLiteral("1,5"));
        // An earlier save has already been sent, so the check is that the number does not grow,
        // not that it is zero.
        const int before = t.sent(QStringLiteral("set_pin_reserve")).size();
        t.messages->shown.clear();
        d.SaveClick();
        QCOMPARE(t.sent(QStringLiteral("set_pin_reserve")).size(), before);
        // The message locates the cell by the caption of its column and by the row number shown in
        // column 0, and repeats the text as it was typed.
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:В поле \"%1, строка %2\" должно быть целое число, а не \"1,5\".")
                                            .arg(d.sgReserve->Cell(0, 6).trimmed(), d.sgReserve->Cell(no, 0))});
        // From here only the maximum is set in bulk. Rows 11 and 14 get 30 and keep their minimums
        // of 5 and 0, while row 12 is given its values by hand below.
        d.chkMax->setChecked(true);
        d.edtMax->setText(QStringLiteral("30"));
        d.chkAllPoints->setChecked(true);
        d.SetClick();
        // A minimum above the maximum is refused before anything is sent.
        d.sgReserve->SetCell(no, 6, QStringLiteral("15"));
        d.sgReserve->SetCell(no, 7, QStringLiteral("0"));
        d.sgReserve->MarkRow(no);
        const int saves = t.sent(QStringLiteral("set_pin_reserve")).size();
        t.messages->shown.clear();
        d.SaveClick();
        QCOMPARE(t.sent(QStringLiteral("set_pin_reserve")).size(), saves);
        QCOMPARE(t.boxes().size(), 1);
        // A contradiction between two numbers is a warning, "W:", and not an input error. The
        // dialog again stays open and nothing is sent, so the cells can be put right and saved.
        QVERIFY2(t.boxes().first().startsWith(QStringLiteral("W:Минимальный резерв (15) больше максимального (0)")),
                 qPrintable(t.boxes().first()));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        d.sgReserve->SetCell(no, 6, QStringLiteral("2"));
        d.sgReserve->SetCell(no, 7, QStringLiteral("15"));
        t.f.server->onCommandFixture(QStringLiteral("set_pin_reserve"), kFolder + "set_pin_reserve.xml");
        d.SaveClick();
        r = t.sent(QStringLiteral("set_pin_reserve")).last();
        // The marked rows come in grid order. 11 has its old minimum 5 and the bulk maximum 30, 12
        // the typed pair 2 and 15, and 14 its old minimum 0 with 30.
        QCOMPARE(r.param(QStringLiteral("reserve")),
                 QStringLiteral("<request><row nominal=\"11\" min=\"5\" max=\"30\" /><row nominal=\"12\" min=\"2\" max=\"15\" />"
                                "<row nominal=\"14\" min=\"0\" max=\"30\" /></request>"));
        QCOMPARE(r.param(QStringLiteral("all_point")), QStringLiteral("1"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The quick-setting boxes take whole numbers only: anything else is refused naming the box, and no cell
        // changes.
        d.chkMin->setChecked(true);
        const int cell = ReserveRow(d.sgReserve, QStringLiteral("11"));
        const QString kept = d.sgReserve->Cell(cell, 6);
        // A fraction, a letter after a digit and an empty box, each with exactly one box of its
        // own. The cell is compared with the value noted before, so a refusal must come before the
        // first cell is written.
        for (const QString& typed : {QStringLiteral("1,5"), QStringLiteral("1a"), QString()}) {
            d.edtMin->setText(typed);
            t.messages->shown.clear();
            d.SetClick();
            QCOMPARE(d.sgReserve->Cell(cell, 6), kept);
            QVERIFY2(t.boxes().size() == 1 && t.boxes().first().contains(QStringLiteral("\"Минимальный резерв\"")),
                     qPrintable(t.boxes().join(u'|')));
        }
        // A group blank is allowed in a whole number and dropped before the cell is filled, so "1
        // 500" arrives as "1500".
        d.edtMin->setText(QStringLiteral("1 500"));
        d.SetClick();
        QCOMPARE(d.sgReserve->Cell(cell, 6), QStringLiteral("1500"));
    }

    void summaryGroupsAndPrintText()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPincodeSummary s;
        testsupport::Loaded(s);
        QCOMPARE(s.tbGroups->count(), 3);
        QCOMPARE(s.tbGroups->itemText(0), QStringLiteral("На складе"));
        // A column of zeros is an empty group; a group lists its rows under the answer's captions.
        const auto group = [&s](int k) { return qobject_cast<QTableWidget*>(s.tbGroups->widget(k)); };
        QVERIFY(group(1) && group(2));
        QCOMPARE(group(2)->rowCount(), 0);
        QCOMPARE(group(1)->rowCount(), 2);
        QStringList captions;
        // Each group has the naming columns and one column of counts, and that last one bears the
        // caption of the group itself.
        for (int c = 0; c < group(1)->columnCount(); ++c)
            captions << group(1)->horizontalHeaderItem(c)->text();
        QCOMPARE(captions, (QStringList{"№", "Эмитент", "Сервис", "Номинал", "На терминалах"}));
        QStringList second;
        for (int c = 0; c < group(1)->columnCount(); ++c)
            second << group(1)->item(1, c)->text();
        QCOMPARE(second, (QStringList{"2", "Связьком", "Мобильная связь", "300 руб.", "4"}));
        QCOMPARE(group(1)->item(0, 1)->foreground().color(), QColor(0, 0, 253));
        QCOMPARE(group(1)->item(1, 1)->foreground().color(), QColor(0, 64, 128));
        // The text breaks its lines with "\n\r", in that order, and the checks hold it to that. It
        // ends right after the heading of the third group: a group without rows still gets its
        // heading.
        const QString text = s.SummaryText();
        QVERIFY(text.startsWith(QStringLiteral(" На складе:\n\r")));
        QVERIFY(text.contains(QStringLiteral("\n\r   Телеком-Юг   Интернет     1 месяц     37 2\n\r-------------------------\n\r")));
        QVERIFY(text.endsWith(QStringLiteral(" Заблокировано:\n\r")));

        t.f.server->onCommandFixture(QStringLiteral("get_summary_pincode"), kFolder + "single/get_summary_pincode_three.xml");
        // The refresh must drop the groups of the earlier answer even though this one yields none,
        // and the text, made from the groups, becomes empty with them.
        s.btnRefresh->click();
        QCOMPARE(s.tbGroups->count(), 0);
        QCOMPARE(s.SummaryText(), QString());
    }

    void discountsListEditAndDelete()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinDiscount s;
        // Opening the screen fetches nothing; the list is asked for only by the button. That is
        // why deleting has to cope with a grid that holds no data yet.
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_discount")).size(), 0);
        // Before the first fetch, deleting does nothing.
        s.DeleteClick();
        QCOMPARE(t.boxes(), QStringList());
        QVERIFY(!s.btnDelete->isEnabled());
        s.btnShow->click();
        QVERIFY(s.btnDelete->isEnabled());
        s.sgList->setCurrentCell(2, 1);
        // The queued answer serves the first question only. The second DeleteClick finds the queue
        // empty and goes through, so the same row is tried once with a refusal and once with
        // consent.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        s.DeleteClick();
        QCOMPARE(t.sent(QStringLiteral("delete_pin_discount")).size(), 0);
        s.DeleteClick();
        QCOMPARE(t.sent(QStringLiteral("delete_pin_discount")).last().param(QStringLiteral("num_discount")), QStringLiteral("2"));
        // One fetch came from the button and one from the deletion that was carried out. The
        // cancelled one must not have added a third.
        QCOMPARE(t.sent(QStringLiteral("getlist_pin_discount")).size(), 2);
    }

    void discountEditor()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        // Editing: the vanished nominal 99 ticks nothing, the personal IDs are shown.
        TfmPinAddDiscount edit(nullptr, 2);
        QCOMPARE(edit.windowTitle(), QStringLiteral("Редактирование скидки на пинкоды"));
        QCOMPARE(edit.TickedNominals(), QStringList{QStringLiteral("14")});
        QVERIFY(edit.rbPersonal->isChecked() && edit.mIds->isEnabled());
        QCOMPARE(edit.edtPersent->text(), QStringLiteral("5,00"));
        // A header line shows the service and cannot be ticked.
        QCOMPARE(edit.clbNominals->item(0)->text(), QStringLiteral("Мобильная связь"));
        QVERIFY(!(edit.clbNominals->item(0)->flags() & Qt::ItemIsUserCheckable));
        // An ID that is not digits alone is refused by the list's name, nothing sent and the list kept.
        t.messages->shown.clear();
        edit.mIds->setPlainText(QStringLiteral("100200300400500, сто"));
        edit.SaveClick();
        // The first ID is in order and is not mentioned; the message names just the entry that is
        // wrong.
        QCOMPARE(t.boxes(), QStringList{QStringLiteral("E:В поле \"ID пользователей\" должны быть только цифры, а не \"сто\".")});
        QCOMPARE(t.sent(QStringLiteral("setparams_pin_discount")).size(), 0);
        QCOMPARE(edit.mIds->toPlainText(), QStringLiteral("100200300400500, сто"));
        // Comma with blank, line break and a break at the end all separate. The request must come
        // out joined by single commas, with no empty entry from the last break.
        edit.mIds->setPlainText(QStringLiteral("100200300400500, 100200300400501\n100200300400502\n"));
        t.f.server->onCommandFixture(QStringLiteral("setparams_pin_discount"), kFolder + "single/refused.xml");
        edit.SaveClick();
        auto r = t.sent(QStringLiteral("setparams_pin_discount")).last();
        QCOMPARE(r.param(QStringLiteral("uids")), QStringLiteral("100200300400500,100200300400501,100200300400502"));
        QCOMPARE(r.param(QStringLiteral("personal")), QStringLiteral("1"));
        QCOMPARE(r.param(QStringLiteral("persent")), QStringLiteral("5.00"));
        // The number of the edited discount comes after all the other parameters, and it is what
        // tells the server which one to change.
        QCOMPARE(r.names().last(), QStringLiteral("num_discount"));
        QCOMPARE(edit.result(), int(QDialog::Rejected));   // refused: stays with its input

        // Adding for all dealers: checks in order, then neither "personal" nor "uids".
        TfmPinAddDiscount add(nullptr, 0);
        QCOMPARE(add.windowTitle(), QStringLiteral("Добавление скидки на пинкоды"));
        // Five saves, each with one more field put right, and each must give one box: a save stops
        // at the first thing that is wrong. The share of 150 is refused by its range, and with
        // "2,5" only the nominals are still lacking.
        t.messages->shown.clear();
        add.SaveClick();
        add.edtName->setText(QStringLiteral("Оптовая"));
        add.SaveClick();
        add.edtMinCount->setText(QStringLiteral("1 000"));
        add.SaveClick();
        add.edtPersent->setText(QStringLiteral("150"));
        add.SaveClick();
        add.edtPersent->setText(QStringLiteral("2,5"));
        add.SaveClick();
        const QString share = QStringLiteral("E:Скидка должна быть больше 0 и не больше 100 %.");
        QCOMPARE(t.boxes(), (QStringList{QStringLiteral("E:Заполните поле \"Название скидки\"."),
                                         QStringLiteral("E:") + LangMessage(QStringLiteral("message250")),
                                         QStringLiteral("E:") + LangMessage(QStringLiteral("message251")), share,
                                         QStringLiteral("E:") + LangMessage(QStringLiteral("message252"))}));
        QCOMPARE(t.sent(QStringLiteral("add_pin_discount")).size(), 0);
        add.SetAll(true);
        add.SaveClick();
        r = t.sent(QStringLiteral("add_pin_discount")).last();
        // All five nominals were ticked by SetAll. The header lines that name the services add
        // nothing to the list.
        QCOMPARE(r.param(QStringLiteral("list_nominal")), QStringLiteral("11,12,13,14,15"));
        QCOMPARE(r.param(QStringLiteral("mincount")), QStringLiteral("1000"));
        // The comma becomes a point and no digits are added, so "2,5" goes out as "2.5", while the
        // edited discount above, shown as "5,00", went out as "5.00".
        QCOMPARE(r.param(QStringLiteral("persent")), QStringLiteral("2.5"));
        QVERIFY(!r.has(QStringLiteral("personal")) && !r.has(QStringLiteral("uids")));
        QCOMPARE(add.result(), int(QDialog::Accepted));
    }
};

BREVANTO_QTEST(TestPinScreens)

} // namespace tst_PinScreens

#include "tst_PinScreens.moc"
