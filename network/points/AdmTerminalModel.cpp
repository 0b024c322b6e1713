/*
 * Shows the terminal models in a grid and opens a dialog for one of them, with a smaller dialog
 * behind it for adding a device entry. RefreshClick is the hub of the list: it fetches the answer,
 * fills the grid and rebuilds FColumnFields, and both deleting and the model dialog end in it.
 * CurrentModel goes from the grid back to the answer by row number, so grid and FRes must come
 * from the same fetch. The model dialog loads its device lists while it is built and the stored
 * model when first shown, because its mode is set between the two.
 */
#include "network/points/AdmTerminalModel.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/grid/BandHeader.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/export/StringGridOutput.h"
#include "shell/lists/ColumnFit.h"
#include "shell/lists/ShownGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both as the command that fetches the list and as the key under which the column widths are
// saved and looked up, so a changed text also loses touch with the widths already stored.
const QString kListKey = QStringLiteral("adm_getlist_terminal_model");

// Inside a QDialog Qt makes push buttons auto-default, and then Enter presses the focused one.
// Turning that off leaves Enter to the button marked as default, which is btnOk in both dialogs.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// Stores the answer field a widget stands for in its kHelpKeywordProperty, beside the object name,
// and returns the concrete type so that the result can be assigned directly. trackEstimation and
// chkActive are made with Named alone and carry no field; Prepare sets those two itself.
template <class W>
W* Keyed(W* widget, const char* name, const char* field)
{
    Named(widget, name);
    widget->setProperty(kHelpKeywordProperty, QLatin1String(field));
    return widget;
}

// A whole number of the model (days, gigabytes, centimetres, kilograms) up to `maximum`.
TAmountField* Number(QWidget* parent, const char* name, const char* field, const QString& caption, int maximum)
{
    // The maximum itself is still in range: the production time passes 127, so 127 fits and 128
    // does not. The field starts with "0", so one that nobody touches holds a number and not an
    // empty text.
    auto* number = Keyed(new TAmountField(caption, parent, TAmountField::TKind::Whole), name, field);
    number->SetRange(Decimal(), Decimal::fromInt(maximum));
    number->setText(QStringLiteral("0"));
    return number;
}

// The field with its unit after it.
QHBoxLayout* ModelUnitRow(QWidget* field, const QString& unit)
{
    // The unit label takes the field's parent, so the field must already have been created on its
    // page. The row has no owner until the caller adds it to a grid or form layout.
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(new QLabel(unit, field->parentWidget()));
    return row;
}

} // namespace

// ---------------------------------------------------------------- list

