/*
 * Lets an administrator edit how one gateway serves one payment form, with a picker for the form
 * and a small editor for the field templates sent to the gateway. Data enters through Prepare,
 * which fills the combos first and only then ticks and selects the stored values, because
 * selecting needs the items to exist. Enabled states are recomputed by the update methods, and the
 * save reads some of them back to decide what goes out. The save sends the setting first and the
 * template rows second. The template rows live in a memory table shared by the grid, the row
 * editor and the document builder, so row edits stay local until the save.
 */
#include "services/gateways/TransactParamsHowInfo.h"

#include "core/text/AmountFormat.h"

#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/answers/SEMTRA.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/MultiLangText.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "services/forms/FormValidation.h"
#include "services/tariffs/CommissionInputs.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/export/GridExportSource.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <pugixml.hpp>
#include <sstream>

namespace {

// The first script answers the reading and saving of the gateway setting; the second answers the
// lists of forms and fields and both directions of the template rows.
const QString kAdminScript = QStringLiteral("semtra/admin.py");
const QString kTransactScript = QStringLiteral("semtra/reg_transact.py");

// Returns the pointer it was given with its concrete type kept, so a widget can be created, named
// and assigned to its member in one expression.
template <class W>
W* howInfoNamed(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A column the reply does not have reads as an empty text, the same as an empty cell, so the
// loaders can ask for a column without checking for it. The row is not checked here: loadSetting
// makes sure that row 0 exists before it calls this.
QString cell(const IDataSetPtr& table, int row, const QString& column)
{
    const int c = table->GetHeader()->IndexOf(column);
    return c < 0 ? QString() : listload::Cell(table, row, c);
}

// An unreadable or empty text counts as 0, so the tests in loadSetting treat it as "no limit" and
// leave the box unticked. The double serves those tests and the display of percents; the sums sent
// by the save come from the edits' own text.
double number(const QString& wire)
{
    double v = 0;
    return ReadDecimal(wire, v) ? v : 0;
}

// A count of payments: a whole number, an empty one meaning none.
TAmountField* howInfoCount(const QString& caption, QWidget* parent)
{
    auto* count = new TAmountField(caption, parent, TAmountField::TKind::Whole);
    count->SetOptional(true);
    // Starts at "0", the same value the save sends for an unticked limit.
    count->setText(QStringLiteral("0"));
    return count;
}

// Keeps an empty count or sum from reaching the edit on loading or the server on saving: ""
// becomes "0", and any other text, "0.00" included, passes unchanged.
QString zeroIfEmpty(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("0") : s;
}

// A check box that enables its edit; unchecking sets the edit to 0 (`zeroOnUncheck`).
void bindBox(QCheckBox* box, QLineEdit* edit, bool zeroOnUncheck)
{
    // The state is set by hand first because toggled fires only on a change: a box that keeps its
    // initial state would otherwise leave the edit with the wrong one.
    edit->setEnabled(box->isChecked());
    // The edit is the context object, so the connection goes away with it and the captured pointer
    // is not used afterwards.
    QObject::connect(box, &QCheckBox::toggled, edit, [edit, zeroOnUncheck](bool on) {
        edit->setEnabled(on);
        if (!on && zeroOnUncheck)
            edit->setText(QStringLiteral("0"));
    });
}

// "Сохранить", the default button whose handler runs guarded, and "Отмена", which closes the dialog unsaved,
// right-aligned in the row the dialog lays out under its fields.
QHBoxLayout* saveCancelRow(QDialog* dialog, QPushButton*& save, QPushButton*& cancel, std::function<void()> onSave)
{
    save = howInfoNamed(new QPushButton(QStringLiteral("Сохранить"), dialog), "btnSave");
    save->setDefault(true);
    cancel = howInfoNamed(new QPushButton(QStringLiteral("Отмена"), dialog), "btnCancel");
    // The handler is moved into the connection, so it lives as long as the button's link to the
    // dialog. RequiredFilled runs before it, and when that gives false the handler is not called
    // at all; a dialog's own checks therefore start only after the required inputs have passed.
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, onSave = std::move(onSave)] {
        if (RequiredFilled(dialog))
            GuardedAction(onSave);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    return buttons;
}

} // namespace

// ---- THowAmountField ----------------------------------------------------------------------------------------

THowAmountField::THowAmountField(const QString& caption, QWidget* parent, bool percent) : TAmountField(caption, parent)
{
    if (percent) {
        // A percent keeps the decimals a tariff may carry, and no more than the whole payment.
        SetDecimals(Decimal::Decimals);
        SetRange(Decimal(), Decimal::fromInt(100));
    }
    setText(QStringLiteral("0"));
}

// Only an empty wire value is replaced by `empty`; a zero or an odd text goes on to SetWireText as
// it came.
void THowAmountField::SetWire(const QString& wire, const QString& empty)
{
    SetWireText(wire.isEmpty() ? empty : wire);
}

// Passes the field's wire text through Decimal and prints it in plain notation. A text that
// Decimal cannot parse gives a null string, not "0", so the caller should have had the input
// accepted by Take first, as btnSaveClick does for the ticked minimum and maximum sums.
QString THowAmountField::WireNumber() const
{
    const std::optional<Decimal> value = Decimal::parse(Wire());
    return value ? value->toPlainString() : QString();
}

// ---- The dialog ----------------------------------------------------------------------------------------------

TfmTransactParamsHowInfo::TfmTransactParamsHowInfo(const QString& formCaption, const QString& formNum,
                                                   const QString& how, TMemTable* formsTable, bool isEdit,
                                                   QWidget* parent)
    : QDialog(parent)
    , FFormNum(formNum)
    , FHow(how)
    , FFormsTable(formsTable)
    , FIsEdit(isEdit)
    , FFields(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmTransactParamsHowInfo"));
    setWindowTitle(QStringLiteral("Настройка шлюза на форму"));

    edtForm = howInfoNamed(new QLineEdit(formCaption, this), "edtForm");
    edtForm->setReadOnly(true);
    btnForm = howInfoNamed(new QToolButton(this), "btnForm");
    btnForm->setText(QStringLiteral("..."));
    // Two arguments give three modes. Editing (isEdit) locks both form and gateway. Cloning (not
    // isEdit, `how` given) opens both for change. Adding (not isEdit, `how` empty) locks the form
    // but leaves the gateway to be chosen.
    const bool clone = !isEdit && !how.isEmpty();
    edtForm->setEnabled(clone);
    btnForm->setEnabled(clone);
    connect(btnForm, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnFormClick(); }); });
    cbHow = howInfoNamed(new QComboBox(this), "cbHow");
    cbHow->setEnabled(!isEdit);
    auto* formRow = new QHBoxLayout;
    formRow->addWidget(edtForm, 1);
    formRow->addWidget(btnForm);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Форма:"), formRow);
    top->addRow(QStringLiteral("Шлюз:"), cbHow);

    // The pages are created without a parent and become owned by the tab widget in addTab. The
    // handlers connected inside the builders can run while later pages do not exist yet, which is
    // why updateLimits and updateExport check for their widgets.
    pcMain = howInfoNamed(new QTabWidget(this), "pcMain");
    pcMain->addTab(buildTechTab(), QStringLiteral("Технические параметры"));
    pcMain->addTab(buildCommissionTab(), QStringLiteral("Комиссии"));
    pcMain->addTab(buildLimitsTab(), QStringLiteral("Лимиты обработчика"));
    pcMain->addTab(buildExportTab(), QStringLiteral("Экспорт"));
    pcMain->addTab(buildFieldsTab(), QStringLiteral("Поля"));

    QHBoxLayout* buttons = saveCancelRow(this, btnSave, btnCancel, [this] { btnSaveClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pcMain, 1);
    layout->addLayout(buttons);
    resize(860, 640);

    // The three updates run after every page has been built. Signals report changes only, and
    // calls made to updateExport during the building returned early, so the starting enabled
    // states have to be computed here once.
    updateHowBlocks();
    updateLimits();
    updateExport();
}

// Defined here, where TMemTable is a complete type, because destroying FFields needs its full
// definition.
TfmTransactParamsHowInfo::~TfmTransactParamsHowInfo() = default;

