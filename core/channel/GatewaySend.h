#pragma once

#include "core/channel/OlderCMD.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

// A text that does not convert to the value it must hold.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The older parser of answers (UTF-8 bytes) by text search. Empty text, or no "response"
// element: status and result -1 and nothing else. A "date" that is present but not 14 digits
// of a valid date-time, or a status or result beyond 32 bits, raises EConvertError.
uCMD_::TResultCMDPtr _ParseXML(const QByteArray& Text);

// "yyyyMMddhhmmss"; EConvertError for anything else.
QDateTime DateDecode(const QString& Text);
