/*
 * Shows operator forms with their gateways and lets the user change them cell by cell or in bulk,
 * then save. The filters go out in fetch, copyAnswer puts the answer into FTable behind an added
 * mark column, and layOutGrid sizes the columns and installs the click delegate. Edits from the
 * mouse, the keyboard and the mass panel end in setCell, and a change of a value to be saved sets
 * the row's mark. MarkedRows and sendRows build and send the request from the marked rows. A
 * refetch clears the marks, which is why Refresh asks first when some are set.
 */
#include "services/gateways/MultiprocessingGo.h"

#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/channel/SEMTRAOperation.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/CodeWords.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "platform/ui/MessageService.h"
#include "services/gateways/AdmHowPossible.h"
#include "services/gateways/HowXml.h"
#include "services/gateways/TransactParamsHows.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/export/GridExportSource.h"
#include "shell/lists/ColumnChooser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("semtra/module.py");
const QString kDirect = QStringLiteral("semtra/direct.py");
const QString kHowsCmd = QStringLiteral("getlist_how");
const QString kGroupsCmd = QStringLiteral("getlist_group");
const QString kListCmd = QStringLiteral("getlist_how_operators");
const QString kSaveCmd = QStringLiteral("setlist_how_operator");
const QString kNotChosen = QStringLiteral("Не выбран");
const QString kNoMarks = QStringLiteral("Необходимо отметить один или несколько шлюзов для применения настроек к ним.");
const QStringList kLeading{QStringLiteral("edit_param"), QStringLiteral("num"),          QStringLiteral("group"),
                           QStringLiteral("name"),       QStringLiteral("how_list"),     QStringLiteral("how"),
                           QStringLiteral("how_priority"), QStringLiteral("recommend_how"), QStringLiteral("delay")};

// Codes and field names are matched without regard to case, so "Ab" and "AB" count as the same
// code.
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Items are trimmed and blank ones dropped: " 5,, 9 " gives 5 and 9, and an empty text gives an
// empty list, which btnMassSetClick takes as a form without allowed gateways.
QStringList splitList(const QString& list)
{
    QStringList codes;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            codes.append(item.trimmed());
    return codes;
}

// Finds the key behind a displayed text by exact match, the first one winning. An empty result
// means the text is unknown, and ChooseCell then leaves the cell alone.
QString keyOfText(const QList<QPair<QString, QString>>& list, const QString& text)
{
    for (const auto& item : list)
        if (item.second == text)
            return item.first;
    return {};
}

QPushButton* makeGoButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QComboBox* makeCombo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // The box shows its longest item where there is room and shrinks on a small screen; the open list stays
    // as wide as its items.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMinimumContentsLength(18);
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [c] { c->setToolTip(c->currentText()); });
    // The empty first item leaves the value unchosen.
    ComboAddItem(c, QString(), QString());
    return c;
}

} // namespace

// The cells of the switching grid that are changed in place: a click toggles the mark's check box, the four
// lists drop down under the cell.
class THowGoDelegate : public QStyledItemDelegate
{
public:
    THowGoDelegate(TfmMultiprocessingGo* screen, QObject* parent) : QStyledItemDelegate(parent), FScreen(screen) {}

    // Returning true consumes the click, which is enough for the mark. For the list cells the
    // result is false, so the view finishes its own handling while the list waits for the timer.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QString field = fieldName(index);
        const int row = index.row();
        if (field == TfmMultiprocessingGo::MarkField) {
            FScreen->SetRowMarked(row, !FScreen->IsRowMarked(row));
            FScreen->afterMarksCounted();
            return true;
        }
        // The lambda runs after this call has returned, when option and index may no longer be
        // valid, so it gets copies of the rectangle, the row and the field name.
        const QRect rect = option.rect;
        QPointer<TfmMultiprocessingGo> screen = FScreen;
        // After the click is done, so that the row is current first.
        QTimer::singleShot(0, FScreen, [screen, row, field, rect] {
            if (screen)
                screen->showCellList(row, field, rect);
        });
        return false;
    }

private:
    // Lower case lets the names be compared with the literals used here whatever case the answer
    // has. A column outside the table gives an empty name, which matches neither the mark nor a
    // list field.
    QString fieldName(const QModelIndex& index) const
    {
        const TMemTable* table = FScreen->Table();
        const int field = TMemTableModel::FieldOfColumn(index.column());
        return table && field >= 0 && field < table->FieldCount() ? table->Field(field).Name.toLower() : QString();
    }

    TfmMultiprocessingGo* FScreen;
};

