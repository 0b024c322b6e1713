#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QLineEdit;

// The weekly work schedule of a point, terminal or POS terminal: eight free texts ("Понедельник:" …
// "Воскресенье:", "Обеденный перерыв:") bound to the server parameters "monday_time" … "sunday_time",
// "lunch_time". Nothing here is validated: the texts are whatever the dealer writes.
class TWorkScheduleBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit TWorkScheduleBox(const QString& title, QWidget* parent = nullptr);

    // The eight parameter names in the order they are shown and sent.
    static const QStringList& ParamNames();

    // The edit of a parameter (its object name and help keyword are the parameter name); null for another name.
    QLineEdit* Edit(const QString& param) const;
    // Every edit from a lookup by parameter name (an answer row, say).
    void Load(const std::function<QString(const QString& param)>& value);
    void Clear();
    // The eight parameters, in order, with their texts.
    QList<std::pair<QString, QString>> Values() const;

private:
    QList<QLineEdit*> FEdits;
};
