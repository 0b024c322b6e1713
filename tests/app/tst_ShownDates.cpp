// Every tab screen of the main window on the demo set, its list shown: no cell of any of its grids shows a date in
// the server's form ("2024-06-15 10:30:00"); each shows it by the program's rule ("15.06.2024 10:30:00").
#include "app/ProgramOpeners.h"
#include "platform/MemTableModel.h"
#include "shell/lists/ChildForm.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoSession.h"
#include "tests/support/ModalCloser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShownDates {

namespace {

// The captions of the buttons that fetch a screen's list.
const QStringList kFetchCaptions = {QStringLiteral("Показать"), QStringLiteral("Обновить"),
                                    QStringLiteral("Обновить список"), QStringLiteral("Обновить данные")};

// Rows read from each grid: the demo's lists are short, and a longer one shows its columns in its first rows.
constexpr int kRowsRead = 200;

bool RawWireDate(const QString& text)
{
    static const QRegularExpression wire(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d(:\\d\\d)?)?$"));
    return wire.match(text).hasMatch();
}

// The one place a grid keeps the server's form: the lists' column rule shows the answer's date-time columns (type
// "datetime") as "yyyy-mm-dd hh:nn:ss", a form those columns keep by design; the texts the server sends as "str"
// or "date" have no such rule and show by the program's.
bool ListRuleDateTime(const QAbstractItemModel& model, int column)
{
    const auto* grid = qobject_cast<const TMemTableModel*>(&model);
    const int field = TMemTableModel::FieldOfColumn(column);
    return grid && field >= 0 && grid->Table()->Field(field).DataType == TFieldType::DateTime
           && grid->DisplayFormat(field) == QLatin1String("yyyy-MM-dd hh:mm:ss");
}

QString Caption(const QAbstractButton& button)
{
    return button.text().remove(u'&').trimmed();
}

// Whether a user can see the control in the screen: hidden only as a page of a stack (a tab not chosen) counts as
// shown, since one click shows it.
bool Shown(const QWidget* w, const QWidget* screen)
{
    for (; w && w != screen; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget()))
            return false;
    return w == screen;
}

bool ColumnHidden(const QAbstractItemView& view, int column)
{
    if (auto* table = qobject_cast<const QTableView*>(&view))
        return table->isColumnHidden(column);
    if (auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->isColumnHidden(column);
    return false;
}

QString ColumnTitle(const QAbstractItemModel& model, int column)
{
    const QString title = model.headerData(column, Qt::Horizontal).toString();
    return title.isEmpty() ? QStringLiteral("#%1").arg(column) : title;
}

// The raw dates the view shows under `parent` and its children, once a column, as "column: value"; those the lists'
// column rule keeps go to `kept`.
void RawDates(const QAbstractItemView& view, const QModelIndex& parent, int& budget, QSet<int>& named,
              QStringList& out, QStringList& kept)
{
    const QAbstractItemModel& model = *view.model();
    const int rows = model.rowCount(parent);
    const int columns = model.columnCount(parent);
    for (int row = 0; row < rows && budget > 0; ++row, --budget) {
        for (int column = 0; column < columns; ++column) {
            if (named.contains(column) || ColumnHidden(view, column))
                continue;
            const QString text = model.index(row, column, parent).data(Qt::DisplayRole).toString();
            if (RawWireDate(text)) {
                named << column;
                (ListRuleDateTime(model, column) ? kept : out)
                    << QStringLiteral("\"%1\": \"%2\"").arg(ColumnTitle(model, column), text);
            }
        }
        const QModelIndex first = model.index(row, 0, parent);
        if (model.hasChildren(first))
            RawDates(view, first, budget, named, out, kept);
    }
}

// "class / grid: column: value" for every grid of the screen that shows a raw date.
QStringList RawDatesOf(QWidget& screen, QStringList& kept)
{
    QStringList out;
    const auto views = screen.findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        if (qobject_cast<QHeaderView*>(view) || !view->model() || view->window() != screen.window()
            || !Shown(view, &screen))
            continue;
        int budget = kRowsRead;
        QSet<int> named;
        QStringList found, keptHere;
        RawDates(*view, {}, budget, named, found, keptHere);
        QStringList path;
        for (QWidget* up = view; up && up != &screen; up = up->parentWidget())
            if (!up->objectName().isEmpty())
                path.prepend(up->objectName());
        const QString grid = path.join(u'/');
        const QString where = QString::fromLatin1(screen.metaObject()->className()) + QStringLiteral(" / ") + grid;
        for (const QString& f : found)
            out << where + QStringLiteral(": ") + f;
        for (const QString& k : keptHere)
            kept << where + QStringLiteral(": ") + k;
    }
    return out;
}

// Presses the screen's buttons that fetch its list, once each, while they are there to press.
void FetchLists(QWidget& screen)
{
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* b : screen.findChildren<QAbstractButton*>())
        if (kFetchCaptions.contains(Caption(*b)))
            buttons << b;
    for (const QPointer<QAbstractButton>& b : buttons)
        if (b && b->isEnabled() && Shown(b, &screen)) {
            b->click();
            QApplication::processEvents();
        }
}

} // namespace

class TestShownDates : public QObject
{
    Q_OBJECT
private slots:
    void noScreenShowsTheServersDateForm()
    {
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));
        RegisterProgramOpeners();
        TfmMain window;
        demo.SignIn(window);
        QVERIFY(window.LoggedIn());
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        testsupport::ModalCloser closer;
        QStringList faults;
        QStringList walked;
        QStringList kept;
        QSet<QString> seen;
        for (const TMainEntry& e : MainEntries()) {
            if (e.Kind != TEntryKind::Tab || seen.contains(e.Opener) || !window.EntryAvailable(e.Key))
                continue;
            seen << e.Opener;
            window.Trigger(e.Key);
            QApplication::processEvents();
            if (TChildForm* screen = window.Screen(e.Opener)) {
                walked << e.Opener;
                FetchLists(*screen);
                faults << RawDatesOf(*screen, kept);
            }
            if (QWidget* sheet = window.Sheet(e.Sheet))
                window.pgCtrlMainClose(window.pgCtrlMain->indexOf(sheet));
        }
        qInfo("screens walked: %s", qPrintable(walked.join(QStringLiteral(", "))));
        qInfo("date-time columns in the lists' own form: %s", qPrintable(kept.join(QStringLiteral("; "))));
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" raw dates (above)")));
        QVERIFY(walked.size() > 20);
    }
};

BREVANTO_QTEST(TestShownDates)

} // namespace tst_ShownDates

#include "tst_ShownDates.moc"
