#include "shell/dialogs/RequiredInput.h"

#include "shell/dialogs/FieldRefusal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <vector>

namespace {

const char* const kRequiredProperty = "requiredInput";
const char* const kCaptionProperty = "requiredCaption";
const char* const kNameProperty = "requiredName";
const QString kStar = QStringLiteral(" *");
// What a background list shows until its items arrive; it is never an item.
const QString kLoadingText = QStringLiteral("Идет загрузка...");

// Where the focus goes for a refused input: the input, or the first control of a radio group or a row.
QWidget* FocusOf(QWidget* input)
{
    if (!input || input->focusPolicy() != Qt::NoFocus)
        return input;
    for (QWidget* w : input->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && w->isEnabled())
            return w;
    return input;
}

bool Refuse(QWidget* input, const QString& text)
{
    RefuseTypedField(FocusOf(input), text);
    return false;
}

QString WithStar(QString text, bool star)
{
    while (text.endsWith(kStar))
        text.chop(kStar.size());
    return star ? text + kStar : text;
}

void DrawStar(QWidget* caption, bool star)
{
    if (auto* label = qobject_cast<QLabel*>(caption))
        label->setText(WithStar(label->text(), star));
    else if (auto* box = qobject_cast<QGroupBox*>(caption))
        box->setTitle(WithStar(box->title(), star));
    else if (auto* button = qobject_cast<QAbstractButton*>(caption))
        button->setText(WithStar(button->text(), star));
}

QWidget* FindCaption(QWidget* input);

QWidget* CaptionOf(const QWidget* input)
{
    return qobject_cast<QWidget*>(input->property(kCaptionProperty).value<QObject*>());
}

// The caption of a marked input as the window shows it.
QString ShownCaption(QWidget* input)
{
    const QString name = input->property(kNameProperty).toString();
    QWidget* caption = CaptionOf(input);
    if (!caption) {
        // Marked before its form was placed in the window: named now that it is.
        caption = FindCaption(input);
        if (caption) {
            input->setProperty(kCaptionProperty, QVariant::fromValue<QObject*>(caption));
            DrawStar(caption, true);
        }
    }
    if (!name.isEmpty())
        return name;
    const QString own = CaptionText(caption);
    return own.isEmpty() ? InputCaption(input) : own;
}

QString LoadingRefusal(const QWidget* input)
{
    const QVariant loading = input->property(kListLoadingProperty);
    return loading.isValid() ? loading.toString() : QString();
}

// A picker field or a row of its own: the line the user types or a picker fills.
const QLineEdit* LineOf(const QWidget* input)
{
    for (const QLineEdit* line : input->findChildren<const QLineEdit*>())
        if (!qobject_cast<const QComboBox*>(line->parentWidget()))
            return line;
    return nullptr;
}

QWidget* FindCaption(QWidget* input)
{
    if (qobject_cast<QGroupBox*>(input))
        return input;   // a radio group named by its own title
    if (QWidget* caption = InputCaptionWidget(input))
        return caption;
    // An input that stands in a row of its own (a picker field's line and its button) is named beside the row.
    for (const QWidget* row = input->parentWidget(); row && !row->isWindow(); row = row->parentWidget()) {
        if (qobject_cast<const QGroupBox*>(row))
            break;
        if (QWidget* caption = InputCaptionWidget(row))
            return caption;
    }
    return nullptr;
}

// A marked input may be built before its form joins the window: it is named, and its caption starred, once shown.
class TCaptionOnShow : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* input = qobject_cast<QWidget*>(watched); input && IsMarkedRequired(input))
                ShownCaption(input);
        return false;
    }
};

// The page of a tab widget, when `w` is one.
QTabWidget* TabsOf(const QWidget* w)
{
    const QWidget* stack = w->parentWidget();
    return stack && qobject_cast<const QStackedWidget*>(stack) ? qobject_cast<QTabWidget*>(stack->parentWidget())
                                                                : nullptr;
}

// Whether the user can reach the input: enabled, and shown once its tab is chosen. An input hidden on purpose, or
// on a page of its own that the window does not show (a mode that is off), is not asked for.
bool Reachable(const QWidget* input, const QWidget* window)
{
    if (!input->isEnabled())
        return false;
    for (const QWidget* w = input; w && w != window; w = w->parentWidget())
        if (w->isHidden() && !TabsOf(w))
            return false;
    return true;
}

// Where the user meets an input reading the window: the pages of the tabs it stands on, outermost first, then its
// row and column in the window.
std::vector<int> ReadingPlace(const QWidget* input, const QWidget* window)
{
    std::vector<int> place;
    const QWidget* outermost = input;
    for (const QWidget* w = input; w && w != window; w = w->parentWidget())
        if (const QTabWidget* tabs = TabsOf(w)) {
            place.insert(place.begin(), tabs->indexOf(const_cast<QWidget*>(w)));
            outermost = tabs;
        }
    const QPoint tabsAt = outermost->mapTo(window, QPoint(0, 0));
    place.insert(place.begin(), {tabsAt.y(), tabsAt.x()});
    const QPoint at = input->mapTo(window, QPoint(0, 0));
    place.push_back(at.y());
    place.push_back(at.x());
    return place;
}

} // namespace

