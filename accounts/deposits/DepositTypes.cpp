/*
 * Shows the list of deposit types and the editor for one of them. LoadDepositsList runs the list
 * dialog, whose settings name the list command and hand over EditTypesDeposits as the edit
 * function. That function builds a TFmDepositTypes, and its Prepare must succeed before Edit runs,
 * because Prepare fills the combo boxes and, for an existing type, the field values. btnSaveClick
 * then checks the input and passes one parameter set to Save.
 */
#include "accounts/deposits/DepositTypes.h"

#include "accounts/deposits/TypeCombos.h"
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/dialogs/PickListSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace {

// The list request, LoadType and btnSaveClick all use this script name, so a change here moves the
// three together.
const QString kDepositTypesScript = QStringLiteral("semtra/velmora.py");
// Besides being the save command, this is the key under which Prepare asks TLocalData for the
// period_reward, reward_in and period_type choices. Changing the text affects those combo boxes as
// well as saving.
const QString kSaveCmd = QStringLiteral("setparams_deposit_type");

// The font is copied, made italic and set back, since QWidget::font() returns a const reference
// that cannot be changed in place.
QLabel* InfoLine(const QString& text, QWidget* parent)
{
    auto* label = Named(new QLabel(text, parent), "lblInfo");
    label->setWordWrap(true);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

} // namespace

// ---- list ------------------------------------------------------------------------------------

TFmDepositList::TFmDepositList(QWidget* parent)
    : TTypeListDialog({.ObjectName = "FmDepositList",
                       .Title = QStringLiteral("Список типов вкладов"),
                       .Size = QSize(820, 420),
                       .Note = QStringLiteral("Чтобы запретить создание вкладов какого-либо типа, снимите у этого "
                                              "типа признак активности."),
                       .FetchTitle = QStringLiteral("Получение списка типов депозитов"),
                       .Command = QStringLiteral("getlist_deposit_type"),
                       .Script = kDepositTypesScript,
                       .GridKey = GridKey,
                       .HiddenColumns = {"edit", "period", "period_text"},
                       .PartialRowsShown = true,
                       .EditType = EditTypesDeposits},
                      parent)
{
}

// The dialog lives on the stack, so it and its child widgets are gone on return; nothing may keep
// a pointer to them.
bool LoadDepositsList(QWidget* parent)
{
    TFmDepositList dialog(parent);
    return ShowTypeList(dialog);
}

// ---- editor ----------------------------------------------------------------------------------

TFmDepositTypes::TFmDepositTypes(const QString& code, TOperationType mode, QWidget* parent)
    : TEditorDialog(mode, parent), FCode(code), FCMD(kSaveCmd)
{
    setObjectName(QStringLiteral("FmDepositTypes"));
    setWindowTitle(QStringLiteral("Создание / редактирование типа вклада"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtNameDeposit = Named(new QLineEdit(this), "edtNameDeposit");
    edtNameDeposit->setMinimumWidth(320);
    form->addRow(QStringLiteral("Название типа вклада:"), edtNameDeposit);
    cbTypeZenk = Named(new QComboBox(this), "cbTypeZenk");
    form->addRow(QStringLiteral("Тип создаваемого счета:"), cbTypeZenk);
    edtPeriod = NewAmountField(this, "edtPeriod", QStringLiteral("Период"), TAmountField::TKind::Whole);
    edtPeriod->setMaximumWidth(80);
    cbPeriodType = Named(new QComboBox(this), "cbPeriodType");
    // The number is capped at 80 pixels, and the stretch factor of 1 gives the rest of the row to
    // the unit.
    auto* period = new QHBoxLayout;
    period->addWidget(edtPeriod);
    period->addWidget(cbPeriodType, 1);
    form->addRow(QStringLiteral("Период:"), period);
    // A rate keeps up to four decimals ("7,125" % a year).
    edtPersentCompensation = NewAmountField(this, "edtPersentCompensation", QStringLiteral("Вознаграждение"));
    // With four decimals and a range of 0 to 100, 12,3456 fits, while 100,5 lies above the upper
    // bound.
    edtPersentCompensation->SetDecimals(4);
    edtPersentCompensation->SetRange(Decimal(), Decimal::fromInt(100));
    edtPersentCompensation->setMaximumWidth(80);
    auto* reward = new QHBoxLayout;
    reward->addWidget(edtPersentCompensation);
    reward->addWidget(new QLabel(QStringLiteral("% годовых"), this));
    reward->addStretch(1);
    form->addRow(QStringLiteral("Вознаграждение:"), reward);
    cbPayCompensation = Named(new QComboBox(this), "cbPayCompensation");
    form->addRow(QStringLiteral("Выплата вознаграждения:"), cbPayCompensation);
    cbWherePayCompencation = Named(new QComboBox(this), "cbWherePayCompencation");
    form->addRow(QStringLiteral("Куда выплачивать вознаграждение:"), cbWherePayCompencation);
    // The payment forms' numbers, digits between commas, none when the list is empty.
    edtForms = NewAmountField(this, "edtForms", QStringLiteral("Формы, через которые можно выводить средства"),
                              TAmountField::TKind::Code);
    // Being optional matters at saving: btnSaveClick has no emptiness check for the forms, unlike
    // the name, reward and period.
    edtForms->SetOptional(true);
    edtForms->SetList(true);
    form->addRow(QStringLiteral("Формы, через которые можно выводить средства:"), edtForms);
    chkIsActiveTypeDeposit = Named(new QCheckBox(QStringLiteral("(разрешено размещение вкладов этого типа)"), this),
                                   "chkIsActiveTypeDeposit");
    form->addRow(QStringLiteral("Тип вклада активен:"), chkIsActiveTypeDeposit);

    // The save button comes from LayOutWithSave, so its click can be connected only after this
    // call.
    btnSave = LayOutWithSave(
        form, nullptr, InfoLine(QStringLiteral("Снятие активности типа вклада не прекращает действующие договоры."), this));

    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Works in three steps: sets which fields can be edited, fills the four combo boxes, then loads
// the type or blanks the form. The lists must come before LoadType, because a stored value can be
// selected only in a box that already has its entries.
bool TFmDepositTypes::Prepare(const QString& editable)
{
    const bool terms = editable.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0;
    // The element type is spelled out because the widgets have different pointer types, from which
    // a braced list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{edtNameDeposit, cbTypeZenk, edtPeriod, cbPeriodType,
                                                      edtPersentCompensation, cbPayCompensation,
                                                      cbWherePayCompencation, edtForms})
        w->setEnabled(terms);
    chkIsActiveTypeDeposit->setEnabled(true);

    QString err;
    bool filled = false;
    // The chain stops at the first list that fails, so err holds the message of that one and later
    // boxes stay unfilled. An exception leaves filled false and ends in the same error box.
    try {
        filled = TLocalData::LoadToComboBox(cbPayCompensation, kSaveCmd, false, err, QStringLiteral("period_reward"))
                 && TLocalData::LoadToComboBox(cbWherePayCompencation, kSaveCmd, false, err,
                                               QStringLiteral("reward_in"))
                 && LoadZenkTypes(err)
                 && TLocalData::LoadToComboBox(cbPeriodType, kSaveCmd, false, err, QStringLiteral("period_type"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!filled) {
        ShowError(err);
        return false;
    }
    // Any mode other than otAdd counts as an existing type and is read by FCode.
    if (OperationType() != otAdd)
        return LoadType();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtNameDeposit, edtPeriod, edtPersentCompensation, edtForms})
        e->clear();
    // Qt selects the first entry when an empty combo box is filled. Index -1 undoes that, so the
    // user has to choose, and btnSaveClick can recognise a missing account type, payout or period
    // unit by an index below 0.
    for (QComboBox* c : {cbTypeZenk, cbPeriodType, cbPayCompensation, cbWherePayCompencation})
        c->setCurrentIndex(-1);
    chkIsActiveTypeDeposit->setChecked(false);
    return true;
}

// Fills cbTypeZenk from a server request instead of TLocalData. It shows no error itself: the text
// goes back through err, and Prepare displays it.
bool TFmDepositTypes::LoadZenkTypes(QString& err)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("deposit"), QStringLiteral("1"));
    IResultCMDPtr res;
    IDataSetPtr t;
    // The order of the checks matters: the reply must be there before its first table is taken,
    // and the table before its columns are checked. The lookups below rely on all three columns
    // being present.
    if (!picklists::Send(QStringLiteral("Получение списка типов счетов"), QStringLiteral("getlist_typezenk"),
                         QStringLiteral("semtra/zenk.py"), params, 1, 0, res, err)
        || !listload::FirstTable(res, t, err)
        || !listload::HasColumns(t, {QStringLiteral("type"), QStringLiteral("pref"), QStringLiteral("descript")},
                                 err))
        return false;
    const int cType = listload::Column(t, QStringLiteral("type"));
    const int cPref = listload::Column(t, QStringLiteral("pref"));
    const int cDescript = listload::Column(t, QStringLiteral("descript"));
    cbTypeZenk->clear();
    // A row with pref A1, descript Term and type 7 is shown as "A1 / Term" and stores 7 as its
    // value. A table without rows leaves the box empty, and btnSaveClick then refuses to save.
    for (int r = 0; r < t->GetRowCount(); ++r)
        ComboAddItem(cbTypeZenk, listload::Cell(t, r, cPref) + QStringLiteral(" / ") + listload::Cell(t, r, cDescript),
                     listload::Cell(t, r, cType));
    return true;
}

