/*
 * Shows operators' payment forms in a grid and lets the user change which gateway serves each one.
 * A server answer is kept in FAnswer and painted by writeRow; grid row r and FAnswer row r are the
 * same form, so the rows must not be sorted or removed separately. Focusing a row rebuilds
 * FHowItems, the choices the gateway cell's editor offers. A changed gateway cell is marked "*",
 * and those marks decide which rows are sent or painted again from FAnswer. FFilling is raised
 * while code paints cells, so that painting does not count as an edit. THowOperatorsScreen holds
 * this logic, and TfmAdmHowOperators supplies the server commands and the sending.
 */
#include "services/gateways/AdmHowOperators.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/grid/BandHeader.h"
#include "platform/ui/MessageService.h"
#include "services/gateways/AdmHowChecklist.h"
#include "services/gateways/AdmHowFor.h"
#include "services/gateways/AdmHowPossible.h"
#include "services/gateways/HowXml.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ColumnFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Looks a cell up by column name. An unknown column, a row out of range or a row shorter than the
// header gives an empty string, so callers can't tell a missing value from an empty one.
QString THowOperatorsTable::Value(int row, const QString& column) const
{
    const int c = Columns.indexOf(column);
    if (c < 0 || row < 0 || row >= Rows.size() || c >= Rows[row].size())
        return QString();
    return Rows[row][c];
}

// Writes into an existing row and a known column only; it adds neither rows nor columns and
// returns false instead.
bool THowOperatorsTable::SetValue(int row, const QString& column, const QString& value)
{
    const int c = Columns.indexOf(column);
    if (c < 0 || row < 0 || row >= Rows.size())
        return false;
    // A row may hold fewer cells than there are columns. Writing column 4 of a row with 2 cells
    // first appends 3 empty ones, so that the index below is valid.
    while (Rows[row].size() <= c)
        Rows[row].append(QString());
    Rows[row][c] = value;
    return true;
}

