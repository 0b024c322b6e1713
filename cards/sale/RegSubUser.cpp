/*
 * Registers a card's new user through a wizard and ends by writing the key file issued to that
 * user. The main page's answers go to the registration server, whose definitions MainNext turns
 * into inputs on the later pages. RegisterClick sends everything collected from the address page;
 * the ID it receives in FUid opens the end page, where btnEndClick fetches the key and saves it.
 * FPages holds the pages with server-defined groups and FStatic the inputs made here, and together
 * they decide what is sent and what Field can find. The printed forms are filled from the same
 * inputs and from the server's answers.
 */
#include "cards/sale/RegSubUser.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/local/UserKey.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/mainwindow/SitePages.h"
#include "shell/registration/RegCommands.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

const QString kRegScript = QStringLiteral("/qm/reg.py");

// The questionnaire's own layout, shown when the report folder's template cannot be read.
const QByteArray kStoredAnketa = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Анкета" paper="A4" orientation="portrait" margins="15 10 10 10" font="DejaVu Sans" font-size="9.5">
  <band type="title" height="14"><text x="0" y="0" w="185" h="10" bold="1" align="center" font-size="13">АНКЕТА</text></band>
  <band type="masterdata" source="frxDataVarnelAnketa" height="60">
    <text x="0" y="0" w="185" h="6" align="center">для получения карты Ulvenor Varnel</text>
    <text x="0" y="10" w="60" h="6">Фамилия, имя, отчество</text>
    <text x="60" y="10" w="125" h="6" border="b">[frxDataVarnelAnketa.name_1] [frxDataVarnelAnketa.name_2] [frxDataVarnelAnketa.name_3]</text>
    <text x="0" y="18" w="60" h="6">Дата рождения</text>
    <text x="60" y="18" w="125" h="6" border="b">[frxDataVarnelAnketa.date_birth]</text>
    <text x="0" y="26" w="60" h="6">E-mail</text>
    <text x="60" y="26" w="125" h="6" border="b">[frxDataVarnelAnketa.email]</text>
    <text x="0" y="34" w="60" h="6">Номер карты</text>
    <text x="60" y="34" w="125" h="6" border="b">[frxDataVarnelAnketa.card_number]</text>
    <text x="0" y="42" w="60" h="6">Адрес регистрации</text>
    <text x="60" y="42" w="125" h="6" border="b">[frxDataVarnelAnketa.cbUiJurCountry], [frxDataVarnelAnketa.cbUiJurRegion], [frxDataVarnelAnketa.cbUiJurCity]</text>
  </band>
</report>
)";

// The sheet handed to the new user: how to reach the web cabinet and activate the card.
const QByteArray kWebAccessSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Доступ в web-кабинет" paper="A4" orientation="portrait" margins="15 10 10 10" font="DejaVu Sans" font-size="10">
  <band type="masterdata" source="frxUserDataSetWeb" height="110">
    <text x="0" y="0" w="185" h="10" bold="1" align="center" font-size="13">Данные для доступа в WEB кабинет Ulvenor</text>
    <text x="0" y="14" w="50" h="7">Адрес web-кабинета :</text>
    <text x="50" y="14" w="135" h="7" bold="1">[frxUserDataSetWeb.site]</text>
    <text x="0" y="22" w="50" h="7">Логин :</text>
    <text x="50" y="22" w="135" h="7" bold="1">Номер мобильного телефона указанного в анкете</text>
    <text x="0" y="30" w="50" h="7">Пароль :</text>
    <text x="50" y="30" w="135" h="7" bold="1">[frxUserDataSetWeb.password]</text>
    <text x="0" y="44" w="185" h="7">Для активации Вашей новой карты Ulvenor Varnel</text>
    <text x="0" y="51" w="185" h="7">отправьте СМС с номера мобильного телефона, указанного в анкете,</text>
    <text x="0" y="58" w="185" h="7">на номер [frxUserDataSetWeb.service_phone] с текстом:</text>
    <text x="0" y="66" w="185" h="8" bold="1" font-size="12">active [frxUserDataSetWeb.activate_code]</text>
    <text x="0" y="76" w="185" h="7">Или активируйте в web кабинете, в разделе баланс.</text>
    <text x="0" y="88" w="50" h="7">Ваш ID :</text>
    <text x="50" y="88" w="135" h="7" bold="1">[frxUserDataSetWeb.uid]</text>
  </band>
</report>
)";

// An empty keyword leaves the property unset, and RegistrationFields passes over a list in a group
// box that has none. cbJurRegion is made this way: the keyword jur_region belongs to cbRegion on
// the main page.
QComboBox* Combo(const char* name, const QString& keyword, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    if (!keyword.isEmpty())
        combo->setProperty(kHelpKeywordProperty, keyword);
    return combo;
}

QLineEdit* Line(const char* name, const QString& keyword, QWidget* parent, bool secret = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setProperty(kHelpKeywordProperty, keyword);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons inside a dialog are auto-default, so without this, pressing Enter in an edit
    // could click one of them.
    b->setAutoDefault(false);
    return b;
}

// Form values go through here before they join a query, so that a character such as & in a typed
// value cannot split it into two parameters.
QString Encoded(const QString& value)
{
    return UrlEncode(value, false);
}

// Empty when there is no dmApi or no command object; the requests are then still sent, with an
// empty ext_transact.
QString ExtTransact()
{
    return dmApi && dmApi->CMD() ? GetExtTransact(*dmApi->CMD()) : QString();
}

// The configured region or country code as a list value. A code of 0 counts as not set and gives
// an empty string, as does a missing configuration.
QString PlaceSetting(bool region)
{
    if (!dmApi || !dmApi->ConfigKRV || !dmApi->ConfigKRV->Place)
        return {};
    const int code = region ? dmApi->ConfigKRV->Place->RegionCode() : dmApi->ConfigKRV->Place->CountryCode();
    return code ? QString::number(code) : QString();
}

