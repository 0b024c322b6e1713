/*
 * Sends one step's registry for one day: the chosen files are packed into an archive, the archive
 * is signed, both go to the server, and a copy with a description is stored on this computer.
 * EditRegExchangeOut works out the file filter, creates the dialog, gives it the current status
 * and runs it modally. Both ways of choosing files meet in sendAndClose, which calls SendRegistry
 * and closes the dialog only on success. FStep and FDay are fixed at construction and identify the
 * registry in the storage names, server commands and opening calls. FStatus decides which of the
 * file buttons are enabled.
 */
#include "settlement/registry/FmEdRegExchangeOut.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/MessageService.h"
#include "settlement/registry/FormRegSendFiles.h"
#include "settlement/registry/RegArchive.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegOpen.h"
#include "settlement/registry/RegStepDialogKit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FileTypes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace regexchange;

using regstep::Button;

// The window flags ask for a title bar without a close button, so the dialog is left by its own
// buttons or by Esc. The controls are only created and wired here; enabling them by status is left
// to SetStatus, which needs them to exist.
TFmEdRegExchangeOut::TFmEdRegExchangeOut(const QString& caption, const QString& step, const QString& sendTime,
                                         const QString& timeStart, const QString& statusText, const QString& name,
                                         const QDate& day, const QString& filter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FStep(step), FDay(day),
      FFilter(filter)
{
    setObjectName(QStringLiteral("FmEdRegExchangeOut"));
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    const regstep::THeading heading =
        regstep::AddHeading(this, root, name, QStringLiteral(" Операционный центр "), statusText, timeStart,
                            {"lblSendTimeCaption", QStringLiteral("Время фактической \nотправки:"), "lblSendTime",
                             sendTime});
    // The heading widgets come from the shared kit; the pointers are kept because shpStatus is
    // recoloured later and the text of lblName is passed on when the stored registry is opened.
    lblName = heading.Name;
    lblStatus = heading.Status;
    lblSchedule = heading.Schedule;
    lblSendTime = heading.Time;
    shpStatus = heading.Shape;

    auto* send = new QGroupBox(QStringLiteral(" Отправка реестра "), this);
    send->setObjectName(QStringLiteral("gbSend"));
    auto* sendLayout = new QGridLayout(send);
    btnFiles = new QToolButton(send);
    btnFiles->setObjectName(QStringLiteral("btnFiles"));
    btnFiles->setText(QStringLiteral("Файлы"));
    // With InstantPopup a press opens the menu at once, so the button has no click handler and the
    // work hangs on the two menu actions.
    btnFiles->setPopupMode(QToolButton::InstantPopup);
    btnFiles->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnFiles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pmFiles = new QMenu(btnFiles);
    miOneFile = pmFiles->addAction(QStringLiteral("Выбрать файл и отправить"));
    miOneFile->setObjectName(QStringLiteral("miOneFile"));
    miSeveralFiles = pmFiles->addAction(QStringLiteral("Отправить несколько файлов"));
    miSeveralFiles->setObjectName(QStringLiteral("miSeveralFiles"));
    btnFiles->setMenu(pmFiles);
    sendLayout->addWidget(btnFiles, 0, 0);
    btnBadRegistry = Button(send, "btnBadRegistry", QStringLiteral("Плохой реестр"));
    btnBadRegistry->setToolTip(QStringLiteral("Установить статус \"Плохой реестр\""));
    sendLayout->addWidget(btnBadRegistry, 0, 1);
    btnOpenSent = Button(send, "btnOpenSent", QStringLiteral("Открыть отправленный файл"));
    sendLayout->addWidget(btnOpenSent, 1, 0);
    btnShowSent = Button(send, "btnShowSent", QStringLiteral("Показать в папке отправленный файл"));
    sendLayout->addWidget(btnShowSent, 1, 1);
    btnSkip = Button(send, "btnSkip", QStringLiteral("Пропустить реестр"));
    sendLayout->addWidget(btnSkip, 2, 0, 1, 2);
    root->addWidget(send);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnCancel = Button(this, "btnCancel", QStringLiteral("Отмена"));
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);

    // Wraps a handler in regstep::Guarded with ShowError as its way to show a text. An exception
    // must not leave a slot into the Qt event loop, so connect new handlers through this too.
    const auto guard = [](std::function<void()> f) {
        return regstep::Guarded(std::move(f), [](const QString& text) { ShowError(text); });
    };
    connect(miOneFile, &QAction::triggered, this, guard([this] { OneFileClick(); }));
    connect(miSeveralFiles, &QAction::triggered, this, guard([this] { SeveralFilesClick(); }));
    connect(btnBadRegistry, &QPushButton::clicked, this, guard([this] { BadRegistryClick(); }));
    connect(btnSkip, &QPushButton::clicked, this, guard([this] { SkipClick(); }));
    connect(btnOpenSent, &QPushButton::clicked, this, guard([this] { OpenSentClick(); }));
    connect(btnShowSent, &QPushButton::clicked, this, guard([this] { ShowSentClick(); }));
    // Cancel ends in accept, not reject, so EditRegExchangeOut reports `changed` after it. Esc
    // goes through QDialog's reject and reports no change.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::accept);
    // Paints the starting status here because SetStatus(0) returns at once: FStatus is already 0.
    SetPanelColor(FStatus, shpStatus);
    setMinimumWidth(480);
}