namespace {

// The start of a gateway cell whose gateway is not connected to the form. writeRow puts it there,
// and btnApplyClick and currentHow test for it, so the three depend on the same text.
const QString kNotConnected = QStringLiteral("--------");
// Joins number and name in gateway texts, as in "7 - Alpha". Cells are taken apart again at its
// first occurrence, so a name may contain it but a number must not.
const QString kSplit = QStringLiteral(" - ");

// Without dmApi the message key itself is returned, so a box still has some text.
QString operatorsMsg(const char* name)
{
    return dmApi ? dmApi->LangMsg.GetMessage(QLatin1String(name)) : QLatin1String(name);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Closing the box or answering anything but Yes counts as a refusal.
bool ask(const QString& title, const QString& text, QWidget* parent)
{
    return ui::messages().ask(ui::MessageKind::Confirmation, title, text, parent) == ui::Answer::Yes;
}

// An integer with blanks between thousands; other texts as they came.
QString integerText(const QString& wire)
{
    bool ok = false;
    const double v = QString(wire).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return wire;
    const qint64 whole = std::llround(v);
    // The sign is taken off before grouping and put back at the end, so that it is not counted as
    // a digit.
    const QString digits = QString::number(whole < 0 ? -whole : whole);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A blank goes in where the number of digits still to come is a multiple of three: for
        // 1234568 before i = 1 (6 left) and i = 4 (3 left). i > 0 prevents a leading blank for
        // lengths such as 6. The no-break space keeps the number on one line.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QChar(0x00A0);
        out += digits.at(i);
    }
    return whole < 0 ? QLatin1Char('-') + out : out;
}

// "Шлюз" offers the focused form's connected gateways.
class THowDelegate : public QStyledItemDelegate
{
public:
    // The screen is also the Qt parent, so the delegate is deleted with it and FScreen stays valid
    // for the delegate's life.
    THowDelegate(THowOperatorsScreen* screen) : QStyledItemDelegate(screen), FScreen(screen) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cbHowEditor"));
        // HowItems belongs to the focused row, not to the index being edited, so focusRow must
        // have run for this row before its editor opens.
        combo->addItems(FScreen->HowItems());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // A combo box selects its first item when filled. A cell whose text is not among the
        // items, such as a not connected one, gives -1 here and leaves the box blank, so nothing
        // is chosen for the user.
        combo->setCurrentIndex(combo->findText(index.data().toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // Writes only a real, different choice. Opening and closing the editor without choosing
        // therefore raises no itemChanged and leaves the row unmarked.
        if (combo->currentIndex() >= 0 && combo->currentText() != index.data().toString())
            model->setData(index, combo->currentText());
    }

private:
    THowOperatorsScreen* FScreen;
};

// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression.
template <class W>
W* operatorsNamed(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

THowOperatorsScreen::THowOperatorsScreen(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet) {}

THowOperatorsScreen::~THowOperatorsScreen() = default;

// Creates the widgets and connects them but asks the server for nothing. Older() picks between two
// layouts: it hides the daily turnover column and the group for the current operator, and
// otherwise the context menu and the refresh on choosing a group are added.
void THowOperatorsScreen::buildUi()
{
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Группа:"), this));
    cbGroup = operatorsNamed(new QComboBox(this), "cbGroup");
    cbGroup->setMinimumWidth(200);
    filters->addWidget(cbGroup);
    chkWorkOperator = operatorsNamed(new QCheckBox(QStringLiteral("Отображать только рабочих операторов"), this), "chkWorkOperator");
    chkWorkGate = operatorsNamed(new QCheckBox(QStringLiteral("Только рабочие шлюзы"), this), "chkWorkGate");
    chkActiveGate = operatorsNamed(new QCheckBox(QStringLiteral("Только активные шлюзы"), this), "chkActiveGate");
    // The three filters start switched on, so the first list is the narrowest one until the user
    // clears a box and refreshes.
    for (QCheckBox* box : {chkWorkOperator, chkWorkGate, chkActiveGate}) {
        box->setChecked(true);
        filters->addWidget(box);
    }
    filters->addStretch(1);

    auto* actions = new QHBoxLayout;
    btnRefresh = operatorsNamed(new QPushButton(QStringLiteral("Обновить"), this), "btnRefresh");
    btnApply = operatorsNamed(new QPushButton(QStringLiteral("Применить"), this), "btnApply");
    btnReset = operatorsNamed(new QPushButton(QStringLiteral("Сбросить"), this), "btnReset");
    btnPossible = operatorsNamed(new QPushButton(QStringLiteral("Переключение \"по-возможности\""), this), "btnPossible");
    for (QPushButton* b : {btnRefresh, btnApply, btnReset, btnPossible})
        actions->addWidget(b);
    actions->addStretch(1);

    gbSelected = operatorsNamed(new QGroupBox(QStringLiteral(" С выделенными "), this), "gbSelected");
    auto* sl = new QHBoxLayout(gbSelected);
    btnSelectAll = operatorsNamed(new QToolButton(gbSelected), "btnSelectAll");
    btnSelectAll->setText(QStringLiteral("[v]"));
    btnSelectAll->setToolTip(QStringLiteral("Выделить все"));
    btnUnselectAll = operatorsNamed(new QToolButton(gbSelected), "btnUnselectAll");
    btnUnselectAll->setText(QStringLiteral("[ ]"));
    btnUnselectAll->setToolTip(QStringLiteral("Убрать выделение со всех"));
    cbHowBatch = operatorsNamed(new QComboBox(gbSelected), "cbHowBatch");
    cbHowBatch->setMinimumWidth(240);
    btnSet = operatorsNamed(new QPushButton(QStringLiteral("Установить"), gbSelected), "btnSet");
    sl->addWidget(btnSelectAll);
    sl->addWidget(btnUnselectAll);
    sl->addWidget(cbHowBatch);
    sl->addWidget(btnSet);
    sl->addStretch(1);

    gbCurrent = operatorsNamed(new QGroupBox(QStringLiteral(" На текущего оператора "), this), "gbCurrent");
    auto* cl = new QHBoxLayout(gbCurrent);
    lblOperator = operatorsNamed(new QLabel(QStringLiteral("<  Выберите оператора  >"), gbCurrent), "lblOperator");
    // The fixed least width keeps a long operator's name from widening the screen; the tip holds it whole.
    lblOperator->setMinimumWidth(200);
    btnHowSettings = operatorsNamed(new QPushButton(QStringLiteral("Настройка выбранного шлюза"), gbCurrent), "btnHowSettings");
    btnAddHow = operatorsNamed(new QPushButton(QStringLiteral("Добавить шлюз"), gbCurrent), "btnAddHow");
    btnDeleteHow = operatorsNamed(new QPushButton(QStringLiteral("Удалить шлюз"), gbCurrent), "btnDeleteHow");
    btnRecommend = operatorsNamed(new QToolButton(gbCurrent), "btnRecommend");
    btnRecommend->setText(QStringLiteral("★"));
    btnRecommend->setToolTip(QStringLiteral("Сделать шлюз рекомендуемым"));
    btnChecklist = operatorsNamed(new QToolButton(gbCurrent), "btnChecklist");
    btnChecklist->setText(QStringLiteral("≡"));
    btnChecklist->setToolTip(QStringLiteral("Настроить список выбора"));
    btnResetRow = operatorsNamed(new QPushButton(QStringLiteral("Сбросить изменения"), gbCurrent), "btnResetRow");
    cl->addWidget(lblOperator, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{btnHowSettings, btnAddHow, btnDeleteHow, btnRecommend,
                                                      btnChecklist, btnResetRow})
        cl->addWidget(w);
    btnResetRow->setVisible(Older());

    // One above the other: side by side the two groups are wider than a 1024-pixel screen.
    auto* groups = new QVBoxLayout;
    groups->addWidget(gbSelected);
    groups->addWidget(gbCurrent);

    ViewMain = operatorsNamed(new QTableWidget(0, ColumnCount, this), "ViewMain");
    ViewMain->setHorizontalHeader(new TBandHeader(ViewMain, [](int) { return QStringLiteral("Платежная форма"); }));
    ViewMain->setHorizontalHeaderLabels({QStringLiteral("Изм."), QStringLiteral("Выделить"), QStringLiteral("№ формы"),
                                         QStringLiteral("Название"), QStringLiteral("Шлюз"),
                                         QStringLiteral("Рекомендуемый шлюз"), QStringLiteral("Группа"),
                                         QStringLiteral("Средний дневной оборот")});
    ViewMain->verticalHeader()->hide();
    ViewMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    ViewMain->setSelectionMode(QAbstractItemView::SingleSelection);
    ViewMain->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                              | QAbstractItemView::EditKeyPressed);
    ViewMain->setItemDelegateForColumn(cHow, new THowDelegate(this));
    ViewMain->setWordWrap(false);
    // The values follow the column order of the captions above. A new column needs its own value
    // here, since a missing one would be zero and make the column invisible.
    const int widths[ColumnCount] = {36, 64, 64, 200, 240, 180, 170, 120};
    for (int c = 0; c < ColumnCount; ++c)
        ViewMain->setColumnWidth(c, widths[c]);
    WidenToCaptions(ViewMain);
    ViewMain->setColumnHidden(cDayAmount, Older());
    // A child of the viewport, so it lies over the empty grid body below the header. It is in no
    // layout, hence the fixed geometry; updateEmpty shows and hides it.
    lblEmpty = operatorsNamed(new QLabel(QStringLiteral("<Список форм не загружен. Нажмите \"Обновить\">"), ViewMain->viewport()),
                     "lblEmpty");
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setGeometry(0, 0, 600, 40);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(actions);
    layout->addLayout(groups);
    layout->addWidget(ViewMain, 1);

    // Turns a member function into a slot that runs inside GuardedAction. The handler is captured
    // by value because the slots live on after buildUi has returned and its locals are gone.
    auto guarded = [this](auto handler) { return [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); }; };
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnRefreshClick(); }); });
    connect(btnApply, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnApplyClick));
    connect(btnReset, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnResetClick));
    connect(btnResetRow, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnResetRowClick));
    connect(btnPossible, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnPossibleClick));
    connect(btnSet, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnSetClick));
    connect(btnSelectAll, &QToolButton::clicked, this, [this] { SelectAll(true); });
    connect(btnUnselectAll, &QToolButton::clicked, this, [this] { SelectAll(false); });
    connect(btnHowSettings, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnHowSettingsClick));
    connect(btnAddHow, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnAddHowClick));
    connect(btnDeleteHow, &QPushButton::clicked, this, guarded(&THowOperatorsScreen::btnDeleteHowClick));
    connect(btnRecommend, &QToolButton::clicked, this, guarded(&THowOperatorsScreen::btnRecommendClick));
    connect(btnChecklist, &QToolButton::clicked, this, guarded(&THowOperatorsScreen::btnChecklistClick));
    // Moving between cells of one row does not rebuild the gateway choices; only a change of row
    // does. The FFilling test skips the moves that happen while the rows are being replaced.
    connect(ViewMain, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row >= 0 && row != previous && !FFilling)
            focusRow(row);
    });
    // Checking a row or painting it raises this signal too, so only a change in the gateway column
    // made outside FFilling marks the row. Both the cell editor and btnSetClick rely on this to
    // get their "*".
    connect(ViewMain, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FFilling || item->column() != cHow)
            return;
        const QSignalBlocker block(ViewMain);
        ViewMain->item(item->row(), cEdit)->setText(QStringLiteral("*"));
    });
    // The group box reacts to activated, which Qt emits for the user's choice only, so filling the
    // box in loadLists sends no request.
    if (!Older()) {
        // Closing the group list asks for its forms.
        connect(cbGroup, &QComboBox::activated, this, [this] { GuardedAction([this] { btnRefreshClick(); }); });
        pmGrid = operatorsNamed(new QMenu(this), "pmGrid");
        QAction* miSettings = pmGrid->addAction(QStringLiteral("Настройка выбранного шлюза"));
        connect(miSettings, &QAction::triggered, this, guarded(&THowOperatorsScreen::btnHowSettingsClick));
        ViewMain->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ViewMain, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            pmGrid->popup(ViewMain->viewport()->mapToGlobal(pos));
        });
    } else {
        gbCurrent->hide();
    }
    updateEmpty();
}

