/*
 * Finds the words a user sees beside an input and uses them to name that input in a refusal
 * message. InputRefusalText first checks that the refused field is one of the caller's parameters,
 * then ShownInputCaption searches the windows for the input that holds the character. InputCaption
 * turns that input into text, from its own property or from the widget InputCaptionWidget finds,
 * which CaptionText reads. Nothing is cached: each call walks the live widgets, so the result
 * depends on which windows are open and what they hold at that moment.
 */
#include "core/service/FieldCaption.h"

#include "core/text/TextUtils.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

// Trailing marks are peeled one per pass, with a trim after each, until a pass leaves the length
// unchanged. "&Sum: *" becomes "Sum: *", then "Sum:", then "Sum". A text made of marks alone ends
// up empty, which callers take as no caption.
QString cleaned(QString text)
{
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.simplified();
    for (;;) {
        const qsizetype before = text.size();
        if (text.endsWith(QLatin1Char('*')) || text.endsWith(QLatin1Char(':')))
            text.chop(1);
        text = text.trimmed();
        if (text.size() == before)
            return text;
    }
}

// A label whose text cleans to nothing, such as a lone "*", counts as no label. An item that holds
// a layout or a spacer has no widget and gives null too.
QLabel* labelOf(const QLayoutItem* item)
{
    if (!item)
        return nullptr;
    auto* label = qobject_cast<QLabel*>(item->widget());
    return label && !cleaned(label->text()).isEmpty() ? label : nullptr;
}

// The layout, somewhere under `layout`, that holds `widget` as one of its own items.
QLayout* holderOf(QLayout* layout, const QWidget* widget)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return layout;
        // An item that is a widget has no layout, so the recursion gets null and ends at once;
        // nested layouts are searched depth first.
        if (QLayout* inner = holderOf(item->layout(), widget))
            return inner;
    }
    return nullptr;
}

// The layout, somewhere under `layout`, that holds `inner` as one of its own items.
QLayout* outerOf(QLayout* layout, const QLayout* inner)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayout* item = layout->itemAt(i)->layout();
        if (item == inner)
            return layout;
        if (QLayout* found = outerOf(item, inner))
            return found;
    }
    return nullptr;
}

// The label that stands beside the input in its layout, or right above it.
QLabel* layoutLabel(const QWidget* input)
{
    const QWidget* parent = input->parentWidget();
    QLayout* layout = parent ? holderOf(parent->layout(), input) : nullptr;
    if (!layout)
        return nullptr;
    // The first input of a row laid out in a form's field or a grid's cell (a drop-down and its buttons, an amount
    // and its currency) is named by the row.
    if (!qobject_cast<QFormLayout*>(layout) && !qobject_cast<QGridLayout*>(layout)
        && layout->indexOf(const_cast<QWidget*>(input)) == 0) {
        // Null when the row is the parent's top layout; both casts below then fail and the search
        // goes on in the row itself, where a first item has nothing before it.
        QLayout* outer = outerOf(parent->layout(), layout);
        if (auto* form = qobject_cast<QFormLayout*>(outer))
            if (auto* l = qobject_cast<QLabel*>(form->labelForField(layout)))
                return cleaned(l->text()).isEmpty() ? nullptr : l;
        if (auto* grid = qobject_cast<QGridLayout*>(outer)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(layout), &row, &column, &rows, &columns);
            // Unlike the search for an input placed directly in a grid, this looks at the one cell
            // to the left and not at the row above.
            if (column > 0)
                return labelOf(grid->itemAtPosition(row, column - 1));
        }
    }
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(input))))
            return cleaned(l->text()).isEmpty() ? nullptr : l;
        return nullptr;
    }
    const int index = layout->indexOf(const_cast<QWidget*>(input));
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        // Empty cells are skipped, but the first occupied one ends the walk. With the input in
        // column 3, nothing in column 2 and a label in column 1, that label is taken; if column 2
        // held another input, the label would belong to that one, and the cell above is tried
        // instead.
        for (int c = column - 1; c >= 0; --c) {
            const QLayoutItem* item = grid->itemAtPosition(row, c);
            if (!item)
                continue;
            if (QLabel* label = labelOf(item))
                return label;
            break;
        }
        return row > 0 ? labelOf(grid->itemAtPosition(row - 1, column)) : nullptr;
    }
    // In other layouts the label must be the item directly before the input.
    return index > 0 ? labelOf(layout->itemAt(index - 1)) : nullptr;
}

bool isInput(const QWidget* w)
{
    // A combo box's and a spin box's own line edit is the box's text: the box is the input.
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QComboBox*>(w->parentWidget()) && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w);
}

