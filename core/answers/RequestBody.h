#pragma once

#include "core/answers/HybridArray.h"

#include <QString>

// The request body the channel sends: HybridArrayToStringURLEncodeFormated's form, but no character is lost on
// the way. In a value that is an XML document each character without a 1251 byte goes as its character
// reference, which the server's reader turns back into it; any other name or value holding such a character
// refuses the whole request. False then, with `body` empty and `refusal` naming the field and the character.
// The body is written once, in a buffer of its final size: a file's bytes are encoded straight into it.
bool RequestBody(const IHybridArrayPtr& bag, QByteArray& body, QString& refusal, int decimals = 2,
                 QChar decimalSeparator = QLatin1Char('.'));

// The text a value goes out as in 1251: itself when 1251 holds every character, its character-reference form
// when it is an XML document that reads back the same with them; false otherwise, with `character` the first
// character 1251 cannot hold.
bool RequestText1251(const QString& text, QString& sent, QString& character);

// The message of a request refused for a character: names the field and the character with its code.
QString UnencodableCharacterMessage(const QString& field, const QString& character);
