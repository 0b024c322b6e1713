#pragma once

#include "core/channel/OlderCMD.h"
#include "settlement/payouts/WesternRecount.h"

#include <QDialog>

class TAmountField;

class QCheckBox;
class QComboBox;
class TDateField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// "Параметры заказа № ": the staff's editor of one money-transfer order: its status, the transfer system, the
// sums with both commissions recounted on every change, sender, recipient with bank and payout point, the
// partner exchange office, the letter and the return. Made once by the list and refilled on every show.
class TfmAdmWesternOrderParams : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmWesternOrderParams(QWidget* parent = nullptr);
    ~TfmAdmWesternOrderParams() override;

    // Fetches the order FOrder and fills every page; false when the order could not be read (its box shown).
    bool Fill();
    // Fill, then modal; true when saved.
    bool Execute();

    // The fields of "adm_setparams_western_order" in the order the server reads them.
    uCMD_::TFormFields SaveFields() const;
    // The typed completion date as the server writes it (empty when none is typed); false when it does not read.
    bool WireDateOut(QString& wire) const;
    // Every amount to be saved reads; the first that does not is named in the error box and takes the focus.
    bool AmountsRead();
    void btnSaveClick();
    void ReCount();
    void TariffChosen();
    void StatusChosen();

    QString FOrder;
    QString FCurrKey;
    // The processing whose service tariffs are loaded, and their table.
    QString FProcessing;
    std::unique_ptr<uCMD_::TResultFields> FTariffs;

    QTabWidget* pcPages;
    QLineEdit* edtOrder;
    QComboBox* cbDone;
    QLineEdit* edtDateIn;
    TDateField* edtDateOut;
    QLineEdit* edtProcessingName;
    QComboBox* cbAgent;
    QComboBox* cbCurr;
    QComboBox* cbWesternSys;
    QComboBox* cbWesternSysRecommend;
    QLineEdit* edtControlNum;
    QLineEdit* edtTransact;
    QLineEdit* edtStatusText;
    QLineEdit* edtResultText;
    QRadioButton* rbWhoUp;
    QRadioButton* rbWhoDown;
    TAmountField* edtSum;
    TAmountField* edtRecipientTotal;
    QLineEdit* edtSumBlock;
    QLineEdit* edtWesternTariff;
    TAmountField* edtWesternPercent;
    TAmountField* edtWesternFix;
    TAmountField* edtWesternTotal;
    QComboBox* cbOurTariff;
    TAmountField* edtOurPercent;
    TAmountField* edtOurFix;
    TAmountField* edtOurTotal;

    QLineEdit* edtSenderName;
    QLineEdit* edtPassportSerial;
    QLineEdit* edtPassportNumber;
    QLineEdit* edtPassportDate;
    QLineEdit* edtPassportPlace;
    QLineEdit* edtSenderId;
    QLineEdit* edtSenderZenk;
    QLineEdit* edtSenderIp;

    QLineEdit* edtRecipientName;
    QComboBox* cbCountry;
    QComboBox* cbRegion;
    QComboBox* cbCity;
    QLineEdit* edtCityText;
    QComboBox* cbBank;
    QComboBox* cbPoint;
    QToolButton* btnCopyPoint;
    QComboBox* cbTypeIdentified;
    QCheckBox* chkResident;

    // The exchange office's read-only fields by their answer names.
    QList<QPair<QString, QLineEdit*>> FExchangeEdits;
    QCheckBox* chkActive;

    QPlainTextEdit* mLetter;

    QCheckBox* chkReturn;
    QGroupBox* gbReturn;
    QComboBox* cbReturnInitiator;
    TDateField* dtpReturnDate;
    TAmountField* edtReturnSum;
    QComboBox* cbReturnCurr;
    QPlainTextEdit* mReturnComment;
    QLineEdit* edtReturnTransact;

    QPushButton* btnSave;
    QPushButton* btnClose;

private:
    void build();
    QWidget* buildOrderPage();
    QWidget* buildSenderPage();
    QWidget* buildRecipientPage();
    QWidget* buildExchangePage();
    QWidget* buildReturnPage();
    void LoadReferences();
    void LoadSystems(const QString& country, const QString& region, const QString& city);
    void LoadTariffs(const QString& processing);
    void LoadRegions();
    void LoadCities();
    void LoadBanks();
    void LoadPoints();
    void SetWhoPays(const QString& who);
    void WhoPaysClicked();
    void ReturnToggled();
    void PointChosen();
    void SetCurrencyTexts();
    western::TWhoPays WhoPays() const;

    bool FFilling = false;
    QList<QLabel*> FCurrLabels;
};
