#include "users/regdata/Address.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/PickListSupport.h"
#include "users/regdata/InputAddressElement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kListTitle = QStringLiteral("Получение списка полей");
const QString kListCmd = QStringLiteral("getlist_address");
const QString kNoName =
    QStringLiteral("Не удалось получить название адресообразующего элемента (обратитесь в процессинг)");
const QString kNoCode =
    QStringLiteral("Не удалось получить индекс адресообразующего элемента (обратитесь в процессинг)");
const QColor kChangedColor(239, 191, 143);

struct TLevel
{
    const char* Table;
    const char* Param;
    const char* Combo;
    const char* Label;
};

// Top to bottom; the house comes last.
const TLevel kLevels[] = {
    {"countries", "country", "cbCountry", "Страна"},
    {"regions", "region", "cbRegion", "Регион"},
    {"districts", "district", "cbDistrict", "Округ"},
    {"areas", "area", "cbArea", "Район"},
    {"cities", "city", "cbCity", "Город"},
    {"intercitys", "intercity", "cbIntercity", "Внутригородские территории"},
    {"localities", "locality", "cbLocality", "Населенные пункты"},
    {"streets", "street", "cbStreet", "Улица"},
    {"additionals", "additional", "cbAdditional", "Дополнительного адресообразующего элемента"},
    {"additionals_slave", "additional_slave", "cbAdditionalSlave",
     "Подчиненного дополнительного адресообразующего элемента"},
    {"house", "house", "cbHouse", "Дом"},
};

QString SemtraVersion()
{
    return dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->SEMTRAVer() : QString();
}

QString CellText(const IDataSetPtr& table, const QString& column)
{
    QVariant v;
    return table->GetFieldValue(column, v) ? v.toString() : QString();
}

// The cell of `result` in the first row whose "code" is `code`; false when none.
bool FindByCode(const IDataSetPtr& table, const QString& code, const QString& result, QString& value)
{
    if (!table)
        return false;
    for (int row = 0; row < table->GetRowCount(); ++row) {
        table->GotoIndex(row);
        if (CellText(table, QStringLiteral("code")) == code) {
            value = CellText(table, result);
            return true;
        }
    }
    return false;
}

IDataSetPtr TableOf(const IResultCMDPtr& res, const QString& name)
{
    const IDataSetCollectionPtr tables = res ? res->GetTables() : nullptr;
    const int index = tables ? tables->IndexOf(name) : -1;
    return index < 0 ? nullptr : tables->GetItemByIndex(index);
}

} // namespace

// ---- TFIASComboBox ------------------------------------------------------------------------------

TFIASComboBox::TFIASComboBox(const QString& tableName, const QString& paramName, QWidget* parent)
    : QComboBox(parent), FTableName(tableName), FParamName(paramName)
{
    setEditable(false);
    setMaxVisibleItems(32);
}

QString TFIASComboBox::Value() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

bool TFIASComboBox::SelectValue(const QString& code)
{
    const int index = findData(code);
    setCurrentIndex(index);
    return index >= 0;
}

void TFIASComboBox::showPopup()
{
    emit popupOpened();
    QComboBox::showPopup();
}

// ---- TFmAddress ---------------------------------------------------------------------------------

