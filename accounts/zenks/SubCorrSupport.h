#pragma once

// What the corrective credit, the corrective debit and the overdraft write-off share: language texts, the
// subdealer's ID and name, the account lists, the responsible persons and the typed amount.

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "platform/Currency.h"
#include "shell/Named.h"

#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QPlainTextEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TAmountField;
class TSubdealerIdEdit;

namespace subcorr {

// A language message, or its name when there is no service object.
QString Lang(const QString& name);
// The language file's texts for the dialog; a file that cannot be applied leaves the built-in ones.
void ApplyLang(QWidget* form);

// The answer's first table; null when it has none.
IDataSetPtr FirstTable(const IResultCMDPtr& res);
// A cell by column name, the name compared without regard to case; empty outside the table.
QString Cell(const IDataSetPtr& table, int row, const QString& column);
// The first row whose "zenk" is `zenk`; -1 when none.
int ZenkRow(const IDataSetPtr& table, const QString& zenk);
// One item per row, "curr zenk (summ)", valued by "zenk"; the first chosen. Without the combo's signals.
void FillZenks(QComboBox* combo, const IDataSetPtr& table);
// "-over curr" of the row; empty for no row.
QString OverdraftText(const IDataSetPtr& table, int row);
// An overdraft limit as the label beside "Текущий овердрафт:" shows it ("-5 000,00 RUB").
QString OverdraftShown(const QString& over, const QString& curr);

// Wide enough for a whole ID.
void FitIdWidth(QLineEdit* edit);
// "id (name)", as the ID's label shows the subdealer.
QString SubdealerText(const QString& id, const QString& name);
// The subdealer's name fetched from the server into the label.
void ShowSubdealerName(QLabel* label, const QString& id);
// The subdealer picker: the chosen ID written into the field and its name into the label; the name the picker
// knows is not fetched again (`needUpdateName` is cleared while the ID is written).
void PickSubdealer(TSubdealerIdEdit* edit, QLabel* label, bool& needUpdateName);
// The field, its label and the amount as a new dialog has them, after a correction sent with the dialog kept.
void ClearForNext(TSubdealerIdEdit* edit, QLabel* label, QLineEdit* amount);

// The accounts (of the subdealer `uid`, or the dealer's own for an empty one) into the combo, in the background
// when `async`; a load that cannot start is logged.
void LoadZenks(QComboBox* combo, const QString& uid, bool async);
// The buttons that add a responsible person and fetch the list again, side by side.
QHBoxLayout* PersonButtons(QPushButton* add, QPushButton* refresh);

// "Закрыть по завершению операции" (ticked), the confirming button and "Отмена" (which rejects the dialog) in
// one row.
struct TCloseRow
{
    QCheckBox* Close;
    QPushButton* Ok;
    QPushButton* Cancel;
    QHBoxLayout* Row;
};
TCloseRow CloseRow(QDialog* dialog, const QString& okText);

// The amount with its currency, the comment, the dealer's own account and the responsible person with its
// buttons, as the credit and the write-off ask for them.
struct TPayGroupTexts
{
    QString Title;
    QString Amount;
    QString Comment;
    QString CommentText;
    QString Account;
};
struct TPayGroup
{
    QGroupBox* Box;
    TAmountField* Summ;
    QLabel* Curr;
    QPlainTextEdit* Description;
    QComboBox* ZenkTransfer;
    QComboBox* ResponsPerson;
    QPushButton* AddPerson;
    QPushButton* RefreshPerson;
};
TPayGroup PayGroup(QWidget* parent, const TPayGroupTexts& texts);

// The error box with the language message `name`, the focus put on `focus`.
void Stop(const char* name, QWidget* focus);
// The checks the credit and the write-off make first: every input the window of `id` marks required, then an
// amount that reads and is not zero; the first that fails in its box. The amount when all pass, its wire form in
// `wire`.
std::optional<Currency> CheckedAmount(QLineEdit* id, TAmountField* amount, QString& wire);

// "0,00" with the program's decimal separator.
QString ZeroAmount();
// The amount input of the dialogs, preset to "0,00"; `label` is the caption shown beside it ("Сумма:").
TAmountField* AmountInput(QWidget* parent, const QString& label);
// A decimal with "." from an answer; none when it does not read.
std::optional<Currency> AnswerAmount(const QString& text);

} // namespace subcorr
