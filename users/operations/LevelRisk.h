#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

class QComboBox;
class QPushButton;

// "Уровень риска": the user's risk group.
class TFmLevelRisk : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TFmLevelRisk(QWidget* parent = nullptr);

    // The groups and the user's current one ("right_getparams_trust"); a failure is shown and leaves the list
    // empty.
    void LoadLevels(const QString& UserId);

    QString FUserId;

    QComboBox* cbLevelRisk = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnOkClick();
};

// True when the user's risk level was saved.
bool SetlevelRisk(const QString& UserId, QWidget* parent = nullptr);
