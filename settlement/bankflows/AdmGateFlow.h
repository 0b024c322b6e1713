#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/OlderListScreen.h"

#include <QDialog>

class TAmountField;

class QComboBox;
class TDateField;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Дополнительный приход/расход шлюза": an income or expense of a gateway beside its payments, sent as
// "adm_add_adv_gateflow". A refused entry keeps the form as typed.
class TfmAdmGateFlow : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmGateFlow(QWidget* parent = nullptr);

    bool Execute();
    bool CheckInput();
    uCMD_::TFormFields EntryFields() const;
    void btnOkClick();

    QComboBox* cbType = nullptr;
    QComboBox* cbGate = nullptr;
    TAmountField* edtSum = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
};

// "Движения по шлюзу": the gateways' additional entries of a period, the answer's first table as the server
// sends it.
class TfmAdmGateFlowList : public TOlderListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getlist_gateflow");

    TfmAdmGateFlowList(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmGateFlowList(QWidget* owner);

    uCMD_::TFormFields ListFields() const;
    void btnShowClick() override;

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbGate = nullptr;
    QComboBox* cbPeriod = nullptr;

private:
    void build();
};
