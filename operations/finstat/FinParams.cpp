/*
 * Shows the short view of one financial operation in a modal window, from which the user can
 * cancel the operation or finish a protected deal with a code. ViewFinParams sets the public input
 * fields, then Load asks the server and passes on to ShowAnswer, which fills the labels, shows or
 * hides the optional blocks and lets FitHeight size the window. FTransactNum identifies the
 * operation in each request sent from here. A completed deal and a switch to the full style also
 * close the window.
 */
#include "operations/finstat/FinParams.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/local/ConfigKRV.h"
#include "core/local/LangFile.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using picklists::LangText;

const QString kStatistics = QStringLiteral("semtra/statistics.py");
// Window height with both the balance and the protection block in place. FitHeight subtracts the
// two values below for hidden blocks; the blocks themselves are made 6 pixels lower than these
// values, which leaves that much for the gap around each.
constexpr int kFullHeight = 682;
constexpr int kProtectHeight = 107;
constexpr int kBalanceHeight = 80;

// An amount as the answer gives it, in the program's form; nothing reads as zero.
QString Money(const QString& text)
{
    return FormatAmountText(text.isEmpty() ? QStringLiteral("0.00") : text);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The text can be selected so that a value can be copied, and it wraps so that a long one takes
// more lines instead of widening the window.
QLabel* ValueLabel(QWidget* parent, const char* name)
{
    QLabel* l = NewLabel(parent, name, QString());
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Builds all controls once, with the texts that stay on screen when Load gets no answer. The parts
// that depend on the answer start hidden or disabled, and ShowAnswer switches them on.
TfmFinParams::TfmFinParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFinParams"));
    setWindowTitle(QStringLiteral("Параметры операции"));

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlCaption"));
    band->setFrameShape(QFrame::StyledPanel);
    lblCaption = NewLabel(band, "lblCaption", QStringLiteral("Транзакция не найдена"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(lblCaption);

    lblOperation = ValueLabel(this, "lblOperation");
    lblCorr = ValueLabel(this, "lblCorr");
    lblDate = ValueLabel(this, "lblDate");
    lblSumm = ValueLabel(this, "lblSumm");
    lblComiss = ValueLabel(this, "lblComiss");
    lblResult = ValueLabel(this, "lblResult");
    auto* fields = new QGridLayout;
    const QList<QPair<QString, QLabel*>> rows = {
        {QStringLiteral("Операция:"), lblOperation}, {QStringLiteral("Корреспондент:"), lblCorr},
        {QStringLiteral("Дата:"), lblDate},          {QStringLiteral("Сумма:"), lblSumm},
        {QStringLiteral("Комиссия:"), lblComiss},    {QStringLiteral("Результат:"), lblResult},
    };
    // Matched with `rows` by index, so a new row needs its caption name here at the same position.
    const char* captionNames[] = {"lblOperationCap", "lblCorrCap", "lblDateCap",
                                  "lblSummCap",      "lblComissCap", "lblResultCap"};
    for (int i = 0; i < rows.size(); ++i) {
        fields->addWidget(NewLabel(this, captionNames[i], rows[i].first), i, 0, Qt::AlignTop);
        fields->addWidget(rows[i].second, i, 1);
    }
    fields->setColumnStretch(1, 1);

    gbBalance = new QGroupBox(QStringLiteral("Баланс счета"), this);
    gbBalance->setObjectName(QStringLiteral("gbBalance"));
    gbBalance->setFixedHeight(kBalanceHeight - 6);
    lblBalanceStart = ValueLabel(gbBalance, "lblBalanceStart");
    lblBalanceEnd = ValueLabel(gbBalance, "lblBalanceEnd");
    auto* balance = new QGridLayout(gbBalance);
    balance->addWidget(NewLabel(gbBalance, "lblBalanceStartCap", QStringLiteral("на начало операции:")), 0, 0);
    balance->addWidget(lblBalanceStart, 0, 1);
    balance->addWidget(NewLabel(gbBalance, "lblBalanceEndCap", QStringLiteral("на конец операции:")), 1, 0);
    balance->addWidget(lblBalanceEnd, 1, 1);
    balance->setColumnStretch(1, 1);

    lblComment = NewLabel(this, "lblComment", QStringLiteral("Комментарий:"));
    memComment = new QPlainTextEdit(this);
    memComment->setObjectName(QStringLiteral("memComment"));
    memComment->setReadOnly(true);
    memComment->setFixedHeight(60);

    pnlProtect = new QFrame(this);
    pnlProtect->setObjectName(QStringLiteral("pnlProtect"));
    static_cast<QFrame*>(pnlProtect)->setFrameShape(QFrame::StyledPanel);
    pnlProtect->setFixedHeight(kProtectHeight - 6);
    // The days of protection are shown and never changed here: the box stays disabled.
    edtProtectDays = NewAmountField(pnlProtect, "edtProtectDays", QStringLiteral("Срок протекции"),
                                    TAmountField::TKind::Whole);
    edtProtectDays->SetRange(Decimal::fromInt(1), Decimal::fromInt(365));
    edtProtectDays->setText(QStringLiteral("3"));
    edtProtectDays->setEnabled(false);
    edtProtectCode = new QLineEdit(pnlProtect);
    edtProtectCode->setObjectName(QStringLiteral("edtProtectCode"));
    edtProtectCode->setMaxLength(60);
    btnEndPay = new QPushButton(QStringLiteral("Завершить"), pnlProtect);
    btnEndPay->setObjectName(QStringLiteral("btnEndPay"));
    // Push buttons in a QDialog are auto-default and would react to Enter when focused; with this
    // off, Enter goes to the default button, which is the closing one. The cancel button below is
    // set the same way, so a stray Enter cannot send either command.
    btnEndPay->setAutoDefault(false);
    connect(btnEndPay, &QPushButton::clicked, this, &TfmFinParams::btnEndPayClick);
    auto* protect = new QGridLayout(pnlProtect);
    protect->addWidget(NewLabel(pnlProtect, "lblProtect",
                                QStringLiteral("Для завершения сделки необходимо указать код протекции:")),
                       0, 0, 1, 4);
    protect->addWidget(NewLabel(pnlProtect, "lblProtectDays", QStringLiteral("Срок протекции:")), 1, 0);
    auto* days = new QHBoxLayout;
    days->addWidget(edtProtectDays);
    days->addWidget(NewLabel(pnlProtect, "lblProtectDaysUnit", QStringLiteral("дн.")));
    days->addStretch(1);
    protect->addLayout(days, 1, 1);
    protect->addWidget(NewLabel(pnlProtect, "lblProtectCode", QStringLiteral("Код протекции:")), 2, 0);
    protect->addWidget(edtProtectCode, 2, 1, 1, 2);
    protect->addWidget(btnEndPay, 2, 3);
    protect->setColumnStretch(2, 1);
    pnlProtect->hide();

    lblParams = NewLabel(this, "lblParams", QStringLiteral("Параметры операции:"));
    lblParams->hide();
    lvParams = new QTreeWidget(this);
    lvParams->setObjectName(QStringLiteral("lvParams"));
    lvParams->setRootIsDecorated(false);
    lvParams->setHeaderLabels({QStringLiteral("п/п"), QStringLiteral("Параметр"), QStringLiteral("Значение")});
    lvParams->header()->resizeSection(0, 40);
    lvParams->header()->resizeSection(1, 200);
    lvParams->hide();

    cbStyle = new QComboBox(this);
    cbStyle->setObjectName(QStringLiteral("cbStyle"));
    // The item data tells cbStyleChange which style was picked, so the items can be reordered or
    // translated without touching it: 1 is this window, 2 the full one.
    cbStyle->addItem(QStringLiteral("Краткий"), 1);
    cbStyle->addItem(QStringLiteral("Полный"), 2);
    // `activated` fires only for a choice made by the user, not when code changes the index. It
    // also fires when the current item is picked again, which cbStyleChange answers by returning
    // on style 1.
    connect(cbStyle, &QComboBox::activated, this, &TfmFinParams::cbStyleChange);
    btnCancelOperation = new QPushButton(QStringLiteral("Отменить операцию"), this);
    btnCancelOperation->setObjectName(QStringLiteral("btnCancelOperation"));
    btnCancelOperation->setAutoDefault(false);
    btnCancelOperation->setEnabled(false);
    connect(btnCancelOperation, &QPushButton::clicked, this, &TfmFinParams::btnCancelOperationClick);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewLabel(this, "lblStyle", QStringLiteral("Стиль отображения:")));
    buttons->addWidget(cbStyle);
    buttons->addStretch(1);
    buttons->addWidget(btnCancelOperation);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addLayout(fields);
    layout->addWidget(gbBalance);
    layout->addWidget(lblComment);
    layout->addWidget(memComment);
    layout->addWidget(pnlProtect);
    layout->addWidget(lblParams);
    layout->addWidget(lvParams, 1);
    layout->addStretch(0);
    layout->addLayout(buttons);

    // Called once all controls exist, since it works on the finished window. A failure goes to the
    // log only and does not keep the window from opening.
    if (dmApi) {
        QString err;
        if (!SetFormLang(this, dmApi->LangFile, {}, err) && !err.isEmpty())
            dmApi->WriteError(err);
    }
    FitHeight();
}

// Tests isHidden() because isVisible() is false for every child until the window itself is shown,
// and this runs before that. After construction only the protection block is hidden, which gives
// 682 - 107 = 575; with both blocks hidden the height is 682 - 107 - 80 = 495.
void TfmFinParams::FitHeight()
{
    int height = kFullHeight;
    if (pnlProtect->isHidden())
        height -= kProtectHeight;
    if (gbBalance->isHidden())
        height -= kBalanceHeight;
    resize(560, height);
}

void TfmFinParams::Load()
{
    if (!dmApi)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_num"), FTransactNum);
    // The direction arrives as the text shown in the list, so it is compared with the language
    // entry and not with a fixed word. A match sends "shop", anything else sends "pay".
    params->SetItems(QStringLiteral("type_priority"),
                     FTypeLocal == LangText(QStringLiteral("message217")) ? QStringLiteral("shop")
                                                                          : QStringLiteral("pay"));
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Получение кратких параметров финансовой операции"),
                          QStringLiteral("getparams_finoperation_light"), kStatistics, params, 1, 0, res, err))
        return;   // the caption line says the operation was not found
    // Stored before the call because ShowAnswer reads its values from FRes.
    FRes = res;
    ShowAnswer();
}