// The widgets must exist before the load starts, because loadLists fills cbHowBatch and cbGroup.
void THowOperatorsScreen::Open()
{
    buildUi();
    // The gateways and groups come from the server once the tab may open.
    LoadAfterRightCheck(this, [this] { loadLists(); });
}

// Loads the gateways first and then the groups. Without the gateways the screen stays unopened and
// the groups are not asked for; without the groups it still works, with the single "==ВСЕ==" item.
void THowOperatorsScreen::loadLists()
{
    THowOperatorsTable hows;
    QString text;
    if (!Request(HowsRequest(), &hows, text))
        return;
    // showEvent requests the first list only once this is set, so a failed gateway request also
    // holds back the automatic list.
    FOpened = true;
    for (int r = 0; r < hows.Rows.size(); ++r) {
        const QString num = hows.Value(r, QStringLiteral("num"));
        const QString name = hows.Value(r, QStringLiteral("name"));
        FHows.append({num, name});
        ComboAddItem(cbHowBatch, num + kSplit + name, num);
    }
    // Filling the box selected its first item. Clearing that makes btnSetClick insist on a
    // deliberate choice before it changes rows.
    cbHowBatch->setCurrentIndex(-1);
    if (dmApi)
        dmApi->SetFormLang(this);
    THowOperatorsTable groups;
    ComboAddItem(cbGroup, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    if (Request({QStringLiteral("Получение списка групп"), QStringLiteral("getlist_group"), QStringLiteral("semtra/direct.py"),
                 {{QStringLiteral("visible"), QStringLiteral("1")}}, QString()},
                &groups, text)) {
        // The first cell is the value sent as the group filter and the third is the text shown;
        // shorter rows are skipped, since row[2] would be out of range.
        for (const QStringList& row : groups.Rows)
            if (row.size() >= 3)
                ComboAddItem(cbGroup, row[2], row[0]);
    }
    cbGroup->setCurrentIndex(0);
}

void THowOperatorsScreen::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window,
    // and must not reload the list. FShown is set only after this test, so a show that comes
    // before the lists are loaded leaves the first request to a later one.
    if (event->spontaneous() || FShown || !FOpened)
        return;
    FShown = true;
    GuardedAction([this] { btnRefreshClick(); });
}

