/*
 * Builds a modal dialog of search filters, shows a filter record in its widgets and reads the
 * widgets back when the user confirms. Data runs from the caller's lists into the combos, then
 * from the record into the fields, and at OK from the fields into FTypeLocal, where "-1" mostly
 * stands for "no filter". The lists have to be filled before the record is shown, because the
 * combos select by value and the command codes are translated through the commands table. Accounts
 * that were not handed in are loaded once, after the dialog has first appeared.
 * GetFmSearchTransact runs these steps in the required order.
 */
#include "operations/finstat/FinStSearch.h"

#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/SelectForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kAll = QStringLiteral("==ВСЕ==");
// The "no filter" value, used both as item data in the combos and as the content of record fields.
// It is compared as text, so "-1" has to be spelled the same way everywhere.
const QString kNone = QStringLiteral("-1");

using TItems = std::initializer_list<std::pair<const char*, const char*>>;

// Each pair is the shown text, then the stored value. The first pair becomes the initial choice,
// so the tables below start with their "all" entry. The literals are narrow strings and are
// decoded as UTF-8.
void FillFixed(QComboBox* combo, TItems items)
{
    for (const auto& [text, value] : items)
        ComboAddItem(combo, QString::fromUtf8(text), QString::fromUtf8(value));
    combo->setCurrentIndex(0);
}

// A text field shows nothing for "no filter".
QString Shown(const QString& value)
{
    return value == kNone ? QString() : value;
}

// Only the test trims; a caller that stores the text afterwards stores it with its surrounding
// spaces.
bool NotBlank(const QLineEdit* edit)
{
    return !edit->text().trimmed().isEmpty();
}

// Every filter the dialog sets back to "no filter"; the command codes are left to the caller.
void ClearFilters(TTypeLocal& t)
{
    // The amount condition and its two amounts are not in this list, so they survive a reset. The
    // archive flag is set apart because its neutral value is "0", not "-1". A new text filter
    // whose neutral value is "-1" belongs in this list, or an old value would outlive a cleared
    // field.
    for (QString* field : {&t.check_num, &t.optdata, &t.subj_param, &t.zenk, &t.object_num, &t.subj, &t.transact_num,
                           &t.real_how, &t.curr, &t.curr_corr, &t.card_index, &t.card_number, &t.subj_code,
                           &t.program_code, &t.point_code})
        *field = kNone;
    t.is_archive = QStringLiteral("0");
}

// Loads every currency into the combo, keeping its choice.
void LoadAllCurr(QComboBox* combo)
{
    // The choice is read before the load, since refilling the combo replaces its items and with
    // them the current one.
    const QString chosen = ComboGetValue(combo);
    TLocalData::LoadCurr(combo, true, kAll);
    ComboSetValue(combo, chosen);
}

} // namespace

