#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Покупка GIFT-карты": buys a gift card of a nominal ("normal"), a VIP one ("vip") or receives a free one
// ("free"), protected by a password the buyer chooses; the result of every purchase is added to the box.
class TfmPayGift : public QDialog
{
    Q_OBJECT
public:
    // `mode` is fixed for the dialog's life; an unknown mode is taken as "normal".
    explicit TfmPayGift(const QString& mode, QWidget* parent = nullptr);

    const QString& Mode() const { return FMode; }
    // The picture file of a nominal in the data folder.
    static QString PicturePath(const QString& nominal);
    // The nominal changed: its picture, then the price.
    void NominalChanged();
    // "get_gift_price" for the chosen nominal and account.
    void PriceStep();
    // "create_gift" after the password checks.
    void btnBuyClick();

    QComboBox* cbNominal;
    QLabel* imgCard;
    QComboBox* cbZenk;
    QLineEdit* edtPrice;
    QLabel* lblCurrName;
    QLineEdit* edtPassword;
    QLineEdit* edtRePassword;
    QCheckBox* chkActiveIn;
    QCheckBox* chkActiveOut;
    QPlainTextEdit* mResult;
    QPushButton* btnBuy;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillNominals();

    QString FMode;
    bool FShown = false;
    // A price step is queued for the accounts that are arriving.
    bool FPricePending = false;
};