TfmMultiprocessingGo::TfmMultiprocessingGo(QWidget* owner, QWidget* tabSheet)
    : TChildForm(owner, tabSheet)
    , FTable(std::make_unique<TMemTable>())
    , FHowsMap(CreateHybridArray())
{
    setObjectName(QStringLiteral("fmMultiprocessingGo"));
    setWindowTitle(QStringLiteral("Переключение шлюзов"));

    auto* filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("pnlFilter"));
    lblForm = new QLabel(QStringLiteral("Номер формы:"), filters);
    lblForm->setObjectName(QStringLiteral("lblForm"));
    edtForm = NewAmountField(filters, "edtForm", QStringLiteral("Номер формы"), TAmountField::TKind::Code);
    edtForm->SetOptional(true);
    lblName = new QLabel(QStringLiteral("Название:"), filters);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(filters);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblGroup = new QLabel(QStringLiteral("Группа:"), filters);
    lblGroup->setObjectName(QStringLiteral("lblGroup"));
    cbGroup = new TCheckListCombo(filters);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->SetEmptyText(QStringLiteral("==ВСЕ=="));
    chkWork = new QCheckBox(QStringLiteral("Отображать только рабочих операторов"), filters);
    chkWork->setObjectName(QStringLiteral("chkWork"));
    chkWork->setChecked(true);

    btnRefresh = makeGoButton("btnRefresh", QStringLiteral("Обновить"), this);
    btnRefresh->setDefault(true);
    btnSave = makeGoButton("btnSave", QStringLiteral("Сохранить"), this);
    btnColumns = makeGoButton("btnColumns", QStringLiteral("Столбцы"), this);
    btnExport = makeGoButton("btnExport", QStringLiteral("Экспорт"), this);
    btnPossible = makeGoButton("btnPossible", QStringLiteral("Переключение \"по-возможности\"..."), this);
    btnPossible->setEnabled(false);

    gbMass = new QGroupBox(QStringLiteral(" Массовые изменения "), this);
    gbMass->setObjectName(QStringLiteral("gbMass"));
    cbMassHow = makeCombo("cbMassHow", gbMass);
    cbMassPriority = makeCombo("cbMassPriority", gbMass);
    cbMassRecommend = makeCombo("cbMassRecommend", gbMass);
    cbMassDelay = makeCombo("cbMassDelay", gbMass);
    btnMassSet = makeGoButton("btnMassSet", QStringLiteral("Установить"), gbMass);

    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetTable(FTable.get());
    // The priority modes and delays read as their texts, on screen and in the export; the cells keep the keys sent.
    codenames::ShowCodeWords(*Grid, QStringLiteral("how_priority"), TCodeWords(howxml::PriorityModes()));
    codenames::ShowCodeWords(*Grid, QStringLiteral("delay"), TCodeWords(howxml::DelayCodes()));
    Grid->SetGridKey(GridKeyName);
    // The mark's colour wins over the striping. Rows count from 0, so without marks the second,
    // fourth and so on are grey. The hook reads the mark from the table, so a repaint is enough to
    // show a changed one.
    Grid->SetRowColorHook([this](const TMemTable&, int row, QColor& background, QColor& foreground) {
        if (IsRowMarked(row))
            background = QColor(0xF7, 0xED, 0xAC);
        else if (row % 2 == 1)
            background = QColor(0xEF, 0xEF, 0xEF);
        foreground = Qt::black;
    });
    Grid->View()->setItemDelegate(new QStyledItemDelegate(Grid->View()));
    Grid->View()->installEventFilter(this);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miFormHows = pmGrid->addAction(QStringLiteral("Настройка шлюзов на форму"));
    miFormHows->setObjectName(QStringLiteral("miFormHows"));
    miFormHows->setEnabled(false);
    actRefresh = new QAction(QStringLiteral("Обновить"), this);
    actRefresh->setObjectName(QStringLiteral("actRefresh"));
    addAction(actRefresh);

    auto* filterGrid = new QGridLayout(filters);
    filterGrid->setContentsMargins(0, 0, 0, 0);
    filterGrid->addWidget(lblForm, 0, 0);
    filterGrid->addWidget(edtForm, 0, 1);
    filterGrid->addWidget(lblName, 1, 0);
    filterGrid->addWidget(edtName, 1, 1);
    filterGrid->addWidget(lblGroup, 2, 0);
    filterGrid->addWidget(cbGroup, 2, 1);
    filterGrid->addWidget(chkWork, 3, 0, 1, 2);
    filterGrid->setColumnMinimumWidth(1, 180);
    filterGrid->setRowStretch(4, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnRefresh, btnSave, btnColumns, btnExport})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* mass = new QGridLayout(gbMass);
    const QList<QPair<QString, QComboBox*>> massRows{{QStringLiteral("Шлюз:"), cbMassHow},
                                                     {QStringLiteral("Автоопределение шлюза:"), cbMassPriority},
                                                     {QStringLiteral("Рекомендуемый шлюз:"), cbMassRecommend},
                                                     {QStringLiteral("Задержка:"), cbMassDelay}};
    for (int i = 0; i < massRows.size(); ++i) {
        auto* label = new QLabel(massRows[i].first, gbMass);
        label->setObjectName(QStringLiteral("lblMass%1").arg(i + 1));
        mass->addWidget(label, i, 0);
        mass->addWidget(massRows[i].second, i, 1);
    }
    mass->addWidget(btnMassSet, 4, 1, Qt::AlignRight);
    auto* possible = new QVBoxLayout;
    possible->addWidget(btnPossible);
    possible->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(filters);
    top->addLayout(buttons);
    top->addWidget(gbMass);
    top->addLayout(possible);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid, 1);

    // Highlights the refresh button when a filter no longer matches the shown rows; changes made
    // while a fetch runs don't count. The highlight goes off in fetch once the request has
    // succeeded.
    auto markRefresh = [this] {
        if (!FFetching)
            SetHotTrackBtn(true, btnRefresh);
    };
    connect(edtForm, &QLineEdit::textChanged, this, markRefresh);
    connect(edtName, &QLineEdit::textChanged, this, markRefresh);
    connect(cbGroup->List(), &QListWidget::itemChanged, this, markRefresh);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(actRefresh, &QAction::triggered, this, [this] { Refresh(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnColumns, &QPushButton::clicked, this, [this] { btnColumnsClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnPossible, &QPushButton::clicked, this, [this] { btnPossibleClick(); });
    connect(btnMassSet, &QPushButton::clicked, this, [this] { btnMassSetClick(); });
    connect(miFormHows, &QAction::triggered, this, [this] { FormHows(false); });
    connect(Grid->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int field = TMemTableModel::FieldOfColumn(index.column());
        // The list cells and the mark take their clicks themselves.
        if (field >= 0 && field < FTable->FieldCount()) {
            const QString name = FTable->Field(field).Name.toLower();
            if (name == MarkField || name == QLatin1String("how") || name == QLatin1String("recommend_how")
                || name == QLatin1String("how_priority") || name == QLatin1String("delay"))
                return;
        }
        FormHows(true);
    });
    Grid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = Grid->View()->indexAt(pos);
        // Makes the clicked row current before the menu opens, since FormHows works on the current
        // record.
        if (index.isValid() && FTable->Active())
            FTable->SetRecNo(index.row());
        pmGrid->popup(Grid->View()->viewport()->mapToGlobal(pos));
    });

    // The mass combos hold just their empty item and FHows is empty until loadDictionaries has
    // run, so nothing before this point may rely on them.
    LoadAfterRightCheck(this, [this] { loadDictionaries(); });
}

