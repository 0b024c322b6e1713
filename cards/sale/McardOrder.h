#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// "Заказ пластиковой карты": orders a new debit card of a chosen type; its price is taken from the chosen account
// at once.
class TfmMcardOrder : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMcardOrder(QWidget* parent = nullptr);
    ~TfmMcardOrder() override;

    // "getlist_mcard_type" into the type list (done when first shown).
    void LoadTypes();
    // The chosen type's conditions, price and currency.
    void TypeChanged();
    void btnOrderClick();
    // "mcard/index.php" of the centre's brand site.
    void btnRulesClick();

    QComboBox* cbType;
    QTextEdit* reAdminText;
    QLineEdit* edtPrice;
    QLabel* lblCurr;
    QComboBox* cbZenk;
    QPushButton* btnOrder;
    QPushButton* btnRules;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    uCMD_::TResultCMDPtr FTypes;
    bool FShown = false;
};

// Made, shown modally and freed; true when a card was ordered.
bool ShowMcardOrder(QWidget* parent);
