#pragma once

#include "services/gateways/HowLimits.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Настройка лимитов": the per-recipient limits of one gateway on a payment form. Sums keep two decimals and
// counts are whole numbers; an unticked limit is written as "0", which removes it.
class TfmTransactLimit : public QDialog
{
    Q_OBJECT
public:
    TfmTransactLimit(const QString& formNum, QWidget* parent = nullptr);

    // Lists the form's fields (the error box when they cannot be read) and shows the limits.
    void Prepare(const THowLimits& limits);
    // The dialog's values over `limits`.
    void WriteTo(THowLimits& limits) const;
    // Closes the dialog as saved when every count and sum of a ticked limit reads; otherwise the error box.
    void btnSaveClick();

    QListWidget* lbFields = nullptr;
    QCheckBox* chkDay = nullptr;
    TAmountField* edtDayCount = nullptr;
    TAmountField* edtDayAmount = nullptr;
    QCheckBox* chkMonth = nullptr;
    TAmountField* edtMonthCount = nullptr;
    TAmountField* edtMonthAmount = nullptr;
    QCheckBox* chkUserDay = nullptr;
    TAmountField* edtUserDayCount = nullptr;
    TAmountField* edtUserDayAmount = nullptr;     // hidden
    QCheckBox* chkUserMonth = nullptr;
    TAmountField* edtUserMonthCount = nullptr;
    TAmountField* edtUserMonthAmount = nullptr;   // hidden
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void loadFields(const QStringList& ticked);
    void updateBoxes();

    QString FFormNum;
};

// Shows the limits dialog for the form; on "Сохранить" writes its values into `limits` and gives true.
bool GetTransactLimit(THowLimits& limits, const QString& formNum, QWidget* parent = nullptr);

namespace howlimits {
// A sum ("," or "." as separator, blanks ignored) with two decimals and "." ("1500.50"); "0" for nothing, zero
// or an unreadable text.
QString WireSum(const QString& text);
// A count as a whole number ("0" for an empty or unreadable text).
QString WireCount(const QString& text);
} // namespace howlimits