TfmMultiprocessingGo::~TfmMultiprocessingGo()
{
    saveWidths();
}

void TfmMultiprocessingGo::closeEvent(QCloseEvent* event)
{
    saveWidths();
    TChildForm::closeEvent(event);
}

// Asks for gateways and groups in one batch and then judges the two answers separately, so a
// failed gateway list is reported and the groups are still loaded.
void TfmMultiprocessingGo::loadDictionaries()
{
    const ICollectionOperationPtr batch = CreateCollectionOperation(
        {CreateSEMTRAOperation(kHowsCmd, kModule), CreateSEMTRAOperation(kGroupsCmd, kDirect)});
    if (dmApi && dmApi->CMD())
        CreateThreadCollection()->Run(batch);

    QString err;
    IDataSetPtr hows;
    const IResultCMDPtr howsAnswer = batch->GetResult(kHowsCmd);
    if (!listload::Accepted(howsAnswer, err) || !listload::FirstTable(howsAnswer, hows, err)
        || !listload::HasColumns(hows, {QStringLiteral("num"), QStringLiteral("name")}, err)) {
        ShowError(err);
    } else {
        const int cNum = listload::Column(hows, QStringLiteral("num"));
        const int cName = listload::Column(hows, QStringLiteral("name"));
        for (int row = 0; row < hows->GetRowCount(); ++row) {
            // Trimmed because the codes are later compared with the trimmed items of how_list and
            // the values of the cells. FHows keeps the answer's order for the lists; FHowsMap
            // holds the same pairs for the dialog opened by btnPossibleClick.
            const QString code = listload::Cell(hows, row, cNum).trimmed();
            const QString name = listload::Cell(hows, row, cName);
            FHows.append({code, name});
            FHowsMap->SetItems(code, name);
        }
    }
    for (const auto& mode : howxml::PriorityModes())
        ComboAddItem(cbMassPriority, mode.second, mode.first);
    for (const auto& delay : howxml::DelayCodes())
        ComboAddItem(cbMassDelay, delay.second, delay.first);
    for (const auto& how : FHows) {
        ComboAddItem(cbMassHow, how.second, how.first);
        ComboAddItem(cbMassRecommend, how.second, how.first);
    }
    for (QComboBox* c : {cbMassHow, cbMassPriority, cbMassRecommend, cbMassDelay})
        c->setCurrentIndex(0);

    IDataSetPtr groups;
    const IResultCMDPtr groupsAnswer = batch->GetResult(kGroupsCmd);
    err.clear();
    if (!listload::Accepted(groupsAnswer, err) || !listload::FirstTable(groupsAnswer, groups, err)
        || !listload::HasColumnCount(groups, 3, err)) {
        ShowError(err);
        return;
    }
    // Keeps itemChanged silent while the list is filled; otherwise markRefresh could highlight the
    // button without the user having touched a filter.
    const QSignalBlocker block(cbGroup->List());
    for (int row = 0; row < groups->GetRowCount(); ++row)
        CheckListAddItem(cbGroup->List(), listload::Cell(groups, row, 2), listload::Cell(groups, row, 0).toInt());
}

// An inactive table, a row out of range, a missing field and an empty cell look the same to the
// caller: an empty string. Fields are looked up by name because their positions depend on the
// answer.
QString TfmMultiprocessingGo::Value(int row, const QString& field) const
{
    if (!FTable->Active() || row < 0 || row >= FTable->RecordCount())
        return {};
    const int f = FTable->FindField(field);
    return f < 0 ? QString() : FTable->Cell(row, f).toString();
}