// Creates every widget with a Qt parent, so none has to be deleted by hand. The combos start with
// fixed or placeholder entries; the caller's lists and the record arrive later through the Set
// methods.
TfmFinStSearch::TfmFinStSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFinStSearch"));
    setWindowTitle(QStringLiteral("Параметры поиска"));

    lblHeader = new QLabel(QStringLiteral("Настройка параметров поиска"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont headerFont = lblHeader->font();
    headerFont.setBold(true);
    lblHeader->setFont(headerFont);

    auto group = [this](const char* name, const QString& caption) {
        auto* g = new QGroupBox(caption, this);
        g->setObjectName(QLatin1String(name));
        return g;
    };
    gbTransact = group("gbTransact", QStringLiteral(" Поиск транзакции: "));
    gbSumZenk = group("gbSumZenk", QStringLiteral(" Сумма и счета: "));
    gbAdditional = group("gbAdditional", QStringLiteral(" Дополнительно: "));

    auto edit = [](QWidget* owner, const char* name) {
        auto* e = new QLineEdit(owner);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [](QWidget* owner, const char* name) {
        auto* c = new QComboBox(owner);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(200);
        return c;
    };
    auto button = [this](QWidget* owner, const char* name, const QString& caption, void (TfmFinStSearch::*slot)()) {
        auto* b = new QPushButton(caption, owner);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. Turning this off leaves btnSearch, made the default
        // below, as the button that Enter triggers.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // A label for the control, named after it ("edtCheckNum" -> "lblCheckNum").
    auto row = [](QGridLayout* grid, int r, const QString& caption, QWidget* control, QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, control->parentWidget());
        label->setObjectName(QStringLiteral("lbl") + control->objectName().mid(3));
        label->setBuddy(control);
        grid->addWidget(label, r, 0);
        // The grid has three columns: label, control and an optional button. Without a button the
        // control spans columns 1 and 2, so the right edges of all rows line up.
        if (extra) {
            grid->addWidget(control, r, 1);
            grid->addWidget(extra, r, 2);
        } else {
            grid->addWidget(control, r, 1, 1, 2);
        }
    };

    // ---- transaction
    auto* gridTransact = new QGridLayout(gbTransact);
    // Transaction, cheque and form numbers are digits; the transactions and the forms may be lists of them.
    auto code = [](QWidget* owner, const char* name, const QString& caption, bool list) {
        auto* e = NewAmountField(owner, name, caption, TAmountField::TKind::Code);
        // An empty field is acceptable here; btnSearchClick then leaves the matching filter at
        // "-1".
        e->SetOptional(true);
        e->SetList(list);
        return e;
    };
    edtTransactNum = code(gbTransact, "edtTransactNum", QStringLiteral("Номер транзакции"), true);
    edtTransactNum->setToolTip(QStringLiteral("Можно указать список номеров транзакций через запятую"));
    edtCheckNum = code(gbTransact, "edtCheckNum", QStringLiteral("Номер чека"), false);
    edtOptData = edit(gbTransact, "edtOptData");
    edtSubjParam = code(gbTransact, "edtSubjParam", QStringLiteral("Номер формы"), true);
    btnSubjParam = button(gbTransact, "btnSubjParam", QStringLiteral("..."), &TfmFinStSearch::btnSubjParamClick);
    btnSubjParam->setFixedWidth(32);
    edtRealHow = edit(gbTransact, "edtRealHow");
    edtCmdCodes = edit(gbTransact, "edtCmdCodes");
    btnCmdCodes = button(gbTransact, "btnCmdCodes", QStringLiteral("..."), &TfmFinStSearch::btnCmdCodesClick);
    btnCmdCodes->setFixedWidth(32);
    row(gridTransact, 0, QStringLiteral("Номер транзакции:"), edtTransactNum);
    row(gridTransact, 1, QStringLiteral("Номер чека:"), edtCheckNum);
    row(gridTransact, 2, QStringLiteral("Параметр платежа:"), edtOptData);
    row(gridTransact, 3, QStringLiteral("Номер формы:"), edtSubjParam, btnSubjParam);
    row(gridTransact, 4, QStringLiteral("Реальный обработчик:"), edtRealHow);
    row(gridTransact, 5, QStringLiteral("Код операции:"), edtCmdCodes, btnCmdCodes);
    gridTransact->setColumnStretch(1, 1);

    // ---- amounts and accounts
    auto* gridSum = new QGridLayout(gbSumZenk);
    cbSumType = combo(gbSumZenk, "cbSumType");
    cbSumType->setMinimumWidth(160);
    // The values 1 to 6 are positions in the comparison table of OperationList::AmountCondition,
    // which reads entry value - 1, so "3" becomes ">=". "7" is the range and the only value that
    // uses the second amount. Renumbering an item here means changing that table as well.
    FillFixed(cbSumType, {{"== ВСЕ ==", "-1"},
                          {"Равно", "1"},
                          {"Не равно", "2"},
                          {"Больше или равно", "3"},
                          {"Больше", "4"},
                          {"Меньше", "5"},
                          {"Меньше или равно", "6"},
                          {"Диапазон", "7"}});
    // Connected only after the combo is filled: filling it changes the current index, and the slot
    // would then use edtSum and edtSum2 while they are still null.
    connect(cbSumType, &QComboBox::currentIndexChanged, this, &TfmFinStSearch::cbSumTypeChange);
    edtSum = edit(gbSumZenk, "edtSum");
    edtSum2 = edit(gbSumZenk, "edtSum2");
    auto* lblSum = new QLabel(QStringLiteral("Сумма:"), gbSumZenk);
    lblSum->setObjectName(QStringLiteral("lblSum"));
    lblSum->setBuddy(edtSum);
    auto* sums = new QHBoxLayout;
    sums->addWidget(cbSumType);
    sums->addWidget(lblSum);
    sums->addWidget(edtSum, 1);
    sums->addWidget(edtSum2, 1);
    gridSum->addLayout(sums, 0, 0, 1, 3);

    cbZenk = combo(gbSumZenk, "cbZenk");
    // The account can be typed as well as picked. NoInsert keeps Enter from adding the typed text
    // to the list, where it would pass for a loaded account.
    cbZenk->setEditable(true);
    cbZenk->setInsertPolicy(QComboBox::NoInsert);
    ComboAddItem(cbZenk, kAll, kNone);
    cbZenk->setCurrentIndex(0);
    cbCurr = combo(gbSumZenk, "cbCurr");
    btnAllCurr = button(gbSumZenk, "btnAllCurr", QStringLiteral("Показать все валюты"), &TfmFinStSearch::btnAllCurrClick);
    cbCurrCorr = combo(gbSumZenk, "cbCurrCorr");
    btnAllCurrCorr =
        button(gbSumZenk, "btnAllCurrCorr", QStringLiteral("Показать все валюты"), &TfmFinStSearch::btnAllCurrCorrClick);
    row(gridSum, 1, QStringLiteral("Номер счета:"), cbZenk);
    row(gridSum, 2, QStringLiteral("Валюта:"), cbCurr, btnAllCurr);
    row(gridSum, 3, QStringLiteral("Валюта кор-та:"), cbCurrCorr, btnAllCurrCorr);
    gridSum->setColumnStretch(1, 1);

    // ---- additional
    auto* gridMore = new QGridLayout(gbAdditional);
    cbObjectNum = combo(gbAdditional, "cbObjectNum");
    // A value may hold several codes joined by commas: the last entry selects object types 19 and
    // 9 together.
    FillFixed(cbObjectNum, {{"==ВСЕ==", "-1"},
                            {"Электронные магазины", "4"},
                            {"Дилерские точки", "19"},
                            {"Терминалы оплаты", "9"},
                            {"Комиссия к начислению", "19,9"}});
    cbSubjCode = combo(gbAdditional, "cbSubjCode");
    FillFixed(cbSubjCode, {{"==ВСЕ==", "-1"},
                           {"Платеж в адрес оператора", "1"},
                           {"Электронный магазин", "2"},
                           {"Перевод пользователю", "3"},
                           {"Выставленный счет", "4"},
                           {"Пин-коды", "6"},
                           {"Покупка (продажа) товара", "7"},
                           {"Вывод средств на пластиковую карту", "8"},
                           {"Вывод средств на банк", "9"},
                           {"Системная операция", "10"},
                           {"Пополнение счета Mirvex", "11"}});
    cbProgramCode = combo(gbAdditional, "cbProgramCode");
    FillFixed(cbProgramCode, {{"==ВСЕ==", "-1"}});
    cbPointCode = combo(gbAdditional, "cbPointCode");
    FillFixed(cbPointCode, {{"=ВСЕ=", "NULL"}});
    edtCardIndex = edit(gbAdditional, "edtCardIndex");
    edtCardIndex->setToolTip(QStringLiteral("Допустимо использование % и ?"));
    edtCardNumber = edit(gbAdditional, "edtCardNumber");
    edtCardNumber->setToolTip(QStringLiteral("Допустимо использование % и ?"));
    chkArchive = new QCheckBox(gbAdditional);
    chkArchive->setObjectName(QStringLiteral("chkArchive"));
    row(gridMore, 0, QStringLiteral("Объект:"), cbObjectNum);
    row(gridMore, 1, QStringLiteral("Тип операции:"), cbSubjCode);
    row(gridMore, 2, QStringLiteral("Тип программы:"), cbProgramCode);
    row(gridMore, 3, QStringLiteral("Номер точки:"), cbPointCode);
    row(gridMore, 4, QStringLiteral("Индекс карты:"), edtCardIndex);
    row(gridMore, 5, QStringLiteral("Номер карты:"), edtCardNumber);
    row(gridMore, 6, QStringLiteral("Из архива:"), chkArchive);
    gridMore->setColumnStretch(1, 1);

    btnSearch = button(this, "btnSearch", QStringLiteral("Задать параметры поиска"), &TfmFinStSearch::btnSearchClick);
    btnSearch->setDefault(true);
    btnClear = button(this, "btnClear", QStringLiteral("Очистить фильтр"), &TfmFinStSearch::btnClearClick);
    btnCancel = button(this, "btnCancel", QStringLiteral("Отмена"), &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnClear);
    buttons->addStretch(1);
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(gbTransact);
    layout->addWidget(gbSumZenk);
    layout->addWidget(gbAdditional);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    // Without a commands table the operation codes can't be translated, so their field and button
    // stay disabled until a table with rows is handed in.
    SetCommands(nullptr);
    // The dialog can be built without dmApi; the currency combos then simply stay empty.
    if (dmApi) {
        dmApi->SetFormLang(this);
        // One request fills both currency lists.
        IResultCMDPtr answer;
        // The second combo is filled from the answer the first load obtained, so it is attempted
        // only when that load succeeded.
        if (dmApi->CMD() && TLocalData::LoadCurr(cbCurr, answer, kAll, true))
            TLocalData::LoadCurr(cbCurrCorr, answer, kAll, true);
    }
    // The signal was not yet connected while the combo was being filled, so the initial state of
    // the amount fields is set here by hand.
    cbSumTypeChange();
}

TfmFinStSearch::~TfmFinStSearch() = default;

// Each line is split at its first "=" only: "1001=Shop=A" shows "Shop=A" and stores "1001". A line
// without "=" serves as both text and value. An empty list changes nothing, which leaves only the
// "all" entry and lets FormIdle load the accounts.
void TfmFinStSearch::SetZenks(const QStringList& zenks)
{
    if (zenks.isEmpty())
        return;
    // Clearing and refilling moves the current index several times; the blocker keeps those
    // passing states from being signalled.
    const QSignalBlocker blocker(cbZenk);
    cbZenk->clear();
    ComboAddItem(cbZenk, kAll, kNone);
    for (const QString& line : zenks) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            ComboAddItem(cbZenk, line, line);
        else
            ComboAddItem(cbZenk, line.mid(eq + 1), line.left(eq));
    }
    cbZenk->setCurrentIndex(0);
}

// A null list leaves the "all" entry made by the constructor. Otherwise the old items are dropped,
// so a second call replaces the programs rather than adding to them.
void TfmFinStSearch::SetPrograms(const IHybridArrayPtr& programs)
{
    if (!programs)
        return;
    const QSignalBlocker blocker(cbProgramCode);
    cbProgramCode->clear();
    ComboAddItem(cbProgramCode, kAll, kNone);
    for (const QString& name : programs->GetNames())
        ComboAddItem(cbProgramCode, name, programs->GetItems(name).toString());
    ComboSetValue(cbProgramCode, kNone);
}

// Unlike SetPrograms this adds no "all" entry of its own: the items are exactly the caller's, and
// the choice is then set to the one whose value is "-1".
void TfmFinStSearch::SetPoints(const IHybridArrayPtr& points)
{
    if (!points)
        return;
    const QSignalBlocker blocker(cbPointCode);
    cbPointCode->clear();
    for (const QString& text : points->GetNames())
        ComboAddItem(cbPointCode, text, points->GetItems(text).toString());
    ComboSetValue(cbPointCode, kNone);
}

// The table is borrowed, not owned, so it has to outlive the dialog's use of it. The pointer is
// kept even when the table is closed or empty; in that case just the field and the button are
// disabled.
void TfmFinStSearch::SetCommands(TMemTable* commands)
{
    FCommands = commands;
    const bool usable = commands && commands->Active() && commands->RecordCount() > 0;
    edtCmdCodes->setEnabled(usable);
    btnCmdCodes->setEnabled(usable);
}

// Call this after the lists and the commands are set. A combo can select only a value it already
// holds, and the stored codes become command names through FCommands. The edit fields show "-1" as
// empty, while the combos look it up as the value of their "all" item.
void TfmFinStSearch::SetTypeLocal(const TTypeLocal& filter)
{
    FTypeLocal = filter;
    const TTypeLocal& t = FTypeLocal;
    edtCheckNum->SetWireText(Shown(t.check_num));
    edtOptData->setText(Shown(t.optdata));
    edtTransactNum->SetWireText(Shown(t.transact_num));
    edtSubjParam->SetWireText(Shown(t.subj_param));
    edtRealHow->setText(Shown(t.real_how));
    edtSum->setText(Shown(t.sum));
    edtSum2->setText(Shown(t.sum2));
    edtCardIndex->setText(Shown(t.card_index));
    edtCardNumber->setText(Shown(t.card_number));
    SelectZenk(t.zenk);
    ComboSetValue(cbObjectNum, t.object_num);
    ComboSetValue(cbCurr, t.curr);
    ComboSetValue(cbCurrCorr, t.curr_corr);
    ComboSetValue(cbSumType, t.sum_type);
    ComboSetValue(cbSubjCode, t.subj_code);
    ComboSetValue(cbProgramCode, t.program_code);
    ComboSetValue(cbPointCode, t.point_code);
    chkArchive->setChecked(t.is_archive == QStringLiteral("1"));
    edtCmdCodes->setText(codenames::CodesToCommands(FCommands, t.cmd_codes));
    // Selecting the value that is already current emits no signal, so the state of the amount
    // fields is refreshed explicitly.
    cbSumTypeChange();
}

// A dialog can be shown more than once, and FIdleDone limits the deferred work to the first time.
// The zero timer fires once control is back in the event loop, so a slow account request does not
// hold up the showing itself.
void TfmFinStSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FIdleDone)
        return;
    FIdleDone = true;
    QTimer::singleShot(0, this, &TfmFinStSearch::FormIdle);
}

