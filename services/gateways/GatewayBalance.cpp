/*
 * Shows one gateway's funds in a modal dialog. ShowGatewayBalance runs two commands as one batch,
 * hands both answers to Fill and opens the window only if Fill returns true. Fill takes the credit
 * and debit accounts from the first answer, fetches their figures with a third command and writes
 * them into the two boxes, passing the amounts through FormatAmount. Fill appends to the label
 * captions instead of replacing them, so it has to run once per dialog object, before the dialog
 * is shown.
 */
#include "services/gateways/GatewayBalance.h"

#include "core/channel/SEMTRAOperation.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "services/gateways/Multiprocessing.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kBalanceScript = QStringLiteral("semtra/module.py");
const QString kParamsCmd = QStringLiteral("getparams_multiprocessing");
const QString kInfoCmd = QStringLiteral("how_info_update");

// A column the answer lacks yields an empty string instead of a read at index -1. FormatAmount
// hands an empty text back unchanged, so the field for such a column simply stays blank.
QString balanceCell(const IDataSetPtr& table, int row, const QString& column)
{
    const int c = table->GetHeader()->IndexOf(column);
    return c < 0 ? QString() : listload::Cell(table, row, c);
}

} // namespace

TFmGatewayBalance::TFmGatewayBalance(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmGatewayBalance"));
    setWindowTitle(QStringLiteral("Баланс шлюза"));
    lblHeader = CreateHeaderBand(QStringLiteral("Здесь вы можете увидеть актуальную\nинформацию по балансу шлюза"),
                                 this);
    lblHow = new QLabel(QStringLiteral("Шлюз:"), this);
    lblHow->setObjectName(QStringLiteral("lblHow"));
    lblProtocol = new QLabel(QStringLiteral("Протокол:"), this);
    lblProtocol->setObjectName(QStringLiteral("lblProtocol"));
    lblRemote = new QLabel(QStringLiteral("Остаток на шлюзе:"), this);
    lblRemote->setObjectName(QStringLiteral("lblRemote"));
    edtRemote = new QLineEdit(this);
    edtRemote->setObjectName(QStringLiteral("edtRemote"));
    edtRemote->setReadOnly(true);
    edtRemote->setAlignment(Qt::AlignRight);
    gbOut = makeGroup("gbOut", edtOutSumm, edtOutReserved, edtOutExpected);
    gbIn = makeGroup("gbIn", edtInSumm, edtInReserved, edtInExpected);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // The inner layouts are created without a parent; addLayout on the outer layout takes
    // ownership of them further down.
    auto* remote = new QHBoxLayout;
    remote->addWidget(lblRemote);
    remote->addWidget(edtRemote, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(gbOut);
    groups->addWidget(gbIn);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(lblHow);
    layout->addWidget(lblProtocol);
    layout->addLayout(remote);
    layout->addLayout(groups);
    layout->addStretch();
    layout->addLayout(bottom);
    resize(600, 300);
}

// Hands the three new fields back through the reference parameters, so the constructor's calls are
// what set the edtOut and edtIn members. The fields are children of the group box: hiding the
// group hides them, and Qt deletes them with it.
QGroupBox* TFmGatewayBalance::makeGroup(const char* name, QLineEdit*& summ, QLineEdit*& reserved,
                                        QLineEdit*& expected)
{
    auto* group = new QGroupBox(QStringLiteral(" Остаток на счете "), this);
    group->setObjectName(QLatin1String(name));
    auto* form = new QFormLayout(group);
    auto edit = [group] {
        auto* e = new QLineEdit(group);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    summ = edit();
    reserved = edit();
    expected = edit();
    form->addRow(QStringLiteral("Текущий:"), summ);
    form->addRow(QStringLiteral("Ожидаются списания:"), reserved);
    form->addRow(QStringLiteral("Ожидаются зачисления:"), expected);
    return group;
}

// With "," as separator and two decimals, "1234567.5" is read as 1234567.5, printed as
// "1234567.50", split into "1234567" and "50", grouped to "1 234 567" and joined to "1 234
// 567,50". That is 12 characters, so two blanks go in front.
QString TFmGatewayBalance::FormatAmount(const QString& text, int decimals)
{
    const QChar separator = DecimalSeparator();
    QString local = text.trimmed();
    local.replace(QLatin1Char('.'), separator);
    // A negative count means the text sets the precision: "10.250" has 6 characters with the
    // separator at index 2, giving 6 - 2 - 1 = 3 decimals. A text without a separator gets none.
    if (decimals < 0) {
        const int at = local.indexOf(separator);
        decimals = at < 0 ? 0 : int(local.size() - at - 1);
    }
    double value = 0;
    // The untouched argument is returned here, not the trimmed copy with its separator replaced.
    if (local.isEmpty() || !ReadDecimal(local, value))
        return text;
    // The sign is taken off first because the grouping loop counts characters: "-123456" would
    // become "-,123,456". QString::number writes "." whatever the locale, which is why the split
    // below looks for "." and not for the local separator.
    QString digits = QString::number(value < 0 ? -value : value, 'f', decimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    const QString fraction = digits.section(QLatin1Char('.'), 1);
    // Thousands are set apart by what the decimal separator leaves free.
    const QChar thousands = separator == QLatin1Char(',') ? QChar(0x00A0) : QLatin1Char(',');
    // Works from right to left so that an insertion does not shift the positions still to come.
    // Stopping at 0 keeps a separator from leading the number: "123456" is split once, at index 3.
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(at, thousands);
    QString out = (value < 0 ? QStringLiteral("-") : QString()) + whole;
    if (decimals > 0)
        out += separator + fraction;
    // Pads but does not cut, so a longer amount is shown in full.
    return out.rightJustified(14, QLatin1Char(' '));
}

void TFmGatewayBalance::fillGroup(QGroupBox* group, QLineEdit* summ, QLineEdit* reserved, QLineEdit* expected,
                                  const QString& zenk, const QString& s, const QString& r, const QString& e)
{
    group->setTitle(QStringLiteral(" Остаток на счете ") + zenk + QLatin1Char(' '));
    summ->setText(FormatAmount(s, 2));
    reserved->setText(FormatAmount(r, 2));
    expected->setText(FormatAmount(e, 2));
}

// The checks and the third request come before the first change to a widget, so a failure returns
// false with the labels and boxes still as constructed. FHow and FProtocol are set even then.
bool TFmGatewayBalance::Fill(const QString& how, const QString& protocol, IResultCMDPtr params, IResultCMDPtr info)
{
    FHow = how;
    FProtocol = protocol;
    // Tested before the loop below, which dereferences both pointers. If both answers are missing,
    // the message names the info command.
    if (!info || !params) {
        ShowError(QStringLiteral("Нет ответа сервера на запрос ") + (!info ? kInfoCmd : kParamsCmd));
        return false;
    }
    // Both answers must have status 2 and result 0. The info answer is tested first, so its
    // refusal is the one shown when both were refused.
    for (const IResultCMDPtr& answer : {info, params})
        if (answer->GetStatus() != 2 || answer->GetResult() != 0) {
            ShowError(RefusalText(answer));
            return false;
        }
    QString err;
    IDataSetPtr zenks;
    if (!params->GetTableByName(QStringLiteral("zenks"), zenks, err)) {
        ShowError(err);
        return false;
    }
    // Rows are parameter and value pairs in any order. Names match regardless of case, other names
    // are skipped, and a repeated name overwrites the earlier value.
    for (int row = 0; row < zenks->GetRowCount(); ++row) {
        const QString param = balanceCell(zenks, row, QStringLiteral("param"));
        if (param.compare(QLatin1String("zenk_out"), Qt::CaseInsensitive) == 0)
            FZenkOut = balanceCell(zenks, row, QStringLiteral("value"));
        else if (param.compare(QLatin1String("zenk_in"), Qt::CaseInsensitive) == 0)
            FZenkIn = balanceCell(zenks, row, QStringLiteral("value"));
    }
    // Lists each account once and leaves out an empty one: "15" and "27" are sent as "15,27",
    // while "15" for both is sent as just "15".
    QStringList accounts;
    for (const QString& z : {FZenkOut, FZenkIn})
        if (!z.isEmpty() && !accounts.contains(z))
            accounts.append(z);

    IHybridArrayPtr bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("zenk"), accounts.join(QLatin1Char(',')));
    IResultCMDPtr res;
    IDataSetPtr table;
    // The order of the tests matters: without dmApi nothing is called and err stays empty, which
    // leads to the fallback text below. The table is looked up only after the command succeeded,
    // when res can be used.
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("Получение списка счетов"), QStringLiteral("getlist_zenk"),
                                    QStringLiteral("semtra/zenk.py"), bag, 2, 100, res, err)
        || !res->GetTableByName(QStringLiteral("zenks"), table, err)) {
        ShowError(err.isEmpty() ? QStringLiteral("CMD is empty") : err);
        return false;
    }

    lblHow->setText(lblHow->text() + QLatin1Char(' ') + how);
    lblProtocol->setText(lblProtocol->text() + QLatin1Char(' ') + protocol);
    // The remote balance keeps the number of decimals the gateway reported, unlike the account
    // figures, which are set to two.
    edtRemote->setText(FormatAmount(info->GetAnswerValue(QStringLiteral("balance_remote")), -1));

    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString zenk = balanceCell(table, row, QStringLiteral("zenk"));
        const QString s = balanceCell(table, row, QStringLiteral("summ"));
        const QString r = balanceCell(table, row, QStringLiteral("reserved"));
        const QString e = balanceCell(table, row, QStringLiteral("expected"));
        // One account serving both directions needs only one box. The right one is hidden, the
        // window is narrowed to fit the left, and the loop ends because no further row matters.
        if (FZenkOut == FZenkIn && zenk == FZenkOut) {
            gbIn->hide();
            fillGroup(gbOut, edtOutSumm, edtOutReserved, edtOutExpected, zenk, s, r, e);
            setFixedWidth(305);
            break;
        }
        // Rows for other accounts are ignored. If an account has no row, its box keeps the plain
        // title and empty fields.
        if (zenk == FZenkIn)
            fillGroup(gbIn, edtInSumm, edtInReserved, edtInExpected, zenk, s, r, e);
        else if (zenk == FZenkOut)
            fillGroup(gbOut, edtOutSumm, edtOutReserved, edtOutExpected, zenk, s, r, e);
    }
    return true;
}

