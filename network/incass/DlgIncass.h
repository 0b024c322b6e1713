#pragma once

#include <QDialog>
#include <QString>

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// "Инкассация": lowers a payment terminal's banknote counter on the server, to zero (full) or by a number
// of notes or a sum (partial).
class TfmDlgIncass : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDlgIncass(QWidget* parent = nullptr);

    // The terminal's point number; set before the dialog is shown.
    QString number_term;

    // The form fields of "incass_momental", in the order they are sent.
    uCMD_::TFormFields Fields() const;
    // "Инкассировать": sends the incassation. The server's text is shown; on success the dialog closes with
    // OK, a refusal goes to the error box and the dialog stays open.
    void btnApplyClick();
    // Shows the dialog modally; true unless it ended with Cancel (the caller then refreshes its list).
    bool Execute();

    QLabel* lblInfo = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbPart = nullptr;
    QWidget* pnlPart = nullptr;
    TAmountField* edtCount = nullptr;
    TAmountField* edtSum = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;
};
