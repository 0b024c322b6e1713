/*
 * Compares what the server, the ATM and a hand count say about the money and cards of one ATM,
 * then saves and prints the result. LoadOrderParams starts new rests from the ATM's counters,
 * while LoadRecord opens saved ones; both fill FDataSet with cassettes and the boxes with device
 * figures. CalcSumm adds up the cassettes and CalcResulting adds the device sums to them, so
 * CalcSumm has to run first. SaveClick sends the hand-counted figures and unlocks printing, which
 * reads the same boxes. FFilling holds the recalculation off while code, not the user, writes the
 * boxes.
 */
#include "network/incass/IncassRest.h"

#include "core/answers/GridTableCopy.h"
#include "core/answers/HybridArray.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "network/incass/CassetteRows.h"
#include "network/incass/Incass2CardRest.h"
#include "network/incass/ZeroPictureDelegate.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/report/ReportDataSource.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ListScreen.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Names the stored column widths of the cassette grid. Loading and saving have to use the same
// key, or the widths the user set would not come back.
const QString kGridKey = QStringLiteral("getlist_Incass2Rest");
// The same value goes to LoadAtmCombo, InstallAtmRefresh and each ChosenAtm call; changing it for
// one of them only would make them disagree on the list's refresh entry.
const QString kRestRefreshValue = QStringLiteral("-1");
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// A sum box or an answer's figure: "." or "," as the decimal separator, blanks ignored; 0 when unreadable.
Currency ReadSum(const QString& text)
{
    double value = 0;
    return ReadDecimal(text, value) ? Currency::fromDouble(value) : Currency();
}

// A device figure starts at "0", so the totals can read it before any load. A read-only box is
// disabled as well, which keeps it from taking the focus.
QLineEdit* Box(QWidget* parent, const QString& name, bool editable)
{
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    // A figure shown read-only takes no typing, so the hint on typing would mislead.
    if (editable)
        e->setToolTip(QStringLiteral("Допустимо использование % и ?"));
    e->setReadOnly(!editable);
    e->setEnabled(editable);
    return e;
}

// A hand-counted figure: a whole count of notes or cards, or a sum.
TAmountField* Counted(QWidget* parent, const char* name, const QString& caption,
                      TAmountField::TKind kind = TAmountField::TKind::Whole)
{
    // The box starts at "0" and not blank, because TypedFact does nothing while one of the
    // validator's fact boxes is empty.
    TAmountField* e = NewAmountField(parent, name, caption, kind);
    e->setText(QStringLiteral("0"));
    return e;
}

QPlainTextEdit* RestMemo(QWidget* parent, const QString& name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setFixedHeight(40);
    return m;
}

QLabel* InfoLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #000080;"));
    return l;
}

// Three rows of count (and sum) boxes: server, ATM, fact.
void AddRows(QGridLayout* grid, QWidget* parent, const QStringList& labels, const QList<QLineEdit*>& counts,
             const QList<QLineEdit*>& sums)
{
    // `labels` and `counts` need three entries each; `sums` needs three or none. Without sums only
    // columns 0 and 1 are used. Rows 0 to 2 are taken here, so callers that put more into the same
    // grid go on from row 3.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(labels.at(i), parent), i, 0);
        grid->addWidget(counts.at(i), i, 1);
        if (!sums.isEmpty()) {
            grid->addWidget(new QLabel(QStringLiteral("Сумма:"), parent), i, 2);
            grid->addWidget(sums.at(i), i, 3);
        }
    }
}

const QStringList kCountLabels = {QStringLiteral("Количество (сервер):"), QStringLiteral("Количество (банкомат):"),
                                  QStringLiteral("Количество (фактически):")};

// The box's own palette is copied and changed, so its other colours stay. Base is the background
// of the field; the yellow text is set along with it to be readable on both green and red.
void SetTotalColour(QLineEdit* box, bool matches)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, matches ? kGreen : kRed);
    p.setColor(QPalette::Text, Qt::yellow);
    box->setPalette(p);
}

} // namespace