QWidget* TfmTransactParamsHowInfo::buildTechTab()
{
    auto* tab = howInfoNamed(new QWidget, "tsTech");
    auto* root = new QVBoxLayout(tab);
    chkActive = howInfoNamed(new QCheckBox(QStringLiteral("Обработчик активен для данного оператора"), tab), "chkActive");
    chkActive->setChecked(true);
    root->addWidget(chkActive);

    auto* codes = new QGridLayout;
    edtHowNum = howInfoNamed(new QLineEdit(tab), "edtHowNum");
    edtOperatorId = howInfoNamed(new QLineEdit(tab), "edtOperatorId");
    auto* hintId = howInfoNamed(new QToolButton(tab), "btnHintOperatorId");
    hintId->setText(QStringLiteral("?"));
    connect(hintId, &QToolButton::clicked, this, [] { ShowInfo(QStringLiteral("Нужен только для некоторых шлюзов")); });
    codes->addWidget(new QLabel(QStringLiteral("Код оператора в системе обработчика:"), tab), 0, 0);
    codes->addWidget(edtHowNum, 0, 1);
    MarkRequired(edtHowNum);
    codes->addWidget(new QLabel(QStringLiteral("Дополнительный код оператора:"), tab), 1, 0);
    codes->addWidget(edtOperatorId, 1, 1);
    codes->addWidget(hintId, 1, 2);
    root->addLayout(codes);

    auto* sums = howInfoNamed(new QGroupBox(QStringLiteral("Дополнительно ограничить сумму платежа (к ограничению оператора)"),
                                     tab),
                       "gbSumm");
    auto* sl = new QGridLayout(sums);
    chkMinSumm = howInfoNamed(new QCheckBox(QStringLiteral("Минимальная сумма платежа:"), sums), "chkMinSumm");
    edtMinSumm = howInfoNamed(new THowAmountField(QStringLiteral("Минимальная сумма платежа"), sums), "edtMinSumm");
    chkMaxSumm = howInfoNamed(new QCheckBox(QStringLiteral("Максимальная сумма платежа:"), sums), "chkMaxSumm");
    edtMaxSumm = howInfoNamed(new THowAmountField(QStringLiteral("Максимальная сумма платежа"), sums), "edtMaxSumm");
    sl->addWidget(chkMinSumm, 0, 0);
    sl->addWidget(edtMinSumm, 0, 1);
    sl->addWidget(chkMaxSumm, 1, 0);
    sl->addWidget(edtMaxSumm, 1, 1);
    // Unticking these two keeps the typed sum in the disabled edit, so ticking again brings it
    // back. The save does not rely on the text: it looks at the box and sends "0" when it is off.
    bindBox(chkMinSumm, edtMinSumm, false);
    bindBox(chkMaxSumm, edtMaxSumm, false);
    root->addWidget(sums);

    // Neither filled nor sent: the automatic check is set up by the form's owner.
    gbAutoCheck = howInfoNamed(new QGroupBox(QStringLiteral("Автоматическая проверка/обновление"), tab), "gbAutoCheck");
    auto* al = new QHBoxLayout(gbAutoCheck);
    auto* autoBox = new QCheckBox(QStringLiteral("Проверять автоматически"), gbAutoCheck);
    al->addWidget(autoBox, 1);
    gbAutoCheck->setEnabled(false);
    // A child of the page and not of gbAutoCheck: a disabled group box disables its children as
    // well, and the hint must stay clickable.
    auto* hintAuto = howInfoNamed(new QToolButton(tab), "btnHintAutoCheck");
    hintAuto->setText(QStringLiteral("?"));
    connect(hintAuto, &QToolButton::clicked, this,
            [] { ShowInfo(QStringLiteral("Настройка разрешений выполняется владельцем формы в параметрах услуги")); });
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(gbAutoCheck, 1);
    autoRow->addWidget(hintAuto, 0, Qt::AlignTop);
    root->addLayout(autoRow);

    // A fixed entry for display. The combo is disabled and takes no part in loadSetting or
    // btnSaveClick.
    cbStatus = howInfoNamed(new QComboBox(tab), "cbStatus");
    cbStatus->addItem(QStringLiteral("Рабочий"));
    cbStatus->setEnabled(false);
    auto* statusRow = new QFormLayout;
    statusRow->addRow(QStringLiteral("Статус:"), cbStatus);
    root->addLayout(statusRow);
    root->addStretch(1);
    return tab;
}

QWidget* TfmTransactParamsHowInfo::buildCommissionTab()
{
    auto* tab = howInfoNamed(new QWidget, "tsCommission");
    auto* root = new QVBoxLayout(tab);
    cbCalcType = howInfoNamed(new QComboBox(tab), "cbCalcType");
    // The type decides whether the gateway's commission block takes input, so each change of the
    // selection recomputes it. Selections made under a QSignalBlocker skip this and need a direct
    // call.
    connect(cbCalcType, &QComboBox::currentIndexChanged, this, [this] { updateHowBlocks(); });
    auto* calc = new QFormLayout;
    calc->addRow(QStringLiteral("Тип расчета комиссий:"), cbCalcType);
    root->addLayout(calc);

    gbHowCommission = howInfoNamed(new QGroupBox(QStringLiteral("Комиссия обработчика с нас"), tab), "gbHowCommission");
    auto* cl = new QGridLayout(gbHowCommission);
    edtHowPercent = howInfoNamed(
        new THowAmountField(QStringLiteral("Процент комиссии обработчика"), gbHowCommission, true), "edtHowPercent");
    cbHowPercentType = howInfoNamed(new QComboBox(gbHowCommission), "cbHowPercentType");
    edtHowPlus = howInfoNamed(
        new THowAmountField(QStringLiteral("Дополнительная сумма комиссии обработчика"), gbHowCommission), "edtHowPlus");
    chkHowMin = howInfoNamed(new QCheckBox(QStringLiteral("Ограничить мин. сумму комиссии:"), gbHowCommission), "chkHowMin");
    edtHowMin = howInfoNamed(
        new THowAmountField(QStringLiteral("Мин. сумма комиссии обработчика"), gbHowCommission), "edtHowMin");
    chkHowMax = howInfoNamed(new QCheckBox(QStringLiteral("Макс. сумму:"), gbHowCommission), "chkHowMax");
    edtHowMax = howInfoNamed(
        new THowAmountField(QStringLiteral("Макс. сумма комиссии обработчика"), gbHowCommission), "edtHowMax");
    cbHowRound = howInfoNamed(new QComboBox(gbHowCommission), "cbHowRound");
    cl->addWidget(new QLabel(QStringLiteral("Процент:"), gbHowCommission), 0, 0);
    cl->addWidget(edtHowPercent, 0, 1);
    cl->addWidget(cbHowPercentType, 0, 2, 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("Дополнительная сумма:"), gbHowCommission), 1, 0);
    cl->addWidget(edtHowPlus, 1, 1);
    cl->addWidget(chkHowMin, 2, 0);
    cl->addWidget(edtHowMin, 2, 1);
    cl->addWidget(chkHowMax, 2, 2);
    cl->addWidget(edtHowMax, 2, 3);
    cl->addWidget(new QLabel(QStringLiteral("Округление:"), gbHowCommission), 3, 0);
    cl->addWidget(cbHowRound, 3, 1, 1, 3);
    // Here unticking also writes "0" into the edit, unlike the payment sum bounds on the technical
    // page. A bound that is ticked again therefore starts from 0 and must be typed anew.
    // loadSetting has to respect this and sets the text only for a bound above zero.
    bindBox(chkHowMin, edtHowMin, true);
    bindBox(chkHowMax, edtHowMax, true);
    root->addWidget(gbHowCommission);

    // The reward is shown as loaded; the save does not carry it, so nothing here takes input.
    gbHowCompensation = howInfoNamed(new QGroupBox(QStringLiteral("Вознаграждение от обработчика нам (только просмотр)"), tab),
                              "gbHowCompensation");
    auto* rl = new QGridLayout(gbHowCompensation);
    // Makes a read-only edit that looks like plain text: no frame, a transparent background and no
    // focus, so tabbing through the page passes over it.
    auto shown = [this](const char* name) {
        auto* e = howInfoNamed(new QLineEdit(gbHowCompensation), name);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setFrame(false);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        return e;
    };
    edtCmpPercent = shown("edtCmpPercent");
    edtCmpPercentType = shown("edtCmpPercentType");
    edtCmpPlus = shown("edtCmpPlus");
    edtCmpMin = shown("edtCmpMin");
    edtCmpMax = shown("edtCmpMax");
    edtCmpRound = shown("edtCmpRound");
    rl->addWidget(new QLabel(QStringLiteral("Процент:"), gbHowCompensation), 0, 0);
    rl->addWidget(edtCmpPercent, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("Тип процента:"), gbHowCompensation), 0, 2);
    rl->addWidget(edtCmpPercentType, 0, 3);
    rl->addWidget(new QLabel(QStringLiteral("Дополнительная сумма:"), gbHowCompensation), 1, 0);
    rl->addWidget(edtCmpPlus, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("Мин. сумма вознаграждения:"), gbHowCompensation), 2, 0);
    rl->addWidget(edtCmpMin, 2, 1);
    rl->addWidget(new QLabel(QStringLiteral("Макс. сумму:"), gbHowCompensation), 2, 2);
    rl->addWidget(edtCmpMax, 2, 3);
    rl->addWidget(new QLabel(QStringLiteral("Округление:"), gbHowCompensation), 3, 0);
    rl->addWidget(edtCmpRound, 3, 1);
    root->addWidget(gbHowCompensation);

    root->addWidget(new QLabel(QStringLiteral("Информация о комиссии от обработчика \n(из справочника поставщиков услуг):"),
                               tab));
    memDetails = howInfoNamed(new QPlainTextEdit(tab), "memDetails");
    memDetails->setReadOnly(true);
    root->addWidget(memDetails, 1);
    return tab;
}

