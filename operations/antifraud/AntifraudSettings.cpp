/*
 * Shows and edits one stored rule: its conditions, the checks for the two sides of an operation,
 * and a script. SetAntifraud creates the dialog, has LoadData fill the choice lists and then the
 * rule's own values, and opens it only if the lists could be filled. The lists must come first,
 * since setting a value means finding it among their entries. On saving, CollectRule reads the
 * controls back into a TRule, from which RuleParams makes the request. Codes shown by name are
 * turned back into codes on the way, and codes without a known name are remembered so that they
 * are not lost.
 */
#include "operations/antifraud/AntifraudSettings.h"

#include "core/channel/CMD.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/CommaList.h"
#include "operations/antifraud/AntifraudScriptEditor.h"
#include "platform/MemTable.h"
#include "shell/dialogs/AdmCmdList.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/DlgSelectUsers.h"
#include "shell/dialogs/SelectForms.h"
#include "shell/dialogs/SourceEditor.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace antifraud {

namespace {

const QString kSettingsScript = QStringLiteral("semtra/anti_fraud.py");
const QString kKeywordsCmd = QStringLiteral("setparams_anti_fraud");

QString SettingsCell(const IDataSetPtr& table, int row, int column)
{
    // Trimmed so that codes compare equal and blank cells count as empty whatever padding the
    // table holds.
    return table->GetItem(row, column).toString().trimmed();
}

void ReportMissing(const QString& item)
{
    codenames::ReportMissingCode(item);
}

// The number of a list entry, as the lists of gateways and plans hold them.
qint64 EntryNumber(const QString& entry)
{
    // Empty text fails the conversion as well as letters do. The message leaves as UTF-8, and
    // LoadData decodes it the same way when it shows the error of a rule being filled in.
    bool ok = false;
    const qint64 n = entry.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(("\"" + entry + "\" не является целым числом").toStdString());
    return n;
}

void CheckTagged(QListWidget& list, const QString& codes)
{
    // The whole text is converted before the list is touched, so a bad entry throws with the marks
    // still as they were. Comparing numbers and not text lets "007" match the item tagged 7.
    QList<qint64> wanted;
    for (const QString& entry : SplitCommaList(codes))
        wanted.append(EntryNumber(entry));
    // Items not in the text are explicitly unchecked, so marks from an earlier fill do not linger.
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(wanted.contains(list.item(i)->data(Qt::UserRole).toLongLong()) ? Qt::Checked
                                                                                                     : Qt::Unchecked);
}

// The flag decides what an empty choice means. With tags 1, 2 and 3 and nothing ticked, the result
// is "1", "2", "3" when it is set and an empty list when it is not. collectSide sets it for the
// plans; CollectRule leaves it off for the gateways.
QStringList CheckedTags(const QListWidget& list, bool allWhenNone)
{
    QStringList checked, all;
    for (int i = 0; i < list.count(); ++i) {
        const QString tag = list.item(i)->data(Qt::UserRole).toString();
        all.append(tag);
        if (list.item(i)->checkState() == Qt::Checked)
            checked.append(tag);
    }
    return checked.isEmpty() && allWhenNone ? all : checked;
}

void AddChecked(QListWidget& list, const QString& text, qint64 tag)
{
    // Passing the list as parent both appends the item and gives the list its ownership.
    auto* item = new QListWidgetItem(text, &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Needed even though it looks like a default: Qt draws a check box only for an item that has a
    // check state.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, tag);
}

QToolButton* DotsButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}

QWidget* EditWithButton(QLineEdit* edit, QToolButton* button, QWidget* parent)
{
    auto* box = new QWidget(parent);
    // Adding the two controls to this layout makes them children of the box, whatever parent they
    // were created with.
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return box;
}

// A condition's switch enables its value controls; they start disabled.
void Bind(QCheckBox* check, std::initializer_list<QWidget*> controls)
{
    // A copy of the list, since the array behind an initializer_list is gone by the time the
    // lambda runs.
    QList<QWidget*> list(controls);
    for (QWidget* w : list)
        w->setEnabled(false);
    // The signal comes only on a change of state. That is why the controls are disabled by hand
    // above: unticking a box that is already unticked would not do it.
    QObject::connect(check, &QCheckBox::toggled, check, [list](bool on) {
        for (QWidget* w : list)
            w->setEnabled(on);
    });
}

// Appends a picker's result to what is already typed: "a" and "b" give "a,b", blank text is simply
// replaced, and an empty addition changes nothing. Duplicates are kept.
QString Joined(const QString& text, const QString& added)
{
    if (added.isEmpty())
        return text;
    return text.trimmed().isEmpty() ? added : text + QLatin1Char(',') + added;
}

// The series name of each code, and the codes the series table does not know (the picker cannot show them).
QString PassportSerials(const QString& codes, QStringList* unknown = nullptr)
{
    // Gives one entry per code, in the order of the codes, so the shown text lines up with the
    // hidden list. When the table or one of its two columns is unavailable, the codes themselves
    // are shown and all of them count as unknown.
    const QStringList list = SplitCommaList(codes);
    const IDataSetPtr table = dmApi && !list.isEmpty() ? dmApi->GetTablePassports() : nullptr;
    const bool usable = table && table->FindField(QStringLiteral("code")) && table->FindField(QStringLiteral("serial"));
    const int cCode = usable ? listload::Column(table, QStringLiteral("code")) : -1;
    const int cSerial = usable ? listload::Column(table, QStringLiteral("serial")) : -1;
    QStringList out;
    for (const QString& code : list) {
        QString serial;
        // Stops at the first matching row with a non-empty series. A code whose rows have a blank
        // series therefore counts as unknown, just like one that is absent.
        for (int row = 0; usable && row < table->GetRowCount() && serial.isEmpty(); ++row)
            if (SettingsCell(table, row, cCode).compare(code, Qt::CaseInsensitive) == 0)
                serial = SettingsCell(table, row, cSerial);
        // A series the table does not know is shown by its code; the code itself stays in the hidden list.
        out.append(serial.isEmpty() ? code : serial);
        if (serial.isEmpty() && unknown)
            unknown->append(code);
    }
    return out.join(QLatin1Char(','));
}

} // namespace

