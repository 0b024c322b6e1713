/*
 * Supplies the filter, the request and the row actions of a list screen whose base class does the
 * fetching and holds the rows. BuildRequest turns the filter controls into command parameters, and
 * the listFetched signal brings the row buttons in line with what arrived. Adding, editing and
 * cloning end in the same EditParamHowForForm dialog, told apart by the gateway and the flag
 * passed to it, and they share one table of forms. Deleting sends its own command and then removes
 * the row locally, without a new fetch.
 */
#include "services/gateways/SetHowOnForm.h"

#include "core/dictionaries/LoadDB.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/CodeWords.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "services/gateways/TransactParamsHowInfo.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/lists/ColumnChooser.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kScript = QStringLiteral("semtra/admin.py");

// Joins the UserRole values of the ticked items in list order, so ticks on items holding 3 and 7
// give "3,7". With nothing ticked the result is an empty string, and the caller decides what that
// means.
QString checkedTags(const TCheckListCombo* combo)
{
    QStringList tags;
    const QListWidget* list = combo->List();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            tags.append(list->item(i)->data(Qt::UserRole).toString());
    return tags.join(QLatin1Char(','));
}

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The table of forms is created empty here. The screen keeps ownership and lends the dialogs a raw
// pointer, so it must outlive them.
TfmSetHowOnForm::TfmSetHowOnForm(QWidget* owner, QWidget* tabSheet)
    : TListScreen(owner, tabSheet)
    , FForms(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmSetHowOnForm"));
    setWindowTitle(QStringLiteral("Настройки шлюза на форму"));
    SetGridKey(GridKeyName);
    // These three columns hold flags, so the grid shows yes/no words in place of the raw codes.
    for (const char* flag : {"active", "auto_check", "export_active"})
        codenames::ShowCodeWords(*Grid(), QLatin1String(flag), TCodeWords::YesNo());

    QGridLayout* grid = FilterGrid();
    lblFormNum = FilterControl<QLabel>("lblFormNum", QStringLiteral("Номер формы:"));
    edtFormNum = FilterControl<TAmountField>("edtFormNum", QStringLiteral("Номер формы"), TAmountField::TKind::Code);
    // The form number may be left blank; BuildRequest still relies on Take to refuse a bad entry.
    edtFormNum->SetOptional(true);
    lblFormName = FilterControl<QLabel>("lblFormName", QStringLiteral("Название:"));
    edtFormName = FilterControl<QLineEdit>("edtFormName");
    lblGroup = FilterControl<QLabel>("lblGroup", QStringLiteral("Группа:"));
    cbGroup = FilterControl<TCheckListCombo>("cbGroup");
    cbGroup->SetEmptyText(QStringLiteral("==ВСЕ=="));
    lblHows = FilterControl<QLabel>("lblHows", QStringLiteral("Обработчик:"));
    cbHows = FilterControl<TCheckListCombo>("cbHows");
    cbHows->SetEmptyText(QStringLiteral("==ВСЕ=="));
    grid->addWidget(lblFormNum, 0, 0);
    grid->addWidget(edtFormNum, 0, 1);
    grid->addWidget(lblFormName, 0, 2);
    grid->addWidget(edtFormName, 0, 3);
    grid->addWidget(lblGroup, 1, 0);
    grid->addWidget(cbGroup, 1, 1);
    grid->addWidget(lblHows, 1, 2);
    grid->addWidget(cbHows, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    // The two combos are watched through their inner lists, because the check marks that
    // checkedTags reads live on the list items.
    for (QWidget* w : std::initializer_list<QWidget*>{edtFormNum, edtFormName, cbGroup->List(), cbHows->List()})
        WatchFilter(w);

    // Both combos are filled inside this callback, so they have no choices until it has run, and
    // keep none when dmApi or its LoadDB is absent.
    LoadAfterRightCheck(this, [this] {
        if (dmApi && dmApi->LoadDB) {
            IResultCMDPtr groups;
            dmApi->LoadDB->LoadOperatorsGroup(cbGroup->List(), groups);
            dmApi->LoadDB->LoadListHows(cbHows->List(), this);
        }
    });

    btnAdd = makeButton("btnAdd", QStringLiteral("Добавить настройку"), this);
    btnEdit = makeButton("btnEdit", QStringLiteral("Редактировать"), this);
    btnClone = makeButton("btnClone", QStringLiteral("Клонировать"), this);
    btnDelete = makeButton("btnDelete", QStringLiteral("Удалить"), this);
    btnColumns = makeButton("btnColumns", QStringLiteral("Столбцы"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, btnEdit, btnClone, btnDelete, btnColumns})
        ButtonArea()->addWidget(w);
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Guard([this] { btnDeleteClick(); }); });
    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    // The row buttons depend on the fetched rows, so their state is worked out again after a
    // fetch; the direct call below sets it before the first one.
    connect(this, &TListScreen::listFetched, this, [this] { updateActions(); });
    updateActions();
}

