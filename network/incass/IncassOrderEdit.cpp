/*
 * Builds and drives the editor for one ATM order with its cassettes and cards. FMoneys and FCards
 * hold the data and both lists are drawn from them, so a click handler changes the array by row
 * and then calls RebuildCassettes or RebuildCards. SetEmpty or LoadOrderParams fills the fields
 * before the dialog is shown. SaveClick packs the fields with SaveFields and sends them as a new
 * order or as changes to an old one, depending on whether FOrderNum is empty. ApplyCardCount fits
 * the card group and the window height to the declared and the added card counts.
 */
#include "network/incass/IncassOrderEdit.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigColor.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "network/incass/IncassAddCard.h"
#include "shell/Named.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kAllAtms = QStringLiteral("-1");
// Data of the extra combo entry that reloads the list. The `activated` handler in the constructor
// compares against it, so the entry acts as a command and not as an ATM.
const QString kRefreshAtms = QStringLiteral("-100");
const QString kDateTimeShown = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// Single selection matters to the callers: the edit and delete handlers work on the one current
// row.
QTreeWidget* ListView(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* list = Named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(true);
    return list;
}

QPushButton* OrderEditButton(QWidget* parent, const char* name, const QString& caption)
{
    return Named(new QPushButton(caption, parent), name);
}

QLineEdit* ReadOnly(QWidget* parent, const char* name)
{
    auto* e = Named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    return e;
}

// Green text; odd rows light green, the others white.
void PaintRow(QTreeWidgetItem* item, int row)
{
    // `row` counts from 0, so the first row shown is white and the second one green.
    const QColor back = row % 2 ? ColorToQColor(0x00DCFFDC) : QColor(Qt::white);
    for (int c = 0; c < item->columnCount(); ++c) {
        item->setForeground(c, ColorToQColor(0x00008000));
        item->setBackground(c, back);
    }
}

} // namespace