void TfmFinStSearch::FormIdle()
{
    // One item or none means that SetZenks received no accounts, the single item being the
    // constructor's "all" entry.
    if (cbZenk->count() <= 1 && dmApi && dmApi->LoadDB) {
        QStringList lines;
        QString err;
        IResultCMDPtr answer;
        dmApi->LoadDB->LoadZenks(lines, err, answer, QString(), kNone, QString(), kAll, true, false);
        if (!err.isEmpty()) {
            if (dmApi->Log())
                dmApi->Log()->WriteError(QStringLiteral("TfmFinStSearch: ") + err);
        } else if (!lines.isEmpty()) {
            // The loader's first line is its own "all" item.
            lines.removeFirst();
            // SetZenks adds its own "all" entry, so keeping the loader's first line would show
            // that entry twice.
            SetZenks(lines);
        }
        // Refilling the list resets the choice to "all", so the record's account is selected
        // again. This also runs after a failed load, where the account still appears as typed
        // text.
        SelectZenk(FTypeLocal.zenk);
    }
    edtSum->setText(Shown(FTypeLocal.sum));
    edtSum2->setText(Shown(FTypeLocal.sum2));
    ComboSetValue(cbSumType, FTypeLocal.sum_type);
    cbSumTypeChange();
}

// An account missing from the list is not lost: with no matching item its number goes into the
// edit line, from where ReadZenk returns it unchanged. The "-1" value is shown as an empty line
// instead.
void TfmFinStSearch::SelectZenk(const QString& zenk)
{
    const QSignalBlocker blocker(cbZenk);
    ComboSetValue(cbZenk, zenk);
    if (cbZenk->currentIndex() < 0)
        cbZenk->setEditText(Shown(zenk));
}

