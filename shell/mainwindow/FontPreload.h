#pragma once

// Starts loading the font database (fontconfig's configuration and its list of fonts) on a thread of its own,
// while the program reads its settings and the main window builds its toolbar and sheets: the window's first
// text waits for it. Once per application object, which waits for the load before it takes down the platform's
// font database.
void PreloadFontDatabase();
