#pragma once

class QWidget;

// A print preview opens at its bare size hint, too small to show its toolbar and a page: it takes most of the
// screen its parent (or the primary one) is on instead.
void SizePreviewToScreen(QWidget* preview, QWidget* parent);