TFmAddress::TFmAddress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmAddress"));
    setWindowTitle(QStringLiteral("Адрес:"));

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const TLevel& level : kLevels) {
        auto* combo = new TFIASComboBox(QString::fromUtf8(level.Table), QString::fromUtf8(level.Param), this);
        combo->setObjectName(QString::fromUtf8(level.Combo));
        combo->setMinimumWidth(360);
        auto* label = new QLabel(QString::fromUtf8(level.Label), this);
        label->setObjectName(QStringLiteral("lbl") + combo->objectName().mid(2));
        label->setWordWrap(true);
        label->setMaximumWidth(300);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        FLevels.append(combo);
        connect(combo, &TFIASComboBox::popupOpened, this, [this, combo] { FFIASItemIndex = combo->Value(); });
        connect(combo, &QComboBox::activated, this, [this, combo] { CloseUp(combo); });
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
            if (!FFilling)
                SetChanged(combo, true);
        });
        ++row;
    }
    cbCountry = FLevels[0];
    cbRegion = FLevels[1];
    cbDistrict = FLevels[2];
    cbArea = FLevels[3];
    cbCity = FLevels[4];
    cbIntercity = FLevels[5];
    cbLocality = FLevels[6];
    cbStreet = FLevels[7];
    cbAdditional = FLevels[8];
    cbAdditionalSlave = FLevels[9];
    cbHouse = FLevels[10];

    btnAddAddress = new QToolButton(this);
    btnAddAddress->setObjectName(QStringLiteral("btnAddAddress"));
    btnAddAddress->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnAddAddress->setAutoRaise(true);
    connect(btnAddAddress, &QToolButton::clicked, this, &TFmAddress::btnAddAddressClick);
    grid->addWidget(btnAddAddress, row - 1, 2);

    edtPostIndex = new QLineEdit(this);
    edtPostIndex->setObjectName(QStringLiteral("edtPostIndex"));
    edtPostIndex->setReadOnly(true);
    auto* lblPostIndex = new QLabel(QStringLiteral("Почтовый индекс"), this);
    lblPostIndex->setObjectName(QStringLiteral("lblPostIndex"));
    grid->addWidget(lblPostIndex, row, 0);
    grid->addWidget(edtPostIndex, row, 1);
    ++row;

    edtHomeOrOffice = new QLineEdit(this);
    edtHomeOrOffice->setObjectName(QStringLiteral("edtHomeOrOffice"));
    auto* lblHomeOrOffice = new QLabel(QStringLiteral("Квартира/Офис"), this);
    lblHomeOrOffice->setObjectName(QStringLiteral("lblHomeOrOffice"));
    grid->addWidget(lblHomeOrOffice, row, 0);
    grid->addWidget(edtHomeOrOffice, row, 1);

    btnSave = new QPushButton(QStringLiteral("Ок"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TFmAddress::btnSaveClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    for (TFIASComboBox* combo : FLevels)
        combo->setEnabled(false);
}

TFIASComboBox* TFmAddress::ComboOfTable(const QString& tableName) const
{
    for (TFIASComboBox* combo : FLevels)
        if (combo->TableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return combo;
    return nullptr;
}

void TFmAddress::Prepare(const QString& AddressCode, const QString& HomeOrOffice, bool EnableHomeOrOffice,
                         const QString& Script)
{
    FFillAddress = !AddressCode.isEmpty();
    FScript = Script;
    edtHomeOrOffice->setText(HomeOrOffice);
    edtHomeOrOffice->setEnabled(EnableHomeOrOffice);
    if (FFillAddress) {
        FAddress = AddressCode;
        QString err;
        const int result = LoadAddress(AddressCode, err);
        if (result != 0) {
            FFillAddress = false;
            if (result != 3022)
                ShowError(err);
        }
    }
    if (!FFillAddress)
        FetchAll();
}

IHybridArrayPtr TFmAddress::FixedParams() const
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("semtra_protocol_version"), SemtraVersion());
    params->SetItems(QStringLiteral("lang"), QStringLiteral("ru"));
    params->SetItems(QStringLiteral("program"), QStringLiteral("10016"));
    return params;
}

bool TFmAddress::SendAddress(const IHybridArrayPtr& params, IResultCMDPtr& res, QString& err)
{
    return picklists::Send(kListTitle, kListCmd, FScript, params, 2, 100, res, err);
}

void TFmAddress::FetchAll()
{
    IResultCMDPtr res;
    QString err;
    if (!SendAddress(FixedParams(), res, err)) {
        ShowError(err);
        return;
    }
    FRes = res;
    FillFromAnswer(res, 0);
}