// A static list placed in a group box as the built rows are, so that they go below it.
QLabel* PlaceStatic(QGroupBox* box, const QString& caption, QWidget* input, int top, QPushButton* extra = nullptr)
{
    auto* label = new QLabel(caption, box);
    // The label sits 3 pixels lower than its input so that their texts line up. The columns 8 and
    // 184 and the width 230 match those of the built rows.
    label->setGeometry(8, top + 3, 170, 17);
    input->setParent(box);
    input->setGeometry(184, top, 230, 22);
    // BuildGroups starts its rows below marked inputs; unmarked, this one would be covered by the
    // first built row.
    regfields::MarkInput(input);
    if (extra) {
        extra->setParent(box);
        extra->setGeometry(420, top, 150, 22);
    }
    return label;
}

} // namespace

// The order matters here: controls are made first, then the pages and their groups, then the lists
// are placed into the groups, then signals are connected, and the country and currency lists are
// filled last so that the connected slots and the filled lists agree.
TfmRegSubUser::TfmRegSubUser(QWidget* parent, TRandomBelow random) : QWizard(parent), FRandom(std::move(random))
{
    setObjectName(QStringLiteral("fmRegSubUser"));
    setWindowTitle(QStringLiteral("Регистрация нового пользователя"));
    setWizardStyle(QWizard::ModernStyle);
    // The Help button prints the questionnaire and the first custom button both registers and
    // finishes; UpdateButtons decides on which page they appear.
    setOption(QWizard::HaveHelpButton, true);
    setOption(QWizard::HaveCustomButton1, true);
    setButtonText(QWizard::BackButton, QStringLiteral("< &Назад"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Далее >"));
    setButtonText(QWizard::CustomButton1, QStringLiteral("Зарегистрировать"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Закрыть"));
    setButtonText(QWizard::HelpButton, QStringLiteral("&Печать Анкеты"));

    // The main page.
    auto* main = new QWizardPage(this);
    main->setObjectName(QStringLiteral("tsMain"));
    main->setTitle(QStringLiteral("Регистрация нового пользователя"));
    main->setSubTitle(QStringLiteral("Заполните указанные поля и нажмите кнопку Далее"));
    cbCitizenship = Combo("cbCitizenship", QStringLiteral("user_international"), main);
    btnAllCountries = Button("btnAllCountries", QStringLiteral("Показать все страны"), main);
    cbCurr = Combo("cbCurr", QStringLiteral("curr"), main);
    btnRefreshCurr = Button("btnRefreshCurr", QStringLiteral("Обновить список валют с сервера"), main);
    btnAllCurr = Button("btnAllCurr", QStringLiteral("Показать все валюты"), main);
    btnAllCurr->hide();
    edtEmail = Line("edtEmail", QStringLiteral("email"), main);
    edtMobile = Line("edtMobile", QStringLiteral("user_phone"), main);
    // Set up before the number can be typed. The plus sign stands in a label beside the edit, so
    // it is not part of the text that is sent.
    SetPhoneInput(edtMobile);
    cbRegion = Combo("cbRegion", QStringLiteral("jur_region"), main);
    edtPassword = Line("edtPassword", QStringLiteral("user_password"), main, true);
    edtRePassword = Line("edtRePassword", QStringLiteral("re_password"), main, true);
    edtPayPassword = Line("edtPayPassword", QStringLiteral("paypassword"), main, true);
    edtRePayPassword = Line("edtRePayPassword", QStringLiteral("re_paypassword"), main, true);
    edtCardNumber = Line("edtCardNumber", QStringLiteral("card_number"), main);
    edtSecretWord = Line("edtSecretWord", QStringLiteral("secret_word"), main, true);
    auto* gbPlace = new QGroupBox(QStringLiteral("Адреса и реквизиты"), main);
    auto* place = new QFormLayout(gbPlace);
    auto* citizenship = new QHBoxLayout;
    citizenship->addWidget(cbCitizenship, 1);
    citizenship->addWidget(btnAllCountries);
    place->addRow(QStringLiteral("Гражданство:"), citizenship);
    MarkRequired(citizenship);
    auto* curr = new QHBoxLayout;
    curr->addWidget(cbCurr, 1);
    curr->addWidget(btnRefreshCurr);
    curr->addWidget(btnAllCurr);
    place->addRow(QStringLiteral("Валюта системного счета:"), curr);
    MarkRequired(curr);
    place->addRow(QStringLiteral("E-mail: "), edtEmail);
    auto* phone = new QHBoxLayout;
    phone->addWidget(new QLabel(QStringLiteral("+"), gbPlace));
    phone->addWidget(edtMobile, 1);
    place->addRow(QStringLiteral("Мобильный телефон:"), phone);
    MarkRequired(phone);
    SetRequiredName(edtMobile, QStringLiteral("Мобильный телефон"));
    place->addRow(QStringLiteral("Регион:"), cbRegion);
    MarkRequired(cbRegion);
    auto* gbAuth = new QGroupBox(QStringLiteral(" Авторизационные данные "), main);
    auto* auth = new QFormLayout(gbAuth);
    auth->addRow(QStringLiteral("Пароль: "), edtPassword);
    auth->addRow(QStringLiteral("Повтор пароля: "), edtRePassword);
    auth->addRow(QStringLiteral("Платежный пароль: "), edtPayPassword);
    auth->addRow(QStringLiteral("Повтор платежного пароля: "), edtRePayPassword);
    auto* gbCard = new QGroupBox(QStringLiteral("Ulvenor Varnel "), main);
    auto* card = new QFormLayout(gbCard);
    card->addRow(QStringLiteral("Номер карты:"), edtCardNumber);
    MarkRequired(edtCardNumber);
    card->addRow(QStringLiteral("Секретное слово (для идентификации):"), edtSecretWord);
    MarkRequired(edtSecretWord);
    auto* mainBox = new QVBoxLayout(main);
    mainBox->addWidget(gbPlace);
    mainBox->addWidget(gbAuth);
    mainBox->addWidget(gbCard);
    setPage(pgMain, main);

    // The pages whose fields the registration server defines.
    cbPersCitizenship = Combo("cbPersCitizenship", QStringLiteral("citizenship"), this);
    NewFieldsPage(pgPersonal, QStringLiteral("Общая информация о физическом лице"),
                  {{11, QStringLiteral(" Общие данные ")}, {12, QStringLiteral(" Паспортные данные ")},
                   {13, QStringLiteral(" Контактные данные ")}});
    MarkRequired(cbPersCitizenship, true, PlaceStatic(GroupsOf(pgPersonal).first(), QStringLiteral("Гражданство:"), cbPersCitizenship, 24));
    NewFieldsPage(pgLegal, QStringLiteral("Общая информация о юридическом лице"),
                  {{21, QStringLiteral(" Сведения о юридическом лице ")}, {22, QStringLiteral(" Контактное лицо ")},
                   {23, QStringLiteral(" Контактные данные ")}});
    NewFieldsPage(pgBank, QStringLiteral("Банковские реквизиты"),
                  {{41, QStringLiteral(" Банковские реквизиты ")}, {42, QStringLiteral("Сведения о месте работы ")}});
    NewFieldsPage(pgAddress, QStringLiteral("Адреса и реквизиты"),
                  {{31, QStringLiteral("Прописка ")}, {32, QStringLiteral(" Фактическое место жительства")}});
    cbJurCountry = Combo("cbJurCountry", QStringLiteral("jur_country"), this);
    cbJurRegion = Combo("cbJurRegion", QString(), this);
    cbJurCity = Combo("cbJurCity", QStringLiteral("jur_city"), this);
    btnJurAllCountries = Button("btnJurAllCountries", QStringLiteral("Показать все страны"), this);
    cbFactCountry = Combo("cbFactCountry", QStringLiteral("fact_country"), this);
    cbFactRegion = Combo("cbFactRegion", QStringLiteral("fact_region"), this);
    cbFactCity = Combo("cbFactCity", QStringLiteral("fact_city"), this);
    btnFactAllCountries = Button("btnFactAllCountries", QStringLiteral("Показать все страны"), this);
    const QList<QGroupBox*> address = GroupsOf(pgAddress);
    // The static rows follow the 27 pixel step of the built ones: 24, 24 + 27 = 51, 51 + 27 = 78.
    // The index 0 is group 31 and 1 is group 32, which relies on GroupsOf returning the boxes from
    // top to bottom.
    MarkRequired(cbJurCountry, true, PlaceStatic(address[0], QStringLiteral("Страна:"), cbJurCountry, 24, btnJurAllCountries));
    MarkRequired(cbJurRegion, true, PlaceStatic(address[0], QStringLiteral("Регион:"), cbJurRegion, 51));
    PlaceStatic(address[0], QStringLiteral("Город:"), cbJurCity, 78);
    MarkRequired(cbFactCountry, true, PlaceStatic(address[1], QStringLiteral("Страна:"), cbFactCountry, 24, btnFactAllCountries));
    MarkRequired(cbFactRegion, true, PlaceStatic(address[1], QStringLiteral("Регион:"), cbFactRegion, 51));
    PlaceStatic(address[1], QStringLiteral("Город"), cbFactCity, 78);
    // Both addresses ask for a country and a region: a refusal names the address by its group's title.
    for (const auto& [list, name] : {std::pair{cbJurCountry, QStringLiteral("Страна (Прописка)")},
                                     std::pair{cbJurRegion, QStringLiteral("Регион (Прописка)")},
                                     std::pair{cbFactCountry, QStringLiteral("Страна (Фактическое место жительства)")},
                                     std::pair{cbFactRegion, QStringLiteral("Регион (Фактическое место жительства)")}})
        SetRequiredName(list, name);
    // The lowest static row starts at 78 and is 22 high, so it ends at 100; the 10 pixel margin
    // below it makes 110.
    for (QGroupBox* box : address)
        box->resize(box->width(), 110);
    // With no definitions the call adds no rows and just stacks the boxes again. The first address
    // box runs from 8 to 118, so the second moves from 40 to 126 and no longer lies under it.
    regfields::BuildGroups(address, {});
    regfields::BuildGroups(GroupsOf(pgPersonal), {});
    // The legal-entity page is never shown.
    FPages.value(pgLegal)->setEnabled(false);

    // The end page.
    auto* end = new QWizardPage(this);
    end->setObjectName(QStringLiteral("tsEnd"));
    end->setTitle(QStringLiteral("Регистрация нового пользователя"));
    end->setSubTitle(QStringLiteral("Подтверждение регистрации. Введите данные, высланные на Ваш E-mail"));
    btnPrintRules = Button("btnPrintRules", QStringLiteral("Печать правил использования"), end);
    btnWebAccess = Button("btnWebAccess", QStringLiteral("Доступ в Web кабинета и Активация карты"), end);
    btnPrintIpdl = Button("btnPrintIpdl", QStringLiteral("Печать ИПДЛ"), end);
    btnPrintAnketa = Button("btnPrintAnketa", QStringLiteral("Печать Анкеты"), end);
    auto* endBox = new QVBoxLayout(end);
    for (QPushButton* b : {btnPrintRules, btnWebAccess, btnPrintIpdl, btnPrintAnketa})
        endBox->addWidget(b);
    endBox->addStretch();
    setPage(pgEnd, end);
    setStartId(pgMain);

    // The inputs whose place in the form is fixed. RegistrationFields sends them without testing
    // the keyword, so whatever is added here must have one. Those that also sit in a group box are
    // recognised by this list and are not sent a second time from there. cbJurRegion is left out
    // because it has no keyword.
    FStatic = {cbCitizenship, cbCurr,      edtEmail,      edtMobile,   cbRegion,         edtPassword,
               edtRePassword, edtPayPassword, edtRePayPassword, edtCardNumber, edtSecretWord, cbPersCitizenship,
               cbJurCountry,  cbJurCity,   cbFactCountry, cbFactRegion, cbFactCity};

    // QWizard emits this after the page has changed, so UpdateButtons sees the new page and
    // whatever was stored before the move.
    connect(this, &QWizard::currentIdChanged, this, &TfmRegSubUser::UpdateButtons);
    connect(this, &QWizard::helpRequested, this, &TfmRegSubUser::PrintAnketaClick);
    // One button does two jobs, told apart by the current page. SendCMD and miniCMD can end in
    // EAbort, which is caught here because an exception must not escape from a slot into Qt's
    // event loop; the page then stays as it was.
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which != QWizard::CustomButton1)
            return;
        try {
            if (currentId() == pgAddress)
                RegisterClick();
            else if (currentId() == pgEnd)
                btnEndClick();
        } catch (const EAbort&) {
        }
    });
    connect(btnAllCountries, &QPushButton::clicked, this, [this] {
        TLocalData::LoadCountries(cbCitizenship, false, QString());
    });
    connect(btnRefreshCurr, &QPushButton::clicked, this, &TfmRegSubUser::LoadCurrencies);
    connect(btnJurAllCountries, &QPushButton::clicked, this,
            [this] { dmApi->LoadDB->LoadCountriesNotSEMTRA(cbJurCountry); });
    connect(btnFactAllCountries, &QPushButton::clicked, this,
            [this] { dmApi->LoadDB->LoadCountriesNotSEMTRA(cbFactCountry); });
    connect(cbCitizenship, &QComboBox::currentIndexChanged, this, &TfmRegSubUser::CitizenshipChanged);
    // Returns a slot for one pair of lists. The pointers are captured by value, so the slot stays
    // usable after the constructor's locals are gone. Refilling the regions changes that list's
    // index, which in turn runs the matching refillCities slot: a country change reaches the
    // cities through the regions.
    auto refillRegions = [this](QComboBox* country, QComboBox* regions) {
        return [this, country, regions] {
            if (dmApi && dmApi->LoadDB)
                dmApi->LoadDB->LoadRegionsNotSEMTRA(regions, ComboGetValue(country));
        };
    };
    connect(cbJurCountry, &QComboBox::currentIndexChanged, this, refillRegions(cbJurCountry, cbJurRegion));
    connect(cbPersCitizenship, &QComboBox::currentIndexChanged, this, refillRegions(cbJurCountry, cbJurRegion));
    connect(cbFactCountry, &QComboBox::currentIndexChanged, this, refillRegions(cbFactCountry, cbFactRegion));
    auto refillCities = [this](QComboBox* country, QComboBox* regions, QComboBox* cities) {
        return [this, country, regions, cities] {
            if (dmApi && dmApi->LoadDB)
                dmApi->LoadDB->LoadCitiesNotSEMTRA(cities, ComboGetValue(country), ComboGetValue(regions));
        };
    };
    connect(cbJurRegion, &QComboBox::currentIndexChanged, this, refillCities(cbJurCountry, cbJurRegion, cbJurCity));
    connect(cbFactRegion, &QComboBox::currentIndexChanged, this,
            refillCities(cbFactCountry, cbFactRegion, cbFactCity));
    // The activated signal comes only from a choice made by the user, unlike currentIndexChanged,
    // which also fires on a refill. The remembered city therefore survives reloading, and
    // PrepareAddressLists can select it again.
    connect(cbJurCity, &QComboBox::activated, this, [this] { FJurCity = ComboGetValue(cbJurCity); });
    connect(cbFactCity, &QComboBox::activated, this, [this] { FFactCity = ComboGetValue(cbFactCity); });
    connect(btnPrintRules, &QPushButton::clicked, this, &TfmRegSubUser::PrintRulesClick);
    connect(btnWebAccess, &QPushButton::clicked, this, &TfmRegSubUser::PrintWebAccessClick);
    connect(btnPrintIpdl, &QPushButton::clicked, this, &TfmRegSubUser::PrintIpdlClick);
    connect(btnPrintAnketa, &QPushButton::clicked, this, &TfmRegSubUser::PrintUserAnketaClick);

    resize(640, 600);
    // Runs after the controls exist, since it is handed the whole form, and before the lists are
    // filled from the dictionaries.
    if (dmApi)
        dmApi->SetFormLang(this);
    {
        // Held silent while both country lists load; otherwise each change of this list would
        // start a reload of the regions in the middle of the setup.
        const QSignalBlocker block(cbPersCitizenship);
        TLocalData::LoadCountries(cbCitizenship, false, QString());
        TLocalData::LoadCountries(cbPersCitizenship, false, QString());
    }
    {
        // The configured country is selected silently and CitizenshipChanged is called by hand
        // below. This way the regions are loaded for it even if the selection did not change the
        // index, in which case no signal would come.
        const QSignalBlocker block(cbCitizenship);
        ComboSetValue(cbCitizenship, PlaceSetting(false));
    }
    CitizenshipChanged();
    LoadCurrencies();
    // Selected after LoadCurrencies, because the list has no items to choose from before that.
    ComboSetValue(cbCurr, QStringLiteral("810"));
    // No page is current until the wizard is shown, so the first button layout is set directly
    // instead of waiting for currentIdChanged.
    UpdateButtons(pgMain);
}

TfmRegSubUser::~TfmRegSubUser() = default;

// Builds an empty page whose groups MainNext fills later. The boxes stand at fixed coordinates
// without a layout, because BuildGroups places rows and moves boxes by pixels; whoever changes the
// boxes must resize the content widget too, as the scroll area does not do it.
QWidget* TfmRegSubUser::NewFieldsPage(TPage id, const QString& subtitle, const QList<QPair<int, QString>>& groups)
{
    auto* page = new QWizardPage(this);
    page->setObjectName(QStringLiteral("tsPage%1").arg(int(id)));
    page->setTitle(QStringLiteral("Регистрация нового пользователя"));
    page->setSubTitle(subtitle);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("pnlFields"));
    int top = 8;
    for (const auto& [number, caption] : groups) {
        auto* box = new QGroupBox(caption, content);
        // The digits in the name are what regfields::GroupNumber reads to match a box with the
        // group of a definition: gb11 takes the definitions of group 11.
        box->setObjectName(QStringLiteral("gb%1").arg(number));
        box->setGeometry(8, top, 580, 24);
        // Each box starts 24 high with a gap of 8, so three groups begin at 8, 40 and 72 and the
        // content is 104 high until rows are built.
        top += 24 + 8;
    }
    content->resize(600, top);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setPage(id, page);
    // Only pages entered here are searched by GroupsOf and Field. The main and end pages are not,
    // so their inputs cannot be mistaken for built ones.
    FPages.insert(id, page);
    return page;
}

