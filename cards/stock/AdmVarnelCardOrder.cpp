/*
 * Edits one card order in a modal dialog. LoadOrder fills the fields and an in-memory table of
 * card numbers from the server's answer, the buttons change that table only, and btnSaveClick
 * sends the status, comment and complete card list back in one command. The table FCards is the
 * single source for the grid, the count and the saved list, so whatever changes the number of rows
 * must be followed by updateCount. The range helper at the top turns a first and last number into
 * the list of numbers between them.
 */
#include "cards/stock/AdmVarnelCardOrder.h"

#include "cards/stock/CardModel.h"
#include "cards/stock/IncassAddCardList.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace cards;

namespace {

// The table has this one column, and the code below reaches it by index 0; a column added in front
// of it would break those accesses.
const QString kCardField = QStringLiteral("card_num");

// Card numbers are digits only: a sign or a blank would be padded into a malformed number.
bool ParseWhole(const QString& text, qint64& value)
{
    // The empty test is needed on its own, because all_of is true for an empty text.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool ok = false;
    // Digits alone can still overflow: a number above 9223372036854775807 clears ok and is
    // refused.
    value = text.toLongLong(&ok);
    return ok;
}

} // namespace

// Both refusals come before the first append, so `numbers` is either extended by the whole range
// or left as it was. Existing entries are kept; a caller that wants only this range clears the
// list first.
bool AppendCardRange(const QString& first, const QString& last, QStringList& numbers)
{
    qint64 from = 0, to = 0;
    if (!ParseWhole(first, from) || !ParseWhole(last, to))
        return false;
    // A reversed range has to leave here, ahead of the width test. That test counts inclusively: 1
    // to 100000 differs by 99999 and passes, while 1 to 100001 differs by 100000 and is refused.
    if (from > to)
        return true;
    // The width is the typed first number's, so "0000…" numbers keep their leading zeros.
    if (to - from >= kMaxCardRange)
        return false;
    // "0098" to "0101" gives 0098, 0099, 0100, 0101. rightJustified pads but does not cut, so "98"
    // to "101" gives 98, 99, 100, 101.
    const int width = int(first.size());
    for (qint64 n = from; n <= to; ++n)
        numbers.append(QString::number(n).rightJustified(width, QLatin1Char('0')));
    return true;
}

TfmAdmVarnelCardOrder::TfmAdmVarnelCardOrder(QWidget* parent) : TOneCommandDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmVarnelCardOrder"));
    setWindowTitle(QStringLiteral("Параметры заявки"));
    resize(720, 560);

    FCards = new TMemTable(this);
    TFieldDef def;
    def.Name = kCardField;
    def.DataType = TFieldType::String;
    def.Size = 25;
    def.DisplayLabel = QStringLiteral("Номер карты");
    FCards->SetFieldDefs({def});
    FCards->Open();

    const auto readOnly = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    dtpOrderDate = NewDateField(this, "dtpOrderDate", QStringLiteral("Дата заказа"));
    dtpOrderDate->setReadOnly(true);
    edtOrder = readOnly("edtOrder");
    edtTypeOrder = readOnly("edtTypeOrder");
    edtUserId = readOnly("edtUserId");
    lblUserName = new QLabel(this);
    // By default QLabel guesses whether its text is markup; plain text shows a user name with
    // angle brackets exactly as it came.
    lblUserName->setTextFormat(Qt::PlainText);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setMaximumHeight(80);
    edtTransport = readOnly("edtTransport");
    edtCount = readOnly("edtCount");
    edtAdded = readOnly("edtAdded");

    auto* form = new QGridLayout;
    int r = 0;
    // Each call fills the next grid row, which is why r is captured by reference. The optional
    // third widget lands in column 2, the one that takes the spare width.
    const auto row = [&](const QString& caption, QWidget* w, QWidget* beside = nullptr) {
        form->addWidget(new QLabel(caption, this), r, 0);
        form->addWidget(w, r, 1);
        if (beside)
            form->addWidget(beside, r, 2);
        ++r;
    };
    row(QStringLiteral("Дата заказа:"), dtpOrderDate);
    row(QStringLiteral("Номер заказа:"), edtOrder);
    row(QStringLiteral("Тип заказа:"), edtTypeOrder);
    row(QStringLiteral("ID пользователя / агента:"), edtUserId, lblUserName);
    row(QStringLiteral("Статус:"), cbStatus);
    row(QStringLiteral("Комментарий:"), mComment);
    row(QStringLiteral("Доставка:"), edtTransport);
    form->setColumnStretch(2, 1);

    grdCards = new TGrid(this);
    grdCards->setObjectName(QStringLiteral("grdCards"));
    grdCards->SetTable(FCards);
    grdCards->SetColumnWidth(0, 220);
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("Добавить"));
    btnEdit = button("btnEdit", QStringLiteral("Изменить"));
    btnDelete = button("btnDelete", QStringLiteral("Удалить"));
    btnAddFromList = button("btnAddFromList", QStringLiteral("Добавить из списка"));
    btnSave = button("btnSave", QStringLiteral("Сохранить"));
    btnSave->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("Отмена"));
    auto* cardButtons = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnAddFromList})
        cardButtons->addWidget(b);
    cardButtons->addStretch();
    auto* cards = new QHBoxLayout;
    cards->addWidget(grdCards, 1);
    cards->addLayout(cardButtons);
    auto* counts = new QFormLayout;
    counts->addRow(QStringLiteral("Количество карт в заказе:"), edtCount);
    counts->addRow(QStringLiteral("Добавлено карт:"), edtAdded);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(counts);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(cards, 1);
    layout->addLayout(bottom);

    // The handler pointer is captured by value because the connection outlives this constructor.
    // Exceptions to this wiring need a reason: Cancel has no work to guard and goes straight to
    // reject.
    const auto on = [this](QPushButton* b, void (TfmAdmVarnelCardOrder::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); });
    };
    on(btnAdd, &TfmAdmVarnelCardOrder::btnAddClick);
    on(btnEdit, &TfmAdmVarnelCardOrder::btnEditClick);
    on(btnDelete, &TfmAdmVarnelCardOrder::btnDeleteClick);
    on(btnAddFromList, &TfmAdmVarnelCardOrder::btnAddFromListClick);
    on(btnSave, &TfmAdmVarnelCardOrder::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The statuses must be in the combo before LoadOrder selects the order's own one by value.
    FillOrderStatuses(cbStatus, false);
    if (dmApi)
        dmApi->SetFormLang(this);
    // Sets the count to 0 and disables Edit and Delete until there is a row.
    updateCount();
}