// Works from the visible text, because typing into an editable combo does not by itself change the
// current item. Text of digits, "+" and "-" is taken as an account number as it stands, and empty
// text means "-1". Other text is looked up among the items, so a picked "Main" yields the number
// stored with it; unknown text is returned as typed.
QString TfmFinStSearch::ReadZenk() const
{
    static const QRegularExpression digits(QStringLiteral("^[0-9+-]+$"));
    const QString typed = cbZenk->currentText();
    if (!typed.isEmpty() && digits.match(typed).hasMatch())
        return typed;
    if (typed.isEmpty())
        return kNone;
    const int index = cbZenk->findText(typed, Qt::MatchExactly);
    return index >= 0 ? cbZenk->itemData(index).toString() : typed;
}

void TfmFinStSearch::cbSumTypeChange()
{
    const QString sumType = ComboGetValue(cbSumType);
    // An empty value means that no item is selected, and it is treated like "all": there is no
    // comparison, so no amount is needed.
    edtSum->setEnabled(sumType != kNone && !sumType.isEmpty());
    edtSum2->setVisible(sumType == QStringLiteral("7"));
}

void TfmFinStSearch::btnSearchClick()
{
    // The amounts become part of the server's condition: only numbers pass, in "." form. Amounts the
    // condition does not use are kept when they read and put back to "0.00" otherwise.
    const QString sumType = ComboGetValue(cbSumType);
    const bool range = sumType == QStringLiteral("7");
    const bool compares = !sumType.isEmpty() && sumType != kNone;
    // Both amounts are read before anything is stored. FTypeLocal is touched only after every
    // check has passed, so a refused click leaves the record as it was and the dialog open.
    const std::optional<QString> sum = OperationList::ReadAmount(edtSum->text());
    const std::optional<QString> sum2 = OperationList::ReadAmount(edtSum2->text());
    auto refuse = [](QLineEdit* field) {
        ShowError(QStringLiteral("Сумма \"") + field->text() + QStringLiteral("\" не является числом."));
        field->setFocus();
    };
    // With "all" chosen, a text such as "abc" passes here and is later stored as "0.00"; with "1"
    // chosen the same text is refused.
    if (compares && !sum) {
        refuse(edtSum);
        return;
    }
    if (range && !sum2) {
        refuse(edtSum2);
        return;
    }
    // Take hands out each field's value through its argument. The chain stops at the first field
    // that fails, so the fields after it are not examined in that click.
    QString check, transacts, forms;
    if (!edtTransactNum->Take(transacts) || !edtCheckNum->Take(check) || !edtSubjParam->Take(forms))
        return;

    TTypeLocal& t = FTypeLocal;
    // Resetting first is what makes an emptied field count: the loops below write only fields with
    // content, and the others keep the "-1" set here instead of their previous value.
    ClearFilters(t);

    const std::pair<QString, QString*> codes[] = {
        {check, &t.check_num}, {transacts, &t.transact_num}, {forms, &t.subj_param}};
    for (const auto& [wire, field] : codes)
        if (!wire.isEmpty())
            *field = wire;
    const std::pair<QLineEdit*, QString*> texts[] = {{edtOptData, &t.optdata}, {edtRealHow, &t.real_how}};
    for (const auto& [edit, field] : texts)
        if (NotBlank(edit))
            *field = edit->text();

    // From here on the widgets overwrite the reset values directly.
    t.zenk = ReadZenk();
    t.object_num = ComboGetValue(cbObjectNum);
    t.curr = ComboGetValue(cbCurr);
    t.curr_corr = ComboGetValue(cbCurrCorr);
    t.sum = sum.value_or(QStringLiteral("0.00"));
    t.sum2 = sum2.value_or(QStringLiteral("0.00"));
    t.sum_type = sumType;
    // Card masks are stored as typed, so an empty field gives an empty string rather than "-1";
    // OperationList::PutRecordFilters turns blank ones into "-1" when it builds a request.
    t.card_index = edtCardIndex->text();
    t.card_number = edtCardNumber->text();

    const QString subjCode = ComboGetValue(cbSubjCode);
    if (!subjCode.isEmpty())
        t.subj_code = subjCode;
    if (cbProgramCode->count() > 0) {
        const QString v = ComboGetValue(cbProgramCode);
        t.program_code = v.isEmpty() ? kNone : v;
    }
    if (cbPointCode->count() > 0) {
        const QString v = ComboGetValue(cbPointCode);
        t.point_code = v.isEmpty() ? kNone : v;
    }
    t.is_archive = chkArchive->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // For the command codes "no filter" is an empty string, not "-1", which agrees with
    // btnClearClick. The field holds command names, so they are translated back to codes through
    // the same table that SetTypeLocal used to show them.
    t.cmd_codes =
        edtCmdCodes->text().trimmed().isEmpty() ? QString() : codenames::CommandsToCodes(FCommands, edtCmdCodes->text());
    accept();
}

