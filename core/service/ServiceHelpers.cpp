/*
 * Gathers small helpers for the service screens: reading numbers and dates, encoding and signing
 * text, filling and sorting controls, copying to the clipboard, and starting outside programs.
 * Most are independent functions that keep no state, and they differ in how they fail: some return
 * a flag, some an empty or fallback value, and some throw. Launching a program is the one part
 * with an order of calls. ShellExecProgram checks the file and hands back a TShellProcess that has
 * been asked to start, then WaitForShellExecProgInitialize polls that handle until the program
 * runs, fails or the time is up. Dropping the handle leaves the program running.
 */
#include "core/service/ServiceHelpers.h"

#include "core/ThreadLog.h"
#include "core/channel/CMD.h"
#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"
#include "platform/IniFile.h"
#include "platform/grid/Grid.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <openssl/hmac.h>

#include <stdexcept>

namespace {

// QChar::isDigit would also accept digits of other scripts, which the number readers and key
// filters here do not take.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Strict decimal integer; what the date readers and SplitInteger accept.
bool readInt(const QString& text, int& value)
{
    bool ok = false;
    // A failed conversion sets value to 0, so callers must look at the result and not at the
    // number.
    value = text.toInt(&ok, 10);
    return ok;
}

// Gives 0 to 15, or -1 for a character that is not a hex digit; UTF16Decode relies on the negative
// value to reject an escape.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// ---- Mask matching -------------------------------------------------------------------------

struct TMaskToken {
    enum Kind { Literal, Any, Star, Set } kind = Literal;
    QChar ch;
    bool negate = false;
    // Inclusive pairs; a single character is kept as a pair with equal ends, so matches needs just
    // one kind of test.
    QList<std::pair<QChar, QChar>> ranges;

    bool matches(QChar c) const
    {
        switch (kind) {
        case Literal: return c == ch;
        case Any: return true;
        case Star: return true;
        case Set: {
            bool in = false;
            for (const auto& [from, to] : ranges)
                in = in || (c >= from && c <= to);
            // An empty set matches no character, and an empty negated set matches every one.
            return in != negate;
        }
        }
        return false;
    }
};

// False for an unclosed set.
bool parseMask(const QString& mask, QList<TMaskToken>& tokens)
{
    for (qsizetype i = 0; i < mask.size(); ++i) {
        TMaskToken t;
        const QChar c = mask.at(i);
        if (c == u'*') {
            t.kind = TMaskToken::Star;
        } else if (c == u'?') {
            t.kind = TMaskToken::Any;
        } else if (c == u'[') {
            t.kind = TMaskToken::Set;
            ++i;
            // The exclamation mark negates only directly after the bracket; further on it is an
            // ordinary member of the set.
            if (i < mask.size() && mask.at(i) == u'!') {
                t.negate = true;
                ++i;
            }
            while (i < mask.size() && mask.at(i) != u']') {
                const QChar from = mask.at(i);
                // A dash makes a range only with a character on both sides before the closing
                // bracket. "[a-c]" gives the pair a..c, while in "[a-]" the dash is taken as a
                // member itself.
                if (i + 2 < mask.size() && mask.at(i + 1) == u'-' && mask.at(i + 2) != u']') {
                    t.ranges.append({from, mask.at(i + 2)});
                    i += 3;
                } else {
                    t.ranges.append({from, from});
                    ++i;
                }
            }
            // On a closed set i now stands on the bracket, and the loop's own increment steps past
            // it.
            if (i >= mask.size())
                return false;
        } else {
            t.ch = c;
        }
        tokens.append(t);
    }
    return true;
}

QClipboard* clipboard()
{
    // QGuiApplication::clipboard needs a GUI application object, so a console process gets null
    // here and each caller has to check for it.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void info(TThreadLog* log, const QString& text)
{
    if (log)
        log->WriteInfo(text);
}

} // namespace

// ---- Numbers -------------------------------------------------------------------------------

QString Conv(const QString& text)
{
    // Only prepares the text and does not check that it is a number. With a comma as the decimal
    // separator, "1234,5" becomes "1234.5"; no-break spaces, used to group thousands, are dropped
    // first.
    QString s = text;
    s.remove(QChar(0x00A0));
    s.replace(DecimalSeparator(), u'.');
    return s;
}

// Builds a plain dotted number from the typed text and converts that. "-1 234,50" is collected as
// "-1234.50" and read as -1234.5. On failure value keeps what it held before.
bool ReadDecimal(const QString& text, double& value)
{
    QString plain;
    bool separator = false;
    bool digit = false;
    for (const QChar c : text) {
        if (c.isSpace())  // U+00A0 and U+202F are spaces too
            continue;
        if (isAsciiDigit(c)) {
            digit = true;
            plain += c;
        } else if (c == u'.' || c == u',') {
            // Point and comma both count as the decimal separator, so a second one of either kind
            // is refused: "1,234.50" fails and is not taken as a grouped number.
            if (separator)
                return false;
            separator = true;
            // A sign is accepted only while nothing has been collected, so "5-" and "--5" fail.
            plain += u'.';
        } else if ((c == u'-' || c == u'+') && plain.isEmpty()) {
            plain += c;
        } else {
            return false;
        }
    }
    // Refuses empty text, a lone sign and a lone separator.
    if (!digit)
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);  // locale-independent
    if (ok)
        value = v;
    return ok;
}

