/*
 * Runs a list screen: it asks the server for a table, copies it into the grid's own table,
 * restores layout and current row, and can walk the marked rows with a step for each. Refresh
 * guards the entry and fetch does the work, calling virtual hooks before and after the fill so
 * that a subclass can shape the request, the table and the columns. FFetching and FRunning keep a
 * fetch and a run from overlapping, and FFillCount tells a run that its rows were replaced.
 * Changed filters mark the show button until the next fetch ends.
 */
#include "shell/lists/ListScreen.h"

#include <utility>

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/Decimal.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/Variant.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageService.h"
#include "shell/export/GridExportSource.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/GridTree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Runs its action when the scope ends, however it ends.
class Finally
{
public:
    explicit Finally(std::function<void()> f) : FAction(std::move(f)) {}
    // The action runs in a destructor, so an exception leaving it would end the program.
    ~Finally() { FAction(); }
    // A copy would run the action a second time.
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    std::function<void()> FAction;
};

// Value and FindRow both go through here, so a key read from one row can be found again by the
// same text. Decimals are written without an exponent, and a date and time becomes, for example,
// "2024-03-05 14:07:09".
QString CellText(const QVariant& v)
{
    if (!v.isValid() || Variant::isNull(v))
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toPlainString();
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

} // namespace

TListScreen::TListScreen(QWidget* owner) : TChildForm(owner)
{
    build();
}

TListScreen::TListScreen(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TListScreen::~TListScreen() = default;

void TListScreen::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    FFilterArea = new QWidget(this);
    FFilterArea->setObjectName(QStringLiteral("pnlFilter"));
    // The filters keep to the top beside a taller column of buttons, their rows together.
    top->addWidget(FFilterArea, 1, Qt::AlignTop);
    FButtonArea = new QVBoxLayout;
    FButtonArea->setSpacing(4);
    FButtonArea->setAlignment(Qt::AlignTop);
    btnShow = new QPushButton(QStringLiteral("Показать"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnShow->setMinimumWidth(110);
    FButtonArea->addWidget(btnShow);
    btnStop = new QPushButton(QStringLiteral("Остановить"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setMinimumWidth(110);
    btnStop->hide();
    FButtonArea->addWidget(btnStop);
    top->addLayout(FButtonArea);
    root->addLayout(top);

    FDataSet = new TMemTable(this);
    FGrid = new TGrid(this);
    FGrid->setObjectName(QStringLiteral("DBGrid"));
    FGrid->SetTable(FDataSet);
    root->addWidget(FGrid, 1);

    FBottomArea = new QVBoxLayout;
    FBottomArea->setSpacing(2);
    root->addLayout(FBottomArea);

    QTableView* view = FGrid->View();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        Guard([&] { ShowPopupAt(pos); });
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The check column belongs to no field and gives a negative number, so a double click
        // there does not open the row.
        if (!FRunning && index.isValid() && TMemTableModel::FieldOfColumn(index.column()) >= 0)
            Guard([this] { RowDoubleClicked(); });
    });
    connect(btnShow, &QPushButton::clicked, this, [this] { Guard([this] { Refresh(); }); });
    connect(btnStop, &QPushButton::clicked, this, &TListScreen::StopRun);
    // The label is a child of the viewport and therefore lies over the empty grid. It lets the
    // mouse through so that clicks still reach the view.
    FEmptyLabel = new QLabel(view->viewport());
    FEmptyLabel->setObjectName(QStringLiteral("lblEmptyData"));
    FEmptyLabel->setAlignment(Qt::AlignCenter);
    FEmptyLabel->setStyleSheet(QStringLiteral("color: #808080;"));
    FEmptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FEmptyLabel->hide();
    view->viewport()->installEventFilter(this);
    // The empty text depends on whether there are rows, so every way in which the model reports a
    // change of its rows leads to the same update.
    connect(FGrid->Model(), &QAbstractItemModel::modelReset, this, &TListScreen::updateEmptyText);
    connect(FGrid->Model(), &QAbstractItemModel::layoutChanged, this, &TListScreen::updateEmptyText);
    connect(FGrid->Model(), &QAbstractItemModel::rowsInserted, this, &TListScreen::updateEmptyText);
    connect(FGrid->Model(), &QAbstractItemModel::rowsRemoved, this, &TListScreen::updateEmptyText);
    connect(FDataSet, &TMemTable::markChanged, this, &TListScreen::marksChanged);
    connect(FDataSet, &TMemTable::allMarksChanged, this, &TListScreen::marksChanged);
}

// Wraps the handlers connected to signals, since Qt does not support exceptions that pass through
// its event loop. EAbort ends the action without a word; other standard exceptions are shown.
void TListScreen::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TListScreen::Quietly(const std::function<void()>& fill)
{
    // A counter and not a flag, so that a quiet fill inside another one stays quiet to the end: 0,
    // 1, 2, 1, 0. It is lowered even when the fill throws.
    ++FQuiet;
    Finally done([this] { --FQuiet; });
    fill();
}

// Connects the change signal that fits the control's type. Controls of other types are left
// unwatched, and a button counts only if it is checkable, since others never emit toggled.
void TListScreen::WatchFilter(QWidget* control)
{
    auto mark = [this] {
        if (FQuiet == 0)
            MarkShow(true);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, mark);
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::currentIndexChanged, this, mark);
        // Typing in an editable box need not change its index, so the text is watched as well.
        if (combo->isEditable())
            connect(combo, &QComboBox::editTextChanged, this, mark);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::toggled, this, mark);
    else if (auto* list = qobject_cast<QListWidget*>(control))
        connect(list, &QListWidget::itemChanged, this, mark);
}

