/*
 * Edits a service provider's record in a modal dialog with three tabs, blank for a registration or
 * filled from the server. RegProvider() runs Prepare() before showing the dialog and gives up if
 * it returns false. Prepare() sets the defaults and, for an existing record, fetches the named
 * values that fill() spreads over the controls. On OK, Validate() checks the entries, Fields()
 * turns the controls back into the same names, and btnOkClick() sends them. Country, region and
 * city form a chain where a change reloads the levels below; code that sets several levels itself
 * blocks those signals.
 */
#include "services/gateways/RegProvider.h"

#include "core/Abort.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Gives the "1"/"0" form in which Fields() sends a box; fill() ticks a box on exactly "1", so an
// absent value reads as unticked.
QString flag(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// The named value of exactly that name; empty when absent.
QString named(const uCMD_::TResultCMD& answer, const QString& name)
{
    // The first match wins if a name is repeated, and the comparison is case-sensitive. A caller
    // cannot tell an absent value from an empty one.
    for (const uCMD_::TResultAnswer& a : answer.Answer)
        if (a.Name == name)
            return a.Value;
    return QString();
}

// Switches a control and its background together. Both colours come from the style's standard
// palette and not from the widget's own, which may still hold the grey of an earlier call; that is
// how switching on again restores the normal background.
void setEnabledLook(QWidget* w, bool on)
{
    w->setEnabled(on);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? w->style()->standardPalette().color(QPalette::Base)
                                  : w->style()->standardPalette().color(QPalette::Midlight));
    w->setPalette(p);
}

} // namespace

