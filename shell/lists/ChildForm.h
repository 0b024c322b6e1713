#pragma once

#include <QWidget>

class QAction;

// The base of every list screen that opens in a tab of the main window. One class serves both ways: embedded
// in a tab sheet (no border, no caption, filling the sheet) or as an ordinary window of its own (for example
// a list shown modally as a picker).
class TChildForm : public QWidget
{
    Q_OBJECT
public:
    // An ordinary window owned by `owner`.
    explicit TChildForm(QWidget* owner);
    // Embedded in `tabSheet`, which it fills; destroyed with the sheet's window.
    TChildForm(QWidget* owner, QWidget* tabSheet);

    bool AsChild() const { return FAsChild; }
    QWidget* TempParent() const { return FTempParent; }

    // False while the screen must stay (a run over its rows goes on): the main window keeps its tab open.
    virtual bool CanChange() { return true; }
    // While CanChange() is false: true when the screen ends what holds it on StopForClose, so that closing its
    // tab waits for that instead of being refused.
    virtual bool StopsForClose() { return false; }
    // Ends what holds the screen; canChangeChanged follows once CanChange() is true again.
    virtual void StopForClose() {}

    // The main window's two hidden hot keys (Ctrl+Alt+T, Ctrl+Alt+S) run these actions of the screen in the
    // active tab; a screen without them leaves the keys as they were.
    enum class THotKey { StepOne, StepTwo };
    virtual QAction* HotKeyAction(THotKey key);

    // As a window of its own: first shown over the window it was opened from, as dialogs are.
    void setVisible(bool visible) override;

signals:
    // CanChange may answer otherwise now.
    void canChangeChanged();

protected:
    // As a window of its own, Esc that no control took closes it, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FAsChild = false;
    QWidget* FTempParent = nullptr;
};
