#pragma once

#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TPinClassChoice;

// "Загрузка пин-кодов": one PIN at a time with its classification, prices, shop, account and the values of the
// service's custom fields (the code, its password). The dialog stays open for the next code.
class TfmPinLoad : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPinLoad(QWidget* parent = nullptr);
    ~TfmPinLoad() override;

    // After a nominal was chosen: the service's custom fields as rows, the currency after the prices.
    void DrawFields();
    void AddClick();

    TPinClassChoice* Choice() const { return FChoice; }

    QComboBox *cbEmitent = nullptr, *cbService = nullptr, *cbNominal = nullptr, *cbShop = nullptr, *cbZenk = nullptr;
    QPushButton *btnEmitent = nullptr, *btnService = nullptr, *btnNominal = nullptr;
    TAmountField *edtNumShopPin = nullptr, *edtPrice = nullptr, *edtPriceDealer = nullptr;
    QLabel *lblCurr = nullptr, *lblCurrDealer = nullptr;
    QGroupBox* gbFields = nullptr;
    // The custom-field boxes, each with the field's code as its "tag".
    QList<QLineEdit*> FieldEdits;
    QCheckBox* chkActive = nullptr;
    QPushButton *btnAdd = nullptr, *btnClose = nullptr;

private:
    QVBoxLayout* FFieldRows = nullptr;
    TPinClassChoice* FChoice = nullptr;
};