// Builds the recipient fields on the left and the four limits on the right. The common limits have
// a count and a sum; those that take the sender into account have a count only, which is why
// updateLimits and the save treat the two pairs differently.
QWidget* TfmTransactParamsHowInfo::buildLimitsTab()
{
    auto* tab = howInfoNamed(new QWidget, "tsLimits");
    auto* root = new QHBoxLayout(tab);
    auto* left = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Выберите поля, которые уникально идентифицируют получателя"), tab);
    caption->setWordWrap(true);
    left->addWidget(caption);
    lbFields = howInfoNamed(new QListWidget(tab), "lbFields");
    left->addWidget(lbFields, 1);
    root->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* common = howInfoNamed(new QGroupBox(QStringLiteral("Общий лимит платежей на одного получателя"), tab), "gbCommon");
    auto* gl = new QGridLayout(common);
    chkDay = howInfoNamed(new QCheckBox(QStringLiteral("Установить дневной лимит:"), common), "chkDay");
    edtDayCount = howInfoNamed(howInfoCount(QStringLiteral("Количество (дневной лимит)"), common), "edtDayCount");
    edtDayAmount = howInfoNamed(new THowAmountField(QStringLiteral("Сумма (дневной лимит)"), common), "edtDayAmount");
    chkMonth = howInfoNamed(new QCheckBox(QStringLiteral("Установить месячный лимит:"), common), "chkMonth");
    edtMonthCount = howInfoNamed(howInfoCount(QStringLiteral("Количество (месячный лимит)"), common), "edtMonthCount");
    edtMonthAmount =
        howInfoNamed(new THowAmountField(QStringLiteral("Сумма (месячный лимит)"), common), "edtMonthAmount");
    gl->addWidget(chkDay, 0, 0, 1, 4);
    gl->addWidget(new QLabel(QStringLiteral("Количество:"), common), 1, 0);
    gl->addWidget(edtDayCount, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("Сумма:"), common), 1, 2);
    gl->addWidget(edtDayAmount, 1, 3);
    gl->addWidget(chkMonth, 2, 0, 1, 4);
    gl->addWidget(new QLabel(QStringLiteral("Количество:"), common), 3, 0);
    gl->addWidget(edtMonthCount, 3, 1);
    gl->addWidget(new QLabel(QStringLiteral("Сумма:"), common), 3, 2);
    gl->addWidget(edtMonthAmount, 3, 3);
    right->addWidget(common);

    auto* user = howInfoNamed(new QGroupBox(QStringLiteral("Лимит платежей на одного получателя (с учетом отправителя)"), tab),
                       "gbUser");
    auto* ul = new QGridLayout(user);
    chkUserDay = howInfoNamed(new QCheckBox(QStringLiteral("Установить дневной лимит:"), user), "chkUserDay");
    edtUserDayCount = howInfoNamed(
        howInfoCount(QStringLiteral("Количество (дневной лимит с учетом отправителя)"), user), "edtUserDayCount");
    chkUserMonth = howInfoNamed(new QCheckBox(QStringLiteral("Установить месячный лимит:"), user), "chkUserMonth");
    edtUserMonthCount = howInfoNamed(
        howInfoCount(QStringLiteral("Количество (месячный лимит с учетом отправителя)"), user), "edtUserMonthCount");
    ul->addWidget(chkUserDay, 0, 0, 1, 2);
    ul->addWidget(new QLabel(QStringLiteral("Количество:"), user), 1, 0);
    ul->addWidget(edtUserDayCount, 1, 1);
    ul->addWidget(chkUserMonth, 2, 0, 1, 2);
    ul->addWidget(new QLabel(QStringLiteral("Количество:"), user), 3, 0);
    ul->addWidget(edtUserMonthCount, 3, 1);
    right->addWidget(user);
    right->addStretch(1);
    root->addLayout(right, 1);

    // Connected after all the edits of the page exist, since updateLimits touches the edits of all
    // four limits on each toggle.
    for (QCheckBox* box : {chkDay, chkMonth, chkUserDay, chkUserMonth})
        connect(box, &QCheckBox::toggled, this, [this] { updateLimits(); });
    return tab;
}

// Fills one side of the export page; both sides share this layout. g.Prefix must be set before the
// call: it names the group here, and loadSetting and btnSaveClick build the server's parameter
// names from it. `reward` changes the wording and decides whether unticking a bound zeroes it.
void TfmTransactParamsHowInfo::buildExportGroup(TExportGroup& g, const QString& caption, bool reward, QWidget* parent)
{
    g.Group = new QGroupBox(caption, parent);
    g.Group->setObjectName(g.Prefix + QStringLiteral("_group"));
    auto* root = new QVBoxLayout(g.Group);
    g.rbNone = new QRadioButton(reward ? QStringLiteral("Не выплачивать") : QStringLiteral("Не взимать"), g.Group);
    g.rbAsHow = new QRadioButton(reward ? QStringLiteral("Выплачивать согласно настроек обработчика")
                                        : QStringLiteral("Взимать согласно настроек обработчика"),
                                 g.Group);
    g.rbFormula = new QRadioButton(QStringLiteral("Рассчитывать по формуле:"), g.Group);
    auto* choice = new QButtonGroup(g.Group);
    for (QRadioButton* rb : {g.rbNone, g.rbAsHow, g.rbFormula}) {
        choice->addButton(rb);
        root->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this] { updateExport(); });
    }
    // Checked after the connection, so this already calls updateExport. The call does nothing yet,
    // because pnlExcess is made after both groups are built.
    g.rbNone->setChecked(true);

    g.pnlFormula = new QWidget(g.Group);
    auto* fl = new QGridLayout(g.pnlFormula);
    fl->setContentsMargins(20, 0, 0, 0);
    const QString of = caption + QStringLiteral(": ");
    g.edtPercent = new THowAmountField(of + QStringLiteral("процент"), g.pnlFormula, true);
    g.cbPercentType = new QComboBox(g.pnlFormula);
    g.cbPercentRule = new QComboBox(g.pnlFormula);
    g.edtPlus = new THowAmountField(of + QStringLiteral("дополнительная сумма"), g.pnlFormula);
    g.chkMin = new QCheckBox(reward ? QStringLiteral("Ограничить мин. сумму вознаграждения:")
                                    : QStringLiteral("Ограничить мин. сумму комиссии:"),
                             g.pnlFormula);
    g.edtMin = new THowAmountField(of + QStringLiteral("мин. сумма"), g.pnlFormula);
    g.chkMax = new QCheckBox(QStringLiteral("Макс. сумму:"), g.pnlFormula);
    g.edtMax = new THowAmountField(of + QStringLiteral("макс. сумма"), g.pnlFormula);
    g.cbRound = new QComboBox(g.pnlFormula);
    fl->addWidget(new QLabel(QStringLiteral("Процент:"), g.pnlFormula), 0, 0);
    fl->addWidget(g.edtPercent, 0, 1);
    fl->addWidget(g.cbPercentType, 0, 2);
    fl->addWidget(g.cbPercentRule, 0, 3);
    fl->addWidget(new QLabel(QStringLiteral("Дополнительная сумма:"), g.pnlFormula), 1, 0);
    fl->addWidget(g.edtPlus, 1, 1);
    fl->addWidget(g.chkMin, 2, 0);
    fl->addWidget(g.edtMin, 2, 1);
    fl->addWidget(g.chkMax, 2, 2);
    fl->addWidget(g.edtMax, 2, 3);
    fl->addWidget(new QLabel(QStringLiteral("Округление:"), g.pnlFormula), 3, 0);
    fl->addWidget(g.cbRound, 3, 1, 1, 3);
    root->addWidget(g.pnlFormula);
    for (QCheckBox* box : {g.chkMin, g.chkMax})
        connect(box, &QCheckBox::toggled, this, [this] { updateExport(); });
    // The reward's bounds keep their values when unticked: the save sends them as typed.
    if (!reward) {
        // This zeroing runs on loading too, whenever a box goes from ticked to unticked, so
        // loadSetting writes the bounds again after it has set the boxes.
        connect(g.chkMin, &QCheckBox::toggled, g.edtMin, [e = g.edtMin](bool on) {
            if (!on)
                e->setText(QStringLiteral("0"));
        });
        connect(g.chkMax, &QCheckBox::toggled, g.edtMax, [e = g.edtMax](bool on) {
            if (!on)
                e->setText(QStringLiteral("0"));
        });
    }
}

