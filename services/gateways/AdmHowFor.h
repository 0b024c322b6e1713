#pragma once

#include "core/answers/HybridArray.h"
#include "services/gateways/HowLimits.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TAmountField;

// "Настройки обработчика по оператору": connects a gateway to an operator's payment form (add mode) or edits
// the form's setting of one connected gateway: the reward the gateway pays, the sum range, the gateway's own
// number of the form, the active and recommended flags, the programs allowed and the per-recipient limits.
class TfmAdmHowFor : public QDialog
{
    Q_OBJECT
public:
    // `hows`: the gateways offered, as (text, number). Edit mode selects the first; add mode none.
    TfmAdmHowFor(const QString& formCaption, const QList<QPair<QString, QString>>& hows, const QString& formNum,
                 bool isAdd, QWidget* parent = nullptr);

    // Fills the program list and, in edit mode, loads the selected gateway's setting.
    void Prepare();

    bool IsAdd() const { return FIsAdd; }
    const QString& FormNum() const { return FFormNum; }
    THowLimits& Limits() { return FLimits; }

    // Reads every amount SaveParams sends; false after the error box naming the first refused one.
    bool TakeAmounts();
    // The parameters "Сохранить" sends, built after TakeAmounts passed.
    IHybridArrayPtr SaveParams() const;

    void btnSaveClick();
    void btnHowLimitsClick();
    void btnGateAddClick();
    void btnGateDelClick();
    // What choosing a gateway in the list does.
    void HowChosen();

    QLabel* lblFormName = nullptr;
    QComboBox* cbHow = nullptr;
    QToolButton* btnGateAdd = nullptr;
    QToolButton* btnGateDel = nullptr;
    QLineEdit* edtHowNum = nullptr;
    TAmountField* edtRealPersent = nullptr;
    TAmountField* edtRealPlusmoney = nullptr;
    TAmountField* edtRealMaxlimit = nullptr;
    TAmountField* edtRealMinlimit = nullptr;
    TAmountField* edtMinSumm = nullptr;
    TAmountField* edtMaxSumm = nullptr;
    QPushButton* btnHowLimits = nullptr;
    QListWidget* cbPrograms = nullptr;
    QLineEdit* edtFields = nullptr;
    QComboBox* cbCommis = nullptr;
    QCheckBox* chbAllProgram = nullptr;
    QCheckBox* chkRecommend = nullptr;
    QCheckBox* chkActive = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void loadPrograms();
    void loadSetting();
    QString checkedPrograms() const;
    bool send(const QString& caption, const QString& cmd, const IHybridArrayPtr& params, QString& resultText);

    QString FFormNum;
    bool FIsAdd = false;
    THowLimits FLimits;
    // The quick-add picker's gateways (number to name), loaded on its first use.
    IHybridArrayPtr FHowMap;
};

namespace howfor {
// A money value of the wire shown with two decimals, the program's separator and blanks between thousands;
// an unreadable text is shown as it came.
QString ShownMoney(const QString& wire);
} // namespace howfor
