/*
 * Builds a group box with one line edit for each schedule parameter and moves texts between the
 * edits and their parameter names. ParamNames sets the order, and FEdits follows it index by
 * index, which Edit, Load and Values rely on.
 */
#include "shell/dialogs/WorkSchedule.h"

#include "core/service/GridFill.h"

#include <QFormLayout>
#include <QLineEdit>

const QStringList& TWorkScheduleBox::ParamNames()
{
    static const QStringList names{"monday_time",   "tuesday_time",  "wednesday_time", "thursday_time",
                                   "friday_time",   "saturday_time", "sunday_time",    "lunch_time"};
    return names;
}

TWorkScheduleBox::TWorkScheduleBox(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    // Paired with ParamNames by index, so the eighth caption belongs to "lunch_time"; adding or
    // moving an entry in one list needs the same change in the other.
    static const char* const captions[] = {"Понедельник:", "Вторник:",     "Среда:",       "Четверг:",
                                           "Пятница:",     "Суббота:",     "Воскресенье:", "Обеденный перерыв:"};
    auto* form = new QFormLayout(this);
    for (int i = 0; i < ParamNames().size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ParamNames()[i]);
        edit->setProperty(kHelpKeywordProperty, ParamNames()[i]);
        form->addRow(QString::fromUtf8(captions[i]), edit);
        FEdits.append(edit);
    }
}

QLineEdit* TWorkScheduleBox::Edit(const QString& param) const
{
    const qsizetype i = ParamNames().indexOf(param);
    return i < 0 ? nullptr : FEdits[i];
}

void TWorkScheduleBox::Load(const std::function<QString(const QString&)>& value)
{
    // The lookup is asked once for each parameter, and its answer replaces whatever the edit held.
    for (int i = 0; i < FEdits.size(); ++i)
        FEdits[i]->setText(value(ParamNames()[i]));
}

void TWorkScheduleBox::Clear()
{
    for (QLineEdit* edit : FEdits)
        edit->clear();
}

QList<std::pair<QString, QString>> TWorkScheduleBox::Values() const
{
    QList<std::pair<QString, QString>> values;
    for (int i = 0; i < FEdits.size(); ++i)
        values.append({ParamNames()[i], FEdits[i]->text()});
    return values;
}