QString TfmMultiprocessingGo::howName(const QString& code) const
{
    for (const auto& how : FHows)
        if (sameText(how.first, code))
            return how.second;
    return {};
}

// Writing works on the current record, so the method moves to the row, edits, posts and moves
// back; without the last step an edit elsewhere would shift the user's position. A missing field
// is ignored, but the row must be valid, as it isn't checked here.
void TfmMultiprocessingGo::setCell(int row, const QString& field, const QVariant& value)
{
    const int f = FTable->FindField(field);
    if (f < 0)
        return;
    const int current = FTable->RecNo();
    FTable->SetRecNo(row);
    FTable->Edit();
    FTable->SetValue(f, value);
    FTable->Post();
    if (current >= 0 && current != row)
        FTable->SetRecNo(current);
}

bool TfmMultiprocessingGo::IsRowMarked(int row) const
{
    const int f = FTable->FindField(MarkField);
    return f >= 0 && row >= 0 && row < FTable->RecordCount() && FTable->Cell(row, f).toBool();
}

// Skips the edit and post when the mark already has the wanted state. The save button isn't
// touched here, so callers that change several rows can recount once at the end.
void TfmMultiprocessingGo::SetRowMarked(int row, bool marked)
{
    if (IsRowMarked(row) != marked)
        setCell(row, MarkField, marked);
}

int TfmMultiprocessingGo::MarkedCount() const
{
    int count = 0;
    for (int row = 0; FTable->Active() && row < FTable->RecordCount(); ++row)
        count += IsRowMarked(row) ? 1 : 0;
    return count;
}

void TfmMultiprocessingGo::afterMarksCounted()
{
    SetHotTrackBtn(MarkedCount() > 0, btnSave);
}

QStringList TfmMultiprocessingGo::PriorityTexts()
{
    QStringList texts;
    for (const auto& mode : howxml::PriorityModes())
        texts.append(mode.second);
    return texts;
}

QStringList TfmMultiprocessingGo::DelayTexts()
{
    QStringList texts;
    for (const auto& delay : howxml::DelayCodes())
        texts.append(delay.second);
    return texts;
}

// Offers the gateways of the row's own how_list, in its order, as "code:name". With how_list "5,9"
// and just 5 known, as Alpha, the items are "5:Alpha" and ":Не выбран"; the last has an empty
// code, which clears the choice.
QStringList TfmMultiprocessingGo::RowHowItems(int row) const
{
    QStringList items;
    for (const QString& code : splitList(Value(row, QStringLiteral("how_list"))))
        for (const auto& how : FHows)
            if (sameText(how.first, code)) {
                items.append(how.first + QLatin1Char(':') + how.second);
                break;
            }
    items.append(QLatin1Char(':') + kNotChosen);
    return items;
}

// Takes the text of a chosen item back to the stored value. The mark is set when a value that gets
// saved changes; picking what the cell already has adds no mark.
void TfmMultiprocessingGo::ChooseCell(int row, const QString& field, const QString& chosen)
{
    if (!FTable->Active() || row < 0 || row >= FTable->RecordCount())
        return;
    const QString name = field.toLower();
    if (name == QLatin1String("how_priority") || name == QLatin1String("delay")) {
        const bool priority = name == QLatin1String("how_priority");
        const QString key = keyOfText(priority ? howxml::PriorityModes() : howxml::DelayCodes(), chosen);
        if (key.isEmpty() || sameText(key, Value(row, name)))
            return;
        setCell(row, name, key);
        SetRowMarked(row, true);
        SetHotTrackBtn(true, btnSave);
        return;
    }
    if (name != QLatin1String("how") && name != QLatin1String("recommend_how"))
        return;
    // Cuts at the first colon, so a name may contain more of them: "5:Alpha:2" gives code 5 and
    // name "Alpha:2", and ":Не выбран" gives an empty code and its text. Codes themselves must not
    // contain a colon.
    const int colon = chosen.indexOf(QLatin1Char(':'));
    const QString code = colon < 0 ? chosen : chosen.left(colon);
    const QString shown = colon < 0 ? QString() : chosen.mid(colon + 1);
    const QString codeField = name == QLatin1String("how") ? QStringLiteral("how_code")
                                                             : QStringLiteral("recommend_how_code");
    // The code is what the save sends. If it is unchanged, at most the shown name differs, so the
    // cell is rewritten and the row isn't marked.
    if (sameText(code, Value(row, codeField))) {
        setCell(row, name, shown);
        return;
    }
    setCell(row, codeField, code);
    setCell(row, name, shown);
    SetRowMarked(row, true);
}

