#pragma once

#include <functional>

class QObject;

// Runs `work` on a thread of its own while a local event loop keeps the windows alive, when called on the
// thread of `owner` (the user-interface thread); anywhere else, or without an application object, it runs
// here. Events posted to `owner` meanwhile (the progress handlers' calls) are delivered before it returns.
// An exception of `work` is raised again here.
void RunOffThread(const std::function<void()>& work, QObject* owner);

// A background worker that deletes itself once it has delivered is left to the application object too, so that
// one still running when the application goes is waited for there instead of running on into the program's exit,
// where the libraries it is using are torn down under it.
void KeepUntilTheApplicationGoes(QObject* worker);
