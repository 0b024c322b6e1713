#pragma once

#include <QString>

class QFileDevice;

namespace pugi {
struct xml_parse_result;
}

// The user reads why a file or a document failed in the program's language: Qt's and the parsers' own texts are
// English, and a system error text would follow the machine's locale rather than the program's.

// Why the last operation on `file` failed; a failed open tells a missing file from one the user may not touch.
QString FileErrorText(const QFileDevice& file);

// What is wrong with an XML text that did not parse.
QString XmlErrorText(const pugi::xml_parse_result& result);
