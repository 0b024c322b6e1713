#pragma once

#include "core/text/DateText.h"
#include "shell/dialogs/TypedLineEdit.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>

class QAction;
class QCalendarWidget;
class QLayout;

// The one input of a date, a date with its time, a time of day or a month of a year. It shows its value by the
// program's one date rule ("15.06.2026", "15.06.2026 10:30:00", "10:30:00", "06.2026") and reads what is typed by
// ReadTypedDate, never by the locale: a whole date however it is typed (over a selection, at a click anywhere in
// the text, into an empty field, with or without dots, pasted). Entering it, by the keyboard or a click, selects all
// its text, and a key typed into a whole value starts a new one, so typing never lands inside the shown date. It
// refuses, naming its caption, a date that does not exist, one half typed, one outside its range, and emptiness
// unless it is optional; what it hands on is the value, which a window puts on the wire through WireDate.
//
// Its members keep the names of Qt's date edits (date, setDate, dateChanged, setMinimumDate, setCalendarPopup), so a
// screen reads the same whichever field it had; unlike those, a text that does not read gives an invalid value.
class TDateField : public TTypedLineEdit
{
    Q_OBJECT
public:
    using TKind = TTypedDateKind;

    // `caption` names the field in its messages ("С даты"); a trailing ":" is dropped.
    explicit TDateField(const QString& caption, QWidget* parent = nullptr, TKind kind = TKind::Date);
    TDateField(const QString& caption, TKind kind, QWidget* parent) : TDateField(caption, parent, kind) {}
    // Without a caption of its own the field is named by the label whose buddy it is, else by its tip.
    explicit TDateField(QWidget* parent = nullptr, TKind kind = TKind::Date) : TDateField(QString(), parent, kind) {}
    TDateField(const QDate& date, QWidget* parent);
    TDateField(const QDateTime& when, QWidget* parent);

    QString Caption() const;
    void SetCaption(const QString& caption);
    TKind Kind() const { return FKind; }

    // Whether an empty field is accepted, as "no date" (its value is then invalid). Not by default.
    void SetOptional(bool optional) { FOptional = optional; }
    bool Optional() const { return FOptional; }
    bool IsEmpty() const { return text().trimmed().isEmpty(); }
    // Shows the value as the server writes it ("2026-06-15 10:30:00") where a screen's own rule keeps that form; it
    // still reads a date typed day first.
    void SetServerForm(bool serverForm);

    // The value read from the text by the rule and the range; invalid when it does not read or the field is empty.
    QDate date() const { return dateTime().date(); }
    QDateTime dateTime() const;
    QTime time() const { return dateTime().time(); }
    // Shows `value` in the field's form; an invalid one empties the field. A value outside the range is shown as
    // the nearest end of it, as Qt's date edits do.
    void setDate(const QDate& date);
    void setDateTime(const QDateTime& when);
    void setTime(const QTime& time);

    // The values accepted, both ends included; 01.01.1900 to 31.12.9999 unless set. Narrowing the range past the
    // shown value moves the value to the range.
    void setMinimumDate(const QDate& date) { setMinimumDateTime(QDateTime(date, QTime(0, 0))); }
    void setMaximumDate(const QDate& date) { setMaximumDateTime(QDateTime(date, QTime(23, 59, 59))); }
    void setDateRange(const QDate& minimum, const QDate& maximum);
    void setMinimumDateTime(const QDateTime& when);
    void setMaximumDateTime(const QDateTime& when);
    QDate minimumDate() const { return FMinimum.date(); }
    QDate maximumDate() const { return FMaximum.date(); }
    QDateTime minimumDateTime() const { return FMinimum; }
    QDateTime maximumDateTime() const { return FMaximum; }

    // A button at the field's end opens a calendar to pick the day from.
    void setCalendarPopup(bool popup);
    bool calendarPopup() const { return FCalendarAction != nullptr; }

    // True with the value (invalid for an empty optional field); false with a message that names the field.
    bool Read(QDateTime& value, QString& error) const;
    // Read, and when it fails the error box, the focus on the field and everything typed kept.
    bool Take(QDateTime& value);
    bool Take(QDate& value);
    bool Take();

    // The text the field shows for `value` (empty for an invalid one).
    QString Shown(const QDateTime& value) const;

signals:
    // On every change of the value the text reads as, an invalid one when it stops reading or is emptied.
    void dateChanged(const QDate& date);
    void dateTimeChanged(const QDateTime& when);
    void timeChanged(const QTime& time);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTextChanged();
    void ShowCalendar();
    QDateTime Clamped(const QDateTime& value) const;
    QString FormText() const;

    QString FCaption;
    TKind FKind;
    bool FOptional = false;
    bool FServerForm = false;
    QDateTime FMinimum;
    QDateTime FMaximum;
    QDateTime FLastValue;
    QAction* FCalendarAction = nullptr;
    QPointer<QCalendarWidget> FCalendar;
};

// A date field with the object name `name` and `caption` in its messages, for building forms in one expression.
TDateField* NewDateField(QWidget* parent, const char* name, const QString& caption,
                         TDateField::TKind kind = TDateField::TKind::Date);

// Takes every date field `area` holds that the user can type into (shown and enabled), in their order: false
// after the error box of the first one refused. A screen calls it before it sends what its filters hold.
bool TakeDateFields(const QWidget* area);
// The same for the fields placed in a layout (and in the widgets and layouts it holds).
bool TakeDateFields(const QLayout* layout);
