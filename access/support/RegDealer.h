#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// "Просмотр/регистрация дилера": a user's registration as a dealer of one group, its acceptance and details.
class TfmRegDealer : public QDialog
{
    Q_OBJECT
public:
    TfmRegDealer(int codeGroup, const QString& subdealer, QWidget* parent = nullptr);

    // Asks the server and fills the controls.
    void Load();
    void RegisterClick();

    QWidget* pnlDetails = nullptr;
    QRadioButton* rbNdsYes = nullptr;
    QRadioButton* rbNdsNo = nullptr;
    QLineEdit* edtTrademark = nullptr;
    QLineEdit* edtContactName = nullptr;
    QLineEdit* edtTel = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtUrl = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblAccept = nullptr;
    QPushButton* btnRegister = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    int FCodeGroup;
    QString FSubdealer;
};
