#pragma once

#include "access/support/ThreadMessageOperation.h"
#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The accounts of the topic's user, "zenk - summ curr" a line.
class TThreadSubListZenks : public TThreadMessageOperation
{
    Q_OBJECT
public:
    TThreadSubListZenks(const QString& userId, QListWidget* box);

protected:
    bool GetData() override;
    void SetData() override;

private:
    QString FUserId;
    QPointer<QListWidget> FBox;
    IDataSetPtr FTable;
};

// The digital passports of the topic's user, "serial от passport_date" a line; a failure is shown.
class TThreadPassports : public TThreadMessageOperation
{
    Q_OBJECT
public:
    TThreadPassports(const QString& userId, QListWidget* box);

protected:
    bool GetData() override;
    void SetData() override;
    void Failed() override;

private:
    QString FUserId;
    QPointer<QListWidget> FBox;
    IDataSetPtr FTable;
    QString FErr;
};

// "Переписка с пользователем": the messages of one topic with their attachments, the answer with files, the
// topic's state, and beside them who the user is.
class TfmAdminSupportMsg1 : public QDialog
{
    Q_OBJECT
public:
    TfmAdminSupportMsg1(const QString& userId, const QString& topic, const QString& userName,
                        const QString& created, const QString& subject, QWidget* parent = nullptr);
    ~TfmAdminSupportMsg1() override;

    // One file to send.
    struct TSendFile
    {
        QString Name;
        QString Path;
        QString Ext;
    };

    // The photo of a single user; the error box on failure.
    void LoadAvatar();
    // Starts the two loaders, 100 and 200 milliseconds from now.
    void StartLoaders();
    void StartPassportsLoader();
    // Fetches the correspondence and rebuilds the message area.
    void GetData();
    void SendClick();
    void AddFileClick();
    void AddFile(const QString& path);
    void DeleteFileClick();
    // The attachment of `message` named `fileName`: a picture is previewed, another file saved.
    void DownloadClick(const QString& message, const QString& fileName);
    void FinStatClick();
    void RegInfoClick();
    void PassportsClick();
    void LevelTrustClick();
    void VizLevelTrustExecute();
    void MagicValueExecute();

    const QList<TSendFile>& FilesToSend() const { return FFiles; }
    // The message panels in their order, top to bottom.
    QList<QWidget*> MessagePanels() const;

    QLabel* lblTopic = nullptr;
    QLabel* lblCreated = nullptr;
    QScrollArea* sbMessages = nullptr;
    QPlainTextEdit* mMessage = nullptr;
    QPushButton* btnSendMsg = nullptr;
    QListWidget* lbFiles = nullptr;
    QToolButton* btnAddFile = nullptr;
    QToolButton* btnDeleteFile = nullptr;
    QWidget* pnlSide = nullptr;
    QLabel* imgAvatar = nullptr;
    QLabel* lblUserCaption = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* lblUserId = nullptr;
    QLabel* lblZenks = nullptr;
    QListWidget* lbZenks = nullptr;
    QLabel* lblPassports = nullptr;
    QListWidget* lbPassports = nullptr;
    QPushButton* btnFinStat = nullptr;
    QPushButton* btnRegInfo = nullptr;
    QPushButton* btnPassports = nullptr;
    QPushButton* btnLevelTrust = nullptr;
    QToolButton* btnBindMenu = nullptr;
    QToolButton* btnStatusMenu = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aVizLevelTrust = nullptr;
    QAction* aMagicValue = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showUser();
    void setDataOnPanel(const IResultCMDPtr& answer);
    QWidget* messagePanel(const QString& inc, const QString& header, const QString& text, bool ofUser,
                          const IDataSetPtr& files);
    void sendState(const QString& title, const QString& cmd, const QList<QPair<QString, QString>>& change);

    QString FUserId, FTopic, FUserName, FCreated, FSubject;
    IResultCMDPtr FMessages;
    QList<TSendFile> FFiles;
    QVBoxLayout* FPanels = nullptr;
    bool FArmed = false;
};

// Shows the correspondence of a topic modally (what the shell's ShowSupportDialog runs); true when it closed
// with OK (it has no such button).
bool ShowSupportCorrespondence(const QString& userId, const QString& topic, const QString& userName,
                       const QString& created, const QString& subject, QWidget* parent = nullptr);
