/*
 * Runs two small modal dialogs that each show one yes-or-no state kept by the server and send
 * commands to change it. Load asks for the state, and showState or setState turns the answer into
 * visible controls. The click handlers send a command through SendOlder and pass the answer to
 * acceptedAnswer, which reports a refusal and turns it into null. A state is therefore shown as
 * changed only once the server has accepted the change. Load has to run before the user acts,
 * because the constructors start from "off" and "no identifier".
 */
#include "access/rights/SecOneClick.h"

#include "access/rights/RightsCommon.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SteadyDialogSize.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rights;

namespace {

// The older answer, refused when it says so: its text in the error box, null back.
uCMD_::TResultCMDPtr acceptedAnswer(uCMD_::TResultCMDPtr answer)
{
    // A null answer passes through without a box from here, so callers need one test: a non-null
    // result means the command was accepted. Zero is the accepted code; with any other the text is
    // shown and the answer dropped.
    if (answer && answer->result != 0) {
        ShowError(answer->result_text);
        return nullptr;
    }
    return answer;
}

} // namespace

// ---- One click ------------------------------------------------------------------------------------------

TfmSecOneClick::TfmSecOneClick(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSecOneClick"));
    setWindowTitle(QStringLiteral("Оплата в один клик"));
    lblInfo = Named<QLabel>(this, "lblInfo",
                            QStringLiteral("Возможность покупать товары и услуги в интернет-магазинах, подключённых к "
                                           "платёжной системе Ulvenor, одним нажатием мышки."));
    lblInfo->setWordWrap(true);
    swOneClick = Named<QCheckBox>(this, "swOneClick", QStringLiteral("Оплата в один клик"));
    swOneClick->setToolTip(QStringLiteral("Заблокировать"));
    lblOn = Named<QLabel>(this, "lblOn", QStringLiteral("Возможность включена"));
    QFont bold = lblOn->font();
    bold.setBold(true);
    lblOn->setFont(bold);
    lblOff = Named<QLabel>(this, "lblOff", QStringLiteral("Возможность выключена"));
    btnOk = Named<QPushButton>(this, "btnOk", QStringLiteral("OK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(swOneClick);
    auto* state = new QHBoxLayout;
    state->addWidget(new QLabel(QStringLiteral("Текущий статус:"), this));
    state->addWidget(lblOn);
    state->addWidget(lblOff);
    state->addStretch();
    layout->addLayout(state);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    // The clicked signal is used because setChecked does not emit it: showState can put a state
    // back without sending another command.
    connect(swOneClick, &QCheckBox::clicked, this, [this] { GuardedAction([this] { SwitchClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Also hides one of the two status labels, which would otherwise both be visible until Load
    // has an answer.
    showState(false);
    if (dmApi)
        dmApi->SetFormLang(this);
    KeepSteadySize(*this);
}

// The result tells only how the window was closed. A switch made in between has already been sent,
// so false does not mean that nothing changed.
bool TfmSecOneClick::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

bool TfmSecOneClick::IsOn() const
{
    return swOneClick->isChecked();
}

// The one place that changes the check box and the two labels from code, so that exactly one label
// shows and it agrees with the box.
void TfmSecOneClick::showState(bool on)
{
    swOneClick->setChecked(on);
    lblOn->setVisible(on);
    lblOff->setVisible(!on);
}

void TfmSecOneClick::Load()
{
    // Only "1" counts as on; an empty or different value shows as off. With a refused or absent
    // answer the state on screen stays as it was.
    if (const auto answer = acceptedAnswer(SendOlder({}, QStringLiteral("get_oneclick_status"))))
        showState(answer->GetAnswerValue(QStringLiteral("status")) == QLatin1String("1"));
}

void TfmSecOneClick::SwitchClick()
{
    // Qt has already flipped the box when clicked arrives, so this reads the state the user wants,
    // not the one the server holds.
    const bool on = swOneClick->isChecked();
    const bool ok = acceptedAnswer(SendOlder({{QStringLiteral("status"), on ? QStringLiteral("1") : QStringLiteral("0")}},
                                       QStringLiteral("change_oneclick_status")))
                    != nullptr;
    // Switching on gives on = true: if accepted, showState(true) brings the labels in line; if
    // refused, showState(false) takes the tick off again.
    showState(ok ? on : !on);
}

// ---- Ident ----------------------------------------------------------------------------------------------

TfmSecIdent::TfmSecIdent(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSecIdent"));
    setWindowTitle(QStringLiteral("Операции с IDENT"));
    lblInfo = Named<QLabel>(this, "lblInfo");
    lblInfo->setWordWrap(true);
    edtIdent = Named<QLineEdit>(this, "edtIdent");
    btnCreate = Named<QPushButton>(this, "btnCreate", QStringLiteral("Создать идент"));
    btnChange = Named<QPushButton>(this, "btnChange", QStringLiteral("Изменить Ident"));
    btnDelete = Named<QPushButton>(this, "btnDelete", QStringLiteral("Удалить"));
    btnClose = Named<QPushButton>(this, "btnClose", QStringLiteral("Закрыть окно"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ident:"), edtIdent);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnCreate, btnChange, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnCreate, &QPushButton::clicked, this, [this] { GuardedAction([this] { CreateClick(); }); });
    connect(btnChange, &QPushButton::clicked, this, [this] { GuardedAction([this] { ChangeClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { GuardedAction([this] { DeleteClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    setState(false);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmSecIdent::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// Keeps FHas, the text and the buttons in step: creation is offered only without an identifier,
// change and deletion only with one.
void TfmSecIdent::setState(bool has)
{
    FHas = has;
    lblInfo->setText(has ? Msg("message397") : Msg("message398"));
    btnChange->setVisible(has);
    btnDelete->setVisible(has);
    btnCreate->setVisible(!has);
}

void TfmSecIdent::Load()
{
    // As with one click, a refusal leaves the earlier state and any value but "1" means that there
    // is no identifier.
    if (const auto answer = acceptedAnswer(SendOlder({}, QStringLiteral("has_ident"))))
        setState(answer->GetAnswerValue(QStringLiteral("has")) == QLatin1String("1"));
}

// Returns true only for an accepted command, so the callers may change the state on true. An empty
// field and a refusal both give false.
bool TfmSecIdent::send(const QString& cmd, bool withIdent)
{
    // The Ident is asked for only by the commands that send it.
    if (withIdent && !RequireFilled(edtIdent, InputCaption(edtIdent)))
        return false;
    uCMD_::TFormFields fields;
    // Deletion passes withIdent = false, so it works with the field empty and leaves whatever is
    // typed there unsent.
    if (withIdent)
        fields.AddFormField(QStringLiteral("ident"), edtIdent->text());
    const auto answer = acceptedAnswer(SendOlder(fields, cmd));
    if (answer)
        ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    return answer != nullptr;
}

void TfmSecIdent::CreateClick()
{
    if (!send(QStringLiteral("add_ident"), true))
        return;
    // The typed value goes only after success; after a refusal it stays in the field to be
    // corrected. setState then swaps the creation button for change and deletion.
    edtIdent->clear();
    setState(true);
}

// A change leaves an identifier in place, so FHas and the buttons need no update.
void TfmSecIdent::ChangeClick()
{
    if (send(QStringLiteral("change_ident"), true))
        edtIdent->clear();
}

void TfmSecIdent::DeleteClick()
{
    if (send(QStringLiteral("delete_ident"), false))
        setState(false);
}