namespace incass {

// Puts the cassettes in ascending order of nominal, then builds each ID anew from the ATM and the
// position. An ID set earlier, whether typed or loaded, does not survive this. With nominals 5000,
// 100, 1000 the result is 100, 1000, 5000 at positions 1, 2, 3. Equal nominals are not swapped
// with each other directly, but a smaller one moving forward may change their order.
void SortAndRenumber(TMoneyData& moneys, const QString& atm)
{
    for (int i = 0; i < moneys.size(); ++i)
        for (int j = i + 1; j < moneys.size(); ++j)
            if (moneys[j].Nominal < moneys[i].Nominal)
                moneys.swapItemsAt(i, j);
    for (int i = 0; i < moneys.size(); ++i)
        moneys[i].SetID(atm + QLatin1Char('.') + StrNull(2, i + 1));
}

QString GroupedWhole(qint64 value)
{
    return FormatAmount(Currency::fromInt(value), 0);
}

// Splits the digits into groups of three with spaces, without rounding or fraction. The sign is
// taken off first so that it is not counted as a digit; otherwise -123 would come out as "- 123".
QString PatternWhole(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    // Going from right to left keeps the positions still to be visited valid after an insert. For
    // 1234567 the spaces go in at 4 and then at 1, giving "1 234 567"; for three digits or fewer
    // the loop does not run.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

// Field names count from 1 while the array counts from 0: index 0 with "_id" gives "cassete1_id".
// The single "t" is part of the name sent to the server.
QString OlderCassetteName(int index, const char* suffix)
{
    return QStringLiteral("cassete") + QString::number(index + 1) + QLatin1String(suffix);
}

// Refills the ATM combo from scratch, so the earlier choice is lost and the first entry becomes
// current. Signals are blocked because clearing and refilling would otherwise report every passing
// change of the index.
void LoadOrderAtms(QComboBox* combo)
{
    const QSignalBlocker block(combo);
    const QString all = picklists::LangText(QStringLiteral("message230"));
    combo->clear();
    if (dmApi && dmApi->LoadDB)
        dmApi->LoadDB->LoadNumPoint(combo, QStringLiteral("6"), QStringLiteral("1"), all, true);
    // Added here only if the load did not bring an entry with this value, which avoids a duplicate
    // and also covers the case where dmApi or its LoadDB is absent.
    if (combo->findData(kAllAtms) < 0)
        combo->insertItem(0, all, kAllAtms);
    ComboAddItem(combo, kRefreshAtmsText, kRefreshAtms);
    combo->setCurrentIndex(0);
}

} // namespace incass

// Creates the widgets, lays them out, connects the signals and only then loads the combos and
// draws the lists, since the drawing code reads widgets from several groups.
TfrmIncassOrder::TfrmIncassOrder(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIncassOrder"));
    setWindowTitle(QStringLiteral("Заявка на инкассацию"));

    edtDate = ReadOnly(this, "edtDate");
    edtOrder = ReadOnly(this, "edtOrder");
    cbNumPoint = Named(new QComboBox(this), "cbNumPoint");
    cbNumPoint->setMinimumContentsLength(24);
    btnRefreshAtm = OrderEditButton(this, "btnRefreshAtm", QStringLiteral("..."));
    btnRefreshAtm->setToolTip(QStringLiteral("Обновить список банкоматов"));
    btnRefreshAtm->setFixedWidth(32);
    edtDateBankomat = ReadOnly(this, "edtDateBankomat");
    cbStatus = Named(new QComboBox(this), "cbStatus");
    mComment = Named(new QPlainTextEdit(this), "mComment");
    mComment->setFixedHeight(48);
    chkOutOfTurn = Named(new QCheckBox(QStringLiteral("ЗАГРУЗКА ВНЕ ОЧЕРЕДИ"), this), "chkOutOfTurn");

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Дата заявки:"), this), 0, 0);
    head->addWidget(edtDate, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Номер заявки:"), this), 0, 2);
    head->addWidget(edtOrder, 0, 3);
    auto* atmCaption = new QLabel(QStringLiteral("Банкомат:"), this);
    head->addWidget(atmCaption, 1, 0);
    auto* atm = new QHBoxLayout;
    atm->addWidget(cbNumPoint, 1);
    MarkRequired(cbNumPoint, true, atmCaption);
    atm->addWidget(btnRefreshAtm);
    head->addLayout(atm, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Исполнена на банкомате:"), this), 1, 2);
    head->addWidget(edtDateBankomat, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Статус:"), this), 2, 0);
    head->addWidget(cbStatus, 2, 1);
    head->addWidget(chkOutOfTurn, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("Комментарий:"), this), 3, 0, Qt::AlignTop);
    head->addWidget(mComment, 3, 1, 1, 3);

    gbCassettes = Named(new QGroupBox(QStringLiteral(" Диспенсер "), this), "gbCassettes");
    lvCassettes = ListView(gbCassettes, "lvCassettes",
                           {QStringLiteral("п/п"), QStringLiteral("Номинал"), QStringLiteral("Кол-во"),
                            QStringLiteral("Сумма"), QStringLiteral("ID кассеты")});
    btnCasAdd = OrderEditButton(gbCassettes, "btnCasAdd", QStringLiteral("Добавить"));
    btnCasEdit = OrderEditButton(gbCassettes, "btnCasEdit", QStringLiteral("Изменить"));
    btnCasDelete = OrderEditButton(gbCassettes, "btnCasDelete", QStringLiteral("Удалить"));
    edtTotal = ReadOnly(gbCassettes, "edtTotal");
    edtTotal->setAlignment(Qt::AlignRight);
    auto* casButtons = new QVBoxLayout;
    casButtons->addWidget(btnCasAdd);
    casButtons->addWidget(btnCasEdit);
    casButtons->addWidget(btnCasDelete);
    casButtons->addStretch();
    auto* casGrid = new QGridLayout(gbCassettes);
    casGrid->addWidget(lvCassettes, 0, 0);
    casGrid->addLayout(casButtons, 0, 1);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Сумма (итого):"), gbCassettes));
    total->addWidget(edtTotal);
    casGrid->addLayout(total, 1, 0);

    gbCards = Named(new QGroupBox(QStringLiteral(" Карты "), this), "gbCards");
    edtCardCount = NewAmountField(gbCards, "edtCardCount", QStringLiteral("Количество карт по заявке"),
                                  TAmountField::TKind::Whole);
    // Set before textChanged is connected: ApplyCardCount reads edtCardsAdded and hides the list
    // and buttons, none of which exist yet at this point.
    edtCardCount->setText(QStringLiteral("0"));
    edtCardsAdded = ReadOnly(gbCards, "edtCardsAdded");
    lvCards = ListView(gbCards, "lvCards", {QStringLiteral("п/п"), QStringLiteral("Номер на карте")});
    btnCardAdd = OrderEditButton(gbCards, "btnCardAdd", QStringLiteral("Добавить"));
    btnCardEdit = OrderEditButton(gbCards, "btnCardEdit", QStringLiteral("Изменить"));
    btnCardDelete = OrderEditButton(gbCards, "btnCardDelete", QStringLiteral("Удалить"));
    btnCardList = OrderEditButton(gbCards, "btnCardList", QStringLiteral("Выбрать"));
    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("Количество карт по заявке:"), gbCards));
    counts->addWidget(edtCardCount);
    counts->addWidget(new QLabel(QStringLiteral("Добавлено карт:"), gbCards));
    counts->addWidget(edtCardsAdded);
    counts->addStretch();
    auto* cardButtons = new QVBoxLayout;
    cardButtons->addWidget(btnCardAdd);
    cardButtons->addWidget(btnCardEdit);
    cardButtons->addWidget(btnCardDelete);
    cardButtons->addWidget(btnCardList);
    cardButtons->addStretch();
    auto* cardGrid = new QGridLayout(gbCards);
    cardGrid->addLayout(counts, 0, 0, 1, 2);
    cardGrid->addWidget(lvCards, 1, 0);
    cardGrid->addLayout(cardButtons, 1, 1);

    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Сохранить"), QStringLiteral("Отмена"), "btnSave");
    btnSave = buttons.Apply;
    btnCancel = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(gbCassettes, 1);
    layout->addWidget(gbCards);
    layout->addLayout(buttons.Row);
    resize(640, 683);

    // Wraps a handler so that it runs inside GuardedAction. The inner lambdas copy `this` and the
    // member pointer, so the connections do not depend on `guard` after the constructor ends.
    const auto guard = [this](void (TfrmIncassOrder::*handler)()) {
        return [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); };
    };
    connect(btnCasAdd, &QPushButton::clicked, this, guard(&TfrmIncassOrder::CassetteAddClick));
    connect(btnCasEdit, &QPushButton::clicked, this, guard(&TfrmIncassOrder::CassetteEditClick));
    connect(btnCasDelete, &QPushButton::clicked, this, guard(&TfrmIncassOrder::CassetteDeleteClick));
    connect(lvCassettes, &QTreeWidget::itemDoubleClicked, this, guard(&TfrmIncassOrder::CassetteEditClick));
    connect(btnCardAdd, &QPushButton::clicked, this, guard(&TfrmIncassOrder::CardAddClick));
    connect(btnCardEdit, &QPushButton::clicked, this, guard(&TfrmIncassOrder::CardEditClick));
    connect(btnCardDelete, &QPushButton::clicked, this, guard(&TfrmIncassOrder::CardDeleteClick));
    connect(btnCardList, &QPushButton::clicked, this, guard(&TfrmIncassOrder::CardListClick));
    connect(lvCards, &QTreeWidget::itemDoubleClicked, this, guard(&TfrmIncassOrder::CardEditClick));
    connect(btnRefreshAtm, &QPushButton::clicked, this, guard(&TfrmIncassOrder::LoadAtms));
    // `activated` is emitted for a user's choice only, so setting the index in code, as
    // LoadOrderParams and SetEmpty do, cannot start a reload.
    connect(cbNumPoint, &QComboBox::activated, this, [this](int index) {
        if (cbNumPoint->itemData(index).toString() == kRefreshAtms)
            GuardedAction([this] { LoadAtms(); });
    });
    connect(edtCardCount, &QLineEdit::textChanged, this, [this] { ApplyCardCount(); });
    // SaveClick returns bool and so does not match the void member pointer that `guard` takes; its
    // result is dropped here.
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });

    edtDate->setText(QDateTime::currentDateTime().toString(kDateTimeShown));
    GuardedAction([this] { LoadAtms(); });
    GuardedAction([this] { LoadStatuses(); });
    // Both arrays are still empty, so these calls put in the "Нет данных" rows and the zero
    // totals. RebuildCards also applies the card count rule, which may change the window height
    // set above.
    RebuildCassettes();
    RebuildCards();
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfrmIncassOrder::LoadAtms()
{
    incass::LoadOrderAtms(cbNumPoint);
}

