/*
 * Shows one outside payment system in a modal dialog, either blank for adding or filled from the
 * server when a number was set. The constructor builds the pages and ties most inputs to a field
 * name. The first show with a number sends the fetch, and the answer is spread over the controls
 * by those names. Completing the ID loads that user's accounts, and the chosen account supplies
 * the unit beside the amounts. Because accounts arrive later than the fetched values, the system's
 * own account waits in FPendingZenk until the list holds it. The number must be set before the
 * dialog is shown.
 */
#include "settlement/paysystems/AdmPaySystem.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown beside the ID field until IdComplete or the picker writes an ID with its name there.
const QString kNoId = QStringLiteral("<Выберите ID>");

// Stores a field name on the control as a dynamic property. The Latin-1 text becomes a QString
// inside the QVariant, so the property does not depend on the caller's pointer. The names are
// those of the server's fields, such as the zenk_sys that LoadSystem also reads directly.
void Keyword(QWidget* control, const char* field)
{
    control->setProperty(kHelpKeywordProperty, QLatin1String(field));
}

} // namespace

TfmAdmPaySystem::TfmAdmPaySystem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmPaySystem"));
    setWindowTitle(QStringLiteral("Платежная система"));
    lblHeader = NewDialogHeader(QStringLiteral("Добавление платежной системы"), this);

    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    // One page of sums: caption, control, currency label (or "%") per row.
    auto page = [this](const char* name, const QString& caption) {
        // Created without a parent because addTab hands the page to pcPages, which owns it from
        // then on. The page always gets a QGridLayout, and the sum helper below relies on that
        // when it casts the layout.
        auto* p = new QWidget;
        p->setObjectName(QLatin1String(name));
        auto* grid = new QGridLayout(p);
        grid->setColumnStretch(1, 1);
        pcPages->addTab(p, caption);
        return p;
    };
    // Adds one amount row to a page and registers its parts in the two shared lists: the field in
    // AmountFields and, unless it is a percentage, the unit label in CurrLabels. LoadSystem and
    // AccountChanged walk those lists, so an amount built without this helper would miss both the
    // conversion and the currency.
    auto sum = [this](QWidget* p, const char* name, const char* field, const QString& caption, bool readOnly,
                      bool percent = false) {
        auto* grid = static_cast<QGridLayout*>(p->layout());
        // QGridLayout counts one row even when empty, so the first amount lands in row 1 and each
        // later one a row below. On the daily page this leaves row 0 for the date of the last
        // payment, which is placed there by hand.
        const int row = grid->rowCount();
        TAmountField* edit = NewAmountField(p, name, caption);
        // A percentage is held between 0 and 100; a sum of money gets no bound on either side.
        edit->SetRange(percent ? std::optional(Decimal()) : std::nullopt,
                       percent ? Decimal::fromInt(100) : std::nullopt);
        edit->SetValue(Decimal());
        edit->setReadOnly(readOnly);
        AmountFields.append(edit);
        Keyword(edit, field);
        auto* unit = new QLabel(percent ? QStringLiteral("%") : QString(), p);
        unit->setTextFormat(Qt::PlainText);
        // The percent sign must stay out of CurrLabels, since AccountChanged overwrites the text
        // of each label in that list and hides it when no account is chosen. A money label is
        // named after its field, for example edSummCurr for edSumm.
        if (!percent) {
            unit->setObjectName(QLatin1String(name) + QStringLiteral("Curr"));
            CurrLabels.append(unit);
        }
        grid->addWidget(new QLabel(caption, p), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
        return edit;
    };
    QWidget* sums = page("tsSums", QStringLiteral("Суммы, общие лимиты"));
    edSumm = sum(sums, "edSumm", "summ", QStringLiteral("Общая сумма принятых платежей:"), false);
    edOverdraft = sum(sums, "edOverdraft", "overdraft", QStringLiteral("Овердрафт (отображ.польз-лю):"), false);
    edEtalon = sum(sums, "edEtalon", "etalon", QStringLiteral("Эталон (реальный овердрафт):"), false);
    // Read-only stops typing but not the program, so the value fetched by LoadSystem can still be
    // put here. The two sums for the last date on the next page work the same way.
    edLimitOut = sum(sums, "edLimitOut", "limit_out", QStringLiteral("Можно вывести:"), true);
    edLimitIncass = sum(sums, "edLimitIncass", "limit_incass", QStringLiteral("Лимит инкассации по банку:"), false);
    QWidget* daily = page("tsDaily", QStringLiteral("Дневные лимиты"));
    {
        auto* grid = static_cast<QGridLayout*>(daily->layout());
        // This is a plain line edit and not an amount, so it stays out of AmountFields and keeps
        // the server's text as it came.
        edLastDay = new QLineEdit(daily);
        edLastDay->setObjectName(QStringLiteral("edLastDay"));
        Keyword(edLastDay, "last_day");
        grid->addWidget(new QLabel(QStringLiteral("Дата последнего платежа:"), daily), 0, 0);
        grid->addWidget(edLastDay, 0, 1);
    }
    edLimitDayIn = sum(daily, "edLimitDayIn", "limit_day_in", QStringLiteral("Дневной лимит на ввод:"), false);
    edTodayIn = sum(daily, "edTodayIn", "today_in", QStringLiteral("За последнюю дату введено:"), true);
    edLimitDayOut = sum(daily, "edLimitDayOut", "limit_day_out", QStringLiteral("Дневной лимит на вывод:"), false);
    edTodayOut = sum(daily, "edTodayOut", "today_out", QStringLiteral("За последнюю дату выведено:"), true);
    QWidget* comiss = page("tsComiss", QStringLiteral("Комиссия"));
    edPersentIn = sum(comiss, "edPersentIn", "persent_in", QStringLiteral("Комиссия на ввод:"), false, true);
    edMinComiss = sum(comiss, "edMinComiss", "min_comiss", QStringLiteral("Минимальная сумма комиссии:"), false);
    edMaxComiss = sum(comiss, "edMaxComiss", "max_comiss", QStringLiteral("Максимальная сумма комиссии:"), false);

    chkActive = new QCheckBox(QStringLiteral("Система активна"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setChecked(true);

    auto* gbSystem = new QGroupBox(QStringLiteral(" Платежная система "), this);
    gbSystem->setObjectName(QStringLiteral("gbSystem"));
    edName = new QLineEdit(gbSystem);
    edName->setObjectName(QStringLiteral("edName"));
    Keyword(edName, "name");
    edAccount = new QLineEdit(gbSystem);
    edAccount->setObjectName(QStringLiteral("edAccount"));
    Keyword(edAccount, "account");
    auto* systemForm = new QGridLayout(gbSystem);
    systemForm->addWidget(new QLabel(QStringLiteral("Название системы:"), gbSystem), 0, 0);
    systemForm->addWidget(edName, 0, 1);
    MarkRequired(edName);
    systemForm->addWidget(new QLabel(QStringLiteral("Аккаунт в системе:"), gbSystem), 1, 0);
    systemForm->addWidget(edAccount, 1, 1);

    auto* gbAccounting = new QGroupBox(QStringLiteral(" Данные по учетной системе \"Ульвенор\" "), this);
    gbAccounting->setObjectName(QStringLiteral("gbAccounting"));
    edId = new TSubdealerIdEdit(gbAccounting);
    edId->setObjectName(QStringLiteral("edId"));
    edId->SetPasteUncut(true);
    Keyword(edId, "id");
    btnSelectId = new QToolButton(gbAccounting);
    btnSelectId->setObjectName(QStringLiteral("btnSelectId"));
    btnSelectId->setText(QStringLiteral("..."));
    lblIdName = new QLabel(kNoId, gbAccounting);
    lblIdName->setObjectName(QStringLiteral("lblIdName"));
    // The label shows a name taken from data, so plain text keeps Qt from reading characters such
    // as < as markup.
    lblIdName->setTextFormat(Qt::PlainText);
    cbZenk = new QComboBox(gbAccounting);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    Keyword(cbZenk, "zenk_sys");
    edPayform = new QLineEdit(gbAccounting);
    edPayform->setObjectName(QStringLiteral("edPayform"));
    Keyword(edPayform, "payform");
    auto* accounting = new QGridLayout(gbAccounting);
    accounting->addWidget(new QLabel(QStringLiteral("ID в \"Ульвенор\":"), gbAccounting), 0, 0);
    accounting->addWidget(edId, 0, 1);
    accounting->addWidget(btnSelectId, 0, 2);
    accounting->addWidget(lblIdName, 0, 3);
    accounting->addWidget(new QLabel(QStringLiteral("Номер счета:"), gbAccounting), 1, 0);
    accounting->addWidget(cbZenk, 1, 1, 1, 3);
    accounting->addWidget(new QLabel(QStringLiteral("Платежная форма:"), gbAccounting), 2, 0);
    accounting->addWidget(edPayform, 2, 1, 1, 3);
    accounting->setColumnStretch(3, 1);

    btnOk = new QPushButton(QStringLiteral("Добавить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addWidget(gbSystem);
    root->addWidget(pcPages);
    root->addWidget(chkActive);
    root->addWidget(gbAccounting);
    root->addLayout(buttons);

    // No command saves a payment system in this version: the confirm button says so instead of nothing.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (RequiredFilled(this))
            ShowInfo(NotImplementedText());
    });
    connect(edId, &TSubdealerIdEdit::IdComplete, this,
            [this](const QString& id) { GuardedAction([this, id] { IdComplete(id); }); });
    connect(btnSelectId, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnSelectIdClick(); }); });
    // Covers a choice by the user and one made by the program, provided the index really changes.
    // Where it may not change, AccountChanged is called directly, as at the end of LoadSystem.
    connect(cbZenk, &QComboBox::currentIndexChanged, this, [this] { AccountChanged(); });
    // The accounts arrive in the background; the system's own account is chosen once they are there.
    connect(cbZenk->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // Rows can arrive in several batches, so each insertion looks again and the wanted account
        // is kept until it is found. Clearing it afterwards makes this a one-time choice: accounts
        // loaded later for another ID are not pulled back to the old one.
        if (!FPendingZenk.isEmpty() && cbZenk->findData(FPendingZenk) >= 0) {
            ComboSetValue(cbZenk, FPendingZenk);
            FPendingZenk.clear();
        }
        // The list chooses its first account quietly once all are in: the units follow the choice then.
        QTimer::singleShot(0, this, [this] { AccountChanged(); });
    });
    // No command saves a payment system.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // No account is chosen yet, so this first call hides the currency labels.
    AccountChanged();
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmAdmPaySystem::~TfmAdmPaySystem() = default;

