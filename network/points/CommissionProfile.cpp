/*
 * Edits a commission profile: an ordered list of conditions, where the first one that fits a
 * payment's time and sum decides its commission. FTable holds the conditions as text, FFocused is
 * the row shown in the fields below the grid, and ConditionChange tells that those fields were
 * edited. Edits reach the table only through btnApplyClick, and the focus moves only through
 * FocusCondition, which asks about edits before leaving a row. Execute fills the table before the
 * dialog runs, and btnSaveClick turns the table back into a request. ProfileCommission needs no
 * dialog; the check button runs it on the table's conditions.
 */
#include "network/points/CommissionProfile.h"

#include "core/Abort.h"
#include "core/channel/MarkedRowRequest.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The form in which times go back into the table and from there to the server; ReadTime accepts it
// again.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Without dmApi the message's name itself is returned, so the dialog still shows something that
// can be traced.
QString Lang(const char* name)
{
    return dmApi ? dmApi->LangMsg.GetMessage(QLatin1String(name)) : QLatin1String(name);
}

// An empty result marks a text that is no number, which lets ProfileCommission tell an unreadable
// value from a real zero.
std::optional<Decimal> ReadProfileNumber(const QString& text)
{
    return Decimal::parse(text);
}

// Tries the form with seconds first, then the one without: "9:05" fails the first, passes the
// second and becomes 09:05:00. A text that fits neither gives an invalid QTime, which the caller
// has to test for.
QTime ReadTime(const QString& text)
{
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return QTime();
}

// sum × percent / 100 rounded to the cent, the half cent going to the even neighbour; eight decimals raw.
__int128 CommissionRaw(const Decimal& sum, const Decimal& percent)
{
    // Both carry eight decimals, so the product holds the cents times 10^16.
    const __int128 product = __int128(sum.raw()) * percent.raw();
    // Ten to the 16th. Dividing by 100 for the percent and multiplying by 100 for cents cancel
    // out, so no other factor is needed. For 60.00 at 2.5 the product is 6000000000 × 250000000 =
    // 1.5 × 10^18, which gives 150 cents. The cast on the first factor makes the multiplication
    // itself run in 128 bits.
    const __int128 denom = __int128(Decimal::Scale) * Decimal::Scale;
    __int128 cents = product / denom;
    __int128 rest = product % denom;
    // In C++ the remainder takes the sign of the product. It is made positive for the comparison,
    // and the direction of the rounding comes from the product's sign instead.
    if (rest < 0)
        rest = -rest;
    // 1.00 at 2.5 leaves 2 cents and exactly a half: 2 is even, so it stays 0.02. 1.00 at 3.5
    // leaves 3 and a half: 3 is odd, so it becomes 0.04.
    if (rest * 2 > denom || (rest * 2 == denom && cents % 2 != 0))
        cents += product < 0 ? -1 : 1;
    // Back to the raw scale, where a cent is 1000000: 150 cents become 150000000. The caller
    // compares this with the raw limits of the condition.
    return cents * (Decimal::Scale / 100);
}

TAmountField* NumberEdit(QWidget* parent, const char* name, const QString& caption)
{
    return NewAmountField(parent, name, caption);
}

TDateField* TimeEdit(QWidget* parent, const char* name, const QString& caption)
{
    return NewDateField(parent, name, caption, TDateField::TKind::Time);
}

