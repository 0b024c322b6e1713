#pragma once

#include "core/answers/HybridArray.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Адресообразующие элементы": a house added to the address classifier under the levels handed in.
class TFmInputAddressElement : public QDialog
{
    Q_OBJECT
public:
    // Params: the ten level parameters with their codes and "_type_info" entries; they are not changed.
    TFmInputAddressElement(const IHybridArrayPtr& Params, const QString& Script, QWidget* parent = nullptr);

    // Fills the two type lists from "getlist_address_type", "0" chosen; a failure is shown and leaves
    // the lists empty.
    void LoadTypes();
    // "Ок": sends "add_address"; on success the new code is kept and the dialog closes with OK, on a
    // failure it stays open.
    void btnOkClick();

    const QString& Index() const { return FIndex; }

    QLineEdit* edtHouse = nullptr;
    QLineEdit* edtHousing = nullptr;
    QLineEdit* edtStructure = nullptr;
    QComboBox* cbHouse = nullptr;
    QComboBox* cbStructure = nullptr;
    QLineEdit* edtPostCode = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    IHybridArrayPtr FParams;
    QString FIndex;
    QString FScript;
};

namespace uFmInputAddressElement {
// Adds a house to the classifier; true with its code when the user confirmed and the server took it.
bool GetValue(const IHybridArrayPtr& Params, const QString& Script, QString& Code, QWidget* parent = nullptr);
} // namespace uFmInputAddressElement
