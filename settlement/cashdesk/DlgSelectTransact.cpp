/*
 * Lets the user pick one operation from a list the server returns. Execute fetches first and opens
 * the dialog only when the list arrived, so a failed request never shows an empty picker. The
 * received answer is kept beside the grid, because Choose reads the picked operation from the
 * answer's table and not from the grid's cells. A choice is stored before the dialog accepts,
 * ready for the caller once Execute returns true.
 */
#include "settlement/cashdesk/DlgSelectTransact.h"

#include "core/service/GridFill.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfmDlgSelectTransact::TfmDlgSelectTransact(const uCMD_::TFormFields& fields, QWidget* parent)
    : QDialog(parent), FFields(fields)
{
    setObjectName(QStringLiteral("fmDlgSelectTransact"));
    setWindowTitle(QStringLiteral("Выбор операции"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(QStringLiteral("Выберите операцию"), this));
    sgOperations = new QTableWidget(this);
    sgOperations->setObjectName(QStringLiteral("sgOperations"));
    sgOperations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgOperations->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgOperations->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row 0 is the grid's own caption row: neither of the view's numbered headers is shown.
    sgOperations->verticalHeader()->hide();
    sgOperations->horizontalHeader()->hide();
    root->addWidget(sgOperations, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Закрыть"));
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(sgOperations, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Choose(row); });
    resize(900, 420);
    if (dmApi)
        dmApi->SetFormLang(this);
}

uCMD_::TFormFields TfmDlgSelectTransact::CashPayoutFields(const QDate& today)
{
    // The start date is counted back from the day passed in: for the 15th of a month the request
    // asks from the 5th on. No end date is sent.
    return uCMD_::TFormFields{
        {QStringLiteral("type"), QStringLiteral("1")},
        {QStringLiteral("code"), QStringLiteral("79063")},
        {QStringLiteral("num_limit"), QStringLiteral("50")},
        {QStringLiteral("list_fields"),
         QStringLiteral("transact,typelocal,id_pay,zenk_pay,name_pay,curr,sum,result,date_in,name_corr")},
        {QStringLiteral("date_start"), today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"))}};
}

bool TfmDlgSelectTransact::Fetch()
{
    if (!dmApi || !dmApi->GetCMD_())
        return false;
    // Set only as the last guarded step, so a request or a grid fill that is cut short leaves it
    // false.
    bool done = false;
    GuardedAction([&] {
        FAnswer = dmApi->GetCMD_()->SendCMD(FFields, QStringLiteral("getlist_finoperation"));
        GridFill::ShowResInGrid(sgOperations, FAnswer.get(), QString(), QString(), QString(), 0, QString(), GridKey);
        done = true;
    });
    return done;
}

bool TfmDlgSelectTransact::Execute()
{
    if (!Fetch())
        return false;
    // Accepting is not enough: a row whose "transact" is empty counts as no choice.
    return ExecModal(*this) == QDialog::Accepted && !FTransact.isEmpty();
}

void TfmDlgSelectTransact::Choose(int row)
{
    const uCMD_::TResultFields* table = FAnswer ? FAnswer->Table.get() : nullptr;
    // The clicked row is a grid row, which counts the caption row too, so it has to be translated
    // before the table is read. A negative result leaves the dialog open with nothing stored.
    row = GridFill::AnswerRowOf(sgOperations, row, table);
    if (row < 0)
        return;
    FTransact = table->GetFieldValue(QStringLiteral("transact"), row);
    FPayer = table->GetFieldValue(QStringLiteral("name_pay"), row);
    accept();
}