// ---- TfmAntifraudSettings -------------------------------------------------------------------------------------

TfmAntifraudSettings::TfmAntifraudSettings(TOperationType mode, const QString& code, TMemTable* points,
                                           TMemTable* commands, TMemTable* tariffs, const IDataSetPtr& levelTrust,
                                           QWidget* parent)
    : TEditorDialog(mode, parent)
    , FCode(code)
    , FDSListPoints(points)
    , FDSListCmd(commands)
    , FDSListTariffs(tariffs)
    , FLevelTrust(levelTrust)
{
    // Creates the controls only. Their lists and values come from LoadData, which has to run
    // before the dialog is shown for editing.
    build();
}

TfmAntifraudSettings::~TfmAntifraudSettings() = default;

void TfmAntifraudSettings::build()
{
    setObjectName(QStringLiteral("fmAntifraudSettings"));
    setWindowTitle(QStringLiteral("Правило антифрода"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(
        QStringLiteral("В момент операции будут проверены все правила, подпадающие под условия"), this));

    auto* top = new QGridLayout;
    auto* lblName = new QLabel(QStringLiteral("Название правила"), this);
    lblName->setObjectName(QStringLiteral("lblAntifraudName"));
    edtAntifraudName = new QLineEdit(this);
    edtAntifraudName->setObjectName(QStringLiteral("edtAntifraudName"));
    chkIsRuleActive = new QCheckBox(QStringLiteral("Активность правила"), this);
    chkIsRuleActive->setObjectName(QStringLiteral("chkIsRuleActive"));
    auto* lblStage = new QLabel(QStringLiteral("Контроль"), this);
    lblStage->setObjectName(QStringLiteral("lblStage"));
    cbStage = new QComboBox(this);
    cbStage->setObjectName(QStringLiteral("cbStage"));
    top->addWidget(lblName, 0, 0);
    top->addWidget(edtAntifraudName, 0, 1);
    top->addWidget(chkIsRuleActive, 0, 2);
    top->addWidget(lblStage, 1, 0);
    top->addWidget(cbStage, 1, 1);
    MarkRequired(edtAntifraudName);
    MarkRequired(cbStage);
    top->setColumnStretch(1, 1);
    root->addLayout(top);

    auto* conditions = new QGroupBox(QStringLiteral(" Условия "), this);
    conditions->setObjectName(QStringLiteral("gbConditions"));
    auto* grid = new QGridLayout(conditions);
    // Counts the grid rows as the conditions are added. In each condition the last addWidget call
    // moves it on, so the earlier calls of the same condition must use it unchanged.
    int row = 0;
    const auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };

    chkCmd = check("chkCmd", QStringLiteral("Если команда"));
    edtCmd = edit("edtCmd");
    btnCmd = DotsButton("btnCmd", this);
    grid->addWidget(chkCmd, row, 0);
    grid->addWidget(EditWithButton(edtCmd, btnCmd, conditions), row++, 1, 1, 2);
    // Can only be called once the controls exist, as it stores their pointers.
    Bind(chkCmd, {edtCmd, btnCmd});

    chkForm = check("chkForm", QStringLiteral("Если номер формы"));
    // The field is set up as an optional list of codes, because a rule may name several forms;
    // saving has it check what was typed.
    edtForm = NewAmountField(this, "edtForm", QStringLiteral("Номер формы"), TAmountField::TKind::Code);
    edtForm->SetOptional(true);
    edtForm->SetList(true);
    btnForm = DotsButton("btnForm", this);
    grid->addWidget(chkForm, row, 0);
    grid->addWidget(EditWithButton(edtForm, btnForm, conditions), row++, 1, 1, 2);
    Bind(chkForm, {edtForm, btnForm});

    chkFormField = check("chkFormField", QStringLiteral("Если значения полей"));
    edtFormField = edit("edtFormField");
    grid->addWidget(chkFormField, row, 0);
    grid->addWidget(edtFormField, row++, 1, 1, 2);
    Bind(chkFormField, {edtFormField});

    chkHow = check("chkHow", QStringLiteral("Если шлюз"));
    cbHow = new TCheckListCombo(this);
    cbHow->setObjectName(QStringLiteral("cbHow"));
    grid->addWidget(chkHow, row, 0);
    grid->addWidget(cbHow, row++, 1, 1, 2);
    Bind(chkHow, {cbHow});

    // Builds one row for a limit on the sum. The three pointers are taken by reference because the
    // members are assigned here, and Bind and MarkRequired then use the widgets just created.
    const auto bound = [&](QCheckBox*& chk, const char* chkName, QComboBox*& rule, const char* ruleName,
                           TAmountField*& sum, const char* sumName, const QString& caption) {
        chk = check(chkName, QStringLiteral("Если сумма"));
        rule = new QComboBox(this);
        rule->setObjectName(QLatin1String(ruleName));
        sum = NewAmountField(this, sumName, caption);
        sum->setText(QStringLiteral("0"));
        grid->addWidget(chk, row, 0);
        grid->addWidget(rule, row, 1);
        grid->addWidget(sum, row++, 2);
        Bind(chk, {rule, sum});
        // A ticked bound compares by its rule: the rule is asked for while the bound is ticked.
        MarkRequired(rule, true, chk);
    };
    bound(chkMinSum, "chkMinSum", cbMinSumRule, "cbMinSumRule", edtMinSum, "edtMinSum", QStringLiteral("Минимальная сумма"));
    bound(chkMaxSum, "chkMaxSum", cbMaxSumRule, "cbMaxSumRule", edtMaxSum, "edtMaxSum",
          QStringLiteral("Максимальная сумма"));

    chkPoint = check("chkPoint", QStringLiteral("Если точка"));
    edtPoint = edit("edtPoint");
    btnPoint = DotsButton("btnPoint", this);
    grid->addWidget(chkPoint, row, 0);
    grid->addWidget(EditWithButton(edtPoint, btnPoint, conditions), row++, 1, 1, 2);
    Bind(chkPoint, {edtPoint, btnPoint});
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    root->addWidget(conditions);

    auto* sides = new QHBoxLayout;
    // Both sides must be built before the connections at the end of this method, which use their
    // buttons.
    sides->addWidget(buildSide(Pay, QStringLiteral(" Выполнить скрипт для плательщика "), QStringLiteral("Pay")));
    sides->addWidget(buildSide(Shop, QStringLiteral(" Выполнить скрипт для получателя "), QStringLiteral("Shop")));
    root->addLayout(sides);

    auto* scriptRow = new QHBoxLayout;
    auto* lblScript = new QLabel(QStringLiteral("Скрипт"), this);
    lblScript->setObjectName(QStringLiteral("lblScript"));
    btnScript = DotsButton("btnScript", this);
    scriptRow->addWidget(lblScript);
    scriptRow->addStretch();
    scriptRow->addWidget(btnScript);
    root->addLayout(scriptRow);
    memScript = new TSourceEditor(this);
    memScript->setObjectName(QStringLiteral("memScript"));
    // The same setup as in the separate script window, so the script is coloured and folded alike
    // in both places.
    antifraud::SetUpScriptEditor(memScript);
    memScript->setMinimumHeight(140);
    root->addWidget(memScript, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    resize(760, 720);

    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCmd, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnCmdClick(); }); });
    connect(btnForm, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnFormClick(); }); });
    connect(btnPoint, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnPointClick(); }); });
    connect(btnScript, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnScriptClick(); }); });
    // The lambdas keep a pointer to the member Pay or Shop, which lives as long as the dialog that
    // is the context of the connection. The pointer is copied, so the end of the loop does not
    // matter.
    for (TSideControls* side : {&Pay, &Shop}) {
        connect(side->btnPassport, &QToolButton::clicked, this,
                [this, side] { GuardedAction([this, side] { PickPassports(*side); }); });
        connect(side->btnUid, &QToolButton::clicked, this,
                [this, side] { GuardedAction([this, side] { PickUids(*side); }); });
    }
}

