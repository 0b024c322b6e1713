/*
 * Shows the user's accounts as a filtered list with commands on the current row, together with the
 * dialogs for the system's tariffs. The accounts screen fills its currency filter first and then
 * fetches the list; a command that changed an account fetches it again, so the rows come from the
 * server and are not patched locally. ChangeTariffClick hands the account number to the tariff
 * list, and both screens reach the rates view by setting num_tariff before calling ShowModalView.
 * Button and menu handlers run inside Guard, which lets them report bad input by throwing.
 * RegisterOpZenkOpeners makes the screens available by name.
 */
#include "accounts/zenks/OpZenk.h"

#include "accounts/zenks/CreateZenk.h"
#include "accounts/zenks/EditParam.h"
#include "accounts/zenks/ZenkTransacts.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/lists/ColumnChooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// One server script serves the list, the deletion and the renaming.
const QString kZenkScript = QStringLiteral("semtra/zenk.py");
const QString kNotImplemented = QStringLiteral("Code not implement.");
const QString kCodeNotImplemented = QStringLiteral("Код не реализован");

QString Message(const QString& id)
{
    // Without dmApi the id itself serves as the text, so a caller still gets something to show or
    // compare.
    return dmApi ? dmApi->LangMsg.GetMessage(id) : id;
}

} // namespace

// ---- TfmOpZenk -----------------------------------------------------------------------------------

TfmOpZenk::TfmOpZenk(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmOpZenk::TfmOpZenk(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmOpZenk::~TfmOpZenk() = default;

void TfmOpZenk::build()
{
    // Both constructors end up here. Controls and menu actions are made first, then connected, and
    // the loading is set up last, because it uses the filter and the buttons.
    setObjectName(QStringLiteral("fmOpZenk"));
    setWindowTitle(QStringLiteral("Управление счетами"));
    // btnColumnsClick passes the same key to the column chooser, so the grid and its column
    // settings must keep sharing it.
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("zenk"));
    btnShow->setDefault(true);

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblZenk", QStringLiteral("Валюта:")), 0, 0);
    cbZenk = FilterControl<QComboBox>("cbZenk");
    cbZenk->setMinimumWidth(220);
    grid->addWidget(cbZenk, 0, 1);
    grid->setColumnStretch(2, 1);

    // Buttons appear in ButtonArea in the order of these calls; the object name repeats the
    // member's name.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        ButtonArea()->addWidget(b);
        return b;
    };
    btnColumns = button("btnColumns", QStringLiteral("Столбцы"));
    btnAddZenk = button("btnAddZenk", QStringLiteral("Создать счет"));
    btnDelZenk = button("btnDelZenk", QStringLiteral("Удалить счет"));
    btnRenameZenk = button("btnRenameZenk", QStringLiteral("Переименовать счет"));
    // Both need a current row, so they stay off until AfterFill has seen rows.
    btnDelZenk->setEnabled(false);
    btnRenameZenk->setEnabled(false);

    pmZenk = new QMenu(this);
    pmZenk->setObjectName(QStringLiteral("pmZenk"));
    auto item = [this](const char* name, const QString& text) {
        QAction* a = pmZenk->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuTariffPercents = item("mnuTariffPercents", QStringLiteral("Проценты комиссии по тарифу"));
    mnuChangeTariff = item("mnuChangeTariff", QStringLiteral("Изменить тариф"));
    mnuCopyNumber = item("mnuCopyNumber", QStringLiteral("Копировать номер счета в буфер обмена"));
    pmZenk->addSeparator();
    mnuAdd = item("mnuAdd", QStringLiteral("Создать счет"));
    mnuDel = item("mnuDel", QStringLiteral("Удалить счет"));
    mnuRenameZenk = item("mnuRenameZenk", QStringLiteral("Переименовать счет"));
    mnuRefreshData = item("mnuRefreshData", QStringLiteral("Обновить данные"));
    pmZenk->addSeparator();
    mnuPrintContract = item("mnuPrintContract", QStringLiteral("Распечатать договор"));
    pmZenk->addSeparator();
    mnuTransacts = item("mnuTransacts", QStringLiteral("Проводки по счету"));

    // The inner lambda takes no arguments, so the flag that clicked and triggered carry is dropped
    // and one wrapper serves buttons and actions alike. Passing this as the context ends the
    // connection together with the screen.
    auto on = [this](auto* sender, auto signal, void (TfmOpZenk::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guard([&] { (this->*handler)(); }); });
    };
    on(btnColumns, &QPushButton::clicked, &TfmOpZenk::btnColumnsClick);
    on(btnAddZenk, &QPushButton::clicked, &TfmOpZenk::btnAddZenkClick);
    on(btnDelZenk, &QPushButton::clicked, &TfmOpZenk::btnDelZenkClick);
    on(btnRenameZenk, &QPushButton::clicked, &TfmOpZenk::btnRenameZenkClick);
    on(mnuTariffPercents, &QAction::triggered, &TfmOpZenk::TariffPercentsClick);
    on(mnuChangeTariff, &QAction::triggered, &TfmOpZenk::ChangeTariffClick);
    on(mnuCopyNumber, &QAction::triggered, &TfmOpZenk::CopyNumberClick);
    on(mnuAdd, &QAction::triggered, &TfmOpZenk::btnAddZenkClick);
    on(mnuDel, &QAction::triggered, &TfmOpZenk::btnDelZenkClick);
    on(mnuRenameZenk, &QAction::triggered, &TfmOpZenk::btnRenameZenkClick);
    on(mnuTransacts, &QAction::triggered, &TfmOpZenk::TransactsClick);
    // The click is connected only when the grid really is an item view; otherwise the delete
    // button's state is left to AfterFill.
    if (auto* view = qobject_cast<QAbstractItemView*>(Grid()))
        connect(view, &QAbstractItemView::clicked, this, [this] { btnDelZenk->setEnabled(HasRows()); });

    if (dmApi)
        dmApi->SetFormLang(this);
    WatchFilter(cbZenk);
    LoadAfterRightCheck(this, [this] {
        // The flag starts as false, so a currency load cut short by an exception counts as not
        // loaded.
        bool loaded = false;
        Quietly([&] { loaded = TLocalData::LoadCurr(cbZenk, true, QStringLiteral("==ВСЕ==")); });
        // Without currencies there is nothing to filter by: the list waits for "Показать".
        if (!loaded)
            return;
        // The filter is set before the first fetch, because BuildRequest reads it. "-1" is also
        // the value BuildRequest uses when nothing is selected.
        Quietly([&] { ComboSetValue(cbZenk, QStringLiteral("-1")); });
        Refresh();
    });
}

