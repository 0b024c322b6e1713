/*
 * Shows the server's PIN codes in a grid, narrowed by four filters, and runs commands on the
 * focused row. Each filter choice sends a request that fills the next filter: emitent fills
 * service, service fills nominal. ShowClick sends the filter values and keeps the answer in FRes,
 * which the grid, the stored column widths and CurrentCode all depend on, so FRes and the grid
 * must change together. FWasShow marks that a list has been shown; until then widths are not saved
 * and the row actions stay disabled. Activation, status change and deletion leave the grid as it
 * is until the next ShowClick.
 */
#include "cards/pins/PinList.h"

#include "cards/pins/PinCommon.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/export/StringGridOutput.h"
#include "shell/lists/ColumnFit.h"
#include "shell/lists/ShownGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names both the list command and the key under which the grid's column widths are stored, so
// changing it also loses touch with widths already saved.
const QString kPinListKey = QStringLiteral("getlist_pincode");

// The order here is the order of the status filter, and build() preselects by position: index 1 is
// status 1. A row inserted before it would change the default filter.
const std::pair<int, const char*> kStatuses[] = {
    {-1, "==ВСЕ=="},
    {1, "На складе"},
    {2, "Зарезервирован терминалом или дилером"},
    {3, "На пути к терминалу"},
    {4, "На терминале"},
    {7, "Карта продана"},
    {8, "Куплена для личного использования"},
    {11, "Отозвана"},
    {12, "Заблокирована"},
    {13, "Забракована"},
    {20, "Активирована"},
};
// The statuses staff may set by hand.
const int kSettable[] = {1, 7, 8, 11, 12, 13};

// A plain search through kStatuses that gives an empty string for a number not listed. Each number
// in kSettable therefore needs a row there, or its menu item would have no caption.
QString StatusText(int status)
{
    for (const auto& [value, text] : kStatuses)
        if (value == status)
            return QString::fromUtf8(text);
    return QString();
}

// The filter list of a first table's "num" and "name", after the all item, which is chosen.
void FillFilter(QComboBox* combo, const uCMD_::TResultCMD& answer, const QString& allText)
{
    // Clearing and refilling would otherwise emit currentIndexChanged, and filling one filter
    // would send the request for the next one.
    const QSignalBlocker blocker(combo);
    combo->clear();
    ComboAddItem(combo, allText, QStringLiteral("-1"));
    // An answer without a table is accepted: the loop does not run and the filter holds just the
    // all item.
    const uCMD_::TResultFields* table = answer.Table.get();
    for (int r = 0; table && r < table->RowCount; ++r)
        ComboAddItem(combo, table->GetFieldValue(QStringLiteral("name"), r), table->GetFieldValue(QStringLiteral("num"), r));
    combo->setCurrentIndex(0);
}

} // namespace

