/*
 * Runs the dialog for one incoming registry of a given step and day: download it, open it, record
 * how its processing went, or ask for it to be formed again. EditRegExchangeIn builds the dialog,
 * applies the known status and shows it modally. SetStatus is the centre: it stores FStatus and
 * derives the buttons, the radio pair, the panel colour and the status text from it. Saving and
 * regenerating send the new status first and close the dialog only on success; the caller then
 * learns from FStatus whether anything changed.
 */
#include "settlement/registry/FmEdRegExchangeIn.h"

#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegOpen.h"
#include "settlement/registry/RegStepDialogKit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FieldRefusal.h"

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <stdexcept>

using namespace regexchange;

using regstep::Button;

TFmEdRegExchangeIn::TFmEdRegExchangeIn(const QString& step, const QString& name, const QString& comment,
                                       const QString& formedTime, const QString& timeStart, const QDate& day,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FStep(step), FDay(day)
{
    setObjectName(QStringLiteral("FmEdRegExchangeIn"));
    setWindowTitle(QStringLiteral("Входящий реестр"));
    auto* root = new QVBoxLayout(this);
    const regstep::THeading heading =
        regstep::AddHeading(this, root, name, QStringLiteral(" Информация о реестре "), QString(), timeStart,
                            {"lblFormedCaption", QStringLiteral("Время фактического\nформирования:"), "lblFormed",
                             formedTime});
    lblName = heading.Name;
    lblStatus = heading.Status;
    lblSchedule = heading.Schedule;
    lblFormed = heading.Time;
    shpStatus = heading.Shape;

    auto* ops = new QGroupBox(QStringLiteral(" Операции с реестром "), this);
    ops->setObjectName(QStringLiteral("gbOperations"));
    auto* opsLayout = new QHBoxLayout(ops);
    btnDownload = Button(ops, "btnDownload", QStringLiteral("Скачать реестр"));
    btnOpen = Button(ops, "btnOpen", QStringLiteral("Открыть реестр"));
    btnShowInFolder = Button(ops, "btnShowInFolder", QStringLiteral("Показать в папке"));
    opsLayout->addWidget(btnDownload);
    opsLayout->addWidget(btnOpen);
    opsLayout->addWidget(btnShowInFolder);
    root->addWidget(ops);

    auto* result = new QGroupBox(QStringLiteral(" Результат обработки реестра "), this);
    result->setObjectName(QStringLiteral("gbResult"));
    auto* resultLayout = new QGridLayout(result);
    rbSuccess = new QRadioButton(QStringLiteral("Успешно обработан"), result);
    rbSuccess->setObjectName(QStringLiteral("rbSuccess"));
    rbErrors = new QRadioButton(QStringLiteral("Найдены ошибки"), result);
    rbErrors->setObjectName(QStringLiteral("rbErrors"));
    // Qt does not let an auto-exclusive group go back to nothing checked, and SetStatus needs that
    // state. setRadios keeps the pair exclusive instead.
    rbSuccess->setAutoExclusive(false);
    rbErrors->setAutoExclusive(false);
    resultLayout->addWidget(rbSuccess, 0, 0);
    resultLayout->addWidget(rbErrors, 0, 1);
    // The text "none" stands for no comment and is shown as an empty field.
    memComment = new QPlainTextEdit(comment == QLatin1String("none") ? QString() : comment, result);
    memComment->setObjectName(QStringLiteral("memComment"));
    memComment->setFixedHeight(70);
    resultLayout->addWidget(memComment, 1, 0, 1, 2);
    btnSaveStatus = Button(result, "btnSaveStatus", QStringLiteral("Сохранить статус"));
    btnRegenerate = Button(result, "btnRegenerate", QStringLiteral("Переформировать реестр"));
    // Saving stays off until a result is clicked; regeneration is switched on by showEvent or
    // after a download.
    btnSaveStatus->setEnabled(false);
    btnRegenerate->setEnabled(false);
    resultLayout->addWidget(btnSaveStatus, 2, 0);
    resultLayout->addWidget(btnRegenerate, 2, 1);
    root->addWidget(result);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = Button(this, "btnClose", QStringLiteral("Закрыть"));
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    // The click handlers, apart from Close, run through regstep::Guarded, with OfferErrorStatus
    // receiving the text it reports.
    const auto guard = [this](std::function<void()> f) {
        return regstep::Guarded(std::move(f), [this](const QString& text) { OfferErrorStatus(text); });
    };
    connect(btnDownload, &QPushButton::clicked, this, guard([this] { DownloadClick(); }));
    connect(btnOpen, &QPushButton::clicked, this, guard([this] { OpenClick(); }));
    connect(btnShowInFolder, &QPushButton::clicked, this, guard([this] { ShowInFolderClick(); }));
    connect(btnSaveStatus, &QPushButton::clicked, this, guard([this] { SaveStatusClick(); }));
    connect(btnRegenerate, &QPushButton::clicked, this, guard([this] { RegenerateClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // A click always chooses its result (the pair is exclusive by hand, so that both can be cleared).
    connect(rbSuccess, &QRadioButton::clicked, this, [this] {
        setRadios(true, false);
        btnSaveStatus->setEnabled(true);
        SetPanelColor(int(TRegStatus::rsAccepted), shpStatus);
    });
    // A click always chooses its result (the pair is exclusive by hand, so that both can be cleared).
    connect(rbErrors, &QRadioButton::clicked, this, [this] {
        setRadios(false, true);
        btnSaveStatus->setEnabled(true);
        SetPanelColor(int(TRegStatus::rsError), shpStatus);
    });
    setMinimumWidth(500);
}

void TFmEdRegExchangeIn::setRadios(bool success, bool errors)
{
    // Both changes are made silently, so no listener sees the moment when both or neither are
    // checked. The blockers end with this method.
    const QSignalBlocker a(rbSuccess), b(rbErrors);
    rbSuccess->setChecked(success);
    rbErrors->setChecked(errors);
}

bool TFmEdRegExchangeIn::archiveStored() const
{
    QString zip, err;
    return regstorage::BuildFileName(FStep, TExchangeDirection::edIn, u'-', TMessagePartType::mptArchive, FDay, zip,
                                     err)
           && QFile::exists(zip);
}

// Repeating the current status does nothing unless forced. The received status is the exception,
// so that a second download goes through the whole update again, including the check for the file
// on disk.
void TFmEdRegExchangeIn::SetStatus(int status, bool force)
{
    if (status == FStatus && !force && status != int(TRegStatus::rsRecieveByCorrespondent))
        return;
    FStatus = status;
    QString zip, sign, err;
    // Without both names the error is logged and the update stops here: FStatus is already new,
    // but the controls keep their earlier state.
    if (!regstorage::BuildFileName(FStep, TExchangeDirection::edIn, u'-', TMessagePartType::mptArchive, FDay, zip, err)
        || !regstorage::BuildFileName(FStep, TExchangeDirection::edIn, u'-', TMessagePartType::mptSign, FDay, sign,
                                      err)) {
        if (dmApi)
            dmApi->WriteError(err);
        return;
    }
    btnSaveStatus->setEnabled(false);
    btnOpen->setEnabled(false);
    btnShowInFolder->setEnabled(false);
    // The status alone is not enough to open a registry: the archive must also exist on this
    // computer, as it may have been received elsewhere.
    const bool stored = QFile::exists(zip);
    // Only 2 and 6 decide about the download button; for the other values it stays as it was.
    // Opening and showing in the folder are possible for 3, 4 and 5, and only with a stored
    // archive.
    switch (status) {
    case 2:
        btnDownload->setEnabled(true);
        break;
    case 3:
    case 4:
    case 5:
        btnOpen->setEnabled(stored);
        btnShowInFolder->setEnabled(stored);
        break;
    case 6:
        btnDownload->setEnabled(false);
        break;
    default:
        break;
    }
    // Everything is cleared and locked first, then opened by status. Only 3 lets the user choose a
    // result and write a comment; 4 and 5 show the result already recorded, read-only.
    setRadios(false, false);
    rbSuccess->setEnabled(false);
    rbErrors->setEnabled(false);
    memComment->setEnabled(false);
    if (status == 3) {
        rbSuccess->setEnabled(true);
        rbErrors->setEnabled(true);
        memComment->setEnabled(true);
    } else if (status == 4) {
        setRadios(true, false);
    } else if (status == 5) {
        setRadios(false, true);
    }
    SetPanelColor(status, shpStatus);
    lblStatus->setText(RegStatusToString(status));
}

// The part after the base call runs on the first showing only; without FShown a repeated show
// would connect the comment handler again. It relies on SetStatus having been called before,
// because it reads FStatus.
void TFmEdRegExchangeIn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    // Writing a comment with no result chosen selects the error result, since that is the one that
    // needs an explanation. A choice already made is left alone.
    connect(memComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!rbSuccess->isChecked() && !rbErrors->isChecked()) {
            setRadios(false, true);
            memComment->setFocus();
        }
    });
    if (FStatus == 3 || FStatus == 5)
        btnRegenerate->setEnabled(true);
}

// Logs the text, then asks whether to treat the registry as faulty. On Yes the text becomes the
// comment and the dialog takes the error status; any other answer changes nothing in it.
void TFmEdRegExchangeIn::OfferErrorStatus(const QString& text)
{
    if (dmApi)
        dmApi->WriteError(text);
    if (ui::messages().ask(ui::MessageKind::Error, QStringLiteral("Ошибка"),
                           text + QStringLiteral(".\nУстановить как ошибочный статус?"), this)
        != ui::Answer::Yes)
        return;
    // The text goes in before the status: it can fire the handler that ticks the error button, and
    // SetStatus then sets the pair itself.
    memComment->setPlainText(text);
    SetStatus(int(TRegStatus::rsError));
}

// Success moves the dialog to the received status, and a damaged or internal result offers the
// error status with the reason. Other results leave the status as it is.
void TFmEdRegExchangeIn::DownloadClick()
{
    QString reason;
    const TReceiveResult result = ReceiveRegistry(FStep, FDay, TExchangeDirection::edIn, reason, this);
    switch (result) {
    case TReceiveResult::Received:
        setRadios(false, false);
        SetPanelColor(int(TRegStatus::rsRecieveByCorrespondent), shpStatus);
        SetStatus(int(TRegStatus::rsRecieveByCorrespondent));
        break;
    case TReceiveResult::Damaged:
    case TReceiveResult::Internal:
        OfferErrorStatus(reason);
        break;
    default:
        break;
    }
    // Regeneration is offered after any attempt that was neither declined nor ended by an internal
    // error, so a damaged registry can be requested again.
    if (result != TReceiveResult::Declined && result != TReceiveResult::Internal)
        btnRegenerate->setEnabled(true);
}

void TFmEdRegExchangeIn::OpenClick()
{
    QString reason;
    // Only an empty archive is taken as a fault of the registry itself; other results do not touch
    // the status.
    if (OpenStoredRegistry(FStep, lblName->text(), FDay, TExchangeDirection::edIn, reason, this)
        == TOpenResult::EmptyArchive)
        OfferErrorStatus(reason);
}

void TFmEdRegExchangeIn::ShowInFolderClick()
{
    regstep::ShowInFolder(FStep, TExchangeDirection::edIn, FDay);
}

// The result comes from the radio pair. An error needs a comment, success does not, and with
// neither chosen the user is told to pick one. Each refusal keeps the dialog open.
void TFmEdRegExchangeIn::SaveStatusClick()
{
    if (dmApi)
        dmApi->SetFormLang(this);
    int status = 0;
    const QString comment = memComment->toPlainText();
    if (rbSuccess->isChecked()) {
        status = int(TRegStatus::rsAccepted);
    } else if (rbErrors->isChecked()) {
        status = int(TRegStatus::rsError);
        if (comment.isEmpty()) {
            RefuseTypedField(memComment, QStringLiteral("Укажите подробную информацию об ошибке"));
            return;
        }
    } else {
        ShowError(QStringLiteral("Не выбран статус.\nУкажите новый статус реестра: \"успешно обработан\" или \"ошибки "
                                 "в реестре\""));
        return;
    }
    QString err;
    if (!SetRegistryStatus(FDay, FStep, status, &comment, QStringLiteral("Сохраняем статус обработки"), err)) {
        ShowError(err);
        return;
    }
    // Set only after the status was accepted, so a failed save is not reported as a change.
    // SetStatus is not needed because the dialog closes at once.
    FStatus = status;
    accept();
}

// Sends the regeneration status with an empty comment, so whatever is typed in the field does not
// go along. On failure the dialog stays open with FStatus untouched.
void TFmEdRegExchangeIn::RegenerateClick()
{
    QString err;
    const QString empty;
    if (!SetRegistryStatus(FDay, FStep, int(TRegStatus::rsOnRegeneration), &empty,
                           QStringLiteral("Отправка запроса на переформирование реестра"), err)) {
        ShowError(err);
        return;
    }
    FStatus = int(TRegStatus::rsOnRegeneration);
    accept();
}

bool EditRegExchangeIn(const QString& step, const QString& name, QString& error, bool& changed,
                       const QString& comment, int statusCode, const QString& formedTime, const QString& timeStart,
                       const QDate& day, QWidget* parent)
{
    error.clear();
    TFmEdRegExchangeIn dialog(step, name, comment, formedTime, timeStart, day, parent);
    // Forced, so that the controls are set up even if the code equals the initial FStatus. It must
    // come before the dialog is shown, as showEvent reads the status.
    dialog.SetStatus(statusCode, true);
    ExecModal(dialog);
    // Compares statuses, not the way the dialog was closed: opened with 2 and saved as accepted it
    // gives true, while closing it untouched gives false. A download that moved the status counts
    // too.
    changed = dialog.Status() != statusCode;
    return true;
}
