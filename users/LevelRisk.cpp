/*
 * Changes the risk level of one user through a small modal dialog. LoadLevels asks the server for
 * the possible levels and the current one, fills the combo box and keeps the user ID; btnOkClick
 * later sends that ID with the chosen level. LoadLevels therefore has to run before the dialog is
 * executed, which is the order SetlevelRisk follows. The combo box carries the state between the
 * two requests: it shows a level's text and holds the serial that goes back to the server.
 */
#include "users/LevelRisk.h"

#include "core/LocalData.h"
#include "core/MessageBoxes.h"
#include "users/UserDialogSupport.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFmLevelRisk::TFmLevelRisk(QWidget* parent) : TOneCommandDialog(parent)
{
    setObjectName(QStringLiteral("FmLevelRisk"));
    setWindowTitle(QStringLiteral("Уровень риска"));
    setMinimumWidth(380);

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlCaption"));
    band->setFrameShape(QFrame::StyledPanel);
    auto* lblCaption = new QLabel(QStringLiteral("Уровень риска"), band);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(lblCaption);

    auto* lblLevel = new QLabel(QStringLiteral("Уровень риска:"), this);
    lblLevel->setObjectName(QStringLiteral("lblLevelRisk"));
    cbLevelRisk = new QComboBox(this);
    cbLevelRisk->setObjectName(QStringLiteral("cbLevelRisk"));
    lblLevel->setBuddy(cbLevelRisk);

    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault off, Enter still presses the default button when the focus is on this one.
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TFmLevelRisk::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* field = new QHBoxLayout;
    field->addWidget(lblLevel);
    field->addWidget(cbLevelRisk, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addLayout(field);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Comes last, when the widgets exist, so that the language file's texts can replace the
    // built-in ones set above.
    userdlg::ApplyLang(this);
}

void TFmLevelRisk::LoadLevels(const QString& UserId)
{
    FUserId = UserId;
    TOneCommand c;
    c.Title = QStringLiteral("Получение параметров доверия к пользователю");
    c.Cmd = QStringLiteral("right_getparams_trust");
    c.Script = QStringLiteral("semtra/rights.py");
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("id_user"), UserId);
    TOneCommandReport report;
    // A successful load needs no information box; the filled list is the result.
    report.InfoOnSuccess = false;
    IResultCMDPtr res;
    if (!SendOneCommand(c, &res, nullptr, report))
        return;
    QString err;
    IDataSetPtr table;
    // The answer uses the name "level_group" twice: for the table of possible levels here, and for
    // the single value holding the user's current level below.
    if (!res->GetTableByName(QStringLiteral("level_group"), table, err)) {
        ShowError(err);
        return;
    }
    // A column that is absent gives a negative index; the loop condition then lets no row through
    // and the list stays empty.
    const int text = table->GetHeader()->IndexOf(QStringLiteral("text"));
    const int serial = table->GetHeader()->IndexOf(QStringLiteral("serial"));
    // Keeps the combo box from emitting change signals while it is cleared, refilled and set to
    // the current level.
    const QSignalBlocker blocker(cbLevelRisk);
    cbLevelRisk->clear();
    for (int row = 0; text >= 0 && serial >= 0 && row < table->GetRowCount(); ++row)
        ComboAddItem(cbLevelRisk, table->GetItem(row, text).toString(), table->GetItem(row, serial).toString());
    // A group the list does not hold leaves it without a selection.
    ComboSetValue(cbLevelRisk, res->GetAnswerValue(QStringLiteral("level_group")));
}

void TFmLevelRisk::btnOkClick()
{
    GuardedAction([this] {
        TOneCommand c;
        c.Title = QStringLiteral("Изменение уровня риска");
        c.Cmd = QStringLiteral("adm_set_level_group");
        c.Script = QStringLiteral("semtra/admin.py");
        c.Params = CreateHybridArray();
        // The user goes under "uid" here but under "id_user" in the loading command; the key
        // depends on the command.
        c.Params->SetItems(QStringLiteral("uid"), FUserId);
        c.Params->SetItems(QStringLiteral("level_group"), ComboGetValue(cbLevelRisk));
        SendAndClose(c);
    });
}

bool SetlevelRisk(const QString& UserId, QWidget* parent)
{
    TFmLevelRisk dialog(parent);
    dialog.LoadLevels(UserId);
    return dialog.Execute();
}
