#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QList>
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

// "Регистрация электронного магазина": registers one of the user's e-shops or edits it (NumShop set).
class TfmOpEshopCreate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpEshopCreate(QWidget* parent = nullptr);

    // Fetches what the dialog shows: the payment systems of a new shop, or the edited shop. False when the
    // older path failed (its box shown).
    bool Prepare();

    // The fields of "register_eshop" / "setparams_eshop", in the order the server reads them.
    uCMD_::TFormFields SaveFields() const;
    // The first failed check: warning box, focus, true. False when everything passes.
    bool CheckFailed();
    // "Сохранить": checks, sends, and closes only when the server accepted.
    void btnOkClick();
    void btnGenerateClick();

    QString NumShop;

    QLabel* lblHeader = nullptr;
    QTabWidget* pcMain = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtAddress = nullptr;
    QRadioButton* rbModeWork = nullptr;
    QRadioButton* rbModeTest = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QRadioButton* rbComissShop = nullptr;
    QRadioButton* rbComissPay = nullptr;
    QCheckBox* chTerminal = nullptr;
    TAmountField* edtComissTerm = nullptr;
    QCheckBox* chMirvex = nullptr;
    QCheckBox* chActive = nullptr;

    QGroupBox* grpTavrix = nullptr;
    QList<QCheckBox*> PaySystems;

    QLineEdit* edtSKeys = nullptr;
    QPushButton* btnGenerate = nullptr;
    QLineEdit* edtWidthSKeys = nullptr;
    QCheckBox* chAutopay = nullptr;
    QCheckBox* chResultUrl = nullptr;
    QLineEdit* edtResultUrl = nullptr;
    QComboBox* cbResultMethod = nullptr;
    QCheckBox* chResultEmail = nullptr;
    QLineEdit* edtResultEmail = nullptr;
    QCheckBox* chOnlyOk = nullptr;
    QLineEdit* edtSuccessUrl = nullptr;
    QComboBox* cbSuccessMethod = nullptr;
    QLineEdit* edtFailUrl = nullptr;
    QComboBox* cbFailMethod = nullptr;
    QCheckBox* chIpProtect = nullptr;
    QLineEdit* edtIpProtect = nullptr;

    QCheckBox* chFtpNeed = nullptr;
    QGroupBox* gbFTP = nullptr;
    QLineEdit* edtFtpHost = nullptr;
    TAmountField* edtFtpPort = nullptr;
    QLineEdit* edtFtpLogin = nullptr;
    QLineEdit* edtFtpPassword = nullptr;
    QCheckBox* chUrlNeed = nullptr;
    QGroupBox* gbURL = nullptr;
    QLineEdit* edtScriptUrl = nullptr;
    QComboBox* cbScriptMethod = nullptr;
    QLineEdit* edtScriptLogin = nullptr;
    QLineEdit* edtScriptPassword = nullptr;
    QCheckBox* chMysqlNeed = nullptr;
    QGroupBox* gbMysql = nullptr;
    QLineEdit* edtMysqlHost = nullptr;
    TAmountField* edtMysqlPort = nullptr;
    QLineEdit* edtMysqlLogin = nullptr;
    QLineEdit* edtMysqlPassword = nullptr;
    QLineEdit* edtMysqlDB = nullptr;

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void build();
    void UpdateDependents();
    void FillPaySystems(const uCMD_::TResultFields* table, bool withActive);
    void ShowShop(const uCMD_::TResultCMD& answer);
};

// The e-shop dialog for a new shop (empty number) or for editing one, shown modally; true when saved.
bool ShowEshopDialog(QWidget* parent, const QString& numShop);
