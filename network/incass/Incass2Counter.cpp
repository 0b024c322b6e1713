/*
 * Shows the server's counters of one ATM in a modal dialog. Loading takes one answer and spreads
 * it: its "cassette" table goes into FDataSet behind the grid, its single values into the
 * read-only boxes and the state lines. Two sums live apart afterwards: the totals line is
 * recomputed from FDataSet and so follows a corrected cassette, while the ATM total is built once
 * per load from the server counts and stays. LoadOrderParams has to succeed before Execute is of
 * use, as the constructor leaves the device groups disabled and empty.
 */
#include "network/incass/Incass2Counter.h"

#include "core/Abort.h"
#include "core/answers/GridTableCopy.h"
#include "core/answers/HybridArray.h"
#include "core/channel/GatewaySend.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "core/text/DateText.h"
#include "network/incass/CassetteRows.h"
#include "network/incass/ZeroPictureDelegate.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The filling of the ATM list and the reading of its choice must be given the same value, so both
// take it from here.
const QString kRefreshValue = QStringLiteral("-1");

// A whole number or the conversion error: a wrong figure must stop the loading, not count as 0.
int64_t WholeNumber(const QString& text)
{
    bool ok = false;
    // toLongLong refuses an empty text, a fraction and a number beyond 64 bits: " 25 " gives 25,
    // while "" and "2.5" reach the throw. The message quotes the text untrimmed, as it came.
    const int64_t n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' не является целым числом").arg(text));
    return n;
}

// Reads a sum back from the text of a box. Unlike WholeNumber it takes an unreadable or empty text
// as zero, so a device without a sum does not stop the loading.
Currency ShownSum(const QString& text)
{
    return Currency::parse(text).value_or(Currency());
}

// Wraps the handlers connected to Qt signals, since an exception must not travel out of a slot
// into Qt's event loop. EAbort ends the action without a word and is caught first, because catch
// clauses are tried in order; a std::exception becomes an error box. An exception of another type
// still passes through.
template<typename Handler> void Guarded(Handler handler)
{
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

QLineEdit* ReadOnlyBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLabel* StateLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

} // namespace

