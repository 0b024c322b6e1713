/*
 * Lets staff browse the payout points of money transfers through four dependent filters and a
 * grid. LoadCountries, LoadRegions, LoadCities and LoadBanks form a chain in which each refills
 * its own list and calls the next, so a new choice resets the lists below it. Points are requested
 * by btnRefreshClick, which keeps the answer in FRes and has ShowPoints rebuild the grid from it.
 * The last grid row is a prompt line and not a point, and PointCount leaves it out for the other
 * methods. FFilling tells CellEdited that cells are being written by the code and not typed.
 */
#include "settlement/payouts/AdmWesternBankpoint.h"

#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ColumnFit.h"
#include "shell/lists/GridEmptyHint.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/AccessHelpers.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTerritoriesEntry = QStringLiteral("Администрирование/Настройка системы/Территории");
// The right that TerritoriesLinkClick checks to choose its message once the menu entry could not
// be opened.
constexpr int kTerritoriesCommand = 74001;

const QString kNewRow = QStringLiteral(
    "Для добавления НОВОЙ строки щелкните здесь, укажите значения полей. Новая строка появится внизу таблицы");
// The answer columns behind "Код", "Название", "Телефонный код" and "Контроль".
const char* const kPointColumns[] = {"num", "name", "phone_code", "control"};

} // namespace