// A repeated status does nothing, and rsAccepted is final: once FStatus holds it, later calls are
// ignored, including those made after sending or receiving.
void TFmEdRegExchangeOut::SetStatus(int status)
{
    if (status == FStatus || FStatus == int(TRegStatus::rsAccepted))
        return;
    FStatus = status;
    QString zip, sign, err;
    // The paths are not used further here; building them checks that this step and day have
    // storage names. If they can't be built, the error goes to WriteError and the buttons and
    // colour stay as they were.
    if (!regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptArchive, FDay, zip, err)
        || !regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptSign, FDay, sign,
                                      err)) {
        if (dmApi)
            dmApi->WriteError(err);
        return;
    }
    // Status 1 allows only choosing files, 4 only opening or showing what was sent, 5 all three;
    // with 2, for example, all three are off. The skip and bad registry buttons do not depend on
    // the status.
    btnFiles->setEnabled(status == 1 || status == 5);
    btnOpenSent->setEnabled(status == 4 || status == 5);
    btnShowSent->setEnabled(status == 4 || status == 5);
    SetPanelColor(status, shpStatus);
}

void TFmEdRegExchangeOut::OneFileClick()
{
    QString folder;
    // The remembered folder is offered only while it still exists; otherwise the chooser gets an
    // empty folder.
    if (dmApi && dmApi->ConfigKRV) {
        const QString loadDir = dmApi->ConfigKRV->Sign->LoadDir();
        if (!loadDir.isEmpty() && QFileInfo(loadDir).isDir())
            folder = loadDir;
    }
    const QString file = ui::messages().chooseFile(QStringLiteral("Выбор файла реестра"), folder, FFilter, false, this);
    if (file.isEmpty())
        return;
    // Remembered before sending, so the next choice starts in this folder even if the sending
    // fails.
    if (dmApi && dmApi->ConfigKRV)
        dmApi->ConfigKRV->Sign->SetLoadDir(QFileInfo(file).absolutePath());
    sendAndClose({file});
}

// Unlike OneFileClick, hands the remembered folder over without checking it and does not update it
// here. A false from SendFiles ends the click with no message from this method.
void TFmEdRegExchangeOut::SeveralFilesClick()
{
    QStringList files;
    const QString folder = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Sign->LoadDir() : QString();
    if (!SendFiles(files, FFilter, folder, this))
        return;
    sendAndClose(files);
}

// On failure the dialog stays open with its status unchanged, so the user can choose again.
void TFmEdRegExchangeOut::sendAndClose(const QStringList& files)
{
    QString reason;
    if (!SendRegistry(files, reason)) {
        ShowError(reason);
        return;
    }
    SetStatus(int(TRegStatus::rsRecieveByCorrespondent));
    accept();
}

