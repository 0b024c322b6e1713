#pragma once

// A label shows its text as plain text unless its screen asked for rich text: a server's or a user's text that
// happens to hold "<b>" or "<img src=…>" is shown as it came and never rendered, loaded or followed. A label
// whose screen chose a format itself (Qt::RichText for a link a screen offers) keeps it. Installed once for the
// application, for every label however it was built; later calls do nothing.
void ShowLabelTextsPlain();