void TfmAdmPaySystem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog opened for adding has no number and sends nothing. FLoaded limits the fetch to the
    // first show, so showing the dialog again does not overwrite what has been typed since.
    if (!FLoaded && !FSystemNum.isEmpty())
        GuardedAction([this] { LoadSystem(); });
}

void TfmAdmPaySystem::LoadSystem()
{
    // Set before the command is sent, so neither a second show during the fetch nor one after a
    // failed fetch sends it again.
    FLoaded = true;
    // The constructor left the captions for adding; a system with a number replaces them in the
    // title, the header and the confirm button.
    setWindowTitle(LangMessage(QStringLiteral("message557")));
    lblHeader->setText(LangMessage(QStringLiteral("message557")));
    btnOk->setText(LangMessage(QStringLiteral("message315")));
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("system_num"), FSystemNum}},
                                                         QStringLiteral("adm_getparams_pay_system"));
    // Must be read before the fill below. The fill can complete the ID field, which starts loading
    // the accounts, and the handler for inserted rows needs to know by then which account to
    // choose. An answer without a table leaves nothing to wait for.
    FPendingZenk = res->Table ? res->Table->GetFieldValue(QStringLiteral("zenk_sys"), 0) : QString();
    GridFill::SetComponentsValuesByField(res.get(), this, false);
    // The fill writes the server's text ("125000.00"); the amounts are shown in the program's form.
    for (TAmountField* field : AmountFields)
        field->SetWireText(field->text());
    // "Система активна" is not among the answer's fields.
    chkActive->setChecked(true);
    // The fill need not change the index of the account list, and then no signal comes, so the
    // units are brought up to date here.
    AccountChanged();
}