// Creates the widgets first and connects them last. CountBoxes and Memos hand out the pointers as
// they stand, so a box created after the connecting loops would never report its changes.
TfmIncass2Rest::TfmIncass2Rest(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2Rest"));
    setWindowTitle(QStringLiteral("Инкассационные остатки"));

    const incass::TAtmChoiceRow atm = incass::AtmChoiceRow(this);
    cbNumPoint = atm.Atm;
    cbNumPoint->setMinimumWidth(200);
    btnGetInfo = atm.GetInfo;
    QHBoxLayout* top = atm.Row;

    // The set is handed over by address: the grid and the calculations work on the same cassette
    // rows, with no copy to keep in step.
    const incass::TDispenserBox box = incass::DispenserBox(this, &FDataSet, 150);
    gbDispenser = box.Box;
    grdCassettes = box.Grid;
    Label25 = new QLabel(gbDispenser);
    Label25->setObjectName(QStringLiteral("Label25"));
    btnCards = new QPushButton(QStringLiteral("Список карт"), gbDispenser);
    btnCards->setObjectName(QStringLiteral("btnCards"));
    QVBoxLayout* dispenser = box.Layout;
    auto* under = new QHBoxLayout;
    under->addWidget(Label25, 1);
    under->addWidget(btnCards);
    dispenser->addLayout(under);

    // Reject / Retract
    gbRR = new QGroupBox(QStringLiteral(" Reject / Retract "), this);
    auto* gbReject = new QGroupBox(QStringLiteral(" Reject (отбракованные купюры) "), gbRR);
    edtRejectCount = Box(gbReject, QStringLiteral("edtRejectCount"), false);
    edtRejectSum = Box(gbReject, QStringLiteral("edtRejectSum"), false);
    edtDeviceRejectCount = Box(gbReject, QStringLiteral("edtDeviceRejectCount"), false);
    edtDeviceRejectSum = Box(gbReject, QStringLiteral("edtDeviceRejectSum"), false);
    edtFactRejectCount = Counted(gbReject, "edtFactRejectCount", QStringLiteral("Reject: количество (фактически)"));
    edtFactRejectSum = Counted(gbReject, "edtFactRejectSum", QStringLiteral("Reject: сумма (фактически)"),
                               TAmountField::TKind::Amount);
    AddRows(new QGridLayout(gbReject), gbReject, kCountLabels, {edtRejectCount, edtDeviceRejectCount, edtFactRejectCount},
            {edtRejectSum, edtDeviceRejectSum, edtFactRejectSum});
    auto* gbRetract = new QGroupBox(QStringLiteral(" Retract (незабранные деньги) "), gbRR);
    edtRetractCount = Box(gbRetract, QStringLiteral("edtRetractCount"), false);
    edtRetractSumm = Box(gbRetract, QStringLiteral("edtRetractSumm"), false);
    edtDeviceRetractCount = Box(gbRetract, QStringLiteral("edtDeviceRetractCount"), false);
    edtDeviceRetractSumm = Box(gbRetract, QStringLiteral("edtDeviceRetractSumm"), false);
    edtFactRetractCount = Counted(gbRetract, "edtFactRetractCount", QStringLiteral("Retract: количество (фактически)"));
    edtFactRetractSum = Counted(gbRetract, "edtFactRetractSum", QStringLiteral("Retract: сумма (фактически)"),
                                TAmountField::TKind::Amount);
    // The server and the ATM count retracts in packs, hence the separate captions for the first
    // two rows; only the hand-count caption is shared with the other groups.
    AddRows(new QGridLayout(gbRetract), gbRetract,
            {QStringLiteral("Кол-во пачек (сервер):"), QStringLiteral("Кол-во пачек (банкомат):"), kCountLabels.at(2)},
            {edtRetractCount, edtDeviceRetractCount, edtFactRetractCount},
            {edtRetractSumm, edtDeviceRetractSumm, edtFactRetractSum});
    mRRComment = RestMemo(gbRR, QStringLiteral("mRRComment"));
    lblRRInfo = InfoLabel(gbRR, QStringLiteral("lblRRInfo"));
    auto* rr = new QGridLayout(gbRR);
    rr->addWidget(gbReject, 0, 0);
    rr->addWidget(gbRetract, 0, 1);
    rr->addWidget(mRRComment, 1, 0, 1, 2);
    rr->addWidget(lblRRInfo, 2, 0, 1, 2);

    gbValidator = new QGroupBox(QStringLiteral(" Купюроприемник "), this);
    edtCashCount = Box(gbValidator, QStringLiteral("edtCashCount"), false);
    edtCashSum = Box(gbValidator, QStringLiteral("edtCashSum"), false);
    edtDeviceCashCount = Box(gbValidator, QStringLiteral("edtDeviceCashCount"), false);
    edtDeviceCashSum = Box(gbValidator, QStringLiteral("edtDeviceCashSum"), false);
    edtFactCashCount = Counted(gbValidator, "edtFactCashCount", QStringLiteral("Купюроприемник: количество (фактически)"));
    edtFactCashSum = Counted(gbValidator, "edtFactCashSum", QStringLiteral("Купюроприемник: сумма (фактически)"),
                             TAmountField::TKind::Amount);
    mValidatorComment = RestMemo(gbValidator, QStringLiteral("mValidatorComment"));
    lblValidatorInfo = InfoLabel(gbValidator, QStringLiteral("lblValidatorInfo"));
    auto* validator = new QGridLayout(gbValidator);
    AddRows(validator, gbValidator, kCountLabels, {edtCashCount, edtDeviceCashCount, edtFactCashCount},
            {edtCashSum, edtDeviceCashSum, edtFactCashSum});
    validator->addWidget(mValidatorComment, 3, 0, 1, 4);
    validator->addWidget(lblValidatorInfo, 4, 0, 1, 4);
    validator->setRowStretch(5, 1);

    gbCardReject = new QGroupBox(QStringLiteral(" Reject карт "), this);
    edtServerRCCount = Box(gbCardReject, QStringLiteral("edtServerRCCount"), false);
    edtDeviceRCCount = Box(gbCardReject, QStringLiteral("edtDeviceRCCount"), false);
    edtFactRCCount = Counted(gbCardReject, "edtFactRCCount", QStringLiteral("Отбракованные карты: количество (фактически)"));
    mCRComment = RestMemo(gbCardReject, QStringLiteral("mCRComment"));
    lblCRInfo = InfoLabel(gbCardReject, QStringLiteral("lblCRInfo"));
    auto* cardReject = new QGridLayout(gbCardReject);
    // The empty list of sums gives the card groups counts only, as cards carry no amount.
    AddRows(cardReject, gbCardReject, kCountLabels, {edtServerRCCount, edtDeviceRCCount, edtFactRCCount}, {});
    cardReject->addWidget(new QLabel(QStringLiteral("Комментарий к Reject карт:"), gbCardReject), 3, 0, 1, 2);
    cardReject->addWidget(mCRComment, 4, 0, 1, 2);
    cardReject->addWidget(lblCRInfo, 5, 0, 1, 2);

    gbCards = new QGroupBox(QStringLiteral(" Карты "), this);
    edtServerCRCount = Box(gbCards, QStringLiteral("edtServerCRCount"), false);
    edtDeviceCRCount = Box(gbCards, QStringLiteral("edtDeviceCRCount"), false);
    edtFactCRCount = Counted(gbCards, "edtFactCRCount", QStringLiteral("Карты: количество (фактически)"));
    mCardComment = RestMemo(gbCards, QStringLiteral("mCardComment"));
    lblIncassCards = InfoLabel(gbCards, QStringLiteral("lblIncassCards"));
    auto* cards = new QGridLayout(gbCards);
    AddRows(cards, gbCards, kCountLabels, {edtServerCRCount, edtDeviceCRCount, edtFactCRCount}, {});
    cards->addWidget(mCardComment, 3, 0, 1, 2);
    cards->addWidget(lblIncassCards, 4, 0, 1, 2);

    // Totals at the right.
    auto* totals = new QVBoxLayout;
    QFont bold = font();
    bold.setBold(true);
    // These totals are money (notes and device sums together), so they are captioned as sums.
    for (auto [box, name, caption] : {std::tuple{&edtServerCount, "edtServerCount", "Сумма (сервер):"},
                                      std::tuple{&edtAtmCount, "edtAtmCount", "Сумма (банкомат):"},
                                      std::tuple{&edtFactCount, "edtFactCount", "Сумма (фактически):"}}) {
        *box = new QLineEdit(QStringLiteral("0"), this);
        (*box)->setObjectName(QLatin1String(name));
        (*box)->setReadOnly(true);
        (*box)->setAlignment(Qt::AlignRight);
        (*box)->setFont(bold);
        // The captions are Cyrillic and need fromUtf8, while the object names are plain ASCII and
        // fit QLatin1String. Each tuple carries the address of a field, so the loop creates a box
        // and stores it in its field in one go.
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        totals->addWidget(*box);
    }
    auto* note = new QLabel(QStringLiteral("P.S. При несовпадении фактической выгрузки с банкоматными данными, обязательно "
                                           "сообщите об этом факте начальнику отдела программных решений."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    totals->addWidget(note);
    mComment = RestMemo(this, QStringLiteral("mComment"));
    totals->addWidget(new QLabel(QStringLiteral("Общий\nкомментарий:"), this));
    totals->addWidget(mComment);
    totals->addStretch();

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);

    auto* devices = new QGridLayout;
    devices->addWidget(gbRR, 0, 0, 1, 2);
    devices->addWidget(gbValidator, 1, 0);
    auto* cardsColumn = new QVBoxLayout;
    cardsColumn->addWidget(gbCardReject);
    cardsColumn->addWidget(gbCards);
    devices->addLayout(cardsColumn, 1, 1);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(gbDispenser, 1);
    left->addLayout(devices);
    body->addLayout(left, 1);
    body->addLayout(totals);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(1180, 860);

    // Turns a click method into a slot that runs inside GuardedAction, so the action buttons share
    // one way of calling. The method pointer is captured by value because the parameter is gone by
    // the time of a click.
    const auto guarded = [this](void (TfmIncass2Rest::*slot)()) {
        return [this, slot] { GuardedAction([this, slot] { (this->*slot)(); }); };
    };
    connect(btnGetInfo, &QPushButton::clicked, this, guarded(&TfmIncass2Rest::GetInfoClick));
    connect(btnSave, &QPushButton::clicked, this, guarded(&TfmIncass2Rest::SaveClick));
    connect(btnPrint, &QPushButton::clicked, this, guarded(&TfmIncass2Rest::PrintClick));
    connect(btnCards, &QPushButton::clicked, this, guarded(&TfmIncass2Rest::CardsClick));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Only the row counts: a double click in any column of a cassette opens that cassette for
    // editing.
    connect(grdCassettes->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        GuardedAction([this, index] { EditCassette(index.row()); });
    });
    // Connected after the boxes got their first "0", so building the dialog starts no
    // recalculation. The three overall totals are not in CountBoxes; if they were, TypedFact would
    // call itself through the total it writes.
    for (QLineEdit* box : CountBoxes())
        connect(box, &QLineEdit::textChanged, this, [this] { TypedFact(); });
    for (QPlainTextEdit* memo : Memos())
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { TypedFact(); });
    // QLabel has no clicked signal, so eventFilter watches the mouse on these labels and opens
    // their full text.
    for (QLabel* label : {lblRRInfo, lblValidatorInfo, lblCRInfo, lblIncassCards})
        label->installEventFilter(this);

    // Printing waits for SaveClick, which brings the number of the saved rests from the server.
    btnPrint->setEnabled(false);
    GuardedAction([this] {
        incass::LoadAtmCombo(cbNumPoint, kRestRefreshValue);
        incass::InstallAtmRefresh(cbNumPoint, kRestRefreshValue);
    });
    // Gives the three totals their first text and colour before any answer has come.
    CalcResulting();
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmIncass2Rest::~TfmIncass2Rest() = default;

