/*
 * Builds and runs a dialog that ties a referrer and a referral user together under a partner
 * contract and sends the result as one setparams_partner command. EditingPartners drives it: the
 * constructor lays out the widgets, Load fills the contract types and the account check list, and
 * Execute runs the dialog only if Load succeeded. Until Save is pressed the widgets themselves
 * hold the state; btnSaveClick then reads them into the command. The user search goes through the
 * replaceable PickUser, so the click handlers do not depend on a particular picker.
 */
#include "users/list/Partners.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/AmountField.h"
#include "users/UserDialogSupport.h"
#include "users/list/AdmListUsers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kChooseId = QStringLiteral("<Выберите ID>");

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TfmPartners::TfmPartners(QWidget* parent) : TOneCommandDialog(parent)
{
    setObjectName(QStringLiteral("fmPartners"));
    setWindowTitle(QStringLiteral("Параметры кредита"));
    setMinimumWidth(520);
    // The picker also hands back a name, which is dropped here because PickUser passes on the ID
    // alone.
    PickUser = [](QString& id) {
        QString name;
        return GetSubdialer(false, id, name);
    };

    auto* lblHeader = Label(this, "lblHeader",
                            QStringLiteral("Начисление партнерского процента определяется тарифом и проводками."));
    lblHeader->setWordWrap(true);

    // Takes the handler as a member pointer, so both search buttons share one set-up and differ
    // only in owner, object name and handler.
    auto searchButton = [this](QWidget* owner, const char* name, void (TfmPartners::*slot)()) {
        auto* b = new QPushButton(QStringLiteral("..."), owner);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so without this Enter could press a search
        // button instead of btnSave.
        b->setAutoDefault(false);
        b->setToolTip(QStringLiteral("Поиск пользователя"));
        b->setFixedWidth(32);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    auto* gbReferrer = new QGroupBox(QStringLiteral(" Реферер "), this);
    gbReferrer->setObjectName(QStringLiteral("gbReferrer"));
    edtReferrer = NewAmountField(gbReferrer, "edtReferrer", QStringLiteral("ID партнера"), TAmountField::TKind::Code);
    edtReferrer->SetOptional(true);
    btnFindReferrer = searchButton(gbReferrer, "btnFindReferrer", &TfmPartners::btnFindReferrerClick);
    lblReferrerName = Label(gbReferrer, "lblReferrerName", kChooseId);
    cbZenks = new QListWidget(gbReferrer);
    cbZenks->setObjectName(QStringLiteral("cbZenks"));
    cbZenks->setFixedHeight(90);
    auto* referrer = new QGridLayout(gbReferrer);
    referrer->addWidget(Label(gbReferrer, "lblReferrerId", QStringLiteral("ID партнера:")), 0, 0);
    referrer->addWidget(edtReferrer, 0, 1);
    referrer->addWidget(btnFindReferrer, 0, 2);
    referrer->addWidget(lblReferrerName, 0, 3);
    referrer->addWidget(Label(gbReferrer, "lblZenks", QStringLiteral("Счета для отчисления вознаграждений:")), 1, 0, 1, 4);
    referrer->addWidget(cbZenks, 2, 0, 1, 4);
    referrer->setColumnStretch(3, 1);

    auto* gbReferral = new QGroupBox(QStringLiteral(" Реферал "), this);
    gbReferral->setObjectName(QStringLiteral("gbReferral"));
    edtReferral = NewAmountField(gbReferral, "edtReferral", QStringLiteral("ID партнера"), TAmountField::TKind::Code);
    edtReferral->SetOptional(true);
    btnFindReferral = searchButton(gbReferral, "btnFindReferral", &TfmPartners::btnFindReferralClick);
    lblReferralName = Label(gbReferral, "lblReferralName", kChooseId);
    auto* referral = new QGridLayout(gbReferral);
    referral->addWidget(Label(gbReferral, "lblReferralId", QStringLiteral("ID партнера:")), 0, 0);
    referral->addWidget(edtReferral, 0, 1);
    referral->addWidget(btnFindReferral, 0, 2);
    referral->addWidget(lblReferralName, 0, 3);
    referral->setColumnStretch(3, 1);

    auto* gbSettings = new QGroupBox(QStringLiteral(" Настройка  "), this);
    gbSettings->setObjectName(QStringLiteral("gbSettings"));
    cbType = new QComboBox(gbSettings);
    cbType->setObjectName(QStringLiteral("cbType"));
    ComboAddItem(cbType, QStringLiteral("Договор не подписан"), QStringLiteral("0"));
    ComboAddItem(cbType, QStringLiteral("Договор подписан"), QStringLiteral("1"));
    edtPercent = NewAmountField(gbSettings, "edtPercent", QStringLiteral("Процент"));
    // Decimal::Scale / 100 raw units make one hundredth, so the limits are 9999999999 hundredths
    // either way, that is -99999999.99 to 99999999.99. A negative percent is therefore within
    // range.
    edtPercent->SetRange(Decimal::fromRaw(-9999999999 * (Decimal::Scale / 100)),
                         Decimal::fromRaw(9999999999 * (Decimal::Scale / 100)));
    edtPercent->SetWireDecimals(2);
    edtPercent->SetValue(Decimal());
    auto* settings = new QGridLayout(gbSettings);
    settings->addWidget(Label(gbSettings, "lblType", QStringLiteral("Тип партнерской программы:")), 0, 0);
    settings->addWidget(cbType, 0, 1, 1, 2);
    settings->addWidget(Label(gbSettings, "lblPercent", QStringLiteral("Процент:")), 1, 0);
    settings->addWidget(edtPercent, 1, 1);
    settings->addWidget(Label(gbSettings, "lblPercentSign", QStringLiteral("%")), 1, 2);
    settings->setColumnStretch(1, 1);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TfmPartners::btnSaveClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(gbReferrer);
    layout->addWidget(gbReferral);
    layout->addWidget(gbSettings);
    layout->addStretch(1);
    layout->addLayout(buttons);

    userdlg::ApplyLang(this);
}

// Fills cbType first and the accounts second, stopping at the first failure. A false result can
// leave the dialog half filled, which is why EditingPartners drops it without showing it.
bool TfmPartners::Load()
{
    QString err;
    try {
        if (!TLocalData::LoadToComboBox(cbType, QStringLiteral("setparams_partner"), false, err,
                                        QStringLiteral("type"))) {
            ShowError(err);
            return false;
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // The loader shows its own failure.
    cbZenks->clear();
    // The && chain tests dmApi and LoadDB before the call, so a null one gives false instead of
    // being dereferenced.
    return dmApi && dmApi->LoadDB
           && dmApi->LoadDB->LoadZenks(cbZenks, err, QString(), QStringLiteral("-1"), QString());
}

// Walks the list from top to bottom, so the numbers come out in display order: with 101 and 103
// checked and 102 unchecked the result is "101,103".
QString TfmPartners::CheckedZenks() const
{
    QStringList zenks;
    const QListWidget* list = cbZenks;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            zenks << list->item(i)->data(Qt::UserRole).toString();
    return zenks.join(QLatin1Char(','));
}


// Shared by both search buttons. The field changes only when the picker returns true, so a
// cancelled search keeps what was typed. An empty PickUser is tested first, because calling it
// would throw std::bad_function_call.
void TfmPartners::pick(QLineEdit* field)
{
    GuardedAction([this, field] {
        QString id;
        if (PickUser && PickUser(id))
            field->setText(id);
    });
}

void TfmPartners::btnFindReferrerClick()
{
    pick(edtReferrer);
}

void TfmPartners::btnFindReferralClick()
{
    pick(edtReferral);
}

void TfmPartners::btnSaveClick()
{
    GuardedAction([this] {
        QString percent, referrer, referral;
        // The || chain stops at the first field whose Take returns false, so one refused field
        // prevents the sending and the later ones are not asked.
        if (!edtReferrer->Take(referrer) || !edtReferral->Take(referral) || !edtPercent->Take(percent))
            return;
        TOneCommand c;
        c.Title = QStringLiteral("Добавление/редактирование партнёрки");
        c.Cmd = QStringLiteral("setparams_partner");
        c.Script = QStringLiteral("semtra/partner.py");
        c.Params = CreateHybridArray();
        c.Params->SetItems(QStringLiteral("referrer_uid"), referrer);
        c.Params->SetItems(QStringLiteral("zenk"), CheckedZenks());
        c.Params->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
        c.Params->SetItems(QStringLiteral("percent"), percent);
        // The referral's ID goes out as "uid" and the referrer's as "referrer_uid"; swapping the
        // two would reverse who brought whom.
        c.Params->SetItems(QStringLiteral("uid"), referral);
        c.Tries = 2;
        c.WaitMs = 100;
        SendAndClose(c);
    });
}

// A false result covers both a failed Load and an Execute that returned false, so the caller
// cannot tell them apart.
bool EditingPartners(QWidget* parent)
{
    TfmPartners dialog(parent);
    if (!dialog.Load())
        return false;
    return dialog.Execute();
}