// Gives the boxes from top to bottom, or an empty list for a page that is not in FPages, such as
// the bank page after its removal. The order by y is what BuildGroups stacks by, and what lets
// callers take first() as the lowest group number of a page.
QList<QGroupBox*> TfmRegSubUser::GroupsOf(TPage id) const
{
    QList<QGroupBox*> boxes;
    if (QWidget* page = FPages.value(id)) {
        boxes = page->findChildren<QGroupBox*>();
        std::sort(boxes.begin(), boxes.end(), [](QGroupBox* a, QGroupBox* b) { return a->y() < b->y(); });
    }
    return boxes;
}

void TfmRegSubUser::showEvent(QShowEvent* event)
{
    QWizard::showEvent(event);
    // Set at each showing, so this text replaces the one given in the constructor.
    setWindowTitle(LangMessage(QStringLiteral("message375")));
}

// The query must start with its question mark and have its values encoded already; it is appended
// as it stands.
QString TfmRegSubUser::RegAddress(const QString& query) const
{
    return QStringLiteral("https://") + SessionOlderCmd().ServerName + kRegScript + query;
}

// Refreshes the currencies and keeps the user's choice where it can. Used by the constructor and
// by the refresh button.
void TfmRegSubUser::LoadCurrencies()
{
    const QString kept = ComboGetValue(cbCurr);
    uCMD_::TResultCMDPtr res;
    try {
        res = SessionOlderCmd().miniCMD(RegAddress(QStringLiteral("?cmd=getcurr&ext_transact=") + ExtTransact()
                                                   + QStringLiteral("&lang=") + RegLang()));
    } catch (const EAbort&) {
        // The list is cleared only after the request has returned, so an aborted request leaves
        // the previous currencies and the selection in place.
        return;
    }
    const QSignalBlocker block(cbCurr);
    cbCurr->clear();
    // Column 0 becomes the item's value, columns 1 and 2 its text: a row of "1", "A", "B" is shown
    // as "A - B" and sent as "1". An answer without a table leaves the list empty.
    if (const uCMD_::TResultFields* t = res ? res->Table.get() : nullptr)
        for (int row = 0; row < t->RowCount; ++row)
            ComboAddItem(cbCurr, t->Cell(row, 1) + QStringLiteral(" - ") + t->Cell(row, 2), t->Cell(row, 0));
    ComboSetValue(cbCurr, kept);
}

