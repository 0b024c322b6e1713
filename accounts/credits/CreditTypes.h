#pragma once

#include "accounts/deposits/TypeList.h"
#include "core/answers/ResultCMD.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TGrid;
class TMemTable;

// The display format of a credit type's amount limits in a currency of `precision` decimals; a negative
// precision (none known) gives the two-decimal default.
QString CreditTypeAmountFormat(int precision);

// The text "Шаблон загружен" stands for the template the server holds.
extern const QString kTemplateLoaded;

// One credit type: name, currency, amount and period limits, interest, penalty, payments and the contract
// template. Terms of a type already in use (editable flag other than "1") stay as they are.
class TFmCreditTypes : public TEditorDialog
{
    Q_OBJECT
public:
    TFmCreditTypes(const QString& code, const QString& editable, TOperationType mode, QWidget* parent = nullptr);

    // Dictionaries and, in edit mode, the type; false after the error box.
    bool Prepare();

    QString FCode;
    QString FEditable;
    QString FCMD = QStringLiteral("setparams_borrow_type");
    QString FTemplate;
    IResultCMDPtr FResCurr;
    // The limits' display format for the chosen currency.
    QString FAmountFormat = CreditTypeAmountFormat(-1);
    // The open-file masks of the template.
    QString FTemplateFilter;

    QLineEdit* edtName = nullptr;
    QComboBox* cbCurrType = nullptr;
    TAmountField* edtAmountMin = nullptr;
    TAmountField* edtAmountMax = nullptr;
    QLabel* lblCurrMin = nullptr;
    QLabel* lblCurrMax = nullptr;
    TAmountField* edtPeriodMin = nullptr;
    TAmountField* edtPeriodMax = nullptr;
    QComboBox* cbPeriodType = nullptr;
    QLabel* lblTypeMaxPeriod = nullptr;
    TAmountField* edtPersent = nullptr;
    TAmountField* edtPenalty = nullptr;
    QComboBox* cbPayType = nullptr;
    QComboBox* cbPeriodPay = nullptr;
    QLineEdit* edtTemplate = nullptr;
    QToolButton* btnTemplate = nullptr;
    QCheckBox* chkIsActiveType = nullptr;
    QPushButton* btnExample = nullptr;
    QPushButton* btnSave = nullptr;

public slots:
    void cbCurrTypeChange();
    void cbPeriodTypeChange();
    void btnTemplateClick();
    void btnExampleClick();
    void btnSaveClick();

private:
    bool LoadType();
    void ShowTemplate(const QString& text, bool loaded);
};

// The list of credit types with add, edit and delete.
class TFmCreditTypeList : public TTypeListDialog
{
    Q_OBJECT
public:
    explicit TFmCreditTypeList(QWidget* parent = nullptr);
};

// Shows the list of credit types; false when it cannot be loaded.
bool LoadCreditTypeList(QWidget* parent = nullptr);
// Edits one type (an empty number for a new one); true when it was saved.
bool EditTypesCredit(const QString& Code, const QString& Editable, TOperationType Mode, QWidget* parent = nullptr);
