/*
 * Shows a modal dialog that offers a newer program version and, on request, downloads its
 * installer, checks it and starts it. A click on the update button runs Download, which asks for
 * the length, streams the file into a temporary one, fetches the detached signature, verifies it
 * against the configured public key and then gives the file its final name. Each transfer goes
 * through Fetch, where a worker thread does the blocking HTTP call while a nested event loop keeps
 * the window responsive. FBusy and FCancel tie the parts together: closing the window during a
 * transfer raises FCancel, which the worker checks at each transport event.
 */
#include "core/service/UpdateDialog.h"

#include "core/channel/CMD.h"
#include "core/channel/HttpTransport.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

const QString ErrorTitle = QStringLiteral("Ошибка");

void showError(const QString& text, QWidget* parent)
{
    ui::messages().showMessage(ui::MessageKind::Error, ErrorTitle, text, parent);
}

// The first four dot-separated parts as numbers. Missing parts and parts that are not whole
// numbers count as 0, so "1.2.10" gives {1, 2, 10, 0} and "1.3b" gives {1, 0, 0, 0}.
std::array<qint64, 4> versionNumbers(const QString& version)
{
    std::array<qint64, 4> n{0, 0, 0, 0};
    const QStringList parts = version.split(QLatin1Char('.'));
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 v = parts[i].trimmed().toLongLong(&ok);
        n[size_t(i)] = ok ? v : 0;
    }
    return n;
}

// Only https with a host: the installer must not come over a channel anyone on the way can alter.
bool isHttpsAddress(const QString& address)
{
    // Strict parsing makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && !url.host().isEmpty();
}

// Thrown from the transport's event callback to unwind HttpPost on the worker thread; Fetch
// catches it there and reports the transfer as cancelled. It carries no data.
struct CancelledTransfer
{
};

} // namespace

bool IsOldVersion(const QString& Version, const QString& NewVersion)
{
    return versionNumbers(Version) < versionNumbers(NewVersion);
}

namespace {

// Verifies signature over the bytes that feed hands over, block by block (false from feed: unreadable).
bool verifySignature(const std::function<bool(EVP_MD_CTX*)>& feed, const QByteArray& signature,
                     const QString& publicKeyPem, QString& Err)
{
    // The key may be stored with its lines joined, so read the base64 body ourselves.
    static const QRegularExpression pem(
        QStringLiteral("-----BEGIN PUBLIC KEY-----(.*)-----END PUBLIC KEY-----"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pem.match(publicKeyPem);
    if (!m.hasMatch()) {
        Err = QStringLiteral("Открытый ключ издателя обновлений не задан или не в формате PEM");
        return false;
    }
    QString body = m.captured(1);
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    // Decoding stops at the first character that is not base64; the result then tests false, no
    // key is built and the unreadable-key text is returned.
    const auto der = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // d2i_PUBKEY moves the pointer it is given, so it gets this separate one. The decoded bytes
    // stay owned by der, which has to live until the key is parsed.
    const auto* p = reinterpret_cast<const unsigned char*>(der.decoded.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        der ? d2i_PUBKEY(nullptr, &p, long(der.decoded.size())) : nullptr, &EVP_PKEY_free);
    if (!key) {
        Err = QStringLiteral("Открытый ключ издателя обновлений не читается");
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The chain stops at the first failure, so an empty signature is refused before any data is
    // read. The OpenSSL calls report success as exactly 1 and may return negative values on
    // errors, hence the comparison with 1 rather than a plain truth test.
    const bool ok = ctx && !signature.isEmpty()
                    && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
                    && feed(ctx.get())
                    && EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                             size_t(signature.size()))
                           == 1;
    // Every failure past the key shares this text, a read error in feed included.
    if (!ok)
        Err = QStringLiteral("Подпись файла обновления неверна");
    return ok;
}

} // namespace

// For data already in memory: the whole array goes to the digest in one update.
bool VerifyDetachedSignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyPem,
                             QString& Err)
{
    return verifySignature(
        [&](EVP_MD_CTX* ctx) { return EVP_DigestVerifyUpdate(ctx, data.constData(), size_t(data.size())) == 1; },
        signature, publicKeyPem, Err);
}

// Reads from the device's current position to its end, so the caller must rewind a file it has
// just written.
bool VerifyDetachedSignature(QIODevice& file, const QByteArray& signature, const QString& publicKeyPem,
                             QString& Err)
{
    // Read in blocks: an installer of gigabytes is never held whole.
    const auto feed = [&](EVP_MD_CTX* ctx) {
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = file.read(block.data(), block.size());
            if (n < 0)
                return false;
            // Zero bytes can mean the end or merely nothing to read; only a real end counts as
            // complete, otherwise a partly read file would be judged.
            if (n == 0)
                return file.atEnd();
            if (EVP_DigestVerifyUpdate(ctx, block.constData(), size_t(n)) != 1)
                return false;
        }
    };
    return verifySignature(feed, signature, publicKeyPem, Err);
}

