#pragma once

#include "core/answers/DataSet.h"
#include "shell/lists/ListScreen.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QIcon>

#include <functional>

class QAction;
class QLineEdit;
class TDateField;
class QMenu;
class QPushButton;
class QToolButton;

// The day view of the registry exchange with the banks: the day's procedures with their statuses, the step
// dialogs of a procedure, skipping and regeneration, the day's report and export, and the review by days.
class TfmRegExchange : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("registrys_exchange");
    using TClock = std::function<QDateTime()>;

    TfmRegExchange(QWidget* owner, QWidget* tabSheet);
    explicit TfmRegExchange(QWidget* owner);

    // "Now" for the greying of passed procedures and the dialogs' sending time; the local clock by default.
    void SetClock(TClock clock);
    QDateTime Now() const;

    QDate Day() const { return FDay; }
    // Shows the day (which fetches it when the date field's text changes).
    void SetDay(const QDate& day);
    void PrevDayClick();
    void NextDayClick();
    // A date that reads fetches its day; a text that does not waits for more typing.
    void DateTextChanged();

    // Double-click on a procedure.
    void OpenProcedure();
    void SkipClick();
    void RegenerateClick();
    void InfoClick();
    void ReportClick();
    void ExportClick();
    void ReviewClick();
    // Enables the pop-up's items for the current row.
    void UpdatePopup();

    // Why a procedure cannot be opened (empty when it can). `formed` gets the formed time for the incoming
    // dialog, written as the journal writes its dates.
    static QString OpenRefusal(const QString& inout, int statusCode, const QString& statusText,
                               const QString& factDate, QString& formed);
    // Whether a procedure scheduled at `timeStart` ("24:00:00" standing for the day's end) has passed; false
    // for another day than today and for a time that does not read.
    static bool Passed(const QString& timeStart, const QDate& day, const QDateTime& now, bool& readable);
    // What the direction column shows.
    static QString DirectionText(const QString& inout);
    // The journal's form of a date and time: "yyyy-mm-dd hh:nn:ss".
    static QString DateTimeText(const QDateTime& when);
    // What a cell of a drawn row shows: the direction's words, "none" of a date or comment empty.
    static QString CellText(const QString& field, const QString& value);
    static QIcon StatusIcon(int code);

    // The review's rows, kept from one opening to the next.
    IDataSetPtr ReviewTable() const { return FReviewTable; }

    TDateField* edtDate = nullptr;
    QToolButton *btnPrevDay = nullptr, *btnNextDay = nullptr;
    QPushButton *btnReport = nullptr, *btnExport = nullptr, *btnReview = nullptr;
    QMenu* pmGrid = nullptr;
    QAction *miSkip = nullptr, *miRegenerate = nullptr, *miInfo = nullptr;

    static inline const QColor MoneyGreen{0xC0, 0xDC, 0xC0};
    static inline const QColor PassedText{0x91, 0x91, 0x91};

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void installDelegate();

    QDate FDay;
    TClock FClock;
    IDataSetPtr FReviewTable;
    bool FOpened = false;
    bool FSettingDay = false;
};
