/*
 * Sets one trust level for several users at once. SetLevelTrust fills a text field with the given
 * ids, loads the levels and runs the dialog if that worked. The operator may edit the ids; the set
 * button splits the text, checks the ids and sends them in one command with the chosen level. The
 * check box both goes to the server as a flag and decides whether a refusal is shown. The window's
 * height is fitted to the number of lines when it appears.
 */
#include "users/operations/LevelTrust.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/FieldRefusal.h"
#include "users/UserDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kRightsScript = QStringLiteral("semtra/rights.py");

} // namespace

TFmLevelTrust::TFmLevelTrust(const QStringList& Uids, QWidget* parent) : TOneCommandDialog(parent)
{
    setObjectName(QStringLiteral("FmLevelTrust"));
    setWindowTitle(QStringLiteral("Установка уровня доверия"));
    setMinimumWidth(460);

    QFrame* band = userdlg::CaptionBand(QStringLiteral("Установка уровня доверия"), this);

    auto* lblLevel = new QLabel(QStringLiteral("Уровень доверия:"), this);
    lblLevel->setObjectName(QStringLiteral("lblLevel"));
    cbLevelTrust = new QComboBox(this);
    cbLevelTrust->setObjectName(QStringLiteral("cbLevelTrust"));
    cbLevelTrust->setMaxVisibleItems(32);
    lblLevel->setBuddy(cbLevelTrust);
    auto* lblUids = new QLabel(QStringLiteral("ID Пользователей:"), this);
    lblUids->setObjectName(QStringLiteral("lblUids"));
    mmUidsForLevetTrust = new QPlainTextEdit(this);
    mmUidsForLevetTrust->setObjectName(QStringLiteral("mmUidsForLevetTrust"));
    mmUidsForLevetTrust->setPlainText(Uids.join(QLatin1Char('\n')));
    chbErrorWithLevelTrustSetup =
        new QCheckBox(QStringLiteral("Выдать ошибку, если уже установлен Уровень доверия у пользователя"), this);
    chbErrorWithLevelTrustSetup->setObjectName(QStringLiteral("chbErrorWithLevelTrustSetup"));
    chbErrorWithLevelTrustSetup->setChecked(false);

    QHBoxLayout* buttons = userdlg::ButtonRow(this, btnSet, QStringLiteral("btnSet"), QStringLiteral("Установить"),
                                              btnCancel, QStringLiteral("Отменить"), false);
    connect(btnSet, &QPushButton::clicked, this, &TFmLevelTrust::btnSetClick);

    auto* fields = new QGridLayout;
    fields->addWidget(lblLevel, 0, 0);
    fields->addWidget(cbLevelTrust, 0, 1);
    fields->addWidget(lblUids, 1, 0, Qt::AlignTop);
    fields->addWidget(mmUidsForLevetTrust, 1, 1);
    fields->addWidget(chbErrorWithLevelTrustSetup, 2, 0, 1, 2);
    fields->setColumnStretch(1, 1);
    userdlg::StackLayout(this, band, fields, buttons);

    userdlg::ApplyLang(this);
}

bool TFmLevelTrust::LoadLevels()
{
    TOneCommand c;
    c.Title = QStringLiteral("Список доверия к пользователю");
    c.Cmd = QStringLiteral("getlist_level_trust");
    c.Script = kRightsScript;
    const IDataSetPtr table = userdlg::FetchTable(c);
    if (!table)
        return false;
    const int code = table->GetHeader()->IndexOf(QStringLiteral("code"));
    const int text = table->GetHeader()->IndexOf(QStringLiteral("text"));
    if (code < 0 || text < 0) {
        ShowError(userdlg::Lang(QStringLiteral("message654")) + (code < 0 ? QStringLiteral("code") : QStringLiteral("text")));
        return false;
    }
    cbLevelTrust->clear();
    for (int row = 0; row < table->GetRowCount(); ++row)
        ComboAddItem(cbLevelTrust, table->GetItem(row, text).toString(), table->GetItem(row, code).toString());
    return true;
}

int TFmLevelTrust::MemoHeight(int lines)
{
    // Zero or negative counts are treated as one line, so the result is at least 21. For example,
    // 3 lines give 63, 4 give 60 and 25 give 375, the same as the cap for longer lists.
    lines = std::max(lines, 1);
    if (lines <= 3)
        return 21 * lines;
    if (lines <= 25)
        return 15 * lines;
    return 375;
}

void TFmLevelTrust::FitMemo()
{
    // A block is a paragraph, here one line of text; a long line that wraps still counts once, and
    // an empty field counts as one.
    const int lines = mmUidsForLevetTrust->document()->blockCount();
    const int height = MemoHeight(lines);
    mmUidsForLevetTrust->setVerticalScrollBarPolicy(lines > 25 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    mmUidsForLevetTrust->setFixedHeight(height);
    // The layout must be recalculated now, or the position read next could still be the one from
    // before the height change.
    layout()->activate();
    const int top = mmUidsForLevetTrust->mapTo(this, QPoint(0, 0)).y();
    // The 155 pixels are the room for what stands below the field, the check box and the buttons.
    // With two ids the field is 42 high and the dialog is top + 197.
    setFixedHeight(top + height + 155);
}

void TFmLevelTrust::showEvent(QShowEvent* event)
{
    TOneCommandDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; the size is left alone then.
    if (!event->spontaneous())
        FitMemo();
}

void TFmLevelTrust::btnSetClick()
{
    GuardedAction([this] {
        // Comma text: lines and commas both separate the IDs.
        static const QRegularExpression separators(QStringLiteral("[,\\r\\n]"));
        QStringList uids;
        // For example, "12, 15" on one line, then an empty line, then "7" give the ids 12, 15 and
        // 7: trimming removes the space and empty pieces are dropped.
        for (const QString& piece : mmUidsForLevetTrust->toPlainText().split(separators)) {
            const QString uid = piece.trimmed();
            if (!uid.isEmpty())
                uids.append(uid);
        }
        if (QString error; !ReadCodes(QStringLiteral("ID Пользователей"), uids, error)) {
            RefuseTypedField(mmUidsForLevetTrust, error);
            return;
        }
        const bool reportRefusal = chbErrorWithLevelTrustSetup->isChecked();
        TOneCommand c;
        c.Title = QStringLiteral("Установка уровней доверия");
        c.Cmd = QStringLiteral("set_level_trust");
        c.Script = kRightsScript;
        c.Params = CreateHybridArray();
        c.Params->SetItems(QStringLiteral("uids"), uids.join(QLatin1Char(',')));
        c.Params->SetItems(QStringLiteral("level_trust_exists_from_uid"),
                           reportRefusal ? QStringLiteral("1") : QStringLiteral("0"));
        c.Params->SetItems(QStringLiteral("level_trust"), ComboGetValue(cbLevelTrust));
        TOneCommandReport report;
        // The standard error box is off because the choice between showing the error and staying
        // quiet is made below, once it is known whether an answer came.
        report.ErrorOnFailure = false;
        IResultCMDPtr res;
        QString err;
        if (SendOneCommand(c, &res, &err, report)) {
            accept();
            return;
        }
        // The server's refusal speaks only when asked for; a request that never got an answer always does.
        if (reportRefusal || !res)
            ShowError(err);
    });
}

bool SetLevelTrust(const QStringList& Uids, QWidget* parent)
{
    TFmLevelTrust dialog(Uids, parent);
    // A failed load has already shown its error, so the dialog does not appear without its levels.
    if (!dialog.LoadLevels())
        return false;
    return dialog.Execute();
}
