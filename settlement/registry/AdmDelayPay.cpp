/*
 * Lists the payments held back by the server and lets the user post, block or reject the marked
 * ones. BuildRequest turns the filter controls into the list command, and AfterFill rebuilds
 * FDataSet with the fixed columns of kColumns. Tick sets the marks in that data set, and
 * ChangeStatus reads them, asks for confirmation, sends the transaction numbers and refreshes the
 * list. The period menu and the date fields both lead to choosePeriod, which switches the filter
 * from all payments to a period.
 */
#include "settlement/registry/AdmDelayPay.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "settlement/registry/RegistryText.h"
#include "shell/dialogs/DateField.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

const QString kScript = QStringLiteral("semtra/admin.py");

// One grid column. Field names both the data set's field and the answer column looked up for it,
// except how_full, which AfterFill composes itself. Band is the band's position in the order build
// adds them.
struct TColumn
{
    const char* Field;
    const char* Caption;
    int Band;
};
// The shown columns, in order, under their bands (0 transaction, 1 payment, 2 payer).
const TColumn kColumns[] = {
    {"transact", "Транзакция", 0},     {"date_in", "Дата поступления", 0}, {"how_full", "Обработчик", 0},
    {"status_text", "Статус", 0},      {"delay_end", "Будет проведен", 0}, {"code_text", "Код операции", 1},
    {"name_corr", "Оператор", 1},      {"param", "Параметр", 1},           {"ip", "IP", 1},
    {"sum", "Сумма", 1},               {"curr_text", "Валюта", 1},         {"id_pay", "ID", 2},
    {"name_pay", "Имя/название", 2},
};

// The amount, received with ".", is shown with the local separator.
constexpr size_t kSumColumn = 9;

} // namespace

