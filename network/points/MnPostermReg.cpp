/*
 * Builds the two-tab form of a POS terminal and keeps its country, region and city lists in step.
 * The constructor makes the controls and asks for the accounts; the countries wait for the first
 * showing, when Prepare loads them. From there control runs downwards: CountryChanged refills the
 * regions and calls RegionChanged, which refills the cities. Each list is refilled with its
 * signals blocked and the next level is called explicitly, so one change of country runs each
 * lower step once.
 */
#include "network/points/MnPostermReg.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/Named.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/WorkSchedule.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Stores the parameter name on the widget as its help keyword, beside the object name, and returns
// the widget so that creation and naming fit in one assignment. Both password boxes carry the same
// parameter name.
template <class W>
W* Keyed(W* widget, const char* name, const char* param)
{
    Named(widget, name);
    widget->setProperty(kHelpKeywordProperty, QLatin1String(param));
    return widget;
}

// A list that starts with its "choose" entry alone.
void ResetTo(QComboBox* combo, const QString& chooseMessage)
{
    // Clearing and filling would emit currentIndexChanged, and for the region list that would
    // start RegionChanged from inside the constructor.
    const QSignalBlocker block(combo);
    combo->clear();
    ComboAddItem(combo, LangMessage(chooseMessage), QStringLiteral("-1"));
    combo->setCurrentIndex(0);
}

} // namespace

TfmMnPostermReg::TfmMnPostermReg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMnPostermReg"));
    setWindowTitle(QStringLiteral("Регистрация POS-терминала"));
    pcMain = Named(new QTabWidget(this), "pcMain");

    // Made without a parent: addTab hands the page to the tab widget, which then owns it.
    auto* main = Named(new QWidget, "tsMain");
    auto* mainLayout = new QVBoxLayout(main);
    auto* basics = Named(new QGroupBox(QStringLiteral("Основные сведения "), main), "gbBasics");
    auto* basicsForm = new QFormLayout(basics);
    // The fields are created without a parent too; adding them to the form layout of the group box
    // makes the box their owner.
    edtPptNamePoint = Keyed(new QLineEdit, "edtPptNamePoint", "name_point");
    cbPptZenk = Keyed(new QComboBox, "cbPptZenk", "zenk");
    cbPptZenk->setMinimumWidth(360);
    edtPptSupportTel = Keyed(new QLineEdit, "edtPptSupportTel", "support_tel");
    SetPhoneInput(edtPptSupportTel);
    edtPptLogin = Keyed(new QLineEdit, "edtPptLogin", "term_login");
    edtPptPassword = Keyed(new QLineEdit, "edtPptPassword", "term_password");
    edtPptRePassword = Keyed(new QLineEdit, "edtPptRePassword", "term_password");
    for (QLineEdit* e : {edtPptPassword, edtPptRePassword})
        e->setEchoMode(QLineEdit::Password);
    basicsForm->addRow(QStringLiteral("Название терминала:"), edtPptNamePoint);
    MarkRequired(edtPptNamePoint);
    basicsForm->addRow(QStringLiteral("Номер операционного счета:"), cbPptZenk);
    MarkRequired(cbPptZenk);
    basicsForm->addRow(QStringLiteral("Телефон справочной службы:"), edtPptSupportTel);
    MarkRequired(edtPptSupportTel);
    basicsForm->addRow(QStringLiteral("Логин:"), edtPptLogin);
    MarkRequired(edtPptLogin);
    basicsForm->addRow(QStringLiteral("Пароль:"), edtPptPassword);
    MarkRequired(edtPptPassword);
    basicsForm->addRow(QStringLiteral("Повтор пароля:"), edtPptRePassword);
    MarkRequired(edtPptRePassword);
    chkActive = Named(new QCheckBox(QStringLiteral("Активность терминала")), "chkActive");
    chkActive->setChecked(true);
    basicsForm->addRow(QString(), chkActive);

    auto* place = Named(new QGroupBox(QStringLiteral("Территориальная размещенность "), main), "gbPlace");
    auto* placeForm = new QFormLayout(place);
    cbCountry = Keyed(new QComboBox, "cbCountry", "country");
    btnFullCountries = Named(new QPushButton(QStringLiteral("Загрузить полный список стран")), "btnFullCountries");
    // Push buttons in a dialog are autoDefault and take over the Enter key when focused. Switching
    // that off leaves Enter to OK.
    btnFullCountries->setAutoDefault(false);
    auto* countryRow = new QHBoxLayout;
    countryRow->addWidget(cbCountry, 1);
    countryRow->addWidget(btnFullCountries);
    cbRegion = Keyed(new QComboBox, "cbRegion", "region");
    cbCity = Keyed(new QComboBox, "cbCity", "city");
    edtPptAddress = Keyed(new QLineEdit, "edtPptAddress", "address");
    placeForm->addRow(QStringLiteral("Страна:"), countryRow);
    MarkRequired(cbCountry);
    placeForm->addRow(QStringLiteral("Регион:"), cbRegion);
    MarkRequired(cbRegion);
    placeForm->addRow(QStringLiteral("Город:"), cbCity);
    MarkRequired(cbCity);
    placeForm->addRow(QStringLiteral("Адрес:"), edtPptAddress);
    MarkRequired(edtPptAddress);
    mainLayout->addWidget(basics);
    mainLayout->addWidget(place);
    mainLayout->addStretch();
    pcMain->addTab(main, QStringLiteral("Основные параметры"));

    auto* schedule = Named(new QWidget, "tsSchedule");
    auto* scheduleLayout = new QVBoxLayout(schedule);
    cbPptWorkType = Keyed(new QComboBox, "cbPptWorkType", "work_type");
    // The first entry added to an empty combo box becomes the current one, so the form starts with
    // the first work type chosen.
    cbPptWorkType->addItems({QStringLiteral("Нормированный"), QStringLiteral("Круглосуточный")});
    auto* typeForm = new QFormLayout;
    typeForm->addRow(QStringLiteral("Режим работы:"), cbPptWorkType);
    MarkRequired(cbPptWorkType);
    gbWorkTime = Named(new TWorkScheduleBox(QStringLiteral(" Время работы "), schedule), "gbWorkTime");
    scheduleLayout->addLayout(typeForm);
    scheduleLayout->addWidget(gbWorkTime);
    scheduleLayout->addStretch();
    pcMain->addTab(schedule, QStringLiteral("Режим работы"));

    btnOk = Named(new QPushButton(QStringLiteral("OK")), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Отмена")), "btnCancel");
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMain);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { OkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFullCountries, &QPushButton::clicked, this, [this] { GuardedAction([this] { LoadFullCountries(); }); });
    // These two signals stand for the user's own choices; the refills below block them and call
    // the next step themselves.
    connect(cbCountry, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { CountryChanged(); }); });
    connect(cbRegion, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { RegionChanged(); }); });

    if (dmApi) {
        dmApi->SetFormLang(this);
        QString err;
        dmApi->LoadDB->LoadZenks(cbPptZenk, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true);
    }
    // Until Prepare runs, the two dependent lists hold nothing but their "choose" entry with the
    // value "-1".
    ResetTo(cbRegion, QStringLiteral("select_region"));
    ResetTo(cbCity, QStringLiteral("select_city"));
}

