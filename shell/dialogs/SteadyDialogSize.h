#pragma once

class QDialog;
class QWidget;

// Lays a dialog out once at the size it needs with every part it may show, and keeps that size as its
// minimum: parts that a choice shows or hides later, and word-wrapped texts that change with them, no longer
// make the window grow, widen or jump. Call it once the dialog's controls and their first state are built.
void KeepSteadySize(QDialog& dialog);
// The same for a part of a window that sizes it, such as a wizard's page: its minimum becomes the size it needs
// with every part it may show, and the window is left to lay itself out.
void KeepSteadySize(QWidget& part);
