/*
 * Builds a dialog that takes an amount from a subdealer's account and puts it on one of the
 * dealer's own. A completed ID leads to LoadSubdealer, which shows the name and refills the list
 * of accounts to debit; the OK button collects the fields into one "sub_pay_corr" request. After a
 * success the dialog either closes or is emptied for the next subdealer. RunSubCorr makes the
 * dialog, optionally starts it with an ID and runs it modally.
 */
#include "accounts/zenks/SubCorr.h"

#include "accounts/zenks/SubCorrSupport.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using subcorr::Lang;

namespace {

// Serves both as the window title and as the title handed over with the request in btnOkClick.
const QString kCaption = QStringLiteral("Корректирующее списание средств с субдилерского счета");

} // namespace

TfmSubCorr::TfmSubCorr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSubCorr"));
    setWindowTitle(kCaption);
    lblHeader = CreateHeaderBand(QStringLiteral("Списание средств с субдилерского счета"), this);

    edtId = Named(new TSubdealerIdEdit(this), "edtId");
    subcorr::FitIdWidth(edtId);
    btnId = Named(new QToolButton(this), "btnId");
    btnId->setText(QStringLiteral("..."));
    lblId = Named(new QLabel(QStringLiteral("<Выберите ID>"), this), "lblId");
    cbZenk = Named(new QComboBox(this), "cbZenk");
    edtSumm = subcorr::AmountInput(this, QStringLiteral("Сумма списания:"));
    mDescription = Named(
        new QPlainTextEdit(QStringLiteral("Корректирующее списание средств с субдилерского\nсчета"), this),
        "mDescription");
    mDescription->setFixedHeight(52);
    cbZenkSelf = Named(new QComboBox(this), "cbZenkSelf");
    const subcorr::TCloseRow close = subcorr::CloseRow(this, QStringLiteral("Списать средства"));
    chbClose = close.Close;
    btnOk = close.Ok;
    btnCancel = close.Cancel;

    auto* grid = new QGridLayout;
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(edtId);
    idRow->addWidget(btnId);
    idRow->addWidget(lblId, 2);
    auto* idCaption = new QLabel(QStringLiteral("ID субдилера:"), this);
    grid->addWidget(idCaption, 0, 0);
    grid->addLayout(idRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Номер счета: "), this), 1, 0);
    grid->addWidget(cbZenk, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сумма списания:"), this), 2, 0);
    grid->addWidget(edtSumm, 2, 1, Qt::AlignLeft);
    MarkRequired(edtId, true, idCaption);
    MarkRequired(edtSumm);
    grid->addWidget(new QLabel(QStringLiteral("Основание списания:"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(mDescription, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Зачислить на счет: "), this), 4, 0);
    grid->addWidget(cbZenkSelf, 4, 1);
    MarkRequired(cbZenkSelf);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(grid);
    layout->addLayout(close.Row);

    connect(edtId, &TSubdealerIdEdit::IdComplete, this, &TfmSubCorr::LoadSubdealer);
    connect(btnId, &QToolButton::clicked, this, &TfmSubCorr::btnIdClick);
    connect(btnOk, &QPushButton::clicked, this, &TfmSubCorr::btnOkClick);

    subcorr::ApplyLang(this);
    // An empty ID asks for the dealer's own accounts; LoadSubdealer calls the same function with
    // the subdealer's ID for the other list.
    subcorr::LoadZenks(cbZenkSelf, QString(), true);
    // The width is at least 640 but grows with the contents: a hint of 600 gives 640, a hint of
    // 700 stays 700.
    resize(qMax(640, sizeHint().width()), sizeHint().height());
}

bool TfmSubCorr::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// Runs when the ID field announces a complete ID, but it is a public slot, so it checks the length
// again and ignores a partial ID. The return leaves only the lambda, after which nothing follows.
void TfmSubCorr::LoadSubdealer(const QString& id)
{
    GuardedAction([&] {
        if (id.size() != TSubdealerIdEdit::IdLength)
            return;
        if (NeedUpdateName)
            subcorr::ShowSubdealerName(lblId, id);
        // Emptied before the new request, so that the previous subdealer's accounts cannot stay
        // selectable under the new ID.
        cbZenk->clear();
        subcorr::LoadZenks(cbZenk, id, true);
    });
}

void TfmSubCorr::btnIdClick()
{
    GuardedAction([&] { subcorr::PickSubdealer(edtId, lblId, NeedUpdateName); });
}

// Each failed step returns before anything is cleared, which is what keeps the input for another
// try. The accounts are sent as the combo boxes' values, and the sum in the form that Take wrote
// into the string.
void TfmSubCorr::btnOkClick()
{
    GuardedAction([&] {
        if (!RequiredFilled(this))
            return;
        QString sum;
        if (!edtSumm->Take(sum))
            return;
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("uid"), edtId->text());
        params->SetItems(QStringLiteral("zenk"), ComboGetValue(cbZenk));
        params->SetItems(QStringLiteral("sum"), sum);
        params->SetItems(QStringLiteral("description"), mDescription->toPlainText());
        params->SetItems(QStringLiteral("zenk_self"), ComboGetValue(cbZenkSelf));
        if (!RequiredFilled(this))
            return;
        if (!SendOneCommand({kCaption, QStringLiteral("sub_pay_corr"), QStringLiteral("semtra/subdealer.py"), params}))
            return;
        if (chbClose->isChecked()) {
            accept();
            return;
        }
        // Reached only when the dialog stays open after a success. The ID, its label and the
        // amount are reset and the debited account list is emptied, because it belongs to the old
        // ID; the description and the credited account are not touched here.
        subcorr::ClearForNext(edtId, lblId, edtSumm);
        cbZenk->clear();
    });
}

// Writing the ID into the field is what starts LoadSubdealer, through the IdComplete connection.
// The lambda holds the dialog and uid by reference; both stay alive until Execute returns, so it
// may also run while the dialog is open. An empty uid opens the dialog with no ID.
bool RunSubCorr(const QString& uid, QWidget* parent)
{
    TfmSubCorr dialog(parent);
    // A complete ID asks the server for its user: only once the dialog may open.
    if (!uid.isEmpty())
        LoadAfterRightCheck(&dialog, [&dialog, &uid] { dialog.edtId->setText(uid); });
    return dialog.Execute();
}
