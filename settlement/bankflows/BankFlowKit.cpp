/*
 * Fills the bank account and gateway pickers, fetches the provider list and turns money values
 * into report text. The network loaders go through Cmd(), which throws when there is no command
 * channel. FillBanks is the one routine that refills the account list, both on first load and
 * after the refresh button, so a choice is restored the same way in either case. The number
 * helpers at the end touch neither the channel nor any widget.
 */
#include "settlement/bankflows/BankFlowKit.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

#include <stdexcept>

namespace bankflows {

namespace {

// Throws rather than returning null, so the loaders below can use the reference without a check of
// their own.
uCMD_::TCMD& Cmd()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    return *dmApi->GetCMD_();
}

QToolButton* Tool(QWidget* parent, const char* name, const QString& hint, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text);
    return b;
}

const QString kAllText = QStringLiteral("==ВСЕ==");

void FillBanks(QComboBox* combo, bool addAll)
{
    // The choice is read before the reload and set again after it, because the default selection
    // (the first entry with addAll, otherwise none) would replace it.
    const QString chosen = ComboGetValue(combo);
    TLocalData::LoadBankself(combo, addAll, kAllText);
    combo->setCurrentIndex(addAll && combo->count() > 0 ? 0 : -1);
    if (!chosen.isEmpty())
        ComboSetValue(combo, chosen);
}

} // namespace

// The combo and buttons belong to parent, which must not be null since its window is asked for
// below. The layout is created without a parent, so the caller has to put it into one.
TBankAccountRow NewBankAccountRow(QWidget* parent, bool addAll)
{
    TBankAccountRow row;
    row.combo = new QComboBox(parent);
    row.combo->setObjectName(QStringLiteral("cbBank"));
    row.combo->setMinimumContentsLength(20);
    row.refresh = Tool(parent, "btnRefreshBank", QStringLiteral("Обновить список банковских счетов"), QStringLiteral("↻"));
    row.dictionary = Tool(parent, "btnDictBank", QStringLiteral("Список банков"), QStringLiteral("..."));
    row.layout = new QHBoxLayout;
    row.layout->setContentsMargins(0, 0, 0, 0);
    row.layout->addWidget(row.combo, 1);
    row.layout->addWidget(row.refresh);
    row.layout->addWidget(row.dictionary);
    // The handlers capture the combo pointer by value because row is a local that is gone when
    // they run. With parent as context they are disconnected when it is destroyed.
    QComboBox* combo = row.combo;
    QObject::connect(row.refresh, &QToolButton::clicked, parent, [combo, addAll] {
        GuardedAction([combo, addAll] {
            QString err;
            if (!TLocalData::UpdateBankself(err)) {
                ShowError(err);
                return;
            }
            FillBanks(combo, addAll);
        });
    });
    QObject::connect(row.dictionary, &QToolButton::clicked, parent, [parent] {
        GuardedAction([parent] { RunDialog(QStringLiteral("TfmDictBank"), {}, parent); });
    });
    // The accounts come from the server once the form that holds the row may open.
    LoadAfterRightCheck(parent->window(), [combo, addAll] { GuardedAction([combo, addAll] { FillBanks(combo, addAll); }); });
    return row;
}

void LoadGateways(QComboBox* combo, bool addAll)
{
    // The command goes before the list is cleared, so a refusal leaves the old entries in place.
    const uCMD_::TResultCMDPtr answer = Cmd().SendCMD({{QStringLiteral("out"), QStringLiteral("1")}},
                                                      QStringLiteral("adm_getlist_how"));
    combo->clear();
    if (addAll)
        ComboAddItem(combo, LangMessage(QStringLiteral("message230")), QStringLiteral("-1"));
    if (const uCMD_::TResultFields* t = answer->Table.get())
        for (int r = 0; r < t->RowCount; ++r)
            ComboAddItem(combo, t->GetFieldValue(QStringLiteral("name"), r), t->GetFieldValue(QStringLiteral("num"), r));
    // Index 0 exists whenever addAll is set, even with no table in the answer, because the "all"
    // entry has just been added.
    combo->setCurrentIndex(addAll ? 0 : -1);
}

uCMD_::TResultCMDPtr LoadProviders()
{
    return Cmd().SendCMD({}, QStringLiteral("adm_getlist_provider"));
}

QString ProviderDetails(const uCMD_::TResultFields& providers, int row)
{
    auto field = [&](const char* name) { return providers.GetFieldValue(QLatin1String(name), row); };
    return QStringLiteral("ID: ") + field("id") + QStringLiteral(", счет: ") + field("zenk") + QStringLiteral(" (") +
           FormatAmountText(field("balance")) + u' ' + field("curr") + u')';
}

Currency RoundHalfEven(Currency value)
{
    constexpr int64_t step = Currency::Scale / 100;
    const int64_t raw = value.raw();
    int64_t q = raw / step;
    int64_t rest = raw % step;
    // Division truncates toward zero, so a negative remainder is shifted up to make q the floor.
    // With a Scale of 10000, raw -12350 gives q -123 and rest -50, which become -124 and 50. That
    // is a tie on an even q, so the result is -1.24. Raw 12350 ties on the odd 123 and rises to
    // 1.24.
    if (rest < 0) {
        rest += step;
        --q;
    }
    if (rest * 2 > step || (rest * 2 == step && (q % 2) != 0))
        ++q;
    return Currency::fromRaw(q * step);
}

QString GeneralNumber(Currency value)
{
    QString text = value.toString(4);
    // Zeros are trimmed only after a decimal point, so "100" keeps its own, while "12.5000"
    // becomes "12.5" and "3.0000" becomes "3". The local separator goes in last because the
    // trimming looks for a dot.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(u'.', DecimalSeparator());
}

} // namespace bankflows