void TListScreen::MarkShow(bool on)
{
    SetHotTrackBtn(on, btnShow);
}

bool TListScreen::ShowMarked() const
{
    return IsHotTrackBtn(btnShow);
}

void TListScreen::SetEmptyText(const QString& text)
{
    FEmptyLabel->setText(text);
    updateEmptyText();
}

QString TListScreen::EmptyText() const
{
    return FEmptyLabel->text();
}

void TListScreen::updateEmptyText()
{
    QWidget* viewport = FGrid->View()->viewport();
    // The label takes the upper half of the viewport: with a height of 400 it is 200 high and its
    // centred text stands about 100 from the top.
    FEmptyLabel->setGeometry(QRect(QPoint(0, 0), viewport->size()).adjusted(0, 0, 0, -viewport->height() / 2));
    FEmptyLabel->setVisible(!FEmptyLabel->text().isEmpty() && !HasRows());
}

bool TListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == FGrid->View()->viewport())
        updateEmptyText();
    return TChildForm::eventFilter(watched, event);
}

void TListScreen::SetGridKey(const QString& key)
{
    FGridKey = key;
    FGrid->SetGridKey(key);
}

void TListScreen::SetTree(const QString& keyField, const QString& parentField)
{
    // The old tree must take its delegate off the grid before it is deleted, since the grid lives
    // on.
    if (FTree) {
        FTree->Detach();
        delete FTree;
    }
    FTree = new TGridTree(FGrid, keyField, parentField);
}

void TListScreen::LoadLayout()
{
    if (!FGridKey.isEmpty())
        TFace::LoadStringWidth(*FGrid, FGridKey, FTable);
    // A stored layout would show again what the screen's rules hide.
    if (FGrid->FieldCount() > 0)
        ApplyColumnRules();
}

void TListScreen::SaveLayout()
{
    // Widths fitted while no list had rows are the captions' only: stored, they would cut the first real
    // values for good.
    if (FGridKey.isEmpty() || FGrid->FieldCount() == 0 || !FHadRows)
        return;
    // A layout that can't be saved must not stop a fetch or a close, so the reason goes to the log
    // and not to a box.
    QString reason;
    if (!TFace::SaveStringWidth(*FGrid, FGridKey, reason) && dmApi && dmApi->Log())
        dmApi->Log()->WriteWarning(reason);
}

bool TListScreen::HasRows() const
{
    return FDataSet->Active() && !FDataSet->IsEmpty();
}

