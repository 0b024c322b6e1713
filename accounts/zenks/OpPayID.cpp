/*
 * Builds the dialog for a transfer to another user's account and runs its two buttons. The pay
 * button checks the required fields and starts the "pay_id" transfer, whose fields PayFields
 * gathers from the edits. The user info button works apart from that: it asks the server about the
 * typed account, writes the answer into a label and then opens the web cabinet's search page if a
 * usable address can be made. ShowOpPayID wraps the dialog's whole life in one call.
 */
#include "accounts/zenks/OpPayID.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString WebCabinetHost()
{
    // The host comes from the settings file that ConfigKRV names, so without that object there is
    // nothing to read. A missing key gives the same empty text.
    if (!dmApi || !dmApi->ConfigKRV)
        return {};
    return TIniFile(dmApi->ConfigKRV->ConfigFileName)
        .ReadString(QStringLiteral("Sites"), QStringLiteral("WebCabinet"), QString());
}

} // namespace

TfmOpPayID::TfmOpPayID(QWidget* parent)
    : TTransferDialog("fmOpPayID", QStringLiteral("Прямой платеж на ID (Внутренний перевод)"),
                      QStringLiteral("Перевод другому пользователю"), parent)
{
    edtZenkPay = new QLineEdit(this);
    edtZenkPay->setObjectName(QStringLiteral("edtZenkPay"));
    // The limit counts typed spaces too, although PayFields takes them out before the transfer.
    edtZenkPay->setMaxLength(20);
    btnUserInfo = new QPushButton(QStringLiteral("Сведения о пользователе"), this);
    btnUserInfo->setObjectName(QStringLiteral("btnUserInfo"));
    // Push buttons in a dialog are auto-default, so Enter could press this one and start a server
    // query; turning that off prevents it.
    btnUserInfo->setAutoDefault(false);
    btnUserInfo->setMinimumWidth(btnUserInfo->sizeHint().width() + 12);
    lblUserInfo = new QLabel(this);
    lblUserInfo->setObjectName(QStringLiteral("lblUserInfo"));

    edtSumm = NewTransferSum(this, "edtSumm");
    memComment = new QPlainTextEdit(this);
    memComment->setObjectName(QStringLiteral("memComment"));
    memComment->setFixedHeight(60);

    const TProtectDeal& protect = AddProtect(QStringLiteral("Код протекции:"), QStringLiteral("Срок протекции:"), 999,
                                             "btnGenerate", "udProtectDay");
    // The protection controls are made by AddProtect; the members only keep pointers to them.
    btnGenerate = protect.generate;
    udProtectDay = protect.days;

    btnPay = NewConfirmButton(this, "btnPay", QStringLiteral("Перевести средства"));

    auto* form = new QFormLayout;
    // cbZenk and lblCurr are not made here: they come from the base dialog and are only placed in
    // this form.
    form->addRow(QStringLiteral("Счет, с которого переводите средства:"), cbZenk);
    MarkRequired(cbZenk);
    auto* recipient = new QHBoxLayout;
    recipient->addWidget(edtZenkPay, 1);
    recipient->addWidget(btnUserInfo);
    form->addRow(QStringLiteral("Счет, на который переводите средства:"), recipient);
    MarkRequired(recipient);
    form->addRow(QString(), lblUserInfo);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSumm);
    sum->addWidget(lblCurr);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма перевода:"), sum);
    MarkRequired(sum);
    form->addRow(QStringLiteral("Комментарий получателю:"), memComment);

    connect(btnPay, &QPushButton::clicked, this, &TfmOpPayID::btnPayClick);
    connect(btnUserInfo, &QPushButton::clicked, this, &TfmOpPayID::btnUserInfoClick);
    LayOut(form, btnPay);
}

uCMD_::TFormFields TfmOpPayID::PayFields() const
{
    // A number typed in groups, such as "1234 5678", is sent as "12345678". The edit itself keeps
    // the text as typed.
    QString recipient = edtZenkPay->text();
    recipient.remove(u' ');
    return Fields(QStringLiteral("zenk_shop"), recipient, edtSumm->Wire(), memComment->toPlainText());
}

QUrl TfmOpPayID::RecipientPage(const QString& host, const QString& recipient)
{
    const QString h = SiteAddress(host);
    if (h.isEmpty())
        return {};
    const QUrl base(h);
    if (!ui::isHttpsUrl(base))
        return {};
    // The recipient is typed by the user: it travels encoded as one query value, never as part of the address.
    return QUrl(h + QStringLiteral("/?find_variant=zenk&find_zenk=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(recipient)),
                QUrl::StrictMode);
}

void TfmOpPayID::btnPayClick()
{
    // Nothing is sent while a required field is empty.
    if (!RequiredFilled(this))
        return;
    SendTransfer(edtSumm, QStringLiteral("pay_id"));
}

void TfmOpPayID::btnUserInfoClick()
{
    if (!dmApi || !dmApi->GetCMD_())
        return;
    uCMD_::TResultCMDPtr res;
    // An aborted command ends the click quietly and leaves the label as it was; other exceptions
    // pass on to the caller.
    try {
        res = dmApi->GetCMD_()->SendCMD({{QStringLiteral("zenk"), edtZenkPay->text()}}, QStringLiteral("check_zenk"));
    } catch (const EAbort&) {
        return;
    }
    if (!res)
        return;
    // The label is filled before the page is tried, so the answer is visible even when no address
    // is configured.
    lblUserInfo->setText(res->GetAnswerValue(QStringLiteral("uid")) + QStringLiteral(" (")
                         + res->GetAnswerValue(QStringLiteral("name")) + QStringLiteral(")"));
    const QUrl page = RecipientPage(WebCabinetHost(), edtZenkPay->text());
    if (page.isValid() && !page.isEmpty())
        ui::desktop().openUrl(page);
}

bool ShowOpPayID(QWidget* parent, const QString& recipient)
{
    TfmOpPayID dialog(parent);
    // setText obeys the edit's limit, so a recipient longer than 20 characters is cut to the first
    // 20.
    if (!recipient.isEmpty())
        dialog.edtZenkPay->setText(recipient);
    return ExecModal(dialog) == QDialog::Accepted;
}
