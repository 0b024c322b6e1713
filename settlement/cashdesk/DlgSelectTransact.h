#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QString>

class QTableWidget;

// "Выбор операции": recent operations from "getlist_finoperation" with the request's fields the caller
// gives; a double-click on a row chooses it and hands its number and payer name back.
class TfmDlgSelectTransact : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("getlist_finoperation");

    TfmDlgSelectTransact(const uCMD_::TFormFields& fields, QWidget* parent = nullptr);

    // Fetches the list and shows the picker modally; true when a row was chosen.
    bool Execute();
    // The list as fetched; false (its failure shown) when it could not be.
    bool Fetch();
    // Chooses the operation of grid row `row` and closes the picker; the caption row chooses nothing.
    void Choose(int row);

    QString Transact() const { return FTransact; }
    QString Payer() const { return FPayer; }

    QTableWidget* sgOperations = nullptr;

    // The picker's request for the cash payouts of the last ten days before `today`.
    static uCMD_::TFormFields CashPayoutFields(const QDate& today);

private:
    uCMD_::TFormFields FFields;
    uCMD_::TResultCMDPtr FAnswer;
    QString FTransact;
    QString FPayer;
};