bool TfmOpZenk::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка своих счетов");
    request.Cmd = QStringLiteral("getlist_zenk");
    request.Script = kZenkScript;
    request.Params = CreateHybridArray();
    request.Params->SetItems(QStringLiteral("sort"), QStringLiteral("pref_num"));
    // An empty choice is sent as "-1", so the request carries a "curr" value even when the filter
    // has no items.
    const QString curr = ComboGetValue(cbZenk);
    request.Params->SetItems(QStringLiteral("curr"), curr.isEmpty() ? QStringLiteral("-1") : curr);
    request.Tries = 2;
    request.WaitMs = 100;
    // No state of the filter holds the request back.
    return true;
}

void TfmOpZenk::AfterFill()
{
    // An empty list switches both buttons off again, for example after the last account was
    // deleted.
    const bool rows = HasRows();
    btnDelZenk->setEnabled(rows);
    btnRenameZenk->setEnabled(rows);
}

void TfmOpZenk::UpdateMenu()
{
    // The status is compared with the text LangMsg gives for "creditly", ignoring case, so the
    // match depends on that message being worded like the server's status. The test for an empty
    // status comes first, so that a row without one cannot match an empty message.
    const QString stat = CurrentValue(QStringLiteral("stat"));
    mnuPrintContract->setEnabled(!stat.isEmpty()
                                 && stat.compare(Message(QStringLiteral("creditly")), Qt::CaseInsensitive) == 0);
}

QMenu* TfmOpZenk::PopupMenu()
{
    // Before the list has been shown there is no row for the menu to act on, so no menu is
    // offered. Afterwards the state is worked out at each call, since the current row may have
    // changed in between.
    if (!FWasShow)
        return nullptr;
    UpdateMenu();
    return pmZenk;
}