// Builds the widgets and fills the ATM list, but requests no counters: the caller or the button
// does that through LoadOrderParams.
TfmIncass2Counter::TfmIncass2Counter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2Counter"));
    setWindowTitle(QStringLiteral("Текущие счетчики"));

    const incass::TAtmChoiceRow atm = incass::AtmChoiceRow(this);
    cbNumPoint = atm.Atm;
    cbNumPoint->setMinimumContentsLength(28);
    btnGetInfo = atm.GetInfo;
    QHBoxLayout* top = atm.Row;

    // The helper gets the address of FDataSet, the same table that LoadOrderParams refills and
    // CalcTotals reads; the totals label is then added under the grid, in the layout the helper
    // returns.
    const incass::TDispenserBox box = incass::DispenserBox(this, &FDataSet, 160);
    gbDispenser = box.Box;
    grdCassettes = box.Grid;
    lblTotals = new QLabel(gbDispenser);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    QVBoxLayout* dispenser = box.Layout;
    dispenser->addWidget(lblTotals);

    edtAtmTotal = ReadOnlyBox(this, "edtAtmTotal");
    auto* total = new QHBoxLayout;
    total->addWidget(new QLabel(QStringLiteral("Общая сумма денег в банкомате (сервер):"), this));
    total->addWidget(edtAtmTotal);
    total->addStretch();

    const auto pair = [](QWidget* parent, QFormLayout* form, const QString& caption, QLineEdit* box) {
        form->addRow(new QLabel(caption, parent), box);
    };

    gbRR = new QGroupBox(QStringLiteral(" Reject / Retract "), this);
    gbRR->setObjectName(QStringLiteral("gbRR"));
    lblRRInfo = StateLabel(gbRR, "lblRRInfo");
    auto* reject = new QGroupBox(QStringLiteral(" Reject (отбракованные купюры) "), gbRR);
    edtRejectCount = ReadOnlyBox(reject, "edtRejectCount");
    edtRejectSum = ReadOnlyBox(reject, "edtRejectSum");
    auto* rejectForm = new QFormLayout(reject);
    pair(reject, rejectForm, QStringLiteral("Количество (сервер):"), edtRejectCount);
    pair(reject, rejectForm, QStringLiteral("Сумма:"), edtRejectSum);
    auto* retract = new QGroupBox(QStringLiteral(" Retract (незабранные деньги) "), gbRR);
    edtRetractCount = ReadOnlyBox(retract, "edtRetractCount");
    edtRetractSum = ReadOnlyBox(retract, "edtRetractSum");
    auto* retractForm = new QFormLayout(retract);
    pair(retract, retractForm, QStringLiteral("Кол-во пачек (сервер):"), edtRetractCount);
    pair(retract, retractForm, QStringLiteral("Сумма:"), edtRetractSum);
    auto* rr = new QGridLayout(gbRR);
    rr->addWidget(lblRRInfo, 0, 0, 1, 2);
    rr->addWidget(reject, 1, 0);
    rr->addWidget(retract, 1, 1);

    gbCardReject = new QGroupBox(QStringLiteral(" Reject карт "), this);
    gbCardReject->setObjectName(QStringLiteral("gbCardReject"));
    lblCRInfo = StateLabel(gbCardReject, "lblCRInfo");
    edtCardRejectCount = ReadOnlyBox(gbCardReject, "edtCardRejectCount");
    auto* cr = new QFormLayout(gbCardReject);
    cr->addRow(lblCRInfo);
    pair(gbCardReject, cr, QStringLiteral("Количество (сервер):"), edtCardRejectCount);

    gbCards = new QGroupBox(QStringLiteral(" Карты "), this);
    gbCards->setObjectName(QStringLiteral("gbCards"));
    lblCardInfo = StateLabel(gbCards, "lblCardInfo");
    edtCardCount = ReadOnlyBox(gbCards, "edtCardCount");
    auto* cards = new QFormLayout(gbCards);
    cards->addRow(lblCardInfo);
    pair(gbCards, cards, QStringLiteral("Количество (сервер):"), edtCardCount);

    gbValidator = new QGroupBox(QStringLiteral(" Купюроприемник "), this);
    gbValidator->setObjectName(QStringLiteral("gbValidator"));
    lblValidatorInfo = StateLabel(gbValidator, "lblValidatorInfo");
    edtCashCount = ReadOnlyBox(gbValidator, "edtCashCount");
    edtCashSum = ReadOnlyBox(gbValidator, "edtCashSum");
    auto* validator = new QFormLayout(gbValidator);
    validator->addRow(lblValidatorInfo);
    pair(gbValidator, validator, QStringLiteral("Количество (сервер):"), edtCashCount);
    pair(gbValidator, validator, QStringLiteral("Сумма:"), edtCashSum);

    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto* devices = new QGridLayout;
    devices->addWidget(gbRR, 0, 0, 1, 2);
    devices->addWidget(gbCardReject, 1, 0);
    devices->addWidget(gbCards, 1, 1);
    devices->addWidget(gbValidator, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The cassettes alone have a stretch factor, so extra height of the window goes to the grid
    // and not to the device groups.
    layout->addWidget(gbDispenser, 1);
    layout->addLayout(total);
    layout->addLayout(devices);
    layout->addLayout(buttons);
    resize(900, 760);

    // The result is dropped: whether or not the load succeeds, the dialog stays open and another
    // ATM can be chosen.
    connect(btnGetInfo, &QPushButton::clicked, this,
            [this] { Guarded([this] { LoadOrderParams(incass::ChosenAtm(cbNumPoint, kRefreshValue)); }); });
    // Closing by this button is a rejection, so Execute returns false after it.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdCassettes->View(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { Guarded([this, index] { EditCassette(index.row()); }); });

    // Nothing is loaded yet, so the groups start disabled; LoadOrderParams enables those the
    // answer reports.
    for (QGroupBox* g : {gbDispenser, gbRR, gbCardReject, gbCards, gbValidator})
        g->setEnabled(false);
    // Guarded here too, so that a failure to fill the list shows its text and the dialog is still
    // constructed.
    Guarded([this] { incass::LoadAtmCombo(cbNumPoint, kRefreshValue); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmIncass2Counter::~TfmIncass2Counter() = default;

QString TfmIncass2Counter::Cell(int row, const QString& field) const
{
    return incass::CellText(FDataSet, row, field);
}

QString TfmIncass2Counter::StateLine(const QString& number, const QString& code, const QString& loaded,
                                     const QString& unloaded, const QString& collectors)
{
    // Without an incassation number or a loading date there is nothing to tell, and the label is
    // left blank.
    if (number.isEmpty() || loaded.isEmpty())
        return QString();
    QString line = QStringLiteral("Инкассация ") + number + QStringLiteral(" (") + code + QStringLiteral("), загружена ")
                   + FormatDateText(loaded);
    // The collectors belong to the unloading and appear just with its date. Number 7 with code 12
    // and no unloading date ends after the loading date: "Инкассация 7 (12), загружена ...".
    if (!unloaded.isEmpty())
        line += QStringLiteral(", выгружена ") + FormatDateText(unloaded) + QStringLiteral(" (Инкассаторы выгрузки: ")
                + collectors + u')';
    return line;
}

// Works in a fixed order: request, groups, grid, strict reading of the counts, boxes, and last the
// ATM total, which reads two of the boxes. A missing command object or a figure that is not whole
// leaves by exception instead of false, so callers run this inside a guard.
bool TfmIncass2Counter::LoadOrderParams(const QString& atm)
{
    if (!dmApi)
        throw std::runtime_error("CMD is empty");
    // Must come before the columns are set up again below, or widths the user has dragged would be
    // lost. On the first load the table is not active yet and nothing is saved.
    SaveWidths();
    IResultCMDPtr res;
    // A failed request returns before any widget is touched, so the figures of the previous load
    // stay on the screen.
    if (!incass::LoadAtmCounters(atm, QStringLiteral("40"), res))
        return false;
    const auto v = [&res](const QString& name) { return res->GetAnswerValue(name); };
    // Just the text "1" enables a group; any other value disables it, also when the previous ATM
    // had the device.
    gbRR->setEnabled(v(QStringLiteral("incass_rr")) == QLatin1String("1"));
    gbValidator->setEnabled(v(QStringLiteral("incass_validator")) == QLatin1String("1"));
    gbCards->setEnabled(v(QStringLiteral("incass_card")) == QLatin1String("1"));
    gbCardReject->setEnabled(v(QStringLiteral("incass_card_reject")) == QLatin1String("1"));
    // The list is moved to the ATM the answer names, which keeps the choice and the figures
    // together when the number came from the caller.
    incass::SelectAtm(cbNumPoint, v(QStringLiteral("num_point")));

    IDataSetPtr table;
    QString err;
    if (!res->GetTableByName(QStringLiteral("cassette"), table, err)) {
        ShowError(err);
        return false;
    }
    if (!CopyTo(table, FDataSet, nullptr, true, err))
        ShowError(err);
    TFace::SetColumnsNames(*grdCassettes, QString(), table);
    // The fit gives every column a starting width; the stored widths are loaded after it so that
    // they prevail.
    grdCassettes->FitColumnsToContents(300);
    TFace::LoadStringWidth(*grdCassettes, GridKeyName, table);
    // Hidden from the grid but still in FDataSet: CalcTotals reads load_count, bankomat_count and
    // fact_count from there. The names are in lower case because the field name is lowered before
    // the comparison.
    static const QStringList hidden{"load_count", "bankomat_count", "fact_count", "date_create", "date_bankomat_unload",
                                    "comment", "load_info", "unload_info", "incass_info", "date_end"};
    // One delegate serves all loads. The view is its parent and deletes it, since
    // setItemDelegateForColumn takes no ownership.
    if (!FZeroDelegate)
        FZeroDelegate = new TZeroPictureDelegate(grdCassettes->View());
    QTableView* view = grdCassettes->View();
    // Every column is set again on each load: nullptr takes the delegate off a column that held
    // "zero" in the previous answer, should the fields now come in another order.
    for (int f = 0; f < FDataSet.FieldCount(); ++f) {
        const QString name = FDataSet.Field(f).Name.toLower();
        grdCassettes->SetColumnVisible(f, !hidden.contains(name));
        // The model puts its own columns before the fields.
        view->setItemDelegateForColumn(TMemTableModel::ColumnOfField(f), name == QLatin1String("zero") ? FZeroDelegate : nullptr);
    }

    // Keeps the server counts apart from the editable table, so a later correction through
    // EditCassette cannot change the ATM total.
    FServer.clear();
    for (int row = 0; row < FDataSet.RecordCount(); ++row) {
        const int64_t nominal = WholeNumber(Cell(row, QStringLiteral("nominal")));
        // Called for its check alone: a load count that is not a whole number stops the loading
        // here, before CalcTotals uses it.
        WholeNumber(Cell(row, QStringLiteral("load_count")));
        FServer.append({nominal, WholeNumber(Cell(row, QStringLiteral("server_count")))});
    }
    CalcTotals();
    gbDispenser->setEnabled(FDataSet.RecordCount() > 0);

    const QList<std::pair<QLineEdit*, const char*>> boxes = {
        {edtRejectCount, "reject_server_count"},   {edtRejectSum, "reject_server_sum"},
        {edtRetractCount, "retract_server_pack"},  {edtRetractSum, "retract_server_sum"},
        {edtCashCount, "validator_server_count"},  {edtCashSum, "validator_server_sum"},
        {edtCardCount, "card_server_count"},       {edtCardRejectCount, "card_reject_server_count"}};
    for (const auto& [box, name] : boxes)
        box->setText(incass::FigureText(QLatin1String(name), v(QLatin1String(name))));

    // Builds the answer names from a prefix: "rr_" reads "rr_incass_atm", "rr_code" and the two
    // dates. The collectors' name is passed whole because it follows no common pattern; two of the
    // four have an extra "date_" in the middle.
    const auto line = [&v](const QString& prefix, const QString& collectors) {
        return StateLine(v(prefix + QStringLiteral("incass_atm")), v(prefix + QStringLiteral("code")),
                         v(prefix + QStringLiteral("date_bankomat")), v(prefix + QStringLiteral("date_bankomat_unload")),
                         v(collectors));
    };
    lblRRInfo->setText(line(QStringLiteral("rr_"), QStringLiteral("rr_collectors_text")));
    lblValidatorInfo->setText(line(QStringLiteral("validator_"), QStringLiteral("validator_collectors_text")));
    lblCRInfo->setText(line(QStringLiteral("card_reject_"), QStringLiteral("card_reject_date_collectors_text")));
    lblCardInfo->setText(line(QStringLiteral("card_"), QStringLiteral("card_date_collectors_text")));

    // Cassettes by their server counts, plus the reject and the validator sums; the retract sum is
    // not part of it. The two sums are read from their boxes, so the boxes must be filled before
    // this. A reject sum of 300 and a validator sum of 1200 add 1500 to the cassettes.
    Currency atmTotal;
    for (const auto& [nominal, count] : FServer)
        atmTotal += incass::CassetteMoney(nominal, count);
    atmTotal += ShownSum(edtRejectSum->text()) + ShownSum(edtCashSum->text());
    edtAtmTotal->setText(incass::FormatMoneyTotal(atmTotal));
    return true;
}

// Goes through FDataSet as it stands, corrections included, and gives four sums side by side:
// loaded, counted by the server, by the ATM and in fact.
void TfmIncass2Counter::CalcTotals()
{
    Currency load, server, atm, fact;
    for (int row = 0; row < FDataSet.RecordCount(); ++row) {
        const int64_t nominal = StrToBigInt(Cell(row, QStringLiteral("nominal")));
        load += incass::CassetteMoney(nominal, StrToBigInt(Cell(row, QStringLiteral("load_count"))));
        server += incass::CassetteMoney(nominal, StrToBigInt(Cell(row, QStringLiteral("server_count"))));
        atm += incass::CassetteMoney(nominal, StrToBigInt(Cell(row, QStringLiteral("bankomat_count"))));
        fact += incass::CassetteMoney(nominal, StrToBigInt(Cell(row, QStringLiteral("fact_count"))));
    }
    lblTotals->setText(incass::TotalsLine(load, server, atm, fact));
    // Puts the table back on its first record; an empty table has no record 0 to go to.
    if (FDataSet.RecordCount() > 0)
        FDataSet.SetRecNo(0);
}

void TfmIncass2Counter::EditCassette(int row)
{
    // Only the counts are offered: a correction here just shows its effect on the totals.
    if (incass::EditCassetteRow(this, FDataSet, row, false))
        CalcTotals();
}

bool TfmIncass2Counter::Execute()
{
    CalcTotals();
    TFace::LoadStringWidth(*grdCassettes, GridKeyName);
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmIncass2Counter::SaveWidths()
{
    QString reason;
    // Before the first successful fill the grid has no cassette columns whose widths could be
    // kept. The reason of a failed save is dropped, as it should hold up neither a load nor the
    // closing.
    if (FDataSet.Active())
        TFace::SaveStringWidth(*grdCassettes, GridKeyName, reason);
}

// QDialog brings accept, reject and Esc through here, so this one place saves the widths for each
// way of closing. The save is guarded so that an exception cannot keep the dialog open.
void TfmIncass2Counter::done(int r)
{
    Guarded([this] { SaveWidths(); });
    QDialog::done(r);
}

void ShowIncass2Counter(QWidget* parent, const QString& atm)
{
    TfmIncass2Counter d(parent);
    // Stays false when LoadOrderParams throws, so the dialog is shown after a complete load and
    // not otherwise.
    bool loaded = false;
    Guarded([&] { loaded = d.LoadOrderParams(atm); });
    if (loaded)
        d.Execute();
}
