// Every amount field a user meets behind the main window's commands and the shared entry points, on the demo set:
// each is named for its messages, and whatever is typed into it either reads as the number meant in the wire form
// or is refused with the field's caption named, under any locale. A screen that builds its input some other way
// brings no amount field, and the source rule catches it; one that builds it without a caption is caught here.
#include "app/ProgramOpeners.h"
#include "core/service/WaitWindow.h"
#include "core/text/AmountFormat.h"
#include "platform/Decimal.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryEntry.h"
#include "tests/support/FieldWalk.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <clocale>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_EveryAmountField {

namespace {

struct TTyped
{
    const char* text;
    // The number meant, where a field may take it; none where every field must refuse it.
    std::optional<Decimal> meant;
};

std::optional<Decimal> Number(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

const TTyped kTyped[] = {
    {"1 500,50", Number("1500.50")}, {"1500.5", Number("1500.5")}, {"1,5", Number("1.5")},
    {"1 234,560,00", std::nullopt},  {"сто", std::nullopt},         {"", std::nullopt},
};

// Types each case into the field, reads it as the program does, and puts back what was there.
QStringList FaultsOf(TAmountField& field)
{
    QStringList faults;
    const QString place = testsupport::FieldPlace(field);
    const QString caption = field.Caption().trimmed();
    if (const QString fault = testsupport::CaptionFault(field, caption); !fault.isEmpty())
        return {fault};
    const QString before = field.text();
    const QSignalBlocker quiet(field);
    for (const TTyped& t : kTyped) {
        const QString typed = QString::fromUtf8(t.text);
        field.setText(typed);
        QString wire, error;
        const bool read = field.Read(wire, error);
        const QString row = place + QStringLiteral(" \"") + typed + QStringLiteral("\": ");
        if (read) {
            if (typed.isEmpty()) {
                if (!wire.isEmpty())
                    faults << row + QStringLiteral("an empty field goes as ") + wire;
                continue;
            }
            // A list of codes (a filter's IDs) takes "1,5" as the codes 1 and 5.
            if (field.Kind() == TAmountField::TKind::Code && typed == QLatin1String("1,5") && wire == typed)
                continue;
            const std::optional<Decimal> value = Decimal::parse(wire);
            if (!t.meant || !IsWireNumber(wire) || !value || *value != *t.meant)
                faults << row + QStringLiteral("read as ") + wire;
        } else if (!error.contains(u'"' + caption + u'"')) {
            faults << row + QStringLiteral("refused without naming \"") + caption + QStringLiteral("\": ") + error;
        }
    }
    field.setText(before);
    return faults;
}

} // namespace

class TestEveryAmountField : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldReadsTheNumberMeantOrNamesItself_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"C", "de_DE"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void everyFieldReadsTheNumberMeantOrNamesItself()
    {
        QFETCH(QString, locale);
        const QByteArray machine = locale == QLatin1String("C") ? QByteArray("C") : (locale + QStringLiteral(".UTF-8")).toLatin1();
        std::setlocale(LC_ALL, machine.constData());
        QLocale::setDefault(QLocale(locale));

        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        testsupport::TFieldWalker<TAmountField> walker(FaultsOf);
        testsupport::OpenEveryEntry(window, {TEntryKind::Dialog, TEntryKind::Tab},
                                    [&](const QString&, const std::function<void()>& open) { walker.Run(open, window); });

        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        const QStringList faults = testsupport::WalkFaults(walker.met, "amount fields");
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults (above)")));
        QVERIFY(!walker.met.isEmpty());
    }
};

BREVANTO_QTEST(TestEveryAmountField)

} // namespace tst_EveryAmountField

#include "tst_EveryAmountField.moc"
