/*
 * Shows the user's card payout orders on top of the general list screen, either in a tab or in a
 * window of its own. Both constructors end in build, which adapts the inherited buttons, columns
 * and menu and installs the status colours; the list is fetched when the screen is first shown.
 */
#include "settlement/payouts/OutMCardList.h"

#include "core/service/dmApi.h"
#include "settlement/payouts/OrderStatusColors.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// In the "done" column 0 is yellow, 1 green and -1 red.
const TOrderStatusColors kCardOrderColors{QStringLiteral("done"), {QStringLiteral("0")}, {QStringLiteral("1")},
                                          {QStringLiteral("-1")}};

} // namespace

TfmOutMCardList::TfmOutMCardList(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Вывод на карты"))
{
    build();
}

TfmOutMCardList::TfmOutMCardList(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, QStringLiteral("Вывод на карты"))
{
    build();
}

void TfmOutMCardList::build()
{
    setObjectName(QStringLiteral("fmOutMCardList"));
    setWindowTitle(QStringLiteral("Список заказов на вывод средств"));
    btnShow->setText(QStringLiteral("Обновить"));
    btnMore->hide();
    SetShownColumns(QStringLiteral("num_order,num_card,itogo_shop,curr_shop,date_order,date_out,result_text"));
    SetPrintPaper(LetterPortraitPaper());

    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    ButtonArea->addWidget(btnPrint);
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { PrintGrid(); }); });

    miRefresh = new QAction(QStringLiteral("Обновить список"), this);
    miRefresh->setObjectName(QStringLiteral("miRefresh"));
    connect(miRefresh, &QAction::triggered, this, [this] { Guarded([this] { btnShowClick(); }); });
    miPrint->setText(QStringLiteral("Печать списка"));
    // QMenu::clear deletes actions that the menu itself owns, so miPrint and miExport need another
    // owner to be added again below.
    pmGrid->clear();
    pmGrid->addAction(miRefresh);
    pmGrid->addAction(miPrint);
    pmGrid->addSeparator();
    pmGrid->addAction(miExport);

    InstallOrderStatusColors(*this, kCardOrderColors);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmOutMCardList::showEvent(QShowEvent* event)
{
    TOlderListScreen::showEvent(event);
    // Later shows keep the fetched list; as long as WasShow is false, each show tries again.
    if (!WasShow())
        Guarded([this] { btnShowClick(); });
}

void TfmOutMCardList::btnShowClick()
{
    FetchList({}, QStringLiteral("getlist_mcard_request"));
}
