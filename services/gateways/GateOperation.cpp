/*
 * Asks the user to pick one gateway from a map of codes to names and hands back its code.
 * GetGateData builds the dialog, runs it modally and reads the choice from the combo after it
 * closes. Nothing is sent to change a gateway here; that is left to the caller.
 */
#include "services/gateways/GateOperation.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmGateOperation::TFmGateOperation(const QString& caption, const QString& hint, const IHybridArrayPtr& hows,
                                   QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FmGateOperation"));
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    lblHeader = CreateHeaderBand(caption, this);
    root->addWidget(lblHeader);
    lblHint = new QLabel(hint, this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    // An empty hint hides the label, so it takes no room in the layout.
    lblHint->setVisible(!hint.isEmpty());
    root->addWidget(lblHint);
    cbHow = new QComboBox(this);
    cbHow->setObjectName(QStringLiteral("cbHow"));
    cbHow->setMinimumWidth(320);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Выбранный шлюз:"), cbHow);
    root->addLayout(form);
    root->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // A null map is reported but does not stop construction: the dialog opens with an empty combo
    // and can only be cancelled.
    if (!hows) {
        ShowError(QStringLiteral("Ошибка при попытке получить список шлюзов(обработчиков)."));
    } else {
        const TArrayOfNames names = hows->GetNames();
        // Names and values are read by the same index, so each item shows the gateway's name and
        // carries its code as the value.
        for (int i = 0; i < hows->GetCount(); ++i)
            ComboAddItem(cbHow, hows->GetItems(i).toString(), names[i]);
    }
    cbHow->setCurrentIndex(cbHow->count() > 0 ? 0 : -1);
    // Nothing to return without a chosen gateway.
    auto update = [this] { btnOk->setEnabled(cbHow->currentIndex() >= 0); };
    connect(cbHow, &QComboBox::currentIndexChanged, this, update);
    // The index was set before the signal was connected, so the button's first state has to be
    // worked out by hand.
    update();
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called last, when all the child widgets exist.
    if (dmApi)
        dmApi->SetFormLang(this);
}

QString TFmGateOperation::Chosen() const
{
    return ComboGetValue(cbHow);
}

// The caller's `how` is written only when the result is true, and is then never empty. Cancelling,
// or accepting an item with an empty code, returns false and leaves the old value in place.
bool GetGateData(const QString& caption, const QString& hint, const IHybridArrayPtr& hows, QString& how,
                 QWidget* parent)
{
    TFmGateOperation dialog(caption, hint, hows, parent);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.Chosen().isEmpty())
        return false;
    how = dialog.Chosen();
    return true;
}
