// The date field takes a whole date however a person types it — over the selection its entry makes, after a click
// anywhere in the shown date, into an empty field, with or without dots — and refuses, naming itself, a date that
// does not exist, one half typed or one outside its range, keeping what was typed.
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/DateField.h"
#include "tests/support/TypedText.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DateField {

namespace {

enum class TEntry { Tab, ClickAtStart, ClickInMiddle, SelectAll, Empty };

struct TWindow
{
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    TDateField* field = NewDateField(&window, "dtpDate", QStringLiteral("С даты:"));

    TWindow()
    {
        field->move(0, 40);
        field->resize(160, field->sizeHint().height());
        window.show();
    }

    // Puts the user in the field the way `entry` says, with the shown date 11.12.2026 unless entered empty.
    void Enter(TEntry entry)
    {
        field->setDate(entry == TEntry::Empty ? QDate() : QDate(2026, 12, 11));
        other->setFocus();
        switch (entry) {
        case TEntry::Tab:
        case TEntry::Empty:
            QTest::keyClick(other, Qt::Key_Tab);
            break;
        case TEntry::ClickAtStart:
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, field->height() / 2));
            break;
        case TEntry::ClickInMiddle:
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 3, field->height() / 2));
            // A second click puts the caret among the digits, as a user correcting a date would.
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 3, field->height() / 2));
            break;
        case TEntry::SelectAll:
            QTest::keyClick(other, Qt::Key_Tab);
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            break;
        }
    }
};

} // namespace

