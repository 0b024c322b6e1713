/*
 * Shows a filtered list of ATM rest records and opens the rests editor to add or change one.
 * build() creates the filters, button and menu, then passes the first load to LoadAfterRightCheck,
 * which fills the ATM combo before the list is requested. BuildRequest turns the filters into the
 * parameters of the server command and can refuse when a date does not read. The combo also
 * carries a service item, RefreshAtmsValue, that reloads the ATM list and must not reach the
 * server as an ATM number. Adding and editing both call Refresh() only when the editor reports
 * success.
 */
#include "network/incass/Incass2RestList.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "network/incass/IncassRest.h"
#include "platform/grid/Grid.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/RowColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

const QString kIncassRestScript = QStringLiteral("semtra/incass.py");

} // namespace

TfmIncass2RestList::TfmIncass2RestList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmIncass2RestList::TfmIncass2RestList(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmIncass2RestList::build()
{
    setObjectName(QStringLiteral("fmIncass2RestList"));
    setWindowTitle(QStringLiteral("Инкассационные остатки"));
    SetGridKey(GridKeyName);
    // EditClick passes the same column to the editor as the record's code, so the two have to
    // change together.
    SetRowKeyField(QStringLiteral("code"));
    Grid()->SetSearchPanelVisible(true);

    // By the first state that applies: the selected row, the current row, else odd records (the first row is
    // number 1) a very light blue and even ones white; black text throughout.
    QPointer<QTableView> view(Grid()->View());
    // The view is held by QPointer because the grid keeps this hook and may call it when the view
    // is gone; rows then fall back to plain striping. Row counts from 0, so row 0 gets the blue
    // tint and row 1 is white.
    Grid()->SetRowColorHook([view](const TMemTable&, int row, QColor& background, QColor& foreground) {
        foreground = Qt::black;
        if (view && view->selectionModel() && view->selectionModel()->isRowSelected(row, QModelIndex()))
            background = QColor(0xB0, 0xD4, 0xFA);
        else if (view && view->currentIndex().row() == row)
            background = QColor(0xC0, 0xDC, 0xC0);
        else
            background = row % 2 == 0 ? QColor(0xF5, 0xF5, 0xFF) : QColor(Qt::white);
    });
    InstallRowColorDelegate(*Grid());

    QGridLayout* grid = FilterGrid();
    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("Период"));
    chkPeriod->setChecked(true);
    grid->addWidget(chkPeriod, 0, 0);
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 0, 1);
    const QDate today = QDate::currentDate();
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    // The starting period is the whole current day, from its first second to its last.
    dtpBegin->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    dtpBegin->setCalendarPopup(true);
    grid->addWidget(dtpBegin, 0, 2);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 0, 3);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    dtpEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    dtpEnd->setCalendarPopup(true);
    grid->addWidget(dtpEnd, 0, 4);
    // Connected after setChecked(true), so that call does not run it; the date fields start
    // enabled, which already matches the ticked box.
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });

    grid->addWidget(FilterControl<QLabel>("lblNumPoint", QStringLiteral("Банкомат:")), 1, 0);
    cbNumPoint = FilterControl<QComboBox>("cbNumPoint");
    cbNumPoint->setMaxVisibleItems(60);
    cbNumPoint->setMinimumWidth(260);
    grid->addWidget(cbNumPoint, 1, 1, 1, 4);
    btnRefreshAtms = FilterControl<QToolButton>("btnRefreshAtms");
    btnRefreshAtms->setText(QStringLiteral("↻"));
    btnRefreshAtms->setToolTip(QStringLiteral(" Обновить список банкоматов с сервера "));
    grid->addWidget(btnRefreshAtms, 1, 5);

    chkLimit = FilterControl<QCheckBox>("chkLimit", QStringLiteral("Ограничение:"));
    chkLimit->setChecked(true);
    grid->addWidget(chkLimit, 2, 0);
    edtLimit = FilterControl<TAmountField>("edtLimit", QStringLiteral("Ограничение"), TAmountField::TKind::Whole);
    edtLimit->SetRange(Decimal::fromInt(1), Decimal::fromInt(1000000));
    edtLimit->setText(QStringLiteral("100"));
    grid->addWidget(edtLimit, 2, 1, 1, 2);
    grid->addWidget(FilterControl<QLabel>("lblLimit", QStringLiteral("записей")), 2, 3);
    grid->setColumnStretch(6, 1);
    for (QWidget* w : {static_cast<QWidget*>(chkPeriod), static_cast<QWidget*>(dtpBegin),
                       static_cast<QWidget*>(dtpEnd), static_cast<QWidget*>(cbNumPoint)})
        WatchFilter(w);

    btnAdd = new QPushButton(QStringLiteral("Добавить остатки"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    ButtonArea()->addWidget(btnAdd);
    btnShow->setText(QStringLiteral("Обновить"));

    FPopup = new QMenu(this);
    QAction* edit = FPopup->addAction(QStringLiteral("Редактировать"));
    edit->setObjectName(QStringLiteral("miEdit"));
    connect(edit, &QAction::triggered, this, [this] { Guard([this] { EditClick(); }); });

    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { btnAddClick(); }); });
    connect(btnRefreshAtms, &QToolButton::clicked, this, [this] { Guard([this] { LoadAtms(); }); });
    // activated comes only from a choice by the user, so the setCurrentIndex(0) inside LoadAtms
    // does not start another load.
    connect(cbNumPoint, &QComboBox::activated, this, [this](int index) {
        if (cbNumPoint->itemData(index).toString() == RefreshAtmsValue)
            Guard([this] { LoadAtms(); });
    });

    if (dmApi)
        dmApi->SetFormLang(this);
    // The combo is filled first, because the request built for the list reads the ATM from it.
    LoadAfterRightCheck(this, [this] {
        LoadAtms();
        Refresh();
    });
}