// Keeps the choices that depend on citizenship in step: reloads the regions of the main page,
// preselects the configured one, then passes the country on to the personal page's list. Without
// the dictionaries nothing changes.
void TfmRegSubUser::CitizenshipChanged()
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    {
        const QSignalBlocker block(cbRegion);
        dmApi->LoadDB->LoadRegionsNotSEMTRA(cbRegion, ComboGetValue(cbCitizenship));
        ComboSetValue(cbRegion, PlaceSetting(true));
    }
    ComboSetValue(cbPersCitizenship, ComboGetValue(cbCitizenship));
}

// An empty password passes, since the password is not required; otherwise it needs 5 to 127
// characters from the set. So "ab_12" passes, while "ab_1" is too short and "ab 12" fails on the
// space.
bool TfmRegSubUser::PasswordAllowed(const QString& password)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-zA-Z_\\-\\.\\!\\@\\$\\%\\^\\*\\=]{5,127}$"));
    return password.isEmpty() || pattern.match(password).hasMatch();
}

// The definitions depend on the citizenship, region and currency chosen on the main page, so this
// address must be built after the page is filled. Lists contribute the value of the chosen item,
// not the text shown.
QString TfmRegSubUser::ParamsAddress() const
{
    return RegAddress(QStringLiteral("?cmd=getparams_register&country=") + Encoded(ComboGetValue(cbCitizenship))
                      + QStringLiteral("&usertype=") + Encoded(QStringLiteral("1")) + QStringLiteral("&email=")
                      + Encoded(edtEmail->text()) + QStringLiteral("&password=") + Encoded(edtPassword->text())
                      + QStringLiteral("&region=") + Encoded(ComboGetValue(cbRegion)) + QStringLiteral("&curr=")
                      + Encoded(ComboGetValue(cbCurr)) + QStringLiteral("&ext_transact=") + ExtTransact()
                      + QStringLiteral("&lang=") + RegLang());
}

