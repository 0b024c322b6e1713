#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace ui {

// SaveChanges asks about unsaved edits: "Сохранить" (Ok), "Не сохранять" (Discard) or "Вернуться" (Cancel).
// WarningConfirmation: a warning that asks whether to go on (OK and Cancel, as Confirmation), drawn as a warning.
enum class MessageKind { Error, Warning, Information, Confirmation, SaveChanges, WarningConfirmation };
enum class Answer { Ok = 1, Cancel = 2, Discard = 3, Yes = 6, No = 7 };

// Every message box, one-value question and file choice goes through this interface, so that
// tests install a recording service and no test ever waits on a modal window. A box opens over the window
// of the parent it is given, or over the window the user works in when that is not shown.
class IMessageService
{
public:
    virtual ~IMessageService() = default;

    // A box with the given title and kind; Confirmation offers OK and Cancel, SaveChanges its three
    // answers, the others OK.
    virtual Answer showMessage(MessageKind kind, const QString& title, const QString& text, QWidget* parent) = 0;
    // A question answered Yes or No (Yes, No or Cancel with `withCancel`; dismissing the box is No, or Cancel
    // when offered), with the icon of its kind (Confirmation: the question mark).
    virtual Answer ask(MessageKind kind, const QString& title, const QString& text, QWidget* parent,
                       bool withCancel = false) = 0;
    // One line of text; false when the user cancels.
    virtual bool inputValue(const QString& title, const QString& prompt, QString& value, QWidget* parent) = 0;
    // A file to open (save = false) or to write (save = true); empty when cancelled.
    virtual QString chooseFile(const QString& title, const QString& folder, const QString& filter, bool save,
                               QWidget* parent) = 0;
    // A file to write, with the type the user chose among `filter`'s ("PDF (*.pdf);;HTML (*.html *.htm)") in
    // `chosenFilter` (given: the one offered first); empty when cancelled.
    virtual QString chooseSaveFile(const QString& title, const QString& folder, const QString& filter,
                                   QString& chosenFilter, QWidget* parent) = 0;
    // Files to open, several at once; empty when cancelled.
    virtual QStringList chooseFiles(const QString& title, const QString& folder, const QString& filter,
                                    QWidget* parent) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder, QWidget* parent) = 0;
};

using IMessageServicePtr = std::shared_ptr<IMessageService>;

// The name a file of the chosen type ("HTML (*.html *.htm)") is written under: `path` when it ends with one of
// the type's suffixes (in any letter case), otherwise `path` with the type's first suffix added. `path` unchanged
// for a type without suffixes.
QString WithChosenSuffix(const QString& path, const QString& chosenFilter);

// The window a box or dialog opens over: the parent's window when it is shown, else the active modal
// window, the active window or the first shown top-level window; null when no window is shown.
QWidget* ownerWindow(QWidget* parent);
// Centres a window that has no position of its own over `owner` (ownerWindow(owner)), kept on its screen.
void placeOver(QWidget* window, QWidget* owner);

// The service in force; the Qt dialogs unless a test installed another.
IMessageService& messages();
void setMessageService(IMessageServicePtr service);
IMessageServicePtr qtMessageService();

} // namespace ui
