#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Заказ вывода на пластиковую карту": orders a payout from one of the user's own accounts to one of the
// user's plastic cards, which an operator then processes.
class TfmOutMCard : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOutMCard(QWidget* parent = nullptr);
    ~TfmOutMCard() override;

    // Starts the account list and fetches the cards. False (nothing to show) when the cards could not be
    // fetched; its box was shown.
    bool Prepare();
    // The fields of "pay_mcard", in the order the server reads them.
    uCMD_::TFormFields OrderFields() const;

    uCMD_::TResultCMDPtr ResMCard;

    QLabel* lblHeader;
    QComboBox* cbMCard;
    TAmountField* edtSum;
    QLabel* lblCurr;
    QComboBox* cbZenk;
    QPushButton* btnOrder;
    QPushButton* btnCancel;

private:
    void btnOrderClick();
};

// Made, prepared with `card` chosen (when it is listed), shown modally and freed; true when ordered.
bool ShowOutMCard(QWidget* parent, const QString& card);
