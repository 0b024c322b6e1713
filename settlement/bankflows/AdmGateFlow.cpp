/*
 * Two screens for a gateway's additional movements: a modal dialog that records an income or
 * expense, and a list that shows such entries for a period. Both constructors lay out their
 * controls first and hand the loading of the gateway box to LoadAfterRightCheck, so that box
 * starts empty. In the dialog the OK button leads through CheckInput to EntryFields and on to
 * bankentry::SendEntry, which closes the dialog once the server has answered. In the list
 * btnShowClick validates both dates before ListFields turns the filters into the request for
 * FetchList.
 */
#include "settlement/bankflows/AdmGateFlow.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "settlement/bankflows/BankEntryForm.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "settlement/bankflows/BankFlowKit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The entry form and the list filter share this box. With `withAll` the row "-1" comes first and
// is selected, so an untouched filter does not narrow by type; "in" and "out" are the values sent
// for a direction.
QComboBox* TypeList(QWidget* parent, bool withAll)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cbType"));
    if (withAll)
        ComboAddItem(c, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(c, QStringLiteral("Приход"), QStringLiteral("in"));
    ComboAddItem(c, QStringLiteral("Расход"), QStringLiteral("out"));
    // Index -1 leaves the entry form without a choice, so the user has to pick a direction and
    // none is posted by default.
    c->setCurrentIndex(withAll ? 0 : -1);
    return c;
}

QComboBox* GateList(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cbGate"));
    c->setMinimumContentsLength(20);
    return c;
}

// Presets today's date with the given time. The list calls it with 00:00:00 and 23:59:59, so its
// untouched filter covers the whole current day.
TDateField* PeriodEdit(QWidget* parent, const char* name, const QString& caption, const QTime& time)
{
    TDateField* d = NewDateField(parent, name, caption, TDateField::TKind::DateTime);
    d->setDateTime(QDateTime(QDate::currentDate(), time));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// ---- the entry ----------------------------------------------------------------------------------------------

TfmAdmGateFlow::TfmAdmGateFlow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmGateFlow"));
    setWindowTitle(QStringLiteral("Дополнительный приход/расход шлюза"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(QStringLiteral("Дополнительный приход/расход шлюза"), this));
    auto* form = new QFormLayout;
    cbType = TypeList(this, false);
    form->addRow(QStringLiteral("Тип:"), cbType);
    MarkRequired(cbType);
    cbGate = GateList(this);
    form->addRow(QStringLiteral("Шлюз:"), cbGate);
    MarkRequired(cbGate);
    edtSum = bankentry::NewAmount(this, "edtSum", QStringLiteral("Сумма"));
    form->addRow(QStringLiteral("Сумма:"), edtSum);
    MarkRequired(edtSum);
    memNote = bankentry::NewMemo(this, "memNote");
    form->addRow(QStringLiteral("Описание:"), memNote);
    MarkRequired(memNote);
    root->addLayout(form);
    // No close box here, which is why btnOkClick hands SendEntry a null box.
    const bankentry::TButtons buttons = bankentry::AddButtonsWithoutCloseBox(this, root);
    btnOk = buttons.ok;
    btnClose = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { bankflows::LoadGateways(cbGate, false); }); });
}

// True means the dialog was accepted, which SendEntry does after the server took the entry;
// leaving by the close button rejects and gives false, so a caller can refresh its data on true.
bool TfmAdmGateFlow::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

bool TfmAdmGateFlow::CheckInput()
{
    // Order matters: IsZero also answers true for a field without a value, so the amount has to
    // read first, or a mistyped sum would be reported as a zero one.
    if (!RequiredFilled(this) || !bankentry::AmountReads(edtSum))
        return false;
    // The condition states the failure, not the rule: "0,00" reads well but is stopped here with
    // message462. Only zero is refused, so a negative sum passes.
    return !InputRuleFailed({{bankentry::IsZero(edtSum), "message462", edtSum}});
}