// The two sides differ only in captions and object names. The prefix goes in the middle of a name:
// "chk", "Pay" and "Passport" give "chkPayPassport".
QGroupBox* TfmAntifraudSettings::buildSide(TSideControls& side, const QString& caption, const QString& prefix)
{
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(QStringLiteral("gb") + prefix);
    // Qt disables the contents of a checkable group while it is unticked, so this one switch
    // governs the whole side. The switches inside keep their own state meanwhile, and collectSide
    // still reads them.
    group->setCheckable(true);
    group->setChecked(false);
    auto* grid = new QGridLayout(group);
    const auto name = [&prefix](const char* kind, const char* what) {
        return QLatin1String(kind) + prefix + QLatin1String(what);
    };
    const auto check = [&](const char* what, const QString& text) {
        auto* c = new QCheckBox(text, group);
        c->setObjectName(name("chk", what));
        return c;
    };
    side.Group = group;
    side.chkPassport = check("Passport", QStringLiteral("Если паспорт"));
    side.edtPassport = new QLineEdit(group);
    side.edtPassport->setObjectName(name("edt", "Passport"));
    // The text shows series names while the codes live in PassportCodes. Typing here would not
    // reach the codes, so the list is changed only through the picker.
    side.edtPassport->setReadOnly(true);
    side.btnPassport = DotsButton("", group);
    side.btnPassport->setObjectName(name("btn", "Passport"));
    side.chkTariff = check("Tariff", QStringLiteral("Если тариф"));
    side.cbTariff = new TCheckListCombo(group);
    side.cbTariff->setObjectName(name("cb", "Tariff"));
    side.chkUid = check("Uid", QStringLiteral("Если ID"));
    // The field's own caption differs by side, so that the operator can tell the two ID fields
    // apart.
    side.edtUid = new TAmountField(prefix == QLatin1String("Pay") ? QStringLiteral("ID плательщика")
                                                                  : QStringLiteral("ID получателя"),
                                   group, TAmountField::TKind::Code);
    side.edtUid->setObjectName(name("edt", "Uid"));
    side.edtUid->SetOptional(true);
    // As with the forms, several IDs may be given in one field.
    side.edtUid->SetList(true);
    side.btnUid = DotsButton("", group);
    side.btnUid->setObjectName(name("btn", "Uid"));
    side.chkTrust = check("Trust", QStringLiteral("Если уровень доверия"));
    side.cbTrust = new QComboBox(group);
    side.cbTrust->setObjectName(name("cb", "Trust"));

    grid->addWidget(side.chkPassport, 0, 0);
    grid->addWidget(EditWithButton(side.edtPassport, side.btnPassport, group), 0, 1);
    grid->addWidget(side.chkTariff, 1, 0);
    grid->addWidget(side.cbTariff, 1, 1);
    grid->addWidget(side.chkUid, 2, 0);
    grid->addWidget(EditWithButton(side.edtUid, side.btnUid, group), 2, 1);
    grid->addWidget(side.chkTrust, 3, 0);
    grid->addWidget(side.cbTrust, 3, 1);
    grid->setColumnStretch(1, 1);
    Bind(side.chkPassport, {side.edtPassport, side.btnPassport});
    Bind(side.chkTariff, {side.cbTariff});
    Bind(side.chkUid, {side.edtUid, side.btnUid});
    Bind(side.chkTrust, {side.cbTrust});
    return group;
}

