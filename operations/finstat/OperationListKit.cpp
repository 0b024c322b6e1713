/*
 * Holds the logic that operation lists share between their filter record, the server request and
 * the grid. One group turns the record, period and ticked statuses into request parameters, with
 * "-1" standing for an absent filter. Others settle the list of requested columns, colour rows by
 * their "done" code and add up amounts by direction and success. ReadAmount is the common gate for
 * typed amounts, used by AmountCondition here and by the search dialog. Unreadable amounts are
 * reported back, through a reason text or a counter, rather than dropped silently.
 */
#include "operations/finstat/OperationListKit.h"

#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "operations/finstat/Fields.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/Pickers.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/lists/ListScreen.h"
#include "shell/lists/RowColors.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace OperationList {

namespace {

// The two named characters are the no-break space and the narrow no-break space, which can
// separate digit groups in formatted numbers.
bool IsBlank(QChar c) { return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F); }

// The value of an amount cell; nothing when it does not read as a number. An empty cell is 0.
std::optional<Currency> ReadCell(const QVariant& cell)
{
    if (!cell.isValid())
        return Currency();
    if (cell.metaType() == QMetaType::fromType<Decimal>()) {
        // Eight decimals down to four, half away from zero as the text would read, without the text.
        constexpr int64_t step = Decimal::Scale / Currency::Scale;
        const int64_t raw = cell.value<Decimal>().raw();
        // Division truncates toward zero, so the remainder has the sign of the value and both
        // signs need their own test. With a step of 10000, 1.23455 is raw 123455000: quotient
        // 12345, remainder 5000, result 12346, that is 1.2346. The negative value gives -12346.
        const int64_t rest = raw % step;
        return Currency::fromRaw(raw / step + (rest >= step / 2 ? 1 : rest <= -step / 2 ? -1 : 0));
    }
    if (cell.metaType() == QMetaType::fromType<QString>()) {
        const QStringView text = QStringView(*static_cast<const QString*>(cell.constData())).trimmed();
        return text.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(text.toString());
    }
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return Currency();
    return Currency::parse(text);
}

// Whether a "done" cell says "1": numbers compared as numbers, other cells as their trimmed text.
bool IsSuccessful(const QVariant& cell)
{
    // The common cell types are tested directly, which avoids building a string for each row of a
    // large table.
    switch (cell.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return cell.toLongLong() == 1;
    case QMetaType::QString:
        return QStringView(*static_cast<const QString*>(cell.constData())).trimmed() == QLatin1String("1");
    default:
        return cell.toString().trimmed() == QLatin1String("1");
    }
}

} // namespace

// ---- Amount condition ---------------------------------------------------------------------------