QPushButton* ProfileButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Walks the conditions in order and returns the commission of the first that fits, as text with
// the current decimal separator; later ones are not looked at. Gives nothing when none fits.
// `priority` may be null and is written only on a match.
std::optional<QString> ProfileCommission(const QList<TProfileCondition>& conditions, const Decimal& sum,
                                         const QTime& time, int* priority)
{
    if (!time.isValid())
        return std::nullopt;
    for (int i = 0; i < conditions.size(); ++i) {
        const TProfileCondition& c = conditions[i];
        const QTime from = ReadTime(c.From), to = ReadTime(c.To);
        const std::optional<Decimal> minSum = ReadProfileNumber(c.MinSum), maxSum = ReadProfileNumber(c.MaxSum), percent = ReadProfileNumber(c.Persent);
        // A condition with an unreadable bound or percent is passed over as a whole, and the
        // search goes on with the next. The two commission limits are not tested here: one that
        // cannot be read is simply not applied.
        if (!from.isValid() || !to.isValid() || !minSum || !maxSum || !percent)
            continue;
        // Both ends belong to the span: with 0.00 to 1000.00 a payment of exactly 1000.00 still
        // fits, and so does one at exactly the closing second.
        if (time < from || time > to || sum < *minSum || sum > *maxSum)
            continue;
        __int128 raw = CommissionRaw(sum, *percent);
        // At 3 percent with limits 5 and 100, a payment of 60.00 comes to 1.80 and is raised to
        // 5.00. The upper limit is looked at only when the lower one did not act, so if the two
        // contradict each other the lower one wins.
        if (const std::optional<Decimal> low = ReadProfileNumber(c.MinComiss); low && raw < low->raw())
            raw = low->raw();
        else if (const std::optional<Decimal> high = ReadProfileNumber(c.MaxComiss); high && raw > high->raw())
            raw = high->raw();
        // Priorities count from 1, as in the first column of the grid.
        if (priority)
            *priority = i + 1;
        return Decimal::format(raw, 2, 2, DecimalSeparator(), QChar());
    }
    return std::nullopt;
}

