/*
 * Puts a period and point filter over a list screen and turns it into the request that fills the
 * grid. Both constructors end in build(), which creates the filter controls and leaves the loading
 * of the points to a callback behind the right check. btnShowClick() then reads the controls
 * through ListFields(), so the request carries what they hold at that moment.
 */
#include "network/incass/StIncassOnline.h"

#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/ListFilters.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

TfmStIncassOnline::TfmStIncassOnline(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, picklists::LangText(QStringLiteral("message417")))
{
    build();
}

TfmStIncassOnline::TfmStIncassOnline(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, picklists::LangText(QStringLiteral("message417")))
{
    build();
}

void TfmStIncassOnline::build()
{
    setObjectName(QStringLiteral("fmStIncassOnline"));
    setWindowTitle(QStringLiteral("Журнал инкассации Online"));
    OfferColumnChooser();

    const TPeriodEdits period = NewPeriodEdits(this);
    dtpBegin = period.Begin;
    dtpEnd = period.End;
    const TPointFilter points = NewPointFilter(this, 28);
    cbPoint = points.Points;
    btnRefreshPoints = points.RefreshButton;

    FilterArea->addWidget(new QLabel(QStringLiteral("с"), this), 0, 0);
    FilterArea->addWidget(dtpBegin, 0, 1);
    FilterArea->addWidget(new QLabel(QStringLiteral("по"), this), 0, 2);
    FilterArea->addWidget(dtpEnd, 0, 3);
    FilterArea->addWidget(new QLabel(QStringLiteral("Номер точки"), this), 1, 0);
    FilterArea->addLayout(points.Row, 1, 1, 1, 3);
    FilterArea->setColumnStretch(4, 1);

    connect(btnRefreshPoints, &QToolButton::clicked, this, [this] { Guarded([this] { btnRefreshPointsClick(); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    // Passed as a callback rather than called directly, so that the points are loaded only when
    // the right check lets it run.
    LoadAfterRightCheck(this, [this] { loadPoints(); });
}

void TfmStIncassOnline::loadPoints()
{
    LoadPointList(cbPoint);
}

void TfmStIncassOnline::btnRefreshPointsClick()
{
    // The combo is refilled only after an update that reports success; otherwise it keeps the
    // points it already shows.
    if (UpdateLocalPoints())
        loadPoints();
}

uCMD_::TFormFields TfmStIncassOnline::ListFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("date_start"), DateToMysqlformat(dtpBegin->date()));
    fields.AddFormField(QStringLiteral("date_end"), DateToMysqlformat(dtpEnd->date()));
    fields.AddFormField(QStringLiteral("num_point"), PointWire(cbPoint));
    return fields;
}

void TfmStIncassOnline::btnShowClick()
{
    // The command has the same text as GridKeyName but is a separate literal, so changing the
    // grid's key does not change the request.
    FetchList(ListFields(), QStringLiteral("getlist_incass"));
}
