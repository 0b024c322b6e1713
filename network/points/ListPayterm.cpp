/*
 * Shows the payment terminals on top of the older list base and runs the actions on the current
 * row. btnShowClick() is the centre: it checks the filter and fetches the list, and the actions
 * that may have changed a terminal end in it. The first fetch is deferred by showEvent() and
 * dropped when FFetchAsked says that one was asked for already. CellColor() reads the same answer
 * as the grid and maps sorted rows back to it. ShowTerminalsOf() opens the screen for one
 * subdealer and relies on that flag to avoid a second request.
 */
#include "network/points/ListPayterm.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "network/incass/DlgIncass.h"
#include "network/points/RegPayterm.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/CellColorDelegate.h"
#include "shell/lists/RowColors.h"
#include "shell/mainwindow/MainForm.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Background of the rows that are not both active and accepted, and of the cells while there is no
// answer.
constexpr TColor kGrey = 0x00EEEEEE;
// Stands in for the configured green when no configuration with colours is loaded.
constexpr TColor kGreenDefault = 0x00C4FFC4;

} // namespace

TfmListPayterm::TfmListPayterm(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, picklists::LangText(QStringLiteral("message726")))
{
    build();
}

TfmListPayterm::TfmListPayterm(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, picklists::LangText(QStringLiteral("message726")))
{
    build();
}