TfmPinList::TfmPinList(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmPinList::TfmPinList(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmPinList::~TfmPinList() = default;

void TfmPinList::build()
{
    setObjectName(QStringLiteral("fmPinList"));
    setWindowTitle(QStringLiteral("Список имеющихся пин-кодов"));
    // The status filter is filled once from the constant table and has no change handler, as no
    // other filter depends on it.
    cbStatus = Named(new QComboBox(this), "cbStatus");
    for (const auto& [value, text] : kStatuses)
        ComboAddItem(cbStatus, QString::fromUtf8(text), QString::number(value));
    cbStatus->setCurrentIndex(1);
    cbEmitent = Named(new QComboBox(this), "cbEmitent");
    cbService = Named(new QComboBox(this), "cbService");
    cbNominal = Named(new QComboBox(this), "cbNominal");
    for (QComboBox* c : {cbStatus, cbEmitent, cbService, cbNominal})
        c->setMinimumWidth(220);
    btnShow = Named(new QPushButton(QStringLiteral("Показать"), this), "btnShow");
    btnShow->setDefault(true);

    pmActions = Named(new QMenu(this), "pmActions");
    miRefresh = pmActions->addAction(QStringLiteral("Обновить"));
    miStatus = Named(pmActions->addMenu(QStringLiteral("Установить статус")), "miStatus");
    for (int status : kSettable) {
        QAction* a = miStatus->addAction(StatusText(status));
        a->setData(status);
        // The status is captured by value because the loop variable is gone by the time the item
        // is clicked.
        connect(a, &QAction::triggered, this, [this, status] { GuardedAction([this, status] { SetStatusClick(status); }); });
    }
    miActivate = pmActions->addAction(QStringLiteral("Активировать"));
    miDelete = pmActions->addAction(QStringLiteral("Удалить пин-код"));
    miExport = pmActions->addAction(QStringLiteral("Экспортировать в Excel"));
    miPrint = pmActions->addAction(QStringLiteral("Печать"));
    pmActions->addSeparator();
    miColumns = pmActions->addAction(QStringLiteral("Настройка столбцов..."));
    // These wait for the first shown list. Refresh is left out because it runs ShowClick itself
    // and so can produce that list.
    for (QAction* a : {miStatus->menuAction(), miActivate, miDelete, miExport, miPrint, miColumns})
        a->setEnabled(false);
    btnActions = Named(new QToolButton(this), "btnActions");
    btnActions->setText(QStringLiteral("Действия"));
    btnActions->setPopupMode(QToolButton::MenuButtonPopup);
    btnActions->setMenu(pmActions);
    btnActions->setMinimumWidth(110);
    // With MenuButtonPopup only the arrow opens the menu; this makes a click on the button's main
    // part open it too.
    connect(btnActions, &QToolButton::clicked, btnActions, &QToolButton::showMenu);
    // aboutToShow fires before each opening, so the enabled state is worked out from the grid as
    // it is at that moment.
    connect(pmActions, &QMenu::aboutToShow, this, &TfmPinList::UpdateActions);

    vGrid = NewShownGrid(this, pmActions);

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Статус:"), this), 0, 0);
    filters->addWidget(cbStatus, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Эмитент:"), this), 0, 2);
    filters->addWidget(cbEmitent, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Сервис:"), this), 1, 0);
    filters->addWidget(cbService, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Номинал:"), this), 1, 2);
    filters->addWidget(cbNominal, 1, 3);
    filters->setColumnStretch(4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnShow);
    buttons->addWidget(btnActions);
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vGrid, 1);

    connect(btnShow, &QPushButton::clicked, this, [this] { GuardedAction([this] { ShowClick(); }); });
    connect(miRefresh, &QAction::triggered, this, [this] { GuardedAction([this] { ShowClick(); }); });
    connect(miActivate, &QAction::triggered, this, [this] { GuardedAction([this] { ActivateClick(); }); });
    connect(miDelete, &QAction::triggered, this, [this] { GuardedAction([this] { DeleteClick(); }); });
    connect(miExport, &QAction::triggered, this, [this] { GuardedAction([this] { ExportClick(); }); });
    connect(miPrint, &QAction::triggered, this, [this] { GuardedAction([this] { PrintClick(); }); });
    connect(miColumns, &QAction::triggered, this, [] { ShowError(QStringLiteral("Код не реализован")); });
    connect(cbEmitent, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { EmitentChanged(); }); });
    connect(cbService, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { ServiceChanged(); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    // Only the emitents are requested at opening, and FillFilter keeps that from setting off
    // EmitentChanged. The service and nominal filters stay empty until the user picks an emitent
    // and then a service; ShowClick allows for that.
    LoadAfterRightCheck(this, [this] { GuardedAction([this] {
        uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({{QStringLiteral("country"), pins::Country()}},
                                                           QStringLiteral("getlist_pin_emitent"));
        FillFilter(cbEmitent, *a, QStringLiteral("==ВСЕ=="));
    }); });
}

// Refills the services for the chosen emitent. FillFilter blocks the combo's signals, so
// ServiceChanged does not follow from the refill.
void TfmPinList::EmitentChanged()
{
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(
        {{QStringLiteral("country"), pins::Country()}, {QStringLiteral("emitent"), pins::Value(cbEmitent)}},
        QStringLiteral("getlist_pin_service"));
    // The nominal filter keeps what it held until the service filter changes.
    FillFilter(cbService, *a, LangMessage(QStringLiteral("message230")));
}

void TfmPinList::ServiceChanged()
{
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(
        {{QStringLiteral("country"), pins::Country()}, {QStringLiteral("service"), pins::Value(cbService)}},
        QStringLiteral("getlist_pin_nominal"));
    FillFilter(cbNominal, *a, LangMessage(QStringLiteral("message230")));
}

// Stores the widths against the answer the grid was built from, so it has to run before FRes is
// replaced. Before the first list there is nothing to store and it does nothing.
void TfmPinList::SaveWidths()
{
    if (FWasShow && FRes)
        GridFill::SaveDevWidth(vGrid, FRes.get(), kPinListKey);
}

void TfmPinList::ShowClick()
{
    // Must come first: the user's widths belong to the old answer, and filling the grid anew would
    // lose them.
    SaveWidths();
    // A filter that gives no value, such as a nominal list not yet filled, is sent as "-1", the
    // same value the all item carries.
    auto value = [](QComboBox* c) {
        const QString v = pins::Value(c);
        return v.isEmpty() ? QStringLiteral("-1") : v;
    };
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({{QStringLiteral("status_card"), value(cbStatus)},
                                                        {QStringLiteral("emitent_code"), value(cbEmitent)},
                                                        {QStringLiteral("service_code"), value(cbService)},
                                                        {QStringLiteral("nominal_code"), value(cbNominal)}},
                                                       kPinListKey, false, 100, 70);
    // The old answer is held until the new one has arrived, and the grid is refilled right after
    // the swap so that its rows match FRes.
    FRes = std::move(a);
    GridFill::ShowResInDev(vGrid, FRes.get(), 70, false, kPinListKey);
    // Needs both the new FRes and the filled grid, since it rewrites cell texts by the answer's
    // field names.
    ShowAmountsAndFit();
    FWasShow = true;
    miColumns->setEnabled(true);
    // Focuses the first row so that the row commands have a PIN to work on. Column 1 is taken
    // where it exists; in a grid of one column qMin gives 0.
    if (vGrid->rowCount() > 0)
        vGrid->setCurrentCell(0, qMin(1, vGrid->columnCount() - 1));
}

void TfmPinList::ShowAmountsAndFit()
{
    const uCMD_::TResultFields* t = FRes ? FRes->Table.get() : nullptr;
    if (!t)
        return;
    // Field names in grid order, starting from grid column 1: column c belongs to fields[c - 1],
    // so column 2 is fields[1]. Column 0 has no field.
    const QStringList fields = FieldsByCaption(vGrid, t->ColName, t->ColRName);
    // The prices are amounts and read as the program shows amounts; the load date ("15.01.2024 09:30") as the program
    // shows a moment; names stay as they came.
    for (int c = 1; c <= fields.size(); ++c) {
        const bool price = fields[c - 1] == QLatin1String("price") || fields[c - 1] == QLatin1String("price_dealer");
        const bool loaded = fields[c - 1] == QLatin1String("date_load");
        if (!price && !loaded)
            continue;
        for (int r = 0; r < vGrid->rowCount(); ++r) {
            QTableWidgetItem* item = vGrid->item(r, c);
            if (!item)
                continue;
            if (price) {
                // Only the cell's text changes; FRes keeps the value as the server sent it.
                item->setText(FormatAmountText(item->text()));
                // Right alignment lines the amounts up by their last digits.
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else if (QDateTime when; ReadTypedDate(item->text(), TTypedDateKind::DateTime, when)
                                       == TTypedDateFault::None) {
                item->setText(FormatDateTime(when));
            }
        }
    }
    // Comes after the rewriting, because the widths are fitted to the texts finally shown.
    FitUnstoredWidths(vGrid, fields, kPinListKey);
}

void TfmPinList::UpdateActions()
{
    // Before the first list the actions keep the disabled state build() gave them.
    if (!FWasShow)
        return;
    const bool rows = vGrid->rowCount() > 0;
    // Disabling the submenu's own action shuts off all the status items at once.
    for (QAction* a : {miStatus->menuAction(), miActivate, miDelete, miExport, miPrint})
        a->setEnabled(rows);
}

// Takes the code from FRes by the grid's row number, so the grid must keep the rows in the
// answer's order; sorting it alone would pick another PIN. No focused row (-1) or a row past the
// table gives an empty string, which the row commands take as nothing to do.
QString TfmPinList::CurrentCode() const
{
    const int row = vGrid->currentRow();
    if (!FRes || !FRes->Table || row < 0 || row >= FRes->Table->RowCount)
        return QString();
    return FRes->Table->GetFieldValue(QStringLiteral("code"), row);
}

void TfmPinList::ActivateClick()
{
    const QString code = CurrentCode();
    if (code.isEmpty())
        return;
    uCMD_::TResultCMDPtr a =
        SessionOlderCmd().SendCMD({{QStringLiteral("num_pin"), code}}, QStringLiteral("active_pin"), false);
    TfmDlgShowInfo info(this);
    // On the stack: closing it must not free it.
    info.setAttribute(Qt::WA_DeleteOnClose, false);
    // Plain text keeps the label from reading markup in the server's message.
    info.lblInfo->setTextFormat(Qt::PlainText);
    info.lblInfo->setText(a->result_text);
    const QString list = a->GetAnswerValue(QStringLiteral("active_list"));
    // The list arrives as one string split by semicolons and is shown one entry a line: "a;b"
    // becomes two lines.
    info.mInfo->setPlainText(list.isEmpty() ? QString() : list.split(QLatin1Char(';')).join(QLatin1Char('\n')));
    ExecModal(info);
}

// Called from the status submenu with one of the kSettable numbers, which goes to the server as
// decimal text together with the focused PIN's code.
void TfmPinList::SetStatusClick(int status)
{
    const QString code = CurrentCode();
    if (code.isEmpty())
        return;
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(
        {{QStringLiteral("num_pin"), code}, {QStringLiteral("status"), QString::number(status)}},
        QStringLiteral("set_pin_status"), false);
    ShowMessage(a->result_text, TMsgDlgType::mtInformation);
}

void TfmPinList::DeleteClick()
{
    const QString code = CurrentCode();
    if (code.isEmpty())
        return;
    uCMD_::TResultCMDPtr a =
        SessionOlderCmd().SendCMD({{QStringLiteral("num_pin"), code}}, QStringLiteral("delete_pincode"), false);
    ShowMessage(a->result_text, TMsgDlgType::mtInformation);
}

// Passes FWasShow along with the message text, leaving the case of no list yet to ExportShownGrid,
// whereas PrintClick tests the flag itself.
bool TfmPinList::ExportClick()
{
    return ExportShownGrid(*vGrid, FWasShow, LangMessage(QStringLiteral("message256")));
}

void TfmPinList::PrintClick()
{
    if (FWasShow)
        PrintNumberedStringGrid(*vGrid, windowTitle(), this);
}

void TfmPinList::closeEvent(QCloseEvent* event)
{
    // Saved before the base class handles the close, while the grid and its answer are still
    // there.
    SaveWidths();
    TChildForm::closeEvent(event);
}