bool TfmAntifraudSettings::LoadData()
{
    // Without trust levels, plans or gateways the rule cannot be shown as it is.
    if (!FLevelTrust || FLevelTrust->GetColCount() < 2)
        return false;
    // The first column is kept as the item's value and the second is shown. Each side has its own
    // combo box and so its own copy of the entries.
    for (QComboBox* combo : {Pay.cbTrust, Shop.cbTrust}) {
        combo->clear();
        for (int row = 0; row < FLevelTrust->GetRowCount(); ++row)
            combo->addItem(SettingsCell(FLevelTrust, row, 1), SettingsCell(FLevelTrust, row, 0));
        // Starts on the first level so that a value is selected even for a new rule; fillSide then
        // selects the stored one.
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }

    // An inactive table or one without both columns ends the loading before a window is shown,
    // since the plans could not be listed.
    if (!FDSListTariffs || !FDSListTariffs->Active())
        return false;
    const int fCode = FDSListTariffs->FindField(QStringLiteral("code"));
    const int fName = FDSListTariffs->FindField(QStringLiteral("name"));
    if (fCode < 0 || fName < 0)
        return false;
    // The lists are cleared and filled separately for the two sides, because ticks belong to the
    // items. The code is shown in front of the name and is also stored as a number, which
    // CheckTagged compares.
    for (TSideControls* side : {&Pay, &Shop}) {
        side->cbTariff->List()->clear();
        for (int row = 0; row < FDSListTariffs->RecordCount(); ++row) {
            const QString code = FDSListTariffs->Cell(row, fCode).toString().trimmed();
            AddChecked(*side->cbTariff->List(), code + QStringLiteral(": ") + FDSListTariffs->Cell(row, fName).toString(),
                       EntryNumber(code));
        }
    }

    const IDataSetPtr hows = dmApi ? dmApi->TableHows : nullptr;
    if (!hows || !hows->FindField(QStringLiteral("num")) || !hows->FindField(QStringLiteral("name"))
        || !hows->FindField(QStringLiteral("protocol")))
        return false;
    {
        const int cNum = listload::Column(hows, QStringLiteral("num"));
        const int cName = listload::Column(hows, QStringLiteral("name"));
        const int cProtocol = listload::Column(hows, QStringLiteral("protocol"));
        cbHow->List()->clear();
        // Gateways with a blank protocol are not offered.
        for (int row = 0; row < hows->GetRowCount(); ++row)
            if (!SettingsCell(hows, row, cProtocol).isEmpty())
                AddChecked(*cbHow->List(), SettingsCell(hows, row, cNum) + QLatin1Char(' ') + SettingsCell(hows, row, cName),
                           EntryNumber(SettingsCell(hows, row, cNum)));
    }

    QString err;
    // The choices of these three boxes are looked up by the parameter name they are sent under.
    // They must be in place before the rule's values are selected in them, and a failure here
    // keeps the window from opening.
    for (const auto& [combo, param] : {std::pair{cbMinSumRule, "min_sum_rule"}, std::pair{cbMaxSumRule, "max_sum_rule"},
                                       std::pair{cbStage, "stage"}}) {
        if (!TLocalData::LoadToComboBox(combo, kKeywordsCmd, false, err, QLatin1String(param))) {
            ShowError(err);
            return false;
        }
    }

    // A rule without a code is a new one: the lists are ready and there is nothing to fetch.
    if (FCode.isEmpty())
        return true;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("code"), FCode);
    IResultCMDPtr res;
    // dmApi needs no check of its own at this point: without it the gateway table above would be
    // null and the method would have returned already.
    if (!dmApi->SendCMDUI(QStringLiteral("Получение параметров антифрод проверки"), QStringLiteral("getparams_anti_fraud"),
                          kSettingsScript, params, 2, 100, res, err)) {
        ShowError(err);
        // The lists are complete by now, so from here on a failure is shown to the operator but no
        // longer keeps the window from opening.
        return true;
    }
    IDataSetPtr formFields;
    if (!res->GetTableByName(QStringLiteral("form_field"), formFields, err)) {
        ShowError(err);
        return true;
    }
    // EntryNumber throws when a gateway or plan in the answer is not a number.
    try {
        SetAntifraudData(res, formFields);
    } catch (const std::exception& e) {
        // The rest of the rule stays unfilled; the operator sees why.
        ShowError(QString::fromUtf8(e.what()));
    }
    return true;
}

