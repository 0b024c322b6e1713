#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QGroupBox;
class QLabel;
class QPushButton;

// "Настройка тарифа субдилера": a subdealer's current dealer tariff and the switch to another one from a date.
// The subdealer list keeps one and shows it again for each subdealer.
class TfmSubTariff : public QDialog
{
    Q_OBJECT
public:
    // Fills the tariff choice from the server at once.
    explicit TfmSubTariff(QWidget* parent = nullptr);

    // Sets the dialog for one subdealer: `tariff` is shown, `tariffNext` ("name/yyyy-mm-dd", or empty) chosen.
    void Prepare(const QString& id, const QString& tariff, const QString& tariffNext);
    // The fields of "set_dealer_tariff", in the order they are sent.
    uCMD_::TFormFields SaveFields() const;
    void btnOkClick();

    QString subdealer;

    QLabel* lblHeader = nullptr;
    QLabel* lblTariff = nullptr;
    QCheckBox* chkNextTariff = nullptr;
    QGroupBox* grpNextTariff = nullptr;
    TDateField* dtpFrom = nullptr;
    QComboBox* cbTariff = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void loadTariffs();
};
