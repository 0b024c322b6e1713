#pragma once

#include "core/local/PasswordCipher.h"
#include "core/text/AmountFormat.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class ICMD;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;
class TGrid;
class TIniFile;
class TThreadLog;

// Small stateless helpers that screens reach through the service object.

// ---- Numbers ---------------------------------------------------------------------------

// Amount text for the server: non-breaking spaces removed, the program's decimal separator
// replaced by ".".
QString Conv(const QString& text);

// The decimal reader of edits and imported amounts: blanks (U+00A0 and U+202F included) are
// ignored anywhere, "." or "," is the decimal separator, an optional leading sign, at least
// one digit. False for anything else (a second separator, letters, an exponent).
bool ReadDecimal(const QString& text, double& value);

// ---- Dates -----------------------------------------------------------------------------

// "yyyy-mm-dd".
QString DateToMysqlformat(const QDate& date);
// Year from characters 1-4, month 6-7, day 9-10; empty reads as "0000-00-00 00:00:00", a
// year or month of 0 as 1; anything that does not make a date (day 0 included) gives `today`.
QDate DateFromMysqlformat(const QString& text, const QDate& today = QDate::currentDate());
// "yyyy-mm-dd hh:nn:ss"; "None" gives an invalid (zero) date-time. Throws
// std::invalid_argument for a text that does not convert.
QDateTime DateTimeFromMysqlformat(const QString& text);

// ---- Commands and text -------------------------------------------------------------------

// A new client transaction mark, made by the channel.
QString GetExtTransact(ICMD& cmd);
// The text's 1251 bytes: ASCII letters and digits kept, a space "+" (spaceAsPlus) or "%20",
// every other byte "%XX" with upper-case hex digits. Characters outside 1251 become "?".
QString UrlEncode(const QString& text, bool spaceAsPlus);
// HMAC-MD5 over the 1251 bytes of text and key (what the server signs), 32 lower-case hex
// digits.
QString HashCodeMD5(const QString& text, const QString& key);
// `length` distinct characters from the 62 ASCII letters and digits (at most 61), drawn from
// the system's secure generator.
QString RandomPwd(int length);
// The stored-password cipher, kind coOruma, under the site's pass phrase
// (TConfigKRV::PassPhrase). `key` is not used.
QString crypt(const QString& text, const QString& key, const QByteArray& passPhrase = GetXorPasswordHide());
QString decrypt(const QString& text, const QByteArray& passPhrase = GetXorPasswordHide());
bool CheckEMail(const QString& text);
// File-name mask: "*", "?" and bracketed sets ("[a-c]", "[!x]"); letter case ignored.
bool WildMatch(const QString& text, const QString& mask);
// Every "\uXXXX" becomes the character of that code; any other backslash stays. "error" for
// a "\u" without four hex digits after it.
QString UTF16Decode(const QString& text);
bool InArray(const QStringList& array, const QString& text);
// Cut at every separator (a missing final separator counted as present); empty pieces kept.
// `remove`, when not empty, is deleted from the text first; `trimParts` trims every piece.
QStringList SplitString(const QString& text, const QString& separator, const QString& remove = QString(),
                        bool trimParts = false);
// SplitString's pieces as integers. Throws std::invalid_argument for a piece that is not one.
QList<int> SplitInteger(const QString& text, const QString& separator);
// Linux executables carry no version resource: the program's own version for its own file,
// empty for every other file.
QString FileVersion(const QString& fileName);

// ---- Program state -------------------------------------------------------------------------

// The login window's server list from [Servers]: the value trimmed, ":" read as ";" when it
// holds no ";", then "<value>;<shown text>". The value is each item's data.
void FillServers(QComboBox& combo, const TIniFile& options);
QString DoGetMACAddress();

// ---- Controls -------------------------------------------------------------------------------

// The "list must be fetched again" look of a screen's show button: pale yellow default
// button when on, the plain style's button when off.
void SetHotTrackBtn(bool on, QAbstractButton* button);
bool IsHotTrackBtn(const QAbstractButton* button);

// Shows or hides the wait window with a caption.
using TWaitHook = std::function<void(bool show, const QString& caption)>;
// Title click of answer grids: descending, unless the column is already sorted descending,
// then ascending. Does nothing when the grid's table is not open.
void DBGridTitleBtnClick(TGrid& grid, int field, const TWaitHook& wait = {});

// Key filters: `key` is the typed character; a dropped key becomes a null QChar. Inserted
// separators are written into `edit` by the filter itself.
void edtDoubleKeyPress(QLineEdit& edit, QChar& key);
void OnKeyPress(QLineEdit& edit, QChar& key);

// ---- Clipboard ---------------------------------------------------------------------------------

void SetClipboardText(const QString& text);
// Same, with the steps written to `log` as information lines.
void StrToClipbrd(const QString& text, TThreadLog* log);
// The keyboard layout of the desktop cannot be switched from here: the text goes on the
// clipboard and `log` says why the layout stays.
void StrToClipbrdRus(const QString& text, TThreadLog* log);

// ---- Outside programs ----------------------------------------------------------------------------

#include <memory>

class QProcess;

// A program started by ShellExecProgram; the caller owns this object. Letting it go does not end the
// program: it runs on and is reaped when it ends.
class TShellProcess
{
public:
    enum class TStartState { Started, Pending, Failed };

    TShellProcess();
    virtual ~TShellProcess();
    TShellProcess(const TShellProcess&) = delete;
    TShellProcess& operator=(const TShellProcess&) = delete;

    // Launches `program` with `arguments` as they are (no shell), in the current folder, with no
    // standard input; its output goes where ours goes. False with the reason when it cannot be launched.
    bool Start(const QString& program, const QStringList& arguments, QString& error);
    // Waits up to `ms` for the program to be running. Failed, with the reason, when it could not be run.
    virtual TStartState WaitStarted(int ms, QString& error);
    // The system's process number once running, else 0.
    qint64 ProcessId() const;

private:
    QProcess* FProcess = nullptr;
};

using TShellProcessPtr = std::unique_ptr<TShellProcess>;

// Starts `fileName` with its argument list. The verb may be empty or "open"; any other verb, a file that
// does not exist or one that may not be run gives false with Err "Error code: " + the system error number
// and its text. True with the running (or still starting) program in `process`.
bool ShellExecProgram(const QString& verb, const QString& fileName, const QStringList& parameters,
                      TShellProcessPtr& process, QString& Err);

// Waits, in steps of 500 milliseconds, until the program has started: `timeoutMs` / 500 steps, no limit
// for -1, no waiting at all below 500. After each step that ends unfinished `onProgress` runs. The
// outcome is in Err: empty when started, "Timeout" when every step was used, "Error code: " + the
// reason when the program could not be run. Always true.
bool WaitForShellExecProgInitialize(TShellProcess* process, QString& Err, int timeoutMs,
                                    const std::function<void()>& onProgress = {});