// Reached from the mouse through a timer and from the keyboard directly, so the row is checked
// here; a field other than the four list fields opens nothing.
void TfmMultiprocessingGo::showCellList(int row, const QString& field, const QRect& cellRect)
{
    if (!FTable->Active() || row < 0 || row >= FTable->RecordCount())
        return;
    QStringList items;
    QString current;
    if (field == QLatin1String("how_priority")) {
        items = PriorityTexts();
        current = howxml::PriorityText(Value(row, field));
    } else if (field == QLatin1String("delay")) {
        items = DelayTexts();
        current = howxml::DelayText(Value(row, field));
    } else if (field == QLatin1String("how") || field == QLatin1String("recommend_how")) {
        items = RowHowItems(row);
        const QString code = Value(row, field == QLatin1String("how") ? QStringLiteral("how_code")
                                                                       : QStringLiteral("recommend_how_code"));
        // Built in the same form as the items of RowHowItems, since the check mark goes to the
        // item with an equal text. An empty code becomes ":Не выбран" and so finds the last item.
        current = code + QLatin1Char(':') + (code.isEmpty() ? kNotChosen : howName(code));
    } else {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmCellList"));
    menu.setMinimumWidth(cellRect.width());
    for (const QString& item : items) {
        QAction* a = menu.addAction(item);
        a->setCheckable(true);
        a->setChecked(item == current);
    }
    // The menu runs its own event loop and gives null when it is dismissed. The rows could have
    // changed by then, so ChooseCell checks the row again.
    QAction* chosen = menu.exec(Grid->View()->viewport()->mapToGlobal(cellRect.bottomLeft()));
    if (chosen)
        ChooseCell(row, field, chosen->text());
}

// The keyboard way to what THowGoDelegate does for the mouse: F2, Enter or Space toggles the mark,
// F2 or Enter opens a list. Handled keys return true so the view doesn't act on them as well.
bool TfmMultiprocessingGo::eventFilter(QObject* watched, QEvent* event)
{
    if (!Grid || watched != Grid->View() || event->type() != QEvent::KeyPress)
        return TChildForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool open = key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool toggle = open || key->key() == Qt::Key_Space;
    const QModelIndex index = Grid->View()->currentIndex();
    const int field = TMemTableModel::FieldOfColumn(index.column());
    // Enter on the numeric keypad carries KeypadModifier, so that one is let through; a
    // combination such as Ctrl+Enter goes on to the base class.
    if (!toggle || (key->modifiers() & ~Qt::KeypadModifier) || !index.isValid() || !FTable->Active() || field < 0
        || field >= FTable->FieldCount())
        return TChildForm::eventFilter(watched, event);
    const QString name = FTable->Field(field).Name.toLower();
    if (name == MarkField) {
        SetRowMarked(index.row(), !IsRowMarked(index.row()));
        afterMarksCounted();
        return true;
    }
    if (open && (name == QLatin1String("how") || name == QLatin1String("recommend_how")
                 || name == QLatin1String("how_priority") || name == QLatin1String("delay"))) {
        showCellList(index.row(), name, Grid->View()->visualRect(index));
        return true;
    }
    return TChildForm::eventFilter(watched, event);
}

void TfmMultiprocessingGo::saveWidths()
{
    if (Grid->FieldCount() == 0)
        return;
    QString reason;
    // A failure goes to the log rather than to a message, as this also runs while the form is
    // being closed or destroyed.
    if (!TFace::SaveDevWidth(*Grid, GridKeyName, reason) && dmApi && dmApi->Log())
        dmApi->Log()->WriteWarning(reason);
}

// Returns false when a fetch is already running, when the user declines and when the fetch fails;
// callers can't tell these apart. Marks are asked about because copyAnswer rebuilds the rows
// unmarked and with the server's values.
bool TfmMultiprocessingGo::Refresh()
{
    if (FFetching)
        return false;
    if (MarkedCount() > 0
        && ui::messages().showMessage(ui::MessageKind::Confirmation, QStringLiteral("Подтвердить"),
                                      QStringLiteral("Имеются не сохраненные настройки. Обновление приведет к "
                                                     "потере настроек, все равно обновить?"),
                                      this)
               != ui::Answer::Ok)
        return false;
    FFetching = true;
    const bool ok = fetch();
    FFetching = false;
    return ok;
}

bool TfmMultiprocessingGo::fetch()
{
    QString form;
    if (!edtForm->Take(form))
        return false;
    // Must come before layOutGrid, which applies the stored widths again; without it a column
    // resized since the last save would jump back.
    saveWidths();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("form"), form);
    // Groups are sent for a real selection: 2 of 7 checked sends these two, while 0 of 7 or 7 of 7
    // sends -1, so checking none and checking the whole list mean the same.
    const int checked = TFace::GetChkCount(*cbGroup->List());
    params->SetItems(QStringLiteral("group"), checked > 0 && checked < cbGroup->List()->count()
                                                   ? TFace::GetValChkComboBox(*cbGroup->List())
                                                   : QStringLiteral("-1"));
    params->SetItems(QStringLiteral("info"), edtName->text());
    const QString work = chkWork->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    params->SetItems(QStringLiteral("only_work_gate"), work);
    params->SetItems(QStringLiteral("only_active_gate"), work);
    params->SetItems(QStringLiteral("only_work_operator"), work);

    IResultCMDPtr res;
    IDataSetPtr table;
    QString err;
    if (!dmApi) {
        ShowError(QStringLiteral("CMD is empty"));
        return false;
    }
    if (!dmApi->SendCMDUI(QStringLiteral("Получение списка операторов для настройки шлюзов"), kListCmd, kModule,
                          params, 1, 0, res, err)) {
        ShowError(err);
        return false;
    }
    SetHotTrackBtn(false, btnRefresh);
    if (!listload::NamedTable(res, QStringLiteral("how_operators"), table, err) || !copyAnswer(table, err)) {
        ShowError(err);
        return false;
    }
    // The order matters: the layout looks up fields in FTable, so the copy has to be done, and the
    // button states depend on the new rows and marks.
    layOutGrid(table);
    updateActions();
    afterMarksCounted();
    return true;
}