// Outcome of one transfer. Cancelled is to be tested first, since a stopped transfer may leave the
// other fields incomplete; Error holds the text of an exception that escaped the HTTP call, and
// Result is what the call returned.
struct TfmUpdateForm::Fetched
{
    THttpPostResult Result;
    bool Cancelled = false;
    QString Error;
};

// Builds the widgets in code; those created with a parent are deleted with the dialog. The
// download label and progress bar start hidden and appear when an update begins, while the version
// and description are filled in at show time.
TfmUpdateForm::TfmUpdateForm(const RUpdateData& data, const TUpdateSource& source, QWidget* parent)
    : QDialog(parent), FData(data), FSource(source)
{
    setObjectName(QStringLiteral("fmUpdateForm"));
    setWindowTitle(QStringLiteral("Обновление программного обеспечения..."));
    setModal(true);
    const QString title = QStringLiteral("ДОСТУПНА НОВАЯ ВЕРСИЯ ПРОГРАММЫ");

    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("pnlTop"));
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::Window, QColor(0x2b, 0x57, 0x9a));
    pal.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(pal);
    auto* bannerText = new QLabel(title, banner);
    bannerText->setObjectName(QStringLiteral("lblTop"));
    QFont big = bannerText->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    bannerText->setFont(big);
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(16, 12, 16, 12);
    bannerLayout->addWidget(bannerText);

    auto* lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);

    auto* lblVersion = new QLabel(QStringLiteral("Версия нового программного обеспечения: "), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    edtVersion = new QLineEdit(this);
    edtVersion->setObjectName(QStringLiteral("edtVersion"));
    edtVersion->setReadOnly(true);

    auto* lblDescription = new QLabel(QStringLiteral("Описание нового программного обеспечения: "), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    mDescription = new QPlainTextEdit(this);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->setReadOnly(true);

    lblUpdate = new QLabel(QStringLiteral("ЗАГРУЗКА ФАЙЛОВ ОБНОВЛЕНИЯ, ПОЖАЛУЙСТА ПОДОЖДИТЕ..."), this);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    lblUpdate->setVisible(false);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);

    btnUpdate = new QPushButton(QStringLiteral("Сохранить"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnUpdate->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnUpdate, &QPushButton::clicked, this, &TfmUpdateForm::btnUpdateClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfmUpdateForm::btnCancelClick);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->addWidget(lblTitle);
    body->addWidget(lblVersion);
    body->addWidget(edtVersion);
    body->addWidget(lblDescription);
    body->addWidget(mDescription, 1);
    body->addWidget(lblUpdate);
    body->addWidget(ProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnCancel);
    body->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(banner);
    root->addLayout(body, 1);
    resize(520, 400);
}

TfmUpdateForm::~TfmUpdateForm() = default;

// The name is fixed, so a new download takes the place of the previous installer in the data
// folder.
QString TfmUpdateForm::InstallerPath() const
{
    return QDir(FSource.DataFolder).filePath(QLatin1String(UpdateInstallerName));
}

// Fills the fields at each show, except during a transfer, when FormShow would enable the buttons
// again.
void TfmUpdateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!FBusy)
        FormShow();
}