TfmAdmVarnelCardOrder::~TfmAdmVarnelCardOrder() = default;

// Copies the answer's named values into the fields and its table of cards into FCards. The cards
// are appended without clearing the table, so this is meant to run once per dialog, as
// EditParamsCardOrder does.
bool TfmAdmVarnelCardOrder::LoadOrder(const QString& order)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("order"), order);
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("получение параметров заявки на пластиковые карты"),
                         QStringLiteral("adm_getparams_varnelcard_order"), kAdminScript, params, 1, 0, res, err)) {
        // Two messages follow each other: the reason returned by the request, then what could not
        // be done because of it.
        ShowError(err);
        ShowError(QStringLiteral("Не удалось загрузить параметры заявки."));
        return false;
    }
    const auto value = [&res](const char* name) { return res->GetAnswerValue(QLatin1String(name)); };
    const QString date = value("expiration_date");
    // Only the first ten characters are read, so "2024-05-17 10:20:00" gives 17 May 2024. A text
    // that is not a date in this form shows today instead.
    QDate day = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    dtpOrderDate->setDate(day.isValid() ? day : QDate::currentDate());
    edtOrder->setText(value("order"));
    edtTypeOrder->setText(value("type_order"));
    edtUserId->setText(value("user_id"));
    lblUserName->setText(value("user_name"));
    ComboSetValue(cbStatus, value("status"));
    mComment->setPlainText(value("comment"));
    edtTransport->setText(value("transport"));

    // The widths come back under the same key that done() saves them with.
    TFace::LoadStringWidth(*grdCards, GridKeyName);
    const IDataSetPtr table = picklists::AnswerTable(res, QString(), err);
    if (!table) {
        ShowError(err);
    } else if (table->FindField(QStringLiteral("card_number"))) {
        table->ResetRowCur();
        while (table->Next())
            appendCard(table->GetFieldByName(QStringLiteral("card_number")).toString());
    }
    updateCount();
    return true;
}

// Adds one posted row without looking for duplicates or refreshing the count; callers add their
// whole batch first and then call updateCount once.
void TfmAdmVarnelCardOrder::appendCard(const QString& number)
{
    FCards->Append();
    FCards->SetValue(0, number);
    FCards->Post();
}

// Reads by row index, so the grid's current row does not move. The order of the result decides the
// numbering of the parameters in btnSaveClick.
QStringList TfmAdmVarnelCardOrder::CardNumbers() const
{
    QStringList out;
    for (int row = 0; row < FCards->RecordCount(); ++row)
        out.append(FCards->Cell(row, 0).toString());
    return out;
}

