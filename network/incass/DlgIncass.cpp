/*
 * Builds the incassation dialog and sends its command to the server. The radio buttons choose full
 * or partial, and the panel with the two amounts follows the partial one. A click on the apply
 * button checks the amounts, collects the form through Fields and sends it; the dialog is accepted
 * when the server answers with result 0. Fields sends number_term as it stands, so the caller sets
 * it before Execute.
 */
#include "network/incass/DlgIncass.h"

#include "core/Abort.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "network/incass/IncassKit.h"
#include "shell/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

TfmDlgIncass::TfmDlgIncass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDlgIncass"));
    setWindowTitle(QStringLiteral("Инкассация"));

    lblInfo = new QLabel(QStringLiteral("Инкассация позволяет уменьшить счетчик количества купюр в терминале. "
                                        "Полная инкассация обнуляет счетчик, частичная уменьшает количество купюр "
                                        "в купюроприемнике на заданное количество или сумму."),
                         this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    rbAll = new QRadioButton(QStringLiteral("Инкассировать полностью"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbPart = new QRadioButton(QStringLiteral("Инкассировать частично"), this);
    rbPart->setObjectName(QStringLiteral("rbPart"));

    pnlPart = new QWidget(this);
    pnlPart->setObjectName(QStringLiteral("pnlPart"));
    edtCount = NewAmountField(pnlPart, "edtCount", QStringLiteral("Количество купюр"), TAmountField::TKind::Whole);
    edtCount->setText(QStringLiteral("0"));
    edtSum = NewAmountField(pnlPart, "edtSum", QStringLiteral("Сумма"));
    edtSum->SetValue(Decimal());
    auto* part = new QGridLayout(pnlPart);
    part->setContentsMargins(20, 0, 0, 0);
    part->addWidget(new QLabel(QStringLiteral("Количество купюр"), pnlPart), 0, 0);
    part->addWidget(edtCount, 0, 1);
    part->addWidget(new QLabel(QStringLiteral("Сумма"), pnlPart), 1, 0);
    part->addWidget(edtSum, 1, 1);

    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Инкассировать"), QStringLiteral("Отмена"));
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(rbAll);
    layout->addWidget(rbPart);
    layout->addWidget(pnlPart);
    layout->addStretch();
    layout->addLayout(buttons.Row);
    setMinimumWidth(420);

    connect(rbPart, &QRadioButton::toggled, pnlPart, &QWidget::setEnabled);
    // The connection above reacts to a change of rbPart, which is unchecked from the start.
    // Checking rbAll therefore emits nothing for rbPart, and the panel has to be disabled by hand
    // once.
    rbAll->setChecked(true);
    pnlPart->setEnabled(false);
    // An exception must not escape from a slot into Qt's event loop, so both kinds end here:
    // EAbort stops the click silently, and the text of another standard exception is shown.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        try {
            btnApplyClick();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });

    // Runs last, when the widgets exist; without dmApi the dialog keeps the captions set above.
    if (dmApi)
        dmApi->SetFormLang(this);
}

uCMD_::TFormFields TfmDlgIncass::Fields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("number_term"), number_term);
    fields.AddFormField(QStringLiteral("is_all"), rbAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Both amounts are sent for a full incassation too; is_all is what tells the two kinds apart.
    fields.AddFormField(QStringLiteral("banknots"), edtCount->Wire());
    fields.AddFormField(QStringLiteral("balance"), edtSum->Wire());
    return fields;
}

void TfmDlgIncass::btnApplyClick()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    // A partial incassation lowers the counter by what was typed: a count or sum that does not read stops it.
    QString wire;
    // Take is called here for its verdict, and wire is then dropped, since Fields reads the
    // amounts again through Wire. If the count fails, the sum is not tried. A full incassation
    // skips the check.
    if (rbPart->isChecked() && (!edtCount->Take(wire) || !edtSum->Take(wire)))
        return;
    uCMD_::TResultCMDPtr res = dmApi->GetCMD_()->SendCMD(Fields(), QStringLiteral("incass_momental"), false);
    // A refusal must not read like a success, nor close the dialog as one.
    if (res->result != 0) {
        // The server's own text is preferred; with an empty one the box names the command, so the
        // user never gets a blank error.
        ShowError(res->result_text.isEmpty() ? QStringLiteral("Команда не выполнена: incass_momental") : res->result_text);
        return;
    }
    ShowMessage(res->result_text, TMsgDlgType::mtInformation);
    accept();
}

bool TfmDlgIncass::Execute()
{
    return ExecModal(*this) != QDialog::Rejected;
}
