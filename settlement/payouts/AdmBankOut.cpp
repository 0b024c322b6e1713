/*
 * Builds a filtered order list on top of TOlderListScreen and lets the current order be viewed,
 * marked paid or refused. The filter widgets feed ListFields, btnShowClick sends those fields, and
 * the base class keeps the answer that fills the grid. A status change goes from a menu handler
 * through SetPaid or SetRefused to SendStatus; only an accepted change reaches ChangeRow, which
 * edits the kept answer and refills the grid without a new fetch. The order window opened by
 * ParamsClick calls SetPaid and SetRefused too, so both work on the list's current row whichever
 * window started them.
 */
#include "settlement/payouts/AdmBankOut.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/AdmBankOutParams.h"
#include "settlement/payouts/OrderStatusColors.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

// Both constructors leave the widget work to build(), which relies on the filter area, button
// area, grid and grid menu of the already constructed base.
TfmAdmBankOut::TfmAdmBankOut(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Заказы вывода в банк"))
{
    build();
}

TfmAdmBankOut::TfmAdmBankOut(QWidget* owner) : TOlderListScreen(owner, GridKeyName, QStringLiteral("Заказы вывода в банк"))
{
    build();
}

// Defined here because the header only forward-declares IDlgStatusBack, and the unique_ptr needs
// the complete type to delete the dialog.
TfmAdmBankOut::~TfmAdmBankOut() = default;

void TfmAdmBankOut::build()
{
    setObjectName(QStringLiteral("fmAdmBankOut"));
    setWindowTitle(QStringLiteral("Заказы на выплату по банку"));
    btnMore->hide();

    rbAll = new QRadioButton(QStringLiteral("Все заказы"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbPeriod = new QRadioButton(QStringLiteral("За период:"), this);
    rbPeriod->setObjectName(QStringLiteral("rbPeriod"));
    auto* group = new QButtonGroup(this);
    group->addButton(rbAll);
    group->addButton(rbPeriod);
    rbAll->setChecked(true);
    // The date fields and the preset box are children of this panel, so enabling or disabling the
    // panel switches them together.
    pnlPeriod = new QWidget(this);
    pnlPeriod->setObjectName(QStringLiteral("pnlPeriod"));
    dtpBegin = NewDateField(pnlPeriod, "dtpBegin", QStringLiteral("Период с"));
    dtpEnd = NewDateField(pnlPeriod, "dtpEnd", QStringLiteral("Период по"));
    for (TDateField* edit : {dtpBegin, dtpEnd}) {
        edit->setDate(QDate::currentDate());
        edit->setCalendarPopup(true);
    }
    cbPeriod = new QComboBox(pnlPeriod);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    TFace::FillPeriod(*cbPeriod);
    auto* period = new QHBoxLayout(pnlPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(dtpBegin);
    period->addWidget(new QLabel(QStringLiteral("-"), pnlPeriod));
    period->addWidget(dtpEnd);
    period->addWidget(cbPeriod);
    // The item data, not the caption, is what ListFields sends as "done"; "None" stands for no
    // status filter.
    cbDone = new QComboBox(this);
    cbDone->setObjectName(QStringLiteral("cbDone"));
    cbDone->addItem(QStringLiteral("==ВСЕ=="), QStringLiteral("None"));
    cbDone->addItem(QStringLiteral("В обработке"), QStringLiteral("0"));
    cbDone->addItem(QStringLiteral("Успешно завершенные"), QStringLiteral("1"));
    cbDone->addItem(QStringLiteral("Отказанные"), QStringLiteral("-1"));
    FilterArea->addWidget(rbAll, 0, 0);
    FilterArea->addWidget(rbPeriod, 1, 0);
    FilterArea->addWidget(pnlPeriod, 1, 1);
    FilterArea->addWidget(new QLabel(QStringLiteral("Статус:"), this), 0, 2);
    FilterArea->addWidget(cbDone, 1, 2);
    FilterArea->setColumnStretch(3, 1);

    // Makes an action owned by the screen rather than by a menu, so one action can sit in several
    // menus. The handler runs inside Guarded.
    auto action = [this](const char* name, const QString& text, void (TfmAdmBankOut::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miParams = action("miParams", QStringLiteral("Параметры заказа"), &TfmAdmBankOut::ParamsClick);
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), &TfmAdmBankOut::btnShowClick);
    miPaid = action("miPaid", QStringLiteral("Дать успешный результат"), &TfmAdmBankOut::PaidClick);
    miRefused = action("miRefused", QStringLiteral("Отказать..."), &TfmAdmBankOut::RefusedClick);
    auto* finish = new QMenu(this);
    finish->setObjectName(QStringLiteral("pmFinish"));
    finish->addAction(miPaid);
    finish->addAction(miRefused);
    btnFinish = new QToolButton(this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnFinish->setText(QStringLiteral("Завершить"));
    // A click opens the menu at once; the button has no action of its own.
    btnFinish->setPopupMode(QToolButton::InstantPopup);
    btnFinish->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnFinish->setMinimumWidth(110);
    btnFinish->setMenu(finish);
    ButtonArea->addWidget(btnFinish);
    // QMenu::clear() deletes actions that the menu owns and no other widget shows. miExport is
    // added again below, so it must not be owned by pmGrid.
    pmGrid->clear();
    pmGrid->addAction(miParams);
    pmGrid->setDefaultAction(miParams);
    pmGrid->addAction(miRefresh);
    QMenu* finishItems = pmGrid->addMenu(QStringLiteral("Завершить"));
    finishItems->addAction(miPaid);
    finishItems->addAction(miRefused);
    pmGrid->addSeparator();
    pmGrid->addAction(miExport);

    auto update = [this] { pnlPeriod->setEnabled(rbPeriod->isChecked()); };
    connect(rbPeriod, &QRadioButton::toggled, this, update);
    // toggled fires only on a change, so the first state has to be set by hand: rbAll is checked,
    // hence the panel starts disabled.
    update();
    // activated comes only from the user's choice, not from code that sets the index. Item 0
    // leaves the dates as they are; a later item overwrites both.
    connect(cbPeriod, &QComboBox::activated, this, [this] {
        if (cbPeriod->currentIndex() > 0)
            TFace::SetPeriod(*cbPeriod, *dtpBegin, *dtpEnd);
    });
    // A double click on grid row 0 opens nothing.
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row > 0)
            Guarded([this] { ParamsClick(); });
    });
    // The list's own status captions; "-2" is the refusal the list draws red.
    const QString refused = QStringLiteral("Отказанные");
    ShowFieldAs(QStringLiteral("done"), CaptionCellShow({{QStringLiteral("0"), QStringLiteral("В обработке")},
                                                         {QStringLiteral("1"), QStringLiteral("Успешно завершенные")},
                                                         {QStringLiteral("-1"), refused},
                                                         {QStringLiteral("-2"), refused}}));
    for (const char* sum : {"summ_order", "comiss_order", "itogo_order"})
        ShowFieldAs(QLatin1String(sum), AmountCellShow());
    // An order not yet debited carries transaction "-1".
    ShowFieldAs(QStringLiteral("transact"), CaptionCellShow({}, {QStringLiteral("-1")}));
    InstallOrderStatusColors(*this, {QStringLiteral("done"), {QStringLiteral("0")}, {QStringLiteral("1")},
                                     {QStringLiteral("-2")}});
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The dates are sent even when "all_date" is "1", so the flag, not the absence of dates, tells the
// server that no period was chosen.
uCMD_::TFormFields TfmAdmBankOut::ListFields() const
{
    uCMD_::TFormFields f;
    f.AddFormField(QStringLiteral("all_date"), rbAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    f.AddFormField(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    f.AddFormField(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    f.AddFormField(QStringLiteral("done"), cbDone->currentData().toString());
    return f;
}

// The date fields are checked only when the period is in use. If either Take() returns false
// nothing is sent and the shown list stays.
void TfmAdmBankOut::btnShowClick()
{
    if (rbPeriod->isChecked() && (!dtpBegin->Take() || !dtpEnd->Take()))
        return;
    FetchList(ListFields(), QStringLiteral("adm_getlist_bankout"));
}

bool TfmAdmBankOut::HasActionRow() const
{
    // The order of the tests matters: the row, the table and its column count must be known good
    // before Cell(row, 0) is read below.
    if (!WasShow() || CurrentAnswerRow() < 0 || !Answer()->Table || Answer()->Table->ColCount == 0)
        return false;
    return !Answer()->Table->Cell(CurrentAnswerRow(), 0).isEmpty();
}

// The server's text is shown before success is tested, so the user sees the reason for a refused
// change too. Callers get null both for no answer and for a refused change, and must then leave
// the row alone.
uCMD_::TResultCMDPtr TfmAdmBankOut::SendStatus(const uCMD_::TFormFields& fields)
{
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(fields, QStringLiteral("adm_setstatus_bankout"), false);
    if (!answer)
        return nullptr;
    ShowInfo(answer->result_text);
    return Succeeded(answer) ? std::move(answer) : nullptr;
}

// Writes the new values into the kept answer and redraws from it. A null `status` leaves that
// column untouched, while an empty but non-null string would be written. The row is the list's
// current one and is not looked up by order code, so the caller must act on the order that is
// current.
void TfmAdmBankOut::ChangeRow(const QString& done, const QString& result, const QString& status)
{
    const int row = CurrentAnswerRow();
    if (row < 0)
        return;
    uCMD_::TResultFields* table = Answer()->Table.get();
    table->SetFieldValue(QStringLiteral("done"), row, done);
    table->SetFieldValue(QStringLiteral("result"), row, result);
    if (!status.isNull())
        table->SetFieldValue(QStringLiteral("status"), row, status);
    RefillHeldAnswer();
}

bool TfmAdmBankOut::SetPaid(const QString& code)
{
    uCMD_::TResultCMDPtr answer = SendStatus({{QStringLiteral("code"), code},
                                              {QStringLiteral("ok"), QStringLiteral("1")},
                                              {QStringLiteral("status"), QStringLiteral("3")},
                                              {QStringLiteral("result"), QStringLiteral("3")}});
    if (!answer)
        return false;
    const QString execute = LangMessage(QStringLiteral("execute"));
    // "done" is taken from the server's reply, while the result and status columns both get the
    // local "execute" caption.
    ChangeRow(answer->GetAnswerValue(QStringLiteral("done")), execute, execute);
    return true;
}

// Asks for a reason first and sends nothing if the dialog is cancelled or the result is empty; an
// empty comment is still sent.
bool TfmAdmBankOut::SetRefused(const QString& code, const QString& transact)
{
    if (!FDlgStatus)
        FDlgStatus = CreateDlgStatusBack(transact, this);
    if (!FDlgStatus)
        return false;
    QString result, comment;
    if (!FDlgStatus->Show(result, comment) || result.isEmpty())
        return false;
    uCMD_::TResultCMDPtr answer = SendStatus({{QStringLiteral("code"), code},
                                              {QStringLiteral("ok"), QStringLiteral("0")},
                                              {QStringLiteral("result"), result},
                                              {QStringLiteral("comment_pay"), comment}});
    if (!answer)
        return false;
    // The null QString keeps the old "status" text, unlike SetPaid, which replaces it.
    ChangeRow(answer->GetAnswerValue(QStringLiteral("done")), result, QString());
    return true;
}

// An order with transaction "-1" is not marked paid from the list. RefusedClick has no such test,
// so that order can still be refused here.
void TfmAdmBankOut::PaidClick()
{
    if (!HasActionRow() || CurrentValue(QStringLiteral("transact")) == QLatin1String("-1"))
        return;
    SetPaid(CurrentValue(QStringLiteral("code")));
}

void TfmAdmBankOut::RefusedClick()
{
    if (HasActionRow())
        SetRefused(CurrentValue(QStringLiteral("code")), CurrentValue(QStringLiteral("transact")));
}

// The window is local and modal, so the list's current row stays the viewed order while its status
// actions run. The code is read from column 0, the cell HasActionRow has just found not empty.
void TfmAdmBankOut::ParamsClick()
{
    if (!HasActionRow())
        return;
    TfmAdmBankOutParams view(this, this);
    view.FCode = Answer()->Table->Cell(CurrentAnswerRow(), 0);
    view.Execute();
}
