#pragma once

#include <QWidget>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TListScreen;
class TMassRun;

// The panel of a mass run under a list ("pMassQR"): on the left what to run on (a caption, the run, select
// and cancel buttons, the count of marked rows), on the right the run's log with its stop button, enabled
// once a run has started. The list inserts it among its own panels; it starts hidden.
class TMassRunPanel : public QWidget
{
public:
    explicit TMassRunPanel(TListScreen& list);

    // Lays out the choice column (its widgets are children of this panel, made before this call), then makes
    // the log group titled `processTitle` and the run; the choice's buttons are refused while a run goes.
    void Build(const QString& processTitle, QLabel* caption, QAbstractButton* run, QToolButton* select,
               QPushButton* cancel, QLabel* count);

    QGroupBox* Process = nullptr;        // "gbMassQR"
    QPlainTextEdit* Log = nullptr;       // "mMassQR"
    QPushButton* Break = nullptr;        // "btnMassQRBreak", "Прервать"
    TMassRun* Run = nullptr;

private:
    TListScreen& FList;
};
