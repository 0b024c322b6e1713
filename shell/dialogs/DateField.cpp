/*
 * Holds a date, a time or a month as text that the user types freely, and turns it into a value on
 * demand. Read parses the text, checks it against the limits and words the refusal; dateTime and
 * Take stand on it. Values set by code go through setDateTime, which brings them into the limits
 * and writes the text. A change of text runs OnTextChanged, which compares the value read with
 * FLastValue and emits the change signals if they differ. TakeDateFields applies Take to the
 * fields of a whole form.
 */
#include "shell/dialogs/DateField.h"

#include "shell/dialogs/FieldRefusal.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>

namespace {

// These two also stand for "no limit set": Read compares the limits with them to choose its
// message.
const QDate kEarliest(1900, 1, 1);
const QDate kLatest(9999, 12, 31);
// Qt's date edits keep the time of a date-only value at midnight; a time of day is kept on a fixed day.
const QDate kTimeDay(2000, 1, 1);

QString TrimmedCaption(const QString& caption)
{
    QString text = caption.trimmed();
    while (text.endsWith(u':') || text.endsWith(u'*'))
        text = text.chopped(1).trimmed();
    return text;
}

// What the user is asked to type, in the words of the messages.
QString FormHint(TTypedDateKind kind)
{
    switch (kind) {
    case TTypedDateKind::Date:
        return QStringLiteral("ДД.ММ.ГГГГ");
    case TTypedDateKind::DateTime:
        return QStringLiteral("ДД.ММ.ГГГГ чч:мм:сс");
    case TTypedDateKind::Time:
        return QStringLiteral("чч:мм:сс");
    case TTypedDateKind::MonthYear:
        return QStringLiteral("ММ.ГГГГ");
    }
    return QString();
}

// Backspace also carries one character of text but is not in this set, and keys with Ctrl, Alt or
// Meta are left out, so neither makes keyPressEvent clear the field.
bool IsTypedCharacter(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = text.front();
    return c.isDigit() || c == u'.' || c == u':' || c == u'-' || c == u' ';
}

}   // namespace

TDateField::TDateField(const QString& caption, QWidget* parent, TKind kind)
    : TTypedLineEdit(parent), FKind(kind), FMinimum(kEarliest, QTime(0, 0)), FMaximum(kLatest, QTime(23, 59, 59))
{
    SetCaption(caption);
    setPlaceholderText(FormHint(kind));
    connect(this, &QLineEdit::textChanged, this, &TDateField::OnTextChanged);
    // Room for the whole form, so that a date is never scrolled in its box.
    const QString widest = kind == TKind::Time        ? QStringLiteral("00:00:00")
                           : kind == TKind::MonthYear ? QStringLiteral("00.0000")
                           : kind == TKind::DateTime  ? QStringLiteral("00.00.0000 00:00:00")
                                                      : QStringLiteral("00.00.0000");
    setMinimumWidth(fontMetrics().horizontalAdvance(widest + QStringLiteral("00")) + 16);
}

TDateField::TDateField(const QDate& date, QWidget* parent) : TDateField(QString(), parent, TKind::Date)
{
    setDate(date);
}

TDateField::TDateField(const QDateTime& when, QWidget* parent) : TDateField(QString(), parent, TKind::DateTime)
{
    setDateTime(when);
}

// Looked up on each call, as a label or an accessible name may be set after the field is built.
// The field's own caption goes first, then a label whose buddy it is, the accessible name and the
// tooltip; with none of them the result is empty.
QString TDateField::Caption() const
{
    if (!FCaption.isEmpty())
        return FCaption;
    if (const QWidget* top = window()) {
        for (const QLabel* label : top->findChildren<QLabel*>())
            if (label->buddy() == this && !TrimmedCaption(label->text()).isEmpty())
                return TrimmedCaption(QString(label->text()).remove(u'&'));
    }
    if (!accessibleName().trimmed().isEmpty())
        return TrimmedCaption(accessibleName());
    return TrimmedCaption(toolTip());
}

void TDateField::SetCaption(const QString& caption)
{
    FCaption = TrimmedCaption(caption);
}