// Rearranges widgets and actions that the base has made already, such as sgList, pmGrid and
// btnShow, so it can run only after the base constructor.
void TfmListPayterm::build()
{
    setObjectName(QStringLiteral("fmListPayterm"));
    setWindowTitle(QStringLiteral("Терминалы оплаты"));
    btnShow->setText(QStringLiteral("Обновить"));
    // The pop-up is reached by the right click; the registration has its own split button.
    btnMore->hide();

    // The subdealers' user IDs, one or several, as digits.
    edtId = NewAmountField(this, "edtId", QStringLiteral("Субдилеры"), TAmountField::TKind::Code);
    // An empty field is valid, and so are several IDs; Take() in btnShowClick() is where input is
    // checked.
    edtId->SetOptional(true);
    edtId->SetList(true);
    edtId->setMinimumWidth(320);
    btnSubdealers = new QToolButton(this);
    btnSubdealers->setObjectName(QStringLiteral("btnSubdealers"));
    btnSubdealers->setText(QStringLiteral("..."));
    btnSubdealers->setToolTip(QStringLiteral("Выбрать субдилеров"));
    auto* filter = new QHBoxLayout;
    filter->setSpacing(0);
    filter->addWidget(edtId, 1);
    filter->addWidget(btnSubdealers);
    FilterArea->addWidget(new QLabel(QStringLiteral("Субдилер (несколько ч/з запятую)"), this), 0, 0);
    FilterArea->addLayout(filter, 1, 0);
    FilterArea->setColumnStretch(1, 1);
    FilterArea->setRowStretch(2, 1);

    // Takes a member pointer, so one lambda serves each entry, and runs the handler inside
    // Guarded(). The screen is the parent, so the actions do not depend on the life of a menu.
    auto action = [this](const char* name, const QString& text, void (TfmListPayterm::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), &TfmListPayterm::btnShowClick);
    miRegisterOwn = action("miRegisterOwn", QStringLiteral("Регистрация своего терминала"),
                           &TfmListPayterm::RegisterOwnClick);
    miRegisterSub = action("miRegisterSub", QStringLiteral("Регистрация субдилерского терминала"),
                           &TfmListPayterm::RegisterSubdealerClick);
    miEdit = action("miEdit", QStringLiteral("Редактировать"), &TfmListPayterm::EditClick);
    // Off until btnShowClick() has got past a fetch, as there is no row to edit before. The button
    // btnEdit stays on, so EditClick() checks the row itself.
    miEdit->setEnabled(false);
    miCommission = action("miCommission", QStringLiteral("Настроить комиссию"), &TfmListPayterm::CommissionClick);
    miIncass = action("miIncass", QStringLiteral("Инкассировать"), &TfmListPayterm::IncassClick);
    miDelete = action("miDelete", QStringLiteral("Удалить"), &TfmListPayterm::DeleteClick);
    miAccept = action("miAccept", QStringLiteral("Акцептовать/Снять акцепт"), &TfmListPayterm::AcceptClick);
    miAccept->setVisible(dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(73525));

    // clear() deletes the actions that the menu owns and no other widget shows. The base's
    // miExport, miPrint and miColumns, added back below, must therefore belong to something other
    // than the menu.
    pmGrid->clear();
    pmGrid->addAction(miRefresh);
    miRegisterMenu = pmGrid->addMenu(QStringLiteral("Регистрация нового терминала"));
    miRegisterMenu->setObjectName(QStringLiteral("miRegisterMenu"));
    miRegisterMenu->addAction(miRegisterOwn);
    miRegisterMenu->addAction(miRegisterSub);
    pmGrid->addSeparator();
    pmGrid->addAction(miEdit);
    pmGrid->setDefaultAction(miEdit);
    pmGrid->addAction(miCommission);
    pmGrid->addAction(miIncass);
    pmGrid->addAction(miDelete);
    pmGrid->addAction(miAccept);
    pmGrid->addSeparator();
    pmGrid->addAction(miExport);
    pmGrid->addAction(miPrint);
    pmGrid->addAction(miColumns);

    auto* registerMenu = new QMenu(this);
    registerMenu->setObjectName(QStringLiteral("pmRegister"));
    QAction* own = action("miOwnTerminal", QStringLiteral("Свой терминал"), &TfmListPayterm::RegisterOwnClick);
    QAction* sub = action("miSubTerminal", QStringLiteral("Субдилерский..."), &TfmListPayterm::RegisterSubdealerClick);
    registerMenu->addAction(own);
    registerMenu->addAction(sub);
    btnRegister = new QToolButton(this);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    btnRegister->setText(QStringLiteral("Регистрация"));
    // Only the arrow opens the menu; a click on the face goes straight to RegisterOwnClick().
    btnRegister->setPopupMode(QToolButton::MenuButtonPopup);
    btnRegister->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnRegister->setMinimumWidth(110);
    btnRegister->setMenu(registerMenu);
    btnEdit = new QPushButton(QStringLiteral("Редактировать"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    ButtonArea->addWidget(btnRegister);
    ButtonArea->addWidget(btnEdit);
    ButtonArea->addWidget(btnDelete);

    // Makes a slot without parameters, so the checked flag of clicked is dropped. The member
    // pointer is captured by value because the connections outlive build().
    auto guarded = [this](void (TfmListPayterm::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btnRegister, &QToolButton::clicked, this, guarded(&TfmListPayterm::RegisterOwnClick));
    connect(btnEdit, &QPushButton::clicked, this, guarded(&TfmListPayterm::EditClick));
    connect(btnDelete, &QPushButton::clicked, this, guarded(&TfmListPayterm::DeleteClick));
    connect(btnSubdealers, &QToolButton::clicked, this, guarded(&TfmListPayterm::FilterButtonClick));
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Row 0 holds the headings, so a double click there must not open the current terminal for
        // editing.
        if (row > 0)
            Guarded([this] { EditClick(); });
    });

    InstallCellColorDelegate(sgList, [this](int row, int col) { return CellColor(row, col); });
    // "-1" is the server's mark of a terminal bound to no device, which the row actions read; the user sees none.
    ShowFieldAs(QStringLiteral("num_term"), [](QTableWidgetItem& cell, const QString& value) {
        cell.setText(value.trimmed() == QLatin1String("-1") ? QString() : value);
    });

    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmListPayterm::showEvent(QShowEvent* event)
{
    TOlderListScreen::showEvent(event);
    // A widget is shown again after each hiding; only the first time may start a load by itself.
    if (FShownOnce)
        return;
    FShownOnce = true;
    // After the opener had its say: a screen opened for one subdealer has fetched that list already.
    QTimer::singleShot(0, this, [this] {
        // FFetchAsked covers a fetch still waiting for its answer. With the screen as its context,
        // the call is dropped if the screen is destroyed first.
        if (!WasShow() && !FFetchAsked)
            Guarded([this] { btnShowClick(); });
    });
}

QString TfmListPayterm::OwnId() const
{
    return dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
}

// btnShowClick() calls this after Take() has accepted the input, so Wire() reads a checked field.
uCMD_::TFormFields TfmListPayterm::ListFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("uids"), edtId->Wire());
    return fields;
}

