#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The one-value input dialog: a caption band, one edit (optionally with a mask and a button that picks a
// file) and a hint line. Callers use GetValue / GetValueWithOld.
class TFmInput : public QDialog
{
    Q_OBJECT
public:
    explicit TFmInput(QWidget* parent = nullptr);

    // The hint line under the field; the dialog grows to show a long one whole.
    void SetHint(const QString& hint);
    // Shows or hides the edit's file button.
    void SetFileButtonVisible(bool visible);
    bool FileButtonVisible() const;
    // The file button: the open-file choice of the message service; a chosen file's full name replaces the
    // edit's text, a cancelled choice leaves it.
    void OpenFile();

    QFrame* pnlInformation = nullptr;
    QLabel* cxImage1 = nullptr;
    QLabel* lblCaption = nullptr;
    QLabel* lblInput = nullptr;
    QLineEdit* edtInput = nullptr;
    QAction* actFile = nullptr;   // the edit's button
    QLabel* lblHint = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Asks for one text through ExecModal. Value is emptied first and receives the edit's text only when the
// user confirms ("Ок"); "Отмена" and the close box give false. Caption titles the window and its band and,
// followed by ":", labels the edit; an empty Hint leaves the hint line empty. Mask is a QLineEdit input
// mask (empty: none).
bool GetValue(const QString& Caption, const QString& Hint, bool ShowButton, QString& Value,
              const QString& Mask = QString());
// The same with the edit starting at OldValue.
bool GetValueWithOld(const QString& Caption, const QString& Hint, bool ShowButton, QString& Value,
                     const QString& Mask, const QString& OldValue);

// "Просмотр информации": a heading and a block of lines. The caller sets lblInfo, adds lines to mInfo and
// shows it modally; it frees itself when closed, so the caller must not touch it after exec() returns.
class TfmDlgShowInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDlgShowInfo(QWidget* parent = nullptr);

    QLabel* lblInfo = nullptr;
    QTextEdit* mInfo = nullptr;
    QPushButton* btnOk = nullptr;
};