// ---- Dates ---------------------------------------------------------------------------------

QString DateToMysqlformat(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Takes the parts by position from "yyyy-MM-dd" and does not look at the separators or at any time
// that follows. Text that gives no valid date yields today instead of an error.
QDate DateFromMysqlformat(const QString& text, const QDate& today)
{
    const QString s = text.isEmpty() ? QStringLiteral("0000-00-00 00:00:00") : text;
    int year = 0, month = 0, day = 0;
    if (!readInt(s.mid(0, 4), year) || !readInt(s.mid(5, 2), month) || !readInt(s.mid(8, 2), day))
        return today;
    // A zero year or month becomes 1, but a zero day stays and makes the date invalid. Empty text
    // is read as all zeros, so it ends as today, while "0000-00-05" gives 5 January of year 1.
    const QDate date(year == 0 ? 1 : year, month == 0 ? 1 : month, day);
    return date.isValid() ? date : today;
}

// Unlike DateFromMysqlformat this has no fallback: "None" gives a null QDateTime, and other text
// without a full valid date and time, empty text included, throws std::invalid_argument.
// Characters after the seconds, at position 19 and on, are ignored.
QDateTime DateTimeFromMysqlformat(const QString& text)
{
    if (text == QLatin1String("None"))
        return QDateTime();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool read = readInt(text.mid(0, 4), year) && readInt(text.mid(5, 2), month)
                      && readInt(text.mid(8, 2), day) && readInt(text.mid(11, 2), hour)
                      && readInt(text.mid(14, 2), minute) && readInt(text.mid(17, 2), second);
    // Qt has no year 0, so an all-zero date is invalid and ends in the exception below.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!read || !date.isValid() || !time.isValid())
        throw std::invalid_argument("'" + text.toStdString() + "' не является датой и временем");
    return QDateTime(date, time);
}

// ---- Commands and text ---------------------------------------------------------------------------

QString GetExtTransact(ICMD& cmd) { return cmd.GetExtTransact(); }

// Encodes the Windows-1251 bytes, not UTF-8, so a Cyrillic letter takes one escape: "Я 1" becomes
// "%DF%201", or "%DF+1" with spaceAsPlus. Everything but ASCII letters, digits and the space is
// escaped, including the dash, dot and underscore.
QString UrlEncode(const QString& text, bool spaceAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : Cp1251::fromUnicodeLossy(text)) {
        // char may be signed; without the cast a byte above 0x7F could give a negative index into
        // the hex table.
        const auto b = static_cast<unsigned char>(c);
        if (isAsciiAlnum(c)) {
            out += QLatin1Char(c);
        } else if (c == ' ') {
            out += spaceAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

// Computes a keyed HMAC-MD5, not a plain MD5, and returns it as 32 lower-case hex digits. Text and
// key are both hashed as Windows-1251 bytes; another encoding would change the result for Cyrillic
// text.
QString HashCodeMD5(const QString& text, const QString& key)
{
    const QByteArray data = Cp1251::fromUnicodeLossy(text);
    const QByteArray k = Cp1251::fromUnicodeLossy(key);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_md5(), k.constData(), int(k.size()), reinterpret_cast<const unsigned char*>(data.constData()),
              size_t(data.size()), digest, &size))
        throw std::runtime_error("Подпись HMAC-MD5 не вычисляется");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex());
}

