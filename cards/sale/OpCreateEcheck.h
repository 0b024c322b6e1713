#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Создание электронного чека": writes one or more bearer cheques of a face value against one of the user's
// accounts and shows them with their activation codes.
class TfmOpCreateEcheck : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpCreateEcheck(QWidget* parent = nullptr);

    // "summ" (the typed amount as the server reads it), "zenk", "count".
    uCMD_::TFormFields CreateFields() const;
    void btnCreateClick();

    // The cheques of "all_echeck", one per item.
    static QStringList ChequeLines(const QString& allEcheck);

    QLabel* lblHeader;
    TAmountField* edtSumm;
    TAmountField* edtCount;
    QComboBox* cbZenk;
    QLabel* lblCurr;
    QCheckBox* chkClose;
    QPushButton* btnCreate;
    QPushButton* btnClose;
};
