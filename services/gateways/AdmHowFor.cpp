/*
 * Edits how one payment form is served by its gateways: fees, amount bounds, allowed programs,
 * flags and limits. The add mode set in the constructor decides the save command and whether
 * choosing a gateway loads its settings. Prepare fills the program list first, then choosing a
 * gateway fills the widgets and FLimits, which has no widgets here and is edited in a separate
 * dialog. Saving checks the amounts and then collects the widgets and FLimits into one parameter
 * set. Adding and deleting a gateway from the tool buttons are sent at once, without waiting for
 * the save button, and leave the dialog open.
 */
#include "services/gateways/AdmHowFor.h"
#include "core/text/AmountFormat.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "services/gateways/GateOperation.h"
#include "services/gateways/TransactLimit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/FieldRefusal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace howfor {

// A blank amount is shown as a formatted zero, so a missing value and "0" look the same in the
// field.
QString ShownMoney(const QString& wire)
{
    return FormatAmountText(wire.trimmed().isEmpty() ? QStringLiteral("0") : wire);
}

} // namespace howfor

namespace {

const QString kAdminScript = QStringLiteral("semtra/admin.py");

// Returns the pointer with its own type, so a widget can be created, named and assigned to its
// member in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The field starts with a formatted zero, not blank, so an untouched amount has a value when the
// dialog is saved.
TAmountField* moneyEdit(QWidget* parent, const char* name, const QString& caption)
{
    TAmountField* e = NewAmountField(parent, name, caption);
    e->setText(howfor::ShownMoney(QStringLiteral("0")));
    return e;
}

// A column the answer does not have reads as an empty string. In loadSetting this turns into a
// zero amount or an unticked box rather than an error.
QString cell(const IDataSetPtr& table, int row, const QString& column)
{
    const int c = table->GetHeader()->IndexOf(column);
    return c < 0 ? QString() : listload::Cell(table, row, c);
}

} // namespace

