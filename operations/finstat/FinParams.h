#pragma once

#include "core/answers/ResultCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

// "Параметры операции": the short view of one financial operation, with the cancelling of a pending
// payment and the completion of a protected deal by its protection code.
class TfmFinParams : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFinParams(QWidget* parent = nullptr);

    // Asks the server for the operation; a failed request leaves the form's texts ("Транзакция не найдена").
    void Load();

    QString FTransactNum;
    bool FIsArchive = false;
    QString FSubdealers;
    QString FTypeLocal;   // the direction as the list shows it
    IResultCMDPtr FRes;

    QLabel* lblCaption = nullptr;
    QLabel* lblOperation = nullptr;
    QLabel* lblCorr = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblSumm = nullptr;
    QLabel* lblComiss = nullptr;
    QLabel* lblResult = nullptr;
    QGroupBox* gbBalance = nullptr;
    QLabel* lblBalanceStart = nullptr;
    QLabel* lblBalanceEnd = nullptr;
    QLabel* lblComment = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QWidget* pnlProtect = nullptr;
    TAmountField* edtProtectDays = nullptr;
    QLineEdit* edtProtectCode = nullptr;
    QPushButton* btnEndPay = nullptr;
    QLabel* lblParams = nullptr;
    QTreeWidget* lvParams = nullptr;
    QComboBox* cbStyle = nullptr;
    QPushButton* btnCancelOperation = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnEndPayClick();
    void btnCancelOperationClick();
    void cbStyleChange();

private:
    void ShowAnswer();
    void FitHeight();
};

namespace finstat {

// Opens the short window of the operation modally and discards it.
void ViewFinParams(const QString& FTransactNum, const QString& FSubdealers, const QString& FTypeLocal,
                   bool FIsArchive, QWidget* parent = nullptr);

} // namespace finstat
