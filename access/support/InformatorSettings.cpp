/*
 * Builds a two-tab dialog for notification addresses and event flags, fills it from one server
 * command and sends it back with another. FMainFlags and FAdditionalFlags pair each server field
 * name with its check box, and Load, Fields and Flag walk these lists, so a flag appended in the
 * constructor is read and saved without further code. Load replaces the starting values the
 * constructor sets. SaveClick checks the input first, then takes the values from Fields and sends
 * them.
 */
#include "access/support/InformatorSettings.h"
#include "shell/dialogs/RequiredInput.h"

#include "core/channel/OlderCMD.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The flag values exchanged with the server; Load ticks a box for exactly "1", so an empty or
// different value reads as off.
const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

} // namespace

TfmInformatorSettings::TfmInformatorSettings(QWidget* parent) : TOneCommandDialog(parent)
{
    setObjectName(QStringLiteral("fmInformatorSettings"));
    setWindowTitle(QStringLiteral("Настройка уведомлений"));
    auto* layout = new QVBoxLayout(this);
    pcSettings = new QTabWidget(this);
    pcSettings->setObjectName(QStringLiteral("pcSettings"));
    layout->addWidget(pcSettings);

    auto* setup = new QWidget;
    auto* form = new QFormLayout(setup);
    const auto edit = [&](const char* name, const QString& caption) {
        auto* e = new QLineEdit(setup);
        e->setObjectName(QLatin1String(name));
        form->addRow(caption, e);
        return e;
    };
    edtPhone1 = edit("edtPhone1", QStringLiteral("Номер телефона для уведомлений:"));
    edtPhone2 = edit("edtPhone2", QStringLiteral("Номер телефона 2:"));
    edtPhone3 = edit("edtPhone3", QStringLiteral("Номер телефона 3:"));
    edtPhone3->setPlaceholderText(QStringLiteral("Например, +79001234567"));
    for (QLineEdit* phone : {edtPhone1, edtPhone2, edtPhone3})
        SetPhoneInput(phone);
    chkEmail = new QCheckBox(QStringLiteral("Присылать уведомления на электронную почту:"), setup);
    chkEmail->setObjectName(QStringLiteral("chkEmail"));
    edtEmail = new QLineEdit(setup);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    edtEmail->setEnabled(false);
    form->addRow(chkEmail, edtEmail);
    chkInformator = new QCheckBox(QStringLiteral("Отображать информацию в Информаторе-онлайн"), setup);
    chkInformator->setObjectName(QStringLiteral("chkInformator"));
    form->addRow(chkInformator);
    pcSettings->addTab(setup, QStringLiteral("Настройка"));
    connect(chkEmail, &QCheckBox::toggled, edtEmail, &QLineEdit::setEnabled);

    auto* types = new QWidget;
    auto* typesLayout = new QVBoxLayout(types);
    chkMain = new QCheckBox(QStringLiteral("Включить основные уведомления"), types);
    chkMain->setObjectName(QStringLiteral("chkMain"));
    typesLayout->addWidget(chkMain);
    gbMain = new QGroupBox(QStringLiteral("Основные уведомления"), types);
    gbMain->setObjectName(QStringLiteral("gbMain"));
    auto* mainLayout = new QVBoxLayout(gbMain);
    typesLayout->addWidget(gbMain);
    chkAdditional = new QCheckBox(QStringLiteral("Включить дополнительные уведомления"), types);
    chkAdditional->setObjectName(QStringLiteral("chkAdditional"));
    typesLayout->addWidget(chkAdditional);
    gbAdditional = new QGroupBox(QStringLiteral("Дополнительные уведомления"), types);
    gbAdditional->setObjectName(QStringLiteral("gbAdditional"));
    auto* addLayout = new QVBoxLayout(gbAdditional);
    typesLayout->addWidget(gbAdditional);
    pcSettings->addTab(types, QStringLiteral("Типы уведомлений"));

    // The server field name doubles as the box's object name, and the same name is stored beside
    // the returned pointer in the flag lists. The group owns the box, so the lists hold plain
    // pointers.
    const auto flag = [](QGroupBox* group, QVBoxLayout* box, const char* field, const QString& caption) {
        auto* c = new QCheckBox(caption, group);
        c->setObjectName(QLatin1String(field));
        box->addWidget(c);
        return c;
    };
    // The order here is both the order on the tab and the order in which Fields lists the flags.
    // The captions are read as UTF-8, while the field names are plain ASCII.
    const std::pair<const char*, const char*> mainFlags[] = {
        {"info_income", "При получении средств"},
        {"info_pay_id", "При переводе средств другому пользователю"},
        {"info_payrequest", "При получении счета к оплате"},
        {"info_merchant", "При оплате на мерчанте"}};
    for (const auto& [field, caption] : mainFlags)
        FMainFlags.append({QLatin1String(field), flag(gbMain, mainLayout, field, QString::fromUtf8(caption))});
    FAdditionalFlags.append({QStringLiteral("info_mail"), flag(gbAdditional, addLayout, "info_mail",
                                                               QStringLiteral("Получение письма по внутренней почте"))});
    // Added by hand rather than in the loop below, because the row with its amount and currency
    // must come directly under it in the layout.
    FAdditionalFlags.append({QStringLiteral("info_balance_less"),
                             flag(gbAdditional, addLayout, "info_balance_less",
                                  QStringLiteral("При снижении баланса счета ниже границы"))});
    auto* balance = new QHBoxLayout;
    edtBalanceValue = NewAmountField(gbAdditional, "info_balance_less_value", QStringLiteral("Граница баланса"));
    edtBalanceValue->setText(QStringLiteral("1000"));
    cbBalanceCurr = new QComboBox(gbAdditional);
    cbBalanceCurr->setObjectName(QStringLiteral("info_balance_less_curr"));
    balance->addSpacing(20);
    balance->addWidget(edtBalanceValue);
    balance->addWidget(cbBalanceCurr);
    balance->addStretch();
    addLayout->addLayout(balance);
    const std::pair<const char*, const char*> additional[] = {
        {"info_terminal_error", "Ошибка в терминале (замялась купюра, кончилась бумага и др.)"},
        {"info_payment_manual", "Поступление платежа в ручную обработку"},
        {"info_session", "При авторизации"},
        {"info_security", "При смене настроек безопасности"}};
    for (const auto& [field, caption] : additional)
        FAdditionalFlags.append(
            {QLatin1String(field), flag(gbAdditional, addLayout, field, QString::fromUtf8(caption))});
    connect(chkMain, &QCheckBox::toggled, gbMain, &QGroupBox::setEnabled);
    connect(chkAdditional, &QCheckBox::toggled, gbAdditional, &QGroupBox::setEnabled);
    // Both master boxes start unticked and emit nothing until they change, so the groups have to
    // be disabled here directly.
    gbMain->setEnabled(false);
    gbAdditional->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Сохранить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    pcSettings->setCurrentIndex(0);
    // Without dmApi the dialog is still built, but the currency list is not filled here.
    if (dmApi) {
        if (dmApi->LoadDB)
            dmApi->LoadDB->LoadCurrencies(cbBalanceCurr, false, QString());
        dmApi->SetFormLang(this);
    }
}

