/*
 * Supplies the correction dialogs with table readers, name and account loaders, builders for their
 * common controls, and amount checks. An amount has two forms here: the text shown with the
 * program's decimal separator, and the wire text that is parsed and sent. The builders mark the
 * inputs that must be filled, and CheckedAmount later tests those marks through the window, so the
 * two depend on each other. The functions that use dmApi directly leave the controls as they are
 * when it is null.
 */
#include "accounts/zenks/SubCorrSupport.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/LangFile.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AccountText.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace subcorr {

QString Lang(const QString& name)
{
    return LangMessage(name);
}

void ApplyLang(QWidget* form)
{
    if (!dmApi)
        return;
    QString err;
    // A failure that brings no error text passes without a log entry.
    if (!SetFormLang(form, dmApi->LangFile, {}, err) && !err.isEmpty())
        dmApi->WriteError(err);
}

IDataSetPtr FirstTable(const IResultCMDPtr& res)
{
    const IDataSetCollectionPtr tables = res ? res->GetTables() : nullptr;
    return tables && tables->GetCount() > 0 ? tables->GetItemByIndex(0) : nullptr;
}

namespace {

// Searches the header on each call, so the order of the server's columns does not matter; "ZENK"
// finds "zenk". The table must not be null, which Cell checks first.
int Column(const IDataSetPtr& table, const QString& column)
{
    const IColumnHeadCollectionPtr header = table->GetHeader();
    for (int i = 0; i < header->GetCount(); ++i)
        if (header->GetItemByIndex(i)->GetName().compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// A missing table, row or column reads the same as an empty cell: row 3 of a three-row table gives
// an empty string. A caller that must tell these apart has to check for itself.
QString Cell(const IDataSetPtr& table, int row, const QString& column)
{
    if (!table || row < 0 || row >= table->GetRowCount())
        return QString();
    const int index = Column(table, column);
    return index < 0 ? QString() : table->GetItem(row, index).toString();
}

int ZenkRow(const IDataSetPtr& table, const QString& zenk)
{
    // An empty number is refused first; otherwise it would match a row whose cell is empty, or row
    // 0 of a table without that column.
    if (!table || zenk.isEmpty())
        return -1;
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (Cell(table, row, QStringLiteral("zenk")) == zenk)
            return row;
    return -1;
}

// Since the combo's signals are blocked, the caller has to refresh whatever depends on the chosen
// account. A null table leaves the combo empty.
void FillZenks(QComboBox* combo, const IDataSetPtr& table)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (!table)
        return;
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString zenk = Cell(table, row, QStringLiteral("zenk"));
        ComboAddItem(combo,
                     AccountItemText(Cell(table, row, QStringLiteral("curr")), zenk,
                                     Cell(table, row, QStringLiteral("summ"))),
                     zenk);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

QString OverdraftText(const IDataSetPtr& table, int row)
{
    // Without this check a missing row would still show a minus and a space, because
    // OverdraftShown adds them to empty cells as well.
    if (!table || row < 0 || row >= table->GetRowCount())
        return QString();
    return OverdraftShown(Cell(table, row, QStringLiteral("over")), Cell(table, row, QStringLiteral("curr")));
}

QString OverdraftShown(const QString& over, const QString& curr)
{
    // The limit is the deepest minus: the server's figure shown as the program shows amounts, with a minus.
    return u'-' + FormatAmountText(over) + u' ' + curr;
}

// Sixteen digits measured in the field's own font, so the width follows the font size; the field
// may still grow wider.
void FitIdWidth(QLineEdit* edit)
{
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")) + 16);
}

QString SubdealerText(const QString& id, const QString& name)
{
    return id + QStringLiteral(" (") + name + u')';
}

// The name is the call's return value, so the caller waits for it. Without the service object the
// label keeps its old text.
void ShowSubdealerName(QLabel* label, const QString& id)
{
    if (dmApi && dmApi->LoadDB)
        label->setText(SubdealerText(id, dmApi->LoadDB->GetSubName(id)));
}

// Cancelling changes nothing. The ID and name are copied out of the shared picker before setText
// sets off the field's slots, and the flag is down just for that call, so LoadSubdealer loads the
// accounts but skips the name. The label is written last, with the picker's name.
void PickSubdealer(TSubdealerIdEdit* edit, QLabel* label, bool& needUpdateName)
{
    TfmDlgSelectSubdealerOne& picker = SharedSubdealerPicker();
    if (ExecModal(picker) != QDialog::Accepted || !picker.ok)
        return;
    const QString id = picker.id;
    const QString name = picker.name;
    needUpdateName = false;
    edit->setText(id);
    label->setText(SubdealerText(id, name));
    needUpdateName = true;
}

// Account lists and the overdraft label are not touched here; the caller clears its own.
void ClearForNext(TSubdealerIdEdit* edit, QLabel* label, QLineEdit* amount)
{
    edit->clear();
    label->setText(u'<' + Lang(QStringLiteral("message430")) + u'>');
    amount->setText(ZeroAmount());
}

void LoadZenks(QComboBox* combo, const QString& uid, bool async)
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    QString err;
    if (!dmApi->LoadDB->LoadZenks(combo, err, QString(), QStringLiteral("-1"), uid, QString(), false, async))
        dmApi->WriteError(err);
}

// The row comes back without a parent, so the caller has to add it to a layout, as PayGroup does.
QHBoxLayout* PersonButtons(QPushButton* add, QPushButton* refresh)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {add, refresh}) {
        b->setMinimumWidth(b->sizeHint().width() + 12);
        row->addWidget(b);
    }
    row->addStretch();
    return row;
}

