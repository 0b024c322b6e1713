/*
 * Asks the operator for a block or unblock reason and a comment, and hands both back to the
 * caller. GetCommentAndBlockReasons runs the dialog modally on a reasons table the caller already
 * holds. The OK handler keeps the dialog open until both fields are acceptable, and the caller's
 * strings are written after that. Nothing is sent to the server from here.
 */
#include "users/operations/CommentWithBlockAccount.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "users/operations/BlockReasons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmCommentWithBlockAccount::TfmCommentWithBlockAccount(const IDataSetPtr& reasons, QWidget* parent)
    : QDialog(parent)
    , FTable(reasons)
{
    setObjectName(QStringLiteral("fmCommentWithBlockAccount"));
    setWindowTitle(QStringLiteral("Причина блокировки"));

    lblHeader = CreateHeaderBand(QStringLiteral("Причина блокировки"), this);
    cbReason = new QComboBox(this);
    cbReason->setObjectName(QStringLiteral("cbReason"));
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(72);
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TfmCommentWithBlockAccount::btnOkClick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Причина блокировки/разблокировки :"), cbReason);
    AddRequiredRow(form, QStringLiteral("Комментарий :"), mComment);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    FillReasonList(cbReason, FTable);
}

void TfmCommentWithBlockAccount::btnOkClick()
{
    // The reason is checked before the comment, so with both missing the operator is told about
    // the reason first. In QComboBox an index of -1 means no selection, which is also the state of
    // an empty list.
    if (cbReason->currentIndex() < 0) {
        RefuseTypedField(cbReason, QStringLiteral("Необходимо выбрать причину блокировки"));
        return;
    }
    if (!RequiredFilled(this))
        return;
    accept();
}

bool GetCommentAndBlockReasons(const IDataSetPtr& reasons, QString& Comment, QString& Reason, QWidget* parent)
{
    if (!reasons)
        return false;
    TfmCommentWithBlockAccount dialog(reasons, parent);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // Reached on acceptance alone, so a cancelled dialog leaves the caller's strings untouched.
    // The comment is passed on as typed, without trimming.
    Comment = dialog.mComment->toPlainText();
    Reason = ComboGetValue(dialog.cbReason);
    return true;
}
