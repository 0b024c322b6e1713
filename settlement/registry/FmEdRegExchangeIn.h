#pragma once

#include <QDate>
#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// One incoming registry of the day: downloaded, verified and stored here, opened and shown in its folder, and
// answered with the result of its processing or a request to form it again.
class TFmEdRegExchangeIn : public QDialog
{
    Q_OBJECT
public:
    TFmEdRegExchangeIn(const QString& step, const QString& name, const QString& comment, const QString& formedTime,
                       const QString& timeStart, const QDate& day, QWidget* parent = nullptr);

    int Status() const { return FStatus; }
    // Takes the status (3 always) and sets the controls by it.
    void SetStatus(int status, bool force = false);

    void DownloadClick();
    void OpenClick();
    void ShowInFolderClick();
    void SaveStatusClick();
    void RegenerateClick();
    // The error-status offer for a damaged or empty archive or an unexpected error.
    void OfferErrorStatus(const QString& text);

    QLabel *lblName = nullptr, *lblStatus = nullptr, *lblSchedule = nullptr, *lblFormed = nullptr;
    QFrame* shpStatus = nullptr;
    QPushButton *btnDownload = nullptr, *btnOpen = nullptr, *btnShowInFolder = nullptr;
    QRadioButton *rbSuccess = nullptr, *rbErrors = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QPushButton *btnSaveStatus = nullptr, *btnRegenerate = nullptr, *btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setRadios(bool success, bool errors);
    bool archiveStored() const;

    QString FStep;
    QDate FDay;
    int FStatus = -1;
    bool FShown = false;
};

// The dialog for the step; always true. `changed` when its status at closing differs from `statusCode`.
bool EditRegExchangeIn(const QString& step, const QString& name, QString& error, bool& changed,
                       const QString& comment, int statusCode, const QString& formedTime, const QString& timeStart,
                       const QDate& day, QWidget* parent = nullptr);
