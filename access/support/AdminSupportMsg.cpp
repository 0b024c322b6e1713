/*
 * Shows one support topic as a dialog: its messages with attachments, an answer box with files to
 * send, and a side panel about the customer. GetData fetches the topic, keeps the answer in
 * FMessages and rebuilds the message panels; attachment buttons later take their bytes from that
 * kept answer, without another request. SendClick sends the text and files in one command and then
 * calls GetData to show the result. The avatar is loaded directly, while the account and passport
 * lists come from two loader classes started by timers. ShowSupportCorrespondence ties these steps
 * together and runs the dialog modally.
 */
#include "access/support/AdminSupportMsg.h"

#include "access/support/FmEditAdvUser.h"
#include "access/support/PreviewImage.h"
#include "access/support/SupportModel.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/service/AccessHelpers.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace support;

namespace {

const QString kLoaderLog = QStringLiteral("LogThreadOperation.log");
// How far one wheel notch moves the message list, in scroll bar units.
constexpr int kWheelStep = 15;

// Judges by the extension alone, in any letter case. DownloadClick uses it to choose between
// preview and saving, so a type missing here, such as .gif, is offered for saving.
bool IsPicture(const QString& name)
{
    const QString n = name.toLower();
    return n.endsWith(QLatin1String(".jpg")) || n.endsWith(QLatin1String(".jpeg")) || n.endsWith(QLatin1String(".png"))
           || n.endsWith(QLatin1String(".bmp"));
}

// Where a file of the other side is written: the temporary folder under its base name only.
QString TemporaryPath(const QString& name, const QString& fallback)
{
    // mkpath also succeeds when the folder exists already. The name is appended directly, so
    // PathTemporary() has to end with a separator.
    QDir().mkpath(PathTemporary());
    return PathTemporary() + SafeFileName(name, fallback);
}

// Gives an empty string when there is no dmApi or no user key, so callers can compare it without
// checking either.
QString OwnId()
{
    return dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
}

} // namespace

// ---- Loaders --------------------------------------------------------------------------------------------

TThreadSubListZenks::TThreadSubListZenks(const QString& userId, QListWidget* box)
    : TThreadMessageOperation(box, kLoaderLog), FUserId(userId), FBox(box)
{
}

// Failures go to the log and no message box is opened from here: the account list is only side
// information, and the dialog stays usable without it.
bool TThreadSubListZenks::GetData()
{
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("uid"), FUserId);
    IResultCMDPtr res;
    QString err;
    if (!Send(QStringLiteral("Получение списка счетов субдилера"), QStringLiteral("sub_getlist_zenk"),
              kSubdealerScript, p, 1, 0, res, err)) {
        Log()->WriteError(QStringLiteral("Cmd: sub_getlist_zenk. ") + err);
        return false;
    }
    // Checking the columns here is what allows SetData to use their indexes untested. SetData must
    // therefore run only after this has returned true.
    if (!listload::FirstTable(res, FTable, err)
        || !listload::HasColumns(FTable, {QStringLiteral("zenk"), QStringLiteral("summ"), QStringLiteral("curr")},
                                 err)) {
        Log()->WriteError(QStringLiteral("Error in geting table: ") + err
                          + QStringLiteral(". (cmd: sub_getlist_zenk)."));
        return false;
    }
    return true;
}

// Replaces the list's rows with one line per account: number, dash, formatted amount, currency.
// FTable is used without a null check and has to come from a successful GetData.
void TThreadSubListZenks::SetData()
{
    if (!FBox)
        return;
    FBox->clear();
    const int cZenk = listload::Column(FTable, QStringLiteral("zenk"));
    const int cSumm = listload::Column(FTable, QStringLiteral("summ"));
    const int cCurr = listload::Column(FTable, QStringLiteral("curr"));
    for (int row = 0; row < FTable->GetRowCount(); ++row)
        FBox->addItem(listload::Cell(FTable, row, cZenk) + QStringLiteral(" - ")
                      + FormatAmountText(listload::Cell(FTable, row, cSumm)) + u' ' + listload::Cell(FTable, row, cCurr));
    FBox->update();
}

TThreadPassports::TThreadPassports(const QString& userId, QListWidget* box)
    : TThreadMessageOperation(box, kLoaderLog), FUserId(userId), FBox(box)
{
}

// Finds the passport table in the trust answer and checks its columns. Unlike the account loader
// it leaves the error in FErr, where Failed picks it up.
bool TThreadPassports::GetData()
{
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("id_user"), FUserId);
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение параметров доверия к пользователю"), QStringLiteral("right_getparams_trust"),
              kRightsScript, p, 1, 0, res, FErr))
        return false;
    // The trust answer may lead with its group table: the passports are the first table listing series.
    const IDataSetCollectionPtr tables = res->GetTables();
    // With a group table first and the passports second, index 0 has no "serial" column and is
    // passed over, and index 1 is taken and ends the search. A missing collection ends the loop at
    // once.
    for (int i = 0; tables && i < tables->GetCount(); ++i) {
        const IDataSetPtr t = tables->GetItemByIndex(i);
        if (t && t->GetHeader()->IndexOf(QStringLiteral("serial")) >= 0) {
            FTable = t;
            break;
        }
    }
    // Without a table that has "serial" the first one is taken, so that this test or the column
    // check below ends the load with false instead of leaving SetData a null table.
    if (!FTable && !listload::FirstTable(res, FTable, FErr))
        return false;
    return listload::HasColumns(FTable, {QStringLiteral("serial"), QStringLiteral("passport_date"),
                                         QStringLiteral("count")},
                                FErr);
}

