/*
 * Lists card payout requests by period, subdealers and status, and lets staff set a final or a
 * temporary result on the current one. The first fetch starts when the screen is shown; later ones
 * come from btnShowClick, which also takes the set of visible columns from the server's answer.
 * The three status handlers share one path: find the row with ActionRow, ask for text where
 * needed, send through SendStatus, and only on success write the new values into the kept answer
 * and refill the grid. Those written values are local and last until the next fetch.
 */
#include "settlement/payouts/AdmOutMCardList.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/OrderStatusColors.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneValueDialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The field and codes used to colour the rows; the codes are the ones cbStatus offers besides
// "None".
const TOrderStatusColors kCardOrderColors{QStringLiteral("done"), {QStringLiteral("0")}, {QStringLiteral("1")},
                                          {QStringLiteral("-1")}};

} // namespace

// As in the other constructor, build() runs after the base is complete because it fills the base's
// areas and menus. It sends no command; showEvent does that.
TfmAdmOutMCardList::TfmAdmOutMCardList(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Адм. вывод на карты"))
{
    build();
}

TfmAdmOutMCardList::TfmAdmOutMCardList(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, QStringLiteral("Адм. вывод на карты"))
{
    build();
}

TfmAdmOutMCardList::~TfmAdmOutMCardList() = default;

void TfmAdmOutMCardList::build()
{
    setObjectName(QStringLiteral("fmAdmOutMCardList"));
    setWindowTitle(QStringLiteral("Адм. вывод на карты"));
    btnShow->setText(QStringLiteral("Обновить"));
    btnMore->hide();

    rbAllDates = new QRadioButton(QStringLiteral("За все даты"), this);
    rbAllDates->setObjectName(QStringLiteral("rbAllDates"));
    rbPeriod = new QRadioButton(QStringLiteral("За период"), this);
    rbPeriod->setObjectName(QStringLiteral("rbPeriod"));
    // All four radio buttons of the filter have the same parent, and Qt would treat them as one
    // exclusive set. The two button groups let the date choice and the subdealer choice be made
    // independently.
    auto* dates = new QButtonGroup(this);
    dates->addButton(rbAllDates);
    dates->addButton(rbPeriod);
    rbAllDates->setChecked(true);
    pnlPeriod = new QWidget(this);
    pnlPeriod->setObjectName(QStringLiteral("pnlPeriod"));
    // Read once, so both ends of the period fall on the same day even if midnight passes between
    // the two lines.
    const QDate today = QDate::currentDate();
    dtpBegin = NewDateField(pnlPeriod, "dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    dtpBegin->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    dtpEnd = NewDateField(pnlPeriod, "dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    // The period starts out as the whole current day, from 00:00:00 to 23:59:59, because these
    // fields carry a time as well as a date.
    dtpEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    for (TDateField* edit : {dtpBegin, dtpEnd})
        edit->setCalendarPopup(true);
    auto* period = new QHBoxLayout(pnlPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(dtpBegin);
    period->addWidget(new QLabel(QStringLiteral("-"), pnlPeriod));
    period->addWidget(dtpEnd);

    rbAllSubdealers = new QRadioButton(QStringLiteral("Все субдилеры"), this);
    rbAllSubdealers->setObjectName(QStringLiteral("rbAllSubdealers"));
    rbSubdealers = new QRadioButton(QStringLiteral("Из списка"), this);
    rbSubdealers->setObjectName(QStringLiteral("rbSubdealers"));
    auto* subdealers = new QButtonGroup(this);
    subdealers->addButton(rbAllSubdealers);
    subdealers->addButton(rbSubdealers);
    rbAllSubdealers->setChecked(true);
    edtSubdealers = new QLineEdit(this);
    edtSubdealers->setObjectName(QStringLiteral("edtSubdealers"));

    // The item data goes to the server as "status"; the captions are only for display.
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItem(QStringLiteral("==ВСЕ=="), QStringLiteral("None"));
    cbStatus->addItem(QStringLiteral("В обработке"), QStringLiteral("0"));
    cbStatus->addItem(QStringLiteral("Успешные"), QStringLiteral("1"));
    cbStatus->addItem(QStringLiteral("Отказанные"), QStringLiteral("-1"));
    // Starts on "В обработке", so together with the checked radio buttons the first fetch asks for
    // requests in process, over all dates and all subdealers.
    cbStatus->setCurrentIndex(1);

    FilterArea->addWidget(rbAllDates, 0, 0);
    FilterArea->addWidget(rbPeriod, 1, 0);
    FilterArea->addWidget(pnlPeriod, 1, 1);
    FilterArea->addWidget(rbAllSubdealers, 0, 2);
    FilterArea->addWidget(rbSubdealers, 1, 2);
    FilterArea->addWidget(edtSubdealers, 1, 3);
    FilterArea->addWidget(new QLabel(QStringLiteral("Статус:"), this), 0, 4);
    FilterArea->addWidget(cbStatus, 1, 4);
    FilterArea->setColumnStretch(5, 1);

    // The actions belong to the screen, which lets miPaid and miRefused appear both under the
    // button and in the grid menu. Each handler runs inside Guarded.
    auto action = [this](const char* name, const QString& text, void (TfmAdmOutMCardList::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miPaid = action("miPaid", QStringLiteral("Успешно выполнена"), &TfmAdmOutMCardList::SetPaid);
    miRefused = action("miRefused", QStringLiteral("Отказана ..."), &TfmAdmOutMCardList::SetRefused);
    miTemporary = action("miTemporary", QStringLiteral("Временный результат..."),
                         &TfmAdmOutMCardList::SetTemporaryResult);
    auto* statusMenu = new QMenu(this);
    statusMenu->setObjectName(QStringLiteral("pmStatus"));
    statusMenu->addAction(miPaid);
    statusMenu->addAction(miRefused);
    btnStatus = new QToolButton(this);
    btnStatus->setObjectName(QStringLiteral("btnStatus"));
    btnStatus->setText(QStringLiteral("Установить статус"));
    btnStatus->setPopupMode(QToolButton::InstantPopup);
    btnStatus->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnStatus->setMinimumWidth(110);
    btnStatus->setMenu(statusMenu);
    ButtonArea->addWidget(btnStatus);

    // Removes the base's items so the menu can be put together anew. miExport is used again below
    // and must survive this, as clear() deletes actions owned only by the menu.
    pmGrid->clear();
    QMenu* fatal = pmGrid->addMenu(QStringLiteral("Фатальный статус"));
    fatal->setObjectName(QStringLiteral("miFatal"));
    fatal->addAction(miPaid);
    fatal->addAction(miRefused);
    pmGrid->addAction(miTemporary);
    pmGrid->addSeparator();
    pmGrid->addAction(miExport);

    // toggled fires both when the button is checked and when it is unchecked, so watching one
    // button of each pair is enough.
    connect(rbPeriod, &QRadioButton::toggled, this, [this] { UpdateFilters(); });
    connect(rbSubdealers, &QRadioButton::toggled, this, [this] { UpdateFilters(); });
    // Sets the first state, since no toggled signal has reached these handlers yet; both inputs
    // start disabled.
    UpdateFilters();
    InstallOrderStatusColors(*this, kCardOrderColors);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Affects only what can be edited. Disabled fields keep their contents, and ListFields looks at
// the radio buttons itself to decide what counts.
void TfmAdmOutMCardList::UpdateFilters()
{
    pnlPeriod->setEnabled(rbPeriod->isChecked());
    edtSubdealers->setEnabled(rbSubdealers->isChecked());
}

// Fetches on a show event as long as WasShow() is false, so the list loads without a click. Once
// it is true, showing the screen again keeps the held list and its local changes.
void TfmAdmOutMCardList::showEvent(QShowEvent* event)
{
    TOlderListScreen::showEvent(event);
    if (!WasShow())
        Guarded([this] { btnShowClick(); });
}

// "is_period" is "1" for a chosen period, the reverse sense of the bank list's "all_date". The
// dates are sent in both cases, with their time.
uCMD_::TFormFields TfmAdmOutMCardList::ListFields() const
{
    uCMD_::TFormFields f;
    f.AddFormField(QStringLiteral("is_period"), rbPeriod->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    f.AddFormField(QStringLiteral("date_start"), WireDate(dtpBegin->dateTime(), TWireDateForm::DateTime));
    f.AddFormField(QStringLiteral("date_end"), WireDate(dtpEnd->dateTime(), TWireDateForm::DateTime));
    // "-1" stands for all subdealers. With the list option chosen the text goes out exactly as
    // typed, even if it is empty.
    f.AddFormField(QStringLiteral("subdealers"), rbSubdealers->isChecked() ? edtSubdealers->text() : QStringLiteral("-1"));
    f.AddFormField(QStringLiteral("status"), cbStatus->currentData().toString());
    return f;
}

// Sends the command itself instead of calling FetchList, because the answer's "only_fields" has to
// be applied between receiving the answer and showing it. Without an answer the old list stays.
void TfmAdmOutMCardList::btnShowClick()
{
    if (rbPeriod->isChecked() && (!dtpBegin->Take() || !dtpEnd->Take()))
        return;
    // Comes before SetShownColumns and ShowAnswer, while the grid still has the columns whose
    // widths are to be saved.
    SaveWidths();
    uCMD_::TResultCMDPtr answer =
        SessionOlderCmd().SendCMD(ListFields(), QStringLiteral("adm_getlist_mcard_request"), false);
    if (!answer)
        return;
    // Must stay ahead of ShowAnswer: the next call moves the answer away, and nothing can be read
    // from it afterwards.
    SetShownColumns(answer->GetAnswerValue(QStringLiteral("only_fields")));
    ShowAnswer(std::move(answer));
}

// Gives -1 when no list has been shown, which the handlers treat like having no current row.
int TfmAdmOutMCardList::ActionRow() const
{
    return WasShow() ? CurrentAnswerRow() : -1;
}

// Shows the server's text whether or not the change was taken. Success needs both status 2 and
// result 0: status 2 with result 5 still shows the text but returns null, and the caller then
// changes nothing.
uCMD_::TResultCMDPtr TfmAdmOutMCardList::SendStatus(const uCMD_::TFormFields& fields)
{
    uCMD_::TResultCMDPtr answer =
        SessionOlderCmd().SendCMD(fields, QStringLiteral("adm_set_mcard_request_status"), false);
    if (!answer)
        return nullptr;
    ShowInfo(answer->result_text);
    // A refused change leaves the row as the server still has it.
    if (answer->status != 2 || answer->result != 0)
        return nullptr;
    return answer;
}

// The row is fixed before the command is sent, and the same index is used for the local update
// afterwards.
void TfmAdmOutMCardList::SetPaid()
{
    const int row = ActionRow();
    if (row < 0)
        return;
    // The names differ: the number is read from the column "num_order" but sent as "order_num".
    if (!SendStatus({{QStringLiteral("order_num"), CurrentValue(QStringLiteral("num_order"))},
                     {QStringLiteral("ok"), QStringLiteral("1")}}))
        return;
    uCMD_::TResultFields* table = Answer()->Table.get();
    // Unlike the bank list, which copies "done" from the reply, this writes the value itself, and
    // it must match the code for successful requests in cbStatus.
    table->SetFieldValue(QStringLiteral("done"), row, QStringLiteral("1"));
    table->SetFieldValue(QStringLiteral("status_text"), row, LangMessage(QStringLiteral("message554")));
    table->SetFieldValue(QStringLiteral("result_text"), row, QStringLiteral("OK"));
    RefillHeldAnswer();
}

void TfmAdmOutMCardList::SetRefused()
{
    const int row = ActionRow();
    if (row < 0)
        return;
    if (!FDlgStatus)
        FDlgStatus = CreateDlgStatusBack(CurrentValue(QStringLiteral("transact")), this);
    if (!FDlgStatus)
        return;
    QString result, comment;
    // A result is required: cancelling or leaving it empty ends here with nothing sent. The
    // comment may be empty.
    if (!FDlgStatus->Show(result, comment) || result.isEmpty())
        return;
    if (!SendStatus({{QStringLiteral("order_num"), CurrentValue(QStringLiteral("num_order"))},
                     {QStringLiteral("ok"), QStringLiteral("0")},
                     {QStringLiteral("result"), result},
                     {QStringLiteral("comment_pay"), comment}}))
        return;
    uCMD_::TResultFields* table = Answer()->Table.get();
    // The local mark of a refusal; the next fetch shows the server's own status.
    table->SetFieldValue(QStringLiteral("done"), row, QStringLiteral("-2"));
    table->SetFieldValue(QStringLiteral("result_text"), row, result);
    RefillHeldAnswer();
}

// Changes only the result text of a request and does not finish it, so "done" and the status text
// stay as they are in the kept row.
void TfmAdmOutMCardList::SetTemporaryResult()
{
    const int row = ActionRow();
    if (row < 0)
        return;
    const QString current = CurrentValue(QStringLiteral("result_text"));
    QString text;
    // The current text is offered as the old value. Confirming it unchanged counts as no change
    // and sends nothing.
    if (!GetValueWithOld(LangMessage(QStringLiteral("message555")), LangMessage(QStringLiteral("message556")), false,
                         text, QString(), current)
        || text == current)
        return;
    // "is_fatal" = "0" marks the result as temporary; no "ok" is sent, since the request is
    // neither paid nor refused.
    if (!SendStatus({{QStringLiteral("order_num"), CurrentValue(QStringLiteral("num_order"))},
                     {QStringLiteral("is_fatal"), QStringLiteral("0")},
                     {QStringLiteral("result_text"), text}}))
        return;
    Answer()->Table->SetFieldValue(QStringLiteral("result_text"), row, text);
    RefillHeldAnswer();
}
