/*
 * Supplies the card screens with their state, order status and owner group choices, carries a
 * period from two date fields into request parameters, and turns rows of the list answer into text
 * records for the print. Both dictionaries go through picklists::Send and then
 * picklists::AnswerTable, and the combos are refilled with their signals blocked. A period is set
 * up by BindPeriod; for each request TakePeriod has to succeed before AddPeriod, which formats
 * what the fields hold without checking it. ReadCardRow keeps the balance as plain text, and
 * CardListPrintSource formats it later.
 */
#include "cards/stock/CardModel.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/text/AmountFormat.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace cards {

// The list is emptied before anything is sent, so a failed load leaves no old states behind;
// FillStateFilter relies on this when it loops over the states without testing the result.
bool LoadCardStates(QList<TCardState>& states, QString& err)
{
    states.clear();
    IResultCMDPtr res;
    if (!picklists::Send(kStatesTitle, QStringLiteral("adm_getlist_varnel_state"), kAdminScript, CreateHybridArray(), 1,
                         0, res, err))
        return false;
    const IDataSetPtr table = picklists::AnswerTable(res, QString(), err);
    if (!table)
        return false;
    const QString code = QStringLiteral("card_state"), text = QStringLiteral("card_state_text");
    // A missing column is a failure, while a table with both columns and no rows gives true and an
    // empty list.
    if (!table->FindField(code) || !table->FindField(text)) {
        err = QStringLiteral("В ответе нет поля ") + code;
        return false;
    }
    table->ResetRowCur();
    while (table->Next())
        states.append({table->GetFieldByName(code).toString(), table->GetFieldByName(text).toString()});
    return true;
}

bool FillStateFilter(QComboBox* combo, bool forSale, bool showFailure)
{
    QList<TCardState> states;
    QString err;
    const bool ok = LoadCardStates(states, err);
    // Held until the function returns, so clearing, adding and selecting run no slot connected to
    // the combo; a screen that must react to the refill has to do so itself.
    const QSignalBlocker block(combo);
    combo->clear();
    ComboAddItem(combo, kAllStatesText, kAllStates);
    for (const TCardState& s : states) {
        // For an answer with the codes "0" and "30" and a third state without text, a sale filter
        // ends with two items, all states and "30"; the other filters get four.
        if (forSale && (s.Text.isEmpty() || s.Code == kAllStates))
            continue;
        ComboAddItem(combo, s.Text, s.Code);
    }
    combo->setCurrentIndex(0);
    if (!ok && showFailure)
        ShowError(err);
    return ok;
}

// Goes by position, not by value: an index of 0, or -1 in an empty combo, gives an empty string,
// while a dictionary state "0" further down is returned as "0".
QString ChosenState(const QComboBox* combo)
{
    return combo->currentIndex() > 0 ? ComboGetValue(combo) : QString();
}

bool FillOrderStatuses(QComboBox* combo, bool withAll)
{
    const QSignalBlocker block(combo);
    combo->clear();
    if (withAll)
        ComboAddItem(combo, kAllStatesText, kAllStates);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    const bool ok = picklists::Send(kStatesTitle, QStringLiteral("getlist_mcard_status"), kCardsScript,
                                    CreateHybridArray(), 1, 0, res, err)
                    && (table = picklists::AnswerTable(res, QString(), err));
    // The table is assigned only after a successful send, so testing ok first keeps a null table
    // from being used.
    if (ok && table->FindField(QStringLiteral("num")) && table->FindField(QStringLiteral("name"))) {
        table->ResetRowCur();
        while (table->Next())
            ComboAddItem(combo, table->GetFieldByName(QStringLiteral("name")).toString(),
                         table->GetFieldByName(QStringLiteral("num")).toString());
    }
    // Without the item for all statuses a failed load leaves the combo empty, and then nothing is
    // selected.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    if (!ok)
        ShowError(err);
    return ok;
}

// Built on the first call and kept until the program ends, so the reference stays valid. Some
// values join several codes with commas, as in "120,130,140".
const QList<TOwnerGroup>& OwnerGroups()
{
    static const QList<TOwnerGroup> groups = {
        {QStringLiteral("== ВСЕ ==="), QStringLiteral("all")},
        {QStringLiteral("Нет владельца"), QStringLiteral("-1")},
        {QStringLiteral("Персонифицированные"), QStringLiteral("120,130,140")},
        {QStringLiteral("Не персонифицированные"), QStringLiteral("100,110")},
        {QStringLiteral("Корпоративные"), QStringLiteral("200,210,299")},
    };
    return groups;
}

