#include "settlement/registry/FmEdRegExchangeOut.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "settlement/registry/FormRegSendFiles.h"
#include "settlement/registry/RegArchive.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegOpen.h"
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

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TFmEdRegExchangeOut::TFmEdRegExchangeOut(const QString& caption, const QString& step, const QString& sendTime,
                                         const QString& timeStart, const QString& statusText, const QString& name,
                                         const QDate& day, const QString& filter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FStep(step), FDay(day),
      FFilter(filter)
{
    setObjectName(QStringLiteral("FmEdRegExchangeOut"));
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    lblName = new QLabel(name, this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setTextFormat(Qt::PlainText);
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    lblName->setWordWrap(true);
    root->addWidget(lblName);

    auto* info = new QGroupBox(QStringLiteral(" Операционный центр "), this);
    info->setObjectName(QStringLiteral("gbInfo"));
    auto* grid = new QGridLayout(info);
    auto label = [&](const char* objName, const QString& text, int row, int col) {
        auto* l = new QLabel(text, info);
        l->setObjectName(QLatin1String(objName));
        l->setTextFormat(Qt::PlainText);
        grid->addWidget(l, row, col);
        return l;
    };
    label("lblStatusCaption", QStringLiteral("Текущий статус:"), 0, 0);
    lblStatus = label("lblStatus", statusText, 0, 1);
    label("lblScheduleCaption", QStringLiteral("Расписание реестра:"), 1, 0);
    lblSchedule = label("lblSchedule", timeStart, 1, 1);
    label("lblSendTimeCaption", QStringLiteral("Время фактической \nотправки:"), 2, 0);
    lblSendTime = label("lblSendTime", sendTime, 2, 1);
    shpStatus = new QFrame(info);
    shpStatus->setObjectName(QStringLiteral("shpStatus"));
    shpStatus->setFrameShape(QFrame::Box);
    shpStatus->setFixedSize(40, 40);
    grid->addWidget(shpStatus, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    root->addWidget(info);

    auto* send = new QGroupBox(QStringLiteral(" Отправка реестра "), this);
    send->setObjectName(QStringLiteral("gbSend"));
    auto* sendLayout = new QGridLayout(send);
    btnFiles = new QToolButton(send);
    btnFiles->setObjectName(QStringLiteral("btnFiles"));
    btnFiles->setText(QStringLiteral("Файлы"));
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

    const auto guard = [](const std::function<void()>& f) {
        return [f] {
            try {
                f();
            } catch (const std::exception& e) {
                ShowError(QStringLiteral("Внутренняя ошибка: ") + QString::fromUtf8(e.what()));
            }
        };
    };
    connect(miOneFile, &QAction::triggered, this, guard([this] { OneFileClick(); }));
    connect(miSeveralFiles, &QAction::triggered, this, guard([this] { SeveralFilesClick(); }));
    connect(btnBadRegistry, &QPushButton::clicked, this, guard([this] { BadRegistryClick(); }));
    connect(btnSkip, &QPushButton::clicked, this, guard([this] { SkipClick(); }));
    connect(btnOpenSent, &QPushButton::clicked, this, guard([this] { OpenSentClick(); }));
    connect(btnShowSent, &QPushButton::clicked, this, guard([this] { ShowSentClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::accept);
    SetPanelColor(FStatus, shpStatus);
    setMinimumWidth(480);
}

void TFmEdRegExchangeOut::SetStatus(int status)
{
    if (status == FStatus || FStatus == int(TRegStatus::rsAccepted))
        return;
    FStatus = status;
    QString zip, sign, err;
    if (!regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptArchive, FDay, zip, err)
        || !regstorage::BuildFileName(FStep, TExchangeDirection::edOut, u'-', TMessagePartType::mptSign, FDay, sign,
                                      err)) {
        if (dmApi)
            dmApi->WriteError(err);
        return;
    }
    btnFiles->setEnabled(status == 1 || status == 5);
    btnOpenSent->setEnabled(status == 4 || status == 5);
    btnShowSent->setEnabled(status == 4 || status == 5);
    SetPanelColor(status, shpStatus);
}

void TFmEdRegExchangeOut::OneFileClick()
{
    QString folder;
    if (dmApi && dmApi->ConfigKRV) {
        const QString loadDir = dmApi->ConfigKRV->Sign->LoadDir();
        if (!loadDir.isEmpty() && QFileInfo(loadDir).isDir())
            folder = loadDir;
    }
    const QString file = ui::messages().chooseFile(QStringLiteral("Выбор файла реестра"), folder, FFilter, false, this);
    if (file.isEmpty())
        return;
    if (dmApi && dmApi->ConfigKRV)
        dmApi->ConfigKRV->Sign->SetLoadDir(QFileInfo(file).absolutePath());
    sendAndClose({file});
}

void TFmEdRegExchangeOut::SeveralFilesClick()
{
    QStringList files;
    const QString folder = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Sign->LoadDir() : QString();
    if (!SendFiles(files, FFilter, folder, this))
        return;
    sendAndClose(files);
}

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

bool TFmEdRegExchangeOut::SendRegistry(const QStringList& files, QString& reason)
{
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
        for (const QString& f : files)
            items.append({QFileInfo(f).fileName(), f});
        QByteArray archive;
        {
            TWaitScope wait(QStringLiteral("Создание архива с файлами"));
            if (!regarchive::Pack(items, archive, reason))
                return false;
        }
        temporary << tempZip;
        if (!regstorage::ReplaceFile(tempZip, archive, reason))
            return false;
        TDigitalSignaturePtr signer = MakeSigner(reason);
        if (!signer)
            return false;
        temporary << tempSign;
        if (!signer->SignFile(tempZip, tempSign, reason))
            return false;
        QFile signFile(tempSign);
        if (!signFile.open(QIODevice::ReadOnly)) {
            reason = signFile.errorString();
            return false;
        }
        const QByteArray sign = signFile.readAll();
        signFile.close();

        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("registry"), QString::fromLatin1(archive.toBase64()));
        params->SetItems(QStringLiteral("sign"), QString::fromLatin1(sign.toBase64()));
        params->SetItems(QStringLiteral("date"), day);
        params->SetItems(QStringLiteral("step"), FStep);
        const QString flag =
            regstorage::SignFlag(dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Sign->SignType() : QString());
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
        if (!regstorage::DescriptionText(described, description, copyErr)
            || !regstorage::ReplaceFiles({{zipPath, archive}, {signPath, sign}, {iniPath, description}}, copyErr)) {
            if (dmApi)
                dmApi->WriteError(copyErr);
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
    if (OpenStoredRegistry(FStep, lblName->text(), FDay, TExchangeDirection::edOut, reason, this) == TOpenResult::EmptyArchive)
        ShowError(reason);
}

void TFmEdRegExchangeOut::ShowSentClick()
{
    QString reason;
    TWaitScope wait(QStringLiteral("Подождите пожалуйста"));
    if (!RegistryShowInFolder(FStep, TExchangeDirection::edOut, FDay, reason))
        ShowError(reason);
}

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
    const QString filter = QStringLiteral("Документы (") + QString(masks).replace(u';', u' ') + u')';
    TFmEdRegExchangeOut dialog(caption, step, sendTime, timeStart, statusText, name, day, filter, parent);
    dialog.SetStatus(statusCode);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    changed = true;
    return true;
}
