#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "operations/actions/CheckReceipt.h"
#include "operations/actions/MomentalCommission.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class TDateField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

// "Перепроводка платежа": a payment form built from its field definitions, the commission preview, the check
// with the server and the instant payment (a re-posting of an old one, or a plain instant payment).
class TfmMomentalReconducting : public QDialog
{
    Q_OBJECT
public:
    // One generated field control, in the order of the form.
    struct TFieldControl
    {
        int Kind = 0;               // "type_field"
        QLabel* Caption = nullptr;
        QWidget* Control = nullptr;
        QString HelpKeyword;        // the old parameter it takes: "param_num", "param_num2", …
        // Code 12: the choice list, the edit and the switch inside the panel.
        QComboBox* List = nullptr;
        QLineEdit* Edit = nullptr;
        QPushButton* Switch = nullptr;
    };

    explicit TfmMomentalReconducting(QWidget* parent = nullptr);

    // Builds the field controls; false with the conversion failure (a code or default that is not an
    // integer).
    bool DoInitializeComponent(const IDataSetPtr& fields, QString& err);
    // Reads the form's commission values; false with the failure (a value that is not a number).
    bool ReadFormValues(const IHybridArrayPtr& values, QString& err);
    // Copies the old payment's values into the text edits and choice lists.
    void DoWriteOldParams();
    // The numbered field values ("1", "2", …, "N_type") added to `params`.
    void AddFieldValues(const IHybridArrayPtr& params) const;

    const std::vector<TFieldControl>& Fields() const { return FFields; }
    const TMomentalPreview& Preview() const { return FPreview; }
    const TLastPayment& LastPayment() const { return FLast; }
    bool HasLastPayment() const { return FHasLast; }

    bool FRePay = false;
    QString FTransact_old, FNewFormId, FOldFormId, FIdPay, FZenkPay;
    IHybridArrayPtr FOldParams;
    TMomentalRates FRates;

    QLabel* lblCaption = nullptr;
    QGroupBox* rgbFields = nullptr;
    TAmountField* edtAmount = nullptr;
    TAmountField* edtAmountWithComiss = nullptr;
    QLabel* lblCurrShop = nullptr;
    QToolButton* RzToolbarButton1 = nullptr;
    TDateField* dtpBegin = nullptr;
    QLineEdit* edtComment = nullptr;
    QPushButton* btnPay = nullptr;
    QPushButton* btnCheckPayment = nullptr;
    QToolButton* btnCheck = nullptr;
    QMenu* pmCheck = nullptr;
    QAction* mCheckPrint = nullptr;
    QAction* mCheckTemplate = nullptr;
    QPushButton* btnGetStateEndOperation = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnPayClick();
    void btnCheckPaymentClick();
    void mCheckPrintClick();
    void btnGetStateEndOperationClick();
    void RzToolbarButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAmountChanged();
    void onAmountWithComissChanged();
    bool AmountGiven();
    // Every field the form marks required ("*") is filled; otherwise says which is not.
    bool RequiredFieldsGiven();
    IHybridArrayPtr PaymentParams() const;
    // Builds the receipt from the template and shows its preview.
    void PrintCheck();

    std::vector<TFieldControl> FFields;
    TMomentalPreview FPreview;
    TLastPayment FLast;
    bool FHasLast = false;
    bool FLinked = false;   // the two amount fields update each other once the form is built
    bool amount_change = false, with_comiss_change = false;
    int FMaxBottom = 0;
};

// The form of an instant payment to `operName`'s payment form `newFormId`, built from its field table and
// answer values ("get_form_fields"); a re-posting when `rePay`. True after a successful payment.
bool EditMomentalReconducting(const QString& operName, const QString& newFormId, const IDataSetPtr& fields,
                              const IHybridArrayPtr& formValues, const QString& transactOld, const QString& amount,
                              const QString& idPay, const IHybridArrayPtr& oldParams, bool rePay,
                              const QString& oldFormCode, const QString& zenkPay, QWidget* parent = nullptr);
