#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// "Заказ карт под реализацию": a dealer's order of cards to sell on, with the delivery type and variant whose
// price decides whether an account is charged and an address is needed.
class TfmVarnelOrder : public QDialog
{
    Q_OBJECT
public:
    explicit TfmVarnelOrder(QWidget* parent = nullptr);
    ~TfmVarnelOrder() override;

    // The delivery types and variants, the accounts and the card types; a failure (its box shown) stops the
    // loads that follow. False then.
    bool Load();
    void CardTypeChanged();
    void TransportChanged();
    void VariantChanged();
    // The input checks in order; the first failure is shown. True when they passed.
    bool CheckInput();
    IHybridArrayPtr OrderParams() const;
    void btnOrderClick();

    QComboBox* cbCardType;
    QTextEdit* reTariff;
    QComboBox* cbTransport;
    QComboBox* cbVariant;
    QTextEdit* reTransportInfo;
    QLineEdit* edtPrice;
    QLabel* lblPriceCurr;
    QComboBox* cbZenk;
    TAmountField* seCount;
    QTextEdit* reAddress;
    QComboBox* cbTypeOut;
    QPushButton* btnOrder;
    QPushButton* btnCancel;

private:
    IDataSetPtr FCardTypes;
    IDataSetPtr FVariants;
};
