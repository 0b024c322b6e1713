/*
 * Registers a cash machine or a payment terminal, or edits one that is already registered.
 * FBankomat decides the captions, the server command and script, and whether the remote access
 * fields are shown and sent. Execute stores that flag, Prepare fills the form, and the dialog
 * appears only when Prepare succeeds; the OK button then checks the input, settles the account
 * number, creating an account if asked, and sends one save command. FAct, FNumTerm and Fid are
 * read along the way, so they must hold their values before that. The address is kept twice:
 * FValAddress is the code that is sent, while the read-only field only shows its readable text.
 */
#include "network/points/RegPayterm.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/WorkSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The script given to both address helpers, the one that turns a code into text and the one that
// lets the user pick an address.
const QString kDirect = QStringLiteral("semtra/direct.py");
// Starting text of the new account field. btnOkClick takes a text of exactly 20 characters there
// for an account already created, so this hint must not have that length; it has 38.
const QString kNewZenkHint = QStringLiteral("20208 - Денежные средства в банкоматах");

// The parts of a request that depend on the device and the action. The braces below fill it by
// position, command, script, title, whereas SendOneCommand is given the title first.
struct TCommandOf
{
    QString Cmd, Script, Title;
};

TCommandOf LoadCommand(bool bankomat)
{
    return bankomat ? TCommandOf{"getparams_bankomat", "semtra/bankomat.py", "Получение параметров банкомата"}
                    : TCommandOf{"getparams_payterm", "semtra/register.py", "Получение параметров терминала"};
}

// Picks one of four commands: a terminal being edited gives setparams_payterm in
// semtra/register.py, a new cash machine gives register_bankomat in semtra/bankomat.py.
TCommandOf SaveCommand(bool bankomat, bool edit)
{
    if (bankomat)
        return edit ? TCommandOf{"setparams_bankomat", "semtra/bankomat.py", "Редактирование параметров банкомата"}
                    : TCommandOf{"register_bankomat", "semtra/bankomat.py", "Установка параметров банкомата"};
    return edit ? TCommandOf{"setparams_payterm", "semtra/register.py", "Редактирование параметров терминала"}
                : TCommandOf{"register_payterm", "semtra/register.py", "Установка параметров терминала"};
}

// Empty when there is no dmApi or no user key, so the caller needs no null check of its own.
QString OwnId()
{
    return dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
}

} // namespace

TfmRegPayterm::TfmRegPayterm(QWidget* parent) : QDialog(parent)
{
    build();
}