int TFmAddress::LoadAddress(const QString& code, QString& err)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("house"), code);
    params->LoadFrom(FixedParams(), true);
    IResultCMDPtr res;
    if (!SendAddress(params, res, err))
        return res && res->GetResult() != 0 ? res->GetResult() : -1;
    const IDataSetPtr tree = picklists::AnswerTable(res, QStringLiteral("tree"), err);
    if (!tree)
        return -1;
    FRes = res;
    FillFromAnswer(res, 0);

    FFilling = true;
    try {
        tree->ResetRowCur();
        while (tree->Next()) {
            TFIASComboBox* combo = ComboOfTable(CellText(tree, QStringLiteral("name")));
            // The house shown is the one asked for, whatever house the tree names: choosing another one
            // here would replace the address when only the flat was edited.
            if (combo && combo != cbHouse)
                combo->SelectValue(CellText(tree, QStringLiteral("code")));
        }
    } catch (const std::exception& e) {
        FFilling = false;
        err = QString::fromUtf8(e.what());
        return -1;
    }
    const bool listed = cbHouse->SelectValue(code);
    FFilling = false;
    if (!listed) {
        err = QStringLiteral("Адрес не найден (") + code + QStringLiteral(").");
        return -1;
    }
    bool found = false;
    edtPostIndex->setText(HousePostcode(code, found));
    FFillAddress = true;
    return 0;
}

void TFmAddress::FillFromAnswer(const IResultCMDPtr& res, int first)
{
    const IDataSetCollectionPtr tables = res ? res->GetTables() : nullptr;
    for (int i = std::max(first, 0); tables && i < tables->GetCount(); ++i) {
        const IDataSetPtr table = tables->GetItemByIndex(i);
        if (TFIASComboBox* combo = ComboOfTable(table->GetName()))
            FillCombo(combo, table);
    }
}

void TFmAddress::FillCombo(TFIASComboBox* combo, const IDataSetPtr& table)
{
    FFilling = true;
    combo->clear();
    for (int row = 0; row < table->GetRowCount(); ++row) {
        table->GotoIndex(row);
        QString name = CellText(table, QStringLiteral("name"));
        QString code = CellText(table, QStringLiteral("code"));
        if (name.isEmpty())
            name = kNoName;
        if (code.isEmpty()) {
            name = kNoCode;
            code = QStringLiteral("-1");
        }
        combo->addItem(name, code);
    }
    combo->setCurrentIndex(-1);
    combo->setEnabled(combo->count() > 0);
    SetChanged(combo, false);
    FFilling = false;
    edtPostIndex->clear();
}

QString TFmAddress::HousePostcode(const QString& house, bool& found) const
{
    QString postcode;
    found = FindByCode(TableOf(FRes, QStringLiteral("house")), house, QStringLiteral("postcode"), postcode);
    return postcode;
}

void TFmAddress::SetChanged(TFIASComboBox* combo, bool changed)
{
    QPalette palette = combo->palette();
    const QColor color = changed ? kChangedColor : QPalette().color(QPalette::Base);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, changed ? kChangedColor : QPalette().color(QPalette::Button));
    combo->setPalette(palette);
    combo->setProperty("changed", changed);
}

void TFmAddress::CloseUp(TFIASComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return;
    const QString value = combo->Value();
    if (value == FFIASItemIndex || value == FEndComboBoxNameValue)
        return;
    ProcessValue(combo, value);
}

void TFmAddress::ProcessValue(TFIASComboBox* combo, const QString& value)
{
    SetChanged(combo, false);
    FEndComboBoxNameValue = value;
    edtPostIndex->clear();

    if (combo == cbHouse) {
        bool found = false;
        const QString postcode = HousePostcode(value, found);
        if (found)
            edtPostIndex->setText(postcode);
        else
            ShowError(QStringLiteral("Адрес не найден (") + value + QStringLiteral(")."));
        FAddress = value;
        return;
    }

    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(combo->ParamName(), value);
    params->LoadFrom(FixedParams(), true);
    IResultCMDPtr res;
    QString err;
    if (!SendAddress(params, res, err)) {
        ShowError(err);
        return;
    }
    FRes = res;
    const int own = res->GetTables()->IndexOf(combo->TableName());
    FillFromAnswer(res, own < 0 ? 0 : own + 1);
}

