/*
 * Registers the user as a partner who develops software, or edits the data of one already
 * registered. Prepare asks the server for the partner's data, and the answer decides between the
 * two: prReg stays true for a registration and turns false once existing data has been filled in.
 * On confirmation CheckFailed runs before SaveFields, and prReg picks the command. The dialog is
 * modeless and deletes itself when closed.
 */
#include "accounts/payments/RegProgramer.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The result code that Prepare takes as a normal answer for a user who is not registered yet, not
// as an error.
constexpr int kNotPartner = 4456;

QPlainTextEdit* Memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setFixedHeight(64);
    // Tab goes to the next input, so the form can be filled in from the keyboard without tabs
    // landing in the text.
    m->setTabChangesFocus(true);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return m;
}

// One memo line per line of the value, cut at line feeds; a CR before the feed belongs to the line break.
void FillMemo(QPlainTextEdit* memo, const QString& value)
{
    // "one", CR, LF, "two" is split into "one" with its CR and "two"; the CR is dropped and the
    // memo shows two lines. One CR is removed per line, and an empty value gives an empty memo.
    QStringList lines = value.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    memo->setPlainText(lines.join(u'\n'));
}

// The reverse of FillMemo: the memo separates lines with a bare LF and the server gets CR LF, so a
// text that is loaded and saved unchanged keeps its CR LF breaks. A single line gets no break at
// its end.
QString MemoText(const QPlainTextEdit* memo)
{
    return memo->toPlainText().split(u'\n').join(QStringLiteral("\r\n"));
}

} // namespace

