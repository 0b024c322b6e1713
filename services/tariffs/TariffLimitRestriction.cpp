/*
 * Runs the modal editor for one restriction of a tariff limit: one period plus seven optional
 * bounds, each a check box paired with an amount edit. SetTarifLimitRestrAsync sets the codes and
 * the mode on the dialog, fetches the stored restriction when there is one, lets LoadData fill the
 * fields and then shows the dialog. The constructor records the bounds in FBounds, and both
 * LoadData and btnSaveClick loop over that list, so a bound is read and written under one wire
 * name. Saving closes the dialog with Accepted, which becomes the caller's true.
 */
#include "services/tariffs/TariffLimitRestriction.h"

#include "core/channel/SEMTRAOperation.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/text/TextUtils.h"
#include "services/tariffs/TariffModel.h"
#include "services/tariffs/TariffRequest.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves twice: btnSaveClick sends it, and LoadData asks the local data for this command's
// "period" list, so the choices offered belong to the command that will receive them.
const QString kRestrictionSaveCmd = QStringLiteral("setparams_tariff_plan_limit_restriction");
const QString kRestrictionGetCmd = QStringLiteral("getparams_tariff_plan_limit_restriction");

} // namespace

TfmTariffLimitRestriction::TfmTariffLimitRestriction(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTariffLimitRestriction"));
    setWindowTitle(QStringLiteral("Ограничение"));

    auto* lblPeriod = new QLabel(QStringLiteral("Период ограничения:"), this);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));

    auto* group = new QGroupBox(QStringLiteral(" Ограничить в указанный период: "), this);
    group->setObjectName(QStringLiteral("grpLimits"));
    auto* grid = new QGridLayout(group);
    // Holds the addresses of the dialog's member pointers, so the loop below can create the
    // widgets and store them in the public fields. A further bound needs two such fields and one
    // more row.
    struct TRow
    {
        QCheckBox** Check;
        TAmountField** Edit;
        const char* CheckName;
        const char* EditName;
        const char* Caption;
        const char* Unit;
        const char* Wire;
    };
    // The row order is the order on screen and in FBounds, hence also the order in which
    // btnSaveClick checks the edits. The last string is both the answer name read and the
    // parameter name sent.
    const TRow rows[] = {
        {&chkLimitOnePayment, &edtLimitOnePayment, "chkLimitOnePayment", "edtLimitOnePayment",
         "Максимальный размер одного платежа:", "(в валюте платежа)", "limit_one_payment"},
        {&chkLimitCount, &edtLimitCount, "chkLimitCount", "edtLimitCount", "Максимальное количество платежей:", "шт.",
         "limit_count"},
        {&chkLimitAllPayments, &edtLimitAllPayments, "chkLimitAllPayments", "edtLimitAllPayments",
         "Максимальная сумма всех платежей:", "(в валюте платежа)", "limit_all_payments"},
        {&chkLimitRestMaxAccount, &edtLimitRestMaxAccount, "chkLimitRestMaxAccount", "edtLimitRestMaxAccount",
         "Максимальный остаток на счете:", "(в валюте платежа)", "limit_rest_max_account"},
        {&chkLimitRestMaxAllAccounts, &edtLimitRestMaxAllAccounts, "chkLimitRestMaxAllAccounts",
         "edtLimitRestMaxAllAccounts", "Максимальный остаток на всех счетах:", "(в валюте платежа)",
         "limit_rest_max_all_accounts"},
        {&chkLimitRestMinAccount, &edtLimitRestMinAccount, "chkLimitRestMinAccount", "edtLimitRestMinAccount",
         "Минимальный остаток на счете:", "(в валюте платежа)", "limit_rest_min_account"},
        {&chkLimitRestMinAllAccounts, &edtLimitRestMinAllAccounts, "chkLimitRestMinAllAccounts",
         "edtLimitRestMinAllAccounts", "Минимальный остаток на всех счетах:", "(в валюте платежа)",
         "limit_rest_min_all_accounts"},
    };
    int r = 0;
    for (const TRow& row : rows) {
        auto* check = new QCheckBox(QString::fromUtf8(row.Caption), group);
        check->setObjectName(QLatin1String(row.CheckName));
        // The count row is recognised by the address of its member. It gets a whole-number field
        // that keeps its default range, while the amount rows have both range limits removed.
        const bool count = row.Check == &chkLimitCount;
        TAmountField* edit = NewAmountField(group, row.EditName, QString::fromUtf8(row.Caption),
                                            count ? TAmountField::TKind::Whole : TAmountField::TKind::Amount);
        // A rest may be kept below zero (an overdraft); a count of payments may not.
        if (!count)
            edit->SetRange(std::nullopt, std::nullopt);
        // Matches the unchecked box. The toggled signal fires on a change of state, not at
        // creation, so without this line an unchecked bound would start out editable.
        edit->setEnabled(false);
        auto* unit = new QLabel(QString::fromUtf8(row.Unit), group);
        connect(check, &QCheckBox::toggled, edit, &QWidget::setEnabled);
        grid->addWidget(check, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(unit, r, 2);
        ++r;
        *row.Check = check;
        *row.Edit = edit;
        FBounds.append({check, edit, QString::fromLatin1(row.Wire), count});
    }

    // The caption is long: it wraps in a label beside the box.
    chkIncludingCommission = new QCheckBox(this);
    chkIncludingCommission->setObjectName(QStringLiteral("chkIncludingCommission"));
    auto* lblIncludingCommission = new QLabel(
        QStringLiteral("Включать комиссию в лимит (если включать, то комиссия клиента тоже будет учитываться в "
                       "лимите, если платеж 100 руб. и комиссия 1 руб., то будет считаться, что израсходован лимита "
                       "101 руб.)"),
        this);
    lblIncludingCommission->setObjectName(QStringLiteral("lblIncludingCommission"));
    lblIncludingCommission->setWordWrap(true);
    lblIncludingCommission->setBuddy(chkIncludingCommission);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    // The lambda drops the bool result; a successful save closes the dialog through accept()
    // inside btnSaveClick.
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });

    auto* period = new QHBoxLayout;
    period->addWidget(lblPeriod);
    period->addWidget(cbPeriod, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(group);
    auto* including = new QHBoxLayout;
    including->addWidget(chkIncludingCommission, 0, Qt::AlignTop);
    including->addWidget(lblIncludingCommission, 1);
    layout->addLayout(including);
    layout->addLayout(buttons);
    // A height of 0 lets the layout's minimum decide how tall the dialog opens.
    resize(620, 0);
}

