/*
 * Asks for the final status of a financial operation and works in two modes. GetDlgStatus loads
 * the operation's details into the information box, and the OK button sends the chosen status to
 * the server. TDlgStatusBack switches FNeedBack on, and the button then just stores the entered
 * result and closes, leaving the caller to act on the result and comment. RegisterDlgStatusBack
 * offers this second mode through the shell's openers.
 */
#include "operations/actions/DlgStatus.h"

#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QString kTitleParams = QStringLiteral("Получение параметров финансовой операции");
// Both the text of the success item and the value btnOkClick compares with to choose the "ok"
// flag.
const QString kSuccess = QStringLiteral("Успешная операция");

} // namespace

TfmDlgStatus::TfmDlgStatus(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDlgStatus"));
    setWindowTitle(QStringLiteral("Статус и результат операции"));

    QLabel* header = CreateHeaderBand(QStringLiteral("Здесь вы можете вручную завершить транзакцию."), this);

    auto* gbStatus = new QGroupBox(QStringLiteral(" Статус операции "), this);
    gbStatus->setObjectName(QStringLiteral("gbStatus"));
    cbOk = new QComboBox(gbStatus);
    cbOk->setObjectName(QStringLiteral("cbOk"));
    cbOk->addItems({kSuccess, QStringLiteral("Операция с ошибкой")});
    // No outcome is preselected, so the operator has to choose one deliberately.
    cbOk->setCurrentIndex(-1);
    edtResult = new QLineEdit(gbStatus);
    edtResult->setObjectName(QStringLiteral("edtResult"));
    mCommentPay = new QPlainTextEdit(gbStatus);
    mCommentPay->setObjectName(QStringLiteral("mCommentPay"));
    mCommentPay->setEnabled(false);
    mCommentPay->setFixedHeight(70);
    dtpBegin = NewDateField(gbStatus, "dtpBegin", QStringLiteral("Дата завершения обработки перевода"));
    dtpBegin->setCalendarPopup(true);
    dtpBegin->setDate(QDate::currentDate());
    timeBegin = NewDateField(gbStatus, "timeBegin", QStringLiteral("Время завершения обработки перевода"),
                             TDateField::TKind::Time);
    timeBegin->setTime(QTime(0, 0));
    auto* when = new QHBoxLayout;
    when->addWidget(dtpBegin);
    when->addWidget(timeBegin);
    when->addStretch();
    auto* form = new QFormLayout(gbStatus);
    form->addRow(QStringLiteral("Признак успешности:"), cbOk);
    MarkRequired(cbOk);
    form->addRow(QStringLiteral("Результат:"), edtResult);
    MarkRequired(edtResult);
    form->addRow(QStringLiteral("Комментарий плательщику:"), mCommentPay);
    form->addRow(QStringLiteral("Дата завершения обработки перевода:"), when);

    auto* gbInfo = new QGroupBox(QStringLiteral(" Информация "), this);
    gbInfo->setObjectName(QStringLiteral("gbInfo"));
    mmInfo = new QPlainTextEdit(gbInfo);
    mmInfo->setObjectName(QStringLiteral("mmInfo"));
    mmInfo->setReadOnly(true);
    QPalette tip = mmInfo->palette();
    // The box takes the tooltip's colours to set read-only information apart from the input
    // fields.
    tip.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    mmInfo->setPalette(tip);
    auto* infoLayout = new QVBoxLayout(gbInfo);
    infoLayout->addWidget(mmInfo);

    btnOk = new QPushButton(QStringLiteral("Установить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(gbStatus);
    layout->addWidget(gbInfo, 1);
    layout->addLayout(buttons);
    resize(560, 560);

    // activated is emitted for a choice made by the user, not for setCurrentIndex in code. The
    // comment field and the button therefore stay disabled until someone picks an outcome, and
    // picking the same one again does no harm.
    connect(cbOk, &QComboBox::activated, this, [this] {
        mCommentPay->setEnabled(true);
        btnOk->setEnabled(true);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Joins the two editors into one moment: 5 March in dtpBegin and the initial 00:00 in timeBegin
// mean the start of that day.
QString TfmDlgStatus::DateOut() const
{
    return WireDate(QDateTime(dtpBegin->date(), timeBegin->time()), TWireDateForm::DateTime);
}

// Fills the information box from the operation named by FTransact, which must be set before the
// call. A failure is shown in an error box but does not stop the dialog from opening; if just the
// "statistics" table is absent, the header values already appended remain.
void TfmDlgStatus::GetFinOperationParams()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_num"), FTransact);
    params->SetItems(QStringLiteral("how_log"), QStringLiteral("1"));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(kTitleParams, QStringLiteral("getparams_finoperation"), QStringLiteral("semtra/statistics.py"),
                         params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    FHow = res->GetAnswerValue(QStringLiteral("how"));
    // The values appear one to a line in this order, with the dates inside them reformatted for
    // display.
    for (const char* name : {"transact", "date_in", "d_summ_pay", "p_curr_text", "p_id", "info_pay_name",
                             "subj_param", "name_corr", "real_how"})
        mmInfo->appendPlainText(FormatDatesInText(res->GetAnswerValue(QLatin1String(name))));
    mmInfo->appendPlainText(QString());
    mmInfo->appendPlainText(QStringLiteral("Параметры: "));
    const IDataSetPtr table = picklists::AnswerTable(res, QStringLiteral("statistics"), err);
    if (!table) {
        ShowError(err);
        return;
    }
    // The row cursor is reset first, so that the Next() loop starts from the beginning of the
    // table.
    table->ResetRowCur();
    while (table->Next())
        mmInfo->appendPlainText(table->GetFieldByName(QStringLiteral("param")).toString() + QStringLiteral(" = ")
                                + table->GetFieldByName(QStringLiteral("value")).toString());
    // Appending leaves the view at the end; this brings the first lines back into sight.
    mmInfo->moveCursor(QTextCursor::Start);
}

// The required inputs are checked in both modes. After that the modes part: with FNeedBack the
// result is kept and nothing is sent, otherwise the date and time are taken and the command goes
// out.
void TfmDlgStatus::btnOkClick()
{
    if (!RequiredFilled(this))
        return;
    if (FNeedBack) {
        FResult = edtResult->text();
        accept();
        return;
    }
    // A date or time that cannot be taken ends the attempt before a request is built, and the
    // dialog stays open.
    if (!dtpBegin->Take() || !timeBegin->Take())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("comment_pay"), mCommentPay->toPlainText());
    params->SetItems(QStringLiteral("date_out"), DateOut());
    params->SetItems(QStringLiteral("ok"), cbOk->currentText() == kSuccess ? QStringLiteral("1") : QStringLiteral("0"));
    params->SetItems(QStringLiteral("result"), edtResult->text());
    params->SetItems(QStringLiteral("transact"), FTransact);
    // The dialog closes on success alone; after a failed command the entered values are still
    // there for another try.
    if (SendOneCommand({QStringLiteral("Завершить операцию ручной обработки"), QStringLiteral("set_self_status"),
                        QStringLiteral("semtra/municipal.py"), params, 2, 100}))
        accept();
}

// Clears a result left from an earlier acceptance, so that a cancelled dialog hands nothing back.
void TfmDlgStatus::reject()
{
    if (FNeedBack)
        FResult.clear();
    QDialog::reject();
}

// Sets the transaction before loading its details, then runs the dialog. True means that the
// server command succeeded, because in this mode the dialog accepts after nothing else.
bool GetDlgStatus(const QString& FTransact, QWidget* parent)
{
    TfmDlgStatus dialog(parent);
    dialog.FTransact = FTransact;
    dialog.dtpBegin->setDate(QDate::currentDate());
    dialog.GetFinOperationParams();
    return ExecModal(dialog) == QDialog::Accepted;
}

namespace {

// Keeps one dialog for its whole life, so Show can be called again and finds the earlier input
// still in the fields. The dialog is a member, not a heap object, so this object has to be
// destroyed before the parent widget, which would otherwise delete its child itself.
class TDlgStatusBack final : public IDlgStatusBack
{
public:
    TDlgStatusBack(const QString& transact, QWidget* parent) : FDialog(parent)
    {
        FDialog.FTransact = transact;
        FDialog.SetNeedBack(true);
    }
    bool Show(QString& Result, QString& Comment) override
    {
        // The dialog is reused, so the previous result is dropped before it runs again.
        FDialog.FResult.clear();
        // Acceptance with an empty result counts as a cancel; both outputs are then emptied,
        // whatever the caller had in them.
        const bool ok = ExecModal(FDialog) == QDialog::Accepted && !FDialog.FResult.isEmpty();
        Result = ok ? FDialog.FResult : QString();
        Comment = ok ? FDialog.mCommentPay->toPlainText() : QString();
        return ok;
    }

private:
    TfmDlgStatus FDialog;
};

} // namespace

void RegisterDlgStatusBack()
{
    // The caller owns the returned object, and with it the dialog inside.
    Openers().SetDlgStatusBack([](const QString& transact, QWidget* parent) -> std::unique_ptr<IDlgStatusBack> {
        return std::make_unique<TDlgStatusBack>(transact, parent);
    });
}
