#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Суперпользовательские команды": one block or release of a class of operations, sent under a super login.
class TfmAdmSuperCMD : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmSuperCMD(QWidget* parent = nullptr);
    bool Execute();
    void SendClick();

    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtPassword = nullptr;
    QListWidget* grpCmd = nullptr;
    QComboBox* cbBlockOperation = nullptr;
    QComboBox* cbBlockStatus = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnCancel = nullptr;
};