// The period list must be filled before the stored period is selected. Failures to load the list,
// thrown or returned, end in an error box and false, so the caller does not show a dialog without
// periods.
bool TfmTariffLimitRestriction::LoadData(const IResultCMDPtr& restriction)
{
    QString err;
    try {
        if (!TLocalData::LoadToComboBox(cbPeriod, kRestrictionSaveCmd, false, err, QStringLiteral("period"))) {
            ShowError(err);
            return false;
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // A new restriction needs nothing beyond the list. Returning here also keeps the code below
    // from touching `restriction`, which is null when nothing was fetched.
    if (FOperationType != otEdit && FOperationType != otClone)
        return true;
    if (!tariffs::FetchedAnswer(restriction, kRestrictionGetCmd, err)) {
        ShowError(err);
        return false;
    }
    const QString period = restriction->GetAnswerValue(QStringLiteral("period"));
    ComboSetValue(cbPeriod, period);
    // A stored period the list no longer offers stays the restriction's own rather than going out empty.
    if (cbPeriod->currentIndex() < 0 && !period.isEmpty()) {
        ComboAddItem(cbPeriod, period, period);
        ComboSetValue(cbPeriod, period);
    }
    for (const TBound& bound : FBounds) {
        const QString value = restriction->GetAnswerValue(bound.Name);
        // An empty answer means the bound is not set, while "0" is a real bound. With limit_count
        // "5" and limit_one_payment empty, the count box is checked with 5 in its edit and the
        // payment edit is cleared and left off.
        if (value.isEmpty())
            bound.Edit->clear();
        else
            bound.Edit->SetWireText(value);
        // Changing the check state also enables or disables the edit through the toggled
        // connection.
        bound.Check->setChecked(!value.isEmpty());
    }
    chkIncludingCommission->setChecked(restriction->GetAnswerValue(QStringLiteral("including_commission"))
                                       == QLatin1String("1"));
    btnSave->setFocus();
    return true;
}

bool TfmTariffLimitRestriction::btnSaveClick()
{
    if (ComboGetValue(cbPeriod).isEmpty()) {
        ShowError(QStringLiteral("Не выбран период ограничения."));
        cbPeriod->setFocus();
        return false;
    }
    // Receives the value just to satisfy Take; the parameters below read it again through Wire().
    // The checks run before the button is disabled, so an early return leaves the dialog usable.
    QString wire;
    for (const TBound& bound : FBounds)
        if (bound.Check->isChecked() && !bound.Edit->Take(wire))
            return false;
    // Stays disabled while Send is at work, so a second click cannot submit the restriction again;
    // it is enabled again on success and on failure.
    btnSave->setEnabled(false);
    IHybridArrayPtr params = CreateHybridArray();
    // A clone goes out without a code, so it does not carry the identity of the restriction it was
    // copied from.
    params->SetItems(QStringLiteral("code"), FOperationType == otClone ? QString() : FRestrictionCode);
    params->SetItems(QStringLiteral("including_commission"),
                     chkIncludingCommission->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Unchecked bounds are sent too, as empty strings, which is the form LoadData reads as "not
    // set". Text left in a disabled edit is therefore not sent.
    for (const TBound& bound : FBounds)
        params->SetItems(bound.Name, bound.Check->isChecked() ? bound.Edit->Wire() : QString());
    params->SetItems(QStringLiteral("period"), ComboGetValue(cbPeriod));
    params->SetItems(QStringLiteral("tariff_plan_limit"), FTarifLimitCode);
    IResultCMDPtr res;
    QString err;
    const bool ok = tariffs::Send(QStringLiteral("Создание/редактирование ограничений лимита тарифного плана"),
                                  kRestrictionSaveCmd, params, 2, res, err);
    btnSave->setEnabled(true);
    // On failure the dialog stays open with the entered values, so the user can correct them and
    // save again.
    if (!ok) {
        ShowError(err);
        return false;
    }
    accept();
    return true;
}

// Returns after the dialog has closed, so the dialog can live on the stack and the result is
// final.
bool SetTarifLimitRestrAsync(const QString& code, const QString& limitCode, TOperationType mode, QWidget* parent)
{
    TfmTariffLimitRestriction dialog(parent);
    dialog.FTarifLimitCode = limitCode;
    dialog.FRestrictionCode = code;
    dialog.FOperationType = mode;
    IResultCMDPtr fetched;
    // A clone reaches the fetch through its non-empty source code. A new restriction with an empty
    // code skips it and passes a null answer to LoadData.
    if (mode == otEdit || !code.isEmpty()) {
        auto get = CreateSEMTRAOperation(kRestrictionGetCmd, tariffs::Script());
        get->GetParams()->SetItems(QStringLiteral("code"), code);
        const ICollectionOperationPtr batch = CreateCollectionOperation({get});
        CreateThreadCollection()->Run(batch);
        fetched = batch->GetResult(kRestrictionGetCmd);
    }
    // LoadData has already shown the reason, so the caller gets a plain false, the same as for a
    // cancelled dialog.
    if (!dialog.LoadData(fetched))
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