// Meant to be called after CheckInput has passed, since it checks nothing itself. The sum goes in
// its wire form, not as displayed, and the note as typed, without trimming.
uCMD_::TFormFields TfmAdmGateFlow::EntryFields() const
{
    return {{QStringLiteral("type"), ComboGetValue(cbType)},
            {QStringLiteral("gate"), ComboGetValue(cbGate)},
            {QStringLiteral("sum"), edtSum->Wire()},
            {QStringLiteral("note"), memNote->toPlainText()}};
}

void TfmAdmGateFlow::btnOkClick()
{
    if (!CheckInput())
        return;
    bankentry::SendEntry(this, EntryFields(), QStringLiteral("adm_add_adv_gateflow"), nullptr);
}

// ---- the list -----------------------------------------------------------------------------------------------

TfmAdmGateFlowList::TfmAdmGateFlowList(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Движения по шлюзу"))
{
    build();
}

TfmAdmGateFlowList::TfmAdmGateFlowList(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, QStringLiteral("Движения по шлюзу"))
{
    build();
}

// Shared by both constructors. It uses btnMore, btnShow and FilterArea of the base class, so it
// has to run from the constructor body, when the base is already set up.
void TfmAdmGateFlowList::build()
{
    setObjectName(QStringLiteral("fmAdmGateFlowList"));
    setWindowTitle(QStringLiteral("Движения по шлюзу"));
    btnMore->hide();
    btnShow->setToolTip(QStringLiteral("Показать статистику"));
    dtpBegin = PeriodEdit(this, "dtpBegin", QStringLiteral("Период с"), QTime(0, 0, 0));
    dtpEnd = PeriodEdit(this, "dtpEnd", QStringLiteral("Период по"), QTime(23, 59, 59));
    cbType = TypeList(this, true);
    cbGate = GateList(this);
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    FilterArea->addWidget(new QLabel(QStringLiteral("с"), this), 0, 0);
    FilterArea->addWidget(dtpBegin, 0, 1);
    FilterArea->addWidget(new QLabel(QStringLiteral("по"), this), 1, 0);
    FilterArea->addWidget(dtpEnd, 1, 1);
    FilterArea->addWidget(new QLabel(QStringLiteral("Тип"), this), 0, 2);
    FilterArea->addWidget(cbType, 0, 3);
    FilterArea->addWidget(new QLabel(QStringLiteral("Шлюз"), this), 1, 2);
    FilterArea->addWidget(cbGate, 1, 3);
    FilterArea->addWidget(cbPeriod, 0, 4);
    // Column 5 holds no control; it takes the spare width and keeps the filters together on the
    // left.
    FilterArea->setColumnStretch(5, 1);
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { Guarded([this] { bankflows::LoadGateways(cbGate, true); }); });
}

uCMD_::TFormFields TfmAdmGateFlowList::ListFields() const
{
    // The box has no value until the gateways are loaded. An empty value is sent as "-1", the same
    // code the type filter uses for its row of all types, so the list can be requested before a
    // gateway is chosen.
    const QString gate = ComboGetValue(cbGate);
    return {{QStringLiteral("date_start"), WireDate(dtpBegin->dateTime(), TWireDateForm::DateTime)},
            {QStringLiteral("date_end"), WireDate(dtpEnd->dateTime(), TWireDateForm::DateTime)},
            {QStringLiteral("type"), ComboGetValue(cbType)},
            {QStringLiteral("how"), gate.isEmpty() ? QStringLiteral("-1") : gate}};
}

void TfmAdmGateFlowList::btnShowClick()
{
    // Both fields have to accept their typed text before ListFields reads dateTime(). A failure of
    // the first ends the call without trying the second, and nothing is requested.
    if (!dtpBegin->Take() || !dtpEnd->Take())
        return;
    // A refusal shows its text and keeps the rows shown before.
    FetchList(ListFields(), GridKeyName, true);
}
