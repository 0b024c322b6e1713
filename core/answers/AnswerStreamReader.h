#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QByteArray>
#include <QString>

// What the one-pass reader did with an answer.
enum class TOnePassOutcome {
    Read,          // `res` holds the whole answer
    LeftToDocument // the answer holds what only a whole document reads the same (ParseAnswerDocument)
};

// Reads a well-formed answer of the usual shape from its bytes straight into a new result, without a DOM: every
// text is read once, every row is built once into a table that has its room for all rows. An answer it cannot
// read exactly as the document reader would (any refusal, a comment, CDATA section or instruction, an element
// inside a text, a repeated table, an unusual declaration) is left to that reader untouched: `res` is unchanged
// then. A status, result or date that does not convert raises EAnswerFormat with `res` holding the values read
// before it, as the document reader leaves it.
TOnePassOutcome ReadAnswerInOnePass(const QString& cmd, const IHybridArrayPtr& params, const QString& script,
                                    const QByteArray& text, IResultCMDPtr& res);
