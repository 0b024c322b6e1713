#pragma once

#include <functional>

class QObject;

// Runs `work` on a thread of its own while a local event loop keeps the windows alive, when called on the
// thread of `owner` (the user-interface thread); anywhere else, or without an application object, it runs
// here. Events posted to `owner` meanwhile (the progress handlers' calls) are delivered before it returns.
// An exception of `work` is raised again here.
void RunOffThread(const std::function<void()>& work, QObject* owner);
