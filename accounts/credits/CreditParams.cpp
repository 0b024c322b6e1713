/*
 * Shows and saves one credit in a dialog, talking to the server for type terms, calculation and
 * the save itself. ViewCredit builds the dialog, runs Prepare, which fills the combos and in edit
 * mode the credit, and only then opens it. Choosing a type loads its limits and currency; any
 * change of sum, period or date drops the shown totals and closes the schedule until a new
 * calculation arrives. Calculation and loading end alike, in ShowTotals and TakeSchedule, which
 * need the currency that GetParamBorrowType has put into FCurr. Saving checks the fields, sends
 * them and may follow with a signing request for a new credit.
 */
#include "accounts/credits/CreditParams.h"

#include "accounts/credits/CreditSchedule.h"
#include "accounts/deposits/ContractParamsKit.h"
#include "accounts/deposits/TypeCombos.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "shell/Named.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The server script behind each request that this code sends through Send, Save and
// LoadTypeChoice.
const QString kBorrow = QStringLiteral("semtra/borrow.py");
// Used in three places that must agree: the save command of an admin dialog, the test at the start
// of btnSaveParamsClick, and the key under which Prepare loads the statuses.
const QString kSubSet = QStringLiteral("sub_setparams_borrow");

// Reports its own failure: the error box is shown here, so a caller that gets false just returns
// and must not show a second box. `res` is meant to be read only after true.
bool Send(const QString& title, const QString& cmd, const IHybridArrayPtr& params, IResultCMDPtr& res)
{
    QString err;
    if (picklists::Send(title, cmd, kBorrow, params, 1, 0, res, err))
        return true;
    ShowError(err);
    return false;
}

// A key/value answer value; the answer object's own error when the table is missing.
QString TableValue(const IResultCMDPtr& res, const QString& table, const QString& key)
{
    // GetCreditParam passes an empty table name and gets the call with 0; ShowTotals and
    // GetParamBorrowType name their table.
    return table.isEmpty() ? res->GetTableValue(key, 0) : res->GetTableValue(key, table);
}

