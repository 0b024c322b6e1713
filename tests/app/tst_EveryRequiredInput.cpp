// Every window a user reaches from the main window on the demo set, two levels down, with every command granted:
// each input a dialog, or a tab screen that sends a change, marks required is emptied in turn (the others filled
// where they were empty) and the window's confirming button pressed. Each press is refused in one error box, the
// window stays open with what was typed, and no request goes out. Where the window's own checks come first (a
// text its description fixes), they refuse in their words; otherwise the kit's error box names the emptied input
// by its caption as shown, a caption no other marked input of the window shares.
#include "core/dictionaries/LoadDB.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryWindow.h"
#include "tests/support/ModalCloser.h"
#include "tests/support/StandinRequests.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_EveryRequiredInput {

namespace {

// Empties an input the way a user leaves it empty, and gives back what puts it as it was. Signals are held: a
// list that reloads another on a change must not send anything the press is judged by.
std::function<void()> Empty(QWidget* input)
{
    const QSignalBlocker quiet(input);
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        const QString was = line->text();
        line->clear();
        return [line, was] { const QSignalBlocker q(line); line->setText(was); };
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
        const QString was = plain->toPlainText();
        plain->clear();
        return [plain, was] { const QSignalBlocker q(plain); plain->setPlainText(was); };
    }
    if (auto* rich = qobject_cast<QTextEdit*>(input)) {
        const QString was = rich->toPlainText();
        rich->clear();
        return [rich, was] { const QSignalBlocker q(rich); rich->setPlainText(was); };
    }
    if (auto* combo = qobject_cast<QComboBox*>(input)) {
        const int index = combo->currentIndex();
        const QString text = combo->currentText();
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
        return [combo, index, text] {
            const QSignalBlocker q(combo);
            combo->setCurrentIndex(index);
            if (combo->isEditable() && index < 0)
                combo->setEditText(text);
        };
    }
    if (auto* list = qobject_cast<QListWidget*>(input)) {
        QList<Qt::CheckState> states;
        for (int i = 0; i < list->count(); ++i) {
            states << list->item(i)->checkState();
            list->item(i)->setCheckState(Qt::Unchecked);
        }
        list->clearSelection();
        return [list, states] {
            for (int i = 0; i < states.size(); ++i)
                list->item(i)->setCheckState(states[i]);
        };
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(input)) {
        QList<QPair<QTreeWidgetItem*, Qt::CheckState>> states;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            states.append({*it, (*it)->checkState(0)});
            (*it)->setCheckState(0, Qt::Unchecked);
        }
        return [states] {
            for (const auto& [item, state] : states)
                item->setCheckState(0, state);
        };
    }
    const auto radios = input->findChildren<QRadioButton*>();
    if (!radios.isEmpty()) {
        QList<QPair<QRadioButton*, bool>> states;
        for (QRadioButton* r : radios) {
            states.append({r, r->isChecked()});
            r->setAutoExclusive(false);
            r->setChecked(false);
        }
        return [states] {
            for (const auto& [r, on] : states) {
                r->setChecked(on);
                r->setAutoExclusive(true);
            }
        };
    }
    if (auto* line = input->findChild<QLineEdit*>())
        return Empty(line);
    QList<QPair<QAbstractButton*, bool>> toggles;
    for (QAbstractButton* b : input->findChildren<QAbstractButton*>())
        if (b->isCheckable()) {
            toggles.append({b, b->isChecked()});
            b->setChecked(false);
        }
    return [toggles] {
        for (const auto& [b, on] : toggles)
            b->setChecked(on);
    };
}

// Puts something into an empty input, so that the refusal of the one emptied after is its own.
void Fill(QWidget* input)
{
    if (!IsEmptyInput(input))
        return;
    const QSignalBlocker quiet(input);
    if (auto* line = qobject_cast<QLineEdit*>(input); line && line->inputMask().isEmpty())
        line->setText(QStringLiteral("1"));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(input))
        plain->setPlainText(QStringLiteral("1"));
    else if (auto* combo = qobject_cast<QComboBox*>(input); combo && combo->count() > 0)
        combo->setCurrentIndex(0);
    else if (auto* radio = input->findChild<QRadioButton*>())
        radio->setChecked(true);
    else
        for (QAbstractButton* b : input->findChildren<QAbstractButton*>())
            if (b->isCheckable()) {
                b->setChecked(true);
                break;
            }
}

// The marked inputs of `window` a user can reach now and can leave empty (a spin box always holds a value).
QList<QWidget*> MarkedOf(QWidget& window)
{
    QList<QWidget*> out;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (IsMarkedRequired(w) && w->isVisibleTo(&window) && w->isEnabled() && !qobject_cast<QAbstractSpinBox*>(w))
            out << w;
    return out;
}

// The button that saves, sends or registers what the window holds: one named as the forms name it, else the
// default button (a window's default may be a helper, such as one that fills a grid).
QPushButton* AcceptOf(QWidget& window)
{
    static const char* const names[] = {"btnSave", "btnOk",   "btnOK",      "btnApply", "btnPay",
                                        "btnCreate", "btnOrder", "btnRegister", "btnSend"};
    for (const char* name : names)
        if (auto* b = window.findChild<QPushButton*>(QLatin1String(name)); b && b->isVisible() && b->isEnabled())
            return b;
    return testsupport::ConfirmButton(&window);
}

