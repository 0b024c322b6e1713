// Every date field a user meets in the windows the main window's entries open and in those their buttons, menus
// and double-clicked rows open, on the demo set with every command granted: each is named for its messages, and a date typed into it as a user types it (over the selected date, after a
// click into it, into the emptied field) reads as the date meant, or is refused with the field's caption named.
// A screen that builds its date input some other way brings no date field, and the source rule catches it; one
// that builds it without a caption, or one whose field keeps a day of the old date, is caught here.
#include "app/ProgramOpeners.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryWindow.h"
#include "tests/support/FieldWalk.h"

#include <QApplication>
#include <QMap>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_EveryDateField {

namespace {

// How the text gets into the field.
enum class TWay { OverSelection, AtClick, IntoEmpty };

struct TTyped
{
    const char* text;
    // The value meant; invalid where every field must refuse the text (or, empty, read it as no date when it is
    // optional).
    QDateTime meant;
};

QDateTime At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) { return {QDate(y, m, d), QTime(hh, mm, ss)}; }

// The cases of each kind: whole, without dots, impossible, half typed, emptied.
QList<TTyped> CasesOf(TDateField::TKind kind)
{
    switch (kind) {
    case TDateField::TKind::Date:
        return {{"15.06.2026", At(2026, 6, 15)}, {"15062026", At(2026, 6, 15)}, {"5.6.2026", At(2026, 6, 5)},
                {"31.02.2026", {}}, {"12.03.", {}}, {"", {}}};
    case TDateField::TKind::DateTime:
        return {{"15.06.2026 10:30:00", At(2026, 6, 15, 10, 30)}, {"15062026 103000", At(2026, 6, 15, 10, 30)},
                {"2026-06-15 10:30:00", At(2026, 6, 15, 10, 30)}, {"31.02.2026 10:30:00", {}}, {"12.03.", {}},
                {"", {}}};
    case TDateField::TKind::Time:
        return {{"10:30:00", At(2000, 1, 1, 10, 30)}, {"103000", At(2000, 1, 1, 10, 30)}, {"25:00", {}}, {"10:", {}},
                {"", {}}};
    case TDateField::TKind::MonthYear:
        return {{"06.2026", At(2026, 6, 1)}, {"062026", At(2026, 6, 1)}, {"13.2026", {}}, {"06.", {}}, {"", {}}};
    }
    return {};
}

void Enter(TDateField& field, TWay way, const QString& typed)
{
    switch (way) {
    case TWay::OverSelection:
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        break;
    case TWay::AtClick:
        field.clearFocus();
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(3, field.height() / 2));
        break;
    case TWay::IntoEmpty:
        field.clear();
        break;
    }
    if (typed.isEmpty()) {
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_Delete);
    } else {
        QTest::keyClicks(&field, typed);
    }
}

bool InRange(const TDateField& field, const QDateTime& value)
{
    if (field.Kind() == TDateField::TKind::Time)
        return true;
    return value.date() >= field.minimumDate() && value.date() <= field.maximumDate();
}

// Types each case each way into the field over the date it shows, reads it as the program does, and puts back
// what was there. The field's signals stay quiet: no screen fetches for a walk.
QStringList FaultsOf(TDateField& field)
{
    QStringList faults;
    const QString place = testsupport::FieldPlace(field);
    const QString caption = field.Caption().trimmed();
    if (const QString fault = testsupport::CaptionFault(field, caption); !fault.isEmpty())
        return {fault};
    if (!field.isEnabled() || field.isReadOnly())
        return faults;
    const QString before = field.text();
    const QSignalBlocker quiet(field);
    const QDateTime shown = QDateTime(QDate(2026, 12, 11), QTime(9, 15, 0));
    for (const TWay way : {TWay::OverSelection, TWay::AtClick, TWay::IntoEmpty})
        for (const TTyped& t : CasesOf(field.Kind())) {
            const QString typed = QString::fromLatin1(t.text);
            field.setDateTime(shown);
            Enter(field, way, typed);
            QDateTime value;
            QString error;
            const bool read = field.Read(value, error);
            const QString row = place + QStringLiteral(" \"") + typed + QStringLiteral("\" ")
                                + QString::number(int(way)) + QStringLiteral(": ");
            if (field.text() != typed)
                faults << row + QStringLiteral("the field holds \"") + field.text() + u'"';
            if (read) {
                if (typed.isEmpty() ? value.isValid() || !field.Optional() : value != t.meant)
                    faults << row + QStringLiteral("read as ") + value.toString(Qt::ISODate);
            } else if (!error.contains(u'"' + caption + u'"')) {
                faults << row + QStringLiteral("refused without naming \"") + caption + QStringLiteral("\": ") + error;
            } else if (t.meant.isValid() && InRange(field, t.meant)) {
                faults << row + QStringLiteral("refused: ") + error;
            }
        }
    field.setText(before);
    return faults;
}

// The date fields the walk reaches on today's tree; fewer means a window stopped opening or lost its dates.
constexpr int kFieldFloor = 130;

} // namespace

class TestEveryDateField : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldReadsTheDateMeantOrNamesItself()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        QMap<QString, QStringList> met;
        const std::function<QStringList(TDateField&)> faultsOf = FaultsOf;
        const testsupport::TWindowWalk walk = testsupport::WalkEveryWindow(
            window, 2, [&](QWidget& shown, const QString&) { testsupport::CheckFields(shown, met, faultsOf); });
        QVERIFY2(walk.Enough(why), qPrintable(why));
        const QStringList faults = testsupport::WalkFaults(met, "date fields");
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults (above)")));
        QVERIFY2(met.size() >= kFieldFloor,
                 qPrintable(QStringLiteral("%1 date fields reached, fewer than %2").arg(met.size()).arg(kFieldFloor)));
    }
};

BREVANTO_QTEST(TestEveryDateField)

} // namespace tst_EveryDateField

#include "tst_EveryDateField.moc"
