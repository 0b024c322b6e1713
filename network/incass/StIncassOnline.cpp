#include "network/incass/StIncassOnline.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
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

    const QDate today = QDate::currentDate();
    dtpBegin = new QDateEdit(today, this);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpEnd = new QDateEdit(today, this);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {dtpBegin, dtpEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    cbPoint = new QComboBox(this);
    cbPoint->setObjectName(QStringLiteral("cbPoint"));
    cbPoint->setMinimumContentsLength(28);
    btnRefreshPoints = new QToolButton(this);
    btnRefreshPoints->setObjectName(QStringLiteral("btnRefreshPoints"));
    btnRefreshPoints->setText(QStringLiteral("..."));
    btnRefreshPoints->setToolTip(QStringLiteral("Обновить список точек с сервера"));

    FilterArea->addWidget(new QLabel(QStringLiteral("с"), this), 0, 0);
    FilterArea->addWidget(dtpBegin, 0, 1);
    FilterArea->addWidget(new QLabel(QStringLiteral("по"), this), 0, 2);
    FilterArea->addWidget(dtpEnd, 0, 3);
    auto* points = new QHBoxLayout;
    points->addWidget(cbPoint, 1);
    points->addWidget(btnRefreshPoints);
    FilterArea->addWidget(new QLabel(QStringLiteral("Номер точки"), this), 1, 0);
    FilterArea->addLayout(points, 1, 1, 1, 3);
    FilterArea->setColumnStretch(4, 1);

    connect(btnRefreshPoints, &QToolButton::clicked, this, [this] { Guarded([this] { btnRefreshPointsClick(); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    loadPoints();
}

void TfmStIncassOnline::loadPoints()
{
    const QString kept = ComboGetValue(cbPoint);
    QString err;
    IResultCMDPtr answer;
    bool ok = false;
    try {
        if (!dmApi)
            err = QStringLiteral("CMD is empty");
        else
            ok = TLocalData::LoadPoints(cbPoint, err, answer, QString(),
                                        picklists::LangText(QStringLiteral("message230")), true);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    const int index = kept.isEmpty() ? -1 : cbPoint->findData(kept);
    if (index >= 0)
        cbPoint->setCurrentIndex(index);
    else if (cbPoint->count() > 0)
        cbPoint->setCurrentIndex(0);
    if (!ok)
        ShowError(err);
}

void TfmStIncassOnline::btnRefreshPointsClick()
{
    QString err;
    if (!TLocalData::UpdatePoints(err)) {
        ShowError(err);
        return;
    }
    loadPoints();
}

uCMD_::TFormFields TfmStIncassOnline::ListFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("date_start"), DateToMysqlformat(dtpBegin->date()));
    fields.AddFormField(QStringLiteral("date_end"), DateToMysqlformat(dtpEnd->date()));
    const QString point = ComboGetValue(cbPoint);
    fields.AddFormField(QStringLiteral("num_point"), point.isEmpty() ? QStringLiteral("-1") : point);
    return fields;
}

void TfmStIncassOnline::btnShowClick()
{
    FetchList(ListFields(), QStringLiteral("getlist_incass"));
}