// Both tests are needed. toLongLong alone would accept a sign, so "-5" parses but fails on the '-'
// in the digit test; the digit test alone would accept a number too long for 64 bits. An empty
// text already fails to parse.
bool IsWholeNumber(const QString& text)
{
    bool ok = false;
    // A 15-digit ID does not fit 32 bits.
    text.toLongLong(&ok);
    return ok && !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

// Builds the positive part and, after the semicolon, the negative part in brackets. Precision 2
// gives "0.00;(0.00)", 0 gives "0.;(0.)", and a negative precision is treated as 0.
QString CreditAmountFormat(int precision)
{
    const QString zeros(qMax(0, precision), u'0');
    return QStringLiteral("0.") + zeros + QStringLiteral(";(0.") + zeros + u')';
}

// Creates the controls first and connects them last. The order matters: TermsChanged uses
// btnCalcCredit, btnPaymentSchedule and the two total labels, so setting today's date on dtpBegin
// with the signal already connected would reach pointers that are still null. No credit data is
// loaded here; that is left to Prepare.
TfmPayCreditParams::TfmPayCreditParams(const QString& credit, TOperationType mode, bool admin, QWidget* parent)
    : TEditorDialog(mode, parent)
    , FCredit(credit)
    , FAdmin(admin)
    , FCMD(admin ? kSubSet : QStringLiteral("setparams_borrow"))
{
    setObjectName(QStringLiteral("fmPayCreditParams"));
    auto* info = CreateHeaderBand(QStringLiteral("Заявку на кредит может подать сам заемщик из веб-кабинета, либо на "
                                                 "этой форме можно оформить кредит."),
                                  this, QStringLiteral("lblInfo"));
    info->setWordWrap(true);

    auto* contract = Named(new QGroupBox(QStringLiteral(" Параметры договора "), this), "gbContract");
    auto* fc = new QFormLayout(contract);
    edtzenkNum = Named(new QLineEdit(contract), "edtzenkNum");
    edtzenkNum->setMinimumWidth(260);
    fc->addRow(QStringLiteral("Номер счета:"), edtzenkNum);
    edtOrderNum = Named(new QLineEdit(contract), "edtOrderNum");
    fc->addRow(QStringLiteral("Номер договора:"), edtOrderNum);
    cbStatus = Named(new QComboBox(contract), "cbStatus");
    AddRequiredRow(fc, QStringLiteral("Статус:"), cbStatus);
    cbSign = Named(new QComboBox(contract), "cbSign");
    ComboAddItem(cbSign, QStringLiteral("Договор не подписан"), QStringLiteral("0"));
    ComboAddItem(cbSign, QStringLiteral("Договор подписан"), QStringLiteral("1"));
    cbSign->setCurrentIndex(0);
    fc->addRow(QStringLiteral("Документы подписаны:"), cbSign);

    auto* borrower = Named(new QGroupBox(QStringLiteral(" Заемщик "), this), "gbBorrower");
    auto* fb = new QFormLayout(borrower);
    const TContractClient client = AddContractClientRows(fb, borrower);
    edtIDClient = client.Id;
    // The borrower's ID is an identifier that goes as typed, never read as a number: digits only, pasted or typed.
    edtIDClient->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,15}")),
                                                              edtIDClient));
    btnPickClient = client.Pick;
    lblClientNameVal = client.Name;
    mmComment = Named(new QPlainTextEdit(borrower), "mmComment");
    mmComment->setFixedHeight(52);
    fb->addRow(QStringLiteral("Комментарий клиента к заявке:"), mmComment);

    auto* terms = Named(new QGroupBox(QStringLiteral("Параметры кредита "), this), "gbCredit");
    auto* ft = new QFormLayout(terms);
    cbType = Named(new QComboBox(terms), "cbType");
    AddRequiredRow(ft, QStringLiteral("Тип кредита:"), cbType);
    lblBorrowType = Named(new QLabel(terms), "lblBorrowType");
    // Holds room for four text lines. GetParamBorrowType writes three lines and clears them on
    // each type change, and without the fixed minimum the form would change its height each time.
    lblBorrowType->setMinimumHeight(lblBorrowType->fontMetrics().lineSpacing() * 4);
    lblBorrowType->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ft->addRow(lblBorrowType);
    edtPeriod = NewAmountField(terms, "edtPeriod", QStringLiteral("Период"), TAmountField::TKind::Whole);
    edtPeriod->SetRange(Decimal(), Decimal::fromInt(1000000));
    lblPeriodType = Named(new QLabel(terms), "lblPeriodType");
    auto* period = new QHBoxLayout;
    period->addWidget(edtPeriod);
    period->addWidget(lblPeriodType, 1);
    ft->addRow(QStringLiteral("Период:"), period);
    dtpBegin = NewDateField(terms, "dtpBegin", QStringLiteral("Дата выдачи кредита"));
    dtpBegin->setCalendarPopup(true);
    dtpBegin->setDate(QDate::currentDate());
    ft->addRow(QStringLiteral("Дата выдачи кредита:"), dtpBegin);

    auto* sum = Named(new QGroupBox(QStringLiteral(" Сумма "), this), "gbSum");
    auto* fs = new QFormLayout(sum);
    edtSum = NewAmountField(sum, "edtSum", QStringLiteral("Сумма кредита"));
    // The server answers for empty terms itself; what is typed must read.
    edtSum->SetOptional(true);
    // An empty period is thus accepted for a calculation, while btnSaveParamsClick asks for it
    // separately with RequireFilled. The sum has no such extra check, so an empty one goes to the
    // server in both cases.
    edtPeriod->SetOptional(true);
    lblTypeCur = Named(new QLabel(sum), "lblTypeCur");
    auto* amount = new QHBoxLayout;
    amount->addWidget(edtSum);
    amount->addWidget(lblTypeCur, 1);
    fs->addRow(QStringLiteral("Сумма кредита:"), amount);
    lblInterestCharges = Named(new QLabel(sum), "lblInterestCharges");
    fs->addRow(QStringLiteral("% за использование кредита:"), lblInterestCharges);
    lblAmountPayment = Named(new QLabel(sum), "lblAmountPayment");
    fs->addRow(QStringLiteral("Сумма к возврату:"), lblAmountPayment);

    btnCalcCredit = Named(new QPushButton(QStringLiteral("Рассчитать"), this), "btnCalcCredit");
    // A push button in a QDialog is auto-default unless told otherwise and would take Enter when
    // focused; switching this off here and on the schedule button leaves Enter to btnSaveParams.
    btnCalcCredit->setAutoDefault(false);
    btnPaymentSchedule = Named(new QPushButton(QStringLiteral("График платежей"), this), "btnPaymentSchedule");
    btnPaymentSchedule->setAutoDefault(false);
    btnPaymentSchedule->setEnabled(false);
    btnSaveParams = Named(new QPushButton(QStringLiteral("Сохранить"), this), "btnSaveParams");
    btnSaveParams->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCalcCredit);
    buttons->addWidget(btnPaymentSchedule);
    buttons->addStretch(1);
    buttons->addWidget(btnSaveParams);

    auto* root = new QVBoxLayout(this);
    root->addWidget(info);
    root->addWidget(contract);
    root->addWidget(borrower);
    root->addWidget(terms);
    root->addWidget(sum);
    root->addStretch(1);
    root->addLayout(buttons);

    // A new type makes the old calculation outdated, so the calculate button is marked before the
    // terms are requested; the mark stays even when that request fails.
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] {
        GuardedAction([this] {
            SetHotTrackBtn(true, btnCalcCredit);
            GetParamBorrowType();
        });
    });
    connect(edtSum, &QLineEdit::textChanged, this, [this] { TermsChanged(); });
    connect(edtPeriod, &QLineEdit::textChanged, this, [this] { TermsChanged(); });
    connect(dtpBegin, &TDateField::dateChanged, this, [this] { TermsChanged(); });
    connect(edtIDClient, &QLineEdit::textChanged, this, [this] { GuardedAction([this] { edtIDClientChange(); }); });
    connect(btnCalcCredit, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnCalcCreditClick(); }); });
    connect(btnPaymentSchedule, &QPushButton::clicked, this,
            [this] { GuardedAction([this] { btnPaymentScheduleClick(); }); });
    connect(btnSaveParams, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveParamsClick(); }); });
    connect(btnPickClient, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnPickClientClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The order is fixed: statuses and types must be in the combos before GetCreditParam selects
// values in them, and EnableByMode comes last, on the filled form. Any failed step returns false,
// and ViewCredit then does not open the dialog.
bool TfmPayCreditParams::Prepare()
{
    QString err;
    bool loaded = false;
    // The loader can fail by returning false or by throwing; both end in the same `err` and one
    // error box.
    try {
        loaded = TLocalData::LoadToComboBox(cbStatus, kSubSet, false, err, QStringLiteral("status"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!loaded) {
        ShowError(err);
        return false;
    }
    if (!LoadTypes())
        return false;
    if (OperationType() == otEdit) {
        // `ok` starts as false, so an exception that cuts GetCreditParam short inside
        // GuardedAction counts as a failed load, not as an empty credit to edit.
        bool ok = false;
        GuardedAction([this, &ok] { ok = GetCreditParam(); });
        if (!ok)
            return false;
    }
    EnableByMode();
    return true;
}

bool TfmPayCreditParams::LoadTypes()
{
    return LoadTypeChoice(cbType, QStringLiteral("Получение списка типов кредита"), QStringLiteral("getlist_borrow_type"),
                          kBorrow, OperationType() != otEdit, 1, 0);
}

// Fills the form from the credit's account number in FCredit. The answer carries the fields, the
// "total" figures and the "main" schedule together, so no separate calculation is requested.
bool TfmPayCreditParams::GetCreditParam()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), FCredit);
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение параметров кредита"), QStringLiteral("sub_getparams_borrow"), params, res))
        return false;
    auto v = [&res](const char* key) { return TableValue(res, QString(), QLatin1String(key)); };
    // Read everything before filling, so that a missing table leaves the controls alone.
    const QString amount = v("amount"), period = v("period"), type = v("type"), name = v("name"), uid = v("uid"),
                  contract = v("contract_number"), status = v("status"), start = v("date_start"),
                  signedText = v("system_write"), comment = v("comment");
    // Filling is not a change by the user. Without the blockers each of these fields would call
    // TermsChanged, marking the calculate button and clearing the totals on the way.
    const QSignalBlocker sumBlock(edtSum), periodBlock(edtPeriod), dateBlock(dtpBegin);
    edtzenkNum->setText(FCredit);
    edtSum->SetWireText(amount);
    edtPeriod->setText(period);
    {
        // Blocked so that the terms are requested once, by the direct call below. Relying on the
        // signal would also miss the case where the credit's type is already the current item, as
        // no change is signalled then.
        const QSignalBlocker typeBlock(cbType);
        ComboSetValue(cbType, type);
    }
    // Must run before ShowTotals and TakeSchedule: it sets the currency that ShowTotals appends,
    // and it clears the total labels and disables the schedule button, which would undo their work
    // if called later.
    GetParamBorrowType();
    lblClientNameVal->setText(name);
    // This field is not blocked: a new text runs edtIDClientChange, which looks the name up by ID
    // and replaces the one set just above.
    edtIDClient->setText(uid);
    edtOrderNum->setText(contract);
    ComboSetValue(cbStatus, status);
    // Only the first ten characters are read, so a time after the date does no harm. A text that
    // is no date leaves the day set by the constructor, which is today.
    const QDate day = QDate::fromString(start.left(10), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        dtpBegin->setDate(day);
    // Anything other than "1", an empty value included, is shown as not signed.
    ComboSetValue(cbSign, signedText == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    mmComment->setPlainText(comment);
    ShowTotals(res);
    TakeSchedule(res);
    // The totals just shown belong to the loaded terms, so no recalculation is called for.
    SetHotTrackBtn(false, btnCalcCredit);
    return true;
}

// In edit mode only the sum, the start date and the calculation stay open; the borrower, type,
// period, status and signature are fixed. The account number is locked in both modes, and as only
// GetCreditParam fills it, a new credit is sent with an empty "zenk".
void TfmPayCreditParams::EnableByMode()
{
    const bool add = OperationType() == otAdd;
    for (QWidget* w : std::initializer_list<QWidget*>{cbSign, cbStatus, edtOrderNum, edtIDClient, btnPickClient,
                                                      cbType, edtPeriod})
        w->setEnabled(add);
    edtzenkNum->setEnabled(false);
    mmComment->setEnabled(false);
    btnCalcCredit->setEnabled(true);
    dtpBegin->setEnabled(true);
    edtSum->setEnabled(true);
}

// Reads both figures before touching a label, so an answer without the "total" table leaves both
// labels as they were. FCurr must already belong to the chosen type.
void TfmPayCreditParams::ShowTotals(const IResultCMDPtr& res)
{
    const QString interest = TableValue(res, QStringLiteral("total"), QStringLiteral("interest_charges"));
    const QString payment = TableValue(res, QStringLiteral("total"), QStringLiteral("amount_payment"));
    // The server's figures are shown as the program shows amounts, the currency after a blank.
    lblInterestCharges->setText(FormatAmountText(interest) + u' ' + FCurr);
    lblAmountPayment->setText(FormatAmountText(payment) + u' ' + FCurr);
}

// Drops the old schedule first, so that after a failed read the button cannot open the table of an
// earlier calculation. A table without rows is kept, but the button stays disabled.
void TfmPayCreditParams::TakeSchedule(const IResultCMDPtr& res)
{
    FPaymentSchedule.reset();
    btnPaymentSchedule->setEnabled(false);
    IDataSetPtr main;
    QString err;
    if (!res->GetTableByName(QStringLiteral("main"), main, err)) {
        ShowError(err);
        return;
    }
    FPaymentSchedule = main;
    btnPaymentSchedule->setEnabled(main->GetRowCount() > 0);
}

// Loads the terms of the selected type and writes them beside the fields. The labels are cleared
// and the schedule closed at the start, so each early return leaves them blank instead of showing
// the limits of the previous type. It also sets FCurr, which later totals use.
void TfmPayCreditParams::GetParamBorrowType()
{
    lblPeriodType->clear();
    lblBorrowType->clear();
    btnPaymentSchedule->setEnabled(false);
    const QString type = ComboGetValue(cbType);
    if (type.isEmpty())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("type"), type);
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение параметров типа кредита"), QStringLiteral("getparams_borrow_type"), params,
              res))
        return;
    auto v = [&res](const char* key) {
        return TableValue(res, QStringLiteral("params_borrow_type"), QLatin1String(key));
    };
    const QString curr = v("curr"), periodType = v("period_type"), periodMin = v("period_min"),
                  periodMax = v("period_max"), amountMin = v("amount_min"), amountMax = v("amount_max"),
                  percent = v("percent");

    QString periodName;
    if (!PeriodTypeCaption(QStringLiteral("setparams_borrow_type"), periodType, periodName))
        return;

    // Two decimals are the fallback for a currency that is not found or has no readable precision;
    // the loop below replaces them on a match.
    FAmountFormat = CreditAmountFormat(2);
    IResultCMDPtr currencies;
    if (!TLocalData::LoadCurr(currencies))
        return;
    QString err;
    IDataSetPtr table;
    // A currency table that cannot be read is reported but does not stop the method: the limits
    // from the type's own answer are still shown.
    if (!listload::FirstTable(currencies, table, err)) {
        ShowError(err);
    } else {
        const int cCode = listload::Column(table, QStringLiteral("code"));
        const int cName = listload::Column(table, QStringLiteral("small_name"));
        const int cPrecision = listload::Column(table, QStringLiteral("precision"));
        // A missing "code" column gives a negative index, so the loop does not run at all. The
        // first row whose code matches, in either letter case, ends the search.
        for (int r = 0; cCode >= 0 && r < table->GetRowCount(); ++r) {
            if (listload::Cell(table, r, cCode).compare(curr, Qt::CaseInsensitive) != 0)
                continue;
            FCurr = cName >= 0 ? listload::Cell(table, r, cName) : QString();
            bool ok = false;
            const int precision = cPrecision >= 0 ? listload::Cell(table, r, cPrecision).toInt(&ok) : 0;
            // `ok` stays false when the precision column is missing or the cell is no number. A
            // cell "0" gives the format "0.;(0.)", while an empty cell keeps the two decimals and
            // the former FPrecision.
            if (ok && precision >= 0) {
                FPrecision = precision;
                FAmountFormat = CreditAmountFormat(precision);
            }
            break;
        }
    }
    const QString shownMin = FormatAmountText(amountMin), shownMax = FormatAmountText(amountMax);
    lblPeriodType->setText(periodName + QStringLiteral(" (от ") + periodMin + QStringLiteral(" до ") + periodMax
                           + u')');
    lblTypeCur->setText(FCurr + QStringLiteral(" (от ") + shownMin + QStringLiteral(" до ") + shownMax + u')');
    lblBorrowType->setText(QStringLiteral("Процент: ") + FormatAmountText(percent, 0, 4)
                           + QStringLiteral("% годовых\nПериод (") + periodName + QStringLiteral("): ") + periodMin
                           + QStringLiteral(" - ") + periodMax + QStringLiteral("\nОт ") + shownMin
                           + QStringLiteral(" до ") + shownMax + QStringLiteral(" Руб."));
    // These figures were calculated for the former terms. GetCreditParam fills them again after
    // this call.
    lblInterestCharges->clear();
    lblAmountPayment->clear();
}

