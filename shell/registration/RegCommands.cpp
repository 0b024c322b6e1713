/*
 * Carries a registration request from channel to key: CreateRegCMD makes the channel, SendRegCMD
 * runs one command on it away from the calling thread, and the answer's Base64 values are checked
 * and put into an IUserKey. WriteKeyFileWithWait then stores the key's record while driving the
 * wait window. The helpers share the global dmApi for log, settings and wait window, and test it
 * for null before use. The regform functions supply small form parts to the dialogs.
 */
#include "shell/registration/RegCommands.h"

#include "core/OffThreadCall.h"
#include "core/ThreadLog.h"
#include "core/answers/LogRedaction.h"
#include "core/service/FieldCaption.h"
#include "core/channel/CMDOruma.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>


namespace {

// Needed before IsBase64, which refuses carriage returns and line feeds, so that a value wrapped
// over several lines is still accepted.
QString WithoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The alphabet is checked on the original characters, before toLatin1 can replace any. The strict
// decode then catches wrong structure: "AB=C" has only permitted characters but misplaced padding.
// Empty text counts as valid, so callers that need data must test for emptiness themselves.
bool IsBase64(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
                        || u == '/' || u == '=';
        if (!ok)
            return false;
    }
    return bool(QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
}

} // namespace

ICMDPtr CreateRegCMD(const QString& Server, bool progress)
{
    TThreadLog* log = dmApi ? dmApi->Log() : nullptr;
    ICMDPtr channel = CreateCMD(Server, log, QString(), QString(), QString(), QString(), false, {},
                                QStringLiteral("1.0"));
    if (progress)
        AttachWaitProgress(channel);
    return channel;
}

bool SendRegCMD(const ICMDPtr& Channel, const QString& Title, const QString& Cmd, const QString& Script,
                const IHybridArrayPtr& Params, int Tries, int WaitMs, IResultCMDPtr& Res, QString& Err,
                bool ShowProgress)
{
    Err.clear();
    if (!Channel) {
        Err = QStringLiteral("CMD is empty");
        return false;
    }
    bool sent = false;
    QString failure;
    const QString mark = Channel->GetExtTransact();
    // Exceptions are caught inside the function handed to RunOffThread and carried out as text, so
    // a throw becomes an ordinary false result. The locals are captured by reference, so
    // RunOffThread must not return before run has ended.
    auto run = [&] {
        try {
            sent = Channel->SendCMDUI(Title, Cmd, Script, Params, Tries, WaitMs, Res, Err, mark, nullptr, true, false,
                                      ShowProgress);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("Неизвестная ошибка");
        }
    };
    // The transfer runs off this thread; the local loop keeps the wait window and the other windows painted.
    RunOffThread(run, dmApi);
    // The exception text replaces whatever Err held. If that text is empty, sent is still false
    // and the code below reports the failure.
    if (!failure.isEmpty()) {
        Err = failure;
        return false;
    }
    // For a request that was not sent, a non-empty explanation from InputRefusalText, built from
    // the parameters and the channel's refused character, takes the place of the general error.
    if (!sent)
        if (const QString text = InputRefusalText(Params, Channel->RefusedCharacter()); !text.isEmpty())
            Err = text;
    return sent;
}

// A null answer or an empty value yields true with empty Bytes; false means only that the text is
// not Base64.
bool DecodeAnswerBase64(const IResultCMDPtr& Answer, const QString& Name, QByteArray& Bytes)
{
    Bytes.clear();
    const QString text = WithoutLineBreaks(Answer ? Answer->GetAnswerValue(Name) : QString());
    if (!IsBase64(text))
        return false;
    Bytes = QByteArray::fromBase64(text.toLatin1());
    return true;
}

bool TakeKeyFromAnswer(const IResultCMDPtr& Answer, IUserKey& Key, QString& Reason)
{
    Reason.clear();
    if (!Answer) {
        Reason = QStringLiteral("Нет ответа сервера");
        return false;
    }
    return TakeKeyFromValues([&Answer](const QString& name) { return Answer->GetAnswerValue(name); }, Key, Reason);
}

