/*
 * Lets the operator pick one of a user's accounts in a modal dialog and hands back the account
 * with its creation date. Load sends the request and fills the combo box; it has to succeed before
 * the dialog is run, since btnSelectClick looks the choice up again in the table that Load keeps
 * in FTable. The choice travels through FAccount and FDateCreate, which CheckedAccount copies to
 * its caller once the dialog was accepted.
 */
#include "users/operations/UserAccounts.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/text/AccountText.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "users/operations/BlockReasons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmUserAccounts::TFmUserAccounts(const QString& userId, QWidget* parent)
    : QDialog(parent)
    , FUserId(userId)
{
    setObjectName(QStringLiteral("FmUserAccounts"));
    setWindowTitle(QStringLiteral("Счета пользователя"));

    lblHeader = CreateHeaderBand(QStringLiteral("Счета пользователя"), this);
    cbAccounts = new QComboBox(this);
    cbAccounts->setObjectName(QStringLiteral("cbAccounts"));
    btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSelect, &QPushButton::clicked, this, &TFmUserAccounts::btnSelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(cbAccounts);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());
}

bool TFmUserAccounts::Load()
{
    cbAccounts->clear();
    // The old table goes along with the old items, so a failed reload leaves neither behind.
    FTable = nullptr;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FUserId);
    IResultCMDPtr res;
    QString err;
    // AnswerTable runs only after a successful Send, and both report through err, so a single
    // error box serves either failure.
    if (!picklists::Send(QStringLiteral("Получение списка счетов"), QStringLiteral("adm_getlist_zenk"),
                         QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)
        || !(FTable = picklists::AnswerTable(res, QStringLiteral("zenk_list"), err))) {
        ShowError(err);
        return false;
    }
    if (FTable->GetRowCount() == 0) {
        ShowError(QStringLiteral("У пользователя \"%1\" отсутствуют счета.").arg(FUserId));
        return false;
    }
    for (int row = 0; row < FTable->GetRowCount(); ++row) {
        const auto cell = [&](const char* name) { return AnswerCell(FTable, row, QLatin1String(name)); };
        // The visible text is made of four columns, while the item's value is the bare "zenk", the
        // key btnSelectClick searches by.
        ComboAddItem(cbAccounts,
                     AccountItemText(cell("curr_text"), cell("zenk"), cell("summ"), cell("name")),
                     cell("zenk"));
    }
    // Nothing is preselected: until the operator picks an item the index stays -1 and
    // btnSelectClick just returns.
    cbAccounts->setCurrentIndex(-1);
    return true;
}

void TFmUserAccounts::btnSelectClick()
{
    if (cbAccounts->currentIndex() < 0)
        return;
    const QString zenk = ComboGetValue(cbAccounts);
    const int row = AnswerRow(FTable, QStringLiteral("zenk"), zenk);
    QDateTime created;
    // A row below zero means no match and is tested first, so no cell is read for it; an
    // unreadable date ends in the same error box. Either way the dialog stays open.
    if (row < 0 || !TrySQLFormatToDateTime(AnswerCell(FTable, row, QStringLiteral("date_create")), created)) {
        ShowError(QStringLiteral("Не удалось получить дату создания счета: \"%1\".").arg(zenk));
        return;
    }
    FAccount = zenk;
    FDateCreate = FormatDate(created.date());
    accept();
}

bool CheckedAccount(const QString& userId, QString& Account, QString& DateCreate, QWidget* parent)
{
    TFmUserAccounts picker(userId, parent);
    if (!picker.Load())
        return false;
    // Cancelling leaves the caller's Account and DateCreate as they were, because they are written
    // only past this test.
    if (ExecModal(picker) != QDialog::Accepted || picker.FAccount.isEmpty())
        return false;
    Account = picker.FAccount;
    DateCreate = picker.FDateCreate;
    return true;
}