TfmAdmDelayPay::TfmAdmDelayPay(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmAdmDelayPay::TfmAdmDelayPay(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmAdmDelayPay::build()
{
    setObjectName(QStringLiteral("fmAdmDelayPay"));
    setWindowTitle(QStringLiteral("Проводка задержанных платежей"));
    SetRowKeyField(QStringLiteral("transact"));
    Grid()->SetCheckColumnVisible(true);
    Grid()->SetFilterRowVisible(false);
    // kColumns refers to the bands as 0, 1 and 2, so they have to be added in this order; a braced
    // list is evaluated from left to right.
    const int bands[] = {Grid()->AddBand(QStringLiteral("Транзакция")), Grid()->AddBand(QStringLiteral("Данные о платеже")),
                         Grid()->AddBand(QStringLiteral("Плательщик"))};
    Q_UNUSED(bands);

    QGridLayout* grid = FilterGrid();
    rbAll = FilterControl<QRadioButton>("rbAll", QStringLiteral("Все платежи"));
    rbPeriod = FilterControl<QRadioButton>("rbPeriod", QStringLiteral("За период:"));
    auto* group = new QButtonGroup(this);
    group->addButton(rbAll);
    group->addButton(rbPeriod);
    rbAll->setChecked(true);
    grid->addWidget(rbAll, 0, 0);
    grid->addWidget(rbPeriod, 1, 0);
    const QDate today = QDate::currentDate();
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 1, 1);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"));
    // Both dates are set before dateChanged is connected below; otherwise these first values would
    // already run choosePeriod and switch the filter to a period.
    dtpBegin->setDate(today);
    dtpBegin->setCalendarPopup(true);
    grid->addWidget(dtpBegin, 1, 2);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 1, 3);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"));
    dtpEnd->setDate(today);
    dtpEnd->setCalendarPopup(true);
    grid->addWidget(dtpEnd, 1, 4);
    btnPeriod = FilterControl<QToolButton>("btnPeriod");
    btnPeriod->setText(QStringLiteral("..."));
    btnPeriod->setPopupMode(QToolButton::InstantPopup);
    pmPeriod = new QMenu(btnPeriod);
    const char* periods[] = {"Сегодня", "Сегодня и вчера", "Неделя", "Месяц", "Текущий месяц (с 1 числа)",
                             "Текущий и прошлый месяцы", "Год"};
    // The item's position is what PeriodBegin switches on, so a change in the captions' order or
    // number needs the same change there and in this bound.
    for (int i = 0; i < 7; ++i) {
        QAction* a = pmPeriod->addAction(QString::fromUtf8(periods[i]));
        connect(a, &QAction::triggered, this, [this, i] { SetPeriod(i); });
    }
    // Merely opening the menu chooses the period filter, even if no item is then picked.
    connect(pmPeriod, &QMenu::aboutToShow, this, [this] { choosePeriod(); });
    btnPeriod->setMenu(pmPeriod);
    grid->addWidget(btnPeriod, 1, 5);
    grid->addWidget(FilterControl<QLabel>("lblType", QStringLiteral("Тип задержки")), 0, 6);
    cbType = FilterControl<QComboBox>("cbType");
    ComboAddItem(cbType, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    ComboAddItem(cbType, QStringLiteral("Платеж задержан"), QStringLiteral("1"));
    ComboAddItem(cbType, QStringLiteral("Платеж блокирован"), QStringLiteral("2"));
    // The list starts on delayed payments, so "type" is sent as "1" until the user picks another
    // entry.
    cbType->setCurrentIndex(1);
    grid->addWidget(cbType, 1, 6);

    btnTick = FilterControl<QToolButton>("btnTick");
    btnTick->setText(QStringLiteral("Выделить"));
    btnTick->setPopupMode(QToolButton::InstantPopup);
    pmTick = new QMenu(btnTick);
    miTickAll = pmTick->addAction(QStringLiteral("Все"));
    miTickDelayed = pmTick->addAction(QStringLiteral("Только задержанные"));
    miTickBlocked = pmTick->addAction(QStringLiteral("Только заблокированные"));
    miUntick = pmTick->addAction(QStringLiteral("Убрать выделение со всех"));
    btnTick->setMenu(pmTick);
    grid->addWidget(btnTick, 0, 7);
    btnPost = FilterControl<QPushButton>("btnPost", QStringLiteral("Провести"));
    btnBlock = FilterControl<QPushButton>("btnBlock", QStringLiteral("Заблокировать"));
    btnReject = FilterControl<QPushButton>("btnReject", QStringLiteral("Отклонить"));
    btnExport = FilterControl<QPushButton>("btnExport", QStringLiteral("Экспорт списка"));
    grid->addWidget(btnPost, 0, 8);
    grid->addWidget(btnBlock, 0, 9);
    grid->addWidget(btnReject, 1, 8);
    grid->addWidget(btnExport, 1, 9);
    grid->setColumnStretch(10, 1);

    pmGrid = new QMenu(this);
    miCopyTransact = pmGrid->addAction(QStringLiteral("Копировать номер транзакции"));
    miCopyTransact->setObjectName(QStringLiteral("miCopyTransact"));

    // Keeps the date fields enabled only while the period is chosen. It is also called once by
    // hand, since connecting does not run it for the state already set.
    const auto periodOn = [this] {
        const bool on = rbPeriod->isChecked();
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    };
    connect(rbPeriod, &QRadioButton::toggled, this, periodOn);
    periodOn();
    for (TDateField* d : {dtpBegin, dtpEnd})
        connect(d, &TDateField::dateChanged, this, [this] { choosePeriod(); });
    connect(miTickAll, &QAction::triggered, this, [this] {
        // An empty text stands for every row, while the null pointer used by miUntick clears the
        // marks. Tick uses the pointer only during the call, so a local is enough.
        const QString all;
        Tick(&all);
    });
    connect(miTickDelayed, &QAction::triggered, this, [this] { Tick(&Delayed); });
    connect(miTickBlocked, &QAction::triggered, this, [this] { Tick(&Blocked); });
    connect(miUntick, &QAction::triggered, this, [this] { Tick(nullptr); });
    connect(btnPost, &QPushButton::clicked, this, [this] { Guard([this] { ChangeStatus(QStringLiteral("0")); }); });
    connect(btnBlock, &QPushButton::clicked, this, [this] { Guard([this] { ChangeStatus(QStringLiteral("2")); }); });
    connect(btnReject, &QPushButton::clicked, this, [this] { Guard([this] { ChangeStatus(QStringLiteral("3")); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guard([this] { ExportClick(); }); });
    connect(miCopyTransact, &QAction::triggered, this, [this] { CopyTransactClick(); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Checking rbPeriod fires its toggled signal, which enables the date fields. MarkShow is called
// whether or not the choice had to change.
void TfmAdmDelayPay::choosePeriod()
{
    if (!rbPeriod->isChecked())
        rbPeriod->setChecked(true);
    MarkShow(true);
}

// For 15 March, item 1 gives 14 March, item 2 gives 8 March, item 4 gives 1 March and item 5 gives
// 1 February. Items 3 and 6 count back 30 and 365 days rather than a calendar month or year. Item
// 0 and unknown positions give today.
QDate TfmAdmDelayPay::PeriodBegin(int item, const QDate& today)
{
    switch (item) {
    case 1:
        return today.addDays(-1);
    case 2:
        return today.addDays(-7);
    case 3:
        return today.addDays(-30);
    case 4:
        return QDate(today.year(), today.month(), 1);
    case 5: {
        // Going to the first of the month before stepping back keeps the day at 1; in January the
        // result is 1 December of the previous year.
        const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
        return previous;
    }
    case 6:
        return today.addDays(-365);
    default:
        return today;
    }
}

void TfmAdmDelayPay::SetPeriod(int item)
{
    const QDate today = QDate::currentDate();
    dtpBegin->setDate(PeriodBegin(item, today));
    dtpEnd->setDate(today);
    // Called directly so that the period is chosen even when the dates set above were already in
    // the fields.
    choosePeriod();
}

bool TfmAdmDelayPay::BuildRequest(TListRequest& request)
{
    // The date fields are checked only when the period counts, so a bad date cannot stop a request
    // for all payments. Returning false leaves the request unfilled.
    if (rbPeriod->isChecked() && (!dtpBegin->Take() || !dtpEnd->Take()))
        return false;
    request.Title = QStringLiteral("Получение списка задержанных платежей");
    request.Cmd = QStringLiteral("adm_getlist_delaypay");
    request.Script = kScript;
    request.Tries = 1;
    request.WaitMs = 0;
    // The dates below are sent in both modes; all_date tells the server which mode was chosen.
    request.Params->SetItems(QStringLiteral("all_date"), rbAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    request.Params->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    request.Params->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    request.Params->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    return true;
}

void TfmAdmDelayPay::AfterFill()
{
    // The grid shows the screen's own columns, filled row by row from the answer.
    const IDataSetPtr table = ListTable();
    std::vector<TFieldDef> defs;
    for (const TColumn& c : kColumns)
        defs.push_back({QLatin1String(c.Field), TFieldType::String, 0, QString::fromUtf8(c.Caption), true});
    // The columns are defined and the data set opened before the table is checked, so that an
    // answer without a table still leaves an open, empty list.
    FDataSet->SetFieldDefs(std::move(defs));
    FDataSet->Open();
    if (!table)
        return;
    const IColumnHeadCollectionPtr head = table->GetHeader();
    auto index = [&](const char* name) { return head->IndexOf(QLatin1String(name)); };
    // The handler column has no single source: it joins these two with a space, so "7" and "Касса"
    // become "7 Касса". A missing one counts as empty text.
    const int how = index("how"), howText = index("how_text");
    std::vector<int> sources;
    for (const TColumn& c : kColumns)
        sources.push_back(index(c.Field));
    const QChar decimal = DecimalSeparator();
    // The cells go in one flat list, row after row. With 13 columns, the sum of row 2 (counted
    // from 0) sits at 2 * 13 + 9 = 35. Each column must therefore add exactly one cell, even when
    // the answer lacks it, or all later values would shift.
    std::vector<QVariant> cells;
    cells.reserve(size_t(table->GetRowCount()) * std::size(kColumns));
    for (int r = 0; r < table->GetRowCount(); ++r)
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            QString v;
            if (c == 2)
                v = (how < 0 ? QString() : table->GetItem(r, how).toString()) + u' '
                    + (howText < 0 ? QString() : table->GetItem(r, howText).toString());
            else if (sources[c] >= 0)
                v = table->GetItem(r, sources[c]).toString();
            if (c == kSumColumn)
                v = regtext::LocalNumber(v, decimal);
            cells.emplace_back(v);
        }
    FDataSet->AppendStoredRows(std::move(cells));
    for (size_t c = 0; c < std::size(kColumns); ++c) {
        Grid()->SetColumnBand(int(c), kColumns[c].Band);
        Grid()->SetColumnCaption(int(c), QString::fromUtf8(kColumns[c].Caption));
    }
    Grid()->FitColumnsToContents(300);
    // New rows start unmarked, so a status change acts only on payments ticked since this fill.
    FDataSet->SetAllMarked(false);
}

QMenu* TfmAdmDelayPay::PopupMenu()
{
    // Set each time the menu is asked for, because the list may have been filled or emptied since.
    miCopyTransact->setEnabled(HasRows());
    return pmGrid;
}

// Each row's mark is overwritten, not added to: ticking the blocked payments also unticks the
// delayed ones. Does nothing while the data set is closed.
void TfmAdmDelayPay::Tick(const QString* status)
{
    if (!FDataSet->Active())
        return;
    for (int r = 0; r < FDataSet->RecordCount(); ++r) {
        bool on = false;
        if (status)
            on = status->isEmpty()
                 || Value(r, QStringLiteral("status_text")).compare(*status, Qt::CaseInsensitive) == 0;
        FDataSet->SetMarked(r, on);
    }
}

// Works on the marked rows, not the current one. Every refusal returns before the command is
// built, so a declined question leaves the payments, the marks and the list as they were.
void TfmAdmDelayPay::ChangeStatus(const QString& newStatus)
{
    const std::vector<int> ticked = FDataSet->Active() ? FDataSet->MarkedRows() : std::vector<int>();
    if (ticked.empty()) {
        ShowInfo(LangMessage(QStringLiteral("message518")));
        return;
    }
    if (newStatus == QLatin1String("0")) {
        // Posting asks once for each blocked payment and nothing for the others. With three ticked
        // and two of them blocked there are two questions, and declining the second sends none of
        // the three. Blocking and rejecting ask a single question for the whole selection.
        for (int r : ticked)
            if (Value(r, QStringLiteral("status_text")).compare(Blocked, Qt::CaseInsensitive) == 0
                && ShowConfirm(LangMessage(QStringLiteral("message517"))) != 1)
                return;
    } else if (ShowConfirm(LangMessage(newStatus == QLatin1String("2") ? QStringLiteral("message515")
                                                                        : QStringLiteral("message516")))
               != 1) {
        return;
    }
    // The numbers travel as one comma-separated value, such as "101,102".
    QStringList pays;
    for (int r : ticked)
        pays << Value(r, QStringLiteral("transact"));
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("pays"), pays.join(u','));
    params->SetItems(QStringLiteral("new_status"), newStatus);
    IResultCMDPtr res;
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("изменение статуса задержанных платежей"),
                                    QStringLiteral("adm_set_status_delaypay"), kScript, params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    // Fetches the list again, so the new statuses come from the server rather than being patched
    // into the rows.
    Refresh();
}

void TfmAdmDelayPay::ExportClick()
{
    if (!WasShow()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    ExportToXls();
}

void TfmAdmDelayPay::CopyTransactClick()
{
    // Copying is a convenience: a failure here is dropped without a message.
    try {
        if (HasRows())
            StrToClipbrd(CurrentValue(QStringLiteral("transact")), dmApi ? dmApi->Log() : nullptr);
    } catch (...) {
    }
}
