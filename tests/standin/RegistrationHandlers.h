#pragma once

#include "tests/standin/StandinServer.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace standin {

class Server;
class TestCertificates;

// What the stand-in "mails" to a registering user: the data that confirm the registration and later
// let the user generate a key again.
struct RegistrationLetter
{
    QString email;
    QString uid;
    QString certificateNumber;
    QString controlCode;
};

struct RegistrationOptions
{
    // The first ID handed out; later ones count up from it (15 digits).
    qint64 firstUid = 720000000000001;
    // Told every letter (the demo prints it, tests read it). Runs on a server thread.
    std::function<void(const RegistrationLetter&)> onLetter;
};

// The users the stand-in registered and the keys it issued to them. Thread-safe.
class RegistrationDesk
{
public:
    virtual ~RegistrationDesk() = default;
    // Every letter sent, oldest first.
    virtual QList<RegistrationLetter> letters() const = 0;
    // True when the ID and key value are those of the latest key issued for that ID.
    virtual bool isIssuedKey(const QString& uid, const QString& keyValue) const = 0;
    // The login of a registered user (the e-mail address); empty for an unknown ID.
    virtual QString loginOf(const QString& uid) const = 0;
    // "sell_ulvenor_card_and_reg" as the desk answers it, for a server other than the desk's own.
    virtual Answer sellAndRegister(const RecordedRequest& r) = 0;
};
using RegistrationDeskPtr = std::shared_ptr<RegistrationDesk>;

// Answers "sell_ulvenor_card_and_reg" (a dealer registers a person with a card sale: the new ID and the card's
// activation code; "end" then needs that ID only),
// "reg", "end" and "sending_information_to_generate" on "qm/reg.py" and "key_generation" on
// "qm/keygeneration.py": "reg" takes a new user and sends the letter; "end" and "key_generation" check
// its certificate number and control code and issue a key signed by certs' CA (certificate, private key,
// PKCS#12 and the key text), with which the user's key file then logs in; "end" also makes the user's
// login (the e-mail address) with the password given to "reg" known to the server. certs must outlive
// the server.
// Answers "get_advuser_key": the key material of the person "code_user" (certificate signed by certs' CA,
// private key, PKCS#12 and the key text). certs must outlive the server.
void installPersonKeys(Server& server, TestCertificates& certs);

RegistrationDeskPtr installRegistration(Server& server, TestCertificates& certs, RegistrationOptions options = {});

} // namespace standin