void TfmListPayterm::btnShowClick()
{
    // Set before the request: its wait loop runs the deferred first fetch, which must not send a second one.
    FFetchAsked = true;
    if (dmApi)
        dmApi->SetFormLang(this);
    // The value is taken just for the check, since ListFields() reads the field again. Refused
    // input sends nothing and leaves the old list in place.
    if (QString uids; !edtId->Take(uids))
        return;
    FetchList(ListFields(), QStringLiteral("getlist_payterm"));
    // Switched on whatever number of rows came, so it does not promise a current row.
    miEdit->setEnabled(true);
}

// The dialog gets its mode, owner and number before Execute(). A registration passes an empty
// number, and callers fetch the list again only on true.
bool TfmListPayterm::RunTerminalDialog(int act, const QString& uid, const QString& numTerm)
{
    TfmRegPayterm dialog(this);
    dialog.FAct = act;
    dialog.Fid = uid;
    dialog.FNumTerm = numTerm;
    return dialog.Execute(false);
}

void TfmListPayterm::RegisterOwnClick()
{
    if (RunTerminalDialog(TfmRegPayterm::ActRegister, OwnId(), QString()))
        btnShowClick();
}

void TfmListPayterm::RegisterSubdealerClick()
{
    TfmDlgSelectSubdealerOne& picker = SharedSubdealerPicker();
    // The shared picker keeps ok from its last use, so it is cleared first. An empty id is refused
    // below as well, as it names no owner for the new terminal.
    picker.ok = false;
    ExecModal(picker);
    if (!picker.ok || picker.id.isEmpty())
        return;
    const QString uid = picker.id;
    if (!RunTerminalDialog(TfmRegPayterm::ActRegister, uid, QString()))
        return;
    // Moves the filter to the new owner, so that the fetch brings the list with the new terminal.
    edtId->setText(uid);
    btnShowClick();
}

void TfmListPayterm::EditClick()
{
    const QString number = CurrentValue(QStringLiteral("num_point"));
    if (CurrentAnswerRow() < 0 || number.isEmpty())
        return;
    // The row's owner, so that editing a subdealer's terminal never hands it to someone else.
    if (RunTerminalDialog(TfmRegPayterm::ActEdit, CurrentValue(QStringLiteral("id")), number))
        btnShowClick();
}

void TfmListPayterm::DeleteClick()
{
    if (CurrentAnswerRow() < 0)
        return;
    const QString number = CurrentValue(QStringLiteral("num_point"));
    if (ShowConfirm(picklists::LangText(QStringLiteral("message725")) + number + u'?') != 1)
        return;
    uCMD_::TFormFields fields;
    // The value comes from num_point although the parameter is called num_term. The list has a
    // num_term column of its own, where "-1" marks a terminal without a device, so the two must
    // not be swapped.
    fields.AddFormField(QStringLiteral("num_term"), number);
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(fields, QStringLiteral("delete_payterm"), false);
    ShowMessage(res->result_text, TMsgDlgType::mtInformation);
    // Fetched again whatever the server's text says, so the list shows what really became of the
    // terminal.
    btnShowClick();
}

void TfmListPayterm::AcceptClick()
{
    if (CurrentAnswerRow() < 0)
        return;
    const QString yes = dmApi ? dmApi->yes_text : QString();
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("terminal_num"), CurrentValue(QStringLiteral("num_point")));
    // Sends the opposite of the state in the list: a row that shows yes gives "0", any other "1".
    fields.AddFormField(QStringLiteral("accept"), CurrentValue(QStringLiteral("accept")) == yes ? QStringLiteral("0")
                                                                                                 : QStringLiteral("1"));
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(fields, QStringLiteral("sub_setaccept_object"), false);
    ShowMessage(res->result_text, TMsgDlgType::mtInformation);
    btnShowClick();
}