void FillOwnerGroups(QComboBox* combo)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (const TOwnerGroup& g : OwnerGroups())
        ComboAddItem(combo, g.Text, g.Value);
    combo->setCurrentIndex(0);
}

QString DateTimeParam(const QDateTime& value)
{
    return WireDate(value, TWireDateForm::DateTime);
}

void BindPeriod(QCheckBox* box, TDateField* begin, TDateField* end)
{
    const QDate today = QDate::currentDate();
    begin->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    end->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    for (TDateField* e : {begin, end}) {
        e->setCalendarPopup(true);
        // The toggled signal comes only with a change, so the starting state has to be copied from
        // the box here.
        e->setEnabled(box->isChecked());
    }
    // The connection ends with the begin field, but the end field is held by a bare pointer, so it
    // must live at least as long.
    QObject::connect(box, &QCheckBox::toggled, begin, [begin, end](bool on) {
        begin->setEnabled(on);
        end->setEnabled(on);
    });
}

bool TakePeriod(const QCheckBox* box, TDateField* begin, TDateField* end)
{
    // Evaluation stops at the first refusal, so the end field is not read when the begin field
    // fails; with the box clear neither is read.
    return !box->isChecked() || (begin->Take() && end->Take());
}

void AddPeriod(const IHybridArrayPtr& params, const QCheckBox* box, const TDateField* begin, const TDateField* end)
{
    if (!box->isChecked())
        return;
    params->SetItems(QStringLiteral("date_start"), DateTimeParam(begin->dateTime()));
    params->SetItems(QStringLiteral("date_end"), DateTimeParam(end->dateTime()));
}

void SetWildcardHint(QLineEdit* edit)
{
    edit->setToolTip(QStringLiteral("Допустимо использование % и ?"));
}

TCardRow ReadCardRow(const TMemTable& table, int row)
{
    const auto text = [&](const char* field) {
        return picklists::CellText(table, row, QLatin1String(field));
    };
    TCardRow r;
    r.CardNumber = text("card_number");
    r.Zenk = text("zenk");
    r.UserId = text("user_id");
    r.UserName = text("user_name");
    r.AgentId = text("agent_id");
    r.AgentName = text("agent_name");
    r.StateText = text("card_state_text");
    r.InStat = text("instat");
    r.OutStat = text("outstat");
    r.NeedConfiscate = text("need_confiscate");
    r.Index = text("index_card");
    r.SecretWord = text("secret_word");
    // The list reads its balances as numbers; the row keeps the server's form, which the print shows by the amount rule.
    const int balance = table.FindField(QStringLiteral("balance"));
    // The cell is read only when both the column and the row exist; otherwise the value stays
    // invalid, is no Decimal, and the balance falls back to the text form.
    const QVariant amount = balance < 0 || row < 0 || row >= table.RecordCount() ? QVariant() : table.Cell(row, balance);
    r.Balance = amount.metaType() == QMetaType::fromType<Decimal>()
                    ? amount.value<Decimal>().toString(2, 8, QLatin1Char('.'), QChar())
                    : text("balance");
    r.CurrText = text("curr_text");
    r.DateSell = text("date_sell");
    r.ValidThru = text("valid_thru");
    return r;
}

} // namespace cards

namespace cards {

TReportDataSourcePtr CardListPrintSource(const QList<TCardRow>& rows)
{
    auto set = std::make_shared<TReportDataSource>(
        QStringLiteral("frxUserDataSet"),
        QStringList{"mPP", "mState", "mNumber", "mZenk", "mBalance", "mIdOwner", "mNameOwner", "mIdAgent",
                    "mNameAgent", "mSellDate", "mIndex", "mValid", "mBlocked"});
    int n = 0;
    // Values are matched to the column names above by position, so both lists must change
    // together. The last one joins three flags: "1", "0" and "0" print as "1/0/0".
    for (const TCardRow& r : rows)
        set->AppendRow({++n, r.StateText, r.CardNumber, r.Zenk, FormatAmountText(r.Balance) + QLatin1Char(' ') + r.CurrText,
                        r.UserId,
                        r.UserName, r.AgentId, r.AgentName, r.DateSell, r.Index, r.ValidThru,
                        r.InStat + QLatin1Char('/') + r.OutStat + QLatin1Char('/') + r.NeedConfiscate});
    return set;
}

} // namespace cards
