#pragma once

#include <QString>
#include <QStringList>

// The per-recipient limits of one gateway setting on a payment form, as the server keeps them (texts in the
// wire form). "0" or empty means no limit.
struct THowLimits
{
    // The numbers ("f_field") of the fields that identify the recipient; sent as "limit_fields".
    QStringList LimitFields;
    QString LimitFieldsAmountDay;
    QString LimitFieldsAmountMonth;
    // Shown and kept, never sent: the server takes no sum per sender.
    QString LimitFieldsAmountDayFromUser;
    QString LimitFieldsAmountMonthFromUser;
    QString LimitFieldsCountDay;
    QString LimitFieldsCountDayFromUser;
    QString LimitFieldsCountMonth;
    QString LimitFieldsCountMonthFromUser;
};