void TFmAddress::btnSaveClick()
{
    const QString house = cbHouse->Value();
    if (house.isEmpty()) {
        ShowError(QStringLiteral("Отсутствует номер дома."));
        return;
    }
    FAddress = house;
    accept();
}

void TFmAddress::btnAddAddressClick()
{
    IHybridArrayPtr params = CreateHybridArray();
    TFIASComboBox* lowest = nullptr;
    for (TFIASComboBox* combo : FLevels) {
        if (combo == cbHouse)
            continue;
        const QString value = combo->Value();
        params->SetItems(combo->ParamName(), value);
        params->SetItems(combo->ParamName() + QStringLiteral("_type_info"), QStringLiteral("1"));
        if (!value.isEmpty())
            lowest = combo;
    }
    if (!lowest) {
        ShowError(QStringLiteral(
            "Не удалось получить список заполненных параметров. Продолжение операции невозможно!"));
        return;
    }
    QString code;
    if (!uFmInputAddressElement::GetValue(params, FScript, code, this))
        return;
    // The lowest filled level is refreshed even when it was the last one processed, so that the new
    // house is in the list.
    FEndComboBoxNameValue = code;
    ProcessValue(lowest, lowest->Value());
    FFilling = true;
    cbHouse->SelectValue(code);
    FFilling = false;
    ProcessValue(cbHouse, code);
}

// ---- Entry points -------------------------------------------------------------------------------

bool GetAddressFromUser(QString& AddressCode, QString& FullAddress, QString& HomeOrOffice, bool EnableHomeOrOffice,
                        const QString& Script, QWidget* parent)
{
    TFmAddress form(parent);
    form.Prepare(AddressCode, HomeOrOffice, EnableHomeOrOffice, Script);
    if (form.exec() != QDialog::Accepted)
        return false;
    AddressCode = form.Address();
    QString full;
    GetFastFullAddress(AddressCode, Script, full);
    FullAddress = full;
    if (!full.isEmpty())
        HomeOrOffice = form.edtHomeOrOffice->text();
    return true;
}

bool GetFastFullAddress(const QString& AddressCode, const QString& Script, QString& FullAddress)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("house"), AddressCode);
    params->SetItems(QStringLiteral("semtra_protocol_version"), SemtraVersion());
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(kListTitle, kListCmd, Script, params, 2, 100, res, err)) {
        ShowError(err);
        return false;
    }
    const IDataSetPtr tree = picklists::AnswerTable(res, QStringLiteral("tree"), err);
    if (!tree) {
        ShowError(err);
        return false;
    }

    QString text, postcode;
    try {
        for (int row = 0; row < tree->GetRowCount(); ++row) {
            tree->GotoIndex(row);
            const QString level = CellText(tree, QStringLiteral("name"));
            const bool house = level.compare(QStringLiteral("house"), Qt::CaseInsensitive) == 0;
            // The house is the one asked for; the tree gives the levels above it.
            const QString code = house ? AddressCode : CellText(tree, QStringLiteral("code"));
            if (code.isEmpty())
                continue;
            QString missing;
            const IDataSetPtr table = picklists::AnswerTable(res, level, missing);
            if (!table) {
                ShowError(missing);
                continue;
            }
            for (int element = 0; element < table->GetRowCount(); ++element) {
                table->GotoIndex(element);
                if (CellText(table, QStringLiteral("code")) != code)
                    continue;
                text += QStringLiteral(", ") + CellText(table, QStringLiteral("name"));
                if (house)
                    postcode = CellText(table, QStringLiteral("postcode"));
            }
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    if (!postcode.isEmpty())
        text = postcode + text;
    else if (text.startsWith(QStringLiteral(", ")))
        text.remove(0, 2);
    if (text.isEmpty())
        return false;
    FullAddress = text;
    return true;
}
