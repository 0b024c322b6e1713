#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

// "Электронные чеки": the cheques the user wrote; a cheque's data is copied or the cheque annulled.
class TfmOpListEcheck : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("getlist_echeck");

    explicit TfmOpListEcheck(QWidget* parent = nullptr);
    ~TfmOpListEcheck() override;

    // "getlist_echeck" with the limit; the grid shows its answer.
    void Refresh();
    // Series, number and activation code of the grid's current row; false without one.
    bool CurrentCheque(QString& serial, QString& number, QString& code) const;
    void CopyClick();
    void AnnulClick();

    QCheckBox* chkLimit;
    QWidget* pnlLimit;
    TAmountField* edtNumLimit;
    TAmountField* seFromLimit;
    QTableWidget* sgList;
    QMenu* pmList;
    QPushButton* btnRefresh;
    QPushButton* btnClose;

protected:
    void done(int result) override;

private:
    uCMD_::TResultCMDPtr FAnswer;
};
