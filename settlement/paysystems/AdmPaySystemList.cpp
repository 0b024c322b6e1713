/*
 * Lists the outside payment systems and opens, adds or deletes one of them. Buttons, the context
 * menu and a double click all go through the same four actions or the refresh, and each action
 * runs its handler inside Guarded. The base screen keeps the fetched answer and the current row,
 * from which the handlers take the system's number. After the editor closes or a deletion is sent,
 * the list is fetched again.
 */
#include "settlement/paysystems/AdmPaySystemList.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "settlement/paysystems/AdmPaySystem.h"
#include "shell/ScreenRight.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfmAdmPaySystemList::TfmAdmPaySystemList(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, QLatin1String(GridKeyName), QStringLiteral("Лимиты ПС"))
{
    build();
}

TfmAdmPaySystemList::TfmAdmPaySystemList(QWidget* owner)
    : TOlderListScreen(owner, QLatin1String(GridKeyName), QStringLiteral("Лимиты ПС"))
{
    build();
}

void TfmAdmPaySystemList::build()
{
    setObjectName(QStringLiteral("fmAdmPaySystemList"));
    setWindowTitle(QStringLiteral("Лимиты ПС"));
    btnShow->setText(QStringLiteral("Обновить"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(110);
        // Inserts ahead of the last item in the button area, so that item stays at the end and the
        // buttons keep their order of creation. With 3 items the new one gets index 2, and the
        // next, with 4 items, index 3.
        ButtonArea->insertWidget(ButtonArea->count() - 1, b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("Добавить"));
    btnEdit = button("btnEdit", QStringLiteral("Редактировать"));
    btnDelete = button("btnDelete", QStringLiteral("Удалить"));
    // Wraps a method of this class in an action. The guard sits here once, so whatever triggers
    // the action is covered by it too.
    auto action = [this](const char* name, const QString& text, void (TfmAdmPaySystemList::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), &TfmAdmPaySystemList::btnShowClick);
    miAdd = action("miAdd", QStringLiteral("Добавить"), &TfmAdmPaySystemList::btnAddClick);
    miEdit = action("miEdit", QStringLiteral("Редактировать"), &TfmAdmPaySystemList::btnEditClick);
    miDelete = action("miDelete", QStringLiteral("Удалить"), &TfmAdmPaySystemList::btnDeleteClick);
    // Remembered before anything is inserted, so the new entries and their separator go above the
    // menu's existing ones. For an empty menu this is null, and Qt then appends instead.
    QAction* first = pmGrid->actions().value(0);
    pmGrid->insertActions(first, {miRefresh, miAdd, miEdit, miDelete});
    pmGrid->insertSeparator(first);
    // The default entry is the one a double click on a cell triggers below, so the two should be
    // changed together.
    pmGrid->setDefaultAction(miEdit);
    connect(btnAdd, &QPushButton::clicked, miAdd, &QAction::trigger);
    connect(btnEdit, &QPushButton::clicked, miEdit, &QAction::trigger);
    connect(btnDelete, &QPushButton::clicked, miDelete, &QAction::trigger);
    connect(sgList, &QTableWidget::cellDoubleClicked, miEdit, &QAction::trigger);
    // Drawn as the editor's "Система активна".
    ShowFieldAs(QStringLiteral("active"), CheckCellShow());
    if (dmApi)
        dmApi->SetFormLang(this);
    // Comes last because the handler fills the grid, which needs the buttons and the display of
    // the "active" column set up first.
    LoadAfterRightCheck(this, [this] { Guarded([this] { btnShowClick(); }); });
}

void TfmAdmPaySystemList::btnShowClick()
{
    // No parameters are passed, so the request carries no filter.
    FetchList({}, QLatin1String(GridKeyName));
}

void TfmAdmPaySystemList::btnAddClick()
{
    // An empty number opens the editor blank. The list is fetched again however the dialog was
    // closed.
    ShowAdmPaySystem(this, QString());
    btnShowClick();
}

void TfmAdmPaySystemList::btnEditClick()
{
    // Before the first list, or with no row current, there is no number to pass on, so nothing
    // opens.
    if (!WasShow() || CurrentAnswerRow() < 0)
        return;
    ShowAdmPaySystem(this, CurrentValue(QStringLiteral("num")));
    btnShowClick();
}

void TfmAdmPaySystemList::btnDeleteClick()
{
    if (!WasShow() || CurrentAnswerRow() < 0)
        return;
    // The question names the system for the user, while the command below identifies it by its
    // number.
    const QString question = LangMessage(QStringLiteral("message558")) + QStringLiteral(" \"")
                             + CurrentValue(QStringLiteral("name")) + QStringLiteral("\"?");
    if (!AskYesNo(question, LangMessage(QStringLiteral("message559")), TMsgDlgType::mtConfirmation, this))
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("system_num"), CurrentValue(QStringLiteral("num"))}}, QStringLiteral("adm_del_pay_system"),
        false);
    // The server's own text is shown, or an empty one when there is no result. The refetch follows
    // once the message call returns.
    ui::messages().showMessage(ui::MessageKind::Information, LangMessage(QStringLiteral("message560")),
                               res ? res->result_text : QString(), this);
    btnShowClick();
}