// Reads the type by FCode and spreads its fields over the form. A failed request or a reply
// without the params_deposit_type table shows the error box here and makes Prepare return false,
// so the editor does not open.
bool TFmDepositTypes::LoadType()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num"), FCode);
    IResultCMDPtr res;
    IDataSetPtr t;
    QString err;
    const QString table = QStringLiteral("params_deposit_type");
    if (!picklists::Send(QStringLiteral("Получение параметров вклада"), QStringLiteral("getparams_deposit_type"),
                         kDepositTypesScript, params, 1, 0, res, err)
        || !listload::NamedTable(res, table, t, err)) {
        ShowError(err);
        return false;
    }
    auto v = [&](const char* key) { return res->GetTableValue(QLatin1String(key), table); };
    edtNameDeposit->setText(v("name"));
    // The match is by stored value, not by shown text: zenk_stat corresponds to the type column
    // that LoadZenkTypes put into the entries.
    ComboSetValue(cbTypeZenk, v("zenk_stat"));
    edtPeriod->setText(v("period"));
    ComboSetValue(cbPeriodType, v("period_type"));
    edtPersentCompensation->setText(v("percent"));
    ComboSetValue(cbPayCompensation, v("period_reward"));
    ComboSetValue(cbWherePayCompencation, v("reward_in"));
    edtForms->setText(v("forms"));
    // Ticked for the exact text 1; an empty field or another value leaves the box clear.
    chkIsActiveTypeDeposit->setChecked(v("active") == QLatin1String("1"));
    return true;
}