// The device and hand-counted boxes, without the three overall totals. A new figure box has to be
// added here, or SetEmpty would not reset it and typing in it would not reach TypedFact.
QList<QLineEdit*> TfmIncass2Rest::CountBoxes() const
{
    return {edtRejectCount,       edtRejectSum,       edtDeviceRejectCount, edtDeviceRejectSum,  edtFactRejectCount,
            edtFactRejectSum,     edtRetractCount,    edtRetractSumm,       edtDeviceRetractCount, edtDeviceRetractSumm,
            edtFactRetractCount,  edtFactRetractSum,  edtCashCount,         edtCashSum,          edtDeviceCashCount,
            edtDeviceCashSum,     edtFactCashCount,   edtFactCashSum,       edtServerRCCount,    edtDeviceRCCount,
            edtFactRCCount,       edtServerCRCount,   edtDeviceCRCount,     edtFactCRCount};
}

// SetEmpty clears these, and a change in one of them goes to TypedFact just as a change in a box
// does.
QList<QPlainTextEdit*> TfmIncass2Rest::Memos() const
{
    return {mRRComment, mValidatorComment, mCRComment, mComment, mCardComment};
}

// Cells come as text; callers that calculate pass them through StrToInteger first.
QString TfmIncass2Rest::Cell(int row, const QString& field) const
{
    return incass::CellText(FDataSet, row, field);
}

void TfmIncass2Rest::SelectAtm(const QString& atm) { incass::SelectAtm(cbNumPoint, atm); }

// Recounts before showing, since LoadRecord fills the cassettes without calling CalcSumm. Saving
// does not close the dialog and the close button rejects it, so the modal result alone would miss
// a save: after saving and then closing, `ok` is false but FSaved makes the result true.
bool TfmIncass2Rest::Execute(bool)
{
    CalcSumm();
    CalcResulting();
    TFace::LoadStringWidth(*grdCassettes, kGridKey);
    const bool ok = ExecModal(*this) == QDialog::Accepted;
    return ok || FSaved;
}

// Does nothing until an answer has filled the set, so the grid of a dialog that never loaded
// cannot replace the stored widths.
void TfmIncass2Rest::SaveWidths()
{
    QString reason;
    if (FDataSet.Active())
        TFace::SaveStringWidth(*grdCassettes, kGridKey, reason);
}