void THowOperatorsScreen::updateEmpty()
{
    lblEmpty->setVisible(ViewMain->rowCount() == 0);
}

// A cell without an item, including one in row -1 when nothing is current, reads as empty.
// currentHow and the reset methods count on this.
QString THowOperatorsScreen::CellText(int row, int column) const
{
    const QTableWidgetItem* item = ViewMain->item(row, column);
    return item ? item->text() : QString();
}

bool THowOperatorsScreen::RowSelected(int row) const
{
    const QTableWidgetItem* item = ViewMain->item(row, cSelect);
    return item && item->checkState() == Qt::Checked;
}

void THowOperatorsScreen::SetRowSelected(int row, bool selected)
{
    if (QTableWidgetItem* item = ViewMain->item(row, cSelect))
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

int THowOperatorsScreen::currentRow() const
{
    return ViewMain->currentRow();
}

// Returns the name of the first gateway with this number, or an empty string if the number is not
// in the loaded list.
QString THowOperatorsScreen::howName(const QString& num) const
{
    for (const auto& [n, name] : FHows)
        if (n == num)
            return name;
    return QString();
}

// Asks for the forms that match the filters and rebuilds the grid. On success unsent gateway
// choices and row checks are lost, since each row is painted anew; on failure false is returned
// and the old list with its marks stays.
bool THowOperatorsScreen::btnRefreshClick()
{
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    TRequest request{QStringLiteral("Получение списка операторов для настройки шлюзов"),
                     QStringLiteral("getlist_how_operators"),
                     FetchScript(),
                     {{QStringLiteral("group"), cbGroup->currentIndex() >= 0 ? ComboGetValue(cbGroup) : QStringLiteral("-1")},
                      {QStringLiteral("only_work_operator"), chkWorkOperator->isChecked() ? one : zero},
                      {QStringLiteral("only_work_gate"), chkWorkGate->isChecked() ? one : zero},
                      {QStringLiteral("only_active_gate"), chkActiveGate->isChecked() ? one : zero}},
                     QStringLiteral("how_operators")};
    THowOperatorsTable rows;
    QString text;
    if (!Request(request, &rows, text))
        return false;
    // Replaced only after the request succeeded, so FAnswer and the rows on screen keep describing
    // the same list.
    FAnswer = rows;
    {
        // Going through zero rows drops the old items and the current cell, so nothing of the
        // former list remains. Signals are blocked meanwhile, or the row change could call
        // focusRow while the grid and FAnswer differ.
        const QSignalBlocker block(ViewMain);
        FFilling = true;
        ViewMain->setRowCount(0);
        ViewMain->setRowCount(int(FAnswer.Rows.size()));
        FFilling = false;
    }
    for (int r = 0; r < FAnswer.Rows.size(); ++r)
        writeRow(r);
    updateEmpty();
    // With an empty answer no row gets the focus, so the choices and the caption of the former
    // operator are cleared here.
    FHowItems.clear();
    lblOperator->setText(QStringLiteral("<  Выберите оператора  >"));
    lblOperator->setToolTip(QString());
    if (ViewMain->rowCount() > 0) {
        ViewMain->setCurrentCell(0, cName);
        focusRow(0);
    }
    return true;
}

// Paints one row from FAnswer, creating the items on first use and reusing them later. It also
// clears the "*" mark and the row's check, so a reset deselects the row as well. FFilling is down
// on return, whatever it was before, so a caller that needs it must raise it again.
void THowOperatorsScreen::writeRow(int row)
{
    FFilling = true;
    auto set = [&](int column, const QString& text, Qt::ItemFlags flags) {
        QTableWidgetItem* item = ViewMain->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            ViewMain->setItem(row, column, item);
        }
        item->setFlags(flags);
        item->setText(text);
        return item;
    };
    const Qt::ItemFlags plain = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QString howList = FAnswer.Value(row, QStringLiteral("how_list"));
    const QString howCode = FAnswer.Value(row, QStringLiteral("how_code"));
    const QString how = FAnswer.Value(row, QStringLiteral("how"));
    // Compares whole numbers, not parts of the text: with how_list "3,17" the code "7" is not
    // connected. Splitting an empty list yields one empty string, which an empty code would match,
    // hence the isEmpty test. With "3,7", code "7" and name "Alpha" the cell reads "7 - Alpha";
    // otherwise it reads "-------- Alpha".
    const bool connected = !howCode.isEmpty() && howList.split(QLatin1Char(',')).contains(howCode);
    set(cEdit, QString(), plain);
    set(cSelect, QString(), plain | Qt::ItemIsUserCheckable)->setCheckState(Qt::Unchecked);
    set(cForm, FAnswer.Value(row, QStringLiteral("num")), plain)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    set(cName, FAnswer.Value(row, QStringLiteral("name")), plain);
    set(cHow, connected ? howCode + kSplit + how : kNotConnected + QLatin1Char(' ') + how, plain | Qt::ItemIsEditable);
    set(cRecomendHow, FAnswer.Value(row, QStringLiteral("recommend_how")), plain);
    set(cGroup, FAnswer.Value(row, QStringLiteral("group")), plain);
    set(cDayAmount, integerText(FAnswer.Value(row, QStringLiteral("day_amount"))), plain)
        ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FFilling = false;
}

