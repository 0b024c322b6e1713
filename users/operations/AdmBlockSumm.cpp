/*
 * Lets an operator set the amount held back on one of a user's accounts and sends it as one
 * command. FormShow has to run before Execute, as EditBlockSumm does, since the constructor only
 * builds unfilled widgets. FormShow stores the account table in FTableKey; choosing an account
 * makes cbZenkChange look up its balance and current block there, without another request, and
 * btnBlockClick checks the input and sends it.
 */
#include "users/operations/AdmBlockSumm.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/text/AmountFormat.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"
#include "users/operations/BlockReasons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmAdmBlockSumm::TfmAdmBlockSumm(const QString& userId, QWidget* parent)
    : TOneCommandDialog(parent)
    , FUserId(userId)
{
    setObjectName(QStringLiteral("fmAdmBlockSumm"));
    setWindowTitle(QStringLiteral("Блокировка средств."));

    lblHeader = CreateHeaderBand(QStringLiteral("Частичная блокировка средств на счете"), this);
    lblExplanation = new QLabel(QStringLiteral("Укажите сумму которая будет заблокирована на счете. Клиент не сможет "
                                               "расходовать средства если в результате операции баланс счета станет "
                                               "ниже указанного минимума. Для снятия блокировки укажите сумму 0"),
                                this);
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation->setWordWrap(true);

    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    edtSumm = new QLineEdit(this);
    edtSumm->setObjectName(QStringLiteral("edtSumm"));
    edtSumm->setReadOnly(true);
    edtBlock = new QLineEdit(this);
    edtBlock->setObjectName(QStringLiteral("edtBlock"));
    edtBlock->setReadOnly(true);
    edtAmount = NewAmountField(this, "edtAmount", QStringLiteral("Сумма"));
    // Zero is a meaningful value here: as the explanation text says, it lifts the block.
    edtAmount->SetValue(Decimal());
    cbCause = new QComboBox(this);
    cbCause->setObjectName(QStringLiteral("cbCause"));
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(64);

    btnBlock = new QPushButton(QStringLiteral("Заблокировать"), this);
    btnBlock->setObjectName(QStringLiteral("btnBlock"));
    btnBlock->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    connect(cbZenk, &QComboBox::currentIndexChanged, this, &TfmAdmBlockSumm::cbZenkChange);
    connect(btnBlock, &QPushButton::clicked, this, &TfmAdmBlockSumm::btnBlockClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Счет клиента:"), cbZenk);
    MarkRequired(cbZenk);
    form->addRow(QStringLiteral("Текущий остаток:"), edtSumm);
    form->addRow(QStringLiteral("Текущая блокировка:"), edtBlock);
    form->addRow(QStringLiteral("Сумма:"), edtAmount);
    MarkRequired(edtAmount);
    form->addRow(QStringLiteral("Причина блокировки:"), cbCause);
    form->addRow(QStringLiteral("Комментарий:"), mComment);
    MarkRequired(mComment);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBlock);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(lblExplanation);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, sizeHint().height());
}

// Accounts and reasons are loaded independently: a failure of either is shown and the other is
// still tried, so the dialog can open with one list empty.
void TfmAdmBlockSumm::FormShow()
{
    QString err;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FUserId);
    IResultCMDPtr res;
    {
        // Lives to the end of this inner block, so clearing, adding and the final -1 do not call
        // cbZenkChange while the list is being rebuilt.
        const QSignalBlocker blocker(cbZenk);
        cbZenk->clear();
        // Dropped first, so a failed request cannot leave an emptied combo beside an old table.
        FTableKey = nullptr;
        // The table is taken from the answer only if the sending succeeded, and a null table
        // counts as a failure too. Both steps write to err, so one ShowError serves either case.
        if (picklists::Send(QStringLiteral("Получаю список счетов субдилера"), QStringLiteral("adm_getlist_zenk"),
                            QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)
            && (FTableKey = picklists::AnswerTable(res, QString(), err))) {
            for (int row = 0; row < FTableKey->GetRowCount(); ++row) {
                const QString zenk = AnswerCell(FTableKey, row, QStringLiteral("zenk"));
                // The account number is used twice: inside the visible text next to the balance,
                // and alone as the item's value, which the lookup and the command rely on.
                ComboAddItem(cbZenk,
                             zenk + QStringLiteral(" (Доступный остаток: ")
                                 + FormatAmountText(AnswerCell(FTableKey, row, QStringLiteral("summ")))
                                 + QStringLiteral(" руб.)"),
                             zenk);
            }
            // Undoes the automatic choice of the first item, so the account has to be picked
            // deliberately; btnBlockClick tests for that.
            cbZenk->setCurrentIndex(-1);
        } else {
            ShowError(err);
        }
    }

    IDataSetPtr reasons;
    if (GetFinReasonsBlocking(reasons, err))
        FillReasonList(cbCause, reasons);
    else
        ShowError(err);
}

void TfmAdmBlockSumm::cbZenkChange()
{
    const QString zenk = ComboGetValue(cbZenk);
    // The row is searched by account number and not taken from the combo's index, so the two need
    // not share an order. With nothing chosen the row is -1.
    const int row = zenk.isEmpty() ? -1 : AnswerRow(FTableKey, QStringLiteral("zenk"), zenk);
    edtSumm->setText(FormatAmountText(AnswerCell(FTableKey, row, QStringLiteral("summ"))));
    edtBlock->setText(FormatAmountText(AnswerCell(FTableKey, row, QStringLiteral("block"))));
}

void TfmAdmBlockSumm::btnBlockClick()
{
    GuardedAction([this] {
        // The checks go from account to comment to amount and stop at the first refusal, so one
        // problem is reported at a time. The reason in cbCause is sent as it stands, without a
        // check.
        const QString zenk = ComboGetValue(cbZenk);
        if (cbZenk->currentIndex() < 0 || zenk.isEmpty()) {
            RefuseTypedField(cbZenk, QStringLiteral("Необходимо указать номер счета для блокировки средств."));
            return;
        }
        if (mComment->toPlainText().isEmpty()) {
            RefuseTypedField(mComment,
                             QStringLiteral("Нужно указать причину и имя сотрудника осуществляющего блокировку средств."));
            return;
        }
        QString amount;
        if (!edtAmount->Take(amount))
            return;
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("zenk"), zenk);
        params->SetItems(QStringLiteral("amount"), amount);
        params->SetItems(QStringLiteral("comment"), mComment->toPlainText());
        params->SetItems(QStringLiteral("cause"), ComboGetValue(cbCause));
        // The braces give title, command, script and parameters by position, so their order
        // matters.
        SendAndClose({QStringLiteral("Заблокировать сумму на счету пользователя"),
                      QStringLiteral("adm_set_balance_block"), QStringLiteral("semtra/admin.py"), params});
    });
}

bool EditBlockSumm(const QString& userId, QWidget* parent)
{
    TfmAdmBlockSumm dialog(userId, parent);
    dialog.FormShow();
    return dialog.Execute();
}