QString RandomPwd(int length)
{
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // The loop below never repeats a character, so a length above the alphabet's size could not be
    // reached and the loop would not end.
    if (length > int(alphabet.size()))
        length = int(alphabet.size()) - 1;
    QString out;
    // The system generator draws from the operating system's random source and needs no seeding.
    QRandomGenerator* random = QRandomGenerator::system();
    while (out.size() < length) {
        const QChar c = alphabet.at(int(random->bounded(quint32(alphabet.size()))));
        if (!out.contains(c))
            out += c;
    }
    return out;
}

// The second argument has no effect on the result; passPhrase is what decrypt must be given again
// to read the text back.
QString crypt(const QString& text, const QString& /*key*/, const QByteArray& passPhrase)
{
    return PackStringRC6(text, coOruma, passPhrase);
}

QString decrypt(const QString& text, const QByteArray& passPhrase)
{
    if (text.isEmpty())
        return QString();
    return UnpackStringRC6(text, coOruma, passPhrase);
}

bool CheckEMail(const QString& text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0)
        return false;
    const QString domain = text.mid(at + 1);
    if (domain.size() < 5)
        return false;
    const qsizetype dot = domain.indexOf(u'.');
    return dot >= 0 && dot < domain.size() - 2;
}

// Compares the whole text, ignoring case, with a mask of *, ? and [sets]. It advances all possible
// token positions together, one text character at a time, so several stars cause no backtracking.
// A mask with an unclosed set matches nothing, and an empty mask matches only empty text.
bool WildMatch(const QString& text, const QString& mask)
{
    QList<TMaskToken> tokens;
    // The mask is folded before parsing so that range ends are folded too: "[A-Z]" becomes "[a-z]"
    // and fits the folded text.
    if (!parseMask(mask.toCaseFolded(), tokens))
        return false;
    const QString s = text.toCaseFolded();
    // match[j]: the first i characters match the first j tokens.
    QList<bool> match(tokens.size() + 1, false);
    match[0] = true;
    // Leading stars can stand for no characters, so the positions after them are reachable before
    // any text is read.
    for (qsizetype j = 0; j < tokens.size() && tokens[j].kind == TMaskToken::Star; ++j)
        match[j + 1] = true;
    for (const QChar c : s) {
        QList<bool> next(tokens.size() + 1, false);
        for (qsizetype j = 0; j < tokens.size(); ++j) {
            // A star either takes nothing (next[j]), takes one more character (match[j + 1]) or
            // takes its first (match[j]). next[j] must already be settled, hence the ascending
            // order. For "a*c" and "abc" the reachable positions go 0, then 1 and 2, then 2, then
            // 2 and 3; 3 is the end of the mask, so it matches.
            if (tokens[j].kind == TMaskToken::Star)
                next[j + 1] = next[j] || match[j + 1] || match[j];
            else
                next[j + 1] = match[j] && tokens[j].matches(c);
        }
        match = std::move(next);
    }
    return match.last();
}

QString UTF16Decode(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 >= text.size() || text.at(i + 1) != u'u') {
            out += c;
            continue;
        }
        if (i + 6 > text.size())
            return QStringLiteral("error");
        int code = 0;
        for (qsizetype k = i + 2; k < i + 6; ++k) {
            const int d = hexDigit(text.at(k));
            if (d < 0)
                return QStringLiteral("error");
            code = code * 16 + d;
        }
        out += QChar(char16_t(code));
        // Five here and one from the loop skip the six characters of the escape.
        i += 5;
    }
    return out;
}