// Handles Next on the main page: checks the input, asks the server for its field definitions,
// builds the later pages and prepares the address lists. Returning false keeps the user on the
// page, which also happens when the request is aborted.
bool TfmRegSubUser::MainNext()
{
    // Each rule is true when it is broken and names its message and the input concerned. These
    // checks come before the request, so the server is not asked on behalf of a page that cannot
    // be accepted.
    if (InputRuleFailed({{!PasswordAllowed(edtPassword->text()), "message376", edtPassword},
                         {edtPassword->text() != edtRePassword->text(), "message346", edtRePassword},
                         {edtPayPassword->text() != edtRePayPassword->text(), "message324", edtRePayPassword}})
        || !RequiredFilled(page(pgMain)))
        return false;
    uCMD_::TResultCMDPtr res;
    try {
        res = SessionOlderCmd().miniCMD(ParamsAddress());
    } catch (const EAbort&) {
        return false;
    }
    const QList<regfields::TFieldDef> defs = regfields::ReadDefs(res ? res->Table.get() : nullptr);
    int bottom = 0;
    bool built = false;
    for (auto [id, pending] : {std::pair<TPage, bool*>{pgPersonal, &FPersonalPending},
                               std::pair<TPage, bool*>{pgAddress, &FAddressPending},
                               std::pair<TPage, bool*>{pgBank, &FBankPending}}) {
        // A page is built once. Going Back and pressing Next again finds the flag cleared and
        // skips it, because another BuildGroups with the same definitions would add the rows a
        // second time below the first.
        if (!*pending)
            continue;
        const QList<QGroupBox*> boxes = GroupsOf(id);
        bottom = std::max(bottom, regfields::BuildGroups(boxes, defs));
        // A call without definitions adds nothing and returns the bottom of the last box. The
        // content widget gets 8 pixels more, so a bottom of 236 gives a height of 244; without
        // this the scroll area could not reach the new rows.
        if (!boxes.isEmpty())
            boxes.first()->parentWidget()->resize(600, regfields::BuildGroups(boxes, {}) + 8);
        *pending = false;
        built = true;
    }
    // Values from the main page are copied just after building, so a later Next does not overwrite
    // what the user has changed in these fields. Field returns null for a field the server did not
    // ask for, and the cast then skips it.
    if (built) {
        if (auto* mobile = qobject_cast<QLineEdit*>(Field(QStringLiteral("Mobile"))))
            mobile->setText(edtMobile->text());
        if (auto* email = qobject_cast<QLineEdit*>(Field(QStringLiteral("email"))))
            email->setText(edtEmail->text());
        if (auto* citizenship = qobject_cast<QLineEdit*>(Field(QStringLiteral("citizenship"))))
            citizenship->setText(cbCitizenship->currentText());
        // The window grows when it is lower than the fields need: a bottom of 700 asks for 820,
        // while 850 would ask for 970 and is cut to 900, the scroll area showing the rest.
        if (height() < bottom + 120)
            resize(width(), std::min(bottom + 120, 900));
    }
    // A bank group without a field takes its page away.
    if (FBankShown && !regfields::HasGroup(defs, 41) && GroupsOf(pgBank).first()->findChildren<QLabel*>().isEmpty()) {
        // The page has to leave FPages as well, so that its groups are no longer sent or searched.
        // Clearing FBankShown makes nextId pass it by, and keeps the condition above from calling
        // first() on the list that is now empty.
        removePage(pgBank);
        FPages.remove(pgBank);
        FBankShown = false;
    }
    // Done at each successful Next, not just the first, so that the address lists follow a country
    // or region changed after going Back.
    PrepareAddressLists();
    return true;
}