// QDialog brings accept, reject and the window's close button here, so one override stores the
// widths on each of these ways out. It runs before the base call, which hides the dialog and ends
// the modal loop.
void TfmIncass2Rest::done(int r)
{
    GuardedAction([this] { SaveWidths(); });
    QDialog::done(r);
}

// A click on an info label opens its whole tooltip as a message. A label with an empty or blank
// hint is passed over, so nothing opens before a load has filled it. Returning true ends the event
// here; other events go on to QDialog.
bool TfmIncass2Rest::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
        if (auto* label = qobject_cast<QLabel*>(watched); label && !label->toolTip().trimmed().isEmpty()) {
            ShowInfo(label->toolTip());
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

// Brings the dialog to the state of new rests: no ATM chosen, no number, figures at "0", saving
// allowed and printing locked.
void TfmIncass2Rest::SetEmpty()
{
    btnGetInfo->setEnabled(true);
    btnSave->setEnabled(true);
    btnPrint->setEnabled(false);
    for (QGroupBox* g : {gbRR, gbValidator, gbCardReject, gbCards})
        g->setEnabled(true);
    OrderNumber.clear();
    cbNumPoint->setCurrentIndex(-1);
    FMoneys.clear();
    CalcSumm();
    // FMoneys has just been emptied, so this disables the cassette group. LoadOrderParams enables
    // it again once it has read at least one cassette.
    gbDispenser->setEnabled(!FMoneys.isEmpty() && btnSave->isEnabled());
    // Each setText below fires TypedFact. The flag holds it off while the boxes are half reset,
    // and CalcResulting refreshes the totals once at the end.
    FFilling = true;
    for (QLineEdit* box : CountBoxes())
        box->setText(QStringLiteral("0"));
    // New rests start with no comment and no incassation named: a "0" there would be saved as the comment.
    for (QPlainTextEdit* memo : Memos())
        memo->clear();
    FFilling = false;
    // The tooltips have to go too: eventFilter and PrintVariables take their text from there and
    // would still show the former incassation.
    for (QLabel* label : {lblRRInfo, lblValidatorInfo, lblCRInfo, lblIncassCards}) {
        label->clear();
        label->setToolTip(QString());
    }
    CalcResulting();
}

void TfmIncass2Rest::GetInfoClick() { LoadOrderParams(incass::ChosenAtm(cbNumPoint, kRestRefreshValue)); }

// Copies the answer's cassettes into FDataSet and sets the grid up for them. The columns are
// fitted to their contents before the stored widths are loaded, so a width the user has saved has
// the last word over the fitted one.
void TfmIncass2Rest::TakeCassettes(const IDataSetPtr& table)
{
    QString err;
    CopyTo(table, FDataSet, nullptr, true, err);
    TFace::SetColumnsNames(*grdCassettes, QString(), table);
    grdCassettes->FitColumnsToContents(300);
    TFace::LoadStringWidth(*grdCassettes, kGridKey, table);
    // Made once and reused by later loads. A view does not take ownership of a column delegate, so
    // the field keeps hold of the instance.
    if (!FZeroDelegate)
        FZeroDelegate = new TZeroPictureDelegate(grdCassettes->View());
    QTableView* view = grdCassettes->View();
    for (int field = 0; field < FDataSet.FieldCount(); ++field) {
        const bool zero = FDataSet.Field(field).Name.compare(QLatin1String("zero"), Qt::CaseInsensitive) == 0;
        // The model puts its own columns before the fields.
        const int column = TMemTableModel::ColumnOfField(field);
        // The view remembers delegates by column number, while the place of `zero` depends on the
        // answer. The picture delegate is therefore set where the field stands now and taken off
        // any other column that still has it from an earlier load. Other delegates are left alone.
        if (zero)
            view->setItemDelegateForColumn(column, FZeroDelegate);
        else if (view->itemDelegateForColumn(column) == FZeroDelegate)
            view->setItemDelegateForColumn(column, nullptr);
    }
}

// Rebuilds FMoneys from the rows of FDataSet, so TakeCassettes has to run first. The collectors'
// texts come once per answer, from the validator's values, and are repeated in each row. Whether
// the list ends up empty decides if the cassette group can be used.
void TfmIncass2Rest::ReadMoneys(const std::function<QString(const QString&)>& value)
{
    FMoneys.clear();
    const QString loadMans = value(QStringLiteral("validator_collectors_load_text"));
    const QString unloadMans = value(QStringLiteral("validator_collectors_unload_text"));
    for (int row = 0; row < FDataSet.RecordCount(); ++row) {
        incass::RMoneyData m;
        m.SetID(Cell(row, QStringLiteral("cassette_id")));
        m.Nominal = StrToInteger(Cell(row, QStringLiteral("nominal")));
        // Count takes the loaded figure and LastCount the server's; the ATM's own figure goes to
        // CountDevice and the hand count to CountFact.
        m.Count = StrToInteger(Cell(row, QStringLiteral("load_count")));
        m.LastCount = StrToInteger(Cell(row, QStringLiteral("server_count")));
        m.CountDevice = StrToInteger(Cell(row, QStringLiteral("bankomat_count")));
        m.CountFact = StrToInteger(Cell(row, QStringLiteral("fact_count")));
        m.Comment = Cell(row, QStringLiteral("comment"));
        m.LoadInfo = Cell(row, QStringLiteral("load_info"));
        m.UnLoadInfo = Cell(row, QStringLiteral("unload_info"));
        m.IncassMans = loadMans;
        m.Mans = unloadMans;
        FMoneys.append(m);
    }
}

// Shows the short line on the label and keeps the full text in the tooltip. The tooltip is more
// than a hint here: eventFilter shows it on a click and PrintVariables prints it. The prefix, such
// as "rr_", picks the device group within the answer.
void TfmIncass2Rest::SetInfo(QLabel* label, const QString& prefix, const std::function<QString(const QString&)>& value)
{
    const incass::TIncassInfo info = incass::TIncassInfo::Read(prefix, value);
    label->setText(info.Line());
    label->setToolTip(info.Hint());
}

// Fills the dialog with new rests for one ATM. It returns false without a connection object, on a
// refused request and when the answer has no cassette table; a refusal leaves the figures already
// shown as they are. The totals come last because they read the cassettes and the boxes.
bool TfmIncass2Rest::LoadOrderParams(const QString& point)
{
    if (!dmApi)
        return false;
    // Has to come before TakeCassettes, which fits the columns anew and would lose the widths
    // dragged since the last load.
    SaveWidths();
    btnGetInfo->setEnabled(true);
    btnSave->setEnabled(true);
    IResultCMDPtr res;
    // A refusal carries no figures of the server: taking its empty values would stand as them.
    if (!incass::LoadAtmCounters(point, Status, res))
        return false;
    // Both readers refer to the local `res`, so they may not outlive this call. `value` takes a
    // QString for helpers that put names together, and `v` takes plain literals.
    const auto value = [&res](const QString& name) { return res->GetAnswerValue(name); };
    const auto v = [&res](const char* name) { return res->GetAnswerValue(QLatin1String(name)); };
    const bool save = btnSave->isEnabled();
    // Each device group follows its own value in the answer, so one group can be locked while
    // another stays open for the hand count.
    gbRR->setEnabled(incass::DeviceGroupEnabled(v("incass_rr"), save));
    gbValidator->setEnabled(incass::DeviceGroupEnabled(v("incass_validator"), save));
    gbCardReject->setEnabled(incass::DeviceGroupEnabled(v("incass_card_reject"), save));
    gbCards->setEnabled(incass::DeviceGroupEnabled(v("incass_card"), save));
    OrderNumber = v("code_rest");
    // The list is set to the ATM the answer names, because SaveClick and PrintVariables ask the
    // list which ATM the figures belong to.
    SelectAtm(v("num_point"));

    IDataSetPtr cassettes;
    QString cassetteErr;
    // The error text is kept for later: the card tables are read first, and a missing cassette
    // table is reported after them.
    const bool haveCassettes = res->GetTableByName(QStringLiteral("cassette"), cassettes, cassetteErr);
    if (haveCassettes)
        TakeCassettes(cassettes);

    // readCards appends, so the lists are emptied first. This also leaves a list empty when its
    // table is missing, instead of keeping the cards of the former ATM.
    rejectCard.clear();
    tubeCard.clear();
    rejectStr.clear();
    tubeStr.clear();
    // Reads one card table into its list and makes from it the text that SaveClick sends. A
    // missing table is reported and skipped, and the rest of the load goes on.
    const auto readCards = [&](const QString& name, incass::TCardListRest& cards, QString& text, bool finalSeparator) {
        IDataSetPtr table;
        QString tableErr;
        if (!res->GetTableByName(name, table, tableErr)) {
            ShowError(tableErr);
            return;
        }
        QVariant code, type, number;
        for (int row = 0; row < table->GetRowCount(); ++row) {
            // GetFieldValue reads the current row, so the cursor has to move before the fields are
            // taken.
            table->GotoIndex(row);
            table->GetFieldValue(QStringLiteral("code"), code);
            table->GetFieldValue(QStringLiteral("type"), type);
            table->GetFieldValue(QStringLiteral("card_number"), number);
            cards.append(incass::RCardListRest::Make(type.toString(), StrToInteger(code.toString()), number.toString()));
        }
        text = incass::CardRestText(cards, false, finalSeparator);
    };
    // The texts differ in form: the tube's asks for a final separator and the reject's does not.
    // SaveClick sends both as they stand.
    readCards(QStringLiteral("cards_in_reject"), rejectCard, rejectStr, false);
    readCards(QStringLiteral("cards_in_tube"), tubeCard, tubeStr, true);

    // The money below is built on the cassettes, so the load ends here without them.
    if (!haveCassettes) {
        ShowError(cassetteErr);
        return false;
    }
    // The order matters: ReadMoneys decides whether the cassette group is enabled, and CalcSumm
    // has to give the sums that CalcResulting adds to at the end.
    ReadMoneys(value);
    CalcSumm();
    gbDispenser->setEnabled(!FMoneys.isEmpty() && btnSave->isEnabled());

    // Without the flag each setText would make TypedFact add up a mix of new and former figures.
    FFilling = true;
    // Each box with the answer value it shows. The retract counts come from the "_pack" values
    // here but from "_count" values in LoadRecord, so the two tables are not interchangeable.
    const QList<std::pair<QLineEdit*, const char*>> boxes = {
        {edtRejectCount, "reject_server_count"},         {edtRejectSum, "reject_server_sum"},
        {edtDeviceRejectCount, "reject_bankomat_count"}, {edtDeviceRejectSum, "reject_bankomat_sum"},
        {edtRetractCount, "retract_server_pack"},        {edtRetractSumm, "retract_server_sum"},
        {edtDeviceRetractCount, "retract_bankomat_pack"}, {edtDeviceRetractSumm, "retract_bankomat_sum"},
        {edtServerRCCount, "card_reject_server_count"},  {edtDeviceRCCount, "card_reject_bankomat_count"},
        {edtCashCount, "validator_server_count"},        {edtCashSum, "validator_server_sum"},
        {edtDeviceCashCount, "validator_bankomat_count"}, {edtDeviceCashSum, "validator_bankomat_sum"},
        {edtServerCRCount, "card_server_count"},         {edtDeviceCRCount, "card_bankomat_count"}};
    for (const auto& [box, name] : boxes)
        box->setText(incass::FigureText(QLatin1String(name), v(name)));
    // The hand count of new rests starts at zero, so figures typed for the former ATM cannot be
    // saved for this one.
    for (TAmountField* box : FactFields())
        box->setText(QStringLiteral("0"));
    mRRComment->setPlainText(v("rr_comment"));
    mValidatorComment->setPlainText(v("validator_comment"));
    mCRComment->setPlainText(v("card_reject_comment"));
    mComment->setPlainText(v("comment"));
    mCardComment->setPlainText(v("card_comment"));
    FFilling = false;

    SetInfo(lblRRInfo, QStringLiteral("rr_"), value);
    SetInfo(lblValidatorInfo, QStringLiteral("validator_"), value);
    SetInfo(lblCRInfo, QStringLiteral("card_reject_"), value);
    SetInfo(lblIncassCards, QStringLiteral("card_"), value);
    // The boxes were filled with TypedFact held off, so the totals and their colours are brought
    // up to date here in one step.
    CalcResulting();
    return true;
}

// Opens rests already saved under `code`, with their hand-counted figures, which LoadOrderParams
// leaves at zero. A failed request changes nothing in the dialog. The cassette sums are left to
// Execute, which calls CalcSumm before the window is shown.
bool TfmIncass2Rest::LoadRecord(const QString& code)
{
    if (!dmApi)
        return false;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("code_rest"), code);
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Получение параметров инкассационных остатков"),
                          QStringLiteral("getparams_incass_atm_rest"), QStringLiteral("semtra/incass.py"), params, 1, 0,
                          res, err)) {
        ShowError(err);
        return false;
    }
    OrderNumber = code;
    const auto v = [&res](const char* name) { return res->GetAnswerValue(QLatin1String(name)); };
    // The record's own date, so that its print never shows day zero.
    const QString date = v("date_fact").trimmed();
    // An empty date, or the text "None" in any letter case, counts as no date and leaves
    // DateOrderStr as it was.
    if (!date.isEmpty() && date.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0)
        DateOrderStr = date;
    IDataSetPtr cassettes;
    if (res->GetTableByName(QStringLiteral("cassette"), cassettes, err))
        TakeCassettes(cassettes);
    FFilling = true;
    const QList<std::pair<QLineEdit*, const char*>> boxes = {
        {edtRejectCount, "reject_server_count"},          {edtRejectSum, "reject_server_sum"},
        {edtDeviceRejectCount, "reject_bankomat_count"},  {edtDeviceRejectSum, "reject_bankomat_sum"},
        {edtRetractCount, "retract_server_count"},        {edtRetractSumm, "retract_server_sum"},
        {edtDeviceRetractCount, "retract_bankomat_count"}, {edtDeviceRetractSumm, "retract_bankomat_sum"},
        {edtCashCount, "validator_server_count"},         {edtCashSum, "validator_server_sum"},
        {edtDeviceCashCount, "validator_bankomat_count"}, {edtDeviceCashSum, "validator_bankomat_sum"},
        {edtFactRejectCount, "reject_fact_count"},        {edtFactRejectSum, "reject_fact_sum"},
        {edtFactRetractCount, "retract_fact_count"},      {edtFactRetractSum, "retract_fact_sum"},
        {edtFactCashCount, "validator_fact_count"},       {edtFactCashSum, "validator_fact_sum"},
        {edtFactRCCount, "card_reject_fact_count"},       {edtFactCRCount, "card_fact_count"}};
    for (const auto& [box, name] : boxes)
        box->setText(incass::FigureText(QLatin1String(name), v(name)));
    FFilling = false;
    CalcResulting();
    return true;
}

