#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "platform/report/ReportDataSource.h"
#include "shell/lists/ChildForm.h"

#include <QGridLayout>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QVBoxLayout;
class TGrid;
class TGridTree;
class TMemTable;

// The base of list screens: a filter panel whose "Показать" button is marked as soon as a filter changes
// and cleared once the list has been fetched, the fetch behind the wait window, the copy of the answer's
// table into the grid, the grid's layout loaded on show and saved before a fetch and on close, the current
// row kept by its key across a fetch, an optional tree, the pop-up that first makes the row under the
// mouse current, the spreadsheet export of the grid and reports from templates of the report folder.
//
//   +-------------------------------------------+--------------+
//   | FilterArea (the screen's own filters)      | ButtonArea   |
//   +-------------------------------------------+--------------+
//   | Grid                                                      |
//   +-----------------------------------------------------------+
//   | BottomArea (the screen's own panels)                      |
//   +-----------------------------------------------------------+
class TListScreen : public TChildForm
{
    Q_OBJECT
public:
    // A window of its own (a picker) or embedded in a tab sheet.
    explicit TListScreen(QWidget* owner);
    TListScreen(QWidget* owner, QWidget* tabSheet);
    ~TListScreen() override;

    // What one fetch sends.
    struct TListRequest
    {
        QString Title;
        QString Cmd;
        QString Script;
        IHybridArrayPtr Params;
        int Tries = 2;
        int WaitMs = 100;
        // The answer table the list shows, by name; empty: the first one.
        QString Table;
    };

    // Fetches the list under the current filters (the screen builds the request), after every date field of the
    // filter area has read. Failures are shown; false when no list was copied into the grid.
    bool Refresh();
    // The next fetch takes this answer instead of sending its request (a list fetched together with other
    // commands when the screen opens).
    void UseAnswerOnce(const IResultCMDPtr& answer) { FPrefetched = answer; }

    TGrid* Grid() const { return FGrid; }
    TMemTable* DataSet() const { return FDataSet; }
    QPushButton* ShowButton() const { return btnShow; }
    // The answer of the last fetch (dropped when a fetch begins) and the table it shows.
    IResultCMDPtr ListAnswer() const { return FResShow; }
    IDataSetPtr ListTable() const { return FTable; }
    // The grid shows a fetched list (a later fetch that failed left it there).
    bool WasShow() const { return FWasShow; }

    // The box that shows the server's refusal of a fetch: the error box, or the information box where the
    // screen's list asks for it. A failure of the channel or of the answer is always the error box.
    enum class TRefusalBox { Error, Information };
    void SetRefusalBox(TRefusalBox box) { FRefusalBox = box; }
    TRefusalBox RefusalBox() const { return FRefusalBox; }

    // The current row after a fetch: the row current before it (by the row key when one is set, else by its
    // place in the grid) when it is still there, else the grid's first row; or always the grid's first row.
    enum class TRowAfterFetch { Remembered, First };
    void SetRowAfterFetch(TRowAfterFetch where) { FRowAfterFetch = where; }
    // The grid's table is open and has rows.
    bool HasRows() const;
    // The text of a field of the current row; empty without a row or field.
    QString CurrentValue(const QString& field) const;
    QString Value(int row, const QString& field) const;
    // The first row whose key field equals `key` (text, ignoring case); -1 when none.
    int FindRow(const QString& keyField, const QString& key) const;

    // Marks "Показать" whenever the control changes (edits, lists, check boxes, dates, numbers, check
    // lists). A change made while the screen fills its own controls does not count.
    void WatchFilter(QWidget* control);
    void MarkShow(bool on);
    bool ShowMarked() const;

    // What the grid shows in place of rows while it has none.
    void SetEmptyText(const QString& text);
    QString EmptyText() const;

    // The grid's stored layout (Fields.ini, Sort.ini) and the field that identifies a row.
    const QString& GridKey() const { return FGridKey; }
    void SetGridKey(const QString& key);
    void SetRowKeyField(const QString& field) { FRowKeyField = field; }
    // Shows the table as a tree by key and parent fields; a row whose parent is its own key is a root.
    void SetTree(const QString& keyField, const QString& parentField);
    TGridTree* Tree() const { return FTree; }

    void LoadLayout();
    // Stores the column widths, once a list with rows has been shown.
    void SaveLayout();

    // Runs a handler of the screen: the silent abort ends it quietly, any other error is shown.
    static void Guard(const std::function<void()>& handler);

    // The spreadsheet export of the grid, all rows and the shown columns, to a file chosen in a save dialog
    // (".xls" added when missing). False when cancelled or failed (the failure shown).
    bool ExportToXls(QString* written = nullptr);

    // A report from the template `fileName` of the report folder with the given sources and variables,
    // shown as the service object shows its reports. A missing file shows `notFoundText` followed by the
    // full path; false then and on any failure (shown).
    static bool ShowTemplateReport(const QString& fileName, const QList<TReportDataSourcePtr>& sources,
                                   const QList<QPair<QString, QVariant>>& variables, const QString& notFoundText);

    // The pop-up of the grid: what PopupMenu gives when a row is right-clicked (none: no menu at all).
    void ShowPopupAt(const QPoint& viewportPos);