void TfmOpZenk::btnColumnsClick()
{
    // The chooser works on the loaded table, so a list not yet shown is fetched first. The second
    // test stops here when that fetch brought nothing to show.
    if (!WasShow())
        Refresh();
    if (!WasShow())
        return;
    // Reloading follows only an accepted change of columns; a cancelled chooser leaves the list
    // alone.
    if (EditFieldsWithParam(*Grid(), FTable, GridKeyName, QStringLiteral("Fields"), this))
        Refresh();
}

void TfmOpZenk::btnAddZenkClick()
{
    // The new account appears through a fresh fetch, and only when AddZenk reports that one was
    // made.
    if (AddZenk(QStringLiteral("Создание счета"), this))
        Refresh();
}

void TfmOpZenk::btnDelZenkClick()
{
    if (!HasRows())
        return;
    // The account number is taken from the current row before the command runs, as the later
    // refresh replaces the rows.
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), CurrentValue(QStringLiteral("zenk")));
    // When the command fails, the list and its current row stay as they were.
    if (!SendOneCommand({QStringLiteral("Удаление счета"), QStringLiteral("del_zenk"), kZenkScript, params, 2, 100}))
        return;
    // The deleted row is gone: the list starts again from its top.
    if (Refresh() && HasRows())
        FDataSet->First();
}

void TfmOpZenk::btnRenameZenkClick()
{
    if (!HasRows())
        return;
    // The dialog writes the new name here and gets the current one to start from; when it returns
    // false, nothing is sent.
    QString name;
    if (!GetValueWithOld(QStringLiteral("Новое название счета"), QStringLiteral("Название счета"), false, name,
                         QString(), CurrentValue(QStringLiteral("name"))))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("hide"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("zenk"), CurrentValue(QStringLiteral("zenk")));
    params->SetItems(QStringLiteral("name"), name);
    if (SendOneCommand(
            {QStringLiteral("Переименование счета"), QStringLiteral("rename_zenk"), kZenkScript, params, 2, 100}))
        Refresh();
}

void TfmOpZenk::CopyNumberClick()
{
    // Leaving early on an empty list keeps the clipboard's present content from being replaced by
    // an empty text.
    if (!HasRows())
        return;
    StrToClipbrd(CurrentValue(QStringLiteral("zenk")), nullptr);
}

void TfmOpZenk::TariffPercentsClick()
{
    if (!FWasShow)
        return;
    // The code arrives as text and must be a whole number: " 3 " gives 3, while "3a" or an empty
    // text leaves ok false and raises an error that quotes the value.
    const QString code = CurrentValue(QStringLiteral("tariff_code"));
    bool ok = false;
    const int number = code.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' не является целым числом").arg(code).toStdString());
    // The view lives on the stack for this call only, so num_tariff has to be set before
    // ShowModalView.
    TfmOpTariff view(this);
    view.num_tariff = number;
    view.ShowModalView();
}

void TfmOpZenk::ChangeTariffClick()
{
    if (!HasRows())
        return;
    TfmOpTariffList list(this);
    // This replaces the caption set in the dialog's constructor, as the list is opened here for
    // choosing and not just for reading.
    list.setWindowTitle(Message(QStringLiteral("select_tariff")));
    // The mode must be set before the dialog is shown, because it decides which menu entries the
    // user sees and what a double click does.
    list.SetSelecting(true, CurrentValue(QStringLiteral("zenk")));
    ExecModal(list);
    // The result of the dialog is not looked at: the accounts are fetched again however it was
    // closed.
    Refresh();
}

void TfmOpZenk::TransactsClick()
{
    if (!HasRows())
        return;
    OpenZenkTransacts(CurrentValue(QStringLiteral("zenk")));
}

// ---- TfmOpTariffList -----------------------------------------------------------------------------

