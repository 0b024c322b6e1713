/*
 * Sends one server command, decides whether it really succeeded and tells the user the outcome.
 * SendOneCommand does the sending and reporting; SendAndClose wraps it for a dialog, checks the
 * required inputs first and accepts only on success. RefusalText chooses the wording of a refusal.
 * GuardedAction and CreateHeaderBand stand apart from this path: one wraps button handlers, the
 * other builds a heading label.
 */
#include "shell/dialogs/OneCommandDialog.h"

#include "core/Abort.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/RequiredInput.h"

#include <QLabel>

#include <exception>

QString RefusalText(const IResultCMDPtr& answer)
{
    if (!answer)
        return QStringLiteral("Нет ответа сервера");
    // With result 0 the result text may well read as a success; the status text tells what went wrong.
    const QString first = answer->GetResult() != 0 ? answer->GetResult_text() : answer->GetStatus_text();
    // Result 3 tries the result text and then the status text; result 0 with status 1 tries them
    // the other way round.
    const QString second = answer->GetResult() != 0 ? answer->GetStatus_text() : answer->GetResult_text();
    if (!first.trimmed().isEmpty())
        return first;
    if (!second.trimmed().isEmpty())
        return second;
    return QStringLiteral("Сервер отклонил команду (статус %1, результат %2)")
        .arg(answer->GetStatus())
        .arg(answer->GetResult());
}

bool SendOneCommand(const TOneCommand& command, IResultCMDPtr* answer, QString* Err, const TOneCommandReport& report)
{
    IResultCMDPtr res;
    QString err;
    bool ok = false;
    if (!dmApi) {
        err = QStringLiteral("Служба не запущена");
    } else {
        const IHybridArrayPtr params = command.Params ? command.Params : CreateHybridArray();
        // A std::exception from the gateway becomes an ordinary failure, with its message as the
        // reason.
        try {
            ok = dmApi->SendCMDUI(command.Title, command.Cmd, command.Script, params, command.Tries,
                                  command.WaitMs, res, err);
        } catch (const std::exception& e) {
            ok = false;
            err = QString::fromUtf8(e.what());
        }
        // The gateway tests only the result; a success needs status 2 as well.
        if (ok && (!res || res->GetStatus() != 2 || res->GetResult() != 0)) {
            ok = false;
            err = RefusalText(res);
        }
        // A failure can arrive without a text; RefusalText then supplies one, also when there is
        // no answer.
        if (!ok && err.trimmed().isEmpty())
            err = RefusalText(res);
    }
    // Handed back on failure too, so the caller must be ready for a null answer.
    if (answer)
        *answer = res;
    // Emptied on success, so an earlier error text does not linger in the caller's variable.
    if (Err)
        *Err = ok ? QString() : err;
    if (ok) {
        // res is not null here: the test above has turned a success without an answer into a
        // failure.
        if (report.InfoOnSuccess)
            ShowInfo(res->GetResult_text());
    } else if (report.ErrorOnFailure) {
        ShowError(err);
    }
    return ok;
}

void GuardedAction(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
        // The operation has told the user already.
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TOneCommandDialog::TOneCommandDialog(QWidget* parent)
    : QDialog(parent)
{
}

bool TOneCommandDialog::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

bool TOneCommandDialog::SendAndClose(const TOneCommand& command,
                                     const std::function<void(const IResultCMDPtr&)>& onSuccess,
                                     const TOneCommandReport& report)
{
    // The accept asks this after its own checks; asked again here, a window whose accept forgot sends nothing
    // with a required input empty either.
    if (!RequiredFilled(this))
        return false;
    IResultCMDPtr res;
    const bool ok = SendOneCommand(command, &res, nullptr, report);
    // Stored before the outcome is tested, so LastAnswer also gives a refused answer, or null when
    // none came.
    FLastAnswer = res;
    if (!ok)
        return false;
    // Runs before accept, so this work is done by the time the modal run returns to its caller.
    if (onSuccess)
        onSuccess(res);
    accept();
    return true;
}

QLabel* CreateHeaderBand(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* band = new QLabel(text, parent);
    band->setObjectName(objectName);
    band->setWordWrap(true);
    band->setMargin(8);
    band->setFrameShape(QFrame::StyledPanel);
    // A label does not paint its own background by default; without this the Window colour set
    // below would not show.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFC));
    band->setPalette(palette);
    QFont font = band->font();
    font.setBold(true);
    band->setFont(font);
    return band;
}
