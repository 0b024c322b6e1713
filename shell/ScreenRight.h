#pragma once

// A screen or dialog that a numbered command of the main window opens checks that command's number itself
// when it is shown, run or fetches, whatever built it (the main window, the registry, another screen's
// button, a sheet, a picker): the list-screen bases, the modal runner and the dialog kit ask here. The form is
// found in the main window's table by its class, so a new entry is guarded the moment it names its screen.

#include "shell/Openers.h"

#include <QString>

#include <functional>
#include <type_traits>

class QObject;

// The arguments the form was opened with, where its command depends on them (the administrator's or the
// user's own list); a form without them is granted by any command that opens its class.
void SetRightArgs(QObject* form, const TOpenArgs& args);

// The number belongs to the road, not to the class: a pop-up item or a button that opens a form another
// command of the main window opens too passes its own number, or 0 when it carries none (the form then checks
// nothing). Without a road's number a form checks the commands of the main window that open its class.
inline constexpr const char* kRoadCommand = "roadCommand";
// `args` with the road's number added, for the registry's openers and the typed entry points.
TOpenArgs RoadArgs(int command, TOpenArgs args = {});
// The road's number on a form the road built itself.
void SetRoadCommand(QObject* form, int command);
// While it lives, a road opens a form through code that does not pass numbers (a typed entry point, an
// opener): the first form that reaches its check in that time without a road's number and unchecked before
// takes this one's, and so do the registry's and the entry points' own checks meanwhile. The forms that form
// opens in turn check their own roads.
class TRoadScope
{
public:
    explicit TRoadScope(int command);
    ~TRoadScope();
    TRoadScope(const TRoadScope&) = delete;
    TRoadScope& operator=(const TRoadScope&) = delete;
};

// A form's first fetch, run once after its right was checked and granted: when the modal runner runs it or the
// list-screen base shows it, or a dialog shown without modality appears. A form never sends while it is
// built, so whoever builds it, a road that its key may not take sends nothing. A load that returns false keeps
// a modal dialog from opening (it failed and said why).
void LoadAfterRightCheck(QObject* form, std::function<bool()> load);
template <typename Load>
    requires std::is_void_v<std::invoke_result_t<Load>>
void LoadAfterRightCheck(QObject* form, Load load)
{
    LoadAfterRightCheck(form, std::function<bool()>([load = std::move(load)]() mutable {
                            load();
                            return true;
                        }));
}
// The check and then the form's pending loads: false, with the error box or the load's own, when it may not
// open. The bases call it; a form that opens itself otherwise calls it before it shows.
bool CheckRightAndLoad(QObject* form);
// The same without a box, for a list asked to fetch before it is shown: false when the key may not open it.
bool LoadIfGranted(QObject* form);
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
