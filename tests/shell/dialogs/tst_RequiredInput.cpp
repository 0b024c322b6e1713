// A required or sized input is refused with its caption named and the focus on it; a filled one passes in
// silence, whatever kind of control holds it.
#include "shell/dialogs/RequiredInput.h"

#include "platform/ui/RecordingMessageService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RequiredInput {

class TestRequiredInput : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void emptyOrMalformedIsRefusedAndNamed()
    {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* line = new QLineEdit(&page);
        auto* text = new QPlainTextEdit(&page);
        auto* combo = new QComboBox(&page);
        combo->addItems({QStringLiteral("Кредит"), QStringLiteral("Займ")});
        for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(text), static_cast<QWidget*>(combo)})
            layout->addWidget(w);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        const QString digits15 = QStringLiteral("Поле \"Номер\" должно содержать 15 цифр.");
        const struct
        {
            std::function<void()> set;
            std::function<bool()> check;
            QString refusal;   // empty: passes
            QWidget* focus;
        } cases[] = {
            {[&] { line->setText(QStringLiteral("  ")); }, [&] { return RequireFilled(line, QStringLiteral("Тема")); },
             QStringLiteral("Заполните поле \"Тема\"."), line},
            {[&] { line->setText(QStringLiteral("Вопрос")); }, [&] { return RequireFilled(line, QStringLiteral("Тема")); },
             QString(), nullptr},
            {[&] { text->setPlainText(QStringLiteral("\n\t")); },
             [&] { return RequireFilled(text, QStringLiteral("Текст сообщения")); },
             QStringLiteral("Заполните поле \"Текст сообщения\"."), text},
            {[&] { combo->setCurrentIndex(-1); }, [&] { return RequireFilled(combo, QStringLiteral("Тип")); },
             QStringLiteral("Заполните поле \"Тип\"."), combo},
            {[&] { combo->setCurrentIndex(1); }, [&] { return RequireFilled(combo, QStringLiteral("Тип")); }, QString(),
             nullptr},
            {[&] { line->setText(QStringLiteral("12345")); },
             [&] { return RequireDigits(line, QStringLiteral("Номер"), 15); }, digits15, line},
            {[&] { line->setText(QStringLiteral("72000000000005x")); },
             [&] { return RequireDigits(line, QStringLiteral("Номер"), 15); }, digits15, line},
            {[&] { line->setText(QStringLiteral("720000000000055")); },
             [&] { return RequireDigits(line, QStringLiteral("Номер"), 15); }, QString(), nullptr},
            {[&] { line->clear(); }, [&] { return RequireDigits(line, QStringLiteral("Номер"), 15, true); }, QString(),
             nullptr},
            {[&] { line->clear(); }, [&] { return RequireDigits(line, QStringLiteral("Номер"), 15); }, digits15, line},
        };
        int row = 0;
        for (const auto& c : cases) {
            messages->shown.clear();
            c.set();
            const QString typed = InputText(c.focus ? c.focus : line);
            QCOMPARE(c.check(), c.refusal.isEmpty());
            if (c.refusal.isEmpty()) {
                QVERIFY2(messages->shown.isEmpty(), qPrintable(QString::number(row)));
            } else {
                QCOMPARE(messages->shown.size(), 1);
                QCOMPARE(messages->shown[0].text, c.refusal);
                QCOMPARE(messages->shown[0].kind, ui::MessageKind::Warning);
                QCOMPARE(InputText(c.focus), typed);   // the input is kept as typed
                QVERIFY(c.focus->hasFocus());
            }
            ++row;
        }
    }

private:
    std::shared_ptr<ui::RecordingMessageService> messages;
};

BREVANTO_QTEST(TestRequiredInput)

} // namespace tst_RequiredInput

#include "tst_RequiredInput.moc"
