/*
 * Runs the dialog that writes an amount off the overdraft of a subdealer's account. A complete ID
 * makes LoadSubdealer fetch the account table into ResZenk and fill cbZenk from it; the chosen row
 * then feeds the overdraft label and the limits that btnOkClick checks before it sends the
 * command. ResZenk and cbZenk describe the same accounts and have to change together, so both are
 * emptied before a reload and after a write-off that keeps the dialog open.
 */
#include "accounts/zenks/SubCorrOver.h"

#include "accounts/zenks/SubCorrSupport.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AccountText.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using subcorr::Lang;

namespace {

const QString kOverdraftCaption = QStringLiteral("Списание овердрафта");

// Throws instead of returning null, so a caller can chain SendCMD or NewPerson without a check;
// the callers here do so inside GuardedAction.
uCMD_::TCMD& OlderCMD()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    return *dmApi->GetCMD_();
}

} // namespace

// The order matters: the amount's group and the closing row must exist before their buttons are
// connected, because those pointers are null until AddPayAndLayOut has run.
TfmSubCorrOver::TfmSubCorrOver(bool isAdmin, QWidget* parent)
    : TSubCorrDialog("fmSubCorrOver", kOverdraftCaption,
                     {QStringLiteral("<Выберите ID>"), QStringLiteral("Номер субдилерского счета:")}, parent)
    , admin(isAdmin)
{
    AddPayAndLayOut({QStringLiteral("Параметры списания"), QStringLiteral("Сумма списания:"),
                     QStringLiteral("Комментарий субдилеру:"), QStringLiteral("Списание овердрафта с субдилерского счета"),
                     QStringLiteral("Свой счет:")},
                    QStringLiteral("Списать с овердрафта"), nullptr);

    connect(edtId, &TSubdealerIdEdit::IdComplete, this, &TfmSubCorrOver::LoadSubdealer);
    connect(cbZenk, &QComboBox::currentIndexChanged, this, &TfmSubCorrOver::cbZenkChange);
    connect(btnOk, &QPushButton::clicked, this, &TfmSubCorrOver::btnOkClick);
    connect(btnAddPerson, &QPushButton::clicked, this, &TfmSubCorrOver::btnAddPersonClick);

    FinishBuild(true);
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { TLocalData::LoadResponsPerson(cbResponsPerson); }); });
    // Sized after FinishBuild, so that the translated texts count: a hint of 580 gives a width of
    // 640, a hint of 700 stays 700.
    resize(qMax(640, sizeHint().width()), sizeHint().height());
}

// The administrator's texts are set here, after the constructor has applied the language file, so
// that file cannot overwrite them.
void TfmSubCorrOver::showEvent(QShowEvent* event)
{
    if (admin) {
        setWindowTitle(Lang(QStringLiteral("message435")));
        lblHeader->setText(Lang(QStringLiteral("message436")));
    }
    QDialog::showEvent(event);
}

void TfmSubCorrOver::LoadSubdealer(const QString& id)
{
    GuardedAction([&] {
        if (id.size() != TSubdealerIdEdit::IdLength)
            return;
        // False while PickSubdealer writes the ID: it already has the name and puts it into the
        // label itself.
        if (NeedUpdateName)
            subcorr::ShowSubdealerName(lblId, id);
        // The old accounts go before the request, so a command that throws cannot leave them
        // standing beside the new ID.
        ResZenk.reset();
        {
            const QSignalBlocker blocker(cbZenk);
            cbZenk->clear();
        }
        lblOver->clear();
        ResZenk = OlderCMD().SendCMD({{QStringLiteral("curr"), QStringLiteral("-1")},
                                      {QStringLiteral("stat_code"), QStringLiteral("-1")},
                                      {QStringLiteral("uid"), id}},
                                     QStringLiteral("sub_getlist_zenk"));
        if (const uCMD_::TResultFields* table = ResZenk->Table.get()) {
            // The first item added to an empty combo makes it current and would signal; blocked,
            // cbZenkChange does not run on a half-filled list.
            const QSignalBlocker blocker(cbZenk);
            for (int row = 0; row < table->RowCount; ++row) {
                const QString zenk = table->GetFieldValue(QStringLiteral("zenk"), row);
                ComboAddItem(cbZenk,
                             AccountItemText(table->GetFieldValue(QStringLiteral("curr"), row), zenk,
                                             table->GetFieldValue(QStringLiteral("summ"), row)),
                             zenk);
            }
            cbZenk->setCurrentIndex(cbZenk->count() > 0 ? 0 : -1);
        }
        // Called by hand because the signals were blocked; with no accounts it leaves the
        // overdraft label empty.
        cbZenkChange();
    });
}

// Finds the row by the account number, not by the combo's index, and takes the first match. A
// result of 0 or more also guarantees that ResZenk and its table exist, which the callers rely on
// when they dereference them.
int TfmSubCorrOver::ChosenRow() const
{
    const uCMD_::TResultFields* table = ResZenk ? ResZenk->Table.get() : nullptr;
    const QString zenk = ComboGetValue(cbZenk);
    if (!table || zenk.isEmpty())
        return -1;
    for (int row = 0; row < table->RowCount; ++row)
        if (table->GetFieldValue(QStringLiteral("zenk"), row) == zenk)
            return row;
    return -1;
}

