/*
 * Builds a table widget from a search panel, a filter row, a view with a banded header and a
 * footer, over a model of a TMemTable. Column settings are kept by field name, so that
 * applyColumnState can lay them on the header again after a model reset. The table holds the sort
 * order and the current row; syncMarker and syncCurrent carry them to the view, and FSyncing stops
 * the echo. FApplying marks the grid's own resizes, which must not pass for the user's. Filters
 * hide rows in the view alone, so searching and counting ask RowShown.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/BandHeader.h"
#include "platform/grid/GridFilterRow.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

QString int128ToString(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    const bool negative = v < 0;
    using u128 = unsigned __int128;
    // The lowest value has no positive counterpart in __int128, so one is added before the sign is
    // turned and once more after it, in the unsigned type. For -5: -(-5 + 1) = 4, then 4 + 1 = 5.
    u128 u = negative ? u128(-(v + 1)) + 1 : u128(v);
    char buf[48];
    int n = 0;
    // Digits come out lowest first and are read back from the end below; 128 bits need at most 39
    // of them, so the buffer has room.
    while (u != 0) {
        buf[n++] = char('0' + int(u % 10));
        u /= 10;
    }
    QString s;
    if (negative)
        s += QLatin1Char('-');
    while (n > 0)
        s += QLatin1Char(buf[--n]);
    return s;
}

} // namespace

TGrid::TGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FSearchPanel = new QWidget(this);
    FSearchPanel->setObjectName(QStringLiteral("pnlSearch"));
    auto* searchLayout = new QHBoxLayout(FSearchPanel);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    FSearch = new QLineEdit(FSearchPanel);
    FSearch->setObjectName(QStringLiteral("edSearch"));
    FSearch->setClearButtonEnabled(true);
    searchLayout->addWidget(FSearch);
    FSearchPanel->hide();
    layout->addWidget(FSearchPanel);
    // Typing searches once it pauses, so a big table is not searched per key.
    auto* searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(250);
    connect(searchTimer, &QTimer::timeout, this, [this] {
        if (!FSearch->text().isEmpty())
            FindText(FSearch->text(), false);
    });
    // Each change of the text starts the 250 ms anew. The pause then searches from the first row,
    // while Enter goes on from the row after the current one.
    connect(FSearch, &QLineEdit::textChanged, searchTimer, qOverload<>(&QTimer::start));
    connect(FSearch, &QLineEdit::returnPressed, this, [this] { FindText(FSearch->text(), true); });

    FFilterRow = new TGridFilterRow(this);
    FFilterRow->hide();
    layout->addWidget(FFilterRow);

    FView = new TGridView(this);
    FView->setObjectName(QStringLiteral("view"));
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setWordWrap(false);
    FView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FView->verticalHeader()->hide();
    // Fixed row heights keep a view of many rows from measuring any of them.
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The const state() is chosen on purpose: it makes no entry for a column that has none. The
    // check column is section 0, thus field -1, which has no state and so no band.
    FBandHeader = new TBandHeader(FView, [this](int section) {
        const TColumnState* s = std::as_const(*this).state(TMemTableModel::FieldOfColumn(section));
        return s && s->Band >= 0 && s->Band < FBands.size() ? FBands[s->Band] : QString();
    });
    FView->setHorizontalHeader(FBandHeader);
    QHeaderView* header = FView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // Section -1 shows no marker; syncMarker sets one when the table has a sort field.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setDefaultSectionSize(80);
    QPalette pal = FView->palette();
    pal.setColor(QPalette::Highlight, QColor(141, 163, 220));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    FView->setPalette(pal);
    layout->addWidget(FView, 1);

    FFooter = new TGridFooter(this);
    FFooter->hide();
    layout->addWidget(FFooter);

    connect(header, &QHeaderView::sectionClicked, this, &TGrid::onSectionClicked);
    connect(header, &QHeaderView::sectionResized, this, &TGrid::onSectionResized);
    // The footer and the filter row stand under and over the view as widgets of their own, so they
    // must follow every move, resize and scroll of its header.
    connect(header, &QHeaderView::sectionMoved, FFooter, [this] { FFooter->update(); });
    connect(header, &QHeaderView::geometriesChanged, FFooter, [this] { FFooter->update(); });
    connect(FView->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter, [this] { FFooter->update(); });
    connect(header, &QHeaderView::sectionResized, FFilterRow, [this] { FFilterRow->Place(); });
    connect(header, &QHeaderView::sectionMoved, FFilterRow, [this] { FFilterRow->Place(); });
    connect(header, &QHeaderView::geometriesChanged, FFilterRow, [this] { FFilterRow->Place(); });
    connect(FView->horizontalScrollBar(), &QScrollBar::valueChanged, FFilterRow, [this] { FFilterRow->Place(); });

    // Even without a table a model is made here, so the other methods can use FModel without
    // testing it for null.
    SetTable(nullptr);
}

TGrid::~TGrid()
{
    // The view outlives the grid's members while QWidget takes its children down.
    FBandHeader->SetBandText(nullptr);
}

// Only A to Z are lowered, by 32 ("ID" gives "id"); other letters stay, so names differing in the
// case of those are different columns.
QString TGrid::key(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

// The words are kept here as well as in the model, because SetTable makes a new model and has to
// hand them over.
void TGrid::SetColumnWords(const QString& fieldName, const QHash<QString, QString>& words, const QString& otherWord)
{
    FColumnWords.insert(fieldName, {words, otherWord});
    FModel->SetValueWords(fieldName, words, otherWord);
}

void TGrid::SetTable(TMemTable* table)
{
    // The same table again changes nothing. A null table always goes through, which is how the
    // constructor gets its first model.
    if (FModel && FModel->Table() == table && table)
        return;
    FTable = table;
    auto* old = FModel;
    FModel = new TMemTableModel(table, this);
    for (auto it = FColumnWords.cbegin(); it != FColumnWords.cend(); ++it)
        FModel->SetValueWords(it.key(), it->first, it->second);
    FView->setModel(FModel);
    // The old model goes only after the view has taken the new one.
    delete old;
    // setModel gives the view a new selection model, so this connection is made for every model
    // and must come after it.
    connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (FSyncing || !FTable || !current.isValid() || current.row() >= FTable->RecordCount())
                    return;
                // A currentChanged raised by SetRecNo would lead back through syncCurrent to the
                // view; the flag ends it there.
                FSyncing = true;
                FTable->SetRecNo(current.row());
                FSyncing = false;
                emit currentRowChanged(current.row());
            });
    // The order matters: hidden columns must be known before widths are measured, and the filters
    // may move the current row, so syncCurrent comes after them.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnState();
        widenUnsizedColumns();
        syncMarker();
        applyFilter();
        syncCurrent();
        invalidateFooter();
    });
    connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] {
        syncMarker();
        applyFilter();
        syncCurrent();
    });
    // Rows that come, go or change are filtered again.
    const auto refilter = [this] {
        applyFilter();
        invalidateFooter();
    };
    connect(FModel, &QAbstractItemModel::rowsInserted, this, refilter);
    // Rows added one by one are measured once they are all in.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] {
        if (FWidenPending)
            return;
        // The flag joins a burst of inserts into one measuring: a thousand rows added in a row
        // queue a single call, run when control is back in the event loop.
        FWidenPending = true;
        QTimer::singleShot(0, this, [this] {
            FWidenPending = false;
            widenUnsizedColumns();
        });
    });
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, refilter);
    connect(FModel, &QAbstractItemModel::dataChanged, this, refilter);
    if (table)
        connect(table, &TMemTable::currentChanged, this, [this] { syncCurrent(); });
    applyColumnState();
    widenUnsizedColumns();
    syncMarker();
    applyFilter();
    syncCurrent();
    invalidateFooter();
}

// ---- Columns ------------------------------------------------------------------------------

int TGrid::FieldCount() const { return FTable ? FTable->FieldCount() : 0; }

QString TGrid::FieldName(int field) const { return FTable ? FTable->Field(field).Name : QString(); }

int TGrid::FindColumn(const QString& fieldName) const { return FTable ? FTable->FindField(fieldName) : -1; }

// Makes an entry with default values for a field that has none yet, so callers about to change a
// setting use this one and mere readers the const one. Null means no table or a field out of
// range.
TGrid::TColumnState* TGrid::state(int field)
{
    if (!FTable || field < 0 || field >= FTable->FieldCount())
        return nullptr;
    return &FColumns[key(FTable->Field(field).Name)];
}

const TGrid::TColumnState* TGrid::state(int field) const
{
    if (!FTable || field < 0 || field >= FTable->FieldCount())
        return nullptr;
    const auto it = FColumns.constFind(key(FTable->Field(field).Name));
    return it == FColumns.constEnd() ? nullptr : &*it;
}

// Lays the kept settings on the header, which a reset may have left with other sections. The width
// set for a column goes before its default width, and a column with neither keeps the section's
// size for widenUnsizedColumns to judge.
void TGrid::applyColumnState()
{
    // Without the flag, onSectionResized would store each of these widths as one the user chose.
    FApplying = true;
    QHeaderView* header = FView->horizontalHeader();
    FView->setColumnHidden(0, !FCheckColumn);
    if (FCheckColumn)
        header->resizeSection(0, 24);
    for (int field = 0; field < FieldCount(); ++field) {
        const int section = TMemTableModel::ColumnOfField(field);
        const TColumnState* s = state(field);
        // A field nobody has set anything for follows the table's own Visible.
        if (!s) {
            FView->setColumnHidden(section, !FTable->Field(field).Visible);
            continue;
        }
        if (s->Width > 0)
            header->resizeSection(section, s->Width);
        else if (s->DefaultWidth > 0)
            header->resizeSection(section, qMax(s->DefaultWidth, header->sectionSizeHint(section)));
        // Hidden is empty until SetColumnVisible is called for the column; from then on it
        // overrules the field's Visible.
        FView->setColumnHidden(section, s->Hidden.value_or(!FTable->Field(field).Visible));
    }
    FApplying = false;
    FFooter->update();
    // Not isVisible(): a screen fills its grid before its tab is first shown.
    if (!FFilterRow->isHidden())
        FFilterRow->Rebuild();
    if (!FBands.isEmpty())
        bandsChanged();
}

// A column that neither a stored layout, the screen nor the user gave a width of its own widens to its caption
// and the texts of its first rows, so that a list reads whole without a width set by hand. It never narrows: a
// screen's wider default stays.
void TGrid::widenUnsizedColumns()
{
    for (int field = 0; field < FieldCount(); ++field)
        widenUnsizedColumn(field);
}

void TGrid::widenUnsizedColumn(int field)
{
    constexpr int measuredRows = 50;
    if (const TColumnState* s = std::as_const(*this).state(field); s && s->Width > 0)
        return;
    // The constructor makes the view a TGridView, so the cast holds.
    auto* view = static_cast<TGridView*>(FView);
    const int section = TMemTableModel::ColumnOfField(field);
    if (view->isColumnHidden(section))
        return;
    // With a section of 80, contents of 130 widen it to 130 (if WidestFit allows that), and
    // contents of 60 leave it at 80.
    const int needed = qMin(view->ContentWidth(section, measuredRows), WidestFit);
    QHeaderView* header = view->horizontalHeader();
    if (needed <= header->sectionSize(section))
        return;
    // The new size must not become the column's Width, or the column would count as sized and
    // never widen again for longer texts.
    FApplying = true;
    header->resizeSection(section, needed);
    FApplying = false;
}

// A hidden section has size 0 in the header, so the width kept on hiding answers for it.
int TGrid::ColumnWidth(int field) const
{
    const TColumnState* s = state(field);
    if (s && s->Width > 0)
        return s->Width;
    const int section = TMemTableModel::ColumnOfField(field);
    if (s && s->HiddenWidth > 0 && FView->isColumnHidden(section))
        return s->HiddenWidth;
    return FView->horizontalHeader()->sectionSize(section);
}

// The fitted widths become the columns' own, so they are no longer widened by themselves. A
// maxWidth of 0 or less sets no limit: a fitted 300 becomes 200 under a limit of 200 and stays 300
// under 0. Hidden columns measure 0, which SetColumnWidth refuses, so they keep what they had.
void TGrid::FitColumnsToContents(int maxWidth)
{
    FView->resizeColumnsToContents();
    for (int f = 0; f < FieldCount(); ++f) {
        const int width = FView->horizontalHeader()->sectionSize(TMemTableModel::ColumnOfField(f));
        SetColumnWidth(f, maxWidth > 0 ? qMin(width, maxWidth) : width);
    }
}

void TGrid::SetDefaultColumnWidth(int field, int width)
{
    TColumnState* s = state(field);
    if (!s || width <= 0)
        return;
    // The default is kept even when a width of its own rules the column now; it just has no effect
    // while that width is there.
    s->DefaultWidth = width;
    if (s->Width > 0)
        return;
    const int section = TMemTableModel::ColumnOfField(field);
    FApplying = true;
    // The caption stays readable: a default of 40 under a caption that needs 65 gives 65.
    FView->horizontalHeader()->resizeSection(section, qMax(width, FView->horizontalHeader()->sectionSizeHint(section)));
    FApplying = false;
    widenUnsizedColumn(field);
}

void TGrid::SetColumnWidth(int field, int width)
{
    TColumnState* s = state(field);
    if (!s || width <= 0)
        return;
    // The width is stored directly, since onSectionResized ignores the resize made under the flag.
    // For a hidden column it takes effect when the column is shown.
    s->Width = width;
    FApplying = true;
    FView->horizontalHeader()->resizeSection(TMemTableModel::ColumnOfField(field), width);
    FApplying = false;
}

bool TGrid::ColumnVisible(int field) const
{
    return FTable && field >= 0 && field < FieldCount() &&
           !FView->isColumnHidden(TMemTableModel::ColumnOfField(field));
}

void TGrid::SetColumnVisible(int field, bool visible)
{
    TColumnState* s = state(field);
    if (!s)
        return;
    const int section = TMemTableModel::ColumnOfField(field);
    // A hidden column keeps the width it had for its showing again; hiding or showing it gives it no width of
    // its own, so it still fits what it shows.
    if (s->Width <= 0 && !FView->isColumnHidden(section))
        s->HiddenWidth = FView->horizontalHeader()->sectionSize(section);
    s->Hidden = !visible;
    FApplying = true;
    // The section must be shown before its size is set and measured, so this comes ahead of the
    // resize and the widening.
    FView->setColumnHidden(section, !visible);
    if (visible && (s->Width > 0 || s->HiddenWidth > 0))
        FView->horizontalHeader()->resizeSection(section, s->Width > 0 ? s->Width : s->HiddenWidth);
    FApplying = false;
    if (visible)
        widenUnsizedColumn(field);
    FFooter->update();
    FFilterRow->Place();
    if (!FBands.isEmpty())
        bandsChanged();
}

// The model keeps the alignment by field name; the state is asked for here just to see that the
// field exists.
void TGrid::SetColumnAlignment(int field, Qt::Alignment alignment)
{
    if (state(field))
        FModel->SetAlignment(FieldName(field), alignment);
}

void TGrid::SetColumnDisplayFormat(int field, const QString& format)
{
    if (state(field))
        FModel->SetDisplayFormat(FieldName(field), format);
}

QString TGrid::ColumnCaption(int field) const
{
    if (!FTable || field < 0 || field >= FieldCount())
        return QString();
    return FModel->headerData(TMemTableModel::ColumnOfField(field), Qt::Horizontal).toString();
}

void TGrid::SetColumnCaption(int field, const QString& caption)
{
    if (!FTable || field < 0 || field >= FieldCount())
        return;
    // The caption belongs to the table; the model is then told, so that the header shows it, and
    // an unsized column may widen to the longer words.
    FTable->SetDisplayLabel(field, caption);
    FModel->CaptionsChanged();
    widenUnsizedColumn(field);
}

void TGrid::onSectionResized(int section, int, int newSize)
{
    // Hiding a section is reported as a resize to 0, which is no width to keep. The check column
    // needs no test: its field is -1, so state() gives null.
    if (FApplying || newSize <= 0)
        return;
    if (TColumnState* s = state(TMemTableModel::FieldOfColumn(section)))
        s->Width = newSize;
    FFooter->update();
}

// ---- Sort ---------------------------------------------------------------------------------

void TGrid::SortByField(int field, Qt::SortOrder order)
{
    if (!FTable || field < 0 || field >= FieldCount())
        return;
    // The table does the sorting, and the marker is then read back from it, not from the order
    // asked for.
    FTable->SortByField(field, order == Qt::AscendingOrder);
    syncMarker();
}

void TGrid::ClearSort()
{
    if (FTable)
        FTable->SetSortOrder(QString());
    syncMarker();
}

std::optional<Qt::SortOrder> TGrid::SortMarker(int field) const
{
    const QHeaderView* header = FView->horizontalHeader();
    // A negative field is refused first because -1 would map to section 0, the check column.
    if (field < 0 || header->sortIndicatorSection() != TMemTableModel::ColumnOfField(field))
        return std::nullopt;
    return header->sortIndicatorOrder();
}

// Brings the header's marker in line with the table, which alone decides the order. An inactive
// table or one with no sort field clears the marker.
void TGrid::syncMarker()
{
    const int field = FTable && FTable->Active() ? FTable->SortField() : -1;
    QHeaderView* header = FView->horizontalHeader();
    if (field < 0)
        header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header->setSortIndicator(TMemTableModel::ColumnOfField(field),
                                 FTable->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TGrid::ClickTitle(int field)
{
    if (!FTable || !FTable->Active() || field < 0 || field >= FieldCount())
        return;
    // A title sorter replaces the grid's own sorting altogether; FTitleClick is told in both
    // cases, after the marker shows the new order.
    if (FTitleSorter) {
        FTitleSorter(*this, field);
    } else {
        const std::optional<Qt::SortOrder> marker = SortMarker(field);
        // An unmarked column sorts ascending, then each further click turns the order: ascending,
        // descending, ascending. The marker must therefore agree with the table before this is
        // reached.
        const bool ascending = !marker || *marker == Qt::DescendingOrder;
        FTable->SortByField(field, ascending);
    }
    syncMarker();
    if (FTitleClick)
        FTitleClick(*this, field);
}

// If the header's flip were left in place, the first click on an unsorted column would find it
// marked ascending and sort it descending.
void TGrid::onSectionClicked(int section)
{
    // The header has flipped its own marker already; the table's order decides it.
    syncMarker();
    const int field = TMemTableModel::FieldOfColumn(section);
    if (field >= 0)
        ClickTitle(field);
}

void TGrid::syncCurrent()
{
    // While the view is passing its own row to the table, there is nothing to carry back.
    if (FSyncing || !FTable || !FTable->Active())
        return;
    const int row = FTable->RecNo();
    if (row < 0 || row >= FModel->rowCount())
        return;
    FSyncing = true;
    // The cursor stays in its column as the row changes; with no current cell it starts in column
    // 1, the first field, as column 0 holds the marks.
    int column = FView->currentIndex().isValid() ? FView->currentIndex().column() : 1;
    FView->setCurrentIndex(FModel->index(row, column));
    FSyncing = false;
}

// ---- Footer -------------------------------------------------------------------------------

void TGrid::SetFooterVisible(bool visible) { FFooter->setVisible(visible); }

// Tests the footer's own hidden flag, so the answer is right even before the grid or its tab is on
// screen.
bool TGrid::FooterVisible() const { return !FFooter->isHidden(); }

void TGrid::SetFooter(int field, TFooterKind kind, const QString& text)
{
    TColumnState* s = state(field);
    if (!s)
        return;
    s->Footer = kind;
    s->FooterText = text;
    invalidateFooter();
}

// Only marks the texts as stale; they are worked out when next asked for, so a run of changes
// costs one computation.
void TGrid::invalidateFooter()
{
    FFooterDirty = true;
    if (FFooter->isVisible())
        FFooter->update();
}

void TGrid::computeFooter() const
{
    FFooterDirty = false;
    const int fields = FieldCount();
    // Every text starts empty, which is what remains for an inactive table, a column without state
    // and the sum of a field that is neither Decimal nor Largeint.
    FFooterTexts.assign(size_t(fields), QString());
    if (!FTable || !FTable->Active())
        return;
    const int rows = FTable->RecordCount();
    // What the filters hide is not counted.
    const auto counted = [this](int row) { return RowShown(row); };
    for (int field = 0; field < fields; ++field) {
        const TColumnState* s = state(field);
        if (!s)
            continue;
        QString& out = FFooterTexts[size_t(field)];
        switch (s->Footer) {
        case TFooterKind::None:
            break;
        case TFooterKind::Text:
            out = s->FooterText;
            break;
        case TFooterKind::Count: {
            int shown = 0;
            for (int r = 0; r < rows; ++r)
                shown += counted(r) ? 1 : 0;
            out = QString::number(shown);
            break;
        }
        case TFooterKind::Sum: {
            const TFieldType type = FTable->Field(field).DataType;
            // Wider than any cell, so a sum of many large values cannot overflow.
            __int128 sum = 0;
            if (type == TFieldType::Decimal || type == TFieldType::Largeint) {
                // The integers and the decimals' raw units, no variant made for each.
                qint64 value = 0;
                // The cell is read before the row is tested; cells for which CellNumber gives
                // false add nothing.
                for (int r = 0; r < rows; ++r)
                    if (FTable->CellNumber(r, field, value) && counted(r))
                        sum += value;
                out = type == TFieldType::Decimal
                          ? Decimal::format(sum, 2, 8, FModel->DecimalSeparator(), TMemTableModel::GroupSeparator())
                          : int128ToString(sum);
            }
            break;
        }
        }
    }
}

QString TGrid::FooterText(int field) const
{
    // The size is compared too, so that a table whose number of fields has changed is never
    // answered from the old texts.
    if (FFooterDirty || FFooterTexts.size() != size_t(FieldCount()))
        computeFooter();
    return field >= 0 && size_t(field) < FFooterTexts.size() ? FFooterTexts[size_t(field)] : QString();
}

// ---- Search panel -------------------------------------------------------------------------

void TGrid::SetSearchPanelVisible(bool visible) { FSearchPanel->setVisible(visible); }

bool TGrid::SearchPanelVisible() const { return !FSearchPanel->isHidden(); }

// Searches the shown rows and visible columns for the text as displayed, in any case of letters,
// and makes the first hit current. False leaves the current row as it was.
bool TGrid::FindText(const QString& text, bool next)
{
    if (!FTable || !FTable->Active() || text.isEmpty() || FTable->IsEmpty())
        return false;
    const int rows = FTable->RecordCount();
    std::vector<int> fields;
    for (int f = 0; f < FieldCount(); ++f)
        if (ColumnVisible(f))
            fields.push_back(f);
    // With 10 rows and row 8 current, the next search reads 9, then 0 to 8, so the current row
    // comes last and is found again if it is the only hit. From row 9 the start is 10, which the
    // remainder turns into 0.
    const int start = next ? FTable->RecNo() + 1 : 0;
    for (int k = 0; k < rows; ++k) {
        const int row = (start + k) % rows;
        if (!next && start + k >= rows)
            break;
        if (!RowShown(row))
            continue;
        for (int f : fields)
            if (FModel->DisplayText(row, f).contains(text, Qt::CaseInsensitive)) {
                FTable->SetRecNo(row);
                FView->scrollTo(FModel->index(row, TMemTableModel::ColumnOfField(f)));
                return true;
            }
    }
    return false;
}

// ---- Title filter -------------------------------------------------------------------------

void TGrid::SetFilterRowVisible(bool visible)
{
    FFilterRow->setVisible(visible);
    if (visible)
        FFilterRow->Rebuild();
}

bool TGrid::FilterRowVisible() const { return !FFilterRow->isHidden(); }

QLineEdit* TGrid::FilterEdit(int field) const { return FFilterRow->Edit(field); }

// An unchanged text returns at once, without another pass over the rows.
void TGrid::SetColumnFilter(int field, const QString& text)
{
    TColumnState* s = state(field);
    if (!s || s->Filter == text)
        return;
    // Stored before the edit is touched: if the edit's change comes back here, it meets an equal
    // text and ends at the check above.
    s->Filter = text;
    if (QLineEdit* edit = FFilterRow->Edit(field); edit && edit->text() != text)
        edit->setText(text);
    applyFilter();
}

QString TGrid::ColumnFilter(int field) const
{
    const TColumnState* s = state(field);
    return s ? s->Filter : QString();
}

// Empties the filter texts of every column with state, even one the present table lacks, and
// filters once at the end. The filter set by SetRowFilter stays in force.
void TGrid::ClearFilters()
{
    for (TColumnState& s : FColumns)
        s.Filter.clear();
    if (!FFilterRow->isHidden())
        FFilterRow->Rebuild();
    applyFilter();
}

void TGrid::SetRowFilter(std::function<bool(int row)> filter)
{
    // The function is kept and called again on later passes, so whatever it refers to must live
    // until it is replaced; an empty one removes the filter.
    FRowFilter = std::move(filter);
    applyFilter();
}

bool TGrid::RowShown(int row) const
{
    // With no filter in force the view need not be asked about any row.
    return !FFiltered || !FView->isRowHidden(row);
}

std::vector<int> TGrid::ShownRows() const
{
    std::vector<int> rows;
    const int count = FTable && FTable->Active() ? FTable->RecordCount() : 0;
    rows.reserve(size_t(count));
    for (int r = 0; r < count; ++r)
        if (RowShown(r))
            rows.push_back(r);
    return rows;
}

// A row is shown when the row filter accepts it and each filtered column's displayed text contains
// that column's filter text, in any case of letters.
void TGrid::applyFilter()
{
    std::vector<std::pair<int, QString>> filters;
    for (int field = 0; field < FieldCount(); ++field)
        if (const TColumnState* s = state(field); s && !s->Filter.isEmpty())
            filters.emplace_back(field, s->Filter);
    // FFiltered still tells of the previous pass: when the last filter has just been taken away,
    // one more pass is needed to show the hidden rows again.
    if (filters.empty() && !FRowFilter && !FFiltered)
        return;
    // A reset view has shown every row again; the filters decide each row anew.
    const int rows = FTable && FTable->Active() ? FModel->rowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        bool shown = !FRowFilter || FRowFilter(r);
        for (const auto& [field, text] : filters)
            if (!FModel->DisplayText(r, field).contains(text, Qt::CaseInsensitive)) {
                shown = false;
                break;
            }
        // The view is called just for rows whose state changes: hidden and shown being equal means
        // the two disagree, as in a hidden row (true) that should now be shown (true).
        if (FView->isRowHidden(r) == shown)
            FView->setRowHidden(r, !shown);
    }
    // Must be set before the lines below, because RowShown reads it and would otherwise call every
    // row shown.
    FFiltered = !filters.empty() || bool(FRowFilter);
    // The current row is one the user can see, so that what acts on it acts on a row shown.
    if (FFiltered && FTable && FTable->RecNo() >= 0 && !RowShown(FTable->RecNo()))
        for (int r = 0; r < rows; ++r)
            if (RowShown(r)) {
                // The first shown row from the top becomes current; if the filters hide every row,
                // the current one stays where it is.
                FTable->SetRecNo(r);
                break;
            }
    invalidateFooter();
    emit filterChanged();
}

// ---- Bands -------------------------------------------------------------------------------

int TGrid::AddBand(const QString& caption)
{
    FBands.append(caption);
    bandsChanged();
    // The index returned is what SetColumnBand and the caption methods take; bands are appended at
    // the end, so earlier indexes keep their meaning.
    return int(FBands.size()) - 1;
}

QString TGrid::BandCaption(int band) const
{
    return band >= 0 && band < FBands.size() ? FBands[band] : QString();
}

void TGrid::SetBandCaption(int band, const QString& caption)
{
    if (band < 0 || band >= FBands.size() || FBands[band] == caption)
        return;
    FBands[band] = caption;
    bandsChanged();
}

void TGrid::SetColumnBand(int field, int band)
{
    TColumnState* s = state(field);
    if (!s)
        return;
    // An index with no band, such as 3 when there are three, takes the column out of its band.
    s->Band = band >= 0 && band < FBands.size() ? band : -1;
    bandsChanged();
}

int TGrid::ColumnBand(int field) const
{
    const TColumnState* s = state(field);
    return s ? s->Band : -1;
}

// updateGeometries is a protected slot of the view, hence the call by name; it asks the header for
// its sizeHint again. The repaint is needed besides, for a caption may change while the height
// stays the same.
void TGrid::bandsChanged()
{
    // The header's height follows whether any band is shown.
    QMetaObject::invokeMethod(FView, "updateGeometries");
    FBandHeader->viewport()->update();
}

// ---- Check column -------------------------------------------------------------------------

void TGrid::SetCheckColumnVisible(bool visible)
{
    FCheckColumn = visible;
    // The whole column state is laid on again, which shows or hides section 0 and gives it its
    // fixed width.
    applyColumnState();
}
