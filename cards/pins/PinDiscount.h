#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/lists/OlderListScreen.h"

#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Скидки на продажу пин-кодов дилерам": the discounts dealers get on PIN codes, added, changed and deleted.
class TfmPinDiscount : public TOlderListScreen
{
    Q_OBJECT
public:
    TfmPinDiscount(QWidget* owner, QWidget* tabSheet);
    explicit TfmPinDiscount(QWidget* owner = nullptr);

    void btnShowClick() override;
    void AddClick();
    void EditClick();
    void DeleteClick();

    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;
    QAction *miRefresh = nullptr, *miAdd = nullptr, *miEdit = nullptr, *miDelete = nullptr;

private:
    void build();
};

// "Добавление скидки на пинкоды": `num` 0 adds a discount, any other number edits that one.
class TfmPinAddDiscount : public QDialog
{
    Q_OBJECT
public:
    TfmPinAddDiscount(QWidget* parent, int num);

    void SaveClick();
    void SetAll(bool checked);
    // The numbers of the ticked nominal lines, in list order.
    QStringList TickedNominals() const;

    QLineEdit* edtName = nullptr;
    TAmountField *edtMinCount = nullptr, *edtPersent = nullptr;
    QListWidget* clbNominals = nullptr;
    QPushButton *btnCheckAll = nullptr, *btnUncheckAll = nullptr, *btnSave = nullptr, *btnCancel = nullptr;
    QRadioButton *rbAll = nullptr, *rbPersonal = nullptr;
    QLabel* lblIds = nullptr;
    QPlainTextEdit* mIds = nullptr;

private:
    int FNum;
    // The nominal number behind each line; 0 for the group headers.
    QList<int> FNominals;
};
