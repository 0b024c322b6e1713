#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class TDateField;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Статус и результат операции": completes one operation by hand. In direct mode it sends the completion; in
// returning mode (NeedBack) it sends nothing and keeps the result text for the screen that opened it.
class TfmDlgStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDlgStatus(QWidget* parent = nullptr);

    bool NeedBack() const { return FNeedBack; }
    void SetNeedBack(bool on) { FNeedBack = on; }

    // Direct mode: the operation's values and parameters into the information memo; a failure is shown and
    // leaves the memo as it is.
    void GetFinOperationParams();

    // "yyyy-mm-dd hh:nn:ss" of the completion date and time controls.
    QString DateOut() const;

    QString FTransact;
    QString FResult;   // returning mode: the result text handed back, empty after a cancel
    QString FHow;

    QComboBox* cbOk = nullptr;
    QLineEdit* edtResult = nullptr;
    QPlainTextEdit* mCommentPay = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* timeBegin = nullptr;
    QPlainTextEdit* mmInfo = nullptr;
    QPushButton* btnOk = nullptr;

public slots:
    void btnOkClick();
    void reject() override;

private:
    bool FNeedBack = false;
};

// Completes one operation by hand: sends the operator's success flag, result, comment and completion time.
// True when the completion was sent and accepted.
bool GetDlgStatus(const QString& FTransact, QWidget* parent = nullptr);

// The returning mode for other subsystems (registered as the shell's typed entry).
void RegisterDlgStatusBack();
