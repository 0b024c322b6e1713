#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Приобретение лицензий": buys a licence of a software product sold through the payment system, paid from
// one of the user's own accounts; the price can be recalculated in the account's currency.
class TfmPayLicense : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPayLicense(QWidget* parent = nullptr);
    ~TfmPayLicense() override;

    // Fetches the products on offer and starts the account list. False (nothing to show) when the list could
    // not be fetched; its box was shown.
    bool Prepare();
    // The answer row of the chosen product; -1 without one.
    int ChosenRow() const;

    uCMD_::TResultCMDPtr ResShow;

    QLabel* lblHeader;
    QComboBox* cbProgram;
    QLineEdit* edtPrice;
    QLabel* lblCurr;
    QComboBox* cbZenk;
    QLabel* lblRecount;
    QPlainTextEdit* mDescription;
    QLabel* lblLicenseIs;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void RecountClick();

private:
    void cbProgramChange();
    void btnOkClick();
    QString Field(const QString& column) const;
    QString Lang(const QString& name) const;
};

// Made, prepared, shown modally and freed; true when a licence was bought.
bool ShowPayLicense(QWidget* parent);
