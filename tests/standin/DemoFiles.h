#pragma once

#include "tests/standin/Demo.h"

#include <QString>

namespace standin {

class TestCertificates;

// Prepares a program data folder for the demo: the demo user's key file at keyFile (holding the client
// certificate and key of certs) and, in dataFolder/Options.ini, the server entry and one login template
// for serverAddress (its password enciphered as the program stores it). Earlier [Servers] and [option]
// entries of that file are replaced. False with the reason on failure.
bool writeDemoDataFolder(const QString& dataFolder, const QString& keyFile, const QString& serverAddress,
                         const TestCertificates& certs, const DemoUser& user, QString* error);

} // namespace standin