// Searches the main flags first, then the additional ones, and gives a null pointer for a name in
// neither. The lists are copied for the loop, but the copies point to the same boxes.
QCheckBox* TfmInformatorSettings::Flag(const QString& field) const
{
    for (const auto& list : {FMainFlags, FAdditionalFlags})
        for (const auto& [name, box] : list)
            if (name == field)
                return box;
    return nullptr;
}

void TfmInformatorSettings::Load()
{
    const uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, QStringLiteral("getparams_sms_confirm"));
    // Reads row 0 of the answer. When the answer has no table each field comes back as an empty
    // string, which unticks the flag boxes and clears the phones and the address.
    const auto value = [&](const char* field) {
        return answer->Table ? answer->Table->GetFieldValue(QLatin1String(field), 0) : QString();
    };
    edtPhone1->setText(value("mobilenumber1"));
    edtPhone2->setText(value("mobilenumber2"));
    edtPhone3->setText(value("mobilenumber3"));
    edtEmail->setText(value("email"));
    // No separate switch is read for e-mail: a stored address means on, and Fields sends an empty
    // address for off.
    chkEmail->setChecked(!edtEmail->text().isEmpty());
    // The toggled signal fires only on a change, so the state is also set directly, to be right
    // when the box already had this value. The two groups below are handled the same way.
    edtEmail->setEnabled(chkEmail->isChecked());
    chkInformator->setChecked(value("informator") == kOn);
    bool anyMain = false, anyAdditional = false;
    for (const auto& [name, box] : FMainFlags) {
        box->setChecked(value(name.toLatin1().constData()) == kOn);
        anyMain = anyMain || box->isChecked();
    }
    for (const auto& [name, box] : FAdditionalFlags) {
        box->setChecked(value(name.toLatin1().constData()) == kOn);
        anyAdditional = anyAdditional || box->isChecked();
    }
    edtBalanceValue->setText(value("info_balance_less_value"));
    ComboSetValue(cbBalanceCurr, value("info_balance_less_curr"));
    // The master boxes have no server field of their own and are derived from their groups: with
    // only info_session at "1", chkMain goes off and its group is disabled, while chkAdditional
    // goes on.
    chkMain->setChecked(anyMain);
    chkAdditional->setChecked(anyAdditional);
    gbMain->setEnabled(anyMain);
    gbAdditional->setEnabled(anyAdditional);
}

