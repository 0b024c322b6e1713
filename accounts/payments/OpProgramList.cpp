/*
 * Shows the partner's software products in a grid and lets them be registered, edited and deleted
 * from buttons, a pop-up menu or a double click. The base class wraps these handlers in guarded
 * calls. The handlers take the product number from the server answer behind the current row, and
 * after a dialog or a deletion the whole list is fetched again, so the grid is not patched
 * locally.
 */
#include "accounts/payments/OpProgramList.h"

#include "accounts/payments/RegProgram.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

TfmOpProgramList::TfmOpProgramList(QWidget* owner, QWidget* tabSheet)
    : TOwnItemListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Программные продукты"), QStringLiteral("Действия"))
{
    // Both constructors finish through build(), so the tab and the separate window get the same
    // buttons and menu.
    build();
}

TfmOpProgramList::TfmOpProgramList(QWidget* owner)
    : TOwnItemListScreen(owner, GridKeyName, QStringLiteral("Программные продукты"), QStringLiteral("Действия"))
{
    build();
}

QString TfmOpProgramList::Lang(const QString& name) const
{
    return LangMessage(name);
}

void TfmOpProgramList::build()
{
    setObjectName(QStringLiteral("fmOpProgramList"));
    setWindowTitle(QStringLiteral("Программные продукты"));
    btnShow->setText(QStringLiteral("Обновить"));
    btnShow->setDefault(false);

    btnRegister =
        ItemButton(ButtonArea, "btnRegister", QStringLiteral("Регистрация"), &TfmOpProgramList::btnRegisterClick);
    btnDel = ItemButton(ButtonArea, "btnDel", QStringLiteral("Удалить"), &TfmOpProgramList::btnDelClick);
    btnEdit = ItemButton(ButtonArea, "btnEdit", QStringLiteral("Редактировать"), &TfmOpProgramList::btnEditClick);

    miRefresh = ItemAction("miRefresh", QStringLiteral("Обновить"), &TfmOpProgramList::btnShowClick);
    miRegister = ItemAction("miRegister", QStringLiteral("Регистрация ПО"), &TfmOpProgramList::btnRegisterClick);
    miEdit = ItemAction("miEdit", QStringLiteral("Редактировать"), &TfmOpProgramList::btnEditClick);
    miDelete = ItemAction("miDelete", QStringLiteral("Удалить"), &TfmOpProgramList::btnDelClick);
    // The four actions must exist by now, because the menu is filled from these pointers.
    StartItemMenu(miRefresh, miRegister, miEdit, miDelete);
    // Kept last: it applies the language file and starts the first list, so the buttons and
    // actions must already be made and named.
    FinishItemList(&TfmOpProgramList::btnEditClick);
}

void TfmOpProgramList::btnShowClick()
{
    FetchList({}, QStringLiteral("getlist_program"));
}

// By the answer's column rather than the grid's, so a column hidden in the layout cannot shift it.
QString TfmOpProgramList::SelectedColumn(int column) const
{
    // A negative row means that no item is current. The column is checked against the answer too:
    // in an answer with two columns, asking for column 2 gives an empty string rather than a read
    // past the end. Callers must not pass a negative column, which is not checked.
    const int row = CurrentAnswerRow();
    const uCMD_::TResultFields* table = Answer() ? Answer()->Table.get() : nullptr;
    if (row < 0 || !table || column >= table->ColName.size())
        return {};
    return table->Cell(row, column);
}

QString TfmOpProgramList::SelectedNumber() const
{
    return SelectedColumn(0);
}

QString TfmOpProgramList::SelectedName() const
{
    return SelectedColumn(2);
}

void TfmOpProgramList::btnRegisterClick()
{
    // The empty number is what sets registering apart from editing. The dialog's result is not
    // looked at, so the list is reloaded after a cancel as well.
    ShowRegProgram(this, QString());
    btnShowClick();
}

void TfmOpProgramList::btnEditClick()
{
    const QString num = SelectedNumber().trimmed();
    // Without this return an empty number would reach ShowRegProgram and the call would be the
    // same as for a new registration.
    if (num.isEmpty())
        return;
    ShowRegProgram(this, num);
    btnShowClick();
}

void TfmOpProgramList::btnDelClick()
{
    // The number is read before the question is shown, so the command uses the item that was
    // current at the click. The question shows the name, but the server is sent the number.
    const QString num = SelectedNumber().trimmed();
    if (num.isEmpty())
        return;
    if (ui::messages().ask(ui::MessageKind::Confirmation, Lang(QStringLiteral("del_confirm")),
                           Lang(QStringLiteral("message206")) + SelectedName(), this)
        != ui::Answer::Yes)
        return;
    // Checked before the dereference below; the exception leaves this handler and is left to the
    // guarded call around it.
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    const uCMD_::TResultCMDPtr answer =
        dmApi->GetCMD_()->SendCMD({{QStringLiteral("num_program"), num}}, QStringLiteral("del_program"), false);
    // A null answer brings no message, yet the list is still reloaded below.
    if (answer)
        ui::messages().showMessage(ui::MessageKind::Information, Lang(QStringLiteral("message")),
                                   answer->result_text, this);
    btnShowClick();
}