// Needs FRes to be set, as Load does after a successful request. The order inside matters only at
// the end: the blocks get their visibility first, then the window is sized to them.
void TfmFinParams::ShowAnswer()
{
    auto value = [this](const char* name) { return FRes->GetAnswerValue(QLatin1String(name)); };
    const QString curr = value("curr");
    const QString done = value("done");

    btnCancelOperation->setEnabled(value("code_text") == QLatin1String("1"));
    QString typeLocal = value("typelocal");
    // The server may give a dash as the type; the caption then starts with a text from the
    // language file.
    if (typeLocal == QLatin1String("-"))
        typeLocal = LangText(QStringLiteral("message697"));
    lblCaption->setText(typeLocal + QStringLiteral(", ") + LangText(QStringLiteral("message698")) + u' '
                        + value("transact"));
    lblOperation->setText(value("code_text"));
    lblCorr->setText(QStringLiteral("ID:") + value("id_corr") + QStringLiteral(" (") + value("name_corr")
                     + u')');
    lblDate->setText(FormatDateText(value("date")));
    lblSumm->setText(Money(value("itogo")) + u' ' + curr);
    lblComiss->setText(Money(value("comiss")) + u' ' + curr);
    lblResult->setText(value("result_text"));

    gbBalance->setTitle(gbBalance->title() + u' ' + value("zenk"));
    lblBalanceStart->setText(Money(value("balance_start")) + u' ' + curr);
    lblBalanceEnd->setText(Money(value("balance_end")) + u' ' + curr);
    gbBalance->setVisible(done == QLatin1String("1"));

    memComment->setPlainText(value("comment"));
    // The balance needs done "1" and this block needs done "0" together with temp_block "1", so
    // the two are not shown at the same time. The height becomes 575 with the balance, 682 - 80 =
    // 602 with the protection block and 495 with neither.
    pnlProtect->setVisible(value("temp_block") == QLatin1String("1") && done == QLatin1String("0"));

    // Rows of an earlier answer go first, otherwise the new ones would be added below them.
    lvParams->clear();
    IDataSetPtr table;
    QString err;
    // A missing table is reported but does not undo the labels filled above; the list stays empty
    // and is hidden further down.
    if (!FRes->GetTableByIndex(0, table, err) || !table) {
        ShowError(err);
    } else {
        // A column missing from the answer gives a negative index; its cells are then left empty
        // while the row number is still shown.
        const int param = table->GetHeader()->IndexOf(QStringLiteral("param"));
        const int val = table->GetHeader()->IndexOf(QStringLiteral("value"));
        for (int row = 0; row < table->GetRowCount(); ++row) {
            auto* item = new QTreeWidgetItem(lvParams);
            item->setText(0, QString::number(row + 1));
            item->setText(1, param < 0 ? QString() : table->GetItem(row, param).toString());
            item->setText(2, val < 0 ? QString() : table->GetItem(row, val).toString());
        }
    }
    const bool hasRows = lvParams->topLevelItemCount() > 0;
    lblParams->setVisible(hasRows);
    lvParams->setVisible(hasRows);
    // Must follow the setVisible calls, because the height is worked out from which blocks are
    // hidden.
    FitHeight();
}