void TfmIncass2RestList::LoadAtms()
{
    Quietly([this] {
        cbNumPoint->clear();
        if (dmApi && dmApi->LoadDB)
            dmApi->LoadDB->LoadNumPoint(cbNumPoint, QStringLiteral("6"), QStringLiteral("1"),
                                        picklists::LangText(QStringLiteral("message230")), true);
        // Without dmApi or LoadDB the combo is still empty here. Putting "-1" at the top then
        // keeps index 0, selected below, from being the refresh item.
        if (cbNumPoint->findData(QStringLiteral("-1")) < 0)
            cbNumPoint->insertItem(0, picklists::LangText(QStringLiteral("message230")), QStringLiteral("-1"));
        // clear() removed this item together with the rest, so it has to be added again on each
        // load.
        ComboAddItem(cbNumPoint, QStringLiteral("== Обновить список =="), RefreshAtmsValue);
        // Moves the selection off the refresh item the user may have just picked. An ATM chosen
        // before the reload is not restored.
        cbNumPoint->setCurrentIndex(0);
    });
}

bool TfmIncass2RestList::BuildRequest(TListRequest& request)
{
    // The dates are tested only while the period is on, so unreadable text in a disabled field
    // does not block the list. The start is taken first, and if it fails the end is not looked at.
    if (chkPeriod->isChecked() && (!dtpBegin->Take() || !dtpEnd->Take()))
        return false;
    request.Title = QStringLiteral("Получение списка параметров инкассационных остатков");
    request.Cmd = QStringLiteral("getlist_incass_atm_rest");
    request.Script = kIncassRestScript;
    request.Tries = 1;
    request.WaitMs = 0;
    // A new array for each request: with the period off the two date keys are absent, not left
    // over from an earlier request.
    request.Params = CreateHybridArray();
    if (chkPeriod->isChecked()) {
        request.Params->SetItems(QStringLiteral("date_fact_begin"), WireDate(dtpBegin->date()));
        request.Params->SetItems(QStringLiteral("date_fact_end"), WireDate(dtpEnd->date()));
    }
    QString point = ComboGetValue(cbNumPoint);
    // No choice and the refresh item both become "-1", the value LoadAtms guarantees in the combo,
    // so "-100" is not sent.
    if (point.isEmpty() || point == RefreshAtmsValue)
        point = QStringLiteral("-1");
    request.Params->SetItems(QStringLiteral("num_point"), point);
    return true;
}

void TfmIncass2RestList::btnAddClick()
{
    if (!WasShow())
        return;
    // The editor lives on the stack for this one call, so everything it needs is set before
    // Execute. A new record starts with an empty order number and the current moment as its order
    // date.
    TfmIncass2Rest editor(this);
    editor.setWindowTitle(QStringLiteral("Инкассационные остатки..."));
    editor.Status = QStringLiteral("50");
    editor.OrderNumber.clear();
    editor.DateOrderStr = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    editor.SetEmpty();
    if (editor.Execute(false))
        Refresh();
}

void TfmIncass2RestList::EditClick()
{
    // Both keys are read from the current row at the moment of the call, the ATM number first and
    // the record code second.
    if (EditParamIncassATMRest(CurrentValue(QStringLiteral("num_point")), CurrentValue(QStringLiteral("code")), this))
        Refresh();
}

void TfmIncass2RestList::RowDoubleClicked()
{
    // HasRows() is required because EditClick takes its keys from the current record.
    if (WasShow() && HasRows())
        EditClick();
}

QMenu* TfmIncass2RestList::PopupMenu()
{
    // The menu is a child of this screen, which deletes it; whoever receives the pointer must not.
    return FPopup;
}
