#pragma once

#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TEditableStringGrid;

// "Резерв пин-кодов для терминала": per point and nominal, how many codes the terminal keeps (the minimum that
// makes it ask again and the maximum it receives), with a quick setting for every row.
class TfmPinReserve : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPinReserve(QWidget* parent = nullptr);

    void LoadPointsClick();
    void PointChanged();
    // "Установить": marks every row the quick setting may touch and writes the ticked boxes into them.
    void SetClick();
    void SaveClick();
    // The reserve document of the marked rows.
    QString ReserveDocument() const;

    QComboBox* cbPoint = nullptr;
    QPushButton *btnRefreshPoints = nullptr, *btnSet = nullptr, *btnSave = nullptr, *btnCancel = nullptr;
    TEditableStringGrid* sgReserve = nullptr;
    QCheckBox *chkMin = nullptr, *chkMax = nullptr, *chkAllPoints = nullptr;
    TAmountField *edtMin = nullptr, *edtMax = nullptr;
    QLabel* lblInfo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