// Adds up the cassettes' money by four counts: loaded, server, ATM and hand count. The sums are
// zeroed first, so a second call does not double them and a set not yet filled leaves them at
// zero.
void TfmIncass2Rest::CalcSumm()
{
    FSummLoad = FSummServer = FSummBankomat = FSummFact = Currency();
    if (!FDataSet.Active())
        return;
    for (int row = 0; row < FDataSet.RecordCount(); ++row) {
        const int64_t nominal = StrToInteger(Cell(row, QStringLiteral("nominal")));
        FSummLoad += incass::CassetteMoney(nominal, StrToInteger(Cell(row, QStringLiteral("load_count"))));
        FSummServer += incass::CassetteMoney(nominal, StrToInteger(Cell(row, QStringLiteral("server_count"))));
        FSummBankomat += incass::CassetteMoney(nominal, StrToInteger(Cell(row, QStringLiteral("bankomat_count"))));
        FSummFact += incass::CassetteMoney(nominal, StrToInteger(Cell(row, QStringLiteral("fact_count"))));
    }
    Label25->setText(incass::TotalsLine(FSummLoad, FSummServer, FSummBankomat, FSummFact));
}

// Adds the reject, validator and retract sums to the cassette sums, once for each source. With
// 10000 in cassettes, 500 rejected, 2000 in the validator and 300 retracted, the total is 12800.
// The cassette part comes from the last CalcSumm, so that has to run after a change of the
// cassettes.
void TfmIncass2Rest::CalcResulting()
{
    // Zero on green is the state without cassettes; the early return below leaves it standing.
    for (QLineEdit* box : {edtServerCount, edtAtmCount, edtFactCount}) {
        box->setText(QStringLiteral("0"));
        SetTotalColour(box, true);
    }
    if (!FDataSet.Active())
        return;
    const Currency s = FSummServer + ReadSum(edtRejectSum->text()) + ReadSum(edtCashSum->text()) + ReadSum(edtRetractSumm->text());
    const Currency a = FSummBankomat + ReadSum(edtDeviceRejectSum->text()) + ReadSum(edtDeviceCashSum->text())
                       + ReadSum(edtDeviceRetractSumm->text());
    const Currency f = FSummFact + ReadSum(edtFactRejectSum->text()) + ReadSum(edtFactCashSum->text())
                       + ReadSum(edtFactRetractSum->text());
    // Green means that a total agrees with at least one of the other two. With 12800 on the
    // server, 12800 in the ATM and 12300 counted, the first two are green and the last is red;
    // three different totals are all red.
    SetTotalColour(edtServerCount, s == a || s == f);
    SetTotalColour(edtAtmCount, a == s || a == f);
    SetTotalColour(edtFactCount, f == s || f == a);
    edtServerCount->setText(incass::FormatMoneyTotal(s));
    edtAtmCount->setText(incass::FormatMoneyTotal(a));
    edtFactCount->setText(incass::FormatMoneyTotal(f));
}

