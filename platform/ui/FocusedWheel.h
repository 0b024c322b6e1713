#pragma once

// Combo boxes and spin boxes (date and time editors among them) change their value on the mouse wheel only
// while they have the focus: a wheel turned over one of them while a page scrolls goes on to the page, and no
// longer changes a value the user never meant to touch. Installed once for the application; later calls do
// nothing.
void KeepWheelForFocusedInputs();
