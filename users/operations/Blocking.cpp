/*
 * Shows whether a user is blocked fully or for financial operations only, and sets or lifts either
 * block. Both kinds run through the same code, each with its own box of controls and its own flag.
 * FormShow has to run first: it fetches the reasons, then the current state, sets the flags and
 * enables the buttons. A click reads the flag to choose the question and the command, and the flag
 * is flipped once the command has gone through.
 */
#include "users/operations/Blocking.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/PickListSupport.h"
#include "users/operations/BlockReasons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kNoData = QStringLiteral("Нет данных");
const QString kBlock = QStringLiteral("Заблокировать");
const QString kUnblock = QStringLiteral("Разблокировать");

// The second argument of fromTheme is the fallback for a desktop whose icon theme lacks the name
// or that has no themes.
QIcon LockIcon(bool locked, const QWidget* w)
{
    // Shown on the button that lifts a block (locked) or sets one.
    return QIcon::fromTheme(locked ? QStringLiteral("object-unlocked") : QStringLiteral("object-locked"),
                            w->style()->standardIcon(locked ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
}

void SetLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TfmBlocking::TfmBlocking(const QString& uid, QWidget* parent)
    : TOneCommandDialog(parent)
    , FID(uid)
{
    setObjectName(QStringLiteral("fmBlocking"));
    setWindowTitle(QStringLiteral("Блокировка"));

    lblHeader = CreateHeaderBand(QStringLiteral("Управление счетами пользователя"), this);
    // Both boxes are built before the warning, which is placed inside the first one.
    buildBox(Full, QStringLiteral("Full"), QStringLiteral(" Полная блокировка "));
    buildBox(Fin, QStringLiteral("Fin"), QStringLiteral(" Блокировка финансовых операций "));

    lblFullWarning = new QLabel(QStringLiteral("При установке \"полной блокировки\" пользователю будет заблокирован "
                                               "доступ ко всем функциям системы, в том числе к авторизации в личном "
                                               "кабинете."),
                                Full.Box);
    lblFullWarning->setObjectName(QStringLiteral("lblFullWarning"));
    lblFullWarning->setWordWrap(true);
    lblFullWarning->setMargin(4);
    // A label does not paint its own background by default, so without this the orange set below
    // would not show.
    lblFullWarning->setAutoFillBackground(true);
    QPalette palette = lblFullWarning->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x00));
    lblFullWarning->setPalette(palette);
    // The cast holds because buildBox gives each box a QVBoxLayout; another layout type there
    // needs a change here. Index 0 puts the warning above the form.
    static_cast<QVBoxLayout*>(Full.Box->layout())->insertWidget(0, lblFullWarning);

    connect(Full.Button, &QPushButton::clicked, this, &TfmBlocking::btnFullClick);
    connect(Fin.Button, &QPushButton::clicked, this, &TfmBlocking::btnFinClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(Full.Box);
    layout->addWidget(Fin.Box);
    resize(460, sizeHint().height());
}

// Creates one box in its "no data" state. The prefix goes into the object names: "Full" gives
// gbFull, lblFullStatus, cbFullCause, mFullComment, edtFullPerson and btnFull.
void TfmBlocking::buildBox(TBlockBox& box, const QString& prefix, const QString& title)
{
    box.Box = new QGroupBox(title, this);
    box.Box->setObjectName(QStringLiteral("gb") + prefix);
    box.Status = new QLabel(kNoData, box.Box);
    box.Status->setObjectName(QStringLiteral("lbl") + prefix + QStringLiteral("Status"));
    QFont bold = box.Status->font();
    bold.setBold(true);
    box.Status->setFont(bold);
    box.Cause = new QComboBox(box.Box);
    box.Cause->setObjectName(QStringLiteral("cb") + prefix + QStringLiteral("Cause"));
    box.Comment = new QPlainTextEdit(box.Box);
    box.Comment->setObjectName(QStringLiteral("m") + prefix + QStringLiteral("Comment"));
    box.Comment->setFixedHeight(56);
    box.Person = new QLineEdit(box.Box);
    box.Person->setObjectName(QStringLiteral("edt") + prefix + QStringLiteral("Person"));
    box.Person->setReadOnly(true);
    box.Button = new QPushButton(kNoData, box.Box);
    box.Button->setObjectName(QStringLiteral("btn") + prefix);
    box.Button->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    // Stays disabled until FormShow knows the state, since the button's meaning depends on it.
    box.Button->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Текущий статус:"), box.Status);
    form->addRow(QStringLiteral("Причина блокировки:"), box.Cause);
    form->addRow(QStringLiteral("Комментарий:"), box.Comment);
    form->addRow(QStringLiteral("Ф.И.О. ответственного сотрудника:"), box.Person);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(box.Button);
    auto* layout = new QVBoxLayout(box.Box);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// Only paints; the flag and the enabling of the button are left to the caller. The button names
// the action, so it reads opposite to the status: a blocked user has a red "Заблокирован" above a
// button "Разблокировать".
void TfmBlocking::showState(TBlockBox& box, bool blocked)
{
    box.Status->setText(blocked ? QStringLiteral("Заблокирован") : QStringLiteral("Активен"));
    SetLabelColour(box.Status, blocked ? QColor(Qt::red) : QColor(0x00, 0x80, 0x00));
    box.Button->setText(blocked ? kUnblock : kBlock);
    box.Button->setIcon(LockIcon(blocked, this));
}

void TfmBlocking::FormShow()
{
    QString err;
    // The reasons come before the state, because the cause of a block is looked up by its text
    // among the combo's entries. A failure here is shown but does not stop the state from being
    // read.
    if (GetFinReasonsBlocking(FReasons, err)) {
        FillReasonList(Full.Cause, FReasons);
        FillReasonList(Fin.Cause, FReasons);
    } else {
        ShowError(err);
    }

    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FID);
    IResultCMDPtr res;
    // On failure the buttons stay disabled and FStateKnown is not set, so the dialog opens without
    // letting the user change a state it does not know.
    if (!picklists::Send(QStringLiteral("Получение информации о блокировке пользователя"),
                         QStringLiteral("adm_getparams_block_user"), QStringLiteral("semtra/admin.py"), params, 1, 0,
                         res, err)) {
        ShowError(err);
        return;
    }
    // Holds references, so that writing through a copy of it in the loop still reaches the
    // dialog's own boxes and flags.
    struct TRead
    {
        TBlockBox& Box;
        bool& Flag;
        QString Prefix;
    };
    for (TRead r :
         {TRead{Full, FBlockFull, QStringLiteral("full_")}, TRead{Fin, FBlockFinOperation, QStringLiteral("fin_")}}) {
        // The answer names its values by kind: "full_" with "block_status" reads
        // full_block_status, and "fin_" reads fin_block_status.
        const auto value = [&](const char* name) { return res->GetAnswerValue(r.Prefix + QLatin1String(name)); };
        r.Flag = SameText(value("block_status").trimmed(), QStringLiteral("1"));
        // Cause, comment and person describe a block in force, so for an active user the fields
        // are left alone.
        if (r.Flag) {
            // Matches the whole text with its case. A cause that is not in the list gives -1,
            // which leaves nothing chosen.
            const int index = r.Box.Cause->findText(value("cause"), Qt::MatchFixedString | Qt::MatchCaseSensitive);
            r.Box.Cause->setCurrentIndex(index);
            r.Box.Comment->setPlainText(value("comment"));
            r.Box.Person->setText(value("adm_person_name"));
        }
        showState(r.Box, r.Flag);
        r.Box.Button->setEnabled(true);
    }
    FStateKnown = true;
}

void TfmBlocking::btnFullClick()
{
    GuardedAction([this] { blockClick(true); });
}

void TfmBlocking::btnFinClick()
{
    GuardedAction([this] { blockClick(false); });
}

void TfmBlocking::blockClick(bool full)
{
    if (!FStateKnown)
        return;
    // References to the members of the chosen kind; the rest of the method, callback included,
    // works on them without asking again which kind it is.
    TBlockBox& box = full ? Full : Fin;
    bool& flag = full ? FBlockFull : FBlockFinOperation;

    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FID);
    params->SetItems(QStringLiteral("block_type"), full ? QStringLiteral("full") : QStringLiteral("fin"));
    params->SetItems(QStringLiteral("cause"), ComboGetValue(box.Cause));
    params->SetItems(QStringLiteral("comment"), box.Comment->toPlainText());

    // For the financial block the question reads "снять фин. блокировку", for the full one `what`
    // is empty and it reads "снять блокировку".
    const QString what = full ? QString() : QStringLiteral("фин. ");
    const QString question = flag ? QStringLiteral("Вы действительно хотите снять %1блокировку?").arg(what)
                                  : QStringLiteral("Вы действительно хотите установить %1блокировку?").arg(what);
    if (ui::messages().ask(ui::MessageKind::Confirmation, QStringLiteral("Подтвердите операцию"), question, this)
        != ui::Answer::Yes)
        return;

    TOneCommand command;
    // The button's text already names the action the flag calls for, so it serves as the command's
    // title.
    command.Title = box.Button->text();
    command.Cmd = flag ? QStringLiteral("adm_unblock_user") : QStringLiteral("adm_block_user");
    command.Script = QStringLiteral("semtra/admin.py");
    command.Params = params;
    // The captured references are bound to members, not to locals of this method, so they hold as
    // long as the dialog does.
    SendAndClose(command, [this, &box, &flag](const IResultCMDPtr&) {
        flag = !flag;
        box.Button->setText(flag ? kUnblock : kBlock);
        box.Button->setIcon(LockIcon(flag, this));
        // The name shown is taken from the program's own user key, not from the answer; without a
        // key the old name stays.
        if (dmApi && dmApi->UserKey)
            box.Person->setText(dmApi->UserKey->GetUserName());
    });
}

bool EditBlockingParams(const QString& uid, QString& Out, QWidget* parent)
{
    Out.clear();
    TfmBlocking dialog(uid, parent);
    // Runs before the dialog is shown, so it appears with its state filled in and an error box
    // comes up ahead of it.
    dialog.FormShow();
    return dialog.Execute();
}