// The statuses are fetched before the combo is touched, so an exception from the request leaves
// the old entries in place. An empty answer leaves no current item.
void TfrmIncassOrder::LoadStatuses()
{
    const incass::TIncassStatuses statuses = incass::LoadIncassStatusesOlder();
    const QSignalBlocker block(cbStatus);
    cbStatus->clear();
    for (const incass::TIncassStatus& s : statuses)
        ComboAddItem(cbStatus, s.Name, s.Code);
    cbStatus->setCurrentIndex(cbStatus->count() > 0 ? 0 : -1);
}

// An empty string stands for "nothing chosen", the state after SetEmpty or after loading an order
// whose ATM is not in the list.
QString TfrmIncassOrder::AtmValue() const
{
    return cbNumPoint->currentIndex() < 0 ? QString() : ComboGetValue(cbNumPoint);
}

// Rows are drawn in array order, so the result is also the index into FMoneys or FCards. For an
// empty array the "Нет данных" row is current and gives 0, which is why the callers also compare
// the row with the array size.
int TfrmIncassOrder::SelectedRow(const QTreeWidget* list) const
{
    QTreeWidgetItem* item = list->currentItem();
    return item ? list->indexOfTopLevelItem(item) : -1;
}

// Clears the order for a new entry. Emptying FOrderNum is what makes SaveClick send a new order;
// the status is locked, and SaveFields leaves it out for such an order.
void TfrmIncassOrder::SetEmpty()
{
    FOrderNum.clear();
    edtOrder->clear();
    edtDate->clear();
    edtDateBankomat->clear();
    cbNumPoint->setCurrentIndex(-1);
    {
        // Without the blocker the new text would run ApplyCardCount while edtCardsAdded still
        // shows the former number of cards. The rule is applied once the lists are rebuilt.
        const QSignalBlocker block(edtCardCount);
        edtCardCount->setText(QStringLiteral("0"));
    }
    ComboSetValue(cbStatus, QStringLiteral("10"));
    FMoneys.clear();
    FCards.clear();
    RebuildCassettes();
    RebuildCards();
    mComment->clear();
    cbStatus->setEnabled(false);
    ApplyCardCount();
}