// Defaulted here rather than in the header, where TMemTable is only forward-declared and
// unique_ptr could not delete it.
TfmSetHowOnForm::~TfmSetHowOnForm() = default;

// Returns false when the form number cannot be taken, before anything is written into the request.
bool TfmSetHowOnForm::BuildRequest(TListRequest& request)
{
    QString form;
    if (!edtFormNum->Take(form))
        return false;
    request.Title = QStringLiteral("Получение списка операторов для настройки шлюзов");
    request.Cmd = QStringLiteral("adm_getlist_how_operator");
    request.Script = kScript;
    const QString groups = checkedTags(cbGroup);
    request.Params->SetItems(QStringLiteral("form"), form);
    // No ticked group is sent as the word "all", while no ticked gateway goes out below as an
    // empty string; the two filters do not share a convention.
    request.Params->SetItems(QStringLiteral("group"), groups.isEmpty() ? QStringLiteral("all") : groups);
    request.Params->SetItems(QStringLiteral("how"), checkedTags(cbHows));
    request.Params->SetItems(QStringLiteral("name"), edtFormName->text());
    return true;
}

void TfmSetHowOnForm::updateActions()
{
    const bool rows = HasRows();
    btnEdit->setEnabled(rows);
    btnClone->setEnabled(rows);
    btnDelete->setEnabled(rows);
}

// Follows the state of the Edit button, so a double click does nothing while editing is disabled.
void TfmSetHowOnForm::RowDoubleClicked()
{
    if (btnEdit->isEnabled())
        Guard([this] { btnEditClick(); });
}

void TfmSetHowOnForm::btnAddClick()
{
    QString form;
    QString caption;
    if (!SelectForm(FForms.get(), form, caption, this))
        return;
    // The empty gateway marks a brand-new setting; the false flag is the same one that cloning
    // passes.
    if (EditParamHowForForm(caption, form, QString(), FForms.get(), false, this))
        ShowInfo(QStringLiteral("Настройка на форму успешно добавлена"));
}

// Serves both editing and cloning: the current row supplies form and gateway either way, and
// isEdit alone tells the dialog which is meant and picks the success message.
void TfmSetHowOnForm::editRow(bool isEdit)
{
    if (!HasRows())
        return;
    const QString form = CurrentValue(QStringLiteral("form"));
    // Form 15 named "Phone" gives the caption "15 - Phone".
    const QString caption = form + QStringLiteral(" - ") + CurrentValue(QStringLiteral("form_name"));
    if (EditParamHowForForm(caption, form, CurrentValue(QStringLiteral("how")), FForms.get(), isEdit, this))
        ShowInfo(isEdit ? QStringLiteral("Настройка на форму успешно отредактирована")
                        : QStringLiteral("Настройка на форму успешно клонирована"));
}

void TfmSetHowOnForm::btnEditClick()
{
    editRow(true);
}

void TfmSetHowOnForm::btnCloneClick()
{
    editRow(false);
}

// A setting is identified by its gateway and form together, so both are read from the current row
// and sent.
void TfmSetHowOnForm::btnDeleteClick()
{
    if (!HasRows() || !dmApi)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("how"), CurrentValue(QStringLiteral("how")));
    params->SetItems(QStringLiteral("form"), CurrentValue(QStringLiteral("form")));
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Удаление шлюза для формы"), QStringLiteral("adm_delete_how_operator"),
                          kScript, params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // The row goes only after the command has succeeded, so a refused deletion leaves the list as
    // it was. The buttons are then refreshed by hand, since no fetch takes place and the last row
    // may be gone.
    DataSet()->Delete();
    updateActions();
    ShowInfo(res ? res->GetResult_text() : QString());
}

void TfmSetHowOnForm::btnColumnsClick()
{
    // The column editor works on the fetched table, so a list not yet shown is fetched first, and
    // a failed fetch ends the action.
    if (!WasShow() && !Refresh())
        return;
    if (EditFieldsWithParam(*Grid(), FTable, GridKeyName, QStringLiteral("Fields"), this))
        Refresh();
}