// The first failed check returns, so nothing is sent until all have passed. Emptiness is tested
// before the period is read, which gives a blank period its own message instead of a complaint
// about its characters.
void TFmDepositTypes::btnSaveClick()
{
    // Input errors keep the editor open with every value.
    auto refuse = [](const QString& text) { ShowError(text); };
    if (cbTypeZenk->currentIndex() < 0)
        return refuse(QStringLiteral("Необходимо выбрать тип счета."));
    if (edtNameDeposit->text().isEmpty())
        return refuse(QStringLiteral("Отсутствует название типа вклада."));
    if (edtPersentCompensation->text().isEmpty())
        return refuse(QStringLiteral("Отсутствует вознаграждение."));
    if (edtPeriod->text().isEmpty())
        return refuse(QStringLiteral("Отсутствует значение периода."));
    QString percent, period, forms, error;
    // The error text that Read gives back is replaced by a fixed message. After a false Take, by
    // contrast, this method adds no box of its own.
    if (!edtPeriod->Read(period, error))
        return refuse(QStringLiteral("Недопустимые символы в поле \"Период\"."));
    if (!edtPersentCompensation->Take(percent))
        return;
    if (cbPayCompensation->currentIndex() < 0)
        return refuse(QStringLiteral("Необходимо выбрать тип выплаты вознаграждения."));
    if (cbPeriodType->currentIndex() < 0)
        return refuse(QStringLiteral("Необходимо выбрать тип периода."));
    // A type whose terms are fixed sends its forms back as they came.
    if (!edtForms->isEnabled())
        forms = edtForms->text();
    else if (!edtForms->Take(forms))
        return;

    IHybridArrayPtr params = CreateHybridArray();
    // Fields that Prepare disabled are sent too, with the values LoadType put in them, so the
    // request carries the full set of terms even when just the activity was changed.
    params->SetItems(QStringLiteral("active"),
                     chkIsActiveTypeDeposit->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    params->SetItems(QStringLiteral("forms"), forms);
    params->SetItems(QStringLiteral("zenk_stat"), ComboGetValue(cbTypeZenk));
    params->SetItems(QStringLiteral("name"), edtNameDeposit->text());
    // Empty for a new type; for an existing one, the same code LoadType asked with.
    params->SetItems(QStringLiteral("num"), FCode);
    params->SetItems(QStringLiteral("percent"), percent);
    params->SetItems(QStringLiteral("period"), period);
    params->SetItems(QStringLiteral("period_reward"), ComboGetValue(cbPayCompensation));
    params->SetItems(QStringLiteral("period_type"), ComboGetValue(cbPeriodType));
    params->SetItems(QStringLiteral("reward_in"), ComboGetValue(cbWherePayCompencation));
    // The mode changes just the title; command, script and parameter names are the same for adding
    // and editing.
    Save({OperationType() == otAdd ? QStringLiteral("Добавление типа вклада")
                                   : QStringLiteral("Редактирование типа вклада"),
          FCMD, kDepositTypesScript, params, 1, 0});
}

// False covers both a failed Prepare, where the editor is not shown, and an editor left without
// saving. Prepare has already shown its error, so the caller needs no message for it.
bool EditTypesDeposits(const QString& Code, const QString& Editable, TOperationType Mode, QWidget* parent)
{
    TFmDepositTypes dialog(Code, Mode, parent);
    if (!dialog.Prepare(Editable))
        return false;
    return dialog.Edit();
}
