/*
 * Two dialogs for an ATM's cash rests: an editor for a whole order and a small form for one
 * cassette's hand count. The editor loads an order into FMoneys and the device boxes, and
 * RebuildCassettes turns FMoneys into the visible list with its totals. Double-clicking a row
 * copies that cassette into the small form; accepting it writes the values back and rebuilds the
 * list. Saving checks the typed figures, sends them with the cassettes and closes the dialog only
 * when the server answers with result 0. Printing and the statistics screen work from the same
 * fields. LoadOrderParams should run before Execute, because Execute only shows what is already
 * held.
 */
#include "network/incass/IncassRests.h"
#include "core/text/AmountFormat.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigColor.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "network/incass/IncassOrderEdit.h"
#include "platform/ui/FitScrollArea.h"
#include "shell/Named.h"
#include "shell/Openers.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ListScreen.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kRestsDateTimeShown = QStringLiteral("dd.MM.yyyy HH:mm:ss");

QLineEdit* Edit(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = Named(new QLineEdit(parent), name);
    e->setReadOnly(readOnly);
    e->setMinimumWidth(90);
    return e;
}

// A hand-counted figure the user types: a whole count of notes or a sum (empty when the server has none).
TAmountField* RestsCounted(QWidget* parent, const char* name, const QString& caption,
                      TAmountField::TKind kind = TAmountField::TKind::Whole)
{
    // The field accepts being empty and starts at "0". That first text is set before the caller
    // can connect to textChanged, so building the field never triggers a recalculation.
    TAmountField* e = NewAmountField(parent, name, caption, kind);
    e->SetOptional(true);
    e->setText(QStringLiteral("0"));
    e->setMinimumWidth(90);
    return e;
}

QPushButton* RestsButton(QWidget* parent, const char* name, const QString& caption)
{
    return Named(new QPushButton(caption, parent), name);
}

// Every column gets the same colours and font, so a row reads as one band. The parity of `row`
// picks the lighter or darker shade, and the total row has its own pair and bold type. The caller
// must pass the row's position in the list, or the striping breaks.
void PaintRestsRow(QTreeWidgetItem* item, int row, bool total)
{
    const quint32 back = total ? (row % 2 ? 0x00DCDCFF : 0x00ECECFF) : (row % 2 ? 0x00DCFFDC : 0x00ECFFEC);
    QFont font = item->font(0);
    font.setBold(total);
    for (int c = 0; c < item->columnCount(); ++c) {
        item->setForeground(c, ColorToQColor(total ? 0x000000FF : 0x00008000));
        item->setBackground(c, ColorToQColor(back));
        item->setFont(c, font);
    }
}

// Outer spaces are ignored, but the rest must be a plain integer that fits an int: " 12 " gives
// 12, while "12.5" and an empty text give false. On failure `value` is overwritten with 0, so
// callers must look at the result and not at the number.
bool ReadWholeCount(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Returns an invalid QDateTime both for unreadable text and for a year before 1900, so callers
// need a single isValid() test for "no date". A value such as 1899-12-30 therefore counts as no
// date at all.
QDateTime ReadDateTime(const QString& text)
{
    QDateTime value;
    if (!TrySQLFormatToDateTime(text.trimmed(), value) || value.date().year() < 1900)
        return QDateTime();
    return value;
}

// An invalid date becomes an empty text, which leaves the box blank.
QString Shown(const QDateTime& value)
{
    return value.isValid() ? value.toString(kRestsDateTimeShown) : QString();
}

} // namespace

// ---- One cassette -------------------------------------------------------------------------------------

