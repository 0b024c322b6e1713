#pragma once

class QWidget;

// The texts of a dialog from its section of the language file, without what the screens add to the pass
// (period presets, skin colours, a box per failed component). A failure that gives a reason is written to
// the error log; the dialog keeps its own texts then. Nothing happens without the service object.
void ApplyDialogLanguage(QWidget* dialog);
