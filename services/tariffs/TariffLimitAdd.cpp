/*
 * Lets the user create or edit one limit of a tariff plan in a dialog, and copies a limit without
 * showing that dialog. SetTarifLimitAsync hands the mode and codes to the dialog, fetches the
 * limit and its restrictions in one batch when needed, and has LoadData put them into the
 * controls; btnSaveClick reads the controls back and sends them. The restrictions in the grid are
 * separate server records tied to the limit's code: they are changed by their own commands and
 * read again after each change, not sent with the limit. Signal handlers stay connected during
 * loading, so FLoading keeps them from reacting as if the user had acted.
 */
#include "services/tariffs/TariffLimitAdd.h"

#include "core/answers/GridTableCopy.h"
#include "core/channel/SEMTRAOperation.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/tariffs/CurrencyEx2.h"
#include "services/tariffs/TariffLimitRestriction.h"
#include "services/tariffs/TariffModel.h"
#include "services/tariffs/TariffRequest.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/SelectForms.h"

#include <QAbstractItemView>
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
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSaveCmd = QStringLiteral("setparams_tariff_plan_limit");
// Answers to this command use the same parameter names that kSaveCmd sends, which is why LoadData
// and btnSaveClick mirror each other field by field.
const QString kGetCmd = QStringLiteral("getparams_tariff_plan_limit");
const QString kRestrictionsCmd = QStringLiteral("getlist_tariff_plan_limit_restrictions");
// The key under which the grid's column widths are stored and its captions looked up. It has the
// same text as the command above but another role: fillRestrictions loads the widths with it and
// done saves them, so both must use the same key.
const QString kLimitGridKey = QStringLiteral("getlist_tariff_plan_limit_restrictions");

QToolButton* PickButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}

} // namespace

// The financial commands of a commands table, for the picker.
static void FinancialCommands(const TMemTable& source, TMemTable& target)
{
    // The target takes the source's field layout first, because the rows are appended below as
    // stored cells in that same field order.
    target.SetFieldDefs(source.FieldDefs());
    target.Open();
    const int fin = source.FindField(QStringLiteral("fin"));
    std::vector<QVariant> cells;
    for (int row = 0; row < source.RecordCount(); ++row) {
        // Without a "fin" column the test is skipped and every row is kept. With it, only "1"
        // passes once spaces are trimmed, so " 1" stays while "0" and an empty cell are dropped.
        if (fin >= 0 && source.Cell(row, fin).toString().trimmed() != QLatin1String("1"))
            continue;
        // Cells go row after row into one flat list: with 3 fields and 2 kept rows it holds 6
        // values, the second row starting at index 3. Each kept row must add all its fields, or
        // the following rows would shift.
        for (int f = 0; f < source.FieldCount(); ++f)
            cells.push_back(source.StoredCell(row, f));
    }
    target.AppendStoredRows(std::move(cells));
    target.First();
}

TfmTariffLimitAdd::TfmTariffLimitAdd(QWidget* parent)
    : QDialog(parent)
    , FDataSet(std::make_unique<TMemTable>())
    , FFinCommands(std::make_unique<TMemTable>())
{
    // The grid is bound to FDataSet inside build, so the table has to exist by this point.
    build();
}

TfmTariffLimitAdd::~TfmTariffLimitAdd()
{
    // The form picker fetches the forms anew next time.
    if (dmApi)
        dmApi->TableFormsTransact.reset();
}

