/*
 * Lists points by agent, place, device type and an optional period, and sets or withdraws the
 * acceptance of the selected one. build() creates the filter and the popup menu, connects them and
 * hands the first loads to the right check. BuildRequest() turns the filter into the list's
 * request, or refuses when a field does not pass its own check. Each fetched list leads to
 * updateActions(), which ties the acceptance commands to the presence of rows. SetAcceptClick()
 * sends a command of its own and fetches the list again after success.
 */
#include "network/points/AdmAcceptPoints.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

const QString kScript = QStringLiteral("semtra/admin.py");
// Sent for a filter that does not restrict: the "all" entries of the combos, an empty agent and a
// period that is switched off. CountryChanged() compares with it too, so all these uses have to
// agree.
const QString kAll = QStringLiteral("-1");
// The country whose regions fill cbRegion at the start, while cbCountry itself stands at "all".
const QString kRussia = QStringLiteral("643");

QString AllText()
{
    return picklists::LangText(QStringLiteral("message230"));
}

} // namespace

TfmAdmAcceptPoints::TfmAdmAcceptPoints(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmAdmAcceptPoints::TfmAdmAcceptPoints(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmAdmAcceptPoints::build()
{
    setObjectName(QStringLiteral("fmAdmAcceptPoints"));
    setWindowTitle(QStringLiteral("Акцепт"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("num_point"));
    Grid()->SetSearchPanelVisible(true);
    Grid()->View()->verticalHeader()->setVisible(true);
    Grid()->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid()->View()->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows 1 and 3 are shaded, rows 0 and 2 keep the background they came with.
    Grid()->SetRowColorHook([](const TMemTable&, int row, QColor& background, QColor&) {
        if (row % 2)
            background = QColor(0xEF, 0xEF, 0xEF);
    });

    // No filter marks "Показать" here.
    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblAgentID", QStringLiteral("ID агента:")), 0, 0);
    edtAgentID = FilterControl<TAmountField>("edtAgentID", QStringLiteral("ID агента"), TAmountField::TKind::Code);
    // An optional field may be left empty, which BuildRequest() turns into kAll.
    edtAgentID->SetOptional(true);
    edtAgentID->setMinimumWidth(150);
    grid->addWidget(edtAgentID, 0, 1);
    btnFindUser = FilterControl<QToolButton>("btnFindUser");
    btnFindUser->setText(QStringLiteral("..."));
    btnFindUser->setToolTip(QStringLiteral("Выбрать агента"));
    grid->addWidget(btnFindUser, 0, 2);
    grid->addWidget(FilterControl<QLabel>("lblCountry", QStringLiteral("Страна")), 0, 3);
    cbCountry = FilterControl<QComboBox>("cbCountry");
    cbCountry->setMinimumWidth(180);
    grid->addWidget(cbCountry, 0, 4);
    grid->addWidget(FilterControl<QLabel>("lblRegion", QStringLiteral("Регион")), 1, 3);
    cbRegion = FilterControl<QComboBox>("cbRegion");
    cbRegion->setMinimumWidth(180);
    grid->addWidget(cbRegion, 1, 4);
    grid->addWidget(FilterControl<QLabel>("lblDeviceType", QStringLiteral("Типу устройства")), 1, 0);
    cbDeviceType = FilterControl<QComboBox>("cbDeviceType");
    ComboAddItem(cbDeviceType, QStringLiteral("=ВСЕ="), kAll);
    ComboAddItem(cbDeviceType, QStringLiteral("Терминалы"), QStringLiteral("9"));
    ComboAddItem(cbDeviceType, QStringLiteral("Банкоматы"), QStringLiteral("30"));
    ComboAddItem(cbDeviceType, QStringLiteral("Дилерские точки"), QStringLiteral("0"));
    cbDeviceType->setCurrentIndex(0);
    grid->addWidget(cbDeviceType, 1, 1, 1, 2);

    chkDate = FilterControl<QCheckBox>("chkDate", QString());
    grid->addWidget(chkDate, 0, 5);
    // Read once, so that both ends start on the same day even if midnight passes while the screen
    // is being built.
    const QDate today = QDate::currentDate();
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 0, 6);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"));
    dtpBegin->setDate(today);
    dtpBegin->setCalendarPopup(true);
    // Matches the unchecked chkDate. The toggled signal comes only with a change, so the handler
    // below would not set this first state.
    dtpBegin->setEnabled(false);
    grid->addWidget(dtpBegin, 0, 7);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 1, 6);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"));
    dtpEnd->setDate(today);
    dtpEnd->setCalendarPopup(true);
    dtpEnd->setEnabled(false);
    grid->addWidget(dtpEnd, 1, 7);
    grid->setColumnStretch(8, 1);
    grid->setRowStretch(2, 1);

    pmGrid = new QMenu(this);
    const auto item = [this](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = pmGrid->addAction(caption);
        a->setObjectName(QLatin1String(name));
        // The handler is captured by value, because the parameter is gone by the time the action
        // is triggered.
        connect(a, &QAction::triggered, this, [handler] { Guard(handler); });
        return a;
    };
    miAccept = item("miAccept", QStringLiteral("Акцептовать точку"), [this] { SetAcceptClick(true); });
    miWithdraw = item("miWithdraw", QStringLiteral("Снять акцепт с точки"), [this] { SetAcceptClick(false); });
    pmGrid->addSeparator();
    miRefresh = item("miRefresh", QStringLiteral("Обновить информацию"), [this] { Refresh(); });
    pmGrid->addSeparator();
    miExport = item("miExport", QStringLiteral("Экспортировать в Excel"), [this] { ExportToXls(); });

    // The dictionaries and the list come from the server once the screen may open.
    LoadAfterRightCheck(this, [this] {
        Quietly([this] {
            // Each combo is filled before its value is chosen, since the "all" entry has to exist
            // to be selected.
            TLocalData::LoadCountries(cbCountry, true, AllText());
            ComboSetValue(cbCountry, kAll);
            TLocalData::LoadRegions(cbRegion, kRussia, AllText(), true);
            ComboSetValue(cbRegion, kAll);
        });
    });
    connect(chkDate, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });
    connect(cbCountry, &QComboBox::currentIndexChanged, this, [this] { CountryChanged(); });
    connect(btnFindUser, &QToolButton::clicked, this, [this] { Guard([this] { FindUserClick(); }); });
    // An empty result disables the acceptance commands, and a later one with rows enables them
    // again.
    connect(this, &TListScreen::listFetched, this, [this] { updateActions(); });

    updateActions();
    if (dmApi)
        dmApi->SetFormLang(this);
    // Registered after the callback that fills the dictionaries, because BuildRequest() reads the
    // country and region from those combos.
    LoadAfterRightCheck(this, [this] { Refresh(); });
}

