#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// "Продолжение настройки": after the first login of a new user, asks what the user means to do. Each of the
// four buttons sets the main window's next wizard step (21 terminals, 22 points, 23 a user with a point,
// 24 a service provider) and closes the dialog with OK; closing it otherwise leaves the wizard armed.
class TfmWizardReg : public QDialog
{
    Q_OBJECT
public:
    explicit TfmWizardReg(QWidget* parent = nullptr);

    QPushButton *btnTerminals = nullptr, *btnPoints = nullptr, *btnUserPoint = nullptr, *btnProvider = nullptr;
    // Shown only; the wizard reopens by its own rules whatever this says.
    QCheckBox* chkMore = nullptr;

private:
    void Choose(int step);
};

// "Информация": how to register a terminal (DlgType 1) or a point (DlgType 2) by hand, with the offer to do it
// for the user ("Сделайте это за меня!" closes with OK, "Закрыть" with Cancel).
class TfmDlgDoIt : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDlgDoIt(int dlgType, QWidget* parent = nullptr);

    int DlgType() const { return FDlgType; }
    // The text shown for a type.
    static QString Text(int dlgType);

    QPushButton *btnOk = nullptr, *btnClose = nullptr;

private:
    int FDlgType;
};