TfmPointProfile::TfmPointProfile(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPointProfile"));
    setWindowTitle(QStringLiteral("Профиль комиссии"));

    FTable = new TMemTable(this);
    // Cells are addressed by number, so these fields must stand in the order of the col constants:
    // the priority first, then the seven values of a condition in the order in which the server
    // sends them.
    FTable->SetFieldDefs({{QStringLiteral("priority"), TFieldType::Variant, 0, QStringLiteral("Приоритет"), true},
                          {QStringLiteral("time_from"), TFieldType::Variant, 0, QStringLiteral("с"), true},
                          {QStringLiteral("time_to"), TFieldType::Variant, 0, QStringLiteral("по"), true},
                          {QStringLiteral("min_sum"), TFieldType::Variant, 0, QStringLiteral("от"), true},
                          {QStringLiteral("max_sum"), TFieldType::Variant, 0, QStringLiteral("до"), true},
                          {QStringLiteral("persent"), TFieldType::Variant, 0, QStringLiteral("Процент"), true},
                          {QStringLiteral("min_comiss"), TFieldType::Variant, 0, QStringLiteral("Мин."), true},
                          {QStringLiteral("max_comiss"), TFieldType::Variant, 0, QStringLiteral("Макс."), true}});
    FTable->Open();
    gvConditions = new TGrid(this);
    gvConditions->setObjectName(QStringLiteral("gvConditions"));
    gvConditions->SetTable(FTable);
    // The order of the rows is the priority: a title click must not sort them.
    gvConditions->SetTitleSorter([](TGrid&, int) {});
    const int time = gvConditions->AddBand(QStringLiteral("Время платежа"));
    const int sum = gvConditions->AddBand(QStringLiteral("Сумма платежа"));
    const int comiss = gvConditions->AddBand(QStringLiteral("Комиссия"));
    // The two times, the two sums and the three commission values each get a band. The loop starts
    // at colFrom, so the priority column stays outside of them.
    for (int f = colFrom; f < ColumnCount; ++f) {
        gvConditions->SetColumnBand(f, f <= colTo ? time : f <= colMaxSum ? sum : comiss);
        gvConditions->SetDefaultColumnWidth(f, 76);
        gvConditions->SetColumnAlignment(f, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The sums and the percent are kept as the server wrote them, for the request; the grid shows them as
    // every amount is shown.
    for (int f = colMinSum; f < ColumnCount; ++f)
        gvConditions->Model()->SetDisplayFormat(FTable->Field(f).Name, QStringLiteral("#,##0.00######"));
    gvConditions->SetDefaultColumnWidth(colPriority, 84);
    gvConditions->setMinimumWidth(620);

    gbCondition = new QGroupBox(QStringLiteral(" Настройка по условию "), this);
    gbCondition->setObjectName(QStringLiteral("gbCondition"));
    lblConditionNum = new QLabel(QStringLiteral("Условие №1"), gbCondition);
    lblConditionNum->setObjectName(QStringLiteral("lblConditionNum"));
    teFrom = TimeEdit(gbCondition, "teFrom", QStringLiteral("Время платежа с"));
    teTo = TimeEdit(gbCondition, "teTo", QStringLiteral("Время платежа по"));
    edtMinSum = NumberEdit(gbCondition, "edtMinSum", QStringLiteral("Сумма платежа от"));
    edtMaxSum = NumberEdit(gbCondition, "edtMaxSum", QStringLiteral("Сумма платежа до"));
    edtPersent = NumberEdit(gbCondition, "edtPersent", QStringLiteral("Процент комиссии"));
    // A percent of the payment, with the decimals a tariff may carry.
    edtPersent->SetDecimals(Decimal::Decimals);
    edtPersent->SetRange(Decimal(), Decimal::fromInt(100));
    edtMinComiss = NumberEdit(gbCondition, "edtMinComiss", QStringLiteral("Комиссия не менее"));
    edtMaxComiss = NumberEdit(gbCondition, "edtMaxComiss", QStringLiteral("Комиссия не более"));
    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), gbCondition); };
    auto* g = new QGridLayout(gbCondition);
    g->addWidget(lblConditionNum, 0, 0, 1, 5);
    g->addWidget(label("Время платежа (местное):"), 1, 0);
    g->addWidget(label("с"), 1, 1);
    g->addWidget(teFrom, 1, 2);
    g->addWidget(label("по"), 1, 3);
    g->addWidget(teTo, 1, 4);
    g->addWidget(label("(локальное время терминала)"), 1, 5);
    g->addWidget(label("Сумма платежа:"), 2, 0);
    g->addWidget(label("от"), 2, 1);
    g->addWidget(edtMinSum, 2, 2);
    g->addWidget(label("до"), 2, 3);
    g->addWidget(edtMaxSum, 2, 4);
    g->addWidget(label("(в валюте счета терминала)"), 2, 5);
    g->addWidget(label("Процент комиссии:"), 3, 0);
    g->addWidget(edtPersent, 3, 2);
    g->addWidget(label("%"), 3, 3);
    g->addWidget(label("но не менее:"), 4, 0);
    g->addWidget(edtMinComiss, 4, 2);
    g->addWidget(label("(в валюте счета терминала)"), 4, 3, 1, 3);
    g->addWidget(label("и не более:"), 5, 0);
    g->addWidget(edtMaxComiss, 5, 2);
    g->addWidget(label("(в валюте счета терминала)"), 5, 3, 1, 3);

    btnAdd = ProfileButton(this, "btnAdd", "Добавить условие");
    btnApply = ProfileButton(gbCondition, "btnApply", "Принять изменения");
    btnDelete = ProfileButton(this, "btnDelete", "Удалить");
    btnUp = ProfileButton(this, "btnUp", "Повысить приоритет");
    btnDown = ProfileButton(this, "btnDown", "Понизить приоритет");
    g->addWidget(btnApply, 6, 4, 1, 2, Qt::AlignRight);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    auto* check = new QGroupBox(QStringLiteral(" Проверка профиля "), this);
    check->setObjectName(QStringLiteral("gbCheck"));
    edtCheck = NumberEdit(check, "edtCheck", QStringLiteral("Сумма платежа"));
    edtCheck->SetWireText(QStringLiteral("60.00"));
    teCheck = TimeEdit(check, "teCheck", QStringLiteral("Время платежа"));
    teCheck->setTime(QTime(16, 30, 0));
    btnCheck = ProfileButton(check, "btnCheck", "Проверить");
    auto* c = new QHBoxLayout(check);
    c->addWidget(new QLabel(QStringLiteral("Сумма платежа"), check));
    c->addWidget(edtCheck);
    c->addWidget(new QLabel(QStringLiteral("Время платежа"), check));
    c->addWidget(teCheck);
    c->addWidget(btnCheck);
    c->addStretch();

    btnSave = ProfileButton(this, "btnSave", "Сохранить");
    btnSave->setDefault(true);
    btnCancel = ProfileButton(this, "btnCancel", "Отмена");

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnDelete, btnUp, btnDown})
        side->addWidget(b);
    side->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addWidget(gvConditions, 1);
    upper->addLayout(side);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("Название профиля"), this));
    name->addWidget(edtName, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addLayout(upper, 1);
    layout->addWidget(gbCondition);
    layout->addWidget(check);
    layout->addLayout(bottom);
    resize(860, 640);

    // Records that the user has edited the fields. FShowing is up while showCondition fills them,
    // so loading a condition does not count as an edit.
    const auto changed = [this] {
        if (!FShowing)
            ConditionChange = true;
    };
    for (TDateField* t : {teFrom, teTo})
        connect(t, &TDateField::timeChanged, this, changed);
    // textEdited is emitted for typing but not for setText, unlike textChanged, which would also
    // report values the program puts in.
    for (TAmountField* e : {edtMinSum, edtMaxSum, edtPersent, edtMinComiss, edtMaxComiss})
        connect(e, &QLineEdit::textEdited, this, changed);
    connect(gvConditions, &TGrid::currentRowChanged, this, [this](int row) { onGridRowChanged(row); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnAddClick(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] { guarded([this] { btnApplyClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { guarded([this] { btnDeleteClick(); }); });
    connect(btnUp, &QPushButton::clicked, this, [this] { guarded([this] { btnUpClick(); }); });
    connect(btnDown, &QPushButton::clicked, this, [this] { guarded([this] { btnDownClick(); }); });
    connect(btnCheck, &QPushButton::clicked, this, [this] { guarded([this] { btnCheckClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { guarded([this] { btnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    showCondition();

    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmPointProfile::~TfmPointProfile()
{
    // The grid goes with the dialog's children; it must not keep reading a table that went first.
    gvConditions->SetTable(nullptr);
}

// Wraps the button handlers, since an exception must not travel out of a slot into Qt's event
// loop. EAbort ends the action silently; other standard exceptions are shown as an error.
void TfmPointProfile::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

int TfmPointProfile::ConditionCount() const { return FTable->RecordCount(); }

QString TfmPointProfile::cell(int row, int column) const { return FTable->Cell(row, column).toString(); }

void TfmPointProfile::setCell(int row, int column, const QString& text) { FTable->SetStoredCell(row, column, text); }

// The values are matched by position, so the columns must be listed in the order of the members of
// TProfileCondition.
TProfileCondition TfmPointProfile::Condition(int row) const
{
    return {cell(row, colFrom),   cell(row, colTo),        cell(row, colMinSum),   cell(row, colMaxSum),
            cell(row, colPersent), cell(row, colMinComiss), cell(row, colMaxComiss)};
}

// Adds a condition in the last place, with the next free number as its priority: after two rows it
// gets "3". The first of `values` belongs to colFrom, and values missing at the end of the list
// become empty texts.
void TfmPointProfile::appendCondition(const QStringList& values)
{
    std::vector<QVariant> cells;
    cells.reserve(ColumnCount);
    cells.emplace_back(QString::number(ConditionCount() + 1));
    for (int c = colFrom; c < ColumnCount; ++c)
        cells.emplace_back(values.value(c - colFrom));
    // While FMoving is up, onGridRowChanged ignores what the grid reports, so an append neither
    // moves the focus nor raises the question about edits.
    FMoving = true;
    FTable->AppendStoredRows(std::move(cells));
    FMoving = false;
}

// Moves the grid's current row without treating it as a choice of the user. A row outside the
// table, such as -1 for no focus, leaves the grid where it is.
void TfmPointProfile::moveGridTo(int row)
{
    FMoving = true;
    if (row >= 0 && row < ConditionCount())
        FTable->SetRecNo(row);
    FMoving = false;
}

// Reacts to the user choosing another row. The grid has already moved when this runs, so if
// FocusCondition refuses, the grid is set back to the row whose edits are still in the fields.
void TfmPointProfile::onGridRowChanged(int row)
{
    if (FMoving || row == FFocused)
        return;
    if (!FocusCondition(row))
        moveGridTo(FFocused);
}

// Makes a row the one being edited and returns false if the focus had to stay. A row outside the
// table means no focus. The question comes only when edited fields are left for a different row:
// Cancel stays, Yes applies the edits first, and any other answer drops them, because
// showCondition then loads the fields from the table. Focusing the present row again asks nothing
// and also reloads the fields.
bool TfmPointProfile::FocusCondition(int row)
{
    if (row < 0 || row >= ConditionCount())
        row = -1;
    if (ConditionChange && FFocused >= 0 && row != FFocused) {
        const ui::Answer a = ui::messages().ask(ui::MessageKind::Confirmation, windowTitle(), Lang("message300"), this, true);
        if (a == ui::Answer::Cancel)
            return false;
        // If a field refuses its value, the focus stays so that the value can be corrected.
        if (a == ui::Answer::Yes && !btnApplyClick())
            return false;
    }
    // FFocused is set before the grid moves and before showCondition, which reads it to know what
    // to load.
    FFocused = row;
    moveGridTo(row);
    showCondition();
    return true;
}

// Loads the fields from the focused row and clears ConditionChange, so that fields and table agree
// afterwards. Without a focused row the fields keep their old contents but are disabled.
void TfmPointProfile::showCondition()
{
    FShowing = true;
    const bool any = FFocused >= 0;
    gbCondition->setEnabled(any);
    if (any) {
        lblConditionNum->setText(Lang("message299") + cell(FFocused, colPriority));
        teFrom->setTime(ReadTime(cell(FFocused, colFrom)));
        teTo->setTime(ReadTime(cell(FFocused, colTo)));
        edtMinSum->SetWireText(cell(FFocused, colMinSum));
        edtMaxSum->SetWireText(cell(FFocused, colMaxSum));
        edtPersent->SetWireText(cell(FFocused, colPersent));
        edtMinComiss->SetWireText(cell(FFocused, colMinComiss));
        edtMaxComiss->SetWireText(cell(FFocused, colMaxComiss));
    }
    ConditionChange = false;
    FShowing = false;
}

// Prepares the dialog's contents. A profile number of -1 means a new profile, which gets a default
// name and no request; otherwise the name and conditions are fetched.
void TfmPointProfile::FormShow()
{
    if (profile == -1) {
        edtName->setText(QStringLiteral("profile1"));
        return;
    }
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("profile_num"), QString::number(profile)}, {QStringLiteral("uid"), id}},
        QStringLiteral("getparams_formpoint_profile"));
    const QString name = res->GetAnswerValue(QStringLiteral("name"));
    setWindowTitle(Lang("message298") + name + QStringLiteral("»"));
    edtName->setText(name);
    if (res->Table)
        for (int r = 0; r < res->Table->RowCount; ++r) {
            QStringList values;
            // The answer has no priority column, so its cell 0 is the start time and there is one
            // cell fewer than the table has columns. The priority comes from appendCondition,
            // which makes the order of the answer's rows the order of precedence.
            for (int c = 0; c < ColumnCount - 1; ++c)
                values.append(res->Table->Cell(r, c));
            appendCondition(values);
        }
    // With no focused row there is nothing to ask about, so the first condition is loaded
    // directly. An empty profile ends up without focus and with its fields disabled.
    FFocused = -1;
    FocusCondition(ConditionCount() > 0 ? 0 : -1);
}

// The contents are fetched before the dialog appears, so an aborted request returns false without
// showing it. Other exceptions pass on to the caller.
bool TfmPointProfile::Execute()
{
    try {
        FormShow();
    } catch (const EAbort&) {
        return false;
    }
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmPointProfile::btnAddClick()
{
    if (!FocusCondition(FFocused))
        return;
    // The new condition covers the whole day and sums up to a million at zero percent. It comes
    // last, so it decides only for payments that fit none of the conditions above it.
    appendCondition({QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), QStringLiteral("0.00"),
                     QStringLiteral("1000000.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                     QStringLiteral("1000000.00")});
    FocusCondition(ConditionCount() - 1);
}

// Takes the fields over into the focused row and returns false if one of them refuses its value.
// Everything is read before anything is written, so a refusal leaves the row as it was. Without a
// focused row there is nothing to take over, which counts as success.
bool TfmPointProfile::btnApplyClick()
{
    if (FFocused < 0)
        return true;
    if (!teFrom->Take() || !teTo->Take())
        return false;
    QStringList numbers;
    // The fields must be listed in the order of the columns from colMinSum on, since the numbers
    // are written back by position. The parsed value is used unchecked, which relies on Take
    // handing over only text that parses.
    for (TAmountField* e : {edtMinSum, edtMaxSum, edtPersent, edtMinComiss, edtMaxComiss}) {
        QString wire;
        if (!e->Take(wire))
            return false;
        // The table keeps the shortest text ("1000000", not "1000000.00").
        numbers.append(Decimal::parse(wire)->toPlainString());
    }
    setCell(FFocused, colFrom, teFrom->time().toString(kTimeFormat));
    setCell(FFocused, colTo, teTo->time().toString(kTimeFormat));
    for (int c = colMinSum; c < ColumnCount; ++c)
        setCell(FFocused, c, numbers[c - colMinSum]);
    ConditionChange = false;
    return true;
}

// Starts at colFrom, so the priority numbers keep their places and only the conditions change
// rows. Moving the second condition up thus makes it number 1 without any renumbering.
void TfmPointProfile::swapConditions(int a, int b)
{
    for (int c = colFrom; c < ColumnCount; ++c) {
        const QString t = cell(a, c);
        setCell(a, c, cell(b, c));
        setCell(b, c, t);
    }
}

// Without a focused row the button only selects the first condition; the first one itself cannot
// go higher.
void TfmPointProfile::btnUpClick()
{
    if (FFocused < 0) {
        FocusCondition(0);
        return;
    }
    if (FFocused == 0 || !FocusCondition(FFocused))
        return;
    const int row = FFocused;
    swapConditions(row, row - 1);
    // The condition now stands in another row, so the old focus no longer describes it. Clearing
    // it lets FocusCondition load the new row without a question, and the focus travels with the
    // condition.
    FFocused = -1;
    FocusCondition(row - 1);
}

// The mirror of btnUpClick: without a focus it selects the last condition, and the last one itself
// stays where it is.
void TfmPointProfile::btnDownClick()
{
    if (FFocused < 0) {
        FocusCondition(ConditionCount() - 1);
        return;
    }
    if (FFocused == ConditionCount() - 1 || !FocusCondition(FFocused))
        return;
    const int row = FFocused;
    swapConditions(row, row + 1);
    FFocused = -1;
    FocusCondition(row + 1);
}

// Deletes the focused condition, or the last one when none is focused.
void TfmPointProfile::btnDeleteClick()
{
    const int count = ConditionCount();
    if (count == 0)
        return;
    const int row = FFocused >= 0 ? FFocused : count - 1;
    // The conditions below move up a place; the priorities stay with the places.
    for (int r = row; r + 1 < count; ++r)
        swapConditions(r, r + 1);
    // The condition to delete has been passed down to the last row, so that row is removed.
    // Deleting the first of A, B, C goes through B, A, C to B, C, A; dropping the last leaves B
    // and C with priorities 1 and 2. FMoving hides the grid's row changes meanwhile.
    FMoving = true;
    FTable->SetRecNo(count - 1);
    FTable->Delete();
    FMoving = false;
    // The edits belonged to the deleted condition, so nothing may ask about them when the focus
    // moves on.
    ConditionChange = false;
    if (FFocused < 0)
        return;
    // The focus stays in the same place, now held by the next condition, or goes to the new last
    // row: deleting row 2 of three leaves two and focuses row 1. An emptied table gets no focus.
    FFocused = -1;
    FocusCondition(ConditionCount() == 0 ? -1 : std::min(row, ConditionCount() - 1));
}

// Tries the profile on a sample payment without asking the server. Pending edits are applied
// first, so the result matches what the fields show, and a field that refuses its value stops the
// check.
void TfmPointProfile::btnCheckClick()
{
    if (FFocused >= 0 && ConditionChange && !btnApplyClick())
        return;
    QList<TProfileCondition> conditions;
    for (int r = 0; r < ConditionCount(); ++r)
        conditions.append(Condition(r));
    QString sum;
    if (!edtCheck->Take(sum) || !teCheck->Take())
        return;
    int priority = 0;
    const std::optional<QString> c = ProfileCommission(conditions, *Decimal::parse(sum), teCheck->time(), &priority);
    if (!c) {
        ShowMessage(Lang("message303"), TMsgDlgType::mtInformation);
        return;
    }
    ShowMessage(Lang("message301") + QString::number(priority) + QStringLiteral(". ") + Lang("message302") + *c,
                TMsgDlgType::mtInformation);
}

// Writes one row per condition. The priority is not among the attributes, so the order of the rows
// is what carries it to the server.
QString TfmPointProfile::ConditionsText() const
{
    QList<TRowAttributes> rows;
    for (int r = 0; r < ConditionCount(); ++r)
        rows.append({{QStringLiteral("from"), cell(r, colFrom)},
                     {QStringLiteral("to"), cell(r, colTo)},
                     {QStringLiteral("min_sum"), cell(r, colMinSum)},
                     {QStringLiteral("max_sum"), cell(r, colMaxSum)},
                     {QStringLiteral("persent"), cell(r, colPersent)},
                     {QStringLiteral("min_comiss"), cell(r, colMinComiss)},
                     {QStringLiteral("max_comiss"), cell(r, colMaxComiss)}});
    return WriteMarkedRowRequest(rows, TRequestDeclaration::Windows1251);
}

// The profile number is added only for an existing profile; a new one is sent without it, matching
// the add command chosen in btnSaveClick.
uCMD_::TFormFields TfmPointProfile::SaveFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("name"), edtName->text());
    fields.AddFormField(QStringLiteral("conditions"), ConditionsText());
    fields.AddFormField(QStringLiteral("uid"), id);
    if (profile != -1)
        fields.AddFormField(QStringLiteral("profile_num"), QString::number(profile));
    return fields;
}

void TfmPointProfile::btnSaveClick()
{
    // Only changes the editor holds are applied, so an untouched condition goes out as the table shows it.
    if (FFocused >= 0 && ConditionChange && !btnApplyClick())
        return;
    const QString cmd = profile == -1 ? QStringLiteral("add_formpoint_profile") : QStringLiteral("setparams_formpoint_profile");
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(SaveFields(), cmd, false);
    // A refusal keeps the conditions here, so that they can be corrected and sent again.
    if (res->result != 0) {
        ShowError(res->result_text.isEmpty() ? QStringLiteral("Команда не выполнена: ") + cmd : res->result_text);
        return;
    }
    ShowMessage(res->result_text, TMsgDlgType::mtInformation);
    // Marks the dialog as done, so that a later reject does not ask whether to cancel.
    FClosing = true;
    accept();
}

void TfmPointProfile::btnCancelClick()
{
    if (ShowConfirm(Lang("message297")) != 1)
        return;
    // The base class is called directly; the dialog's own reject would lead back here if the flag
    // were not set.
    FClosing = true;
    QDialog::reject();
}

// Overrides the path that Escape and the close button share. FClosing is up once the user has
// confirmed or the profile has been saved, and then the dialog closes without a question.
void TfmPointProfile::reject()
{
    // Escape and the window's close button ask as "Отмена" does.
    if (FClosing) {
        QDialog::reject();
        return;
    }
    btnCancelClick();
}
