#pragma once

// A screen or dialog that a numbered command of the main window opens checks that command's number itself
// when it is shown, run or fetches, whatever built it (the main window, the registry, another screen's
// button, a sheet, a picker): the list-screen bases, the modal runner and the dialog kit ask here. The form is
// found in the main window's table by its class, so a new entry is guarded the moment it names its screen.

#include "shell/Openers.h"

#include <QString>

class QObject;

// The arguments the form was opened with, where its command depends on them (the administrator's or the
// user's own list); a form without them is granted by any command that opens its class.
void SetRightArgs(QObject* form, const TOpenArgs& args);
// The form serves another screen as a picker: it offers the choice whatever the key, and the changes of its
// own directory only with its command's number (DirectoryGranted).
void SetPickerUse(QObject* form);
bool PickerUse(const QObject* form);

// What the key lacks to open `name` (a screen class, a dialog opener or a form class) in the mode `args`
// asks for: the refusal text naming the commands, empty when nothing is missing or no command opens it.
QString MissingRight(const QString& name, const TOpenArgs& args = {});
// The refusal text for one command the key lacks (a sheet's); empty when it grants it.
QString MissingCommand(const QString& caption, int command);
// Every command number above 0 that the main window's entries and sheets name, each once.
QList<int32_t> MainEntryNumbers();
// The same for a built form, by its class and its arguments; a picker lacks nothing.
QString MissingRight(const QObject* form);
// Whether the form may open, without a box: for what a form fetches while it is built, before it is shown.
bool RightGranted(const QObject* form);
// The form's own right, a picker's too: whether it may offer its directory's changes.
bool DirectoryGranted(const QObject* form);
// True when the form may open; otherwise the error box says what is missing and false.
bool CheckRight(const QObject* form);
// The same for a name: the registry's and the typed entry points' refusal.
bool CheckRight(const QString& name, const TOpenArgs& args = {});
