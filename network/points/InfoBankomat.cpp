/*
 * Shows the cash, card and cassette counters of one cash machine in a modal, read-only dialog.
 * Execute selects the machine, calls LoadCounters for it and opens the dialog only if that
 * succeeds. LoadCounters asks the server for the machine selected in the combo box, fills the
 * edits and replaces the cassette list FMoneys, from which ShowCassettes redraws the grid. Once
 * Execute has set FStarted, each new choice in the combo box repeats the load.
 */
#include "network/points/InfoBankomat.h"

#include "core/answers/HybridArray.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kBankomatScript = QStringLiteral("semtra/bankomat.py");

// "# ### ### ##0": whole roubles in groups of three.
QString Whole(int64_t value)
{
    // The cut counts characters, so it relies on the formatted total ending in a separator and two
    // decimals: 1250000 loses its ".00"-like tail and keeps "1 250 000". A change of that format
    // would cut into the roubles.
    return incass::FormatMoneyTotal(Currency::fromInt(value)).chopped(3);
}

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QGroupBox* Box(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QGroupBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Builds the widgets without asking for any counters. dmApi may be null here: the machine list
// then stays empty and the language step is skipped.
TfrmInfoBankomat::TfrmInfoBankomat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoBankomat"));
    setWindowTitle(QStringLiteral("Заявка на инкассацию"));

    auto* lblNumPoint = new QLabel(QStringLiteral("Банкомат:"), this);
    cbNumPoint = new QComboBox(this);
    cbNumPoint->setObjectName(QStringLiteral("cbNumPoint"));
    cbNumPoint->setMinimumWidth(320);
    lblNumPoint->setBuddy(cbNumPoint);

    gbReject = Box("gbReject", QStringLiteral(" Reject (отбракованные купюры) "), this);
    edtRejectCount = ReadOnlyEdit("edtRejectCount", gbReject);
    edtRejectSum = ReadOnlyEdit("edtRejectSum", gbReject);
    auto* fReject = new QFormLayout(gbReject);
    fReject->addRow(QStringLiteral("Количество купюр:"), edtRejectCount);
    fReject->addRow(QStringLiteral("Сумма:"), edtRejectSum);

    gbRetract = Box("gbRetract", QStringLiteral(" Retract (незабранные деньги) "), this);
    edtRetractCount = ReadOnlyEdit("edtRetractCount", gbRetract);
    edtRetractSum = ReadOnlyEdit("edtRetractSum", gbRetract);
    // This edit gets no row in the layout below, so it would float over the group box if it were
    // visible. LoadCounters still writes to it, so it has to exist.
    edtRetractSum->setVisible(false);
    auto* fRetract = new QFormLayout(gbRetract);
    fRetract->addRow(QStringLiteral("Количество пачек:"), edtRetractCount);

    gbCash = Box("gbCash", QStringLiteral(" Купюроприемник "), this);
    edtCashCount = ReadOnlyEdit("edtCashCount", gbCash);
    edtCashSum = ReadOnlyEdit("edtCashSum", gbCash);
    auto* fCash = new QFormLayout(gbCash);
    fCash->addRow(QStringLiteral("Количество купюр:"), edtCashCount);
    fCash->addRow(QStringLiteral("Сумма:"), edtCashSum);

    gbCards = Box("gbCards", QStringLiteral(" Картридер "), this);
    edtLastCardCount = ReadOnlyEdit("edtLastCardCount", gbCards);
    edtRejectCardCount = ReadOnlyEdit("edtRejectCardCount", gbCards);
    auto* fCards = new QFormLayout(gbCards);
    fCards->addRow(QStringLiteral("Количество карт на продажу:"), edtLastCardCount);
    fCards->addRow(QStringLiteral("Reject (изъятые/забытые/брак):"), edtRejectCardCount);

    gbDispenser = Box("gbDispenser", QStringLiteral(" Диспенсер "), this);
    // The grid starts with no rows, as ShowCassettes sets their number. It also addresses the
    // seven columns by index, so the order of the headers must match its calls.
    grdCassettes = new QTableWidget(0, 7, gbDispenser);
    grdCassettes->setObjectName(QStringLiteral("grdCassettes"));
    grdCassettes->setHorizontalHeaderLabels({QStringLiteral("п/п"), QStringLiteral("Номинал"),
                                             QStringLiteral("Кол-во по заявке"), QStringLiteral("Сумма по заявке"),
                                             QStringLiteral("Кол-во сейчас"), QStringLiteral("Сумма сейчас"),
                                             QStringLiteral("ID кассеты")});
    grdCassettes->verticalHeader()->setVisible(false);
    grdCassettes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCassettes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCassettes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCassettes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdCassettes->horizontalHeader()->setStretchLastSection(true);
    auto* dispenser = new QVBoxLayout(gbDispenser);
    dispenser->addWidget(grdCassettes);

    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Closing ends the dialog as rejected, so Execute returns false after it, just as after a
    // failed load.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(lblNumPoint);
    top->addWidget(cbNumPoint, 1);
    auto* boxes = new QGridLayout;
    boxes->addWidget(gbReject, 0, 0);
    boxes->addWidget(gbRetract, 0, 1);
    boxes->addWidget(gbCash, 1, 0);
    boxes->addWidget(gbCards, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addWidget(gbDispenser, 1);
    layout->addLayout(buttons);

    if (dmApi && dmApi->LoadDB)
        dmApi->LoadDB->LoadNumPoint(cbNumPoint, QStringLiteral("6"), QStringLiteral("-1"), QString(), false);
    // Connected after the list is filled, so the filling cannot reach this slot. FStarted holds
    // back later changes until Execute has chosen its machine.
    connect(cbNumPoint, &QComboBox::currentIndexChanged, this, [this] {
        if (FStarted)
            LoadCounters();
    });
    // FMoneys is still empty here, so this draws the "no data" row.
    ShowCassettes();
    if (dmApi)
        dmApi->SetFormLang(this);
    setFixedSize(760, 560);
}

bool TfrmInfoBankomat::Execute(const QString& numPoint)
{
    // The ATM of the row may be missing from the list (not yet in it, or another owner's): it is added, so
    // that the counters shown are always those of the ATM asked for.
    if (cbNumPoint->findData(numPoint) < 0)
        ComboAddItem(cbNumPoint, numPoint, numPoint);
    {
        // On a repeated call FStarted is already true, so an unblocked change of index would load
        // the counters once through the slot and again below.
        const QSignalBlocker quiet(cbNumPoint);
        cbNumPoint->setCurrentIndex(cbNumPoint->findData(numPoint));
    }
    FStarted = true;
    if (!LoadCounters())
        return false;
    return ExecModal(*this) == QDialog::Accepted;
}

// Returns false only when the request itself fails, before any field is touched.
bool TfrmInfoBankomat::LoadCounters()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_point"), ComboGetValue(cbNumPoint));
    IResultCMDPtr res;
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("Получение счетчиков банкомата"),
                                    QStringLiteral("getlist_bankomat_counters"), kBankomatScript, params, 1, 0, res, err)) {
        ShowError(err);
        return false;
    }
    const auto value = [&res](const char* name) { return res->GetAnswerValue(QLatin1String(name)); };
    edtRejectCount->setText(value("reject_count"));
    edtRejectSum->setText(FormatAmountText(value("reject_sum")));
    edtRetractCount->setText(value("retract_count"));
    edtRetractSum->setText(FormatAmountText(value("retract_sum")));
    edtCashCount->setText(value("cash_count"));
    edtCashSum->setText(FormatAmountText(value("cash_sum")));
    edtLastCardCount->setText(value("last_card_count"));
    edtRejectCardCount->setText(value("reject_card_count"));

    IDataSetPtr table;
    // A missing cassette table still returns true: the counters above are already filled, and
    // false would keep Execute from opening the dialog.
    if (!res->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return true;
    }
    // A column absent from the answer reads as an empty string instead of failing the whole load.
    const auto cell = [&table](const char* name) {
        return table->FindField(QLatin1String(name)) ? table->GetFieldByName(QLatin1String(name)).toString()
                                                     : QString();
    };
    incass::TMoneyData moneys;
    // The loop calls Next before it reads a row, so the cursor has to be rewound first.
    table->ResetRowCur();
    while (table->Next()) {
        incass::RMoneyData m;
        m.SetID(cell("cassete_id"));
        m.Nominal = StrToInteger(cell("nominal"));
        m.Count = StrToInteger(cell("count"));
        m.LastCount = StrToInteger(cell("last_count"));
        moneys.append(m);
    }
    // The list is replaced, not extended, so no cassettes of the previously chosen machine remain.
    FMoneys = moneys;
    ShowCassettes();
    return true;
}