// Accepting and withdrawing need a row to act on; refreshing and exporting are left enabled even
// for an empty list.
void TfmAdmAcceptPoints::updateActions()
{
    const bool rows = HasRows();
    miAccept->setEnabled(rows);
    miWithdraw->setEnabled(rows);
}

void TfmAdmAcceptPoints::CountryChanged()
{
    const QString country = ComboGetValue(cbCountry);
    // With "all" the regions stay as they are, and so does the one chosen.
    if (country.isEmpty() || country == kAll)
        return;
    // Remembered by value, since clear() drops the items and their positions. If the new country's
    // list holds the same value it is chosen again; otherwise findData() gives -1 and the first
    // entry is taken.
    const QString region = ComboGetValue(cbRegion);
    Quietly([&] {
        cbRegion->clear();
        TLocalData::LoadRegions(cbRegion, country, AllText(), true);
        const int again = cbRegion->findData(region);
        cbRegion->setCurrentIndex(again >= 0 ? again : 0);
    });
}

void TfmAdmAcceptPoints::FindUserClick()
{
    QString id, name;
    // A cancelled choice leaves both the agent field and the list as they were.
    if (!pickers::GetSubdialer(false, id, name, this))
        return;
    // The field is set before the refresh, because BuildRequest() takes the agent from it.
    edtAgentID->setText(id);
    Refresh();
}

bool TfmAdmAcceptPoints::BuildRequest(TListRequest& request)
{
    QString agent;
    if (!edtAgentID->Take(agent))
        return false;
    // The dates are checked only while the period is switched on, so a disabled field cannot hold
    // up the list. If the first date is refused, the second is not checked.
    if (chkDate->isChecked() && (!dtpBegin->Take() || !dtpEnd->Take()))
        return false;
    request.Title = QStringLiteral("Акцептирование точек, терминалов и банкоматов");
    request.Cmd = QStringLiteral("adm_getlist_accepted_points");
    request.Script = kScript;
    request.Tries = 1;
    request.WaitMs = 0;
    // An empty field, or one of blanks alone, means "any agent".
    request.Params->SetItems(QStringLiteral("agent_id"), agent.isEmpty() ? kAll : agent);
    request.Params->SetItems(QStringLiteral("country"), ComboGetValue(cbCountry));
    request.Params->SetItems(QStringLiteral("region"), ComboGetValue(cbRegion));
    request.Params->SetItems(QStringLiteral("device_type"), ComboGetValue(cbDeviceType));
    // With the box unchecked both date_start and date_end go out as "-1", whatever days the
    // disabled fields show.
    const bool period = chkDate->isChecked();
    request.Params->SetItems(QStringLiteral("date_start"),
                             period ? WireDate(dtpBegin->date()) : kAll);
    request.Params->SetItems(QStringLiteral("date_end"),
                             period ? WireDate(dtpEnd->date()) : kAll);
    return true;
}

QMenu* TfmAdmAcceptPoints::PopupMenu()
{
    return pmGrid;
}

// Sets the acceptance of the current row's point when accept is true and withdraws it when false.
// Nothing is sent without rows or without the user's confirmation.
void TfmAdmAcceptPoints::SetAcceptClick(bool accept)
{
    if (!HasRows())
        return;
    if (!AskYesNo(accept ? QStringLiteral("Вы Уверены, что хотите акцептовать точку ?")
                         : QStringLiteral("Вы Уверены, что хотите снять акцепт с точки ?"),
                  QString(), TMsgDlgType::mtWarning, this))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("accept"), accept ? QStringLiteral("1") : QStringLiteral("0"));
    // Read after the confirmation, so the command goes to the row that is current at that moment.
    params->SetItems(QStringLiteral("num_point"), CurrentValue(QStringLiteral("num_point")));
    IResultCMDPtr res;
    QString err;
    // The withdrawal's title begins with a Latin "C"; it is kept letter for letter.
    if (!dmApi || !dmApi->SendCMDUI(accept ? QStringLiteral("Установка акцепта") : QStringLiteral("Снятие акцепта"),
                                    QStringLiteral("adm_set_accept_point"), kScript, params, 1, 0, res, err)) {
        // After a failure the list is not fetched again and res is not read, since a failed call
        // need not have filled it.
        ShowError(err);
        return;
    }
    Refresh();
    ShowInfo(res->GetResult_text());
}
