#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;

// "Параметры кредита": a referrer and a referral user, the referrer's accounts for rewards, the kind of
// partner contract and the partner percent.
class TfmPartners : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmPartners(QWidget* parent = nullptr);

    // The contract types (keyword dictionary) and the logged-in user's accounts; false after the error box.
    bool Load();

    // The text "zenk" is sent with: the checked accounts' numbers joined by ",", empty when none is checked.
    QString CheckedZenks() const;

    // How a search button picks one user (the users list as a picker); tests replace it.
    std::function<bool(QString& id)> PickUser;

    TAmountField* edtReferrer = nullptr;
    QPushButton* btnFindReferrer = nullptr;
    QLabel* lblReferrerName = nullptr;
    QListWidget* cbZenks = nullptr;   // a check list: the account number is each item's value
    TAmountField* edtReferral = nullptr;
    QPushButton* btnFindReferral = nullptr;
    QLabel* lblReferralName = nullptr;
    QComboBox* cbType = nullptr;
    TAmountField* edtPercent = nullptr;
    QPushButton* btnSave = nullptr;

public slots:
    void btnFindReferrerClick();
    void btnFindReferralClick();
    void btnSaveClick();

private:
    void pick(QLineEdit* field);
};

// Opens the partner dialog (no user is passed in); true when saved.
bool EditingPartners(QWidget* parent = nullptr);