// Cancel is connected here, but OK is left to the caller, whose checks must pass before the dialog
// may accept.
TCloseRow CloseRow(QDialog* dialog, const QString& okText)
{
    TCloseRow r{};
    r.Close = Named(new QCheckBox(QStringLiteral("Закрыть по завершению операции"), dialog), "chbClose");
    r.Close->setChecked(true);
    r.Ok = Named(new QPushButton(okText, dialog), "btnOk");
    r.Ok->setDefault(true);
    r.Cancel = Named(new QPushButton(QStringLiteral("Отмена"), dialog), "btnCancel");
    // Keeps Enter with the OK button even when the focus is on Cancel.
    r.Cancel->setAutoDefault(false);
    r.Row = new QHBoxLayout;
    r.Row->addWidget(r.Close);
    r.Row->addStretch();
    r.Row->addWidget(r.Ok);
    r.Row->addWidget(r.Cancel);
    QObject::connect(r.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return r;
}

// Qt's default focus order follows the creation of the widgets: amount, comment, own account,
// responsible person, then the two buttons. Moving a line that creates one changes the Tab order,
// even if its grid cell stays the same.
TPayGroup PayGroup(QWidget* parent, const TPayGroupTexts& texts)
{
    TPayGroup g{};
    g.Box = Named(new QGroupBox(texts.Title, parent), "gbPay");
    g.Summ = AmountInput(g.Box, texts.Amount);
    g.Curr = Named(new QLabel(g.Box), "lblCurr");
    // Room for three wide letters, so the row does not shift when a short currency code appears or
    // changes.
    g.Curr->setMinimumWidth(g.Curr->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 4);
    g.Description = Named(new QPlainTextEdit(texts.CommentText, g.Box), "mDescription");
    g.Description->setFixedHeight(52);
    g.ZenkTransfer = Named(new QComboBox(g.Box), "cbZenkTransfer");
    g.ResponsPerson = Named(new QComboBox(g.Box), "cbResponsPerson");
    g.AddPerson = Named(new QPushButton(QStringLiteral("Добавить ответственное лицо"), g.Box), "btnAddPerson");
    g.RefreshPerson =
        Named(new QPushButton(QStringLiteral("Обновить список ответственных лиц"), g.Box), "btnRefreshPerson");
    auto* grid = new QGridLayout(g.Box);
    auto* amountCaption = new QLabel(texts.Amount, g.Box);
    grid->addWidget(amountCaption, 0, 0);
    auto* summRow = new QHBoxLayout;
    summRow->addWidget(g.Summ);
    summRow->addWidget(g.Curr);
    summRow->addStretch();
    grid->addLayout(summRow, 0, 1);
    grid->addWidget(new QLabel(texts.Comment, g.Box), 1, 0, Qt::AlignTop);
    grid->addWidget(g.Description, 1, 1);
    grid->addWidget(new QLabel(texts.Account, g.Box), 2, 0);
    grid->addWidget(g.ZenkTransfer, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ответственное лицо:"), g.Box), 3, 0);
    grid->addWidget(g.ResponsPerson, 3, 1);
    // These marks are what RequiredFilled looks for in CheckedAmount; an input without one is not
    // checked for being empty.
    MarkRequired(g.Summ, true, amountCaption);
    MarkRequired(g.ZenkTransfer);
    MarkRequired(g.ResponsPerson);
    grid->addLayout(PersonButtons(g.AddPerson, g.RefreshPerson), 4, 1);
    grid->setColumnStretch(1, 1);
    return g;
}

// Reports and returns: the caller still has to end its own action.
void Stop(const char* name, QWidget* focus)
{
    RefuseTypedField(focus, Lang(QLatin1String(name)));
}

// The checks stop at the first failure, so the user sees one box at a time. An untouched preset
// amount fails as zero, with the same message as one that does not parse. The wire text may
// already be filled when none is returned, so callers must test the result and not the text.
std::optional<Currency> CheckedAmount(QLineEdit* id, TAmountField* amount, QString& wire)
{
    // The inputs a window marks (the subdealer, the accounts, the person, the basis it enables) come first.
    if (!RequiredFilled(id->window()) || !amount->Take(wire))
        return std::nullopt;
    const std::optional<Currency> typed = Currency::parse(wire);
    if (!typed || *typed == Currency()) {
        Stop("message431", amount);
        return std::nullopt;
    }
    return typed;
}

QString ZeroAmount()
{
    return u'0' + QString(DecimalSeparator()) + QStringLiteral("00");
}

TAmountField* AmountInput(QWidget* parent, const QString& label)
{
    // The caption serves as the field's name without its colon: "Сумма списания:" becomes "Сумма
    // списания".
    TAmountField* field = NewAmountField(parent, "edtSumm", QString(label).remove(u':').trimmed());
    field->setText(ZeroAmount());
    return field;
}

// A blank answer gives none rather than zero, so btnOkClick can tell an unread limit from a limit
// of 0 and refuses to send.
std::optional<Currency> AnswerAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return Currency::parse(text);
}

} // namespace subcorr
