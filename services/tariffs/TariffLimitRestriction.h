#pragma once

#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TAmountField;
class QPushButton;

// "Ограничение": one restriction of a limit for one period.
class TfmTariffLimitRestriction : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTariffLimitRestriction(QWidget* parent = nullptr);

    // The bounds in their order: the check box, the edit, the wire name and whether it is a count.
    struct TBound
    {
        QCheckBox* Check;
        TAmountField* Edit;
        QString Name;
        bool Count;
    };
    const QList<TBound>& Bounds() const { return FBounds; }

    // Fills the period list and, for a restriction that was fetched, the values; false (after the error box)
    // when the dialog cannot open.
    bool LoadData(const IResultCMDPtr& restriction);
    // Sends the restriction; true and closed with OK on success, the error box otherwise.
    bool btnSaveClick();

    QString FTarifLimitCode;
    QString FRestrictionCode;
    TOperationType FOperationType = otAdd;

    QComboBox* cbPeriod = nullptr;
    QCheckBox* chkLimitOnePayment = nullptr;
    TAmountField* edtLimitOnePayment = nullptr;
    QCheckBox* chkLimitCount = nullptr;
    TAmountField* edtLimitCount = nullptr;
    QCheckBox* chkLimitAllPayments = nullptr;
    TAmountField* edtLimitAllPayments = nullptr;
    QCheckBox* chkLimitRestMaxAccount = nullptr;
    TAmountField* edtLimitRestMaxAccount = nullptr;
    QCheckBox* chkLimitRestMaxAllAccounts = nullptr;
    TAmountField* edtLimitRestMaxAllAccounts = nullptr;
    QCheckBox* chkLimitRestMinAccount = nullptr;
    TAmountField* edtLimitRestMinAccount = nullptr;
    QCheckBox* chkLimitRestMinAllAccounts = nullptr;
    TAmountField* edtLimitRestMinAllAccounts = nullptr;
    QCheckBox* chkIncludingCommission = nullptr;
    QPushButton* btnSave = nullptr;

private:
    QList<TBound> FBounds;
};

// Opens the restriction `code` of the limit `limitCode` (empty for a new one) in the given mode; true when
// it was saved.
bool SetTarifLimitRestrAsync(const QString& code, const QString& limitCode, TOperationType mode,
                             QWidget* parent = nullptr);