// Edit and Delete act on the current row, hence they are enabled only while there is one. Every
// path that adds or removes rows ends here.
void TfmAdmVarnelCardOrder::updateCount()
{
    edtCount->setText(QString::number(FCards->RecordCount()));
    btnEdit->setEnabled(!FCards->IsEmpty());
    btnDelete->setEnabled(!FCards->IsEmpty());
}

// The check does two jobs while the entry dialog is open: it refuses a bad range and, for a good
// one, leaves the expanded list in `numbers`. Once the dialog is accepted the cards only have to
// be copied into the table.
void TfmAdmVarnelCardOrder::btnAddClick()
{
    TIncassCardEntry entry;
    QStringList numbers;
    // A range is checked while the dialog is open: refused, it stays with the numbers as typed.
    entry.Check = [&numbers](const TIncassCardEntry& typed) -> QString {
        // The check can run again after a refusal, and numbers from an earlier attempt must not
        // remain.
        numbers.clear();
        if (!typed.Diapason)
            return {};
        // A number that does not read is not a range too large: each is named for what it is.
        qint64 first = 0, last = 0;
        if (!ParseWhole(typed.Number, first) || !ParseWhole(typed.LastNumber, last))
            return QStringLiteral("Номера диапазона должны быть целыми числами: карты не добавлены.");
        // A reversed range appends nothing; the user is told so rather than left to wonder where the cards went.
        if (first > last)
            return QStringLiteral("Первый номер диапазона больше последнего: карты не добавлены.");
        if (!AppendCardRange(typed.Number, typed.LastNumber, numbers))
            return QStringLiteral("Диапазон больше %1 карт: карты не добавлены.").arg(kMaxCardRange);
        return {};
    };
    if (!GetIncassCard(entry, this))
        return;
    // A single number goes in exactly as entered; the digits-only rule above applies to ranges.
    if (!entry.Diapason) {
        appendCard(entry.Number);
        updateCount();
        return;
    }
    // A range may bring up to 100000 rows, so the grid is detached from the table's changes until
    // all are in.
    FCards->DisableControls();
    for (const QString& n : std::as_const(numbers))
        appendCard(n);
    FCards->EnableControls();
    updateCount();
}

// Replaces the current row's number through the same entry dialog, with ranges switched off
// because one row can hold only one number. The row count stays the same, so updateCount is not
// needed.
void TfmAdmVarnelCardOrder::btnEditClick()
{
    if (FCards->IsEmpty())
        return;
    TIncassCardEntry entry;
    entry.Number = FCards->Value(0).toString();
    entry.RangeEnabled = false;
    if (!GetIncassCard(entry, this))
        return;
    FCards->Edit();
    FCards->SetValue(0, entry.Number);
    FCards->Post();
}

void TfmAdmVarnelCardOrder::btnDeleteClick()
{
    if (FCards->IsEmpty())
        return;
    FCards->Delete();
    updateCount();
}

// The picker is given the order's own table to work on, so the count is read again whatever the
// user did there.
void TfmAdmVarnelCardOrder::btnAddFromListClick()
{
    GetListCards(*FCards, this);
    updateCount();
}

// Sends the full list rather than the changes: two rows become the parameters card1 and card2,
// numbered from 1 in table order. The order is identified by the number LoadOrder put in edtOrder,
// not by the argument it was opened with.
void TfmAdmVarnelCardOrder::btnSaveClick()
{
    TOneCommand command;
    command.Title = QStringLiteral("Установка параметров заявки на пластиковые карты");
    command.Cmd = QStringLiteral("adm_setparams_varnelcard_order");
    command.Script = kAdminScript;
    command.Params = CreateHybridArray();
    const QStringList numbers = CardNumbers();
    for (int i = 0; i < numbers.size(); ++i)
        command.Params->SetItems(QStringLiteral("card") + QString::number(i + 1), numbers.at(i));
    command.Params->SetItems(QStringLiteral("comment"), mComment->toPlainText());
    command.Params->SetItems(QStringLiteral("order"), edtOrder->text());
    command.Params->SetItems(QStringLiteral("status"), ComboGetValue(cbStatus));
    SendAndClose(command);
}

// QDialog passes through here on both accept and reject, so column widths are kept even when the
// edit is cancelled. The result of saving them does not affect closing.
void TfmAdmVarnelCardOrder::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*grdCards, GridKeyName, reason);
    TOneCommandDialog::done(result);
}

// A failed load has already shown its messages, so the dialog is not opened and the caller simply
// gets false.
bool EditParamsCardOrder(const QString& order, QWidget* parent)
{
    TfmAdmVarnelCardOrder editor(parent);
    if (!editor.LoadOrder(order))
        return false;
    return editor.Execute();
}
