#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// One outgoing registry of the day: the files chosen here are packed, signed, sent and stored; what was sent
// can be opened or shown in its folder; the registry can be skipped or marked as bad.
class TFmEdRegExchangeOut : public QDialog
{
    Q_OBJECT
public:
    TFmEdRegExchangeOut(const QString& caption, const QString& step, const QString& sendTime,
                        const QString& timeStart, const QString& statusText, const QString& name, const QDate& day,
                        const QString& filter, QWidget* parent = nullptr);

    int Status() const { return FStatus; }
    // Takes the status and sets the buttons by it; a dialog at status 4 keeps it.
    void SetStatus(int status);

    void OneFileClick();
    void SeveralFilesClick();
    // Packs, signs, sends and stores the files; false with the reason shown by the caller.
    bool SendRegistry(const QStringList& files, QString& reason);
    void BadRegistryClick();
    void SkipClick();
    void OpenSentClick();
    void ShowSentClick();

    QLabel *lblName = nullptr, *lblStatus = nullptr, *lblSchedule = nullptr, *lblSendTime = nullptr;
    QFrame* shpStatus = nullptr;
    QToolButton* btnFiles = nullptr;
    QMenu* pmFiles = nullptr;
    QAction *miOneFile = nullptr, *miSeveralFiles = nullptr;
    QPushButton *btnBadRegistry = nullptr, *btnOpenSent = nullptr, *btnShowSent = nullptr, *btnSkip = nullptr,
                *btnCancel = nullptr;

private:
    void sendAndClose(const QStringList& files);

    QString FStep;
    QDate FDay;
    QString FFilter;
    int FStatus = 0;
};

// The dialog for the step: true when it was closed by one of its buttons (`changed` then set, and the journal
// fetches the day again); false with `error` when it could not be opened.
bool EditRegExchangeOut(const QString& caption, const QString& step, QString& error, bool& changed, int statusCode,
                        const QString& sendTime, const QString& timeStart, const QString& statusText,
                        const QString& name, const QDate& day, QWidget* parent = nullptr);