// Makes a sent value comparable with a widget's text: "a\r\nb " and "a\nb" come out equal.
QString sameLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.trimmed();
}

} // namespace

QWidget* InputCaptionWidget(const QWidget* input)
{
    if (!input)
        return nullptr;
    // An explicit buddy wins over position, so it is looked for across the whole window before the
    // layout is considered.
    if (const QWidget* window = input->window())
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == input && !cleaned(label->text()).isEmpty())
                return label;
    if (QLabel* label = layoutLabel(input))
        return label;
    if (auto* box = qobject_cast<QGroupBox*>(input->parentWidget())) {
        // The count covers inputs at any depth in the box. With two or more the title names the
        // group, not one of them, so it is not used.
        int inputs = 0;
        for (const QWidget* w : box->findChildren<QWidget*>())
            inputs += isInput(w) ? 1 : 0;
        if (inputs == 1 && !cleaned(box->title()).isEmpty())
            return box;
    }
    // A placeholder is no caption: it is as often an example or a search hint.
    return nullptr;
}

QString CaptionText(const QWidget* captionWidget)
{
    if (const auto* label = qobject_cast<const QLabel*>(captionWidget))
        return cleaned(label->text());
    if (const auto* box = qobject_cast<const QGroupBox*>(captionWidget))
        return cleaned(box->title());
    if (const auto* button = qobject_cast<const QAbstractButton*>(captionWidget))
        return cleaned(button->text());
    return {};
}

QString InputCaption(const QWidget* input)
{
    if (!input)
        return {};
    const QVariant own = input->property("caption");
    if (own.isValid() && !own.toString().isEmpty())
        return cleaned(own.toString());
    return CaptionText(InputCaptionWidget(input));
}

QString ShownInputCaption(const QString& value, const QString& character)
{
    // Every string contains the empty string, so without this check each input would seem to hold
    // the character.
    if (character.isEmpty() || !qApp)
        return {};
    // The modal window first, then the active one, then every shown window: the first of them with an input that
    // holds the character decides. A window without such an input (the wait window over a request) says nothing.
    QList<QList<QWidget*>> tiers;
    if (QWidget* modal = QApplication::activeModalWidget())
        tiers.append({modal});
    if (QWidget* active = QApplication::activeWindow())
        tiers.append({active});
    QList<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown.append(top);
    tiers.append(shown);
    const QString wanted = sameLines(value);
    for (const QList<QWidget*>& windows : tiers) {
        QList<const QWidget*> holding, same;
        for (QWidget* window : windows) {
            QList<QWidget*> widgets = window->findChildren<QWidget*>();
            // findChildren leaves out the window itself, which may be an input of its own.
            widgets.prepend(window);
            for (const QWidget* w : widgets) {
                // Inputs on a hidden page of the window are passed over, since the user could not
                // find them by the caption.
                if (!isInput(w) || !w->isVisibleTo(window))
                    continue;
                const QString text = InputText(w);
                if (!text.contains(character))
                    continue;
                holding.append(w);
                if (sameLines(text) == wanted)
                    same.append(w);
            }
        }
        if (holding.isEmpty())
            continue;
        // One exact match settles it among several holders. If two inputs hold the character and
        // one equals the value, that one is named; if both equal it, `found` is the list of two
        // and the answer is empty, as a guess could name the wrong input.
        const QList<const QWidget*>& found = same.size() == 1 ? same : holding;
        return found.size() == 1 ? InputCaption(found.first()) : QString();
    }
    return {};
}

QString InputText(const QWidget* input)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(input))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(input))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(input))
        return rich->toPlainText();
    // A fixed list with no chosen entry has no text, while an editable one may hold typed text at
    // index -1.
    if (const auto* combo = qobject_cast<const QComboBox*>(input))
        return combo->currentIndex() < 0 && !combo->isEditable() ? QString() : combo->currentText();
    return QString();
}

QString InputRefusalText(const IHybridArrayPtr& params, const TRefusedCharacter& refused)
{
    if (refused.character.isEmpty() || !params)
        return {};
    const TArrayOfNames names = params->GetNames();
    // The caller's names go through TrimControls before the comparison, so one that differs from
    // the refused field just by what that strips still matches.
    if (std::none_of(names.cbegin(), names.cend(), [&](const QString& n) { return TrimControls(n) == refused.field; }))
        return {};
    const QString caption = ShownInputCaption(refused.value, refused.character);
    return UnencodableCharacterMessage(caption.isEmpty() ? refused.field : caption, refused.character);
}
