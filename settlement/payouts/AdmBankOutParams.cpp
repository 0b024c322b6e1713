/*
 * Shows one order in a modal window, fetched anew by its code rather than copied from the list.
 * The caller sets FCode and then calls Execute, which runs Fill and opens the window only if the
 * fetch worked. Fill keeps the answer in FRes, sets the fixed labels and rebuilds the requisite
 * labels, which FRequisites lists for copying. One popup menu serves every copyable label and the
 * requisites box, with FCopyLabel remembering which label it was opened on. Status changes are
 * passed to the owning list, and the window closes once the list reports success.
 */
#include "settlement/payouts/AdmBankOutParams.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "settlement/payouts/AdmBankOut.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/ModalRunner.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dynamic property holding the name a label has in the copy menu; AddCopyable writes it and
// PrepareCopyMenu reads it, so both must use this key.
const char* const kCopyName = "copyName";

// Plain text format makes markup characters in the server's values appear literally instead of
// being rendered by QLabel.
QLabel* NewValue(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Only builds the empty window; the values arrive in Fill. `list` is kept as a plain pointer, is
// not owned and must outlive the window. It may be null, and then the status actions do nothing.
TfmAdmBankOutParams::TfmAdmBankOutParams(TfmAdmBankOut* list, QWidget* parent) : QDialog(parent), FList(list)
{
    setObjectName(QStringLiteral("fmAdmBankOutParams"));
    setWindowTitle(QStringLiteral("Параметры заказа на вывод по банку"));
    lblHeading = NewDialogHeader(QStringLiteral("Заказ на вывод по банку"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblId = NewValue("lblId", this);
    lblZenk = NewValue("lblZenk", this);
    lblSum = NewValue("lblSum", this);
    lblComiss = NewValue("lblComiss", this);
    lblTotal = NewValue("lblTotal", this);
    lblDateOrder = NewValue("lblDateOrder", this);
    lblDateEnd = NewValue("lblDateEnd", this);
    lblStatement = NewValue("lblStatement", this);
    lblStatement->setWordWrap(true);
    lblTransact = NewValue("lblTransact", this);
    lblStatus = NewValue("lblStatus", this);
    lblResult = NewValue("lblResult", this);
    gbRequisites = new QGroupBox(QStringLiteral(" Банковские реквизиты получателя "), this);
    gbRequisites->setObjectName(QStringLiteral("gbRequisites"));
    // 26 is the height of the box with no requisites, the same as Fill's rows * 20 + 26 gives for
    // zero rows.
    gbRequisites->setFixedSize(520, 26);
    gbRequisites->setContextMenuPolicy(Qt::CustomContextMenu);

    pmCopy = new QMenu(this);
    pmCopy->setObjectName(QStringLiteral("pmCopy"));
    miCopy = pmCopy->addAction(QStringLiteral("Копировать"));
    miCopy->setObjectName(QStringLiteral("miCopy"));
    miCopyAll = pmCopy->addAction(QStringLiteral("Копировать все реквизиты получателя"));
    miCopyAll->setObjectName(QStringLiteral("miCopyAll"));
    connect(miCopy, &QAction::triggered, this, &TfmAdmBankOutParams::CopyLabel);
    connect(miCopyAll, &QAction::triggered, this, &TfmAdmBankOutParams::CopyAll);
    connect(gbRequisites, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowCopyMenu(gbRequisites, pos); });

    auto* statusMenu = new QMenu(this);
    QAction* paid = statusMenu->addAction(QStringLiteral("Дать успешный результат"));
    paid->setObjectName(QStringLiteral("miPaid"));
    QAction* refused = statusMenu->addAction(QStringLiteral("Отказать..."));
    refused->setObjectName(QStringLiteral("miRefused"));
    connect(paid, &QAction::triggered, this, [this] { GuardedAction([this] { PaidClick(); }); });
    connect(refused, &QAction::triggered, this, [this] { GuardedAction([this] { RefusedClick(); }); });
    btnStatus = new QToolButton(this);
    btnStatus->setObjectName(QStringLiteral("btnStatus"));
    btnStatus->setText(QStringLiteral("Установить статус"));
    btnStatus->setPopupMode(QToolButton::InstantPopup);
    btnStatus->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnStatus->setMenu(statusMenu);
    btnOk = new QPushButton(QStringLiteral("ОК"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    // The name given here appears in quotes in the copy menu. The labels not listed, such as the
    // sum, the commission and the dates, can still be selected with the mouse.
    AddCopyable(lblId, QStringLiteral("ID заказчика"));
    AddCopyable(lblZenk, QStringLiteral("Счет заказчика"));
    AddCopyable(lblStatement, QStringLiteral("Формулировка назначения платежа"));
    AddCopyable(lblTransact, QStringLiteral("Транзакция"));
    AddCopyable(lblTotal, QStringLiteral("Итого получателю"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ID заказчика:"), lblId);
    form->addRow(QStringLiteral("Счет заказчика:"), lblZenk);
    form->addRow(QStringLiteral("Сумма заказа:"), lblSum);
    form->addRow(QStringLiteral("Комиссия:"), lblComiss);
    form->addRow(QStringLiteral("Итого получателю:"), lblTotal);
    form->addRow(QStringLiteral("Дата заказа:"), lblDateOrder);
    form->addRow(QStringLiteral("Дата завершения:"), lblDateEnd);
    form->addRow(QStringLiteral("Назначение платежа:"), lblStatement);
    form->addRow(QStringLiteral("Транзакция:"), lblTransact);
    form->addRow(QStringLiteral("Статус:"), lblStatus);
    form->addRow(QStringLiteral("Результат:"), lblResult);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnStatus);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* root = new QVBoxLayout(this);
    // Ties the window to its size hint, so it grows or shrinks by itself when Fill changes the
    // height of the requisites box.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addWidget(lblHeading);
    root->addLayout(form);
    root->addWidget(gbRequisites);
    root->addLayout(buttons);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmAdmBankOutParams::~TfmAdmBankOutParams() = default;

// Used for the fixed labels and again for each requisite Fill creates. The connection ends with
// the label, so deleting old requisite labels leaves no stale handler.
void TfmAdmBankOutParams::AddCopyable(QLabel* label, const QString& copyName)
{
    label->setProperty(kCopyName, copyName);
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QWidget::customContextMenuRequested, this,
            [this, label](const QPoint& pos) { ShowCopyMenu(label, pos); });
}

// With a null label the first item is hidden and only "copy all" remains. For lblZenk the item
// reads: Копировать "Счет заказчика".
void TfmAdmBankOutParams::PrepareCopyMenu(QLabel* label)
{
    FCopyLabel = label;
    miCopy->setVisible(label != nullptr);
    if (label)
        miCopy->setText(QStringLiteral("Копировать \"") + label->property(kCopyName).toString() + u'"');
}

void TfmAdmBankOutParams::ShowCopyMenu(QWidget* over, const QPoint& pos)
{
    // The cast gives null for the requisites box, which is how that case reaches PrepareCopyMenu.
    PrepareCopyMenu(qobject_cast<QLabel*>(over));
    // popup() returns at once, so the chosen label has to be kept in FCopyLabel until CopyLabel is
    // triggered.
    pmCopy->popup(over->mapToGlobal(pos));
}

void TfmAdmBankOutParams::CopyLabel()
{
    if (FCopyLabel)
        StrToClipbrdRus(FCopyLabel->text(), dmApi ? dmApi->Log() : nullptr);
}

// Keeps the order of the server's rows. Two requisites "A" = "1" and "B" = "2" give "A: 1", a CR
// LF, then "B: 2", with no line break at the end; no requisites give an empty string.
QString TfmAdmBankOutParams::AllRequisitesText() const
{
    QStringList lines;
    for (const auto& [caption, value] : FRequisites)
        lines.append(caption + QStringLiteral(": ") + value->text());
    return lines.join(QStringLiteral("\r\n"));
}

void TfmAdmBankOutParams::CopyAll()
{
    StrToClipbrdRus(AllRequisitesText(), dmApi ? dmApi->Log() : nullptr);
}

// An EAbort from the command counts as a plain failure and leaves FRes as it was, while other
// exceptions pass to the caller. On either failure the labels are not touched.
bool TfmAdmBankOutParams::Fill()
{
    try {
        FRes = SessionOlderCmd().SendCMD({{QStringLiteral("code"), FCode}}, QStringLiteral("adm_getparams_bankout"),
                                         false);
    } catch (const EAbort&) {
        return false;
    }
    if (!FRes)
        return false;
    auto value = [this](const char* name) { return FRes->GetAnswerValue(QLatin1String(name)); };
    const QString curr = value("curr");
    lblHeading->setText(QStringLiteral("Заказ на вывод по банку ") + value("code"));
    lblId->setText(value("id"));
    lblZenk->setText(value("zenk"));
    lblSum->setText(FormatAmountText(value("summ_order")) + u' ' + curr);
    lblComiss->setText(FormatAmountText(value("comiss_order")) + u' ' + curr);
    lblTotal->setText(FormatAmountText(value("itogo_order")) + u' ' + curr);
    lblDateOrder->setText(FormatDateText(value("date_order")));
    // The server sends the text "None" for an order that has no end date yet; it must be caught
    // before FormatDateText.
    const QString end = value("date_end");
    lblDateEnd->setText(end == QLatin1String("None") ? LangMessage(QStringLiteral("Not finished")) : FormatDateText(end));
    lblStatement->setText(value("full_statement"));
    lblTransact->setText(value("transact"));
    lblStatus->setText(value("status"));
    lblResult->setText(value("result"));

    // Drops the labels of an earlier fill. This has to come before the loop, or the new labels
    // would go too, and FRequisites must be cleared with it because it holds pointers to the
    // deleted labels.
    qDeleteAll(gbRequisites->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
    FRequisites.clear();
    const uCMD_::TResultFields* t = FRes->Table.get();
    // An answer without a table counts as zero rows, so `t` is never dereferenced when null.
    const int rows = t ? t->RowCount : 0;
    QFont italic(QStringLiteral("Times New Roman"), 10);
    italic.setItalic(true);
    const QFont tahoma(QStringLiteral("Tahoma"));
    for (int i = 0; i < rows; ++i) {
        const QString caption = t->GetFieldValue(QStringLiteral("r_param"), i);
        auto* name = new QLabel(caption + u':', gbRequisites);
        name->setTextFormat(Qt::PlainText);
        name->setFont(italic);
        name->move(12, i * 20 + 23);
        // Qt does not show a child added to an already visible parent by itself, so this is needed
        // if Fill runs while the window is open.
        name->show();
        auto* val = new QLabel(t->GetFieldValue(QStringLiteral("value"), i), gbRequisites);
        val->setObjectName(QStringLiteral("lblRequisite%1").arg(i));
        val->setTextFormat(Qt::PlainText);
        val->setFont(tahoma);
        // Rows are 20 pixels apart from y = 23, so the third row (i = 2) lies at 63. The value
        // starts at x = 192 and is 520 - 200 = 320 wide, ending 8 pixels short of the box edge.
        val->move(192, i * 20 + 23);
        val->resize(gbRequisites->width() - 200, 18);
        val->show();
        AddCopyable(val, caption);
        FRequisites.append({caption, val});
    }
    // Three rows give 3 * 20 + 26 = 86; the last value ends at 63 + 18 = 81, which leaves 5 pixels
    // below it.
    gbRequisites->setFixedHeight(rows * 20 + 26);
    return true;
}

// True after OK or after an accepted status change, since both call accept(). False means the
// order was not fetched or the window was closed another way.
bool TfmAdmBankOutParams::Execute()
{
    if (!Fill())
        return false;
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmAdmBankOutParams::PaidClick()
{
    // Here the command goes whatever the transaction holds.
    if (FList && FList->SetPaid(FCode))
        accept();
}

// The transaction comes from the order as fetched by Fill, not from the list's row. Cancelling the
// reason dialog makes SetRefused return false, so this window stays open.
void TfmAdmBankOutParams::RefusedClick()
{
    if (FList && FList->SetRefused(FCode, FRes ? FRes->GetAnswerValue(QStringLiteral("transact")) : QString()))
        accept();
}
