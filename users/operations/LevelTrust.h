#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// "Установка уровня доверия": one trust level for a list of users.
class TFmLevelTrust : public TOneCommandDialog
{
    Q_OBJECT
public:
    // The IDs go into the memo, one per line.
    explicit TFmLevelTrust(const QStringList& Uids, QWidget* parent = nullptr);

    // The levels ("getlist_level_trust") into the drop-down; false after the error box.
    bool LoadLevels();
    // The memo as tall as its lines need (21 pixels a line up to 3 lines, 15 from 4 to 25, 375 with a scroll
    // bar beyond), the dialog 155 pixels taller than the memo's bottom. Done when the dialog is shown.
    void FitMemo();
    // The memo's height for that many lines.
    static int MemoHeight(int lines);

    QComboBox* cbLevelTrust = nullptr;
    QPlainTextEdit* mmUidsForLevetTrust = nullptr;
    QCheckBox* chbErrorWithLevelTrustSetup = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnSetClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// True after a successful apply.
bool SetLevelTrust(const QStringList& Uids, QWidget* parent = nullptr);