// Redraws the whole grid from FMoneys: one row per cassette plus a total row, or a single "no
// data" row when the list is empty.
void TfrmInfoBankomat::ShowCassettes()
{
    const QColor green(0, 128, 0);
    const QColor odd(0xDC, 0xFF, 0xDC);     // $00DCFFDC
    // The value on the right has blue first and red last, so $00EFEFFF becomes red FF, green EF,
    // blue EF.
    const QColor total(0xFF, 0xEF, 0xEF);   // $00EFEFFF
    // Old items must go first, because the null checks below fill only cells without one. Going
    // from four cassettes to two, the total lands on a former cassette row and would keep its old
    // number, counts and ID.
    grdCassettes->clearContents();
    const auto put = [this](int row, int column, const QString& text, bool right) {
        auto* item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The grid takes ownership of the item. The row must already exist, hence setRowCount
        // comes before the first put in both branches.
        grdCassettes->setItem(row, column, item);
    };
    if (FMoneys.isEmpty()) {
        grdCassettes->setRowCount(1);
        put(0, 1, QStringLiteral("Нет данных"), false);
        for (int c = 0; c < grdCassettes->columnCount(); ++c) {
            if (!grdCassettes->item(0, c))
                put(0, c, QString(), false);
            grdCassettes->item(0, c)->setForeground(green);
        }
    } else {
        grdCassettes->setRowCount(int(FMoneys.size()) + 1);
        int64_t byOrder = 0, now = 0;
        for (int i = 0; i < FMoneys.size(); ++i) {
            const incass::RMoneyData& m = FMoneys.at(i);
            // The cast comes before the multiplication, so the product is 64-bit: 5000 * 500000 =
            // 2500000000 would not fit a 32-bit int. With nominal 1000, 2000 notes ordered and 350
            // left, the row shows 2 000 000 and 350 000.
            const int64_t orderSum = int64_t(m.Nominal) * m.Count;
            const int64_t nowSum = int64_t(m.Nominal) * m.LastCount;
            byOrder += orderSum;
            now += nowSum;
            put(i, 0, QString::number(i + 1), true);
            put(i, 1, QString::number(m.Nominal), true);
            put(i, 2, QString::number(m.Count), true);
            put(i, 3, Whole(orderSum), true);
            put(i, 4, QString::number(m.LastCount), true);
            put(i, 5, Whole(nowSum), true);
            put(i, 6, m.ID, false);
            for (int c = 0; c < grdCassettes->columnCount(); ++c) {
                grdCassettes->item(i, c)->setForeground(green);
                // The index is zero-based, so the first row is white and the second tinted.
                grdCassettes->item(i, c)->setBackground(i % 2 ? odd : QColor(Qt::white));
            }
        }
        // The total row directly follows the cassettes; the extra row was reserved by the +1
        // above.
        const int last = int(FMoneys.size());
        put(last, 1, QStringLiteral("Итого"), false);
        put(last, 3, Whole(byOrder), true);
        put(last, 5, Whole(now), true);
        QFont bold = grdCassettes->font();
        bold.setBold(true);
        for (int c = 0; c < grdCassettes->columnCount(); ++c) {
            // Colour and font belong to items, so the columns without a total need an empty one,
            // or the dereference below would hit null.
            if (!grdCassettes->item(last, c))
                put(last, c, QString(), false);
            QTableWidgetItem* item = grdCassettes->item(last, c);
            item->setForeground(Qt::red);
            item->setBackground(total);
            item->setFont(bold);
        }
    }
    // Row 0 exists in both branches, so the selection returns to the top after each redraw.
    grdCassettes->setCurrentCell(0, 0);
}