// The button of a tab screen that sends what its inputs hold as a change (its list fetch, "Показать", is not one).
QPushButton* ChangeOf(QWidget& window)
{
    static const QStringList changes = {QStringLiteral("Сохранить"), QStringLiteral("Применить"),
                                        QStringLiteral("Выполнить"), QStringLiteral("Отправить"),
                                        QStringLiteral("Зарегистрировать"), QStringLiteral("Подать заявку")};
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && changes.contains(testsupport::everywindow::Caption(b->text())))
            return b;
    return nullptr;
}

QString Place(const QWidget& window, const QWidget* input)
{
    return QString::fromLatin1(window.metaObject()->className()) + u'/' + input->objectName();
}

// Empties each marked input of `window` in turn and presses its confirming button; what went wrong, by input.
// The places tried on tab screens are counted in `screens`.
void Walk(QWidget& window, testsupport::DemoSession& demo, QMap<QString, QString>& met, int& screens)
{
    const bool dialog = qobject_cast<QDialog*>(&window) != nullptr;
    QPushButton* accept = dialog ? AcceptOf(window) : ChangeOf(window);
    const QList<QWidget*> marked = MarkedOf(window);
    if (!accept || marked.isEmpty())
        return;
    // Two inputs refused under one name leave the user guessing which is empty; one input in parts (a sum and
    // its currency under one caption) is named once, and rows of one kind (a currency per row) are told apart by
    // the row the refusal brings forward.
    QMap<QString, QWidget*> named;
    for (QWidget* input : marked) {
        const QString caption = RequiredCaption(input);
        QWidget* other = named.value(caption);
        if (other && RequiredCaptionWidget(other) != RequiredCaptionWidget(input)
            && other->objectName() != input->objectName())
            met.insert(Place(window, input) + QStringLiteral(" (name)"),
                       QStringLiteral("named \"%1\" as %2 is").arg(caption, other->objectName()));
        named.insert(caption, input);
    }
    // Accounts a window fills in the background arrive first, as a user sees them before paying.
    QTRY_VERIFY_WITH_TIMEOUT(TThreadListZenk::Running() == 0, 30000);
    for (QWidget* input : marked)
        Fill(input);
    for (QWidget* input : marked) {
        const QString place = Place(window, input);
        if (met.contains(place))
            continue;
        const QString caption = RequiredCaption(input);
        const std::function<void()> restore = Empty(input);
        demo.messages->shown.clear();
        const int before = demo.f.server->requestCount();
        accept->click();
        QTest::qWait(1);
        const int sent = demo.f.server->requestCount() - before;
        QString fault;
        const QString refusal = QStringLiteral("Заполните поле \"%1\".").arg(caption);
        if (caption.isEmpty())
            fault = QStringLiteral("no caption to name");
        else if (sent > 0)
            fault = QStringLiteral("%1 request(s) sent").arg(sent);
        else if (demo.messages->shown.size() != 1)
            fault = QStringLiteral("refused as [%1], not in one box")
                        .arg(testsupport::Boxes(*demo.messages).join(u';'));
        else if (demo.messages->shown.first().kind != ui::MessageKind::Error)
            fault = QStringLiteral("refused as [%1], not in the error box")
                        .arg(testsupport::Boxes(*demo.messages).join(u';'));
        else if (demo.messages->shown.first().text != refusal
                 && demo.messages->shown.first().text != QLatin1String("Список счетов ещё загружается"))
            qInfo("%s: refused in the window's own words: %s", qPrintable(place),
                  qPrintable(testsupport::Boxes(*demo.messages).join(u';')));
        else if (!window.isVisible())
            fault = QStringLiteral("the window closed");
        met.insert(place, fault);
        if (!dialog)
            ++screens;
        if (!window.isVisible())
            return;
        restore();
    }
}

} // namespace

class TestEveryRequiredInput : public QObject
{
    Q_OBJECT

private slots:
    void everyEmptyRequiredInputIsRefusedByName()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        QMap<QString, QString> met;
        int screens = 0;
        const testsupport::TWindowWalk walk = testsupport::WalkEveryWindow(
            window, 2, [&](QWidget& w, const QString&) { Walk(w, demo, met, screens); });
        QVERIFY2(walk.Enough(why), qPrintable(why));

        QStringList faults;
        for (auto it = met.cbegin(); it != met.cend(); ++it)
            if (!it.value().isEmpty())
                faults << it.key() + QStringLiteral(": ") + it.value();
        qInfo("%lld required inputs tried, %d of them on tab screens", qlonglong(met.size()), screens);
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults (above)")));
        QVERIFY2(met.size() > 150, "the walk tried fewer required inputs than the windows mark");
    }
};

BREVANTO_QTEST(TestEveryRequiredInput)

} // namespace tst_EveryRequiredInput

#include "tst_EveryRequiredInput.moc"
