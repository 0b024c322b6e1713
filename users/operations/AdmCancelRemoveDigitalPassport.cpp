/*
 * Asks for a mandatory comment and sends the command that cancels a user's planned passport
 * recall. CancelRemoveDigitalPassport builds the dialog on the stack and runs it modally; the
 * Apply button checks the comment, then hands it with the user id to SendAndClose of the base
 * class. The id is taken at construction, so one dialog serves one user.
 */
#include "users/operations/AdmCancelRemoveDigitalPassport.h"

#include "core/service/MessageBoxes.h"
#include "shell/dialogs/FieldRefusal.h"
#include "users/UserDialogSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmAdmCancelRemoveDigitalPassport::TfmAdmCancelRemoveDigitalPassport(const QString& userId, QWidget* parent)
    : TOneCommandDialog(parent)
    , FUserId(userId)
{
    setObjectName(QStringLiteral("fmAdmCancelRemoveDigitalPassport"));
    setWindowTitle(QStringLiteral("Отмена отложенного отзыва цифрового паспорта"));

    lblComment = new QLabel(
        QStringLiteral("Комментарий по причине отмены отзыва цифрового паспорта (обязательно) :"), this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    lblComment->setBuddy(mComment);
    // ButtonRow fills in btnApply and btnCancel, which are null until then, so the connect below
    // has to follow it.
    QHBoxLayout* buttons = userdlg::ButtonRow(this, btnApply, QStringLiteral("btnApply"), QStringLiteral("Применить"),
                                              btnCancel, QStringLiteral("Отмена"), true);
    connect(btnApply, &QPushButton::clicked, this, &TfmAdmCancelRemoveDigitalPassport::btnApplyClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblComment);
    layout->addWidget(mComment, 1);
    layout->addLayout(buttons);
    resize(440, 220);
}

void TfmAdmCancelRemoveDigitalPassport::btnApplyClick()
{
    GuardedAction([this] {
        // Only the test trims: a comment of spaces or line breaks alone is refused, while "  ok "
        // passes and is sent with its spaces.
        if (mComment->toPlainText().trimmed().isEmpty()) {
            RefuseTypedField(mComment, QStringLiteral("Коментарий должен быть обязательно указан."));
            return;
        }
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("uid"), FUserId);
        params->SetItems(QStringLiteral("comment"), mComment->toPlainText());
        SendAndClose({QStringLiteral("Отмена отзыва цифровых паспортов"),
                      QStringLiteral("adm_passport_pending_review_delete"), QStringLiteral("semtra/admin.py"), params});
    });
}

void CancelRemoveDigitalPassport(const QString& userId, QWidget* parent)
{
    TfmAdmCancelRemoveDigitalPassport dialog(userId, parent);
    // The result is dropped, so the caller does not learn whether the command was sent.
    dialog.Execute();
}
