#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/CMD.h"
#include "core/channel/CMDOruma.h"
#include "core/local/UserKey.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TIniFile;

// The login dialog and sequence: true when a session was opened (dmApi then holds the channel, the user key
// and the dictionaries); ServerText receives the displayed name of the chosen server.
bool UserAuthorization(const QString& Caption, const QString& CmdName, bool EnableRegister, QString& ServerText,
                       QWidget* parent = nullptr);

// Opens the new-user registration for a server address, with its heading text. "Регистрация" stays disabled
// while none is set.
using TRegistrationOpener = std::function<void(const QString& Server, const QString& Heading, QWidget* parent)>;
void SetRegistrationOpener(TRegistrationOpener opener);

// The user a completed registration made. The login dialog that is open, or else the next one opened, is
// filled in with it (login, key file, server) once. A user without a login drops the one waiting.
struct TRegisteredUser
{
    QString Login;
    QString KeyFile;   // empty when the key file was not saved
    QString Server;
};
void SetRegisteredUser(const TRegisteredUser& User);

// "Вход пользователя": the key file, login, password and server of a session, with the saved templates and
// the server list.
class TfmAuthorization : public QDialog
{
    Q_OBJECT
public:
    // Works on Options.ini of the data folder (or IniFileName when given).
    explicit TfmAuthorization(QWidget* parent = nullptr, const QString& IniFileName = QString());
    ~TfmAuthorization() override;

    // The login request and everything after it. The steps run on the new session's own channels; only
    // when every one succeeded are the key's certificate files written to the user folder and the new
    // session (channel, key, time difference, dictionaries) installed in the service object, whole; until
    // then it holds what it held before. False with Err (empty when a step showed its own reason or an
    // update was accepted).
    bool DoAuthorizate(const QString& Login, const QString& Password, QString& Err, QList<int32_t>& AccessCommands,
                       ICMDPtr& Channel, const QString& MacAddress, const QString& Script, const QString& CmdName,
                       const QString& Caption, const QString& Server, const QString& KeyFile);
    // Reads the key file; its certificate and private key go into CertFolder (nowhere when it is empty),
    // never into the user folder, which may hold the running session's.
    bool DoLoadKey(const IUserKeyPtr& Key, const QString& FileName, QString& Err,
                   const QString& CertFolder = QString());
    // The login answer's result: 0 true; 6085 and 6088 (a one-time password is wanted) false with an empty
    // Err; anything else false with the answer's result text.
    bool PreProcessresponse(const ICMDPtr& Channel, const IResultCMDPtr& Answer, QString& Err);
    // The settings' section of the newly logged-in key.
    bool ProcessResponse(const ICMDPtr& Channel, const IResultCMDPtr& Answer, QString& Err);
    // The upload file types from the answer of "getlist_files_info".
    bool GetFileInfo(IResultCMDPtr& Answer);

    void GetListTemplates(QComboBox& List, TIniFile& Ini);
    void cbTemplateChange();
    void btnDelClick();
    void btnEditServersClick();
    // The user picked another server: the command map of that server is refreshed in the background.
    void cbServerNameChange(int index);
    void btnKeyFileClick();
    void btnAuthorizateClick();
    void btnRegisterClick();

    // True after "Войти" when the user accepted a program update (the dialog then closes as cancelled).
    bool UpdateAccepted() const { return FUpdateAccepted; }
    QString Version() const { return FVersion; }
    void reject() override;

    QLabel* lblAppName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblUserName = nullptr;
    QComboBox* cbTemplate = nullptr;
    QToolButton* btnDel = nullptr;
    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtKeyFileName = nullptr;
    QAction* actKeyFile = nullptr;     // the key field's browse button
    QComboBox* cbServerName = nullptr;
    QToolButton* btnEditServers = nullptr;
    QPushButton* btnAuthorizate = nullptr;
    QPushButton* btnRegister = nullptr;
    QPushButton* btnCancel = nullptr;

    QString FCMDName;
    QString FCMDCaption;
    IResultCMDPtr FResultCmd;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TSession;
    // The "Сохранить шаблон?" offer after a successful login.
    void OfferTemplate(const QString& TemplateName, const QString& Login, const QString& Password,
                       const QString& KeyFile, const QString& Server);
    bool AskSaveTemplate();
    // Fills the dialog with the user a registration just made, when there is one.
    void TakeRegisteredUser();
    // The user name of the key file in lblUserName ("<>" without a file); the reason when it cannot be read.
    bool ShowKeyUserName(const QString& KeyFile, QString& Reason);
    // Selects the first server item whose value equals Address exactly; none selected otherwise.
    void SelectServerByAddress(const QString& Address);
    QString SelectedServer() const;
    // Runs the post-login steps on the new session's own channels, collecting what they bring into Next;
    // false when one of them failed. The service object is not touched.
    bool RunSessionSteps(const IResultCMDPtr& LoginAnswer, const TWorkerChannelValues& Session, TSession& Next,
                         QList<int32_t>& AccessCommands, QString& Err);
    bool ReadFileInfo(IResultCMDPtr& Answer, const TWorkerChannelValues& Session, IDataSetPtr& Table);

    std::unique_ptr<TIniFile> FIni;
    QString FVersion;
    bool FBusy = false;
    bool FUpdateAccepted = false;
};

// The comma-separated command numbers of "access_comands"; pieces that are not numbers are skipped.
QList<int32_t> ParseAccessCommands(const QString& Text);
// Local date and time minus the answer's date, in days; 0 for an answer without a date.
double AnswerTimeDifference(const QDateTime& Local, const QDateTime& AnswerDate);
// The version label's text: "__v__" in Format replaced by the first three numbers of Version and
// " (Сборка:<fourth>)".
QString FormatVersionLabel(const QString& Format, const QString& Version);
