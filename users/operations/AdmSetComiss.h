#pragma once

#include "core/answers/HybridArray.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QString>

class QLineEdit;
class QPushButton;
class TMemTable;

// One individual commission set; every value travels as text.
struct TCommissSet
{
    QString Form, Uid, Persent, PlusMoney, MinLimit, MaxLimit, FromDealer;

    // A new set for the user.
    static TCommissSet Defaults(const QString& uid);
    // The set of a row of the commissions list ("uid" from its "id").
    static TCommissSet FromRow(const TMemTable& table, int row);
    // The parameters of "adm_set_s_fin_individual"; `removed` "1" deletes the set.
    IHybridArrayPtr Params(const QString& removed) const;
};

// "Комиссии...": adds or changes one commission set. The client tests no field.
class TfmAdmSetComiss : public TEditorDialog
{
    Q_OBJECT
public:
    TfmAdmSetComiss(TOperationType operationType, const TCommissSet& values, QWidget* parent = nullptr);

    // The fields as sent: the ID as typed, the numbers in their wire form (empty when one does not read).
    TCommissSet Values() const;

    TAmountField* edtForm = nullptr;
    TAmountField* edtUid = nullptr;
    TAmountField* edtPersent = nullptr;
    TAmountField* edtPlusMoney = nullptr;
    TAmountField* edtMinLimit = nullptr;
    TAmountField* edtMaxLimit = nullptr;
    TAmountField* edtFromDealer = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnApplyClick();
};

// The sends of both list actions and the editor.
inline const QString kCommissCaption = QStringLiteral("Установка индивидуальной комиссии для моментальной оплаты.");

// The editor with the new-set defaults for the user; true when saved.
bool DoSetNewCommiss(const QString& uid, QWidget* parent = nullptr);
// The editor filled from the table's current row; true when saved.
bool DoSetCommiss(const TMemTable& table, QWidget* parent = nullptr);