void TDateField::SetServerForm(bool serverForm)
{
    // Read first and written back in the new form; a text that does not read, or lies outside the
    // limits, stays as typed.
    const QDateTime value = dateTime();
    FServerForm = serverForm;
    if (value.isValid())
        setDateTime(value);
}

QString TDateField::FormText() const
{
    switch (FKind) {
    case TKind::Date:
        return FServerForm ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("dd.MM.yyyy");
    case TKind::DateTime:
        return FServerForm ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("dd.MM.yyyy hh:mm:ss");
    case TKind::Time:
        return QStringLiteral("hh:mm:ss");
    case TKind::MonthYear:
        return QStringLiteral("MM.yyyy");
    }
    return QString();
}

QString TDateField::Shown(const QDateTime& value) const
{
    if (!value.isValid())
        return QString();
    // The day-first forms are the program's one rule; only the time of day and the month need their own pattern.
    if (!FServerForm && FKind == TKind::Date)
        return FormatDate(value.date());
    if (!FServerForm && FKind == TKind::DateTime)
        return FormatDateTime(value);
    return value.toString(FormText());
}

// Outside a DateTime field a limit counts by its day. With a minimum of 10.06.2026 12:00 the date
// 10.06.2026 stands at midnight, below the limit, and comes back as 10.06.2026 00:00, the same
// day. A time is not limited, as its day is a fixed one.
QDateTime TDateField::Clamped(const QDateTime& value) const
{
    if (FKind == TKind::Time || !value.isValid())
        return value;
    if (value < FMinimum)
        return FKind == TKind::DateTime ? FMinimum : QDateTime(FMinimum.date(), QTime(0, 0));
    if (value > FMaximum)
        return FKind == TKind::DateTime ? FMaximum : QDateTime(FMaximum.date(), QTime(0, 0));
    return value;
}

QDateTime TDateField::dateTime() const
{
    QDateTime value;
    QString error;
    if (!Read(value, error))
        return QDateTime();
    return value;
}

void TDateField::setDate(const QDate& date)
{
    // A DateTime field keeps its time of day; when it has none, QDateTime takes midnight for the
    // invalid time.
    setDateTime(date.isValid() ? QDateTime(date, FKind == TKind::DateTime ? time() : QTime(0, 0)) : QDateTime());
}

// The value is reduced to what the kind keeps before it is clamped: midnight for a date, the first
// day for a month. A value outside the limits is moved to the nearest one here, while a typed one
// is refused by Read. An invalid value empties the field.
void TDateField::setDateTime(const QDateTime& when)
{
    QDateTime value = when;
    if (value.isValid() && FKind != TKind::DateTime && FKind != TKind::Time)
        value.setTime(QTime(0, 0));
    if (value.isValid() && FKind == TKind::MonthYear)
        value.setDate(QDate(value.date().year(), value.date().month(), 1));
    setText(Shown(Clamped(value)));
}

void TDateField::setTime(const QTime& time)
{
    if (FKind == TKind::Time) {
        setDateTime(time.isValid() ? QDateTime(kTimeDay, time) : QDateTime());
        return;
    }
    const QDate day = date();
    if (day.isValid() && time.isValid())
        setDateTime(QDateTime(day, time));
}

void TDateField::setDateRange(const QDate& minimum, const QDate& maximum)
{
    setMinimumDate(minimum);
    setMaximumDate(maximum);
}

void TDateField::setMinimumDateTime(const QDateTime& when)
{
    if (!when.isValid())
        return;
    FMinimum = when;
    // The limit set last wins and pulls the other along, which keeps the minimum from passing the
    // maximum.
    if (FMaximum < FMinimum)
        FMaximum = FMinimum;
    // No value although the text parses means the date now lies outside the limits. It is set
    // again and so clamped: with 01.02.2026 in the field and a new minimum of 10.02.2026, the
    // field shows 10.02.2026. A text that does not parse is left alone.
    const QDateTime value = dateTime();
    QDateTime typed;
    if (!value.isValid() && ReadTypedDate(text(), FKind, typed) == TTypedDateFault::None)
        setDateTime(typed);
}