void TfmRegPayterm::build()
{
    setObjectName(QStringLiteral("fmRegPayterm"));
    // Created without text because the caption depends on the device type; SetCaptions fills it
    // in.
    lblCaption = CreateHeaderBand(QString(), this, QStringLiteral("lblCaption"));

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    // "Основные параметры"
    auto* main = new QWidget(pcMain);
    auto* mainLayout = new QVBoxLayout(main);

    auto* gbMain = new QGroupBox(QStringLiteral(" Основные сведения "), main);
    auto* form = new QFormLayout(gbMain);
    edtPptNameTerm = new QLineEdit(gbMain);
    edtPptNameTerm->setObjectName(QStringLiteral("edtPptNameTerm"));
    edtPptLogin = new QLineEdit(gbMain);
    edtPptLogin->setObjectName(QStringLiteral("edtPptLogin"));
    edtPptPassword = new QLineEdit(gbMain);
    edtPptPassword->setObjectName(QStringLiteral("edtPptPassword"));
    edtPptRePassword = new QLineEdit(gbMain);
    edtPptRePassword->setObjectName(QStringLiteral("edtPptRePassword"));
    for (QLineEdit* e : {edtPptPassword, edtPptRePassword})
        e->setEchoMode(QLineEdit::Password);
    ComboEditAddress = new QLineEdit(gbMain);
    ComboEditAddress->setObjectName(QStringLiteral("ComboEditAddress"));
    // Typing is barred because the text is not what gets sent: only btnAddressClick and
    // LoadForEdit change it, together with the code in FValAddress.
    ComboEditAddress->setReadOnly(true);
    btnAddress = new QToolButton(gbMain);
    btnAddress->setObjectName(QStringLiteral("btnAddress"));
    btnAddress->setText(QStringLiteral("..."));
    auto* address = new QHBoxLayout;
    address->setSpacing(0);
    address->addWidget(ComboEditAddress, 1);
    address->addWidget(btnAddress);
    mmAdvansed = new QPlainTextEdit(gbMain);
    mmAdvansed->setObjectName(QStringLiteral("mmAdvansed"));
    mmAdvansed->setFixedHeight(48);
    chkActive = new QCheckBox(gbMain);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    // A new device is sent as active = 1 unless the user clears the box.
    chkActive->setChecked(true);
    form->addRow(QStringLiteral("Название банкомата:"), edtPptNameTerm);
    MarkRequired(edtPptNameTerm);
    form->addRow(QStringLiteral("Логин:"), edtPptLogin);
    MarkRequired(edtPptLogin);
    form->addRow(QStringLiteral("Пароль:"), edtPptPassword);
    MarkRequired(edtPptPassword);
    form->addRow(QStringLiteral("Повтор пароля:"), edtPptRePassword);
    MarkRequired(edtPptRePassword);
    form->addRow(QStringLiteral("Адрес:"), address);
    MarkRequired(address);
    form->addRow(QStringLiteral("Описание места установки:"), mmAdvansed);
    form->addRow(QString(), chkActive);
    mainLayout->addWidget(gbMain);

    auto* gbZenk = new QGroupBox(QStringLiteral(" Счет банкомата "), main);
    auto* zenkLayout = new QGridLayout(gbZenk);
    rbPptZenk = new QRadioButton(QStringLiteral("Использовать существующий счет"), gbZenk);
    rbPptZenk->setObjectName(QStringLiteral("rbPptZenk"));
    // Checked before the toggled signal is connected, which is harmless because the account list
    // starts enabled and so already matches this choice.
    rbPptZenk->setChecked(true);
    rbPptZenkNew = new QRadioButton(QStringLiteral("Создать новый счет"), gbZenk);
    rbPptZenkNew->setObjectName(QStringLiteral("rbPptZenkNew"));
    // Stays off until Prepare finds that the user's key has the code it needs.
    rbPptZenkNew->setEnabled(false);
    cbPptZenk = new QComboBox(gbZenk);
    cbPptZenk->setObjectName(QStringLiteral("cbPptZenk"));
    cbPptZenk->setToolTip(QStringLiteral("Номер операционного счета"));
    cbPptZenk->setMinimumContentsLength(36);
    edtPptZenkNew = new QLineEdit(kNewZenkHint, gbZenk);
    edtPptZenkNew->setObjectName(QStringLiteral("edtPptZenkNew"));
    // Not meant for typing: it shows the hint at first, and btnOkClick writes the number of a
    // created account into it.
    edtPptZenkNew->setEnabled(false);
    btnAddAccount = new QPushButton(QStringLiteral("+"), gbZenk);
    btnAddAccount->setObjectName(QStringLiteral("btnAddAccount"));
    btnAddAccount->hide();
    zenkLayout->addWidget(rbPptZenk, 0, 0);
    zenkLayout->addWidget(cbPptZenk, 0, 1);
    zenkLayout->addWidget(btnAddAccount, 0, 2);
    zenkLayout->addWidget(rbPptZenkNew, 1, 0);
    zenkLayout->addWidget(edtPptZenkNew, 1, 1);
    zenkLayout->setColumnStretch(1, 1);
    mainLayout->addWidget(gbZenk);

    gbRemote = new QGroupBox(QStringLiteral(" Удаленное управление "), main);
    gbRemote->setObjectName(QStringLiteral("gbRemote"));
    auto* remote = new QFormLayout(gbRemote);
    edtAmmyLogin = new QLineEdit(gbRemote);
    edtAmmyLogin->setObjectName(QStringLiteral("edtAmmyLogin"));
    edtAmmyPass = new QLineEdit(gbRemote);
    edtAmmyPass->setObjectName(QStringLiteral("edtAmmyPass"));
    edtAmmyPass->setEchoMode(QLineEdit::Password);
    remote->addRow(QStringLiteral("AmmyAdmin ID:"), edtAmmyLogin);
    remote->addRow(QStringLiteral("Пароль:"), edtAmmyPass);
    mainLayout->addWidget(gbRemote);
    mainLayout->addStretch(1);
    pcMain->addTab(main, QStringLiteral("Основные параметры"));

    // "Режим работы"
    auto* work = new QWidget(pcMain);
    auto* workLayout = new QVBoxLayout(work);
    auto* workForm = new QFormLayout;
    cbPptWorkType = new QComboBox(work);
    cbPptWorkType->setObjectName(QStringLiteral("cbPptWorkType"));
    // The text is stored as the item's data too. The data is what SaveParams sends and what
    // LoadForEdit searches for, so both keep working if the shown text changes.
    for (const QString& type : {QStringLiteral("Нормированный"), QStringLiteral("Круглосуточный")})
        cbPptWorkType->addItem(type, type);
    workForm->addRow(QStringLiteral("Режим работы:"), cbPptWorkType);
    MarkRequired(cbPptWorkType);
    workLayout->addLayout(workForm);
    gbSchedule = new TWorkScheduleBox(QStringLiteral(" Время работы (справочная информация) "), work);
    gbSchedule->setObjectName(QStringLiteral("gbSchedule"));
    workLayout->addWidget(gbSchedule);
    workLayout->addStretch(1);
    pcMain->addTab(work, QStringLiteral("Режим работы"));

    btnOk = new QPushButton(QStringLiteral("Зарегистрировать"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(pcMain, 1);
    layout->addLayout(buttons);

    // The two radio buttons share a parent and so exclude each other; choosing a new account
    // unchecks this one and thereby disables the list.
    connect(rbPptZenk, &QRadioButton::toggled, cbPptZenk, &QWidget::setEnabled);
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAddress, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnAddressClick(); }); });
    connect(btnAddAccount, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnAddAccountClick(); }); });

    SetCaptions();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Runs at the end of build and again from Prepare, once Execute has stored the device type. It
