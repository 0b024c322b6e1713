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
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace pins {

QString Country()
{
    const int code = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Place->CountryCode() : 0;
    return QString::number(code > 0 ? code : 643);
}

void FillShopsAndAccounts(QWidget* form, QComboBox* shops, QComboBox* accounts)
{
    GuardedAction([shops] {
        GridFill::FillCombo(shops, QStringLiteral("getlist_pin_shop"), 1, 0, QStringLiteral("country"), Country());
    });
    if (dmApi && dmApi->LoadDB) {
        QString err;
        dmApi->LoadDB->LoadZenks(accounts, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true);
    }
    if (dmApi)
        dmApi->SetFormLang(form);
}

QString AmountForServer(const QString& typed)
{
    return DigitalToString(typed);
}

double AmountValue(const QString& typed)
{
    bool ok = false;
    const double v = AmountForServer(typed).toDouble(&ok);
    return ok ? v : 0.0;
}

QString AmountShown(const QString& received)
{
    QString out = received;
    return out.replace(QLatin1Char('.'), DecimalSeparator());
}

QString Value(const QComboBox* combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toString() : QString();
}

void SetOne(QComboBox* combo, const QString& text, const QString& value)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    ComboAddItem(combo, text, value);
    combo->setCurrentIndex(0);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

QPushButton* PickerButton(QWidget* parent, const char* name)
{
    QPushButton* b = Button(parent, name, QStringLiteral("..."));
    b->setFixedWidth(32);
    return b;
}

namespace {

// An amount box starts at "0,00": entering it selects the text, so that what is typed replaces the zero instead
// of being refused after it.
class TSelectOnEntry : public QObject
{
public:
    explicit TSelectOnEntry(QLineEdit* edit) : QObject(edit), FEdit(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FEdit && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, FEdit, &QLineEdit::selectAll);
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* FEdit;
};

} // namespace

QLineEdit* AmountEdit(QWidget* parent, const char* name)
{
    auto* e = Named(new QLineEdit(parent), name);
    new TSelectOnEntry(e);
    // Digits with group blanks, one decimal separator and at most two decimals.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 \\x00A0]*([.,][0-9]{0,2})?")), e));
    e->setText(QStringLiteral("0") + DecimalSeparator() + QStringLiteral("00"));
    return e;
}

QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* e = Named(new QLineEdit(parent), name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 \\x00A0]*")), e));
    return e;
}

bool ReportAnswer(const uCMD_::TResultCMD& answer)
{
    if (answer.result == 0) {
        ShowMessage(answer.result_text, TMsgDlgType::mtInformation);
        return true;
    }
    ShowError(answer.result_text);
    return false;
}

} // namespace pins
