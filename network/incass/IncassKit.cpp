/*
 * Gives the cash collection screens their shared helpers: cassette IDs and field prefixes, amount
 * texts, card ranges, status lists, ATM combos and ready-made groups of widgets. The text and
 * number helpers depend only on their arguments, while the loading ones go through the global
 * dmApi. The ATM combo functions cooperate through refreshValue, so one combo needs the same value
 * in LoadAtmCombo, InstallAtmRefresh and ChosenAtm. The widget builders return structs of pointers
 * whose layouts the caller still has to place.
 */
#include "network/incass/IncassKit.h"

#include "core/answers/HybridArray.h"
#include "core/channel/OlderCMD.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QSignalBlocker>

#include <stdexcept>

namespace incass {

RCardListRest RCardListRest::Make(const QString& cardType, int codeType, const QString& number)
{
    RCardListRest card;
    // Longer text is cut without notice, to 96 characters for the type and 24 for the number;
    // shorter text is kept whole.
    card.CardType = cardType.left(96);
    card.CodeType = codeType;
    card.Number = number.left(24);
    return card;
}

QString CardRestText(const TCardListRest& cards, bool markedOnly, bool finalSeparator)
{
    // Cards 111 of type 1 and 222 of type 2 give "111,1;222,2", with one more ";" when
    // finalSeparator is set. If no card qualifies the text stays empty, even with finalSeparator.
    QStringList parts;
    for (const RCardListRest& card : cards)
        if (!markedOnly || card.Checked)
            parts.append(card.Number + QLatin1Char(',') + QString::number(card.CodeType));
    QString text = parts.join(QLatin1Char(';'));
    if (finalSeparator && !parts.isEmpty())
        text += QLatin1Char(';');
    return text;
}

const QStringList& CassetteSlots()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList slotNames{"01", "02", "03", "04", "05", "06"};
    return slotNames;
}

const QList<int>& CurrentNominals()
{
    static const QList<int> nominals{100, 200, 500, 1000, 2000, 5000};
    return nominals;
}

const QList<int>& OlderNominals()
{
    // Differs from CurrentNominals() by having 50 and lacking 200 and 2000. TfrmIncassAddCassete
    // offers exactly these values.
    static const QList<int> nominals{50, 100, 500, 1000, 5000};
    return nominals;
}

QString CassetteId(const QString& atm, const QString& slot)
{
    // ATM "1234" and slot "02" give "1234.02"; SplitCassetteId takes it apart again.
    return atm + QLatin1Char('.') + slot;
}

bool SplitCassetteId(const QString& id, QString& atm, QString& slot)
{
    // Cutting at the last dot lets the ATM part contain dots itself: "12.5.03" gives "12.5" and
    // "03". Without a dot the whole ID becomes the ATM and the slot is emptied. The id must not be
    // the same string object as atm, which is overwritten before the slot is cut out.
    const int dot = id.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        atm = id;
        slot.clear();
        return false;
    }
    atm = id.left(dot);
    slot = id.mid(dot + 1);
    return true;
}

QString OrderCassettePrefix(const QString& id)
{
    // Here the first dot divides the ID. The slot goes through a number, which drops leading
    // zeros: "1234.02" gives "cassette2". An ID with no dot or a slot that is not a whole number
    // gives an empty prefix, which callers must handle.
    const int dot = id.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    bool ok = false;
    const qlonglong n = id.mid(dot + 1).trimmed().toLongLong(&ok);
    return ok ? QStringLiteral("cassette") + QString::number(n) : QString();
}

QString RestCassettePrefix(int row)
{
    // Unlike the order prefix this one has an underscore, and the row is used as given: row 3
    // becomes "cassette_3".
    return QStringLiteral("cassette_") + QString::number(row);
}

Currency CassetteMoney(int64_t nominal, int64_t count)
{
    // The nominal becomes Currency before multiplying, so the product is formed in money
    // arithmetic. A zero count gives zero money, not the dash of WholeAmountText.
    return Currency::fromInt(nominal) * count;
}

