#pragma once

// The pictures of the language menus: the menu entries carry an image number (Fields.ini "ImageIndex";
// 0 and 1 for the built-in "RU" and "EN"), and the editors show the chosen language's picture on their
// language and flag buttons.

#include <QIcon>
#include <QString>

class QAction;
class QToolButton;

// The flag of an image number: 0 Russian, 1 English; a null icon for any other number.
QIcon LanguageFlag(int ImageIndex);
// The image number a language menu entry carries; -1 when it has none.
int LanguageImageIndex(const QAction* item);

// Shows a language on a button. A flag button shows only the picture (its text stays the caption, for the
// tooltip and for a number without a picture); the language button shows the caption beside it.
enum class TLanguageButton { Flag, Caption };
void ShowLanguage(QToolButton* button, const QString& Caption, int ImageIndex, TLanguageButton kind);
