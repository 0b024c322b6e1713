/*
 * Edits one deposit in a dialog that either creates it or changes its parameters. ViewDeposit
 * constructs the dialog, and Prepare loads the currencies, the types and, outside add mode, the
 * deposit before it is shown. The mode selects the save command, the enabled fields and the
 * parameters sent, so EnableByMode and btnSaveClick have to change together. Choosing a type in
 * add mode fetches its terms; the reward is calculated by the server on request, and btnCalculate
 * is highlighted after a change of type or amount.
 */
#include "accounts/deposits/DepositParams.h"

#include "accounts/deposits/ContractParamsKit.h"
#include "accounts/deposits/TypeCombos.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "shell/Named.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

const QString kVelmora = QStringLiteral("semtra/velmora.py");
const QString kPerYear = QStringLiteral("% годовых");

// A missing column and an empty table both give an empty string, so callers can fill a label or
// field without testing first; the result does not tell the two cases apart.
QString FirstRowValue(const IDataSetPtr& table, const QString& column)
{
    const int c = listload::Column(table, column);
    return c < 0 || table->GetRowCount() == 0 ? QString() : listload::Cell(table, 0, c);
}

} // namespace

// Builds and connects the controls but loads no types and no deposit; that is left to Prepare,
// which can fail and say so through its result.
TfmPayDepositParams::TfmPayDepositParams(const QString& deposit, const QString& uid, TOperationType mode,
                                         QWidget* parent)
    : TEditorDialog(mode, parent)
    , FDeposit(deposit)
    , FUid(uid)
    , FCMD(mode == otAdd ? QStringLiteral("sub_create_deposit") : QStringLiteral("sub_setparams_deposit"))
{
    setObjectName(QStringLiteral("fmPayDepositParams"));
    setWindowTitle(QStringLiteral("Параметры вклада"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtDepositNum = Named(new QLineEdit(this), "edtDepositNum");
    edtDepositNum->setMinimumWidth(300);
    form->addRow(QStringLiteral("Номер счета:"), edtDepositNum);
    edtOrderNum = Named(new QLineEdit(this), "edtOrderNum");
    form->addRow(QStringLiteral("Номер договора:"), edtOrderNum);

    const TContractClient client = AddContractClientRows(form, this);
    edtIDClient = client.Id;
    btnPickClient = client.Pick;
    lblClientNameVal = client.Name;

    cbType = Named(new QComboBox(this), "cbType");
    AddRequiredRow(form, QStringLiteral("Тип вклада:"), cbType);
    lblPeriodVal = Named(new QLabel(this), "lblPeriodVal");
    form->addRow(QStringLiteral("Период:"), lblPeriodVal);
    lblPercentCompensation = Named(new QLabel(this), "lblPercentCompensation");
    form->addRow(QStringLiteral("Процент компенсации:"), lblPercentCompensation);

    // An emptied start leaves the deposit's start as the server has it.
    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Начало срока"));
    dtpBegin->SetOptional(true);
    dtTime = NewDateField(this, "dtTime", QStringLiteral("Время начала срока"), TDateField::TKind::Time);
    // Midnight is the time that goes with a newly entered date when the deposit was loaded without
    // a start.
    dtTime->setTime(QTime(0, 0));
    auto* begin = new QHBoxLayout;
    begin->addWidget(dtpBegin);
    begin->addWidget(dtTime);
    begin->addStretch(1);
    form->addRow(QStringLiteral("Начало срока:"), begin);
    lblEndDate = Named(new QLabel(this), "lblEndDate");
    form->addRow(QStringLiteral("Конец срока:"), lblEndDate);

    edtSumDeposit = NewAmountField(this, "edtSumDeposit", QStringLiteral("Сумма вклада"));
    edtSumDeposit->setPlaceholderText(QStringLiteral("0,00"));
    cbTypeCurr = Named(new QComboBox(this), "cbTypeCurr");
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSumDeposit, 1);
    sum->addWidget(cbTypeCurr);
    form->addRow(QStringLiteral("Сумма вклада:"), sum);
    // The currency shares the amount's row and has no label of its own, so its name is kept in
    // this property.
    cbTypeCurr->setProperty("caption", QStringLiteral("Валюта"));
    MarkRequired(cbTypeCurr);

    lblCompensationSize = Named(new QLabel(this), "lblCompensationSize");
    btnCalculate = Named(new QPushButton(QStringLiteral("Рассчитать"), this), "btnCalculate");
    // Push buttons in a Qt dialog are auto-default, and Enter in a field could otherwise press
    // this one and start a calculation.
    btnCalculate->setAutoDefault(false);
    auto* reward = new QHBoxLayout;
    reward->addWidget(lblCompensationSize, 1);
    reward->addWidget(btnCalculate);
    form->addRow(QStringLiteral("Размер компенсации:"), reward);
    lblDepositState = Named(new QLabel(this), "lblDepositState");
    form->addRow(QStringLiteral("Статус:"), lblDepositState);
    chkSignature = Named(new QCheckBox(this), "chkSignature");
    form->addRow(QStringLiteral("Документы подписаны:"), chkSignature);

    btnSave = LayOutWithSave(form);

    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { cbTypeChange(); }); });
    // textEdited is sent for typing and not for text set by code, so loading a deposit does not
    // highlight the button.
    connect(edtSumDeposit, &QLineEdit::textEdited, this, [this] { SetHotTrackBtn(true, btnCalculate); });
    connect(btnCalculate, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnCalculateClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    connect(btnPickClient, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnPickClientClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmPayDepositParams::Prepare()
{
    // The combos are filled before LoadDeposit, which can select the deposit's currency and type
    // only among entries already there. EnableByMode closes the sequence, and a failure on the way
    // returns false before the dialog is shown.
    TLocalData::LoadCurr(cbTypeCurr, false, QString());
    if (!LoadTypes())
        return false;
    if (OperationType() != otAdd && !LoadDeposit())
        return false;
    EnableByMode();
    return true;
}

bool TfmPayDepositParams::LoadTypes()
{
    return LoadTypeChoice(cbType, QStringLiteral("Получение списка типов депозитов"),
                          QStringLiteral("getlist_deposit_type"), kVelmora, OperationType() == otAdd, 2, 100);
}

bool TfmPayDepositParams::LoadDeposit()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), FDeposit);
    params->SetItems(QStringLiteral("uid"), FUid);
    IResultCMDPtr res;
    IDataSetPtr t;
    QString err;
    // FirstTable runs only after Send has succeeded, and both report through err, so one error box
    // serves either failure.
    if (!picklists::Send(QStringLiteral("Получение параметров вклада"), QStringLiteral("adm_getparams_deposit"),
                         QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)
        || !listload::FirstTable(res, t, err)) {
        ShowError(err);
        return false;
    }
    // An answer without rows is a success for the request but not for the dialog, which would
    // otherwise open with blank fields.
    if (t->GetRowCount() == 0) {
        ShowError(QStringLiteral("Вклад ") + FDeposit + QStringLiteral(" не найден"));
        return false;
    }
    auto v = [&t](const char* column) { return FirstRowValue(t, QLatin1String(column)); };
    // This field is disabled in both modes, so it still holds the loaded number when btnSaveClick
    // reads it back as the deposit parameter.
    edtDepositNum->setText(v("zenk"));
    edtOrderNum->setText(v("num"));
    edtIDClient->setText(v("id"));
    lblClientNameVal->setText(v("user_name"));
    {
        // Selecting the stored type is not a choice by the user, so the combo's signals are held
        // back for this block. cbTypeChange also returns at once outside add mode.
        const QSignalBlocker blocker(cbType);
        ComboSetValue(cbType, v("deposit_type"));
    }
    lblPeriodVal->setText(v("period_text"));
    // The rate column is spelled persent in this answer and percent in the type's answer that
    // cbTypeChange reads; the two names are not interchangeable.
    lblPercentCompensation->setText(FormatAmountText(v("persent"), 2, 4) + kPerYear);
    const QString start = v("date_start");
    if (!start.isEmpty()) {
        // The first 19 characters are the length of the pattern: 10 for the date, one space and 8
        // for the time. A fraction of a second after them is cut off, and a text that does not fit
        // the pattern leaves both fields as they were.
        const QDateTime at = QDateTime::fromString(start.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (at.isValid()) {
            dtpBegin->setDate(at.date());
            dtTime->setTime(at.time());
        }
    }
    lblEndDate->setText(FormatDateText(v("date_end")));
    edtSumDeposit->SetWireText(v("sum_planned"));
    ComboSetValue(cbTypeCurr, v("curr_code"));
    lblCompensationSize->setText(FormatAmountText(v("summ_compensation")) + u' ' + v("curr"));
    lblDepositState->setText(v("status_text"));
    chkSignature->setChecked(v("system_write_code") == QLatin1String("1"));
    // The reward and the amount have just been loaded together, so no new calculation is called
    // for.
    SetHotTrackBtn(false, btnCalculate);
    return true;
}