void TfmSubCorrOver::cbZenkChange()
{
    const int row = ChosenRow();
    if (row < 0) {
        lblOver->clear();
        return;
    }
    lblOver->setText(subcorr::OverdraftShown(ResZenk->Table->GetFieldValue(QStringLiteral("over"), row),
                                             ResZenk->Table->GetFieldValue(QStringLiteral("curr"), row)));
}

void TfmSubCorrOver::CutAmount(const Currency& limit)
{
    edtSumm->SetWireText(limit.toPlainString());
}

// Checks run from the inputs to the limits, and the first failure ends the attempt. With an
// overdraft of 5000 and a balance of 3000, a typed 6000 is cut to 5000 in both modes; 4000 is sent
// for the administrator but cut to 3000 otherwise. A cut amount is not sent until OK is pressed
// again.
void TfmSubCorrOver::btnOkClick()
{
    GuardedAction([&] {
        QString sum;
        const std::optional<Currency> amount = subcorr::CheckedAmount(edtId, edtSumm, sum);
        if (!amount)
            return;

        // The limits come from the chosen account's row: without it nothing can be judged, so nothing is sent.
        const int row = ChosenRow();
        if (row < 0) {
            ShowError(QStringLiteral("Счет субдилера не выбран: овердрафт и остаток не проверить."));
            return;
        }
        const QString overText = ResZenk->Table->GetFieldValue(QStringLiteral("over"), row);
        const QString balanceText = ResZenk->Table->GetFieldValue(QStringLiteral("balance"), row);
        const std::optional<Currency> over = subcorr::AnswerAmount(overText);
        const std::optional<Currency> balance = subcorr::AnswerAmount(balanceText);
        // The administrator is not held to the balance, so an unreadable one stops just the
        // ordinary mode.
        if (!over || (!admin && !balance)) {
            ShowError(QStringLiteral("Овердрафт или остаток счета не прочитан: ") + overText + QStringLiteral(" / ")
                      + balanceText);
            return;
        }
        // An amount equal to the limit passes. The refusal comes while the field still holds what
        // was typed; the limit replaces it afterwards.
        if (*amount > *over) {
            RefuseTypedField(edtSumm, Lang(QStringLiteral("message433")));
            CutAmount(*over);
            return;
        }
        if (!admin && *amount > *balance) {
            RefuseTypedField(edtSumm, Lang(QStringLiteral("message434")) + balance->toString(2, DecimalSeparator()));
            CutAmount(*balance);
            return;
        }

        // The mode changes the command's name, not its parameters. The sum goes out as the wire
        // text from CheckedAmount; the parsed amount serves the comparisons above.
        const uCMD_::TResultCMDPtr answer =
            OlderCMD().SendCMD({{QStringLiteral("zenk"), ComboGetValue(cbZenk)},
                                {QStringLiteral("zenk_transfer"), ComboGetValue(cbZenkTransfer)},
                                {QStringLiteral("sum"), sum},
                                {QStringLiteral("description"), mDescription->toPlainText()},
                                {QStringLiteral("respons_person"), ComboGetValue(cbResponsPerson)}},
                               admin ? QStringLiteral("adm_corr_over") : QStringLiteral("sub_corr_over"), false);
        // A refused write-off keeps everything as typed, so the user can correct it.
        if (answer->result != 0) {
            ShowError(answer->result_text);
            return;
        }
        ShowInfo(answer->result_text);
        // Closing through accept is what makes RunSubCorrOver return true. After a write-off with
        // the box unticked, Cancel still returns false, so false does not mean that nothing was
        // written off.
        if (chbClose->isChecked()) {
            accept();
            return;
        }
        // The comment, the own account and the responsible person stay for the next write-off; the
        // subdealer, its accounts and the amount start anew.
        subcorr::ClearForNext(edtId, lblId, edtSumm);
        ResZenk.reset();
        {
            const QSignalBlocker blocker(cbZenk);
            cbZenk->clear();
        }
        lblOver->clear();
    });
}

void TfmSubCorrOver::btnAddPersonClick()
{
    GuardedAction([&] {
        // Asks for the name, adds the person and refreshes the cache (each failure in its box).
        const QString num = OlderCMD().NewPerson();
        if (num.isEmpty())
            return;
        // The list is loaded again first, since the new person has to be among the items before it
        // can be chosen.
        if (TLocalData::LoadResponsPerson(cbResponsPerson))
            ComboSetValue(cbResponsPerson, num);
    });
}

// The lambda holds the dialog and the ID by reference; both live until the modal Execute returns.
bool RunSubCorrOver(const QString& uid, bool admin, QWidget* parent)
{
    TfmSubCorrOver dialog(admin, parent);
    // Its command depends on the mode: the administrator's write-off is a different entry of the main window.
    SetRightArgs(&dialog, {{QStringLiteral("admin"), admin}});
    // A complete ID asks the server for its user: only once the dialog may open.
    if (!uid.isEmpty())
        LoadAfterRightCheck(&dialog, [&dialog, &uid] { dialog.edtId->setText(uid); });
    return dialog.Execute();
}