TfmOpTariffList::TfmOpTariffList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpTariffList"));
    setWindowTitle(QStringLiteral("Список тарифов системы"));
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    // Four columns are fixed here, and Refresh fills no more than that, whatever the server sends.
    grid = new QTableWidget(0, 4, this);
    grid->setObjectName(QStringLiteral("grdTariffs"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Тариф"), QStringLiteral("Описание"),
                                     QStringLiteral("Абон. плата (в месяц)")});
    // Cells are read-only and a click selects one whole row, which suits commands that take the
    // tariff from the current row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    // Only with this policy does the grid emit customContextMenuRequested, on which the popup
    // below relies.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnPercents = new QPushButton(QStringLiteral("Процентные ставки"), this);
    btnPercents->setObjectName(QStringLiteral("btnPercents"));
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnPercents);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    pmTariffs = new QMenu(this);
    mnuApply = pmTariffs->addAction(QStringLiteral("Применить тариф для счета"));
    mnuApply->setObjectName(QStringLiteral("mnuApply"));
    mnuPercents = pmTariffs->addAction(QStringLiteral("Процентные ставки"));
    mnuPercents->setObjectName(QStringLiteral("mnuPercents"));
    mnuPrintPercents = pmTariffs->addAction(QStringLiteral("Печать процентных ставок"));
    mnuPrintPercents->setObjectName(QStringLiteral("mnuPrintPercents"));
    mnuRefresh = pmTariffs->addAction(QStringLiteral("Обновить"));
    mnuRefresh->setObjectName(QStringLiteral("mnuRefresh"));
    // This sets the plain viewing mode. It touches mnuApply, mnuPercents and pmTariffs, so it has
    // to come after they are made.
    SetSelecting(false, QString());

    auto on = [this](auto* sender, auto signal, void (TfmOpTariffList::*handler)()) {
        connect(sender, signal, this, [this, handler] { TListScreen::Guard([&] { (this->*handler)(); }); });
    };
    // Refresh returns a bool and so does not fit the void handler type of the helper above; its
    // two connections are written out.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { TListScreen::Guard([this] { Refresh(); }); });
    connect(mnuRefresh, &QAction::triggered, this, [this] { TListScreen::Guard([this] { Refresh(); }); });
    on(btnPercents, &QPushButton::clicked, &TfmOpTariffList::PercentsClick);
    on(mnuPercents, &QAction::triggered, &TfmOpTariffList::PercentsClick);
    on(mnuPrintPercents, &QAction::triggered, &TfmOpTariffList::PrintPercentsClick);
    on(mnuApply, &QAction::triggered, &TfmOpTariffList::ApplyTariffClick);
    on(grid, &QTableWidget::cellDoubleClicked, &TfmOpTariffList::DoubleClick);
    // An item view reports this position relative to its viewport. Mapping it through the grid
    // itself would shift the menu by the height of the header.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTariffs->popup(grid->viewport()->mapToGlobal(pos)); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmOpTariffList::SetSelecting(bool selecting, const QString& zenk)
{
    sel = selecting;
    Zenk = zenk;
    // The apply entry exists for the user only while choosing. The default action follows the same
    // flag as DoubleClick, so the menu's highlighted entry is the one a double click runs; change
    // both together.
    mnuApply->setVisible(sel);
    pmTariffs->setDefaultAction(sel ? mnuApply : mnuPercents);
}

void TfmOpTariffList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing fetches the tariffs anew. Guard is needed because an exception must not escape
    // from a Qt event handler.
    TListScreen::Guard([this] { Refresh(); });
}