// Client, type and currency are chosen when the deposit is created and are fixed afterwards; the
// contract number and the start open up only for an existing deposit. The amount can be edited in
// both modes, while the account number and the signature mark are for display.
void TfmPayDepositParams::EnableByMode()
{
    const bool add = OperationType() == otAdd;
    edtDepositNum->setEnabled(false);
    edtOrderNum->setEnabled(!add);
    edtIDClient->setEnabled(add);
    btnPickClient->setEnabled(add);
    cbType->setEnabled(add);
    dtpBegin->setEnabled(!add);
    dtTime->setEnabled(!add);
    edtSumDeposit->setEnabled(true);
    cbTypeCurr->setEnabled(add);
    chkSignature->setEnabled(false);
}

void TfmPayDepositParams::cbTypeChange()
{
    if (OperationType() != otAdd)
        return;
    SetHotTrackBtn(true, btnCalculate);
    // The figure was calculated for the former type. It is cleared before the request, so a
    // failure below does not leave another type's reward on the screen.
    lblCompensationSize->clear();
    const QString num = ComboGetValue(cbType);
    if (num.isEmpty())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num"), num);
    IResultCMDPtr res;
    IDataSetPtr t;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение параметров типа депозита"), QStringLiteral("getparams_deposit_type"),
                         kVelmora, params, 1, 0, res, err)
        || !listload::FirstTable(res, t, err)) {
        ShowError(err);
        return;
    }
    QString periodText;
    // PeriodTypeCaption shows its own error box, so nothing is added here. A period of 6 with the
    // caption "месяц" gives "6 (месяц)", and a code the local data does not list gives "6 ()".
    if (!PeriodTypeCaption(QStringLiteral("setparams_deposit_type"), FirstRowValue(t, QStringLiteral("period_type")),
                           periodText))
        return;
    lblPeriodVal->setText(FirstRowValue(t, QStringLiteral("period")) + QStringLiteral(" (") + periodText
                          + QStringLiteral(")"));
    lblPercentCompensation->setText(FormatAmountText(FirstRowValue(t, QStringLiteral("percent")), 2, 4) + kPerYear);
}