// Works in two passes: all four values are fetched and checked before the first Add call, so a
// missing or damaged value leaves Key untouched. If an Add call itself fails, the ones before it
// have already been made, so a Key after false must not be used.
bool TakeKeyFromValues(const std::function<QString(const QString&)>& Value, IUserKey& Key, QString& Reason)
{
    Reason.clear();
    const QStringList names = {QStringLiteral("dekey"), QStringLiteral("crt"), QStringLiteral("key"),
                               QStringLiteral("pfx")};
    QStringList texts;
    for (const QString& name : names) {
        const QString text = WithoutLineBreaks(Value(name));
        // Only "pfx" may be empty. It is still appended, so that texts keeps the order of names
        // and texts[3] exists.
        if (text.isEmpty() && name != QLatin1String("pfx")) {
            Reason = QStringLiteral("В ответе сервера нет данных ключа: ") + name;
            return false;
        }
        if (!IsBase64(text)) {
            Reason = QStringLiteral("Данные ключа в ответе сервера повреждены: ") + name;
            return false;
        }
        texts.append(text);
    }
    return Key.AddDEKEY(QByteArray::fromBase64(texts[0].toLatin1()), Reason) && Key.AddCRT(texts[1], Reason)
           && Key.AddKEY(texts[2], Reason) && Key.AddPFX(texts[3], Reason);
}

// Cuts at the last slash of either kind, whatever the platform: "a/b\c.dat" gives "c.dat". Text
// that ends in a slash gives an empty name, so callers must expect one.
QString SafeBaseName(const QString& Text)
{
    QString name = Text.trimmed();
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString RegProgram() { return OrumaProgramCode; }

QString RegLang() { return dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->Lang() : QString(); }

QString RegSemtraVersion() { return dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->SEMTRAVer() : QString(); }

QString LoggedKeyFileName(const QString& FileName, const QString& HiddenNumber)
{
    QString name = FileName;
    // Replacing an empty string would insert the mask around every character, so an empty number
    // leaves the name as it is.
    if (!HiddenNumber.isEmpty())
        name.replace(HiddenNumber, LogRedaction::Mask());
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void RegLogInfo(const QString& Text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(Text);
}

bool WriteKeyFileWithWait(const QString& FileName, const TParamsFileKey& Record, const TRandomBelow& Random,
                          const QString& HiddenNumber, QString& Reason)
{
    const QString logged = LoggedKeyFileName(FileName, HiddenNumber);
    RegLogInfo(QStringLiteral(">>> Data File (Step 2): ") + logged);
    // QPointer turns null if the window is destroyed meanwhile, which is why each callback tests
    // it again.
    QPointer<TfmWaitMini> wait = dmApi ? dmApi->fmWaitMiniApi : nullptr;
    TKeyFileWriter writer(Random);
    const bool ok = writer.WriteKeyFile(
        FileName, Record, Reason,
        [&] {
            if (wait)
                wait->FormWaitMiniStart(QStringLiteral("Создание файла ключа. Пожалуйста, подождите"), 100);
        },
        [&](int percent) {
            if (wait)
                wait->FormWaitMiniUpdateProgress(percent);
        },
        [&] {
            // Logged when the padding has been made but not yet written, so this line does not
            // prove that the file was saved.
            RegLogInfo(QStringLiteral(">>> Data File (Step 3): ") + logged);
            if (wait)
                wait->FormWaitMiniHide();
        });
    return ok;
}

namespace regform {

QString OptionsFileName(const QString& given)
{
    if (!given.isEmpty())
        return given;
    // The folder and the name are joined without a separator, so either folder string must already
    // end with one.
    return (dmApi ? dmApi->PathSettings : PathData()) + QStringLiteral("Options.ini");
}

QString LangText(const QString& name) { return LangMessage(name); }

QLabel* FieldLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* Field(const char* name, QWidget* parent, bool password)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (password) {
        e->setEchoMode(QLineEdit::Password);
        // The style property takes the mask character as its code; 42 is "*".
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return e;
}

} // namespace regform