// Most conditions here have no separate switch in the answer: a non-empty value means the
// condition is on, and its box is ticked accordingly. The sides do carry explicit flags, which
// fillSide reads. The fields are set one after another, so an exception leaves those after it as
// they were.
void TfmAntifraudSettings::SetAntifraudData(const IResultCMDPtr& answer, const IDataSetPtr& formFields)
{
    const auto value = [&answer](const char* name) { return answer->GetAnswerValue(QLatin1String(name)).trimmed(); };
    const auto on = [&value](const char* name) { return value(name) == QLatin1String("1"); };

    edtAntifraudName->setText(answer->GetAnswerValue(QStringLiteral("name")));

    const QString cmdCodes = value("cmd_code");
    // CodesToNames adds to this list, so it is emptied first. What it collects here is what
    // NamesToCodes lets through unchanged on saving.
    FKeptCmdCodes.clear();
    edtCmd->setText(CodesToNames(FDSListCmd, codenames::SplitItems(cmdCodes), QStringLiteral("code"),
                                 QStringLiteral("cmd"), FKeptCmdCodes, ReportMissing));
    chkCmd->setChecked(!cmdCodes.isEmpty());

    const QString hows = value("how");
    CheckTagged(*cbHow->List(), hows);
    chkHow->setChecked(!hows.isEmpty());

    const QString points = value("num_point");
    // Cleared for the same reason as the command codes; the two lists are separate because a code
    // is only meaningful for its own table.
    FKeptPointCodes.clear();
    edtPoint->setText(CodesToNames(FDSListPoints, SplitCommaList(points), QStringLiteral("num_point"),
                                   QStringLiteral("name"), FKeptPointCodes, ReportMissing));
    chkPoint->setChecked(!points.isEmpty());

    const QString forms = value("form");
    edtForm->setText(forms);
    chkForm->setChecked(!forms.isEmpty());

    const QString minSum = value("min_sum"), maxSum = value("max_sum");
    edtMinSum->SetWireText(minSum);
    // Presence decides and not size: a stored "0" ticks the box, an empty value leaves it
    // unticked.
    chkMinSum->setChecked(!minSum.isEmpty());
    ComboSetValue(cbMinSumRule, value("min_sum_rule"));
    edtMaxSum->SetWireText(maxSum);
    chkMaxSum->setChecked(!maxSum.isEmpty());
    ComboSetValue(cbMaxSumRule, value("max_sum_rule"));

    QStringList fieldValues;
    // Without the column the text stays empty, and the condition is then shown as off.
    if (formFields->FindField(QStringLiteral("value"))) {
        const int cValue = listload::Column(formFields, QStringLiteral("value"));
        for (int row = 0; row < formFields->GetRowCount(); ++row)
            fieldValues.append(formFields->GetItem(row, cValue).toString());
    }
    // Shown on one line separated by commas, and split again by CollectRule. The tick follows the
    // joined text: one empty value leaves the condition off, while two empty values give "," and
    // turn it on.
    const QString fieldText = fieldValues.join(QLatin1Char(','));
    edtFormField->setText(fieldText);
    chkFormField->setChecked(!fieldText.isEmpty());

    fillSide(Pay, answer, QStringLiteral("pay_"));
    fillSide(Shop, answer, QStringLiteral("shop_"));

    memScript->setText(answer->GetAnswerValue(QStringLiteral("script_validation")));
    chkIsRuleActive->setChecked(on("active"));
    ComboSetValue(cbStage, value("stage"));
}