// Fills the dialog from the server's answer and returns false when EAbort is thrown on the way;
// other exceptions pass to the caller. The lists are redrawn only after both arrays have been
// filled.
bool TfrmIncassOrder::LoadOrderParams(const QString& order)
{
    // A number that is not empty makes SaveClick change this order instead of adding one.
    FOrderNum = order;
    try {
        uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({{QStringLiteral("order"), order}},
                                                                QStringLiteral("getparams_incass_bankomat_order"));
        // Both tables must be there before anything is shown.
        uCMD_::TResultFields* cassettes = answer->GetNamedTable(QStringLiteral("cassetes"), true);
        uCMD_::TResultFields* cards = answer->GetNamedTable(QStringLiteral("cards"), true);
        const auto value = [&answer](const char* name) { return answer->GetAnswerValue(QLatin1String(name)); };

        // Only the first ten characters, the date part, are read, so the time is shown as
        // 00:00:00. A missing or unreadable date is replaced by today's.
        const QDate created = QDate::fromString(value("date_create").left(10), QStringLiteral("yyyy-MM-dd"));
        edtDate->setText(QDateTime(created.isValid() ? created : QDate::currentDate(), QTime(0, 0))
                             .toString(kDateTimeShown));
        edtOrder->setText(value("code"));
        // findData gives -1 for an ATM that is not in the combo, which leaves it without a choice.
        // This has to come before RebuildCassettes, because the cassette IDs are built from the
        // chosen ATM.
        cbNumPoint->setCurrentIndex(cbNumPoint->findData(value("num_point")));
        QDateTime done;
        // A date that cannot be parsed, or one with a year up to 1899, counts as "not executed
        // yet" and leaves the box empty.
        if (TrySQLFormatToDateTime(value("date_bankomat"), done) && done.date().year() > 1899)
            edtDateBankomat->setText(done.toString(kDateTimeShown));
        else
            edtDateBankomat->clear();
        chkOutOfTurn->setChecked(value("special_loading") == QLatin1String("1"));
        {
            // Same reason as in SetEmpty: the added count on screen still belongs to the previous
            // contents until RebuildCards runs.
            const QSignalBlocker block(edtCardCount);
            edtCardCount->setText(value("card_count"));
        }
        ComboSetValue(cbStatus, value("status"));
        mComment->setPlainText(value("comment"));

        FMoneys.clear();
        for (int row = 0; row < cassettes->RowCount; ++row) {
            incass::RMoneyData m;
            m.SetID(cassettes->GetFieldValue(QStringLiteral("cassete_id"), row));
            m.Nominal = StrToInteger(cassettes->GetFieldValue(QStringLiteral("nominal"), row));
            m.Count = StrToInteger(cassettes->GetFieldValue(QStringLiteral("count"), row));
            FMoneys.append(m);
        }
        FCards.clear();
        for (int row = 0; row < cards->RowCount; ++row) {
            incass::RCardData c;
            c.SetNumber(cards->GetFieldValue(QStringLiteral("card_number"), row));
            FCards.append(c);
        }
    } catch (const EAbort&) {
        return false;
    }
    RebuildCassettes();
    RebuildCards();
    ApplyCardCount();
    return true;
}