// touches the header, the check box and the remote group, so they must exist first.
void TfmRegPayterm::SetCaptions()
{
    setWindowTitle(FBankomat ? QStringLiteral("Регистрация/редактирование банкомата")
                             : QStringLiteral("Регистрация/редактирование терминала"));
    lblCaption->setText(FBankomat ? QStringLiteral("Регистрация нового банкомата")
                                  : QStringLiteral("Регистрация терминала моментальной оплаты"));
    chkActive->setText(FBankomat ? QStringLiteral("Активность банкомата") : QStringLiteral("Активность терминала"));
    // A terminal sends no remote access: fields that would be dropped are not offered.
    gbRemote->setVisible(FBankomat);
}

// False means either that preparation failed, in which case the dialog was never shown, or that
// the user cancelled. True comes only through accept in btnOkClick, after a successful save.
bool TfmRegPayterm::Execute(bool bankomat)
{
    // Must precede Prepare, which takes both the captions and the load command from this flag.
    FBankomat = bankomat;
    if (!Prepare())
        return false;
    return ExecModal(*this) == QDialog::Accepted;
}

// For a registration the outcome of GetListZenk is ignored, so the dialog opens even with an empty
// account list. For editing, a failed load keeps it from opening.
bool TfmRegPayterm::Prepare()
{
    SetCaptions();
    pcMain->setCurrentIndex(0);
    rbPptZenkNew->setEnabled(dmApi && dmApi->UserKey && dmApi->UserKey->isUserPassportCode(QStringLiteral("810")));
    if (FAct != ActEdit) {
        GetListZenk();
        return true;
    }
    // The button was built with the registration text, which does not fit editing.
    btnOk->setText(picklists::LangText(QStringLiteral("message315")));
    return LoadForEdit();
}

// Refills the list of the user's accounts and returns true when the answer has both needed
// columns; a table with no rows still counts as filled. The list is cleared before the request, so
// after a failure it is empty rather than stale.
bool TfmRegPayterm::GetListZenk()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("sort"), QStringLiteral("pref_num"));
    IResultCMDPtr res;
    cbPptZenk->clear();
    const bool sent = SendOneCommand({QStringLiteral("Получение списка своих счетов"), QStringLiteral("getlist_zenk"),
                                      QStringLiteral("semtra/zenk.py"), params, 1, 0},
                                     &res, nullptr, {false, true});
    bool filled = false;
    if (sent) {
        IDataSetPtr table;
        QString err;
        if (!listload::FirstTable(res, table, err) || !listload::HasColumns(table, {"zenk", "name"}, err)) {
            ShowError(err);
        } else {
            const int cZenk = listload::Column(table, QStringLiteral("zenk"));
            const int cName = listload::Column(table, QStringLiteral("name"));
            for (int r = 0; r < table->GetRowCount(); ++r) {
                // The item shows number and name, but its data is the number alone: account 123
                // named Main reads "123 - Main" and is sent as "123". ChooseZenk searches by the
                // same data.
                const QString zenk = listload::Cell(table, r, cZenk);
                cbPptZenk->addItem(zenk + QStringLiteral(" - ") + listload::Cell(table, r, cName), zenk);
            }
            filled = true;
        }
    }
    // Happens after a failure too, so each call loses the chosen work type. LoadForEdit therefore
    // sets the type after this call, and btnOkClick saves and restores it around the call.
    cbPptWorkType->setCurrentIndex(0);
    return filled;
}