bool InArray(const QStringList& array, const QString& text) { return array.contains(text, Qt::CaseSensitive); }

// Deletes every occurrence of remove before splitting, so it can also take out separators. One
// trailing separator adds no part: "a;b" and "a;b;" both give a and b, while "a;;" gives a and an
// empty part. Empty text gives one empty part, not an empty list.
QStringList SplitString(const QString& text, const QString& separator, const QString& remove, bool trimParts)
{
    QString s = text;
    if (!remove.isEmpty())
        s.remove(remove);
    if (separator.isEmpty())
        return {trimParts ? s.trimmed() : s};
    if (!s.endsWith(separator))
        s += separator;
    QStringList parts = s.split(separator);
    parts.removeLast();  // after the final separator
    if (trimParts)
        for (QString& part : parts)
            part = part.trimmed();
    return parts;
}

// A single bad piece throws and no partial list is returned. Empty text throws as well, because
// SplitString gives one empty piece for it.
QList<int> SplitInteger(const QString& text, const QString& separator)
{
    QList<int> out;
    for (const QString& piece : SplitString(text, separator)) {
        int value = 0;
        if (!readInt(piece, value))
            throw std::invalid_argument("'" + piece.toStdString() + "' не является целым числом");
        out.append(value);
    }
    return out;
}

QString FileVersion(const QString& fileName)
{
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(fileName).canonicalFilePath();
    // A missing file has an empty canonical path, and the first test keeps that from counting as a
    // match. Links are resolved on both sides; a file other than the running program gives empty
    // text.
    return !asked.isEmpty() && asked == own ? QCoreApplication::applicationVersion() : QString();
}

// ---- Program state ---------------------------------------------------------------------------

void FillServers(QComboBox& combo, const TIniFile& options)
{
    combo.clear();
    for (const auto& line : options.ReadSectionValues(QStringLiteral("Servers"))) {
        QString value = line.second.trimmed();
        // The colon separates the two parts only when there is no semicolon. "a:b" shows b and
        // stores a; "a:1;b" keeps its colon, showing b and storing "a:1". A value with one part
        // serves as both the shown text and the item's data.
        if (!value.contains(u';'))
            value.replace(u':', u';');
        const QStringList pieces = value.split(u';');
        const QString shown = pieces.size() > 1 ? pieces.at(1) : pieces.at(0);
        combo.addItem(shown, pieces.at(0));
    }
}

QString DoGetMACAddress() { return GetMACAddress(); }

// ---- Controls ------------------------------------------------------------------------------------

void SetHotTrackBtn(bool on, QAbstractButton* button)
{
    if (!button)
        return;
    // This dynamic property is the state that IsHotTrackBtn reads back; the style sheet only shows
    // it.
    button->setProperty("hotTrack", on);
    // A style sheet, because most styles ignore a palette's button colour.
    button->setStyleSheet(on ? QStringLiteral("QAbstractButton { background-color: #FFFFA4; }"
                                              "QAbstractButton:hover { background-color: #D29175; }")
                             : QString());
    // A default push button also answers Enter in its dialog. Other kinds of button have no such
    // setting and change only their colour.
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setDefault(on);
}

bool IsHotTrackBtn(const QAbstractButton* button) { return button && button->property("hotTrack").toBool(); }

void DBGridTitleBtnClick(TGrid& grid, int field, const TWaitHook& wait)
{
    // The hook is called again with false at the end even when nothing could be sorted, so the
    // wait display is closed in that case too.
    if (wait)
        wait(true, QStringLiteral("Подождите пожалуйста"));
    TMemTable* table = grid.Table();
    if (table && table->Active() && field >= 0 && field < grid.FieldCount()) {
        const QString name = grid.FieldName(field);
        // A column marked descending turns ascending; one marked ascending or not marked at all
        // turns descending, so the first click on a column sorts it from the highest value down.
        const bool descending = grid.SortMarker(field) == Qt::DescendingOrder;
        table->SetSortOrder("[" + name + (descending ? "] ASC" : "] DESC"));
    }
    if (wait)
        wait(false, QString());
}