// Returns the scroll area, not the page itself; setWidget hands the page over to it. The tab
// widget then owns the scroll area.
QWidget* TfmTransactParamsHowInfo::buildExportTab()
{
    auto* page = howInfoNamed(new QWidget, "tsExport");
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sbExport"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* root = new QVBoxLayout(page);
    chkExport = howInfoNamed(new QCheckBox(QStringLiteral("Разрешение другим пользователям (моим субагентам, а также другим банкам и т.д.) "
                                                   "проводить свои платежи через этот обработчик настраивается в настройках "
                                                   "обработчика. Если эту опцию не включить, то только платежи с этого ID будут "
                                                   "проходить."),
                                    page),
                      "chkExport");
    chkExport->setChecked(true);
    chkExport->setStyleSheet(QStringLiteral("QCheckBox { padding: 2px; }"));
    // A check box does not wrap its text, so the long text moves into a wrapping label beside it
    // and the box is left bare. The label is taken from the box before the box is cleared;
    // swapping these steps would show an empty label.
    auto* exportText = new QLabel(chkExport->text(), page);
    exportText->setWordWrap(true);
    chkExport->setText(QString());
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(chkExport, 0, Qt::AlignTop);
    exportRow->addWidget(exportText, 1);
    root->addLayout(exportRow);
    connect(chkExport, &QCheckBox::toggled, this, [this] { updateExport(); });

    // Both prefixes come before the build calls, which use them for the object names. They are
    // also the stem of the parameters: "export_commission" plus "_percent" gives
    // "export_commission_percent".
    Commission.Prefix = QStringLiteral("export_commission");
    Compensation.Prefix = QStringLiteral("export_compensation");
    buildExportGroup(Commission, QStringLiteral("Взимать с них за это комиссию"), false, page);
    buildExportGroup(Compensation, QStringLiteral("Выплачивать им за это вознаграждение"), true, page);

    // Belongs to the commission side only, so it is created apart from the shared builder and
    // appended to that group's layout further down.
    gbAddHow = howInfoNamed(new QGroupBox(QStringLiteral("Добавление комиссии шлюза"), Commission.Group), "gbAddHow");
    auto* al = new QVBoxLayout(gbAddHow);
    rbAddHow = howInfoNamed(new QRadioButton(QStringLiteral("Добавлять комиссию шлюза к сумме комиссии за экспорт"), gbAddHow),
                     "rbAddHow");
    rbHowIncluded = howInfoNamed(new QRadioButton(QStringLiteral("Комиссия шлюза включена"), gbAddHow), "rbHowIncluded");
    auto* addGroup = new QButtonGroup(gbAddHow);
    addGroup->addButton(rbAddHow);
    addGroup->addButton(rbHowIncluded);
    rbAddHow->setChecked(true);
    pnlExcess = howInfoNamed(new QWidget(gbAddHow), "pnlExcess");
    auto* el = new QVBoxLayout(pnlExcess);
    el->setContentsMargins(20, 0, 0, 0);
    el->addWidget(new QLabel(QStringLiteral("В случае превышения комиссии шлюза суммы комиссии за экспорт:"), pnlExcess));
    rbExcessUp = howInfoNamed(new QRadioButton(QStringLiteral("Увеличить комиссию за экспорт"), pnlExcess), "rbExcessUp");
    rbExcessLoss = howInfoNamed(new QRadioButton(QStringLiteral("Отнести на убыток"), pnlExcess), "rbExcessLoss");
    rbExcessError = howInfoNamed(new QRadioButton(QStringLiteral("Выдать ошибку"), pnlExcess), "rbExcessError");
    // A group of its own keeps the excess choice independent of the pair above it: picking one of
    // these three does not clear "rbHowIncluded".
    auto* excessGroup = new QButtonGroup(pnlExcess);
    for (QRadioButton* rb : {rbExcessUp, rbExcessLoss, rbExcessError}) {
        excessGroup->addButton(rb);
        el->addWidget(rb);
    }
    rbExcessUp->setChecked(true);
    al->addWidget(rbAddHow);
    al->addWidget(rbHowIncluded);
    al->addWidget(pnlExcess);
    Commission.Group->layout()->addWidget(gbAddHow);
    // One connection covers both buttons. They exclude each other, so every switch between them
    // toggles this one.
    connect(rbHowIncluded, &QRadioButton::toggled, this, [this] { updateExport(); });

    auto* groups = new QHBoxLayout;
    groups->addWidget(Commission.Group, 1, Qt::AlignTop);
    groups->addWidget(Compensation.Group, 1, Qt::AlignTop);
    root->addLayout(groups);
    root->addStretch(1);
    return scroll;
}

// Opens the gateway's commission block only for calculation type "0". The state is more than
// looks: btnSaveClick reads gbHowCommission->isEnabled() and sends zeros for the block's percent
// and sums when it is off. Anything else that disables the group would change what is saved.
void TfmTransactParamsHowInfo::updateHowBlocks()
{
    const bool formula = ComboGetValue(cbCalcType) == QLatin1String("0");
    gbHowCommission->setEnabled(formula);
    edtHowMin->setEnabled(chkHowMin->isChecked());
    edtHowMax->setEnabled(chkHowMax->isChecked());
}

// Matches each limit's edits to its box and leaves their text alone, so a limit switched off and
// on again keeps its numbers. The save checks the boxes and does not send the text of an unticked
// limit.
void TfmTransactParamsHowInfo::updateLimits()
{
    if (!chkUserMonth)
        return;
    // The last two entries have no sum edit; the null pointer marks that and is tested before use.
    for (auto [box, count, amount] : {std::tuple<QCheckBox*, QLineEdit*, QLineEdit*>{chkDay, edtDayCount, edtDayAmount},
                                      {chkMonth, edtMonthCount, edtMonthAmount},
                                      {chkUserDay, edtUserDayCount, nullptr},
                                      {chkUserMonth, edtUserMonthCount, nullptr}}) {
        count->setEnabled(box->isChecked());
        if (amount)
            amount->setEnabled(box->isChecked());
    }
}

// Recomputes the whole export page from its boxes and radio buttons, so it can be called after any
// change and in any order. Qt keeps a child disabled while its parent is, so the inner conditions
// need not repeat the outer ones. For example, with export on, the formula chosen and the
// gateway's commission included, pnlExcess opens; switching to another commission choice closes it
// together with gbAddHow.
void TfmTransactParamsHowInfo::updateExport()
{
    if (!pnlExcess || !Compensation.Group || !Compensation.pnlFormula)
        return;   // still being built
    const bool on = chkExport->isChecked();
    Commission.Group->setEnabled(on);
    Compensation.Group->setEnabled(on);
    const bool comFormula = Commission.rbFormula->isChecked();
    Commission.pnlFormula->setEnabled(comFormula);
    gbAddHow->setEnabled(comFormula);
    pnlExcess->setEnabled(comFormula && rbHowIncluded->isChecked());
    Commission.edtMin->setEnabled(comFormula && Commission.chkMin->isChecked());
    Commission.edtMax->setEnabled(comFormula && Commission.chkMax->isChecked());
    const bool cmpFormula = Compensation.rbFormula->isChecked();
    Compensation.pnlFormula->setEnabled(cmpFormula);
    Compensation.edtMin->setEnabled(cmpFormula && Compensation.chkMin->isChecked());
    Compensation.edtMax->setEnabled(cmpFormula && Compensation.chkMax->isChecked());
}

// Loads everything the dialog shows, in a fixed order: gateways, form fields and keyword lists
// first, stored setting last, since loadSetting can only select and tick items that are already
// there. Gives false only when a keyword list fails. Other failed requests leave their part empty
// or at its start values, and the dialog still opens.
bool TfmTransactParamsHowInfo::Prepare()
{
    // The gateways, in the order the server lists them.
    if (dmApi && dmApi->LoadDB) {
        IResultCMDPtr res;
        IHybridArrayPtr map;
        dmApi->LoadDB->LoadListHows(res, map);
        if (map) {
            const QSignalBlocker block(cbHow);
            const TArrayOfNames names = map->GetNames();
            // Each entry shows the code and the name but carries the code alone as its value: code
            // "7" with the name "Bank" shows "7: Bank" and is saved as "7".
            for (int i = 0; i < map->GetCount(); ++i)
                ComboAddItem(cbHow, names[i] + QStringLiteral(": ") + map->GetItems(i).toString(), names[i]);
            // Nothing is preselected, so a new setting cannot be saved under the first gateway by
            // accident: btnSaveClick refuses an empty choice.
            cbHow->setCurrentIndex(-1);
            if (!FHow.isEmpty())
                ComboSetValue(cbHow, FHow);
        }
    }

    // The fields come in unticked; loadSetting ticks the stored ones later.
    if (FIsEdit || !FFormNum.isEmpty())
        loadFields(FFormNum, {});

    if (!loadKeywordLists())
        return false;

    // A new setting opens with the gateway blocks off whatever type is shown first.
    if (!FHow.isEmpty()) {
        // Runs for editing and for cloning. A clone reads the source's templates and values under
        // the original gateway and form, while the save uses the gateway then selected and the
        // current form number.
        loadFormHowFields();
        loadSetting();
    }
    updateLimits();
    updateExport();
    return true;
}

// Fills each combo with the values the save command accepts for one parameter and selects the
// first of them. The first failure is shown and ends the loading, and EditParamHowForForm then
// does not open the dialog: without the lists, the codes of a stored setting could be neither
// shown nor sent back.
bool TfmTransactParamsHowInfo::loadKeywordLists()
{
    const std::pair<QComboBox*, QString> lists[] = {
        {cbCalcType, QStringLiteral("how_calculation_type")},
        {cbHowPercentType, QStringLiteral("how_commission_percent_type")},
        {cbHowRound, QStringLiteral("how_commission_rounding")},
        {Commission.cbPercentType, QStringLiteral("export_commission_percent_type")},
        {Commission.cbPercentRule, QStringLiteral("export_commission_percent_rule")},
        {Commission.cbRound, QStringLiteral("export_commission_rounding")},
        {Compensation.cbPercentType, QStringLiteral("export_compensation_percent_type")},
        {Compensation.cbPercentRule, QStringLiteral("export_compensation_percent_rule")},
        {Compensation.cbRound, QStringLiteral("export_compensation_rounding")},
    };
    for (const auto& [combo, param] : lists) {
        QString err;
        bool ok = false;
        // An exception is turned into the same error text and result as an ordinary refusal, so
        // both take the path below.
        try {
            ok = TLocalData::LoadToComboBox(combo, SaveCmd, false, err, param);
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
        if (!ok) {
            ShowError(err);
            return false;
        }
        // Keeps this selection from calling updateHowBlocks through cbCalcType. loadSetting calls
        // it directly once the stored type is known.
        const QSignalBlocker block(combo);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    return true;
}

// Rebuilds the list of recipient fields for `form`, ticking those whose numbers are in
// `keepTicked`. The list is cleared before the request, so after a failure it is empty and does
// not show the fields of another form.
void TfmTransactParamsHowInfo::loadFields(const QString& form, const QList<QString>& keepTicked)
{
    lbFields->clear();
    if (!dmApi)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("type_data"), QStringLiteral("fields"));
    params->SetItems(QStringLiteral("form"), form);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // Each step needs the result of the one before it, so the chain stops at the first failure
    // with its reason in `err`. Both columns are required here, because a row without its number
    // could not be saved.
    if (!dmApi->SendCMDUI(QStringLiteral("Запрос параметров транзакции"), QStringLiteral("getparams_transact"),
                          kTransactScript, params, 2, 100, res, err)
        || !listload::NamedTable(res, QStringLiteral("fields"), table, err)
        || !listload::HasColumns(table, {QStringLiteral("f_name"), QStringLiteral("f_field")}, err)) {
        ShowError(err);
        return;
    }
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString number = cell(table, row, QStringLiteral("f_field"));
        auto* item = new QListWidgetItem(ShownText(cell(table, row, QStringLiteral("f_name")), QStringLiteral("ru")),
                                         lbFields);
        // The number, not the caption, identifies the field: ticking, saving and keeping ticks
        // across forms all compare this value, so captions may repeat or be translated.
        item->setData(Qt::UserRole, number);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(keepTicked.contains(number) ? Qt::Checked : Qt::Unchecked);
    }
}

