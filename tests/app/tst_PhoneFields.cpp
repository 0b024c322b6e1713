// Telephone fields take what a telephone number is written with: typed letters and other signs are dropped, the
// digits, "+", blanks, "-" and brackets stay; the users list's search keeps its wildcards.
#include "access/rights/SecWeb.h"
#include "access/support/InformatorSettings.h"
#include "access/support/RegDealer.h"
#include "accounts/deposits/RegVelmora.h"
#include "accounts/payments/RegProgramer.h"
#include "cards/sale/CheckingUser.h"
#include "cards/sale/RegSubUser.h"
#include "network/points/MnPostermReg.h"
#include "services/forms/TransactParams.h"
#include "services/gateways/RegProvider.h"
#include "tests/support/DemoSession.h"
#include "users/list/AdmListUsers.h"
#include "users/operations/AdmSendSMS.h"

#include <QLineEdit>
#include <QValidator>
#include <QTest>

#include <exception>
#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PhoneFields {

// Types one sample string into the telephone fields of a dozen windows, through each field's own
// validator, and compares what survives with the text expected for that window. A demo session
// with its dictionaries comes first, then a table of cases supplies a window maker, field names
// and the expected remainder. A single loop builds each window, finds its fields and types into
// them. The first mismatch ends the whole test, so later cases are not tried.
class TestPhoneFields : public QObject
{
    Q_OBJECT
private slots:
    void phoneFieldsTakeNoLetters()
    {
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));
        QVERIFY2(demo.LoadSessionDictionaries(why), qPrintable(why));

        struct Case
        {
            const char* where;
            // A maker rather than a ready window, so that each form is built inside the loop,
            // after the session is set up and within reach of the catch.
            std::function<std::unique_ptr<QWidget>()> make;
            QStringList fields;
            QString kept;   // what "+7 (900) abc-12*34?%" leaves
        };
        // Here a, b, c, "*", "?" and "%" go; the blank before "abc" and the "-" after it both
        // stay, hence ") -1234".
        const QString plain = QStringLiteral("+7 (900) -1234");
        const Case cases[] = {
            {"SMS to a user", [] { return std::make_unique<TfmAdmSendSMS>(); }, {"edtPhone"}, plain},
            {"web cabinet access", [] { return std::make_unique<TfmSecWeb>(); }, {"edtPhone"}, plain},
            {"notification settings", [] { return std::make_unique<TfmInformatorSettings>(); },
             {"edtPhone1", "edtPhone2", "edtPhone3"}, plain},
            {"provider registration", [] { return std::make_unique<TfmRegProvider>(true); }, {"edtTel"}, plain},
            {"software partner", [] { return std::make_unique<TfmRegProgramer>(); }, {"edtTel"}, plain},
            {"POS terminal", [] { return std::make_unique<TfmMnPostermReg>(); }, {"edtPptSupportTel"}, plain},
            {"dealer registration", [] { return std::make_unique<TfmRegDealer>(0, QString()); }, {"tel"}, plain},
            {"Velmora member", [] { return std::make_unique<TfmRegVelmora>(); }, {"edt_tel", "edt_work_tel"}, plain},
            {"card sale search", [] { return std::make_unique<TfmCheckingUser>(); }, {"edtPhone"}, plain},
            {"subdealer user", [] { return std::make_unique<TfmRegSubUser>(); }, {"edtMobile"}, plain},
            {"form parameters", [] { return std::make_unique<TfmTransactParams>(QString(), otAdd); },
             {"edtTel"}, plain},
            {"users list search", [] { return std::make_unique<TfmAdmListUsers>(nullptr); }, {"edtPhone"},
             QStringLiteral("+7 (900) -1234?%")},
        };
        for (const Case& c : cases) {
            std::unique_ptr<QWidget> window;
            try {
                window = c.make();
            } catch (const std::exception& e) {
                QFAIL(qPrintable(QLatin1String(c.where) + QStringLiteral(": ") + QString::fromUtf8(e.what())));
            }
            for (const QString& name : c.fields) {
                // The search is by object name and type at any depth, so a renamed field gives
                // null and fails here under its window's label.
                auto* edit = window->findChild<QLineEdit*>(name);
                QVERIFY2(edit, qPrintable(QLatin1String(c.where) + u' ' + name));
                // Typed a sign at a time, as the field's validator lets each through (some fields are enabled
                // only later).
                QString typed;
                for (QChar sign : QStringLiteral("+7 (900) abc-12*34?%")) {
                    QString next = typed + sign;
                    // The cursor stands after the sign just added; validate takes both arguments
                    // by reference and may change them, which is why next is a named copy and
                    // typed stays untouched on a refusal.
                    int at = int(next.size());
                    // Intermediate counts as accepted, since a half-typed number must be allowed
                    // to grow; only Invalid drops the sign. After "+7 (900) " a refused "a" leaves
                    // the text as it was and "b" is tried on the same text. A field with no
                    // validator keeps all the signs, and the comparison below then fails.
                    if (!edit->validator() || edit->validator()->validate(next, at) != QValidator::Invalid)
                        typed = next;
                }
                QVERIFY2(typed == c.kept, qPrintable(QLatin1String(c.where) + u' ' + name + QStringLiteral(": ") + typed));
            }
        }
    }
};

BREVANTO_QTEST(TestPhoneFields)

} // namespace tst_PhoneFields

#include "tst_PhoneFields.moc"