TfrmIncassRestCassete::TfrmIncassRestCassete(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIncassRestCassete"));
    setWindowTitle(QStringLiteral("Изменение данных по кассете"));
    edtId = Edit(this, "edtId", true);
    cbNominal = Named(new QComboBox(this), "cbNominal");
    cbNominal->setEnabled(false);
    for (const char* n : {"100", "500", "1000", "5000"})
        ComboAddItem(cbNominal, QLatin1String(n), QLatin1String(n));
    // Qt selects the first item added to an empty combo box, so the selection is cleared here.
    // Without this, Nominal() would report 100 before any nominal was set.
    cbNominal->setCurrentIndex(-1);
    edtCount = Edit(this, "edtCount", true);
    edtLastCount = Edit(this, "edtLastCount", true);
    edtCountDevice = Edit(this, "edtCountDevice", true);
    edtCountFact = RestsCounted(this, "edtCountFact", QStringLiteral("Количество (Фактическое состояние)"));
    edtSumCount = Edit(this, "edtSumCount", true);
    edtSumLast = Edit(this, "edtSumLast", true);
    edtSumDevice = Edit(this, "edtSumDevice", true);
    edtSumFact = Edit(this, "edtSumFact", true);
    btnApply = RestsButton(this, "btnApply", QStringLiteral("Применить"));
    btnApply->setDefault(true);
    btnCancel = RestsButton(this, "btnCancel", QStringLiteral("Отмена"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ID кассеты:"), this), 0, 0);
    grid->addWidget(edtId, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Номинал:"), this), 1, 0);
    grid->addWidget(cbNominal, 1, 1);
    // Each row pairs a count box with the sum box shown beside it. The captions are narrow strings
    // with Cyrillic letters, which is why the loop below converts them with fromUtf8.
    const std::pair<const char*, std::pair<QLineEdit*, QLineEdit*>> rows[] = {
        {"Количество (Загружено):", {edtCount, edtSumCount}},
        {"Количество (Счетчик на сервере):", {edtLastCount, edtSumLast}},
        {"Количество (Счетчик на Банкомате):", {edtCountDevice, edtSumDevice}},
        {"Количество (Фактическое состояние):", {edtCountFact, edtSumFact}}};
    int r = 2;
    for (const auto& [caption, edits] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        grid->addWidget(edits.first, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("Сумма:"), this), r, 2);
        grid->addWidget(edits.second, r, 3);
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Connected only now, when all four sum boxes exist, because UpdateSums writes to each of
    // them. From here on every change in the hand count refreshes the sums.
    connect(edtCountFact, &QLineEdit::textChanged, this, [this] { UpdateSums(); });
    // The dialog closes as accepted only if Take succeeds, so an unreadable count keeps it open.
    // The text Take delivers is dropped here; the caller gets the number through CountFact().
    connect(btnApply, &QPushButton::clicked, this, [this] {
        QString count;
        if (edtCountFact->Take(count))
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmIncassRestCassete::CasseteID() const { return edtId->text(); }
void TfrmIncassRestCassete::SetCasseteID(const QString& id) { edtId->setText(id); }

// No selection reads as nominal 0, the same value that makes SetNominal clear the selection, so an
// unset nominal survives the way in and out.
int TfrmIncassRestCassete::Nominal() const
{
    return cbNominal->currentIndex() < 0 ? 0 : ComboGetValue(cbNominal).toInt();
}

// A nominal outside the preset list is added on the fly. For 200, findData returns -1, so "200" is
// appended and then selected; without that step the selection would be empty and Nominal() would
// return 0 to the editor. The sums are recalculated by hand because no signal of the combo box is
// connected to UpdateSums.
void TfrmIncassRestCassete::SetNominal(int nominal)
{
    const QString text = QString::number(nominal);
    if (nominal != 0 && cbNominal->findData(text) < 0)
        ComboAddItem(cbNominal, text, text);
    cbNominal->setCurrentIndex(nominal == 0 ? -1 : cbNominal->findData(text));
    UpdateSums();
}

// The given counts come back as they were given: the read-only fields only show them.
#define REST_COUNT(Getter, Setter, edit, member)                                                                  \
    int TfrmIncassRestCassete::Getter() const { return member; }                                                 \
    void TfrmIncassRestCassete::Setter(int value)                                                                \
    {                                                                                                            \
        member = value;                                                                                          \
        edit->setText(QString::number(value));                                                                   \
        UpdateSums();                                                                                            \
    }
// Each setter must store the member before it calls UpdateSums, since the sums read the counts
// through the getters. As every setter recalculates, the counts and the nominal may be set in
// whatever order suits the caller.
REST_COUNT(Count, SetCount, edtCount, FCount)
REST_COUNT(LastCount, SetLastCount, edtLastCount, FLastCount)
REST_COUNT(CountDevice, SetCountDevice, edtCountDevice, FCountDevice)
#undef REST_COUNT

// The hand count as the field reads it, 0 while it holds no whole number ("Применить" refuses it then).
int TfrmIncassRestCassete::CountFact() const
{
    QString wire, error;
    if (!edtCountFact->Read(wire, error) || wire.isEmpty())
        return 0;
    // Value() holds a scaled decimal, and dividing its raw number by the scale gives whole notes:
    // for a typed 25, raw is 25 * Scale and the result is 25. The checks above come first, so an
    // empty or unreadable field never gets as far as Value().
    return int(edtCountFact->Value()->raw() / Decimal::Scale);
}

// setText emits textChanged only when the text really changes. The explicit UpdateSums covers the
// other case, such as setting 0 while the box already shows "0".
void TfrmIncassRestCassete::SetCountFact(int value)
{
    edtCountFact->setText(QString::number(value));
    UpdateSums();
}

// Calculated afresh from the nominal and the typed count instead of being read from edtSumFact, so
// it does not depend on what that box shows.
QString TfrmIncassRestCassete::Amount() const { return incass::WholeAmountText(Nominal(), CountFact()); }

// Recalculates all four sums together, because a new nominal affects each of them. It runs on
// every keystroke in the hand count, so it has to cope with half-typed text; CountFact() gives 0
// for that.
void TfrmIncassRestCassete::UpdateSums()
{
    const int nominal = Nominal();
    edtSumCount->setText(incass::WholeAmountText(nominal, Count()));
    edtSumLast->setText(incass::WholeAmountText(nominal, LastCount()));
    edtSumDevice->setText(incass::WholeAmountText(nominal, CountDevice()));
    edtSumFact->setText(incass::WholeAmountText(nominal, CountFact()));
}

bool TfrmIncassRestCassete::Execute() { return exec() == QDialog::Accepted; }

// ---- The rests editor ---------------------------------------------------------------------------------

TfrmIncassRest::TfrmIncassRest(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIncassRest"));
    setWindowTitle(QStringLiteral("Инкассационные остатки..."));

    edtDate = Edit(this, "edtDate", true);
    edtOrder = Edit(this, "edtOrder", true);
    cbNumPoint = Named(new QComboBox(this), "cbNumPoint");
    cbNumPoint->setEnabled(false);
    cbNumPoint->setMinimumContentsLength(24);
    edtDateBankomat = Edit(this, "edtDateBankomat", true);
    cbStatus = Named(new QComboBox(this), "cbStatus");
    cbStatus->setEnabled(false);
    edtNextDate = Edit(this, "edtNextDate", true);
    mComment = Named(new QPlainTextEdit(this), "mComment");
    mComment->setFixedHeight(44);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Дата заявки:"), this), 0, 0);
    head->addWidget(edtDate, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Номер заявки:"), this), 0, 2);
    head->addWidget(edtOrder, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Банкомат:"), this), 1, 0);
    head->addWidget(cbNumPoint, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Исполнена на банкомате:"), this), 1, 2);
    head->addWidget(edtDateBankomat, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Статус:"), this), 2, 0);
    head->addWidget(cbStatus, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Уст-ка след-ей  заявки:"), this), 2, 2);
    head->addWidget(edtNextDate, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("Комментарий:"), this), 3, 0, Qt::AlignTop);
    head->addWidget(mComment, 3, 1, 1, 3);

    auto* gbDispenser = Named(new QGroupBox(QStringLiteral(" Диспенсер "), this), "gbDispenser");
    lvCassettes = Named(new QTreeWidget(gbDispenser), "lvCassettes");
    lvCassettes->setRootIsDecorated(false);
    lvCassettes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCassettes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCassettes->setHeaderLabels({QStringLiteral("п/п"), QStringLiteral("Номинал"), QStringLiteral("Заряжено"),
                                  QStringLiteral("Кол-во сервера"), QStringLiteral("Банкомат кол-во"),
                                  QStringLiteral("Факт.кол-во"), QStringLiteral("ID кассеты")});
    for (int c = 0; c < 7; ++c)
        lvCassettes->setColumnWidth(c, c == 0 ? 50 : 120);
    lblTotalNow = Named(new QLabel(gbDispenser), "lblTotalNow");
    lblTotalNow->hide();
    auto* dispenser = new QVBoxLayout(gbDispenser);
    dispenser->addWidget(lvCassettes);
    dispenser->addWidget(lblTotalNow);

    edtRetractCount = Edit(this, "edtRetractCount", true);
    edtBankomatRetractCount = Edit(this, "edtBankomatRetractCount", true);
    edtFactRetractCount = RestsCounted(this, "edtFactRetractCount", QStringLiteral("Retract: количество (фактически)"));
    edtFactRetractSum = RestsCounted(this, "edtFactRetractSum", QStringLiteral("Retract: сумма"), TAmountField::TKind::Amount);
    auto* gbRetract = Named(new QGroupBox(QStringLiteral(" Retract (незабранные деньги) "), this), "gbRetract");
    auto* retract = new QFormLayout(gbRetract);
    retract->addRow(QStringLiteral("Количество пачек (сервер):"), edtRetractCount);
    retract->addRow(QStringLiteral("Количество пачек (банкомат):"), edtBankomatRetractCount);
    retract->addRow(QStringLiteral("Количество (фактически):"), edtFactRetractCount);
    retract->addRow(QStringLiteral("Сумма:"), edtFactRetractSum);

    // Lays out one device as three rows, server, ATM and hand count, each with a count and a sum.
    // The array must alternate count and sum in that row order: row 1 takes edits[2] and edits[3],
    // the ATM's pair. The parameter is a reference to an array of exactly six, so a list of
    // another length does not compile.
    const auto pairs = [](QGroupBox* box, QLineEdit* const (&edits)[6]) {
        auto* grid = new QGridLayout(box);
        const char* captions[] = {"(сервер)", "(банкомат)", "(фактически)"};
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(new QLabel(QStringLiteral("Количество ") + QString::fromUtf8(captions[i]) + QLatin1Char(':'), box), i, 0);
            grid->addWidget(edits[2 * i], i, 1);
            grid->addWidget(new QLabel(QStringLiteral("Сумма ") + QString::fromUtf8(captions[i]) + QLatin1Char(':'), box), i, 2);
            grid->addWidget(edits[2 * i + 1], i, 3);
        }
    };
    edtRejectCount = Edit(this, "edtRejectCount", true);
    edtRejectSum = Edit(this, "edtRejectSum", true);
    edtBankomatRejectCount = Edit(this, "edtBankomatRejectCount", true);
    edtBankomatRejectSum = Edit(this, "edtBankomatRejectSum", true);
    edtFactRejectCount = RestsCounted(this, "edtFactRejectCount", QStringLiteral("Reject: количество (фактически)"));
    edtFactRejectSum = RestsCounted(this, "edtFactRejectSum", QStringLiteral("Reject: сумма (фактически)"),
                               TAmountField::TKind::Amount);
    auto* gbReject = Named(new QGroupBox(QStringLiteral(" Reject (отбракованные купюры) "), this), "gbReject");
    QLineEdit* const reject[6] = {edtRejectCount, edtRejectSum, edtBankomatRejectCount, edtBankomatRejectSum,
                                  edtFactRejectCount, edtFactRejectSum};
    pairs(gbReject, reject);
    edtCashCount = Edit(this, "edtCashCount", true);
    edtCashSum = Edit(this, "edtCashSum", true);
    edtBankomatCashCount = Edit(this, "edtBankomatCashCount", true);
    edtBankomatCashSum = Edit(this, "edtBankomatCashSum", true);
    edtFactCashCount = RestsCounted(this, "edtFactCashCount", QStringLiteral("Купюроприемник: количество (фактически)"));
    edtFactCashSum = RestsCounted(this, "edtFactCashSum", QStringLiteral("Купюроприемник: сумма (фактически)"),
                             TAmountField::TKind::Amount);
    auto* gbCash = Named(new QGroupBox(QStringLiteral(" Купюро приемник "), this), "gbCash");
    QLineEdit* const cash[6] = {edtCashCount, edtCashSum, edtBankomatCashCount, edtBankomatCashSum,
                                edtFactCashCount, edtFactCashSum};
    pairs(gbCash, cash);

    btnPrint = RestsButton(this, "btnPrint", QStringLiteral("Печать"));
    btnStatistics = RestsButton(this, "btnStatistics", QStringLiteral("Статистика операций по инкассации"));
    btnSave = RestsButton(this, "btnSave", QStringLiteral("Сохранить"));
    btnSave->setDefault(true);
    btnCancel = RestsButton(this, "btnCancel", QStringLiteral("Отмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnStatistics);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto* devices = new QGridLayout;
    devices->addWidget(gbRetract, 0, 0);
    devices->addWidget(gbReject, 0, 1);
    devices->addWidget(gbCash, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    // The stretch factor of 1 gives spare height to the cassette list, while the header and the
    // device boxes keep their natural size.
    layout->addWidget(gbDispenser, 1);
    layout->addLayout(devices);
    layout->addLayout(buttons);
    ResizeWithinScreen(*this, {980, 740});

    connect(lvCassettes, &QTreeWidget::itemDoubleClicked, this, [this] { GuardedAction([this] { CassetteEditClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { GuardedAction([this] { PrintClick(); }); });
    connect(btnStatistics, &QPushButton::clicked, this, [this] { GuardedAction([this] { StatisticsClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The current time stands here only until an order is loaded; LoadOrderParams then replaces it
    // with the order's creation date, or with a blank if that date cannot be read.
    edtDate->setText(QDateTime::currentDateTime().toString(kRestsDateTimeShown));
    GuardedAction([this] {
        if (dmApi && dmApi->LoadDB)
            dmApi->LoadDB->LoadNumPoint(cbNumPoint, QStringLiteral("6"), QStringLiteral("-1"), QString(), false);
    });
    GuardedAction([this] {
        // Signals of the combo box stay blocked while it is filled, so adding the first status,
        // which Qt selects by itself, is not announced as a user's choice. The block ends with the
        // lambda.
        const QSignalBlocker block(cbStatus);
        for (const incass::TIncassStatus& s : incass::LoadIncassStatusesOlder())
            ComboAddItem(cbStatus, s.Name, s.Code);
    });
    // FMoneys is still empty, so this puts the "Нет данных" row in the list and the dialog has a
    // defined look before the first load.
    RebuildCassettes();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Works in two stages: first all cassette rows are parsed into a local list, then the boxes and
// FMoneys are filled. A row that fails to parse therefore leaves the previous cassettes and boxes
// on screen. Keep new checks that can refuse the order in the first stage.
bool TfrmIncassRest::LoadOrderParams(const QString& order)
{
    FOrderNum = order;
    try {
        uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({{QStringLiteral("order"), order}},
                                                                QStringLiteral("getparams_incass_bankomat_order"));
        uCMD_::TResultFields* cassettes = answer->GetNamedTable(QStringLiteral("cassetes"), true);
        const auto value = [&answer](const char* name) { return answer->GetAnswerValue(QLatin1String(name)); };

        incass::TMoneyData moneys;
        for (int row = 0; row < cassettes->RowCount; ++row) {
            const auto cell = [&](const char* name) { return cassettes->GetFieldValue(QLatin1String(name), row); };
            incass::RMoneyData m;
            m.SetID(cell("cassete_id"));
            // These three figures must be whole numbers, and the first that is not stops the
            // entire load: a nominal of "100" with a count of "12.5" shows the error and returns
            // false. The ATM's and the hand count below are read by StrToInteger without such a
            // check.
            for (const auto& [name, target] : {std::pair{"nominal", &m.Nominal}, std::pair{"count", &m.Count},
                                               std::pair{"last_count", &m.LastCount}})
                if (!ReadWholeCount(cell(name), *target)) {
                    // Nothing of a half-read order is shown.
                    ShowError(QStringLiteral("\"") + cell(name) + QStringLiteral("\" не является целым числом"));
                    return false;
                }
            m.CountDevice = StrToInteger(cell("device_count"));
            m.CountFact = StrToInteger(cell("fact_count"));
            moneys.append(m);
        }

        edtDate->setText(Shown(ReadDateTime(value("date_create"))));
        edtOrder->setText(value("code"));
        // findData gives -1 for an ATM that is not in the list, which clears the selection.
        // SaveFields then sends an empty num_point.
        cbNumPoint->setCurrentIndex(cbNumPoint->findData(value("num_point")));
        FNextDate = ReadDateTime(value("order_next_date"));
        edtNextDate->setText(Shown(FNextDate));
        FDateBankomat = ReadDateTime(value("date_bankomat"));
        edtDateBankomat->setText(Shown(FDateBankomat));
        // The ATM has to be selected before this point, because RebuildCassettes reads it from
        // cbNumPoint and passes it to the sorting.
        FMoneys = moneys;
        RebuildCassettes();

        // Pairs each box with the answer field it shows. The ending of the name decides the
        // format: "reject_sum" goes through FormatAmountText, "reject_count" is shown as received.
        // A new sum field must end in "_sum", or it will be shown unformatted.
        const std::pair<QLineEdit*, const char*> edits[] = {
            {edtRejectCount, "reject_count"}, {edtRejectSum, "reject_sum"},
            {edtBankomatRejectCount, "bankomat_reject_count"}, {edtBankomatRejectSum, "bankomat_reject_sum"},
            {edtFactRejectCount, "fact_reject_count"}, {edtFactRejectSum, "fact_reject_sum"},
            {edtRetractCount, "retract_count"}, {edtBankomatRetractCount, "bankomat_retract_count"},
            {edtFactRetractCount, "fact_retract_count"}, {edtFactRetractSum, "fact_retract_sum"},
            {edtCashCount, "cash_count"}, {edtCashSum, "cash_sum"},
            {edtBankomatCashCount, "bankomat_cash_count"}, {edtBankomatCashSum, "bankomat_cash_sum"},
            {edtFactCashCount, "fact_cash_count"}, {edtFactCashSum, "fact_cash_sum"}};
        // Sums are shown in the program's form; the save reads them back by the amount rule.
        for (const auto& [edit, name] : edits)
            edit->setText(QByteArray(name).endsWith("_sum") ? FormatAmountText(value(name)) : value(name));
        mComment->setPlainText(value("comment"));
        ComboSetValue(cbStatus, value("status"));
    } catch (const EAbort&) {
        // Only EAbort is turned into false, and this method adds no message of its own. Other
        // exceptions pass on to the caller.
        return false;
    }
    return true;
}

// The status box is built disabled and becomes selectable only here. True means the dialog was
// accepted, which SaveClick does after a successful save; closing it by "Отмена" or by opening the
// statistics gives false.
bool TfrmIncassRest::Execute()
{
    cbStatus->setEnabled(true);
    RebuildCassettes();
    return exec() == QDialog::Accepted;
}

// Sorts FMoneys itself and then draws one row per cassette, so row i of the list is always
// FMoneys[i]. CassetteEditClick relies on this match, so whatever changes FMoneys must be followed
// by a call here. The total row, or the "Нет данных" row for an empty list, comes after the
// cassettes and has no entry in FMoneys.
void TfrmIncassRest::RebuildCassettes()
{
    const QString atm = cbNumPoint->currentIndex() < 0 ? QString() : ComboGetValue(cbNumPoint);
    incass::SortAndRenumber(FMoneys, atm);
    lvCassettes->clear();
    Currency load, server, device, fact;
    qint64 now = 0;
    for (int i = 0; i < FMoneys.size(); ++i) {
        const incass::RMoneyData& m = FMoneys.at(i);
        load += incass::CassetteMoney(m.Nominal, m.Count);
        server += incass::CassetteMoney(m.Nominal, m.LastCount);
        device += incass::CassetteMoney(m.Nominal, m.CountDevice);
        fact += incass::CassetteMoney(m.Nominal, m.CountFact);
        // The nominal is widened before multiplying because the product can exceed an int: 5000 *
        // 500000 is 2500000000, above the limit of 2147483647.
        now += qint64(m.Nominal) * m.LastCount;
        PaintRestsRow(new QTreeWidgetItem(lvCassettes, {QString::number(i + 1), QString::number(m.Nominal),
                                                   QString::number(m.Count), QString::number(m.LastCount),
                                                   QString::number(m.CountDevice), QString::number(m.CountFact), m.ID}),
                 i, false);
    }
    if (FMoneys.isEmpty()) {
        PaintRestsRow(new QTreeWidgetItem(lvCassettes, {QString(), QStringLiteral("Нет данных")}), 0, false);
    } else {
        // The total row continues the numbering and the striping. With four cassettes it has index
        // 4, shows the number 5 and takes the even shade of the total colours. Its nominal and
        // cassette ID stay empty, as neither can be summed.
        const int n = int(FMoneys.size());
        PaintRestsRow(new QTreeWidgetItem(lvCassettes, {QString::number(n + 1), QString(), incass::FormatMoneyTotal(load),
                                                   incass::FormatMoneyTotal(server), incass::FormatMoneyTotal(device),
                                                   incass::FormatMoneyTotal(fact), QString()}),
                 n, true);
    }
    // There is always a first row to select, because an empty FMoneys still yields the "Нет
    // данных" row.
    lvCassettes->setCurrentItem(lvCassettes->topLevelItem(0));
    lblTotalNow->setText(QStringLiteral("Сумма (итого сейчас): ") + incass::GroupedWhole(now));
}

// Edits a copy of the selected cassette in the small dialog, so cancelling leaves FMoneys
// untouched. With nothing selected the row is -1 and the method returns at once.
void TfrmIncassRest::CassetteEditClick()
{
    QTreeWidgetItem* item = lvCassettes->currentItem();
    const int row = item ? lvCassettes->indexOfTopLevelItem(item) : -1;
    // Neither the total row nor the "Нет данных" row is a cassette.
    if (row < 0 || row >= FMoneys.size())
        return;
    incass::RMoneyData& m = FMoneys[row];
    TfrmIncassRestCassete d(this);
    d.SetNominal(m.Nominal);
    d.SetCount(m.Count);
    d.SetLastCount(m.LastCount);
    d.SetCountDevice(m.CountDevice);
    d.SetCountFact(m.CountFact);
    d.SetCasseteID(m.ID);
    if (!d.Execute())
        return;
    // The dialog's other inputs are read-only or disabled, so only the hand count can come back
    // different. All writes through `m` must be finished before RebuildCassettes, which reorders
    // FMoneys and could leave the reference pointing at another cassette.
    m.Nominal = d.Nominal();
    m.Count = d.Count();
    m.LastCount = d.LastCount();
    m.CountDevice = d.CountDevice();
    m.CountFact = d.CountFact();
    m.SetID(d.CasseteID());
    RebuildCassettes();
}

// Builds the save request from the screen and FMoneys. For the cassettes only the number, ID,
// nominal and hand count go out; the loaded, server and ATM counts are not sent back. The six
// device figures are read with Wire(), so SaveClick checks them with Take before calling this.
uCMD_::TFormFields TfrmIncassRest::SaveFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("num_point"), cbNumPoint->currentIndex() < 0 ? QString() : ComboGetValue(cbNumPoint));
    fields.AddFormField(QStringLiteral("order"), edtOrder->text());
    fields.AddFormField(QStringLiteral("comment"), mComment->toPlainText());
    for (int i = 0; i < FMoneys.size(); ++i) {
        const incass::RMoneyData& m = FMoneys.at(i);
        // The field names are built from the zero-based index, while the number sent as the value
        // starts at 1: the first cassette uses index 0 and carries "1". Both follow the sorted
        // order that the list shows.
        fields.AddFormField(incass::OlderCassetteName(i, "_num"), QString::number(i + 1));
        fields.AddFormField(incass::OlderCassetteName(i, "_id"), m.ID);
        fields.AddFormField(incass::OlderCassetteName(i, "_nominal"), QString::number(m.Nominal));
        fields.AddFormField(incass::OlderCassetteName(i, "_fact_count"), QString::number(m.CountFact));
    }
    fields.AddFormField(QStringLiteral("fact_reject_count"), edtFactRejectCount->Wire());
    fields.AddFormField(QStringLiteral("fact_reject_sum"), edtFactRejectSum->Wire());
    fields.AddFormField(QStringLiteral("fact_retract_count"), edtFactRetractCount->Wire());
    fields.AddFormField(QStringLiteral("fact_retract_sum"), edtFactRetractSum->Wire());
    fields.AddFormField(QStringLiteral("fact_cash_count"), edtFactCashCount->Wire());
    fields.AddFormField(QStringLiteral("fact_cash_sum"), edtFactCashSum->Wire());
    return fields;
}

bool TfrmIncassRest::SaveClick()
{
    // The hand-counted figures go out only when each reads as a count or a sum.
    QString wire;
    // Stops at the first field that Take refuses, before anything is sent. `wire` only receives
    // each text in turn and is not used afterwards, because SaveFields reads the fields again.
    for (TAmountField* field : {edtFactRejectCount, edtFactRejectSum, edtFactRetractCount, edtFactRetractSum,
                                edtFactCashCount, edtFactCashSum})
        if (!field->Take(wire))
            return false;
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(SaveFields(), QStringLiteral("change_incass_bankomat_counter"), false);
    // A missing answer and a non-zero result both count as failure. The dialog then stays open
    // with everything typed, so the user can correct it and save again.
    if (!answer || answer->result != 0) {
        ShowError(answer ? answer->result_text : QStringLiteral("Нет ответа сервера"));
        return false;
    }
    ShowInfo(answer->result_text);
    accept();
    return true;
}

QList<QPair<QString, QVariant>> TfrmIncassRest::PrintVariables() const
{
    // Only the first ten characters are parsed, so "2020-01-15 10:30:00" and "2020-01-15" give the
    // same day.
    const QDate day = QDate::fromString(DateOrderStr.left(10), QStringLiteral("yyyy-MM-dd"));
    // Joins count and sum as they stand on screen: "3" and "1500" print as "3/1500". The server's
    // and the ATM's retract figures have no sum box, so they are printed as a bare count.
    const auto pair = [](const QLineEdit* count, const QLineEdit* sum) { return count->text() + QLatin1Char('/') + sum->text(); };
    return {{QStringLiteral("mNumPoint"), NumPoint},
            {QStringLiteral("mCurDate"), FormatDate(day)},
            {QStringLiteral("mOrderNumber"), OrderNumber},
            {QStringLiteral("mReject"), pair(edtRejectCount, edtRejectSum)},
            {QStringLiteral("mRejectDevice"), pair(edtBankomatRejectCount, edtBankomatRejectSum)},
            {QStringLiteral("mRejectFact"), pair(edtFactRejectCount, edtFactRejectSum)},
            {QStringLiteral("mRetract"), edtRetractCount->text()},
            {QStringLiteral("mRetractDevice"), edtBankomatRetractCount->text()},
            {QStringLiteral("mRetractFact"), pair(edtFactRetractCount, edtFactRetractSum)},
            {QStringLiteral("mCash"), pair(edtCashCount, edtCashSum)},
            {QStringLiteral("mCashDevice"), pair(edtBankomatCashCount, edtBankomatCashSum)},
            {QStringLiteral("mCashFact"), pair(edtFactCashCount, edtFactCashSum)}};
}

// Produces one row per cassette and repeats the order's general variables in each, so the template
// can reach them from the same data set. With no cassettes the set has columns but no rows.
QList<TReportDataSourcePtr> TfrmIncassRest::PrintSources() const
{
    const QList<QPair<QString, QVariant>> common = PrintVariables();
    QStringList columns{"mSlotNumber", "mCasseteID", "mNominal", "mCount", "mSumma", "mNominalSum",
                        "mCountNow", "mCountBankomat", "mCountFact"};
    for (const auto& [name, value] : common)
        columns << name;
    auto set = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSet"), columns);
    for (int i = 0; i < FMoneys.size(); ++i) {
        const incass::RMoneyData& m = FMoneys.at(i);
        const QString sum = incass::PatternWhole(qint64(m.Nominal) * m.Count) + QLatin1Char('=');
        // Values are matched to columns by position, so this list must follow the first nine names
        // in `columns`, and the common values must be appended in the order their names were. A
        // column added in one place needs its value in the other.
        QVariantList row{i + 1, m.ID, m.Nominal, m.Count, sum, sum, m.LastCount, m.CountDevice, m.CountFact};
        for (const auto& [name, value] : common)
            row << value;
        // Appended in list order, so mSlotNumber runs from 1 upwards just as on screen.
        set->AppendRow(row);
    }
    auto cards = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSetCard"),
                                                     QStringList{"mCardPos", "mCardNumber"});
    return {set, cards};
}

void TfrmIncassRest::PrintClick()
{
    TListScreen::ShowTemplateReport(QStringLiteral("IncassCounter.fr3"), PrintSources(), PrintVariables(),
                                    QStringLiteral("Файл шаблона не найден: "));
}

void TfrmIncassRest::StatisticsClick()
{
    // Without the statistics screen the dialog stays, so nothing typed is lost to the hint; without its right
    // nothing opens, and the dialog stays too.
    if (!Openers().FinStOnline()) {
        ShowInfo(NotYetAvailableHint());
        return;
    }
    if (!Openers().Permitted(QStringLiteral("ShowFinStOnline")))
        return;
    TFinStFilters filters;
    filters.ReplaceArchive = true;
    // The period starts when the order was carried out at the ATM and ends at the next order's
    // date, or now if there is none. Without an execution date, Begin keeps the default of the
    // filter structure.
    if (FDateBankomat.isValid())
        filters.Begin = FDateBankomat;
    filters.End = FNextDate.isValid() ? FNextDate : QDateTime::currentDateTime();
    filters.PointCode = NumPoint;
    filters.ClearLimits = true;
    filters.UserId = QString();
    // The filters are complete before the dialog closes. It closes as rejected, so Execute returns
    // false and the caller does not take this for a save. The statistics screen gets this dialog's
    // parent as its own, since the dialog itself is no longer shown.
    done(QDialog::Rejected);
    ShowFinStOnline(filters, parentWidget());
}