// Shows the dialog modally; the result is true only after an accept, which SaveClick does once the
// server has taken the order. For an existing order the fields are shown as they stand, so
// LoadOrderParams has to be called first.
bool TfrmIncassOrder::Execute(bool isNew)
{
    if (isNew)
        SetEmpty();
    else
        cbStatus->setEnabled(true);
    return exec() == QDialog::Accepted;
}

// Sorts and renumbers FMoneys, then draws the list and the total from it. It has to follow every
// change of the array, or the rows would no longer match the indexes the handlers use.
void TfrmIncassOrder::RebuildCassettes()
{
    incass::SortAndRenumber(FMoneys, AtmValue());
    lvCassettes->clear();
    qint64 sum = 0;
    for (int i = 0; i < FMoneys.size(); ++i) {
        const incass::RMoneyData& m = FMoneys.at(i);
        // The cast widens the nominal before the multiplication: 5000 × 500000 is 2500000000, more
        // than a 32-bit int can hold.
        const qint64 amount = qint64(m.Nominal) * m.Count;
        sum += amount;
        auto* item = new QTreeWidgetItem(lvCassettes, {QString::number(i + 1), QString::number(m.Nominal),
                                                       QString::number(m.Count), incass::GroupedWhole(amount), m.ID});
        PaintRow(item, i);
    }
    if (FMoneys.isEmpty())
        PaintRow(new QTreeWidgetItem(lvCassettes, {QString(), QStringLiteral("Нет данных")}), 0);
    // There is at least one row by now, a cassette or the "Нет данных" one, so item 0 exists. The
    // selection goes back to the top after each change.
    lvCassettes->setCurrentItem(lvCassettes->topLevelItem(0));
    edtTotal->setText(incass::GroupedWhole(sum));
}

// Redraws the cards in the order they were added; unlike the cassettes they are not sorted.
void TfrmIncassOrder::RebuildCards()
{
    lvCards->clear();
    for (int i = 0; i < FCards.size(); ++i)
        PaintRow(new QTreeWidgetItem(lvCards, {QString::number(i + 1), FCards.at(i).Number}), i);
    if (FCards.isEmpty())
        PaintRow(new QTreeWidgetItem(lvCards, {QString(), QStringLiteral("Нет данных")}), 0);
    lvCards->setCurrentItem(lvCards->topLevelItem(0));
    edtCardsAdded->setText(QString::number(FCards.size()));
    // Must follow the setText above, since the rule reads the number of added cards back from that
    // box.
    ApplyCardCount();
}

