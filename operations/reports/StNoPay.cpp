/*
 * Runs the list of refused payments: it builds the filter controls, turns them into request
 * fields, fetches the list through the base screen and acts on the current row. Both constructors
 * finish in build(), which ends by handing the loading of the point list to LoadAfterRightCheck().
 * A fetch goes through btnShowClick(), which checks the number edits first, because ListFields()
 * then reads the same edits again. The answer held by the base class is the shared state:
 * UpdateMenu() and the row commands all read the current row from it through CurrentValue().
 */
#include "operations/reports/StNoPay.h"

#include "core/Abort.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/Excel.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/lists/ColumnChooser.h"
#include "shell/lists/ListFilters.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using picklists::LangText;

} // namespace

TfmStNoPay::TfmStNoPay(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, LangText(QStringLiteral("message424")), QStringLiteral("Действия"))
{
    build();
}

TfmStNoPay::TfmStNoPay(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, LangText(QStringLiteral("message424")), QStringLiteral("Действия"))
{
    build();
}

TfmStNoPay::~TfmStNoPay() = default;

// Works on FilterArea, pmGrid, btnMore, miExport, miPrint and miColumns, which come from the base
// class, so it can run only after the base constructor. Both constructors keep that order.
void TfmStNoPay::build()
{
    setObjectName(QStringLiteral("fmStNoPay"));
    setWindowTitle(QStringLiteral("Отказанные платежи"));

    QGridLayout* filters = FilterArea;
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // Numbers of a check or a form, and the count shown: whole and not negative; empty means none.
    auto numberEdit = [this](const char* name, const QString& caption, const QString& text,
                             TAmountField::TKind kind = TAmountField::TKind::Whole) {
        auto* e = NewAmountField(this, name, caption, kind);
        // The upper bound is the largest signed 32-bit integer: 2147483647 is still in range,
        // 2147483648 is not.
        e->SetRange(Decimal(), Decimal::fromInt(2147483647));
        e->SetOptional(true);
        e->setText(text);
        return e;
    };
    const TPeriodEdits period = NewPeriodEdits(this);
    dtpBegin = period.Begin;
    dtpEnd = period.End;
    filters->addWidget(label("lblBegin", QStringLiteral("с")), 0, 0);
    filters->addWidget(dtpBegin, 0, 1);
    filters->addWidget(label("lblEnd", QStringLiteral("по")), 0, 2);
    filters->addWidget(dtpEnd, 0, 3);

    const TPointFilter points = NewPointFilter(this, 24);
    // Points.Row is only placed in the grid below; the combo and its button are kept as members
    // because loadPoints() and the click handler need them later.
    cbPoint = points.Points;
    btnRefreshPoints = points.RefreshButton;
    filters->addWidget(label("lblPoint", QStringLiteral("Номер точки")), 1, 0);
    filters->addLayout(points.Row, 1, 1, 1, 3);

    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The item's data goes into the request, not its caption: "Проведенные" sends status 2, and
    // "=ВСЕ=" still sends a status field, with -1.
    cbStatus->addItem(QStringLiteral("=ВСЕ="), QStringLiteral("-1"));
    cbStatus->addItem(QStringLiteral("Поступившие"), QStringLiteral("1"));
    cbStatus->addItem(QStringLiteral("Проведенные"), QStringLiteral("2"));
    cbStatus->addItem(QStringLiteral("Возвращенные"), QStringLiteral("3"));
    filters->addWidget(label("lblStatus", QStringLiteral("Статус")), 2, 0);
    filters->addWidget(cbStatus, 2, 1);

    // The starting "0" counts as no number in ListFields(), so a fresh screen does not filter by
    // check. The form number below works the same way.
    edtCheck = numberEdit("edtCheck", QStringLiteral("Номер чека"), QStringLiteral("0"), TAmountField::TKind::Code);
    filters->addWidget(label("lblCheck", QStringLiteral("Номер чека")), 2, 2);
    filters->addWidget(edtCheck, 2, 3);
    edtForm = numberEdit("edtForm", QStringLiteral("Номер формы"), QStringLiteral("0"), TAmountField::TKind::Code);
    filters->addWidget(label("lblForm", QStringLiteral("Номер формы")), 3, 0);
    filters->addWidget(edtForm, 3, 1);
    edtParam = edit("edtParam", QString());
    filters->addWidget(label("lblParam", QStringLiteral("Параметр")), 3, 2);
    filters->addWidget(edtParam, 3, 3);

    // Subdealers' user IDs, one or several, as digits.
    edtSubdealers = NewAmountField(this, "edtSubdealers", QStringLiteral("Субдилер"), TAmountField::TKind::Code);
    edtSubdealers->SetOptional(true);
    edtSubdealers->SetList(true);
    btnSubdealers = new QToolButton(this);
    btnSubdealers->setObjectName(QStringLiteral("btnSubdealers"));
    btnSubdealers->setText(QStringLiteral("..."));
    auto* subdealers = new QHBoxLayout;
    subdealers->addWidget(edtSubdealers, 1);
    subdealers->addWidget(btnSubdealers);
    filters->addWidget(label("lblSubdealers", QStringLiteral("Субдилер (несколько ч/з запятую):")), 4, 0, 1, 2);
    filters->addLayout(subdealers, 4, 2, 1, 2);

    chkLimit = new QCheckBox(QStringLiteral("Ограничение:"), this);
    chkLimit->setObjectName(QStringLiteral("chkLimit"));
    chkLimit->setChecked(true);
    edtLimit = numberEdit("edtLimit", QStringLiteral("Ограничение"), QStringLiteral("100"));
    // Undoes the SetOptional(true) made inside numberEdit(): a ticked limit needs a number, so an
    // empty edit may not pass as "none" here.
    edtLimit->SetOptional(false);
    auto* limit = new QHBoxLayout;
    limit->addWidget(chkLimit);
    limit->addWidget(label("lblLimitShow", QStringLiteral("показать")));
    limit->addWidget(edtLimit);
    limit->addWidget(label("lblLimitLast", QStringLiteral("последних операций")));
    limit->addStretch();
    filters->addLayout(limit, 5, 0, 1, 4);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    // The box was ticked before this connection, but a new edit is enabled by default, so the two
    // agree from the start.
    connect(chkLimit, &QCheckBox::toggled, edtLimit, &QWidget::setEnabled);

    // The handler is a member pointer captured by value, since the connection outlives this call.
    // Every action made here runs its handler inside GuardedAction(), so a new menu command should
    // be made through this helper too.
    auto action = [this](const char* name, const QString& text, void (TfmStNoPay::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miPay = action("miPay", QStringLiteral("Провести платеж"), &TfmStNoPay::miPayClick);
    miReturn = action("miReturn", QStringLiteral("Вернуть средства плательщику"), &TfmStNoPay::miReturnClick);
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), &TfmStNoPay::btnShowClick);
    miShowTransact = action("miShowTransact", QStringLiteral("Показать транзакцию"), &TfmStNoPay::miShowTransactClick);

    // Empties the base menu to rebuild it in this screen's order. QMenu::clear() deletes actions
    // that the menu itself owns and no other widget shows, so miExport, miPrint and miColumns must
    // have another owner to be added again below.
    pmGrid->clear();
    pmGrid->addAction(miPay);
    pmGrid->addAction(miReturn);
    pmGrid->addSeparator();
    pmGrid->addAction(miRefresh);
    pmGrid->addAction(miShowTransact);
    pmGrid->setDefaultAction(miShowTransact);
    pmGrid->addSeparator();
    pmGrid->addAction(miExport);
    pmGrid->addAction(miPrint);
    pmGrid->addSeparator();
    pmGrid->addAction(miColumns);
    // The state is worked out each time the menu is about to open, so a change of the current row
    // needs no update of its own.
    connect(pmGrid, &QMenu::aboutToShow, this, &TfmStNoPay::UpdateMenu);

    // Another name for the base class's button, not a second widget.
    btnActions = btnMore;

    connect(btnSubdealers, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnSubdealersClick(); }); });
    connect(btnRefreshPoints, &QToolButton::clicked, this,
            [this] { GuardedAction([this] { btnRefreshPointsClick(); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { loadPoints(); });
    // Run once at the start so that, while no list has been shown, the row commands are disabled.
    UpdateMenu();
}

void TfmStNoPay::loadPoints()
{
    LoadPointList(cbPoint);
}

// The combo is refilled only when UpdateLocalPoints() reports true; otherwise it keeps the items
// and the choice it has.
void TfmStNoPay::btnRefreshPointsClick()
{
    if (UpdateLocalPoints())
        loadPoints();
}

// The dates, the status and the point are always added; the other filters are left out when unset.
// With the starting values the request holds the period, is_limit=1, a num_limit taken from "100",
// status=-1 and the point.
uCMD_::TFormFields TfmStNoPay::ListFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    fields.AddFormField(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    // The two limit fields go together or not at all: with the box cleared the number in the edit
    // is ignored.
    if (chkLimit->isChecked()) {
        fields.AddFormField(QStringLiteral("is_limit"), QStringLiteral("1"));
        fields.AddFormField(QStringLiteral("num_limit"), edtLimit->Wire());
    }
    fields.AddFormField(QStringLiteral("status"), cbStatus->currentData().toString());
    fields.AddFormField(QStringLiteral("num_point"), PointWire(cbPoint));
    // An emptied number edit means no number, as "0" does.
    const QString check = edtCheck->Wire();
    if (!check.isEmpty() && check != QLatin1String("0"))
        fields.AddFormField(QStringLiteral("check"), check);
    const QString form = edtForm->Wire();
    if (!form.isEmpty() && form != QLatin1String("0"))
        fields.AddFormField(QStringLiteral("subj_param"), form);
    // Trimming serves only the test for emptiness. A text of spaces adds no field, while any other
    // text is passed with the spaces it was typed with.
    if (!edtParam->text().trimmed().isEmpty())
        fields.AddFormField(QStringLiteral("optdata"), edtParam->text());
    if (!edtSubdealers->Wire().isEmpty())
        fields.AddFormField(QStringLiteral("subdealers"), edtSubdealers->Wire());
    return fields;
}

void TfmStNoPay::btnShowClick()
{
    QString wire;
    // Take() is called for its verdict; the text it puts in wire is dropped, as ListFields() reads
    // the edits again through Wire(). The chain stops at the first edit that fails, and then
    // nothing is sent. The limit is checked only while its box is ticked.
    if (!edtCheck->Take(wire) || !edtForm->Take(wire) || !edtSubdealers->Take(wire)
        || (chkLimit->isChecked() && !edtLimit->Take(wire)))
        return;
    FetchList(ListFields(), QStringLiteral("getlist_nopay"));
    UpdateMenu();
}

void TfmStNoPay::UpdateMenu()
{
    // Both conditions are needed: a list must have been shown, and the grid's current row must
    // belong to a row of the answer.
    const bool row = WasShow() && CurrentAnswerRow() >= 0;
    const QString transact = CurrentValue(QStringLiteral("transact"));
    // The values "-1" and "0" are taken as no transaction, so there would be nothing to open.
    miShowTransact->setEnabled(row && transact != QLatin1String("-1") && transact != QLatin1String("0"));
    // Status 1 is the value the filter uses for "Поступившие". A row with status 2 or 3 leaves
    // both payment commands disabled.
    const bool received = row && CurrentValue(QStringLiteral("status")) == QLatin1String("1");
    miPay->setEnabled(received);
    miReturn->setEnabled(received);
}

// The payment is named to the server by its check number alone, so a row without one ends here
// with no request. The two callers differ only in the command they pass.
void TfmStNoPay::sendForCheck(const QString& cmd)
{
    if (!WasShow())
        return;
    const QString check = CurrentValue(QStringLiteral("check"));
    if (check.isEmpty())
        return;
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    uCMD_::TResultCMDPtr res;
    // Only EAbort is swallowed here; any other exception goes on to the caller, which for the menu
    // items is GuardedAction().
    try {
        res = dmApi->GetCMD_()->SendCMD({{QStringLiteral("check"), check}}, cmd, false);
    } catch (const EAbort&) {
        return;   // the transport failure was shown
    }
    // A refusal must not read like a success.
    if (res->result != 0) {
        // A refusal without a text still needs a message, so the command's name is shown instead,
        // as in "Команда не выполнена: pay_nopay".
        ShowError(res->result_text.isEmpty() ? QStringLiteral("Команда не выполнена: ") + cmd : res->result_text);
        return;
    }
    ShowInfo(res->result_text);
}

void TfmStNoPay::miPayClick()
{
    sendForCheck(QStringLiteral("pay_nopay"));
}

void TfmStNoPay::miReturnClick()
{
    sendForCheck(QStringLiteral("return_nopay"));
}

void TfmStNoPay::miShowTransactClick()
{
    // The state is worked out anew because this public handler can be called without the menu
    // having been opened. Testing the item afterwards keeps the rule about "-1" and "0" in one
    // place, UpdateMenu().
    UpdateMenu();
    if (!miShowTransact->isEnabled())
        return;
    TFace::ShowParamsFinOperation(CurrentValue(QStringLiteral("transact")), 0, QStringLiteral("-1"),
                                  CurrentValue(QStringLiteral("typelocal")));
}

// Works on the answer already held and sends no request, so without a shown answer that has a
// table there is nothing to choose from.
void TfmStNoPay::ColumnsClick()
{
    uCMD_::TResultCMD* answer = Answer();
    if (!WasShow() || !answer || !answer->Table)
        return;
    // The widths the operator set stay with the columns that remain.
    SaveWidths();
    if (EditOlderGridColumns(*answer->Table, GridKey(), this))
        ShowHeldAnswer();
}

void TfmStNoPay::btnSubdealersClick()
{
    QString ids;
    // A false result leaves the edit and the list as they are. After a choice the list is fetched
    // at once, through the same checks and with all the other filters.
    if (!pickers::GetSubdialers(ids, this))
        return;
    edtSubdealers->setText(ids);
    btnShowClick();
}
