/*
 * Sends every box through the message service, choosing the icon, the title and the owner window
 * for it. The calls that take a TMsgDlgType map it to a kind and a default title, and a title
 * given by the caller replaces that default. ShowError also writes to the log that SetMessageLog
 * has stored; until one is set, it shows the box only.
 */
#include "core/service/MessageBoxes.h"

#include "core/ThreadLog.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QWidget>
#include <atomic>

namespace {

// Not owned and null until SetMessageLog runs; whoever sets a log must reset this before
// destroying it.
std::atomic<TThreadLog*> g_log{nullptr};

QWidget* owner()
{
    // Without a QApplication there are no widgets to ask for, so the box gets no owner.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

// The channel's "CMD is empty" (no session yet, or it ended) is the program's own word for the log; the user
// reads what it means. The log keeps the text as it came.
QString Shown(QString text)
{
    text.replace(QLatin1String("CMD is empty"), QStringLiteral("Нет соединения с сервером: выполните вход в систему"));
    return text;
}

} // namespace

void SetMessageLog(TThreadLog* log)
{
    g_log = log;
}

void ShowError(const QString& text, int)
{
    ui::messages().showMessage(ui::MessageKind::Error, QStringLiteral("Ошибка"), Shown(text), owner());
    // Loaded once, so the null test and the write use the same pointer even if SetMessageLog runs
    // in between.
    if (TThreadLog* log = g_log.load())
        log->WriteError(text);
}

int ShowInfo(const QString& text, int)
{
    return int(ui::messages().showMessage(ui::MessageKind::Information, QStringLiteral("Информация"), text, owner()));
}

int ShowConfirm(const QString& text, int)
{
    return int(ui::messages().showMessage(ui::MessageKind::Confirmation, QStringLiteral("Подтвердить"), text, owner()));
}

bool AskYesNo(const QString& text, const QString& title, TMsgDlgType type, QWidget* parent)
{
    // These starting values are the answer for mtConfirmation, whose case changes nothing.
    ui::MessageKind kind = ui::MessageKind::Confirmation;
    QString caption = QStringLiteral("Подтвердить");
    switch (type) {
    case TMsgDlgType::mtWarning: kind = ui::MessageKind::Warning; caption = QStringLiteral("Предупреждение"); break;
    case TMsgDlgType::mtError: kind = ui::MessageKind::Error; caption = QStringLiteral("Ошибка"); break;
    case TMsgDlgType::mtInformation: kind = ui::MessageKind::Information; caption = QStringLiteral("Информация"); break;
    case TMsgDlgType::mtConfirmation: break;
    }
    // Any answer other than Yes counts as No.
    return ui::messages().ask(kind, title.isEmpty() ? caption : title, text, parent ? parent : owner())
           == ui::Answer::Yes;
}

void ShowMessage(const QString& text, TMsgDlgType type, QWidget* focusControl)
{
    ShowMessage(text, type, QString(), focusControl);
}

void ShowMessage(const QString& text, TMsgDlgType type, const QString& caption, QWidget* focusControl)
{
    ui::MessageKind kind = ui::MessageKind::Information;
    QString title = QStringLiteral("Информация");
    switch (type) {
    case TMsgDlgType::mtWarning: kind = ui::MessageKind::Warning; title = QStringLiteral("Предупреждение"); break;
    case TMsgDlgType::mtError: kind = ui::MessageKind::Error; title = QStringLiteral("Ошибка"); break;
    case TMsgDlgType::mtInformation: break;
    // A confirmation here has a single OK button, so it is shown as information.
    case TMsgDlgType::mtConfirmation: title = QStringLiteral("Подтвердить"); break;
    }
    ui::messages().showMessage(kind, caption.isEmpty() ? title : caption, Shown(text), owner());
    // Done after the box has returned; a disabled, hidden or unfocusable control is passed over.
    if (focusControl && focusControl->isEnabled() && focusControl->isVisible()
        && focusControl->focusPolicy() != Qt::NoFocus)
        focusControl->setFocus();
}
