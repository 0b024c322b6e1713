/*
 * Lets the user enter a house with its type, building and postcode, and sends it to the server as
 * an addition below the address levels handed in. GetValue runs the whole path: it creates the
 * dialog, fills the two type lists, shows it modally and hands back the code the server answered.
 * The level parameters stay in FParams, and the typed values join them in a separate array when
 * the user confirms. Loading the types must come before the dialog is shown, since the type codes
 * sent are read from those lists.
 */
#include "users/regdata/InputAddressElement.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives an empty string while dmApi or its ConfigKRV is missing, so both requests still carry the
// parameter, only without a value.
QString SemtraVersion()
{
    return dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->SEMTRAVer() : QString();
}

// With nothing selected the index is -1 and the result is an empty string; otherwise it is the
// code stored with the entry, not its shown name.
QString ComboValue(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// Walks the rows by moving the table's current position, so the table is left on its last row.
void FillTypes(QComboBox* combo, const IDataSetPtr& table)
{
    combo->clear();
    for (int row = 0; row < table->GetRowCount(); ++row) {
        QVariant code, name;
        table->GotoIndex(row);
        table->GetFieldValue(QStringLiteral("code"), code);
        table->GetFieldValue(QStringLiteral("name"), name);
        combo->addItem(name.toString(), code.toString());
    }
    // The entry is found by its code, not its position. Without a "0" row findData gives -1, the
    // list shows no choice and ComboValue later returns an empty code.
    combo->setCurrentIndex(combo->findData(QStringLiteral("0")));
}

} // namespace

TFmInputAddressElement::TFmInputAddressElement(const IHybridArrayPtr& Params, const QString& Script, QWidget* parent)
    : QDialog(parent), FParams(CreateHybridArray(Params)), FScript(Script)
{
    setObjectName(QStringLiteral("FmInputAddressElement"));
    setWindowTitle(QStringLiteral("Адресообразующие элементы"));

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtHouse = edit("edtHouse");
    edtHousing = edit("edtHousing");
    edtStructure = edit("edtStructure");
    edtPostCode = edit("edtPostCode");
    cbHouse = new QComboBox(this);
    cbHouse->setObjectName(QStringLiteral("cbHouse"));
    cbStructure = new QComboBox(this);
    cbStructure->setObjectName(QStringLiteral("cbStructure"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Дом:"), edtHouse);
    form->addRow(QStringLiteral("Корпус:"), edtHousing);
    form->addRow(QStringLiteral("Строение:"), edtStructure);
    form->addRow(QStringLiteral("Тип дома:"), cbHouse);
    form->addRow(QStringLiteral("Тип строения:"), cbStructure);
    form->addRow(QStringLiteral("Индекс:"), edtPostCode);

    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TFmInputAddressElement::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(340, sizeHint().height());
}

void TFmInputAddressElement::LoadTypes()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("semtra_protocol_version"), SemtraVersion());
    IResultCMDPtr res;
    QString err;
    // A failed request ends here, before the answer is touched; the dialog stays usable with both
    // lists empty.
    if (!picklists::Send(QStringLiteral("Получение типов адресообразующих элементов"),
                         QStringLiteral("getlist_address_type"), FScript, params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    if (const IDataSetPtr house = picklists::AnswerTable(res, QStringLiteral("house"), err))
        FillTypes(cbHouse, house);
    else
        ShowError(err);
    // Read independently of the house table: if one table is missing, its error is shown and the
    // other list is still filled.
    if (const IDataSetPtr building = picklists::AnswerTable(res, QStringLiteral("building"), err))
        FillTypes(cbStructure, building);
    else
        ShowError(err);
}

void TFmInputAddressElement::btnOkClick()
{
    if (edtHouse->text().isEmpty()) {
        ShowError(QStringLiteral("Не удалось загрузить параметры адреса."));
        return;
    }
    // Each press builds a new array from FParams, so a retry after a failure carries no values
    // over from the previous attempt.
    IHybridArrayPtr params = CreateHybridArray(FParams);
    params->SetItems(QStringLiteral("house"), edtHouse->text());
    params->SetItems(QStringLiteral("house_type"), ComboValue(cbHouse));
    params->SetItems(QStringLiteral("housing"), edtHousing->text());
    // Housing and postcode have no type list in the dialog, so their type is always sent as "0".
    params->SetItems(QStringLiteral("housing_type"), QStringLiteral("0"));
    params->SetItems(QStringLiteral("building"), edtStructure->text());
    params->SetItems(QStringLiteral("building_type"), ComboValue(cbStructure));
    params->SetItems(QStringLiteral("postcode"), edtPostCode->text());
    params->SetItems(QStringLiteral("postcode_type"), QStringLiteral("0"));
    params->SetItems(QStringLiteral("semtra_protocol_version"), SemtraVersion());
    IResultCMDPtr res;
    QString err, code;
    // The order matters: the answer is read only after a successful send. An empty code counts as
    // a failure too, and as it may come without an error text, the message falls back to a fixed
    // one.
    if (!picklists::Send(QStringLiteral("Добавление адреса"), QStringLiteral("add_address"), FScript, params, 1, 0,
                         res, err) ||
        !res->GetAnswerValue(QStringLiteral("code"), code, err) || code.isEmpty()) {
        ShowError(err.isEmpty() ? QStringLiteral("Answer name not exist: code") : err);
        return;
    }
    // Stored before accept() ends the modal loop, because GetValue reads it through Index() right
    // afterwards.
    FIndex = code;
    accept();
}

namespace uFmInputAddressElement {

// Code is written only after an accepted dialog; on cancel it keeps the caller's value.
bool GetValue(const IHybridArrayPtr& Params, const QString& Script, QString& Code, QWidget* parent)
{
    TFmInputAddressElement form(Params, Script, parent);
    form.LoadTypes();
    if (form.exec() != QDialog::Accepted)
        return false;
    Code = form.Index();
    return true;
}

} // namespace uFmInputAddressElement