// Joins the ticked numbers in list order, whatever order they were ticked in: ticking 3 and then 1
// in a list of 1, 2, 3 gives "1,3". With nothing ticked the result is empty. loadSetting splits
// the same format on reading.
QString TfmTransactParamsHowInfo::fieldNumbers() const
{
    QStringList numbers;
    for (int i = 0; i < lbFields->count(); ++i)
        if (lbFields->item(i)->checkState() == Qt::Checked)
            numbers.append(lbFields->item(i)->data(Qt::UserRole).toString());
    return numbers.join(QLatin1Char(','));
}

// Reads the stored setting and spreads it over the pages. It relies on the combos and the field
// list being filled already, and on the order of ticking and writing text, since ticking or
// unticking some boxes changes their edits.
void TfmTransactParamsHowInfo::loadSetting()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("form"), FFormNum);
    params->SetItems(QStringLiteral("how"), FHow);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr t;
    if (!dmApi
        || !dmApi->SendCMDUI(QStringLiteral("Получение параметров шлюза для формы"),
                             QStringLiteral("adm_getparams_how_operator"), kAdminScript, params, 2, 100, res, err)
        || !listload::NamedTable(res, QStringLiteral("how_info"), t, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }
    // No row means that nothing is stored for this pair. It is not an error, and the widgets keep
    // the values they were built with.
    if (t->GetRowCount() == 0)
        return;
    auto v = [&](const char* column) { return cell(t, 0, QLatin1String(column)); };

    chkActive->setChecked(v("active") == QLatin1String("1"));
    edtHowNum->setText(v("how_num"));
    edtOperatorId->setText(v("operator_id"));
    for (auto [column, box, edit] : {std::tuple<const char*, QCheckBox*, THowAmountField*>{"min_summ", chkMinSumm, edtMinSumm},
                                     {"max_summ", chkMaxSumm, edtMaxSumm}}) {
        // The text may come before the box because bindBox was told not to zero these edits.
        // "50.00" gives a ticked box with the sum open; "0" or an empty value leaves the box
        // unticked and the edit disabled.
        edit->SetWireText(v(column));
        box->setChecked(number(v(column)) > 0);
    }

    ComboSetValue(cbCalcType, v("how_calculation_type"));
    // Called directly because selecting the stored type may change nothing: if it is the first
    // item, loadKeywordLists has already selected it and no signal fires.
    updateHowBlocks();
    // The gateway's commission and the reward are filled for type "0" only. With another type the
    // commission block is closed and the save sends zeros for its percent and sums.
    if (v("how_calculation_type") == QLatin1String("0")) {
        // The trip through a number drops trailing zeros and turns an empty value into zero:
        // "2.5000" shows as 2.5 and "" as 0.
        edtHowPercent->SetWireText(QString::number(number(v("how_commission_percent")), 'g', 15));
        edtHowPlus->SetWireText(v("how_commission_plusmoney"));
        for (auto [column, box, edit] :
             {std::tuple<const char*, QCheckBox*, THowAmountField*>{"how_commission_minlimit", chkHowMin, edtHowMin},
              {"how_commission_maxlimit", chkHowMax, edtHowMax}}) {
            // Starts from the "off" state, then switches on only for a bound above zero. "150.00"
            // reads as 150, so the text is set, the box ticked and the edit opened. An empty value
            // becomes "0.00", fails the test and stays off.
            box->setChecked(false);
            edit->setEnabled(false);
            double bound = 0;
            const QString wire = v(column).isEmpty() ? QStringLiteral("0.00") : v(column);
            if (ReadDecimal(wire, bound) && bound > 0) {
                edit->SetWire(wire);
                box->setChecked(true);
                edit->setEnabled(true);
            }
        }
        ComboSetValue(cbHowPercentType, v("how_commission_percent_type"));
        ComboSetValue(cbHowRound, v("how_commission_rounding"));
        // The compensation is shown, not typed: the program's form of the server's values.
        const auto shown = [&](const char* column) {
            return FormatAmountText(v(column).isEmpty() ? QStringLiteral("0.00") : v(column));
        };
        edtCmpPercent->setText(FormatAmountText(QString::number(number(v("how_compensation_percent")), 'g', 15), 2,
                                                Decimal::Decimals));
        edtCmpPlus->setText(shown("how_compensation_plusmoney"));
        edtCmpMin->setText(shown("how_compensation_minlimit"));
        edtCmpMax->setText(shown("how_compensation_maxlimit"));
        // The reward's percent type and rounding have no lists of their own: they read by the words of the export
        // reward's lists, which carry the same codes.
        edtCmpPercentType->setText(
            codenames::ChoiceWords(Compensation.cbPercentType).Word(v("how_compensation_percent_type")));
        edtCmpRound->setText(codenames::ChoiceWords(Compensation.cbRound).Word(v("how_compensation_rounding")));
    }
    memDetails->setPlainText(v("details"));

    for (auto [count, amount, box, countEdit, amountEdit] :
         {std::tuple<const char*, const char*, QCheckBox*, QLineEdit*, THowAmountField*>{
              "limit_fields_count_day", "limit_fields_amount_day", chkDay, edtDayCount, edtDayAmount},
          {"limit_fields_count_month", "limit_fields_amount_month", chkMonth, edtMonthCount, edtMonthAmount}}) {
        // Either number is enough to tick the limit: a count of "0" with a sum of "5000.00" shows
        // a ticked box, the count 0 and the sum. When both are zero the widgets stay as built,
        // unticked and at 0. Ticking runs updateLimits, which opens the edits.
        if (number(v(count)) != 0 || number(v(amount)) != 0) {
            box->setChecked(true);
            countEdit->setText(zeroIfEmpty(v(count)));
            amountEdit->SetWire(v(amount));
        }
    }
    for (auto [column, box, edit] :
         {std::tuple<const char*, QCheckBox*, QLineEdit*>{"limit_fields_count_day_from_user", chkUserDay, edtUserDayCount},
          {"limit_fields_count_month_from_user", chkUserMonth, edtUserMonthCount}}) {
        if (number(v(column)) != 0) {
            box->setChecked(true);
            edit->setText(v(column));
        }
    }
    // Ticks are set in both directions, so the stored list replaces whatever loadFields left.
    // Empty parts are skipped, so an empty value ticks nothing.
    const QStringList ticked = v("limit_fields").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < lbFields->count(); ++i) {
        QListWidgetItem* item = lbFields->item(i);
        item->setCheckState(ticked.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }

    chkExport->setChecked(v("export_active") == QLatin1String("1"));
    for (TExportGroup* g : {&Commission, &Compensation}) {
        auto gv = [&](const char* suffix) { return cell(t, 0, g->Prefix + QLatin1Char('_') + QLatin1String(suffix)); };
        // Two stored flags make one choice of three. Access "0" means none, whatever config says;
        // otherwise config "1" means the formula and anything else the gateway's own settings.
        // btnSaveClick writes the reverse: 0 and 0, 1 and 1, or 1 and 0.
        if (gv("access") == QLatin1String("0"))
            g->rbNone->setChecked(true);
        else if (gv("config") == QLatin1String("1"))
            g->rbFormula->setChecked(true);
        else
            g->rbAsHow->setChecked(true);
        g->edtPercent->SetWire(gv("percent"));
        g->edtPlus->SetWire(gv("plusmoney"));
        g->edtMin->SetWire(gv("minlimit"));
        g->edtMax->SetWire(gv("maxlimit"));
        g->chkMin->setChecked(number(gv("minlimit")) > 0);
        g->chkMax->setChecked(number(gv("maxlimit")) > 0);
        // The box's toggle zeroes an unticked commission bound; the loaded text stays as it came.
        g->edtMin->SetWire(gv("minlimit"));
        g->edtMax->SetWire(gv("maxlimit"));
        ComboSetValue(g->cbPercentType, gv("percent_type"));
        ComboSetValue(g->cbPercentRule, gv("percent_rule"));
        ComboSetValue(g->cbRound, gv("rounding"));
    }
    // Only an explicit "0" selects the included variant; a missing or empty value falls to adding
    // the commission, which is also the starting choice.
    if (v("export_commission_add_how_commission") == QLatin1String("0"))
        rbHowIncluded->setChecked(true);
    else
        rbAddHow->setChecked(true);
    TExcessChoice{rbExcessUp, rbExcessLoss, rbExcessError}.Show(v("export_commission_excess_how_commission"), rbAddHow);
}

// Moves a clone to another form. Cancelling or picking the current form changes nothing. The other
// pages keep their values; only the field list is reloaded, because field numbers belong to a
// form.
void TfmTransactParamsHowInfo::btnFormClick()
{
    QString num;
    QString caption;
    if (!SelectForm(FFormsTable, num, caption, this) || num == FFormNum)
        return;
    // The recipient is identified by fields of the form the setting is saved for.
    QStringList ticked;
    // Collected before loadFields clears the list. A field of the new form that has the same
    // number as a ticked one stays ticked; numbers the new form lacks drop out.
    for (int i = 0; i < lbFields->count(); ++i)
        if (lbFields->item(i)->checkState() == Qt::Checked)
            ticked.append(lbFields->item(i)->data(Qt::UserRole).toString());
    FFormNum = num;
    edtForm->setText(caption);
    loadFields(FFormNum, ticked);
}

