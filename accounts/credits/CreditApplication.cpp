/*
 * Three modal dialogs carry a credit application through approval, rejection and the record of a
 * payout, each sending one command to the same script. A free function builds the dialog on the
 * stack, sets FZenkNum and the fields to show, and runs it. The OK handler checks the input, packs
 * it together with FZenkNum and passes it to SendStep. The dialog is accepted only when that
 * returns true, so a refused request leaves the typed values on screen for another try.
 */
#include "accounts/credits/CreditApplication.h"

#include "core/dictionaries/LoadDB.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/Currency.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Shared by the three dialogs; the command name passed to SendStep tells the steps apart.
const QString kBorrowScript = QStringLiteral("semtra/borrow.py");

// Word wrap lets the long explanations follow the dialog's width instead of forcing it wide. Each
// dialog has one such line, so the fixed object name stays unique within it.
QLabel* InfoLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblInfo"));
    label->setWordWrap(true);
    return label;
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// Both dialogs with an amount name the field "edtSum"; the caption is what differs.
TAmountField* SumEdit(QWidget* parent, const QString& caption)
{
    return NewAmountField(parent, "edtSum", caption);
}

// OK and Cancel under the form; OK is the default button.
QPushButton* Buttons(QDialog* dialog, QVBoxLayout* root, const QString& okText)
{
    auto* ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // In a QDialog an auto-default button becomes the default one while it has the focus. Turning
    // that off keeps Enter from meaning Cancel after the user has tabbed to it.
    cancel->setAutoDefault(false);
    // Cancel is wired here because it is the same for all three dialogs; OK is returned
    // unconnected, and each constructor ties it to its own btnOkClick.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    root->addLayout(row);
    return ok;
}

// Sends one step of the application; the result text on success, the error box otherwise.
bool SendStep(const QString& title, const QString& cmd, const IHybridArrayPtr& params)
{
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(title, cmd, kBorrowScript, params, 1, 0, res, err)) {
        ShowError(err);
        return false;
    }
    // The answer is read only after Send has succeeded. The box comes before the caller's
    // accept(), so the user sees the server's text while the dialog is still open.
    ShowInfo(res->GetResult_text());
    return true;
}

// The list's amount, written with ".", for the edit to show by the program's amount rule; nothing for a text that is no
// number.
std::optional<QString> AmountText(const QString& amount)
{
    const std::optional<Currency> value = Currency::parse(amount.trimmed());
    // A blank text is turned down whatever the parser makes of it, so an empty cell in the list
    // does not become an amount of zero.
    if (!value || amount.trimmed().isEmpty())
        return std::nullopt;
    return value->toPlainString();
}

} // namespace

