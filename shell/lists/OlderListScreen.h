#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/lists/ChildForm.h"

#include <QDialog>
#include <QString>

#include <QHash>

#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

// The string grid of the older-path lists: whole rows chosen one at a time, no editing, cells drawn by
// TFace, and a right click that makes the row under the mouse current (row 0 holds the titles) before `popup`
// opens there.
QTableWidget* NewOlderListGrid(QWidget* parent, QMenu* popup);

// The print preview of a string grid: its columns after the row-number column, its rows after the title row.
void PrintStringGrid(const QTableWidget& grid, const QString& title, QWidget* parent,
                     const TGridPrintPaper& paper = TGridPrintPaper());

// The base of list screens on the older command path: the screen's filters beside "Показать" and a split
// button whose menu is also the grid's pop-up, a string grid showing the held answer's first table under the
// grid key (captions, widths, visible columns), the widths stored before each fetch once a list was shown
// and when the screen closes, the right click that makes the row under the mouse current first, the export
// of the grid as a spreadsheet with a sheet title, the grid's print preview, and, on the screens that offer
// it, the column chooser that is not built ("Код не реализован").
//
//   +-------------------------------------------+--------------------+
//   | FilterArea (the screen's own filters)      | "Показать"         |
//   |                                            | btnMore (pmGrid)   |
//   +-------------------------------------------+--------------------+
//   | sgList                                                          |
//   +-----------------------------------------------------------------+
class TOlderListScreen : public TChildForm
{
    Q_OBJECT
public:
    // `gridKey` names the stored widths; `sheetTitle` is the export's sheet; `moreText` the split button's caption.
    TOlderListScreen(QWidget* owner, QWidget* tabSheet, const QString& gridKey, const QString& sheetTitle,
                     const QString& moreText = QStringLiteral("Дополнительно"));
    // A window of its own (tests, screenshots).
    TOlderListScreen(QWidget* owner, const QString& gridKey, const QString& sheetTitle,
                     const QString& moreText = QStringLiteral("Дополнительно"));
    ~TOlderListScreen() override;

    // "Показать": the screen builds its request and calls FetchList.
    virtual void btnShowClick() {}

    // Stores the widths when a list was shown, sends `cmd` with `fields` (the result checked only with
    // checkResult), keeps the answer and shows its first table; nothing while a filter date does not read. The older path's failures end in its box and
    // silent abort; the held answer stays as it was then.
    uCMD_::TResultCMD* FetchList(const uCMD_::TFormFields& fields, const QString& cmd, bool checkResult = false,
                                 const QString& script = QString());
    // Shows an answer the screen got otherwise, as FetchList does.
    void ShowAnswer(uCMD_::TResultCMDPtr answer);
    // Fills the grid again from the held answer (after the shown columns changed).
    void ShowHeldAnswer();
    // After the held answer was changed locally: the widths stored, the grid filled again and the same grid row
    // made current again.
    void RefillHeldAnswer();

    void SaveWidths();
    // How the grid shows one answer field from the next fill on; the held answer keeps the value as sent.
    using TCellShow = std::function<void(QTableWidgetItem& cell, const QString& value)>;
    void ShowFieldAs(const QString& field, TCellShow show);
    // Shows only these answer columns (a comma list) from the next fill on; empty: every column.
    void SetShownColumns(const QString& columns) { FColumns = columns; }
    // The grid's shown columns (the row-number column left out) and rows, as a spreadsheet.
    bool ExportGrid();
    void PrintGrid();
    // The paper of PrintGrid (A4 across by default).
    void SetPrintPaper(const TGridPrintPaper& paper) { FPrintPaper = paper; }
    // The column chooser is not built: the error box says so.
    virtual void ColumnsClick();

    bool WasShow() const { return FWasShow; }
    uCMD_::TResultCMD* Answer() const { return FResShow.get(); }
    const QString& GridKey() const { return FGridKey; }
    // The answer row shown in the grid's current row (-1 without one) and one of its fields.
    int CurrentAnswerRow() const;
    // The answer row that a grid row shows (-1 for the title row or outside the answer).
    int AnswerRowOf(int gridRow) const;
    QString CurrentValue(const QString& field) const;

    // The grid's cells as shown, the title row first, without the row-number column.
    // `going`, when given, is asked before each row with the rows read and all of them; false stops the reading.
    QList<QStringList> GridCells(const std::function<bool(int row, int rows)>& going = {}) const;

    QGridLayout* FilterArea = nullptr;
    QVBoxLayout* ButtonArea = nullptr;
    QPushButton* btnShow = nullptr;
    QToolButton* btnMore = nullptr;
    QTableWidget* sgList = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miExport = nullptr;
    QAction* miPrint = nullptr;     // added to the menu only by screens that print
    QAction* miColumns = nullptr;   // in the menu only on screens that offer it

signals:
    // A list was shown (after FetchList or ShowAnswer).
    void listShown();

protected:
    // Puts "Настройка столбцов..." after a separator at the end of the menu, for the lists whose users have it.
    void OfferColumnChooser();
    void closeEvent(QCloseEvent* event) override;
    // Runs a handler: the older path's silent abort ends it quietly, any other error is shown.
    void Guarded(const std::function<void()>& handler);

private:
    void build(const QString& moreText);
    void ExportGrid_();
    void ApplyFieldShows();

    QString FGridKey;
    QString FSheetTitle;
    QString FColumns;
    TGridPrintPaper FPrintPaper;
    uCMD_::TResultCMDPtr FResShow;
    bool FWasShow = false;
    std::vector<std::pair<QString, TCellShow>> FFieldShows;
};

// Cell shows for ShowFieldAs: an amount by the program's rule; a code by its caption (a code without one as
// sent, the listed blank values empty); "1" as a ticked check box, anything else as a clear one.
TOlderListScreen::TCellShow AmountCellShow();
TOlderListScreen::TCellShow CaptionCellShow(QHash<QString, QString> captions, QStringList blanks = {});
TOlderListScreen::TCellShow CheckCellShow();

// A modal window listing an older answer in a read-only list view (whole rows), under a heading, with
// "Закрыть"; the answer is held until the next fetch and freed with the window.
class TOlderListDialog : public QDialog
{
    Q_OBJECT
public:
    TOlderListDialog(QWidget* parent, const QString& title, const QString& gridKey);
    ~TOlderListDialog() override;

    // Sends `cmd` with `fields` without checking the result; the answer replaces the held one. False (the
    // held answer dropped) when the older path's delivery failed (its box shown).
    bool FetchAnswer(const uCMD_::TFormFields& fields, const QString& cmd);
    // The held answer's first table through the shared list-view fill, under the grid key.
    void ShowInListView(const QString& columns = QString(), bool rowNumbers = false);
    uCMD_::TResultCMD* Answer() const { return FResShow.get(); }

    QLabel* lblHeading = nullptr;
    QTreeWidget* lvList = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    uCMD_::TResultCMDPtr FResShow;
    QString FGridKey;
};