void TThreadPassports::SetData()
{
    if (!FBox)
        return;
    FBox->clear();
    const int cSerial = listload::Column(FTable, QStringLiteral("serial"));
    const int cDate = listload::Column(FTable, QStringLiteral("passport_date"));
    const int cCount = listload::Column(FTable, QStringLiteral("count"));
    // Rows whose count is the text "0" are left out; the others appear as series and date.
    for (int row = 0; row < FTable->GetRowCount(); ++row)
        if (listload::Cell(FTable, row, cCount) != QLatin1String("0"))
            FBox->addItem(listload::Cell(FTable, row, cSerial) + QStringLiteral(" от ")
                          + FormatDateText(listload::Cell(FTable, row, cDate)));
    FBox->update();
}

// Shows the error kept in FErr, but stays silent without a list to fill or without a channel.
void TThreadPassports::Failed()
{
    if (FBox && HasChannel())
        ShowError(FErr);
}

// ---- The dialog -----------------------------------------------------------------------------------------

TfmAdminSupportMsg1::TfmAdminSupportMsg1(const QString& userId, const QString& topic, const QString& userName,
                                         const QString& created, const QString& subject, QWidget* parent)
    : QDialog(parent)
    , FUserId(userId)
    , FTopic(topic)
    , FUserName(userName)
    , FCreated(created)
    , FSubject(subject)
{
    // The order matters: showUser works on labels, buttons and lists that exist only after build.
    build();
    showUser();
}

TfmAdminSupportMsg1::~TfmAdminSupportMsg1()
{
    // The avatar and previewed pictures are written to this folder by TemporaryPath; they are
    // removed when the dialog goes.
    ClearTempDirectory(PathTemporary());
}

