#pragma once

#include "core/answers/DataSet.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// "Счета пользователя": the choice of one account of a user.
class TFmUserAccounts : public QDialog
{
    Q_OBJECT
public:
    explicit TFmUserAccounts(const QString& userId, QWidget* parent = nullptr);

    // Fetches the accounts; false after the error box (a failed request, no table, no accounts): the picker
    // is then not shown.
    bool Load();

    QString FUserId;
    QString FAccount;
    IDataSetPtr FTable;
    QString FDateCreate;

    QLabel* lblHeader = nullptr;
    QComboBox* cbAccounts = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnSelectClick();
};

// The account picker: true with the chosen account and its creation date ("dd.MM.yyyy").
bool CheckedAccount(const QString& userId, QString& Account, QString& DateCreate, QWidget* parent = nullptr);