// Collapses the card group when both the declared and the added count are "0". A declared 0 with
// two cards in the list stays open, so those cards remain reachable. The buttons are hidden in a
// collapsed group, and entering another count brings them back.
void TfrmIncassOrder::ApplyCardCount()
{
    FCollapsed = edtCardCount->Wire() == QLatin1String("0") && edtCardsAdded->text() == QLatin1String("0");
    // The list and its buttons do not fit a collapsed group; only the two counts stay.
    for (QWidget* w : {static_cast<QWidget*>(lvCards), static_cast<QWidget*>(btnCardAdd),
                       static_cast<QWidget*>(btnCardEdit), static_cast<QWidget*>(btnCardDelete),
                       static_cast<QWidget*>(btnCardList)})
        w->setVisible(!FCollapsed);
    // A collapsed group is too low for the counts inside the usual margins.
    if (QLayout* cards = gbCards->layout()) {
        if (FCollapsed) {
            // The side margins keep the style's usual width so the counts stay in line; only the
            // top and bottom ones go to zero.
            const int side = gbCards->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, gbCards);
            cards->setContentsMargins(side, 0, side, 0);
        } else {
            // Drops the explicit margins set by a collapse, so that the style's own ones apply
            // again.
            cards->unsetContentsMargins();
        }
    }
    gbCards->setFixedHeight(FCollapsed ? 51 : 273);
    // The width stays as the user left it, but the height is set anew on every call, including
    // each edit of the card count.
    resize(width(), FCollapsed ? 458 : 683);
}

// Proposes the next free position as the ID, 3 when there are two cassettes. The rebuild may then
// assign another one: a nominal of 500 added to 1000 and 5000 ends up at position 1.
void TfrmIncassOrder::CassetteAddClick()
{
    TfrmIncassAddCassete d(this);
    d.SetCasseteID(AtmValue() + QLatin1Char('.') + StrNull(2, FMoneys.size() + 1));
    d.SetNominal(0);
    d.SetCount(0);
    if (!d.Execute())
        return;
    incass::RMoneyData m;
    m.SetID(d.CasseteID());
    m.Nominal = d.Nominal();
    m.Count = d.Count();
    FMoneys.append(m);
    RebuildCassettes();
}

// The dialog works on copies of the values, so a cancel leaves the cassette untouched. A changed
// nominal can move the row, and the ID follows its new position.
void TfrmIncassOrder::CassetteEditClick()
{
    const int row = SelectedRow(lvCassettes);
    if (row < 0 || row >= FMoneys.size())
        return;
    TfrmIncassAddCassete d(this);
    d.SetNominal(FMoneys.at(row).Nominal);
    d.SetCount(FMoneys.at(row).Count);
    d.SetCasseteID(FMoneys.at(row).ID);
    if (!d.Execute())
        return;
    FMoneys[row].SetID(d.CasseteID());
    FMoneys[row].Nominal = d.Nominal();
    FMoneys[row].Count = d.Count();
    RebuildCassettes();
}

void TfrmIncassOrder::CassetteDeleteClick()
{
    // The bounds check also stops a delete on the "Нет данных" row, which is row 0 of an empty
    // array.
    const int row = SelectedRow(lvCassettes);
    if (row < 0 || row >= FMoneys.size())
        return;
    FMoneys.removeAt(row);
    RebuildCassettes();
}

// Does not redraw, so that a whole range can be added with a single rebuild; the caller has to
// call RebuildCards afterwards.
void TfrmIncassOrder::AppendCard(const QString& number)
{
    incass::RCardData c;
    c.SetNumber(number);
    FCards.append(c);
}

// Adds one card or, with the range box checked, each number that ExpandCardRange returns.
void TfrmIncassOrder::CardAddClick()
{
    TfrmIncassAddCard d(this);
    d.SetNumber(QString());
    if (!d.Execute())
        return;
    if (d.GetDiapason()) {
        QStringList numbers;
        QString err;
        const incass::TRangeResult r = incass::ExpandCardRange(d.GetNumber(), d.GetLastNumber(), numbers, err);
        // These two results end the action before anything is appended, so a refused range leaves
        // the list as it was. Any other result goes on with whatever `numbers` holds, and an empty
        // list adds nothing.
        if (r == incass::TRangeResult::TooLarge || r == incass::TRangeResult::NotANumber) {
            ShowError(err);
            return;
        }
        for (const QString& n : numbers)
            AppendCard(n);
    } else {
        AppendCard(d.GetNumber());
    }
    RebuildCards();
}