TfmAdmWesternBankpoint::TfmAdmWesternBankpoint(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmAdmWesternBankpoint::TfmAdmWesternBankpoint(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmAdmWesternBankpoint::~TfmAdmWesternBankpoint() = default;

// Builds the widgets, connects them, draws the empty grid and then starts the first load. The
// filter lists must exist before the grid of filters takes their pointers, and the prompt line
// must be drawn before a click on it can add a point.
void TfmAdmWesternBankpoint::build()
{
    setObjectName(QStringLiteral("fmAdmWesternBankpoint"));
    setWindowTitle(QStringLiteral("Ден.переводы. Точки"));
    // The combo and button come back through reference parameters, so one call sets both members
    // of a filter.
    auto filter = [this](const char* combo, const char* button, QComboBox*& c, QToolButton*& b) {
        c = new QComboBox(this);
        c->setObjectName(QLatin1String(combo));
        // A list may shrink to this much and no further whatever names it holds, so that long territory and bank
        // names leave the four lists in one row of a small screen; the popup shows them whole.
        c->setMinimumContentsLength(10);
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(button));
        b->setText(QStringLiteral("↻"));
        b->setToolTip(QStringLiteral("Обновить список"));
    };
    filter("cbCountry", "btnCountry", cbCountry, btnCountry);
    filter("cbRegion", "btnRegion", cbRegion, btnRegion);
    filter("cbCity", "btnCity", cbCity, btnCity);
    filter("cbBank", "btnBank", cbBank, btnBank);
    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnDelete = new QPushButton(QStringLiteral("Удалить выбранную точку"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));

    lblTerritories = new QLabel(
        QStringLiteral("Недостающие страны, регионы и города Вы можете добавить <a href=\"territories\">в админке "
                       "территорий.</a><br>Недостающие банки вносятся вручную через БД."),
        this);
    lblTerritories->setObjectName(QStringLiteral("lblTerritories"));
    lblTerritories->setTextFormat(Qt::RichText);
    connect(lblTerritories, &QLabel::linkActivated, this, [this] { TerritoriesLinkClick(); });

    grPoints = new QTableWidget(0, 5, this);
    grPoints->setObjectName(QStringLiteral("grPoints"));
    grPoints->setHorizontalHeaderLabels(
        {QStringLiteral("Изм."), QStringLiteral("Код"), QStringLiteral("Название"), QStringLiteral("Телефонный код"),
         QStringLiteral("Контроль")});
    grPoints->horizontalHeader()->setStretchLastSection(true);
    grPoints->setColumnWidth(0, 40);
    grPoints->setColumnWidth(2, 320);
    WidenToContents(grPoints, 3);
    // The hint counts through PointCount and not through rowCount, because the prompt line keeps
    // the grid from ever being empty after ShowPoints.
    lblNoData = new TGridEmptyHint(grPoints, [this] { return PointCount(); });

    auto* filters = new QGridLayout;
    const std::pair<const char*, std::pair<QComboBox*, QToolButton*>> rows[] = {
        {"Страна:", {cbCountry, btnCountry}},
        {"Регион:", {cbRegion, btnRegion}},
        {"Город:", {cbCity, btnCity}},
        {"Банк:", {cbBank, btnBank}}};
    // A filter takes two grid columns, the list and its refresh button, with the caption spanning
    // both. The country stands in columns 0 and 1, the region in 2 and 3, and after four filters
    // column is 8, which takes the spare width.
    int column = 0;
    for (const auto& [caption, controls] : rows) {
        filters->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, column, 1, 2);
        filters->addWidget(controls.first, 1, column);
        filters->addWidget(controls.second, 1, column + 1);
        column += 2;
    }
    filters->setColumnStretch(column, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDelete);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(filters);
    left->addWidget(lblTerritories);
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(grPoints, 1);

    // Wraps a handler so that it runs inside GuardedAction, as the first load below does.
    auto guarded = [](auto handler) { return [handler] { GuardedAction(handler); }; };
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the refills
    // made by FillFilter do not start the chain a second time.
    connect(cbCountry, &QComboBox::activated, this, guarded([this] { LoadRegions(); }));
    connect(cbRegion, &QComboBox::activated, this, guarded([this] { LoadCities(); }));
    connect(cbCity, &QComboBox::activated, this, guarded([this] { LoadBanks(); }));
    connect(btnCountry, &QToolButton::clicked, this, guarded([this] { LoadCountries(); }));
    connect(btnRegion, &QToolButton::clicked, this, guarded([this] { LoadRegions(); }));
    connect(btnCity, &QToolButton::clicked, this, guarded([this] { LoadCities(); }));
    connect(btnBank, &QToolButton::clicked, this, guarded([this] { LoadBanks(); }));
    connect(btnRefresh, &QPushButton::clicked, this, guarded([this] { btnRefreshClick(); }));
    for (QPushButton* none : {btnSave, btnDelete})
        connect(none, &QPushButton::clicked, this, [] { ShowInfo(NotImplementedText()); });
    connect(grPoints, &QTableWidget::cellChanged, this, &TfmAdmWesternBankpoint::CellEdited);
    connect(grPoints, &QTableWidget::cellClicked, this, [this](int row, int) {
        // With three points the prompt line is row 3, which equals PointCount, so a click there
        // adds a point while clicks on rows 0 to 2 just select or edit.
        if (row == PointCount())
            AppendPoint();
    });

    if (dmApi)
        dmApi->SetFormLang(this);
    // Without an answer in FRes this draws the prompt line alone, so a point can be added before
    // the first refresh.
    ShowPoints();
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { LoadCountries(); }); });
}

// Sends the list command and refills the combo from its answer. Column 0 of the answer becomes the
// item data and textColumn the visible text. Without an answer or a table the list still gets its
// first entry, with "-1" as data, so the filter is not left empty.
void TfmAdmWesternBankpoint::FillFilter(QComboBox* combo, const QString& cmd, const uCMD_::TFormFields& fields,
                                        int textColumn)
{
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(fields, cmd, false);
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(LangMessage(QStringLiteral("message230")), QStringLiteral("-1"));
    if (const uCMD_::TResultFields* t = res ? res->Table.get() : nullptr)
        for (int row = 0; row < t->RowCount; ++row)
            combo->addItem(t->Cell(row, textColumn), t->Cell(row, 0));
    // After a refill the list stands on "all".
    combo->setCurrentIndex(0);
}

