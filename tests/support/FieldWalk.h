#pragma once

// A walk that checks every typed field of one kind in each window an operation shows, once a field.
#include "tests/support/ModalCloser.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace testsupport {

// Where in the program a field was met: its screen's or window's class and its own object name.
inline QString FieldPlace(const QWidget& field)
{
    const QWidget* owner = field.parentWidget();
    while (owner && !owner->isWindow() && !owner->inherits("TChildForm"))
        owner = owner->parentWidget();
    return QString::fromLatin1(owner ? owner->metaObject()->className() : "?") + u'/' + field.objectName();
}

// The fault of a field whose messages would not name it; empty when `caption` does.
inline QString CaptionFault(const QWidget& field, const QString& caption)
{
    const QString shown = caption.trimmed();
    return shown.isEmpty() || shown == field.objectName() ? FieldPlace(field) + QStringLiteral(": no caption for its messages")
                                                           : QString();
}

// Logs the fields a walk reached (`what` names their kind) and every fault found; the faults, in order of place.
inline QStringList WalkFaults(const QMap<QString, QStringList>& met, const char* what)
{
    QStringList faults;
    for (auto it = met.cbegin(); it != met.cend(); ++it)
        faults << it.value();
    qInfo("%lld %s reached: %s", qlonglong(met.size()), what, qPrintable(met.keys().join(QStringLiteral(", "))));
    for (const QString& fault : faults)
        qWarning("%s", qPrintable(fault));
    return faults;
}

// Hands every field of type TField under `root` not met before to `faults`, keeping what it found in `met` by the
// field's place.
template <class TField>
void CheckFields(QWidget& root, QMap<QString, QStringList>& met, const std::function<QStringList(TField&)>& faults)
{
    for (TField* field : root.findChildren<TField*>()) {
        const QString place = FieldPlace(*field);
        if (!met.contains(place))
            met.insert(place, faults(*field));
    }
}

// Runs an operation and hands every field of type TField of the windows it shows to `faults`: the modal ones
// once they stand still, before they are dismissed, and the rest once the operation returned. `met` holds the
// faults found by the place of each field.
template <class TField>
class TFieldWalker
{
public:
    explicit TFieldWalker(std::function<QStringList(TField&)> faults) : FFaults(std::move(faults))
    {
        FCloser.StillTicks = 5;
        FCloser.Inspect = [this](QWidget& w) { Inspect(w); };
    }
    void Run(const std::function<void()>& operation, QWidget& keep)
    {
        RunAndInspectNewWindows(operation, &keep, [this](QWidget& w) { Inspect(w); });
        Inspect(keep);
    }
    void Inspect(QWidget& root) { CheckFields<TField>(root, met, FFaults); }

    QMap<QString, QStringList> met;

private:
    std::function<QStringList(TField&)> FFaults;
    ModalCloser FCloser;
};

} // namespace testsupport
