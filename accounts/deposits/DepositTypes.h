#pragma once

#include "accounts/deposits/TypeList.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TGrid;
class TMemTable;

// "Список типов вкладов": the deposit types, added and edited here; none is ever deleted.
class TFmDepositList : public TTypeListDialog
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("getlist_deposit_type");

    explicit TFmDepositList(QWidget* parent = nullptr);

    bool LoadList() { return Fetch(); }
};

// "Создание / редактирование типа вклада".
class TFmDepositTypes : public TEditorDialog
{
    Q_OBJECT
public:
    TFmDepositTypes(const QString& code, TOperationType mode, QWidget* parent = nullptr);

    // Choice lists and, in edit mode, the type; false after the error box. Only the activity stays
    // editable unless `editable` is "1".
    bool Prepare(const QString& editable);

    QString FCode;
    QString FCMD;

    QLineEdit* edtNameDeposit = nullptr;
    QComboBox* cbTypeZenk = nullptr;
    TAmountField* edtPeriod = nullptr;
    QComboBox* cbPeriodType = nullptr;
    TAmountField* edtPersentCompensation = nullptr;
    QComboBox* cbPayCompensation = nullptr;
    QComboBox* cbWherePayCompencation = nullptr;
    TAmountField* edtForms = nullptr;
    QCheckBox* chkIsActiveTypeDeposit = nullptr;
    QPushButton* btnSave = nullptr;

public slots:
    void btnSaveClick();

private:
    bool LoadZenkTypes(QString& err);
    bool LoadType();
};

// The list of deposit types; false when it could not be loaded (no dialog then).
bool LoadDepositsList(QWidget* parent = nullptr);
// One type (`Code` empty for a new one); true when it was saved.
bool EditTypesDeposits(const QString& Code, const QString& Editable, TOperationType Mode, QWidget* parent = nullptr);
