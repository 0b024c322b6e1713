#pragma once

// Labels and tips show their text as plain text unless a screen asked for rich text: a server's or a user's
// text that happens to hold "<b>" or "<img src=…>" is shown as it came and never rendered, loaded or followed.
// A label whose screen chose a format itself (Qt::RichText for a link the screen offers) keeps it; a wizard's page
// titles are plain too; a widget's tip and an item view's tip are shown escaped when they would read as markup.
// Installed once for the application, for every widget however it was built; later calls do nothing.
void ShowTextsPlain();
