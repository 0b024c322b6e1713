/*
 * Shows registry exchange statuses day by day for a period, and lets the user pick a day or run
 * bulk processing on the ticked ones. The constructor first fills the list from the caller's kept
 * rows; the first show then sets the period and starts a fetch, whose rows replace the kept ones.
 * Bulk processing walks the ticked days twice, once per direction, and each day asks the server
 * for its registries and changes the status of those that qualify. The chosen day stays in the
 * window object after closing, so the caller has to read it before deleting the window.
 */
#include "settlement/registry/ReviewRegistry.h"

#include "core/answers/GridTableCopy.h"
#include "core/local/ConfigKRV.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "settlement/registry/RegArchive.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/CellFillDelegate.h"

#include <QAction>
#include "shell/dialogs/DateField.h"
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>

using namespace regexchange;

namespace {

const QString kPeriodCmd = QStringLiteral("get_registry_period_info");

// A column absent from the answer gives an empty string, so in processDay a missing "inout" or
// "status" matches no condition and the row is skipped.
QString Cell(const IDataSetPtr& table, int row, const char* column)
{
    const int c = table->GetHeader()->IndexOf(QLatin1String(column));
    return c < 0 ? QString() : table->GetItem(row, c).toString();
}

} // namespace

// `kept` is held by reference and written whenever a fetch succeeds, so the caller's variable must
// outlive the window.
TfmReviewRegistry::TfmReviewRegistry(IDataSetPtr& kept, QWidget* owner) : TListScreen(owner), FKept(kept)
{
    setObjectName(QStringLiteral("fmReviewRegistry"));
    setWindowTitle(QStringLiteral("Обзор статусов реестров за период"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("date"));
    btnShow->setText(QStringLiteral("Обновить"));
    Grid()->SetCheckColumnVisible(true);
    // The review's cells look like the registry preview's: one painter for both.
    FCells = new TCellFillDelegate(TCellFillDelegate::TContent::Text, Grid()->View());
    Grid()->View()->setItemDelegate(FCells);
    connect(FDataSet, &TMemTable::currentChanged, Grid()->View()->viewport(), qOverload<>(&QWidget::update));

    QGridLayout* grid = FilterGrid();
    DateFilter = FilterControl<TFrameDateFilter>("FrameDateFilter");
    DateFilter->VisibleTime(false);
    DateFilter->SetBtnShow(btnShow);
    const QDate today = QDate::currentDate();
    // Only a starting value: the first showEvent replaces it with the last 30 days.
    DateFilter->SetRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    WatchFilter(DateFilter->dtpBegin);
    WatchFilter(DateFilter->dtpEnd);
    grid->addWidget(DateFilter, 0, 0);
    btnMarkAll = FilterControl<QToolButton>("btnMarkAll");
    btnMarkAll->setText(QStringLiteral("+"));
    btnMarkAll->setToolTip(QStringLiteral(" Отметить все "));
    grid->addWidget(btnMarkAll, 0, 1);
    btnUnmarkAll = FilterControl<QToolButton>("btnUnmarkAll");
    btnUnmarkAll->setText(QStringLiteral("-"));
    btnUnmarkAll->setToolTip(QStringLiteral(" Убрать выделение со всех "));
    grid->addWidget(btnUnmarkAll, 0, 2);
    btnAuto = FilterControl<QPushButton>("btnAuto", QStringLiteral("Обработать автоматически"));
    grid->addWidget(btnAuto, 0, 3);
    btnPrint = FilterControl<QPushButton>("btnPrint", QStringLiteral("Печать"));
    grid->addWidget(btnPrint, 0, 4);
    btnExport = FilterControl<QPushButton>("btnExport", QStringLiteral("Выгрузить в Excel"));
    grid->addWidget(btnExport, 0, 5);
    grid->setColumnStretch(6, 1);

    pmGrid = new QMenu(this);
    miShowDay = pmGrid->addAction(QStringLiteral("Отобразить реестровый обмен"));
    miShowDay->setObjectName(QStringLiteral("miShowDay"));
    connect(miShowDay, &QAction::triggered, this, [this] { Guard([this] { ChooseDay(); }); });
    connect(btnMarkAll, &QToolButton::clicked, this, [this] { Guard([this] { MarkAllClick(); }); });
    connect(btnUnmarkAll, &QToolButton::clicked, this, [this] { Guard([this] { UnmarkAllClick(); }); });
    connect(btnAuto, &QPushButton::clicked, this, [this] { Guard([this] { AutoProcessClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guard([this] { PrintClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guard([this] { ExportToXls(); }); });
    // A failed fetch leaves FKept as it was, so the next opening still has the last good rows to
    // show.
    connect(this, &TListScreen::listFetched, this, [this](bool ok) {
        if (ok)
            FKept = ListTable();
        updateButtons();
    });

    // The rows of the last opening, until the new fetch ends.
    QString err;
    // FKept is null until a fetch has succeeded, so it is tested before the copy. A failed copy is
    // not reported, as the rows are only a stand-by until the fetch brings new ones.
    if (FKept && CopyTo(FKept, *FDataSet, nullptr, err) && !FDataSet->IsEmpty())
        FDataSet->First();
    updateButtons();
    resize(760, 520);
}

// Spontaneous events come from the window system, for instance when a minimised window is
// restored; they and later shows must not reset the period the user has set, hence the FOpened
// flag.
void TfmReviewRegistry::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    if (FOpened || event->spontaneous())
        return;
    FOpened = true;
    const QDateTime now = QDateTime::currentDateTime();
    // BuildRequest reads its dates from these pickers, so the range has to be in place before
    // Refresh. Opened on 31 March, the window asks from 1 March.
    Quietly([&] { DateFilter->SetRange(now.addDays(-30), now); });
    Refresh();
}

// False, with the request untouched, when either date is invalid. Only the date parts are sent;
// the times of the range are dropped.
bool TfmReviewRegistry::BuildRequest(TListRequest& request)
{
    const QDate begin = DateFilter->dtpBegin->date(), end = DateFilter->dtpEnd->date();
    if (!begin.isValid() || !end.isValid())
        return false;
    request.Title = QStringLiteral("Получение обзора статусов реестров за период");
    request.Cmd = kPeriodCmd;
    request.Script = kScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Params->SetItems(QStringLiteral("date_start"), begin.toString(QStringLiteral("yyyy-MM-dd")));
    request.Params->SetItems(QStringLiteral("date_end"), end.toString(QStringLiteral("yyyy-MM-dd")));
    return true;
}

void TfmReviewRegistry::AfterFill()
{
    updateButtons();
}

// Print and export are left out: PrintClick checks for rows itself and tells the user when there
// are none.
void TfmReviewRegistry::updateButtons()
{
    const bool rows = HasRows();
    btnAuto->setEnabled(rows);
    btnMarkAll->setEnabled(rows);
    btnUnmarkAll->setEnabled(rows);
}

QMenu* TfmReviewRegistry::PopupMenu()
{
    miShowDay->setEnabled(HasRows());
    return pmGrid;
}

void TfmReviewRegistry::RowDoubleClicked()
{
    ChooseDay();
}

// The day must be stored before close(), because the caller reads it once the modal run is over.
// Closing in another way leaves it empty.
void TfmReviewRegistry::ChooseDay()
{
    if (!HasRows())
        return;
    FChosenDay = CurrentValue(QStringLiteral("date"));
    close();
}

void TfmReviewRegistry::MarkAllClick()
{
    // The current row is put back after the marking, so the user keeps their place; a negative
    // number means there was no current row.
    const int row = FDataSet->RecNo();
    FDataSet->SetAllMarked(true);
    if (row >= 0)
        FDataSet->SetRecNo(row);
}

void TfmReviewRegistry::UnmarkAllClick()
{
    const int row = FDataSet->RecNo();
    FDataSet->SetAllMarked(false);
    if (row >= 0)
        FDataSet->SetRecNo(row);
}

void TfmReviewRegistry::PrintClick()
{
    if (!HasRows()) {
        ShowInfo(QStringLiteral("Данные отсутствуют"));
        return;
    }
    FDataSet->First();
    auto source = std::make_shared<TReportDataSource>(QStringLiteral("frxReview"),
                                                      QStringList{"date", "status", "final_registry"});
    // Cells are matched to the source's columns by position, so their order here must stay that of
    // the list above: date, status, final_registry.
    for (int r = 0; r < FDataSet->RecordCount(); ++r)
        source->AppendRow({Value(r, QStringLiteral("date")), Value(r, QStringLiteral("status")),
                           Value(r, QStringLiteral("final_registry"))});
    ShowTemplateReport(QStringLiteral("RegReview.fr3"), {source},
                       {{QStringLiteral("SelectedDateBegin"), FormatDate(DateFilter->dtpBegin->date())},
                        {QStringLiteral("SelectedDateEnd"), FormatDate(DateFilter->dtpEnd->date())}},
                       QStringLiteral("Файл не найден: "));
}

// Handles one day in one direction. The flag and the "inout" column name directions from opposite
// sides: `incoming` false takes the rows marked "in", true those marked "out". A registry that
// fails adds a line to `errors` and the loop goes on with the next.
void TfmReviewRegistry::processDay(const QString& day, bool incoming, QStringList& errors)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("date"), day);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr procedures;
    if (!SendRegistryCommand(QStringLiteral("Запрашиваем список реестров"),
                             QStringLiteral("getlist_registries_exchange_procedures"), params, 1, 0, res, err)
        || !res->GetTableByName(QStringLiteral("exchange_procedure"), procedures, err))
        return;
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    const int count = procedures->GetRowCount();
    const QString flag =
        regstorage::SignFlag(dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Sign->SignType() : QString());
    for (int r = 0; r < count; ++r) {
        const QString inout = Cell(procedures, r, "inout");
        const QString status = Cell(procedures, r, "status");
        const QString step = Cell(procedures, r, "step");
        // The number counts the rows before this one, skipped ones included: the third of five
        // rows reads "Обработано 2 из 5".
        const QString title = QStringLiteral("Обработано ") + QString::number(r) + QStringLiteral(" из ")
                              + QString::number(count) + QStringLiteral(" реестров за ") + day;
        auto fail = [&](const QString& why) {
            errors << QStringLiteral("Step: ") + step + u' ' + QStringLiteral("Date: ") + day + u' ' + why;
        };
        // The outgoing pass needs no download: a registry not yet formed is just moved to
        // rsPassed.
        if (!incoming) {
            if (inout.compare(QLatin1String("in"), Qt::CaseInsensitive) != 0
                || status.compare(QStringLiteral("Не сформирован"), Qt::CaseInsensitive) != 0)
                continue;
            if (!SetRegistryStatus(date, step, int(TRegStatus::rsPassed), nullptr, title, err, 2, 100))
                fail(err);
            continue;
        }
        // The two statuses are alternatives, either is enough, but the direction must match as
        // well.
        if (inout.compare(QLatin1String("out"), Qt::CaseInsensitive) != 0
            || (status.compare(QStringLiteral("Получен корреспондентом"), Qt::CaseInsensitive) != 0
                && status.compare(QStringLiteral("Сформирован"), Qt::CaseInsensitive) != 0))
            continue;
        IHybridArrayPtr get = CreateHybridArray();
        get->SetItems(QStringLiteral("date"), day);
        get->SetItems(QStringLiteral("step"), step);
        // The sign flag is sent as a number, and left out of the request altogether when there is
        // none.
        if (!flag.isEmpty())
            get->SetItems(QStringLiteral("sign_flag"), flag.toInt());
        IResultCMDPtr got;
        if (!SendRegistryCommand(QStringLiteral("Загрузка реестра с сервера"), QStringLiteral("get_registry"), get, 1,
                                 0, got, err)) {
            fail(err);
            continue;
        }
        // Only a registry that reads and whose signature holds is accepted.
        const QByteArray archive = QByteArray::fromBase64(got->GetAnswerValue(QStringLiteral("registry")).toLatin1());
        const QByteArray sign = QByteArray::fromBase64(got->GetAnswerValue(QStringLiteral("sign")).toLatin1());
        // Qt's default Base64 decoding skips invalid characters instead of failing, so a missing
        // or unusable value shows up only as an empty array.
        if (archive.isEmpty() || sign.isEmpty()) {
            fail(QStringLiteral("Empty post param value"));
            continue;
        }
        // The order matters: the signature is verified only for an archive that passed the check
        // within the limits, and `err` then holds the reason of whichever step refused.
        if (!regarchive::IsArhiveCorrect(archive, regstorage::RegistryLimits(), err) || !VerifyRegistry(archive, sign, err)) {
            fail(err);
            continue;
        }
        if (!SetRegistryStatus(date, step, int(TRegStatus::rsAccepted), nullptr, title, err, 2, 100))
            fail(err);
    }
}

void TfmReviewRegistry::AutoProcessClick()
{
    // Without a ticked day there is nothing to process: say so before asking anything.
    if (!HasRows() || FDataSet->MarkedRows().empty()) {
        ShowInfo(QStringLiteral("Не отмечено ни одного дня для обработки."));
        return;
    }
    if (ShowConfirm(QStringLiteral("За выбранные даты все исходящие реестры будут переведены в статус \"Пропущен\", а "
                                   "все сформированные входящие реестры будут переведены в статус \"Проверен и "
                                   "корректен\".\n\r\n\rЖелаете продолжить?"))
        != 1)
        return;
    // Rows and ticks are read again, since the list may have changed while the question waited for
    // its answer.
    if (!HasRows())
        return;
    FPassErrors.clear();
    // A copy of the row numbers, needed because the ticks themselves do not survive the first
    // pass.
    std::vector<int> chosen = FDataSet->MarkedRows();
    if (chosen.empty())
        return;
    // Keeps a second run from being started by the button during this one; updateButtons at the
    // end enables it again if there are rows.
    btnAuto->setEnabled(false);
    for (const bool incoming : {false, true}) {
        if (incoming) {
            // The first pass unmarked its days; the second takes the same ones.
            for (int row : chosen)
                if (row < FDataSet->RecordCount())
                    FDataSet->SetMarked(row, true);
        }
        QStringList errors;
        const bool ended = RunMarked([&](int row) { processDay(Value(row, QStringLiteral("date")), incoming, errors); });
        // Each pass shows its own errors, while FPassErrors gathers both. This comes before the
        // test of `ended`, so a pass that was cut short still reports its failures, and the second
        // pass is then not started.
        FPassErrors << errors;
        if (!errors.isEmpty())
            ShowError(errors.join(QStringLiteral("\n\r")));
        if (!ended)
            break;
    }
    // Clears the ticks still left, such as those of days an interrupted pass did not reach.
    FDataSet->SetAllMarked(false);
    updateButtons();
}

bool ReviewRegistryForDate(IDataSetPtr& kept, QString& day, QWidget* parent)
{
    auto* review = new TfmReviewRegistry(kept, parent);
    // The window must survive its own closing, as ChosenDay is read afterwards; it is deleted by
    // hand below. Qt::Window makes it a separate window even when it has a parent.
    review->setAttribute(Qt::WA_DeleteOnClose, false);
    review->setWindowFlag(Qt::Window);
    review->ShowModal();
    day = review->ChosenDay();
    delete review;
    return true;
}
