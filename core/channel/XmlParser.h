#pragma once

#include "core/channel/OlderCMD.h"

#include <QString>
#include <QStringView>

// Element helpers of the older answer parser. They search the text rather than parse it:
// an element is the text between "<name>" and the next "</name>", children carry no
// attributes, and a table's attributes are read in the order row, col, name. Every helper
// moves forward through the text only, so no input makes them loop or fail.

// The text of the first element of that name; empty when it is absent or never closed.
QString GetXmlElement(QStringView Text, const QString& Name);
// The same searching from Pos; Pos moves past the element's closing tag when one is found.
QString GetCutElement(QStringView Text, qsizetype& Pos, const QString& Name);
// The next child from Pos: skip to "<", the name up to ">", the text up to "</name>"; "<name/>"
// is a child with empty text. False, Pos unchanged, when nothing but blanks is left, the name
// is blank or the child is not closed.
bool GetXmlSubElement(QStringView Text, qsizetype& Pos, QString& Name, QString& Value);
// The next "<table " element from Pos into Table; false when there is none or its body is
// blank. The rows are those the body holds, at most the row attribute's count.
bool GetXmlTableElement(QStringView Text, qsizetype& Pos, uCMD_::TResultFields& Table);
