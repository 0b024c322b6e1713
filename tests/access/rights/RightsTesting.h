#pragma once

// What the rights and security tests share: the support desk's session (the access folder served, a key file
// logged in), the few answers these screens borrow from other folders, the person keys the stand-in issues, and
// small steps for the modal runner.

#include "shell/dialogs/OneValueDialogs.h"
#include "tests/access/support/SupportTesting.h"
#include "tests/standin/RegistrationHandlers.h"

#include <QLineEdit>

namespace rightstest {

using supporttest::ModalScript;

struct Session : supporttest::Session
{
    Session()
    {
        standin::Server& s = *f.server;
        s.onCommandFixture(QStringLiteral("getlist_cmd"), QStringLiteral("standin/operations/getlist_cmd.xml"));
        s.onCommandFixture(QStringLiteral("getlist_field"), QStringLiteral("standin/users/getlist_field.xml"));
        for (const char* cmd : {"adm_getlist_countries", "adm_getlist_region", "adm_getlist_city"})
            s.onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/settlement/") + QLatin1String(cmd)
                                                       + QStringLiteral(".xml"));
        standin::installPersonKeys(s, testsupport::SharedCertificates());
    }
    // Answers `cmd` from a file of the access folder's variants.
    void variant(const QString& cmd, const QString& file)
    {
        f.server->onCommandFixture(cmd, QStringLiteral("standin/access/variants/") + file + QStringLiteral(".xml"));
    }
    void refuse(const QString& cmd) { variant(cmd, QStringLiteral("refused")); }
    // The request's own parameters, as "name=value".
    QStringList params(const QString& cmd, int index = -1) const
    {
        const auto list = sent(cmd);
        if (list.isEmpty())
            return {};
        return testsupport::OwnParams(list.at(index < 0 ? list.size() - 1 : index));
    }
};

// A step that types `text` into the one-value input dialog and confirms it.
inline std::function<int(QDialog&)> Type(const QString& text)
{
    return [text](QDialog& dialog) {
        auto* input = qobject_cast<TFmInput*>(&dialog);
        if (!input)
            return int(QDialog::Rejected);
        input->edtInput->setText(text);
        return int(QDialog::Accepted);
    };
}

} // namespace rightstest