// Copies the main page's country and region into both addresses and fills the dependent lists
// itself, from country to region to city.
void TfmRegSubUser::PrepareAddressLists()
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    const QString country = ComboGetValue(cbCitizenship);
    const QString region = ComboGetValue(cbRegion);
    for (QComboBox* c : {cbJurCountry, cbFactCountry, cbPersCitizenship}) {
        // A changed country would otherwise start the reload slots, repeating the loads done
        // explicitly below.
        const QSignalBlocker block(c);
        TFace::CopyCombo(*cbCitizenship, *c);
        ComboSetValue(c, country);
    }
    // These stay in force to the end of the method, so neither filling the regions nor selecting
    // one reloads the cities behind the explicit steps.
    const QSignalBlocker b1(cbJurRegion), b2(cbFactRegion), b3(cbJurCity), b4(cbFactCity);
    dmApi->LoadDB->LoadRegionsNotSEMTRA(cbJurRegion, country);
    ComboSetValue(cbJurRegion, region);
    // The region must already be selected, because the cities are loaded for the value the region
    // list holds at this moment.
    dmApi->LoadDB->LoadCitiesNotSEMTRA(cbJurCity, country, ComboGetValue(cbJurRegion));
    TFace::CopyCombo(*cbJurRegion, *cbFactRegion);
    ComboSetValue(cbFactRegion, region);
    dmApi->LoadDB->LoadCitiesNotSEMTRA(cbFactCity, country, ComboGetValue(cbFactRegion));
    // Cities are restored last, once their lists are full. The remembered values are those the
    // user picked by hand and are empty until then.
    ComboSetValue(cbJurCity, FJurCity);
    ComboSetValue(cbFactCity, FFactCity);
}

// QWizard calls this before it moves forward; false keeps the current page.
bool TfmRegSubUser::validateCurrentPage()
{
    switch (currentId()) {
    case pgMain:
        return MainNext();
    case pgAddress:
        // The address page can be left forward only after RegisterClick has stored an ID. Its
        // required fields and dates are checked there, before sending, and not here.
        return !FUid.isEmpty();
    case pgPersonal:
    case pgLegal:
    case pgBank:
        return RequiredFilled(currentPage()) && regfields::TakeDates(GroupsOf(TPage(currentId())));
    default:
        return true;
    }
}

// The route is main, personal, bank if it is still shown, address, end. No branch leads to the
// legal-entity page. The -1 tells QWizard that nothing follows.
int TfmRegSubUser::nextId() const
{
    switch (currentId()) {
    case pgMain:
        return pgPersonal;
    case pgPersonal:
    case pgLegal:
        return FBankShown ? pgBank : pgAddress;
    case pgBank:
        return pgAddress;
    case pgAddress:
        return pgEnd;
    default:
        return -1;
    }
}

// The address page has no Next, because registering is what moves the wizard on. The end page has
// no Back, so a completed registration cannot be reopened and sent again from there.
void TfmRegSubUser::UpdateButtons(int id)
{
    using B = QWizard::WizardButton;
    if (id == pgAddress)
        setButtonLayout({B::HelpButton, B::Stretch, B::BackButton, B::CustomButton1, B::CancelButton});
    else if (id == pgEnd)
        setButtonLayout({B::Stretch, B::CustomButton1, B::CancelButton});
    else
        setButtonLayout({B::Stretch, B::BackButton, B::NextButton, B::CancelButton});
    // The end page finishes the registration once the server gave the new ID.
    button(QWizard::CustomButton1)->setEnabled(id == pgAddress || (id == pgEnd && !FUid.isEmpty()));
}

// Finds a built input by the server's parameter name, ignoring case: "Mobile" matches an input
// named edtmobile. Returns null when the server did not define the field, so callers must test the
// result.
QWidget* TfmRegSubUser::Field(const QString& param) const
{
    const QString name = QStringLiteral("edt") + param;
    for (const QWidget* page : FPages)
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 && !FStatic.contains(w))
                return w;
    return nullptr;
}

