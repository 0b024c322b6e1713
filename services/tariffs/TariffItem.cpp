/*
 * Shows, edits, creates and copies one rule of a tariff plan: its conditions, four commission
 * blocks and a table of additional postings. LoadData must run after construction; it fills the
 * selection lists, sets defaults and, when a rule code is given, requests the rule and passes the
 * answer to readRule. SaveRule goes the other way: it validates the ticked conditions and the
 * blocks first, then builds one set of parameters and sends it. Posting edits stay in FDataSet
 * until that moment. SetTariffRule runs this with the dialog shown, while AddTariffRule uses the
 * same dialog unshown to copy a rule.
 */
#include "services/tariffs/TariffItem.h"

#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/FitScrollArea.h"
#include "services/tariffs/AddRuleValue.h"
#include "services/tariffs/CommissionBlock.h"
#include "services/tariffs/CurrencyEx2.h"
#include "services/tariffs/TariffAdditionalTransactRuleItem.h"
#include "services/tariffs/TariffModel.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/SelectForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace tariffs;

namespace {

// Column widths are loaded in readRule and saved in storeLayout under this key, so both must use
// the same one for the widths to be found again.
const QString kGridKey = QStringLiteral("getparams_tariff_plan_rule");
// Caption of the entry whose code is "-1" in the currency list of each commission block.
const QString kOperationCurrency = QStringLiteral("В валюте операции");

// The selection lists in the order they are filled (the receiver's reward lists come first as well).
const char* const kKeywordParams[] = {
    "shop_compensation_percent_type", "shop_compensation_percent_rule", "shop_compensation_rounding",
    "min_sum_rule",                   "max_sum_rule",                   "pay_commission_percent_rule",
    "shop_commission_percent_rule",   "pay_compensation_percent_rule",  "shop_compensation_percent_rule",
    "pay_commission_percent_type",    "shop_commission_percent_type",   "pay_compensation_percent_type",
    "shop_compensation_percent_type", "pay_commission_rounding",        "shop_commission_rounding",
    "pay_compensation_rounding",      "shop_compensation_rounding",     "pay_commission_calc_type",
};

QToolButton* dots(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}

// The rows of `source` that pass `keep`, copied into `target` with the same fields.
void copyRows(const TMemTable& source, TMemTable& target, const std::function<bool(int row)>& keep)
{
    // The fields must be defined before the table is opened. Since the definitions are the same,
    // cells can be copied by index, and reading through Cell leaves the current row of the source
    // where it was.
    target.SetFieldDefs(source.FieldDefs());
    target.Open();
    for (int row = 0; row < source.RecordCount(); ++row) {
        if (!keep(row))
            continue;
        target.Append();
        for (int f = 0; f < source.FieldCount(); ++f)
            target.SetValue(f, source.Cell(row, f));
        target.Post();
    }
    target.First();
}

// An unknown column or a row past the end gives empty text, which readRule treats as a condition
// that is not set. Row 0 of a table without rows is such a case.
QString rowText(const IDataSetPtr& table, int row, const QString& name)
{
    const int col = table->GetHeader()->IndexOf(name);
    if (col < 0 || row >= table->GetRowCount())
        return QString();
    return table->GetItem(row, col).toString();
}

} // namespace

