/*
 * Lists the electronic cheques the server reports and lets the current one be copied to the
 * clipboard or annulled. Refresh is the centre: it sends the limit fields, keeps the answer in
 * FAnswer and fills the grid from it. CurrentCheque reads the chosen row back from the grid for
 * both menu actions, and a successful annulment ends in another Refresh. FAnswer also decides
 * whether there are column widths to save, which happens before each reload and when the dialog
 * finishes.
 */
#include "cards/sale/OpListEcheck.h"

#include "cards/sale/SaleKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/lists/OlderListScreen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfmOpListEcheck::TfmOpListEcheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOpListEcheck"));
    setWindowTitle(QStringLiteral("Электронные чеки"));
    auto* header = NewDialogHeader(QStringLiteral("Выписанные электронные чеки"), this);

    chkLimit = new QCheckBox(QStringLiteral("Ограничение:"), this);
    chkLimit->setObjectName(QStringLiteral("chkLimit"));
    chkLimit->setChecked(true);
    pnlLimit = new QWidget(this);
    pnlLimit->setObjectName(QStringLiteral("pnlLimit"));
    edtNumLimit = NewAmountField(pnlLimit, "edtNumLimit", QStringLiteral("Ограничение"), TAmountField::TKind::Whole);
    edtNumLimit->setText(QStringLiteral("100"));
    edtNumLimit->setMaximumWidth(70);
    seFromLimit = NewAmountField(pnlLimit, "seFromLimit", QStringLiteral("Начиная с"), TAmountField::TKind::Whole);
    seFromLimit->SetRange(Decimal::fromInt(1), Decimal::fromInt(1000000));
    seFromLimit->setText(QStringLiteral("1"));
    seFromLimit->setMaximumWidth(90);
    auto* limit = new QHBoxLayout(pnlLimit);
    limit->setContentsMargins(0, 0, 0, 0);
    limit->addWidget(new QLabel(QStringLiteral("показать"), pnlLimit));
    limit->addWidget(edtNumLimit);
    limit->addWidget(new QLabel(QStringLiteral("чеков, начиная с"), pnlLimit));
    limit->addWidget(seFromLimit);
    limit->addStretch();

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    QAction* copy = pmList->addAction(QStringLiteral("Копировать"));
    copy->setObjectName(QStringLiteral("miCopy"));
    QAction* annul = pmList->addAction(QStringLiteral("Аннулировать чек"));
    annul->setObjectName(QStringLiteral("miAnnul"));
    sgList = NewOlderListGrid(this, pmList);
    sgList->setMinimumSize(560, 260);

    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = new QPushButton(QStringLiteral("Закрыть окно"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* top = new QHBoxLayout;
    top->addWidget(chkLimit);
    top->addWidget(pnlLimit, 1);
    top->addWidget(btnRefresh);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(header);
    root->addLayout(top);
    root->addWidget(sgList, 1);
    root->addLayout(buttons);

    connect(chkLimit, &QCheckBox::toggled, pnlLimit, &QWidget::setEnabled);
    connect(btnRefresh, &QPushButton::clicked, this, &TfmOpListEcheck::Refresh);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QAction::triggered, this, &TfmOpListEcheck::CopyClick);
    connect(annul, &QAction::triggered, this, &TfmOpListEcheck::AnnulClick);
    if (dmApi)
        dmApi->SetFormLang(this);
    // The first load is handed over as a callback instead of being called here, so that it follows
    // the right check.
    LoadAfterRightCheck(this, [this] { Refresh(); });
}

TfmOpListEcheck::~TfmOpListEcheck() = default;

void TfmOpListEcheck::Refresh()
{
    // The widths belong to the answer now on screen, so they are saved before a new one replaces
    // it. On the first call there is no answer and nothing to save.
    if (FAnswer)
        GridFill::SaveStringWidth(sgList, FAnswer.get(), QString(), QString(), GridKey);
    // The limit's figures are checked only while the limit is on: switched off, their boxes cannot be edited.
    QString num, from;
    if (chkLimit->isChecked()) {
        if (!edtNumLimit->Take(num) || !seFromLimit->Take(from))
            return;
    } else {
        num = edtNumLimit->Wire();
        from = seFromLimit->Wire();
    }
    // With the limit off the figures are still sent, and an empty one falls back to the box's
    // starting value: two empty figures give is_limit 0, num_limit 100 and from_limit 1.
    const uCMD_::TFormFields fields = {
        {QStringLiteral("is_limit"), chkLimit->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("num_limit"), num.isEmpty() ? QStringLiteral("100") : num},
        {QStringLiteral("from_limit"), from.isEmpty() ? QStringLiteral("1") : from}};
    try {
        uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(fields, QStringLiteral("getlist_echeck"));
        if (!res)
            return;
        // FAnswer changes only when an answer has arrived; after an abort or a null result the old
        // answer and the grid that shows it stay together.
        FAnswer = std::move(res);
    } catch (const EAbort&) {
        return;
    }
    GridFill::ShowResInGrid(sgList, FAnswer.get(), QString(), QString(), QString(), 0, QString(), GridKey);
}

bool TfmOpListEcheck::CurrentCheque(QString& serial, QString& number, QString& code) const
{
    const int row = sgList->currentRow();
    // Row 0 does not count as a cheque, and currentRow() is -1 when nothing is chosen, so both are
    // turned away. Six columns are needed because column 5 is read below.
    if (row < 1 || row >= sgList->rowCount() || sgList->columnCount() < 6)
        return false;
    auto cell = [&](int col) {
        const QTableWidgetItem* item = sgList->item(row, col);
        return item ? item->text() : QString();
    };
    // The columns are taken by position, so a change in their order in the grid has to be repeated
    // here. A cell with no item reads as an empty string.
    serial = cell(3);
    number = cell(4);
    code = cell(5);
    return true;
}

void TfmOpListEcheck::CopyClick()
{
    QString serial, number, code;
    if (!CurrentCheque(serial, number, code))
        return;
    StrToClipbrd(QStringLiteral("Serial: ") + serial + u'\r' + QStringLiteral("Number: ") + number + u'\r'
                     + QStringLiteral("Code activation: ") + code,
                 nullptr);
}

void TfmOpListEcheck::AnnulClick()
{
    QString serial, number, code;
    if (!CurrentCheque(serial, number, code))
        return;
    // Any answer but 1 leaves the cheque alone.
    if (ShowConfirm(LangMessage(QStringLiteral("annulate_echeck_confirm"))) != 1)
        return;
    if (!cardsale::SendShowingResult({{QStringLiteral("serial"), serial},
                                      {QStringLiteral("number"), number},
                                      {QStringLiteral("code"), code}},
                                     QStringLiteral("close_echeck")))
        return;
    // The list is asked for again, so the grid shows the cheques as the server now reports them.
    Refresh();
}

void TfmOpListEcheck::done(int result)
{
    // accept(), reject() and closing the window all pass through done(), so this one place saves
    // the widths for each of them.
    if (FAnswer)
        GridFill::SaveStringWidth(sgList, FAnswer.get(), QString(), QString(), GridKey);
    QDialog::done(result);
}
