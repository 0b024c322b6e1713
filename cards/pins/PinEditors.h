#pragma once

#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The editors of the PIN dictionaries, opened from the pickers: `num` 0 adds, any other number edits that
// entry. A change the server refuses shows its text and keeps the editor open with what was typed.

// "Добавление/редактирование эмитента".
class TfmPinEmitentCreate : public QDialog
{
    Q_OBJECT
public:
    TfmPinEmitentCreate(QWidget* parent, int num);

    void AllCountriesClick();
    void SaveClick();

    QLineEdit* edtName = nullptr;
    QComboBox* cbCountry = nullptr;
    QPushButton *btnAllCountries = nullptr, *btnSave = nullptr, *btnCancel = nullptr;

private:
    int FNum;
};

// "Добавление/редактирование сервиса": name, emitent, group and the ordered custom fields.
class TfmPinServiceCreate : public QDialog
{
    Q_OBJECT
public:
    TfmPinServiceCreate(QWidget* parent, int num);

    void AddFieldClick();
    void UpClick();
    void DownClick();
    void DeleteFieldClick();
    void SaveClick();
    // The field codes in grid order.
    QStringList FieldCodes() const;

    QGroupBox *gbMain = nullptr, *gbFields = nullptr;
    QLineEdit* edtName = nullptr;
    QComboBox *cbEmitent = nullptr, *cbGroup = nullptr;
    QTableWidget* sgFields = nullptr;
    QPushButton *btnAddField = nullptr, *btnUp = nullptr, *btnDown = nullptr, *btnDeleteField = nullptr,
                *btnSave = nullptr, *btnCancel = nullptr;

private:
    void AppendField(const QString& code, const QString& name);
    // Swaps code and name of two rows; the numbers stay.
    void SwapRows(int a, int b);

    int FNum;
};

// "Создание/редактирование номинала". Nominals are not stored from here.
class TfmPinNominalCreate : public QDialog
{
    Q_OBJECT
public:
    TfmPinNominalCreate(QWidget* parent, int num, const QString& serviceNum, const QString& serviceName);

    void AllCurrClick();
    void RefreshCurrClick();
    void SaveClick();

    QLineEdit *edtName = nullptr, *edtService = nullptr;
    TAmountField* edtNominal = nullptr;
    QComboBox* cbCurr = nullptr;
    QPushButton *btnAllCurr = nullptr, *btnRefreshCurr = nullptr, *btnSave = nullptr, *btnCancel = nullptr;
};