// Sends the typed code for this operation and accepts the dialog only on result 0. In the other
// outcomes the window stays open with the code still in its field.
void TfmFinParams::btnEndPayClick()
{
    if (!dmApi || !dmApi->GetCMD_()) {
        ShowError(QStringLiteral("CMD is empty"));
        return;
    }
    uCMD_::TResultCMDPtr answer;
    try {
        // The result is judged here: a refusal must keep the window and the typed code for another try.
        answer = dmApi->GetCMD_()->SendCMD({{QStringLiteral("transact_num"), FTransactNum},
                                            {QStringLiteral("protect_code"), edtProtectCode->text()}},
                                           QStringLiteral("end_pay_protect"), false);
    } catch (const EAbort&) {
        return;   // the transport failure is shown already
    }
    // A null answer and a refusal without a text both get the fixed message; otherwise the
    // server's own words are shown.
    if (!answer || answer->result != 0) {
        ShowError(answer && !answer->result_text.isEmpty() ? answer->result_text
                                                           : QStringLiteral("Сделка не завершена"));
        edtProtectCode->setFocus();
        return;
    }
    ShowInfo(answer->result_text);
    accept();
}

// The number goes under the name "transact" here, while the other two requests call it
// "transact_num". The window stays open after success and failure alike, and the outcome is told
// in a message box.
void TfmFinParams::btnCancelOperationClick()
{
    if (!dmApi)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact"), FTransactNum);
    IResultCMDPtr res;
    QString err;
    if (dmApi->SendCMDUI(QStringLiteral("Отмена операции"), QStringLiteral("cancel_pending_payments"),
                         QStringLiteral("semtra/fin.py"), params, 1, 0, res, err))
        ShowInfo(res->GetResult_text());
    else
        ShowError(err);
}