void ShowGatewayBalance(const QString& how, const QString& protocol, QWidget* parent)
{
    // The two commands need different names, since the batch's answers are fetched by command name
    // below.
    auto params = CreateSEMTRAOperation(kParamsCmd, kBalanceScript);
    params->GetParams()->SetItems(QStringLiteral("how"), how);
    params->GetParams()->SetItems(QStringLiteral("protocol"), protocol);
    auto info = CreateSEMTRAOperation(kInfoCmd, kBalanceScript);
    // "0" asks this command for the balance; other values of "update" refresh a dictionary, which
    // is what TFmGetDict sends.
    info->GetParams()->SetItems(QStringLiteral("update"), QStringLiteral("0"));
    info->GetParams()->SetItems(QStringLiteral("operator_id"), QString());
    info->GetParams()->SetItems(QStringLiteral("how"), how);
    const ICollectionOperationPtr batch = CreateCollectionOperation({params, info});
    // The answers are read straight after this call, so the code relies on Run returning once both
    // commands are done.
    CreateThreadCollection()->Run(batch);

    TFmGatewayBalance dialog(parent);
    if (!dialog.Fill(how, protocol, batch->GetResult(kParamsCmd), batch->GetResult(kInfoCmd)))
        return;
    ExecModal(dialog);
}