namespace {

// Digits grouped by threes with `group` between the groups.
QString Grouped(QString digits, const QString& group)
{
    // Works from the right so that an insertion does not shift positions still to come: "1234567"
    // is split at 4, then at 1, giving 1 234 567. The test i > 0 keeps a separator from the front
    // of "100". The text must hold digits only, without a sign.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, group);
    return digits;
}

} // namespace

QString FormatMoneyTotal(Currency amount)
{
    return FormatAmount(amount);
}

QString FigureText(QLatin1String field, const QString& value)
{
    // The field name decides: only names ending in "_sum" are formatted as money, and other values
    // such as note counts pass unchanged.
    return field.endsWith(QLatin1String("_sum")) ? FormatAmountText(value) : value;
}

QString WholeAmountText(int64_t nominal, int64_t count)
{
    if (nominal == 0 || count == 0)
        return QStringLiteral("-");
    const int64_t amount = nominal * count;
    // The sign is removed before grouping and put back afterwards, because Grouped would count it
    // as a digit and turn -100000 into "- 100 000".
    const QString digits = QString::number(amount < 0 ? -amount : amount);
    const QString text = Grouped(digits, QString(QChar(0x00A0)));
    return amount < 0 ? QStringLiteral("-") + text : text;
}

QString TotalsLine(Currency load, Currency server, Currency atm, Currency fact)
{
    return QStringLiteral("Заряжено: ") + FormatAmount(load) + QStringLiteral(" руб., Сервер: ") + FormatAmount(server)
           + QStringLiteral(" руб., Банкомат: ") + FormatAmount(atm) + QStringLiteral(" руб., Факт: ")
           + FormatAmount(fact) + QStringLiteral(" руб.");
}

TIncassStatuses LoadIncassStatusesOlder()
{
    // A missing command channel throws, so callers need a handler, whereas an answer without a
    // table just gives an empty list. LoadIncassStatuses reports failure by a message and its
    // result instead.
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD({}, QStringLiteral("getlist_incass_status"));
    TIncassStatuses out;
    if (answer && answer->Table)
        for (int row = 0; row < answer->Table->RowCount; ++row)
            out.append({answer->Table->GetFieldValue(QStringLiteral("code"), row),
                        answer->Table->GetFieldValue(QStringLiteral("name"), row)});
    return out;
}

bool LoadIncassStatuses(TIncassStatuses& statuses)
{
    // Cleared before anything can fail, so a false result leaves an empty list and not the
    // previous statuses.
    statuses.clear();
    if (!dmApi)
        return false;
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The table is asked for only if the command succeeded, since res is not usable otherwise.
    // Both failures leave their text in err and share one message.
    if (!dmApi->SendCMDUI(QStringLiteral("Получение статусов заявок на инкассацию"),
                          QStringLiteral("getlist_incass_status"), QStringLiteral("semtra/incass.py"),
                          CreateHybridArray(), 1, 0, res, err)
        || !res->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return false;
    }
    const int rows = table->GetRowCount();
    QVariant code, name;
    for (int row = 0; row < rows; ++row) {
        // The field reads below take no row number; they work on the row made current here.
        table->GotoIndex(row);
        table->GetFieldValue(QStringLiteral("code"), code);
        table->GetFieldValue(QStringLiteral("name"), name);
        statuses.append({code.toString(), name.toString()});
    }
    return true;
}

void LoadAtmCombo(QComboBox* combo, const QString& refreshValue)
{
    if (!combo)
        return;
    // Refilling changes the current index several times; blocking the signals keeps handlers on
    // the combo from taking these for choices.
    const QSignalBlocker block(combo);
    if (dmApi && dmApi->LoadDB)
        dmApi->LoadDB->LoadNumPoint(combo, QStringLiteral("6"), QStringLiteral("1"), QString(), false);
    // Added only when absent, so repeated loads do not duplicate it. With no ATM list available it
    // still gives the user a way to retry.
    if (combo->findData(refreshValue) < 0)
        ComboAddItem(combo, kRefreshAtmsText, refreshValue);
    // Filling an empty combo selects its first item, so the selection is cleared to make the user
    // choose an ATM.
    combo->setCurrentIndex(-1);
}

