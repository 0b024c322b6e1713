#pragma once

#include "core/HybridArray.h"

#include <QString>

// The one list of secrets that never reach a log: names of request parameters and of answer
// elements. Add names in LogRedaction.cpp; do not build a second mechanism.
namespace LogRedaction {

// What a log shows in place of a secret.
inline QString Mask() { return QStringLiteral("***"); }

// True for a name of the list (compared ignoring case) and for every name that contains
// "password" or "passwd".
bool IsSecretName(const QString& name);

// The plain form of a request set (HybridArrayToString with "=" and "&") with the value of
// every secret entry replaced by the mask.
QString RedactedParams(const IHybridArrayPtr& params);

// An answer text with the contents of every element named by the list replaced by the mask.
// Works on the text itself, so a malformed answer is redacted too; an element that is never
// closed is masked up to the end of the text.
QString RedactAnswer(const QString& text);

} // namespace LogRedaction