void TfmAdmWesternBankpoint::LoadCountries()
{
    FillFilter(cbCountry, QStringLiteral("adm_getlist_countries"), {}, 1);
    LoadRegions();
}

// The name stands in column 3 of this answer, while the other three lists take it from column 1.
// The country's current value narrows the request, so the country list has to be settled first.
void TfmAdmWesternBankpoint::LoadRegions()
{
    FillFilter(cbRegion, QStringLiteral("adm_getlist_region"), {{QStringLiteral("country"), ComboGetValue(cbCountry)}},
               3);
    LoadCities();
}

void TfmAdmWesternBankpoint::LoadCities()
{
    FillFilter(cbCity, QStringLiteral("adm_getlist_city"), {{QStringLiteral("region"), ComboGetValue(cbRegion)}}, 1);
    LoadBanks();
}

// End of the chain: the bank list depends on all three lists above it, and nothing is loaded after
// it. The points themselves wait for the refresh button.
void TfmAdmWesternBankpoint::LoadBanks()
{
    FillFilter(cbBank, QStringLiteral("adm_getlist_western_bank"),
               {{QStringLiteral("country"), ComboGetValue(cbCountry)},
                {QStringLiteral("region"), ComboGetValue(cbRegion)},
                {QStringLiteral("city"), ComboGetValue(cbCity)}},
               1);
}

int TfmAdmWesternBankpoint::PointCount() const
{
    // The lower bound covers the grid as built, with 0 rows and no prompt line yet, where the
    // subtraction would give -1.
    return qMax(0, grPoints->rowCount() - 1);
}

// Asks about unsaved marks, requests the points for the four filters and redraws the grid. The
// question is skipped until a first answer has been shown. A refused question or a missing answer
// leaves the grid and FRes as they were.
void TfmAdmWesternBankpoint::btnRefreshClick()
{
    if (FWasShow) {
        bool unsaved = false;
        // The search ends at the first marked row, since one is enough to ask.
        for (int row = 0; row < PointCount() && !unsaved; ++row) {
            const QTableWidgetItem* mark = grPoints->item(row, 0);
            unsaved = mark && (mark->text() == QLatin1String("*") || mark->text() == QLatin1String("-"));
        }
        if (unsaved && ShowConfirm(LangMessage(QStringLiteral("message633"))) != 1)
            return;
    }
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("country"), ComboGetValue(cbCountry)},
                                                          {QStringLiteral("region"), ComboGetValue(cbRegion)},
                                                          {QStringLiteral("city"), ComboGetValue(cbCity)},
                                                          {QStringLiteral("bank"), ComboGetValue(cbBank)}},
                                                         QStringLiteral("getlist_western_bankpoint"), false);
    if (!res)
        return;
    // The new answer replaces the old one before ShowPoints, which reads FRes and takes no
    // argument.
    FRes = std::move(res);
    FWasShow = true;
    const TWaitMiniScope wait(LangMessage(QStringLiteral("message632")));
    ShowPoints();
}

// Rebuilds the whole grid from FRes. An answer of three rows gives four grid rows: points in 0 to
// 2 and the prompt line in 3. FFilling stays up while cells are written, otherwise each written
// cell would reach CellEdited and be marked as changed.
void TfmAdmWesternBankpoint::ShowPoints()
{
    FFilling = true;
    const uCMD_::TResultFields* t = FRes ? FRes->Table.get() : nullptr;
    const int rows = t ? t->RowCount : 0;
    // The old prompt line spans the full width; left in place, its span would cover a point when
    // the new answer has more rows.
    grPoints->clearSpans();
    grPoints->setRowCount(rows + 1);
    for (int row = 0; row < rows; ++row) {
        QStringList values;
        for (int c = 0; c < 3; ++c)
            values.append(t->GetFieldValue(QLatin1String(kPointColumns[c]), row));
        SetPointRow(row, values, t->GetFieldValue(QLatin1String(kPointColumns[3]), row) == QLatin1String("1"));
    }
    SetNewRowLine();
    FFilling = false;
    UpdateNoData();
}