// Only otEdit changes an existing rule; otAdd and otClone both use the add command. LoadData also
// passes FCMD when it fills the keyword lists, so the lists belong to the command that will be
// sent.
TfmTariffItem::TfmTariffItem(const TTariffRuleArgs& args, QWidget* parent)
    : TEditorDialog(args.Mode, parent)
    , FArgs(args)
    , FCMD(args.Mode == otEdit ? QStringLiteral("setparams_tariff_plan_rule") : QStringLiteral("add_tariff_plan_rule"))
    , FDataSet(std::make_unique<TMemTable>())
    , FCurrencies(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmTariffItem"));
    setWindowTitle(QStringLiteral("Условия по тарифу"));
    // The rule's form scrolls inside the window on a small screen; "Сохранить" stays under it.
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("pnlForm"));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CreateHeaderBand(
        QStringLiteral("Задайте условия и комиссии (вознаграждения), которые взимаются (возвращаются) при этих условиях."),
        this));

    auto* description = new QHBoxLayout;
    description->addWidget(new QLabel(QStringLiteral("Описание:"), this));
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    description->addWidget(edtDescription, 1);
    layout->addLayout(description);

    buildConditions(form);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    // The first member is the stem of the block's parameter names, by which LoadData finds the
    // block for a keyword list. The order has to match the captions below and the two object names
    // set through FBlocks[0] and FBlocks[1].
    const TCommissionBlockSetup setups[] = {
        {QStringLiteral("pay_commission"), QStringLiteral("Commis"), false, true, true, {}},
        {QStringLiteral("shop_commission"), QStringLiteral("RCommis"), false, false, true, {}},
        {QStringLiteral("pay_compensation"), QStringLiteral("Compensation"), true, false, false, {}},
        {QStringLiteral("shop_compensation"), QStringLiteral("RCompensation"), true, false, false, {}},
    };
    const QString captions[] = {QStringLiteral("Комиссия с плательщика"), QStringLiteral("Комиссия с получателя"),
                                QStringLiteral("Вознаграждение плательщику"), QStringLiteral("Вознаграждение получателю")};
    for (int i = 0; i < 4; ++i) {
        auto* block = new TCommissionBlock(setups[i], pcMain);
        block->SetCaption(captions[i]);
        FBlocks.append(block);
        pcMain->addTab(block, captions[i]);
    }
    // The names these two blocks were designed with do not follow their stems.
    FBlocks[0]->rbUpClient->setObjectName(QStringLiteral("rbUpClientCommis"));
    FBlocks[1]->rbAddWithClientSum->setObjectName(QStringLiteral("rbAddCommisWithRSum"));
    auto* postings = new QWidget(pcMain);
    postings->setObjectName(QStringLiteral("tsPostings"));
    buildPostings(postings);
    pcMain->addTab(postings, QStringLiteral("Доп. проводки"));
    layout->addWidget(pcMain, 1);
    auto* window = new QVBoxLayout(this);
    window->addWidget(new TFitScrollArea(form, this), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    buttons->addWidget(btnSave);
    window->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveRule(); }); });

    ResizeWithinScreen(*this, {1000, 780});
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmTariffItem::~TfmTariffItem()
{
    // The grid is a child widget and is deleted by the base class destructor, after FDataSet has
    // already been destroyed. Detaching it here keeps it from holding a pointer to a dead table.
    grPostings->SetTable(nullptr);
}

// Builds a check box with its editors for each condition. The box decides both whether the editors
// are enabled and whether SaveRule sends the condition. The parent must already have a layout,
// because the group is added to it at the end.
void TfmTariffItem::buildConditions(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Условия, при которых будет взиматься такая комиссия "), parent);
    group->setObjectName(QStringLiteral("gbConditions"));
    auto* grid = new QGridLayout(group);
    const auto check = [group](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, group);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    const auto edit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // The next free grid row, shared by reference with the two row-building lambdas below. It is
    // advanced with the last widget of each line, so that widget has to be added last.
    int row = 0;
    chkIsHow = check("chkIsHow", QStringLiteral("Если шлюз"));
    cbHows = new TCheckListCombo(group);
    cbHows->setObjectName(QStringLiteral("cbHows"));
    grid->addWidget(chkIsHow, row, 0);
    grid->addWidget(cbHows, row++, 1, 1, 3);

    chkIsForm = check("chkIsForm", QStringLiteral("Если номер формы"));
    // Form numbers, one or several, as digits.
    edtForms = NewAmountField(group, "edtForms", QStringLiteral("Номер формы"), TAmountField::TKind::Code);
    edtForms->SetOptional(true);
    edtForms->SetList(true);
    btnForms = dots(group, "btnForms");
    grid->addWidget(chkIsForm, row, 0);
    grid->addWidget(edtForms, row, 1, 1, 2);
    grid->addWidget(btnForms, row++, 3);

    // The member pointers are passed by reference: the lambda creates the controls and stores them
    // in the members at the same time.
    const auto amountRow = [&](QCheckBox*& box, const char* boxName, QComboBox*& rule, const char* ruleName,
                               TAmountEdit*& amount, const char* amountName, const QString& caption) {
        box = check(boxName, QStringLiteral("Если сумма"));
        rule = new QComboBox(group);
        rule->setObjectName(QLatin1String(ruleName));
        amount = new TAmountEdit(caption, group);
        amount->setObjectName(QLatin1String(amountName));
        amount->setMaximumWidth(140);
        grid->addWidget(box, row, 0);
        grid->addWidget(rule, row, 1);
        grid->addWidget(amount, row++, 2);
    };
    amountRow(chkIsAmountMin, "chkIsAmountMin", cbMinSumRule, "cbMinSumRule", edtMin, "edtMin",
              QStringLiteral("Минимальная сумма платежа"));
    amountRow(chkIsAmountMax, "chkIsAmountMax", cbMaxSumRule, "cbMaxSumRule", edtMax, "edtMax",
              QStringLiteral("Максимальная сумма платежа"));

    const auto textRow = [&](QCheckBox*& box, const char* boxName, const QString& caption, QLineEdit*& value,
                             const char* valueName, QToolButton*& button, const char* buttonName) {
        box = check(boxName, caption);
        value = edit(valueName);
        button = dots(group, buttonName);
        grid->addWidget(box, row, 0);
        grid->addWidget(value, row, 1, 1, 2);
        grid->addWidget(button, row++, 3);
    };
    textRow(chkIsFields, "chkIsFields", QStringLiteral("Если значения полей"), edtValuesFields, "edtValuesFields",
            btnFields, "btnFields");
    edtValuesFields->setPlaceholderText(QStringLiteral("Значения через запятую. (Пример: 1111,2222,3333)"));
    // Typed text is converted into FFieldValues on each change, because SaveRule and PickFields
    // work from that member and not from the edit. The flag excludes text put there by
    // SetFieldValues, which already has the stored form.
    connect(edtValuesFields, &QLineEdit::textChanged, this, [this](const QString& shown) {
        if (!FShowingFieldValues)
            FFieldValues = FieldValuesFromShown(shown);
    });
    textRow(chkIsCommand, "chkIsCommand", QStringLiteral("Если команда"), edtCMDs, "edtCMDs", btnCMDs, "btnCMDs");
    textRow(chkIsPoints, "chkIsPoints", QStringLiteral("Если точка"), edtPoints, "edtPoints", btnPoints, "btnPoints");
    textRow(chkCurr, "chkCurr", QStringLiteral("Если валюта"), edtCurr, "edtCurr", btnCurr, "btnCurr");
    // Currencies are chosen only through PickCurrencies, so the names in the edit come from
    // CodesToNames and can be turned back into codes.
    edtCurr->setReadOnly(true);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    parent->layout()->addWidget(group);

    for (QCheckBox* box : {chkIsHow, chkIsForm, chkIsAmountMin, chkIsAmountMax, chkIsFields, chkIsCommand,
                           chkIsPoints, chkCurr})
        connect(box, &QCheckBox::toggled, this, [this] { updateConditions(); });
    connect(btnForms, &QToolButton::clicked, this, [this] { GuardedAction([this] { PickForms(); }); });
    connect(btnFields, &QToolButton::clicked, this, [this] { GuardedAction([this] { PickFields(); }); });
    connect(btnCMDs, &QToolButton::clicked, this, [this] { GuardedAction([this] { PickCommands(); }); });
    connect(btnPoints, &QToolButton::clicked, this, [this] { GuardedAction([this] { PickPoints(); }); });
    connect(btnCurr, &QToolButton::clicked, this, [this] { GuardedAction([this] { PickCurrencies(); }); });
    // No toggled signal comes for the initial state of the boxes, so the editors are disabled by
    // this direct call.
    updateConditions();
}