// Works in a fixed order: names, file checks, packing, signing, sending, storing. A checked
// failure up to and including the sending gives false with `reason`; once the server command has
// succeeded, a failed local copy still gives true, because the registry has been sent.
bool TFmEdRegExchangeOut::SendRegistry(const QStringList& files, QString& reason)
{
    // Declared before `remove`, which holds a reference to it, so the list is still alive when the
    // destructor deletes the files. This covers each return and an exception alike.
    QStringList temporary;
    struct TRemove
    {
        QStringList& Paths;
        ~TRemove()
        {
            for (const QString& p : Paths)
                QFile::remove(p);
        }
    } remove{temporary};
    try {
        const QString day = FDay.toString(QStringLiteral("yyyy-MM-dd"));
        QString tempZip, tempSign;
        if (!regstorage::BuildTemporaryFileName(QStringLiteral("Registry-Out"), QStringLiteral(".zip"), u'~', tempZip,
                                                reason)
            || !regstorage::BuildTemporaryFileName(QStringLiteral("Registry-Out"), QStringLiteral(".sign"), u'~',
                                                   tempSign, reason))
            return false;
        QString zipPath, signPath, iniPath;
        // The storage names are built before anything is sent, so a name that can't be built stops
        // the work while the server has nothing yet.
        if (!regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptArchive, FDay,
                                       zipPath, reason)
            || !regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptSign, FDay,
                                          signPath, reason)
            || !regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptIni, FDay,
                                          iniPath, reason))
            return false;
        if (files.isEmpty()) {
            reason = QStringLiteral("Перечень файлов на отправку пуст");
            return false;
        }
        // One missing or zero-length file refuses the whole sending, before any packing begins.
        for (const QString& f : files) {
            const QFileInfo fi(f);
            if (!fi.isFile()) {
                reason = QStringLiteral("Файл не найден: ") + f;
                return false;
            }
            if (fi.size() <= 0) {
                reason = QStringLiteral("Файл пуст: ") + f;
                return false;
            }
        }
        QList<regarchive::TPackItem> items;
        // The first value is the name without its folder, the second the full path:
        // "D:/out/pay.txt" gives "pay.txt" and "D:/out/pay.txt".
        for (const QString& f : files)
            items.append({QFileInfo(f).fileName(), f});
        // These same bytes are written out for signing, sent and stored. Packing again for any of
        // these steps could give different bytes, which the signature would not match.
        QByteArray archive;
        {
            TWaitScope wait(QStringLiteral("Создание архива с файлами"));
            if (!regarchive::Pack(items, archive, reason))
                return false;
        }
        // Listed before the file is written, so that a partly written one is removed as well;
        // tempSign below follows the same order.
        temporary << tempZip;
        if (!regstorage::ReplaceFile(tempZip, archive, reason))
            return false;
        TDigitalSignaturePtr signer = MakeSigner(reason);
        if (!signer)
            return false;
        temporary << tempSign;
        // The signer works on files, not on bytes in memory, which is why the archive goes to disk
        // first and the signature is read back afterwards.
        if (!signer->SignFile(tempZip, tempSign, reason))
            return false;
        QFile signFile(tempSign);
        if (!signFile.open(QIODevice::ReadOnly)) {
            reason = FileErrorWithName(signFile);
            return false;
        }
        const QByteArray sign = signFile.readAll();
        signFile.close();

        IHybridArrayPtr params = CreateHybridArray();
        // Base64 makes four characters of every three bytes, so a 3,000,000 byte archive travels
        // as 4,000,000 characters, held in memory beside the archive itself.
        params->SetItems(QStringLiteral("registry"), QString::fromLatin1(archive.toBase64()));
        params->SetItems(QStringLiteral("sign"), QString::fromLatin1(sign.toBase64()));
        params->SetItems(QStringLiteral("date"), day);
        params->SetItems(QStringLiteral("step"), FStep);
        const QString flag =
            regstorage::SignFlag(dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Sign->SignType() : QString());
        // Without a flag the parameter is left out altogether instead of being sent as 0.
        if (!flag.isEmpty())
            params->SetItems(QStringLiteral("sign_flag"), flag.toInt());
        IResultCMDPtr res;
        if (!SendRegistryCommand(QStringLiteral("Отправка реестра на сервер"), QStringLiteral("add_registry"), params,
                                 1, 0, res, reason))
            return false;

        // The last chosen file is described first.
        QList<regstorage::TRegFileDescription> described;
        for (auto it = files.crbegin(); it != files.crend(); ++it)
            described.append({*it, QString(), QString()});
        QString copyErr;
        QByteArray description;
        // Who signed is kept with what is stored, so that the print names the signer of this registry and of no
        // other one (one received from the server, or stored by another login).
        const QString signedBy = dmApi && dmApi->UserKey ? dmApi->UserKey->GetUserName() : QString();
        // Failures from here go to `copyErr`, not `reason`, since they concern only the local
        // copy. If the description can't be made, none of the three files is replaced.
        if (!regstorage::DescriptionText(described, description, copyErr, signedBy)
            || !regstorage::ReplaceFiles({{zipPath, archive}, {signPath, sign}, {iniPath, description}}, copyErr)) {
            if (dmApi)
                dmApi->WriteError(copyErr);
            // Shown here because the true that follows tells sendAndClose to close without a
            // message. A false would keep the dialog open and invite a second sending.
            ShowError(QStringLiteral("Реестр подписан и отправлен, но не сохранен на этом компьютере: ") + copyErr);
            return true;
        }
        ShowInfo(QStringLiteral("Реестр успешно подписан и отправлен"));
        return true;
    } catch (const std::exception& e) {
        reason = QStringLiteral("Внутренняя ошибка: ") + QString::fromUtf8(e.what());
        return false;
    }
}

