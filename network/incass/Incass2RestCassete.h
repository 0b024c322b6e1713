#pragma once

#include "shell/ModalRunner.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAmountField;

// One banknote cassette with its four note counts and the money each stands for; only the hand count and the
// comment are edited. Callers set the nominal before the counts.
class TfmIncass2RestCassete : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2RestCassete(QWidget* parent = nullptr);

    void SetCasseteID(const QString& id);
    QString GetCasseteID() const;
    // 0 selects nothing; a nominal the model does not offer is shown as an item of its own, so it comes back
    // unchanged.
    void SetNominal(int n);
    int GetNominal() const;
    void SetCount(int n);
    void SetLastCount(int n);
    void SetCountDevice(int n);
    void SetCountFact(int n);
    int GetCount() const { return FCount; }
    int GetLastCount() const { return FLastCount; }
    int GetCountDevice() const { return FCountDevice; }
    int GetCountFact() const;
    void SetComment(const QString& text);
    QString GetComment() const;
    void SetLoadInfo(const QString& text);
    void SetUnLoadInfo(const QString& text);
    bool Execute() { return ExecModal(*this) == QDialog::Accepted; }

    QLineEdit* edtCasseteID = nullptr;
    QComboBox* cbNominal = nullptr;
    QLineEdit *edtCount = nullptr, *edtAmount = nullptr, *edtLastCount = nullptr, *edtLastAmount = nullptr;
    QLineEdit *edtCountDevice = nullptr, *edtAmountDevice = nullptr;
    TAmountField* edtCountFact = nullptr;
    QLineEdit* edtAmountFact = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QLabel *lblLoad = nullptr, *lblUnLoad = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;

private:
    void Recompute(int count, QLineEdit* amount);
    void RecomputeAll();

    // The counts the caller set: shown, not edited.
    int FCount = 0, FLastCount = 0, FCountDevice = 0;
};