// The two sides share their value names apart from the prefix, so "pay_" and "uid" read "pay_uid".
void TfmAntifraudSettings::fillSide(TSideControls& side, const IResultCMDPtr& answer, const QString& prefix)
{
    const auto value = [&](const char* name) { return answer->GetAnswerValue(prefix + QLatin1String(name)).trimmed(); };
    const auto on = [&](const char* name) { return value(name) == QLatin1String("1"); };
    // Splitting and joining brings the stored text to a plain comma list, the form that
    // PickPassports and PassportSerials work on.
    side.PassportCodes = SplitCommaList(value("digital_passport")).join(QLatin1Char(','));
    side.edtPassport->setText(PassportSerials(side.PassportCodes));
    side.chkPassport->setChecked(on("digital_passport_active"));
    CheckTagged(*side.cbTariff->List(), value("tariff_plan"));
    // The switch comes from its own flag and not from the presence of codes, because plan codes
    // are stored whether or not the condition is on.
    side.chkTariff->setChecked(on("tariff_plan_active"));
    side.edtUid->setText(answer->GetAnswerValue(prefix + QStringLiteral("uid")));
    side.chkUid->setChecked(on("uid_active"));
    side.Group->setChecked(on("do"));
    ComboSetValue(side.cbTrust, value("level_trust"));
    side.chkTrust->setChecked(on("level_trust_active"));
}