// Runs on every edit of sum, period or date and makes no request. FPaymentSchedule itself is kept;
// the disabled button is what keeps the outdated table from being opened.
void TfmPayCreditParams::TermsChanged()
{
    SetHotTrackBtn(true, btnCalcCredit);
    btnPaymentSchedule->setEnabled(false);
    lblInterestCharges->clear();
    lblAmountPayment->clear();
}

// Sends sum, type and period, and shows the answer as GetCreditParam does. The schedule button is
// disabled first, so it stays off if a check or the request fails.
void TfmPayCreditParams::btnCalcCreditClick()
{
    btnPaymentSchedule->setEnabled(false);
    if (ComboGetValue(cbType).isEmpty()) {
        ShowError(QStringLiteral("Некорректный формат параметра \"Тип кредита\""));
        return;
    }
    QString amount, period;
    // The second Take is not reached when the first fails, so one bad field is handled at a time.
    // Returning here leaves the calculate button marked, since nothing was calculated.
    if (!edtSum->Take(amount) || !edtPeriod->Take(period))
        return;
    SetHotTrackBtn(false, btnCalcCredit);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("amount"), amount);
    params->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    params->SetItems(QStringLiteral("period"), period);
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Расчёт по кредиту"), QStringLiteral("borrow_calculation"), params, res))
        return;
    ShowTotals(res);
    TakeSchedule(res);
}

