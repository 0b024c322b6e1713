#pragma once

#include "core/answers/DataSet.h"
#include "shell/lists/ListScreen.h"

#include <QStringList>

class QAction;
class QMenu;
class QToolButton;
class TCellFillDelegate;
class TFrameDateFilter;

// The registry exchange day by day over a period: a day to show in the journal, the overview's print and
// export, and the bulk processing of the chosen days.
class TfmReviewRegistry : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("RegReview");

    // `kept` holds the rows of the last fetch (shown until a new fetch ends) and receives the new ones.
    TfmReviewRegistry(IDataSetPtr& kept, QWidget* owner = nullptr);

    QString ChosenDay() const { return FChosenDay; }
    void ChooseDay();
    void MarkAllClick();
    void UnmarkAllClick();
    void PrintClick();
    void AutoProcessClick();
    // The error lines of the two passes of the last bulk processing.
    QStringList PassErrors() const { return FPassErrors; }

    TFrameDateFilter* DateFilter = nullptr;
    QPushButton *btnAuto = nullptr, *btnPrint = nullptr, *btnExport = nullptr;
    QToolButton *btnMarkAll = nullptr, *btnUnmarkAll = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miShowDay = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();
    // One day of a pass; the failures' lines go to `errors`.
    void processDay(const QString& day, bool incoming, QStringList& errors);

    IDataSetPtr& FKept;
    TCellFillDelegate* FCells = nullptr;
    QString FChosenDay;
    QStringList FPassErrors;
    bool FOpened = false;
};

// Shows the review modally; true when it closed (every way), `day` being the chosen row's "date" or empty.
bool ReviewRegistryForDate(IDataSetPtr& kept, QString& day, QWidget* parent = nullptr);
