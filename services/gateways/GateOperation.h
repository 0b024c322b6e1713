#pragma once

#include "core/answers/HybridArray.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// Picks one gateway from a map of gateway number to name: the list shows the names, the choice is the number.
class TFmGateOperation : public QDialog
{
    Q_OBJECT
public:
    TFmGateOperation(const QString& caption, const QString& hint, const IHybridArrayPtr& hows,
                     QWidget* parent = nullptr);

    // The chosen entry's key; empty when none is chosen.
    QString Chosen() const;

    QLabel* lblHeader = nullptr;
    QLabel* lblHint = nullptr;
    QComboBox* cbHow = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// True with the chosen gateway's number on "Ок"; false on "Отмена". Without a map the error box says so and
// the list stays empty.
bool GetGateData(const QString& caption, const QString& hint, const IHybridArrayPtr& hows, QString& how,
                 QWidget* parent = nullptr);
