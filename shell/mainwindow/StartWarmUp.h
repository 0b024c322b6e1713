#pragma once

// Starts loading, on threads of its own, what the main window's first showing waits for and another thread may
// load for it: the font database (fontconfig's configuration and its list of fonts) and the image format
// plugins with the PNG decoder, while the program reads its settings and the window builds its toolbar and
// sheets. Once per process, and only with an application object; the application object waits for both before
// it tears down what they use.
void StartWarmUp();