// Makes the widgets, menus and shortcuts and connects them, but requests nothing from the server.
// The data arrives later through GetData, LoadAvatar and StartLoaders.
void TfmAdminSupportMsg1::build()
{
    setObjectName(QStringLiteral("fmAdminSupportMsg1"));
    setWindowTitle(QStringLiteral("Переписка с пользователем"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* root = new QHBoxLayout(this);
    auto* main = new QVBoxLayout;
    root->addLayout(main, 1);

    auto* header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("Тема:"), this), 0, 0, Qt::AlignTop);
    lblTopic = new QLabel(FSubject, this);
    lblTopic->setObjectName(QStringLiteral("lblTopic"));
    // The subject is text from elsewhere. With the default format Qt would render something that
    // looks like markup; as plain text it is shown as written.
    lblTopic->setTextFormat(Qt::PlainText);
    lblTopic->setWordWrap(true);
    QFont bold = lblTopic->font();
    bold.setBold(true);
    lblTopic->setFont(bold);
    header->addWidget(lblTopic, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Создана:"), this), 0, 2, Qt::AlignTop);
    lblCreated = new QLabel(this);
    lblCreated->setObjectName(QStringLiteral("lblCreated"));
    lblCreated->setTextFormat(Qt::PlainText);
    qint64 days = 0;
    // days is filled by the call. If the creation date cannot be used the label stays empty, with
    // neither date nor day count.
    if (DaysSince(FCreated, QDateTime::currentDateTime(), days))
        lblCreated->setText(FormatDateText(FCreated) + u'\n' + QString::number(days) + QStringLiteral(" дн. назад"));
    header->addWidget(lblCreated, 0, 3);
    header->setColumnStretch(1, 1);
    btnBindMenu = new QToolButton(this);
    btnBindMenu->setObjectName(QStringLiteral("btnBindMenu"));
    btnBindMenu->setText(QStringLiteral("Привязка"));
    btnBindMenu->setPopupMode(QToolButton::InstantPopup);
    btnStatusMenu = new QToolButton(this);
    btnStatusMenu->setObjectName(QStringLiteral("btnStatusMenu"));
    btnStatusMenu->setText(QStringLiteral("Изменить статус"));
    btnStatusMenu->setPopupMode(QToolButton::InstantPopup);
    header->addWidget(btnBindMenu, 0, 4);
    header->addWidget(btnStatusMenu, 0, 5);
    main->addLayout(header);

    auto* bind = new QMenu(btnBindMenu);
    // Adds a named menu entry that runs its function under GuardedAction. The function is copied
    // into the connection, as the caller's lambda is gone by the time the entry is chosen.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { GuardedAction(run); });
        return a;
    };
    const QString paramsTitle = QStringLiteral("Редактирование параметров топика");
    const QString paramsCmd = QStringLiteral("admin_set_support_topic_params");
    // Nothing is sent unless the access number editor returns true. The command is the one of the
    // next entry, with the same bind_me flag; the added advuser_access_num is what tells the two
    // apart.
    item(bind, "miBindTo", QStringLiteral("Привязать..."), [=, this] {
        QString num;
        if (EditAdvUserAccessNum(num, this))
            sendState(paramsTitle, paramsCmd,
                      {{QStringLiteral("bind_me"), QStringLiteral("1")}, {QStringLiteral("advuser_access_num"), num}});
    });
    item(bind, "miBindMe", QStringLiteral("Привязать ко мне"),
         [=, this] { sendState(paramsTitle, paramsCmd, {{QStringLiteral("bind_me"), QStringLiteral("1")}}); });
    item(bind, "miUntieMe", QStringLiteral("Отвязать от меня"),
         [=, this] { sendState(paramsTitle, paramsCmd, {{QStringLiteral("untie_me"), QStringLiteral("1")}}); });
    btnBindMenu->setMenu(bind);
    auto* status = new QMenu(btnStatusMenu);
    item(status, "miMarkUnread", QStringLiteral("Пометить как непрочитанное"),
         [=, this] { sendState(paramsTitle, paramsCmd, {{QStringLiteral("mark_as_unread"), QStringLiteral("1")}}); });
    item(status, "miIgnore", QStringLiteral("Ответ не требуется"),
         [=, this] { sendState(paramsTitle, paramsCmd, {{QStringLiteral("ignore"), QStringLiteral("1")}}); });
    // Closing has a command of its own and needs just the topic, which sendState adds, so the list
    // of changes is empty.
    item(status, "miCloseTopic", QStringLiteral("Закрыть тему"), [this] {
        sendState(QStringLiteral("Закрытие топика тех. поддержки"), QStringLiteral("admin_close_support_topic"), {});
    });
    btnStatusMenu->setMenu(status);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splMessages"));
    sbMessages = new QScrollArea(split);
    sbMessages->setObjectName(QStringLiteral("sbMessages"));
    // The inner widget follows the width of the viewport, which makes long messages wrap. That is
    // why the horizontal scroll bar can be switched off.
    sbMessages->setWidgetResizable(true);
    sbMessages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("pnlMessages"));
    FPanels = new QVBoxLayout(area);
    FPanels->setContentsMargins(4, 4, 4, 4);
    FPanels->setSpacing(0);
    // The stretch keeps a few messages at the top instead of spreading them over the height. It
    // has to remain the last item: setDataOnPanel clears the layout down to this one item and
    // inserts the panels before it.
    FPanels->addStretch();
    sbMessages->setWidget(area);
    // Wheel events of a scroll area reach its viewport, so the filter sits there and not on the
    // area.
    sbMessages->viewport()->installEventFilter(this);

    auto* answer = new QWidget(split);
    auto* answerLayout = new QHBoxLayout(answer);
    answerLayout->setContentsMargins(0, 4, 0, 0);
    mMessage = new QPlainTextEdit(answer);
    mMessage->setObjectName(QStringLiteral("mMessage"));
    // No label stands beside the answer box: a message about its text names it so.
    mMessage->setProperty("caption", QStringLiteral("Сообщение"));
    answerLayout->addWidget(mMessage, 1);
    auto* filesBox = new QVBoxLayout;
    filesBox->addWidget(new QLabel(QStringLiteral("Файлы для отправки:"), answer));
    lbFiles = new QListWidget(answer);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setMaximumWidth(220);
    filesBox->addWidget(lbFiles);
    auto* fileButtons = new QHBoxLayout;
    btnAddFile = new QToolButton(answer);
    btnAddFile->setObjectName(QStringLiteral("btnAddFile"));
    btnAddFile->setIcon(QIcon::fromTheme(QStringLiteral("mail-attachment"), style()->standardIcon(QStyle::SP_FileIcon)));
    btnAddFile->setToolTip(QStringLiteral("Добавить файл"));
    btnDeleteFile = new QToolButton(answer);
    btnDeleteFile->setObjectName(QStringLiteral("btnDeleteFile"));
    btnDeleteFile->setIcon(
        QIcon::fromTheme(QStringLiteral("edit-delete"), style()->standardIcon(QStyle::SP_TrashIcon)));
    btnDeleteFile->setToolTip(QStringLiteral("Удалить файл"));
    fileButtons->addWidget(btnAddFile);
    fileButtons->addWidget(btnDeleteFile);
    fileButtons->addStretch();
    filesBox->addLayout(fileButtons);
    answerLayout->addLayout(filesBox);
    btnSendMsg = new QPushButton(QStringLiteral("Отправить"), answer);
    btnSendMsg->setObjectName(QStringLiteral("btnSendMsg"));
    answerLayout->addWidget(btnSendMsg, 0, Qt::AlignBottom);
    split->addWidget(sbMessages);
    split->addWidget(answer);
    // When the window grows the messages take four parts of the added height and the answer one.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setSizes({520, 130});
    main->addWidget(split, 1);

    pnlSide = new QWidget(this);
    pnlSide->setObjectName(QStringLiteral("pnlSide"));
    pnlSide->setFixedWidth(250);
    auto* side = new QVBoxLayout(pnlSide);
    side->setContentsMargins(4, 0, 0, 0);
    imgAvatar = new QLabel(pnlSide);
    imgAvatar->setObjectName(QStringLiteral("imgAvatar"));
    imgAvatar->setFixedSize(240, 180);
    imgAvatar->setAlignment(Qt::AlignCenter);
    imgAvatar->setFrameShape(QFrame::StyledPanel);
    side->addWidget(imgAvatar);
    lblUserCaption = new QLabel(QStringLiteral("Пользователь:"), pnlSide);
    lblUserCaption->setObjectName(QStringLiteral("lblUserCaption"));
    side->addWidget(lblUserCaption);
    lblUserName = new QLabel(pnlSide);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblUserName->setTextFormat(Qt::PlainText);
    lblUserName->setWordWrap(true);
    lblUserName->setFont(bold);
    side->addWidget(lblUserName);
    lblUserId = new QLabel(pnlSide);
    lblUserId->setObjectName(QStringLiteral("lblUserId"));
    lblUserId->setTextFormat(Qt::PlainText);
    lblUserId->setWordWrap(true);
    lblUserId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    side->addWidget(lblUserId);
    lblZenks = new QLabel(QStringLiteral("Счета:"), pnlSide);
    lblZenks->setObjectName(QStringLiteral("lblZenks"));
    side->addWidget(lblZenks);
    lbZenks = new QListWidget(pnlSide);
    lbZenks->setObjectName(QStringLiteral("lbZenks"));
    side->addWidget(lbZenks);
    lblPassports = new QLabel(QStringLiteral("Паспорта:"), pnlSide);
    lblPassports->setObjectName(QStringLiteral("lblPassports"));
    side->addWidget(lblPassports);
    lbPassports = new QListWidget(pnlSide);
    lbPassports->setObjectName(QStringLiteral("lbPassports"));
    lbPassports->setMaximumHeight(90);
    side->addWidget(lbPassports);
    const auto userButton = [this, side](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, pnlSide);
        b->setObjectName(QLatin1String(name));
        side->addWidget(b);
        return b;
    };
    btnFinStat = userButton("btnFinStat", QStringLiteral("Финансовая статистика"));
    btnRegInfo = userButton("btnRegInfo", QStringLiteral("Регистрационная информация"));
    btnPassports = userButton("btnPassports", QStringLiteral("Паспорта пользователя"));
    btnLevelTrust = userButton("btnLevelTrust", QStringLiteral("Уровень доверия"));
    // Starts disabled and is enabled by two shortcuts in turn: Ctrl+Alt+T arms it for a user with
    // the right, then Ctrl+Alt+S enables the button.
    btnLevelTrust->setEnabled(false);
    side->addStretch();
    root->addWidget(pnlSide);

    aRefresh = new QAction(QStringLiteral("Обновить данные"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    aRefresh->setShortcut(QKeySequence::Refresh);
    // No menu or button shows this action, so it has to be added to the dialog for its shortcut to
    // work. The same goes for the two actions below.
    addAction(aRefresh);
    aVizLevelTrust = new QAction(this);
    aVizLevelTrust->setObjectName(QStringLiteral("aVizLevelTrust"));
    aVizLevelTrust->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    addAction(aVizLevelTrust);
    aMagicValue = new QAction(this);
    aMagicValue->setObjectName(QStringLiteral("aMagicValue"));
    aMagicValue->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    addAction(aMagicValue);

    // Connects a signal to a method without arguments. The inner lambda takes no parameters, so
    // the checked flag of clicked and triggered is dropped, and the call runs under GuardedAction.
    const auto on = [this](auto* sender, auto signal, void (TfmAdminSupportMsg1::*slot)()) {
        connect(sender, signal, this, [this, slot] { GuardedAction([this, slot] { (this->*slot)(); }); });
    };
    on(aRefresh, &QAction::triggered, &TfmAdminSupportMsg1::GetData);
    on(aVizLevelTrust, &QAction::triggered, &TfmAdminSupportMsg1::VizLevelTrustExecute);
    on(aMagicValue, &QAction::triggered, &TfmAdminSupportMsg1::MagicValueExecute);
    on(btnSendMsg, &QPushButton::clicked, &TfmAdminSupportMsg1::SendClick);
    on(btnAddFile, &QToolButton::clicked, &TfmAdminSupportMsg1::AddFileClick);
    on(btnDeleteFile, &QToolButton::clicked, &TfmAdminSupportMsg1::DeleteFileClick);
    on(btnFinStat, &QPushButton::clicked, &TfmAdminSupportMsg1::FinStatClick);
    on(btnRegInfo, &QPushButton::clicked, &TfmAdminSupportMsg1::RegInfoClick);
    on(btnPassports, &QPushButton::clicked, &TfmAdminSupportMsg1::PassportsClick);
    on(btnLevelTrust, &QPushButton::clicked, &TfmAdminSupportMsg1::LevelTrustClick);
    resize(1000, 680);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Adapts the side panel to whom the topic is with: no name, one user, or several recipients.
// Without a name it only clears the name label and leaves the other widgets as build made them.
void TfmAdminSupportMsg1::showUser()
{
    if (FUserName.isEmpty()) {
        lblUserName->clear();
        return;
    }
    // An id of exactly 15 characters stands for one user; other lengths hide the lists and buttons
    // that make sense for one person.
    const bool single = FUserId.size() == 15;
    for (QWidget* w : std::initializer_list<QWidget*>{btnFinStat, btnRegInfo, btnPassports, btnLevelTrust, lbZenks,
                                                      lbPassports})
        w->setVisible(single);
    if (single) {
        lblUserName->setText(FUserName);
        // Such a name describes a group of recipients even though the id has the length of a
        // single one. The user buttons and lists are therefore disabled, and no ID line is
        // written.
        if (FUserName.contains(QStringLiteral("ПОЛУЧАТЕЛЕЙ: "))) {
            for (QWidget* w : std::initializer_list<QWidget*>{btnFinStat, btnRegInfo, btnPassports})
                w->setEnabled(false);
            for (QListWidget* box : {lbZenks, lbPassports}) {
                box->clear();
                box->setEnabled(false);
            }
        } else {
            lblUserId->setText(QStringLiteral("ID: ") + FUserId);
            btnFinStat->setEnabled(true);
        }
    } else {
        // With several recipients the captions and the name label are hidden, and the name text
        // goes into the ID label, the one still visible.
        for (QWidget* w : std::initializer_list<QWidget*>{lblUserCaption, lblZenks, lblPassports, lblUserName})
            w->hide();
        lblUserId->setText(FUserName);
    }
}

QList<QWidget*> TfmAdminSupportMsg1::MessagePanels() const
{
    QList<QWidget*> out;
    // The stretch at the end is an item without a widget, so it is passed over and just the
    // message panels are returned, top to bottom.
    for (int i = 0; i < FPanels->count(); ++i)
        if (QWidget* w = FPanels->itemAt(i)->widget())
            out << w;
    return out;
}

void TfmAdminSupportMsg1::LoadAvatar()
{
    // A picture exists for one user only, so a list of ids, told by its length or a semicolon,
    // sends no request.
    if (FUserId.size() != 15 || FUserId.contains(u';') || !dmApi)
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("uid"), FUserId);
    p->SetItems(QStringLiteral("user_data_param"), QStringLiteral("avatar"));
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The tests run in order and stop at the first failure, so a table is looked at only after a
    // successful request and err belongs to the step that failed.
    if (!dmApi->SendCMDUI(QStringLiteral("Получение регистрационной информации"), QStringLiteral("sub_get_user_info"),
                          kSubdealerScript, p, 2, 100, res, err)
        || !listload::NamedTable(res, QStringLiteral("user_data"), table, err)
        || !listload::HasColumns(table, {QStringLiteral("alias"), QStringLiteral("value")}, err)) {
        ShowError(err);
        return;
    }
    const int cAlias = listload::Column(table, QStringLiteral("alias"));
    const int cValue = listload::Column(table, QStringLiteral("value"));
    for (int row = 0; row < table->GetRowCount(); ++row) {
        if (listload::Cell(table, row, cAlias) != QLatin1String("avatar"))
            continue;
        QByteArray picture;
        QString name;
        // A value that cannot be decoded ends the load quietly and the avatar frame stays empty.
        if (!DecodeAvatar(listload::Cell(table, row, cValue), picture, name))
            return;
        // The name comes out of the decoded value, so it goes through TemporaryPath, which reduces
        // it to a base name and has a fallback.
        const QString path = TemporaryPath(name, QStringLiteral("avatar.png"));
        if (!StringToFile(picture, path)) {
            ShowError(QStringLiteral("Не удалось записать файл: ") + path);
            return;
        }
        QPixmap pixmap(path);
        // Bytes that are no readable image give a null pixmap and leave the label alone. Others
        // are fitted into 240 by 180 with their proportions kept: 480 by 480 becomes 180 by 180.
        if (!pixmap.isNull())
            imgAvatar->setPixmap(pixmap.scaled(imgAvatar->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
}

void TfmAdminSupportMsg1::StartLoaders()
{
    if (FUserId.isEmpty() || FUserName.contains(QStringLiteral("ПОЛУЧАТЕЛЕЙ: ")))
        return;
    // The loaders start one after the other, at 100 and 200 ms. With the dialog as their context,
    // the timers do not fire once it has been destroyed.
    QTimer::singleShot(100, this, [this] { (new TThreadSubListZenks(FUserId, lbZenks))->start(); });
    QTimer::singleShot(200, this, [this] { StartPassportsLoader(); });
}

// Separate from StartLoaders because PassportsClick starts it again after a change.
void TfmAdminSupportMsg1::StartPassportsLoader()
{
    (new TThreadPassports(FUserId, lbPassports))->start();
}

// Fetches the topic's messages and rebuilds the panels; used for the first load, the refresh
// shortcut and after sending. A failed request returns early, so the messages already shown and
// their attachments remain available.
void TfmAdminSupportMsg1::GetData()
{
    if (!dmApi)
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("topic"), FTopic);
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Получение списка сообщений"), QStringLiteral("admin_getlist_support_messages"),
                          kSupportScript, p, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // The answer also carries the bodies of the attached files. It is kept because DownloadClick
    // reads them from here when a button is pressed.
    FMessages = res;
    const TWaitMiniScope wait(QStringLiteral("Подождите пожалуйста"));
    // The area is hidden while panels are deleted and inserted, so that the user does not see each
    // step. setDataOnPanel returns here after an error in the tables too, and the area is shown
    // again.
    sbMessages->hide();
    setDataOnPanel(res);
    sbMessages->show();
}

void TfmAdminSupportMsg1::setDataOnPanel(const IResultCMDPtr& answer)
{
    // Runs until just the stretch is left. takeAt hands over the layout item but not the widget
    // behind it, so the panel and the item are deleted separately.
    while (FPanels->count() > 1) {
        QLayoutItem* item = FPanels->takeAt(0);
        delete item->widget();
        delete item;
    }
    QString err;
    IDataSetPtr messages, files;
    // Both tables are checked before the first panel is made, since messagePanel reads the files
    // table for each message. The old panels are gone by now, so after an error the list is empty.
    if (!listload::NamedTable(answer, QStringLiteral("messages"), messages, err)
        || !listload::NamedTable(answer, QStringLiteral("files"), files, err)
        || !listload::HasColumns(messages, {QStringLiteral("inc"), QStringLiteral("text"), QStringLiteral("admin"),
                                            QStringLiteral("dt"), QStringLiteral("author")},
                                 err)
        || !listload::HasColumns(files, {QStringLiteral("message"), QStringLiteral("filename_real"),
                                         QStringLiteral("filebody")},
                                 err)) {
        ShowError(err);
        return;
    }
    const int cInc = listload::Column(messages, QStringLiteral("inc"));
    const int cText = listload::Column(messages, QStringLiteral("text"));
    const int cAdmin = listload::Column(messages, QStringLiteral("admin"));
    const int cDt = listload::Column(messages, QStringLiteral("dt"));
    const int cAuthor = listload::Column(messages, QStringLiteral("author"));
    // Added from the last row up, each above the others, so the panels read in the table's order.
    for (int row = messages->GetRowCount() - 1; row >= 0; --row) {
        // An admin value of "0" marks a message from the customer, and any other one from the
        // support side; the flag decides the side and colour of the panel.
        QWidget* panel = messagePanel(listload::Cell(messages, row, cInc),
                                      FormatDateText(listload::Cell(messages, row, cDt)) + QStringLiteral(" - ")
                                          + listload::Cell(messages, row, cAuthor),
                                      listload::Cell(messages, row, cText),
                                      listload::Cell(messages, row, cAdmin) == QLatin1String("0"), files);
        FPanels->insertWidget(0, panel);
    }
}

// Builds the panel of one message: header, selectable text and a button for each file whose
// "message" value matches inc. The panel has no parent yet; inserting it into the layout gives it
// one.
QWidget* TfmAdminSupportMsg1::messagePanel(const QString& inc, const QString& header, const QString& text,
                                           bool ofUser, const IDataSetPtr& files)
{
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("pnlMessage") + inc);
    auto* outerLayout = new QVBoxLayout(outer);
    // The wide margin pushes the frame aside as in a chat: customer messages leave 50 pixels free
    // on the right, answers of the support side 50 on the left.
    outerLayout->setContentsMargins(ofUser ? 5 : 50, 5, ofUser ? 50 : 5, 5);
    auto* frame = new QFrame(outer);
    frame->setObjectName(QStringLiteral("frmMessage"));
    const QColor back = ofUser ? QColor(211, 243, 207) : QColor(200, 238, 247);
    // The rule names the frame by its object name, so the border and background do not spread to
    // the labels and buttons inside it.
    frame->setStyleSheet(QStringLiteral("QFrame#frmMessage { background: %1; border: 1px solid #b0b0b0; "
                                        "border-radius: 6px; }")
                             .arg(back.name()));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 5, 8, 5);
    auto* head = new QLabel(header, frame);
    head->setObjectName(QStringLiteral("lblHeader"));
    head->setTextFormat(Qt::PlainText);
    QFont italic = head->font();
    italic.setItalic(true);
    head->setFont(italic);
    layout->addWidget(head);
    auto* body = new QLabel(text, frame);
    body->setObjectName(QStringLiteral("lblText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(body);
    const int cMessage = listload::Column(files, QStringLiteral("message"));
    const int cName = listload::Column(files, QStringLiteral("filename_real"));
    for (int row = 0; row < files->GetRowCount(); ++row) {
        // Files are linked to their message by this value, compared without regard to letter case.
        // DownloadClick has to compare in the same way to find the file again.
        if (listload::Cell(files, row, cMessage).compare(inc, Qt::CaseInsensitive) != 0)
            continue;
        const QString name = listload::Cell(files, row, cName);
        auto* button = new QPushButton(
            QIcon::fromTheme(QStringLiteral("mail-attachment"), style()->standardIcon(QStyle::SP_FileIcon)), name,
            frame);
        button->setObjectName(QStringLiteral("btnAttachment"));
        button->setFixedHeight(25);
        button->setProperty("message", inc);
        button->setProperty("fileName", name);
        // inc and name are copied into the handler, as the references passed in are no longer
        // valid when the button is pressed. The inner lambda may refer to those copies because it
        // runs within the click.
        connect(button, &QPushButton::clicked, this,
                [this, inc, name] { GuardedAction([&] { DownloadClick(inc, name); }); });
        layout->addWidget(button, 0, Qt::AlignLeft);
    }
    outerLayout->addWidget(frame);
    return outer;
}

bool TfmAdminSupportMsg1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sbMessages->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Qt reports a usual wheel notch as 120 units. Turning two notches down gives -240, so
        // notches is -2 and the bar moves forward by 2 * 15 = 30; setValue keeps it within its
        // range.
        const int notches = wheel->angleDelta().y() / 120;
        QScrollBar* bar = sbMessages->verticalScrollBar();
        bar->setValue(bar->value() - notches * kWheelStep);
        // The event counts as handled, otherwise the scroll area would add its own scrolling to
        // this step.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Takes an attachment out of the kept answer by message and file name, then previews a picture or
// saves another type where the user chooses. The server is not asked again.
void TfmAdminSupportMsg1::DownloadClick(const QString& message, const QString& fileName)
{
    IDataSetPtr files;
    QString err;
    // If nothing has been loaded yet the lookup is skipped and err is empty, so the fixed text
    // stands in for it.
    if (!FMessages || !listload::NamedTable(FMessages, QStringLiteral("files"), files, err)) {
        ShowError(err.isEmpty() ? QStringLiteral("Нет таблицы files") : err);
        return;
    }
    const int cMessage = listload::Column(files, QStringLiteral("message"));
    const int cName = listload::Column(files, QStringLiteral("filename_real"));
    const int cBody = listload::Column(files, QStringLiteral("filebody"));
    QByteArray bytes;
    // Stops at the first matching file that decodes to something; a match with an empty body does
    // not end the search.
    for (int row = 0; row < files->GetRowCount() && bytes.isEmpty(); ++row)
        if (listload::Cell(files, row, cMessage).compare(message, Qt::CaseInsensitive) == 0
            && listload::Cell(files, row, cName).compare(fileName, Qt::CaseInsensitive) == 0)
            bytes = QByteArray::fromBase64(listload::Cell(files, row, cBody).toLatin1());
    if (bytes.isEmpty())
        return;
    // The name came with the message, so the cleaned one is used from here on for the type test,
    // the temporary file and the proposed target.
    const QString safe = SafeFileName(fileName, QStringLiteral("attachment"));
    if (IsPicture(safe)) {
        const QString path = TemporaryPath(safe, QStringLiteral("attachment"));
        if (!StringToFile(bytes, path)) {
            ShowError(QStringLiteral("Не удалось записать файл: ") + path);
            return;
        }
        Preview(path, this);
        return;
    }
    QString target = ui::messages().chooseFile(QStringLiteral("Сохранить"), safe, QString(), true, this);
    if (target.isEmpty())
        return;
    // Restores the extension if the user left it out: for "report.xls" a target "report" becomes
    // "report.xls", while "report.XLS" is kept because letter case is ignored.
    const QString ext = QFileInfo(safe).suffix();
    if (!ext.isEmpty() && !target.endsWith(u'.' + ext, Qt::CaseInsensitive))
        target += u'.' + ext;
    if (!StringToFile(bytes, target))
        ShowError(QStringLiteral("Не удалось записать файл: ") + target);
}

// Sends the typed text and the attached files as one message. Any refusal on the way returns
// before the request, so a message goes out either whole or not at all.
void TfmAdminSupportMsg1::SendClick()
{
    if (!dmApi)
        return;
    // Nothing typed and nothing attached would reach the customer as an empty message.
    if (mMessage->toPlainText().trimmed().isEmpty() && FFiles.isEmpty()) {
        RefuseTypedField(mMessage, QStringLiteral("Введите текст сообщения."));
        return;
    }
    // Prevents a second press while this message is being sent.
    btnSendMsg->setEnabled(false);
    struct Enable
    {
        QPushButton* b;
        // The destructor enables the button again on each way out, the early returns included, so
        // none of them has to do it.
        ~Enable() { b->setEnabled(true); }
    } enable{btnSendMsg};
    // The files go out in one request that holds each of them about four times over while it is sent: their
    // sizes are checked against the limit before a byte is read.
    const qint64 limit = qint64(dmApi->ConfigKRV->Main->MaxAttachmentMB()) << 20;
    // Chooses between two texts: one file above the limit by itself, or a sum that passes it. With
    // a limit of 10 MB a 12 MB file gets the first text; files of 6 and 5 MB get the second,
    // naming the 5 MB one. Shifting by 20 bits turns bytes back into megabytes.
    const auto tooLarge = [&](const TSendFile& file, qint64 size) {
        ShowError((size > limit ? QStringLiteral("Файл \"%1\" больше %2 МБ, наибольшего размера вложений сообщения.")
                                : QStringLiteral("С файлом \"%1\" вложения сообщения больше %2 МБ, наибольшего "
                                                 "размера вложений сообщения."))
                      .arg(file.Name)
                      .arg(limit >> 20));
    };
    qint64 total = 0;
    for (const TSendFile& file : std::as_const(FFiles)) {
        // QFileInfo reports 0 for a file that no longer exists; such a file passes this check and
        // is refused when opening it fails below.
        const qint64 size = QFileInfo(file.Path).size();
        total += size;
        if (total > limit) {
            tooLarge(file, size);
            return;
        }
    }
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("topic"), FTopic);
    p->SetItems(QStringLiteral("message"), mMessage->toPlainText());
    // The sum starts again, this time from the bytes really read; keeping the first one would
    // count each file twice.
    total = 0;
    for (int i = 0; i < FFiles.size(); ++i) {
        QFile file(FFiles[i].Path);
        // One unreadable file stops the whole message, and the text and file list stay for another
        // try.
        if (!file.open(QIODevice::ReadOnly)) {
            ShowError(QStringLiteral("Не удалось прочитать файл: ") + FFiles[i].Path);
            return;
        }
        const QByteArray bytes = file.readAll();
        // A file that grew since it was measured.
        total += bytes.size();
        if (total > limit) {
            tooLarge(FFiles[i], bytes.size());
            return;
        }
        // Files are numbered from 1, and the number ties a name to its content: the first file
        // goes out as filename_real1 and support_image_name1.
        const QString n = QString::number(i + 1);
        p->SetItems(QStringLiteral("filename_real") + n, FFiles[i].Name);
        p->SetItems(QStringLiteral("support_image_name") + n, bytes);
    }
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Добавление сообщения в тему"), QStringLiteral("admin_add_support_message"),
                          kSupportScript, p, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // Cleared only after the server accepted the message, so a failed send loses neither text nor
    // files. FFiles and lbFiles are emptied together to stay in step.
    mMessage->clear();
    FFiles.clear();
    lbFiles->clear();
    // Loads the topic again, so the new message appears as the server stored it.
    GetData();
}

void TfmAdminSupportMsg1::AddFileClick()
{
    pnlSide->setVisible(true);
    const QString path = ui::messages().chooseFile(
        QStringLiteral("Добавить файл"), QString(),
        QStringLiteral("Изображения (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.cur *.pcx *.ani *.bmp *.ico *.emf *.wmf);;"
                       "Таблицы (*.xls *.xlsx *.csv)"),
        false, this);
    if (!path.isEmpty())
        AddFile(path);
}

// FFiles and lbFiles run in parallel: row i of the list is entry i of FFiles, which
// DeleteFileClick relies on. Just the path is stored here; the content is read when the message is
// sent.
void TfmAdminSupportMsg1::AddFile(const QString& path)
{
    const QFileInfo info(path);
    FFiles.append({info.fileName(), info.absoluteFilePath(), info.suffix()});
    lbFiles->addItem(info.fileName());
}

void TfmAdminSupportMsg1::DeleteFileClick()
{
    const int row = lbFiles->currentRow();
    // A list can have a current row that is not selected, so the selection is checked too;
    // otherwise a file that nothing marks on screen would be removed.
    if (row < 0 || row >= FFiles.size() || lbFiles->selectedItems().isEmpty())
        return;
    FFiles.removeAt(row);
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete lbFiles->takeItem(row);
}

// Common path of the menu entries: sends the topic together with the given name and value pairs.
// It does not reload the messages afterwards.
void TfmAdminSupportMsg1::sendState(const QString& title, const QString& cmd,
                                    const QList<QPair<QString, QString>>& change)
{
    TOneCommand command;
    command.Title = title;
    command.Cmd = cmd;
    command.Script = kSupportScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("topic"), FTopic);
    for (const auto& [name, value] : change)
        command.Params->SetItems(name, value);
    SendOneCommand(command);
}

void TfmAdminSupportMsg1::FinStatClick()
{
    // The button is off while the statistics call runs and comes back after it; the three handlers
    // below treat their own buttons the same way.
    btnFinStat->setEnabled(false);
    TFinStFilters filters;
    filters.UserId = FUserId;
    // The period begins 30 days back.
    filters.BeginShiftDays = -30;
    ShowFinStOnline(filters, this);
    btnFinStat->setEnabled(true);
}

void TfmAdminSupportMsg1::RegInfoClick()
{
    btnRegInfo->setEnabled(false);
    // The admin flag is true for another person's data and false when the topic belongs to the
    // user who is logged in.
    RunDialog(QStringLiteral("RegEditNew"),
              {{QStringLiteral("uid"), FUserId}, {QStringLiteral("admin"), FUserId != OwnId()}}, this);
    btnRegInfo->setEnabled(true);
}

void TfmAdminSupportMsg1::PassportsClick()
{
    btnPassports->setEnabled(false);
    const bool changed = pickers::SetUsersDigitalParssport(FUserId, QString(), FUserName, this);
    btnPassports->setEnabled(true);
    // The list is loaded again only if the passport dialog reports a change.
    if (changed)
        StartPassportsLoader();
}

void TfmAdminSupportMsg1::LevelTrustClick()
{
    btnLevelTrust->setEnabled(false);
    pickers::SetLevelTrust({FUserId}, this);
    btnLevelTrust->setEnabled(true);
}

// First of two steps: without the right nothing is armed, and Ctrl+Alt+S then has no effect.
void TfmAdminSupportMsg1::VizLevelTrustExecute()
{
    if (dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(kTrustRight))
        FArmed = true;
}

void TfmAdminSupportMsg1::MagicValueExecute()
{
    // Keeps the order of the two shortcuts: this one does nothing unless the other has checked the
    // right first.
    if (!FArmed)
        return;
    btnLevelTrust->setEnabled(true);
    // The arming is used up, but the button stays enabled for the rest of the dialog's life, as
    // LevelTrustClick switches it back on after each use.
    FArmed = false;
}

// Opens a topic and blocks until the window is closed; the dialog lives on the stack and is
// destroyed on return. Loading is handed to LoadAfterRightCheck instead of being done in the
// constructor.
bool ShowSupportCorrespondence(const QString& userId, const QString& topic, const QString& userName,
                               const QString& created, const QString& subject, QWidget* parent)
{
    TfmAdminSupportMsg1 dialog(userId, topic, userName, created, subject, parent);
    LoadAfterRightCheck(&dialog, [&dialog, &userId] {
        // Without a user id there is no avatar, account or passport to ask for, and only the
        // messages are loaded.
        if (!userId.isEmpty()) {
            dialog.LoadAvatar();
            dialog.StartLoaders();
        }
        // A zero timer queues the request for the event loop instead of sending it at once. The
        // dialog is also the timer's context, so the call is dropped if the dialog is gone by
        // then.
        QTimer::singleShot(0, &dialog, [&dialog] { GuardedAction([&] { dialog.GetData(); }); });
    });
    return ExecModal(dialog) == QDialog::Accepted;
}