// Resets the record and leaves the widgets alone, since accepting closes the dialog and the caller
// reads only the record. Closing with OK is what lets GetFmSearchTransact pass the cleared filter
// on.
void TfmFinStSearch::btnClearClick()
{
    TTypeLocal& t = FTypeLocal;
    ClearFilters(t);
    t.cmd_codes.clear();
    accept();
}

// The picked forms replace the field's content, whereas picked commands are appended to theirs. An
// empty result leaves the field as it was.
void TfmFinStSearch::btnSubjParamClick()
{
    const QString forms = GetDictForms(true, this);
    if (!forms.isEmpty())
        edtSubjParam->setText(forms);
}

// Picked names are added after a comma: with "A" in the field, picking "B" gives "A,B". The codes
// returned by the picker are not used, because btnSearchClick derives them from the field's text,
// which the user may also edit by hand.
void TfmFinStSearch::btnCmdCodesClick()
{
    if (!FCommands)
        return;
    QString codes, names, description;
    if (!EditListCMD(*FCommands, codes, names, true, description, this) || names.isEmpty())
        return;
    QString text = edtCmdCodes->text();
    if (!text.isEmpty())
        text += QLatin1Char(',');
    edtCmdCodes->setText(text + names);
}

void TfmFinStSearch::btnAllCurrClick()
{
    LoadAllCurr(cbCurr);
}

void TfmFinStSearch::btnAllCurrCorrClick()
{
    LoadAllCurr(cbCurrCorr);
}

// The order matters: SetTypeLocal comes last because it selects among the items and translates
// codes with the table that the earlier calls supply. The dialog lives on the stack and exec
// blocks, so the borrowed commands table has to stay valid only for this call.
bool GetFmSearchTransact(const QStringList* zenks, const IHybridArrayPtr& programs, const IHybridArrayPtr& points,
                         TTypeLocal& filter, TMemTable* commands, QWidget* parent)
{
    TfmFinStSearch form(parent);
    if (zenks)
        form.SetZenks(*zenks);
    form.SetPrograms(programs);
    form.SetPoints(points);
    form.SetCommands(commands);
    form.SetTypeLocal(filter);
    if (form.exec() != QDialog::Accepted)
        return false;
    filter = form.TypeLocal();
    return true;
}
