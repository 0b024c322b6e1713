#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TfmAdmBankOut;

// "Параметры заказа на вывод по банку": one bank payout order with the recipient's requisites to copy, and the
// list's status actions for it.
class TfmAdmBankOutParams : public QDialog
{
    Q_OBJECT
public:
    TfmAdmBankOutParams(TfmAdmBankOut* list, QWidget* parent = nullptr);
    ~TfmAdmBankOutParams() override;

    // Fetches the order FCode and fills the view; false when it could not be fetched.
    bool Fill();
    bool Execute();

    // "Копировать все реквизиты получателя": every requisite as "r_param: value", one a line.
    QString AllRequisitesText() const;
    // The copy menu's first item for a label (hidden over the requisites group itself).
    void PrepareCopyMenu(QLabel* label);
    void CopyLabel();
    void CopyAll();
    void PaidClick();
    void RefusedClick();

    QString FCode;
    uCMD_::TResultCMDPtr FRes;

    QLabel* lblHeading;
    QLabel* lblId;
    QLabel* lblZenk;
    QLabel* lblSum;
    QLabel* lblComiss;
    QLabel* lblTotal;
    QLabel* lblDateOrder;
    QLabel* lblDateEnd;
    QLabel* lblStatement;
    QLabel* lblTransact;
    QLabel* lblStatus;
    QLabel* lblResult;
    QGroupBox* gbRequisites;
    QMenu* pmCopy;
    QAction* miCopy;
    QAction* miCopyAll;
    QToolButton* btnStatus;
    QPushButton* btnOk;
    // The requisites' value labels with their captions.
    QList<QPair<QString, QLabel*>> FRequisites;

private:
    void ShowCopyMenu(QWidget* over, const QPoint& pos);
    void AddCopyable(QLabel* label, const QString& copyName);

    TfmAdmBankOut* FList;
    QLabel* FCopyLabel = nullptr;
};
