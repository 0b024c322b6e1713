// The wheel over a combo box or a spin box changes its value only while it has the focus; otherwise the value
// stays and the wheel goes on to the page around it.
#include "platform/ui/FocusedWheel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FocusedWheel {

namespace {

// Sends one wheel notch downwards, -120 in Qt's eighths of a degree, to the middle of the widget.
// sendEvent returns after the event is handled, so the caller can compare values at once.
void Turn(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

} // namespace

class TestFocusedWheel : public QObject
{
    Q_OBJECT
private slots:
    void theWheelChangesOnlyAFocusedInput()
    {
        // Called before any input exists; the inputs made afterwards still show the changed focus
        // policy.
        KeepWheelForFocusedInputs();
        KeepWheelForFocusedInputs();   // once is enough
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* combo = new QComboBox(&page);
        combo->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский"), QStringLiteral("Не указан")});
        // The middle of three entries, so a notch in either direction has somewhere to go.
        combo->setCurrentIndex(1);
        auto* spin = new QSpinBox(&page);
        spin->setValue(5);
        auto* date = new QDateEdit(QDate(2024, 5, 17), &page);
        date->setCurrentSection(QDateTimeEdit::DaySection);
        // Holds the focus while the wheel is turned over the others.
        auto* other = new QSpinBox(&page);
        for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(other)})
            layout->addWidget(w);
        page.show();
        // A widget has the focus only in an active window, so the checks below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&page));

        const struct
        {
            QWidget* input;
            std::function<QString()> value;
        } cases[] = {
            {combo, [&] { return combo->currentText(); }},
            {spin, [&] { return QString::number(spin->value()); }},
            {date, [&] { return date->date().toString(Qt::ISODate); }},
        };
        for (const auto& c : cases) {
            // Qt gives these inputs WheelFocus by default, with which the wheel itself would bring
            // the focus and then change the value.
            QCOMPARE(c.input->focusPolicy(), Qt::StrongFocus);
            other->setFocus();
            QVERIFY(other->hasFocus());
            const QString before = c.value();
            Turn(c.input);
            QCOMPARE(c.value(), before);
            QVERIFY(!c.input->hasFocus());
            // The same turn with the focus set must change the value, which shows that the wheel
            // is not simply switched off.
            c.input->setFocus();
            Turn(c.input);
            QVERIFY2(c.value() != before, qPrintable(c.input->metaObject()->className()));
        }
    }
};

BREVANTO_QTEST(TestFocusedWheel)

} // namespace tst_FocusedWheel

#include "tst_FocusedWheel.moc"