void TDateField::setMaximumDateTime(const QDateTime& when)
{
    if (!when.isValid())
        return;
    FMaximum = when;
    if (FMinimum > FMaximum)
        FMinimum = FMaximum;
    const QDateTime value = dateTime();
    QDateTime typed;
    if (!value.isValid() && ReadTypedDate(text(), FKind, typed) == TTypedDateFault::None)
        setDateTime(typed);
}

bool TDateField::Read(QDateTime& value, QString& error) const
{
    error.clear();
    const QString typed = text().trimmed();
    switch (ReadTypedDate(typed, FKind, value)) {
    case TTypedDateFault::None:
        break;
    case TTypedDateFault::Empty:
        if (FOptional)
            return true;
        error = QStringLiteral("Заполните поле \"%1\".").arg(Caption());
        return false;
    case TTypedDateFault::Malformed:
        error = QStringLiteral("В поле \"%1\" должна быть дата в виде %2, а не \"%3\".")
                    .arg(Caption(), FormHint(FKind), typed);
        if (FKind == TKind::Time)
            error = QStringLiteral("В поле \"%1\" должно быть время в виде %2, а не \"%3\".")
                        .arg(Caption(), FormHint(FKind), typed);
        return false;
    case TTypedDateFault::Impossible:
        error = QStringLiteral("В поле \"%1\" указана несуществующая дата: \"%2\".").arg(Caption(), typed);
        if (FKind == TKind::Time)
            error = QStringLiteral("В поле \"%1\" указано несуществующее время: \"%2\".").arg(Caption(), typed);
        return false;
    }
    // Only a DateTime field compares the time of day. In a date field a maximum of 10.06.2026
    // 12:00 still accepts 10.06.2026, and a time field skips the check.
    const bool early = FKind == TKind::DateTime ? value < FMinimum : value.date() < FMinimum.date();
    const bool late = FKind == TKind::DateTime ? value > FMaximum : value.date() > FMaximum.date();
    if (FKind != TKind::Time && (early || late)) {
        const bool lowSet = FMinimum.date() != kEarliest;
        const bool highSet = FMaximum.date() != kLatest;
        const QString low = Shown(FMinimum);
        const QString high = Shown(FMaximum);
        if (lowSet && highSet)
            error = QStringLiteral("В поле \"%1\" должна быть дата от %2 до %3.").arg(Caption(), low, high);
        else if (highSet)
            error = QStringLiteral("В поле \"%1\" должна быть дата не позже %2.").arg(Caption(), high);
        else
            error = QStringLiteral("В поле \"%1\" должна быть дата не раньше %2.").arg(Caption(), low);
        // ReadTypedDate has already filled `value`, so the refused date is wiped before it can
        // reach a caller of Take.
        value = QDateTime();
        return false;
    }
    return true;
}

bool TDateField::Take(QDateTime& value)
{
    QString error;
    if (Read(value, error))
        return true;
    RefuseTypedField(this, error);
    return false;
}

bool TDateField::Take(QDate& value)
{
    QDateTime when;
    const bool read = Take(when);
    value = when.date();
    return read;
}

bool TDateField::Take()
{
    QDateTime ignored;
    return Take(ignored);
}

void TDateField::OnTextChanged()
{
    const QDateTime value = dateTime();
    // Runs on each change of the text, but a text that stays unreadable gives the same invalid
    // value and signals nothing; the signals go out once when a value is lost and again when a new
    // one reads.
    if (value == FLastValue && value.isValid() == FLastValue.isValid())
        return;
    // Stored before the signals, so that a slot that sets the field again is compared with the
    // current value.
    FLastValue = value;
    emit dateTimeChanged(value);
    emit dateChanged(value.date());
    emit timeChanged(value.time());
}

void TDateField::setCalendarPopup(bool popup)
{
    if (popup == calendarPopup() || FKind == TKind::Time)
        return;
    if (!popup) {
        removeAction(FCalendarAction);
        delete FCalendarAction;
        FCalendarAction = nullptr;
        return;
    }
    FCalendarAction = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    FCalendarAction->setObjectName(QStringLiteral("actCalendar"));
    FCalendarAction->setToolTip(QStringLiteral("Выбрать дату в календаре"));
    connect(FCalendarAction, &QAction::triggered, this, &TDateField::ShowCalendar);
}