TfmAdmHowFor::TfmAdmHowFor(const QString& formCaption, const QList<QPair<QString, QString>>& hows,
                           const QString& formNum, bool isAdd, QWidget* parent)
    : QDialog(parent), FFormNum(formNum), FIsAdd(isAdd)
{
    setObjectName(QStringLiteral("fmAdmHowFor"));
    setWindowTitle(QStringLiteral("Настройки обработчика по оператору"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QFormLayout;
    lblFormName = named(new QLabel(formCaption, this), "lblFormName");
    QFont bold = lblFormName->font();
    bold.setBold(true);
    lblFormName->setFont(bold);
    top->addRow(QStringLiteral("Платежная форма:"), lblFormName);
    cbHow = named(new QComboBox(this), "cbHow");
    cbHow->setMinimumWidth(300);
    for (const auto& [text, value] : hows)
        ComboAddItem(cbHow, text, value);
    // The index is set explicitly because a combo box selects its first item by itself when items
    // are added. In add mode the user must make the choice, so it goes back to -1; an edit starts
    // on the first gateway, or on -1 when the list is empty.
    cbHow->setCurrentIndex(!isAdd && cbHow->count() > 0 ? 0 : -1);
    btnGateAdd = named(new QToolButton(this), "btnGateAdd");
    btnGateAdd->setText(QStringLiteral("+"));
    btnGateAdd->setToolTip(QStringLiteral("Добавить шлюз"));
    btnGateDel = named(new QToolButton(this), "btnGateDel");
    btnGateDel->setText(QStringLiteral("-"));
    btnGateDel->setToolTip(QStringLiteral("Удалить шлюз"));
    auto* howRow = new QHBoxLayout;
    howRow->addWidget(cbHow, 1);
    howRow->addWidget(btnGateAdd);
    howRow->addWidget(btnGateDel);
    top->addRow(QStringLiteral("Шлюз (обработчик):"), howRow);
    root->addLayout(top);

    root->addWidget(new QLabel(QStringLiteral("Номер платежной формы в учетной системе шлюза:"), this));
    edtHowNum = named(new QLineEdit(this), "edtHowNum");
    root->addWidget(edtHowNum);
    auto* note = new QLabel(QStringLiteral("(оставьте это поле пустым, если этот номер не используется в протоколе или "
                                           "равен коду оператора)"),
                            this);
    note->setWordWrap(true);
    root->addWidget(note);

    auto* rewards = named(new QGroupBox(QStringLiteral(" Вознаграждения "), this), "gbRewards");
    auto* rl = new QGridLayout(rewards);
    edtRealPersent = moneyEdit(rewards, "edtRealPersent", QStringLiteral("Вознаграждение, выплачиваемое обработчиком"));
    // The reward is a percentage, so it is held between 0 and 100; the other amounts get no range
    // here.
    edtRealPersent->SetRange(Decimal(), Decimal::fromInt(100));
    edtRealPlusmoney = moneyEdit(rewards, "edtRealPlusmoney",
                                 QStringLiteral("Дополнительная сумма комиссии, выплачиваемая обработчиком за 1 пл-ж"));
    edtRealMaxlimit = moneyEdit(rewards, "edtRealMaxlimit",
                                QStringLiteral("Максимальный лимит комиссии, выплачиваемой обработчиком за 1 платеж"));
    edtRealMinlimit = moneyEdit(rewards, "edtRealMinlimit",
                                QStringLiteral("Минимальный лимит комиссии, выплачиваемой обработчиком за 1 платеж"));
    rl->addWidget(new QLabel(QStringLiteral("Вознаграждение, выплачиваемое обработчиком"), rewards), 0, 0);
    rl->addWidget(edtRealPersent, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("%"), rewards), 0, 2);
    rl->addWidget(new QLabel(QStringLiteral("Дополнительная сумма комиссии, выплачиваемая обработчиком за 1 пл-ж"), rewards),
                  1, 0);
    rl->addWidget(edtRealPlusmoney, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("Максимальный лимит комиссии, выплачиваемой обработчиком за 1 платеж"),
                             rewards),
                  2, 0);
    rl->addWidget(edtRealMaxlimit, 2, 1);
    rl->addWidget(new QLabel(QStringLiteral("Минимальный лимит комиссии, выплачиваемой обработчиком за 1 платеж"),
                             rewards),
                  3, 0);
    rl->addWidget(edtRealMinlimit, 3, 1);
    root->addWidget(rewards);

    auto* sums = new QGridLayout;
    edtMinSumm = moneyEdit(this, "edtMinSumm", QStringLiteral("Минимальная сумма"));
    edtMaxSumm = moneyEdit(this, "edtMaxSumm", QStringLiteral("Максимальная сумма"));
    sums->addWidget(new QLabel(QStringLiteral("Минимальная сумма"), this), 0, 0);
    sums->addWidget(edtMinSumm, 0, 1);
    sums->addWidget(new QLabel(QStringLiteral("Максимальная сумма"), this), 0, 2);
    sums->addWidget(edtMaxSumm, 0, 3);
    btnHowLimits = named(new QPushButton(QStringLiteral("Установка лимитов"), this), "btnHowLimits");
    sums->addWidget(btnHowLimits, 0, 4);
    root->addLayout(sums);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Список программ:"), this), 0, 0);
    cbPrograms = named(new QListWidget(this), "cbPrograms");
    cbPrograms->setMaximumHeight(90);
    lists->addWidget(cbPrograms, 1, 0, 3, 1);
    lists->addWidget(new QLabel(QStringLiteral("Список кодов полей ч/з запятую (если требуется протоколом)"), this), 0, 1);
    edtFields = named(new QLineEdit(this), "edtFields");
    lists->addWidget(edtFields, 1, 1);
    auto* commis = new QHBoxLayout;
    commis->addWidget(new QLabel(QStringLiteral("Тип комиссии:"), this));
    cbCommis = named(new QComboBox(this), "cbCommis");
    ComboAddItem(cbCommis, QStringLiteral("==ВСЕ=="), QStringLiteral("-1"));
    cbCommis->setCurrentIndex(0);
    // The list has a single entry and is disabled; SaveParams does not send it.
    cbCommis->setEnabled(false);
    commis->addWidget(cbCommis, 1);
    lists->addLayout(commis, 2, 1);
    root->addLayout(lists);

    chbAllProgram = named(new QCheckBox(QStringLiteral("Разрешить платежи через все программы"), this), "chbAllProgram");
    chkRecommend = named(new QCheckBox(QStringLiteral("Рекомендуемый шлюз"), this), "chkRecommend");
    chkActive = named(new QCheckBox(QStringLiteral("Шлюз активен"), this), "chkActive");
    auto* flags = new QHBoxLayout;
    flags->addWidget(chbAllProgram);
    flags->addWidget(chkRecommend);
    flags->addWidget(chkActive);
    flags->addStretch(1);
    root->addLayout(flags);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = named(new QPushButton(QStringLiteral("Сохранить"), this), "btnSave");
    btnSave->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Отмена"), this), "btnCancel");
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHowLimits, &QPushButton::clicked, this, [this] { btnHowLimitsClick(); });
    connect(btnGateAdd, &QToolButton::clicked, this, [this] { btnGateAddClick(); });
    connect(btnGateDel, &QToolButton::clicked, this, [this] { btnGateDelClick(); });
    // The activated signal is not sent for index changes made in code, so Prepare and
    // btnGateAddClick call HowChosen themselves.
    connect(cbHow, &QComboBox::activated, this, [this] { HowChosen(); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The programs must be loaded first: loadSetting ticks items already in cbPrograms and adds none.
// In add mode no gateway is selected yet, so nothing more is requested.
void TfmAdmHowFor::Prepare()
{
    loadPrograms();
    if (cbHow->currentIndex() >= 0)
        HowChosen();
}

void TfmAdmHowFor::loadPrograms()
{
    // Emptied before the request, so a repeated call does not double the entries and a failed one
    // leaves the list empty.
    cbPrograms->clear();
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The checks run left to right and stop at the first failure, so err holds the reason of the
    // step that failed, and table is not read unless it has both columns.
    if (!dmApi
        || !dmApi->SendCMDUI(QStringLiteral("Получение списка программ"), QStringLiteral("getlist_program"),
                             QStringLiteral("semtra/register_partner.py"), CreateHybridArray(), 2, 100, res, err)
        || !listload::FirstTable(res, table, err)
        || !listload::HasColumns(table, {QStringLiteral("code_program"), QStringLiteral("name")}, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }
    for (int r = 0; r < table->GetRowCount(); ++r)
        CheckListAddItem(cbPrograms, cell(table, r, QStringLiteral("name")), cell(table, r, QStringLiteral("code_program")));
}

void TfmAdmHowFor::HowChosen()
{
    if (cbHow->currentIndex() < 0)
        return;
    // In add mode no settings are requested, so what was already typed stays when another gateway
    // is chosen.
    if (FIsAdd) {
        cbHow->setEnabled(true);
        return;
    }
    loadSetting();
}

// Replaces the contents of the widgets and FLimits with the settings of the selected gateway. The
// two tables are handled separately: a missing "programs_access" is shown and loading goes on, a
// missing "how_info" ends it before the remaining widgets are touched.
void TfmAdmHowFor::loadSetting()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("form"), FFormNum);
    params->SetItems(QStringLiteral("how"), ComboGetValue(cbHow));
    IResultCMDPtr res;
    QString err;
    if (!dmApi
        || !dmApi->SendCMDUI(QStringLiteral("Получение параметров шлюза для формы"),
                             QStringLiteral("adm_getparams_how_operator"), kAdminScript, params, 1, 0, res, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }

    IDataSetPtr programs;
    if (!res->GetTableByName(QStringLiteral("programs_access"), programs, err)) {
        ShowError(err);
    } else {
        QStringList allowed;
        for (int r = 0; r < programs->GetRowCount(); ++r)
            allowed.append(cell(programs, r, QStringLiteral("program")));
        // Both states are set, not just the ticks, so programs allowed for the gateway shown
        // before do not stay ticked for this one.
        for (int i = 0; i < cbPrograms->count(); ++i) {
            QListWidgetItem* item = cbPrograms->item(i);
            item->setCheckState(allowed.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
        }
    }

    IDataSetPtr info;
    if (!res->GetTableByName(QStringLiteral("how_info"), info, err)) {
        ShowError(err);
        return;
    }
    // Only the first row is used. An empty table leaves these fields as they are, while the
    // recommendation below is still taken from the answer.
    if (info->GetRowCount() > 0) {
        auto v = [&](const char* column) { return cell(info, 0, QLatin1String(column)); };
        // A type the list does not hold leaves its one item shown.
        bool isNumber = false;
        // The text is used as a list index, so it must be a number within the list. With one entry
        // only "0" passes; an empty text or "1" changes nothing.
        const int commis = v("calculation_commissions_type").toInt(&isNumber);
        if (isNumber && commis >= 0 && commis < cbCommis->count())
            cbCommis->setCurrentIndex(commis);
        chbAllProgram->setChecked(v("all_program_access") == QLatin1String("1"));
        edtRealPersent->setText(howfor::ShownMoney(v("real_persent")));
        edtHowNum->setText(v("how_num"));
        edtRealPlusmoney->setText(howfor::ShownMoney(v("real_plusmoney")));
        edtRealMaxlimit->setText(howfor::ShownMoney(v("real_maxlimit")));
        edtRealMinlimit->setText(howfor::ShownMoney(v("real_minlimit")));
        edtMinSumm->setText(howfor::ShownMoney(v("min_summ")));
        edtMaxSumm->setText(howfor::ShownMoney(v("max_summ")));
        // Skipping empty parts turns an empty text into an empty list instead of a list with one
        // empty name. "a,,b" becomes a and b, and SaveParams joins them as "a,b".
        FLimits.LimitFields = v("limit_fields").split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The limits are kept as received and go back with the next save, so saving other settings
        // does not blank them.
        FLimits.LimitFieldsAmountDay = v("limit_fields_amount_day");
        FLimits.LimitFieldsAmountMonth = v("limit_fields_amount_month");
        FLimits.LimitFieldsCountDay = v("limit_fields_count_day");
        FLimits.LimitFieldsCountDayFromUser = v("limit_fields_count_day_from_user");
        FLimits.LimitFieldsCountMonth = v("limit_fields_count_month");
        FLimits.LimitFieldsCountMonthFromUser = v("limit_fields_count_month_from_user");
        edtFields->setText(v("fields"));
        chkActive->setChecked(v("active") == QLatin1String("1"));
    }
    // A recommended gateway is un-recommended only by recommending another one.
    chkRecommend->setChecked(res->GetAnswerValue(QStringLiteral("recommend_how")) == QLatin1String("1"));
    // A disabled box keeps its tick, so SaveParams still sends "1" for a recommended gateway.
    chkRecommend->setEnabled(!chkRecommend->isChecked());
    edtHowNum->setFocus();
}

// With the programs coded 1 and 3 ticked the result is "1,3". With none ticked it is empty, which
// btnGateAddClick uses as its test.
QString TfmAdmHowFor::checkedPrograms() const
{
    QStringList codes;
    for (int i = 0; i < cbPrograms->count(); ++i)
        if (cbPrograms->item(i)->checkState() == Qt::Checked)
            codes.append(cbPrograms->item(i)->data(Qt::UserRole).toString());
    return codes.join(QLatin1Char(','));
}

// Runs the check of each amount field in turn and stops at the first that refuses. The text put
// into wire is dropped, because SaveParams reads the fields again through Wire(). Callers must
// therefore run this before SaveParams, and they return without a message of their own when it
// fails.
bool TfmAdmHowFor::TakeAmounts()
{
    QString wire;
    for (TAmountField* e : {edtRealPersent, edtRealPlusmoney, edtRealMaxlimit, edtRealMinlimit, edtMinSumm, edtMaxSumm})
        if (!e->Take(wire))
            return false;
    return true;
}

// Collects the state of the dialog without checking it. "how" is the gateway selected in the list,
// so a caller that means another one must set it again afterwards.
IHybridArrayPtr TfmAdmHowFor::SaveParams() const
{
    IHybridArrayPtr p = CreateHybridArray();
    auto set = [&](const char* name, const QString& value) { p->SetItems(QLatin1String(name), value); };
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    set("form", FFormNum);
    set("how", ComboGetValue(cbHow));
    set("how_num", edtHowNum->text());
    set("real_persent", edtRealPersent->Wire());
    set("real_plusmoney", edtRealPlusmoney->Wire());
    set("real_maxlimit", edtRealMaxlimit->Wire());
    set("real_minlimit", edtRealMinlimit->Wire());
    set("min_summ", edtMinSumm->Wire());
    set("max_summ", edtMaxSumm->Wire());
    set("active", chkActive->isChecked() ? one : zero);
    set("fields", edtFields->text());
    set("recommend_how", chkRecommend->isChecked() ? one : zero);
    set("limit_fields", FLimits.LimitFields.join(QLatin1Char(',')));
    set("limit_fields_amount_day", FLimits.LimitFieldsAmountDay);
    set("limit_fields_amount_month", FLimits.LimitFieldsAmountMonth);
    set("limit_fields_count_day", FLimits.LimitFieldsCountDay);
    set("limit_fields_count_day_from_user", FLimits.LimitFieldsCountDayFromUser);
    set("limit_fields_count_month", FLimits.LimitFieldsCountMonth);
    set("limit_fields_count_month_from_user", FLimits.LimitFieldsCountMonthFromUser);
    // Program access goes only with an edit; the add command is sent without these two parameters.
    if (!FIsAdd) {
        set("all_program_access", chbAllProgram->isChecked() ? one : zero);
        set("programs_access", checkedPrograms());
    }
    return p;
}

// Sends one admin command and shows the error itself, so callers just return on false. resultText
// is written only on success.
bool TfmAdmHowFor::send(const QString& caption, const QString& cmd, const IHybridArrayPtr& params,
                        QString& resultText)
{
    IResultCMDPtr res;
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(caption, cmd, kAdminScript, params, 1, 0, res, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return false;
    }
    resultText = res->GetResult_text();
    return true;
}

// The gateway is checked before the amounts, and a failed command leaves the dialog open with
// everything typed. The add mode picks the command, while the parameters come from the same
// SaveParams.
void TfmAdmHowFor::btnSaveClick()
{
    if (cbHow->currentIndex() < 0) {
        RefuseTypedField(cbHow, QStringLiteral("Необходимо выбрать шлюз."));
        return;
    }
    if (!TakeAmounts())
        return;
    QString text;
    if (!send(QStringLiteral("Добавление/редактирование шлюза для формы"),
              FIsAdd ? QStringLiteral("adm_add_how_operator") : QStringLiteral("adm_setparams_how_operator"),
              SaveParams(), text))
        return;
    ShowInfo(text);
    accept();
}

// Limits belong to a gateway, so one must be selected before they can be edited.
void TfmAdmHowFor::btnHowLimitsClick()
{
    if (cbHow->currentIndex() < 0) {
        RefuseTypedField(cbHow, QStringLiteral("Необходимо выбрать шлюз."));
        return;
    }
    // The limits have no command of their own here: they travel with a full save, so the amounts
    // are checked too and a successful save also closes this dialog.
    if (GetTransactLimit(FLimits, FFormNum, this))
        btnSaveClick();
}

// Attaches another gateway to the form, using the values now in the dialog as its starting
// settings. The steps are: at least one program ticked, a gateway picked, the amounts checked, the
// command sent. Leaving at any of them changes nothing in the gateway list.
void TfmAdmHowFor::btnGateAddClick()
{
    const QString programs = checkedPrograms();
    if (programs.isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать программы которым разрешено использовать шлюз(обработчик)."));
        cbPrograms->setFocus();
        return;
    }
    // The map of gateways is requested while there is none yet, so later additions from the same
    // dialog reuse it.
    if (!FHowMap && dmApi && dmApi->LoadDB) {
        IResultCMDPtr res;
        dmApi->LoadDB->LoadListHows(res, FHowMap);
    }
    QString how;
    if (!GetGateData(QStringLiteral("Выберите номер добавляемого шлюза."), QStringLiteral("Номер добавляемого шлюза."),
                     FHowMap, how, this))
        return;

    if (!TakeAmounts())
        return;
    // The overrides must come after SaveParams, which has put in the number of the gateway
    // selected in the list. Without the new "how" the command would address that one instead of
    // the gateway just picked.
    IHybridArrayPtr p = SaveParams();
    p->SetItems(QStringLiteral("how"), how);
    // Set here in either mode, since SaveParams leaves both program parameters out in add mode.
    p->SetItems(QStringLiteral("all_program_access"), chbAllProgram->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    p->SetItems(QStringLiteral("programs_access"), programs);
    // FLimits describes the gateway shown in the dialog, so its limits are blanked rather than
    // copied to the new one. The amounts, the form number at the gateway, the field codes and the
    // flags are carried over.
    for (const char* name : {"limit_fields", "limit_fields_amount_day", "limit_fields_amount_month",
                             "limit_fields_count_day", "limit_fields_count_day_from_user", "limit_fields_count_month",
                             "limit_fields_count_month_from_user"})
        p->SetItems(QLatin1String(name), QString());
    QString text;
    if (!send(QStringLiteral("Добавление шлюза"), QStringLiteral("adm_setparams_how_operator"), p, text))
        return;
    ShowInfo(text);
    // Gateway 12 named "Name" is listed as "12 - Name"; without a map the label ends after the
    // dash. The number alone is the item's value.
    ComboAddItem(cbHow, how + QStringLiteral(" - ") + (FHowMap ? FHowMap->GetItems(how).toString() : QString()), how);
    cbHow->setCurrentIndex(cbHow->count() - 1);
    // In edit mode this reads the new gateway's settings back from the server, which also replaces
    // the previous gateway's limits in FLimits.
    HowChosen();
}

// Detaches the selected gateway from the form. The entry leaves the list only after the command
// succeeds, so a failure keeps both the entry and the selection.
void TfmAdmHowFor::btnGateDelClick()
{
    if (cbHow->currentIndex() < 0) {
        RefuseTypedField(cbHow, QStringLiteral("Необходимо выбрать шлюз."));
        return;
    }
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("form"), FFormNum);
    p->SetItems(QStringLiteral("how"), ComboGetValue(cbHow));
    QString text;
    if (!send(QStringLiteral("Удаление шлюза для формы"), QStringLiteral("adm_delete_how_operator"), p, text))
        return;
    ShowInfo(text);
    cbHow->removeItem(cbHow->currentIndex());
    // Removing the current entry makes the combo box select a neighbour without its settings being
    // loaded. Clearing the selection prevents a save of the deleted gateway's values under that
    // neighbour: saving, limits and deleting are refused until a gateway is chosen.
    cbHow->setCurrentIndex(-1);
}