void InstallAtmRefresh(QComboBox* combo, const QString& refreshValue)
{
    // Call once per combo, as a second call would connect a second handler. activated reports only
    // the user's own picks, so the reload does not set it off again.
    QObject::connect(combo, &QComboBox::activated, combo, [combo = QPointer<QComboBox>(combo), refreshValue](int index) {
        if (combo && combo->itemData(index).toString() == refreshValue)
            LoadAtmCombo(combo, refreshValue);
    });
}

QString ChosenAtm(const QComboBox* combo, const QString& refreshValue)
{
    const QString value = combo ? ComboGetValue(combo) : QString();
    // The refresh item is a command, not an ATM, so it is reported as no choice, as is a null
    // combo.
    return value == refreshValue ? QString() : value;
}

void SelectAtm(QComboBox* combo, const QString& atm)
{
    // Selecting from code stays silent; a caller that needs dependent fields updated must do it
    // itself.
    const QSignalBlocker block(combo);
    ComboSetValue(combo, atm);
}

int ZeroPictureIndex(const QString& value)
{
    if (value.isEmpty())
        return -1;
    // "0" has to be caught before the comparison below, which would give it picture 1. So "15"
    // gives 1, "60" gives 0, and empty text gives -1.
    if (value == QLatin1String("0"))
        return 0;
    return StrToInteger(value) < 60 ? 1 : 0;
}

TIncassInfo TIncassInfo::Read(const QString& prefix, const std::function<QString(const QString&)>& value)
{
    // The lookup is passed in, so the same fields can be read from any source that answers by
    // name; with prefix "a_" the first name asked for is "a_incass_atm".
    TIncassInfo info;
    info.Number = value(prefix + QStringLiteral("incass_atm"));
    info.Code = value(prefix + QStringLiteral("code"));
    info.LoadDate = value(prefix + QStringLiteral("date_bankomat"));
    info.UnloadDate = value(prefix + QStringLiteral("date_bankomat_unload"));
    info.LoadMans = value(prefix + QStringLiteral("collectors_load_text"));
    info.UnloadMans = value(prefix + QStringLiteral("collectors_unload_text"));
    return info;
}

QString TIncassInfo::Line() const
{
    if (!Complete())
        return QString();
    return QStringLiteral("Инк. ") + Number + QStringLiteral(", выгрузка ") + FormatDateText(UnloadDate)
           + QStringLiteral(", инкас.: ") + UnloadMans;
}

QString TIncassInfo::Hint() const
{
    if (!Complete())
        return QString();
    return QStringLiteral("Инкассация ") + Number + QStringLiteral(" (") + Code + QStringLiteral(")\r  загружена ")
           + FormatDateText(LoadDate) + QStringLiteral(", инкассаторы: ") + LoadMans + QStringLiteral(",\r  выгружена ")
           + FormatDateText(UnloadDate)
           + QStringLiteral(", инкассаторы: ") + UnloadMans;
}

namespace {

bool ReadWhole(const QString& text, int64_t& value, QString& err)
{
    bool ok = false;
    // Surrounding spaces are ignored, but the message quotes the text as given. On failure value
    // is 0.
    value = text.trimmed().toLongLong(&ok);
    if (!ok)
        err = QStringLiteral("\"") + text + QStringLiteral("\" не является целым числом");
    return ok;
}

} // namespace