void TDateField::ShowCalendar()
{
    if (!FCalendar) {
        FCalendar = new QCalendarWidget(this);
        FCalendar->setObjectName(QStringLiteral("calendar"));
        FCalendar->setWindowFlags(Qt::Popup);
        FCalendar->setFirstDayOfWeek(Qt::Monday);
        connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate& day) {
            if (FKind == TKind::DateTime) {
                const QTime kept = time().isValid() ? time() : QTime(0, 0);
                setDateTime(QDateTime(day, kept));
            } else {
                setDate(day);
            }
            FCalendar->hide();
            setFocus(Qt::PopupFocusReason);
            selectAll();
        });
    }
    // Set at each opening, since the calendar is built once and the limits may have moved since.
    FCalendar->setDateRange(FMinimum.date(), FMaximum.date());
    const QDate shown = date().isValid() ? date() : QDate::currentDate();
    FCalendar->setSelectedDate(shown);
    // Gives the calendar its size before the lines below place it by width and height.
    FCalendar->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // On a screen from 0 to 1919 a calendar 300 wide starts at 1619 at most. The inner
        // std::max covers a calendar wider than the screen, as std::clamp needs its lower bound
        // not above the upper one.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - FCalendar->width())));
        if (at.y() + FCalendar->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - FCalendar->height());
    }
    FCalendar->move(at);
    FCalendar->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
}

void TDateField::keyPressEvent(QKeyEvent* event)
{
    // A key typed into a whole value with no selection starts a new value: "15.06.2026" typed after a click into
    // "11.12.2026" would otherwise land among its digits and read as another date or none.
    if ((IsTypedCharacter(event) || event->matches(QKeySequence::Paste)) && !hasSelectedText() && !isReadOnly()) {
        QDateTime whole;
        // Only a text in the field's own full form is replaced; a date that reads but is written
        // another way stays open to editing.
        if (ReadTypedDate(text(), FKind, whole) == TTypedDateFault::None && text() == Shown(whole))
            clear();
    }
    TTypedLineEdit::keyPressEvent(event);
}

TDateField* NewDateField(QWidget* parent, const char* name, const QString& caption, TDateField::TKind kind)
{
    auto* field = new TDateField(caption, parent, kind);
    field->setObjectName(QLatin1String(name));
    return field;
}

namespace {

// Visibility is judged up to `area`, so a field on an area that is itself hidden still counts,
// while one hidden inside it does not.
bool Typable(const TDateField* field, const QWidget* area)
{
    return field->isEnabled() && !field->isReadOnly() && field->isVisibleTo(area);
}

void CollectDateFields(const QLayout* layout, QList<TDateField*>& fields)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // findChildren leaves out the widget it is called on, so the widget itself is tested
        // first.
        if (QWidget* widget = item->widget()) {
            if (auto* field = qobject_cast<TDateField*>(widget))
                fields.append(field);
            fields.append(widget->findChildren<TDateField*>());
        } else if (const QLayout* inner = item->layout()) {
            CollectDateFields(inner, fields);
        }
    }
}

} // namespace

bool TakeDateFields(const QWidget* area)
{
    if (!area)
        return true;
    // Stops at the first refusal, so the user meets one message at a time.
    for (TDateField* field : area->findChildren<TDateField*>())
        if (Typable(field, area) && !field->Take())
            return false;
    return true;
}

bool TakeDateFields(const QLayout* layout)
{
    if (!layout)
        return true;
    QList<TDateField*> fields;
    // Widgets in a layout are child objects of the parent widget, not of the layout. findChildren
    // on the layout would miss them, so its items are walked.
    CollectDateFields(layout, fields);
    // A layout not yet put on a widget has no area to judge by; its fields are then taken without
    // the Typable test.
    const QWidget* area = layout->parentWidget();
    for (TDateField* field : fields)
        if ((!area || Typable(field, area)) && !field->Take())
            return false;
    return true;
}