// Rebuilds FTable as a mark column followed by the answer's columns and then picks the current
// row. The fields are defined anew for each answer, so field indexes kept from before are no
// longer valid.
bool TfmMultiprocessingGo::copyAnswer(const IDataSetPtr& table, QString& err)
{
    // Copied to the side first: if this fails, FTable still has its previous rows and marks.
    TMemTable copy;
    if (!CopyTo(table, copy, nullptr, err))
        return false;
    // The nine leading columns first, in their order, then the rest as the answer has them.
    std::vector<int> order;
    for (const QString& name : kLeading) {
        const int f = copy.FindField(name);
        if (f >= 0)
            order.push_back(f);
    }
    for (int f = 0; f < copy.FieldCount(); ++f)
        if (std::find(order.begin(), order.end(), f) == order.end() && !sameText(copy.Field(f).Name, MarkField))
            order.push_back(f);
    std::vector<TFieldDef> defs;
    defs.push_back({MarkField, TFieldType::Boolean, 0, QStringLiteral("Выбор"), true});
    for (int f : order)
        defs.push_back(copy.Field(f));
    QVariant unmarked;
    // The stored form of false is worked out once and shared by the rows, as AppendStoredRows
    // takes values already in stored form.
    TMemTable::StoredValue(TFieldType::Boolean, false, unmarked, err);
    std::vector<QVariant> cells;
    // One flat list, row after row, with the cells in the order of defs: 3 rows of 13 fields make
    // 39 values. The mark and then the fields of order have to match defs exactly, or values land
    // in the wrong column.
    cells.reserve(size_t(copy.RecordCount()) * defs.size());
    for (int row = 0; row < copy.RecordCount(); ++row) {
        cells.push_back(unmarked);
        for (int f : order)
            cells.push_back(copy.StoredCell(row, f));
    }

    const QString keptForm = FTable->Active() && !FTable->IsEmpty() ? Value(FTable->RecNo(), QStringLiteral("num"))
                                                                    : QString();
    const int keptRow = FTable->Active() ? FTable->RecNo() : -1;
    FTable->DisableControls();
    FTable->SetFieldDefs(std::move(defs));
    FTable->Open();
    FTable->AppendStoredRows(std::move(cells));
    FTable->EnableControls();
    FAnswerTable = table;
    if (FTable->IsEmpty())
        return true;
    int row = -1;
    for (int r = 0; !keptForm.isEmpty() && r < FTable->RecordCount(); ++r)
        if (Value(r, QStringLiteral("num")) == keptForm) {
            row = r;
            break;
        }
    // The old position is used only if no form number was known. If form 120 stood in row 7 and is
    // gone, the first row becomes current, not row 7, which may now hold an unrelated form.
    if (row < 0 && keptRow >= 0 && keptRow < FTable->RecordCount() && keptForm.isEmpty())
        row = keptRow;
    FTable->SetRecNo(row < 0 ? 0 : row);
    return true;
}

// Later steps override earlier ones: columns are fitted to their contents, the two fixed lists are
// widened, and the stored widths come last.
void TfmMultiprocessingGo::layOutGrid(const IDataSetPtr& table)
{
    TFace::LoadStringWidth(*Grid, GridKeyName, table);
    TFace::SetColumnsNames(*Grid, GridKeyName, table);
    // A stored width counts only where the field's "Chk" entry is on; a column without one fits its caption and
    // texts, as the other lists do where nothing is stored.
    Grid->FitColumnsToContents(300);
    // The fixed lists' columns are as wide as the longest text a list offers, not only the texts shown now.
    const QFontMetrics metrics(Grid->View()->font());
    for (const auto& [field, texts] : {std::pair{"how_priority", PriorityTexts()}, std::pair{"delay", DelayTexts()}}) {
        const int f = FTable->FindField(QLatin1String(field));
        int wide = 0;
        // 12 pixels are added to the text. A longest text of 150 asks for 162, which widens a
        // column of 120 and leaves one of 200; a text of 400 is held at 300.
        for (const QString& text : texts)
            wide = std::max(wide, metrics.horizontalAdvance(text) + 12);
        if (f >= 0)
            Grid->SetColumnWidth(f, std::max(Grid->ColumnWidth(f), std::min(wide, 300)));
    }
    const TGridLayout layout(TFace::LayoutFolder());
    const QString section = layout.LayoutSection(GridKeyName);
    TIniFile ini(layout.FieldsFile());
    for (int f = 0; f < Grid->FieldCount(); ++f) {
        const QString name = Grid->FieldName(f);
        const QString width = name + QStringLiteral("Wdth");
        // A missing "Chk" entry counts as on. ValueExists keeps the default of 80 from replacing a
        // fitted width where none is stored: without "delayWdth" the delay column stays as fitted.
        if (ini.ReadBool(section, name + QStringLiteral("Chk"), true) && ini.ValueExists(section, width))
            Grid->SetColumnWidth(f, ini.ReadInteger(section, width, 80));
    }
    // Comes after the stored settings, so the mark column keeps its caption and stays visible
    // whatever they say; without it no row could be ticked by hand.
    const int mark = FTable->FindField(MarkField);
    if (mark >= 0) {
        Grid->SetColumnCaption(mark, QStringLiteral("Выбор"));
        Grid->SetColumnVisible(mark, true);
    }
    installDelegates();
}

