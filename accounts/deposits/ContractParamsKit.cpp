/*
 * Builds the client rows that contract parameter dialogs share, fills them from the subdealer
 * picker and looks up period captions. AddContractClientRows returns pointers to controls created
 * over the given parent; the dialog keeps them and passes them back to PickContractClient.
 */
#include "accounts/deposits/ContractParamsKit.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "shell/Named.h"
#include "shell/Pickers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/RequiredInput.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <exception>

TContractClient AddContractClientRows(QFormLayout* form, QWidget* parent)
{
    TContractClient client;
    client.Id = NewAmountField(parent, "edtIDClient", QStringLiteral("ID клиента"), TAmountField::TKind::Code);
    client.Id->SetOptional(true);
    client.Id->setMaxLength(15);
    // The button is left unconnected here; the dialog connects it to a handler that calls
    // PickContractClient.
    client.Pick = Named(new QToolButton(parent), "btnPickClient");
    client.Pick->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(client.Id, 1);
    row->addWidget(client.Pick);
    AddRequiredRow(form, QStringLiteral("ID клиента:"), row);
    client.Name = Named(new QLabel(parent), "lblClientNameVal");
    client.Name->setWordWrap(true);
    form->addRow(QStringLiteral("Название клиента:"), client.Name);
    return client;
}

void PickContractClient(const TContractClient& client, QWidget* parent)
{
    QString ids, names;
    if (!pickers::GetSubdialer(false, ids, names, parent))
        return;
    client.Id->setText(ids);
    names.replace(u'\n', u' ');
    client.Name->setText(names);
}

bool PeriodTypeCaption(const QString& cmd, const QString& code, QString& caption)
{
    IHybridArrayPtr periodTypes = CreateHybridArray();
    QString err;
    bool loaded = false;
    // An exception becomes text in err with loaded still false, so both kinds of failure reach the
    // same error box.
    try {
        loaded = TLocalData::LoadToComboBox(periodTypes, cmd, err, QStringLiteral("period_type"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!loaded) {
        ShowError(err);
        return false;
    }
    // A code that is not in the list is no failure: the caption is emptied and the result is still
    // true.
    caption = periodTypes->NameExist(code) ? periodTypes->GetItems(code).toString() : QString();
    return true;
}
