#pragma once

#include <QString>

class QWidget;

// The login dialog and sequence: true when a session was opened (dmApi then holds the channel, the user key
// and the dictionaries); ServerText receives the displayed name of the chosen server.
bool UserAuthorization(const QString& Caption, const QString& CmdName, bool EnableRegister, QString& ServerText,
                       QWidget* parent = nullptr);
