#include "accounts/zenks/SubCorrOver.h"

#include "accounts/zenks/SubCorrSupport.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AccountText.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/OneCommandDialog.h"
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

const QString kCaption = QStringLiteral("Списание овердрафта");

uCMD_::TCMD& OlderCMD()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    return *dmApi->GetCMD_();
}

} // namespace

TfmSubCorrOver::TfmSubCorrOver(bool isAdmin, QWidget* parent) : QDialog(parent), admin(isAdmin)
{
    setObjectName(QStringLiteral("fmSubCorrOver"));
    setWindowTitle(kCaption);
    lblHeader = CreateHeaderBand(kCaption, this);

    auto* gbSub = Named(new QGroupBox(QStringLiteral("Параметры субдилера"), this), "gbSub");
    edtId = Named(new TSubdealerIdEdit(gbSub), "edtId");
    subcorr::FitIdWidth(edtId);
    btnId = Named(new QToolButton(gbSub), "btnId");
    btnId->setText(QStringLiteral("..."));
    lblId = Named(new QLabel(QStringLiteral("<Выберите ID>"), gbSub), "lblId");
    cbZenk = Named(new QComboBox(gbSub), "cbZenk");
    lblOver = Named(new QLabel(gbSub), "lblOver");
    {
        auto* grid = new QGridLayout(gbSub);
        auto* idRow = new QHBoxLayout;
        idRow->addWidget(edtId);
        idRow->addWidget(btnId);
        idRow->addWidget(lblId, 2);
        grid->addWidget(new QLabel(QStringLiteral("ID субдилера: *"), gbSub), 0, 0);
        grid->addLayout(idRow, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Номер субдилерского счета: *"), gbSub), 1, 0);
        grid->addWidget(cbZenk, 1, 1);
        auto* overRow = new QHBoxLayout;
        overRow->addWidget(lblOver);
        overRow->addWidget(new QLabel(QStringLiteral("(максимальный минус)"), gbSub));
        overRow->addStretch();
        grid->addWidget(new QLabel(QStringLiteral("Текущий овердрафт:"), gbSub), 2, 0);
        grid->addLayout(overRow, 2, 1);
        grid->setColumnStretch(1, 1);
    }

    const subcorr::TPayGroup pay = subcorr::PayGroup(
        this, {QStringLiteral("Параметры списания"), QStringLiteral("Сумма списания: *"),
               QStringLiteral("Комментарий субдилеру:"), QStringLiteral("Списание овердрафта с субдилерского счета"),
               QStringLiteral("Свой счет: *")});
    QGroupBox* gbPay = pay.Box;
    edtSumm = pay.Summ;
    lblCurr = pay.Curr;
    mDescription = pay.Description;
    cbZenkTransfer = pay.ZenkTransfer;
    cbResponsPerson = pay.ResponsPerson;
    btnAddPerson = pay.AddPerson;
    btnRefreshPerson = pay.RefreshPerson;

    const subcorr::TCloseRow close = subcorr::CloseRow(this, QStringLiteral("Списать с овердрафта"));
    chbClose = close.Close;
    btnOk = close.Ok;
    btnCancel = close.Cancel;
    QHBoxLayout* buttons = close.Row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(gbSub);
    layout->addWidget(gbPay);
    layout->addLayout(buttons);

    connect(edtId, &TSubdealerIdEdit::IdComplete, this, &TfmSubCorrOver::LoadSubdealer);
    connect(cbZenk, &QComboBox::currentIndexChanged, this, &TfmSubCorrOver::cbZenkChange);
    connect(btnId, &QToolButton::clicked, this, &TfmSubCorrOver::btnIdClick);
    connect(btnOk, &QPushButton::clicked, this, &TfmSubCorrOver::btnOkClick);
    connect(btnAddPerson, &QPushButton::clicked, this, &TfmSubCorrOver::btnAddPersonClick);
    connect(btnRefreshPerson, &QPushButton::clicked, this, &TfmSubCorrOver::btnRefreshPersonClick);

    subcorr::ApplyLang(this);
    BindAccountCurrencyLabel(cbZenkTransfer, lblCurr);
    subcorr::LoadZenks(cbZenkTransfer, QString(), true);
    GuardedAction([&] { TLocalData::LoadResponsPerson(cbResponsPerson); });
    resize(qMax(640, sizeHint().width()), sizeHint().height());
}

bool TfmSubCorrOver::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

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
        if (NeedUpdateName)
            subcorr::ShowSubdealerName(lblId, id);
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
        cbZenkChange();
    });
}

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
    lblOver->setText(u'-' + ResZenk->Table->GetFieldValue(QStringLiteral("over"), row) + u' '
                     + ResZenk->Table->GetFieldValue(QStringLiteral("curr"), row));
}

void TfmSubCorrOver::btnIdClick()
{
    GuardedAction([&] { subcorr::PickSubdealer(edtId, lblId, NeedUpdateName); });
}

void TfmSubCorrOver::CutAmount(const Currency& limit)
{
    edtSumm->setText(limit.toString(2, DecimalSeparator()));
}

void TfmSubCorrOver::btnOkClick()
{
    GuardedAction([&] {
        const std::optional<Currency> amount = subcorr::CheckedAmount(edtId, edtSumm, cbResponsPerson);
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
        if (!over || (!admin && !balance)) {
            ShowError(QStringLiteral("Овердрафт или остаток счета не прочитан: ") + overText + QStringLiteral(" / ")
                      + balanceText);
            return;
        }
        if (*amount > *over) {
            ShowMessage(Lang(QStringLiteral("message433")), TMsgDlgType::mtWarning, edtSumm);
            CutAmount(*over);
            return;
        }
        if (!admin && *amount > *balance) {
            ShowMessage(Lang(QStringLiteral("message434")) + balance->toString(2, DecimalSeparator()),
                        TMsgDlgType::mtWarning, edtSumm);
            CutAmount(*balance);
            return;
        }

        const uCMD_::TResultCMDPtr answer =
            OlderCMD().SendCMD({{QStringLiteral("zenk"), ComboGetValue(cbZenk)},
                                {QStringLiteral("zenk_transfer"), ComboGetValue(cbZenkTransfer)},
                                {QStringLiteral("sum"), subcorr::AmountForServer(edtSumm)},
                                {QStringLiteral("description"), mDescription->toPlainText()},
                                {QStringLiteral("respons_person"), ComboGetValue(cbResponsPerson)}},
                               admin ? QStringLiteral("adm_corr_over") : QStringLiteral("sub_corr_over"), false);
        // A refused write-off keeps everything as typed, so the user can correct it.
        if (answer->result != 0) {
            ShowError(answer->result_text);
            return;
        }
        ShowInfo(answer->result_text);
        if (chbClose->isChecked()) {
            accept();
            return;
        }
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
        if (TLocalData::LoadResponsPerson(cbResponsPerson))
            ComboSetValue(cbResponsPerson, num);
    });
}

void TfmSubCorrOver::btnRefreshPersonClick()
{
    GuardedAction([&] { TLocalData::LoadResponsPerson(cbResponsPerson); });
}

bool RunSubCorrOver(const QString& uid, bool admin, QWidget* parent)
{
    TfmSubCorrOver dialog(admin, parent);
    if (!uid.isEmpty())
        dialog.edtId->setText(uid);
    return dialog.Execute();
}
