/*
 * Asks for the type, currency and name of a new account and has the server create it. AddZenk
 * builds the dialog, fills it through Prepare and runs it modally if that worked. Choosing a type
 * goes through cbTypeChange, which shows or hides the agent row and fetches the agent accounts
 * when they are first needed. The visibility of that row then decides whether btnCreateClick sends
 * an agent account.
 */
#include "accounts/zenks/CreateZenk.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kZenkScript = QStringLiteral("semtra/zenk.py");

} // namespace

// A code not listed falls to "840": country 643 gives "810", 804 gives "980", and 0, which Prepare
// passes when no place is configured, gives "840".
QString DefaultCurrencyOfCountry(int countryCode)
{
    switch (countryCode) {
    case 643:
        return QStringLiteral("810");
    case 804:
        return QStringLiteral("980");
    default:
        return QStringLiteral("840");
    }
}

TfmCreateZenk::TfmCreateZenk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCreateZenk"));
    setWindowTitle(QStringLiteral("Создание счета"));
    auto* root = new QVBoxLayout(this);
    auto* info = new QLabel(QStringLiteral("Если вы ошибетесь в указывании этих параметров,\n"
                                           "то счет можно будет удалить и создать заново."),
                            this);
    info->setObjectName(QStringLiteral("lblInfo"));
    root->addWidget(info);

    auto* form = new QFormLayout;
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->setMinimumWidth(320);
    form->addRow(QStringLiteral("Тип создаваемого счета:"), cbType);
    MarkRequired(cbType);
    cbCurr = new QComboBox(this);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    form->addRow(QStringLiteral("Валюта:"), cbCurr);
    MarkRequired(cbCurr);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(QStringLiteral("Название счета:"), edtName);
    lblAgent = new QLabel(QStringLiteral("Счет агента:"), this);
    lblAgent->setObjectName(QStringLiteral("lblAgent"));
    cbAgent = new QComboBox(this);
    cbAgent->setObjectName(QStringLiteral("cbAgent"));
    form->addRow(lblAgent, cbAgent);
    MarkRequired(cbAgent, true, lblAgent);
    lblAgent->hide();
    cbAgent->hide();
    root->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCreate = new QPushButton(QStringLiteral("Создать счет"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { cbTypeChange(); });
    // activated also fires when the user picks the type already current, where currentIndexChanged
    // stays silent; this lets a failed agent load be repeated without switching types.
    connect(cbType, &QComboBox::activated, this, [this] { cbTypeChange(); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmCreateZenk::Prepare()
{
    if (!dmApi || !dmApi->LoadDB) {
        ShowError(QStringLiteral("CMD is empty"));
        return false;
    }
    dmApi->LoadDB->LoadCurrencies(cbCurr, false, QString());
    QString err;
    if (!dmApi->LoadDB->LoadZenkTypes(cbType, err, QString(), false)) {
        ShowError(err);
        return false;
    }
    const int country = dmApi->ConfigKRV && dmApi->ConfigKRV->Place ? dmApi->ConfigKRV->Place->CountryCode() : 0;
    // Must follow LoadCurrencies, as the value can be selected only among items already in the
    // box.
    ComboSetValue(cbCurr, DefaultCurrencyOfCountry(country));
    return true;
}

bool TfmCreateZenk::AgentRowShown() const
{
    // isHidden reflects the explicit hiding of the row; isVisible would also be false while the
    // dialog itself is not on screen.
    return !cbAgent->isHidden();
}

void TfmCreateZenk::cbTypeChange()
{
    const bool agent = ComboGetValue(cbType) == AgentType;
    lblAgent->setVisible(agent);
    cbAgent->setVisible(agent);
    // Accounts once loaded stay in the box when the type changes away and back, so the server is
    // asked again only while the list is empty, as after a failure or an empty answer.
    if (!agent || cbAgent->count() > 0)
        return;
    IResultCMDPtr res;
    QString err;
    if (!SendOneCommand({QStringLiteral("Получение счетов вышестоящих агентов"), QStringLiteral("getlist_zenk_agent"),
                         kZenkScript, CreateHybridArray(), 1, 0},
                        &res, &err, {false, true}))
        return;
    IDataSetPtr table;
    // The order matters: columns are checked only in a table that was obtained, and the lookups
    // below rely on both being present.
    if (!listload::FirstTable(res, table, err)
        || !listload::HasColumns(table, {QStringLiteral("name"), QStringLiteral("zenk")}, err)) {
        ShowError(err);
        return;
    }
    const int cName = listload::Column(table, QStringLiteral("name"));
    const int cZenk = listload::Column(table, QStringLiteral("zenk"));
    const QSignalBlocker blocker(cbAgent);
    for (int r = 0; r < table->GetRowCount(); ++r)
        ComboAddItem(cbAgent, listload::Cell(table, r, cName), listload::Cell(table, r, cZenk));
    if (cbAgent->count() > 0)
        cbAgent->setCurrentIndex(0);
}

void TfmCreateZenk::btnCreateClick()
{
    if (!RequiredFilled(this))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("curr"), ComboGetValue(cbCurr));
    params->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    params->SetItems(QStringLiteral("name"), edtName->text());
    // The box keeps its accounts and choice after a switch to another type, so the row's
    // visibility, not the box's content, decides whether the field goes out.
    if (AgentRowShown())
        params->SetItems(QStringLiteral("agent_zenk"), ComboGetValue(cbAgent));
    // On failure the dialog stays open with what was entered.
    if (SendOneCommand({QStringLiteral("Создание счета"), QStringLiteral("create_zenk"), kZenkScript, params, 1, 0}))
        accept();
}

// False covers both a failed Prepare, where the dialog is not run, and a cancelled dialog.
bool AddZenk(const QString& Caption, QWidget* parent)
{
    TfmCreateZenk dialog(parent);
    dialog.setWindowTitle(Caption);
    if (!dialog.Prepare())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
