/*
 * Lets the operator pick one status and sends it to the server for all the card numbers handed in.
 * SetStatusCard creates the dialog, loads the statuses and only then runs it, so the combo is
 * filled before it is seen. The OK button builds a single command and leaves sending and closing
 * to the base class.
 */
#include "cards/stock/FmSetup.h"

#include "cards/stock/CardDialogs.h"
#include "cards/stock/CardModel.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/DialogLayout.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QPushButton>

using namespace cards;

// The card numbers are kept as one string and sent exactly as the caller passed them.
TFmSetup::TFmSetup(const QString& cardNumbers, QWidget* parent) : TOneCommandDialog(parent), FCards(cardNumbers)
{
    setObjectName(QStringLiteral("FmSetup"));
    setWindowTitle(QStringLiteral("Установка статуса карт"));
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setMinimumWidth(260);
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    LayOutFieldButtons(this, QStringLiteral("Статус карт(ы):"), cbStatus, {btnOk, btnCancel});
    MarkRequired(cbStatus);

    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TFmSetup::LoadStatuses()
{
    cbStatus->clear();
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    if (!picklists::Send(kStatesTitle, QStringLiteral("getlist_varnel_card_state"), kCardScript, CreateHybridArray(), 1,
                         0, res, err)
        || !(table = picklists::AnswerTable(res, QString(), err))) {
        ShowError(err);
        return;
    }
    // If either column is missing no row is read, and the list stays empty without a message.
    const bool hasColumns = table->FindField(QStringLiteral("code")) && table->FindField(QStringLiteral("text"));
    table->ResetRowCur();
    while (hasColumns && table->Next())
        ComboAddItem(cbStatus, table->GetFieldByName(QStringLiteral("text")).toString(),
                     table->GetFieldByName(QStringLiteral("code")).toString());
    // Undoes QComboBox's automatic choice of the first item, so that a status is not applied by
    // accident.
    cbStatus->setCurrentIndex(-1);
}

// Without a chosen status nothing is sent and the dialog stays open; this check goes with the
// MarkRequired call in the constructor.
void TFmSetup::btnOkClick()
{
    if (!RequiredFilled(this))
        return;
    TOneCommand command;
    command.Title = QStringLiteral("Изменение статуса карт");
    command.Cmd = QStringLiteral("adm_set_varnelcard_status");
    command.Script = kAdminScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("card_numbers"), FCards);
    command.Params->SetItems(QStringLiteral("status_cards"), ComboGetValue(cbStatus));
    SendAndClose(command);
}

// A failed load does not stop the dialog from opening.
bool cards::SetStatusCard(const QString& cardNumbers, QWidget* parent)
{
    TFmSetup dialog(cardNumbers, parent);
    dialog.LoadStatuses();
    return dialog.Execute();
}
