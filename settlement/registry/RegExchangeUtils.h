#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/local/FileSignature.h"
#include "settlement/registry/RegStatus.h"
#include "settlement/registry/RegStorage.h"

#include <QDate>
#include <QString>

class QWidget;

// The commands of the registry exchange and the road that receives a registry, checks it and stores it.
namespace regexchange {

extern const QString kScript;   // "semtra/registry.py"

// A command of the exchange through the service object, with the result check; false with the reason.
bool SendRegistryCommand(const QString& title, const QString& cmd, const IHybridArrayPtr& params, int tries,
                         int waitMs, IResultCMDPtr& res, QString& err);

// "set_registry_status" for the day and step; the comment is sent only when given.
bool SetRegistryStatus(const QDate& day, const QString& step, int status, const QString* comment,
                       const QString& title, QString& err, int tries = 1, int waitMs = 0);

// The signer the [Sign] settings name; null with the reason for a type without one.
TDigitalSignaturePtr MakeSigner(QString& reason);

// Writes both parts to temporary files and checks the signature with the configured signer; false with the
// signer's reason. The temporary files are gone afterwards.
bool VerifyRegistry(const QByteArray& archive, const QByteArray& sign, QString& reason);

// The small wait window of the service object while it lives.
class TWaitScope
{
public:
    explicit TWaitScope(const QString& text);
    ~TWaitScope();
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;
};

// How the receiving road ended.
enum class TReceiveResult {
    Received,   // verified and stored; the result dialog was shown
    Failed,     // shown in the error box
    Damaged,    // the archive cannot be read; `reason` for the caller's handling
    Declined,   // the user kept the stored files
    Internal,   // an unexpected error; `reason` for the caller's handling
};

// Receives the registry of the step and day: "get_registry", the archive checked, the signature verified,
// then the archive, the signature and the description file stored (only a verified registry replaces what
// is stored).
TReceiveResult ReceiveRegistry(const QString& step, const QDate& day, TExchangeDirection direction,
                               QString& reason, QWidget* parent = nullptr);

// Shows the folder of the stored archive with the file selected; false with the reason.
bool RegistryShowInFolder(const QString& step, TExchangeDirection direction, const QDate& day, QString& reason);

} // namespace regexchange