void TfmPayCreditParams::btnPaymentScheduleClick()
{
    // Null until an answer with a "main" table has arrived, and again after one without it.
    if (FPaymentSchedule)
        ShowTable(QStringLiteral("График платежей"), FPaymentSchedule, this);
}

// Checks, collects and sends the fields. It goes on only with the command that the constructor
// sets for an admin dialog.
void TfmPayCreditParams::btnSaveParamsClick()
{
    if (FCMD.compare(kSubSet, Qt::CaseInsensitive) != 0)
        return;
    QString amount, period;
    // A credit without its borrower, kind or term would be saved as a success all the same.
    if (!RequireFilled(edtIDClient, QStringLiteral("ID клиента")) || !RequireFilled(cbType, QStringLiteral("Тип кредита"))
        || !RequireFilled(edtPeriod, QStringLiteral("Период")) || !edtSum->Take(amount) || !edtPeriod->Take(period) || !dtpBegin->Take())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("amount"), amount);
    params->SetItems(QStringLiteral("contract_number"), edtOrderNum->text());
    params->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    params->SetItems(QStringLiteral("zenk"), edtzenkNum->text());
    params->SetItems(QStringLiteral("period"), period);
    params->SetItems(QStringLiteral("status"), ComboGetValue(cbStatus));
    params->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    params->SetItems(QStringLiteral("uid"), edtIDClient->text());
    // Only a new credit can be signed from here; in edit mode cbSign merely shows the stored
    // state. The value is taken before the save and copied into the callback.
    const bool sign = OperationType() == otAdd && ComboGetValue(cbSign) == QLatin1String("1");
    // The status has no check of its own above; its row was added with AddRequiredRow, and this
    // general check comes before anything is sent.
    if (!RequiredFilled(this))
        return;
    Save({QStringLiteral("Добавление/редактирование кредита"), FCMD, kBorrow, params, 1, 0},
         [sign](const IResultCMDPtr& res) {
             // Signing needs the account number that the save's answer returns, as a new credit
             // had none before. If it cannot be read, the error is shown and signing is skipped. A
             // failed signing shows its own box. In both cases the credit is already saved, so the
             // result text still follows.
             if (sign) {
                 IHybridArrayPtr p = CreateHybridArray();
                 QString zenk;
                 try {
                     zenk = res->GetTableValue(QStringLiteral("zenk"), 0);
                 } catch (const std::exception& e) {
                     ShowError(QString::fromUtf8(e.what()));
                 }
                 if (!zenk.isEmpty()) {
                     p->SetItems(QStringLiteral("zenk"), zenk);
                     IResultCMDPtr signAnswer;
                     Send(QStringLiteral("Подписание кредита"), QStringLiteral("write_borrow"), p, signAnswer);
                 }
             }
             ShowInfo(res->GetResult_text());
         },
         {false, true});
}