// Cancelling the input and leaving it empty end alike: a message, and the dialog stays open.
// FStatus is not touched; the new status goes out through SetRegistryStatus, and the dialog closes
// only if that succeeds.
void TFmEdRegExchangeOut::BadRegistryClick()
{
    QString comment;
    if (!ui::messages().inputValue(QStringLiteral("Комментарий"), QStringLiteral("Описание проблемы/ошибки:"), comment,
                                   this)
        || comment.isEmpty()) {
        ShowError(QStringLiteral("Необходимо указать комментарий!"));
        return;
    }
    QString err;
    if (!SetRegistryStatus(FDay, FStep, int(TRegStatus::rsError), &comment, QStringLiteral("Сохраняем статус обработки"),
                           err)) {
        ShowError(err);
        return;
    }
    accept();
}

// Same path as BadRegistryClick, but no comment is asked for: nullptr is passed in its place.
void TFmEdRegExchangeOut::SkipClick()
{
    QString err;
    if (!SetRegistryStatus(FDay, FStep, int(TRegStatus::rsPassed), nullptr, QStringLiteral("Сохраняем статус обработки"),
                           err)) {
        ShowError(err);
        return;
    }
    accept();
}

// Opens the copy stored on this computer, and asks for it with ReceiveRegistry only when the
// archive file is absent.
void TFmEdRegExchangeOut::OpenSentClick()
{
    QString zip, err;
    if (!regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptArchive, FDay, zip,
                                   err)) {
        ShowError(err);
        return;
    }
    if (!QFile::exists(zip)) {
        QString reason;
        // Only Received goes on to the opening below. Damaged and Internal show their reason; any
        // other result ends the click without a message from here.
        switch (ReceiveRegistry(FStep, FDay, TExchangeDirection::edOut, reason, this)) {
        case TReceiveResult::Received:
            SetStatus(int(TRegStatus::rsRecieveByCorrespondent));
            break;
        case TReceiveResult::Damaged:
        case TReceiveResult::Internal:
            ShowError(reason);
            return;
        default:
            return;
        }
    }
    QString reason;
    // EmptyArchive is the one result reported here; the others pass without a message from this
    // method.
    if (OpenStoredRegistry(FStep, lblName->text(), FDay, TExchangeDirection::edOut, reason, this)
        == TOpenResult::EmptyArchive)
        ShowError(reason);
}

void TFmEdRegExchangeOut::ShowSentClick()
{
    regstep::ShowInFolder(FStep, TExchangeDirection::edOut, FDay);
}

// False has two meanings: with `error` filled, the file masks could not be obtained and no dialog
// was shown; with `error` empty, the dialog was left by Esc.
bool EditRegExchangeOut(const QString& caption, const QString& step, QString& error, bool& changed, int statusCode,
                        const QString& sendTime, const QString& timeStart, const QString& statusText,
                        const QString& name, const QDate& day, QWidget* parent)
{
    changed = false;
    error.clear();
    QString masks;
    try {
        masks = SessionFilesInfo().Filter(QStringLiteral("add_registry"), QStringLiteral("registry"),
                                          QStringLiteral("step"), step);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    // Turns the semicolons between masks into the spaces a Qt file filter expects: "*.xls;*.xml"
    // becomes "Документы (*.xls *.xml)".
    const QString filter = QStringLiteral("Документы (") + QString(masks).replace(u';', u' ') + u')';
    TFmEdRegExchangeOut dialog(caption, step, sendTime, timeStart, statusText, name, day, filter, parent);
    // Set before the dialog is run, so that it first appears with its buttons and colour matching
    // the status.
    dialog.SetStatus(statusCode);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // Set on any accept without comparing statuses, so closing by Cancel counts as a change too.
    changed = true;
    return true;
}