// Grid columns are shifted by one against the values, because column 0 holds the change mark:
// value 0 goes to column 1 and value 2 to column 3. A list shorter than three gives empty cells,
// which is how AppendPoint gets a blank row. The grid owns the items and deletes those it
// replaces.
void TfmAdmWesternBankpoint::SetPointRow(int row, const QStringList& values, bool control)
{
    auto* mark = new QTableWidgetItem(QString());
    // No editable flag: the mark is set by CellEdited and not by typing.
    mark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    grPoints->setItem(row, 0, mark);
    for (int c = 0; c < 3; ++c)
        grPoints->setItem(row, c + 1, new QTableWidgetItem(values.value(c)));
    auto* check = new QTableWidgetItem(QString());
    check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    check->setCheckState(control ? Qt::Checked : Qt::Unchecked);
    grPoints->setItem(row, 4, check);
}

// Turns the last row into the prompt line. The row count must already include it. The prompt is
// enabled so that it can be clicked, but it is neither selectable nor editable.
void TfmAdmWesternBankpoint::SetNewRowLine()
{
    const int row = grPoints->rowCount() - 1;
    auto* prompt = new QTableWidgetItem(kNewRow);
    prompt->setFlags(Qt::ItemIsEnabled);
    prompt->setForeground(grPoints->palette().color(QPalette::PlaceholderText));
    grPoints->setItem(row, 0, prompt);
    // takeItem hands ownership back to the caller, so the item must be deleted here; an empty cell
    // gives null, which delete accepts.
    for (int c = 1; c < grPoints->columnCount(); ++c)
        delete grPoints->takeItem(row, c);
    // The span moves with the line.
    grPoints->clearSpans();
    grPoints->setSpan(row, 0, 1, grPoints->columnCount());
}

void TfmAdmWesternBankpoint::AppendPoint()
{
    // With three points the new row goes in at index 3 and pushes the prompt line down to 4, so
    // afterwards PointCount is 4 and the new point is its last row.
    const int row = PointCount();
    FFilling = true;
    grPoints->insertRow(row);
    SetPointRow(row, {}, false);
    SetNewRowLine();
    FFilling = false;
    UpdateNoData();
    // Done after FFilling is lowered, so that what the user types into the opened cell is marked
    // as a change.
    grPoints->setCurrentCell(row, 1);
    grPoints->editItem(grPoints->item(row, 1));
}

void TfmAdmWesternBankpoint::UpdateNoData()
{
    lblNoData->Update();
}

// Marks a point as changed after an edit or a tick in the check column. Cells written by the code,
// the mark column itself and the prompt line are passed over.
void TfmAdmWesternBankpoint::CellEdited(int row, int column)
{
    if (FFilling || column == 0 || row >= PointCount())
        return;
    // Writing the mark changes a cell too, and the blocker keeps that from calling this handler
    // again.
    const QSignalBlocker block(grPoints);
    if (QTableWidgetItem* mark = grPoints->item(row, 0))
        mark->setText(QStringLiteral("*"));
}

// A failed Trigger does not tell why it failed, so the right is checked afterwards, just to choose
// between the two messages.
void TfmAdmWesternBankpoint::TerritoriesLinkClick()
{
    if (fmMain && fmMain->Trigger(kTerritoriesEntry))
        return;
    // A user without the right is told so: the screen exists for those who have it.
    const IUserKey* key = dmApi ? dmApi->UserKey.get() : nullptr;
    if (!IsEnable(kTerritoriesCommand, key))
        ShowInfo(QStringLiteral("Нет права на раздел «Территории» (команда %1): обратитесь к администратору.")
                     .arg(kTerritoriesCommand));
    else
        ShowInfo(NotYetAvailableHint());
}
