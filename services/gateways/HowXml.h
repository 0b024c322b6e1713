#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The "how_xml" document sent with "setlist_how_operator": which gateway serves a payment form, its delay,
// priority mode and recommended gateway.
namespace howxml {

struct THowRow
{
    QString payform, how, delay, how_priority, recommend_how;
};

// <row payform="…" how="…" delay="…" how_priority="…" recommend_how="…"/>
QString FullRow(const THowRow& row);
// <row payform="…" how="…"/>, or with one blank before "/>" when `blankBeforeClose`.
QString ShortRow(const QString& payform, const QString& how, bool blankBeforeClose);
// "<request>" + rows + "</request>", nothing between the rows.
QString Request(const QStringList& rows);

// Priority modes and delay codes: key, text. The one source of these texts.
const QList<QPair<QString, QString>>& PriorityModes();
const QList<QPair<QString, QString>>& DelayCodes();

// The text of a key, empty when unknown.
QString PriorityText(const QString& key);
QString DelayText(const QString& key);

} // namespace howxml
