/*
 * Opens a new deposit and tops up an existing one, each in its own modal dialog. Both dialogs ask
 * the server for a list, keep the answer in FTable and look the chosen row up again whenever they
 * need its term, rate or number. In the top-up dialog FID and FDeposit have to be set before
 * LoadDeposits, and Recalculate has to follow it, because the combo box is silent while it is
 * being filled. The openers registered at the end create the dialogs, start their loading through
 * LoadAfterRightCheck and report whether a deposit was created or topped up.
 */
#include "accounts/deposits/PayDeposit.h"

#include "accounts/payments/PaymentKit.h"
#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/Currency.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The script behind the type list, the creation, the top-up and the contract parameters. The list
// of deposits is the exception: LoadDeposits asks another script.
const QString kVelmoraScript = QStringLiteral("semtra/velmora.py");

// A whole percent without its zero cents ("12"), another with the decimals the server wrote, by the program's rule
// ("9,50").
QString WithoutZeroCents(QString persent)
{
    // The removal comes before the test for a point, so "12.00" becomes "12" and skips the
    // formatter, while "9.50" keeps its point and is formatted.
    persent.remove(QStringLiteral(".00"));
    return persent.contains(u'.') ? FormatAmountText(persent, 2, 8) : persent;
}

QLabel* Note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// The row of `table` whose `column` equals `value` (ignoring case); -1 when none.
int FindRow(const IDataSetPtr& table, const QString& column, const QString& value)
{
    if (!table)
        return -1;
    // A missing column counts as no match. The check comes before Column is asked for the index,
    // and its reason text is dropped because callers only get a row number.
    QString err;
    if (!listload::HasColumns(table, {column}, err))
        return -1;
    const int c = listload::Column(table, column);
    for (int r = 0; r < table->GetRowCount(); ++r)
        if (listload::Cell(table, r, c).compare(value, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// Gives an empty string for a null table, a negative row or a missing column, so the -1 of FindRow
// can be passed straight in. A row past the end is not checked here.
QString CellOf(const IDataSetPtr& table, int row, const QString& column)
{
    QString err;
    if (!table || row < 0 || !listload::HasColumns(table, {column}, err))
        return QString();
    return listload::Cell(table, row, listload::Column(table, column));
}

} // namespace

// Adds `period` months by counting months from zero, and shortens the day where the target month
// has fewer. For 31 January 2024 and 1 month, `months` is 0 + 1 = 1, which gives month 2 of 2024,
// and the day is the smaller of 31 and 29, so 29 February. For 15 November 2024 and 3 months, 10 +
// 3 = 13 gives year 2025 and month 2. `period` must not be negative; Recalculate keeps it in
// range.
QDate DepositEndDate(const QDate& start, int period)
{
    const int months = start.month() - 1 + period;
    const int year = start.year() + months / 12;
    const int month = months % 12 + 1;
    const int day = qMin(start.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

// The reward as text, or an empty string when the sum or the rate does not parse, as while the
// amount is still being typed.
QString DepositRewardText(const QString& sum, const QString& persent, int period)
{
    const std::optional<Currency> s = Currency::parse(DigitalToString(sum));
    const std::optional<Currency> p = Currency::parse(persent.trimmed());
    if (!s || !p)
        return QString();
    // The rate is taken as percent per year and the period as months, hence the division by 100 *
    // 12. A sum of 10000 at 12 percent for 6 months gives 12 * 10000 * 6 = 720000, and 720000 /
    // 1200 = 600. Dividing last keeps the intermediate values from losing fractions.
    const Currency reward = (*p * *s) * period / Currency::fromInt(1200);
    // The trip through toString(2) brings the value to two decimals before it is written with the
    // program's decimal separator.
    return Currency::parse(reward.toString(2)).value_or(Currency()).toPlainString(DecimalSeparator());
}

// ---- Opening ----------------------------------------------------------------------------------

TfmPayDepositCreate::TfmPayDepositCreate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPayDepositCreate"));
    setWindowTitle(QStringLiteral("Создание нового вклада"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(Note(QStringLiteral("Новый вклад может быть открыт следующими способами:"), this));
    root->addWidget(Note(QStringLiteral("- переводом средств с операционного счета в системе на кредитный счет "
                                        "кооператива;\n- пополнением кредитного счета через платежные терминалы."),
                         this));

    rgType = new QGroupBox(QStringLiteral(" Выберите тип вклада "), this);
    rgType->setObjectName(QStringLiteral("rgType"));
    rgType->setFocusPolicy(Qt::StrongFocus);
    FTypeLayout = new QVBoxLayout(rgType);
    FTypeButtons = new QButtonGroup(this);
    root->addWidget(rgType);
    MarkRequired(rgType);

    auto* terms = new QFormLayout;
    lblPeriodVal = new QLabel(this);
    lblPeriodVal->setObjectName(QStringLiteral("lblPeriodVal"));
    lblPersentVal = new QLabel(this);
    lblPersentVal->setObjectName(QStringLiteral("lblPersentVal"));
    terms->addRow(QStringLiteral("Срок вклада:"), lblPeriodVal);
    terms->addRow(QStringLiteral("Процент компенсации:"), lblPersentVal);
    root->addLayout(terms);

    root->addWidget(Note(QStringLiteral("Укажите счет, на котором будет размещен вклад. Новый вклад может быть "
                                        "размещен только на кредитном счете с нулевым остатком."),
                         this));
    auto* accounts = new QGridLayout;
    // This button and rbOldZenk share the dialog as parent, so Qt makes them exclude each other.
    // The type buttons sit in rgType with a button group of their own, so choosing a type does not
    // disturb the account choice.
    rbNewZenk = new QRadioButton(QStringLiteral("Создать кредитный счет в валюте"), this);
    rbNewZenk->setObjectName(QStringLiteral("rbNewZenk"));
    rbNewZenk->setChecked(true);
    cbCurr = new QComboBox(this);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    btnAllCurr = new QPushButton(QStringLiteral("Показать все валюты"), this);
    btnAllCurr->setObjectName(QStringLiteral("btnAllCurr"));
    btnUpdateCurr = new QPushButton(QStringLiteral("Обновить список валют с сервера"), this);
    btnUpdateCurr->setObjectName(QStringLiteral("btnUpdateCurr"));
    rbOldZenk = new QRadioButton(QStringLiteral("Выбрать имеющийся кредитный счет"), this);
    rbOldZenk->setObjectName(QStringLiteral("rbOldZenk"));
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(320);
    accounts->addWidget(rbNewZenk, 0, 0);
    accounts->addWidget(cbCurr, 0, 1);
    accounts->addWidget(btnAllCurr, 0, 2);
    accounts->addWidget(btnUpdateCurr, 0, 3);
    accounts->addWidget(rbOldZenk, 1, 0);
    accounts->addWidget(cbZenk, 1, 1, 1, 3);
    root->addLayout(accounts);

    auto* will = new QGroupBox(QStringLiteral(" Завещательное распоряжение "), this);
    will->setObjectName(QStringLiteral("gbWill"));
    auto* willLayout = new QVBoxLayout(will);
    willLayout->addWidget(new QLabel(QStringLiteral("Завещаю свои сбережения в сумме остатка по лицевому счету"), will));
    edtWillName = new QLineEdit(will);
    edtWillName->setObjectName(QStringLiteral("edtWillName"));
    willLayout->addWidget(edtWillName);
    willLayout->addWidget(new QLabel(QStringLiteral("проживающему по адресу"), will));
    memWillAddress = new QPlainTextEdit(will);
    memWillAddress->setObjectName(QStringLiteral("memWillAddress"));
    memWillAddress->setFixedHeight(48);
    willLayout->addWidget(memWillAddress);
    root->addWidget(will);

    btnCreate = new QPushButton(QStringLiteral("Создать вклад"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    connect(FTypeButtons, &QButtonGroup::buttonClicked, this, &TfmPayDepositCreate::TypeChosen);
    // Connecting one button of the pair is enough: it toggles whichever of the two the user picks.
    connect(rbNewZenk, &QRadioButton::toggled, this, &TfmPayDepositCreate::SwitchAccountBoxes);
    connect(btnAllCurr, &QPushButton::clicked, this, &TfmPayDepositCreate::btnAllCurrClick);
    connect(btnUpdateCurr, &QPushButton::clicked, this, &TfmPayDepositCreate::btnUpdateCurrClick);
    connect(btnCreate, &QPushButton::clicked, this, &TfmPayDepositCreate::btnCreateClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    if (dmApi)
        dmApi->SetFormLang(this);
    // The hint of the will's name field shows while it is empty.
    edtWillName->setPlaceholderText(picklists::LangText(QStringLiteral("message229")));
    LoadAfterRightCheck(this, [this] { TLocalData::LoadCurrMini(cbCurr, false, QString()); });
    // rbNewZenk was checked before its signal was connected, so the starting state of the two
    // boxes has to be set by hand.
    SwitchAccountBoxes();
}

void TfmPayDepositCreate::SwitchAccountBoxes()
{
    cbCurr->setEnabled(rbNewZenk->isChecked());
    cbZenk->setEnabled(!rbNewZenk->isChecked());
}

// Rebuilds the type buttons from the server's list and then loads the accounts for cbZenk. FTable
// and the buttons are replaced only after the whole answer has been accepted, so a failed request
// leaves the earlier ones in place.
bool TfmPayDepositCreate::LoadTypes()
{
    IResultCMDPtr res;
    IDataSetPtr table;
    QString err;
    // The chain stops at the first failing step, and `err` is that step's reason. Only "name" is
    // demanded here; the other columns are read through CellOf, which gives an empty text when one
    // is missing.
    if (!picklists::Send(QStringLiteral("Получение списка типов депозитов"), QStringLiteral("getlist_deposit_type"),
                         kVelmoraScript, CreateHybridArray(), 1, 0, res, err)
        || !listload::FirstTable(res, table, err) || !listload::HasColumns(table, {"name"}, err)) {
        ShowError(err);
        return false;
    }
    FTable = table;
    // buttons() returns a list by value, so the group can shrink while the loop runs. Deleting a
    // button also takes it out of the layout.
    for (QAbstractButton* b : FTypeButtons->buttons()) {
        FTypeButtons->removeButton(b);
        delete b;
    }
    const int cName = listload::Column(table, QStringLiteral("name"));
    for (int r = 0; r < table->GetRowCount(); ++r) {
        auto* b = new QRadioButton(listload::Cell(table, r, cName), rgType);
        b->setObjectName(QStringLiteral("rbType%1").arg(r));
        // The id is the table row, but TypeChosen and btnCreateClick find the row again by the
        // button's text.
        FTypeButtons->addButton(b, r);
        FTypeLayout->addWidget(b);
    }
    // The minimum height grows with the number of types, so that adjustSize makes room for them:
    // five types give 17 * 5 + 40 = 125 pixels.
    rgType->setMinimumHeight(17 * table->GetRowCount() + 40);
    adjustSize();
    if (dmApi && dmApi->LoadDB) {
        QString zenkErr;
        dmApi->LoadDB->LoadZenks(cbZenk, zenkErr, QStringLiteral("0.00"), QStringLiteral("3"), QString(), QString(),
                                 false, true);
    }
    return true;
}

void TfmPayDepositCreate::TypeChosen()
{
    QAbstractButton* chosen = FTypeButtons->checkedButton();
    const int row = chosen ? FindRow(FTable, QStringLiteral("name"), chosen->text()) : -1;
    lblPeriodVal->setText(CellOf(FTable, row, QStringLiteral("period_text")));
    // The test for a missing row is needed here because the suffix would otherwise stand alone
    // without a rate. The term above needs none, as CellOf gives an empty text for row -1.
    lblPersentVal->setText(row < 0 ? QString()
                                   : WithoutZeroCents(CellOf(FTable, row, QStringLiteral("persent")))
                                         + picklists::LangText(QStringLiteral("message231")));
}

// Fills the same box as the constructor does, but through LoadCurr in place of LoadCurrMini.
void TfmPayDepositCreate::btnAllCurrClick()
{
    TLocalData::LoadCurr(cbCurr, false, QString());
}

void TfmPayDepositCreate::btnUpdateCurrClick()
{
    QString err;
    if (!TLocalData::UpdateCurr(err))
        ShowError(err);
}

// Checks the required fields, finds the chosen type's "num" and sends the request. Each failure
// returns with the dialog still open and the entries kept.
void TfmPayDepositCreate::btnCreateClick()
{
    if (!RequiredFilled(this))
        return;
    QAbstractButton* chosen = FTypeButtons->checkedButton();
    const int row = chosen ? FindRow(FTable, QStringLiteral("name"), chosen->text()) : -1;
    const QString num = CellOf(FTable, row, QStringLiteral("num"));
    // An empty number stops the request as well: LoadTypes does not demand the "num" column, so a
    // type can be listed without one.
    if (row < 0 || num.isEmpty()) {
        ShowError(QStringLiteral("Не удалось определить тип комиссии."));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("type"), num);
    params->SetItems(QStringLiteral("new_zenk"), rbNewZenk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Both boxes go whichever of them is in use; the server reads the one "new_zenk" names.
    params->SetItems(QStringLiteral("zenk"), ComboGetValue(cbZenk));
    params->SetItems(QStringLiteral("new_zenk_curr"), ComboGetValue(cbCurr));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Создание депозита"), QStringLiteral("create_deposit"), kVelmoraScript, params,
                         1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // Reached only after the server has accepted the request; the opener turns this result into
    // true.
    accept();
}

// ---- Top-up -----------------------------------------------------------------------------------

TfmPayDepositFillOper::TfmPayDepositFillOper(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPayDepositFillOper"));
    setWindowTitle(QStringLiteral("Пополнение вклада с операционного счета"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(Note(QStringLiteral("Вклад становится активным после его пополнения, и срок вклада отсчитывается "
                                        "с этого момента. Договор можно распечатать после пополнения вклада. "
                                        "Вознаграждение выплачивается по заявлению вкладчика после подписания "
                                        "документов и окончания срока вклада."),
                         this));
    cbDeposit = new QComboBox(this);
    cbDeposit->setObjectName(QStringLiteral("cbDeposit"));
    cbDeposit->setMinimumWidth(420);
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма вклада"));
    // The starting amount is set before textChanged is connected, so it does not set off
    // Recalculate.
    edtSum->SetValue(Decimal());
    lblCurr = NewCurrencyLabel(this);
    auto value = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lblPeriodVal = value("lblPeriodVal");
    lblPersentVal = value("lblPersentVal");
    lblCompensationVal = value("lblCompensationVal");
    lblDateEndVal = value("lblDateEndVal");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Выберите вклад:"), cbDeposit);
    form->addRow(QStringLiteral("Счет, с которого списать средства:"), cbZenk);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtSum);
    sum->addWidget(lblCurr);
    sum->addStretch();
    form->addRow(QStringLiteral("Сумма вклада:"), sum);
    form->addRow(QStringLiteral("Срок вклада:"), lblPeriodVal);
    form->addRow(QStringLiteral("Процент компенсации:"), lblPersentVal);
    form->addRow(QStringLiteral("Размер компенсации:"), lblCompensationVal);
    form->addRow(QStringLiteral("Дата завершения срока:"), lblDateEndVal);
    root->addLayout(form);

    btnFill = NewConfirmButton(this, "btnFill", QStringLiteral("Пополнить вклад"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnPrint = new QPushButton(QStringLiteral("Печать договора"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setAutoDefault(false);
    // Printing stays off until btnFillClick has had a successful answer.
    btnPrint->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnFill);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // The deposit and the amount both lead to the same method, so the reward follows every change
    // of the text and the labels cannot mix two deposits.
    connect(cbDeposit, &QComboBox::currentIndexChanged, this, &TfmPayDepositFillOper::Recalculate);
    connect(edtSum, &QLineEdit::textChanged, this, &TfmPayDepositFillOper::Recalculate);
    connect(btnFill, &QPushButton::clicked, this, &TfmPayDepositFillOper::btnFillClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfmPayDepositFillOper::btnPrintClick);
    // Cancel does not go to reject directly, because after a top-up the same button has to end the
    // dialog as accepted.
    connect(btnCancel, &QPushButton::clicked, this, &TfmPayDepositFillOper::btnCancelClick);

    if (dmApi)
        dmApi->SetFormLang(this);
    MarkRequired(cbZenk);
    // A failed account list goes to the log, when there is one, and not to a message box.
    LoadAfterRightCheck(this, [this] {
        if (dmApi && dmApi->LoadDB) {
            QString err;
            if (!dmApi->LoadDB->LoadZenks(cbZenk, err, QString(), QStringLiteral("1"), QString(), QString(), false, true)
                && dmApi->Log())
                dmApi->Log()->WriteError(QStringLiteral("Список счетов не запрошен: ") + err);
        }
    });
}

// Fills cbDeposit with the deposits that match FDeposit and FID. On success the labels are left as
// they were, so the caller has to run Recalculate once the selection is settled; after a failure
// it is run here.
bool TfmPayDepositFillOper::LoadDeposits()
{
    // Held until the method returns, so neither clearing the box nor adding the first item starts
    // Recalculate while the table and the box disagree.
    const QSignalBlocker blocker(cbDeposit);
    cbDeposit->clear();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("status"), QStringLiteral("0"));
    params->SetItems(QStringLiteral("deposit"), FDeposit);
    params->SetItems(QStringLiteral("uid"), FID);
    IResultCMDPtr res;
    IDataSetPtr table;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение списка вкладов"), QStringLiteral("adm_getlist_deposit"),
                         QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)
        || !listload::FirstTable(res, table, err)
        || !listload::HasColumns(table, {"curr", "zenk", "name", "period_text", "persent"}, err)) {
        ShowError(err);
        Recalculate();
        return false;
    }
    FTable = table;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        auto v = [&](const char* c) { return CellOf(table, r, QLatin1String(c)); };
        // An item reads like "USD 100 (Name, 6 months, 12%)". Its value is the "zenk" cell, which
        // Recalculate uses to find the row again and which the top-up and the contract request
        // send as "deposit".
        ComboAddItem(cbDeposit,
                     v("curr") + u' ' + v("zenk") + QStringLiteral(" (") + v("name") + QStringLiteral(", ")
                         + v("period_text") + QStringLiteral(", ") + WithoutZeroCents(v("persent")) + QStringLiteral("%)"),
                     v("zenk"));
    }
    return true;
}

// Refreshes the labels from the row of the chosen deposit and the amount typed so far. It only
// reads local data, so running it on each keystroke costs no request.
void TfmPayDepositFillOper::Recalculate()
{
    const int row = FindRow(FTable, QStringLiteral("zenk"), ComboGetValue(cbDeposit));
    // Without a matching row the labels are emptied, the currency next to the amount included, so
    // nothing of an earlier deposit stays visible.
    if (row < 0) {
        for (QLabel* l : {lblPeriodVal, lblPersentVal, lblCompensationVal, lblDateEndVal, lblCurr})
            l->clear();
        return;
    }
    bool ok = false;
    // Text that is not a number gives 0 from toInt, and the bounds turn -3 into 0 and 300 into
    // 255. DepositEndDate relies on the lower bound.
    const int period = qBound(0, CellOf(FTable, row, QStringLiteral("period")).trimmed().toInt(&ok), 255);
    const QString persent = CellOf(FTable, row, QStringLiteral("persent"));
    const QString curr = CellOf(FTable, row, QStringLiteral("curr"));
    lblPeriodVal->setText(CellOf(FTable, row, QStringLiteral("period_text")));
    // Counted from today, because the term starts with the top-up, as the note at the top of the
    // dialog says.
    lblDateEndVal->setText(
        FormatDate(DepositEndDate(QDate::currentDate(), period)));
    lblPersentVal->setText(WithoutZeroCents(persent) + u'%');
    lblCurr->setText(curr);
    const QString reward = DepositRewardText(edtSum->text(), persent, period);
    // The currency is added only to a reward that could be worked out; otherwise it would stand in
    // the label alone.
    lblCompensationVal->setText(reward.isEmpty() ? QString() : reward + u' ' + curr);
}

void TfmPayDepositFillOper::btnFillClick()
{
    QString sum;
    // Take comes first and fills `sum`, the text that is sent; if it refuses the amount, the
    // required fields are not looked at.
    if (!edtSum->Take(sum) || !RequiredFilled(this))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("auto_rate"), AutoRateText());
    params->SetItems(QStringLiteral("deposit"), ComboGetValue(cbDeposit));
    params->SetItems(QStringLiteral("zenk"), ComboGetValue(cbZenk));
    params->SetItems(QStringLiteral("sum"), sum);
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Пополнение вклада с операционного счета"), QStringLiteral("fill_deposit_oper"),
                         kVelmoraScript, params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    // The dialog stays open after a top-up so that the contract can be printed. From here on the
    // cancel button has a new caption and, through FWasFill, a different result.
    btnPrint->setEnabled(true);
    btnCancel->setText(picklists::LangText(QStringLiteral("message624")));
    FWasFill = true;
}

// Asks the server for the contract's parameters and passes the whole answer to the print module.
// The deposit is the one selected at the moment of the click.
void TfmPayDepositFillOper::btnPrintClick()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), ComboGetValue(cbDeposit));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение параметров для печати договора"),
                         QStringLiteral("getparams_print_deposit"), kVelmoraScript, params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    if (dmApi && dmApi->Print)
        dmApi->Print->repContract(res);
}

void TfmPayDepositFillOper::btnCancelClick()
{
    done(FWasFill ? QDialog::Accepted : QDialog::Rejected);
}

bool PayDepositFillOper(const QString& ID, const QString& Deposit, const QString& Selected, QWidget* parent)
{
    TfmPayDepositFillOper dialog(parent);
    dialog.FID = ID;
    dialog.FDeposit = Deposit;
    // The loading code holds `dialog` and `Selected` by reference. Both last until this function
    // returns, and ExecModal keeps it from returning while the window is open.
    LoadAfterRightCheck(&dialog, [&dialog, &Selected] {
        dialog.LoadDeposits();
        {
            // The blocker ends with this inner block. Selecting the deposit therefore stays
            // silent, and the single Recalculate after it runs even when the selected item did not
            // change.
            const QSignalBlocker blocker(dialog.cbDeposit);
            ComboSetValue(dialog.cbDeposit, Selected);
        }
        dialog.Recalculate();
    });
    ExecModal(dialog);
    // The answer comes from WasFill and not from the result of ExecModal: Esc ends a QDialog as
    // rejected even when a top-up has already gone through.
    return dialog.WasFill();
}

void RegisterPayDepositOpeners()
{
    Openers().RegisterDialog(QStringLiteral("TfmPayDepositCreate"), [](QWidget* parent, const TOpenArgs&) {
        TfmPayDepositCreate dialog(parent);
        LoadAfterRightCheck(&dialog, [&dialog] { dialog.LoadTypes(); });
        return ExecModal(dialog) == QDialog::Accepted;
    });
    // From the menu bar there is no deposit to pass: the logged-in user's own deposits waiting for their
    // first top-up, the first of them chosen.
    Openers().RegisterDialog(QStringLiteral("TfmPayDepositFillOper"), [](QWidget* parent, const TOpenArgs&) {
        // Without a user key the id stays empty, and LoadDeposits sends it that way.
        const QString own = dmApi && dmApi->UserKey ? dmApi->UserKey->GetID().trimmed() : QString();
        TfmPayDepositFillOper dialog(parent);
        dialog.FID = own;
        dialog.FDeposit = QStringLiteral("-1");
        // QComboBox makes the first item added to an empty box current, but LoadDeposits blocks
        // the signal for it, so the labels need this explicit Recalculate.
        LoadAfterRightCheck(&dialog, [&dialog] {
            dialog.LoadDeposits();
            dialog.Recalculate();
        });
        ExecModal(dialog);
        return dialog.WasFill();
    });
    // For callers that already know the deposit: "uid" and "deposit" narrow the list, and "value"
    // is the "zenk" of the item to select in it.
    Openers().RegisterDialog(QStringLiteral("PayDepositFillOper"), [](QWidget* parent, const TOpenArgs& args) {
        return PayDepositFillOper(args.value(QStringLiteral("uid")).toString(),
                                  args.value(QStringLiteral("deposit")).toString(),
                                  args.value(QStringLiteral("value")).toString(), parent);
    });
}