// Selects an account by its number. With A and B listed, a device on account C gets C inserted at
// index 0 and selected. An empty number that is not listed leaves the index at -1, so nothing is
// selected.
void TfmRegPayterm::ChooseZenk(const QString& zenk)
{
    int index = cbPptZenk->findData(zenk);
    if (index < 0 && !zenk.isEmpty()) {
        // The device's account is not among the listed ones: keep it rather than send another account.
        cbPptZenk->insertItem(0, zenk, zenk);
        index = 0;
    }
    cbPptZenk->setCurrentIndex(index);
}

// Loads the device FNumTerm and fills the form from the first row of the answer. All checks that
// can fail come before the first field is changed.
bool TfmRegPayterm::LoadForEdit()
{
    const TCommandOf load = LoadCommand(FBankomat);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_term"), FNumTerm);
    IResultCMDPtr res;
    if (!SendOneCommand({load.Title, load.Cmd, load.Script, params, 1, 0}, &res, nullptr, {false, true}))
        return false;
    IDataSetPtr table;
    QString err;
    if (!listload::FirstTable(res, table, err)) {
        ShowError(err);
        return false;
    }
    // A successful answer without rows is still a failure here, since there would be nothing to
    // edit.
    if (table->GetRowCount() < 1) {
        ShowError(QStringLiteral("Нет данных: ") + FNumTerm);
        return false;
    }
    // Reads a field of the first row by column name. A standard exception during the lookup
    // becomes an empty string, so one absent column does not stop the whole load. The schedule box
    // below reads its values through the same function.
    auto value = [&](const QString& name) {
        try {
            return listload::Cell(table, 0, listload::Column(table, name));
        } catch (const std::exception&) {
            return QString();
        }
    };
    // Has to come before ChooseZenk and the work type: it clears the account list and puts the
    // work type back to the first entry.
    GetListZenk();
    edtPptNameTerm->setText(value(QStringLiteral("name_point")));
    ChooseZenk(value(QStringLiteral("zenk")));
    edtPptLogin->setText(value(QStringLiteral("term_login")));
    // A type that is not in the list gives -1 and leaves the first entry selected.
    const int type = cbPptWorkType->findData(value(QStringLiteral("work_type")));
    if (type >= 0)
        cbPptWorkType->setCurrentIndex(type);
    FValAddress = value(QStringLiteral("address"));
    edtAmmyLogin->setText(value(QStringLiteral("remote_id")));
    edtAmmyPass->setText(value(QStringLiteral("remote_password")));
    FValHomeOrOffice.clear();
    QString full;
    // The result of the lookup is not checked: if it finds no text the field stays blank, but the
    // code in FValAddress is kept and sent on saving.
    if (!FValAddress.isEmpty())
        pickers::GetFastFullAddress(FValAddress, kDirect, full);
    ComboEditAddress->setText(full);
    gbSchedule->Load(value);
    // The password is not filled from the answer, and btnOkClick refuses an empty one, so it has
    // to be typed for every save, editing included.
    edtPptPassword->clear();
    edtPptRePassword->clear();
    return true;
}

void TfmRegPayterm::btnAddressClick()
{
    // The picker works on a copy of the code, so cancelling leaves both FValAddress and the shown
    // text as they were.
    QString code = FValAddress, full, office;
    if (!pickers::GetAddressFromUser(code, full, office, true, kDirect, this))
        return;
    FValAddress = code;
    // For example, "Main st. 5" with office "12" is shown as "Main st. 5 / 12"; without an office
    // there is no trailing slash.
    ComboEditAddress->setText(office.isEmpty() ? full : full + QStringLiteral(" / ") + office);
}

void TfmRegPayterm::btnAddAccountClick()
{
    CreateSpecialKey(QStringLiteral("Создание нового расчетного счета для пользователя"),
                     QStringLiteral("Номер счета (15 цифр)"), OwnId(), this);
}