void TfmTariffItem::buildPostings(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    const auto button = [page, buttons](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
    };
    button(btnAdd, "btnAdd", QStringLiteral("Добавить"));
    button(btnClone, "btnClone", QStringLiteral("Копировать"));
    button(btnEdit, "btnEdit", QStringLiteral("Изменить"));
    button(btnDel, "btnDel", QStringLiteral("Удалить"));
    button(btnFieldsUp, "btnFieldsUp", QStringLiteral("Вверх"));
    button(btnFieldsDown, "btnFieldsDown", QStringLiteral("Вниз"));
    buttons->addStretch();
    // The templates keep the order they were loaded or added in.
    btnFieldsUp->setEnabled(false);
    btnFieldsDown->setEnabled(false);
    layout->addLayout(buttons);
    grPostings = new TGrid(page);
    grPostings->setObjectName(QStringLiteral("grPostings"));
    grPostings->SetGridKey(kGridKey);
    grPostings->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grPostings, 1);

    // Add, clone and edit share one method; the mode decides whether a current row is needed and
    // whether a row is appended or changed.
    connect(btnAdd, &QPushButton::clicked, this, [this] { GuardedAction([this] { AddPosting(otAdd); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { GuardedAction([this] { AddPosting(otClone); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { GuardedAction([this] { AddPosting(otEdit); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { GuardedAction([this] { DeletePosting(); }); });
    connect(grPostings->View(), &QTableView::doubleClicked, this, [this] {
        if (FDataSet->RecordCount() > 0)
            GuardedAction([this] { AddPosting(otEdit); });
    });
    // Comes last because it attaches the table to the grid and sets the state of the buttons,
    // which must all exist by now. A new rule keeps this empty table; readRule replaces it with
    // the postings of an existing one.
    newPostingTable();
}

void TfmTariffItem::newPostingTable()
{
    const auto text = [](const char* name, const char* label) {
        return TFieldDef{QLatin1String(name), TFieldType::String, 255, QString::fromUtf8(label), true};
    };
    const auto integer = [](const char* name, const char* label) {
        return TFieldDef{QLatin1String(name), TFieldType::Largeint, 0, QString::fromUtf8(label), true};
    };
    // The grid lets go of the old table before the assignment below destroys it.
    grPostings->SetTable(nullptr);
    FDataSet = std::make_unique<TMemTable>();
    // The posting dialog reads and writes these fields by name, so a renamed field would be
    // skipped there without an error. The two flags are integers holding 1 or 0.
    FDataSet->SetFieldDefs({integer("entry_code", "Код"), text("debet_zenk", "Счет дебета"),
                            text("credit_zenk", "Счет кредита"), text("sum", "Сумма отчисления"),
                            text("purpose", "Назначение проводки"),
                            text("summary_debet", "Консолидированный счет дебета"),
                            text("summary_credit", "Консолидированный счет кредита"),
                            text("summary_purpose", "Назначение консолидированной проводки"),
                            integer("visible_consolidated", "Отображать в консолидированном реестре"),
                            TFieldDef{QStringLiteral("vo"), TFieldType::String, 5, QStringLiteral("Вид операции"), true},
                            integer("return", "Возвращать при аннулировании"), text("mission", "mission")});
    FDataSet->Open();
    grPostings->SetTable(FDataSet.get());
    // Fields 1 to 7 run from debet_zenk to summary_purpose; the code before them and the four
    // fields after them keep the grid's own width.
    for (int f = 1; f <= 7; ++f)
        grPostings->SetColumnWidth(f, 75);
    // The connections belong to this table object and disappear with it, so each place that
    // replaces FDataSet has to connect the new table again, as readRule also does.
    for (auto signal : {&TMemTable::rowInserted, &TMemTable::rowRemoved, &TMemTable::rowChanged})
        connect(FDataSet.get(), signal, this, [this] { updatePostingButtons(); });
    connect(FDataSet.get(), &TMemTable::tableReset, this, [this] { updatePostingButtons(); });
    updatePostingButtons();
}

// Clone, edit and delete need at least one row; adding is possible on an empty table and its
// button is left alone. The method is called from table signals, and Qt does not support
// exceptions leaving a slot, so they are caught and logged when a log exists.
void TfmTariffItem::updatePostingButtons()
{
    try {
        const bool rows = FDataSet && FDataSet->Active() && FDataSet->RecordCount() > 0;
        btnClone->setEnabled(rows);
        btnEdit->setEnabled(rows);
        btnDel->setEnabled(rows);
    } catch (const std::exception& e) {
        if (dmApi && dmApi->Log())
            dmApi->Log()->WriteInfo(QStringLiteral("DataSourceStateChange: ") + QString::fromUtf8(e.what()));
    }
}

// Only enables or disables. The content of an unticked condition stays in its editor and is usable
// again when the box is ticked; SaveRule looks at the box and not at the text.
void TfmTariffItem::updateConditions()
{
    cbHows->setEnabled(chkIsHow->isChecked());
    edtForms->setEnabled(chkIsForm->isChecked());
    btnForms->setEnabled(chkIsForm->isChecked());
    cbMinSumRule->setEnabled(chkIsAmountMin->isChecked());
    edtMin->setEnabled(chkIsAmountMin->isChecked());
    cbMaxSumRule->setEnabled(chkIsAmountMax->isChecked());
    edtMax->setEnabled(chkIsAmountMax->isChecked());
    edtValuesFields->setEnabled(chkIsFields->isChecked());
    btnFields->setEnabled(chkIsFields->isChecked());
    edtCMDs->setEnabled(chkIsCommand->isChecked());
    btnCMDs->setEnabled(chkIsCommand->isChecked());
    edtPoints->setEnabled(chkIsPoints->isChecked());
    btnPoints->setEnabled(chkIsPoints->isChecked());
    edtCurr->setEnabled(chkCurr->isChecked());
    btnCurr->setEnabled(chkCurr->isChecked());
}

// Uses the currency answer supplied by the caller or loads one and keeps it in FArgs. When the
// loading itself fails, the error text stays empty, and LoadData then shows no box of its own.
bool TfmTariffItem::fillCurrencies(QString& error)
{
    if (!FArgs.Currencies) {
        IResultCMDPtr answer;
        if (!TLocalData::LoadCurr(answer))
            return false;
        FArgs.Currencies = answer;
    }
    IDataSetPtr table;
    if (!FArgs.Currencies->GetTableByIndex(0, table, error) || !CurrencyTable(table, *FCurrencies, error))
        return false;
    const int code = FCurrencies->FieldByName(QStringLiteral("code"));
    const int small = FCurrencies->FieldByName(QStringLiteral("small_name"));
    // The full name is optional: with it an entry reads like "USD - US dollar", without it just
    // "USD".
    const int full = FCurrencies->FindField(QStringLiteral("full_name"));
    for (TCommissionBlock* block : FBlocks) {
        QComboBox* combo = block->cbPlusCurr;
        // LoadData has already put the operation currency into the list, so it is cleared here to
        // avoid having that entry twice.
        combo->clear();
        combo->addItem(kOperationCurrency, QStringLiteral("-1"));
        for (int row = 0; row < FCurrencies->RecordCount(); ++row) {
            QString text = FCurrencies->Cell(row, small).toString();
            if (full >= 0)
                text += QStringLiteral(" - ") + FCurrencies->Cell(row, full).toString();
            combo->addItem(text, FCurrencies->Cell(row, code).toString());
        }
    }
    return true;
}

// Runs in a fixed order: lists, defaults, then the rule, since a value can be selected only in a
// filled list. True means that the lists are ready, not that the rule was read; a caller that has
// to know passes readError, as AddTariffRule does.
bool TfmTariffItem::LoadData(QString* readError)
{
    QString error;
    // Each block gets the operation currency before the real list is tried, so a failure to read
    // the currencies leaves a usable entry and does not stop the dialog.
    for (TCommissionBlock* block : FBlocks) {
        block->cbPlusCurr->clear();
        block->cbPlusCurr->addItem(kOperationCurrency, QStringLiteral("-1"));
    }
    if (!fillCurrencies(error) && !error.isEmpty())
        ShowError(error);

    // The gateway table is required, unlike the currencies: without it LoadData gives up and the
    // dialog is not opened.
    if (!dmApi || !dmApi->TableHows)
        return false;
    FillGateways(*cbHows->List(), dmApi->TableHows);

    // Finds the list for each parameter by its name. For "pay_commission_percent_rule" the stem
    // "pay_commission" has 14 characters, so mid(15) gives "percent_rule", which the block
    // resolves to its combo box. The two sum rules belong to the dialog itself.
    for (const char* param : kKeywordParams) {
        const QString name = QLatin1String(param);
        QComboBox* combo = nullptr;
        if (name == QLatin1String("min_sum_rule"))
            combo = cbMinSumRule;
        else if (name == QLatin1String("max_sum_rule"))
            combo = cbMaxSumRule;
        else
            for (TCommissionBlock* block : FBlocks)
                if (name.startsWith(block->Setup().Prefix + QLatin1Char('_')))
                    combo = block->KeywordCombo(name.mid(block->Setup().Prefix.size() + 1));
        // A parameter for which no combo box was found is passed over without an error.
        if (!combo)
            continue;
        QString err;
        bool filled = false;
        // An exception is treated like a false result: the text is shown and loading ends, since a
        // rule cannot be edited with a keyword list missing.
        try {
            filled = TLocalData::LoadToComboBox(combo, FCMD, false, err, name);
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
        if (!filled) {
            ShowError(err);
            return false;
        }
    }

    // Defaults are set once the lists have entries to select, and before the rule is read, so that
    // readRule overwrites them and not the reverse.
    for (TCommissionBlock* block : FBlocks)
        block->SetDefaults();
    for (QComboBox* c : {cbMinSumRule, cbMaxSumRule})
        if (c->count() > 0)
            c->setCurrentIndex(0);
    edtMin->SetValue(Decimal());
    edtMax->SetValue(Decimal());

    // A new rule has no code; it is complete with the defaults and nothing is requested.
    if (FArgs.Rule.isEmpty())
        return true;
    TOneCommand command;
    command.Title = QStringLiteral("Получение параметров правила тарифного плана");
    command.Cmd = QStringLiteral("getparams_tariff_plan_rule");
    command.Script = Script();
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("tariff_plan_rule"), FArgs.Rule);
    command.Tries = 2;
    command.WaitMs = 100;
    IResultCMDPtr answer;
    QString err;
    // With readError the text of a failure goes back to the caller. Either way the result is true,
    // because the lists are filled by now.
    if (!SendOneCommand(command, &answer, &err, {false, readError == nullptr})) {
        if (readError)
            *readError = err;
        return true;
    }
    // readRule reports problems by throwing. The text is handled like a failed request, and
    // whatever was read before the throw stays in the controls.
    try {
        readRule(answer);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!err.isEmpty()) {
        if (readError)
            *readError = err;
        else
            ShowError(err);
    }
    return true;
}

// Fills the posting table first and then the conditions and blocks from the first row of the
// values. Throws std::runtime_error when a table is absent or the rule has no values, so it has to
// be called inside a try block.
void TfmTariffItem::readRule(const IResultCMDPtr& answer)
{
    QString err;
    IDataSetPtr postings, fields, values;
    if (!answer->GetTableByName(QStringLiteral("tariff_plan_rule_postings_entry"), postings, err))
        throw std::runtime_error(err.toStdString());
    grPostings->SetTable(nullptr);
    // The postings are copied into a separate table first, so that FDataSet is replaced only after
    // the copy has succeeded.
    auto table = std::make_unique<TMemTable>();
    if (!CopyTo(postings, *table, nullptr, err))
        throw std::runtime_error(err.toStdString());
    FDataSet = std::move(table);
    // The codes belong to the postings of the source rule, so a clone sets them to null, as the
    // posting dialog does for an appended row. The loop moves the current row to the end, hence
    // First afterwards.
    if (FArgs.Mode == otClone) {
        const int code = FDataSet->FindField(QStringLiteral("entry_code"));
        for (int row = 0; code >= 0 && row < FDataSet->RecordCount(); ++row) {
            FDataSet->SetRecNo(row);
            FDataSet->Edit();
            FDataSet->SetValue(code, QVariant());
            FDataSet->Post();
        }
        FDataSet->First();
    }
    grPostings->SetTable(FDataSet.get());
    TFace::SetColumnsNames(*grPostings, QString(), postings);
    // The default width goes in before the stored widths are loaded, so that the stored ones have
    // the last word.
    for (int f = 0; f < grPostings->FieldCount(); ++f)
        grPostings->SetDefaultColumnWidth(f, 120);
    TFace::LoadStringWidth(*grPostings, kGridKey, postings);
    for (auto signal : {&TMemTable::rowInserted, &TMemTable::rowRemoved, &TMemTable::rowChanged})
        connect(FDataSet.get(), signal, this, [this] { updatePostingButtons(); });
    connect(FDataSet.get(), &TMemTable::tableReset, this, [this] { updatePostingButtons(); });
    updatePostingButtons();

    if (!answer->GetTableByName(QStringLiteral("tariff_plan_rule_form_fields"), fields, err))
        throw std::runtime_error(err.toStdString());
    if (!answer->GetTableByName(QStringLiteral("tariff_plan_rule"), values, err))
        throw std::runtime_error(err.toStdString());
    // Without this check each value would read as empty text, and a rule with no data would look
    // like a rule without conditions.
    if (values->GetRowCount() == 0)
        throw std::runtime_error("Нет параметров правила");

    const auto v = [&values](const QString& name) { return rowText(values, 0, name); };
    // The answer has no separate flag for a condition: it is on exactly when its value is not
    // blank. A minimum sum of "0" is therefore ticked, while an empty one is not.
    const auto tick = [](QCheckBox* box, const QString& value) { box->setChecked(!value.trimmed().isEmpty()); };

    const QString cmds = v(QStringLiteral("cmd_codes"));
    // FKeptCommands is filled together with the names in the edit and handed back when they are
    // converted to codes, so the two must come from the same reading. The points and currencies
    // below follow the same pattern.
    FKeptCommands.clear();
    edtCMDs->setText(CodesToNames(TCodeKind::Commands, FArgs.Commands, cmds, &FKeptCommands));
    tick(chkIsCommand, cmds);
    const QString hows = v(QStringLiteral("how"));
    CheckGateways(*cbHows->List(), hows, dmApi ? dmApi->TableHows : nullptr);
    tick(chkIsHow, hows);
    const QString points = v(QStringLiteral("num_points"));
    FKeptPoints.clear();
    edtPoints->setText(CodesToNames(TCodeKind::Points, FArgs.Points, points, &FKeptPoints));
    tick(chkIsPoints, points);
    edtForms->setText(v(QStringLiteral("forms")));
    tick(chkIsForm, edtForms->text());
    const QString minSum = v(QStringLiteral("min_sum")), maxSum = v(QStringLiteral("max_sum"));
    edtMin->SetWireText(minSum);
    tick(chkIsAmountMin, minSum);
    SetComboValue(cbMinSumRule, v(QStringLiteral("min_sum_rule")));
    edtMax->SetWireText(maxSum);
    tick(chkIsAmountMax, maxSum);
    SetComboValue(cbMaxSumRule, v(QStringLiteral("max_sum_rule")));
    // The field values come in a table of their own, of which only the first row is used; with no
    // rows the text is empty and the condition stays unticked.
    const QString fieldValues = rowText(fields, 0, QStringLiteral("value"));
    SetFieldValues(fieldValues);
    tick(chkIsFields, fieldValues);
    const QString curr = v(QStringLiteral("operation_curr"));
    FKeptCurrencies.clear();
    edtCurr->setText(CodesToNames(TCodeKind::Currencies, FCurrencies.get(), curr, &FKeptCurrencies));
    tick(chkCurr, curr);
    // Each block picks its own values through this lookup, which gives empty text for a column the
    // answer does not have.
    for (TCommissionBlock* block : FBlocks)
        block->Read(v);
    edtDescription->setText(v(QStringLiteral("comment")));
    updateConditions();
}

// Works in two stages: everything that can fail on input is checked first, then the parameters are
// collected and sent. A false result before the sending means that the server has seen nothing.
// AddTariffRule calls this on a dialog that was never shown.
bool TfmTariffItem::SaveRule()
{
    // Conditions first: a ticked condition that would lose an item is not sent at all.
    QString cmdCodes, pointCodes, currCodes, formFields, error;
    // The box is tested first, so names left in an unticked condition are neither converted nor
    // able to stop the save; the codes then stay empty.
    if (chkIsCommand->isChecked()
        && !NamesToCodesForSave(TCodeKind::Commands, FArgs.Commands, edtCMDs->text(), FKeptCommands, cmdCodes))
        return false;
    if (chkIsPoints->isChecked()
        && !NamesToCodesForSave(TCodeKind::Points, FArgs.Points, edtPoints->text(), FKeptPoints, pointCodes))
        return false;
    if (chkCurr->isChecked()
        && !NamesToCodesForSave(TCodeKind::Currencies, FCurrencies.get(), edtCurr->text(), FKeptCurrencies, currCodes))
        return false;
    // One mark, taken from the current command, goes into both the field values document and the
    // postings document. It is 0 when there is no service object or the text is not a number.
    const qint64 mark = dmApi && dmApi->CMD() ? GetExtTransact(*dmApi->CMD()).toLongLong() : 0;
    if (chkIsFields->isChecked() && !FieldValuesDocument(FFieldValues, mark, formFields, error)) {
        ShowError(error);
        return false;
    }
    // The text taken from the amounts is not used; Take serves as the check here and WireText
    // supplies the value below. The forms do use the text that Take returns.
    QString wire, forms;
    if ((chkIsAmountMin->isChecked() && !edtMin->Take(wire)) || (chkIsAmountMax->isChecked() && !edtMax->Take(wire))
        || (chkIsForm->isChecked() && !edtForms->Take(forms)))
        return false;
    // All blocks are checked before the first one writes, and the first refusal ends the save.
    for (TCommissionBlock* block : FBlocks)
        if (!block->Take())
            return false;

    const IHybridArrayPtr p = CreateHybridArray();
    // Parameters are sent even when empty. Empty text stands for an unticked condition, which is
    // also how readRule interprets it on the next reading.
    const auto set = [&p](const char* name, const QString& value) { p->SetItems(QLatin1String(name), value); };
    set("comment", edtDescription->text());
    for (TCommissionBlock* block : FBlocks)
        block->Write(p);
    set("forms", forms);
    set("form_fields", formFields);
    set("cmd_codes", cmdCodes);
    set("how", chkIsHow->isChecked() ? CheckedGateways(*cbHows->List()) : QString());
    set("num_points", pointCodes);
    set("max_sum", chkIsAmountMax->isChecked() ? edtMax->WireText() : QString());
    set("max_sum_rule", chkIsAmountMax->isChecked() ? ComboValue(cbMaxSumRule) : QString());
    set("min_sum", chkIsAmountMin->isChecked() ? edtMin->WireText() : QString());
    set("min_sum_rule", chkIsAmountMin->isChecked() ? ComboValue(cbMinSumRule) : QString());
    set("sort", FArgs.Sort);
    set("scheme_posting_entry", PostingsDocument(PostingTemplates(*FDataSet), mark));
    set("operation_curr", currCodes);
    // An edit addresses the rule by its own code. An added or cloned rule has none yet, so the
    // plan that receives it is named instead.
    if (FArgs.Mode == otEdit)
        set("tariff_plan_rule", FArgs.Rule);
    else
        set("tariff_plan", FArgs.Plan);

    TOneCommand command;
    command.Title = QStringLiteral("Настройка тарифного плана");
    command.Cmd = FCMD;
    command.Script = Script();
    command.Params = p;
    // One try, against two for the reading in LoadData: repeating a request that adds a rule may
    // add it twice.
    command.Tries = 1;
    TOneCommandReport report;
    // True for an edit and for a new rule, false for a copy. For example, otClone with a rule code
    // gives false, so copying several rules through AddTariffRule does not ask for a message after
    // each.
    report.InfoOnSuccess = FArgs.Mode == otEdit || FArgs.Rule.isEmpty();
    return Save(command, {}, report);
}

// The chosen forms replace the present list; an empty result leaves it unchanged.
void TfmTariffItem::PickForms()
{
    const QString forms = GetDictForms(true, this);
    if (!forms.isEmpty())
        edtForms->setText(forms);
}

// Starts from the stored form and not from the text in the edit, because RuleList returns that
// same form and SetFieldValues expects it.
void TfmTariffItem::PickFields()
{
    QString result;
    if (RuleList(FFieldValues, result, this))
        SetFieldValues(result);
}

void TfmTariffItem::SetFieldValues(const QString& text)
{
    // The condition is kept as the server's text form, so that a rule saved unchanged sends back exactly what
    // it read; the edit shows the values decoded.
    FShowingFieldValues = true;
    // setText emits textChanged before it returns, so the flag has to be set around the whole
    // call; otherwise the handler would take the decoded text for typing and convert it.
    edtValuesFields->setText(FieldValuesShown(text));
    FShowingFieldValues = false;
    FFieldValues = text;
}

// Does nothing when the command list was not supplied or is not open. A cancelled selection leaves
// the edit as it was.
void TfmTariffItem::PickCommands()
{
    if (!FArgs.Commands || !FArgs.Commands->Active())
        return;
    // Only financial commands are offered.
    TMemTable financial;
    // When the list has no such field, its index is negative and every command is offered.
    const int fin = FArgs.Commands->FindField(QStringLiteral("fin"));
    copyRows(*FArgs.Commands, financial, [&](int row) {
        return fin < 0 || FArgs.Commands->Cell(row, fin).toString().trimmed() == QLatin1String("1");
    });
    // The names in the edit are converted to codes so that the list gets the present choice to
    // start from.
    QString codes = NamesToCodes(TCodeKind::Commands, FArgs.Commands, edtCMDs->text(), nullptr, FKeptCommands);
    QString names, description;
    if (EditListCMD(financial, codes, names, false, description, this))
        edtCMDs->setText(names);
}

void TfmTariffItem::PickPoints()
{
    if (!FArgs.Points || !FArgs.Points->Active())
        return;
    // The codes start empty, so the list opens without the present choice, and what is picked is
    // added to the text: "A" followed by a pick of "B" becomes "A,B". The returned codes are not
    // used, since SaveRule derives them from the names.
    QString codes, name;
    if (!EditListPoints(*FArgs.Points, codes, name, false, this))
        return;
    const QString text = edtPoints->text();
    edtPoints->setText(text.isEmpty() ? name : text + QLatin1Char(',') + name);
}

// Converts names to codes for the selection and the result back to names, replacing the whole text
// and updating FKeptCurrencies with it. An empty result changes nothing.
void TfmTariffItem::PickCurrencies()
{
    const QString codes =
        NamesToCodes(TCodeKind::Currencies, FCurrencies.get(), edtCurr->text(), nullptr, FKeptCurrencies);
    const QString chosen = GetCurrencys(codes, this);
    if (chosen.isEmpty())
        return;
    edtCurr->setText(CodesToNames(TCodeKind::Currencies, FCurrencies.get(), chosen, &FKeptCurrencies));
}

// Changes only the table in memory; the server gets the postings when SaveRule sends them all as
// one document.
void TfmTariffItem::AddPosting(TOperationType mode)
{
    if (mode != otAdd && FDataSet->RecordCount() == 0)
        return;
    // The table can have rows and no current one. The posting dialog would refuse to open for edit
    // or clone in that state, so the first row is made current.
    if (mode != otAdd && FDataSet->RecNo() < 0)
        FDataSet->First();
    AddTariffAdditionTransactRule(mode, *FDataSet, this);
    updatePostingButtons();
}

// Removes the current row, or the first one when none is current, without asking. The rule on the
// server keeps the posting until the rule is saved.
void TfmTariffItem::DeletePosting()
{
    if (FDataSet->RecordCount() == 0)
        return;
    if (FDataSet->RecNo() < 0)
        FDataSet->First();
    FDataSet->Delete();
    updatePostingButtons();
}

void TfmTariffItem::storeLayout()
{
    // The reason for a failed save of the widths is dropped, as it must not keep the dialog from
    // closing. The grid can be without a table when readRule threw after detaching it.
    QString reason;
    if (grPostings->Table())
        TFace::SaveStringWidth(*grPostings, kGridKey, reason);
}

void TfmTariffItem::done(int result)
{
    // Accepting, rejecting and closing all pass through here. The widths are stored before the
    // base class hides the dialog, and a dialog that was never shown, as in AddTariffRule, leaves
    // the stored widths alone.
    if (isVisible())
        storeLayout();
    TEditorDialog::done(result);
}

// False covers both a dialog that could not be opened because its lists were missing and one that
// ended without a successful Edit.
bool SetTariffRule(const TTariffRuleArgs& args, QWidget* parent)
{
    TfmTariffItem dialog(args, parent);
    if (!dialog.LoadData())
        return false;
    return dialog.Edit();
}

// Copies a rule into the plan given in the arguments by loading and saving through the unshown
// dialog, so a copy passes the same conversions and checks as a manual save. The mode is forced to
// otClone, which selects the add command and clears the posting codes.
TRuleCopy AddTariffRule(const TTariffRuleArgs& args, QString* error)
{
    TTariffRuleArgs copy = args;
    copy.Mode = otClone;
    TfmTariffItem dialog(copy);
    QString readError;
    // LoadData alone is not enough here: it also returns true after a failed reading and when no
    // rule code was given. Any of the three stops the copy, since saving would otherwise create a
    // rule from mere defaults.
    if (!dialog.LoadData(&readError) || !readError.isEmpty() || copy.Rule.isEmpty()) {
        if (error)
            *error = readError.isEmpty() ? QStringLiteral("Правило ") + copy.Rule + QStringLiteral(" не прочитано")
                                         : readError;
        return TRuleCopy::NotRead;
    }
    // The caller gets only a general text with the rule code, and the result separates a rule that
    // was not read from one that was read but not saved.
    if (!dialog.SaveRule()) {
        if (error)
            *error = QStringLiteral("Правило ") + copy.Rule + QStringLiteral(" не сохранено");
        return TRuleCopy::NotSaved;
    }
    return TRuleCopy::Saved;
}
