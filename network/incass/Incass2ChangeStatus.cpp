/*
 * Lets the user pick a status for an incassation order and sends it to the server. The constructor
 * loads the statuses, Prepare stores the order and selects its present status, and ApplyClick
 * sends the chosen code. List rows mirror FStatuses by index, which is how GetStatus and SetStatus
 * get from a row to a code and back.
 */
#include "network/incass/Incass2ChangeStatus.h"

#include "core/channel/OlderCMD.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "network/incass/IncassKit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TfmIncassChangeStatus::TfmIncassChangeStatus(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncassChangeStatus"));
    setWindowTitle(QStringLiteral("Изменение статуса заявки..."));
    lbStatus = new QListWidget(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Применить"), QStringLiteral("Отмена"));
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbStatus, 1);
    layout->addLayout(buttons.Row);
    resize(360, 280);

    connect(btnApply, &QPushButton::clicked, this, [this] { GuardedAction([this] { ApplyClick(); }); });
    connect(lbStatus, &QListWidget::currentRowChanged, this, [this] { UpdateApply(); });
    // Both signals lead to the same check, so the button is refreshed whether the current row or
    // just the selection changes.
    connect(lbStatus, &QListWidget::itemSelectionChanged, this, [this] { UpdateApply(); });

    GuardedAction([this] { FStatuses = incass::LoadIncassStatusesOlder(); });
    // Names are added in dictionary order and the list must not be sorted, or a row would stand
    // for another status's code.
    for (const incass::TIncassStatus& s : FStatuses)
        lbStatus->addItem(s.Name);
    // A starting choice; SetStatus moves it if the order's status is in the dictionary.
    if (lbStatus->count() > 0)
        lbStatus->setCurrentRow(0);
    UpdateApply();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Without statuses or a current row there is no code to send, so applying is disabled.
void TfmIncassChangeStatus::UpdateApply()
{
    btnApply->setEnabled(!FStatuses.isEmpty() && lbStatus->currentRow() >= 0);
}

void TfmIncassChangeStatus::Prepare(const QString& status, const QString& order)
{
    FOrder = order;
    SetStatus(status);
}

bool TfmIncassChangeStatus::Execute(const QString& status, const QString& order)
{
    Prepare(status, order);
    return ExecModal(*this) == QDialog::Accepted;
}

// Without a current row currentRow is -1, and the result is an empty string instead of a read
// outside FStatuses.
QString TfmIncassChangeStatus::GetStatus() const
{
    const int row = lbStatus->currentRow();
    return row >= 0 && row < FStatuses.size() ? FStatuses.at(row).Code : QString();
}

void TfmIncassChangeStatus::SetStatus(const QString& status)
{
    for (int row = 0; row < FStatuses.size(); ++row)
        if (FStatuses.at(row).Code == status) {
            lbStatus->setCurrentRow(row);
            return;
        }
}

void TfmIncassChangeStatus::ApplyClick()
{
    // The state is worked out afresh, since this public method can also be called without the
    // button, where a disabled button would not stop it.
    UpdateApply();
    if (!btnApply->isEnabled())
        return;
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(
        {{QStringLiteral("incass_atm"), FOrder}, {QStringLiteral("group_status"), GetStatus()}},
        QStringLiteral("setparams_incass_atm_order_status"), false);
    // A refusal must not look done: the dialog stays for another choice or "Отмена".
    if (answer->status != 2 || answer->result != 0) {
        // Reached unless status is 2 and result is 0 together; an answer with status 2 and result
        // 1 is a refusal too.
        ShowError(answer->result_text.isEmpty() ? QStringLiteral("Сервер не изменил статус заявки") : answer->result_text);
        return;
    }
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    accept();
}