// Takes the values together with their switches, even where a switch is off. Leaving out what is
// off is not done here.
TRuleSide TfmAntifraudSettings::collectSide(const TSideControls& side) const
{
    TRuleSide s;
    s.Do = side.Group->isChecked();
    // The hidden codes are taken and not the text of the field, which shows series names.
    s.Passports = side.PassportCodes;
    s.PassportsOn = side.chkPassport->isChecked();
    // With no plan ticked the codes of all listed plans are given, so the value is empty only when
    // the list itself is.
    s.TariffPlans = CheckedTags(*side.cbTariff->List(), true).join(QLatin1Char(','));
    s.TariffPlansOn = side.chkTariff->isChecked();
    s.Uids = side.edtUid->Wire();
    s.UidsOn = side.chkUid->isChecked();
    s.LevelTrustOn = side.chkTrust->isChecked();
    s.LevelTrust = ComboGetValue(side.cbTrust);
    return s;
}

TRule TfmAntifraudSettings::CollectRule()
{
    TRule r;
    // Only an edited rule keeps its code. A clone was filled from an existing rule, and dropping
    // the code here is what makes the server store it as a new one.
    r.Code = OperationType() == otEdit ? FCode : QString();
    r.Name = edtAntifraudName->text();
    r.CmdCodesOn = chkCmd->isChecked();
    // The reverse of the lookup in SetAntifraudData, with the two columns swapped. Codes that had
    // no name then are recognised by the kept list; a name typed wrongly is reported and left out.
    r.CmdCodes = NamesToCodes(FDSListCmd, codenames::SplitItems(edtCmd->text()), QStringLiteral("cmd"),
                              QStringLiteral("code"), FKeptCmdCodes, ReportMissing);
    r.FormsOn = chkForm->isChecked();
    r.Forms = edtForm->Wire();
    r.FieldValuesOn = chkFormField->isChecked();
    r.FieldValues = codenames::SplitItems(edtFormField->text());
    r.HowsOn = chkHow->isChecked();
    // Unlike the plans, no ticked gateway means an empty list and not the whole one.
    r.Hows = CheckedTags(*cbHow->List(), false).join(QLatin1Char(','));
    r.MaxSumOn = chkMaxSum->isChecked();
    r.MaxSum = edtMaxSum->Wire();
    r.MaxSumRule = ComboGetValue(cbMaxSumRule);
    r.MinSumOn = chkMinSum->isChecked();
    r.MinSum = edtMinSum->Wire();
    r.MinSumRule = ComboGetValue(cbMinSumRule);
    r.PointsOn = chkPoint->isChecked();
    // Split the same way as when the codes were loaded, and matched by name against the points
    // table.
    r.Points = NamesToCodes(FDSListPoints, SplitCommaList(edtPoint->text()), QStringLiteral("name"),
                            QStringLiteral("num_point"), FKeptPointCodes, ReportMissing);
    r.Pay = collectSide(Pay);
    r.Shop = collectSide(Shop);
    QString script = memScript->text();
    // Removing CR first leaves LF as the only separator, so "a\r\nb\nc" ends up as "a\r\nb\r\nc"
    // without doubled CRs.
    script.remove(QLatin1Char('\r'));
    r.Script = script.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    r.Active = chkIsRuleActive->isChecked();
    r.Stage = ComboGetValue(cbStage);
    return r;
}

