/*
 * Lists the money-transfer orders and opens the current one for editing. The first show of the tab
 * fetches the list through btnShowClick, and a double click goes through OpenOrder to an editor
 * that is created on demand and reused for later orders until the tab closes.
 */
#include "settlement/payouts/AdmWesternOrder.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/AdmWesternOrderParams.h"
#include "settlement/payouts/OrderStatusColors.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

TfmAdmWesternOrder::TfmAdmWesternOrder(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Заказы на денежные переводы"))
{
    build();
}

TfmAdmWesternOrder::TfmAdmWesternOrder(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, QStringLiteral("Заказы на денежные переводы"))
{
    build();
}

TfmAdmWesternOrder::~TfmAdmWesternOrder() = default;

void TfmAdmWesternOrder::build()
{
    setObjectName(QStringLiteral("fmAdmWesternOrder"));
    setWindowTitle(QStringLiteral("Заказы на денежные переводы"));
    btnShow->setText(QStringLiteral("Обновить данные"));
    btnMore->hide();
    // The values of the "done" column are grouped by the states the editor offers: 0 and 1 are
    // orders still in work, 2 is a sent transfer and 3 an error.
    InstallOrderStatusColors(*this, {QStringLiteral("done"),
                                     {QStringLiteral("0"), QStringLiteral("1")},
                                     {QStringLiteral("2")},
                                     {QStringLiteral("3")}});
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row > 0)
            Guarded([this] { OpenOrder(); });
    });
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmAdmWesternOrder::showEvent(QShowEvent* event)
{
    TOlderListScreen::showEvent(event);
    // The list is fetched once, when the tab first shows.
    if (!WasShow())
        Guarded([this] { btnShowClick(); });
}

void TfmAdmWesternOrder::btnShowClick()
{
    // Widths are saved while the old columns still stand, before a new answer can change them.
    SaveWidths();
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, QStringLiteral("adm_getlist_western_order"), false);
    if (!answer)
        return;
    // The column choice travels inside the answer, so it must be read before the answer is moved
    // into ShowAnswer.
    SetShownColumns(answer->GetAnswerValue(QStringLiteral("only_fields")));
    ShowAnswer(std::move(answer));
}

bool TfmAdmWesternOrder::OpenOrder()
{
    if (!WasShow() || CurrentAnswerRow() < 0)
        return false;
    if (!FEditor)
        FEditor = new TfmAdmWesternOrderParams(this);
    // The editor requests its data by FOrder, so the number must be set before Execute.
    FEditor->FOrder = CurrentValue(QStringLiteral("order"));
    return FEditor->Execute();
}

void TfmAdmWesternOrder::closeEvent(QCloseEvent* event)
{
    TOlderListScreen::closeEvent(event);
    // The next double click makes a new editor.
    delete FEditor;
    // OpenOrder tests this pointer, so it must not keep the address of the deleted editor. The new
    // editor also loads its reference lists afresh.
    FEditor = nullptr;
}