void TfrmIncassOrder::CardEditClick()
{
    const int row = SelectedRow(lvCards);
    if (row < 0 || row >= FCards.size())
        return;
    TfrmIncassAddCard d(this);
    d.SetNumber(FCards.at(row).Number);
    // An edit replaces exactly one entry and reads only the first number, so a range makes no
    // sense here.
    d.chkDiapason->setEnabled(false);
    if (!d.Execute())
        return;
    FCards[row].SetNumber(d.GetNumber());
    RebuildCards();
}

void TfrmIncassOrder::CardDeleteClick()
{
    const int row = SelectedRow(lvCards);
    if (row < 0 || row >= FCards.size())
        return;
    FCards.removeAt(row);
    RebuildCards();
}

void TfrmIncassOrder::CardListClick()
{
    // The list is modal, so a second one cannot open while it shows.
    QString numbers;
    // The chosen numbers come back in one string separated by ";". Empty parts are skipped, so
    // "1;2;" adds two cards and an empty string adds none.
    if (ShowVarnelCardList(QString(), numbers, this))
        for (const QString& n : numbers.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            AppendCard(n);
    RebuildCards();
}

// Cassettes and cards go out as numbered fields without gaps: cassete1_id, cassete1_nominal,
// cassete1_count, then cassete2_id and so on, and card1, card2 for the cards. The cassette number
// matches the position in the ID, because both come from the sorted order.
uCMD_::TFormFields TfrmIncassOrder::SaveFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("num_point"), AtmValue());
    // This is the count declared in the field, not the number of cards in the list.
    fields.AddFormField(QStringLiteral("card_count"), edtCardCount->Wire());
    fields.AddFormField(QStringLiteral("comment"), mComment->toPlainText());
    fields.AddFormField(QStringLiteral("special_loading"), chkOutOfTurn->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 0; i < FMoneys.size(); ++i) {
        fields.AddFormField(incass::OlderCassetteName(i, "_id"), FMoneys.at(i).ID);
        fields.AddFormField(incass::OlderCassetteName(i, "_nominal"), QString::number(FMoneys.at(i).Nominal));
        fields.AddFormField(incass::OlderCassetteName(i, "_count"), QString::number(FMoneys.at(i).Count));
    }
    for (int i = 0; i < FCards.size(); ++i)
        fields.AddFormField(QStringLiteral("card") + QString::number(i + 1), FCards.at(i).Number);
    // The order number and status belong to an existing order only; a new one is sent without
    // them.
    if (!FOrderNum.isEmpty()) {
        fields.AddFormField(QStringLiteral("order"), FOrderNum);
        fields.AddFormField(QStringLiteral("status"), ComboGetValue(cbStatus));
    }
    return fields;
}

// Checks the input, sends the order and closes the dialog when the server accepts it. Each failed
// check returns before the request, leaving the dialog open.
bool TfrmIncassOrder::SaveClick()
{
    QString count;
    // Called for its verdict on the field; the value itself reaches the request through Wire() in
    // SaveFields.
    if (!edtCardCount->Take(count))
        return false;
    const QString cmd = FOrderNum.isEmpty() ? QStringLiteral("add_incass_bankomat_order")
                                            : QStringLiteral("setparams_incass_bankomat_order");
    if (!RequiredFilled(this))
        return false;
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(SaveFields(), cmd, false);
    // A refused order keeps the dialog with what was typed.
    if (!answer || answer->result != 0) {
        // With no answer at all there is no server text to show, hence the fixed message.
        ShowError(answer ? answer->result_text : QStringLiteral("Нет ответа сервера"));
        return false;
    }
    ShowInfo(answer->result_text);
    // Ends exec() with Accepted, which Execute turns into true, so it must stay behind the check
    // of the result.
    accept();
    return true;
}
