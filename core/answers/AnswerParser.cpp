#include "core/answers/AnswerParser.h"

#include "core/answers/AnswerDocumentParser.h"
#include "core/answers/AnswerStreamReader.h"

EAnswerFormat::EAnswerFormat(const QString& message) : std::runtime_error(message.toStdString()) {}

bool ParseXML(const QString& cmd, const IHybridArrayPtr& params, const QString& script, const QByteArray& text,
              IResultCMDPtr& res, QString& err)
{
    err.clear();
    if (text.isEmpty())
        return false;
    // The usual answer is read in one pass; what that pass leaves (refusals above all) reads as it always has.
    if (ReadAnswerInOnePass(cmd, params, script, text, res) == TOnePassOutcome::Read)
        return true;
    return ParseAnswerDocument(cmd, params, script, text, res, err);
}

bool ParseXML(const QString& cmd, const IHybridArrayPtr& params, const QString& script, const QString& text,
              IResultCMDPtr& res, QString& err)
{
    return ParseXML(cmd, params, script, text.toUtf8(), res, err);
}