// The answer decides where the fields stand, so the assignment is redone with each layout. One
// delegate serves the columns; the view owns it as its parent and remembers it in a property,
// because setItemDelegateForColumn takes no ownership.
void TfmMultiprocessingGo::installDelegates()
{
    QTableView* view = Grid->View();
    static const char* const kProperty = "howGoDelegate";
    auto* delegate = view->property(kProperty).value<QObject*>();
    if (!delegate) {
        delegate = new THowGoDelegate(this, view);
        view->setProperty(kProperty, QVariant::fromValue<QObject*>(delegate));
    }
    // Takes the delegate off the columns of the previous answer first; otherwise a field that
    // moved away would leave its old column reacting to clicks.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->itemDelegateForColumn(c) == delegate)
            view->setItemDelegateForColumn(c, nullptr);
    for (const char* field : {"edit_param", "how", "recommend_how", "how_priority", "delay"}) {
        const int f = FTable->FindField(QLatin1String(field));
        if (f >= 0)
            view->setItemDelegateForColumn(TMemTableModel::ColumnOfField(f),
                                           static_cast<QAbstractItemDelegate*>(delegate));
    }
}

void TfmMultiprocessingGo::updateActions()
{
    const bool rows = FTable->Active() && !FTable->IsEmpty();
    miFormHows->setEnabled(rows);
    btnPossible->setEnabled(rows);
}

// FullRow takes its values by position, so num, how_code, delay, how_priority and
// recommend_how_code must stay in this order. Codes are sent, not the names shown in the cells.
QStringList TfmMultiprocessingGo::MarkedRows() const
{
    QStringList rows;
    for (int row = 0; FTable->Active() && row < FTable->RecordCount(); ++row)
        if (IsRowMarked(row))
            rows.append(howxml::FullRow({Value(row, QStringLiteral("num")), Value(row, QStringLiteral("how_code")),
                                         Value(row, QStringLiteral("delay")), Value(row, QStringLiteral("how_priority")),
                                         Value(row, QStringLiteral("recommend_how_code"))}));
    return rows;
}

bool TfmMultiprocessingGo::sendRows(const QStringList& rows, QString& resultText, QString& err)
{
    if (!dmApi) {
        err = QStringLiteral("CMD is empty");
        return false;
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("how_xml"), howxml::Request(rows));
    IResultCMDPtr res;
    if (!dmApi->SendCMDUI(QStringLiteral("Сохранение настройки шлюзов"), kSaveCmd, kModule, params, 1, 0, res, err))
        return false;
    resultText = res->GetResult_text();
    return true;
}

void TfmMultiprocessingGo::btnSaveClick()
{
    const QStringList rows = MarkedRows();
    if (rows.isEmpty()) {
        ShowError(kNoMarks);
        return;
    }
    // Marked rows that produce nothing but blank text are refused here, so an empty request isn't
    // sent; without dmApi the message's key is shown in place of its text.
    if (rows.join(QString()).trimmed().isEmpty()) {
        ShowMessage(dmApi ? dmApi->LangMsg.GetMessage(QStringLiteral("message529")) : QStringLiteral("message529"),
                    TMsgDlgType::mtError);
        return;
    }
    QString text, err;
    if (!sendRows(rows, text, err)) {
        ShowError(err);
        return;
    }
    ShowInfo(text);
    // The marks go before Refresh, which would otherwise ask about unsaved settings that have just
    // been saved. After a failed save the method has already returned and the marks stay for
    // another try.
    for (int row = 0; row < FTable->RecordCount(); ++row)
        SetRowMarked(row, false);
    afterMarksCounted();
    Refresh();
}