void MarkRequired(QWidget* input, bool required, QWidget* caption)
{
    if (!input)
        return;
    QWidget* shown = caption ? caption : CaptionOf(input);
    if (!shown)
        shown = FindCaption(input);
    input->setProperty(kRequiredProperty, required);
    input->setProperty(kCaptionProperty, QVariant::fromValue<QObject*>(shown));
    DrawStar(shown, required);
    if (!required || shown)
        return;
    static TCaptionOnShow* const onShow = new TCaptionOnShow;
    input->removeEventFilter(onShow);
    input->installEventFilter(onShow);
}

void MarkRequired(QLayout* row, bool required)
{
    for (int i = 0; row && i < row->count(); ++i) {
        QWidget* w = row->itemAt(i)->widget();
        if (w && !qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) {
            MarkRequired(w, required);
            return;
        }
    }
}

void AddRequiredRow(QFormLayout* form, const QString& caption, QWidget* input)
{
    form->addRow(caption, input);
    MarkRequired(input);
}

void AddRequiredRow(QFormLayout* form, const QString& caption, QLayout* row)
{
    form->addRow(caption, row);
    MarkRequired(row);
}

QString RequiredCaption(QWidget* input)
{
    return input ? ShownCaption(input) : QString();
}

QWidget* RequiredCaptionWidget(const QWidget* input)
{
    return input ? CaptionOf(input) : nullptr;
}

void SetRequiredName(QWidget* input, const QString& name)
{
    if (input)
        input->setProperty(kNameProperty, name);
}

bool IsMarkedRequired(const QWidget* input)
{
    return input && input->property(kRequiredProperty).toBool();
}

bool IsEmptyInput(const QWidget* input)
{
    if (!input)
        return true;
    if (!LoadingRefusal(input).isEmpty())
        return true;
    // A date or a number in a spin box always holds one.
    if (qobject_cast<const QAbstractSpinBox*>(input))
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(input)) {
        const QString text = combo->currentText().trimmed();
        if (combo->currentIndex() < 0)
            return !combo->isEditable() || text.isEmpty() || text == kLoadingText;
        return text.isEmpty() && combo->currentData().toString().isEmpty();
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(input); line && !line->inputMask().isEmpty()) {
        // A masked line shows its separators when nothing is typed.
        for (const QChar c : line->text())
            if (c.isLetterOrNumber())
                return false;
        return true;
    }
    if (qobject_cast<const QLineEdit*>(input) || qobject_cast<const QPlainTextEdit*>(input)
        || qobject_cast<const QTextEdit*>(input))
        return InputText(input).trimmed().isEmpty();
    if (const auto* list = qobject_cast<const QListWidget*>(input)) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() != Qt::Unchecked || list->item(i)->isSelected())
                return false;
        return true;
    }
    if (const auto* tree = qobject_cast<const QTreeWidget*>(input)) {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
            if ((*it)->checkState(0) != Qt::Unchecked)
                return false;
        return true;
    }
    const auto radios = input->findChildren<const QRadioButton*>();
    if (!radios.isEmpty()) {
        for (const QRadioButton* radio : radios)
            if (radio->isChecked())
                return false;
        return true;
    }
    if (const QLineEdit* line = LineOf(input))
        return line->text().trimmed().isEmpty();
    // A row of toggles (the weekdays a bonus is paid on): one of them pressed at least.
    bool toggles = false;
    for (const QAbstractButton* button : input->findChildren<const QAbstractButton*>()) {
        if (!button->isCheckable())
            continue;
        if (button->isChecked())
            return false;
        toggles = true;
    }
    return toggles;
}

bool RequiredFilled(QWidget* window)
{
    if (!window)
        return true;
    QList<QWidget*> empty;
    for (QWidget* input : window->findChildren<QWidget*>())
        if (IsMarkedRequired(input) && Reachable(input, window) && IsEmptyInput(input))
            empty << input;
    if (empty.isEmpty())
        return true;
    // The one named is the first the user meets: on the first page of the tabs, then from the top down; inputs
    // not placed yet (a page never shown) keep the order they were made in.
    const auto first = std::min_element(empty.cbegin(), empty.cend(), [window](QWidget* a, QWidget* b) {
        return ReadingPlace(a, window) < ReadingPlace(b, window);
    });
    return RequireFilled(*first, ShownCaption(*first));
}

bool RequireFilled(QWidget* input, const QString& caption)
{
    if (!IsEmptyInput(input))
        return true;
    const QString loading = input ? LoadingRefusal(input) : QString();
    if (!loading.isEmpty())
        return Refuse(input, loading);
    return RefuseMissing(input, caption);
}

bool RefuseMissing(QWidget* focus, const QString& caption)
{
    return Refuse(focus, QStringLiteral("Заполните поле \"%1\".").arg(caption));
}

bool RequireDigits(QWidget* input, const QString& caption, int digits, bool optional)
{
    const QString text = InputText(input).trimmed();
    if (text.isEmpty() && optional)
        return true;
    bool allDigits = text.size() == digits;
    for (const QChar c : text)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    if (allDigits)
        return true;
    return Refuse(input, QStringLiteral("Поле \"%1\" должно содержать %2 цифр.").arg(caption).arg(digits));
}

void SetPhoneInput(QLineEdit* edit, bool wildcards)
{
    if (!edit)
        return;
    const QString signs = wildcards ? QStringLiteral("[0-9+() %?\\-]*") : QStringLiteral("[0-9+() \\-]*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(signs), edit));
}
