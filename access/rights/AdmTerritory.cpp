/*
 * Edits the lists of countries, regions and cities, one page each, in grids where changes are
 * collected and sent together. A page loads its list from the server, marks edited rows "*" and
 * rows to delete "-", and Save sends just the marked rows, then reloads. The last line of each
 * grid is a blank one that becomes a new row when something is entered. The answer is kept so that
 * a row can be undone, and the counter FFilling keeps the code's own writes from being taken for
 * edits. The screen switches the pages and loads a page's country list when it is first needed.
 */
#include "access/rights/AdmTerritory.h"

#include "shell/lists/GridEmptyHint.h"

#include "access/rights/RightsCommon.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace rights;

namespace {

// Set on the "+" cell of the blank line, so that Mark can tell this line from a data row.
constexpr int kNewLineRole = Qt::UserRole + 10;
const QColor kChanged(0xFF, 0xFF, 0xC4);
const QColor kDeleted(0xFF, 0x97, 0x97);

// Describes a page's columns: caption, attribute name, kind, value for a new row and, where given,
// whether the cell can be edited. Entry c is shown in grid column c + 1, since column 0 holds the
// mark. The order is also that of the attributes in the save document, and the code must stay
// first: readCode and SaveDocument rely on index 0.
std::vector<TTerritoryColumn> columnsOf(TTerritoryPage::TPage page)
{
    using K = TTerritoryKind;
    switch (page) {
    case TTerritoryPage::Countries:
        return {{QStringLiteral("Междунар. код"), QStringLiteral("code"), K::Integer, QStringLiteral("0")},
                {QStringLiteral("Название"), QStringLiteral("name"), K::Text, QString()},
                {QStringLiteral("ISO-код"), QStringLiteral("iso_code"), K::Text, QStringLiteral("0")},
                {QStringLiteral("Междунар. название"), QStringLiteral("eng_name"), K::Text, QString()},
                {QStringLiteral("Актив-ть"), QStringLiteral("active"), K::Check, QStringLiteral("1")},
                {QStringLiteral("Вывод в банк"), QStringLiteral("bank_out"), K::Check, QStringLiteral("0")},
                {QStringLiteral("Наши терминалы"), QStringLiteral("terminal"), K::Check, QStringLiteral("0")},
                {QStringLiteral("Денежные переводы"), QStringLiteral("western"), K::Check, QStringLiteral("1")},
                {QStringLiteral("ID ОМЦ"), QStringLiteral("id_owner"), K::Integer, QStringLiteral("0")}};
    case TTerritoryPage::Regions:
        return {{QStringLiteral("Код"), QStringLiteral("code"), K::Integer, QStringLiteral("0"), false},
                {QStringLiteral("Статус"), QStringLiteral("status"), K::Text, QString()},
                {QStringLiteral("Название"), QStringLiteral("name"), K::Text, QString()},
                {QStringLiteral("Название в род.падеже"), QStringLiteral("name_v"), K::Text, QString()},
                {QStringLiteral("Внутр.код"), QStringLiteral("codes"), K::Integer, QStringLiteral("0")},
                {QStringLiteral("Контроль"), QStringLiteral("control"), K::Check, QStringLiteral("1")}};
    // Leaves the switch for the return below it, so that the function has a value to return on
    // each path.
    case TTerritoryPage::Cities:
        break;
    }
    return {{QStringLiteral("Код"), QStringLiteral("code"), K::Integer, QStringLiteral("0"), false},
            {QStringLiteral("Название"), QStringLiteral("name"), K::Text, QString()},
            {QStringLiteral("Телефонный код"), QStringLiteral("phone_code"), K::Text, QString()},
            {QStringLiteral("Контроль"), QStringLiteral("control"), K::Check, QStringLiteral("1")}};
}

// A whole-number cell as the amount field reads it; only a territory's own code must be given.
bool readCode(const TTerritoryColumn& column, int index, const QString& text, QString& wire, QString& error)
{
    return ReadCellAmount({column.Caption, TAmountField::TKind::Whole, -1, index != 0}, text, wire, error);
}

// Accepts "1" and "true" in upper or lower case; another value, an empty one included, is false.
bool isTrue(const QString& value)
{
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Refills a territory list, taking the value from answer column 0 and the caption from
// captionColumn, and tries to keep the current choice. The first entry has an empty value and
// stands for no choice; it is there even if the answer has no table.
void fillList(QComboBox* combo, const uCMD_::TResultCMD* answer, int captionColumn)
{
    const QString kept = ComboGetValue(combo);
    // Clearing and refilling change the current index. With signals on, that would run
    // territoryChosen, which may question the user and load a list.
    combo->blockSignals(true);
    combo->clear();
    ComboAddItem(combo, Msg("message230"), QString());
    if (answer && answer->Table)
        for (int r = 0; r < answer->Table->RowCount; ++r)
            ComboAddItem(combo, answer->Table->Cell(r, captionColumn), answer->Table->Cell(r, 0));
    ComboSetValue(combo, kept);
    // If the kept value leaves nothing selected, the choice falls back to the first entry with its
    // empty value.
    if (combo->currentIndex() < 0)
        combo->setCurrentIndex(0);
    combo->blockSignals(false);
}

} // namespace

// ---- One page -------------------------------------------------------------------------------------------

TTerritoryPage::TTerritoryPage(TPage page, QWidget* parent) : QWidget(parent), FPage(page), FColumns(columnsOf(page))
{
    // Indexed by the page's enum value, so the order must follow the enum.
    static const char* const names[] = {"tsCountries", "tsRegions", "tsCities"};
    setObjectName(QLatin1String(names[page]));
    FGrid = Named<QTableWidget>(this, page == Countries ? "gridCountries" : page == Regions ? "gridRegions"
                                                                                          : "gridCities",
                                0, int(FColumns.size()) + 1);
    QStringList captions{QStringLiteral("Изм.")};
    for (const TTerritoryColumn& c : FColumns)
        captions << c.Caption;
    FGrid->setHorizontalHeaderLabels(captions);
    FGrid->verticalHeader()->hide();
    FGrid->setColumnWidth(0, 36);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The hint counts through DataRows, so a grid that holds just the blank line counts as empty.
    FEmpty = new TGridEmptyHint(FGrid, [this] { return DataRows(); });

    btnRefresh = Named<QPushButton>(this, "btnRefresh", QStringLiteral("Обновить"));
    btnSave = Named<QPushButton>(this, "btnSave", QStringLiteral("Сохранить"));
    btnDelete = Named<QPushButton>(this, "btnDelete",
                                   page == Countries ? QStringLiteral("Удалить выбранную страну")
                                   : page == Regions ? QStringLiteral("Удалить выбранный регион")
                                                     : QStringLiteral("Удалить выбранный город"));
    // The territory lists on a row of their own above the buttons: on one row they made the screen wider than a
    // small display. Their names come from the server: a long one is cut in the box rather than widening the
    // screen (the open list still shows it whole).
    const auto territoryList = [this](const char* name) {
        auto* list = Named<QComboBox>(this, name);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(24);
        list->setMinimumWidth(200);
        return list;
    };
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* top = new QHBoxLayout;
    // FCountries stays null on the countries page, and FRegions on the pages other than cities.
    // Later methods test these pointers to learn which lists the page has.
    if (page != Countries) {
        FCountries = territoryList("cbCountry");
        btnUpdateCountries = Named<QPushButton>(this, "btnUpdateCountries", QStringLiteral("↻"));
        btnUpdateCountries->setToolTip(QStringLiteral("Обновить список стран"));
        lists->addWidget(new QLabel(QStringLiteral("Страна:"), this));
        lists->addWidget(FCountries);
        lists->addWidget(btnUpdateCountries);
        connect(btnUpdateCountries, &QPushButton::clicked, this, [this] { GuardedAction([this] { FillCountries(); }); });
    }
    if (page == Cities) {
        FRegions = territoryList("cbRegion");
        btnUpdateRegions = Named<QPushButton>(this, "btnUpdateRegions", QStringLiteral("↻"));
        btnUpdateRegions->setToolTip(QStringLiteral("Обновить список регионов"));
        lists->addWidget(new QLabel(QStringLiteral("Регион:"), this));
        lists->addWidget(FRegions);
        lists->addWidget(btnUpdateRegions);
        connect(btnUpdateRegions, &QPushButton::clicked, this, [this] { GuardedAction([this] { FillRegions(); }); });
        connect(FRegions, &QComboBox::currentIndexChanged, this,
                [this] { GuardedAction([this] { territoryChosen(FRegions, FChosenRegion); }); });
    }
    if (FCountries)
        connect(FCountries, &QComboBox::currentIndexChanged, this,
                [this] { GuardedAction([this] { territoryChosen(FCountries, FChosenCountry); }); });
    if (lists->count() > 0) {
        lists->addStretch();
        layout->addLayout(lists);
    } else {
        // This layout was never added to another one, so nothing else would free it.
        delete lists;
    }
    top->addStretch();
    top->addWidget(btnRefresh);
    top->addWidget(btnDelete);
    top->addWidget(btnSave);
    layout->addLayout(top);
    layout->addWidget(FGrid, 1);

    pmGrid = new QMenu(this);
    const QString what = page == Countries ? QStringLiteral("страну") : page == Regions ? QStringLiteral("регион")
                                                                                        : QStringLiteral("город");
    const QString undo = page == Countries ? QStringLiteral("Отменить изменения в стране")
                         : page == Regions ? QStringLiteral("Отменить изменения региона")
                                           : QStringLiteral("Отменить изменения города");
    connect(pmGrid->addAction(QStringLiteral("Обновить список")), &QAction::triggered, this,
            [this] { GuardedAction([this] { Refresh(); }); });
    // Marking and undoing change only the grid and send nothing; refreshing and saving, which talk
    // to the server, run inside GuardedAction.
    connect(pmGrid->addAction(QStringLiteral("Удалить ") + what), &QAction::triggered, this, [this] { MarkDeleted(); });
    connect(pmGrid->addAction(undo), &QAction::triggered, this, [this] { UndoRow(); });
    connect(pmGrid->addAction(QStringLiteral("Сохранить данные")), &QAction::triggered, this,
            [this] { GuardedAction([this] { Save(); }); });
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmGrid->popup(FGrid->viewport()->mapToGlobal(at)); });

    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { Refresh(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { Save(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { MarkDeleted(); });
    // Already connected when addNewLine runs below; the raised FFilling keeps the cells written
    // there from counting as edits.
    connect(FGrid, &QTableWidget::cellChanged, this, [this](int row, int column) { cellChanged(row, column); });
    addNewLine();
    // Wide enough for the captions before the first list arrives.
    FGrid->resizeColumnsToContents();
}

// Leaves out the blank line at the end. Data rows are thus 0 to DataRows() - 1, and DataRows() is
// the index of the blank line. In a grid with no lines the result is -1, so after emptying the
// grid addNewLine has to follow.
int TTerritoryPage::DataRows() const
{
    return FGrid->rowCount() - 1;
}

// "*" is a new or changed row, "-" one to be deleted, empty an untouched one. The "+" of the blank
// line is reported as empty too.
QString TTerritoryPage::Mark(int row) const
{
    const QTableWidgetItem* item = FGrid->item(row, 0);
    return item && !item->data(kNewLineRole).toBool() ? item->text() : QString();
}

void TTerritoryPage::setMark(int row, const QString& mark)
{
    // A counter rather than a flag, because the filling methods nest: AddRow raises it to 1,
    // fillRow to 2, setMark to 3. Edits are noticed again only when it is back at 0, so each
    // increase needs its decrease.
    ++FFilling;
    FGrid->item(row, 0)->setText(mark);
    const QColor colour = mark == QLatin1String("*") ? kChanged : mark == QLatin1String("-") ? kDeleted : QColor();
    for (int c = 0; c < FGrid->columnCount(); ++c)
        if (QTableWidgetItem* item = FGrid->item(row, c))
            item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
    --FFilling;
}

// Appends the blank line. Its text cells keep the default item flags and so can be typed into,
// even in a column that is read-only in data rows.
void TTerritoryPage::addNewLine()
{
    ++FFilling;
    const int row = FGrid->rowCount();
    FGrid->insertRow(row);
    auto* mark = new QTableWidgetItem(QStringLiteral("+"));
    mark->setData(kNewLineRole, true);
    mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    mark->setToolTip(QStringLiteral("Новая запись"));
    FGrid->setItem(row, 0, mark);
    for (int c = 0; c < int(FColumns.size()); ++c) {
        auto* item = new QTableWidgetItem;
        if (FColumns[c].Kind == TTerritoryKind::Check) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        FGrid->setItem(row, c + 1, item);
    }
    --FFilling;
    updateEmptyText();
}

// Builds the whole row anew, from answerRow of the table or, when table is null, from the columns'
// new-row values. The row must exist already; items standing in it are replaced and its mark ends
// up empty. A caller that wants "*" sets it afterwards.
void TTerritoryPage::fillRow(int row, const uCMD_::TResultFields* table, int answerRow)
{
    ++FFilling;
    auto* mark = new QTableWidgetItem;
    mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    FGrid->setItem(row, 0, mark);
    for (int c = 0; c < int(FColumns.size()); ++c) {
        const TTerritoryColumn& column = FColumns[c];
        const QString value = table ? table->GetFieldValue(column.Attribute, answerRow) : column.NewValue;
        auto* item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (column.Kind == TTerritoryKind::Check) {
            item->setFlags(flags | Qt::ItemIsUserCheckable);
            item->setCheckState(isTrue(value) ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setText(value);
            item->setFlags(column.Editable ? flags | Qt::ItemIsEditable : flags);
        }
        FGrid->setItem(row, c + 1, item);
    }
    setMark(row, QString());
    --FFilling;
}

// Inserts above the blank line: with three data rows the new one gets index 3 and the blank line
// moves to 4. The row is marked at once, so it takes part in the next save even if nothing more is
// typed.
int TTerritoryPage::AddRow()
{
    const int row = DataRows();
    ++FFilling;
    FGrid->insertRow(row);
    fillRow(row, nullptr, -1);
    setMark(row, QStringLiteral("*"));
    --FFilling;
    FGrid->setCurrentCell(row, 1);
    updateEmptyText();
    return row;
}

void TTerritoryPage::cellChanged(int row, int column)
{
    // Ignores what the code itself writes, and the mark column, which is not data.
    if (FFilling || column == 0)
        return;
    if (row == DataRows()) {
        // The new-row line: what was typed starts a new row with the other columns' new values.
        const QTableWidgetItem* typed = FGrid->item(row, column);
        const bool check = FColumns[column - 1].Kind == TTerritoryKind::Check;
        // Text and check state are copied out first, because fillRow replaces the items of this
        // line, the typed one included.
        const QString text = typed ? typed->text() : QString();
        const Qt::CheckState state = typed ? typed->checkState() : Qt::Unchecked;
        ++FFilling;
        fillRow(row, nullptr, -1);
        if (check)
            FGrid->item(row, column)->setCheckState(state);
        else
            FGrid->item(row, column)->setText(text);
        setMark(row, QStringLiteral("*"));
        // The former blank line is now the data row itself, so a new blank line goes below it.
        addNewLine();
        --FFilling;
        return;
    }
    // Editing a row marked for deletion does not bring it back; UndoRow does.
    if (Mark(row) != QLatin1String("-"))
        setMark(row, QStringLiteral("*"));
}

// Nothing is sent here: the row stays visible with its mark until a save. The blank line sits at
// index DataRows() and cannot be marked.
void TTerritoryPage::MarkDeleted()
{
    const int row = FGrid->currentRow();
    if (row < 0 || row >= DataRows())
        return;
    setMark(row, QStringLiteral("-"));
}

void TTerritoryPage::UndoRow()
{
    const int row = FGrid->currentRow();
    if (row < 0 || row >= DataRows())
        return;
    // Grid row r matches answer row r, as new rows are added at the end and deleted ones stay
    // until the next load. With five answer rows, row 4 is restored from the answer, while row 5
    // was added here and is removed below. Whatever changes this order must change this test as
    // well.
    if (FRes && FRes->Table && row < FRes->Table->RowCount) {
        fillRow(row, FRes->Table.get(), row);
        return;
    }
    ++FFilling;
    FGrid->removeRow(row);
    --FFilling;
    updateEmptyText();
}

bool TTerritoryPage::anyMarked() const
{
    for (int r = 0; r < DataRows(); ++r)
        if (!Mark(r).isEmpty())
            return true;
    return false;
}

QString TTerritoryPage::listCommand() const
{
    return FPage == Countries ? QStringLiteral("adm_getlist_countries")
           : FPage == Regions ? QStringLiteral("adm_getlist_region")
                              : QStringLiteral("adm_getlist_city");
}

// Regions are asked for by country, cities by country and region, countries without a field. The
// values may be empty.
uCMD_::TFormFields TTerritoryPage::listFields() const
{
    uCMD_::TFormFields fields;
    if (FCountries)
        fields.AddFormField(QStringLiteral("country"), ComboGetValue(FCountries));
    if (FRegions)
        fields.AddFormField(QStringLiteral("region"), ComboGetValue(FRegions));
    return fields;
}

// True when there is nothing to ask about or the user agrees to give up the marked rows. With
// FLoaded false no question comes up; Save uses this for its reload.
bool TTerritoryPage::confirmLeave() const
{
    if (!FLoaded || !anyMarked())
        return true;
    const char* question = FPage == Countries ? "message629" : FPage == Regions ? "message631" : "message628";
    return ShowConfirm(Msg(question)) == 1;
}

// Handles a new choice in either list. The variable passed as chosen holds the last accepted
// value: an equal value ends the call early, and a refused change is put back from it.
void TTerritoryPage::territoryChosen(QComboBox* list, QString& chosen)
{
    const QString value = ComboGetValue(list);
    if (value == chosen)
        return;
    if (!confirmLeave()) {
        // With signals off, putting the old choice back does not count as another choice.
        list->blockSignals(true);
        ComboSetValue(list, chosen);
        list->blockSignals(false);
        return;
    }
    chosen = value;
    // Asked already: the rows of the old choice are given up.
    if (FPage == Cities && list == FCountries) {
        // Must come before the cities are loaded, because listFields reads the region list. Its
        // refill is silent, so the region's own handler does not start a second load.
        FillRegions();
        // No region of the new country is chosen yet: no city of the old one stays in the grid meanwhile.
        if (ComboGetValue(FRegions).isEmpty()) {
            clearRows();
            return;
        }
    }
    load(false);
}

// Empties the page and forgets the answer with it, since UndoRow matches rows to the answer by
// index. With FHasTerritory false, SaveDocument takes the territory from the lists again.
void TTerritoryPage::clearRows()
{
    ++FFilling;
    FGrid->setRowCount(0);
    --FFilling;
    addNewLine();
    FRes.reset();
    FLoaded = false;
    FHasTerritory = false;
    updateEmptyText();
}

bool TTerritoryPage::Refresh()
{
    return load(true);
}

// Replaces the grid with a fresh list; ask is false where the user has already been asked. Until a
// good answer has arrived nothing is touched, so after a refusal or a failed request the old rows,
// their marks and the kept answer are still there.
bool TTerritoryPage::load(bool ask)
{
    // A list of regions needs a country, so an empty choice is refused before a request is made.
    if (FPage == Regions && ComboGetValue(FCountries).isEmpty()) {
        ShowMessage(Msg("message630"), TMsgDlgType::mtInformation, FCountries);
        return false;
    }
    if (ask && !confirmLeave())
        return false;
    const uCMD_::TFormFields fields = listFields();
    uCMD_::TResultCMDPtr answer = SendOlder(fields, listCommand());
    if (!answer)
        return false;
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return false;
    }
    FHasTerritory = true;
    // The territory of the rows is stored apart from the lists. If the user picks another country
    // and that load fails, the lists have moved on while the old rows remain, and a save must
    // still name the country they came from.
    FRowsCountry = FCountries ? ComboGetValue(FCountries) : QString();
    FRowsRegion = FRegions ? ComboGetValue(FRegions) : QString();
    const TWaitMiniScope wait(Msg("message632"));
    ++FFilling;
    const int rows = answer->Table ? answer->Table->RowCount : 0;
    // Going through 0 drops the old items first, so no mark or colour of the former list survives.
    FGrid->setRowCount(0);
    FGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        fillRow(r, answer->Table.get(), r);
    --FFilling;
    addNewLine();
    FGrid->resizeColumnsToContents();
    // Moved only after the rows have been filled from it; from here on UndoRow restores from this
    // answer.
    FRes = std::move(answer);
    FLoaded = true;
    updateEmptyText();
    return true;
}

// Gives a cell as it is sent. The column is counted as in FColumns, so the mark column is skipped
// by adding 1; check marks become "1" or "0".
QString TTerritoryPage::cellValue(int row, int column) const
{
    const QTableWidgetItem* item = FGrid->item(row, column + 1);
    if (!item)
        return QString();
    if (FColumns[column].Kind == TTerritoryKind::Check)
        return item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    // A number goes in its wire form; a row only deleted keeps the server's value as it came.
    QString wire, error;
    if (FColumns[column].Kind == TTerritoryKind::Integer && readCode(FColumns[column], column, item->text(), wire, error))
        return wire;
    // Also reached by a number that readCode refuses. Save has checked the rows marked "*" before,
    // so this concerns deleted rows.
    return item->text();
}

// Writes the marked rows as one document; an empty result means there is nothing to save. If count
// is given, it receives the number of rows written.
QString TTerritoryPage::SaveDocument(int* count) const
{
    // Rows of a loaded list keep the territory they were loaded for; rows entered without one take
    // what the lists show now.
    const QString country = FHasTerritory ? FRowsCountry : FCountries ? ComboGetValue(FCountries) : QString();
    const QString region = FHasTerritory ? FRowsRegion : FRegions ? ComboGetValue(FRegions) : QString();
    QList<TRowAttributes> rows;
    for (int r = 0; r < DataRows(); ++r) {
        const QString mark = Mark(r);
        if (mark.isEmpty())
            continue;
        TRowAttributes row;
        for (int c = 0; c < int(FColumns.size()); ++c) {
            row.append({FColumns[c].Attribute, cellValue(r, c)});
            // In a region the country comes right after the code; in a city the country and region
            // follow its own columns.
            if (FPage == Regions && c == 0)
                row.append({QStringLiteral("country"), country});
        }
        if (FPage == Cities) {
            row.append({QStringLiteral("country"), country});
            row.append({QStringLiteral("region"), region});
        }
        // A row to delete goes out with its values like a changed one; only this attribute tells
        // them apart.
        row.append({QStringLiteral("remove"), mark == QLatin1String("-") ? QStringLiteral("1") : QStringLiteral("0")});
        rows.append(row);
    }
    if (count)
        *count = int(rows.size());
    if (rows.isEmpty())
        return QString();
    TRowRequestOptions options;
    options.Declaration = TRequestDeclaration::Windows1251;
    options.EscapeApostrophe = true;
    return WriteMarkedRowRequest(rows, options);
}

bool TTerritoryPage::codesRead()
{
    // Stops at the first number that cannot be read and puts the cursor on it. Deleted rows are
    // passed over, so an old value cannot stand in the way of removing its row.
    for (int r = 0; r < DataRows(); ++r) {
        if (Mark(r) != QLatin1String("*"))
            continue;
        for (int c = 0; c < int(FColumns.size()); ++c) {
            if (FColumns[c].Kind != TTerritoryKind::Integer)
                continue;
            const QTableWidgetItem* item = FGrid->item(r, c + 1);
            QString wire, error;
            if (readCode(FColumns[c], c, item ? item->text() : QString(), wire, error))
                continue;
            ShowError(error);
            FGrid->setCurrentCell(r, c + 1);
            FGrid->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool TTerritoryPage::Save()
{
    // Comes before the document is built, because cellValue reports no errors and would pass an
    // unreadable number on as typed.
    if (!codesRead())
        return false;
    const QString document = SaveDocument();
    if (document.isEmpty()) {
        ShowMessage(Msg("message627"), TMsgDlgType::mtError);
        return false;
    }
    const QString cmd = FPage == Countries ? QStringLiteral("adm_setlist_countries")
                        : FPage == Regions ? QStringLiteral("adm_setlist_region")
                                           : QStringLiteral("adm_setlist_city");
    uCMD_::TResultCMDPtr answer = SendOlder({{QStringLiteral("xml"), document}}, cmd);
    if (!answer)
        return false;
    // A refusal keeps the batch: the marks and edits stay for the user to correct and save again.
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return false;
    }
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    // The marks in the grid are saved now, but they are still there until the reload. Clearing
    // FLoaded keeps Refresh from asking whether to give them up. A failed reload does not change
    // the result, since the save itself went through.
    FLoaded = false;
    Refresh();
    return true;
}

void TTerritoryPage::FillCountries()
{
    if (!FCountries)
        return;
    uCMD_::TResultCMDPtr answer = SendOlder({}, QStringLiteral("adm_getlist_countries"));
    if (!answer)
        return;
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return;
    }
    fillList(FCountries, answer.get(), 1);
    // fillList works without signals, so the accepted choice has to be brought up to date here;
    // otherwise territoryChosen would compare with an old one. The grid is not reloaded.
    FChosenCountry = ComboGetValue(FCountries);
    // The region list belongs to the country, which may have fallen back to the empty entry.
    if (FPage == Cities)
        FillRegions();
}

// Loads the regions of the chosen country into the list. A failed request leaves the list and the
// accepted region as they were.
void TTerritoryPage::FillRegions()
{
    if (!FRegions)
        return;
    uCMD_::TResultCMDPtr answer =
        SendOlder({{QStringLiteral("country"), ComboGetValue(FCountries)}}, QStringLiteral("adm_getlist_region"));
    if (!answer)
        return;
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return;
    }
    // The caption stands in answer column 3 here and in column 1 for countries; the value is in
    // column 0 for both.
    fillList(FRegions, answer.get(), 3);
    FChosenRegion = ComboGetValue(FRegions);
}

void TTerritoryPage::updateEmptyText()
{
    FEmpty->Update();
}

// ---- The screen -----------------------------------------------------------------------------------------

TfmAdmTerritory::TfmAdmTerritory(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    setObjectName(QStringLiteral("fmAdmTerritory"));
    setWindowTitle(QStringLiteral("Территории"));
    nbTerritory = Named<QListWidget>(this, "nbTerritory");
    nbTerritory->addItems({QStringLiteral("Страны"), QStringLiteral("Регионы"), QStringLiteral("Города")});
    nbTerritory->setFixedWidth(150);
    auto* bar = new QWidget(this);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Территории"), bar);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    barLayout->addWidget(title);
    barLayout->addWidget(nbTerritory, 1);
    pcPages = Named<QStackedWidget>(this, "pcPages");
    // One number serves as the page's enum value, its index in FPages and its row in the
    // navigation list, so the three must keep the same order.
    for (int p = 0; p < 3; ++p) {
        FPages[p] = new TTerritoryPage(TTerritoryPage::TPage(p), pcPages);
        pcPages->addWidget(FPages[p]);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(pcPages, 1);
    connect(nbTerritory, &QListWidget::currentRowChanged, this, [this](int row) { GuardedAction([this, row] { ShowPage(row); }); });
    // Selecting the first row silently keeps ShowPage from running while the screen is being
    // built. The stack shows its first page by itself.
    nbTerritory->blockSignals(true);
    nbTerritory->setCurrentRow(0);
    nbTerritory->blockSignals(false);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Gives null for a number outside 0 to 2, such as the -1 that the list reports when no row is
// current; ShowPage then does nothing.
TTerritoryPage* TfmAdmTerritory::Page(int page) const
{
    return page >= 0 && page < 3 ? FPages[page] : nullptr;
}

void TfmAdmTerritory::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    FShown = true;
}

void TfmAdmTerritory::ShowPage(int page)
{
    TTerritoryPage* p = Page(page);
    if (!p)
        return;
    // For calls that do not come from the list: the row is brought into line silently, so that
    // ShowPage is not run a second time.
    if (nbTerritory->currentRow() != page) {
        nbTerritory->blockSignals(true);
        nbTerritory->setCurrentRow(page);
        nbTerritory->blockSignals(false);
    }
    pcPages->setCurrentWidget(p);
    // Once filled, the list has at least its empty entry, so later visits send no request. After a
    // failed fill the count is still 0, and the next visit tries again.
    if (p->CountryList() && p->CountryList()->count() == 0)
        p->FillCountries();
}
