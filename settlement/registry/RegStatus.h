#pragma once

#include <QColor>
#include <QString>

class QWidget;

// A registry's state as the server keeps it ("status_code").
enum class TRegStatus : int {
    rsNone = 0,
    rsNotCreated = 1,
    rsCreated = 2,
    rsRecieveByCorrespondent = 3,
    rsAccepted = 4,
    rsError = 5,
    rsPassed = 6,
    rsOnRegeneration = 7,
};

// The caption of a status code; any unknown code reads "Не определен".
QString RegStatusToString(int status);
inline QString RegStatusToString(TRegStatus status) { return RegStatusToString(int(status)); }

// The direction in the local file names: edOut is what this workstation sends, edIn what it receives. The
// server's "inout" words are the other way round ("in" outgoing, "out" incoming).
enum class TExchangeDirection : int { edIn = 0, edOut = 1 };

// "in", "out"; "unknown" for anything else.
QString ExchangeDirectionToString(TExchangeDirection direction);

// The three stored parts of a registry.
enum class TMessagePartType : int { mptArchive = 0, mptSign = 1, mptIni = 2 };

QString MessagePartFolder(TMessagePartType part);
QString MessagePartExtension(TMessagePartType part);

// The colour of a dialog's status shape: light green for accepted, light red for error, white otherwise.
QColor RegStatusColor(int status);
void SetPanelColor(int status, QWidget* shape);
