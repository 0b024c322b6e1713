#pragma once

class QWidget;

// A window a run keeps between openings (a dialog made once and shown again) holds what the login that opened it
// showed and typed: a new login releases every such window, so nothing of the previous login reaches the next.

// Frees `window` at the next login unless it is gone before.
void ReleaseAtLogin(QWidget* window);
// Frees every window kept so far; the main window calls it at every login.
void ReleaseLoginWindows();
