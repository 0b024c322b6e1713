/*
 * Shows the news in a filtered grid and lets the user add, edit, clone and delete them. build()
 * makes the controls and leaves the dictionaries to LoadAfterRightCheck, while the first show
 * queues the first Refresh(). BuildRequest turns the filter into parameters, PrepareTable adjusts
 * a column of the table, and listFetched makes the row buttons follow the rows. Edit, clone and
 * delete read the grid's current row, and an action that succeeds ends in Refresh(), so the grid
 * is loaded again from the server.
 */
#include "operations/management/AdminNewsList.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "operations/management/AdminNewsParams.h"
#include "platform/grid/Grid.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ColumnChooser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

const QString kGridKey = QStringLiteral("adm_getlist_news");
const QString kScript = QStringLiteral("semtra/news.py");

// An item's code is its user data, not its caption. The result is an empty string when nothing is
// ticked, which BuildRequest has to replace.
QString CheckedCodes(const QListWidget* list)
{
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            codes.append(list->item(i)->data(Qt::UserRole).toString());
    return codes.join(QLatin1Char(','));
}

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TfmAdminNewsList::TfmAdminNewsList(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmAdminNewsList::TfmAdminNewsList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

// Both constructors end here, so the screen is built the same with and without a tab sheet. The
// order counts: updateActions() uses the three row buttons and so has to come after they are made.
void TfmAdminNewsList::build()
{
    setObjectName(QStringLiteral("fmAdminNewsList"));
    setWindowTitle(QStringLiteral("Новости"));
    SetGridKey(kGridKey);
    SetRowKeyField(QStringLiteral("code"));
    SetEmptyText(QStringLiteral("Поиск..."));
    Grid()->SetSearchPanelVisible(true);

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblImportance", QStringLiteral("Важность:")), 0, 0);
    cbImportance = FilterControl<TCheckListCombo>("cbImportance");
    cbImportance->SetEmptyText(QStringLiteral("==ВСЕ=="));
    cbImportance->List()->setObjectName(QStringLiteral("clbImportance"));
    grid->addWidget(cbImportance, 0, 1);
    chkActive = FilterControl<QCheckBox>("chkActive", QStringLiteral("Только активные новости"));
    grid->addWidget(chkActive, 0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    WatchFilter(cbImportance->List());
    WatchFilter(chkActive);

    btnColumns = MakeButton("btnColumns", QStringLiteral("Столбцы"), this);
    ButtonArea()->addWidget(btnColumns);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("pnlActions"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    btnAdd = MakeButton("btnAdd", QStringLiteral("Добавить новость"), actions);
    btnEdit = MakeButton("btnEdit", QStringLiteral("Редактировать"), actions);
    btnClone = MakeButton("btnClone", QStringLiteral("Клонировать"), actions);
    btnDelete = MakeButton("btnDelete", QStringLiteral("Удалить"), actions);
    for (QPushButton* b : {btnAdd, btnEdit, btnClone, btnDelete})
        row->addWidget(b);
    row->addStretch();
    BottomArea()->addWidget(actions);

    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { Guard([this] { btnCloneClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Guard([this] { btnDeleteClick(); }); });
    connect(this, &TListScreen::listFetched, this, [this] { updateActions(); });
    updateActions();
    LoadAfterRightCheck(this, [this] { LoadDictionaries(); });
}

// The two loads are independent: when the series command fails, FSeries is null and the importance
// list is still filled.
void TfmAdminNewsList::LoadDictionaries()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("active"), QStringLiteral("1"));
    IResultCMDPtr answer;
    if (dmApi && SendOneCommand({QStringLiteral("Получение списка серий цифровых паспортов"),
                                 QStringLiteral("adm_getlist_type_passport"), QStringLiteral("semtra/rights.py"),
                                 params, 2, 100},
                                &answer, nullptr, {false, true}))
        FSeries = answer;
    else
        FSeries.reset();

    QString err;
    bool ok = false;
    // An exception leaves ok false, so it ends in the same message box as an ordinary failure.
    try {
        Quietly([&] {
            ok = TLocalData::LoadToCheckComboBox(cbImportance->List(), kGridKey, false, err,
                                                 QStringLiteral("importance"));
        });
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok)
        ShowError(err);
}

void TfmAdminNewsList::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and do not start the first load.
    if (event->spontaneous() || FShownOnce)
        return;
    FShownOnce = true;
    // The zero timer lets the show event finish before the request starts. With this screen as its
    // context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { Guard([this] { Refresh(); }); });
}

bool TfmAdminNewsList::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка своих новостей");
    request.Cmd = QStringLiteral("adm_getlist_news");
    request.Script = kScript;
    const QString importance = CheckedCodes(cbImportance->List());
    // With codes 1 and 3 ticked this sends "1,3"; with none ticked it sends "-1". An unticked
    // active box below also sends "-1", not "0".
    request.Params->SetItems(QStringLiteral("importance"), importance.isEmpty() ? QStringLiteral("-1") : importance);
    request.Params->SetItems(QStringLiteral("active_and_topical"),
                             chkActive->isChecked() ? QStringLiteral("1") : QStringLiteral("-1"));
    return true;
}