    // Shows the screen as an application-modal window of its own, over the window the user works in, and
    // returns when it has closed (Esc closes it).
    void ShowModal();

    // ---- A run over the marked rows (bulk operations on the users the operator marked)
    // Runs `step` for every row that is marked when its turn comes, in the order the rows were shown when
    // the run began; `step` gets the row's index in the shown order of that moment. Each row is unmarked
    // after its step whatever came of it, and pending events are then processed so that the grid shows the
    // progress. While the run goes, "Показать", the filters, the screen's buttons, the export, the pop-up
    // and the tab's close are disabled, Refresh refuses, and "Остановить" ends the run after the current
    // row. The run ends without touching another row when the list was replaced under it, or when the
    // screen was destroyed. Afterwards the row that was current is current again (the first row when it
    // is gone). `freezeDisplay`: the grid is redrawn only at the end. False when the run could not start
    // (another run, a fetch, no list) or did not reach the end.
    bool RunMarked(const std::function<void(int row)>& step, bool freezeDisplay = false);
    bool Running() const { return FRunning; }
    // Ends the run after the row in progress.
    void StopRun();
    // A control of the screen's own that must not be used while a run goes (disabled for its length).
    void LockWhileRunning(QWidget* control);
    bool CanChange() override { return !FRunning; }

signals:
    // The screen's window was closed.
    void closed();
    // After every fetch, whether it succeeded or not.
    void listFetched(bool ok);
    // The marks of the grid's rows changed.
    void marksChanged();
    // A run over the marked rows began or ended.
    void runningChanged(bool running);

protected:
    // The request of a fetch; false (after showing why) stops it before anything is sent.
    virtual bool BuildRequest(TListRequest& request) = 0;
    // Before the answer's table is copied (fields may be adjusted there).
    virtual void PrepareTable(const IDataSetPtr& table);
    // After the copy and the layout: totals, actions.
    virtual void AfterFill();
    // The screen's own column rules (columns it hides or narrows whatever the user stored), applied after
    // every load of the stored layout, the one of the first show included, so that no stored layout brings
    // back a column the screen keeps off.
    virtual void ApplyColumnRules();
    // The menu for a right click on a row; null for none.
    virtual QMenu* PopupMenu();
    // A double click on a data row.
    virtual void RowDoubleClicked();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The parts of the screen.
    QWidget* FilterArea() const { return FFilterArea; }
    // The grid every list lays its filters out in, made once on the filter area.
    QGridLayout* FilterGrid();
    // A control of the filter area, named for the language file.
    template <class W, class... Args>
    W* FilterControl(const char* name, Args&&... args)
    {
        auto* w = new W(std::forward<Args>(args)..., FFilterArea);
        w->setObjectName(QLatin1String(name));
        return w;
    }
    // A control of the filter area, placed in the filter grid at (row, column).
    template <class W, class... Args>
    W* FilterAt(int row, int column, const char* name, Args&&... args)
    {
        W* w = FilterControl<W>(name, std::forward<Args>(args)...);
        FilterGrid()->addWidget(w, row, column);
        return w;
    }
    // Connects a signal to a handler of the screen run under Guard.
    template <class Sender, class Signal, class Screen>
    void ConnectGuarded(Sender* sender, Signal signal, void (Screen::*handler)())
    {
        connect(sender, signal, this,
                [this, handler] { Guard([this, handler] { (static_cast<Screen*>(this)->*handler)(); }); });
    }
    QVBoxLayout* ButtonArea() const { return FButtonArea; }
    QVBoxLayout* BottomArea() const { return FBottomArea; }

    // Runs `fill` with the filter watch suspended.
    void Quietly(const std::function<void()>& fill);

public:
    QPushButton* btnShow = nullptr;
    QPushButton* btnStop = nullptr;   // shown while a run goes

protected:
    IResultCMDPtr FResShow;
    IResultCMDPtr FPrefetched;
    IDataSetPtr FTable;
    bool FWasShow = false;
    TMemTable* FDataSet = nullptr;

private:
    void build();
    bool fetch();
    void fitNewColumns();
    void updateEmptyText();
    void setRunning(bool running);

    TGrid* FGrid = nullptr;
    TGridTree* FTree = nullptr;
    QLabel* FEmptyLabel = nullptr;
    QWidget* FFilterArea = nullptr;
    QVBoxLayout* FButtonArea = nullptr;
    QVBoxLayout* FBottomArea = nullptr;
    QString FGridKey;
    QString FRowKeyField;
    TRefusalBox FRefusalBox = TRefusalBox::Error;
    TRowAfterFetch FRowAfterFetch = TRowAfterFetch::Remembered;
    int FQuiet = 0;
    bool FLayoutLoaded = false;
    // Whether a list with rows was shown: only then are the column widths the user sees worth storing.
    bool FHadRows = false;
    bool FFetching = false;
    bool FRunning = false;
    bool FStopRequested = false;
    // Counts the fills of the grid's table, so that a run can tell that its rows were replaced.
    quint64 FFillCount = 0;
    QList<QPointer<QWidget>> FRunLocked;
    QList<QPair<QPointer<QWidget>, bool>> FRunDisabled;   // what a run disabled, with its state before
};
