/*
 * Lists the user's e-shops and offers adding, editing, deleting and integration help for them. The
 * buttons and the context menu share one set of handlers. Handlers that work on a shop take its
 * number from the selected row through SelectedShop and do nothing when it is empty. Adding,
 * editing and a confirmed deletion end by fetching the list again, so the grid shows the server's
 * state and not a local guess.
 */
#include "accounts/invoices/OpEshopList.h"

#include "accounts/invoices/EshopCode.h"
#include "accounts/invoices/OpEshopCreate.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/PickListSupport.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Names columns of the "getlist_eshop" answer. Leaving "skeys" out affects the display alone:
// miExampleCodeClick still reads it from the answer's table.
const char kShownColumns[] = "num,name,mode,active,accept,address";
}

// Both constructors call build from their own body, when the base class has been constructed and
// the buttons and layouts build rearranges are available.
TfmOpEshopList::TfmOpEshopList(QWidget* owner, QWidget* tabSheet)
    : TOwnItemListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Электронные магазины"),
                       QStringLiteral("Действия"))
{
    build();
}

TfmOpEshopList::TfmOpEshopList(QWidget* owner)
    : TOwnItemListScreen(owner, GridKeyName, QStringLiteral("Электронные магазины"), QStringLiteral("Действия"))
{
    build();
}

void TfmOpEshopList::build()
{
    setObjectName(QStringLiteral("fmOpEshopList"));
    setWindowTitle(QStringLiteral("Электронные магазины"));
    // The shop key stays out of the grid; only the list's own columns are shown.
    SetShownColumns(QString::fromLatin1(kShownColumns));
    btnShow->setText(QStringLiteral("Обновить"));
    btnShow->setDefault(false);

    // No filters here: the buttons stand in one row at the top instead of a column stretched across the tab.
    auto* panel = new QHBoxLayout;
    // Each button leaves ButtonArea before it joins the new row, so that a single layout manages
    // it. The casts give the list one element type.
    for (QWidget* w : {static_cast<QWidget*>(btnShow), static_cast<QWidget*>(btnMore)}) {
        ButtonArea->removeWidget(w);
        panel->addWidget(w);
    }
    btnReg = ItemButton(panel, "btnReg", QStringLiteral("Добавить"), &TfmOpEshopList::btnRegClick);
    btnEdit = ItemButton(panel, "btnEdit", QStringLiteral("Редактировать"), &TfmOpEshopList::btnEditClick);
    btnDel = ItemButton(panel, "btnDel", QStringLiteral("Удалить"), &TfmOpEshopList::btnDelClick);
    panel->addStretch();
    FilterArea->addLayout(panel, 0, 0);

    // These actions call the same slots as the buttons, so a change to a handler applies to both.
    miRefresh = ItemAction("miRefresh", QStringLiteral("Обновить"), &TfmOpEshopList::btnShowClick);
    miAdd = ItemAction("miAdd", QStringLiteral("Добавить магазин"), &TfmOpEshopList::btnRegClick);
    miEdit = ItemAction("miEdit", QStringLiteral("Изменить магазин"), &TfmOpEshopList::btnEditClick);
    miDelete = ItemAction("miDelete", QStringLiteral("Удалить магазин"), &TfmOpEshopList::btnDelClick);
    miExampleCode = ItemAction("miExampleCode", QStringLiteral("Пример кода"), &TfmOpEshopList::miExampleCodeClick);
    miDescription =
        ItemAction("miDescription", QStringLiteral("Описание интерфейса"), &TfmOpEshopList::miDescriptionClick);
    StartItemMenu(miRefresh, miAdd, miEdit, miDelete);
    // The code submenu is added between StartItemMenu and FinishItemList, after the four item
    // actions have been handed over.
    pmGrid->addSeparator();
    QMenu* code = pmGrid->addMenu(QStringLiteral("Получить код"));
    code->setObjectName(QStringLiteral("miGetCode"));
    code->addAction(miExampleCode);
    code->addAction(miDescription);
    FinishItemList(&TfmOpEshopList::btnEditClick);
}

void TfmOpEshopList::btnShowClick()
{
    FetchList({}, QStringLiteral("getlist_eshop"));
}

QString TfmOpEshopList::SelectedShop() const
{
    return CurrentValue(QStringLiteral("num"));
}

void TfmOpEshopList::btnRegClick()
{
    // The empty number selects registration. The dialog's outcome is ignored, so the list is
    // fetched again even after a cancel; editing does the same.
    ShowEshopDialog(this, QString());
    btnShowClick();
}

void TfmOpEshopList::btnEditClick()
{
    // The number is copied before the dialog opens, so it does not depend on the selection
    // afterwards.
    const QString num = SelectedShop();
    if (num.isEmpty())
        return;
    ShowEshopDialog(this, num);
    btnShowClick();
}

void TfmOpEshopList::btnDelClick()
{
    const QString num = SelectedShop();
    if (num.isEmpty())
        return;
    // Any answer other than Yes ends here, before a request is sent. The shop's number is appended
    // to the question so the user sees which one is meant.
    if (ui::messages().ask(ui::MessageKind::Confirmation, picklists::LangText(QStringLiteral("del_comfirm")),
                           picklists::LangText(QStringLiteral("del_shop_confirm")) + num, this)
        != ui::Answer::Yes)
        return;
    uCMD_::TResultCMDPtr answer =
        SessionOlderCmd().SendCMD({{QStringLiteral("num_eshop"), num}}, QStringLiteral("delete_eshop"), false);
    // The server's text is shown whatever the result code; the fetch below then shows whether the
    // shop is still listed.
    if (answer)
        ui::messages().showMessage(ui::MessageKind::Information,
                                   picklists::LangText(QStringLiteral("oper_result")), answer->result_text, this);
    btnShowClick();
}

void TfmOpEshopList::miExampleCodeClick()
{
    // The tests run left to right, so the table is looked at after the answer is known to exist.
    const QString num = SelectedShop();
    if (num.isEmpty() || !Answer() || !Answer()->Table)
        return;
    // The key is looked up by shop number in the fetched answer, because the grid has no column
    // for it.
    ShowShopHtmlCode(this, num, Answer()->Table->FindFieldValue(QStringLiteral("num"), QStringLiteral("skeys"), num));
}

void TfmOpEshopList::miDescriptionClick()
{
    // A null answer and a blank path both end up as an empty string, and the click then does
    // nothing.
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, QStringLiteral("get_path_description_wpn2"), false);
    const QString path = answer ? answer->GetAnswerValue(QStringLiteral("path_wpn2")).trimmed() : QString();
    if (path.isEmpty())
        return;
    // The server names the page; only an https address is handed to the desktop, never a program or a file.
    const QUrl url(path, QUrl::StrictMode);
    if (!ui::isHttpsUrl(url) || url.host().isEmpty())
        ShowError(QStringLiteral("Описание интерфейса не открыто (допускается только адрес https): ") + path);
    else if (!ui::desktop().openUrl(url))
        ShowError(QStringLiteral("Описание интерфейса не открыто: ") + path);
}
