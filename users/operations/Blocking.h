#pragma once

#include "core/answers/DataSet.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Блокировка": sets or lifts a user's full block and the block of financial operations, one change per
// opening. The buttons stay disabled until the user's block state has been read, so that nothing is sent on
// an unknown state.
class TfmBlocking : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmBlocking(const QString& uid, QWidget* parent = nullptr);

    // One group box of controls: the full block or the financial one.
    struct TBlockBox
    {
        QGroupBox* Box = nullptr;
        QLabel* Status = nullptr;
        QComboBox* Cause = nullptr;
        QPlainTextEdit* Comment = nullptr;
        QLineEdit* Person = nullptr;
        QPushButton* Button = nullptr;
    };

    // Fetches the reasons and the user's block state (each failure in the error box).
    void FormShow();

    QString FID;
    bool FBlockFinOperation = false;
    bool FBlockFull = false;
    // The state was read; the buttons are enabled only then.
    bool StateKnown() const { return FStateKnown; }

    QLabel* lblHeader = nullptr;
    QLabel* lblFullWarning = nullptr;
    TBlockBox Full, Fin;

public slots:
    void btnFullClick();
    void btnFinClick();

private:
    void buildBox(TBlockBox& box, const QString& prefix, const QString& title);
    void showState(TBlockBox& box, bool blocked);
    void blockClick(bool full);

    IDataSetPtr FReasons;
    bool FStateKnown = false;
};

// Shows the blocking dialog for the user; true when a set or lift succeeded. `Out` is cleared.
bool EditBlockingParams(const QString& uid, QString& Out, QWidget* parent = nullptr);