TfmAdmTerminalModel::TfmAdmTerminalModel(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmAdmTerminalModel::TfmAdmTerminalModel(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmAdmTerminalModel::~TfmAdmTerminalModel() = default;

// Maps an answer field to the caption of the band above its column. The table is built once, on
// the first call. "printer" gives "Комплектация", while a field that is not listed gives an empty
// string, so a new field of the list needs an entry here to stand under a band.
QString TfmAdmTerminalModel::BandOf(const QString& field)
{
    static const QHash<QString, QString> bands = [] {
        QHash<QString, QString> out;
        for (const char* f : {"num_model", "name", "corr", "price", "create_srok", "estimation", "active"})
            out.insert(QLatin1String(f), QStringLiteral("Основные сведения"));
        for (const char* f : {"billvalidator", "printer", "monitor", "monitor_num", "sensor", "timer", "modem", "hard",
                              "korpus", "ibp"})
            out.insert(QLatin1String(f), QStringLiteral("Комплектация"));
        for (const char* f : {"installation", "height", "width", "depth", "weight", "note"})
            out.insert(QLatin1String(f), QStringLiteral("Дополнительно"));
        return out;
    }();
    return bands.value(field);
}

// Shared by both constructors. The widgets and connections come first and the first load last,
// because RefreshClick works on vGrid and miColumns and they must exist by then.
void TfmAdmTerminalModel::build()
{
    setObjectName(QStringLiteral("fmAdmTerminalModel"));
    setWindowTitle(QStringLiteral("Администрирование - модели терминалов"));
    btnRefresh = Button(this, "btnRefresh", QStringLiteral("Обновить"));
    btnAdd = Button(this, "btnAdd", QStringLiteral("Добавить"));
    btnEdit = Button(this, "btnEdit", QStringLiteral("Редактировать"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("Удалить"));

    pmActions = Named(new QMenu(this), "pmActions");
    miAdd = pmActions->addAction(QStringLiteral("Добавить"));
    miEdit = pmActions->addAction(QStringLiteral("Редактировать"));
    miDelete = pmActions->addAction(QStringLiteral("Удалить"));
    pmActions->addSeparator();
    miRefresh = pmActions->addAction(QStringLiteral("Обновить"));
    miExport = pmActions->addAction(QStringLiteral("Экспортировать в Excel"));
    miPrint = pmActions->addAction(QStringLiteral("Печать"));
    miColumns = pmActions->addAction(QStringLiteral("Настройка столбцов..."));
    miColumns->setEnabled(false);
    btnActions = Named(new QToolButton(this), "btnActions");
    btnActions->setText(QStringLiteral("Действия"));
    btnActions->setPopupMode(QToolButton::MenuButtonPopup);
    btnActions->setMenu(pmActions);
    // In MenuButtonPopup mode only the arrow opens the menu and a click on the button itself
    // merely emits clicked. The connection makes both parts open it.
    connect(btnActions, &QToolButton::clicked, btnActions, &QToolButton::showMenu);

    vGrid = NewShownGrid(this, pmActions);
    // The header asks for a band by section number each time, and the answer goes through
    // FColumnFields. The bands therefore follow the columns of the latest refresh without the
    // header being set up again.
    vGrid->setHorizontalHeader(new TBandHeader(vGrid, [this](int section) { return BandOf(FieldOfColumn(section)); }));

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {btnRefresh, btnAdd, btnEdit, btnDelete})
        top->addWidget(b);
    top->addWidget(btnActions);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vGrid, 1);

    // Turns a member function into a slot that runs under GuardedAction. The handler is captured
    // by value because the slot lives on after build returns. The slot takes no arguments, so Qt
    // drops the checked flag that clicked and triggered send.
    auto guarded = [this](auto handler) {
        return [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); };
    };
    connect(btnRefresh, &QPushButton::clicked, this, guarded(&TfmAdmTerminalModel::RefreshClick));
    connect(miRefresh, &QAction::triggered, this, guarded(&TfmAdmTerminalModel::RefreshClick));
    connect(btnAdd, &QPushButton::clicked, this, guarded(&TfmAdmTerminalModel::AddClick));
    connect(miAdd, &QAction::triggered, this, guarded(&TfmAdmTerminalModel::AddClick));
    connect(btnEdit, &QPushButton::clicked, this, guarded(&TfmAdmTerminalModel::EditClick));
    connect(miEdit, &QAction::triggered, this, guarded(&TfmAdmTerminalModel::EditClick));
    // The row and column of the signal are dropped: EditClick takes the model from the grid's
    // current row, which the double click has already moved.
    connect(vGrid, &QTableWidget::cellDoubleClicked, this, [this] { GuardedAction([this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, guarded(&TfmAdmTerminalModel::DeleteClick));
    connect(miDelete, &QAction::triggered, this, guarded(&TfmAdmTerminalModel::DeleteClick));
    connect(miExport, &QAction::triggered, this, [this] { GuardedAction([this] { ExportClick(); }); });
    connect(miPrint, &QAction::triggered, this, guarded(&TfmAdmTerminalModel::PrintClick));
    connect(miColumns, &QAction::triggered, this, guarded(&TfmAdmTerminalModel::ColumnsClick));

    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { RefreshClick(); }); });
}

// Column 0 shows no answer field, so the grid is one ahead of FColumnFields: with three fields,
// column 1 reads index 0, column 3 reads index 2 and column 4 gives an empty string. Before the
// first refresh the list is empty and so is every result.
QString TfmAdmTerminalModel::FieldOfColumn(int column) const
{
    return column >= 1 && column <= FColumnFields.size() ? FColumnFields.at(column - 1) : QString();
}

// Does nothing until a refresh has filled the grid, so the widths of a grid without columns never
// replace stored ones.
void TfmAdmTerminalModel::SaveWidths()
{
    if (FWasShow && FRes)
        GridFill::SaveDevWidth(vGrid, FRes.get(), kListKey);
}

