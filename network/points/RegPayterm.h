#pragma once

#include "core/answers/HybridArray.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TWorkScheduleBox;

// Registers a payment terminal or an ATM (the ATM flag) for the dealer or a subdealer, or edits one: name,
// address, the dealer's settlement account or a new special one, the device's login and password, the work
// type with its schedule, the activity and, for ATMs, the remote-desktop access.
class TfmRegPayterm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ActRegister = 4;
    static constexpr int ActEdit = 5;

    explicit TfmRegPayterm(QWidget* parent = nullptr);

    int FAct = ActRegister;
    QString Fid;         // the owner's user ID, sent as "uid"
    QString FNumTerm;    // the device being edited
    bool FBankomat = false;
    QString FValAddress;
    QString FValHomeOrOffice;

    // Prepares the dialog for FAct and the flag and shows it modally; true when it closed with OK. A device
    // that could not be loaded for editing shows the error box and no dialog (false).
    bool Execute(bool bankomat);
    // Captions, the account list and, when editing, the device's values; false (the error box shown) when
    // the device could not be loaded.
    bool Prepare();

    // The request of the OK button after "zenk", in the order it is sent.
    IHybridArrayPtr SaveParams(const QString& zenk) const;
    void btnOkClick();
    void btnAddressClick();
    void btnAddAccountClick();

    // The special account of a new device for `uid`; false with the reason.
    static bool CreateZenk(const QString& uid, QString& NewZenk, QString& Err);

    QLabel* lblCaption = nullptr;
    QTabWidget* pcMain = nullptr;
    QLineEdit* edtPptNameTerm = nullptr;
    QLineEdit* edtPptLogin = nullptr;
    QLineEdit* edtPptPassword = nullptr;
    QLineEdit* edtPptRePassword = nullptr;
    QLineEdit* ComboEditAddress = nullptr;
    QToolButton* btnAddress = nullptr;
    QPlainTextEdit* mmAdvansed = nullptr;
    QCheckBox* chkActive = nullptr;
    QRadioButton* rbPptZenk = nullptr;
    QRadioButton* rbPptZenkNew = nullptr;
    QComboBox* cbPptZenk = nullptr;
    QLineEdit* edtPptZenkNew = nullptr;
    QPushButton* btnAddAccount = nullptr;
    QGroupBox* gbRemote = nullptr;
    QLineEdit* edtAmmyLogin = nullptr;
    QLineEdit* edtAmmyPass = nullptr;
    QComboBox* cbPptWorkType = nullptr;
    TWorkScheduleBox* gbSchedule = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void build();
    void SetCaptions();
    // The logged-in dealer's own accounts; false (the error box shown) when they could not be read.
    bool GetListZenk();
    bool LoadForEdit();
    void ChooseZenk(const QString& zenk);
};
