/*
 * Shows a user's current risk group in a drop-down and sends the one the operator confirms.
 * SetlevelRisk builds the dialog, calls LoadLevels to remember the user and fill the list, then
 * runs it; OK sends the selected value with the remembered id. LoadLevels therefore has to run
 * before OK can be pressed.
 */
#include "users/operations/LevelRisk.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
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

    QFrame* band = userdlg::CaptionBand(QStringLiteral("Уровень риска"), this);

    auto* lblLevel = new QLabel(QStringLiteral("Уровень риска:"), this);
    lblLevel->setObjectName(QStringLiteral("lblLevelRisk"));
    cbLevelRisk = new QComboBox(this);
    cbLevelRisk->setObjectName(QStringLiteral("cbLevelRisk"));
    lblLevel->setBuddy(cbLevelRisk);

    QHBoxLayout* buttons = userdlg::ButtonRow(this, btnOk, QStringLiteral("btnOk"), QStringLiteral("Ок"), btnCancel,
                                              QStringLiteral("Отмена"), false);
    connect(btnOk, &QPushButton::clicked, this, &TFmLevelRisk::btnOkClick);

    auto* field = new QHBoxLayout;
    field->addWidget(lblLevel);
    field->addWidget(cbLevelRisk, 1);
    userdlg::StackLayout(this, band, field, buttons);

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
    IResultCMDPtr res;
    // One answer carries two things under the name level_group: the table of groups, taken here,
    // and the user's current group, read from res below.
    const IDataSetPtr table = userdlg::FetchTable(c, QStringLiteral("level_group"), &res);
    if (!table)
        return;
    const int text = table->GetHeader()->IndexOf(QStringLiteral("text"));
    const int serial = table->GetHeader()->IndexOf(QStringLiteral("serial"));
    // Keeps the box silent until the method returns, so clearing, refilling and selecting send no
    // change signals to listeners.
    const QSignalBlocker blocker(cbLevelRisk);
    cbLevelRisk->clear();
    // The text is shown and the serial is the value behind it, which is what the current group is
    // matched against and what OK sends. If either column is missing, no rows are added.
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
        c.Params->SetItems(QStringLiteral("uid"), FUserId);
        c.Params->SetItems(QStringLiteral("level_group"), ComboGetValue(cbLevelRisk));
        SendAndClose(c);
    });
}

bool SetlevelRisk(const QString& UserId, QWidget* parent)
{
    TFmLevelRisk dialog(parent);
    // LoadLevels returns no result, so the dialog runs after a failed load too, with an empty
    // list.
    dialog.LoadLevels(UserId);
    return dialog.Execute();
}
