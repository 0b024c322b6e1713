/*
 * Small helpers for the PIN forms: they make preset controls, fill the shop and account lists,
 * read a choice back and report the server's answer. The lists are filled in a callback handed to
 * LoadAfterRightCheck, so the combos must still exist when it runs. Country() supplies the
 * parameter of the shop request.
 */
#include "cards/pins/PinCommon.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace pins {

QString Country()
{
    // A missing configuration and a code of zero or less both lead to 643.
    const int code = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Place->CountryCode() : 0;
    return QString::number(code > 0 ? code : 643);
}

void FillShopsAndAccounts(QWidget* form, QComboBox* shops, QComboBox* accounts)
{
    // The shops and accounts come from the server once the form may open.
    LoadAfterRightCheck(form, [shops, accounts] {
        GuardedAction([shops] {
            GridFill::FillCombo(shops, QStringLiteral("getlist_pin_shop"), 1, 0, QStringLiteral("country"), Country());
        });
        if (dmApi && dmApi->LoadDB) {
            QString err;
            dmApi->LoadDB->LoadZenks(accounts, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true);
        }
    });
    if (dmApi)
        dmApi->SetFormLang(form);
}

bool Positive(const QString& wire)
{
    // Text that does not parse counts as not positive, an empty one included if it yields no
    // number.
    const std::optional<Decimal> value = Decimal::parse(wire);
    return value && *value > Decimal();
}

QString Value(const QComboBox* combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toString() : QString();
}

void SetOne(QComboBox* combo, const QString& text, const QString& value)
{
    if (!combo)
        return;
    // Holds back the combo's signals, so no handler runs on the emptied list or takes the preset
    // for the user's choice.
    const QSignalBlocker blocker(combo);
    combo->clear();
    ComboAddItem(combo, text, value);
    combo->setCurrentIndex(0);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Named(new QPushButton(caption, parent), name);
    // In a dialog Qt makes push buttons auto-default, and Enter in a field could press one.
    b->setAutoDefault(false);
    return b;
}

QPushButton* PickerButton(QWidget* parent, const char* name)
{
    QPushButton* b = Button(parent, name, QStringLiteral("..."));
    b->setFixedWidth(32);
    return b;
}

TAmountField* AmountEdit(QWidget* parent, const char* name, const QString& caption)
{
    TAmountField* e = NewAmountField(parent, name, caption);
    e->SetValue(Decimal());
    return e;
}

TAmountField* NumberEdit(QWidget* parent, const char* name, const QString& caption)
{
    TAmountField* e = NewAmountField(parent, name, caption, TAmountField::TKind::Whole);
    e->SetOptional(true);
    return e;
}

bool ReportAnswer(const uCMD_::TResultCMD& answer)
{
    // Zero is the one success code.
    if (answer.result == 0) {
        ShowMessage(answer.result_text, TMsgDlgType::mtInformation);
        return true;
    }
    ShowError(answer.result_text);
    return false;
}

} // namespace pins
