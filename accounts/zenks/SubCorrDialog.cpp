/*
 * Holds the common part of the subdealer payment dialogs, built in three steps that a derived
 * class must run in order. The constructor makes the header and the subdealer group,
 * AddPayAndLayOut adds the payment group and the closing row and stacks them all, and FinishBuild
 * translates the form and requests the accounts. Between the first two steps the derived class can
 * add its own controls to IdRow and SubGrid.
 */
#include "accounts/zenks/SubCorrDialog.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TSubCorrDialog::TSubCorrDialog(const char* name, const QString& caption, const TSubGroupTexts& texts,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    lblHeader = CreateHeaderBand(caption, this);

    gbSub = Named(new QGroupBox(QStringLiteral("Параметры субдилера"), this), "gbSub");
    edtId = Named(new TSubdealerIdEdit(gbSub), "edtId");
    subcorr::FitIdWidth(edtId);
    btnId = Named(new QToolButton(gbSub), "btnId");
    btnId->setText(QStringLiteral("..."));
    lblId = Named(new QLabel(texts.IdPrompt, gbSub), "lblId");
    // The chosen subdealer's name and accounts fill the room the dialog opened with instead of widening it.
    lblId->setWordWrap(true);
    cbZenk = Named(new QComboBox(gbSub), "cbZenk");
    // With this policy the preferred width follows the 30 characters set below and not the longest
    // account, so filling the list does not change it.
    cbZenk->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbZenk->setMinimumContentsLength(30);
    lblOver = Named(new QLabel(gbSub), "lblOver");

    // Rows 0 to 2 are taken here; a derived class adds its own from row 3 on.
    SubGrid = new QGridLayout(gbSub);
    IdRow = new QHBoxLayout;
    IdRow->addWidget(edtId);
    IdRow->addWidget(btnId);
    IdRow->addWidget(lblId, 2);
    auto* idCaption = new QLabel(QStringLiteral("ID субдилера:"), gbSub);
    SubGrid->addWidget(idCaption, 0, 0);
    SubGrid->addLayout(IdRow, 0, 1);
    SubGrid->addWidget(new QLabel(texts.Account, gbSub), 1, 0);
    SubGrid->addWidget(cbZenk, 1, 1);
    MarkRequired(edtId, true, idCaption);
    MarkRequired(cbZenk);
    auto* overRow = new QHBoxLayout;
    overRow->addWidget(lblOver);
    overRow->addWidget(new QLabel(QStringLiteral("(максимальный минус)"), gbSub));
    overRow->addStretch();
    SubGrid->addWidget(new QLabel(QStringLiteral("Текущий овердрафт:"), gbSub), 2, 0);
    SubGrid->addLayout(overRow, 2, 1);
    SubGrid->setColumnStretch(1, 1);

    connect(btnId, &QToolButton::clicked, this, &TSubCorrDialog::btnIdClick);
}

// Copies the widgets of both helper rows into the members, so they are usable only after this
// call. Call it once, because it installs the dialog's top layout and a widget can have only one.
// The optional middle widget goes between the subdealer and payment groups; null leaves it out.
// btnOk and btnAddPerson are left for the derived class to connect.
void TSubCorrDialog::AddPayAndLayOut(const subcorr::TPayGroupTexts& texts, const QString& okText, QWidget* middle)
{
    const subcorr::TPayGroup pay = subcorr::PayGroup(this, texts);
    edtSumm = pay.Summ;
    lblCurr = pay.Curr;
    mDescription = pay.Description;
    cbZenkTransfer = pay.ZenkTransfer;
    cbResponsPerson = pay.ResponsPerson;
    btnAddPerson = pay.AddPerson;
    btnRefreshPerson = pay.RefreshPerson;

    const subcorr::TCloseRow close = subcorr::CloseRow(this, okText);
    chbClose = close.Close;
    btnOk = close.Ok;
    btnCancel = close.Cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(gbSub);
    if (middle)
        layout->addWidget(middle);
    layout->addWidget(pay.Box);
    layout->addLayout(close.Row);

    connect(btnRefreshPerson, &QPushButton::clicked, this, &TSubCorrDialog::btnRefreshPersonClick);
}

// Needs the account list and currency label that AddPayAndLayOut creates. The lambda takes the
// flag by value, since it may run after this method has returned.
void TSubCorrDialog::FinishBuild(bool accountsInBackground)
{
    subcorr::ApplyLang(this);
    BindAccountCurrencyLabel(cbZenkTransfer, lblCurr);
    // The accounts come from the server once the dialog may open.
    LoadAfterRightCheck(this, [this, accountsInBackground] {
        subcorr::LoadZenks(cbZenkTransfer, QString(), accountsInBackground);
    });
}

bool TSubCorrDialog::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// Connected in the base constructor, so derived dialogs get the subdealer choice without wiring it
// themselves.
void TSubCorrDialog::btnIdClick()
{
    GuardedAction([&] { subcorr::PickSubdealer(edtId, lblId, NeedUpdateName); });
}

// The result is not used, because no further step depends on the list being loaded.
void TSubCorrDialog::btnRefreshPersonClick()
{
    GuardedAction([&] { TLocalData::LoadResponsPerson(cbResponsPerson); });
}