class TestDateField : public QObject
{
    Q_OBJECT

private slots:
    void typedHoweverEntered_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("meant");   // invalid: refused
        QTest::addColumn<QString>("refusal");
        const struct
        {
            const char* name;
            TEntry entry;
        } entries[] = {{"tab", TEntry::Tab},
                       {"click at start", TEntry::ClickAtStart},
                       {"click in the middle", TEntry::ClickInMiddle},
                       {"ctrl+a", TEntry::SelectAll},
                       {"empty", TEntry::Empty}};
        const QString malformed = QStringLiteral("В поле \"С даты\" должна быть дата в виде ДД.ММ.ГГГГ, а не \"%1\".");
        for (const auto& e : entries) {
            const auto row = [&](const char* what) { return QByteArray(e.name) + ": " + what; };
            const int entry = int(e.entry);
            QTest::newRow(row("whole")) << entry << "15.06.2026" << QDate(2026, 6, 15) << QString();
            QTest::newRow(row("without dots")) << entry << "15062026" << QDate(2026, 6, 15) << QString();
            QTest::newRow(row("short month")) << entry << "15.6.2026" << QDate(2026, 6, 15) << QString();
            QTest::newRow(row("impossible"))
                << entry << "31.02.2026" << QDate()
                << QStringLiteral("В поле \"С даты\" указана несуществующая дата: \"31.02.2026\".");
            QTest::newRow(row("half")) << entry << "12.03." << QDate() << malformed.arg(QStringLiteral("12.03."));
        }
    }
    void typedHoweverEntered()
    {
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QDate, meant);
        QFETCH(QString, refusal);
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        TWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.Enter(TEntry(entry));
        QVERIFY(w.field->hasFocus());
        testsupport::TypeText(w.field, typed);
        QCOMPARE(w.field->text(), typed);
        QTest::keyClick(w.field, Qt::Key_Tab);

        QDate taken;
        const bool read = w.field->Take(taken);
        ui::setMessageService(nullptr);
        if (meant.isValid()) {
            QVERIFY2(read, qPrintable(messages->shown.isEmpty() ? QString() : messages->shown.first().text));
            QCOMPARE(taken, meant);
            QCOMPARE(w.field->date(), meant);
            QCOMPARE(WireDate(taken), meant.toString(QStringLiteral("yyyy-MM-dd")));
        } else {
            QVERIFY(!read);
            QVERIFY(!w.field->date().isValid());
            QCOMPARE(messages->shown.size(), 1);
            QCOMPARE(messages->shown.first().kind, ui::MessageKind::Error);
            QCOMPARE(messages->shown.first().text, refusal);
            QCOMPARE(w.field->text(), typed);
            QVERIFY(w.field->hasFocus());
        }
    }

    // Deleting the text empties an optional field, which then reads as no date; a required one names itself.
    void emptiedFromTheKeyboard()
    {
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        TWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QSignalSpy changed(w.field, &TDateField::dateChanged);
        for (const bool optional : {true, false}) {
            w.field->SetOptional(optional);
            w.Enter(TEntry::SelectAll);
            QTest::keyClick(w.field, Qt::Key_Delete);
            QTest::keyClick(w.field, Qt::Key_Tab);
            QVERIFY(w.field->IsEmpty());
            QVERIFY(!w.field->date().isValid());
            QDateTime value;
            QCOMPARE(w.field->Take(value), optional);
            QVERIFY(!value.isValid());
        }
        ui::setMessageService(nullptr);
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown.first().text, QStringLiteral("Заполните поле \"С даты\"."));
        QVERIFY(!changed.isEmpty());
        QVERIFY(!changed.last().first().toDate().isValid());
    }

    // A range refuses what lies outside it by name, and narrowing it moves a shown date inside, as Qt's edits did.
    void rangeIsChecked()
    {
        TDateField field(QStringLiteral("Установить с"));
        field.setMinimumDate(QDate(2026, 12, 18));
        QDateTime value;
        QString error;
        field.setText(QStringLiteral("17.12.2026"));
        QVERIFY(!field.Read(value, error));
        QCOMPARE(error, QStringLiteral("В поле \"Установить с\" должна быть дата не раньше 18.12.2026."));
        field.setText(QStringLiteral("18.12.2026"));
        QVERIFY(field.Read(value, error));
        field.setMaximumDate(QDate(2026, 12, 31));
        field.setText(QStringLiteral("01.01.2027"));
        QVERIFY(!field.Read(value, error));
        QCOMPARE(error, QStringLiteral("В поле \"Установить с\" должна быть дата от 18.12.2026 до 31.12.2026."));
        field.setDate(QDate(2020, 1, 1));
        QCOMPARE(field.text(), QStringLiteral("18.12.2026"));
        field.setText(QStringLiteral("15.06.0026"));
        QVERIFY(!field.Read(value, error));
    }

    // Each kind shows its value by the program's rule and hands it on whole; the news keeps the server's form.
    void kindsShowAndRead()
    {
        TDateField moment(QStringLiteral("Дата"), nullptr, TDateField::TKind::DateTime);
        moment.setDateTime(QDateTime(QDate(2026, 6, 5), QTime(9, 7, 3)));
        QCOMPARE(moment.text(), QStringLiteral("05.06.2026 09:07:03"));
        moment.setText(QStringLiteral("15.06.2026 10:30"));
        QCOMPARE(WireDate(moment.dateTime(), TWireDateForm::DateTime), QStringLiteral("2026-06-15 10:30:00"));
        moment.SetServerForm(true);
        QCOMPARE(moment.text(), QStringLiteral("2026-06-15 10:30:00"));
        moment.setText(QStringLiteral("16.06.2026 11:00:00"));
        QCOMPARE(moment.dateTime(), QDateTime(QDate(2026, 6, 16), QTime(11, 0)));

        TDateField clock(QStringLiteral("Время"), nullptr, TDateField::TKind::Time);
        clock.setTime(QTime(23, 59, 59));
        QCOMPARE(clock.text(), QStringLiteral("23:59:59"));
        clock.setText(QStringLiteral("0930"));
        QCOMPARE(clock.time(), QTime(9, 30));

        TDateField month(QStringLiteral("Период"), nullptr, TDateField::TKind::MonthYear);
        month.setDate(QDate(2026, 6, 17));
        QCOMPARE(month.text(), QStringLiteral("06.2026"));
        QCOMPARE(month.date(), QDate(2026, 6, 1));
    }

    // A field without a caption of its own is named by its label.
    void namedByItsLabel()
    {
        QWidget window;
        auto* label = new QLabel(QStringLiteral("&По дату:"), &window);
        auto* field = new TDateField(&window);
        label->setBuddy(field);
        field->setText(QStringLiteral("xx"));
        QDateTime value;
        QString error;
        QVERIFY(!field->Read(value, error));
        QVERIFY2(error.contains(QStringLiteral("\"По дату\"")), qPrintable(error));
    }

    // The calendar pop-up stays where a window had one, and a day picked in it is the field's date.
    void calendarPicksADay()
    {
        TWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.field->setCalendarPopup(true);
        w.field->setDate(QDate(2026, 12, 11));
        QAction* open = w.field->findChild<QAction*>(QStringLiteral("actCalendar"));
        QVERIFY(open);
        open->trigger();
        auto* calendar = w.field->findChild<QCalendarWidget*>();
        QVERIFY(calendar && calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 11));
        emit calendar->clicked(QDate(2026, 12, 3));
        QVERIFY(!calendar->isVisible());
        QCOMPARE(w.field->date(), QDate(2026, 12, 3));
        QCOMPARE(w.field->text(), QStringLiteral("03.12.2026"));
    }
};

BREVANTO_QTEST(TestDateField)

} // namespace tst_DateField

#include "tst_DateField.moc"