// Fetches the list and rebuilds what depends on it. The widths are saved first, while FRes is
// still the answer the present columns were made from. FRes is replaced only after the request has
// returned, so an exception from the request leaves the former answer and grid together.
void TfmAdmTerminalModel::RefreshClick()
{
    SaveWidths();
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, kListKey);
    FRes = std::move(answer);
    GridFill::ShowResInDev(vGrid, FRes.get(), 0, true, kListKey);
    // The view shows the fields whose layout lets them through, in answer order, under their captions.
    FColumnFields.clear();
    const uCMD_::TResultFields* table = FRes->Table.get();
    int next = 0;
    // Matches the grid's titles to the answer's captions in one forward pass, skipping fields that
    // are not shown. With captions A, B, C, D and B hidden, column 2 is titled C: next moves from
    // 1 to 2 and the field of C is stored. Because next never goes back, two shown fields with the
    // same caption are told apart by their order. A title that matches nothing uses up the
    // remaining fields.
    for (int c = 1; table && c < vGrid->columnCount(); ++c) {
        const QTableWidgetItem* title = vGrid->horizontalHeaderItem(c);
        const QString caption = title ? title->text() : QString();
        while (next < table->ColCount && table->ColRName.value(next) != caption)
            ++next;
        FColumnFields.append(table->ColName.value(next));
        ++next;
    }
    // Needs the finished FColumnFields, so it has to follow the loop above.
    FitUnstoredWidths(vGrid, FColumnFields, kListKey);
    // The band captions come from FColumnFields, and the header gets no signal when that list
    // changes. Its size and painting are therefore renewed by hand.
    vGrid->horizontalHeader()->updateGeometry();
    vGrid->horizontalHeader()->viewport()->update();
    // From here on the grid and FRes belong together, which adding, printing, saving widths and
    // CurrentModel all wait for.
    FWasShow = true;
    miColumns->setEnabled(true);
    // Column 1 is the first one with a field behind it. A grid with a single column falls back to
    // column 0, and an empty list gets no current cell.
    if (vGrid->rowCount() > 0)
        vGrid->setCurrentCell(0, qMin(1, vGrid->columnCount() - 1));
}

// Uses the grid row directly as the row of the answer. This holds only while the grid keeps the
// answer's order: sorting the grid alone would make editing and deleting pick another model. The
// check against RowCount covers a missing current row (-1) as well as one beyond the answer.
QString TfmAdmTerminalModel::CurrentModel() const
{
    const int row = vGrid->currentRow();
    if (!FWasShow || !FRes || !FRes->Table || row < 0 || row >= FRes->Table->RowCount)
        return QString();
    return FRes->Table->GetFieldValue(QStringLiteral("num_model"), row);
}

// The mode and number must be set before ExecModal, since the dialog reads them when it is first
// shown. The list is fetched again however the dialog was closed.
void TfmAdmTerminalModel::OpenModel(int action, int modelNum)
{
    TfmAdmModelCreate dialog(this);
    dialog.action = action;
    dialog.ModelNum = modelNum;
    ExecModal(dialog);
    RefreshClick();
}

// The zero is only a filler: the dialog uses ModelNum in mode 5 alone.
void TfmAdmTerminalModel::AddClick()
{
    if (FWasShow)
        OpenModel(4, 0);
}

void TfmAdmTerminalModel::EditClick()
{
    const QString model = CurrentModel();
    if (!model.isEmpty())
        OpenModel(5, StrToInteger(model));
}

// The number is read before the question is put, so the model deleted is the one that was current
// when the user pressed the button. An answer other than 1 leaves everything as it is. The row is
// not removed from the grid here; it goes with the next fetch.
void TfmAdmTerminalModel::DeleteClick()
{
    const QString model = CurrentModel();
    if (model.isEmpty() || ShowConfirm(LangMessage(QStringLiteral("message625"))) != 1)
        return;
    uCMD_::TResultCMDPtr answer =
        SessionOlderCmd().SendCMD({{QStringLiteral("num_model"), model}}, QStringLiteral("adm_del_terminal_model"), false);
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    RefreshClick();
}

bool TfmAdmTerminalModel::ExportClick()
{
    return ExportShownGrid(*vGrid, FWasShow, LangMessage(QStringLiteral("message626")));
}