// An unknown field, a closed table or a row outside the list gives an empty string, so callers may
// pass a current row of -1.
QString TListScreen::Value(int row, const QString& field) const
{
    const int f = FDataSet->FindField(field);
    if (f < 0 || !FDataSet->Active() || row < 0 || row >= FDataSet->RecordCount())
        return QString();
    return CellText(FDataSet->Cell(row, f));
}

QString TListScreen::CurrentValue(const QString& field) const
{
    return Value(FDataSet->RecNo(), field);
}

// Returns the first match in the shown order, ignoring case, or -1. The row number holds only
// until the next sort or fill.
int TListScreen::FindRow(const QString& keyField, const QString& key) const
{
    const int f = FDataSet->FindField(keyField);
    if (f < 0 || !FDataSet->Active())
        return -1;
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (CellText(FDataSet->Cell(row, f)).compare(key, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

bool TListScreen::Refresh()
{
    // A run reads the rows it walks from the grid's table: no fetch may replace them under it.
    if (FFetching || FRunning)
        return false;
    // A screen its key may not open fetches nothing, whoever built it; its show says why. One fetched before
    // it is shown has its dictionaries first.
    if (!LoadIfGranted(this))
        return false;
    // A filter date that does not read would fetch another period than the one typed.
    if (!TakeDateFields(FFilterArea))
        return false;
    FFetching = true;
    bool ok = false;
    {
        // The flag is cleared at the end of this block, before the signal goes out, so that a
        // listener may call Refresh again.
        Finally done([this] { FFetching = false; });
        ok = fetch();
    }
    emit listFetched(ok);
    return ok;
}

bool TListScreen::fetch()
{
    btnShow->setEnabled(false);
    // Covers each return below, so the button can't stay disabled after a failure.
    Finally done([this] {
        btnShow->setEnabled(true);
        MarkShow(false);
    });
    // The stored layout is read back after the fill, so widths changed since the last save would
    // be lost without this.
    SaveLayout();
    int rememberedRow = -1;
    QString rememberedKey;
    // The place has to be noted now, since the copy below replaces the rows.
    if (HasRows()) {
        rememberedRow = FDataSet->RecNo();
        if (!FRowKeyField.isEmpty())
            rememberedKey = CurrentValue(FRowKeyField);
    }

    TListRequest request;
    request.Params = CreateHybridArray();
    // A subclass that returns false cancels the fetch: the grid, the last answer and a prefetched
    // answer are all kept.
    if (!BuildRequest(request))
        return false;

    FResShow.reset();
    IResultCMDPtr res;
    QString err;
    bool sent = false;
    // An answer handed over in advance is used once and then let go, so the next fetch asks the
    // server. The request is still built before this, because its table name is needed below.
    if (FPrefetched) {
        res = std::exchange(FPrefetched, nullptr);
        sent = res->GetStatus() == 2 && res->GetResult() == 0;
        if (!sent)
            err = res->GetStatus_text();
    } else {
        try {
            if (!dmApi)
                throw std::runtime_error("CMD is empty");
            sent = dmApi->SendCMDUI(request.Title, request.Cmd, request.Script, request.Params, request.Tries,
                                    request.WaitMs, res, err);
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
    }
    // A refusal comes back as a failure of the checked call with the answer kept; the server's own word goes
    // to the screen's box. The grid keeps the list it showed, so the shown state stays as it was.
    const bool refused = res && (res->GetStatus() != 2 || res->GetResult() != 0) && (sent || res->GetResult() != 0);
    // With status 2 and result 5 the server's own text is shown, even if the call itself reported
    // failure. With status 1, result 0 and a failed call this is not a refusal, and err is shown
    // below.
    if (refused) {
        if (FRefusalBox == TRefusalBox::Information)
            ShowInfo(res->GetResult_text());
        else
            ShowError(res->GetResult_text());
        return false;
    }
    if (!sent) {
        ShowError(err);
        return false;
    }

    FResShow = res;
    IDataSetPtr table;
    if (!(request.Table.isEmpty() ? res->GetTableByIndex(0, table, err)
                                  : res->GetTableByName(request.Table, table, err))) {
        ShowError(err);
        return false;
    }
    FTable = table;
    // Counted before the rows are touched, so that a run can tell its rows are no longer the ones
    // it started with.
    ++FFillCount;
    // The hook gets the table before it is copied, so that what a subclass changes in it reaches
    // the grid.
    PrepareTable(table);
    if (FTree)
        TFace::TreeViewInDbGridEh(FTree->KeyField(), FTree->ParentField(), *FDataSet, table);
    if (!CopyTo(table, *FDataSet, nullptr, err)) {
        // The copy replaced the grid's rows before it failed: the list shown is no longer a fetched one.
        FWasShow = false;
        ShowError(err);
        return false;
    }
    if (!FGridKey.isEmpty()) {
        TFace::LoadStringWidth(*FGrid, FGridKey, table);
        TFace::SetColumnsNames(*FGrid, FGridKey, table);
    }
    // The order matters from here on. The tree takes over the sort that the layout has just
    // restored, new columns are fitted with the final rows in place, and the column rules come
    // last so that a stored layout can't bring hidden columns back.
    if (FTree)
        FTree->Apply();
    fitNewColumns();
    FHadRows = FHadRows || !FDataSet->IsEmpty();
    ApplyColumnRules();
    AfterFill();
    FWasShow = true;
    // The first row is the fallback: it stays current when the search below finds nothing.
    if (!FDataSet->IsEmpty())
        FDataSet->First();

    // Rows are addressed in the grid's order, so the first row is the top one whatever sort the layout kept.
    int row = -1;
    // A remembered key decides alone: if its row is gone, the old position is not used, as another
    // row may stand there now. Without a key the position counts if it still exists, so row 7 of a
    // list that now has 5 rows leads back to the first.
    if (FRowAfterFetch == TRowAfterFetch::Remembered) {
        if (!rememberedKey.isEmpty())
            row = FindRow(FRowKeyField, rememberedKey);
        else if (rememberedRow >= 0 && rememberedRow < FDataSet->RecordCount())
            row = rememberedRow;
    }
    if (row >= 0)
        FDataSet->SetRecNo(row);
    FGrid->View()->scrollTo(FGrid->View()->currentIndex());
    return true;
}

void TListScreen::fitNewColumns()
{
    if (FGridKey.isEmpty())
        return;
    // A column the layout has no width for yet fits its content, within reason.
    const TGridLayout layout(TFace::LayoutFolder());
    const TIniFile fields(layout.FieldsFile());
    const QString section = layout.LayoutSection(FGridKey);
    QTableView* view = FGrid->View();
    for (int field = 0; field < FGrid->FieldCount(); ++field) {
        // A stored width is recognised by the field name with a suffix: the field "Name" has one
        // if "NameWdth" exists in the section. Hidden columns are passed over.
        if (!FGrid->ColumnVisible(field) ||
            fields.ValueExists(section, FGrid->FieldName(field) + QStringLiteral("Wdth")))
            continue;
        // Field and column numbers differ, so the view must be addressed through this mapping.
        const int column = TMemTableModel::ColumnOfField(field);
        view->resizeColumnToContents(column);
        if (view->columnWidth(column) > TGrid::WidestFit)
            view->setColumnWidth(column, TGrid::WidestFit);
    }
}

void TListScreen::PrepareTable(const IDataSetPtr&) {}

void TListScreen::AfterFill() {}

void TListScreen::ApplyColumnRules() {}

QMenu* TListScreen::PopupMenu()
{
    return nullptr;
}

void TListScreen::RowDoubleClicked() {}

void TListScreen::ShowPopupAt(const QPoint& viewportPos)
{
    if (FRunning)
        return;
    QTableView* view = FGrid->View();
    const QModelIndex index = view->indexAt(viewportPos);
    // The clicked row becomes current before the menu is asked for, so that the menu and its
    // actions refer to the row under the mouse.
    if (index.isValid() && FDataSet->Active() && index.row() < FDataSet->RecordCount())
        FDataSet->SetRecNo(index.row());
    // The default PopupMenu returns null, which means that no menu opens.
    if (QMenu* menu = PopupMenu())
        menu->popup(view->viewport()->mapToGlobal(viewportPos));
}

void TListScreen::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window
    // returns. The layout is loaded only at the first show of the program's own, as a later load
    // would undo widths changed by hand.
    if (event->spontaneous() || FLayoutLoaded)
        return;
    FLayoutLoaded = true;
    LoadLayout();
}

void TListScreen::closeEvent(QCloseEvent* event)
{
    // A run still works on this screen's table, so the close is refused and only asks the run to
    // stop. The screen has to be closed again afterwards.
    if (FRunning) {
        StopRun();
        event->ignore();
        return;
    }
    SaveLayout();
    TChildForm::closeEvent(event);
    // The signal ends the loop in ShowModal, so it must not go out for a close that was turned
    // down.
    if (event->isAccepted())
        emit closed();
}

void TListScreen::ShowModal()
{
    QEventLoop loop;
    connect(this, &TListScreen::closed, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    // The screen can be shown modally more than once. A second shortcut on the same key would make
    // Escape ambiguous, and neither would then fire its activated signal.
    if (!findChild<QShortcut*>(QStringLiteral("scEscape"), Qt::FindDirectChildrenOnly)) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setObjectName(QStringLiteral("scEscape"));
        connect(escape, &QShortcut::activated, this, &QWidget::close);
    }
    ui::placeOver(this, parentWidget());
    show();
    // If the screen did not stay visible after show, no closed signal would come any more and the
    // loop would wait for nothing.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
}

bool TListScreen::ExportToXls(QString* written)
{
    if (FRunning)
        return false;
    return ExportGridToChosenXls(*FGrid, this, written);
}

bool TListScreen::ShowTemplateReport(const QString& fileName, const QList<TReportDataSourcePtr>& sources,
                                     const QList<QPair<QString, QVariant>>& variables, const QString& notFoundText)
{
    // The parts are joined without a separator, so PathReport has to end with one. The same holds
    // for the text put before the path in the message.
    const QString path = (dmApi ? dmApi->PathReport : QString()) + fileName;
    if (!QFileInfo::exists(path)) {
        ShowError(notFoundText + path);
        return false;
    }
    TReport report;
    QString err;
    if (!report.LoadFromFile(path, err)) {
        ShowError(err);
        return false;
    }
    for (const TReportDataSourcePtr& s : sources)
        report.AddDataSource(s);
    for (const auto& [name, value] : variables)
        report.SetVariable(name, value);
    // The program's own print handler takes precedence when it is set; otherwise the report opens
    // its own preview. Both report a failure through err.
    const bool shown = dmApi && dmApi->Print && dmApi->Print->ShowReport
                           ? dmApi->Print->ShowReport(report, err)
                           : report.ShowPreview(QApplication::activeWindow(), err);
    if (!shown)
        ShowError(err);
    return shown;
}

// ---- Runs over the marked rows ------------------------------------------------------------------

void TListScreen::LockWhileRunning(QWidget* control)
{
    // Null and repeated controls are ignored. The list is read when a run starts, so a control
    // added during a run is locked from the next one on.
    if (control && !FRunLocked.contains(control))
        FRunLocked.append(control);
}

void TListScreen::StopRun()
{
    // Only a request: the step in progress finishes, and the loop looks at the flag before the
    // next row.
    if (FRunning)
        FStopRequested = true;
}

void TListScreen::setRunning(bool running)
{
    FRunning = running;
    if (running) {
        FRunDisabled.clear();
        auto disable = [this](QWidget* w) {
            if (!w || w == btnStop)
                return;
            // The state is noted before it is changed, so a control that was already disabled does
            // not come out of the run enabled.
            FRunDisabled.append({QPointer<QWidget>(w), w->isEnabled()});
            w->setEnabled(false);
        };
        disable(FFilterArea);
        // An item that holds a layout or a spacer has no widget, and the null check above skips
        // it.
        for (int i = 0; i < FButtonArea->count(); ++i)
            disable(FButtonArea->itemAt(i)->widget());
        for (const QPointer<QWidget>& w : FRunLocked)
            disable(w);
        btnStop->setEnabled(true);
        btnStop->show();
    } else {
        btnStop->hide();
        // Back to the states before the run, in reverse, so that a control listed twice ends as it was.
        for (auto it = FRunDisabled.crbegin(); it != FRunDisabled.crend(); ++it)
            if (it->first)
                it->first->setEnabled(it->second);
        FRunDisabled.clear();
    }
    // Sent after the controls are in their new state, so that listeners see the screen as it will
    // stay.
    emit runningChanged(running);
    emit canChangeChanged();
}

// Calls the step for each row that is still marked when its turn comes, and clears the mark once
// the step returns. True means that the walk reached the end; a stop, a replaced table or a
// destroyed screen gives false. An exception from the step goes on to the caller after the screen
// is unlocked.
bool TListScreen::RunMarked(const std::function<void(int row)>& step, bool freezeDisplay)
{
    if (FRunning || FFetching || !FDataSet->Active())
        return false;
    TMemTable& table = *FDataSet;
    const quint64 fill = FFillCount;
    const int count = table.RecordCount();
    // The rows by their place in storage, which a sort does not change, in the order shown now.
    std::vector<int> order(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        order[size_t(row)] = table.StorageRow(row);
    std::vector<int> shownOf(static_cast<size_t>(count));
    // Turns the shown order round: if rows 0, 1, 2 show storage places 2, 0, 1, then shownOf
    // becomes 1, 2, 0.
    auto mapShown = [&] {
        for (int row = 0; row < table.RecordCount(); ++row)
            shownOf[size_t(table.StorageRow(row))] = row;
    };
    mapShown();
    // Where a row is shown now; the map is made again when a step re-sorted the table.
    auto shownRow = [&](int storage) {
        // Checking the one entry is cheap; the whole map is built again only when the table
        // reports another storage place at that position.
        if (table.StorageRow(shownOf[size_t(storage)]) != storage)
            mapShown();
        return shownOf[size_t(storage)];
    };
    const int current = table.RecNo();
    const int currentStorage = current >= 0 && current < count ? table.StorageRow(current) : -1;

    // The screen may be destroyed while events are processed (a new login discards every screen).
    QPointer<TListScreen> alive(this);
    FStopRequested = false;
    setRunning(true);
    if (freezeDisplay)
        table.DisableControls();
    // The maps are sized for this fill. Once the count or the fill differs, their indexes no
    // longer fit, so this is asked before they are used again.
    auto unchanged = [&] { return FFillCount == fill && table.Active() && table.RecordCount() == count; };
    bool completed = false;
    {
        Finally done([&] {
            // With the screen gone its table is gone too, so nothing here may be touched.
            if (!alive)
                return;
            if (freezeDisplay)
                table.EnableControls();
            if (unchanged() && count > 0) {
                mapShown();
                // The row that was current before the run becomes current again, wherever it is
                // shown now. If there was none, the first row is taken.
                table.SetRecNo(currentStorage >= 0 ? shownOf[size_t(currentStorage)] : 0);
            }
            setRunning(false);
        });
        completed = true;
        for (int storage : order) {
            if (FStopRequested || !unchanged()) {
                completed = false;
                break;
            }
            const int row = shownRow(storage);
            // The mark is read now and not at the start, so a row unmarked while the run goes on
            // is left out.
            if (!table.IsMarked(row))
                continue;
            step(row);
            if (!alive)
                return false;
            if (!unchanged()) {
                completed = false;
                break;
            }
            // Cleared only after the step has returned: rows not reached, and one whose step
            // threw, stay marked, and another run takes up just those. The position is looked up
            // again because the step may have sorted the table.
            table.SetMarked(shownRow(storage), false);
            // Lets the click on the stop button and the repainting through between rows. It can
            // also destroy the screen, hence the check that follows.
            QCoreApplication::processEvents();
            if (!alive)
                return false;
        }
    }
    return completed;
}

QGridLayout* TListScreen::FilterGrid()
{
    // The grid is made at the first call and handed back by later ones, so that several callers
    // can add their filters to the same layout.
    if (auto* existing = qobject_cast<QGridLayout*>(FFilterArea->layout()))
        return existing;
    auto* grid = new QGridLayout(FFilterArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return grid;
}
