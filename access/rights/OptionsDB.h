#pragma once

#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Настройка локальной архивной базы данных": the choice of an archive database and its connection data, shown
// only; nothing is stored and no connection is made.
class TfmOptionsDB : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOptionsDB(QWidget* parent = nullptr);
    bool Execute();
    // Shows the page of a choice (0 PostgreSQL, 1 ORACLE refused, 2 MySQL, 3 no archive).
    void Choose(int index);
    int Chosen() const { return FChosen; }

    QButtonGroup* rgDatabase = nullptr;
    QGroupBox* grpParams = nullptr;
    QStackedWidget* pcPages = nullptr;
    QLineEdit* edtPgHost = nullptr;
    TAmountField* edtPgPort = nullptr;
    QLineEdit* edtOraHost = nullptr;
    TAmountField* edtOraPort = nullptr;
    QLineEdit* edtMyHost = nullptr;
    TAmountField* edtMyPort = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    int FChosen = -1;
};
