#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TAmountField;
class TSubdealerIdEdit;

// "Корректирующее списание средств с субдилерского счета": takes money back from a subdealer's account and
// credits one of the dealer's own accounts. A refused or failed request keeps the input.
class TfmSubCorr : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSubCorr(QWidget* parent = nullptr);

    // Shows the dialog modally (through ExecModal); true when it closed with OK.
    bool Execute();

    bool NeedUpdateName = true;

    QLabel* lblHeader = nullptr;
    TSubdealerIdEdit* edtId = nullptr;
    QToolButton* btnId = nullptr;
    QLabel* lblId = nullptr;
    QComboBox* cbZenk = nullptr;
    TAmountField* edtSumm = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QComboBox* cbZenkSelf = nullptr;
    QCheckBox* chbClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void LoadSubdealer(const QString& id);
    void btnIdClick();
    void btnOkClick();
};

// Makes the dialog, writes the ID in when given (which loads the subdealer) and shows it; true on OK.
bool RunSubCorr(const QString& uid, QWidget* parent = nullptr);