// Lets digits, the minus and Backspace (code 8) through. A separator is written into the field
// here, and the key is then cleared so that it is not entered a second time; other keys are
// cleared too.
void edtDoubleKeyPress(QLineEdit& edit, QChar& key)
{
    if (isAsciiDigit(key) || key == u'-' || key == QChar(8))
        return;
    // On the Russian keyboard layout б and ю sit on the keys of the comma and the point, so the
    // separator works without switching the layout.
    static const QString separators = QStringLiteral(",.бюБЮ");
    if (separators.contains(key)) {
        const QChar sep = DecimalSeparator();
        QString text = edit.text();
        if (!text.contains(sep)) {
            // A separator typed into an empty field gives a leading zero, for example "0,". It
            // goes to the end of the text, wherever the cursor was.
            if (text.isEmpty())
                text = QStringLiteral("0");
            edit.setText(text + sep);
            edit.setCursorPosition(int(edit.text().size()));
        }
    }
    key = QChar();
}

// Stricter than edtDoubleKeyPress: there is no minus, and no separator in an empty field. The
// separator replaces the key instead of being written to the field, so the field itself is left
// untouched here.
void OnKeyPress(QLineEdit& edit, QChar& key)
{
    if (isAsciiDigit(key) || key == QChar(8))
        return;
    const QChar sep = DecimalSeparator();
    if ((key == u'.' || key == u',') && !edit.text().isEmpty() && !edit.text().contains(sep))
        key = sep;
    else
        key = QChar();
}

// ---- Clipboard --------------------------------------------------------------------------------------

void SetClipboardText(const QString& text)
{
    // Without a clipboard the text is dropped silently; StrToClipbrd is the variant that throws in
    // that case.
    if (QClipboard* board = clipboard())
        board->setText(text);
}

void StrToClipbrd(const QString& text, TThreadLog* log)
{
    info(log, QStringLiteral("Start function"));
    QClipboard* board = clipboard();
    if (!board) {
        if (log) {
            log->WriteError(QStringLiteral(" *** StrToClipbrd Exception *** "));
            log->WriteError(QStringLiteral("Message: no clipboard in this process"));
            log->WriteError(QStringLiteral(" ***********  *********** "));
        }
        throw std::runtime_error("Буфер обмена недоступен");
    }
    info(log, QStringLiteral("Copy*"));
    board->setText(text);
    info(log, QStringLiteral("End*"));
}

void StrToClipbrdRus(const QString& text, TThreadLog* log)
{
    info(log, QStringLiteral("Keyboard layout not switched: the desktop does not let a program change it"));
    SetClipboardText(text);
}

// ---- Outside programs ------------------------------------------------------------------------------

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {

QString systemError(int code)
{
    return QStringLiteral("Error code: ") + QString::number(code) + QStringLiteral(" (")
        + SystemErrorText(code) + QLatin1Char(')');
}

// The length of one wait in WaitForShellExecProgInitialize, and so the unit in which its timeout
// is counted.
constexpr int kWaitStepMs = 500;

} // namespace

TShellProcess::TShellProcess() = default;

TShellProcess::~TShellProcess()
{
    if (!FProcess)
        return;
    // An ended process sends no further finished signal, so a deletion tied to that signal would
    // never happen.
    if (FProcess->state() == QProcess::NotRunning) {
        delete FProcess;
        return;
    }
    // Destroying a QProcess ends its program, and the program must outlive its handle: the QProcess
    // stays until the program ends, then reaps it and goes.
    QProcess* p = FProcess;
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    // A program that fails to start gives no finished signal. Other errors must not delete the
    // object here: after a crash finished still follows, and after the rest the program may still
    // be running.
    QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            p->deleteLater();
    });
}

