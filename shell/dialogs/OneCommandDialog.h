#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;

// One server command as a dialog or a screen button sends it through the service object's gateway.
struct TOneCommand
{
    QString Title{};    // the wait window's caption
    QString Cmd{};
    QString Script{};   // "semtra/admin.py", ...
    IHybridArrayPtr Params{};   // a new bag when empty
    int Tries = 1;
    int WaitMs = 0;
};

// How the outcome of one command is told to the user.
struct TOneCommandReport
{
    bool InfoOnSuccess = true;   // the information box with the answer's result text
    bool ErrorOnFailure = true;  // the error box with the failure or refusal text
};

// Sends the command with progress shown and the result tested. True only when the request went through and
// the answer has status 2 and result 0; then the information box shows the result text. Otherwise the error
// box shows the transport failure or the server's text (RefusalText) and the answer, if
// any, is still handed back. `Err` receives the text that was (or would have been) shown on failure.
bool SendOneCommand(const TOneCommand& command, IResultCMDPtr* answer = nullptr, QString* Err = nullptr,
                    const TOneCommandReport& report = {});

// The text a refused answer is shown with: the result text for a non-zero result, the status text for a
// wrong status (the other text when that is empty), else a generic one.
QString RefusalText(const IResultCMDPtr& answer);

// Runs a screen's or dialog's button handler: the silent abort ends it without a word, any other exception
// is shown in the error box. Never lets an exception out of a slot.
void GuardedAction(const std::function<void()>& handler);

// The heading band at the top of a dialog: bold text on a light panel, named `objectName`.
QLabel* CreateHeaderBand(const QString& text, QWidget* parent, const QString& objectName = QStringLiteral("lblHeader"));

// The base of a dialog whose confirming button sends one command. On success (status 2, result 0) the
// information box shows the result text and the dialog closes with OK; on a failure or a refusal the error
// box shows why and the dialog stays open with its input as typed. A refused command never closes the
// dialog as if it had succeeded.
class TOneCommandDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TOneCommandDialog(QWidget* parent = nullptr);

    // Shows the dialog modally (through ExecModal, so tests can work it); true when it closed with OK.
    bool Execute();

    // The answer of the last command sent through SendAndClose (null before the first).
    IResultCMDPtr LastAnswer() const { return FLastAnswer; }

protected:
    // Sends `command`; on success reports, runs `onSuccess` (when given) and accepts the dialog. Returns
    // whether it succeeded. The dialog stays open on any failure.
    bool SendAndClose(const TOneCommand& command, const std::function<void(const IResultCMDPtr&)>& onSuccess = {},
                      const TOneCommandReport& report = {});

private:
    IResultCMDPtr FLastAnswer;
};
