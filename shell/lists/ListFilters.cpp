/*
 * Creates the period and point controls of list screens, fills the point list and turns the chosen
 * point into its request value. LoadPointList fills a combo box made by NewPointFilter, and
 * PointWire reads it later. UpdateLocalPoints refreshes only the stored dictionary, so the list
 * must be loaded again after it.
 */
#include "shell/lists/ListFilters.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QToolButton>

#include <exception>

TPeriodEdits NewPeriodEdits(QWidget* parent)
{
    const QDate today = QDate::currentDate();
    TPeriodEdits period{NewDateField(parent, "dtpBegin", QStringLiteral("Период с")),
                        NewDateField(parent, "dtpEnd", QStringLiteral("Период по"))};
    for (TDateField* d : {period.Begin, period.End}) {
        d->setCalendarPopup(true);
        d->setDate(today);
    }
    return period;
}

TPointFilter NewPointFilter(QWidget* parent, int minimumLength)
{
    // The row layout starts without a parent, so the screen has to add it to a layout of its own,
    // which then takes ownership. The two widgets already belong to the parent.
    TPointFilter filter{new QComboBox(parent), new QToolButton(parent), new QHBoxLayout};
    filter.Points->setObjectName(QStringLiteral("cbPoint"));
    filter.Points->setMinimumContentsLength(minimumLength);
    filter.RefreshButton->setObjectName(QStringLiteral("btnRefreshPoints"));
    filter.RefreshButton->setText(QStringLiteral("..."));
    filter.RefreshButton->setToolTip(QStringLiteral("Обновить список точек с сервера"));
    filter.Row->addWidget(filter.Points, 1);
    filter.Row->addWidget(filter.RefreshButton);
    return filter;
}

void LoadPointList(QComboBox* points)
{
    QString err;
    IResultCMDPtr answer;
    bool ok = false;
    try {
        // A missing connection, a refused load and an exception all end up as text in err, so that
        // one box below reports them.
        if (!dmApi)
            err = QStringLiteral("CMD is empty");
        else
            ok = TLocalData::LoadPoints(points, err, answer, QString(),
                                        picklists::LangText(QStringLiteral("message230")), true);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    // The load keeps the chosen point while it is listed; otherwise nothing is chosen.
    if (points->count() > 0 && points->currentIndex() < 0)
        points->setCurrentIndex(0);
    if (!ok)
        ShowError(err);
}

bool UpdateLocalPoints()
{
    QString err;
    if (!TLocalData::UpdatePoints(err)) {
        ShowError(err);
        return false;
    }
    return true;
}

QString PointWire(const QComboBox* points)
{
    // An empty value covers both an "all" entry without a value and no selection.
    const QString point = ComboGetValue(points);
    return point.isEmpty() ? QStringLiteral("-1") : point;
}
