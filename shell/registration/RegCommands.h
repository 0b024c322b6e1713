#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/CMD.h"
#include "core/local/UserKey.h"
#include "shell/registration/KeyFileWriter.h"

#include <QString>

#include <functional>

// What the registration and key dialogs share: their own channel to the "qm/" scripts, the send behind the
// wait window, and the new key taken from an answer.

inline const QString RegScript = QStringLiteral("qm/reg.py");
inline const QString KeyGenerationScript = QStringLiteral("qm/keygeneration.py");

// A channel without client certificate, login or password (the server is still verified against
// "ca.crt"), logging to the main log. With `progress` its events go to the service object's wait window.
// Throws std::runtime_error when the channel cannot be made.
ICMDPtr CreateRegCMD(const QString& Server, bool progress);

// Sends on the channel with a fresh mark, gzip on, no proxy, off the user-interface thread while its
// windows stay alive. False with the reason for a failed request (an exception included); the answer's
// result is not judged here.
bool SendRegCMD(const ICMDPtr& Channel, const QString& Title, const QString& Cmd, const QString& Script,
                const IHybridArrayPtr& Params, int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err,
                bool ShowProgress = true);

// The key parts of an answer of "end" or "key_generation" into the key, in the order dekey, crt, key,
// pfx; line breaks are removed and "dekey" is decoded. An answer without dekey, crt or key, or with a
// part that is not Base64, is refused. False with the reason.
bool TakeKeyFromAnswer(const IResultCMDPtr& Answer, IUserKey& Key, QString& Reason);
// The same over the named values of any answer (the older answer of the registration server's addresses).
bool TakeKeyFromValues(const std::function<QString(const QString&)>& Value, IUserKey& Key, QString& Reason);

// An answer value without carriage returns and line feeds, Base64-decoded; false when it is not Base64.
bool DecodeAnswerBase64(const IResultCMDPtr& Answer, const QString& Name, QByteArray& Bytes);

// The last path piece of a server text that becomes a file name ("" for "." and "..").
QString SafeBaseName(const QString& Text);

// "program", "lang" ([Main] Lang) and "semtra_protocol_version" ([Main] SEMTRAVer) of these commands.
QString RegProgram();
QString RegLang();
QString RegSemtraVersion();

// Writes the key file (record, then padding) behind the wait window "Создание файла ключа. Пожалуйста,
// подождите", with the log lines of steps 2 and 3. In the logged name every occurrence of HiddenNumber
// (the certificate number) is masked. False with the reason; the file is then as it was.
bool WriteKeyFileWithWait(const QString& FileName, const TParamsFileKey& Record, const TRandomBelow& Random,
                          const QString& HiddenNumber, QString& Reason);
// The file name for a log line, with every occurrence of HiddenNumber masked.
QString LoggedKeyFileName(const QString& FileName, const QString& HiddenNumber);
// Writes an information line to the main log.
void RegLogInfo(const QString& Text);

class QLabel;
class QLineEdit;
class QWidget;

// What the two key dialogs build their forms with.
namespace regform {
inline const QString KeyFileFilter = QStringLiteral("Файл ключа (*.dat)");
// The given settings file, or Options.ini of the data folder.
QString OptionsFileName(const QString& given);
// A language message, the name itself without a service object.
QString LangText(const QString& name);
QLabel* FieldLabel(const char* name, const QString& text, QWidget* parent);
// A password field shows "*".
QLineEdit* Field(const char* name, QWidget* parent, bool password = false);
} // namespace regform

