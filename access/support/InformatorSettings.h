#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;

// "Настройка уведомлений": where the system sends the logged-in user's notifications and which events cause them.
class TfmInformatorSettings : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmInformatorSettings(QWidget* parent = nullptr);

    // Reads the settings from the server ("getparams_sms_confirm").
    void Load();
    // The fields of "set_sms_confirm" as the controls stand, in their order.
    QList<QPair<QString, QString>> Fields() const;
    void SaveClick();

    QTabWidget* pcSettings = nullptr;
    QLineEdit* edtPhone1 = nullptr;
    QLineEdit* edtPhone2 = nullptr;
    QLineEdit* edtPhone3 = nullptr;
    QCheckBox* chkEmail = nullptr;
    QLineEdit* edtEmail = nullptr;
    QCheckBox* chkInformator = nullptr;
    QCheckBox* chkMain = nullptr;
    QGroupBox* gbMain = nullptr;
    QCheckBox* chkAdditional = nullptr;
    QGroupBox* gbAdditional = nullptr;
    TAmountField* edtBalanceValue = nullptr;
    QComboBox* cbBalanceCurr = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The flag box of a field ("info_income", ...).
    QCheckBox* Flag(const QString& field) const;

private:
    QList<QPair<QString, QCheckBox*>> FMainFlags, FAdditionalFlags;
};
