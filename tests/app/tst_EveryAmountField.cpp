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
#include "tests/support/ModalCloser.h"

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

// Where in the program a field was met: its screen's or window's class and its own object name.
QString Place(const TAmountField& field)
{
    const QWidget* owner = field.parentWidget();
    while (owner && !owner->isWindow() && !owner->inherits("TChildForm"))
        owner = owner->parentWidget();
    return QString::fromLatin1(owner ? owner->metaObject()->className() : "?") + u'/' + field.objectName();
}

// Types each case into the field, reads it as the program does, and puts back what was there.
QStringList FaultsOf(TAmountField& field)
{
    QStringList faults;
    const QString place = Place(field);
    const QString caption = field.Caption().trimmed();
    if (caption.isEmpty() || caption == field.objectName()) {
        faults << place + QStringLiteral(": no caption for its messages");
        return faults;
    }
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

// Checks every amount field under `root` not met before.
void Inspect(QWidget& root, QMap<QString, QStringList>& met)
{
    for (TAmountField* field : root.findChildren<TAmountField*>()) {
        const QString place = Place(*field);
        if (!met.contains(place))
            met.insert(place, FaultsOf(*field));
    }
}

// Runs an operation and inspects every window it shows: modal ones once they stand still, before they are
// dismissed, and the rest once the operation returned.
class FieldWalker
{
public:
    FieldWalker()
    {
        FCloser.StillTicks = 5;
        FCloser.Inspect = [this](QWidget& w) { Inspect(w, met); };
    }
    void Run(const std::function<void()>& operation, QWidget& keep)
    {
        testsupport::RunAndInspectNewWindows(operation, &keep, [this](QWidget& w) { Inspect(w, met); });
        Inspect(keep, met);
    }

    QMap<QString, QStringList> met;

private:
    testsupport::ModalCloser FCloser;
};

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

        FieldWalker walker;
        testsupport::OpenEveryEntry(window, {TEntryKind::Dialog, TEntryKind::Tab},
                                    [&](const QString&, const std::function<void()>& open) { walker.Run(open, window); });

        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        QStringList faults;
        for (auto it = walker.met.cbegin(); it != walker.met.cend(); ++it)
            faults << it.value();
        qInfo("%lld amount fields reached: %s", qlonglong(walker.met.size()),
              qPrintable(walker.met.keys().join(QStringLiteral(", "))));
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults (above)")));
        QVERIFY(!walker.met.isEmpty());
    }
};

BREVANTO_QTEST(TestEveryAmountField)

} // namespace tst_EveryAmountField

#include "tst_EveryAmountField.moc"