bool TfmOpTariffList::Refresh()
{
    IResultCMDPtr res;
    QString err;
    // The grid is not touched until a table is in hand, so a failed fetch leaves the earlier rows
    // on display.
    if (!SendOneCommand({QStringLiteral("Получение списка тарифов"), QStringLiteral("getlist_tariff"),
                         QStringLiteral("semtra/options.py"), CreateHybridArray(), 1, 0},
                        &res, &err, {false, true}))
        return false;
    IDataSetPtr table;
    if (!listload::FirstTable(res, table, err)) {
        ShowError(err);
        return false;
    }
    // Dropping the rows first deletes their items. Otherwise a narrower answer would leave old
    // texts standing in the columns it does not fill.
    grid->setRowCount(0);
    // The smaller count wins: six columns from the server fill the four here, and three leave the
    // last one blank.
    const int columns = std::min(table->GetColCount(), grid->columnCount());
    grid->setRowCount(table->GetRowCount());
    for (int c = 0; c < columns; ++c) {
        // The monthly fee comes as the server writes a number; it is shown as every amount is.
        const bool amount =
            table->GetHeader()->GetItemByIndex(c)->GetProcType().compare(QLatin1String("decimal"), Qt::CaseInsensitive) == 0;
        // The column type was settled once from the header, so all rows of a column are formatted
        // and aligned alike.
        for (int r = 0; r < table->GetRowCount(); ++r) {
            const QString value = listload::Cell(table, r, c);
            auto* item = new QTableWidgetItem(amount ? FormatAmountText(value) : value);
            if (amount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item, so nothing here deletes it.
            grid->setItem(r, c, item);
        }
    }
    // Making the first row current lets the row commands work at once; an empty answer leaves no
    // current row.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 0);
    return true;
}

void TfmOpTariffList::ApplyTariffClick()
{
    throw std::runtime_error(kCodeNotImplemented.toStdString());
}

void TfmOpTariffList::PercentsClick()
{
    throw std::runtime_error(kCodeNotImplemented.toStdString());
}

void TfmOpTariffList::PrintPercentsClick()
{
    // currentRow is -1 when nothing is current, and item is null for a cell that was never filled;
    // either way there is no tariff to take.
    const int row = grid->currentRow();
    if (row < 0 || !grid->item(row, 0))
        return;
    // The code is read back from the text in column 0, so that column must go on holding the
    // tariff's number. It is converted as in TariffPercentsClick, with the same error for text
    // that is not a whole number.
    const QString code = grid->item(row, 0)->text();
    bool ok = false;
    const int number = code.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' не является целым числом").arg(code).toStdString());
    TfmOpTariff view(this);
    view.num_tariff = number;
    view.ShowModalView();
}

void TfmOpTariffList::DoubleClick()
{
    if (sel)
        ApplyTariffClick();
    else
        PercentsClick();
}

// ---- TfmOpTariff ---------------------------------------------------------------------------------

TfmOpTariff::TfmOpTariff(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpTariff"));
    setWindowTitle(QStringLiteral("Тарифы"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("Ставки системной комиссии по тарифу"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    layout->addWidget(header);
    // The table is reachable later only through the dialog's child objects, by the name
    // "grdRates"; no member points to it.
    auto* rates = new QTableWidget(0, 10, this);
    rates->setObjectName(QStringLiteral("grdRates"));
    // The last three captions repeat the three before them, so these columns can be told apart by
    // position only, not by caption.
    rates->setHorizontalHeaderLabels(
        {QStringLiteral("№ п/п"), QStringLiteral("Операция"), QStringLiteral("Мин. сумма платежа"),
         QStringLiteral("Внутрисистемная операция"), QStringLiteral("Процент"), QStringLiteral("но не менее"),
         QStringLiteral("и не более"), QStringLiteral("Процент"), QStringLiteral("но не менее"),
         QStringLiteral("и не более")});
    layout->addWidget(rates, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("*   Комиссия на моментальную оплату взимается в зависимости от оператора"), this));
}

int TfmOpTariff::ShowModalView()
{
    throw std::runtime_error(kNotImplemented.toStdString());
}

// ---- Openers -------------------------------------------------------------------------------------

void RegisterOpZenkOpeners()
{
    // The arguments are left unnamed because this screen takes none. The cast gives the lambda the
    // base pointer as its return type, as in the next registration.
    Openers().RegisterScreen(QStringLiteral("TfmOpZenk"), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
        return static_cast<TChildForm*>(new TfmOpZenk(owner, sheet));
    });
    Openers().RegisterScreen(QStringLiteral("TfmZenkTransacts"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) {
                                 // The arguments are applied to the finished screen before it is
                                 // handed back, so the opener gets it already set up.
                                 auto* screen = new TfmZenkTransacts(owner, sheet);
                                 screen->ApplyArgs(args);
                                 return static_cast<TChildForm*>(screen);
                             });
    // The arguments are looked up by these exact keys, so callers must use the same spelling. The
    // opener returns true once the call comes back, whatever was done in the dialog.
    Openers().RegisterDialog(QStringLiteral("CreateSpecialKey"), [](QWidget* parent, const TOpenArgs& args) {
        TFmEditParam::CreateSpecialKey(args.value(QStringLiteral("Caption")).toString(),
                                       args.value(QStringLiteral("LabelText")).toString(),
                                       args.value(QStringLiteral("uid")).toString(), parent);
        return true;
    });
}