// Collects what is sent: first the fixed inputs, then those built in the groups. The pages are
// listed explicitly, which leaves out the legal-entity page; a removed bank page simply yields no
// groups.
uCMD_::TFormFields TfmRegSubUser::RegistrationFields() const
{
    uCMD_::TFormFields fields;
    for (const QWidget* w : FStatic)
        fields.AddFormField(w->property(kHelpKeywordProperty).toString(), regfields::InputValue(w));
    for (TPage id : {pgPersonal, pgBank, pgAddress}) {
        // Inputs are direct children of their box, so the search need not descend into the inner
        // widgets that lists and edits are made of. Labels are passed over because they have no
        // keyword.
        for (QGroupBox* box : GroupsOf(id))
            for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QString keyword = w->property(kHelpKeywordProperty).toString();
                if (!keyword.isEmpty() && !FStatic.contains(w))
                    fields.AddFormField(keyword, regfields::InputValue(w));
            }
    }
    return fields;
}

// Sends the registration and, on success, moves to the end page. An EAbort from the command passes
// through to the button's handler, leaving FUid unset.
void TfmRegSubUser::RegisterClick()
{
    if (!RequiredFilled(page(pgAddress)) || !regfields::TakeDates(GroupsOf(pgAddress)))
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(RegistrationFields(), QStringLiteral("sell_ulvenor_card_and_reg"),
                                                         false);
    if (!res)
        return;
    // A refused registration keeps the address page with everything typed.
    const QString uid = res->GetAnswerValue(QStringLiteral("uid")).trimmed();
    // Success needs both a zero result and an ID. The ID is trimmed first, so an answer holding
    // only spaces counts as none.
    if (res->result != 0 || uid.isEmpty()) {
        ShowError(res->result_text);
        return;
    }
    ShowInfo(res->result_text);
    // Stored before next(), because validateCurrentPage refuses to leave the address page while it
    // is empty, and UpdateButtons enables the end page's button by it.
    FUid = uid;
    FActivationCode = res->GetAnswerValue(QStringLiteral("code"));
    next();
}

// Finishes the registration in two stages: get the key from the server, then save it to a file.
// Stopping in the second stage leaves the wizard open with the key still held, so the button can
// be pressed again.
void TfmRegSubUser::btnEndClick()
{
    if (FUid.isEmpty())
        return;
    QString reason;
    // A held key means an earlier press got it but did not save it. The server is then not asked
    // again and the same key is offered for saving.
    if (!FIssuedKey) {
        const uCMD_::TResultCMDPtr res = SessionOlderCmd().miniCMD(
            RegAddress(QStringLiteral("?cmd=end&ext_transact=") + ExtTransact() + QStringLiteral("&program=")
                       + Encoded(QStringLiteral("10016")) + QStringLiteral("&uid=") + Encoded(FUid)
                       + QStringLiteral("&lang=") + RegLang()));
        IUserKeyPtr key = CreateUserKey();
        // The key is read into a local object and reaches FIssuedKey only when complete. After a
        // refusal the member stays empty, so the next press repeats the request.
        if (!TakeKeyFromValues([&res](const QString& name) { return res->GetAnswerValue(name); }, *key, reason)) {
            ShowError(reason);
            return;
        }
        FIssuedKey = key;
        FIssuedNumber = res->GetAnswerValue(QStringLiteral("num_crt")).trimmed();
        FIssuedText = res->result_text;
    }
    // The server's certificate number names the file: its last piece only, in the user's own key folder.
    const QString folder = QDir(PathData()).filePath(QStringLiteral("crt"));
    if (!DoCreateFolder(folder, reason)) {
        ShowError(reason);
        return;
    }
    // Access is narrowed before the key is written, not after, so the proposed folder is already
    // private when the file appears in it.
    KeepOwnerOnly(folder);
    QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранение файла ключа"),
                                               KeyFileProposal(folder, FIssuedNumber, FUid), regform::KeyFileFilter, true, this);
    // Cancelling the file dialog is no error: the wizard stays open and the key is kept.
    if (chosen.isEmpty())
        return;
    // A name typed without an extension gets .dat, while one with another extension is left as
    // chosen.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".dat");
    if (!WriteKeyFileWithWait(chosen, FIssuedKey->GetParamsFileKey(), FRandom, FIssuedNumber, reason)) {
        ShowError(QStringLiteral("Не удалось записать файл ключа: ") + reason);
        return;
    }
    FKeyFile = chosen;
    // Released only now that the file is written; every earlier return after the key was received
    // keeps it for another attempt.
    FIssuedKey.reset();
    ShowInfo(FIssuedText);
    accept();
}

// Proposes a file name from the certificate number, or from the user's ID if nothing usable is
// left of the number. The extension is compared without case: "123" becomes "123.dat", "123.DAT"
// stays, and "12.34" becomes "12.34.dat" because its suffix is "34".
QString TfmRegSubUser::KeyFileProposal(const QString& folder, const QString& number, const QString& uid)
{
    QString base = SafeBaseName(number);
    if (base.isEmpty())
        base = SafeBaseName(uid);
    if (QFileInfo(base).suffix().compare(QLatin1String("dat"), Qt::CaseInsensitive) != 0)
        base += QStringLiteral(".dat");
    return QDir(folder).filePath(base);
}

