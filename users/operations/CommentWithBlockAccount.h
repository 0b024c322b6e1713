#pragma once

#include "core/answers/DataSet.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Причина блокировки": asks for the reason and comment of blocking or unblocking an account.
class TfmCommentWithBlockAccount : public QDialog
{
    Q_OBJECT
public:
    explicit TfmCommentWithBlockAccount(const IDataSetPtr& reasons, QWidget* parent = nullptr);

    IDataSetPtr FTable;

    QLabel* lblHeader = nullptr;
    QComboBox* cbReason = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QPushButton* btnOk = nullptr;

public slots:
    void btnOkClick();
};

// True with the comment and the reason's code when the operator confirmed; false without showing anything
// when there is no reasons table.
bool GetCommentAndBlockReasons(const IDataSetPtr& reasons, QString& Comment, QString& Reason,
                               QWidget* parent = nullptr);
