#pragma once

#include "core/answers/ResultCMD.h"

#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A drop-down of one level of the address classifier: item text = the element's name, item data = its
// code, and the answer table it is filled from. It tells when its list opens and closes, because a
// choice counts only when the list closes on a new value.
class TFIASComboBox : public QComboBox
{
    Q_OBJECT
public:
    TFIASComboBox(const QString& tableName, const QString& paramName, QWidget* parent = nullptr);

    const QString& TableName() const { return FTableName; }
    // The request parameter that selects an element of this level.
    const QString& ParamName() const { return FParamName; }
    // The chosen element's code; empty when nothing is chosen.
    QString Value() const;
    // Chooses the item of that code; false (nothing chosen) when the list has none.
    bool SelectValue(const QString& code);

    void showPopup() override;

signals:
    void popupOpened();

private:
    QString FTableName;
    QString FParamName;
};

// "Адрес:": an address picked level by level from the server's classifier (country down to the house),
// a missing house added through TFmInputAddressElement. Every request goes to the script it was given.
class TFmAddress : public QDialog
{
    Q_OBJECT
public:
    explicit TFmAddress(QWidget* parent = nullptr);

    // The opening state: the flat or office and whether it may be edited, the script, and the address
    // shown when a code is given (an address the server does not know, result 3022, starts the dialog
    // empty without a message; other failures are shown). Without an address shown, every level is
    // fetched. Call before the dialog is shown.
    void Prepare(const QString& AddressCode, const QString& HomeOrOffice, bool EnableHomeOrOffice,
                 const QString& Script);
    // Shows the address of a house code: 0 when shown, otherwise the answer's result code (-1 when
    // there was no answer) with the reason in `err`.
    int LoadAddress(const QString& code, QString& err);
    // What a drop-down does when its list closes: a value other than the one it opened with and the last
    // one processed refreshes the levels below it (the house: its postcode).
    void CloseUp(TFIASComboBox* combo);
    void btnSaveClick();
    void btnAddAddressClick();

    // The house code chosen ("Ок" sets it).
    const QString& Address() const { return FAddress; }
    bool AddressShown() const { return FFillAddress; }
    // The ten levels from the top, then the house.
    const QList<TFIASComboBox*>& Levels() const { return FLevels; }
    // The drop-down filled from that answer table (Latin case ignored); none for another name.
    TFIASComboBox* ComboOfTable(const QString& tableName) const;

    TFIASComboBox *cbCountry = nullptr, *cbRegion = nullptr, *cbDistrict = nullptr, *cbArea = nullptr,
                  *cbCity = nullptr, *cbIntercity = nullptr, *cbLocality = nullptr, *cbStreet = nullptr,
                  *cbAdditional = nullptr, *cbAdditionalSlave = nullptr, *cbHouse = nullptr;
    QLineEdit* edtPostIndex = nullptr;
    QLineEdit* edtHomeOrOffice = nullptr;
    QPushButton* btnSave = nullptr;
    QToolButton* btnAddAddress = nullptr;

private:
    // The three parameters every request of the dialog carries.
    IHybridArrayPtr FixedParams() const;
    bool SendAddress(const IHybridArrayPtr& params, IResultCMDPtr& res, QString& err);
    void FetchAll();
    // Refills the drop-downs of the answer's tables from position `first` on.
    void FillFromAnswer(const IResultCMDPtr& res, int first);
    void FillCombo(TFIASComboBox* combo, const IDataSetPtr& table);
    // Processes a value as a choice, whatever was processed before.
    void ProcessValue(TFIASComboBox* combo, const QString& value);
    QString HousePostcode(const QString& house, bool& found) const;
    void SetChanged(TFIASComboBox* combo, bool changed);

    QList<TFIASComboBox*> FLevels;
    QString FAddress;
    bool FFillAddress = false;
    IResultCMDPtr FRes;
    QString FScript;
    QString FEndComboBoxNameValue;
    QString FFIASItemIndex;
    bool FFilling = false;
};

// Edits an address. On "Ок" true: AddressCode is the house code, FullAddress its one-line text and,
// when that text is not empty, HomeOrOffice the flat or office.
bool GetAddressFromUser(QString& AddressCode, QString& FullAddress, QString& HomeOrOffice, bool EnableHomeOrOffice,
                        const QString& Script, QWidget* parent = nullptr);

// The one-line text of a house code: the postcode (when the house has one), then the names of the
// address's levels from the top, joined by ", ". False, FullAddress unchanged, when nothing could be
// built; a failed request or a malformed answer is shown in the error box.
bool GetFastFullAddress(const QString& AddressCode, const QString& Script, QString& FullAddress);