void TfmUpdateForm::FormShow()
{
    edtVersion->setText(FData.Version);
    mDescription->setPlainText(FData.Description);
    btnUpdate->setEnabled(true);
    btnCancel->setEnabled(true);
}

void TfmUpdateForm::btnCancelClick() { reject(); }

void TfmUpdateForm::reject()
{
    // While a transfer runs, closing the window stops it; the download then ends with Cancel.
    if (FBusy) {
        // QDialog sends Esc and the window's close button through reject too, so they end up here.
        // The window stays open until Download returns and btnUpdateClick closes it with done().
        FCancel = true;
        return;
    }
    QDialog::reject();
}

// Takes the bytes added since the last report, not the total. The sum is capped at the bar's
// maximum before the cast to int, so a file beyond the int range cannot overflow it; with a
// maximum of 0 the length is unknown and no value is set.
void TfmUpdateForm::Status(qint64 bytes)
{
    FDownload += bytes;
    if (ProgressBar->maximum() > 0)
        ProgressBar->setValue(int(qMin<qint64>(FDownload, ProgressBar->maximum())));
}

// Runs one request and returns after the worker has been joined, which keeps the locals it
// captures by reference alive. Without a sink the body is left in the result; a maxBytes of 0 or
// less leaves the request's own limit unchanged.
TfmUpdateForm::Fetched TfmUpdateForm::Fetch(const QString& url, const QByteArray& method, bool countProgress,
                                            QIODevice* sink, qint64 maxBytes)
{
    Fetched out;
    THttpPostRequest request;
    request.Url = url;
    request.Method = method;
    request.TimeoutMs = FSource.TimeoutMs;
    request.CAFile = FSource.CAFile;
    if (maxBytes > 0)
        request.MaxBodyBytes = maxBytes;
    if (sink)
        // Only the worker touches the file while the transfer runs; this thread waits in its loop.
        request.BodySink = [sink](const char* data, qsizetype size) { return sink->write(data, size) == size; };
    if (request.CAFile.isEmpty()) {
        QString err;
        GetUserKeyCAFile(QString(), request.CAFile, err);
    }
    // The worker reports through queued calls, so nothing of this window is touched off its thread; the bar
    // shows the latest total, with at most one report on its way, however many blocks arrive.
    QPointer<TfmUpdateForm> self(this);
    // Shared by the worker and the queued reports, and held by shared_ptr because a report may run
    // after Fetch has returned. The worker writes total; reported is touched on the window's
    // thread alone, hence not atomic.
    struct Progress
    {
        std::atomic<qint64> total{0};
        std::atomic<bool> queued{false};
        qint64 reported = 0;
    };
    auto progress = std::make_shared<Progress>();
    const std::atomic<bool>* cancel = &FCancel;
    request.OnEvent = [self, cancel, countProgress, progress](THttpEvent event, const QString&, qint64 total) {
        // Checked at every event, also for requests that show no progress, so a stop takes effect
        // at the next event of the transport.
        if (*cancel)
            throw CancelledTransfer{};
        if (event != THttpEvent::Read || !countProgress)
            return;
        progress->total = total;
        // The total is stored before this test, and the report clears the flag before reading the
        // total. A block arriving in between is therefore either seen by that report or queues a
        // new one.
        if (progress->queued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, progress] {
                progress->queued = false;
                const qint64 now = progress->total;
                if (self) {
                    // Passes on the difference: with a total of 300 and 100 already reported,
                    // Status gets 200. A report that runs after the final catch-up in Fetch finds
                    // no difference and adds 0.
                    self->Status(now - progress->reported);
                    progress->reported = now;
                }
            },
            Qt::QueuedConnection);
    };

    QEventLoop loop;
    std::thread worker([&] {
        try {
            out.Result = HttpPost(request);
        } catch (const CancelledTransfer&) {
            out.Cancelled = true;
        } catch (const std::exception& e) {
            out.Error = QString::fromUtf8(e.what());
        } catch (...) {
            out.Error = QStringLiteral("неизвестная ошибка");
        }
        // Queued so that the quit is handled inside exec(); a direct call made before the loop had
        // started would be lost and the window would wait forever.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // A report still queued would come after the window has moved on: its last total is taken here.
    if (countProgress && progress->total != progress->reported) {
        Status(progress->total - progress->reported);
        progress->reported = progress->total;
    }
    // A stop requested after the last event still counts, even when the transfer itself completed.
    if (FCancel)
        out.Cancelled = true;
    return out;
}

// Asks for the size with HEAD. Gives -1 when the request failed, was cancelled or was not answered
// with a 2xx status, and 0 when no length was announced; Download goes on in both cases unless
// cancelled.
qint64 TfmUpdateForm::GetLength(const QString& url)
{
    const Fetched f = Fetch(url, "HEAD", false);
    if (f.Cancelled || !f.Error.isEmpty() || !f.Result.Completed || f.Result.Status / 100 != 2)
        return -1;
    for (const auto& [name, value] : f.Result.Headers) {
        if (!(name + ": " + value).toLower().contains("content-length"))
            continue;
        QByteArray digits;
        for (const char c : value)
            if (c >= '0' && c <= '9')
                digits.append(c);
        return digits.toLongLong();
    }
    return 0;
}

// True when the verified installer lies at target. Each refusal shows its own message, while a
// cancelled transfer returns false silently. On false, target must not be used.
bool TfmUpdateForm::Download(QString& target)
{
    const QString url = FData.URL;
    if (!isHttpsAddress(url)) {
        showError(QStringLiteral("Файл обновления принимается только по адресу https: ") + url, this);
        return false;
    }
    if (FSource.PublicKey.trimmed().isEmpty()) {
        showError(QStringLiteral("Не задан открытый ключ издателя обновлений: файл обновления не может быть проверен"),
                  this);
        return false;
    }
    // A setting below 1 counts as 1 MB, that is 1048576 bytes. The cast comes before the
    // multiplication because 4096 MB would already overflow an int.
    const qint64 maxBytes = qint64(qMax(1, FSource.MaxInstallerMB)) * 1024 * 1024;
    const auto tooLarge = [&] {
        showError(QStringLiteral("Файл обновления больше %1 МБ, он не загружен (настройка [Main] MaxInstallerMB): ")
                          .arg(qMax(1, FSource.MaxInstallerMB))
                      + url,
                  this);
    };

    ProgressBar->setVisible(true);
    FDownload = 0;
    const qint64 length = GetLength(url);
    // An unknown length (-1 or 0) becomes a maximum of 0, which Qt draws as a busy indicator;
    // lengths above the int range are cut to 2147483647.
    ProgressBar->setMaximum(int(qBound(qint64(0), length, qint64(std::numeric_limits<int>::max()))));
    ProgressBar->setValue(0);
    if (FCancel)
        return false;
    // This is just the announced length, so the same limit goes to Fetch below and is applied to
    // the bytes that really arrive.
    if (length > maxBytes) {
        tooLarge();
        return false;
    }

    // The code is the HTTP status when an answer came, else the socket code; an exception's text
    // takes precedence over the reason. A missing file reads like "404 - Not Found".
    const auto failedText = [](const QString& address, const Fetched& f) {
        const int code = f.Result.Completed ? f.Result.Status : f.Result.SocketCode;
        const QString text = !f.Error.isEmpty()           ? f.Error
                             : f.Result.Completed ? f.Result.Reason
                                                  : f.Result.SocketDescr;
        return QStringLiteral("Не удалось получить файл: ") + address + QLatin1Char('\r') + QStringLiteral("Ошибка: ")
               + QString::number(code) + QStringLiteral(" - ") + text;
    };
    // Written under a passing name as it arrives and checked from the disk; only a verified file gets the
    // installer's name, and anything refused or stopped is removed with the temporary file.
    QTemporaryFile temp(QDir(FSource.DataFolder).filePath(QStringLiteral("Setup-update-XXXXXX.part")));
    const auto writeFailed = [&] {
        showError(QStringLiteral("Не удалось записать файл обновления: ") + temp.fileName() + QStringLiteral(": ")
                      + FileErrorText(temp),
                  this);
    };
    if (!temp.open()) {
        writeFailed();
        return false;
    }
    const Fetched file = Fetch(url, "GET", true, &temp, maxBytes);
    if (file.Cancelled)
        return false;
    if (file.Result.BodyTooLarge) {
        tooLarge();
        return false;
    }
    // The flush pushes buffered bytes out now, so a full disk shows up as a write error and not
    // later as a wrong signature.
    if (file.Result.SinkFailed || !temp.flush()) {
        writeFailed();
        return false;
    }
    // Exactly 200 is required: another success status such as 206 could carry just part of the
    // file.
    if (!file.Result.Completed || file.Result.Status != 200) {
        showError(failedText(url, file), this);
        return false;
    }
    const QString sigUrl = url + QStringLiteral(".sig");
    // A signature is a few hundred bytes; a megabyte leaves room for any key.
    const Fetched sig = Fetch(sigUrl, "GET", false, nullptr, qint64(1024) * 1024);
    if (sig.Cancelled)
        return false;
    if (!sig.Result.Completed || sig.Result.Status != 200) {
        showError(QStringLiteral("Подпись файла обновления не получена, файл не принят.\r") + failedText(sigUrl, sig),
                  this);
        return false;
    }

    QString err;
    // Writing left the position at the end, so without the rewind no data would be digested. A
    // failed seek leaves err empty, hence the fallback text.
    if (!temp.seek(0) || !VerifyDetachedSignature(temp, sig.Result.Body, FSource.PublicKey, err)) {
        showError((err.isEmpty() ? QStringLiteral("Подпись файла обновления неверна") : err) + QStringLiteral(": ")
                      + url,
                  this);
        return false;
    }
    target = InstallerPath();
    // QFile::rename does not overwrite an existing file, so the old installer goes first. This
    // happens after verification, so a refused download leaves it in place.
    if (QFile::exists(target) && !QFile::remove(target)) {
        showError(QStringLiteral("Cant delete file ") + target, this);
        return false;
    }
    temp.close();
    // Auto-removal would follow the file to its new name.
    temp.setAutoRemove(false);
    if (!temp.rename(target)) {
        showError(QStringLiteral("Не удалось записать файл обновления: ") + target + QStringLiteral(": ")
                      + FileErrorText(temp),
                  this);
        // Auto-removal is already off, so the leftover has to be deleted by hand.
        QFile::remove(temp.fileName());
        return false;
    }
    // Temporary files are created without the execute right, which the installer needs to be
    // started.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// The dialog ends as Accepted when the installer was started, and as Rejected after a refused,
// failed or cancelled download or a failed start.
void TfmUpdateForm::btnUpdateClick()
{
    if (FBusy)
        return;
    // Set before events are processed: the nested loops still deliver clicks and close requests,
    // and this flag turns the former away and makes the latter a cancel. FCancel is reset so that
    // an earlier stop does not end this run.
    FBusy = true;
    FCancel = false;
    btnUpdate->setEnabled(false);
    btnCancel->setEnabled(false);
    lblUpdate->setVisible(true);
    QCoreApplication::processEvents();

    QString target;
    const bool downloaded = Download(target);
    ProgressBar->setVisible(false);
    FBusy = false;
    if (!downloaded) {
        lblUpdate->setVisible(false);
        done(QDialog::Rejected);
        return;
    }
    QString err;
    // Started detached, so the installer can outlive this program; the data folder is its working
    // folder.
    if (!ui::processes().startDetached(target, {}, FSource.DataFolder, err)) {
        lblUpdate->setVisible(false);
        showError(QStringLiteral("Не удалось запустить файл обновления: ") + target + QLatin1Char('\r') + err, this);
        done(QDialog::Rejected);
        return;
    }
    lblUpdate->setVisible(false);
    btnCancel->setEnabled(true);
    done(QDialog::Accepted);
}
