#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Отмена отложенного отзыва цифрового паспорта": cancels a planned recall with a comment.
class TfmAdmCancelRemoveDigitalPassport : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmAdmCancelRemoveDigitalPassport(const QString& userId, QWidget* parent = nullptr);

    QString FUserId;

    QLabel* lblComment = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnApplyClick();
};

// Shows the cancel dialog for the user modally.
void CancelRemoveDigitalPassport(const QString& userId, QWidget* parent = nullptr);