void TfmAdminNewsList::PrepareTable(const IDataSetPtr& table)
{
    // The news' activity comes as 1 or 0: a check box, as the other lists show a yes or no.
    const IColumnHeadCollectionPtr header = table->GetHeader();
    // A table without this column is left as it is.
    if (const int active = header->IndexOf(QStringLiteral("active")); active >= 0) {
        header->GetItemByIndex(active)->SetProcType(QString());
        header->GetItemByIndex(active)->SetTypeOf(ctBoolean);
    }
}

// Runs once from build() and again after a fetch. btnAdd is left out because adding needs no
// current row.
void TfmAdminNewsList::updateActions()
{
    const bool rows = HasRows();
    btnEdit->setEnabled(rows);
    btnClone->setEnabled(rows);
    btnDelete->setEnabled(rows);
}

void TfmAdminNewsList::RowDoubleClicked()
{
    // The button's state stands in for the row check, so a double click does only what the button
    // would do.
    if (btnEdit->isEnabled())
        Guard([this] { btnEditClick(); });
}

// The code and the mode together tell three cases apart: an empty code with otAdd is a new item, a
// code with otAdd is a clone, and a code with otEdit is an edit. FSeries may be null here when its
// load failed.
void TfmAdminNewsList::edit(const QString& code, bool isEdit)
{
    if (management::EditNews(code, isEdit ? otEdit : otAdd, FSeries, this))
        Refresh();
}

void TfmAdminNewsList::btnAddClick()
{
    edit(QString(), false);
}

void TfmAdminNewsList::btnEditClick()
{
    if (HasRows())
        edit(CurrentValue(QStringLiteral("code")), true);
}

void TfmAdminNewsList::btnCloneClick()
{
    if (HasRows())
        edit(CurrentValue(QStringLiteral("code")), false);
}

void TfmAdminNewsList::btnDeleteClick()
{
    if (!HasRows())
        return;
    const QString question = QStringLiteral("Вы действительно хотите удалить новость \"")
                             + CurrentValue(QStringLiteral("title")) + QLatin1Char('"');
    // Any answer but 1 keeps the item, and nothing is sent.
    if (ShowConfirm(question) != 1)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("code"), CurrentValue(QStringLiteral("code")));
    if (SendOneCommand({QStringLiteral("Удаление новости"), QStringLiteral("delete_news"), kScript, params, 1, 0},
                       nullptr, nullptr, {false, true}))
        Refresh();
}

void TfmAdminNewsList::btnColumnsClick()
{
    // The chooser is given FTable, so a list that was not shown yet is fetched first, and a failed
    // fetch ends the click.
    if (!WasShow() && !Refresh())
        return;
    // A changed choice of columns is followed by another fetch; otherwise the grid stays as it is.
    if (EditFieldsWithParam(*Grid(), FTable, kGridKey, QStringLiteral("Fields"), this))
        Refresh();
}