// Filled before the window exists: the lists' wait window runs events, and a window shown meanwhile keeps
// the size of its first placement.
void TfmMnPostermReg::setVisible(bool visible)
{
    // Prepare sets FShown, so hiding the form and showing it again does not reload the lists or
    // lose what was chosen.
    if (visible && !FShown)
        GuardedAction([this] { Prepare(); });
    QDialog::setVisible(visible);
}

void TfmMnPostermReg::Prepare()
{
    // Set before the loading starts: the wait window runs events, and another showing in that time
    // would otherwise enter Prepare again.
    FShown = true;
    btnOk->setText(LangMessage(QStringLiteral("message672")));
    {
        // The block ends before CountryChanged, which is then called once by hand instead of once
        // for each index change during the fill.
        const QSignalBlocker block(cbCountry);
        cbCountry->clear();
        TLocalData::LoadCountriesMini(cbCountry, true, LangMessage(QStringLiteral("select_country")));
    }
    CountryChanged();
}

void TfmMnPostermReg::LoadFullCountries()
{
    // The value is remembered rather than the index, since the same country can stand at another
    // place in the full list.
    const QString country = ComboGetValue(cbCountry);
    {
        const QSignalBlocker block(cbCountry);
        cbCountry->clear();
        TLocalData::LoadCountries(cbCountry, true, LangMessage(QStringLiteral("select_country")));
        ComboSetValue(cbCountry, country);
    }
    // The restored country did not signal its change, so the cascade is started here. It reloads
    // the regions and cities, which puts both back on their first entry.
    CountryChanged();
}

void TfmMnPostermReg::CountryChanged()
{
    const QString country = ComboGetValue(cbCountry);
    {
        const QSignalBlocker block(cbRegion);
        cbRegion->clear();
        TLocalData::LoadRegions(cbRegion, country, LangMessage(QStringLiteral("select_region")), true);
        // When the loader adds nothing, the list still gets its "choose" entry. That keeps index 0
        // valid below and gives RegionChanged the value "-1" to work with.
        if (cbRegion->count() == 0)
            ComboAddItem(cbRegion, LangMessage(QStringLiteral("select_region")), QStringLiteral("-1"));
        cbRegion->setCurrentIndex(0);
    }
    // Runs for each country change, because the cities shown belong to the region list just
    // replaced.
    RegionChanged();
}

void TfmMnPostermReg::RegionChanged()
{
    // The blocker may cover the whole method here: the city list is the end of the cascade and no
    // further step follows.
    const QSignalBlocker block(cbCity);
    cbCity->clear();
    // The cities depend on both country and region, so CountryChanged must have finished refilling
    // the regions before this reads them.
    TLocalData::LoadCities(cbCity, ComboGetValue(cbCountry), ComboGetValue(cbRegion), LangMessage(QStringLiteral("select_city")),
                           true);
    if (cbCity->count() == 0)
        ComboAddItem(cbCity, LangMessage(QStringLiteral("select_city")), QStringLiteral("-1"));
    cbCity->setCurrentIndex(0);
}

void TfmMnPostermReg::OkClick()
{
    ShowMessage(QStringLiteral("Код не реализован."), TMsgDlgType::mtError);
}