// Applies the chosen mass values to the rows where they fit and marks the changed ones; nothing is
// sent until the user saves.
void TfmMultiprocessingGo::btnMassSetClick()
{
    if (!FTable->Active())
        return;
    // An unchosen combo gives an empty string, which below means leave this value alone. Gateway
    // codes are trimmed because they are compared with the trimmed items of how_list.
    const QString g = ComboGetValue(cbMassHow).trimmed();
    const QString p = ComboGetValue(cbMassPriority);
    const QString r = ComboGetValue(cbMassRecommend).trimmed();
    const QString d = ComboGetValue(cbMassDelay);
    const int current = FTable->RecNo();
    Grid->View()->setUpdatesEnabled(false);
    // A mark stands for a row the next save sends: the rows a user edited or ticked before keep theirs, or their
    // edits, still shown, would be left out of the save without a word.
    int changedRows = 0;
    for (int row = 0; row < FTable->RecordCount(); ++row) {
        const QStringList list = splitList(Value(row, QStringLiteral("how_list")));
        auto holds = [&list](const QString& code) {
            if (code.isEmpty())
                return false;
            for (const QString& item : list)
                if (sameText(item, code))
                    return true;
            return false;
        };
        bool changed = false;
        // Writes and sets changed only if the value differs, so a row that already has the chosen
        // values gets no new mark.
        auto change = [&](const char* field, const QString& value) {
            if (Value(row, QLatin1String(field)) == value)
                return;
            setCell(row, QLatin1String(field), value);
            changed = true;
        };
        // Names are only shown: a new name alone is no change to save.
        auto rename = [&](const char* field, const QString& code) {
            if (Value(row, QLatin1String(field)) != howName(code))
                setCell(row, QLatin1String(field), howName(code));
        };
        // Each chosen value is applied on its own, wherever the form's list allows it.
        const bool onG = sameText(Value(row, QStringLiteral("how_code")).trimmed(), g);
        if (onG) {
            if (!g.isEmpty())
                rename("how", g);
        } else if (holds(g)) {
            change("how_code", g);
            rename("how", g);
        }
        if (holds(r)) {
            change("recommend_how_code", r);
            rename("recommend_how", r);
        }
        // Priority and delay don't depend on the gateway having been applied: the form with "5,9"
        // gets the chosen delay even if 7 was chosen. A form with an empty how_list gets them only
        // if onG holds.
        if (onG || !list.isEmpty()) {
            if (!p.isEmpty())
                change("how_priority", p);
            if (!d.isEmpty())
                change("delay", d);
        }
        if (changed) {
            SetRowMarked(row, true);
            ++changedRows;
        }
    }
    if (current >= 0 && current < FTable->RecordCount())
        FTable->SetRecNo(current);
    Grid->View()->setUpdatesEnabled(true);
    Grid->View()->viewport()->update();
    afterMarksCounted();
    if (changedRows == 0)
        ShowError(kNoMarks);
    else
        ShowInfo(QStringLiteral("Операция выполнена. Не забудьте сохранить настройки"));
}

void TfmMultiprocessingGo::btnColumnsClick()
{
    // The dialog needs the fields of an answer, which FAnswerTable holds after a fetch, so the
    // list is fetched first if there is none.
    if (!FTable->Active() && !Refresh())
        return;
    if (EditFieldsWithParam(*Grid, FAnswerTable, GridKeyName, QStringLiteral("Fields"), this))
        Refresh();
}

void TfmMultiprocessingGo::btnExportClick()
{
    if (!FTable->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    ExportGridToChosenXls(*Grid, this);
}

void TfmMultiprocessingGo::btnPossibleClick()
{
    if (CreateAdmHowSwitchPossible(FHowsMap, this))
        Refresh();
}

// The dialog has two results: its return value tells that the form's gateways changed, and params
// brings back priority and name. The first leads to a refetch, the second, if savePriority is set,
// to an immediate save of this form.
void TfmMultiprocessingGo::FormHows(bool savePriority)
{
    if (!FTable->Active() || FTable->IsEmpty() || FTable->RecNo() < 0)
        return;
    const int row = FTable->RecNo();
    const QString form = Value(row, QStringLiteral("num"));
    const TResultHowParams before{Value(row, QStringLiteral("name_display")), Value(row, QStringLiteral("how_priority"))};
    TResultHowParams params = before;
    const bool changed = TransactFormHowsParams(form + QStringLiteral(" - ") + Value(row, QStringLiteral("name")),
                                                form, false, params,
                                                Value(row, QStringLiteral("recommend_how_code")), this);
    int at = row;
    if (changed) {
        // The server's gateways of the form changed: fetch them before anything of this row is written back.
        Grid->View()->setUpdatesEnabled(false);
        // Refresh may be declined by the user or fail to get an answer; the old rows then stay and
        // the search below still finds the form in them.
        Refresh();
        Grid->View()->setUpdatesEnabled(true);
        // The row number may be different after the fetch, so the form is searched by num. If the
        // current filters no longer return it, the index stays -1 and nothing is written.
        at = -1;
        for (int r = 0; r < FTable->RecordCount(); ++r)
            if (Value(r, QStringLiteral("num")) == form) {
                at = r;
                break;
            }
        if (at >= 0)
            FTable->SetRecNo(at);
    }
    if (!savePriority || at < 0)
        return;
    // Compared with what the dialog was given: the row may have been fetched again meanwhile.
    if (sameText(params.HowPriority, before.HowPriority) && sameText(params.Name, before.Name))
        return;
    // The mark has to be set before the request is built, as MarkedRows collects marked rows.
    // Other rows marked earlier go out in the same request.
    SetRowMarked(at, true);
    setCell(at, QStringLiteral("how_priority"), params.HowPriority);
    // The name stays in the row only: no request carries it.
    setCell(at, QStringLiteral("name_display"), params.Name);
    QString text, err;
    if (!sendRows(MarkedRows(), text, err)) {
        ShowError(err);
        afterMarksCounted();
        return;
    }
    // Only this form's mark is cleared; rows marked before keep theirs. After a failed request the
    // mark stays too, so the new priority goes with the next save.
    SetRowMarked(at, false);
    afterMarksCounted();
    ShowInfo(text);
}
