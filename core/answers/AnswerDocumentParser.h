#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QByteArray>
#include <QString>

// ParseXML (core/answers/AnswerParser.h) by way of a whole DOM of the answer: every answer the one-pass reader
// leaves to it (a refusal, comments or sections inside the root, elements inside a text) reads here exactly as it
// always has, and the tests hold the one-pass reader to what this one builds.
bool ParseAnswerDocument(const QString& cmd, const IHybridArrayPtr& params, const QString& script,
                         const QByteArray& text, IResultCMDPtr& res, QString& err);
