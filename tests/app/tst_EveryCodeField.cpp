// Every line a user types into, in the windows the main window's entries open and in those their buttons, menus
// and double-clicked rows open, on the demo set with every command granted: a line whose caption names an
// identifier, a number or a count (a user, agent or point ID, a form, cheque or page number, a port, a year, a
// month, days, a quantity) is the amount field's digits-only or whole-number kind. Typed "сто", "1,5" or "1.5", it
// is refused with its caption named (a list of codes takes "1,5" as two); typed "123", it hands on "123"; a long
// code stays as typed, never grouped. A plain line that lets a letter or a comma in, or a grouped amount field,
// under such a caption is a fault, unless the list below names it with why its text is not digits; a line whose
// own filter (a mask, a validator, the subdealer ID's field) keeps digits alone sends no letter and passes.
#include "core/service/FieldCaption.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryWindow.h"
#include "tests/support/FieldWalk.h"
#include "tests/support/TypedText.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_EveryCodeField {

namespace {

// A caption that names what is typed as digits alone or as a whole number.
bool NamesDigits(const QString& caption)
{
    static const QRegularExpression digits(
        QStringLiteral("(^|[^\\w])(ID|UID|ИД|№|Номер|номер|Порт|порт|Год|год|Месяц|месяц|Количество|количество|"
                       "Кол-во|кол-во|Число|число|Код|код|Транзакция)($|[^\\w])|\\bдн(ей|я)\\b|[Ии]дентификатор|"
                       "^(Пользователь|Субдилер|Субдилеры)($|[^\\w])"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Card, account and telephone numbers have kinds of their own.
    static const QRegularExpression own(QStringLiteral("(Номер|номер|№)\\s*(карты|счета|телефона)|Счет\\s*№"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    return digits.match(caption).hasMatch() && !own.match(caption).hasMatch();
}

struct TTextLine
{
    const char* place;   // FieldPlace: the window's class and the line's object name
    const char* reason;
};

// The lines whose caption names a number or a code that is not digits alone.
const TTextLine kTextLines[] = {
    {"TFmAddAntifraudPoints/edtPoints", "points may be a fraction: they go out in the decimal form of an amount"},
    {"TFmRegData/income", "an income per month is an amount, not a count of months"},
    {"TfmAdmBPAInfo/edtFolderNumber", "a paper folder's number is the text written on it"},
    {"TfmAdmBankIn/edtDocNum", "a bank document's number as the bank wrote it"},
    {"TfmAdmBankOutFlow/edtDocNum", "a bank document's number as the bank wrote it"},
    {"TfmSubTransfer/edtPayOrder", "a bank payment order's number as the bank wrote it"},
    {"TfmAdmHowFor/edtHowNum", "the gateway's own code of the form in its system, whatever it is made of"},
    {"TfmTransactParamsHowInfo/edtHowNum", "the operator's code in the gateway's system, whatever it is made of"},
    {"TfmTransactParamsHowInfo/edtOperatorId", "an additional operator code of the gateway's system"},
    {"TfmCashOut/edtSerial", "a cheque book's serial holds letters and digits"},
    {"TfmFinStSearch/edtCmdCodes", "the operation codes are chosen and shown by their command names"},
    {"TfmMnTransactList/edtForm", "the forms list sends its code filter as typed, blanks included"},
    {"TfmOpPayUin/edtUin", "a messenger's number (UIN, SN or JID) holds letters and signs"},
    {"TfmPayCreditList/edtOrderNum", "a contract's number is free text"},
    {"TfmPayCreditParams/edtOrderNum", "a contract's number is free text"},
    {"TfmUserPassport/edtTellerStr", "a contract's number is free text"},
    {"TfmPayDepositList/edtNumDeposit", "a deposit's number is its account's number, read by the account rule"},
    {"TfmRegKeyGeneration/edtNum", "the certificate's number as the registration letter writes it"},
    {"TfmRegKeyGeneration/edtControlCode", "the control code as the registration letter writes it"},
    {"TfmRegPayterm/edtAmmyLogin", "the login of another program"},
    {"TfmRegVelmora/edt_pasport_number", "a passport's number is kept as the text the member gives"},
};

const TTextLine* TextLine(const QString& place)
{
    for (const TTextLine& t : kTextLines)
        if (*t.place && place == QLatin1String(t.place))
            return &t;
    return nullptr;
}

// Whether a plain line takes digits alone by a filter of its own (a validator, a mask, the subdealer ID's field):
// typed "сто1,5", it keeps no letter and no comma.
bool FiltersToDigits(QLineEdit& line)
{
    const QString before = line.text();
    const QSignalBlocker quiet(line);
    line.clear();
    testsupport::TypeText(&line, QStringLiteral("сто1,5"));
    QString kept = line.text();
    kept.remove(u' ');
    line.setText(before);
    return std::all_of(kept.begin(), kept.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A line that is part of another control (a drop-down, a spin box, a grid's cell editor) or only shows a value.
bool TypedInto(const QLineEdit& line)
{
    if (line.isReadOnly())
        return false;
    for (const QWidget* w = line.parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QAbstractItemView*>(w))
            return false;
    return testsupport::everywindow::Shown(&line, line.window());
}

QSet<const TTextLine*> gUsed;
// The places of the lines whose caption names digits, by their caption.
QMap<QString, QStringList> gCoded;

QStringList CodeFaults(TAmountField& field, const QString& place)
{
    QStringList faults;
    const QString caption = field.Caption().trimmed();
    if (const QString fault = testsupport::CaptionFault(field, caption); !fault.isEmpty())
        return {fault};
    const QString before = field.text();
    const QSignalBlocker quiet(field);
    const bool code = field.Kind() == TAmountField::TKind::Code;
    // A list of codes takes "1,2" as two of them.
    field.setText(QStringLiteral("1,2"));
    QString listed, why;
    const bool list = code && field.Read(listed, why) && listed == QStringLiteral("1,2");
    for (const char* refused : {"сто", "1,5", "1.5", "12 345"}) {
        const QString typed = QString::fromUtf8(refused);
        if (!code && typed == QStringLiteral("12 345"))
            continue;   // a count may be typed with its groups as an amount is
        if (list && typed == QStringLiteral("1,5"))
            continue;   // two codes of a list
        field.setText(typed);
        QString wire, error;
        if (field.Read(wire, error))
            faults << place + QStringLiteral(" \"") + typed + QStringLiteral("\": read as ") + wire;
        else if (!error.contains(u'"' + caption + u'"'))
            faults << place + QStringLiteral(" \"") + typed + QStringLiteral("\": refused without naming \"") + caption
                          + QStringLiteral("\": ") + error;
    }
    for (const char* taken : {"123", "1234567"}) {
        const QString typed = QString::fromLatin1(taken);
        field.setText(typed);
        QString wire, error;
        if (!field.Read(wire, error)) {
            // A field with a range of its own (a month, a port) refuses what lies outside it, by name.
            if (typed == QStringLiteral("123") || !error.contains(u'"' + caption + u'"'))
                faults << place + QStringLiteral(" \"") + typed + QStringLiteral("\": refused: ") + error;
        } else if (wire != typed || field.text() != typed) {
            faults << place + QStringLiteral(" \"") + typed + QStringLiteral("\": shown \"") + field.text()
                          + QStringLiteral("\", sent \"") + wire + u'"';
        }
    }
    field.setText(before);
    return faults;
}

QStringList FaultsOf(QLineEdit& line)
{
    if (qobject_cast<TDateField*>(&line) || !TypedInto(line))
        return {};
    const QString place = testsupport::FieldPlace(line);
    auto* field = qobject_cast<TAmountField*>(&line);
    const QString caption = field ? field->Caption() : InputCaption(&line);
    if (!NamesDigits(caption))
        return {};
    const TTextLine* text = TextLine(place);
    if (text)
        gUsed << text;
    QStringList faults;
    if (field && field->Kind() != TAmountField::TKind::Amount)
        faults = text ? QStringList{place + QStringLiteral(": listed as text, but is a digits field")}
                      : CodeFaults(*field, place);
    else if (!field && FiltersToDigits(line))
        faults = text ? QStringList{place + QStringLiteral(": listed as text, but takes digits alone")} : QStringList();
    else if (!text)
        faults << place + QStringLiteral(" \"") + caption + QStringLiteral("\": ")
                      + (field ? QStringLiteral("an amount field, grouped") : QStringLiteral("a plain line"));
    gCoded.insert(place, faults);
    return faults;
}

// The lines the walk reaches under such captions on today's tree; fewer means a window stopped opening or lost them.
constexpr int kFieldFloor = 100;

} // namespace

class TestEveryCodeField : public QObject
{
    Q_OBJECT

private slots:
    void everyCodeOrCountIsDigitsRefusedByName()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        QMap<QString, QStringList> met;
        const std::function<QStringList(QLineEdit&)> faultsOf = FaultsOf;
        const testsupport::TWindowWalk walk = testsupport::WalkEveryWindow(
            window, 2, [&](QWidget& shown, const QString&) { testsupport::CheckFields(shown, met, faultsOf); });
        QVERIFY2(walk.Enough(why), qPrintable(why));
        const QStringList faults = testsupport::WalkFaults(gCoded, "code lines");
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults (above)")));
        for (const TTextLine& t : kTextLines)
            if (*t.place)
                QVERIFY2(gUsed.contains(&t), qPrintable(QStringLiteral("no longer met: ") + QLatin1String(t.place)));
        QVERIFY2(gCoded.size() >= kFieldFloor,
                 qPrintable(QStringLiteral("%1 code lines reached, fewer than %2").arg(gCoded.size()).arg(kFieldFloor)));
    }
};

BREVANTO_QTEST(TestEveryCodeField)

} // namespace tst_EveryCodeField

#include "tst_EveryCodeField.moc"
