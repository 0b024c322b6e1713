#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace ui {

// SaveChanges asks about unsaved edits: "Сохранить" (Ok), "Не сохранять" (Discard) or "Вернуться" (Cancel).
enum class MessageKind { Error, Warning, Information, Confirmation, SaveChanges };
enum class Answer { Ok = 1, Cancel = 2, Discard = 3 };

// Every message box, one-value question and file choice goes through this interface, so that
// tests install a recording service and no test ever waits on a modal window.
class IMessageService
{
public:
    virtual ~IMessageService() = default;

    // A box with the given title and kind; Confirmation offers OK and Cancel, SaveChanges its three
    // answers, the others OK.
    virtual Answer showMessage(MessageKind kind, const QString& title, const QString& text, QWidget* parent) = 0;
    // One line of text; false when the user cancels.
    virtual bool inputValue(const QString& title, const QString& prompt, QString& value, QWidget* parent) = 0;
    // A file to open (save = false) or to write (save = true); empty when cancelled.
    virtual QString chooseFile(const QString& title, const QString& folder, const QString& filter, bool save,
                               QWidget* parent) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder, QWidget* parent) = 0;
};

using IMessageServicePtr = std::shared_ptr<IMessageService>;

// The service in force; the Qt dialogs unless a test installed another.
IMessageService& messages();
void setMessageService(IMessageServicePtr service);
IMessageServicePtr qtMessageService();

} // namespace ui
