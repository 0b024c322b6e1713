#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class TAmountField;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TSubdealerIdEdit;
class TfmDlgSelectSubdealerOne;

// "Платежная система": one outside payment system's values, shown and typed. No command saves them, so the
// confirm button does nothing.
class TfmAdmPaySystem : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmPaySystem(QWidget* parent = nullptr);
    ~TfmAdmPaySystem() override;

    // Editing this system: its values are fetched when the dialog is shown.
    void SetSystemNum(const QString& num) { FSystemNum = num; }
    // Fetches and shows the system's values (done on show).
    void LoadSystem();
    // The ID field holds a whole ID (typed or filled): the name (unless it came from the picker) and the
    // accounts of that user.
    void IdComplete(const QString& id);
    void btnSelectIdClick();
    // The account chosen: every currency label shows the first three characters of its text.
    void AccountChanged();

    QLabel* lblHeader;
    QTabWidget* pcPages;
    TAmountField* edSumm;
    TAmountField* edOverdraft;
    TAmountField* edEtalon;
    TAmountField* edLimitOut;
    TAmountField* edLimitIncass;
    QLineEdit* edLastDay;
    TAmountField* edLimitDayIn;
    TAmountField* edTodayIn;
    TAmountField* edLimitDayOut;
    TAmountField* edTodayOut;
    TAmountField* edPersentIn;
    TAmountField* edMinComiss;
    TAmountField* edMaxComiss;
    QCheckBox* chkActive;
    QLineEdit* edName;
    QLineEdit* edAccount;
    TSubdealerIdEdit* edId;
    QToolButton* btnSelectId;
    QLabel* lblIdName;
    QComboBox* cbZenk;
    QLineEdit* edPayform;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QList<QLabel*> CurrLabels;
    QList<TAmountField*> AmountFields;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString FSystemNum;
    QString FPendingZenk;
    bool FFromPicker = false;
    bool FLoaded = false;
    TfmDlgSelectSubdealerOne* FPicker = nullptr;
};

// Opens the editor modally: empty when `num` is empty, else for that system.
void ShowAdmPaySystem(QWidget* parent, const QString& num);
