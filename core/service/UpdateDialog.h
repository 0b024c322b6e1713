#pragma once

#include "core/local/ConfigKRV.h"

#include <QDialog>
#include <QString>

#include <atomic>

class QIODevice;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The program update offered by "getlist_program_update".
struct RUpdateData
{
    int Code = 0;
    bool Active = false;
    QString Version;        // at most 16 characters
    QString Description;
    QString URL;            // the installer's address, at most 255 characters
};

// Where the update comes from and how it is checked.
struct TUpdateSource
{
    QString DataFolder;     // the per-user data folder; the installer is saved there
    QString CAFile;         // the server is verified against it; empty: ca.crt beside the program
    QString PublicKey;      // the publisher's public key, PEM (lines may be joined into one)
    int TimeoutMs = 30 * 60 * 1000;
    // The largest installer fetched, in megabytes ([Main] MaxInstallerMB).
    int MaxInstallerMB = TMainOpt::DefaultMaxInstallerMB;
};

// True when the program's version is older than the offered one: both split at "." into four
// numbers (a part that is not a number counts as 0), compared in order.
bool IsOldVersion(const QString& Version, const QString& NewVersion);

// True when signature is a valid SHA-256 signature of data by the key (PEM). False with the reason.
bool VerifyDetachedSignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyPem,
                             QString& Err);
// The same for the bytes of file from its current position to its end, read in blocks.
bool VerifyDetachedSignature(QIODevice& file, const QByteArray& signature, const QString& publicKeyPem,
                             QString& Err);

// The installer's name in the data folder.
inline constexpr const char* UpdateInstallerName = "Setup-update.exe";

class TfmUpdateForm : public QDialog
{
    Q_OBJECT
public:
    TfmUpdateForm(const RUpdateData& data, const TUpdateSource& source, QWidget* parent = nullptr);
    ~TfmUpdateForm() override;

    // Ends with Accepted once the verified installer has been started.
    void btnUpdateClick();
    void btnCancelClick();
    // The expected size of url's body: -1 when the request fails, 0 without "content-length".
    qint64 GetLength(const QString& url);

    qint64 Downloaded() const { return FDownload; }
    QString InstallerPath() const;

    QLineEdit* edtVersion = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QLabel* lblUpdate = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

public:
    void reject() override;

private:
    struct Fetched;
    // url's answer, fetched off this thread while a local event loop keeps the window alive.
    // With a sink the body goes there as it arrives, bounded by maxBytes, instead of into the result.
    Fetched Fetch(const QString& url, const QByteArray& method, bool countProgress, QIODevice* sink = nullptr,
                  qint64 maxBytes = 0);
    void Status(qint64 bytes);
    void FormShow();
    // False with the reason shown; the target is then absent.
    bool Download(QString& target);

    RUpdateData FData;
    TUpdateSource FSource;
    qint64 FDownload = 0;
    bool FBusy = false;
    std::atomic<bool> FCancel{false};
};