// Works once per object: FProcess is kept even when the start fails, so that WaitStarted can
// report the reason, and a second call is refused. True means only that the start is under way.
bool TShellProcess::Start(const QString& program, const QStringList& arguments, QString& error)
{
    error.clear();
    if (FProcess) {
        error = QStringLiteral("Программа уже запущена");
        return false;
    }
    FProcess = new QProcess;
    // Nobody reads the program's output: a pipe would fill and stall it.
    FProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    // A program that reads its input gets end of file at once instead of waiting for data.
    FProcess->setStandardInputFile(QProcess::nullDevice());
    FProcess->start(program, arguments);
    if (FProcess->state() == QProcess::NotRunning) {
        error = QStringLiteral("Error code: ") + ProcessErrorText(*FProcess);
        return false;
    }
    return true;
}

TShellProcess::TStartState TShellProcess::WaitStarted(int ms, QString& error)
{
    error.clear();
    if (!FProcess) {
        error = systemError(ESRCH);
        return TStartState::Failed;
    }
    switch (FProcess->state()) {
    case QProcess::Running:
        return TStartState::Started;
    case QProcess::Starting:
        if (FProcess->waitForStarted(ms))
            return TStartState::Started;
        // waitForStarted returns false both on a timeout and on a failure; only a process still in
        // the Starting state is worth waiting for again.
        if (FProcess->state() == QProcess::Starting)
            return TStartState::Pending;
        break;
    case QProcess::NotRunning:
        break;
    }
    // Not running: either it never could, or it ran and has ended already.
    if (FProcess->error() != QProcess::FailedToStart)
        return TStartState::Started;
    error = QStringLiteral("Error code: ") + ProcessErrorText(*FProcess);
    return TStartState::Failed;
}

qint64 TShellProcess::ProcessId() const
{
    // Also 0 while the program is not running, since QProcess gives an id only for a live process.
    return FProcess ? FProcess->processId() : 0;
}

bool ShellExecProgram(const QString& verb, const QString& fileName, const QStringList& parameters,
                      TShellProcessPtr& process, QString& Err)
{
    // Cleared first, so after a failure the caller holds no handle, not even the one passed in.
    process.reset();
    Err.clear();
    // Only programs are run here; there is no other verb to honour.
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) {
        Err = systemError(EINVAL);
        return false;
    }
    // A bare name is looked up on PATH, as the shell would; a path is taken as it is.
    const QString path = fileName.contains(QLatin1Char('/')) ? fileName : QStandardPaths::findExecutable(fileName);
    const QFileInfo info(path);
    // findExecutable returns an empty path when it finds nothing on PATH.
    if (path.isEmpty() || !info.exists()) {
        Err = systemError(ENOENT);
        return false;
    }
    // A directory exists too, and is refused here together with files that lack execute
    // permission.
    if (!info.isFile() || !info.isExecutable()) {
        Err = systemError(EACCES);
        return false;
    }
    auto started = std::make_unique<TShellProcess>();
    if (!started->Start(info.absoluteFilePath(), parameters, Err))
        return false;
    process = std::move(started);
    return true;
}

// The outcome is told by Err, not by the result, which is true on each path: Err is empty once the
// program has started, and holds the reason or "Timeout" otherwise. A timeout of -1 waits without
// limit.
bool WaitForShellExecProgInitialize(TShellProcess* process, QString& Err, int timeoutMs,
                                    const std::function<void()>& onProgress)
{
    Err.clear();
    const bool unlimited = timeoutMs == -1;
    // Whole steps only: 1200 ms gives 2 steps, about one second. Below 500 ms there are none, and
    // the function returns at once with Err empty, before it even looks at process.
    const int steps = unlimited ? 0 : timeoutMs / kWaitStepMs;
    if (!unlimited && steps <= 0)
        return true;
    if (!process) {
        Err = systemError(ESRCH);
        return true;
    }
    for (int used = 0;;) {
        switch (process->WaitStarted(kWaitStepMs, Err)) {
        case TShellProcess::TStartState::Started:
        case TShellProcess::TStartState::Failed:
            return true;
        case TShellProcess::TStartState::Pending:
            break;
        }
        // Runs after each unfinished step, the last one before a timeout included, so the caller
        // can keep its window alive during the wait.
        if (onProgress)
            onProgress();
        if (!unlimited && ++used >= steps) {
            Err = QStringLiteral("Timeout");
            return true;
        }
    }
}