// Builds the controls first, then the connections, then the dependent states. The place lists stay
// empty here: Prepare() has to run before the dialog is shown.
TfmRegProvider::TfmRegProvider(bool isNew, QWidget* parent) : QDialog(parent), FNew(isNew)
{
    setObjectName(QStringLiteral("fmRegProvider"));
    setWindowTitle(QStringLiteral("Поставщик услуг"));
    lblHeader = CreateHeaderBand(QStringLiteral("Регистрация поставщика услуг"), this);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    auto lineEdit = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto memo = [](QWidget* parent, const char* name) {
        auto* m = new QPlainTextEdit(parent);
        m->setObjectName(QLatin1String(name));
        // Makes Tab move to the next control instead of typing a tab character into the memo.
        m->setTabChangesFocus(true);
        return m;
    };
    auto check = [](QWidget* parent, const char* name, const QString& text) {
        auto* c = new QCheckBox(text, parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    // ---- "Общие сведения"
    tsCommon = new QWidget;
    // The page is created without a parent; addTab() below hands it to pcMain, which owns it from
    // then on. The other two pages work the same way.
    tsCommon->setObjectName(QStringLiteral("tsCommon"));
    edtCompanyName = lineEdit(tsCommon, "edtCompanyName");
    edtTrademark = lineEdit(tsCommon, "edtTrademark");
    mActivityType = memo(tsCommon, "mActivityType");
    mAdvanced = memo(tsCommon, "mAdvanced");
    gbContract = new QGroupBox(QStringLiteral(" Дата и номер заключения контракта (если есть) "), tsCommon);
    gbContract->setObjectName(QStringLiteral("gbContract"));
    chkContract = check(gbContract, "chkContract", QStringLiteral("Заключен контракт        от"));
    dtpContract = NewDateField(gbContract, "dtpContract", QStringLiteral("Дата заключения контракта"));
    dtpContract->setCalendarPopup(true);
    edtContractNum = lineEdit(gbContract, "edtContractNum");
    auto* contract = new QHBoxLayout(gbContract);
    contract->addWidget(chkContract);
    contract->addWidget(dtpContract);
    contract->addWidget(new QLabel(QStringLiteral("№"), gbContract));
    contract->addWidget(edtContractNum, 1);
    gbSystems = new QGroupBox(QStringLiteral(" С кем из приведенных систем Вы работаете? "), tsCommon);
    gbSystems->setObjectName(QStringLiteral("gbSystems"));
    chkEport = check(gbSystems, "chkEport", QStringLiteral("E-port"));
    chkRapida = check(gbSystems, "chkRapida", QStringLiteral("Rapida"));
    chkCyberplat = check(gbSystems, "chkCyberplat", QStringLiteral("Cyberplat"));
    chkYandex = check(gbSystems, "chkYandex", QStringLiteral("Yandex.Money"));
    chkWebmoney = check(gbSystems, "chkWebmoney", QStringLiteral("Webmoney"));
    chkOsmp = check(gbSystems, "chkOsmp", QStringLiteral("OSMP"));
    auto* systems = new QGridLayout(gbSystems);
    // Sets the places in a grid of three columns: index 2 goes to row 0, column 2, and index 4 to
    // row 1, column 1. Reordering the array moves the boxes on screen but does not affect what is
    // sent.
    const QCheckBox* order[] = {chkEport, chkRapida, chkCyberplat, chkYandex, chkWebmoney, chkOsmp};
    for (int i = 0; i < 6; ++i)
        systems->addWidget(const_cast<QCheckBox*>(order[i]), i / 3, i % 3);
    chkActive = check(tsCommon, "chkActive", QStringLiteral("Поставщик услуг активен"));
    // A new provider starts as active; for an existing one fill() replaces this with the stored
    // state.
    chkActive->setChecked(true);
    auto* common = new QFormLayout(tsCommon);
    common->addRow(QStringLiteral("Название компании:"), edtCompanyName);
    // Validate() has no test for empty fields besides RequiredFilled(), so a field that must not
    // be blank needs its mark here.
    MarkRequired(edtCompanyName);
    common->addRow(QStringLiteral("Торговая марка:"), edtTrademark);
    MarkRequired(edtTrademark);
    common->addRow(QStringLiteral("Виды деятельности:"), mActivityType);
    common->addRow(QStringLiteral("Дополнительная информация:"), mAdvanced);
    common->addRow(gbContract);
    common->addRow(gbSystems);
    common->addRow(chkActive);
    pcMain->addTab(tsCommon, QStringLiteral("Общие сведения"));

    // ---- "Контактная информация"
    tsContacts = new QWidget;
    tsContacts->setObjectName(QStringLiteral("tsContacts"));
    edtUrl = lineEdit(tsContacts, "edtUrl");
    edtContactName = lineEdit(tsContacts, "edtContactName");
    edtEmail = lineEdit(tsContacts, "edtEmail");
    edtTel = lineEdit(tsContacts, "edtTel");
    SetPhoneInput(edtTel);
    mAddress = memo(tsContacts, "mAddress");
    auto combo = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    cbCountry = combo(tsContacts, "cbCountry");
    cbRegion = combo(tsContacts, "cbRegion");
    cbCity = combo(tsContacts, "cbCity");
    auto* contacts = new QFormLayout(tsContacts);
    contacts->addRow(QStringLiteral("Адрес сайта в формате  URL: "), edtUrl);
    contacts->addRow(QStringLiteral("Контактное лицо:"), edtContactName);
    MarkRequired(edtContactName);
    contacts->addRow(QStringLiteral("E-mail:"), edtEmail);
    MarkRequired(edtEmail);
    contacts->addRow(QStringLiteral("Телефон:"), edtTel);
    MarkRequired(edtTel);
    contacts->addRow(QStringLiteral("Страна:"), cbCountry);
    MarkRequired(cbCountry);
    contacts->addRow(QStringLiteral("Регион:"), cbRegion);
    MarkRequired(cbRegion);
    contacts->addRow(QStringLiteral("Город:"), cbCity);
    MarkRequired(cbCity);
    contacts->addRow(QStringLiteral("Адрес:"), mAddress);
    MarkRequired(mAddress);
    pcMain->addTab(tsContacts, QStringLiteral("Контактная информация"));

    // ---- "Доступ в Орума"
    tsLogin = new QWidget;
    tsLogin->setObjectName(QStringLiteral("tsLogin"));
    auto* about = new QLabel(QStringLiteral("Авторизовавшись в программе, поставщик услуг получит доступ к статистике по "
                                            "своим операторам, а также возможность обрабатывать платежи через ручную "
                                            "обработку.\n\nКлюч для входа поставщика услуг создается в списке "
                                            "дополнительных пользователей."),
                             tsLogin);
    about->setObjectName(QStringLiteral("lblLoginAbout"));
    about->setWordWrap(true);
    chkLogin = check(tsLogin, "chkLogin", QStringLiteral("Разрешить поставщику услуг вход в программу"));
    pnlLogin = new QWidget(tsLogin);
    pnlLogin->setObjectName(QStringLiteral("pnlLogin"));
    edtLogin = lineEdit(pnlLogin, "edtLogin");
    edtPassword = lineEdit(pnlLogin, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtRePassword = lineEdit(pnlLogin, "edtRePassword");
    edtRePassword->setEchoMode(QLineEdit::Password);
    auto* loginForm = new QFormLayout(pnlLogin);
    loginForm->addRow(QStringLiteral("Логин:"), edtLogin);
    loginForm->addRow(QStringLiteral("Пароль:"), edtPassword);
    loginForm->addRow(QStringLiteral("Повтор пароля:"), edtRePassword);
    auto* login = new QVBoxLayout(tsLogin);
    login->addWidget(about);
    login->addWidget(chkLogin);
    login->addWidget(pnlLogin);
    login->addStretch();
    pcMain->addTab(tsLogin, QStringLiteral("Доступ в Орума"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(pcMain, 1);
    layout->addLayout(buttons);
    resize(620, 560);

    // btnOkClick() can throw when there is no command object, and an exception must not escape
    // from a slot into Qt's event loop, hence the wrapper.
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkContract, &QCheckBox::toggled, this, [this] { updateContract(); });
    connect(chkLogin, &QCheckBox::toggled, pnlLogin, &QWidget::setEnabled);
    // A new country reloads the regions, and loadRegions() goes on to the cities itself, so one
    // change refreshes both lower lists.
    connect(cbCountry, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { loadRegions(); }); });
    connect(cbRegion, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { loadCities(); }); });
    // Both tick boxes start unticked and toggled() fires only on a change, so the controls that
    // depend on them are put into the matching state by hand.
    pnlLogin->setEnabled(false);
    updateContract();
    // Comes last so that the whole tree of controls exists when the form is passed on.
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Without dmApi the message's key itself is returned, so a box still has some text to show.
QString TfmRegProvider::message(const char* name) const
{
    return dmApi ? dmApi->LangMsg.GetMessage(QLatin1String(name)) : QLatin1String(name);
}

void TfmRegProvider::updateContract()
{
    setEnabledLook(dtpContract, chkContract->isChecked());
    setEnabledLook(edtContractNum, chkContract->isChecked());
}

void TfmRegProvider::loadRegions()
{
    {
        // Emptying and refilling the combo changes its index, and each change would run
        // loadCities() for a passing selection. With the signals blocked, the cities are loaded
        // once, by the call after this block.
        const QSignalBlocker block(cbRegion);
        cbRegion->clear();
        TLocalData::LoadRegions(cbRegion, ComboGetValue(cbCountry), QString(), false);
    }
    loadCities();
}

// Reads both the country and the region, so those two must be settled before the call.
void TfmRegProvider::loadCities()
{
    const QSignalBlocker block(cbCity);
    cbCity->clear();
    TLocalData::LoadCities(cbCity, ComboGetValue(cbCountry), ComboGetValue(cbRegion), QString(), false);
}

// Sets defaults for both modes, then loads the record when editing. False means that the user has
// been told there is no such record; a missing command object throws instead, and whatever
// SendCMD() throws also passes through to the caller.
bool TfmRegProvider::Prepare(const QString& codes)
{
    {
        // Selecting the configured country and region would otherwise start the reload slots
        // midway, while this block is still filling the same lists.
        const QSignalBlocker country(cbCountry);
        const QSignalBlocker region(cbRegion);
        TLocalData::LoadCountries(cbCountry, false, QString());
        if (dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Place) {
            ComboSetValue(cbCountry, QString::number(dmApi->ConfigKRV->Place->CountryCode()));
            TLocalData::LoadRegions(cbRegion, ComboGetValue(cbCountry), QString(), false);
            ComboSetValue(cbRegion, QString::number(dmApi->ConfigKRV->Place->RegionCode()));
        }
    }
    // The blocked signals did not load the cities, so it is done here for the place now selected.
    loadCities();
    dtpContract->setDate(QDate::currentDate());
    // A registration needs no request: the defaults above are its starting state, and codes is
    // ignored.
    if (FNew)
        return true;

    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD({{QStringLiteral("codes"), codes}},
                                                                  QStringLiteral("getparams_partner_provider"));
    if (!answer || answer->Answer.isEmpty()) {
        ShowMessage(message("message372"), TMsgDlgType::mtWarning);
        return false;
    }
    // Kept only once a record has arrived. Fields() sends it back to tell the server which
    // provider to change.
    FCodes = codes;
    fill(*answer);
    return true;
}

// Reads the same names that Fields() writes, apart from "codes". A value added on one side needs
// its counterpart on the other, or an edit would save a blank or a default over the stored value.
void TfmRegProvider::fill(const uCMD_::TResultCMD& answer)
{
    auto v = [&answer](const char* name) { return named(answer, QLatin1String(name)); };
    edtCompanyName->setText(v("company_name"));
    edtTrademark->setText(v("trademark"));
    chkLogin->setChecked(v("is_login") == QLatin1String("1"));
    // setChecked() emits nothing when the state stays the same, so the panel is set directly and
    // does not depend on the signal.
    pnlLogin->setEnabled(chkLogin->isChecked());
    edtLogin->setText(v("provider_login"));
    edtPassword->setText(v("provider_password"));
    // The repeat gets the stored password too; otherwise an edit that leaves the password alone
    // would fail the comparison in Validate().
    edtRePassword->setText(v("provider_password"));
    chkActive->setChecked(v("active") == QLatin1String("1"));

    // The box follows "contract_is", with one exception: if the date cannot be read and the number
    // is "-1", it is unticked again. For example, "1" with date "-1" and number "-1" ends
    // unticked, while "1" with date "-1" and number "15" stays ticked with today's date.
    chkContract->setChecked(false);
    if (v("contract_is") == QLatin1String("1")) {
        chkContract->setChecked(true);
        const QString date = v("contract_date");
        // Stays false when the date is too short, invalid or makes the parser throw. None of these
        // stops the record from opening; the fallback below deals with them together.
        bool dateRead = false;
        // Skips the "-1" that Fields() sends when there is no contract: it has two characters and
        // never reaches the parser. A value of ten characters, such as "2024-03-05", gets a time
        // appended, and a longer one is passed on as it is.
        if (date.size() > 4) {
            try {
                // A date alone reads as its midnight.
                const QDateTime when =
                    DateTimeFromMysqlformat(date.size() == 10 ? date + QStringLiteral(" 00:00:00") : date);
                if (when.isValid()) {
                    dtpContract->setDate(when.date());
                    dateRead = true;
                }
            } catch (const std::exception&) {
            }
        }
        // Without a readable date the number alone says whether there is a contract.
        if (!dateRead) {
            dtpContract->setDate(QDate::currentDate());
            if (v("contract_num") == QLatin1String("-1"))
                chkContract->setChecked(false);
        }
    }
    edtContractNum->setText(v("contract_num"));
    updateContract();

    edtContactName->setText(v("contact_name"));
    edtUrl->setText(v("contact_url"));
    edtEmail->setText(v("contact_email"));
    edtTel->setText(v("tel"));
    {
        // The stored values are set level by level below. With live signals, choosing the country
        // would also run loadRegions() and loadCities() and fill the lower lists a second time.
        const QSignalBlocker country(cbCountry);
        const QSignalBlocker region(cbRegion);
        const QSignalBlocker city(cbCity);
        ComboSetValue(cbCountry, v("country"));
        // Each lower list is loaded only if the level above found its stored value, since regions
        // need a country and cities need a region.
        if (cbCountry->currentIndex() >= 0) {
            // Prepare() may have filled this list for the configured place; those entries must go
            // before the record's own regions come in.
            cbRegion->clear();
            TLocalData::LoadRegions(cbRegion, v("country"), QString(), false);
            ComboSetValue(cbRegion, v("region"));
            if (cbRegion->currentIndex() >= 0) {
                cbCity->clear();
                TLocalData::LoadCities(cbCity, v("country"), v("region"), QString(), false);
                ComboSetValue(cbCity, v("city"));
            }
        }
    }
    mAddress->setPlainText(v("address"));
    mActivityType->setPlainText(v("activity_type"));
    mAdvanced->setPlainText(v("advanced"));
    const std::pair<const char*, QCheckBox*> systems[] = {
        {"work_eport", chkEport},       {"work_rapida", chkRapida},   {"work_cyberplat", chkCyberplat},
        {"work_yandexmoney", chkYandex}, {"work_webmoney", chkWebmoney}, {"work_osmp", chkOsmp}};
    for (const auto& [name, box] : systems)
        box->setChecked(v(name) == QLatin1String("1"));
}

// Refuses on the first problem found and returns false, leaving the user to correct it. Blank
// required fields come first, then the e-mail, then the passwords: with a bad address and
// differing passwords, only the address is reported.
bool TfmRegProvider::Validate()
{
    struct Check
    {
        bool failed;
        const char* message;
        QWidget* tab;
        QWidget* control;
    };
    if (!RequiredFilled(this))
        return false;
    // The conditions are worked out here, while the array is built; the loop merely looks for the
    // first one that failed. The order of the rows is therefore the order of the messages.
    const Check checks[] = {
        {!CheckEMail(edtEmail->text()), "message366", tsContacts, edtEmail},
        // Checked whether or not the log-in is allowed: the password is sent either way.
        {edtPassword->text() != edtRePassword->text(), "pass_and_repass_not_correct", tsLogin, edtPassword},
    };
    for (const Check& c : checks) {
        if (!c.failed)
            continue;
        RefuseTypedField(c.control, message(c.message));
        return false;
    }
    return true;
}

// Builds the full set of values each time, not just the changed ones, so a save replaces whatever
// the form holds. It validates nothing and expects btnOkClick() to have done so.
uCMD_::TFormFields TfmRegProvider::Fields() const
{
    uCMD_::TFormFields f;
    // A new provider has no code yet, so the field is left out altogether and not sent empty.
    if (!FNew)
        f.AddFormField(QStringLiteral("codes"), FCodes);
    // Decides the date and the number together. With the box unticked, "contract_is" goes out as
    // "0" and both others as "-1", whatever is still standing in the greyed inputs.
    const bool contract = chkContract->isChecked();
    const std::pair<const char*, QString> values[] = {
        {"company_name", edtCompanyName->text()},
        {"trademark", edtTrademark->text()},
        {"country", ComboGetValue(cbCountry)},
        {"region", ComboGetValue(cbRegion)},
        {"city", ComboGetValue(cbCity)},
        {"address", mAddress->toPlainText()},
        {"tel", edtTel->text()},
        {"contact_name", edtContactName->text()},
        {"contact_url", edtUrl->text()},
        {"contact_email", edtEmail->text()},
        {"active", flag(chkActive)},
        {"activity_type", mActivityType->toPlainText()},
        {"contract_is", flag(chkContract)},
        {"contract_date", contract ? WireDate(dtpContract->date()) : QStringLiteral("-1")},
        {"contract_num", contract ? edtContractNum->text() : QStringLiteral("-1")},
        {"work_eport", flag(chkEport)},
        {"work_cyberplat", flag(chkCyberplat)},
        {"work_webmoney", flag(chkWebmoney)},
        {"work_rapida", flag(chkRapida)},
        {"work_yandexmoney", flag(chkYandex)},
        {"work_osmp", flag(chkOsmp)},
        {"advanced", mAdvanced->toPlainText()},
        {"is_login", flag(chkLogin)},
        {"provider_login", edtLogin->text()},
        {"provider_password", edtPassword->text()},
    };
    for (const auto& [name, value] : values)
        f.AddFormField(QLatin1String(name), value);
    return f;
}

// Keeps the dialog open on every path except a save the server accepted, so the entries are not
// lost.
void TfmRegProvider::btnOkClick()
{
    // The contract date is taken only when the box is ticked, because otherwise Fields() does not
    // use it. This must come before Fields(), which reads the date; a false result stops the save.
    if (!Validate() || (chkContract->isChecked() && !dtpContract->Take()))
        return;
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    // Both commands receive the same fields; the edit differs only in the added "codes".
    const QString cmd = FNew ? QStringLiteral("register_partner_provider") : QStringLiteral("setparams_partner_provider");
    const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(Fields(), cmd, false);
    // A refusal must not read like a success: the entries stay for the user to correct.
    if (!answer || answer->result != 0) {
        // A missing answer has no text of its own, so a fixed one is shown.
        ShowError(answer ? answer->result_text : QStringLiteral("Нет ответа сервера"));
        return;
    }
    ShowInfo(answer->result_text);
    EnableTransactInterface();
    accept();
}

// True only after a save with result 0, since that is the sole path to accept(). False covers both
// a cancelled dialog and a record that could not be loaded, so a caller cannot tell these apart.
bool RegProvider(bool isNew, const QString& codes, QWidget* parent)
{
    TfmRegProvider dialog(isNew, parent);
    if (!dialog.Prepare(codes))
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
