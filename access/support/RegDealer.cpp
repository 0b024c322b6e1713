/*
 * Shows the state of a user's registration as a dealer of one group. The constructor only builds
 * the controls; Load must be called afterwards to ask the server and fill them. The inputs carry
 * the names of the answer's fields, so one GridFill call over pnlDetails can spread the answer
 * across them, and Load then sets by hand what depends on more than one value: the second radio
 * button, the status, the acceptance and the caption of the main button.
 */
#include "access/support/RegDealer.h"

#include "core/channel/OlderCMD.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmRegDealer::TfmRegDealer(int codeGroup, const QString& subdealer, QWidget* parent)
    : QDialog(parent), FCodeGroup(codeGroup), FSubdealer(subdealer)
{
    setObjectName(QStringLiteral("fmRegDealer"));
    setWindowTitle(QStringLiteral("Просмотр/регистрация дилера"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateHeaderBand(QStringLiteral("Регистрация дилера"), this));
    auto* note = new QLabel(QStringLiteral("Пользователи, зарегистрированные в качестве дилеров, имеют больший набор "
                                           "прав и возможностей в программе."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    pnlDetails = new QWidget(this);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto* grid = new QGridLayout(pnlDetails);
    // Adds one row of the form: the caption in column 0 and a read-only edit across columns 1 and
    // 2, which the two radio buttons share in row 0. The field name goes into both the object name
    // and the help keyword property, so it must match the server's name for the field.
    const auto edit = [this, grid](const char* field, const QString& caption, int row) {
        grid->addWidget(new QLabel(caption, pnlDetails), row, 0);
        auto* e = new QLineEdit(pnlDetails);
        e->setObjectName(QLatin1String(field));
        e->setProperty(kHelpKeywordProperty, QLatin1String(field));
        e->setReadOnly(true);
        grid->addWidget(e, row, 1, 1, 2);
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Являетесь ли Вы\nплательщиком НДС?"), pnlDetails), 0, 0);
    rbNdsYes = new QRadioButton(QStringLiteral("Да"), pnlDetails);
    rbNdsYes->setObjectName(QStringLiteral("nds_pay"));
    rbNdsYes->setProperty(kHelpKeywordProperty, QStringLiteral("nds_pay"));
    // Only the "yes" button bears the field name nds_pay. This one has a name of its own that Load
    // never looks up in the answer, so Load checks it separately.
    rbNdsNo = new QRadioButton(QStringLiteral("Нет"), pnlDetails);
    rbNdsNo->setObjectName(QStringLiteral("nds_pay_no"));
    grid->addWidget(rbNdsYes, 0, 1);
    grid->addWidget(rbNdsNo, 0, 2);
    edtTrademark = edit("trademark", QStringLiteral("Торговая марка:"), 1);
    edtContactName = edit("contact_name", QStringLiteral("ФИО контактного лица:"), 2);
    edtTel = edit("tel", QStringLiteral("Телефон:"), 3);
    SetPhoneInput(edtTel);
    edtEmail = edit("email", QStringLiteral("E-mail:"), 4);
    for (QWidget* input : {static_cast<QWidget*>(edtTrademark), static_cast<QWidget*>(edtContactName),
                           static_cast<QWidget*>(edtTel), static_cast<QWidget*>(edtEmail)})
        MarkRequired(input);
    edtUrl = edit("url", QStringLiteral("Адрес сайта:"), 5);
    grid->addWidget(new QLabel(QStringLiteral("Текущий статус\nрегистрации:"), pnlDetails), 6, 0);
    lblStatus = new QLabel(pnlDetails);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    grid->addWidget(lblStatus, 6, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Акцепт:"), pnlDetails), 7, 0);
    lblAccept = new QLabel(QStringLiteral("Акцепт устанавливается системой после регистрации"), pnlDetails);
    lblAccept->setObjectName(QStringLiteral("lblAccept"));
    lblAccept->setTextFormat(Qt::PlainText);
    grid->addWidget(lblAccept, 7, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(pnlDetails);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnRegister = new QPushButton(QStringLiteral("Зарегистрироваться"), this);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnRegister);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnRegister, &QPushButton::clicked, this, [this] { GuardedAction([this] { RegisterClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 380);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmRegDealer::Load()
{
    const QString own = dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
    // The user's own ID counts as no subdealer at all: with own ID 100, a subdealer of 100 or an
    // empty one sends getparams_dealer without the extra field, while 200 sends
    // sub_getparams_dealer with subdealer=200. Without a UserKey the own ID is empty, and a
    // non-empty subdealer is then taken as another user.
    const bool other = !FSubdealer.isEmpty() && FSubdealer != own;
    uCMD_::TFormFields fields{{QStringLiteral("code_group"), QString::number(FCodeGroup)}};
    if (other)
        fields.AddFormField(QStringLiteral("subdealer"), FSubdealer);
    const uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(
        fields, other ? QStringLiteral("sub_getparams_dealer") : QStringLiteral("getparams_dealer"), false);
    GridFill::SetComponentsValuesByField(answer.get(), pnlDetails, true);
    // An explicit "0" is needed to choose "no". When the answer has no value for nds_pay, this
    // line leaves both buttons as they are, so a missing reply is not shown as a refusal.
    if (!rbNdsYes->isChecked() && answer->GetAnswerValue(QStringLiteral("nds_pay")) == QLatin1String("0"))
        rbNdsNo->setChecked(true);
    const QString codeName = answer->GetAnswerValue(QStringLiteral("code_name"));
    // Anything but "1" counts as not registered. This path returns before the acceptance is
    // examined, because acceptance has a meaning only for a registered dealer.
    if (answer->GetAnswerValue(QStringLiteral("is_registered")) != QLatin1String("1")) {
        btnRegister->setText(LangMessage(QStringLiteral("message319")));
        lblStatus->setText(LangMessage(QStringLiteral("message320")) + u' ' + codeName);
        return;
    }
    btnRegister->setText(LangMessage(QStringLiteral("message315")));
    lblStatus->setText(LangMessage(QStringLiteral("message316")) + u' ' + codeName);
    // Acceptance also needs exactly "1"; an empty or different value gives the red, bold text.
    const bool accepted = answer->GetAnswerValue(QStringLiteral("accept")) == QLatin1String("1");
    lblAccept->setText(LangMessage(accepted ? QStringLiteral("message317") : QStringLiteral("message318")));
    lblAccept->setStyleSheet(accepted ? QStringLiteral("color: blue;") : QStringLiteral("color: red; font-weight: bold;"));
}

void TfmRegDealer::RegisterClick()
{
    ShowError(QStringLiteral("Код не реализован!"));
}