void TfmAntifraudSettings::btnSaveClick()
{
    // The list and its checks name a rule by its name: a rule without one could not be told from the others.
    if (!RequireFilled(edtAntifraudName, QStringLiteral("Название правила")))
        return;
    // Receives the checked value, which is not used further: only the verdict matters here, and
    // CollectRule reads the fields itself. Conditions that are off are not checked, so leftover
    // text in them cannot block saving.
    QString wire;
    if ((chkMinSum->isChecked() && !edtMinSum->Take(wire)) || (chkMaxSum->isChecked() && !edtMaxSum->Take(wire)))
        return;
    // Form numbers and user IDs are digits, one or several.
    if (chkForm->isChecked() && !edtForm->Take(wire))
        return;
    // The IDs matter only when both the side and its ID condition are on, so both switches are
    // tested before the field.
    for (const TSideControls* side : {&Pay, &Shop})
        if (side->Group->isChecked() && side->chkUid->isChecked() && !side->edtUid->Take(wire))
            return;
    const TRule rule = CollectRule();
    const ICMDPtr channel = dmApi ? dmApi->CMD() : nullptr;
    // Passed on for the field-values document inside the request; without a channel 0 is used.
    const qint64 extTransact = channel ? channel->GetExtTransact().toLongLong() : 0;
    TOneCommandReport report;
    // A clone is stored quietly: the list shows the new rule.
    report.InfoOnSuccess = !IsClone();
    if (!RequiredFilled(this))
        return;
    Save({QStringLiteral("Настройка AntiFraud"), QStringLiteral("setparams_anti_fraud"), kSettingsScript,
          RuleParams(rule, extTransact), 2, 100},
         {}, report);
}

// Adds the picked names to the typed ones. Only names go into the field, since CollectRule looks
// their codes up again. Without an active command table the button does nothing.
void TfmAntifraudSettings::btnCmdClick()
{
    if (!FDSListCmd || !FDSListCmd->Active())
        return;
    QString codes, names, description;
    if (EditListCMD(*FDSListCmd, codes, names, true, description, this))
        edtCmd->setText(Joined(edtCmd->text(), names));
}

void TfmAntifraudSettings::btnFormClick()
{
    // The picked forms replace the field's content, unlike commands and points, which are
    // appended. An empty result leaves the field as it was.
    const QString forms = GetDictForms(true, this);
    if (!forms.isEmpty())
        edtForm->setText(forms);
}

void TfmAntifraudSettings::btnPointClick()
{
    if (!FDSListPoints || !FDSListPoints->Active())
        return;
    QString codes, name;
    // The picked point is appended by name, so earlier entries stay, including codes shown in
    // place of an unknown name.
    if (EditListPoints(*FDSListPoints, codes, name, false, this))
        edtPoint->setText(Joined(edtPoint->text(), name));
}

void TfmAntifraudSettings::btnScriptClick()
{
    // On a cancel the editor returns the text it was given, so the assignment then puts the same
    // script back.
    memScript->setText(AntifraudEditor(memScript->text(), this));
}

// Lets the operator tick series and merges the result with the codes the picker cannot show. If
// the rule holds "A,X" with X unknown and the operator chooses only B, the new list is "B,X".
// Cancelling changes nothing.
void TfmAntifraudSettings::PickPassports(TSideControls& side)
{
    QStringList unknown;
    // Called only for the list of unknown codes; the returned names are not needed. It has to run
    // before the picker's result replaces PassportCodes.
    PassportSerials(side.PassportCodes, &unknown);
    QString codes, serials;
    if (!GetCheckedPassports(nullptr, nullptr, side.PassportCodes, true, codes, serials, this))
        return;
    // The picker offers only the series it knows: the rule's other series go back to the server unchanged.
    QStringList kept = SplitCommaList(codes);
    // Compared without regard to case, as PassportSerials matches codes, so a code already picked
    // is not added a second time.
    for (const QString& code : std::as_const(unknown))
        if (!kept.contains(code, Qt::CaseInsensitive))
            kept.append(code);
    side.PassportCodes = kept.join(QLatin1Char(','));
    // The shown text is rebuilt from the codes, so the field and the hidden list stay in step.
    side.edtPassport->setText(PassportSerials(side.PassportCodes));
}

void TfmAntifraudSettings::PickUids(TSideControls& side)
{
    // The IDs chosen replace the field's content; the names are not used, and a cancelled picker
    // leaves the field alone.
    QString ids, names;
    if (subdealerpicker::GetSubdialer(ids, names, nullptr, true, this))
        side.edtUid->setText(ids);
}

bool SetAntifraud(TOperationType mode, const QString& code, TMemTable* points, TMemTable* commands,
                  TMemTable* tariffs, const IDataSetPtr& levelTrust, QWidget* parent)
{
    // The result is false when the lists could not be loaded, in which case no window appears, and
    // otherwise it is whatever Edit returns.
    TfmAntifraudSettings dialog(mode, code, points, commands, tariffs, levelTrust, parent);
    if (!dialog.LoadData())
        return false;
    return dialog.Edit();
}

} // namespace antifraud
