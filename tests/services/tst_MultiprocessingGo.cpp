// The gateway switching screen against the stand-in: the saved document, the filters, cell edits, the mass
// change, the refresh over unsaved marks and the gateways-of-one-form round trip.
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/ServiceHelpers.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "services/gateways/GatewaysOpeners.h"
#include "services/gateways/HowXml.h"
#include "services/gateways/MultiprocessingGo.h"
#include "services/gateways/TransactParamsHows.h"
#include "shell/Openers.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "tests/support/FormLoad.h"
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MultiprocessingGo {

using namespace standin;
using namespace gatewaytest;
using testsupport::ServiceFixture;

namespace {

// The served table's columns, in the order in which Row() must return its values. The shown
// gateway names sit in "how" and "recommend_how", while their codes travel separately in the last
// two columns.
const QStringList kColumns{"num",          "group", "name", "how_list", "how", "how_priority", "recommend_how",
                           "delay",        "name_display", "how_code", "recommend_how_code"};

// num, how_list, how_code, how (name), priority, recommend code, delay
QStringList Row(const QString& num, const QString& list, const QString& how, const QString& priority,
                const QString& recommend, const QString& delay)
{
    // The arguments come in a handier order than the columns, and each gateway code is used twice:
    // once inside a made-up old name and once as the code itself. Row("201", "3,4", "3", "profit",
    // "", "-1") gives "старое имя 3" in "how" and "3" in "how_code"; the empty recommendation
    // becomes "Не выбран" with an empty code. The old name lets a test tell a name taken from the
    // gateway list from the one that was served.
    return {num, "Группа", "Форма " + num, list, how.isEmpty() ? "Не выбран" : "старое имя " + how, priority,
            recommend.isEmpty() ? "Не выбран" : "старое имя " + recommend, delay, "Показ " + num, how, recommend};
}

// Each fetch answers with the same rows, captured by value, so a save does not alter what the next
// fetch returns. The save handler keeps the pointer and not the flag's value: a test can flip its
// bool between two saves, and the bool must live as long as saves can arrive.
void ServeRows(Server& server, const QList<QStringList>& rows, const bool* refuseSave = nullptr)
{
    ServeFixtures(server, {"getlist_how", "getlist_group"});
    server.onCommand(QStringLiteral("setlist_how_operator"), [refuseSave](const RecordedRequest&) {
        // A null pointer means that every save is accepted.
        if (refuseSave && *refuseSave)
            return Answer::refusal(4, QStringLiteral("Нет прав"));
        Answer a;
        a.resultText = QStringLiteral("Настройки шлюзов сохранены.");
        return a;
    });
    server.onCommand(QStringLiteral("getlist_how_operators"), [rows](const RecordedRequest&) {
        Answer a;
        a.tables.append(Table(QStringLiteral("how_operators"), kColumns, rows));
        return a;
    });
}

// The text a cell's delegate draws.
QString Shown(QTableView* view, int row, int field)
{
    // Field numbers and view columns are separate numberings, so the field goes through
    // ColumnOfField before an index is built.
    const QModelIndex index = view->model()->index(row, TMemTableModel::ColumnOfField(field));
    // initStyleOption is protected in QStyledItemDelegate; the using-declaration makes the name
    // callable from here.
    struct Peek : QStyledItemDelegate
    {
        using QStyledItemDelegate::initStyleOption;
    };
    QStyleOptionViewItem option;
    // The call is virtual, so the override of the delegate set for this cell fills the option. The
    // result is the text as it would be painted, which may differ from the code kept in the model.
    static_cast<Peek*>(static_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
        ->initStyleOption(&option, index);
    return option.text;
}

// Takes the most recent save, so at least one must have been recorded: last() on an empty list is
// a failed precondition. Tests that expect no save check the request list for emptiness instead.
QString SavedXml(Server& server)
{
    return RequestsOf(server, QStringLiteral("setlist_how_operator")).last().param("how_xml");
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it. Every test
// builds its own server fixture and screen, so the message recorder is the one member they share,
// and init() replaces it each time.
class TestMultiprocessingGo : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new recorder for each test keeps shown boxes, queued answers and queued file names
        // from leaking into the next one.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // Walks one screen through its whole life, in order: lists loaded, first fetch, marks, menu
    // edits by mouse and keyboard, export, mass change. Later steps rely on the marks and values
    // left by earlier ones, so moving a step changes the expected results further down.
    void demoListOpensWithItsLayoutAndLists()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeFixtures(*f.server, {"getlist_how", "getlist_group", "getlist_how_operators"});
        // The sheet is declared before the screen so that it outlives it: locals are destroyed in
        // reverse order.
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        // Nothing is fetched before "Обновить".
        QVERIFY(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).isEmpty());
        QVERIFY(!screen.miFormHows->isEnabled() && !screen.btnPossible->isEnabled());
        QVERIFY(m_messages->shown.isEmpty());
        // The group list and the mass boxes are already filled here, although the operators' list
        // has not been requested. Item 0 of a mass box stands for no change, so the real values
        // start at index 1.
        QCOMPARE(screen.cbGroup->List()->count(), 4);
        QCOMPARE(screen.cbMassHow->itemText(1), QStringLiteral("Киберплат, точка 12"));
        QCOMPARE(screen.cbMassDelay->itemData(1).toString(), QStringLiteral("-1"));
        QCOMPARE(screen.cbMassPriority->itemText(3), QStringLiteral("Переключать на самый выгодный шлюз"));

        // Stored widths count where the field's "Chk" is on.
        {
            // The widths are written before the first Refresh, whose grid is expected to use them.
            // "nameChk" is not written here and "name" still gets its 150, while "group" has 400
            // stored with its "Chk" off and must not take it. The inner scope ends the ini object
            // before the fetch.
            const TGridLayout layout(TFace::LayoutFolder());
            TIniFile ini(layout.FieldsFile());
            const QString section = layout.LayoutSection(TfmMultiprocessingGo::GridKeyName);
            QString reason;
            QVERIFY(ini.WriteInteger(section, QStringLiteral("nameWdth"), 150, reason));
            QVERIFY(ini.WriteInteger(section, QStringLiteral("groupWdth"), 400, reason));
            QVERIFY(ini.WriteBool(section, QStringLiteral("groupChk"), false, reason));
        }
        QVERIFY(screen.Refresh());
        const RecordedRequest fetch = RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).last();
        // With no filter touched the form number goes out empty, the group as "-1", and the three
        // check boxes as "1".
        QCOMPARE(fetch.path, QStringLiteral("/semtra/module.py"));
        QCOMPARE(OwnParams(fetch), (QStringList{"form=", "group=-1", "info=", "only_work_gate=1", "only_active_gate=1",
                                                "only_work_operator=1"}));
        QCOMPARE(screen.Table()->RecordCount(), 6);
        QStringList leading;
        // Field 0, "edit_param", is the mark. The plain field numbers used further down rest on
        // this order, for example 5 for "how".
        for (int f = 0; f < 9; ++f)
            leading.append(screen.Table()->Field(f).Name);
        QCOMPARE(leading, (QStringList{"edit_param", "num", "group", "name", "how_list", "how", "how_priority",
                                       "recommend_how", "delay"}));
        QCOMPARE(screen.Grid->ColumnCaption(0), QStringLiteral("Выбор"));
        QCOMPARE(screen.Grid->ColumnWidth(3), 150);
        QVERIFY(screen.Grid->ColumnWidth(2) != 400);
        QVERIFY(screen.miFormHows->isEnabled() && screen.btnPossible->isEnabled());
        QCOMPARE(screen.MarkedCount(), 0);

        // The row lists: known codes of the row's list in its order, ":Не выбран" last.
        QCOMPARE(screen.RowHowItems(1), (QStringList{"102:ОСМП, договор 7/2023", "101:Киберплат, точка 12",
                                                     "105:Яндекс.Деньги", ":Не выбран"}));
        // A row whose current gateway is not in its list still offers only its list.
        QCOMPARE(screen.RowHowItems(4),
                 (QStringList{"104:Банк-партнер, переводы", "105:Яндекс.Деньги", ":Не выбран"}));

        // A click on the mark toggles it; marked rows and odd rows have their own backgrounds.
        sheet.resize(1400, 700);
        // The sheet has to be sized and shown before the clicks below, because they aim at
        // rectangles taken from the laid-out view.
        sheet.show();
        QTableView* view = screen.Grid->View();
        const QModelIndex mark = view->model()->index(2, TMemTableModel::ColumnOfField(0));
        // visualRect is in viewport coordinates, so the click is sent to the viewport and not to
        // the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(mark).center());
        QVERIFY(screen.IsRowMarked(2));
        QVERIFY(IsHotTrackBtn(screen.btnSave));
        // Row 2 is even, so its colour comes from the mark; row 1 is unmarked and odd and shows
        // the alternate background.
        QCOMPARE(view->model()->index(2, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7, 0xED, 0xAC));
        QCOMPARE(view->model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xEF, 0xEF, 0xEF));
        // The fixed lists show their texts.
        QCOMPARE(Shown(view, 1, screen.Table()->FindField(QStringLiteral("how_priority"))),
                 QStringLiteral("Переключать на самый выгодный шлюз"));
        // The cell holds the code "-1"; the delegate turns it into this text.
        QCOMPARE(Shown(view, 1, screen.Table()->FindField(QStringLiteral("delay"))), QStringLiteral("Без изменений"));
        Screenshot(&sheet, QStringLiteral("how-switching"));

        // A click on a gateway cell drops its row's list under it.
        QStringList offered;
        // The drop-down list handles its own events while it is open, so its keys have to come
        // from a timer started before the click. The timer looks every 10 ms until the active
        // popup is a menu.
        auto* timer = new QTimer(&sheet);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, timer, [timer, &offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before any key is sent, so that a further tick cannot act on the same menu
            // again.
            timer->stop();
            for (QAction* a : menu->actions())
                offered.append(a->text());
            // Nothing is highlighted at first, so three Downs land on the third item: 102, then
            // 101, then 105. Return picks "105:Яндекс.Деньги", the value expected below.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        timer->start();
        const QModelIndex how = view->model()->index(1, TMemTableModel::ColumnOfField(5));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(how).center());
        // QTRY_COMPARE keeps processing events until the value arrives, so the check holds even if
        // the list is dropped after mouseClick has returned.
        QTRY_COMPARE(screen.Value(1, "how_code"), QStringLiteral("105"));
        QCOMPARE(offered, screen.RowHowItems(1));
        QCOMPARE(screen.Value(1, "how"), QStringLiteral("Яндекс.Деньги"));
        QVERIFY(screen.IsRowMarked(1));

        // The same from the keyboard: F2 or Enter drops the current cell's list, Esc leaves it unchanged;
        // Space toggles the mark.
        const auto whenMenu = [&sheet](std::function<void(QMenu*)> act) {
            // A one-shot helper that must be armed before the key press that opens the menu. The
            // timer stops before act runs, so act is called once; deleteLater leaves the timer
            // alive until its own handler is finished.
            auto* t = new QTimer(&sheet);
            t->setInterval(10);
            connect(t, &QTimer::timeout, t, [t, act] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    t->stop();
                    t->deleteLater();
                    act(menu);
                }
            });
            t->start();
        };
        bool dropped = false;
        whenMenu([&dropped](QMenu* menu) {
            dropped = true;
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        // The keyboard acts on the current cell, so the cell is made current before the key is
        // sent.
        view->setCurrentIndex(view->model()->index(3, TMemTableModel::ColumnOfField(5)));
        const QString before = screen.Value(3, "how_code");
        QTest::keyClick(view, Qt::Key_F2);
        // The flag is checked without waiting: the list opens and closes within the key press, so
        // it must be set by the time keyClick returns.
        QVERIFY(dropped);
        QCOMPARE(screen.Value(3, "how_code"), before);
        QVERIFY(!screen.IsRowMarked(3));
        const int delay = screen.Table()->FindField(QStringLiteral("delay"));
        // One Down and Return take the first item of the delay list, whose code is "-1". The row
        // held "3", so this is a real change and marks it.
        whenMenu([](QMenu* menu) {
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        view->setCurrentIndex(view->model()->index(3, TMemTableModel::ColumnOfField(delay)));
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(screen.IsRowMarked(3));
        QCOMPARE(screen.Value(3, "delay"), QStringLiteral("-1"));   // was "3"
        view->setCurrentIndex(view->model()->index(3, TMemTableModel::ColumnOfField(0)));
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(!screen.IsRowMarked(3));
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(screen.IsRowMarked(3));
        // Row 3 is unmarked again so that it enters the mass change below without a mark.
        screen.SetRowMarked(3, false);

        // The export writes the grid to the chosen name with ".xls" added.
        QTemporaryDir dir;
        // The name is queued beforehand because the export asks the message service for it, and
        // the recorder answers from this queue.
        m_messages->files.enqueue(dir.filePath(QStringLiteral("hows")));
        screen.btnExportClick();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("hows.xls"))));

        // Row 2 loses its mark here and row 5 never had one, so their marks in the final list come
        // from the mass change. Row 1 still carries the mark from the menu choice.
        screen.SetRowMarked(2, false);
        ComboSetValue(screen.cbMassHow, QStringLiteral("101"));
        ComboSetValue(screen.cbMassRecommend, QStringLiteral("102"));
        screen.btnMassSetClick();
        QList<bool> marks;
        for (int row = 0; row < 6; ++row)
            marks.append(screen.IsRowMarked(row));
        QCOMPARE(marks, (QList<bool>{false, true, true, false, false, true}));
        Screenshot(&sheet, QStringLiteral("how-switching-mass"));
    }

    // Two different menu entries must lead to one screen in one tab, reached through the main
    // window and its openers rather than built directly.
    void menuItemsOpenTheOneTab()
    {
        ServiceFixture f;
        ServeFixtures(*f.server, {"getlist_how", "getlist_group", "getlist_how_operators"});
        // The registry of openers is shared beyond this test, so it is emptied before registering
        // and again at the end.
        Openers().Clear();
        RegisterGatewaysOpeners();
        TfmMain window;
        // Authorize has to be set before mMnInputClick, which signs in through it. It replaces the
        // sign-in with the key file one and sets the access commands and the signed-in flag before
        // any menu item is triggered. It holds the fixture by reference, which is declared earlier
        // and so outlives the window.
        window.Authorize = [&f](QString& server) {
            QString reason;
            if (!f.LogInWithKeyFile(reason))
                return false;
            f.api->UserKey->SetAccessComands({78501, 78503});
            f.api->ConfigKRV->Authorization->SetIsAuth(true);
            server = QStringLiteral("Демо-сервер");
            return true;
        };
        window.mMnInputClick();
        QVERIFY(window.Trigger(QStringLiteral("pmProvider/Переключение шлюзов")));
        auto* screen = qobject_cast<TfmMultiprocessingGo*>(window.Screen(QStringLiteral("TfmMultiprocessingGo")));
        QVERIFY(screen);
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(Boxes(*m_messages).join('|')));
        screen->btnRefresh->click();
        QCOMPARE(screen->Table()->RecordCount(), 6);
        QCOMPARE(screen->Value(0, "how"), QStringLiteral("Киберплат, точка 12"));
        // Leaves the screen's tab, so that the second menu entry has to bring it back. The same
        // pointer shows that no second screen was made, and the current widget shows that its tab
        // was activated.
        window.pgCtrlMain->setCurrentWidget(window.tsHello);
        QVERIFY(window.Trigger(QStringLiteral("Администрирование/Настройка шлюзов")));
        QCOMPARE(window.Screen(QStringLiteral("TfmMultiprocessingGo")), screen);
        QCOMPARE(window.pgCtrlMain->currentWidget(), screen->TempParent());
        Openers().Clear();
    }

    void exportWithoutAListSaysSo()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeFixtures(*f.server, {"getlist_how", "getlist_group"});
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        // No Refresh has run, so there is no list, and no file name is queued either: the export
        // must end at the box. Boxes() puts the kind before each text, "I:" for information and
        // "E:" for an error.
        screen.btnExportClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Отсутствуют данные для выгрузки."});
    }

    void savesTheMarkedRowsAsOneDocument()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        bool refuse = false;
        // The third row has a quote and markup characters in its codes to exercise XML escaping.
        // The fourth stays unmarked during the first save and must be absent from its document.
        ServeRows(*f.server,
                  {Row("201", "3,4", "3", "profit", "", "-1"), Row("202", "5", "5", "no_autoswitch", "5", "0"),
                   Row("203", "x\"y", "x\"y", "balance_big", "<&>", "2"), Row("204", "6", "6", "profit", "", "0")},
                  &refuse);
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());

        // With nothing marked the save stops at an error box and sends no request.
        screen.btnSaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо отметить один или несколько шлюзов для применения "
                                                 "настроек к ним."});
        QVERIFY(RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).isEmpty());

        // The comparisons with Boxes() cover the whole list of shown boxes, so earlier ones are
        // cleared first.
        m_messages->shown.clear();
        for (int row : {0, 1, 2})
            screen.SetRowMarked(row, true);
        screen.btnSaveClick();
        // The comparison is textual, so the order of rows and attributes counts too. The gateways
        // are written as codes and not as shown names: form 201 displays "Не выбран" as its
        // recommendation but sends recommend_how="".
        QCOMPARE(SavedXml(*f.server),
                 QStringLiteral("<request>"
                                "<row payform=\"201\" how=\"3\" delay=\"-1\" how_priority=\"profit\" recommend_how=\"\"/>"
                                "<row payform=\"202\" how=\"5\" delay=\"0\" how_priority=\"no_autoswitch\" "
                                "recommend_how=\"5\"/>"
                                "<row payform=\"203\" how=\"x&quot;y\" delay=\"2\" how_priority=\"balance_big\" "
                                "recommend_how=\"&lt;&amp;&gt;\"/>"
                                "</request>"));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Настройки шлюзов сохранены."});
        // Marks cleared and the list fetched again without asking.
        QCOMPARE(screen.MarkedCount(), 0);
        // One fetch from Refresh and one after the save. The single box checked above shows that
        // no question about unsaved marks came up, although rows had been marked.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size(), 2);

        // A refused save keeps the marks.
        refuse = true;
        m_messages->shown.clear();
        // The handler reads the flag through its pointer at each save, so the same server now
        // refuses. The marks must survive, or the user would lose the record of what is still
        // unsaved.
        screen.SetRowMarked(3, true);
        screen.btnSaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Нет прав"});
        QCOMPARE(screen.MarkedCount(), 1);
    }

    void filtersSendGroupsAndDigitsOnly()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeRows(*f.server, {Row("201", "3", "3", "profit", "", "0")});
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QListWidget* groups = screen.cbGroup->List();
        // Looks up the latest fetch at each call, so it follows every Refresh; it must not be
        // called before the first one.
        auto group = [&] { return RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).last().param("group"); };

        // A form number that is not digits alone is refused by name, nothing fetched and the text kept.
        const qsizetype fetched = RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size();
        // The field accepts letters and a hyphen while typing; the refusal comes from Refresh.
        // Typing alone already lights the refresh button.
        QTest::keyClicks(screen.edtForm, QStringLiteral("1a2-b3"));
        QVERIFY(IsHotTrackBtn(screen.btnRefresh));
        m_messages->shown.clear();
        QVERIFY(!screen.Refresh());
        QCOMPARE(Boxes(*m_messages),
                 QStringList{QStringLiteral("E:В поле \"Номер формы\" должны быть только цифры, а не \"1a2-b3\".")});
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size(), fetched);
        QCOMPARE(screen.edtForm->text(), QStringLiteral("1a2-b3"));
        screen.edtForm->clear();
        QTest::keyClicks(screen.edtForm, QStringLiteral("123"));
        screen.chkWork->setChecked(false);
        QVERIFY(screen.Refresh());
        // A successful fetch puts the button's highlight out again.
        QVERIFY(!IsHotTrackBtn(screen.btnRefresh));
        const RecordedRequest fetch = RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).last();
        QCOMPARE(fetch.param("form"), QStringLiteral("123"));
        // An unchecked box is sent as "0" rather than left out of the request.
        QCOMPARE(fetch.param("only_work_operator"), QStringLiteral("0"));
        QCOMPARE(group(), QStringLiteral("-1"));

        // The list index is not the group code: items 1 and 3 carry codes 2 and 4, which go out
        // joined by a comma.
        groups->item(1)->setCheckState(Qt::Checked);
        groups->item(3)->setCheckState(Qt::Checked);
        QVERIFY(screen.Refresh());
        QCOMPARE(group(), QStringLiteral("2,4"));
        // All groups checked must send the same "-1" as none checked, not the list of every code.
        for (int i = 0; i < groups->count(); ++i)
            groups->item(i)->setCheckState(Qt::Checked);
        QVERIFY(screen.Refresh());
        QCOMPARE(group(), QStringLiteral("-1"));
    }

    void cellEditsMarkRowsAndSave()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeFixtures(*f.server, {"getlist_how", "getlist_group", "getlist_how_operators", "setlist_how_operator"});
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());

        // ":Не выбран" as the gateway: an empty code saved.
        screen.ChooseCell(0, "how", QStringLiteral(":Не выбран"));
        QVERIFY(screen.IsRowMarked(0));
        QCOMPARE(screen.Value(0, "how_code"), QString());
        QCOMPARE(screen.Value(0, "how"), QStringLiteral("Не выбран"));
        // A gateway change marks the row but leaves the save button unlit, unlike the priority
        // change that follows.
        QVERIFY(!IsHotTrackBtn(screen.btnSave));

        // A priority change marks the row and "Сохранить"; the same text again changes nothing.
        screen.ChooseCell(1, "how_priority", howxml::PriorityText("balance_big"));
        QVERIFY(screen.IsRowMarked(1));
        QCOMPARE(screen.Value(1, "how_priority"), QStringLiteral("balance_big"));
        QVERIFY(IsHotTrackBtn(screen.btnSave));
        screen.SetRowMarked(3, false);
        // ChooseCell takes the shown text, so DelayText turns the code into it. Row 3 already has
        // the delay "3", so the choice changes nothing and must not mark the row.
        screen.ChooseCell(3, "delay", howxml::DelayText("3"));
        QVERIFY(!screen.IsRowMarked(3));

        // The same gateway again: only the shown name is replaced.
        screen.ChooseCell(2, "recommend_how", QStringLiteral("101:Другое имя"));
        // Whether a gateway has changed is decided by its code: 101 is already recommended, so the
        // new name does not count as an edit. Choosing 104 next is a real change and marks the
        // row.
        QVERIFY(!screen.IsRowMarked(2));
        QCOMPARE(screen.Value(2, "recommend_how"), QStringLiteral("Другое имя"));
        screen.ChooseCell(2, "recommend_how", QStringLiteral("104:Банк-партнер, переводы"));
        QVERIFY(screen.IsRowMarked(2));
        QCOMPARE(screen.Value(2, "recommend_how_code"), QStringLiteral("104"));

        screen.btnSaveClick();
        // Rows 0 to 2 are written with all their fields, not just the edited one: form 102 had its
        // priority changed and still sends its gateway and delay. Row 3 is absent because its edit
        // changed nothing.
        QCOMPARE(SavedXml(*f.server),
                 QStringLiteral("<request>"
                                "<row payform=\"101\" how=\"\" delay=\"0\" how_priority=\"no_autoswitch\" "
                                "recommend_how=\"102\"/>"
                                "<row payform=\"102\" how=\"102\" delay=\"-1\" how_priority=\"balance_big\" "
                                "recommend_how=\"\"/>"
                                "<row payform=\"103\" how=\"104\" delay=\"2\" how_priority=\"recommend_hand\" "
                                "recommend_how=\"104\"/>"
                                "</request>"));
    }

    // Each mass box is applied independently of the others. A gateway, current or recommended,
    // goes to a row only if the row's own list contains it, and a row is marked only when one of
    // its values really changes.
    void massChangeAppliesEachChosenValueOnItsOwn()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        // G = 101, R = 102.
        ServeRows(*f.server, {Row("201", "102,101", "105", "profit", "", "2"), Row("202", "101", "105", "profit", "", "2"),
                              Row("203", "106", "105", "profit", "", "2"),
                              Row("204", "101,102", "101", "profit", "102", "0"), Row("205", "", "105", "profit", "", "2")});
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        // A position other than the first is set so that the later check can tell whether the mass
        // change restores it.
        screen.Table()->SetRecNo(2);

        ComboSetValue(screen.cbMassHow, QStringLiteral("101"));
        ComboSetValue(screen.cbMassRecommend, QStringLiteral("102"));
        // Row 0 lists both gateways and goes from 105 with no recommendation to 101/102. Row 1
        // lists 101 alone, so its recommendation stays empty. Row 2 lists 106 and row 4 lists
        // nothing, so neither changes. Row 3 already has 101/102 and gets only fresh names, hence
        // just the first two marks.
        screen.btnMassSetClick();
        QCOMPARE(screen.Value(0, "how_code") + '/' + screen.Value(0, "recommend_how_code"), QStringLiteral("101/102"));
        QCOMPARE(screen.Value(0, "how"), QStringLiteral("Киберплат, точка 12"));
        QCOMPARE(screen.Value(0, "recommend_how"), QStringLiteral("ОСМП, договор 7/2023"));
        QCOMPARE(screen.Value(1, "how_code") + '/' + screen.Value(1, "recommend_how_code"), QStringLiteral("101/"));
        QCOMPARE(screen.Value(2, "how_code"), QStringLiteral("105"));
        // Already on G with R already recommended: the name is set from the map, nothing else changed.
        QCOMPARE(screen.Value(3, "how"), QStringLiteral("Киберплат, точка 12"));
        QList<bool> marks;
        for (int row = 0; row < 5; ++row)
            marks.append(screen.IsRowMarked(row));
        QCOMPARE(marks, (QList<bool>{true, true, false, false, false}));
        QCOMPARE(screen.Table()->RecNo(), 2);
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Операция выполнена. Не забудьте сохранить настройки"});
        QVERIFY(IsHotTrackBtn(screen.btnSave));

        // Only "Без задержки": "0" on every row with a gateway list; the marks of the run before stay.
        screen.cbMassHow->setCurrentIndex(0);
        // Index 0 takes a box out of the change, which leaves the delay as the single value to
        // apply.
        screen.cbMassRecommend->setCurrentIndex(0);
        ComboSetValue(screen.cbMassDelay, QStringLiteral("0"));
        screen.btnMassSetClick();
        QStringList delays;
        marks.clear();
        for (int row = 0; row < 5; ++row) {
            delays.append(screen.Value(row, "delay"));
            marks.append(screen.IsRowMarked(row));
        }
        // Rows 0 to 2 go from "2" to "0", and row 2 gains its mark here. Row 3 had "0" already and
        // stays unmarked; row 4 has an empty gateway list and keeps "2".
        QCOMPARE(delays, (QStringList{"0", "0", "0", "0", "2"}));
        QCOMPARE(marks, (QList<bool>{true, true, true, false, false}));

        // Already on G with a priority and a delay chosen: both written, the row marked as it changed.
        m_messages->shown.clear();
        ComboSetValue(screen.cbMassHow, QStringLiteral("101"));
        ComboSetValue(screen.cbMassPriority, QStringLiteral("no_autoswitch"));
        ComboSetValue(screen.cbMassDelay, QStringLiteral("5"));
        // Row 3 is on 101 already, but its priority goes from "profit" to "no_autoswitch" and its
        // delay from "0" to "5", so it gets marked this time. Row 4 still has no gateway list and
        // is left alone.
        screen.btnMassSetClick();
        QCOMPARE(screen.Value(3, "how_priority") + '/' + screen.Value(3, "delay"), QStringLiteral("no_autoswitch/5"));
        QVERIFY(screen.IsRowMarked(3));
        QVERIFY(!screen.IsRowMarked(4));

        // Nothing to apply anywhere: the error box, and the marks made before are still there to be saved.
        m_messages->shown.clear();
        for (QComboBox* c : {screen.cbMassHow, screen.cbMassPriority, screen.cbMassRecommend, screen.cbMassDelay})
            c->setCurrentIndex(0);
        // Clearing rows 0 and 1 leaves the marks on rows 2 and 3, the two counted below.
        screen.SetRowMarked(0, false);
        screen.SetRowMarked(1, false);
        // Only row 2 lists 106, and it is marked already, so the value changes while the count
        // stays at 2.
        ComboSetValue(screen.cbMassRecommend, QStringLiteral("106"));
        screen.btnMassSetClick();
        QCOMPARE(screen.Value(2, "recommend_how_code"), QStringLiteral("106"));   // 203 lists 106
        QCOMPARE(screen.MarkedCount(), 2);
        QCOMPARE(Boxes(*m_messages).last(), QStringLiteral("I:Операция выполнена. Не забудьте сохранить настройки"));
        // No row lists 104, so nothing can be applied. That gives the error box, and the two
        // earlier marks must remain.
        ComboSetValue(screen.cbMassRecommend, QStringLiteral("104"));
        screen.btnMassSetClick();
        QCOMPARE(screen.MarkedCount(), 2);
        QVERIFY(screen.IsRowMarked(2) && screen.IsRowMarked(3));
        QCOMPARE(Boxes(*m_messages).last(),
                 QStringLiteral("E:Необходимо отметить один или несколько шлюзов для применения настроек к ним."));
        QVERIFY(RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).isEmpty());
    }

    // The mass boxes take the same small room whatever they hold, so the screen fits a small screen; with room
    // a box shows its longest item whole, and the chosen one reads whole in its tip.
    void massBoxesShrinkAndShowTheirChoiceWhole()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeRows(*f.server, {Row("201", "101", "101", "profit", "", "0")});
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Taken before anything is chosen, to show at the end that selecting the longest texts has
        // not widened the screen.
        const int least = screen.minimumSizeHint().width();
        QSet<int> smallest;
        for (QComboBox* c : {screen.cbMassHow, screen.cbMassPriority, screen.cbMassRecommend, screen.cbMassDelay}) {
            // Item 0 is the no-change entry, so the search for the longest text starts at 1 and
            // needs at least one more item to compare with.
            QVERIFY(c->count() > 2);
            const auto width = [c](int item) { return c->fontMetrics().horizontalAdvance(c->itemText(item)); };
            int longest = 1;
            for (int i = 2; i < c->count(); ++i)
                if (width(i) > width(longest))
                    longest = i;
            c->setCurrentIndex(longest);
            QCOMPARE(c->toolTip(), c->itemText(longest));
            // The hint must be strictly wider than the bare text, since the box also needs room
            // for its frame and arrow.
            QVERIFY2(c->sizeHint().width() > width(longest), qPrintable(c->objectName()));
            smallest << c->minimumSizeHint().width();
        }
        // A set holds equal widths once, so a size of 1 means that all four boxes shrink to the
        // same width.
        QCOMPARE(smallest.size(), 1);
        QCOMPARE(screen.minimumSizeHint().width(), least);
        screen.cbMassDelay->setCurrentIndex(0);
        // The no-change entry gets no tip.
        QCOMPARE(screen.cbMassDelay->toolTip(), QString());
    }

    void refreshOverMarksAsksFirst()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeRows(*f.server, {Row("201", "3", "3", "profit", "", "0"), Row("202", "3", "3", "profit", "", "0")});
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        screen.Table()->SetRecNo(1);
        screen.SetRowMarked(1, true);

        // Queued before the call, because Refresh asks its question and takes the answer inside
        // the call. On Cancel it returns false, with no new fetch and the mark kept.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        QVERIFY(!screen.Refresh());
        QCOMPARE(m_messages->shown.last().text,
                 QStringLiteral("Имеются не сохраненные настройки. Обновление приведет к потере настроек, все равно "
                                "обновить?"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size(), 1);
        QVERIFY(screen.IsRowMarked(1));

        // No answer is queued now, so the recorder's default applies and lets the refresh go on.
        // The marks go with the old rows, but the current record stays at 1.
        QVERIFY(screen.Refresh());
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size(), 2);
        QCOMPARE(screen.MarkedCount(), 0);
        QCOMPARE(screen.Table()->RecNo(), 1);
    }

    void gatewaysOfOneFormSaveTheModeAndRefresh()
    {
        ServiceFixture f;
        QString reason;
        QVERIFY2(f.LogInWithKeyFile(reason), qPrintable(reason));
        ServeFixtures(*f.server, {"getlist_how", "getlist_group", "getlist_how_operators", "setlist_how_operator",
                                  "adm_set_recommend_how_operator"});
        QWidget sheet;
        TfmMultiprocessingGo screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        screen.Table()->SetRecNo(1);

        // Only the mode changes: one full element with the new mode, nothing fetched again.
        QString label, form;
        // Armed before FormHows, which does not return until its dialog is closed. The label and
        // the request are copied out inside the handler, while the dialog is open, and compared
        // afterwards.
        WhenModal<TfmTransactParamsHows>([&](TfmTransactParamsHows* d) {
            label = d->lblOperator->text();
            form = RequestsOf(*f.server, QStringLiteral("getlist_how")).last().param("form");
            d->rbBalanceBig->click();
            d->btnSave->click();
        });
        screen.FormHows(true);
        QCOMPARE(label, QStringLiteral("102 - Водоканал города"));
        QCOMPARE(form, QStringLiteral("102"));
        // The element is built from the row's current values with only the priority replaced. The
        // row stays unmarked, since the mode has already been saved.
        QCOMPARE(SavedXml(*f.server), QStringLiteral("<request><row payform=\"102\" how=\"102\" delay=\"-1\" "
                                                     "how_priority=\"balance_big\" recommend_how=\"\"/></request>"));
        QVERIFY(!screen.IsRowMarked(1));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size(), 1);

        // A server change reported by a dialog closed with its close box: the list is fetched again, nothing saved.
        WhenModal<TfmTransactParamsHows>([&](TfmTransactParamsHows* d) {
            // The recommendation is sent to the server at once from inside the dialog, while the
            // mode clicked after it would need the save button. Closing therefore gives a second
            // fetch, but the count of saves stays at 1.
            d->Grid->Table()->SetRecNo(0);
            d->btnRecommendClick();
            d->rbProfit->click();
            d->close();
        });
        screen.FormHows(true);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how_operators")).size(), 2);
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).size(), 1);
        QCOMPARE(screen.Table()->RecNo(), 1);

        // The pop-up path never saves the mode.
        WhenModal<TfmTransactParamsHows>([&](TfmTransactParamsHows* d) {
            d->rbNoAutoswitch->click();
            d->btnSave->click();
        });
        // The dialog's save button was clicked here too, yet the number of saves stays at 1.
        // Passing true to FormHows, as above, is what lets the mode be saved.
        screen.miFormHows->trigger();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).size(), 1);
    }

private:
    // Shared with the message service set in init(): the screen's boxes land in its list, and
    // tests queue answers and file names in it before the call that will ask for them.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestMultiprocessingGo)

} // namespace tst_MultiprocessingGo

#include "tst_MultiprocessingGo.moc"