// Creates the controls first and connects the signals last, so the defaults set on the way, such
// as the checked "unlimited" strategy, run no handler. The lists stay empty here; LoadData fills
// them.
void TfmTariffLimitAdd::build()
{
    setObjectName(QStringLiteral("fmTariffLimitAdd"));
    setWindowTitle(QStringLiteral("Лимиты по тарифу"));

    auto* banner = CreateHeaderBand(QStringLiteral("Запрещенные по форме или шлюзу платежи не будут даже отображаться\n"
                                                   "клиенту в списке доступных операторов услуг."),
                                    this, QStringLiteral("lblBanner"));
    auto* lblName = new QLabel(QStringLiteral("Описание"), this);
    lblName->setObjectName(QStringLiteral("lblTarifLimitName"));
    edtTarifLimitName = new QLineEdit(this);
    edtTarifLimitName->setObjectName(QStringLiteral("edtTarifLimitName"));

    auto* conditions = new QGroupBox(QStringLiteral(" Условия "), this);
    conditions->setObjectName(QStringLiteral("grpConditions"));
    auto* grid = new QGridLayout(conditions);
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(conditions);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(150);
        return c;
    };
    auto check = [&](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, conditions);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(conditions);
        e->setObjectName(QLatin1String(name));
        // Value fields start disabled to match their unticked boxes; the toggled connections below
        // switch them on. The two field-value edits have no such connection and so stay disabled.
        e->setEnabled(false);
        return e;
    };

    auto* lblOperationType = new QLabel(QStringLiteral("Тип операции"), conditions);
    lblOperationType->setObjectName(QStringLiteral("lblOperationType"));
    cbOperationType = combo("cbOperationType");
    grid->addWidget(lblOperationType, 0, 0);
    grid->addWidget(cbOperationType, 0, 1);

    chkIfCommand = check("chkIfCommand", QStringLiteral("Если команда"));
    cbIfCommand = combo("cbIfCommand");
    ceIfCommand = edit("ceIfCommand");
    btnIfCommand = PickButton("btnIfCommand", conditions);
    // This button follows its checkbox, since pickCommands changes only the text. The form and
    // currency buttons stay enabled because their handlers tick the box themselves.
    btnIfCommand->setEnabled(false);
    grid->addWidget(chkIfCommand, 1, 0);
    grid->addWidget(cbIfCommand, 1, 1);
    grid->addWidget(ceIfCommand, 1, 2);
    grid->addWidget(btnIfCommand, 1, 3);

    chkIfHow = check("chkIfHow", QStringLiteral("Если шлюз"));
    cbIfHow = combo("cbIfHow");
    cbHows = new QListWidget(conditions);
    cbHows->setObjectName(QStringLiteral("cbHows"));
    cbHows->setMaximumHeight(90);
    grid->addWidget(chkIfHow, 2, 0, Qt::AlignTop);
    grid->addWidget(cbIfHow, 2, 1, Qt::AlignTop);
    grid->addWidget(cbHows, 2, 2, 1, 2);

    chkIfForm = check("chkIfForm", QStringLiteral("Если форма"));
    cbIfForm = combo("cbIfForm");
    // Form numbers, one or several, as digits.
    ceIfForm = NewAmountField(conditions, "ceIfForm", QStringLiteral("Если форма"), TAmountField::TKind::Code);
    ceIfForm->SetOptional(true);
    ceIfForm->SetList(true);
    ceIfForm->setEnabled(false);
    btnIfForm = PickButton("btnIfForm", conditions);
    grid->addWidget(chkIfForm, 3, 0);
    grid->addWidget(cbIfForm, 3, 1);
    grid->addWidget(ceIfForm, 3, 2);
    grid->addWidget(btnIfForm, 3, 3);

    chkIfCurrency = check("chkIfCurrency", QStringLiteral("Если валюта"));
    cbIfCurrency = combo("cbIfCurrency");
    ceIfCurrency = edit("ceIfCurrency");
    btnIfCurrency = PickButton("btnIfCurrency", conditions);
    grid->addWidget(chkIfCurrency, 4, 0);
    grid->addWidget(cbIfCurrency, 4, 1);
    grid->addWidget(ceIfCurrency, 4, 2);
    grid->addWidget(btnIfCurrency, 4, 3);

    // Shown as the screen has it; it takes no part in loading or saving.
    auto* chkIfFieldValue = check("chkIfFieldValue", QStringLiteral("Если значения поля №"));
    auto* fieldRow = new QHBoxLayout;
    auto* edtFieldNum = edit("edtIfFieldNum");
    auto* edtFieldValue = edit("edtIfFieldValue");
    auto* cbFieldRule = combo("cbIfFieldValue");
    fieldRow->addWidget(edtFieldNum);
    fieldRow->addWidget(edtFieldValue);
    for (QWidget* w : std::initializer_list<QWidget*>{chkIfFieldValue, cbFieldRule})
        w->setEnabled(false);
    grid->addWidget(chkIfFieldValue, 5, 0);
    grid->addWidget(cbFieldRule, 5, 1);
    grid->addLayout(fieldRow, 5, 2, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* strategies = new QGroupBox(QStringLiteral(" Стратегия лимитирования "), this);
    strategies->setObjectName(QStringLiteral("grpStrategy"));
    rbWithoutRestrictions = new QRadioButton(tariffs::LimitStrategyCaptions().value(QStringLiteral("unlimited")), strategies);
    rbWithoutRestrictions->setObjectName(QStringLiteral("rbWithoutRestrictions"));
    rbWithoutRestrictions->setChecked(true);
    rbRestrictions = new QRadioButton(tariffs::LimitStrategyCaptions().value(QStringLiteral("restricted")), strategies);
    rbRestrictions->setObjectName(QStringLiteral("rbRestrictions"));
    rbBan = new QRadioButton(tariffs::LimitStrategyCaptions().value(QStringLiteral("forbidden")), strategies);
    rbBan->setObjectName(QStringLiteral("rbBan"));
    grpRestrictConditions = new QGroupBox(strategies);
    grpRestrictConditions->setObjectName(QStringLiteral("grpRestrictConditions"));
    // Stays off until strategyChanged finds that "restricted" is chosen for a limit that already
    // has its own code.
    grpRestrictConditions->setEnabled(false);
    DBGrid = new TGrid(grpRestrictConditions);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetTable(FDataSet.get());
    // A restriction's period reads as its dictionary names it, and the commission flag as a yes or a no.
    codenames::ShowKeywordWords(*DBGrid, QStringLiteral("period"), QStringLiteral("setparams_tariff_plan_limit_restriction"),
                                QStringLiteral("period"));
    codenames::ShowCodeWords(*DBGrid, QStringLiteral("including_commission"), TCodeWords::YesNo());
    DBGrid->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setMinimumHeight(140);
    auto restrictionButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, grpRestrictConditions);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press
        // one of these when it has the focus. Turning it off leaves Enter to btnSave.
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = restrictionButton("btnAdd", QStringLiteral("Добавить"));
    btnClone = restrictionButton("btnClone", QStringLiteral("Клонировать"));
    btnEdit = restrictionButton("btnEdit", QStringLiteral("Изменить"));
    btnDel = restrictionButton("btnDel", QStringLiteral("Удалить"));
    auto* restrictionButtons = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnClone, btnEdit, btnDel})
        restrictionButtons->addWidget(b);
    restrictionButtons->addStretch();
    auto* restrictLayout = new QHBoxLayout(grpRestrictConditions);
    restrictLayout->addWidget(DBGrid, 1);
    restrictLayout->addLayout(restrictionButtons);
    auto* radios = new QHBoxLayout;
    for (QRadioButton* rb : {rbWithoutRestrictions, rbRestrictions, rbBan})
        radios->addWidget(rb);
    radios->addStretch();
    auto* strategyLayout = new QVBoxLayout(strategies);
    strategyLayout->addLayout(radios);
    strategyLayout->addWidget(grpRestrictConditions, 1);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(lblName);
    nameRow->addWidget(edtTarifLimitName, 1);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(nameRow);
    layout->addWidget(conditions);
    layout->addWidget(strategies, 1);
    layout->addLayout(saveRow);
    resize(760, 640);

    // Runs for setChecked calls as well as for clicks, so LoadData gets the right enabled state
    // just by setting the boxes.
    connect(chkIfCommand, &QCheckBox::toggled, this, [this](bool on) {
        ceIfCommand->setEnabled(on);
        btnIfCommand->setEnabled(on);
    });
    connect(chkIfForm, &QCheckBox::toggled, ceIfForm, &QWidget::setEnabled);
    connect(chkIfCurrency, &QCheckBox::toggled, ceIfCurrency, &QWidget::setEnabled);
    // The gateway box follows the ticks: ticking one gateway turns it on, clearing the last one
    // turns it off. This matters for saving, where "if_how" is sent empty when the box is off.
    // While loading, LoadData sets the box from the answer instead.
    connect(cbHows, &QListWidget::itemChanged, this, [this] {
        if (FLoading)
            return;
        bool any = false;
        for (int i = 0; i < cbHows->count(); ++i)
            any = any || cbHows->item(i)->checkState() == Qt::Checked;
        chkIfHow->setChecked(any);
    });
    connect(btnIfCommand, &QToolButton::clicked, this, [this] { GuardedAction([this] { pickCommands(); }); });
    connect(btnIfForm, &QToolButton::clicked, this, [this] { GuardedAction([this] { pickForms(); }); });
    connect(btnIfCurrency, &QToolButton::clicked, this, [this] { GuardedAction([this] { pickCurrencies(); }); });
    for (QRadioButton* rb : {rbWithoutRestrictions, rbRestrictions, rbBan})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            // A switch makes two radio buttons emit toggled, one going off and one going on. From
            // "unlimited" to "restricted" the first comes with false and is ignored, so
            // strategyChanged runs once per switch.
            if (on && rb->isChecked())
                GuardedAction([this] { strategyChanged(); });
        });
    connect(btnAdd, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnAddClick(); }); });
    connect(btnClone, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnCloneClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnEditClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnDelClick(); }); });
    // A double click is a second way into editing that doesn't pass through btnEdit's enabled
    // state, so btnEditClick repeats the checks itself.
    connect(DBGrid->View(), &QAbstractItemView::doubleClicked, this, [this] { GuardedAction([this] { btnEditClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    // The table has no rows yet, so clone, edit and delete start disabled.
    setRestrictionButtons();
}

// Decides whether the restrictions can be edited. A refusal leaves the radio button as chosen, so
// a new limit can still be saved as "restricted" and given its restrictions when it is opened
// again.
void TfmTariffLimitAdd::strategyChanged()
{
    if (!rbRestrictions->isChecked()) {
        grpRestrictConditions->setEnabled(false);
        return;
    }
    // Restrictions are stored against the limit's code. A new limit has none, and in clone mode
    // FTarifLimitCode is the source's code, so editing here would change the source's
    // restrictions. The message is held back while LoadData is setting the radio button.
    if (FTarifLimitCode.isEmpty() || FOperationType == otClone) {
        grpRestrictConditions->setEnabled(false);
        if (!FLoading)
            ShowInfo(QStringLiteral("У лимита отсутствует порядковый номер в процессинге. Настройка будет доступна "
                                    "после сохранения лимита."));
        return;
    }
    grpRestrictConditions->setEnabled(true);
}

// Gives the word sent as "limit_strategy". The same words are recognised in LoadData, so a change
// here has to be made there too; "unlimited" is what remains when neither of the other two is
// checked.
QString TfmTariffLimitAdd::strategy() const
{
    if (rbRestrictions->isChecked())
        return QStringLiteral("restricted");
    if (rbBan->isChecked())
        return QStringLiteral("forbidden");
    return QStringLiteral("unlimited");
}

// Looks only at whether there are rows. Disabling the surrounding group overrides this on screen,
// and btnAdd is left out because adding needs no current row.
void TfmTariffLimitAdd::setRestrictionButtons()
{
    const bool rows = FDataSet->Active() && !FDataSet->IsEmpty();
    btnClone->setEnabled(rows);
    btnEdit->setEnabled(rows);
    btnDel->setEnabled(rows);
}

// Replaces the grid's rows with the first table of the answer, for the first load and for every
// refresh. On failure it returns false with the reason in `err` and leaves showing it to the
// caller.
bool TfmTariffLimitAdd::fillRestrictions(const IResultCMDPtr& answer, QString& err)
{
    IDataSetPtr table;
    if (!listload::FirstTable(answer, table, err))
        return false;
    // Read before CopyTo replaces the rows; -1 means the table was not open yet.
    const int current = FDataSet->Active() ? FDataSet->RecNo() : -1;
    if (!CopyTo(table, *FDataSet, nullptr, true, err))
        return false;
    TFace::LoadStringWidth(*DBGrid, kLimitGridKey, table);
    TFace::SetColumnsNames(*DBGrid, kLimitGridKey, table);
    // Keeps the position by row number, not by restriction code. After the last of 5 rows (number
    // 4) is deleted, 4 rows remain, 4 is out of range and the cursor goes to the first row.
    if (current >= 0 && current < FDataSet->RecordCount())
        FDataSet->SetRecNo(current);
    else
        FDataSet->First();
    setRestrictionButtons();
    return true;
}

// Works in a fixed order: restrictions, gateways, keyword lists, then the limit's own values,
// because a value can only be selected or ticked in a list that is already filled. False means the
// dialog must be neither shown nor saved.
bool TfmTariffLimitAdd::LoadData(const IResultCMDPtr& limit, const IResultCMDPtr& restrictions, bool fetched)
{
    FLoading = true;
    // Clears the flag on every way out, including early returns and exceptions. If it stayed set,
    // the gateway ticks and the strategy message would stop working for the rest of the dialog's
    // life.
    struct TDone
    {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FLoading};

    QString err;
    // A batch that brought no answer leaves nothing to read the limit from: a copy would be saved empty.
    if (fetched) {
        if (!tariffs::FetchedAnswer(restrictions, kRestrictionsCmd, err) || !fillRestrictions(restrictions, err)) {
            ShowError(err);
            return false;
        }
    }
    if (!dmApi || !tariffs::FillGateways(*cbHows, dmApi->TableHows))
        return false;
    try {
        // Each combo box is paired with the save command's parameter whose keyword list it offers,
        // so the choices are words of the same command that will carry them.
        const QList<QPair<QComboBox*, QString>> lists{{cbOperationType, QStringLiteral("if_operation_type")},
                                                      {cbIfCommand, QStringLiteral("if_cmd_code_rule")},
                                                      {cbIfHow, QStringLiteral("if_how_rule")},
                                                      {cbIfForm, QStringLiteral("if_form_rule")},
                                                      {cbIfCurrency, QStringLiteral("every_curr_separately")}};
        for (const auto& [list, param] : lists) {
            if (!TLocalData::LoadToComboBox(list, kSaveCmd, false, err, param)) {
                ShowError(err);
                return false;
            }
            // The rule lists start on their first entry, or on none when empty. The operation type
            // is left as LoadToComboBox set it.
            if (list != cbOperationType)
                list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // A new limit needs only the lists and defaults. `limit` is not looked at in this mode, so it
    // may be null.
    if (FOperationType != otEdit && FOperationType != otClone)
        return true;
    if (!tariffs::FetchedAnswer(limit, kGetCmd, err)) {
        ShowError(err);
        return false;
    }
    const auto value = [&limit](const char* name) { return limit->GetAnswerValue(QString::fromLatin1(name)); };
    // A copy is told apart by its description: "Night" becomes "Night CLONE".
    edtTarifLimitName->setText(FOperationType == otClone ? value("comment") + QStringLiteral(" CLONE")
                                                         : value("comment"));
    ComboSetValue(cbOperationType, value("if_operation_type"));
    ComboSetValue(cbIfCommand, value("if_cmd_code_rule"));
    ComboSetValue(cbIfHow, value("if_how_rule"));
    ComboSetValue(cbIfForm, value("if_form_rule"));
    ComboSetValue(cbIfCurrency, value("every_curr_separately"));
    // CodesToNames fills this list while the codes are turned into names, and the conversions back
    // to codes receive it again. It has to match the limit just loaded, hence the clearing first.
    FKeptCommandCodes.clear();
    ceIfCommand->setText(
        tariffs::CodesToNames(tariffs::TCodeKind::Commands, FDSListCmd, value("if_cmd_code"), &FKeptCommandCodes));
    // The answer has no separate flag for a condition being on: a non-empty value ticks the box.
    // Saving does the reverse and sends an empty value for an unticked box, so the state survives
    // a round trip.
    chkIfCommand->setChecked(!value("if_cmd_code").isEmpty());
    tariffs::CheckGateways(*cbHows, value("if_how"), dmApi->TableHows);
    // Set explicitly because the handler that normally follows the ticks does nothing while
    // FLoading is set.
    chkIfHow->setChecked(!value("if_how").isEmpty());
    ceIfForm->setText(value("if_form"));
    chkIfForm->setChecked(!value("if_form").isEmpty());
    ceIfCurrency->setText(value("count_limits_in_curr"));
    chkIfCurrency->setChecked(!value("count_limits_in_curr").isEmpty());
    // Compared without regard to case; an empty or unknown word falls back to "unlimited".
    // Checking a button that was not checked runs strategyChanged, which enables the restrictions
    // when an existing limit is being edited.
    const QString strategy = value("limit_strategy");
    if (strategy.compare(QLatin1String("restricted"), Qt::CaseInsensitive) == 0)
        rbRestrictions->setChecked(true);
    else if (strategy.compare(QLatin1String("forbidden"), Qt::CaseInsensitive) == 0)
        rbBan->setChecked(true);
    else
        rbWithoutRestrictions->setChecked(true);
    return true;
}

// Converts and checks the conditions before anything is sent. True comes only after the server has
// accepted the limit; every other way out leaves the dialog open with its contents. Clone mode
// calls this directly on a dialog that was never shown.
bool TfmTariffLimitAdd::btnSaveClick()
{
    QString commands;
    // With the box off the conversion is skipped and `commands` stays empty, so leftover text in
    // the field can neither block the save nor reach the server.
    if (chkIfCommand->isChecked()
        && !tariffs::NamesToCodesForSave(tariffs::TCodeKind::Commands, FDSListCmd, ceIfCommand->text(),
                                         FKeptCommandCodes, commands))
        return false;
    // Take is called for its verdict: false stops the save. The text it returns is not used, as
    // the parameter below comes from Wire.
    if (QString forms; chkIfForm->isChecked() && !ceIfForm->Take(forms))
        return false;
    IHybridArrayPtr params = CreateHybridArray();
    // A copy is sent without a code, so the source limit's code never goes out with it.
    params->SetItems(QStringLiteral("code"), FOperationType == otClone ? QString() : FTarifLimitCode);
    params->SetItems(QStringLiteral("comment"), edtTarifLimitName->text());
    params->SetItems(QStringLiteral("count_limits_in_curr"), chkIfCurrency->isChecked() ? ceIfCurrency->text() : QString());
    // The rule words are sent whether or not their condition is ticked; an unticked box empties
    // only the value beside them.
    params->SetItems(QStringLiteral("every_curr_separately"), ComboGetValue(cbIfCurrency));
    params->SetItems(QStringLiteral("if_cmd_code"), commands);
    params->SetItems(QStringLiteral("if_cmd_code_rule"), ComboGetValue(cbIfCommand));
    params->SetItems(QStringLiteral("if_form"), chkIfForm->isChecked() ? ceIfForm->Wire() : QString());
    params->SetItems(QStringLiteral("if_form_rule"), ComboGetValue(cbIfForm));
    params->SetItems(QStringLiteral("if_how"), chkIfHow->isChecked() ? tariffs::CheckedGateways(*cbHows) : QString());
    params->SetItems(QStringLiteral("if_how_rule"), ComboGetValue(cbIfHow));
    params->SetItems(QStringLiteral("if_operation_type"), ComboGetValue(cbOperationType));
    params->SetItems(QStringLiteral("limit_strategy"), strategy());
    params->SetItems(QStringLiteral("sort"), QString());
    params->SetItems(QStringLiteral("tariff_plan"), FTariffPlanCode);

    // Disabled while the command runs so that a second click cannot send the limit twice. It is
    // enabled again before the result is looked at, which lets the user correct and retry after a
    // refusal.
    btnSave->setEnabled(false);
    IResultCMDPtr res;
    QString err;
    const bool ok = tariffs::Send(QStringLiteral("Создание/редактирование лимита тарифного плана"), kSaveCmd, params,
                                  2, res, err);
    btnSave->setEnabled(true);
    if (!ok) {
        ShowError(err);
        return false;
    }
    FNeedRefresh = true;
    // Goes through done, so the column widths are stored here as well.
    accept();
    return true;
}

// Reads the restrictions again for FTarifLimitCode after an add, copy, edit or delete. If the
// command fails, fillRestrictions is not reached and the grid keeps its former rows under the
// error box.
bool TfmTariffLimitAdd::RefreshRestrictions()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("tariff_plan_limit"), FTarifLimitCode);
    IResultCMDPtr res;
    QString err;
    if (!tariffs::Send(QStringLiteral("Получение списка ограничений лимита тарифного плана"), kRestrictionsCmd, params,
                       2, res, err)
        || !fillRestrictions(res, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

void TfmTariffLimitAdd::btnAddClick()
{
    // The empty first argument stands for a restriction that has no code yet; the second ties it
    // to this limit. The list is read again only when the editor reports true.
    if (SetTarifLimitRestrAsync(QString(), FTarifLimitCode, otAdd, this))
        RefreshRestrictions();
}

void TfmTariffLimitAdd::btnCloneClick()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    if (SetTarifLimitRestrAsync(FDataSet->Value(QStringLiteral("code")).toString(), FTarifLimitCode, otClone, this))
        RefreshRestrictions();
}

void TfmTariffLimitAdd::btnEditClick()
{
    // The group check is needed for the double click, which could otherwise open the editor while
    // restrictions are not available for the chosen strategy.
    if (!FDataSet->Active() || FDataSet->IsEmpty() || !grpRestrictConditions->isEnabled())
        return;
    if (SetTarifLimitRestrAsync(FDataSet->Value(QStringLiteral("code")).toString(), FTarifLimitCode, otEdit, this))
        RefreshRestrictions();
}

void TfmTariffLimitAdd::btnDelClick()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("code"), FDataSet->Value(QStringLiteral("code")).toString());
    btnDel->setEnabled(false);
    IResultCMDPtr res;
    QString err;
    const bool ok = tariffs::Send(QStringLiteral("Удаление ограничений лимита тарифного плана"),
                                  QStringLiteral("del_tariff_plan_limit_restriction"), params, 1, res, err);
    // Brings the button back according to the rows instead of simply enabling it. The rows are
    // still the old ones here, so after a refused delete the button works again; after a
    // successful one RefreshRestrictions sets it anew.
    setRestrictionButtons();
    if (!ok) {
        ShowError(err);
        return;
    }
    RefreshRestrictions();
}

void TfmTariffLimitAdd::pickCommands()
{
    if (!FDSListCmd)
        return;
    // The picker gets only the financial commands, while the names already in the field are looked
    // up in the full list, so a command outside the filter can still be turned into its code.
    FinancialCommands(*FDSListCmd, *FFinCommands);
    QString codes = tariffs::NamesToCodes(tariffs::TCodeKind::Commands, FDSListCmd, ceIfCommand->text(), nullptr,
                                          FKeptCommandCodes);
    QString names, description;
    // The field changes only when the picker returns true; otherwise the previous names stay.
    if (EditListCMD(*FFinCommands, codes, names, true, description, this))
        ceIfCommand->setText(names);
}

void TfmTariffLimitAdd::pickForms()
{
    const QString forms = GetDictForms(true, this);
    // An empty result changes nothing, so the picker cannot be used to clear the condition;
    // unticking the box does that.
    if (forms.isEmpty())
        return;
    ceIfForm->setText(forms);
    // Ticking the box also enables the field through the toggled connection, and without it the
    // chosen forms would not be sent.
    chkIfForm->setChecked(true);
}

void TfmTariffLimitAdd::pickCurrencies()
{
    // The picker receives the current text, and its non-empty result replaces the whole field
    // rather than being added to it.
    const QString currencies = GetCurrencys(ceIfCurrency->text(), this);
    if (currencies.isEmpty())
        return;
    ceIfCurrency->setText(currencies);
    chkIfCurrency->setChecked(true);
}

// Accepting, rejecting and closing the dialog all pass through here, so the widths are kept even
// when the limit is not saved. A failure to store them is ignored and does not hold up closing.
void TfmTariffLimitAdd::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGrid, kLimitGridKey, reason);
    QDialog::done(result);
}

// Returns true when the caller's list of limits may have changed. `commands` stays the caller's
// table and must live until this returns; when it is null, the command picker does nothing.
bool SetTarifLimitAsync(const QString& code, const QString& planCode, TMemTable* commands, TOperationType mode,
                        QWidget* parent)
{
    TfmTariffLimitAdd dialog(parent);
    dialog.FOperationType = mode;
    dialog.FDSListCmd = commands;
    dialog.FTariffPlanCode = planCode;
    dialog.FTarifLimitCode = code;

    IResultCMDPtr limit, restrictions;
    // Editing and copying always fetch. A new limit without a code has nothing to read, so
    // LoadData gets two null answers and `fetch` tells it not to expect any.
    const bool fetch = mode == otEdit || mode == otClone || !code.isEmpty();
    if (fetch) {
        auto get = CreateSEMTRAOperation(kGetCmd, tariffs::Script());
        get->GetParams()->SetItems(QStringLiteral("code"), code);
        auto list = CreateSEMTRAOperation(kRestrictionsCmd, tariffs::Script());
        list->GetParams()->SetItems(QStringLiteral("tariff_plan_limit"), code);
        // The order fixes the indexes used below: item 0 is the limit, item 1 its restrictions.
        // Both travel in one batch, and the results are taken after Run returns.
        const ICollectionOperationPtr batch = CreateCollectionOperation({get, list});
        CreateThreadCollection()->Run(batch);
        limit = batch->GetItems(0)->GetResult();
        restrictions = batch->GetItems(1)->GetResult();
    }
    if (!dialog.LoadData(limit, restrictions, fetch))
        return false;
    // The copy is saved straight from the controls LoadData has just filled, without showing the
    // dialog. That is why a failed load has to leave before this point: the defaults would be
    // saved as if they were the source's values.
    if (mode == otClone)
        return dialog.btnSaveClick();
    const bool accepted = ExecModal(dialog) == QDialog::Accepted;
    return accepted || dialog.NeedRefresh();
}