// The fields are filled by IssuanceOfCredit after construction; only the amount can be edited
// here.
TFmIssuanceOfCredit::TFmIssuanceOfCredit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmIssuanceOfCredit"));
    setWindowTitle(QStringLiteral("Одобрение заявки на кредит"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(InfoLine(QStringLiteral("Вы можете скорректировать сумму заявки. Клиенту будет доступна одобренная "
                                            "сумма для вывода средств, однако если он выведет не всю одобренную сумму, "
                                            "то реальная сумма кредита будет меньше."),
                             this));
    auto* form = new QFormLayout;
    edtName = ReadOnlyEdit("edtName", this);
    edtOrderNum = ReadOnlyEdit("edtOrderNum", this);
    edtSum = SumEdit(this, QStringLiteral("Одобренная сумма кредита"));
    form->addRow(QStringLiteral("Заемщик:"), edtName);
    form->addRow(QStringLiteral("Номер договора:"), edtOrderNum);
    form->addRow(QStringLiteral("Одобренная сумма кредита:"), edtSum);
    root->addLayout(form);
    btnOk = Buttons(this, root, QStringLiteral("Выдать кредит"));
    connect(btnOk, &QPushButton::clicked, this, &TFmIssuanceOfCredit::btnOkClick);
    // The height is taken from the size hint once all rows are in, so it covers the wrapped text
    // and the form; the width is fixed at 460.
    resize(460, sizeHint().height());
    // Called last, when every named child widget already exists.
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TFmIssuanceOfCredit::btnOkClick()
{
    QString amount;
    // Take both checks the field and delivers its text; on false nothing is sent and the dialog
    // stays open.
    if (!edtSum->Take(amount))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("amount"), amount);
    params->SetItems(QStringLiteral("zenk"), FZenkNum);
    if (SendStep(QStringLiteral("Выдача кредита"), QStringLiteral("extradition_amount_borrow"), params))
        accept();
}

// The comment editor has the only stretch in the layout, so it takes the extra height when the
// dialog is enlarged. MarkRequired and the RequiredFilled test in btnOkClick belong together: the
// first names the field, the second refuses to go on without it.
TFmRejectionBorrow::TFmRejectionBorrow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmRejectionBorrow"));
    setWindowTitle(QStringLiteral("Отклонение заявки на кредит"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(InfoLine(QStringLiteral("Вам необходимо указать \nпричину отклонения заявки на кредит."), this));
    root->addWidget(new QLabel(QStringLiteral("Причина отклонения заявки:"), this));
    mmComment = new QPlainTextEdit(this);
    mmComment->setObjectName(QStringLiteral("mmComment"));
    root->addWidget(mmComment, 1);
    MarkRequired(mmComment);
    btnOk = Buttons(this, root, QStringLiteral("Отклонить"));
    connect(btnOk, &QPushButton::clicked, this, &TFmRejectionBorrow::btnOkClick);
    resize(420, 260);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TFmRejectionBorrow::btnOkClick()
{
    if (!RequiredFilled(this))
        return;
    // The cause goes as the borrower's case was stated, commas included.
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("cause"), mmComment->toPlainText());
    params->SetItems(QStringLiteral("zenk"), FZenkNum);
    // With OK disabled until the answer is in, a second click during the request cannot start
    // another rejection. It is enabled again on either outcome, so a failed request can be
    // repeated.
    btnOk->setEnabled(false);
    const bool ok = SendStep(QStringLiteral("Отклонение заявки на кредит"), QStringLiteral("rejection_borrow"), params);
    btnOk->setEnabled(true);
    if (ok)
        accept();
}

// Builds the form with the approval line and its link ahead of the date. The link starts hidden
// and appears only when SetDateOfApproval gets a date.
TFmRecordOutputBorrow::TFmRecordOutputBorrow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmRecordOutputBorrow"));
    setWindowTitle(QStringLiteral("Создание записи о выводе средств"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(InfoLine(QStringLiteral("Создание записи о выводе средств необходимо в случае, когда кредит "
                                            "выведен клиенту не через процессинг."),
                             this));
    auto* form = new QFormLayout;
    edtName = ReadOnlyEdit("edtName", this);
    edtOrderNum = ReadOnlyEdit("edtOrderNum", this);
    form->addRow(QStringLiteral("Заемщик:"), edtName);
    form->addRow(QStringLiteral("Номер договора:"), edtOrderNum);
    lblDateBegin = new QLabel(this);
    lblDateBegin->setObjectName(QStringLiteral("lblDateBegin"));
    lblSetDate = new QLabel(QStringLiteral("Подставить дату одобрения в дату вывода"), this);
    lblSetDate->setObjectName(QStringLiteral("lblSetDate"));
    lblSetDate->setVisible(false);
    // A QLabel has no click signal, so the dialog watches the label's events and eventFilter makes
    // a link of it.
    lblSetDate->installEventFilter(this);
    form->addRow(lblDateBegin);
    form->addRow(lblSetDate);
    // An empty date is "no date": the request carries none.
    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Дата вывода"));
    dtpBegin->setCalendarPopup(true);
    // Without this the date could not be left blank, and btnOkClick relies on Take() letting an
    // empty date through.
    dtpBegin->SetOptional(true);
    form->addRow(QStringLiteral("Дата вывода:"), dtpBegin);
    edtSum = SumEdit(this, QStringLiteral("Сумма вывода"));
    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(edtSum, 1);
    sumRow->addWidget(new QLabel(QStringLiteral("RUR"), this));
    form->addRow(QStringLiteral("Сумма вывода:"), sumRow);
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    form->addRow(QStringLiteral("Счет списания:"), cbZenk);
    root->addLayout(form);
    btnOk = Buttons(this, root, QStringLiteral("Выполнить"));
    connect(btnOk, &QPushButton::clicked, this, &TFmRecordOutputBorrow::btnOkClick);
    resize(480, sizeHint().height());
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The request's form of the date, read from the field at the moment of sending.
QString TFmRecordOutputBorrow::DateText() const
{
    return WireDate(dtpBegin->date());
}

void TFmRecordOutputBorrow::ClearDate()
{
    dtpBegin->clear();
}

void TFmRecordOutputBorrow::SetDateOfApproval(const QString& date)
{
    lblDateBegin->clear();
    // The text is kept as it came, since lblSetDateClick parses it again; the label shows the
    // formatted version only.
    FDateOfApproval = date;
    // The label and the link go together: for an empty date both are hidden, so there is no link
    // with nothing to copy.
    lblSetDate->setVisible(!date.isEmpty());
    lblDateBegin->setVisible(!date.isEmpty());
    if (!date.isEmpty())
        lblDateBegin->setText(QStringLiteral("Дата одобрения кредита ") + FormatDateText(date));
}

// Copies the approval date into the payout field. Only the first ten characters are parsed, which
// drops a time of day: "2024-03-05 14:20:00" gives "2024-03-05". A text that is no such date
// leaves the field unchanged.
void TFmRecordOutputBorrow::lblSetDateClick()
{
    const QDate date = QDate::fromString(FDateOfApproval.left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        dtpBegin->setDate(date);
}

// Gives lblSetDate the look and behaviour of a link: blue with a hand cursor under the mouse,
// black again when it leaves. Events of other watched objects go straight to QDialog.
bool TFmRecordOutputBorrow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblSetDate) {
        if (event->type() == QEvent::Enter) {
            lblSetDate->setStyleSheet(QStringLiteral("color: blue"));
            lblSetDate->setCursor(Qt::PointingHandCursor);
        } else if (event->type() == QEvent::Leave) {
            lblSetDate->setStyleSheet(QStringLiteral("color: black"));
            lblSetDate->unsetCursor();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            lblSetDateClick();
            // True stops the release here, as the click has been dealt with. Enter and Leave fall
            // through to the base class, so the label still gets them.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFmRecordOutputBorrow::btnOkClick()
{
    QString amount;
    // The date is tested first, and the sum is not looked at until the date passes, so one problem
    // is raised at a time.
    if (!dtpBegin->Take() || !edtSum->Take(amount))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("date_output"), DateText());
    params->SetItems(QStringLiteral("amount"), amount);
    params->SetItems(QStringLiteral("zenk"), FZenkNum);
    // The combo's item data identifies the account to debit, while "zenk" above is the credit the
    // dialog was opened for. CreateRecordOutputBorrow refuses to open the dialog when the first
    // item's data is empty.
    params->SetItems(QStringLiteral("zenk_transfer"), cbZenk->currentData().toString());
    if (SendStep(QStringLiteral("Активация кредита без вывода"), QStringLiteral("extradition_borrow"), params))
        accept();
}

// An amount that cannot be read returns false before ExecModal, so the dialog is built but never
// shown. The caller cannot tell this from a cancelled dialog.
bool IssuanceOfCredit(const QString& Amount, const QString& ZenkNum, const QString& UserName, const QString& OrderNum,
                      QWidget* parent)
{
    TFmIssuanceOfCredit dialog(parent);
    dialog.FZenkNum = ZenkNum;
    dialog.edtOrderNum->setText(OrderNum);
    dialog.edtName->setText(UserName);
    const std::optional<QString> amount = AmountText(Amount);
    if (!amount)
        return false;
    dialog.edtSum->SetWireText(*amount);
    return ExecModal(dialog) == QDialog::Accepted;
}

// No amount is needed for a rejection, so nothing can stop this dialog from opening.
bool RejectionBorrow(const QString& ZenkNum, QWidget* parent)
{
    TFmRejectionBorrow dialog(parent);
    dialog.FZenkNum = ZenkNum;
    return ExecModal(dialog) == QDialog::Accepted;
}

bool CreateRecordOutputBorrow(const QString& Amount, const QString& ZenkNum, const QString& UserName,
                              const QString& DateOfApproval, const QString& OrderNum, QWidget* parent)
{
    TFmRecordOutputBorrow dialog(parent);
    QString err;
    // The loader reports success even when nothing came back: no account to debit is a failure too.
    const bool loaded = dmApi && dmApi->LoadDB
                        && dmApi->LoadDB->LoadZenks(dialog.cbZenk, err, QString(), QStringLiteral("-1"), QString(),
                                                    QString(), false, false);
    // Three cases end here: the load failed or had no service object, the list is empty, or its
    // first item carries no value. The count is tested before the item data is read.
    if (!loaded || dialog.cbZenk->count() == 0 || dialog.cbZenk->currentData().toString().isEmpty()) {
        // A box is shown when the load succeeded but its list is unusable, or when it failed
        // without a text, for which the built-in one stands in. A failure that brought its own
        // text returns without a box from here.
        if (loaded || err.isEmpty())
            ShowError(err.isEmpty() ? QStringLiteral("Не удалось загрузить список счетов") : err);
        return false;
    }
    dialog.cbZenk->setCurrentIndex(0);
    dialog.SetDateOfApproval(DateOfApproval);
    dialog.edtName->setText(UserName);
    dialog.edtOrderNum->setText(OrderNum);
    dialog.FZenkNum = ZenkNum;
    const std::optional<QString> amount = AmountText(Amount);
    if (!amount)
        return false;
    // Today is the starting value; the user may clear it, or replace it with the approval date
    // through the link.
    dialog.dtpBegin->setDate(QDate::currentDate());
    dialog.edtSum->SetWireText(*amount);
    return ExecModal(dialog) == QDialog::Accepted;
}