// Gives the value of one questionnaire field by the name used in the template. Names are compared
// in lower case, so cbUiJurCountry finds cbJurCountry. Special names come first, and the rest are
// looked up as built inputs.
QString TfmRegSubUser::AnketaValue(const QString& name) const
{
    auto text = [this](const QString& param) {
        const QWidget* w = Field(param);
        // The printed form needs the text a person sees, whereas InputValue would give the value
        // sent to the server. A field that was not built prints as empty.
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            return combo->currentText();
        return w ? regfields::InputValue(w) : QString();
    };
    const QString n = name.toLower();
    if (n == QLatin1String("name_1"))
        return text(QStringLiteral("surname"));
    if (n == QLatin1String("name_2"))
        return text(QStringLiteral("firstname"));
    if (n == QLatin1String("name_3"))
        return text(QStringLiteral("patronymic"));
    if (n == QLatin1String("email"))
        return edtEmail->text();
    if (n == QLatin1String("card_number"))
        return edtCardNumber->text();
    if (n == QLatin1String("male") || n == QLatin1String("female")) {
        // One list gives the sex: its first item is "male", its second "female".
        const auto* sex = qobject_cast<const QComboBox*>(Field(QStringLiteral("male")));
        const int wanted = n == QLatin1String("male") ? 0 : 1;
        // With nothing selected the index is -1, so both names give an empty string and neither
        // box is ticked.
        return sex && sex->currentIndex() == wanted ? QStringLiteral("1") : QString();
    }
    const QList<QPair<const char*, QComboBox*>> lists = {
        {"cbuijurcountry", cbJurCountry},   {"cbuijurregion", cbJurRegion},   {"cbuijurcity", cbJurCity},
        {"cbuifactcountry", cbFactCountry}, {"cbuifactregion", cbFactRegion}, {"cbuifactcity", cbFactCity}};
    for (const auto& [key, combo] : lists)
        if (n == QLatin1String(key))
            return combo->currentText();
    // A name not handled above is taken as the server's parameter name: date_birth is read from
    // the input named edtdate_birth.
    return text(name);
}

// Builds the data for the questionnaire from the fields its layouts mention, so a template can use
// another built field without a change here.
TReportDataSourcePtr TfmRegSubUser::AnketaSource() const
{
    // Listed first and in this spelling, so the test for logical values below matches them even if
    // a template writes Male: that later spelling is dropped as a duplicate.
    QStringList names = {QStringLiteral("male"), QStringLiteral("female")};
    QFile file(dmApi ? dmApi->PathReport + QStringLiteral("AnketaVarnelCard.fr3") : QString());
    // The file's text is appended to the stored layout instead of replacing it. PreviewOwnTemplate
    // may fall back to the stored one, whose fields must then be present too. At most 4 MiB of the
    // file is read.
    QByteArray layout = kStoredAnketa;
    if (file.open(QIODevice::ReadOnly))
        layout += file.read(4 << 20);
    static const QRegularExpression field(QStringLiteral("\\[frxDataVarnelAnketa\\.(\\w+)\\]"));
    for (auto it = field.globalMatch(QString::fromUtf8(layout)); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    QList<std::pair<QString, QVariant>> values;
    for (const QString& name : names) {
        const QString v = AnketaValue(name);
        // These two are passed as true or false instead of text: AnketaValue returns "1" for the
        // chosen one, which becomes true, and an empty string, which becomes false.
        if (name == QLatin1String("male") || name == QLatin1String("female"))
            values.append({name, !v.isEmpty()});
        else
            values.append({name, v});
    }
    return TReportDataSource::FromValues(QStringLiteral("frxDataVarnelAnketa"), values);
}

// The activation code and ID come from RegisterClick's answer. The fields phone and service_phone
// differ: the first is the user's own number, the second the configured one that the activation
// message is sent to.
TReportDataSourcePtr TfmRegSubUser::WebAccessSource() const
{
    const QString phone = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->ServicePhone() : QString();
    return TReportDataSource::FromValues(QStringLiteral("frxUserDataSetWeb"),
                                         {{QStringLiteral("phone"), edtMobile->text()},
                                          {QStringLiteral("password"), edtPassword->text()},
                                          {QStringLiteral("activate_code"), FActivationCode},
                                          {QStringLiteral("uid"), FUid},
                                          {QStringLiteral("site"), SiteSetting(QStringLiteral("WebCabinet"))},
                                          {QStringLiteral("service_phone"), phone}});
}

// Shows a report from a template file in the report folder, or from the stored layout if the file
// cannot be loaded. An empty file name goes straight to the stored layout, and an empty layout
// means there is no fallback. Returns false without a message when printing is unavailable, and
// after showing the reason when loading or preview fails.
bool TfmRegSubUser::PreviewOwnTemplate(const QString& fileName, const QByteArray& storedLayout,
                                       const QList<TReportDataSourcePtr>& sources)
{
    if (!dmApi || !dmApi->Print)
        return false;
    TReport report;
    QString err;
    bool loaded = !fileName.isEmpty() && report.LoadFromFile(dmApi->PathReport + fileName, err);
    if (!loaded && !storedLayout.isEmpty())
        loaded = report.LoadFromXml(storedLayout, QString(), err);
    if (!loaded) {
        ShowError(err);
        return false;
    }
    // The sources are added after loading and before the preview, which needs them to fill the
    // bands that name them.
    for (const TReportDataSourcePtr& s : sources)
        report.AddDataSource(s);
    if (!dmApi->Print->ShowReport(report, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

// Runs from the Help button on the address page, before registration, so it prints what is in the
// inputs at that moment.
void TfmRegSubUser::PrintAnketaClick()
{
    PreviewOwnTemplate(QStringLiteral("AnketaVarnelCard.fr3"), kStoredAnketa, {AnketaSource()});
}

void TfmRegSubUser::PrintRulesClick()
{
    // There is no stored layout for the rules, so an unreadable file ends in an error message.
    PreviewOwnTemplate(QStringLiteral("RightsVarnelCards.fr3"), QByteArray(), {});
}

void TfmRegSubUser::PrintWebAccessClick()
{
    // The sheet exists only as a stored layout, hence the empty file name.
    PreviewOwnTemplate(QString(), kWebAccessSheet, {WebAccessSource()});
}

void TfmRegSubUser::PrintIpdlClick()
{
    if (dmApi && dmApi->Print)
        dmApi->Print->PrintingUserIpdl(FUid);
}

// Unlike PrintAnketaClick, this hands over the registered ID and the card number instead of the
// form's values, so it belongs to the end page, where the ID is known.
void TfmRegSubUser::PrintUserAnketaClick()
{
    if (dmApi && dmApi->Print)
        dmApi->Print->PrintingUserAnketa(FUid, edtCardNumber->text());
}