// Writes the label as the ID followed by the name in brackets, for example 1234 (Alpha) for ID
// 1234, then asks for the accounts of that ID. When the ID came from the picker the name lookup is
// skipped, because btnSelectIdClick already has the name, but the accounts are still loaded.
// Without dmApi or its LoadDB neither step happens.
void TfmAdmPaySystem::IdComplete(const QString& id)
{
    if (!FFromPicker && dmApi && dmApi->LoadDB)
        lblIdName->setText(id + QStringLiteral(" (") + dmApi->LoadDB->GetSubName(id) + QStringLiteral(")"));
    if (dmApi && dmApi->LoadDB) {
        QString err;
        dmApi->LoadDB->LoadZenks(cbZenk, err, QString(), QString(), id, QString(), false, true);
    }
}

void TfmAdmPaySystem::btnSelectIdClick()
{
    // Created at the first click and reused afterwards; being a child of this dialog, it is
    // destroyed with it.
    if (!FPicker)
        FPicker = new TfmDlgSelectSubdealerOne(this);
    // The picker outlives each call, so an ok left from an earlier choice would make a later
    // cancel look like a confirmation.
    FPicker->ok = false;
    ExecModal(*FPicker);
    if (!FPicker->ok)
        return;
    // The flag is up just while the text is set, so an IdComplete raised by that change leaves the
    // name alone, while an ID typed later is looked up again. The label is then written from the
    // picker's own values.
    FFromPicker = true;
    edId->setText(FPicker->id);
    FFromPicker = false;
    lblIdName->setText(FPicker->id + QStringLiteral(" (") + FPicker->name + QStringLiteral(")"));
}

void TfmAdmPaySystem::AccountChanged()
{
    // With an account shown as "USD 1234" each money label reads USD. With no account chosen the
    // text is empty and the labels are hidden.
    const QString curr = cbZenk->currentIndex() >= 0 ? cbZenk->currentText().left(3) : QString();
    // Until an account names the currency its sums stand without a unit rather than beside an empty one.
    for (QLabel* label : CurrLabels) {
        label->setText(curr);
        label->setHidden(curr.isEmpty());
    }
}

// The number is set before the dialog runs because showEvent reads it to decide whether to fetch.
// The dialog lives on the stack and nothing is returned, so a caller that needs fresh data has to
// fetch it again, as the list screen does.
void ShowAdmPaySystem(QWidget* parent, const QString& num)
{
    TfmAdmPaySystem dialog(parent);
    dialog.SetSystemNum(num);
    ExecModal(dialog);
}