// Asks the server to create an account for uid and returns its number in NewZenk, which is left
// untouched on failure. Err is passed on to the request, and btnOkClick shows it with its own
// prefix.
bool TfmRegPayterm::CreateZenk(const QString& uid, QString& NewZenk, QString& Err)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), uid);
    params->SetItems(QStringLiteral("zenk"), QStringLiteral("20208"));
    params->SetItems(QStringLiteral("type"), QStringLiteral("16"));
    IResultCMDPtr res;
    if (!SendOneCommand({QStringLiteral("Создание специального счета"), QStringLiteral("create_zenk_special"),
                         QStringLiteral("semtra/zenk.py"), params, 1, 0},
                        &res, &Err, {false, false}))
        return false;
    NewZenk = res->GetAnswerValue(QStringLiteral("zenk"));
    return true;
}

// Builds the parameters for all four save commands. The account is an argument because it may have
// just been created and then does not come from the list's selection.
IHybridArrayPtr TfmRegPayterm::SaveParams(const QString& zenk) const
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), zenk);
    params->SetItems(QStringLiteral("address"), FValAddress);
    // Matches SetCaptions, which hides these fields for a terminal.
    if (FBankomat) {
        params->SetItems(QStringLiteral("remote_id"), edtAmmyLogin->text());
        params->SetItems(QStringLiteral("remote_password"), edtAmmyPass->text());
    }
    params->SetItems(QStringLiteral("uid"), Fid);
    params->SetItems(QStringLiteral("name_point"), edtPptNameTerm->text());
    params->SetItems(QStringLiteral("term_login"), edtPptLogin->text());
    params->SetItems(QStringLiteral("term_password"), edtPptPassword->text());
    params->SetItems(QStringLiteral("work_type"), cbPptWorkType->currentData().toString());
    for (const auto& [name, text] : gbSchedule->Values())
        params->SetItems(name, text);
    params->SetItems(QStringLiteral("active"), chkActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Tells the server which device to change; a new registration has no number to send yet.
    if (FAct == ActEdit)
        params->SetItems(QStringLiteral("num_term"), FNumTerm);
    return params;
}

// All input checks come before the account step, so refused input never creates an account. Every
// early return leaves the dialog open with what was typed.
void TfmRegPayterm::btnOkClick()
{
    // Comparing first lets the next check look at one field only: if just one of the two is empty
    // they differ and stop here, so an empty field further down means both are empty.
    if (edtPptPassword->text() != edtPptRePassword->text()) {
        RefuseTypedField(edtPptRePassword, QStringLiteral("Поля - \"Пароль\" и \"Повтор пароля\" не совпадают."));
        return;
    }
    if (edtPptRePassword->text().isEmpty()) {
        RefuseTypedField(edtPptPassword, QStringLiteral("Не заполнены поля пароль/повтор пароля"));
        return;
    }
    if (!RequiredFilled(this))
        return;
    QString zenk;
    if (rbPptZenkNew->isChecked()) {
        // The length tells a created number from the hint. Pressing the button again after a
        // failed save thus reuses that account instead of creating a second one.
        if (edtPptZenkNew->text().size() == 20) {
            // Made by an earlier attempt that the server refused.
            zenk = edtPptZenkNew->text();
        } else {
            QString newZenk, err;
            if (!CreateZenk(Fid, newZenk, err)) {
                ShowError(QStringLiteral("Не удалось создать новый счет: ") + err);
                return;
            }
            // GetListZenk resets the work type to index 0. Without this, a user who chose index 1,
            // round the clock, would have the first type sent instead.
            const int workType = cbPptWorkType->currentIndex();
            GetListZenk();
            cbPptWorkType->setCurrentIndex(workType);
            // Taken from the creation answer, not from the refreshed list, so it holds even when
            // the refresh failed.
            zenk = newZenk;
            // Remembers the number for another attempt, in case the save below does not succeed.
            edtPptZenkNew->setText(newZenk);
        }
    } else {
        zenk = cbPptZenk->currentData().toString();
    }
    const TCommandOf save = SaveCommand(FBankomat, FAct == ActEdit);
    // The dialog closes only after a successful save; otherwise it stays open for correction and a
    // retry.
    if (SendOneCommand({save.Title, save.Cmd, save.Script, SaveParams(zenk), 1, 0}))
        accept();
}