// Works in three steps: check the two required choices and every input that will be sent, send the
// setting, then send the field templates. The dialog closes only after both commands succeed; each
// earlier exit leaves it open with what was typed.
void TfmTransactParamsHowInfo::btnSaveClick()
{
    const QString how = ComboGetValue(cbHow);
    if (how.isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать шлюз."));
        return;
    }
    const QString calc = ComboGetValue(cbCalcType);
    if (calc.isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать тип расчета комиссий."));
        return;
    }
    // Taken once, so the check of the inputs and the values sent below agree on whether the
    // gateway's commission counts.
    const bool block = gbHowCommission->isEnabled();
    // Every input that goes out is read first; a refused one keeps the dialog open with its page shown.
    QList<TAmountField*> sent;
    if (block)
        sent << edtHowPercent << edtHowPlus;
    if (block && chkHowMin->isChecked())
        sent << edtHowMin;
    if (block && chkHowMax->isChecked())
        sent << edtHowMax;
    if (chkMinSumm->isChecked())
        sent << edtMinSumm;
    if (chkMaxSumm->isChecked())
        sent << edtMaxSumm;
    if (chkDay->isChecked())
        sent << edtDayCount << edtDayAmount;
    if (chkMonth->isChecked())
        sent << edtMonthCount << edtMonthAmount;
    if (chkUserDay->isChecked())
        sent << edtUserDayCount;
    if (chkUserMonth->isChecked())
        sent << edtUserMonthCount;
    // The percent and additional sum are checked for both sides even when the side is set to
    // "none", because they are sent in any case. The reward's bounds are checked regardless of
    // their boxes for the same reason; the commission's only when ticked.
    for (TExportGroup* g : {&Commission, &Compensation}) {
        sent << g->edtPercent << g->edtPlus;
        if (g == &Compensation || g->chkMin->isChecked())
            sent << g->edtMin;
        if (g == &Compensation || g->chkMax->isChecked())
            sent << g->edtMax;
    }
    QString wire;
    // Take is used here for its verdict: the first refused input ends the save before anything is
    // sent. The text it gives is not kept, and the values are read again below through Wire and
    // WireNumber. An input added to the parameters should be added to `sent` too, or it goes out
    // unchecked.
    for (TAmountField* input : sent)
        if (!input->Take(wire))
            return;
    const QString zero = QStringLiteral("0");
    IHybridArrayPtr p = CreateHybridArray();
    // A shorthand for the fixed parameter names. Switched-off values are sent as zeros and not
    // left out, so the command carries a value for each limit on the page.
    auto set = [&](const char* name, const QString& value) { p->SetItems(QLatin1String(name), value); };
    set("form", FFormNum);
    set("how", how);
    set("active", chkActive->isChecked() ? QStringLiteral("1") : zero);
    set("how_num", edtHowNum->text());
    set("operator_id", edtOperatorId->text().trimmed());
    set("how_calculation_type", calc);
    set("how_commission_percent", block ? edtHowPercent->Wire() : zero);
    set("how_commission_plusmoney", block ? edtHowPlus->Wire() : zero);
    set("how_commission_percent_type", ComboGetValue(cbHowPercentType));
    set("how_commission_rounding", ComboGetValue(cbHowRound));
    set("how_commission_minlimit", chkHowMin->isChecked() && block ? edtHowMin->Wire() : zero);
    // An unticked maximum must reach the server, or the old bound would stay.
    set("how_commission_maxlimit", chkHowMax->isChecked() && block ? edtHowMax->Wire() : zero);
    set("min_summ", chkMinSumm->isChecked() ? edtMinSumm->WireNumber() : zero);
    set("max_summ", chkMaxSumm->isChecked() ? edtMaxSumm->WireNumber() : zero);
    set("limit_fields", fieldNumbers());
    set("limit_fields_count_day", chkDay->isChecked() ? zeroIfEmpty(edtDayCount->Wire()) : zero);
    set("limit_fields_amount_day", chkDay->isChecked() ? zeroIfEmpty(edtDayAmount->Wire()) : zero);
    set("limit_fields_count_month", chkMonth->isChecked() ? zeroIfEmpty(edtMonthCount->Wire()) : zero);
    set("limit_fields_amount_month", chkMonth->isChecked() ? zeroIfEmpty(edtMonthAmount->Wire()) : zero);
    set("limit_fields_count_day_from_user",
        chkUserDay->isChecked() ? zeroIfEmpty(edtUserDayCount->Wire()) : zero);
    set("limit_fields_count_month_from_user",
        chkUserMonth->isChecked() ? zeroIfEmpty(edtUserMonthCount->Wire()) : zero);
    set("export_active", chkExport->isChecked() ? QStringLiteral("1") : zero);
    for (TExportGroup* g : {&Commission, &Compensation}) {
        const QString pre = g->Prefix + QLatin1Char('_');
        const bool commission = g == &Commission;
        p->SetItems(pre + QStringLiteral("access"), g->rbNone->isChecked() ? zero : QStringLiteral("1"));
        p->SetItems(pre + QStringLiteral("config"), g->rbFormula->isChecked() ? QStringLiteral("1") : zero);
        if (commission) {
            p->SetItems(pre + QStringLiteral("add_how_commission"), rbAddHow->isChecked() ? QStringLiteral("1") : zero);
            // The excess choice has a meaning only when the gateway's commission is included, so
            // with the adding variant the parameter is left out altogether.
            if (!rbAddHow->isChecked())
                p->SetItems(pre + QStringLiteral("excess_how_commission"),
                            TExcessChoice{rbExcessUp, rbExcessLoss, rbExcessError}.Code());
        }
        p->SetItems(pre + QStringLiteral("percent"), g->edtPercent->Wire());
        p->SetItems(pre + QStringLiteral("plusmoney"), g->edtPlus->Wire());
        // Used for an unticked bound of the commission. The reward's bounds go out as typed,
        // ticked or not.
        const QString none = QStringLiteral("0.00");
        p->SetItems(pre + QStringLiteral("minlimit"),
                    !commission || g->chkMin->isChecked() ? g->edtMin->Wire() : none);
        p->SetItems(pre + QStringLiteral("maxlimit"),
                    !commission || g->chkMax->isChecked() ? g->edtMax->Wire() : none);
        p->SetItems(pre + QStringLiteral("percent_type"), ComboGetValue(g->cbPercentType));
        p->SetItems(pre + QStringLiteral("percent_rule"), ComboGetValue(g->cbPercentRule));
        p->SetItems(pre + QStringLiteral("rounding"), ComboGetValue(g->cbRound));
    }

    IResultCMDPtr res;
    QString err;
    // The null test comes first, so the request is not attempted without a connection object; the
    // message below then uses a fixed text, as `err` has not been filled.
    if (!dmApi
        || !dmApi->SendCMDUI(QStringLiteral("Редактирование шлюза для формы"), SaveCmd, kAdminScript, p, 2, 100, res,
                             err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }
    QString reason;
    // A second command, sent after the setting has been accepted. If it fails, the setting is
    // already stored while the dialog stays open; pressing the button again sends both.
    if (!SaveFormHowFields(reason)) {
        ShowError(QStringLiteral("Данные вкладки \"Поля\", не удается сохранить! ") + reason);
        return;
    }
    accept();
}

// Gives true only when both the setting and its templates were saved. A cancelled dialog and a
// failed preparation both give false, so the caller cannot tell them apart by the result; the
// failure has already been shown.
bool EditParamHowForForm(const QString& formCaption, const QString& formNum, const QString& how,
                         TMemTable* formsTable, bool isEdit, QWidget* parent)
{
    TfmTransactParamsHowInfo dialog(formCaption, formNum, how, formsTable, isEdit, parent);
    if (!dialog.Prepare())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}

// ---- The form picker -----------------------------------------------------------------------------------------

TfmAdmFormsList::TfmAdmFormsList(TMemTable* formsTable, QWidget* parent) : QDialog(parent), FTable(formsTable)
{
    setObjectName(QStringLiteral("fmAdmFormsList"));
    setWindowTitle(QStringLiteral("Список платежных форм"));
    Grid = howInfoNamed(new TGrid(this), "DBGridForms");
    // The grid works directly on the caller's table: a refresh replaces its rows, and SelectForm
    // reads its current record after the dialog closes.
    Grid->SetTable(FTable);
    codenames::ShowCodeWords(*Grid, QStringLiteral("validation_status"), FormValidationWords());
    btnRefresh = howInfoNamed(new QPushButton(QStringLiteral("Обновить"), this), "btnRefresh");
    btnSelect = howInfoNamed(new QPushButton(QStringLiteral("Выбрать"), this), "btnSelect");
    btnSelect->setDefault(true);
    btnCancel = howInfoNamed(new QPushButton(QStringLiteral("Отмена"), this), "btnCancel");
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { Fetch(); }); });
    // Closes only when there is a row to take, so an empty list leaves the dialog open.
    connect(btnSelect, &QPushButton::clicked, this, [this] {
        if (FTable->Active() && !FTable->IsEmpty())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the button and not straight to accept, so a double click passes the same test.
    connect(Grid->View(), &QAbstractItemView::doubleClicked, btnSelect, &QPushButton::click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(760, 480);
}

TfmAdmFormsList::~TfmAdmFormsList() = default;

// Reuses rows the caller's table already holds and asks the server only when there are none, so
// repeated picks with one table do not repeat the request. The refresh button is the way to renew
// a filled list. Either way the first row becomes current.
void TfmAdmFormsList::Prepare()
{
    if (!FTable->Active() || FTable->IsEmpty())
        Fetch();
    else
        applyLayout();
    if (FTable->Active() && !FTable->IsEmpty())
        FTable->SetRecNo(0);
}

// Must follow each filling of the table as well as its first showing, since the stored widths and
// hidden columns are applied to the columns the grid has at that moment. A service column that the
// reply lacks is skipped.
void TfmAdmFormsList::applyLayout()
{
    TFace::LoadStringWidth(*Grid, GridKeyName);
    for (const char* hidden : {"active", "accept", "status_form"}) {
        const int f = FTable->FindField(QLatin1String(hidden));
        if (f >= 0)
            Grid->SetColumnVisible(f, false);
    }
}

// Replaces the table's rows with a fresh list. When the request fails or the reply has no such
// table, the copy is not reached and the old rows stay in place.
bool TfmAdmFormsList::Fetch()
{
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    if (!dmApi
        || !dmApi->SendCMDUI(QStringLiteral("Получение списка операторов"), QStringLiteral("getlist_transact"),
                             kTransactScript, CreateHybridArray(), 2, 100, res, err)
        || !listload::NamedTable(res, QStringLiteral("forms"), table, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return false;
    }
    if (!CopyTo(table, *FTable, nullptr, err)) {
        ShowError(err);
        return false;
    }
    applyLayout();
    if (!FTable->IsEmpty())
        FTable->SetRecNo(0);
    return true;
}

// QDialog brings accept, reject and closing the window here, so the column widths are kept
// whichever way the picker ends. A failed store is only logged and does not stop the closing. A
// grid without columns is skipped, as it has no widths to keep.
void TfmAdmFormsList::done(int result)
{
    QString reason;
    if (Grid->FieldCount() > 0 && !TFace::SaveStringWidth(*Grid, GridKeyName, reason) && dmApi && dmApi->Log())
        dmApi->Log()->WriteWarning(reason);
    QDialog::done(result);
}

// Without a table from the caller the picker uses a local one that lasts for this call, so each
// call loads the list anew. `formNum` and `formCaption` are written only on success; with false
// they keep their old values.
bool SelectForm(TMemTable* formsTable, QString& formNum, QString& formCaption, QWidget* parent)
{
    TMemTable local;
    // `local` is declared before the picker and so outlives it, which the picker needs because it
    // holds only a pointer.
    TfmAdmFormsList picker(formsTable ? formsTable : &local, parent);
    picker.Prepare();
    if (ExecModal(picker) != QDialog::Accepted)
        return false;
    TMemTable* t = formsTable ? formsTable : &local;
    if (!t->Active() || t->IsEmpty())
        return false;
    formNum = t->Value(QStringLiteral("form")).toString();
    // Form "15" named "Phone" gives the caption "15 - Phone".
    formCaption = formNum + QStringLiteral(" - ") + t->Value(QStringLiteral("name")).toString();
    return true;
}

// ---- Field templates -----------------------------------------------------------------------------------------

namespace {

// Serves both as the command that reads the templates and as the key of the stored column widths,
// so changing it for one purpose changes the other.
const QString kFieldsKey = QStringLiteral("getlist_form_how_fields");

// Column names with their captions, in the order they are written to the header part of the saved
// document.
const std::pair<const char*, const char*> kFieldColumns[] = {
    {"name", "Наименование"}, {"template", "Шаблон"}, {"type", "Номер типа"}, {"type_text", "Тип"}};

} // namespace

// Shows the template rows held in FFields. The table is not yet active here; it gets its columns
// and rows in loadFormHowFields, so the buttons that need a row start disabled.
QWidget* TfmTransactParamsHowInfo::buildFieldsTab()
{
    auto* tab = howInfoNamed(new QWidget, "tsFields");
    auto* root = new QVBoxLayout(tab);
    auto* hint = new QLabel(QStringLiteral("Задайте настройку того, как поля передаются оператору.\n"
                                           "Значение нашего поля подставляется шаблоном <field> (номер поля в угловых "
                                           "скобках), например, первое поле в шаблоне будет выглядеть как <1>."),
                            tab);
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    root->addWidget(hint);
    auto* body = new QHBoxLayout;
    grdFields = howInfoNamed(new TGrid(tab), "grdFields");
    grdFields->SetTable(FFields.get());
    body->addWidget(grdFields, 1);
    auto* buttons = new QVBoxLayout;
    // Every button made here runs its handler through GuardedAction, as the double click on the
    // grid does.
    auto button = [&](const char* name, const QString& caption, const std::function<void()>& handler) {
        auto* b = howInfoNamed(new QPushButton(caption, tab), name);
        connect(b, &QPushButton::clicked, this, [handler] { GuardedAction(handler); });
        buttons->addWidget(b);
        return b;
    };
    btnFieldsAdd = button("btnFieldsAdd", QStringLiteral("Добавить"), [this] { btnFieldsAddClick(); });
    btnFieldsEdit = button("btnFieldsEdit", QStringLiteral("Изменить"), [this] { btnFieldsEditClick(otEdit); });
    // Cloning is the row editor in adding mode: it starts from the current row but ends in a new
    // one.
    btnFieldsClone = button("btnFieldsClone", QStringLiteral("Клонировать"), [this] { btnFieldsEditClick(otAdd); });
    btnFieldsDel = button("btnFieldsDel", QStringLiteral("Удалить"), [this] { btnFieldsDelClick(); });
    btnFieldsUp = button("btnFieldsUp", QStringLiteral("Вверх"), [this] { moveField(-1); });
    btnFieldsDown = button("btnFieldsDown", QStringLiteral("Вниз"), [this] { moveField(1); });
    RzBitBtn1 = button("RzBitBtn1", QStringLiteral("Экспорт в Excel"), [this] { exportFields(); });
    buttons->addStretch(1);
    body->addLayout(buttons);
    root->addLayout(body, 1);
    connect(grdFields->View(), &QAbstractItemView::doubleClicked, this,
            [this] { GuardedAction([this] { btnFieldsEditClick(otEdit); }); });
    updateFieldButtons();
    return tab;
}

// Called after each change of the row count. The add button is not in the list: it stays enabled,
// and its handler checks the table itself.
void TfmTransactParamsHowInfo::updateFieldButtons()
{
    const bool rows = FFields->Active() && !FFields->IsEmpty();
    for (QPushButton* b : {btnFieldsEdit, btnFieldsDel, btnFieldsUp, btnFieldsDown, btnFieldsClone})
        b->setEnabled(rows);
}

// Loads the template rows of the current gateway and form into FFields. Only a complete success
// sets FFieldsLoaded, and SaveFormHowFields sends nothing without it, so a failed load cannot
// overwrite the server's rows with an empty table.
void TfmTransactParamsHowInfo::loadFormHowFields()
{
    QString reason;
    // On a repeated load the widths are stored before the copy replaces the columns. On the first
    // load the grid has no columns and this is skipped.
    if (grdFields->FieldCount() > 0)
        TFace::SaveStringWidth(*grdFields, kFieldsKey, reason);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("how"), FHow);
    params->SetItems(QStringLiteral("form"), FFormNum);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    if (!dmApi
        || !dmApi->SendCMDUI(QStringLiteral("Получение полей формы шлюза"), kFieldsKey, kTransactScript, params, 2,
                             100, res, err)
        || !listload::NamedTable(res, QStringLiteral("form_how_fields"), table, err)
        || !CopyTo(table, *FFields, nullptr, true, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }
    FFieldsLoaded = true;
    TFace::LoadStringWidth(*grdFields, kFieldsKey, table);
    // Readable widths for the captions and long kind texts; a wider stored width stays.
    for (const auto& [name, width] : {std::pair<const char*, int>{"name", 160}, {"template", 160}, {"type", 90},
                                      {"type_text", 330}}) {
        const int f = FFields->FindField(QLatin1String(name));
        // Raises narrow columns to the minimum and never shrinks one: a stored width of 100 for
        // "template" becomes 160, while 240 stays.
        if (f >= 0 && grdFields->ColumnWidth(f) < width)
            grdFields->SetColumnWidth(f, width);
    }
    if (!FFields->IsEmpty())
        FFields->SetRecNo(0);
    updateFieldButtons();
}

void TfmTransactParamsHowInfo::btnFieldsAddClick()
{
    // A table that was never loaded has no columns to write a row into, which is the case for a
    // newly added setting.
    if (!FFields->Active()) {
        ShowError(QStringLiteral("Поля можно добавить после сохранения настройки шлюза на форму."));
        return;
    }
    AddFieldFormHowFields(*FFields, this);
    updateFieldButtons();
}

// otEdit changes the current row, and otAdd uses it as the pattern for a new one. The buttons are
// refreshed even after a cancel, which does no harm.
void TfmTransactParamsHowInfo::btnFieldsEditClick(TOperationType mode)
{
    if (!FFields->Active() || FFields->IsEmpty())
        return;
    EditFieldFormHowFields(*FFields, mode, this);
    updateFieldButtons();
}

// Removes the row from the memory table only; the server learns of it when the dialog is saved.
void TfmTransactParamsHowInfo::btnFieldsDelClick()
{
    if (!FFields->Active() || FFields->IsEmpty())
        return;
    FFields->Delete();
    updateFieldButtons();
}

// Swaps the current row with its neighbour, and the new order reaches the server because the
// document is written row by row. With three rows, moving row 2 by -1 swaps rows 2 and 1 (counted
// from 0). Row 0 moved up gives -1 and row 2 moved down gives 3; both are outside the table and
// nothing happens.
void TfmTransactParamsHowInfo::moveField(int step)
{
    if (!FFields->Active() || FFields->IsEmpty())
        return;
    const int from = FFields->RecNo();
    const int to = from + step;
    if (to < 0 || to >= FFields->RecordCount())
        return;
    // Swap the two rows' values field by field.
    std::vector<QVariant> a, b;
    for (int f = 0; f < FFields->FieldCount(); ++f)
        a.push_back(FFields->Value(f));
    // The first row has been copied by now, since Value reads the current record and moving to the
    // neighbour changes which one that is.
    FFields->SetRecNo(to);
    for (int f = 0; f < FFields->FieldCount(); ++f)
        b.push_back(FFields->Value(f));
    // Each row is written inside its own Edit and Post, before the current record moves on.
    FFields->Edit();
    for (int f = 0; f < FFields->FieldCount(); ++f)
        FFields->SetValue(f, a[size_t(f)]);
    FFields->Post();
    FFields->SetRecNo(from);
    FFields->Edit();
    for (int f = 0; f < FFields->FieldCount(); ++f)
        FFields->SetValue(f, b[size_t(f)]);
    FFields->Post();
    // The selection follows the moved row, so pressing the same button again carries it further.
    FFields->SetRecNo(to);
}

void TfmTransactParamsHowInfo::exportFields()
{
    if (!FFields->Active())
        return;
    ExportGridToChosenXls(*grdFields, this);
}

// Writes the template rows as an XML text shaped like a server reply: a fixed status part, then
// the table with its header and one "colvalues" element per row. An inactive table gives a
// document with zero rows.
QString TfmTransactParamsHowInfo::FieldsDocument() const
{
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("response");
    // The converted bytes live until the end of the statement and pugixml copies them, so no
    // pointer is left behind. It also escapes special characters, which matters because the
    // templates contain angle brackets.
    auto text = [&root](const char* name, const QString& value) {
        root.append_child(name).text().set(value.toUtf8().constData());
    };
    text("status", QStringLiteral("2"));
    text("result_text", QStringLiteral("Операция успешно завершена. Список операторов"));
    text("result", QStringLiteral("0"));
    text("date", QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    pugi::xml_node table = root.append_child("table");
    const int rows = FFields->Active() ? FFields->RecordCount() : 0;
    table.append_attribute("name") = "form_how_fields";
    table.append_attribute("row") = rows;
    table.append_attribute("col") = FFields->FieldCount();
    pugi::xml_node names = table.append_child("colnames");
    for (const auto& [name, caption] : kFieldColumns)
        names.append_child(name).text().set(caption);
    // The column names of the table become element names here, which is why SaveFormHowFields
    // checks them before it asks for the document.
    for (int r = 0; r < rows; ++r) {
        pugi::xml_node values = table.append_child("colvalues");
        for (int f = 0; f < FFields->FieldCount(); ++f)
            values.append_child(FFields->FieldDefs()[size_t(f)].Name.toUtf8().constData())
                .text()
                .set(FFields->Cell(r, f).toString().toUtf8().constData());
    }
    text("transact", QStringLiteral("0"));
    text("status_text", QStringLiteral("Команда выполнена"));
    // Without a connection or a current command object the number falls back to "0".
    text("ext_transact", dmApi && dmApi->CMD() ? dmApi->CMD()->GetExtTransact() : QStringLiteral("0"));
    root.append_child("advanced");
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

// Sends the template rows as one document that stands for the whole list. Giving true can also
// mean there was nothing to send. On a refused name, an empty document or a failed command it
// gives false, and btnSaveClick adds `reason` to its message.
bool TfmTransactParamsHowInfo::SaveFormHowFields(QString& reason)
{
    // Never loaded: nothing to send. Loaded and emptied: the empty table must reach the server.
    if (!FFieldsLoaded || !FFields->Active())
        return true;
    // The rows' elements are howInfoNamed after the columns: a name that is none would make a malformed document.
    QStringList columns;
    for (const TFieldDef& def : FFields->FieldDefs())
        columns.append(def.Name);
    if (!CheckElementNames(columns, reason))
        return false;
    const QString document = FieldsDocument();
    if (document.isEmpty()) {
        reason = QStringLiteral("Пустой документ полей");
        return false;
    }
    IHybridArrayPtr params = CreateHybridArray();
    // Takes the gateway from the combo, not from FHow, so a clone stores its templates under the
    // newly chosen gateway, the same one the setting was just saved for.
    params->SetItems(QStringLiteral("how"), ComboGetValue(cbHow));
    params->SetItems(QStringLiteral("form"), FFormNum);
    params->SetItems(QStringLiteral("fields"), Utf8Value(document));
    IResultCMDPtr res;
    return dmApi
           && dmApi->SendCMDUI(QStringLiteral("Сохранение полей формы шлюза"), QStringLiteral("setlist_form_how_fields"),
                               kTransactScript, params, 2, 100, res, reason);
}

// Keeps the grid's column widths on saving and on cancelling alike, since QDialog passes both
// through here. A failure to store them is ignored, and the dialog closes anyway.
void TfmTransactParamsHowInfo::done(int result)
{
    QString reason;
    if (grdFields->FieldCount() > 0)
        TFace::SaveStringWidth(*grdFields, kFieldsKey, reason);
    QDialog::done(result);
}

TFmFieldFormHowFields::TFmFieldFormHowFields(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmFieldFormHowFields"));
    setWindowTitle(QStringLiteral("Поля транзакции"));
    edtName = howInfoNamed(new QLineEdit(this), "edtName");
    edtName->setToolTip(QStringLiteral("Название параметра в платежной форме"));
    edtTemplate = howInfoNamed(new QLineEdit(this), "edtTemplate");
    cbType = howInfoNamed(new QComboBox(this), "cbType");
    // The three codes are fixed here and not loaded from the server. The chosen code goes into the
    // row's "type" and the wording into "type_text".
    ComboAddItem(cbType, QStringLiteral("если список - подставляется индекс"), QStringLiteral("0"));
    ComboAddItem(cbType, QStringLiteral("константа, передаётся как есть"), QStringLiteral("1"));
    ComboAddItem(cbType, QStringLiteral("если список - подставляется текстовое представление"), QStringLiteral("2"));
    // Adding the first item selects it, so the selection is cleared to make the user choose;
    // btnSaveClick refuses the dialog until a type is set.
    cbType->setCurrentIndex(-1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование:"), edtName);
    form->addRow(QStringLiteral("Шаблон:"), edtTemplate);
    form->addRow(QStringLiteral("Тип:"), cbType);
    QHBoxLayout* buttons = saveCancelRow(this, btnSave, btnCancel, [this] { btnSaveClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 160);
}

// Requires a name and a type; the template may stay empty. Nothing is written to the table here:
// the function that opened the dialog does that after it closes as accepted.
void TFmFieldFormHowFields::btnSaveClick()
{
    if (edtName->text().isEmpty()) {
        RefuseTypedField(edtName, QStringLiteral("Не заполнено название поля."));
        return;
    }
    if (cbType->currentIndex() < 0) {
        RefuseTypedField(cbType, QStringLiteral("Не выбран тип поля."));
        return;
    }
    accept();
}

namespace {

// Copies the dialog's values into the current record and posts it. The caller must have called
// Edit or Append first, and that choice decides whether a row is changed or added. Columns the
// table lacks are skipped, so the shape of the server's reply may vary.
void writeField(TMemTable& table, const TFmFieldFormHowFields& d)
{
    const std::pair<const char*, QString> values[] = {{"name", d.edtName->text()},
                                                      {"template", d.edtTemplate->text()},
                                                      {"type", ComboGetValue(d.cbType)},
                                                      {"type_text", d.cbType->currentText()}};
    for (const auto& [name, value] : values)
        if (table.FindField(QLatin1String(name)) >= 0)
            table.SetValue(QLatin1String(name), value);
    table.Post();
}

} // namespace

// Appends only after the dialog is accepted, so cancelling leaves no blank row behind.
bool AddFieldFormHowFields(TMemTable& table, QWidget* parent)
{
    TFmFieldFormHowFields dialog(parent);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    table.Append();
    writeField(table, dialog);
    return true;
}

// Fills the dialog from the current row and writes it back to that row or, in any mode other than
// otEdit, to a new one. An empty table or a cancelled dialog gives false and changes nothing.
bool EditFieldFormHowFields(TMemTable& table, TOperationType mode, QWidget* parent)
{
    if (!table.Active() || table.IsEmpty())
        return false;
    TFmFieldFormHowFields dialog(parent);
    // A clone opens with an empty name while the template and type are copied. As the name is
    // required, the user has to type one for the new row.
    if (mode == otEdit)
        dialog.edtName->setText(table.Value(QStringLiteral("name")).toString());
    if (table.FindField(QStringLiteral("template")) >= 0)
        dialog.edtTemplate->setText(table.Value(QStringLiteral("template")).toString());
    if (table.FindField(QStringLiteral("type")) >= 0)
        ComboSetValue(dialog.cbType, table.Value(QStringLiteral("type")).toString());
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // Comes after the old values were read into the dialog, since Append makes the new, blank
    // record the current one.
    if (mode == otEdit)
        table.Edit();
    else
        table.Append();
    writeField(table, dialog);
    return true;
}