void TfmPayCreditParams::btnPickClientClick()
{
    // If the pick changes the ID text, edtIDClientChange runs as well, just as for typing.
    PickContractClient({edtIDClient, btnPickClient, lblClientNameVal}, this);
}

// Keeps the shown name in step with the ID and runs on each change, so a partly typed ID is looked
// up too. The check is needed besides the validator, because QLineEdit does not validate text set
// by code.
void TfmPayCreditParams::edtIDClientChange()
{
    const QString text = edtIDClient->text();
    if (IsWholeNumber(text)) {
        lblClientNameVal->setText(TLocalData::GetUserName(text));
        return;
    }
    lblClientNameVal->clear();
    // Clearing signals a change and enters this method once more. With "12a" the first pass clears
    // the name and the field; the second finds an empty text and stops here.
    if (!text.isEmpty())
        edtIDClient->clear();
}

// The credit number is used only in edit mode, where GetCreditParam sends it. False means either
// that Prepare failed and the dialog was not opened, or that Edit returned false.
bool ViewCredit(const QString& Credit, const QString& Caption, const IDataSetPtr&, TOperationType Mode, bool Admin,
                QWidget* parent)
{
    TfmPayCreditParams dialog(Credit, Mode, Admin, parent);
    dialog.setWindowTitle(Caption);
    if (!dialog.Prepare())
        return false;
    return dialog.Edit();
}