void TfmAdmTerminalModel::PrintClick()
{
    if (FWasShow)
        PrintNumberedStringGrid(*vGrid, windowTitle(), this);
}

void TfmAdmTerminalModel::ColumnsClick()
{
    ShowError(QStringLiteral("Код не реализован"));
}

// The widths are saved before the base class handles the event, while the grid and its answer are
// still at hand.
void TfmAdmTerminalModel::closeEvent(QCloseEvent* event)
{
    SaveWidths();
    TChildForm::closeEvent(event);
}

// ---------------------------------------------------------------- model dialog

TfmAdmModelCreate::TfmAdmModelCreate(QWidget* parent) : QDialog(parent)
{
    // The mode is not known here, because OpenModel sets action and ModelNum after construction.
    // The constructor therefore does only what both modes share, and Prepare does the rest.
    setObjectName(QStringLiteral("fmAdmModelCreate"));
    setWindowTitle(QStringLiteral("Добавление новой модели"));
    pcMain = Named(new QTabWidget(this), "pcMain");

    // Each list with its new-device button beside it; the buttons are no inputs, so the value fill skips them.
    auto deviceRow = [this](QWidget* page, QGridLayout* grid, int row, const QString& label, QComboBox* list,
                            int group, const QString& hint) {
        grid->addWidget(new QLabel(label, page), row, 0);
        grid->addWidget(list, row, 1);
        list->setMinimumWidth(220);
        // The group number is the link between a list and the server's dictionary: LoadDevices
        // fills the list by it and NewDeviceClick finds it again. A group used for two rows would
        // leave only the later list reachable.
        FLists.insert(group, list);
        auto* add = new QPushButton(QStringLiteral("+"), page);
        add->setObjectName(QStringLiteral("btnNew%1").arg(group));
        add->setAutoDefault(false);
        add->setToolTip(hint);
        add->setProperty("tag", group);
        add->setMaximumWidth(28);
        grid->addWidget(add, row, 2);
        if (group != 2)
            connect(add, &QPushButton::clicked, this,
                    [this, group, hint] { GuardedAction([this, group, hint] { NewDeviceClick(group, hint); }); });
        return add;
    };

    auto* main = Named(new QWidget, "tsMain");
    auto* mainGrid = new QGridLayout(main);
    mainGrid->addWidget(new QLabel(QStringLiteral("Название:"), main), 0, 0);
    edtName = Keyed(new QLineEdit(main), "edtName", "name");
    mainGrid->addWidget(edtName, 0, 1, 1, 2);
    cbTypeCorr = Keyed(new QComboBox(main), "cbTypeCorr", "corr");
    btnNewCorr = deviceRow(main, mainGrid, 1, QStringLiteral("Производитель"), cbTypeCorr, 2,
                           QStringLiteral("Новый производитель оборудования"));
    // deviceRow has named this button "btnNew2" after its group; here it gets a name of its own.
    btnNewCorr->setObjectName(QStringLiteral("btnNewCorr"));
    mainGrid->addWidget(new QLabel(QStringLiteral("Цена"), main), 2, 0);
    edtPrice = Keyed(new TAmountField(QStringLiteral("Цена"), main), "edtPrice", "price");
    // setText takes the text as it is shown, so the zero is put together with the current decimal
    // separator. Text that comes from the server goes in through SetWireText instead, as in
    // Prepare.
    edtPrice->setText(QStringLiteral("0") + DecimalSeparator() + QStringLiteral("00"));
    mainGrid->addWidget(edtPrice, 2, 1);
    mainGrid->addWidget(new QLabel(QStringLiteral("руб."), main), 2, 2);
    mainGrid->addWidget(new QLabel(QStringLiteral("Срок изготовления"), main), 3, 0);
    edtCreateSrok = Number(main, "edtCreateSrok", "create_srok", QStringLiteral("Срок изготовления"), 127);
    mainGrid->addWidget(edtCreateSrok, 3, 1);
    mainGrid->addWidget(new QLabel(QStringLiteral("дней"), main), 3, 2);
    mainGrid->addWidget(new QLabel(QStringLiteral("Оценка системы"), main), 4, 0);
    trackEstimation = Named(new QSlider(Qt::Horizontal, main), "trackEstimation");
    // The left end, 0, means no rating and 5 is the best; a new model starts at 4. QSlider clamps
    // what it is given, so a stored value of 9 would show as 5.
    trackEstimation->setRange(0, 5);
    trackEstimation->setValue(4);
    trackEstimation->setTickPosition(QSlider::TicksBelow);
    mainGrid->addWidget(trackEstimation, 4, 1, 1, 2);
    auto* estimationEnds = new QHBoxLayout;
    estimationEnds->addWidget(new QLabel(QStringLiteral("(Нет оценки)"), main));
    estimationEnds->addStretch();
    estimationEnds->addWidget(new QLabel(QStringLiteral("(Максимальная)"), main));
    mainGrid->addLayout(estimationEnds, 5, 1, 1, 2);
    chkActive = Named(new QCheckBox(QStringLiteral("Активность"), main), "chkActive");
    chkActive->setChecked(true);
    mainGrid->addWidget(chkActive, 6, 1);
    mainGrid->setRowStretch(7, 1);
    pcMain->addTab(main, QStringLiteral("Основные сведения"));

    auto* devices = Named(new QWidget, "tsDevices");
    auto* devicesGrid = new QGridLayout(devices);
    cbTypeBillValidator = Keyed(new QComboBox(devices), "cbTypeBillValidator", "billvalidator");
    cbTypePrinter = Keyed(new QComboBox(devices), "cbTypePrinter", "printer");
    cbTypeMonitor = Keyed(new QComboBox(devices), "cbTypeMonitor", "monitor");
    cbTypeSensor = Keyed(new QComboBox(devices), "cbTypeSensor", "sensor");
    cbTypeTimer = Keyed(new QComboBox(devices), "cbTypeTimer", "timer");
    cbTypeModem = Keyed(new QComboBox(devices), "cbTypeModem", "modem");
    deviceRow(devices, devicesGrid, 0, QStringLiteral("Купюроприемник"), cbTypeBillValidator, 6,
              QStringLiteral("Новая модель купюроприемника"));
    deviceRow(devices, devicesGrid, 1, QStringLiteral("Принтер"), cbTypePrinter, 7, QStringLiteral("Новая модель принтера"));
    deviceRow(devices, devicesGrid, 2, QStringLiteral("Основной монитор"), cbTypeMonitor, 10,
              QStringLiteral("Новая модель монитора"));
    deviceRow(devices, devicesGrid, 3, QStringLiteral("Сенсор"), cbTypeSensor, 11, QStringLiteral("Новая модель сенсора"));
    deviceRow(devices, devicesGrid, 4, QStringLiteral("Сторожевой таймер"), cbTypeTimer, 12,
              QStringLiteral("Новая модель сторожевого таймера"));
    deviceRow(devices, devicesGrid, 5, QStringLiteral("Модем"), cbTypeModem, 13, QStringLiteral("Новая модель модема"));
    devicesGrid->addWidget(new QLabel(QStringLiteral("Количество мониторов"), devices), 6, 0);
    cbMonitorNum = Keyed(new QComboBox(devices), "cbMonitorNum", "monitor_num");
    // ComboAddItem takes the shown text before the code. The two are equal here, but in
    // LoadDevices and NewDeviceClick they differ and the order matters.
    ComboAddItem(cbMonitorNum, QStringLiteral("1"), QStringLiteral("1"));
    ComboAddItem(cbMonitorNum, QStringLiteral("2"), QStringLiteral("2"));
    cbMonitorNum->setCurrentIndex(0);
    devicesGrid->addWidget(cbMonitorNum, 6, 1);
    devicesGrid->addWidget(new QLabel(QStringLiteral("Жесткий диск"), devices), 7, 0);
    edtHardSize = Number(devices, "edtHardSize", "hard", QStringLiteral("Жесткий диск"), 99999);
    devicesGrid->addLayout(ModelUnitRow(edtHardSize, QStringLiteral("Гб")), 7, 1);
    devicesGrid->addWidget(new QLabel(QStringLiteral("Корпус"), devices), 8, 0);
    edtKorpus = Keyed(new QLineEdit(devices), "edtKorpus", "korpus");
    devicesGrid->addWidget(edtKorpus, 8, 1);
    chkIbp = Keyed(new QCheckBox(QStringLiteral("ИБП"), devices), "chkIbp", "ibp");
    devicesGrid->addWidget(chkIbp, 9, 1);
    devicesGrid->setRowStretch(10, 1);
    pcMain->addTab(devices, QStringLiteral("Комплектация"));

    auto* more = Named(new QWidget, "tsMore");
    auto* moreGrid = new QGridLayout(more);
    cbTypeInstallation = Keyed(new QComboBox(more), "cbTypeInstallation", "installation");
    deviceRow(more, moreGrid, 0, QStringLiteral("Тип установки:"), cbTypeInstallation, 14,
              QStringLiteral("Новый тип установки"));
    auto* sizes = Named(new QGroupBox(QStringLiteral(" Размеры "), more), "gbSizes");
    auto* sizesForm = new QFormLayout(sizes);
    edtHeight = Number(sizes, "edtHeight", "height", QStringLiteral("Высота"), 999);
    edtWidth = Number(sizes, "edtWidth", "width", QStringLiteral("Ширина"), 999);
    edtDepth = Number(sizes, "edtDepth", "depth", QStringLiteral("Глубина"), 999);
    edtWeight = Number(sizes, "edtWeight", "weight", QStringLiteral("Вес"), 999);
    sizesForm->addRow(QStringLiteral("Высота"), ModelUnitRow(edtHeight, QStringLiteral("см")));
    sizesForm->addRow(QStringLiteral("Ширина"), ModelUnitRow(edtWidth, QStringLiteral("см")));
    sizesForm->addRow(QStringLiteral("Глубина"), ModelUnitRow(edtDepth, QStringLiteral("см")));
    sizesForm->addRow(QStringLiteral("Вес"), ModelUnitRow(edtWeight, QStringLiteral("кг")));
    moreGrid->addWidget(sizes, 1, 0, 1, 3);
    moreGrid->addWidget(new QLabel(QStringLiteral("Примечание"), more), 2, 0);
    mNote = Keyed(new QPlainTextEdit(more), "mNote", "note");
    moreGrid->addWidget(mNote, 3, 0, 1, 3);
    pcMain->addTab(more, QStringLiteral("Дополнительно"));

    btnOk = Named(new QPushButton(QStringLiteral("OK"), this), "btnOk");
    btnOk->setDefault(true);
    btnClose = Button(this, "btnClose", QStringLiteral("Закрыть"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMain);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { OkClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    if (dmApi)
        dmApi->SetFormLang(this);
    // Comes after the three tabs are built, because LoadDevices fills only lists that deviceRow
    // has registered by then.
    GuardedAction([this] { LoadDevices(); });
}

// One request fills all the device lists. In each row, cell 0 is the group, cell 1 the code and
// cell 2 the text: a row of 7, 15 and "X" adds "X" with code 15 to the printer list.
void TfmAdmModelCreate::LoadDevices()
{
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, QStringLiteral("getparams_regterm"));
    const uCMD_::TResultFields* table = answer ? answer->Table.get() : nullptr;
    for (int r = 0; table && r < table->RowCount; ++r) {
        bool ok = false;
        // toInt returns 0 for a text that is no number, so ok is what tells a bad cell from a real
        // group 0. Such rows, and rows of a group without a list, are passed over.
        const int group = table->Cell(r, 0).trimmed().toInt(&ok);
        if (QComboBox* list = ok ? FLists.value(group) : nullptr)
            ComboAddItem(list, table->Cell(r, 2), table->Cell(r, 1));
    }
}

// Before the window exists: the request's wait window runs events, and a window shown meanwhile would take
// the size of its first placement.
void TfmAdmModelCreate::setVisible(bool visible)
{
    // FPrepared limits this to the first showing. A dialog hidden and shown again keeps what the
    // user has entered.
    if (visible && !FPrepared)
        GuardedAction([this] { Prepare(); });
    QDialog::setVisible(visible);
}

void TfmAdmModelCreate::Prepare()
{
    // Set before the request and not after it: events run while the request waits, and another
    // showing in that time would start Prepare a second time. For the same reason a request that
    // fails is not repeated on the next showing.
    FPrepared = true;
    // Every mode but 5 counts as adding and keeps the values set by the constructor.
    if (action != 5) {
        btnOk->setText(LangMessage(QStringLiteral("message553")));
        return;
    }
    btnOk->setText(LangMessage(QStringLiteral("message315")));
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({{QStringLiteral("num_model"), QString::number(ModelNum)}},
                                                            QStringLiteral("adm_getparams_terminal_model"));
    // Fills the inputs by their field names. The device lists got their entries in the
    // constructor, so the stored codes have something to match. The lines below come after it, so
    // that their values are the ones that stay.
    GridFill::SetComponentsValuesByField(answer.get(), this, false);
    // Reads from the first row. Without a table each value is empty, which leaves both check boxes
    // cleared.
    const auto value = [&answer](const char* field) {
        return answer->Table ? answer->Table->GetFieldValue(QLatin1String(field), 0) : QString();
    };
    trackEstimation->setValue(StrToInteger(value("estimation")));
    chkActive->setChecked(value("active") == QLatin1String("1"));
    chkIbp->setChecked(value("ibp") == QLatin1String("1"));
    edtPrice->SetWireText(value("price"));
    edtCreateSrok->SetWireText(value("create_srok"));
}

// Runs the small dialog and reads its result from NewModelCode and NewModelText, which that dialog
// writes into this one. The new entry is added to the list directly, without loading the
// dictionary again. Choosing the last index relies on ComboAddItem appending at the end.
void TfmAdmModelCreate::NewDeviceClick(int group, const QString& caption)
{
    QComboBox* list = FLists.value(group);
    if (!list)
        return;
    TfmDlgNewModel dialog(this, group, caption, this);
    ExecModal(dialog);
    if (NewModelCode == QLatin1String("-1"))
        return;
    ComboAddItem(list, NewModelText, NewModelCode);
    list->setCurrentIndex(list->count() - 1);
}

void TfmAdmModelCreate::OkClick()
{
    ShowError(QStringLiteral("Код не реализован!"));
}

// ---------------------------------------------------------------- new-device dialog

TfmDlgNewModel::TfmDlgNewModel(TfmAdmModelCreate* opener, int group, const QString& caption, QWidget* parent)
    : QDialog(parent), FOpener(opener), FGroup(group)
{
    setObjectName(QStringLiteral("fmDlgNewModel"));
    setWindowTitle(QStringLiteral("Добавить модель"));
    // Clears what an earlier run left behind. Without it, adding one device and then cancelling a
    // second dialog would add the first device again, perhaps to another group's list.
    if (FOpener)
        FOpener->NewModelCode = QStringLiteral("-1");
    lblCaption = Named(new QLabel(caption, this), "lblCaption");
    edtName = Named(new QLineEdit(this), "edtName");
    edtName->setMinimumWidth(280);
    btnOk = Named(new QPushButton(QStringLiteral("OK"), this), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Button(this, "btnCancel", QStringLiteral("Отмена"));
    auto* form = new QFormLayout;
    AddRequiredRow(form, QStringLiteral("Название"), edtName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { OkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Sends the entry first and reports it to the opener only when the server has given it a code. The
// dialog stays open on a refusal, so the name can be corrected and sent again.
void TfmDlgNewModel::OkClick()
{
    if (!RequiredFilled(this))
        return;
    // The trimmed name is both sent and handed to the opener, so the list shows the same text the
    // server received.
    const QString name = edtName->text().trimmed();
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(
        {{QStringLiteral("text"), name}, {QStringLiteral("group"), QString::number(FGroup)}}, QStringLiteral("add_device"),
        false);
    const QString code = answer->GetAnswerValue(QStringLiteral("code"));
    // A refusal, or an answer without the entry's code, adds nothing: the list would get an entry the
    // dictionary does not have.
    if (answer->result != 0 || code.isEmpty()) {
        // A refusal brings the server's own text; an accepted command without a code has none that
        // would explain it, so a fixed message stands in.
        ShowError(answer->result != 0 ? answer->result_text
                                      : QStringLiteral("Сервер не вернул код новой записи"));
        return;
    }
    // Code and text are written together just before accept, so the opener finds either "-1" or a
    // complete pair.
    if (FOpener) {
        FOpener->NewModelCode = code;
        FOpener->NewModelText = name;
    }
    accept();
}