// Keeps the hand-counted total in step with typing. The server and ATM boxes are read-only, so
// their totals cannot change this way. An erased validator box leaves the last total standing
// until a figure is typed again. Painting the match colours is left to CalcResulting.
void TfmIncass2Rest::TypedFact()
{
    if (FFilling || edtFactCashCount->text().isEmpty() || edtFactCashSum->text().isEmpty())
        return;
    edtFactCount->setText(incass::FormatMoneyTotal(FSummFact + ReadSum(edtFactRejectSum->text())
                                                   + ReadSum(edtFactCashSum->text()) + ReadSum(edtFactRetractSum->text())));
}

// The edit works on FDataSet itself. When it reports no change the sums are kept; otherwise
// CalcSumm has to go first, because CalcResulting builds on its sums.
void TfmIncass2Rest::EditCassette(int row)
{
    if (!incass::EditCassetteRow(this, FDataSet, row, true))
        return;
    CalcSumm();
    CalcResulting();
}

// The lists of the last load go into the card window, and what comes back is the two texts that
// SaveClick sends. Leaving the window without confirming keeps the former texts.
void TfmIncass2Rest::CardsClick()
{
    TfmIncass2CardRest d(this);
    d.rejectCard = rejectCard;
    d.tubeCard = tubeCard;
    if (!d.Execute())
        return;
    rejectStr = d.GetRejectData();
    tubeStr = d.GetTubeData();
}