std::optional<QString> ReadAmount(const QString& typed)
{
    // Blanks are dropped anywhere in the text and the local decimal separator becomes a point:
    // with a comma as separator, "1 234,50" gives "1234.50". A typed point is kept, so it works in
    // any locale. Empty text, ".5" and "5." are refused, because the pattern wants digits on both
    // sides of the point. The result goes into a server condition, so the pattern must keep
    // covering the whole text.
    QString text;
    text.reserve(typed.size());
    const QChar local = DecimalSeparator();
    for (const QChar c : typed) {
        if (IsBlank(c))
            continue;
        text += c == local ? QLatin1Char('.') : c;
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text;
}

// Type "3" with "100,5" gives ">=100.5" where the comma is the local separator; type "7" with 10
// and 20 gives "between 10 and 20". A type that is not a number from 1 to 7 yields "-1", and the
// amounts are then not even read. On failure only the reason is set and the condition keeps its
// earlier content.
bool AmountCondition(const TTypeLocal& filter, QString& condition, QString& reason)
{
    static const char* const comparisons[] = {"=", "!=", ">=", ">", "<", "<="};
    bool ok = false;
    const int type = filter.sum_type.trimmed().toInt(&ok);
    if (!ok || type < 1 || type > 7) {
        condition = QStringLiteral("-1");
        return true;
    }
    const std::optional<QString> sum = ReadAmount(filter.sum);
    if (!sum) {
        reason = QStringLiteral("Сумма \"%1\" не является числом").arg(filter.sum);
        return false;
    }
    if (type < 7) {
        // Types start at 1 and the table at 0; the range check above keeps the index between 0 and
        // 5.
        condition = QLatin1String(comparisons[type - 1]) + *sum;
        return true;
    }
    const std::optional<QString> sum2 = ReadAmount(filter.sum2);
    if (!sum2) {
        reason = QStringLiteral("Сумма \"%1\" не является числом").arg(filter.sum2);
        return false;
    }
    condition = QStringLiteral("between ") + *sum + QStringLiteral(" and ") + *sum2;
    return true;
}

// ---- Request parameters -------------------------------------------------------------------------

QString FieldOrNone(const QString& value)
{
    // Only a truly empty string is replaced; blanks pass through unchanged.
    return value.isEmpty() ? QStringLiteral("-1") : value;
}

void PutPeriod(IHybridArray& params, const QDateTime& begin, const QDateTime& end)
{
    // The day and the time of day of each end, each in its part of the date-time form.
    const QString from = WireDate(begin, TWireDateForm::DateTime), to = WireDate(end, TWireDateForm::DateTime);
    // The cuts rely on a date of ten characters followed by one separator: characters 0 to 9 are
    // the day, character 10 is skipped and the time starts at 11. Changing the date-time form
    // means changing these positions too.
    params.SetItems(QStringLiteral("date_start"), from.left(10));
    params.SetItems(QStringLiteral("date_end"), to.left(10));
    params.SetItems(QStringLiteral("time_start"), from.mid(11));
    params.SetItems(QStringLiteral("time_end"), to.mid(11));
}

// Nothing ticked means the same as everything ticked: with codes 0, 1 and 2, ticking the last two
// gives "1,2" and ticking none gives "0,1,2". Each item must carry its code under Qt::UserRole. A
// list without items gives an empty string.
QString DoneCodes(const QListWidget& statuses)
{
    QStringList ticked, all;
    for (int i = 0; i < statuses.count(); ++i) {
        const QString code = statuses.item(i)->data(Qt::UserRole).toString();
        all << code;
        if (statuses.item(i)->checkState() == Qt::Checked)
            ticked << code;
    }
    return (ticked.isEmpty() ? all : ticked).join(u',');
}

// Several parameter names differ from the record's field names, for example "subj" is filled from
// subj_code and "num_point" from point_code. The amount condition, the archive flag and the
// command codes are not added here, so a caller that needs them has to put them in itself.
void PutRecordFilters(IHybridArray& params, const TTypeLocal& r)
{
    // Card masks come from the dialog as typed, so a text of mere blanks also has to count as no
    // filter; FieldOrNone would send it on.
    auto card = [](const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("-1") : value; };
    params.SetItems(QStringLiteral("subj"), FieldOrNone(r.subj_code));
    params.SetItems(QStringLiteral("object_num"), FieldOrNone(r.object_num));
    params.SetItems(QStringLiteral("check_num"), FieldOrNone(r.check_num));
    params.SetItems(QStringLiteral("optdata"), FieldOrNone(r.optdata));
    params.SetItems(QStringLiteral("real_how"), FieldOrNone(r.real_how));
    params.SetItems(QStringLiteral("zenk"), FieldOrNone(r.zenk));
    params.SetItems(QStringLiteral("curr"), FieldOrNone(r.curr));
    params.SetItems(QStringLiteral("curr_corr"), FieldOrNone(r.curr_corr));
    params.SetItems(QStringLiteral("transact_num"), FieldOrNone(r.transact_num));
    params.SetItems(QStringLiteral("subj_param"), FieldOrNone(r.subj_param));
    params.SetItems(QStringLiteral("index_card"), card(r.card_index));
    params.SetItems(QStringLiteral("card_number"), card(r.card_number));
    params.SetItems(QStringLiteral("num_point"), FieldOrNone(r.point_code));
    params.SetItems(QStringLiteral("type_program"), FieldOrNone(r.program_code));
}

// ---- Column list --------------------------------------------------------------------------------

QString FinOperationDefaultFields()
{
    return QStringLiteral("transact,typelocal,name_pay,name_shop,num_term,curr,itogo,result,summ_start,summ_end,"
                          "date_in,name_corr,code,param,param2,param3,param4,ip,pcomment");
}

// Several of these names are the columns that ComputeFinTotals looks up: without "typelocal" there
// are no totals, and without "done" every row counts as unsuccessful.
QStringList FinOperationObligatoryFields()
{
    return {QStringLiteral("transact"), QStringLiteral("done"),     QStringLiteral("typelocal"),
            QStringLiteral("sum"),      QStringLiteral("dcomiss"),  QStringLiteral("pcomiss"),
            QStringLiteral("itogo"),    QStringLiteral("zenk_pay"), QStringLiteral("subj_param"),
            QStringLiteral("num_point")};
}

// Adds the missing names at the end and leaves the given text untouched: "Sum, done" with "sum"
// and "itogo" required becomes "Sum, done,itogo". Trimming and ignoring case affect only the
// comparison.
QString AppendObligatory(const QString& list, const QStringList& obligatory)
{
    QStringList names;
    for (const QString& name : list.split(QLatin1Char(',')))
        names << name.trimmed();
    QString result = list;
    for (const QString& name : obligatory) {
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        // An empty list must not start with a comma.
        if (!result.isEmpty())
            result += QLatin1Char(',');
        result += name;
        // Recording the added name keeps a name that is repeated among the obligatory ones from
        // being added twice.
        names << name;
    }
    return result;
}

// Looks for the columns in three places: the stored chooser selection, the saved field list, then
// the default, which is saved at once. False means only that this saving failed; the list is
// complete and usable even then, and the reason comes from the save.
bool ColumnList(const QString& key, const QString& defaultList, const QStringList& obligatory, QString& list,
                QString& reason)
{
    bool saved = true;
    list.clear();
    if (!Fields::GetVisibleFields(list, key)) {
        list = TFace::GetListFields(key);
        if (list.isEmpty()) {
            list = defaultList;
            saved = TFace::SaveDefaultListFields(key, defaultList, reason);
        }
    }
    // Appended after saving, so the stored default stays free of the obligatory names and they are
    // added on each call.
    list = AppendObligatory(list, obligatory);
    return saved;
}

// ---- Row colours --------------------------------------------------------------------------------

TDoneColors::TDoneColors()
    : TDoneColors(dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Color->ClrYellow() : 0x00C4FFFF,
                  dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Color->ClrGreen() : 0x00C4FFC4,
                  dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Color->ClrRed() : 0x009797FF)
{
}

TDoneColors::TDoneColors(TColor yellow, TColor green, TColor red)
    : FYellow(FromTColor(yellow)), FGreen(FromTColor(green)), FRed(FromTColor(red))
{
}

// Text that is not a whole number and codes outside the cases give no colour, which RowColor turns
// into white.
std::optional<QColor> TDoneColors::StatusColor(const QString& done) const
{
    bool ok = false;
    const int code = done.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (code) {
    case 0:
        return FYellow;
    case 1:
        return FGreen;
    case 2:
    case -1:
    case -2:
        return FRed;
    case 3:
    case -3:
        return FromTColor(0x00EEEEEE);
    default:
        return std::nullopt;
    }
}

QColor TDoneColors::RowColor(const QString& done, const QString& transact, const IHybridArray* overrides,
                             bool selected) const
{
    // The colour is settled in steps: white, then the status colour, then a personal colour for
    // the transaction, and darkening last so that a selected row keeps its own tint. Personal
    // colours are considered only for rows whose status has a colour.
    QColor color(Qt::white);
    if (const std::optional<QColor> status = StatusColor(done)) {
        color = *status;
        const QString name = BuildTransactName(transact);
        if (overrides && overrides->NameExist(name)) {
            bool ok = false;
            const qlonglong value = overrides->GetItems(name).toLongLong(&ok);
            // Only plain RGB values are accepted; a negative number, one above 0x00FFFFFF or
            // unreadable text leaves the status colour in place.
            if (ok && value >= 0 && value <= 0x00FFFFFF)
                color = FromTColor(TColor(value));
        }
    }
    return selected ? Darken(color) : color;
}

QColor TDoneColors::Darken(const QColor& color) { return DarkenRowColor(color); }

QColor TDoneColors::FromTColor(TColor color)
{
    return ColorToQColor(color);
}

// The inverse of the byte order used above: red 1, green 2, blue 3 gives 0x00030201.
TColor TDoneColors::ToTColor(const QColor& color)
{
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

QString TDoneColors::BuildTransactName(const QString& transact) { return QStringLiteral("T") + transact; }

void ShowDoneWords(TGrid& grid)
{
    codenames::ShowKeywordWords(grid, QStringLiteral("done"), FinOperationKey, QStringLiteral("done"));
}

void InstallDoneColors(TGrid& grid, const TDoneColors& colors, std::function<IHybridArrayPtr()> overrides)
{
    // The hook may outlive the view, so it holds a guarded pointer that turns null when the view
    // is destroyed instead of dangling.
    QPointer<QTableView> guard(grid.View());
    grid.SetRowColorHook([colors, overrides, guard](const TMemTable& table, int row, QColor& background,
                                                    QColor& foreground) {
        // Columns are looked up on each call, so the hook does not depend on a fixed column order.
        // Without a "done" column the colours passed in stay as they are.
        const int done = table.FindField(QStringLiteral("done"));
        if (done < 0)
            return;
        const int transact = table.FindField(QStringLiteral("transact"));
        // The map is fetched anew for each row, so changed colours show at the next repaint; the
        // function should therefore be cheap. The local pointer keeps the map alive while RowColor
        // uses the raw one.
        const IHybridArrayPtr map = overrides ? overrides() : nullptr;
        background = colors.RowColor(table.Cell(row, done).toString(),
                                     transact >= 0 ? table.Cell(row, transact).toString() : QString(), map.get(),
                                     IsRowCurrentOrSelected(guard, row));
        foreground = Qt::black;
    });
    InstallRowColorDelegate(grid);
}

// ---- Totals -------------------------------------------------------------------------------------

std::array<TTotalPair, 8> TFinTotals::Lines() const
{
    // With a sum of 100, a "dcomiss" of 3 and a "pcomiss" of 2, written off is 97 and to the
    // receiver 95; incoming 50 plus 1 gives receipts of 51. The array has no labels, so its order
    // is part of the contract with whoever displays it.
    const TTotalPair writtenOff{Sum.Successful - DComiss.Successful, Sum.Unsuccessful - DComiss.Unsuccessful};
    const TTotalPair toReceiver{writtenOff.Successful - PComiss.Successful,
                                writtenOff.Unsuccessful - PComiss.Unsuccessful};
    const TTotalPair receipts{InItogo.Successful + InPComiss.Successful,
                              InItogo.Unsuccessful + InPComiss.Unsuccessful};
    return {Sum, DComiss, PComiss, writtenOff, toReceiver, receipts, InPComiss, InItogo};
}

TFinTotals ComputeFinTotals(const TMemTable& table, const QString& outputText, const QString& inputText)
{
    TFinTotals totals;
    const int typeLocal = table.FindField(QStringLiteral("typelocal"));
    // Without the direction column no row can be assigned, so the totals stay zero and the flag
    // tells the caller why.
    if (typeLocal < 0) {
        totals.MissingTypeLocal = true;
        return totals;
    }
    const int done = table.FindField(QStringLiteral("done"));
    const int sum = table.FindField(QStringLiteral("sum"));
    const int dcomiss = table.FindField(QStringLiteral("dcomiss"));
    const int pcomiss = table.FindField(QStringLiteral("pcomiss"));
    const int itogo = table.FindField(QStringLiteral("itogo"));
    // Each direction needs its own columns; when one is absent that direction is left out entirely
    // instead of giving a partial sum.
    const bool outputs = sum >= 0 && dcomiss >= 0 && pcomiss >= 0;
    const bool inputs = pcomiss >= 0 && itogo >= 0;

    auto add = [&](TTotalPair& pair, int row, int field, bool successful) {
        const std::optional<Currency> value = ReadCell(table.StoredCell(row, field));
        if (!value) {
            // Counts cells, not rows: a row with two unreadable amounts adds 2, and its readable
            // amounts are still summed.
            ++totals.Unreadable;
            return;
        }
        (successful ? pair.Successful : pair.Unsuccessful) += *value;
    };

    // A text cell is compared where it lies; the pass runs over every row of the answer.
    QString converted;
    for (int row = 0; row < table.RecordCount(); ++row) {
        const QVariant& cell = table.StoredCell(row, typeLocal);
        const bool isText = cell.metaType() == QMetaType::fromType<QString>();
        if (!isText)
            converted = cell.toString();
        const QStringView direction = isText ? QStringView(*static_cast<const QString*>(cell.constData()))
                                             : QStringView(converted);
        // Without a "done" column every amount goes to the unsuccessful side.
        const bool successful = done >= 0 && IsSuccessful(table.StoredCell(row, done));
        if (outputs && direction.compare(outputText, Qt::CaseInsensitive) == 0) {
            add(totals.Sum, row, sum, successful);
            add(totals.DComiss, row, dcomiss, successful);
            add(totals.PComiss, row, pcomiss, successful);
        } else if (inputs && direction.compare(inputText, Qt::CaseInsensitive) == 0) {
            add(totals.InPComiss, row, pcomiss, successful);
            add(totals.InItogo, row, itogo, successful);
        }
    }
    return totals;
}

QString FormatTotal(Currency value)
{
    // Pads on the left to 14 characters so that totals align in a fixed-pitch font; a longer
    // amount is not cut.
    return FormatAmount(value).rightJustified(14, QLatin1Char(' '));
}

QString FinTotalsState(const TFinTotals& totals)
{
    // Each note stands on its own: one must not hide the other.
    QStringList notes;
    if (totals.MissingTypeLocal)
        notes << QStringLiteral("В настройке столбцов выключен столбец \"Пр./расх.\", программа может некорректно "
                                "работать.");
    if (totals.Unreadable > 0)
        notes << QStringLiteral("Суммы, не прочитанные как число, посчитаны как 0: %1").arg(totals.Unreadable);
    return notes.join(QLatin1Char(' '));
}

void EditColumns(TListScreen& list, const QString& allFields, const QString& allCaptions, const QString& gridKey,
                 const std::function<bool()>& loaded)
{
    // The offered columns come with a filled list, so an unfilled one is refreshed first. The
    // strings are taken by reference, so values that this refresh writes into them are seen below.
    // If the list is still not loaded, the chooser is not opened.
    if (!loaded())
        list.Refresh();
    if (!loaded())
        return;
    if (Fields::EditFieldsWithParam(allFields, allCaptions, gridKey, QStringLiteral("Fields"), &list))
        list.Refresh();
}

void PickSubdealers(TListScreen& list, QLineEdit& edit)
{
    QString ids;
    if (!pickers::GetSubdialers(ids, &list))
        return;
    // The text is set before the refresh so that a request built from the field uses the new ids.
    // Cancelling the picker changes nothing and causes no refresh.
    edit.setText(ids);
    list.Refresh();
}

} // namespace OperationList