// Style 1 is the window already on screen, so only a change to another style is stored and acted
// on.
void TfmFinParams::cbStyleChange()
{
    const int style = cbStyle->currentData().toInt();
    if (style == 1)
        return;
    if (dmApi && dmApi->ConfigKRV)
        dmApi->ConfigKRV->Main->SetStParamsStyle(style);
    // Hidden first so that the two windows do not stand on screen together. reject() comes last
    // because the call between them still reads this window's fields.
    hide();
    TFace::ShowParamsFinOperation(FTransactNum, FIsArchive ? 1 : 0, FSubdealers, FTypeLocal);
    reject();
}

namespace finstat {

// The inputs must be set before Load, which needs the number and the direction for its request;
// the subdealers and the archive flag are used only when the user switches to the full style. Load
// comes before ExecModal, so the window opens already filled. The window is a local object and is
// gone on return.
void ViewFinParams(const QString& FTransactNum, const QString& FSubdealers, const QString& FTypeLocal,
                   bool FIsArchive, QWidget* parent)
{
    TfmFinParams window(parent);
    window.FTransactNum = FTransactNum;
    window.FSubdealers = FSubdealers;
    window.FTypeLocal = FTypeLocal;
    window.FIsArchive = FIsArchive;
    window.Load();
    ExecModal(window);
}

} // namespace finstat
