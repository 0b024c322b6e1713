/*
 * Edits the currency rates of one payment form as a list of pairs and sends the whole list back in
 * one command. The grid is the working copy: adding, changing and deleting touch only its cells
 * until saving joins them into one string. Pairs are typed in a single editor dialog that the list
 * dialog owns and reuses. Grid row 0 is the heading and data starts at row 1, while pair indexes
 * count from 0. Pairs carry currency captions, which the editor's combo box turns back into codes,
 * so the currencies are loaded before any pair is shown or saved.
 */
#include "services/forms/MnTransactCurr.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FieldRefusal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The date cell keeps its QDate under this role beside the displayed text, so PairAt gets the date
// back without parsing what the operator sees.
constexpr int kDateRole = Qt::UserRole;

// The rate in wire form, by the program's amount rule.
QString WireRate(const QString& rate)
{
    return DigitalToString(rate);
}

// The caption is also the lookup key: pairs and grid cells hold this text, and CurrencyCode finds
// the code by it. Changing its format affects that matching, not just the display.
QString CurrencyCaption(const uCMD_::TResultFields& table, int row)
{
    return table.GetFieldValue(QStringLiteral("small_name"), row) + QStringLiteral(" - ")
           + table.GetFieldValue(QStringLiteral("full_name"), row);
}

QPushButton* CurrButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// ---- Pair editor ------------------------------------------------------------------------------

