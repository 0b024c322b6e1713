#pragma once

#include "core/answers/HybridArray.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/lists/ListScreen.h"

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

// An excluded bonus date: a month and a day of no particular year, so that 29 February is kept whatever
// the current year is.
struct TIgnoreDate
{
    int Month = 0;
    int Day = 0;
    // "mm:dd", as the type's save writes it.
    QString Stored() const;
    bool operator==(const TIgnoreDate&) const = default;
};

// The date picker: `date` in and out as "dd.mm.yyyy" (empty for none), `display` out as the full month
// name, ", " and the two-digit day. Both end empty when cancelled.
bool GetStrDate(QString& date, QString& display, QWidget* parent = nullptr);

class TFmInputDate : public QDialog
{
    Q_OBJECT
public:
    explicit TFmInputDate(QWidget* parent = nullptr);
    QCalendarWidget* calendar = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The list of trust-management types; false always (the list has no OK), without a dialog when the list
// cannot be loaded.
bool GetHandlingListTariffs(QWidget* parent = nullptr);
// The type editor: `code` is the type to edit (otEdit), the type to copy (otAdd) or empty for a blank type.
// True when the type was saved.
bool GetTypeHandling(TOperationType mode, const QString& code, QWidget* parent = nullptr);

class TfmTypeHandlingList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_handling_type");
    explicit TfmTypeHandlingList(QWidget* owner);

    void btnAddClick();
    void btnCloneClick();
    void btnEditClick();

    QPushButton* btnAdd = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    void RowDoubleClicked() override;
};

class TfmTypeHandling : public TEditorDialog
{
    Q_OBJECT
public:
    struct TCurrencyRow
    {
        QFrame* Row = nullptr;
        QComboBox* Curr = nullptr;
        TAmountField* AmountMin = nullptr;
        TAmountField* AmountMax = nullptr;
        QCheckBox* Active = nullptr;
        QPushButton* Delete = nullptr;
    };
    struct TReferralRow
    {
        QFrame* Row = nullptr;
        QComboBox* Level = nullptr;
        QComboBox* Passport = nullptr;
        QComboBox* Path = nullptr;
        TAmountField* Bonus = nullptr;
        QPushButton* Delete = nullptr;
    };

    TfmTypeHandling(TOperationType mode, const QString& code, QWidget* parent = nullptr);

    // Fills the choices and keyword groups; false (after the error box) when a group is missing.
    bool Prepare();
    // Loads the type of FCode (edit mode or a source code).
    void LoadType();
    // Collects the parameters and sends them; throws when a routing choice is missing.
    void btnSaveClick();

    TCurrencyRow& AddCurrencyRow(const QString& curr = {}, const QString& min = {}, const QString& max = {},
                                 bool active = false, bool given = false);
    TReferralRow& AddReferralRow(const QString& level = {}, const QString& passport = {}, const QString& path = {},
                                 const QString& bonus = {}, bool given = false);
    // The excluded dates in list order.
    QList<TIgnoreDate> IgnoreDates() const { return FIgnoreDates; }
    // Adds a date unless one of the same month and day is there; false when it was there.
    bool AddIgnoreDate(const TIgnoreDate& date, const QString& display);
    void btnAddDateClick();
    void btnEditDateClick();
    void btnDelDateClick();

    // The save's parameters in order; throws when a routing choice is missing.
    IHybridArrayPtr SaveParams();

    QString FCode;
    IHybridArrayPtr FCurr, FLevels, FPassports, FBonusPercentPath, FArrayBonusDayWeekdays;

    QTabWidget* pcMain = nullptr;
    QLineEdit* edtCode = nullptr;
    QLineEdit* edtName = nullptr;
    TAmountField* edtEndCount = nullptr;
    TAmountField* edtEndPeriod = nullptr;
    QComboBox* cbEndPeriodType = nullptr;
    QRadioButton* rbStop = nullptr;
    QRadioButton* rbContinue = nullptr;
    QWidget* pnlWeekdays = nullptr;
    QList<QPushButton*> FWeekdayButtons;
    QListWidget* listBonusDayIgnore = nullptr;
    QPushButton* btnAddDate = nullptr;
    QPushButton* btnEditDate = nullptr;
    QPushButton* btnDelDate = nullptr;
    TAmountField* edtBonusDayPercent = nullptr;
    QCheckBox* chbAutoActiveBonus = nullptr;
    QCheckBox* chbReturnInvestment = nullptr;
    QCheckBox* chbExpensesAtOnce = nullptr;
    QCheckBox* chbMaxAmountIsMonthLimit = nullptr;
    TAmountField* edtStabilizationFundContributionPercent = nullptr;
    QComboBox* cbStabilizationFundContributionPercentType = nullptr;
    TAmountField* edtStabilizationFundCoverage = nullptr;
    QCheckBox* chkActive = nullptr;
    QPushButton* btnAddCurrency = nullptr;
    QPushButton* btnAddReferral = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QList<TCurrencyRow> FCurrencyRows;
    QList<TReferralRow> FReferralRows;

private:
    void build();
    QWidget* buildMainTab();
    QScrollArea* buildRowsTab(QVBoxLayout*& rows, QPushButton*& addButton, const QString& addText);
    bool Given() const;
    void ScrollToEnd(QScrollArea* area);

    QScrollArea* sbCurrencies = nullptr;
    QScrollArea* sbReferrals = nullptr;
    QVBoxLayout* FCurrencyLayout = nullptr;
    QVBoxLayout* FReferralLayout = nullptr;
    QList<TIgnoreDate> FIgnoreDates;
};