// Works from the amount and type now in the dialog, saved or not, and writes the answer only to
// the label; the currency is not part of the request.
void TfmPayDepositParams::btnCalculateClick()
{
    QString sum;
    if (!edtSumDeposit->Take(sum))
        return;
    SetHotTrackBtn(false, btnCalculate);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("sum"), sum);
    params->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    IResultCMDPtr res;
    IDataSetPtr t;
    QString err;
    if (!picklists::Send(QStringLiteral("Расчёт по депозиту"), QStringLiteral("deposit_calculation"), kVelmora, params,
                         1, 0, res, err)
        || !listload::FirstTable(res, t, err)) {
        ShowError(err);
        return;
    }
    // The server calculates in roubles whatever the deposit's currency.
    lblCompensationSize->setText(FormatAmountText(FirstRowValue(t, QStringLiteral("reward"))) + QStringLiteral("RUR"));
}

void TfmPayDepositParams::btnPickClientClick()
{
    // The dialog keeps the three controls and not the struct, so the struct is put together again
    // for the call.
    PickContractClient({edtIDClient, btnPickClient, lblClientNameVal}, this);
}

void TfmPayDepositParams::btnSaveClick()
{
    QString sum;
    // The amount is taken in both modes, the start only for an existing deposit and the client
    // only for a new one. A field the mode has disabled therefore cannot stop the save.
    if (!edtSumDeposit->Take(sum))
        return;
    QDate start;
    QDateTime startTime;
    if (OperationType() != otAdd && (!dtpBegin->Take(start) || !dtTime->Take(startTime)))
        return;
    QString client;
    if (OperationType() == otAdd && !edtIDClient->Take(client))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    if (OperationType() == otAdd) {
        params->SetItems(QStringLiteral("amount"), sum);
        params->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
        params->SetItems(QStringLiteral("uid"), client);
        params->SetItems(QStringLiteral("new_zenk_curr"), ComboGetValue(cbTypeCurr));
    } else {
        params->SetItems(QStringLiteral("contract_number"), edtOrderNum->text());
        // An emptied date stays invalid, and date_start is then left out even if a time is
        // entered. Otherwise the date of one field and the time of the other are joined into a
        // single value.
        if (start.isValid())
            params->SetItems(QStringLiteral("date_start"),
                             WireDate(QDateTime(start, startTime.time()), TWireDateForm::DateTime));
        params->SetItems(QStringLiteral("deposit"), edtDepositNum->text());
        params->SetItems(QStringLiteral("sum_planned"), sum);
    }
    // Comes before Save, so nothing is sent while a required field is empty; the parameters
    // gathered above are simply dropped.
    if (!RequiredFilled(this))
        return;
    Save({QStringLiteral("Добавление/редактирование вклада"), FCMD, kVelmora, params, 1, 0});
}

bool ViewDeposit(const QString& Deposit, const QString& Uid, TOperationType Mode, QWidget* parent)
{
    TfmPayDepositParams dialog(Deposit, Uid, Mode, parent);
    // The dialog is not shown after a failed load, and the false result keeps the deposit list
    // from refreshing.
    if (!dialog.Prepare())
        return false;
    return dialog.Edit();
}
