#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TWorkScheduleBox;

// "Регистрация POS-терминала": the form of a new POS terminal with its account, login, location and work
// schedule. Saving it is not built: OK says so and keeps everything typed.
class TfmMnPostermReg : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMnPostermReg(QWidget* parent = nullptr);

    // The cascade of the location lists, each with its "choose" entry first.
    void LoadFullCountries();
    void CountryChanged();
    void RegionChanged();
    void OkClick();

    QTabWidget* pcMain = nullptr;
    QLineEdit *edtPptNamePoint = nullptr, *edtPptSupportTel = nullptr, *edtPptLogin = nullptr,
              *edtPptPassword = nullptr, *edtPptRePassword = nullptr, *edtPptAddress = nullptr;
    QComboBox *cbPptZenk = nullptr, *cbCountry = nullptr, *cbRegion = nullptr, *cbCity = nullptr,
              *cbPptWorkType = nullptr;
    QCheckBox* chkActive = nullptr;
    QPushButton* btnFullCountries = nullptr;
    TWorkScheduleBox* gbWorkTime = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    void setVisible(bool visible) override;

private:
    // What showing does: the OK caption and the short country list with its regions.
    void Prepare();

    bool FShown = false;
};