TRangeResult ExpandCardRange(const QString& first, const QString& last, QStringList& numbers, QString& err)
{
    // Cleared first, so any result other than Added leaves the list empty.
    numbers.clear();
    int64_t from = 0, to = 0;
    // Stops at the first number that does not read, so err describes only that one.
    if (!ReadWhole(first, from, err) || !ReadWhole(last, to, err))
        return TRangeResult::NotANumber;
    // Zero, negative or reversed bounds give Empty without touching err, so the caller has no text
    // to show from here.
    if (from <= 0 || to <= 0 || to < from)
        return TRangeResult::Empty;
    // to - from cannot overflow: both are positive.
    if (to - from >= kMaxCardsPerRange) {
        // to - from is one less than the number of cards, so a range of exactly kMaxCardsPerRange
        // still passes and one card more ends up here.
        err = QStringLiteral("Диапазон слишком велик: за один раз можно добавить не более ")
              + QString::number(kMaxCardsPerRange) + QStringLiteral(" карт");
        return TRangeResult::TooLarge;
    }
    // The end is tested after appending and before the increment, so n never goes past to, which
    // would overflow if to were the largest 64-bit value. From 5 to 7 gives 5, 6, 7, and equal
    // bounds give one card.
    for (int64_t n = from;; ++n) {
        numbers.append(QString::number(n));
        if (n == to)
            break;
    }
    return TRangeResult::Added;
}

TAtmChoiceRow AtmChoiceRow(QWidget* parent)
{
    TAtmChoiceRow r{};
    r.Atm = new QComboBox(parent);
    r.Atm->setObjectName(QStringLiteral("cbNumPoint"));
    r.GetInfo = new QPushButton(QStringLiteral("Получить информацию"), parent);
    r.GetInfo->setObjectName(QStringLiteral("btnGetInfo"));
    // The row has no parent yet; the caller must add it to a layout, which then owns it. The
    // widgets already belong to parent.
    r.Row = new QHBoxLayout;
    r.Row->addWidget(new QLabel(QStringLiteral("Банкомат:"), parent));
    r.Row->addWidget(r.Atm);
    r.Row->addWidget(r.GetInfo);
    r.Row->addStretch();
    return r;
}

TDispenserBox DispenserBox(QWidget* parent, TMemTable* table, int minimumHeight)
{
    TDispenserBox d{};
    d.Box = new QGroupBox(QStringLiteral(" Диспенсер "), parent);
    d.Box->setObjectName(QStringLiteral("gbDispenser"));
    d.Grid = new TGrid(d.Box);
    d.Grid->setObjectName(QStringLiteral("grdCassettes"));
    d.Grid->SetTable(table);
    d.Grid->setMinimumHeight(minimumHeight);
    d.Layout = new QVBoxLayout(d.Box);
    // The stretch gives the grid the spare height. The layout is returned too, so a caller can add
    // its own widgets below the grid.
    d.Layout->addWidget(d.Grid, 1);
    return d;
}

bool LoadAtmCounters(const QString& atm, const QString& groupStatus, IResultCMDPtr& answer)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_point"), atm);
    params->SetItems(QStringLiteral("group_status"), groupStatus);
    QString err;
    // The answer is meant to be used only after true. On failure the message has already been
    // shown, so the caller just stops.
    if (dmApi->SendCMDUI(QStringLiteral("Получение остатков инкассации"), QStringLiteral("getcounters_incass_atm_rest"),
                         QStringLiteral("semtra/incass.py"), params, 1, 0, answer, err))
        return true;
    ShowError(err);
    return false;
}

QString CellText(const TMemTable& table, int row, const QString& field)
{
    const int f = table.FindField(field);
    // A column the table lacks gives empty text, so Cell is not called with index -1.
    return f < 0 ? QString() : table.Cell(row, f).toString();
}

TApplyCancel ApplyCancelRow(QDialog* dialog, const QString& applyText, const QString& cancelText, const char* applyName)
{
    TApplyCancel b{};
    b.Apply = new QPushButton(applyText, dialog);
    b.Apply->setObjectName(QLatin1String(applyName));
    b.Apply->setDefault(true);
    b.Cancel = new QPushButton(cancelText, dialog);
    b.Cancel->setObjectName(QStringLiteral("btnCancel"));
    // Only Cancel is connected here. Apply is left to the caller, which runs its own checks before
    // accepting the dialog.
    QObject::connect(b.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    b.Row = new QHBoxLayout;
    b.Row->addStretch();
    b.Row->addWidget(b.Apply);
    b.Row->addWidget(b.Cancel);
    return b;
}

} // namespace incass
