#pragma once

#include "core/answers/HybridArray.h"
#include "platform/Currency.h"

#include <QDialog>

#include <vector>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TMemTable;

enum class TAnulateType { atManyTransact, atOneTransact };

// "Аннулирование": annuls the current operation of the opener's list, or every successful one of the list
// above an amount, with the chosen way of undoing the bookings and the operator's comment.
class TFmDone : public QDialog
{
    Q_OBJECT
public:
    TFmDone(TMemTable* list, TAnulateType type, bool manualEnd, Currency sum, QWidget* parent = nullptr);

    TMemTable* FList = nullptr;
    TAnulateType FAnulateType = TAnulateType::atOneTransact;
    bool FManualEnd = false;
    Currency FSum;

    QRadioButton* rbReverse = nullptr;    // "Аннулирование с обратными проводками", "annulate_type" 0
    QRadioButton* rbRollback = nullptr;   // "Аннулирование с откатом проводок", 1
    QPlainTextEdit* mmComment = nullptr;
    QPushButton* bnSaveStatus = nullptr;

public slots:
    void bnSaveStatusClick();

private:
    IHybridArrayPtr Params(const QString& transact) const;
};

// The rows of `list` the mass annulment sends, in list order: a transaction number, "done" "1" and a "sum"
// greater than `bound`.
std::vector<int> AnnulCandidates(const TMemTable& list, Currency bound);

// Annuls the current operation of `list`, or (atManyTransact) every successful one above FSum; the list's
// current row is kept. True when the dialog closed with OK.
bool GetDoneAndAnnulaneTransact(TMemTable* list, TAnulateType FAnulateType, bool FManualEnd, Currency FSum,
                                QWidget* parent = nullptr);
