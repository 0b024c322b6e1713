// A required or sized input is refused with its caption named and the focus on it; a filled one passes in
// silence, whatever kind of control holds it.
#include "shell/dialogs/RequiredInput.h"

#include "platform/ui/RecordingMessageService.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_RequiredInput {

// Checks the direct calls, RequireFilled() and RequireDigits(), and then the marks that
// RequiredFilled() evaluates for a whole dialog. Both tests are tables of steps run on one set of
// controls, so the order of the rows matters.
class TestRequiredInput : public QObject
{
    Q_OBJECT
private slots:
    // A recorder per test function keeps the message counts separate; the rows within a test clear
    // the list themselves.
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
        // hasFocus() is true only in an active window, so the focus checks below depend on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&page));

        // Expected for a wrong length, for a character that is not a digit, and for an empty line
        // where empty is not allowed.
        const QString digits15 = QStringLiteral("Поле \"Номер\" должно содержать 15 цифр.");
        // Spaces alone, or a line break with a tab, count as empty. "12345" fails on its length,
        // and "72000000000005x" has the full length but ends in a letter. A cleared line passes
        // when the last argument is true and is otherwise refused with the digits text, not with
        // the "Заполните" one.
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
            // Passing rows name no focus widget, so line stands in to avoid a null pointer; the
            // text is compared for refused rows only.
            const QString typed = InputText(c.focus ? c.focus : line);
            // The expected text doubles as the expected result: an empty refusal means that the
            // check has to return true.
            QCOMPARE(c.check(), c.refusal.isEmpty());
            if (c.refusal.isEmpty()) {
                QVERIFY2(messages->shown.isEmpty(), qPrintable(QString::number(row)));
            } else {
                QCOMPARE(messages->shown.size(), 1);
                QCOMPARE(messages->shown[0].text, c.refusal);
                QCOMPARE(messages->shown[0].kind, ui::MessageKind::Error);
                QCOMPARE(InputText(c.focus), typed);   // the input is kept as typed
                QVERIFY(c.focus->hasFocus());
            }
            ++row;
        }
    }

    // The mark draws the star, and the accept that asks refuses the first empty marked input the user can reach,
    // a hidden one aside, with the focus on it and everything typed kept.
    void markedInputsAreRefusedAtTheAccept()
    {
        QDialog dialog;
        auto* form = new QFormLayout(&dialog);
        auto* name = new QLineEdit(&dialog);
        auto* account = new QComboBox(&dialog);
        auto* hidden = new QLineEdit(&dialog);
        // A group of radio buttons is marked as one input. Its caption is the box title, since the
        // row has no label of its own.
        auto* kind = new QGroupBox(QStringLiteral("Вид:"), &dialog);
        auto* kinds = new QHBoxLayout(kind);
        auto* first = new QRadioButton(QStringLiteral("Первый"), kind);
        kinds->addWidget(first);
        kinds->addWidget(new QRadioButton(QStringLiteral("Второй"), kind));
        // A compound input: the mark goes on the inner line, while the caption belongs to the row
        // that holds the outer widget, so the label has to be found through the parent.
        auto* picker = new QWidget(&dialog);
        auto* pickerRow = new QHBoxLayout(picker);
        auto* pickerLine = new QLineEdit(picker);
        pickerRow->addWidget(pickerLine);
        pickerRow->addWidget(new QPushButton(QStringLiteral("..."), picker));
        form->addRow(QStringLiteral("Название:"), name);
        form->addRow(QStringLiteral("Счет:"), account);
        form->addRow(QStringLiteral("Скрытое:"), hidden);
        form->addRow(kind);
        form->addRow(QStringLiteral("Клиент"), picker);
        auto* save = new QPushButton(QStringLiteral("Сохранить"), &dialog);
        save->setObjectName(QStringLiteral("btnSave"));
        form->addRow(save);
        int saves = 0;
        // Stands for a dialog's accept handler: saves grows only when RequiredFilled() lets the
        // click pass, which makes refused and accepted clicks countable.
        QObject::connect(save, &QPushButton::clicked, &dialog, [&saves, &dialog] {
            if (RequiredFilled(&dialog))
                ++saves;
        });
        for (QWidget* input : {static_cast<QWidget*>(name), static_cast<QWidget*>(account), static_cast<QWidget*>(hidden),
                               static_cast<QWidget*>(kind), static_cast<QWidget*>(pickerLine)})
            MarkRequired(input);
        // This input stays marked and empty through all the steps. The last one is accepted
        // nevertheless, because a hidden input cannot be filled by the user.
        hidden->hide();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Rows count from 0 in the order they were added, so 2 is the hidden line and 4 the
        // picker. Row 3 is the group box, which spans the row and has no label to read.
        const auto captionOf = [&](int row) {
            return qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
        };
        // The star follows the whole caption, colon included, but the refusals below name the
        // field without colon or star: "Название: *" is reported as "Название".
        QCOMPARE(captionOf(0), QStringLiteral("Название: *"));
        QCOMPARE(kind->title(), QStringLiteral("Вид: *"));
        QCOMPARE(captionOf(4), QStringLiteral("Клиент *"));
        // Removing the mark has to restore the caption exactly. It is then set again so that the
        // steps below meet a hidden input that is really marked.
        MarkRequired(hidden, false);
        QCOMPARE(captionOf(2), QStringLiteral("Скрытое:"));
        MarkRequired(hidden);

        // A list its loader still fills is no choice, even when it shows text.
        account->setEditable(true);
        account->setEditText(QStringLiteral("Идет загрузка..."));
        // The property's value is the refusal text itself, shown in place of the usual sentence
        // with the caption.
        account->setProperty(kListLoadingProperty, QStringLiteral("Список счетов ещё загружается"));

        // The steps build on each other: every fill cures the refusal of the step before, and the
        // next click must then stop at the following input. Once the loading property is removed,
        // the combo box still shows its loading text but has no chosen item, so it is refused as
        // empty. For the radio buttons the focus goes to the first button, not to the box.
        const struct
        {
            std::function<void()> fill;   // fills the input the row before refused
            QString refusal;              // empty: accepted
            QWidget* focus;
        } steps[] = {
            {[] {}, QStringLiteral("Заполните поле \"Название\"."), name},
            {[&] { name->setText(QStringLiteral("Зал")); }, QStringLiteral("Список счетов ещё загружается"), account},
            {[&] { account->setProperty(kListLoadingProperty, QVariant()); },
             QStringLiteral("Заполните поле \"Счет\"."), account},
            {[&] {
                 account->setEditable(false);
                 account->addItem(QStringLiteral("40817"), QStringLiteral("40817"));
                 account->setCurrentIndex(0);
             },
             QStringLiteral("Заполните поле \"Вид\"."), first},
            {[&] { first->setChecked(true); }, QStringLiteral("Заполните поле \"Клиент\"."), pickerLine},
            {[&] { pickerLine->setText(QStringLiteral("100000000000042")); }, QString(), nullptr},
        };
        int row = 0;
        for (const auto& step : steps) {
            messages->shown.clear();
            step.fill();
            // Taken before the click, so the comparison concerns this step alone.
            const int before = saves;
            save->click();
            const QString at = QString::number(row++);
            if (step.refusal.isEmpty()) {
                QVERIFY2(messages->shown.isEmpty(), qPrintable(at));
                QCOMPARE(saves, before + 1);
                continue;
            }
            QVERIFY2(saves == before, qPrintable(at));
            QCOMPARE(messages->shown.size(), 1);
            QCOMPARE(messages->shown[0].text, step.refusal);
            QCOMPARE(messages->shown[0].kind, ui::MessageKind::Error);
            QVERIFY2(step.focus->hasFocus(), qPrintable(at));
            // row was already raised when at was built, so it is 1 in the first step, where the
            // name is still empty, and greater than 1 afterwards, where "Зал" must survive the
            // refusals.
            QCOMPARE(name->text(), row > 1 ? QStringLiteral("Зал") : QString());
        }
    }

private:
    std::shared_ptr<ui::RecordingMessageService> messages;
};

BREVANTO_QTEST(TestRequiredInput)

} // namespace tst_RequiredInput

#include "tst_RequiredInput.moc"