// Makes a row the current operator: its name goes to the label and its connected gateways to
// FHowItems. They keep the order of FHows, and numbers in how_list that FHows lacks are not
// offered. A row outside FAnswer shows an error and leaves the former choices.
void THowOperatorsScreen::focusRow(int row)
{
    if (row < 0 || row >= FAnswer.Rows.size()) {
        ShowError(QStringLiteral("Row: not found"));
        return;
    }
    const QStringList list = FAnswer.Value(row, QStringLiteral("how_list")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    FHowItems.clear();
    for (const auto& [num, name] : FHows)
        if (list.contains(num))
            FHowItems.append(num + kSplit + name);
    lblOperator->setText(FAnswer.Value(row, QStringLiteral("name")));
    lblOperator->setToolTip(lblOperator->text());
}

// Sends the marked rows as one batch. Every marked row is checked before anything is sent, so one
// row without a usable gateway stops the whole batch and becomes the current cell.
void THowOperatorsScreen::btnApplyClick()
{
    QStringList rows;
    for (int r = 0; r < ViewMain->rowCount(); ++r) {
        if (CellText(r, cEdit).isEmpty())
            continue;
        const QString text = CellText(r, cHow);
        const int split = text.indexOf(kSplit);
        // The prefix is tested as well as the separator, because a not connected cell whose
        // gateway name contains " - " would otherwise pass and yield a wrong number.
        if (split < 0 || text.startsWith(kNotConnected)) {
            ShowError(operatorsMsg("message527") + QLatin1Char(' ') + quoted(CellText(r, cName)) + QStringLiteral(". \n")
                      + operatorsMsg("message528"));
            ViewMain->setCurrentCell(r, cHow);
            ViewMain->setFocus();
            return;
        }
        const QString form = CellText(r, cForm).trimmed();
        bool isNumber = false;
        const qint64 number = form.toLongLong(&isNumber);
        // A form number is sent in its plain form, "007" as "7"; text that is not a number goes as
        // it stands. Of "7 - Alpha" only the "7" before the separator is sent.
        rows.append(howxml::ShortRow(isNumber ? QString::number(number) : form, text.left(split), true));
    }
    if (rows.isEmpty()) {
        ShowError(operatorsMsg("message529"));
        return;
    }
    QString result;
    // On failure the marks stay, so the same rows can be sent again.
    if (!Request(BatchRequest(howxml::Request(rows)), nullptr, result))
        return;
    ShowInfo(result);
    const QSignalBlocker block(ViewMain);
    for (int r = 0; r < ViewMain->rowCount(); ++r)
        if (QTableWidgetItem* item = ViewMain->item(r, cEdit))
            item->setText(QString());
}

// Works from the last answer held in memory, without a request. Rows without a mark are not
// touched and keep their checks.
void THowOperatorsScreen::btnResetClick()
{
    for (int r = 0; r < ViewMain->rowCount(); ++r)
        if (!CellText(r, cEdit).isEmpty())
            writeRow(r);
}

void THowOperatorsScreen::btnResetRowClick()
{
    const int r = currentRow();
    if (r >= 0 && !CellText(r, cEdit).isEmpty())
        writeRow(r);
}

void THowOperatorsScreen::SelectAll(bool selected)
{
    for (int r = 0; r < ViewMain->rowCount(); ++r)
        SetRowSelected(r, selected);
}

// Puts the gateway chosen in the box into the checked rows. Nothing is sent yet: the changed rows
// only get their mark and wait for btnApplyClick.
void THowOperatorsScreen::btnSetClick()
{
    if (cbHowBatch->currentIndex() < 0) {
        RefuseTypedField(cbHowBatch, operatorsMsg("message530"));
        return;
    }
    const QString chosen = cbHowBatch->currentText();
    const QString chosenNum = ComboGetValue(cbHowBatch);
    for (int r = 0; r < ViewMain->rowCount(); ++r) {
        // A row already showing this gateway is skipped, so it gets no mark and is not sent
        // needlessly.
        if (!RowSelected(r) || CellText(r, cHow) == chosen)
            continue;
        // The chosen gateway can serve only a form it is connected to.
        const QStringList list = FAnswer.Value(r, QStringLiteral("how_list")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (list.contains(chosenNum)) {
            // Done without raising FFilling, so that itemChanged marks the row as edited.
            ViewMain->item(r, cHow)->setText(chosen);
            continue;
        }
        // The row that can't take the gateway is made current, so the user sees which form the
        // question is about. Yes goes on with the next row and leaves this one unchanged; another
        // answer ends the loop, while rows changed before it keep their new gateway.
        ViewMain->setCurrentCell(r, cHow);
        const QString question = operatorsMsg("message531") + QLatin1Char(' ') + quoted(howName(chosenNum)) + QLatin1Char(' ')
                                 + operatorsMsg("message532") + QLatin1Char(' ') + quoted(CellText(r, cName));
        if (!ask(operatorsMsg("message533"), question, this))
            break;
    }
}

// Splits the row's gateway cell into number and name at the first separator: "7 - Alpha - 2" gives
// "7" and "Alpha - 2". It reads the cell, not FAnswer, so an unsent choice counts. With no row, an
// empty cell or a not connected gateway it tells the user and returns false, leaving num and name
// unset.
bool THowOperatorsScreen::currentHow(int row, QString& num, QString& name) const
{
    const QString text = CellText(row, cHow);
    if (row < 0 || text.isEmpty() || text.startsWith(kNotConnected)) {
        ShowInfo(operatorsMsg("no_correct_how"));
        return false;
    }
    const int split = text.indexOf(kSplit);
    num = split < 0 ? text : text.left(split);
    name = split < 0 ? text : text.mid(split + kSplit.size());
    return true;
}

QString THowOperatorsScreen::formCaption(int row) const
{
    return CellText(row, cForm) + kSplit + CellText(row, cName);
}

// Disconnects the gateway shown in the current row from its form, after a confirmation. The
// recommended gateway is refused first; the comparison is by name, because that column holds a
// name and no number.
void THowOperatorsScreen::btnDeleteHowClick()
{
    const int r = currentRow();
    QString num, name;
    if (!currentHow(r, num, name))
        return;
    if (name == CellText(r, cRecomendHow)) {
        ShowInfo(operatorsMsg("not_found_recommended"));
        return;
    }
    if (!ask(operatorsMsg("confirm_del_gate"),
             operatorsMsg("a_u_shure_del_gate") + QLatin1Char(' ') + quoted(name) + QLatin1Char(' ') + operatorsMsg("for_provider")
                 + QLatin1Char(' ') + quoted(CellText(r, cName)) + QLatin1Char('?'),
             this))
        return;
    QString result;
    if (!Request({QStringLiteral("Администрирование - удаление шлюза для формы"), QStringLiteral("adm_delete_how_operator"),
                  QStringLiteral("semtra/admin.py"),
                  {{QStringLiteral("form"), CellText(r, cForm)}, {QStringLiteral("how"), num}}, QString()},
                 nullptr, result))
        return;
    // The local list is brought in line with the server without a refresh, which would drop unsent
    // edits in other rows. focusRow must come after SetValue, since it rebuilds the editor's
    // choices from how_list.
    QStringList list = FAnswer.Value(r, QStringLiteral("how_list")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    list.removeAll(num);
    FAnswer.SetValue(r, QStringLiteral("how_list"), list.join(QLatin1Char(',')));
    focusRow(r);
    // Emptying the cell is not the user's edit. Without FFilling the row would be marked, and
    // btnApplyClick would then stop at it for having no gateway.
    FFilling = true;
    ViewMain->item(r, cHow)->setText(QString());
    FFilling = false;
    ShowInfo(result);
}

// Makes the gateway shown in the current row the recommended one for its form, after a
// confirmation. Nothing is sent if it already is.
void THowOperatorsScreen::btnRecommendClick()
{
    const int r = currentRow();
    QString num, name;
    if (!currentHow(r, num, name))
        return;
    if (name == FAnswer.Value(r, QStringLiteral("recommend_how"))) {
        ShowInfo(operatorsMsg("selected_is_recommended"));
        return;
    }
    if (!ask(operatorsMsg("confirm_set_def"),
             operatorsMsg("a_u_shure_set_def_gate") + QLatin1Char(' ') + quoted(name) + QLatin1Char(' ')
                 + operatorsMsg("recommend_for_provider") + QLatin1Char(' ') + quoted(CellText(r, cName)) + QLatin1Char('?'),
             this))
        return;
    QString result;
    if (!Request({QStringLiteral("Администрирование - установка рекомендуемого шлюза"),
                  QStringLiteral("adm_set_recommend_how_operator"), QStringLiteral("semtra/admin.py"),
                  {{QStringLiteral("how"), num}, {QStringLiteral("form"), CellText(r, cForm)}}, QString()},
                 nullptr, result))
        return;
    // Both copies are updated: FAnswer, so that a later reset paints the new name, and the cell,
    // which btnDeleteHowClick compares to refuse deleting the recommended gateway.
    FAnswer.SetValue(r, QStringLiteral("recommend_how"), name);
    FFilling = true;
    ViewMain->item(r, cRecomendHow)->setText(name);
    FFilling = false;
    ShowInfo(result);
}

void THowOperatorsScreen::btnHowSettingsClick()
{
    const int r = currentRow();
    QString num, name;
    if (!currentHow(r, num, name))
        return;
    // Edit mode gets a single gateway, the one in the cell, as a pair of shown text and number.
    TfmAdmHowFor dialog(formCaption(r), {{CellText(r, cHow), num}}, CellText(r, cForm), false, this);
    dialog.Prepare();
    ExecModal(dialog);
}

// Offers only gateways not yet connected to the form. For how_list "3,7" and known gateways 3, 7
// and 12 the dialog lists just 12.
void THowOperatorsScreen::btnAddHowClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const QStringList list = FAnswer.Value(r, QStringLiteral("how_list")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<QPair<QString, QString>> offered;
    for (const auto& [num, name] : FHows)
        if (!list.contains(num))
            offered.append({num + kSplit + name, num});
    TfmAdmHowFor dialog(formCaption(r), offered, CellText(r, cForm), true, this);
    if (!Older())
        dialog.edtRealMaxlimit->setText(howfor::ShownMoney(QStringLiteral("1000000")));
    dialog.chkActive->setChecked(true);
    dialog.Prepare();
    ExecModal(dialog);
}

void THowOperatorsScreen::btnChecklistClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const QString text = CellText(r, cHow);
    // The dialog gets the number before the separator and the full cell text beside it; a cell
    // without a separator is passed whole as both.
    const int split = text.indexOf(kSplit);
    AdmHowChecklist(CellText(r, cForm), split < 0 ? text : text.left(split), text, CellText(r, cName), this);
}

// The dialog works with the gateways already loaded. Once it is accepted the user is asked before
// the list is reloaded, as btnRefreshClick discards choices not yet applied.
void THowOperatorsScreen::btnPossibleClick()
{
    TfmAdmHowPossible dialog(this);
    dialog.SetHows(FHows);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    if (ask(operatorsMsg("message526"), operatorsMsg("message525"), this))
        btnRefreshClick();
}

// ---- TfmAdmHowOperators ------------------------------------------------------------------------------------

TfmAdmHowOperators::TfmAdmHowOperators(QWidget* owner, QWidget* tabSheet) : THowOperatorsScreen(owner, tabSheet)
{
    setObjectName(QStringLiteral("fmAdmHowOperators"));
    setWindowTitle(QStringLiteral("Список операторов"));
    Open();
}

THowOperatorsScreen::TRequest TfmAdmHowOperators::HowsRequest() const
{
    return {QStringLiteral("Получение списка шлюзов"), QStringLiteral("adm_getlist_how"), QStringLiteral("semtra/admin.py"),
            {}, QString()};
}

// The caption is left empty, which Request passes on as a false last argument to SendCMDUI.
THowOperatorsScreen::TRequest TfmAdmHowOperators::BatchRequest(const QString& howXml) const
{
    return {QString(), QStringLiteral("adm_setlist_how_operator"), QStringLiteral("semtra/admin.py"),
            {{QStringLiteral("how_xml"), howXml}}, QString()};
}

// Sends one command and copies the answer into plain strings. A null table means that only the
// result text is wanted. On failure the error is shown here, so callers just return, and neither
// table nor resultText is changed.
bool TfmAdmHowOperators::Request(const TRequest& request, THowOperatorsTable* table, QString& resultText)
{
    IHybridArrayPtr params = CreateHybridArray();
    for (const auto& [name, value] : request.Params)
        params->SetItems(name, value);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr answer;
    // The order of the conditions matters: the answer is searched for a table only after the
    // command succeeded, and only if the caller wants one. An empty Table name takes the first
    // table, otherwise the named one is required. A missing table counts as a failure, like a
    // refused command.
    if (!dmApi
        || !dmApi->SendCMDUI(request.Caption, request.Cmd, request.Script, params, 1, 0, res, err, nullptr, true,
                             QString(), false, true, !request.Caption.isEmpty())
        || (table
            && !(request.Table.isEmpty() ? listload::FirstTable(res, answer, err)
                                         : listload::NamedTable(res, request.Table, answer, err)))) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return false;
    }
    resultText = res->GetResult_text();
    if (table) {
        // The caller's table may hold earlier data, so it is emptied before the new columns and
        // rows are appended.
        table->Columns.clear();
        table->Rows.clear();
        for (int c = 0; c < answer->GetColCount(); ++c)
            table->Columns.append(answer->GetHeader()->GetItemByIndex(c)->GetName());
        for (int r = 0; r < answer->GetRowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < answer->GetColCount(); ++c)
                row.append(listload::Cell(answer, r, c));
            table->Rows.append(row);
        }
    }
    return true;
}
