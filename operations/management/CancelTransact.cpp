/*
 * Cancels a payment by its transaction number in two steps. The search asks the server whether the
 * payment can be cancelled and fills in the amount, comment, status and reason lists; the cancel
 * then sends the chosen values as the final status. FFound and FEdited tie the steps together: the
 * cancel is open only while the last check succeeded and the number has not been touched since.
 * Any change of the number clears the details and asks for a new search.
 */
#include "operations/management/CancelTransact.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <exception>

namespace {

// Only a whole transaction number may receive a final status: the patterns of the search stay with the check.
bool PlainNumber(const QString& text)
{
    // Needs at least one digit and nothing else: "1234" passes, while "12%4", "12?" and an empty
    // text do not. The caller trims the text first. The expression is static, so it is built once.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

TfmCancelTransact::TfmCancelTransact(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCancelTransact"));
    setWindowTitle(QStringLiteral("Отмена платежа по номеру транзакции"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    lblTransact = new QLabel(QStringLiteral("Номер транзакции: "), this);
    lblTransact->setObjectName(QStringLiteral("lblTransact"));
    // A transaction number, with the wildcards of the search; the cancel itself takes one whole number.
    edtTransact = NewAmountField(this, "edtTransact", QStringLiteral("Номер транзакции"), TAmountField::TKind::Code);
    edtTransact->SetWildcards(true);
    edtTransact->setToolTip(QStringLiteral("Допустимо использование % и ?"));
    btnSearch = new QPushButton(QStringLiteral("Искать"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // There is nothing to search for yet; the first change of the number enables the button.
    btnSearch->setEnabled(false);
    top->addWidget(lblTransact);
    top->addWidget(edtTransact, 1);
    top->addWidget(btnSearch);
    root->addLayout(top);

    gbDetails = new QGroupBox(QStringLiteral(" Подробности "), this);
    gbDetails->setObjectName(QStringLiteral("gbDetails"));
    auto* grid = new QGridLayout(gbDetails);
    lblAmount = new QLabel(QStringLiteral("Сумма:"), gbDetails);
    lblAmount->setObjectName(QStringLiteral("lblAmount"));
    edtAmount = new QLineEdit(gbDetails);
    edtAmount->setObjectName(QStringLiteral("edtAmount"));
    edtAmount->setReadOnly(true);
    lblStatus = new QLabel(QStringLiteral("Статус:"), gbDetails);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    cbStatus = new QComboBox(gbDetails);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    lblComment = new QLabel(QStringLiteral("Комментарий:"), gbDetails);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    mComment = new QPlainTextEdit(gbDetails);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(70);
    grid->addWidget(lblAmount, 0, 0);
    grid->addWidget(edtAmount, 0, 1);
    grid->addWidget(lblStatus, 1, 0);
    grid->addWidget(cbStatus, 1, 1);
    grid->addWidget(lblComment, 2, 0, Qt::AlignTop);
    grid->addWidget(mComment, 2, 1);
    grid->setColumnStretch(1, 1);
    root->addWidget(gbDetails);

    lblResults = new QLabel(QStringLiteral("Укажите причину отмены платежа:"), this);
    lblResults->setObjectName(QStringLiteral("lblResults"));
    cbResults = new QComboBox(this);
    cbResults->setObjectName(QStringLiteral("cbResults"));
    root->addWidget(lblResults);
    root->addWidget(cbResults);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnCancelTransact = new QPushButton(QStringLiteral("Отменить транзакцию"), this);
    btnCancelTransact->setObjectName(QStringLiteral("btnCancelTransact"));
    btnCancelTransact->setEnabled(false);
    btnExit = new QPushButton(QStringLiteral("Выход"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    bottom->addWidget(btnCancelTransact);
    bottom->addWidget(btnExit);
    root->addLayout(bottom);
    resize(520, 340);

    setDetailsEnabled(false);
    // Qt does not support exceptions leaving a slot, so each handler runs inside this wrapper and
    // an error becomes a message while the dialog stays open.
    auto guard = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    };
    // Connected after all the widgets exist, because edtTransactChange clears and disables the
    // details as well.
    connect(edtTransact, &QLineEdit::textChanged, this, [this, guard] { guard([this] { edtTransactChange(); }); });
    connect(btnSearch, &QPushButton::clicked, this, [this, guard] { guard([this] { btnSearchClick(); }); });
    connect(btnCancelTransact, &QPushButton::clicked, this,
            [this, guard] { guard([this] { btnCancelTransactClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmCancelTransact::~TfmCancelTransact() = default;

// True only after btnCancelTransactClick reached accept(), so after a successful cancel. Leaving
// by btnExit gives false.
bool TfmCancelTransact::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// Index -1 means no choice, so a status or reason picked for one payment is not carried over to
// the next. The entries of the lists stay.
void TfmCancelTransact::clearDetails()
{
    edtAmount->clear();
    cbStatus->setCurrentIndex(-1);
    cbResults->setCurrentIndex(-1);
    mComment->clear();
}

void TfmCancelTransact::setDetailsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{lblAmount, edtAmount, lblStatus, cbStatus, lblComment, mComment,
                                                      lblResults, cbResults})
        w->setEnabled(enabled);
}

// Both flags are needed, because an edit does not reset FFound. After a successful check of 1234,
// typing a 5 and deleting it again leaves FEdited set, so the button stays off until the number is
// searched anew.
void TfmCancelTransact::updateCancelButton()
{
    btnCancelTransact->setEnabled(FFound && !FEdited);
}

void TfmCancelTransact::edtTransactChange()
{
    FEdited = true;
    clearDetails();
    setDetailsEnabled(false);
    btnSearch->setEnabled(true);
    updateCancelButton();
}

void TfmCancelTransact::btnSearchClick()
{
    QString transact;
    // A number the field refuses ends the search here, with the details and flags as they were.
    if (!edtTransact->Take(transact))
        return;
    clearDetails();
    // Reset before the request, so that a failed or interrupted check leaves the cancel closed.
    // FEdited and the search button are not touched until the answer is in, which lets the
    // operator try the same number again.
    FFound = false;
    updateCancelButton();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_repealing"), transact);
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Проверка возможности отмены платежа"), QStringLiteral("adm_check_repealing"),
                         QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)) {
        ShowError(err);
        setDetailsEnabled(false);
        return;
    }
    FRes = res;
    FHow = res->GetAnswerValue(QStringLiteral("how"));
    FEdited = false;
    FFound = true;
    // The same number needs no second check; edtTransactChange enables the button again.
    btnSearch->setEnabled(false);
    edtAmount->setText(FormatAmountText(res->GetAnswerValue(QStringLiteral("amount"))));
    // The status text of the answer becomes the starting comment. The operator may change it, and
    // the cancel sends whatever stands there then.
    mComment->setPlainText(res->GetAnswerValue(QStringLiteral("status")));
    if (dmApi) {
        TLoadDB loader(dmApi);
        loader.LoadStatus(cbStatus, edtTransact->text(), QStringLiteral("1"));
        loader.LoadResult(cbResults, edtTransact->text());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lblResults, cbResults, lblStatus, cbStatus, lblComment, mComment,
                                                      lblAmount, edtAmount})
        w->setEnabled(true);
    updateCancelButton();
}

void TfmCancelTransact::btnCancelTransactClick()
{
    // The same condition as in updateCancelButton, checked again here so that the request does not
    // depend on the state of the button alone.
    if (!FFound || FEdited)
        return;
    const QString transact = edtTransact->text().trimmed();
    // A search by pattern such as "12%" can succeed and open the cancel button, so the number is
    // checked once more before a final status is sent. The dialog stays open for the full number.
    if (!PlainNumber(transact)) {
        ShowError(QStringLiteral("Отменить можно только одну транзакцию: укажите ее номер полностью, цифрами, без % и ?."));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("result"), ComboGetValue(cbResults));
    params->SetItems(QStringLiteral("transact"), transact);
    params->SetItems(QStringLiteral("status"), ComboGetValue(cbStatus));
    params->SetItems(QStringLiteral("comment_pay"), mComment->toPlainText());
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Завершение транзакции"), QStringLiteral("set_self_status"),
                         QStringLiteral("semtra/municipal.py"), params, 2, 100, res, err)) {
        // After a failure the dialog stays open with the chosen status, reason and comment, so the
        // cancel can be repeated without a new search.
        ShowError(err);
        return;
    }
    // The server's own text is shown first; accept() then closes the dialog and makes Execute
    // return true.
    ShowInfo(res->GetResult_text());
    accept();
}
