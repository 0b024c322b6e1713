#pragma once

#include "core/answers/DataSet.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Блокировка средств.": keeps an amount of one of the user's accounts untouchable; 0 lifts the block.
class TfmAdmBlockSumm : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmAdmBlockSumm(const QString& userId, QWidget* parent = nullptr);

    // Fetches the user's accounts and the reasons (each failure in the error box, that list left empty).
    void FormShow();

    QString FUserId;
    IDataSetPtr FTableKey;

    QLabel* lblHeader = nullptr;
    QLabel* lblExplanation = nullptr;
    QComboBox* cbZenk = nullptr;
    QLineEdit* edtSumm = nullptr;
    QLineEdit* edtBlock = nullptr;
    TAmountField* edtAmount = nullptr;
    QComboBox* cbCause = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QPushButton* btnBlock = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void cbZenkChange();
    void btnBlockClick();
};

// Creates the dialog for the user, fetches its lists and shows it modally; true when it closed with OK.
bool EditBlockSumm(const QString& userId, QWidget* parent = nullptr);
