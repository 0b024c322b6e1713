#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Raised by ParseXML for an answer that is not well-formed XML or whose "status",
// "result" or "date" does not convert; the channel reports it as an unreadable answer.
class EAnswerFormat : public std::runtime_error
{
public:
    explicit EAnswerFormat(const QString& message);
};

// Parses a server answer (the body bytes as received; the declaration names their
// encoding, "UTF-8" or "windows-1251") into a new result carrying `cmd`, `script` and the
// caller's `params`. False with the reason in `err` for an answer of the wrong shape
// (empty `err` for an empty text); `res` then holds what was built so far, or nothing.
// Throws EAnswerFormat as described above.
bool ParseXML(const QString& cmd, const IHybridArrayPtr& params, const QString& script, const QByteArray& text,
              IResultCMDPtr& res, QString& err);
// The same for an answer held as text (a stored answer, a locally built one): the text is
// read as UTF-8.
bool ParseXML(const QString& cmd, const IHybridArrayPtr& params, const QString& script, const QString& text,
              IResultCMDPtr& res, QString& err);