// The boxes that SaveClick checks and sends and that LoadOrderParams sets to zero. A new
// hand-counted box has to be added here as well as to CountBoxes.
QList<TAmountField*> TfmIncass2Rest::FactFields() const
{
    return {edtFactRejectCount, edtFactRejectSum, edtFactRetractCount, edtFactRetractSum,
            edtFactCashCount,   edtFactCashSum,   edtFactRCCount,      edtFactCRCount};
}

// Sends the rests to the server in three steps: check the typed figures, collect the fields, take
// over the answer. A refused request leaves the save button enabled, so the user can try again
// with everything still in place.
void TfmIncass2Rest::SaveClick()
{
    if (!dmApi || !btnSave->isEnabled())
        return;
    QString wire;
    // All typed figures are checked before a field is collected. The first box that refuses its
    // text ends the save, so no partly valid set is sent; the accepted figures are read again
    // through Wire below.
    for (TAmountField* box : FactFields())
        if (!box->Take(wire))
            return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_point"), incass::ChosenAtm(cbNumPoint, kRestRefreshValue));
    params->SetItems(QStringLiteral("cards_tube_clear"), tubeStr);
    params->SetItems(QStringLiteral("cards_reject"), rejectStr);
    params->SetItems(QStringLiteral("comment"), mComment->toPlainText());
    if (FDataSet.Active())
        for (int row = 0; row < FDataSet.RecordCount(); ++row) {
            // Each cassette gets its own group of names from the row's prefix. Rows count from 0,
            // and `_num` sends that number, so the first cassette goes out as 0. Without an active
            // set no cassette fields are sent.
            const QString prefix = incass::RestCassettePrefix(row);
            params->SetItems(prefix + QStringLiteral("_num"), row);
            params->SetItems(prefix + QStringLiteral("_id"), Cell(row, QStringLiteral("cassette_id")));
            params->SetItems(prefix + QStringLiteral("_nominal"), Cell(row, QStringLiteral("nominal")));
            params->SetItems(prefix + QStringLiteral("_fact_count"), Cell(row, QStringLiteral("fact_count")));
            params->SetItems(prefix + QStringLiteral("_comment"), Cell(row, QStringLiteral("comment")));
        }
    params->SetItems(QStringLiteral("reject_fact_count"), edtFactRejectCount->Wire());
    params->SetItems(QStringLiteral("reject_fact_sum"), edtFactRejectSum->Wire());
    params->SetItems(QStringLiteral("retract_fact_count"), edtFactRetractCount->Wire());
    params->SetItems(QStringLiteral("retract_fact_sum"), edtFactRetractSum->Wire());
    params->SetItems(QStringLiteral("validator_fact_count"), edtFactCashCount->Wire());
    params->SetItems(QStringLiteral("validator_fact_sum"), edtFactCashSum->Wire());
    params->SetItems(QStringLiteral("rr_comment"), mRRComment->toPlainText());
    params->SetItems(QStringLiteral("validator_comment"), mValidatorComment->toPlainText());
    params->SetItems(QStringLiteral("card_reject_comment"), mCRComment->toPlainText());
    params->SetItems(QStringLiteral("card_comment"), mCardComment->toPlainText());
    params->SetItems(QStringLiteral("card_reject_fact_count"), edtFactRCCount->Wire());
    params->SetItems(QStringLiteral("card_fact_count"), edtFactCRCount->Wire());
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Сохранение остатков инкассации"), QStringLiteral("add_incass_atm_rest"),
                          QStringLiteral("semtra/incass.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    // The print shows this number, so it is taken over before the print button is enabled.
    OrderNumber = res->GetAnswerValue(QStringLiteral("code_rest"));
    btnPrint->setEnabled(true);
    // Keeps the same rests from being sent twice; LoadOrderParams and SetEmpty allow saving again.
    // FSaved stays set, so Execute reports the save even if another ATM is loaded afterwards.
    btnSave->setEnabled(false);
    FSaved = true;
}

// Collects the report's variables from the boxes, labels and sums as they stand on the screen, so
// the print shows what the user sees.
QList<QPair<QString, QVariant>> TfmIncass2Rest::PrintVariables() const
{
    QString date;
    if (!DateOrderStr.trimmed().isEmpty()) {
        // Only the first 10 characters are the date: a text with a time after it, 19 characters
        // long, loses the last 9 before it is read. A text that is no valid date prints as an
        // empty one, not as a made-up day.
        const QDate d = QDate::fromString(DateOrderStr.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            date = FormatDate(d);
    }
    QList<QPair<QString, QVariant>> vars = {{QStringLiteral("mNumPoint"), incass::ChosenAtm(cbNumPoint, kRestRefreshValue)},
                                            {QStringLiteral("mCurDate"), date},
                                            {QStringLiteral("mOrderNumber"), OrderNumber},
                                            {QStringLiteral("mSlotNumber"), QStringLiteral("1")}};
    // Before any cassettes are loaded only the four heading variables are given. PrintSources
    // takes its columns from this list, so the shorter list suits it as well.
    if (!FDataSet.Active())
        return vars;
    // Joins count and sum for one report field: a count of 12 and a sum of 6000 print as
    // "12/6000".
    const auto pair = [](const QLineEdit* count, const QLineEdit* sum) { return count->text() + QLatin1Char('/') + sum->text(); };
    vars += QList<QPair<QString, QVariant>>{
        {QStringLiteral("mReject"), pair(edtRejectCount, edtRejectSum)},
        {QStringLiteral("mRejectDevice"), pair(edtDeviceRejectCount, edtDeviceRejectSum)},
        {QStringLiteral("mRejectFact"), pair(edtFactRejectCount, edtFactRejectSum)},
        {QStringLiteral("mRetract"), edtRetractCount->text()},
        {QStringLiteral("mRetractDevice"), edtDeviceRetractCount->text()},
        {QStringLiteral("mRetractFact"), pair(edtFactRetractCount, edtFactRetractSum)},
        {QStringLiteral("mCash"), pair(edtCashCount, edtCashSum)},
        {QStringLiteral("mCashDevice"), pair(edtDeviceCashCount, edtDeviceCashSum)},
        {QStringLiteral("mCashFact"), pair(edtFactCashCount, edtFactCashSum)},
        {QStringLiteral("mServerRCCount"), edtServerRCCount->text()},
        {QStringLiteral("mDeviceRCCount"), edtDeviceRCCount->text()},
        {QStringLiteral("mFactRCCount"), edtFactRCCount->text()},
        {QStringLiteral("mServerCCount"), edtServerCRCount->text()},
        {QStringLiteral("mDeviceCCount"), edtDeviceCRCount->text()},
        {QStringLiteral("mFactCCount"), edtFactCRCount->text()},
        {QStringLiteral("mRRIncass"), lblRRInfo->toolTip()},
        {QStringLiteral("mValidatorIncass"), lblValidatorInfo->toolTip()},
        {QStringLiteral("mRCIncass"), lblCRInfo->toolTip()},
        {QStringLiteral("mCardIncass"), lblIncassCards->toolTip()},
        {QStringLiteral("mSumLoad"), FormatAmount(FSummLoad)},
        {QStringLiteral("mSumServer"), FormatAmount(FSummServer)},
        {QStringLiteral("mSumAtm"), FormatAmount(FSummBankomat)},
        {QStringLiteral("mSumFact"), FormatAmount(FSummFact)},
        {QStringLiteral("mSumma"), edtFactCount->text() + QLatin1Char('=')},
        {QStringLiteral("mSummaServer"), edtServerCount->text() + QLatin1Char('=')},
        {QStringLiteral("mSummaDevice"), edtAtmCount->text() + QLatin1Char('=')}};
    return vars;
}

// Builds the report's data sets under the names given here. The cassette set gets one row for each
// row of FDataSet and none while the set is inactive.
QList<std::shared_ptr<TReportDataSource>> TfmIncass2Rest::PrintSources() const
{
    // Each cassette row carries its own figures and every variable of the print.
    const QList<QPair<QString, QVariant>> vars = PrintVariables();
    QStringList columns = {QStringLiteral("mCasseteID"), QStringLiteral("mNominal"),   QStringLiteral("mCount"),
                           QStringLiteral("mCountNow"),  QStringLiteral("mCountFact"), QStringLiteral("mCountBankomat"),
                           QStringLiteral("mNominalSum")};
    // The variables' names follow the seven cassette columns, and the loop over the rows appends
    // the values in the same order. A column added to one side only would shift each value after
    // it.
    for (const auto& [name, value] : vars)
        columns << name;
    auto cassettes = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSet"), columns);
    if (FDataSet.Active())
        for (int row = 0; row < FDataSet.RecordCount(); ++row) {
            // The printed amount is that of the load: nominal with `load_count`, not with the
            // counted notes.
            const int64_t nominal = StrToInteger(Cell(row, QStringLiteral("nominal")));
            const QString loaded =
                incass::FormatMoneyTotal(incass::CassetteMoney(nominal, StrToInteger(Cell(row, QStringLiteral("load_count")))));
            QVariantList cells = {Cell(row, QStringLiteral("cassette_id")), Cell(row, QStringLiteral("nominal")),
                                  Cell(row, QStringLiteral("load_count")),  Cell(row, QStringLiteral("server_count")),
                                  Cell(row, QStringLiteral("fact_count")),  Cell(row, QStringLiteral("bankomat_count")),
                                  // "# ### ### ### ##0": the totals pattern without its decimals.
                                  loaded.left(loaded.size() - 3) + QLatin1Char('=')};
            for (const auto& [name, value] : vars)
                cells << value;
            cassettes->AppendRow(cells);
        }
    // The card and collector sets carry their column names but no rows.
    return {cassettes,
            std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSetCard"),
                                                QStringList{QStringLiteral("mCardPos"), QStringLiteral("mCardNumber")}),
            std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSetCollectors"), QStringList{QStringLiteral("mFio")})};
}

void TfmIncass2Rest::PrintClick()
{
    // PrintSources collects the variables itself, so the same values reach the report twice: as
    // report variables and as columns of each cassette row. Nothing changes the boxes between the
    // two calls.
    QList<QPair<QString, QVariant>> variables = PrintVariables();
    TListScreen::ShowTemplateReport(QStringLiteral("Incass2Counter.fr3"), PrintSources(), variables,
                                    QStringLiteral("Файл не найден: "));
}

// Opens saved rests for editing. False stands for two outcomes, a record that could not be read
// and a dialog closed without saving; true tells the caller that something was saved.
bool EditParamIncassATMRest(const QString& point, const QString& code, QWidget* parent)
{
    TfmIncass2Rest d(parent);
    // LoadRecord does not use Status. It is set for LoadOrderParams, which passes it on when the
    // user asks for an ATM's figures within the open dialog.
    d.Status = QStringLiteral("40");
    d.SelectAtm(point);
    // The dialog is not shown without its record; LoadRecord has by then shown the server's error.
    if (!d.LoadRecord(code))
        return false;
    return d.Execute(false);
}
