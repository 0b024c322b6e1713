#include "shell/dialogs/SubdealerIdEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

QString DigitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

} // namespace

TSubdealerIdEdit::TSubdealerIdEdit(QWidget* parent, int length)
    : QLineEdit(parent), m_length(length)
{
    // No maxLength: it would cut a pasted "100 000 000 000 021" before its blanks are dropped. Keys are
    // refused below; whatever else edits the text (the context menu's paste) is cut to its digits here.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_pasteUncut)
            return;
        const QString digits = DigitsOf(text).left(m_length);
        if (digits != text)
            setText(digits);
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A raw paste passes here before it is cut to its digits; only the clean text counts.
        if (text.size() == m_length && text != m_last && DigitsOf(text) == text)
            emit IdComplete(text);
        m_last = text;
    });
}

QSize TSubdealerIdEdit::minimumSizeHint() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins text = textMargins();
    const QMargins own = contentsMargins();
    // The digits, the cursor and the edit's own inner margin of two pixels on either side.
    const int digits = fontMetrics().horizontalAdvance(QString(m_length, u'0')) + 1 + 4 + text.left() + text.right()
                       + own.left() + own.right();
    const QSize needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                   QSize(digits, QLineEdit::minimumSizeHint().height()), this);
    return QLineEdit::minimumSizeHint().expandedTo(QSize(needed.width(), 0));
}

QSize TSubdealerIdEdit::sizeHint() const
{
    return QLineEdit::sizeHint().expandedTo(QSize(minimumSizeHint().width(), 0));
}

void TSubdealerIdEdit::PasteDigits()
{
    if (isReadOnly())
        return;
    if (m_pasteUncut) {
        insert(QGuiApplication::clipboard()->text().remove(QLatin1Char('\n')).remove(QLatin1Char('\r')));
        return;
    }
    QString digits = DigitsOf(QGuiApplication::clipboard()->text());
    const int room = m_length - int(text().size()) + int(selectedText().size());
    digits.truncate(qMax(0, room));
    if (!digits.isEmpty() || hasSelectedText())
        insert(digits);
}

void TSubdealerIdEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        PasteDigits();
        event->accept();
        return;
    }
    // Anything printable that is not a digit is swallowed; copying, Backspace and moving stay.
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    const bool full = text().size() - selectedText().size() >= m_length;
    if (printable && (DigitsOf(typed) != typed || full)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