// A flag goes out as on only when its master box is ticked too: info_income ticked under an
// unticked chkMain is sent as "0". Switching a master off therefore sends zeros for its whole
// group, whatever the boxes show.
QList<QPair<QString, QString>> TfmInformatorSettings::Fields() const
{
    const auto onOff = [](bool on) { return on ? kOn : kOff; };
    QList<QPair<QString, QString>> out{
        {QStringLiteral("mobilenumber1"), edtPhone1->text()},
        {QStringLiteral("mobilenumber2"), edtPhone2->text()},
        {QStringLiteral("mobilenumber3"), edtPhone3->text()},
        {QStringLiteral("email"), chkEmail->isChecked() ? edtEmail->text() : QString()},
        {QStringLiteral("informator"), onOff(chkInformator->isChecked())},
    };
    for (const auto& [name, box] : FMainFlags)
        out.append({name, onOff(box->isChecked() && chkMain->isChecked())});
    for (const auto& [name, box] : FAdditionalFlags) {
        out.append({name, onOff(box->isChecked() && chkAdditional->isChecked())});
        // The limit and its currency come straight after their flag and are sent even when the
        // flag is off.
        if (name == QLatin1String("info_balance_less")) {
            out.append({QStringLiteral("info_balance_less_value"), edtBalanceValue->Wire()});
            out.append({QStringLiteral("info_balance_less_curr"), ComboGetValue(cbBalanceCurr)});
        }
    }
    return out;
}

// Stops at the first failing check, with nothing sent and the dialog still open; the command is
// built only after the checks have passed.
void TfmInformatorSettings::SaveClick()
{
    // The server judges the number's form; letters are plainly no number and go no further.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9][0-9 ()-]*$"));
    for (QLineEdit* edit : {edtPhone1, edtPhone2, edtPhone3}) {
        const QString text = edit->text().trimmed();
        // An empty number is allowed. "+7 (900) 123-45-67" matches, but "(900) 1234567" does not,
        // since a digit must come first or straight after the plus.
        if (!text.isEmpty() && !phone.match(text).hasMatch()) {
            ShowError(QStringLiteral("Неверный номер телефона: ") + text);
            edit->setFocus();
            return;
        }
    }
    // The balance threshold must read as an amount when its notice is on.
    QString threshold;
    const auto balanceOn = std::find_if(FAdditionalFlags.cbegin(), FAdditionalFlags.cend(), [](const auto& flag) {
        return flag.first == QLatin1String("info_balance_less");
    });
    // This is the condition under which Fields sends "1" for the flag. The order of the tests
    // keeps Take from running when the notice is off, so an unused limit cannot block saving. The
    // threshold taken here serves only as a test: the value sent comes from Wire in Fields.
    if (chkAdditional->isChecked() && balanceOn != FAdditionalFlags.cend() && balanceOn->second->isChecked()
        && !edtBalanceValue->Take(threshold))
        return;
    TOneCommand command;
    command.Title = LangMessage(QStringLiteral("message650"));
    command.Cmd = QStringLiteral("set_sms_confirm");
    command.Tries = 2;
    command.WaitMs = 100;
    command.Params = CreateHybridArray();
    for (const auto& [name, value] : Fields())
        command.Params->SetItems(name, value);
    SendAndClose(command);
}
