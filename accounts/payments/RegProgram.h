#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

// "Регистрация программного продукта": registers a software product or edits one (name, version, type,
// description and, for a paid product, price, currency and licence term); an edited product also shows its
// activity and the commissions the system pays for it.
class TfmRegProgram : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRegProgram(QWidget* parent = nullptr);

    // Fills the lists and, for an edited product (num_program set), its data. False (nothing to show) when a
    // request failed or was refused; its box was shown.
    bool Prepare();
    // The fields of the save, in the order the server reads them.
    uCMD_::TFormFields SaveFields() const;

    QString num_program;
    bool prRegProgram = true;

    QLabel* lblHeader;
    QLineEdit* edtName;
    QLineEdit* edtVersion;
    QPlainTextEdit* mDescript;
    QComboBox* cbType;
    QCheckBox* chPrice;
    QWidget* pPrice;
    QLabel* lblPrice;
    TAmountField* edtPrice;
    QComboBox* cbCurr;
    QToolButton* btnUpdateCurr;
    QLabel* lblPeriod;
    TAmountField* edtPeriod;
    QLabel* lblPeriodDays;
    QWidget* pRight;
    QLabel* pStatus;
    QTableWidget* grdComiss;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void chPriceClick();
    void btnUpdateCurrClick();
    void btnOkClick();
    bool CheckFailed();
    void FillTypes(const uCMD_::TResultFields* table);
    QString Lang(const QString& name) const;
};

// Made, prepared, shown modally and freed; `num` empty for a new product. True when it was saved.
bool ShowRegProgram(QWidget* parent, const QString& num);