TfmMnTransactCurrItem::TfmMnTransactCurrItem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMnTransactCurrItem"));
    setWindowTitle(QStringLiteral("Валютная пара"));
    auto* grid = new QGridLayout(this);
    cbFrom = new QComboBox(this);
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    cbTo = new QComboBox(this);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    // A rate keeps every decimal the exact type holds.
    edtRate = NewAmountField(this, "edtRate", QStringLiteral("Курс"));
    edtRate->SetDecimals(Decimal::Decimals);
    dtpDate = NewDateField(this, "dtpDate", QStringLiteral("Действует с"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDate(QDate::currentDate());
    lblRate = new QLabel(this);
    lblRate->setObjectName(QStringLiteral("lblRate"));
    grid->addWidget(new QLabel(QStringLiteral("Из валюты:"), this), 0, 0);
    grid->addWidget(cbFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("В валюту:"), this), 1, 0);
    grid->addWidget(cbTo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Курс:"), this), 2, 0);
    grid->addWidget(edtRate, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Действует с:"), this), 3, 0);
    grid->addWidget(dtpDate, 3, 1);
    grid->addWidget(lblRate, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = CurrButton(this, "btnSave", QStringLiteral("Сохранить"));
    // Enter in the dialog presses this button, so it runs the same checks as a click.
    btnSave->setDefault(true);
    btnCancel = CurrButton(this, "btnCancel", QStringLiteral("Отмена"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(380);

    // These three connections keep the rate line in step with the fields while the operator is
    // still typing, before anything is checked.
    connect(cbFrom, &QComboBox::currentIndexChanged, this, &TfmMnTransactCurrItem::updateRateText);
    connect(cbTo, &QComboBox::currentIndexChanged, this, &TfmMnTransactCurrItem::updateRateText);
    connect(edtRate, &QLineEdit::textChanged, this, &TfmMnTransactCurrItem::updateRateText);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Fills both combo boxes with the same captions in the same order, each item carrying its currency
// code as data. With no command channel, or no table in the answer, the boxes stay empty and
// btnSaveClick then refuses every pair.
void TfmMnTransactCurrItem::LoadCurrencies()
{
    if (!dmApi || !dmApi->GetCMD_())
        return;
    try {
        const uCMD_::TResultCMDPtr res = dmApi->GetCMD_()->SendCMD(
            {{QStringLiteral("full_name"), QStringLiteral("-1")}, {QStringLiteral("active"), QStringLiteral("1")}},
            QStringLiteral("getlist_curr"), true, 100, 1);
        if (!res || !res->Table)
            return;
        const uCMD_::TResultFields& table = *res->Table;
        for (int row = 0; row < table.RowCount; ++row) {
            const QString caption = CurrencyCaption(table, row);
            const QString code = table.GetFieldValue(QStringLiteral("code"), row);
            ComboAddItem(cbFrom, caption, code);
            ComboAddItem(cbTo, caption, code);
        }
    } catch (const EAbort&) {
    }
    // A combo box selects its first item by itself once items are added. Clearing the selection
    // makes the operator choose both currencies, since btnSaveClick tests for a negative index.
    // This also runs after an aborted command.
    cbFrom->setCurrentIndex(-1);
    cbTo->setCurrentIndex(-1);
}

QString TfmMnTransactCurrItem::CurrencyCode(const QString& caption) const
{
    // Searching one box is enough because LoadCurrencies puts every currency into both. An unknown
    // caption gives an empty code.
    const int i = cbFrom->findText(caption);
    return i < 0 ? QString() : cbFrom->itemData(i).toString();
}

// Loads a pair for editing. A caption that is not in the list makes findText return -1, which
// clears the box, so the operator has to pick a currency again before the pair can be accepted. An
// invalid date becomes today.
void TfmMnTransactCurrItem::SetPair(const TCurrPair& pair)
{
    cbFrom->setCurrentIndex(cbFrom->findText(pair.From));
    cbTo->setCurrentIndex(cbTo->findText(pair.To));
    edtRate->setText(pair.Rate);
    dtpDate->setDate(pair.Date.isValid() ? pair.Date : QDate::currentDate());
    // The change signals fire only for values that really changed; this call brings the line up to
    // date even when the new pair equals the previous one.
    updateRateText();
}

TCurrPair TfmMnTransactCurrItem::Pair() const
{
    // The rate goes back as typed: a display format would cut its decimals.
    return {cbFrom->currentText(), cbTo->currentText(), edtRate->text().trimmed(), dtpDate->date()};
}

void TfmMnTransactCurrItem::updateRateText()
{
    // With "USD - Dollar", a rate of 90.5 and "RUB - Rouble" the line reads "1 USD - Dollar = 90.5
    // RUB - Rouble".
    lblRate->setText(QStringLiteral("1 ") + cbFrom->currentText() + QStringLiteral(" = ") + edtRate->text().trimmed()
                     + QStringLiteral(" ") + cbTo->currentText());
}

// Closes the editor with Accepted only when both currencies are chosen, the rate is neither blank
// nor zero, and the rate and date fields accept their contents. On the first failed check it
// returns false and the dialog stays open with the input kept.
bool TfmMnTransactCurrItem::btnSaveClick()
{
    if (cbFrom->currentIndex() < 0) {
        RefuseTypedField(cbFrom, QStringLiteral("Выберите исходную валюту"));
        return false;
    }
    if (cbTo->currentIndex() < 0) {
        RefuseTypedField(cbTo, QStringLiteral("Выберите получаемую валюту"));
        return false;
    }
    const std::optional<Decimal> rate = edtRate->Value();
    // Text that gives no value passes this test unless it is blank; Take below decides about it.
    if (edtRate->text().trimmed().isEmpty() || (rate && rate->isZero())) {
        RefuseTypedField(edtRate, QStringLiteral("Укажите курс конвертации"));
        return false;
    }
    // The wire text is needed only for the check and is dropped here. Pair returns the typed rate,
    // and ValuesText converts it when the list is saved.
    QString wire;
    if (!edtRate->Take(wire) || !dtpDate->Take())
        return false;
    accept();
    return true;
}

// ---- Pairs list -------------------------------------------------------------------------------

TfmMnTransactCurr::TfmMnTransactCurr(int form, const QString& formName, QWidget* parent)
    : QDialog(parent)
    , FForm(form)
{
    setObjectName(QStringLiteral("fmMnTransactCurr"));
    setWindowTitle(QStringLiteral("Настройка курсов валют"));
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Настройка курсов валют для оператора"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    root->addWidget(heading);
    lblName = new QLabel(formName, this);
    lblName->setObjectName(QStringLiteral("lblName"));
    root->addWidget(lblName);

    // Row 0 serves as the heading, which is why Qt's own headers are hidden, and row 1 is a blank
    // placeholder. An empty list therefore still has two rows; AddPair and DeletePair rely on
    // that.
    Grid = new QTableWidget(2, 5, this);
    Grid->setObjectName(QStringLiteral("sgCurr"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    btnAdd = CurrButton(this, "btnAdd", QStringLiteral("Добавить"));
    btnChange = CurrButton(this, "btnChange", QStringLiteral("Изменить"));
    btnDelete = CurrButton(this, "btnDelete", QStringLiteral("Удалить"));
    btnSave = CurrButton(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = CurrButton(this, "btnCancel", QStringLiteral("Отмена"));
    for (QPushButton* b : {btnAdd, btnChange, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    resize(640, 400);

    connect(btnAdd, &QPushButton::clicked, this, &TfmMnTransactCurr::btnAddClick);
    connect(btnChange, &QPushButton::clicked, this, &TfmMnTransactCurr::btnChangeClick);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TfmMnTransactCurr::btnChangeClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfmMnTransactCurr::btnDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (dmApi)
        dmApi->SetFormLang(this);
    // Created once and owned by this dialog through its Qt parent, so the currency list is
    // requested a single time. ValuesText needs it too, even if no pair is ever edited.
    FItem = new TfmMnTransactCurrItem(this);
    FItem->LoadCurrencies();
}

TfmMnTransactCurr::~TfmMnTransactCurr() = default;

// Shows the form's pairs in the grid and then rewrites the rate and date cells from the raw
// answer. The answer is kept in FAnswer because done needs it again to store the column widths.
void TfmMnTransactCurr::LoadPairs()
{
    if (!dmApi || !dmApi->GetCMD_())
        return;
    try {
        FAnswer = dmApi->GetCMD_()->SendCMD(
            {{QStringLiteral("form"), QString::number(FForm)}}, QStringLiteral("getlist_curr_transact"), true, 100, 1);
        const uCMD_::TResultCMD* res = FAnswer.get();
        if (!res)
            return;
        GridFill::ShowResInGrid(Grid, FAnswer.get(), QString(), QString(), QString(), 0, QString(), GridKeyName);
        if (!res->Table)
            return;
        const uCMD_::TResultFields& table = *res->Table;
        // The rate and the date as loaded: the grid's number format would round the rate to two places.
        for (int row = 0; row < table.RowCount && row + 1 < Grid->rowCount(); ++row) {
            if (Grid->columnCount() < 5)
                break;
            const QString rate = table.Cell(row, 2);
            // The server's text "None" stands for a missing value and is shown as a blank cell;
            // the date below is treated the same way.
            Grid->setItem(row + 1, 3, new QTableWidgetItem(rate == QStringLiteral("None")
                                                               ? QString()
                                                               : FormatAmountText(rate, 2, Decimal::Decimals)));
            const QString date = table.Cell(row, 3);
            // The cell is replaced even when there is no date, which leaves it blank and without
            // date data, so PairAt returns an invalid QDate for it.
            auto* cell = new QTableWidgetItem;
            if (!date.isEmpty() && date != QStringLiteral("None")) {
                const QDate d = DateFromMysqlformat(date);
                cell->setText(FormatDate(d));
                cell->setData(kDateRole, d);
            }
            Grid->setItem(row + 1, 4, cell);
        }
    } catch (const EAbort&) {
    }
    // Brings back the blank placeholder row if filling the grid left only the heading, or if the
    // command was aborted.
    if (Grid->rowCount() < 2)
        Grid->setRowCount(2);
}

// Counts grid rows below the heading, so an empty list gives 1 because of its placeholder. Callers
// that need real pairs also have to look at the contents.
int TfmMnTransactCurr::PairCount() const
{
    return Grid->rowCount() - 1;
}

// Missing cells read as empty text and an invalid date, so the placeholder row comes back as a
// blank pair.
TCurrPair TfmMnTransactCurr::PairAt(int dataRow) const
{
    const int row = dataRow + 1;
    auto text = [&](int col) {
        const QTableWidgetItem* item = Grid->item(row, col);
        return item ? item->text() : QString();
    };
    const QTableWidgetItem* date = Grid->item(row, 4);
    return {text(1), text(2), text(3), date ? date->data(kDateRole).toDate() : QDate()};
}

bool TfmMnTransactCurr::rowEmpty(int row) const
{
    // Starts at column 1 because column 0 holds only the row number, which says nothing about
    // whether there is a pair.
    for (int col = 1; col < Grid->columnCount(); ++col)
        if (const QTableWidgetItem* item = Grid->item(row, col); item && !item->text().isEmpty())
            return false;
    return true;
}

// Takes a grid row, not a pair index, and leaves column 0 to renumber, so callers run that
// afterwards. Replaced items are deleted by the table, which owns them.
void TfmMnTransactCurr::setRow(int row, const TCurrPair& pair)
{
    if (Grid->columnCount() < 5)
        Grid->setColumnCount(5);
    Grid->setItem(row, 1, new QTableWidgetItem(pair.From));
    Grid->setItem(row, 2, new QTableWidgetItem(pair.To));
    Grid->setItem(row, 3, new QTableWidgetItem(pair.Rate));
    auto* date = new QTableWidgetItem(FormatDate(pair.Date));
    date->setData(kDateRole, pair.Date);
    Grid->setItem(row, 4, date);
}

// Numbers match grid rows, so the first pair gets 1. A blank row gets no number, and
// btnDeleteClick uses that to leave the placeholder alone.
void TfmMnTransactCurr::renumber()
{
    for (int row = 1; row < Grid->rowCount(); ++row)
        Grid->setItem(row, 0, new QTableWidgetItem(rowEmpty(row) ? QString() : QString::number(row)));
}

// Appends a pair unless a row with the same currencies, rate and date exists; then it shows a
// message and returns false. The same two currencies may appear again with another rate or another
// date.
bool TfmMnTransactCurr::AddPair(const TCurrPair& pair)
{
    // Dates are compared in their displayed form, so two rows that look the same to the operator
    // count as the same.
    const QString date = FormatDate(pair.Date);
    for (int i = 0; i < PairCount(); ++i) {
        const TCurrPair p = PairAt(i);
        if (p.From == pair.From && p.To == pair.To && p.Rate == pair.Rate && FormatDate(p.Date) == date) {
            ShowMessage(QStringLiteral("Такая строка уже есть в списке. Добавление не выполнено"),
                        TMsgDlgType::mtInformation);
            return false;
        }
    }
    int row = Grid->rowCount();
    // The first pair takes over the placeholder: with 2 rows and row 1 blank it goes to row 1 and
    // the count stays 2. The next pair finds row 1 filled, grows the grid to 3 rows and goes to
    // row 2.
    if (row == 2 && rowEmpty(1))
        row = 1;
    else
        Grid->setRowCount(row + 1);
    setRow(row, pair);
    renumber();
    Grid->setCurrentCell(row, 1);
    return true;
}

void TfmMnTransactCurr::SetPairAt(int dataRow, const TCurrPair& pair)
{
    if (dataRow < 0 || dataRow >= PairCount())
        return;
    setRow(dataRow + 1, pair);
    renumber();
}

void TfmMnTransactCurr::DeletePair(int dataRow)
{
    const int row = dataRow + 1;
    if (row < 1 || row >= Grid->rowCount())
        return;
    // The last data row is blanked instead of removed, to keep the placeholder that AddPair fills.
    // Column 0 is cleared with the rest, so no renumbering is needed.
    if (Grid->rowCount() == 2) {
        for (int col = 0; col < Grid->columnCount(); ++col)
            Grid->setItem(1, col, new QTableWidgetItem);
        return;
    }
    Grid->removeRow(row);
    renumber();
}

// Builds the value sent to the server: from code, to code, rate and date joined by colons, with
// semicolons between pairs. Two pairs give the shape "A:B:rate:date;C:D:rate:date". A first row
// without a source currency means an empty list and gives an empty string.
QString TfmMnTransactCurr::ValuesText() const
{
    if (PairCount() < 1 || PairAt(0).From.isEmpty())
        return QString();
    QStringList rows;
    for (int i = 0; i < PairCount(); ++i) {
        const TCurrPair p = PairAt(i);
        if (p.From.isEmpty() && p.To.isEmpty() && p.Rate.isEmpty())
            continue;
        rows << FItem->CurrencyCode(p.From) + u':' + FItem->CurrencyCode(p.To) + u':' + WireRate(p.Rate) + u':'
                    + WireDate(p.Date);
    }
    return rows.join(u';');
}

// Sends all pairs at once, so deleted rows are simply absent from the string. The dialog closes
// only when the server answers with result 0; a refusal, an abort or no answer leaves it open with
// the edits still in the grid.
bool TfmMnTransactCurr::btnSaveClick()
{
    if (!dmApi || !dmApi->GetCMD_())
        return false;
    try {
        const uCMD_::TResultCMDPtr res = dmApi->GetCMD_()->SendCMD(
            {{QStringLiteral("form"), QString::number(FForm)}, {QStringLiteral("values"), ValuesText()}},
            QStringLiteral("set_curr_transact"), false, 100, 1);
        if (!res)
            return false;
        if (res->result != 0) {
            ShowError(res->result_text);
            return false;
        }
        ShowMessage(res->result_text, TMsgDlgType::mtInformation);
    } catch (const EAbort&) {
        return false;
    }
    accept();
    return true;
}

void TfmMnTransactCurr::btnAddClick()
{
    // The starting rate of 0 is one the editor refuses, so a new pair cannot be accepted until a
    // real rate is typed. The empty captions match no currency and leave both boxes unselected.
    FItem->SetPair({QString(), QString(), QStringLiteral("0"), QDate::currentDate()});
    if (FItem->exec() == QDialog::Accepted)
        AddPair(FItem->Pair());
}

void TfmMnTransactCurr::btnChangeClick()
{
    const int row = Grid->currentRow();
    // Skips the heading, the placeholder and the case of no current row, where currentRow is -1.
    // Double-clicking a cell comes here as well.
    if (row < 1 || rowEmpty(row))
        return;
    // The grid row is turned into a pair index by subtracting 1; SetPairAt adds it back.
    FItem->SetPair(PairAt(row - 1));
    if (FItem->exec() == QDialog::Accepted)
        SetPairAt(row - 1, FItem->Pair());
}

void TfmMnTransactCurr::btnDeleteClick()
{
    const int row = Grid->currentRow();
    const QTableWidgetItem* number = row >= 1 ? Grid->item(row, 0) : nullptr;
    if (!number || number->text().isEmpty())
        return;
    DeletePair(row - 1);
}

// Accepting and rejecting both end here, so column widths are stored however the dialog is closed.
// The grid key is the one used in LoadPairs. Without an answer there is nothing to store them
// against.
void TfmMnTransactCurr::done(int result)
{
    if (FAnswer)
        GridFill::SaveStringWidth(Grid, FAnswer.get(), QString(), QString(), GridKeyName);
    QDialog::done(result);
}

void ShowTransactCurr(int form, const QString& formName, QWidget* parent)
{
    // The dialog lives on the stack for the length of the modal loop, and its editor goes with it.
    // Callers learn nothing about whether the rates were saved.
    TfmMnTransactCurr dialog(form, formName, parent);
    dialog.LoadPairs();
    dialog.exec();
}