void TfmListPayterm::CommissionClick()
{
    if (CurrentAnswerRow() < 0 || CurrentValue(QStringLiteral("num_term")) == QLatin1String("-1"))
        return;
    TOpenArgs args;
    const QString owner = CurrentValue(QStringLiteral("id"));
    // For an own terminal the id argument is left out altogether. With the own ID 15, owner 20
    // adds id "20" and owner 15 adds nothing.
    if (owner != OwnId())
        args.insert(QStringLiteral("id"), owner);
    args.insert(QStringLiteral("point"), CurrentValue(QStringLiteral("num_point")));
    RunDialog(QStringLiteral("TfmPointComiss"), args, this);
}

void TfmListPayterm::IncassClick()
{
    const QString number = CurrentValue(QStringLiteral("num_point"));
    if (number.isEmpty())
        return;
    // The dialog learns its terminal from number_term, which must be set before Execute(); only a
    // true result fetches the list again.
    TfmDlgIncass dialog(this);
    dialog.number_term = number;
    if (dialog.Execute())
        btnShowClick();
}

void TfmListPayterm::FilterButtonClick()
{
    QString ids;
    if (!pickers::GetSubdialers(ids, this))
        return;
    edtId->setText(ids);
    btnShowClick();
}

// Decides in steps: headings take the button colour, data cells start grey, turn green when the
// terminal is active and accepted, and are darkened last on the current row.
QColor TfmListPayterm::CellColor(int row, int col) const
{
    if (row == 0 || col == 0)
        return sgList->palette().color(QPalette::Button);
    QColor color = ColorToQColor(kGrey);
    const uCMD_::TResultCMD* answer = Answer();
    // Guards the field reads below, which need a table with at least one row.
    if (!WasShow() || !answer || !answer->Table || answer->Table->RowCount == 0)
        return color;
    // The row-number column keeps each row's place in the answer, also after a sort.
    int answerRow = row - 1;
    // After a sort, table row 1 may carry the number 7, and its fields are then read from answer
    // row 6. Going by position would colour it by answer row 0. Text that is no number from 1 to
    // RowCount falls back to the position.
    if (const QTableWidgetItem* number = sgList->item(row, 0)) {
        bool ok = false;
        const int n = number->text().trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= answer->Table->RowCount)
            answerRow = n - 1;
    }
    const QString yes = dmApi ? dmApi->yes_text : QString();
    // Both fields must equal the yes text; an active terminal without acceptance stays grey.
    if (answer->Table->GetFieldValue(QStringLiteral("active"), answerRow) == yes
        && answer->Table->GetFieldValue(QStringLiteral("accept"), answerRow) == yes) {
        const TColors* colors = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Color.get() : nullptr;
        color = ColorToQColor(colors ? colors->ClrGreen() : kGreenDefault);
    }
    // Darkening comes after the state colour is chosen, so the current row still tells green from
    // grey.
    return row == sgList->currentRow() ? DarkenCurrentRowColor(color) : color;
}

void ShowTerminalsOf(const QString& uid, QWidget* parent)
{
    GuardedAction([&] {
        TfmListPayterm* screen = nullptr;
        // The text is a menu path and has to match the main window's entry. If Trigger() fails or
        // the screen is of another class, screen stays null and the window below is used.
        if (fmMain && fmMain->Trigger(QStringLiteral("pmBtnTerm/Терминалы оплаты")))
            screen = qobject_cast<TfmListPayterm*>(fmMain->Screen(QStringLiteral("TfmListPayterm")));
        if (!screen) {
            // No main window to hold the tab: a window of its own.
            screen = new TfmListPayterm(parent);
            // Nobody keeps a pointer to this window after the function ends, so it must delete
            // itself when closed.
            screen->setAttribute(Qt::WA_DeleteOnClose);
            screen->show();
        }
        // For a new window, show() has only scheduled the first fetch, so the filter is in place
        // before a request goes out. In a tab that was open already, this replaces its filter and
        // list.
        screen->edtId->setText(uid);
        screen->btnShowClick();
    });
}