TfmRegProgramer::TfmRegProgramer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRegProgramer"));
    const QString title = QStringLiteral("Регистрация партнера - разработчика ПО");
    setWindowTitle(title);

    lblHeader = NewDialogHeader(title, this);

    // The single-line inputs differ only in name, so one helper makes them all alike.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(320);
        return e;
    };
    edtTel = edit("edtTel");
    SetPhoneInput(edtTel);
    edtEmail = edit("edtEmail");
    edtUrl = edit("edtUrl");
    mAdvanced = Memo(this, "mAdvanced");
    mRealized = Memo(this, "mRealized");
    mPartRealized = Memo(this, "mPartRealized");
    edtExperience = edit("edtExperience");
    edtBisnessKinds = edit("edtBisnessKinds");

    btnOk = NewConfirmButton(this, "btnOk", QStringLiteral("Зарегистрироваться"));
    btnCancel = NewSecondaryButton(this, "btnCancel", QStringLiteral("Закрыть"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Контактный телефон:"), edtTel);
    MarkRequired(edtTel);
    form->addRow(QStringLiteral("Контактный E-mail:"), edtEmail);
    MarkRequired(edtEmail);
    form->addRow(QStringLiteral("Адрес сайта:"), edtUrl);
    form->addRow(QStringLiteral("Дополнительная информация:"), mAdvanced);
    form->addRow(QStringLiteral("Адреса реализованных проектов:"), mRealized);
    form->addRow(QStringLiteral("Адреса проектов, в которых\nчастично принимал участие:"), mPartRealized);
    form->addRow(QStringLiteral("Стаж разработки ПО:"), edtExperience);
    MarkRequired(edtExperience);
    form->addRow(QStringLiteral("Виды бизнеса:"), edtBisnessKinds);
    MarkRequired(edtBisnessKinds);

    QHBoxLayout* buttons = NewButtonRow({btnOk, btnCancel});

    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addLayout(form);
    root->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfmRegProgramer::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Done before Prepare, which puts its own title, header and button text over these for a
    // registered partner.
    if (dmApi)
        dmApi->SetFormLang(this);
}

QString TfmRegProgramer::Lang(const QString& name) const
{
    return LangMessage(name);
}

// False means that there is nothing to show: no channel, a failed request or no answer. True opens
// the dialog, either empty for a registration or filled in for an edit.
bool TfmRegProgramer::Prepare()
{
    prReg = true;
    if (!dmApi || !dmApi->GetCMD_())
        return false;
    uCMD_::TResultCMDPtr res;
    try {
        // A result other than 0 can come back in the answer here instead of ending the call, so
        // the code below tells the cases apart itself. EAbort still has to be caught.
        res = dmApi->GetCMD_()->SendCMD({}, QStringLiteral("getparams_partner_programer"), false);
    } catch (const EAbort&) {
        return false;
    }
    if (!res)
        return false;
    if (res->result == kNotPartner) {
        // Even for a user who is no partner yet the answer has an e-mail, offered as a first value
        // that can be changed.
        edtEmail->setText(res->GetAnswerValue(QStringLiteral("email")));
        return true;
    }
    if (res->result != 0) {
        ui::messages().showMessage(ui::MessageKind::Warning, Lang(QStringLiteral("message")), res->result_text, this);
        // Any other refusal is shown as a warning, yet the dialog opens all the same, with empty
        // inputs and in registration mode.
        return true;
    }
    edtTel->setText(res->GetAnswerValue(QStringLiteral("tel")));
    edtEmail->setText(res->GetAnswerValue(QStringLiteral("email")));
    edtUrl->setText(res->GetAnswerValue(QStringLiteral("url")));
    edtBisnessKinds->setText(res->GetAnswerValue(QStringLiteral("bisness_kinds")));
    edtExperience->setText(res->GetAnswerValue(QStringLiteral("experience")));
    FillMemo(mAdvanced, res->GetAnswerValue(QStringLiteral("advanced")));
    FillMemo(mRealized, res->GetAnswerValue(QStringLiteral("realized")));
    FillMemo(mPartRealized, res->GetAnswerValue(QStringLiteral("part_realized")));
    // Reached only with result 0 and after the inputs are filled; from here on the confirming
    // button updates the partner instead of registering one.
    prReg = false;
    const QString caption = Lang(QStringLiteral("message359"));
    setWindowTitle(caption);
    lblHeader->setText(caption);
    btnOk->setText(Lang(QStringLiteral("message315")));
    return true;
}

uCMD_::TFormFields TfmRegProgramer::SaveFields() const
{
    uCMD_::TFormFields fields;
    // The dialog has no inputs for country, region and city, so these three fields go out with the
    // same value in both modes.
    fields.AddFormField(QStringLiteral("country"), QStringLiteral("-1"));
    fields.AddFormField(QStringLiteral("region"), QStringLiteral("-1"));
    fields.AddFormField(QStringLiteral("city"), QStringLiteral("-1"));
    fields.AddFormField(QStringLiteral("tel"), edtTel->text());
    fields.AddFormField(QStringLiteral("email"), edtEmail->text());
    fields.AddFormField(QStringLiteral("url"), edtUrl->text());
    fields.AddFormField(QStringLiteral("advanced"), MemoText(mAdvanced));
    fields.AddFormField(QStringLiteral("bisness_kinds"), edtBisnessKinds->text());
    fields.AddFormField(QStringLiteral("experience"), edtExperience->text());
    fields.AddFormField(QStringLiteral("realized"), MemoText(mRealized));
    fields.AddFormField(QStringLiteral("part_realized"), MemoText(mPartRealized));
    return fields;
}

// True means that the save must stop. The address is examined only when the required inputs are
// filled, so an empty e-mail is reported as missing and not as malformed.
bool TfmRegProgramer::CheckFailed()
{
    return !RequiredFilled(this) || InputRuleFailed({{!CheckEMail(edtEmail->text()), "message362", edtEmail}});
}

void TfmRegProgramer::btnOkClick()
{
    if (CheckFailed())
        return;
    // Both commands get the same fields; unlike a product, a partner needs no number to be told
    // apart.
    SendRegistrationAndClose(this, SaveFields(),
                             prReg ? QStringLiteral("register_partner_programer")
                                   : QStringLiteral("setparams_partner_programer"));
}

TfmRegProgramer* ShowRegProgramer(QWidget* parent)
{
    auto* dialog = new TfmRegProgramer(parent);
    // Closing the window frees the dialog, so the returned pointer is good only while it is open
    // and the caller must not delete it after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->Prepare()) {
        // A dialog that was never shown is never closed either, so WA_DeleteOnClose would not free
        // it.
        delete dialog;
        return nullptr;
    }
    // show returns at once: the caller gets the dialog while it is still being filled in, and the
    // result of the save is not reported back here.
    dialog->setModal(false);
    dialog->show();
    return dialog;
}
