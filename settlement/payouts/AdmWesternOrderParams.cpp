/*
 * A modal editor for one money-transfer order, spread over six pages, that loads the order,
 * recounts its commissions while amounts are typed and sends the result back. The caller sets
 * FOrder and calls Execute, which runs Fill and then shows the dialog. While Fill works, FFilling
 * silences the guarded handlers, so Fill itself loads the dependent lists in the order they need.
 * Outside Fill a choice of country, region or city reloads the lists below it. Saving checks the
 * required fields, dates and amounts first, and SaveFields builds the request from the widgets
 * after that. The same dialog can show one order after another, so Fill has to overwrite what the
 * previous one left.
 */
#include "settlement/payouts/AdmWesternOrderParams.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "platform/Currency.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/RequiredInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <type_traits>

#include <cmath>

using uCMD_::TResultFields;

namespace {

// The text that stands for a missing value in an answer; it must not reach a field as if it were
// data.
const QString kNone = QStringLiteral("None");

QString NoneEmpty(const QString& value)
{
    return value == kNone ? QString() : value;
}

QLineEdit* NewEdit(const char* name, QWidget* parent, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

// The order's amounts; only the transfer sum must be there, the rest go empty when the order has none. Either
// sign is taken: the recount itself gives a negative total when the commissions exceed a small sum.
TAmountField* NewAmount(const char* name, const QString& caption, QWidget* parent, bool readOnly = false,
                        bool optional = true)
{
    TAmountField* edit = NewAmountField(parent, name, caption);
    edit->setReadOnly(readOnly);
    edit->SetOptional(optional);
    edit->SetRange(std::nullopt, std::nullopt);
    return edit;
}

TAmountField* NewPercent(const char* name, const QString& caption, QWidget* parent)
{
    // NewAmount leaves the range open on both sides, so the limits of 0 to 100 have to be set
    // after it returns.
    TAmountField* edit = NewAmount(name, caption, parent);
    edit->SetRange(Decimal(), Decimal::fromInt(100));
    return edit;
}

// The recount's operand: what the field reads, 0 while it does not.
double Operand(const TAmountField* edit)
{
    const std::optional<Decimal> value = edit->Value();
    // The decimal is stored as a whole number of 1/Scale parts. Both sides are turned into double
    // before dividing so that the fraction survives: with a scale of 100, a raw 1250 would read as
    // 12.5.
    return value ? double(value->raw()) / double(Decimal::Scale) : 0;
}

QComboBox* NewCombo(const char* name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumWidth(220);
    return combo;
}

// The currency key of a currency code; empty for another code.
QString CurrencyKey(const QString& code)
{
    if (code == QLatin1String("810"))
        return QStringLiteral("rur");
    if (code == QLatin1String("840"))
        return QStringLiteral("usd");
    if (code == QLatin1String("978"))
        return QStringLiteral("eur");
    return QString();
}

// The item data are the codes that CurrencyKey and TariffChosen compare with. A new currency has
// to be added in all three places, or it will have no key and no fixed commission.
void AddCurrencies(QComboBox* combo)
{
    combo->addItem(QStringLiteral("RUR"), QStringLiteral("810"));
    combo->addItem(QStringLiteral("USD"), QStringLiteral("840"));
    combo->addItem(QStringLiteral("EUR"), QStringLiteral("978"));
}

// A list command's first table into a combo, emptied first; the value from `valueColumn`.
template <typename TextOf>
void FillFromTable(QComboBox* combo, const TResultFields* table, const QString& valueColumn, TextOf text)
{
    // Several of these lists start a load when their index changes. Without the blocker, clearing
    // and refilling would start requests in the middle of the work, with half-filled values.
    const QSignalBlocker block(combo);
    combo->clear();
    if (!table)
        return;
    for (int row = 0; row < table->RowCount; ++row)
        combo->addItem(text(*table, row), table->GetFieldValue(valueColumn, row));
    // Adding the first item to an empty combo selects it, so the selection is taken off again;
    // otherwise the first row would look chosen and could be saved although nobody picked it.
    combo->setCurrentIndex(-1);
}

QString Field(const TResultFields& t, const char* name, int row)
{
    return t.GetFieldValue(QLatin1String(name), row);
}

// Shows a blocked sum whole, a negative one in parentheses.
QString BlockedText(const QString& received)
{
    // Text that is not a number is returned as received. "1250.4" gives "1250", "-1250.4" gives
    // "(1250)", and a half is rounded away from zero, so "12.5" gives "13".
    bool ok = false;
    const double value = received.toDouble(&ok);
    if (!ok)
        return received;
    const QString whole = QString::number(std::llround(std::fabs(value)));
    return value < 0 ? QStringLiteral("(") + whole + u')' : whole;
}

// Sets a value that came with the order without starting the handler of a user's choice. Where the
// choice has consequences, Fill calls the matching method itself.
void SetLookupValue(QComboBox* combo, const QString& value)
{
    const QSignalBlocker block(combo);
    ComboSetValue(combo, value);
}

} // namespace

TfmAdmWesternOrderParams::TfmAdmWesternOrderParams(QWidget* parent) : QDialog(parent)
{
    // The widgets must exist before LoadReferences fills them. The lists loaded there do not
    // depend on the order, so they are fetched once for an editor and not for each order.
    build();
    LoadReferences();
}

TfmAdmWesternOrderParams::~TfmAdmWesternOrderParams() = default;

// Creates the pages first and connects the signals afterwards, since the connections use the
// widget pointers that the page builders set.
void TfmAdmWesternOrderParams::build()
{
    setObjectName(QStringLiteral("fmAdmWesternOrderParams"));
    setWindowTitle(QStringLiteral("Параметры заказа № "));
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    pcPages->addTab(buildOrderPage(), QStringLiteral("Заказ"));
    pcPages->addTab(buildSenderPage(), QStringLiteral("Отправитель"));
    pcPages->addTab(buildRecipientPage(), QStringLiteral("Получатель"));
    pcPages->addTab(buildExchangePage(), QStringLiteral("Партнеры"));
    auto* letter = new QWidget(this);
    mLetter = new QPlainTextEdit(letter);
    mLetter->setObjectName(QStringLiteral("mLetter"));
    auto* letterLayout = new QVBoxLayout(letter);
    letterLayout->addWidget(new QLabel(QStringLiteral("Письмо получателю:"), letter));
    letterLayout->addWidget(mLetter);
    pcPages->addTab(letter, QStringLiteral("Письмо"));
    pcPages->addTab(buildReturnPage(), QStringLiteral("Возврат"));

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // In a dialog a push button is an automatic default button unless told otherwise; this keeps
    // Enter from closing the editor and losing the typed values.
    btnClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(pcPages);
    root->addLayout(buttons);

    // Common wrapper of the slots. It drops signals that arrive while Fill writes the widgets,
    // ends quietly on EAbort, which is caught before the general case, and shows the text of other
    // standard exceptions. Qt does not support exceptions that leave a slot and pass through its
    // event loop.
    auto guarded = [this](auto handler) {
        return [this, handler] {
            if (FFilling)
                return;
            try {
                (this->*handler)();
            } catch (const EAbort&) {
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
            }
        };
    };
    connect(btnSave, &QPushButton::clicked, this, guarded(&TfmAdmWesternOrderParams::btnSaveClick));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The textEdited signal comes from typing and not from setText, so the totals written by
    // ReCount do not call ReCount again. The sum and the recipient's total are both connected
    // because who pays decides which of them can be typed.
    for (QLineEdit* edit : {edtSum, edtRecipientTotal, edtWesternPercent, edtWesternFix, edtOurPercent, edtOurFix})
        connect(edit, &QLineEdit::textEdited, this, guarded(&TfmAdmWesternOrderParams::ReCount));
    connect(rbWhoUp, &QRadioButton::clicked, this, guarded(&TfmAdmWesternOrderParams::WhoPaysClicked));
    connect(rbWhoDown, &QRadioButton::clicked, this, guarded(&TfmAdmWesternOrderParams::WhoPaysClicked));
    // The tariff and status lists have no list below them to reload, so they listen to activated,
    // which reports a user's choice alone.
    connect(cbOurTariff, &QComboBox::activated, this, guarded(&TfmAdmWesternOrderParams::TariffChosen));
    connect(cbDone, &QComboBox::activated, this, guarded(&TfmAdmWesternOrderParams::StatusChosen));
    // The currentIndexChanged signal also fires on changes made by the code, which is why the
    // loaders block signals and the wrapper tests FFilling.
    connect(cbCountry, &QComboBox::currentIndexChanged, this, guarded(&TfmAdmWesternOrderParams::LoadRegions));
    connect(cbRegion, &QComboBox::currentIndexChanged, this, guarded(&TfmAdmWesternOrderParams::LoadCities));
    connect(cbCity, &QComboBox::currentIndexChanged, this, guarded(&TfmAdmWesternOrderParams::LoadBanks));
    connect(cbBank, &QComboBox::currentIndexChanged, this, guarded(&TfmAdmWesternOrderParams::LoadPoints));
    connect(cbPoint, &QComboBox::currentIndexChanged, this, guarded(&TfmAdmWesternOrderParams::PointChosen));
    // Left outside the wrapper on purpose of its effect: the handler merely enables the group, so
    // it may run during Fill as well.
    connect(chkReturn, &QCheckBox::toggled, this, [this] { ReturnToggled(); });
    // The tooltip holds the full text of the chosen point, kept up to date by PointChosen, and is
    // empty when no point is chosen.
    connect(btnCopyPoint, &QToolButton::clicked, this, [this] {
        StrToClipbrdRus(cbPoint->toolTip(), dmApi ? dmApi->Log() : nullptr);
    });
    // The activation is shown, never changed here.
    connect(chkActive, &QCheckBox::clicked, this, [this] { chkActive->setChecked(true); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Builds the first page with the order's own fields on the left and the amounts on the right.
// Fields created as read-only are shown for information, and the two commission totals are results
// of ReCount.
QWidget* TfmAdmWesternOrderParams::buildOrderPage()
{
    auto* page = new QWidget(this);
    edtOrder = NewEdit("edtOrder", page, true);
    cbDone = NewCombo("cbDone", page);
    // The item data are the values of the order's "done" field. The value "3" is also tested in
    // StatusChosen and SaveFields, so it cannot be changed here alone.
    cbDone->addItem(QStringLiteral("Новая заявка на перевод"), QStringLiteral("0"));
    cbDone->addItem(QStringLiteral("Обрабатывается оператором"), QStringLiteral("1"));
    cbDone->addItem(QStringLiteral("Перевод отправлен"), QStringLiteral("2"));
    cbDone->addItem(QStringLiteral("Ошибка"), QStringLiteral("3"));
    edtDateIn = NewEdit("edtDateIn", page, true);
    edtDateOut = NewDateField(page, "edtDateOut", QStringLiteral("Дата завершения"), TDateField::TKind::DateTime);
    // An order not completed yet has none.
    edtDateOut->SetOptional(true);
    edtProcessingName = NewEdit("edtProcessingName", page, true);
    cbAgent = NewCombo("cbAgent", page);
    cbCurr = NewCombo("cbCurr", page);
    AddCurrencies(cbCurr);
    cbWesternSys = NewCombo("cbWesternSys", page);
    cbWesternSysRecommend = NewCombo("cbWesternSysRecommend", page);
    edtControlNum = NewEdit("edtControlNum", page);
    edtTransact = NewEdit("edtTransact", page, true);
    edtStatusText = NewEdit("edtStatusText", page, true);
    edtResultText = NewEdit("edtResultText", page, true);

    rbWhoUp = new QRadioButton(QStringLiteral("с Плательщика"), page);
    rbWhoUp->setObjectName(QStringLiteral("rbWhoUp"));
    rbWhoDown = new QRadioButton(QStringLiteral("с Получателя"), page);
    rbWhoDown->setObjectName(QStringLiteral("rbWhoDown"));
    // An auto-exclusive group does not let its checked button be cleared by code, so it could not
    // show an order for which no payer is known. With it off, SetWhoPays has to set both buttons.
    // A click on the checked button clears it first, and WhoPaysClicked then checks it again
    // through SetWhoPays.
    rbWhoUp->setAutoExclusive(false);
    rbWhoDown->setAutoExclusive(false);
    edtSum = NewAmount("edtSum", QStringLiteral("Сумма перевода"), page, false, false);
    edtRecipientTotal = NewAmount("edtRecipientTotal", QStringLiteral("Итого получателю"), page);
    edtSumBlock = NewEdit("edtSumBlock", page, true);
    edtWesternTariff = NewEdit("edtWesternTariff", page);
    edtWesternPercent = NewPercent("edtWesternPercent", QStringLiteral("Комиссия системы, %"), page);
    edtWesternFix = NewAmount("edtWesternFix", QStringLiteral("Комиссия системы, фикс."), page);
    edtWesternTotal = NewAmount("edtWesternTotal", QStringLiteral("Итого комиссия системы"), page, true);
    cbOurTariff = NewCombo("cbOurTariff", page);
    edtOurPercent = NewPercent("edtOurPercent", QStringLiteral("Комиссия сервиса, %"), page);
    edtOurFix = NewAmount("edtOurFix", QStringLiteral("Комиссия сервиса, фикс."), page);
    edtOurTotal = NewAmount("edtOurTotal", QStringLiteral("Итого комиссия сервиса"), page, true);
    // The list type is spelled out because the elements are of two pointer types, TAmountField and
    // QLineEdit, from which no common type would be deduced.
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{edtSum, edtRecipientTotal, edtSumBlock, edtWesternPercent, edtWesternFix, edtWesternTotal,
                            edtOurPercent, edtOurFix, edtOurTotal}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(110);
    }

    // Puts a currency label after an amount and remembers it in FCurrLabels, so that
    // SetCurrencyTexts can change all the labels together. A new money field built through this
    // helper needs no further work for its currency.
    auto withCurrency = [this, page](QLineEdit* edit) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        auto* label = new QLabel(page);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(30);
        FCurrLabels.append(label);
        row->addWidget(label);
        return row;
    };

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Номер заказа:"), edtOrder);
    AddRequiredRow(form, QStringLiteral("Статус:"), cbDone);
    form->addRow(QStringLiteral("Дата поступления:"), edtDateIn);
    form->addRow(QStringLiteral("Дата завершения:"), edtDateOut);
    form->addRow(QStringLiteral("Процессинг:"), edtProcessingName);
    form->addRow(QStringLiteral("Агент:"), cbAgent);
    form->addRow(QStringLiteral("Валюта:"), cbCurr);
    form->addRow(QStringLiteral("Система перевода:"), cbWesternSys);
    form->addRow(QStringLiteral("Рекомендуемая система:"), cbWesternSysRecommend);
    form->addRow(QStringLiteral("Контрольный номер:"), edtControlNum);
    form->addRow(QStringLiteral("Транзакция списания:"), edtTransact);
    form->addRow(QStringLiteral("Статус транзакции:"), edtStatusText);
    form->addRow(QStringLiteral("Результат:"), edtResultText);

    auto* sums = new QGridLayout;
    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Комиссия:"), page));
    who->addWidget(rbWhoUp);
    who->addWidget(rbWhoDown);
    who->addStretch();
    // One value a row, beside the order's own fields: the page fits a small screen.
    sums->addLayout(who, 0, 0, 1, 2);
    // Row 0 holds the choice of who pays the commission, so the amounts start below it.
    int row = 1;
    // The field may be a plain widget or the layout made by withCurrency. The grid has separate
    // calls for the two, and if constexpr compiles just the one that suits the type.
    const auto add = [&](const QString& caption, auto* field) {
        sums->addWidget(new QLabel(caption, page), row, 0);
        if constexpr (std::is_base_of_v<QLayout, std::remove_pointer_t<decltype(field)>>)
            sums->addLayout(field, row, 1);
        else
            sums->addWidget(field, row, 1);
        ++row;
    };
    add(QStringLiteral("Сумма перевода:"), withCurrency(edtSum));
    add(QStringLiteral("Итого получателю:"), withCurrency(edtRecipientTotal));
    add(QStringLiteral("Заблокировано:"), withCurrency(edtSumBlock));
    add(QStringLiteral("Тариф системы:"), edtWesternTariff);
    add(QStringLiteral("Комиссия системы, %:"), edtWesternPercent);
    add(QStringLiteral("фикс.:"), withCurrency(edtWesternFix));
    add(QStringLiteral("Итого комиссия системы:"), withCurrency(edtWesternTotal));
    add(QStringLiteral("Тариф сервиса:"), cbOurTariff);
    add(QStringLiteral("Комиссия сервиса, %:"), edtOurPercent);
    add(QStringLiteral("фикс.:"), withCurrency(edtOurFix));
    add(QStringLiteral("Итого комиссия сервиса:"), withCurrency(edtOurTotal));
    // Eleven amounts fill rows 1 to 11, so row is 12 here; this empty row takes the spare height
    // and keeps the amounts together at the top.
    sums->setRowStretch(row, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(sums);
    return page;
}

// Shows the sender for information. All the fields are read-only, and SaveFields sends none of
// them back.
QWidget* TfmAdmWesternOrderParams::buildSenderPage()
{
    auto* page = new QWidget(this);
    edtSenderName = NewEdit("edtSenderName", page, true);
    edtPassportSerial = NewEdit("edtPassportSerial", page, true);
    edtPassportNumber = NewEdit("edtPassportNumber", page, true);
    edtPassportDate = NewEdit("edtPassportDate", page, true);
    edtPassportPlace = NewEdit("edtPassportPlace", page, true);
    edtSenderId = NewEdit("edtSenderId", page, true);
    edtSenderZenk = NewEdit("edtSenderZenk", page, true);
    edtSenderIp = NewEdit("edtSenderIp", page, true);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("ФИО:"), edtSenderName);
    form->addRow(QStringLiteral("Серия паспорта:"), edtPassportSerial);
    form->addRow(QStringLiteral("Номер паспорта:"), edtPassportNumber);
    form->addRow(QStringLiteral("Дата выдачи:"), edtPassportDate);
    form->addRow(QStringLiteral("Кем выдан:"), edtPassportPlace);
    form->addRow(QStringLiteral("ID:"), edtSenderId);
    form->addRow(QStringLiteral("Счет:"), edtSenderZenk);
    form->addRow(QStringLiteral("IP-адрес:"), edtSenderIp);
    return page;
}

// The lists stand in the order in which they depend on each other: country, region, city, bank,
// point. The typed city is a separate field and is sent beside the chosen one.
QWidget* TfmAdmWesternOrderParams::buildRecipientPage()
{
    auto* page = new QWidget(this);
    edtRecipientName = NewEdit("edtRecipientName", page);
    chkResident = new QCheckBox(QStringLiteral("Является резидентом страны"), page);
    chkResident->setObjectName(QStringLiteral("chkResident"));
    cbCountry = NewCombo("cbCountry", page);
    cbRegion = NewCombo("cbRegion", page);
    cbCity = NewCombo("cbCity", page);
    edtCityText = NewEdit("edtCityText", page);
    cbBank = NewCombo("cbBank", page);
    cbPoint = NewCombo("cbPoint", page);
    // An entry of this list carries the address, branch, phone and working hours, so it needs more
    // width than the 220 that NewCombo gives.
    cbPoint->setMinimumWidth(420);
    btnCopyPoint = new QToolButton(page);
    btnCopyPoint->setObjectName(QStringLiteral("btnCopyPoint"));
    btnCopyPoint->setText(QStringLiteral("..."));
    btnCopyPoint->setToolTip(QStringLiteral("Копировать адрес точки"));
    cbTypeIdentified = NewCombo("cbTypeIdentified", page);
    auto* point = new QHBoxLayout;
    point->addWidget(cbPoint, 1);
    point->addWidget(btnCopyPoint);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("ФИО:"), edtRecipientName);
    form->addRow(QString(), chkResident);
    form->addRow(QStringLiteral("Страна:"), cbCountry);
    form->addRow(QStringLiteral("Регион:"), cbRegion);
    form->addRow(QStringLiteral("Город:"), cbCity);
    form->addRow(QStringLiteral("Город (вручную):"), edtCityText);
    form->addRow(QStringLiteral("Банк:"), cbBank);
    form->addRow(QStringLiteral("Точка выплаты:"), point);
    form->addRow(QStringLiteral("Идентификация:"), cbTypeIdentified);
    return page;
}

QWidget* TfmAdmWesternOrderParams::buildExchangePage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    // The first text of a pair is both the column of the "exchange" table and the end of the
    // widget's object name. Fill goes through the collected pairs, so a further column needs just
    // a line here.
    const std::pair<const char*, const char*> fields[] = {
        {"enum", "Номер заявки:"},          {"id", "ID:"},
        {"zenk", "Счет:"},                  {"num_shop", "Номер магазина:"},
        {"name_shop", "Магазин:"},          {"in_pay_system", "Принимаемая валюта:"},
        {"in_pay_system_sum", "Сумма в валюте:"}, {"sum", "Списано:"},
        {"sum_start", "Баланс до:"},        {"sum_end", "Баланс после:"},
        {"transact_write_off", "Транзакция списания:"}, {"ref_persent", "Вознаграждение, %:"},
        {"ref_sum", "Вознаграждение:"},     {"date_in", "Дата обмена:"},
        {"active_transact", "Транзакция активации:"},
    };
    for (const auto& [field, caption] : fields) {
        // The temporary byte array lives until the end of this full expression, long enough for
        // NewEdit to read the name from it.
        QLineEdit* edit = NewEdit((QByteArray("edtExchange_") + field).constData(), page, true);
        FExchangeEdits.append({QLatin1String(field), edit});
        form->addRow(QString::fromUtf8(caption), edit);
    }
    chkActive = new QCheckBox(QStringLiteral("Заявка активирована"), page);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    form->addRow(QString(), chkActive);
    return page;
}

QWidget* TfmAdmWesternOrderParams::buildReturnPage()
{
    auto* page = new QWidget(this);
    // The check box belongs to the page and not to the group. ReturnToggled disables the group
    // when the box is cleared, and inside it the box could not be ticked again.
    chkReturn = new QCheckBox(QStringLiteral("Возврат"), page);
    chkReturn->setObjectName(QStringLiteral("chkReturn"));
    gbReturn = new QGroupBox(QStringLiteral("Возврат средств"), page);
    gbReturn->setObjectName(QStringLiteral("gbReturn"));
    cbReturnInitiator = NewCombo("cbReturnInitiator", gbReturn);
    // The data of these items, not the captions, are sent as the return's initiator and are
    // matched against the value in the order.
    cbReturnInitiator->addItem(QStringLiteral("Отправитель"), QStringLiteral("sender"));
    cbReturnInitiator->addItem(QStringLiteral("Сервис переводов"), QStringLiteral("norvesh"));
    cbReturnInitiator->addItem(QStringLiteral("Система переводов"), QStringLiteral("western_sys"));
    dtpReturnDate = NewDateField(gbReturn, "dtpReturnDate", QStringLiteral("Дата возврата"));
    dtpReturnDate->setDate(QDate::currentDate());
    dtpReturnDate->setCalendarPopup(true);
    edtReturnSum = NewAmount("edtReturnSum", QStringLiteral("Сумма возврата"), gbReturn);
    cbReturnCurr = NewCombo("cbReturnCurr", gbReturn);
    AddCurrencies(cbReturnCurr);
    mReturnComment = new QPlainTextEdit(gbReturn);
    mReturnComment->setObjectName(QStringLiteral("mReturnComment"));
    edtReturnTransact = NewEdit("edtReturnTransact", gbReturn, true);
    auto* form = new QFormLayout(gbReturn);
    form->addRow(QStringLiteral("Инициатор:"), cbReturnInitiator);
    form->addRow(QStringLiteral("Дата возврата:"), dtpReturnDate);
    form->addRow(QStringLiteral("Сумма:"), edtReturnSum);
    form->addRow(QStringLiteral("Валюта:"), cbReturnCurr);
    form->addRow(QStringLiteral("Комментарий:"), mReturnComment);
    form->addRow(QStringLiteral("Транзакция:"), edtReturnTransact);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chkReturn);
    layout->addWidget(gbReturn, 1);
    return page;
}

// Loads the agents, countries and identification types. An EAbort ends the loading quietly: the
// constructor still completes, and the lists not reached by then stay empty.
void TfmAdmWesternOrderParams::LoadReferences()
{
    FProcessing.clear();
    try {
        uCMD_::TCMD& cmd = SessionOlderCmd();
        uCMD_::TResultCMDPtr agents = cmd.SendCMD({}, QStringLiteral("adm_getlist_western_agent"), false);
        FillFromTable(cbAgent, agents ? agents->Table.get() : nullptr, QStringLiteral("num"),
                      [](const TResultFields& t, int r) {
                          return Field(t, "name", r) + QStringLiteral(" (") + Field(t, "country_name", r) + u')';
                      });
        {
            // Fill is not running here, so its flag does not hold the handlers back. Without the
            // blocker the filling of the countries would start LoadRegions and the loads after it.
            const QSignalBlocker block(cbCountry);
            TLocalData::LoadCountries(cbCountry, false, QString());
        }
        uCMD_::TResultCMDPtr types = cmd.SendCMD({}, QStringLiteral("getlist_type_identified"), false);
        FillFromTable(cbTypeIdentified, types ? types->Table.get() : nullptr, QStringLiteral("num"),
                      [](const TResultFields& t, int r) { return Field(t, "name", r); });
    } catch (const EAbort&) {
    }
}

// Nothing is shown when the order could not be loaded. True means that btnSaveClick accepted the
// dialog, while closing it gives false.
bool TfmAdmWesternOrderParams::Execute()
{
    if (!Fill())
        return false;
    return ExecModal(*this) == QDialog::Accepted;
}

// Requests the order and writes it into all the pages. The sequence matters, because several lists
// are requested with values set a few lines earlier. False means that there is nothing to show;
// EAbort gives the same result, and other exceptions go on to the caller.
bool TfmAdmWesternOrderParams::Fill()
{
    FFilling = true;
    // Lowers the flag on each way out, early returns and exceptions included. A flag left up would
    // make the wrapped handlers, Save among them, ignore the user.
    struct TEnd
    {
        bool& flag;
        ~TEnd() { flag = false; }
    } end{FFilling};
    try {
        setWindowTitle(LangMessage(QStringLiteral("message640")) + FOrder);
        uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("order"), FOrder}},
                                                             QStringLiteral("adm_getparams_western_order"), false);
        if (!res)
            return false;
        // An answer without an order still carries the server's text, which is shown in place of
        // the dialog.
        if (!res->Table || res->Table->RowCount == 0) {
            ShowInfo(res->result_text);
            return false;
        }
        // The order and the named tables belong to the answer, so res has to live until the last
        // field is read.
        const TResultFields& order = *res->Table;
        auto value = [&order](const char* name) { return order.GetFieldValue(QLatin1String(name), 0); };
        TResultFields* recipient = res->GetNamedTable(QStringLiteral("recipient"), true);
        auto recipientValue = [recipient](const char* name) { return recipient->GetFieldValue(QLatin1String(name), 0); };

        edtOrder->setText(value("order"));
        SetLookupValue(cbDone, value("done"));
        // The status was set with signals blocked, so the state of the result field has to be
        // brought in line by hand. FFilling keeps the message for a newly chosen error from
        // appearing.
        StatusChosen();
        edtDateIn->setText(FormatDateText(value("date_in")));
        // A missing completion date comes as "None" and is turned into a null date, which leaves
        // the field empty.
        const QString dateOut = value("date_out");
        const QDateTime out = DateTimeFromMysqlformat(dateOut);
        // With its time: a re-save sends back the completion moment the server holds.
        edtDateOut->setDateTime(dateOut == kNone ? QDateTime() : out);
        edtProcessingName->setText(value("processing_name"));
        SetLookupValue(cbAgent, value("agent"));
        SetLookupValue(cbCurr, value("curr"));
        // The key is needed before the next loads: LoadSystems and LoadPoints send it with their
        // requests.
        const QString key = CurrencyKey(value("curr"));
        if (!key.isEmpty())
            FCurrKey = key;
        SetCurrencyTexts();

        // The recipient's lists are not filled yet, so the place is taken straight from the
        // answer. The system has to be chosen before LoadBanks and LoadPoints, because both send
        // it.
        LoadSystems(recipientValue("country"), recipientValue("region"), recipientValue("city"));
        SetLookupValue(cbWesternSys, value("western_sys"));
        SetLookupValue(cbWesternSysRecommend, value("western_sys_recommend"));
        edtControlNum->setText(value("control_num_wsys"));
        edtTransact->setText(NoneEmpty(value("transact")));
        edtStatusText->setText(value("status_text"));
        edtResultText->setText(value("result_text"));

        SetWhoPays(value("who_comiss"));
        // The amounts are shown as the server holds them. No recount runs during Fill, so opening
        // an order does not change its stored totals.
        edtSum->SetWireText(value("sum"));
        edtRecipientTotal->SetWireText(value("recipient_total"));
        edtSumBlock->setText(BlockedText(value("sum_block")));
        edtWesternTariff->setText(value("western_tariff"));
        edtWesternPercent->SetWireText(value("western_comiss_persent"));
        edtWesternFix->SetWireText(value("western_comiss_fix"));
        edtWesternTotal->SetWireText(value("western_comiss_total"));

        // The tariffs depend on the processing, so the list is loaded before the order's tariff is
        // looked up in it.
        LoadTariffs(value("processing"));
        SetLookupValue(cbOurTariff, value("our_tariff"));
        edtOurPercent->SetWireText(value("our_comiss_persent"));
        edtOurFix->SetWireText(value("our_comiss_fix"));
        edtOurTotal->SetWireText(value("our_comiss_total"));
        // A commission the order has is no longer left out: emptied, it would go out as none.
        for (TAmountField* commission : {edtWesternPercent, edtWesternFix, edtOurPercent, edtOurFix})
            MarkRequired(commission, !commission->text().trimmed().isEmpty());

        TResultFields* sender = res->GetNamedTable(QStringLiteral("sender"), true);
        auto senderValue = [sender](const char* name) { return sender->GetFieldValue(QLatin1String(name), 0); };
        edtSenderName->setText(senderValue("name"));
        edtPassportSerial->setText(senderValue("passport_serial"));
        edtPassportNumber->setText(senderValue("passport_number"));
        // "None" is removed before formatting, so that a missing date gives an empty field.
        edtPassportDate->setText(FormatDateText(NoneEmpty(senderValue("pasport_date_delivery"))));
        edtPassportPlace->setText(senderValue("pasport_place_delivery"));
        edtSenderId->setText(senderValue("id"));
        edtSenderZenk->setText(senderValue("zenk"));
        edtSenderIp->setText(senderValue("ip"));

        edtRecipientName->setText(recipientValue("name"));
        // Each list is requested with the values chosen above it, so loading and choosing have to
        // alternate down to the point. The loaders do not call one another while FFilling is up,
        // which leaves one request for the banks; a choice made before its list is loaded would be
        // wiped by the refill.
        SetLookupValue(cbCountry, recipientValue("country"));
        LoadRegions();
        SetLookupValue(cbRegion, recipientValue("region"));
        LoadCities();
        SetLookupValue(cbCity, recipientValue("city"));
        LoadBanks();
        edtCityText->setText(recipientValue("city_text"));
        SetLookupValue(cbBank, recipientValue("bank"));
        LoadPoints();
        SetLookupValue(cbPoint, recipientValue("point"));
        // LoadPoints cleared the tooltip and the point was set with signals blocked, so the text
        // for the tooltip and the copy button is restored here.
        PointChosen();
        SetLookupValue(cbTypeIdentified, recipientValue("type_identified"));
        // The kept editor carries nothing of the previous order over.
        chkResident->setChecked(recipientValue("resident") == QLatin1String("1"));

        TResultFields* exchange = res->GetNamedTable(QStringLiteral("exchange"), true);
        for (const auto& [field, edit] : FExchangeEdits)
            edit->setText(exchange->GetFieldValue(field, 0));
        chkActive->setChecked(exchange->GetFieldValue(QStringLiteral("active"), 0) == QLatin1String("1"));

        mLetter->setPlainText(value("letter"));

        TResultFields* ret = res->GetNamedTable(QStringLiteral("return"), true);
        // An order without a return resets the whole page, so that the return of an order shown
        // earlier cannot be saved with this one.
        if (ret->RowCount == 0) {
            chkReturn->setChecked(false);
            cbReturnInitiator->setCurrentIndex(-1);
            dtpReturnDate->setDate(QDate::currentDate());
            edtReturnSum->clear();
            cbReturnCurr->setCurrentIndex(-1);
            mReturnComment->clear();
            edtReturnTransact->clear();
        } else {
            auto returnValue = [ret](const char* name) { return ret->GetFieldValue(QLatin1String(name), 0); };
            chkReturn->setChecked(true);
            // The lists of the return page have no handlers, so they can be set without blocking
            // signals.
            ComboSetValue(cbReturnInitiator, returnValue("initiator"));
            dtpReturnDate->setDate(DateFromMysqlformat(returnValue("date_return")));
            edtReturnSum->SetWireText(returnValue("sum"));
            ComboSetValue(cbReturnCurr, returnValue("curr"));
            mReturnComment->setPlainText(returnValue("comment"));
            edtReturnTransact->setText(returnValue("transact"));
        }
        // The check box reports a change and not a repeated state. If it already stood as needed,
        // the signal did not come, so the group is brought in line directly.
        ReturnToggled();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

// Reads the visible text of the currency list, for example "RUR", so the currency must be chosen
// before the call.
void TfmAdmWesternOrderParams::SetCurrencyTexts()
{
    const QString text = cbCurr->currentText();
    for (QLabel* label : FCurrLabels)
        label->setText(text);
}

// Fills two lists from one answer: the system in use and the recommended one. The place is passed
// in because Fill calls this before the recipient's lists hold it.
void TfmAdmWesternOrderParams::LoadSystems(const QString& country, const QString& region, const QString& city)
{
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("curr"), FCurrKey},
                                                          {QStringLiteral("country"), country},
                                                          {QStringLiteral("region"), region},
                                                          {QStringLiteral("city"), city}},
                                                         QStringLiteral("getlist_western_sys"), false);
    const TResultFields* table = res ? res->Table.get() : nullptr;
    FillFromTable(cbWesternSys, table, QStringLiteral("num"),
                  [](const TResultFields& t, int r) { return Field(t, "name", r); });
    const QString key = FCurrKey;
    // The recommended list also shows the price, so that systems can be compared: a percent of 1.5
    // and a fixed part of 100 under the key "rur" read "Name (1.5% + 100 rur)".
    FillFromTable(cbWesternSysRecommend, table, QStringLiteral("num"), [key](const TResultFields& t, int r) {
        return Field(t, "name", r) + QStringLiteral(" (") + Field(t, "persent", r) + QStringLiteral("% + ")
               + Field(t, "fix", r) + u' ' + key + u')';
    });
}

// Keeps the tariffs of one processing and asks again when another order has a different one. The
// table stays in FTariffs because TariffChosen reads the rates from it later.
void TfmAdmWesternOrderParams::LoadTariffs(const QString& processing)
{
    if (FTariffs && processing == FProcessing)
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("processing"), processing}},
                                                         QStringLiteral("getlist_western_tariff"), false);
    // An answer without a table is replaced by an empty one, so FTariffs is not null once a
    // request has returned.
    FTariffs = res && res->Table ? std::move(res->Table) : std::make_unique<TResultFields>();
    FProcessing = processing;
    // Rows go into the list in table order without gaps, so an index in the list is also the row
    // number in FTariffs. TariffChosen relies on this, so the list must not be sorted or filtered.
    FillFromTable(cbOurTariff, FTariffs.get(), QStringLiteral("code"),
                  [](const TResultFields& t, int r) { return Field(t, "name", r); });
}

// Refills the regions of the chosen country and leaves none chosen. Outside Fill it goes on to the
// cities by a direct call, because the blocker holds back the signal that would do it. A new
// country thus runs through regions, cities and banks once each, with the points emptied at the
// end.
void TfmAdmWesternOrderParams::LoadRegions()
{
    const QSignalBlocker block(cbRegion);
    cbRegion->clear();
    TLocalData::LoadRegions(cbRegion, ComboGetValue(cbCountry), QString(), false);
    cbRegion->setCurrentIndex(-1);
    if (!FFilling)
        LoadCities();
}

// Does the same one level lower, and needs both the country and the region. The old city is
// dropped, since it may not belong to the new region.
void TfmAdmWesternOrderParams::LoadCities()
{
    const QSignalBlocker block(cbCity);
    cbCity->clear();
    TLocalData::LoadCities(cbCity, ComboGetValue(cbCountry), ComboGetValue(cbRegion), QString(), false);
    cbCity->setCurrentIndex(-1);
    if (!FFilling)
        LoadBanks();
}

// Refills the banks for the place and the transfer system. No bank is chosen afterwards, so the
// points of the old bank are removed as well; LoadPoints brings new ones when a bank is picked or
// when Fill calls it.
void TfmAdmWesternOrderParams::LoadBanks()
{
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("country"), ComboGetValue(cbCountry)},
                                                          {QStringLiteral("region"), ComboGetValue(cbRegion)},
                                                          {QStringLiteral("city"), ComboGetValue(cbCity)},
                                                          {QStringLiteral("sys"), ComboGetValue(cbWesternSys)}},
                                                         QStringLiteral("adm_getlist_western_bank"), false);
    FillFromTable(cbBank, res ? res->Table.get() : nullptr, QStringLiteral("num"),
                  [](const TResultFields& t, int r) { return Field(t, "name", r); });
    // Clearing the list changes its index, which would otherwise call PointChosen; the tooltip is
    // cleared directly instead.
    const QSignalBlocker block(cbPoint);
    cbPoint->clear();
    cbPoint->setToolTip(QString());
}

// Loads the points of the chosen bank that match the place, system and currency. Without a bank
// there is nothing to ask for, and LoadBanks has already emptied the list.
void TfmAdmWesternOrderParams::LoadPoints()
{
    const QString bank = ComboGetValue(cbBank);
    if (bank.isEmpty())
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("country"), ComboGetValue(cbCountry)},
                                                          {QStringLiteral("region"), ComboGetValue(cbRegion)},
                                                          {QStringLiteral("city"), ComboGetValue(cbCity)},
                                                          {QStringLiteral("sys"), ComboGetValue(cbWesternSys)},
                                                          {QStringLiteral("curr"), FCurrKey},
                                                          {QStringLiteral("bank"), bank}},
                                                         QStringLiteral("getlist_western_bankpoint"), false);
    // The captions of the branch and the working hours come from the message table, and they are
    // read once before the rows and not for each point.
    const QString branch = LangMessage(QStringLiteral("message636"));
    const QString weekdays = LangMessage(QStringLiteral("message637"));
    const QString saturday = LangMessage(QStringLiteral("message638"));
    const QString sunday = LangMessage(QStringLiteral("message639"));
    // Joins address, branch, phone and hours into one line. PointChosen and the copy button reuse
    // this text, so a change here also changes what is copied.
    FillFromTable(cbPoint, res ? res->Table.get() : nullptr, QStringLiteral("num"), [&](const TResultFields& t, int r) {
        return Field(t, "address", r) + QStringLiteral(", ") + branch + Field(t, "otd", r) + QStringLiteral(", ")
               + Field(t, "phone", r) + QStringLiteral(", ") + weekdays + Field(t, "mn_fr", r) + saturday
               + Field(t, "st", r) + sunday + Field(t, "sn", r);
    });
    // The refill leaves no point chosen and its signals were blocked, so the old point's text must
    // be removed here or it could still be copied.
    cbPoint->setToolTip(QString());
}

void TfmAdmWesternOrderParams::PointChosen()
{
    cbPoint->setToolTip(cbPoint->currentIndex() >= 0 ? cbPoint->currentText() : QString());
}

// Sets both buttons and decides which amount is typed and which is computed. With "up" the
// recipient's total is typed and the sum is locked; with "down" it is the other way round. Another
// value changes nothing. ReCount has to follow the same split, because it writes the locked field.
void TfmAdmWesternOrderParams::SetWhoPays(const QString& who)
{
    if (who == QLatin1String("up")) {
        rbWhoUp->setChecked(true);
        rbWhoDown->setChecked(false);
    } else if (who == QLatin1String("down")) {
        rbWhoDown->setChecked(true);
        rbWhoUp->setChecked(false);
    } else {
        return;
    }
    const bool payer = who == QLatin1String("up");
    edtSum->setReadOnly(payer);
    edtRecipientTotal->setReadOnly(!payer);
}

void TfmAdmWesternOrderParams::WhoPaysClicked()
{
    // The slot is connected with this dialog as its context, so sender() gives the clicked button.
    // A direct call has no such sender and would be taken as "down".
    SetWhoPays(sender() == rbWhoUp ? QStringLiteral("up") : QStringLiteral("down"));
    ReCount();
}

western::TWhoPays TfmAdmWesternOrderParams::WhoPays() const
{
    if (rbWhoDown->isChecked())
        return western::TWhoPays::Recipient;
    if (rbWhoUp->isChecked())
        return western::TWhoPays::Payer;
    // Possible because the buttons are not auto-exclusive and an order may come without a known
    // payer.
    return western::TWhoPays::Neither;
}

// Computes the two commission totals and the locked amount from the amount that is typed and the
// four rates. The arithmetic is in western::Recount; when it returns false, the fields keep what
// they show.
void TfmAdmWesternOrderParams::ReCount()
{
    const western::TWhoPays who = WhoPays();
    // A rate that is empty or half typed counts as 0, so the totals follow each keystroke without
    // a message. The strict check waits until saving.
    const western::TTariffs tariffs{Operand(edtWesternPercent), Operand(edtWesternFix), Operand(edtOurPercent),
                                    Operand(edtOurFix)};
    // The base is the field that SetWhoPays leaves open for typing: the sum when the recipient
    // pays, otherwise the recipient's total. The result goes into the other one, so the typed
    // value is not overwritten.
    const double base = Operand(who == western::TWhoPays::Recipient ? edtSum : edtRecipientTotal);
    western::TCommissions c;
    if (!western::Recount(who, base, tariffs, c))
        return;
    edtWesternTotal->setText(western::AmountText(c.transfer));
    edtOurTotal->setText(western::AmountText(c.service));
    (who == western::TWhoPays::Recipient ? edtRecipientTotal : edtSum)->setText(western::AmountText(c.other));
}

// Copies the rates of the chosen tariff into the commission fields and recounts. The percent
// depends on the recipient's country and the fixed part on the order's currency: for country 643
// and currency 840 the columns are persent_ru and fix_usd.
void TfmAdmWesternOrderParams::TariffChosen()
{
    // The list index serves as the table row. The check covers an empty choice, which is -1, and a
    // list without loaded tariffs.
    const int row = cbOurTariff->currentIndex();
    if (!FTariffs || row < 0 || row >= FTariffs->RowCount)
        return;
    // This 643 is the ISO number of Russia as a country; the rouble appears in this code as 810.
    const bool russia = ComboGetValue(cbCountry) == QLatin1String("643");
    edtOurPercent->SetWireText(
        FTariffs->GetFieldValue(russia ? QStringLiteral("persent_ru") : QStringLiteral("persent_other"), row));
    const QString curr = ComboGetValue(cbCurr);
    QString fix;
    if (curr == QLatin1String("810"))
        fix = QStringLiteral("fix_rur");
    else if (curr == QLatin1String("840"))
        fix = QStringLiteral("fix_usd");
    else if (curr == QLatin1String("978"))
        fix = QStringLiteral("fix_eur");
    // For a currency without a column the fixed commission stays as it was, and the percent is
    // still applied.
    if (!fix.isEmpty())
        edtOurFix->SetWireText(FTariffs->GetFieldValue(fix, row));
    // Needed because the new rates were not typed, so no textEdited signal asks for a recount.
    ReCount();
}

// The result text can be edited for an error, status 3, and is locked for the others. The prompt
// to fill it in appears when the operator picks the error, but not while an order that already has
// it is loaded.
void TfmAdmWesternOrderParams::StatusChosen()
{
    const bool error = ComboGetValue(cbDone) == QLatin1String("3");
    if (error && !FFilling)
        ShowMessage(LangMessage(QStringLiteral("message635")), TMsgDlgType::mtInformation, edtResultText);
    edtResultText->setReadOnly(!error);
    QPalette palette = edtResultText->palette();
    // Both colours are taken from the application's palette, because the field's own base colour
    // may already have been replaced by an earlier call.
    palette.setColor(QPalette::Base, error ? QApplication::palette().color(QPalette::Base)
                                           : QApplication::palette().color(QPalette::ToolTipBase));
    edtResultText->setPalette(palette);
}

void TfmAdmWesternOrderParams::ReturnToggled()
{
    gbReturn->setEnabled(chkReturn->isChecked());
}

// Gives the completion date in the form the request needs and tells whether the field could be
// read. An unreadable field gives false and an empty text, so the result is what separates a wrong
// date from a missing one.
bool TfmAdmWesternOrderParams::WireDateOut(QString& wire) const
{
    // An empty completion date goes as an empty value: the order is not completed yet.
    QDateTime when;
    QString error;
    const bool read = edtDateOut->Read(when, error);
    wire = read ? WireDate(when, TWireDateForm::DateTime) : QString();
    return read;
}

// Checks the amounts one by one and stops at the first that is refused. The texts it reads are
// thrown away, as SaveFields reads the fields again.
bool TfmAdmWesternOrderParams::AmountsRead()
{
    QList<TAmountField*> fields{edtSum,        edtRecipientTotal, edtWesternPercent, edtWesternFix, edtWesternTotal,
                                edtOurPercent, edtOurFix,         edtOurTotal};
    // The sum of the return counts just when a return is ticked; otherwise its field is disabled
    // and the user could not correct it.
    if (chkReturn->isChecked())
        fields.append(edtReturnSum);
    QString wire;
    for (TAmountField* field : fields)
        if (!field->Take(wire))
            return false;
    return true;
}

// Collects the request for saving and checks nothing itself, so btnSaveClick must have passed the
// dates and amounts first. Lists send their item values and not the visible texts.
uCMD_::TFormFields TfmAdmWesternOrderParams::SaveFields() const
{
    const QString done = ComboGetValue(cbDone);
    uCMD_::TFormFields f;
    auto add = [&f](const char* name, const QString& value) { f.AddFormField(QLatin1String(name), value); };
    // Read after AmountsRead passed.
    auto amount = [](const TAmountField* edit) { return edit->Wire(); };
    add("order", FOrder);
    add("done", done);
    if (done == QLatin1String("3"))
        add("result_text", edtResultText->text());
    add("agent", ComboGetValue(cbAgent));
    add("western_sys", ComboGetValue(cbWesternSys));
    add("western_sys_recommend", ComboGetValue(cbWesternSysRecommend));
    add("control_num_wsys", edtControlNum->text());
    QString dateOut;
    // The result is not needed here, since btnSaveClick stops on an unreadable date before this is
    // called.
    WireDateOut(dateOut);
    add("date_out", dateOut);
    add("sum", amount(edtSum));
    add("curr", ComboGetValue(cbCurr));
    add("who_comiss", rbWhoUp->isChecked() ? QStringLiteral("up") : QStringLiteral("down"));
    add("recipient_total", amount(edtRecipientTotal));
    add("western_comiss_persent", amount(edtWesternPercent));
    add("western_comiss_fix", amount(edtWesternFix));
    add("western_comiss_total", amount(edtWesternTotal));
    add("our_comiss_persent", amount(edtOurPercent));
    add("our_comiss_fix", amount(edtOurFix));
    add("our_comiss_total", amount(edtOurTotal));
    add("our_tariff", ComboGetValue(cbOurTariff));
    add("recipient_name", edtRecipientName->text());
    add("recipient_country", ComboGetValue(cbCountry));
    add("recipient_resident", chkResident->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    add("recipient_region", ComboGetValue(cbRegion));
    add("recipient_city", ComboGetValue(cbCity));
    add("recipient_city_text", edtCityText->text());
    add("recipient_bank", ComboGetValue(cbBank));
    add("recipient_point", ComboGetValue(cbPoint));
    add("recipient_type_identified", ComboGetValue(cbTypeIdentified));
    add("letter", mLetter->toPlainText());
    add("return", chkReturn->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The details of a return are sent only together with the flag "1"; values left in the
    // disabled group do not go out.
    if (chkReturn->isChecked()) {
        add("return_initiator", ComboGetValue(cbReturnInitiator));
        add("return_date", WireDate(dtpReturnDate->date()));
        add("return_sum", amount(edtReturnSum));
        add("return_curr", ComboGetValue(cbReturnCurr));
        add("return_comment", mReturnComment->toPlainText());
    }
    return f;
}

// Checks, sends and closes, in that order. Each failed check returns before anything is sent and
// leaves the dialog open with the typed values.
void TfmAdmWesternOrderParams::btnSaveClick()
{
    if (!RequiredFilled(this))
        return;
    // The return date is checked just when a return is ticked, because otherwise it is not sent.
    if (!edtDateOut->Take() || (chkReturn->isChecked() && !dtpReturnDate->Take()))
        return;
    if (!AmountsRead())
        return;
    // Negative totals are let through while typing, so they are stopped here: -50 is refused and 0
    // passes. The text is read after AmountsRead, which has checked that field; a total that does
    // not parse, such as an empty one, is not compared.
    if (const std::optional<Currency> total = Currency::parse(edtRecipientTotal->Wire()); total && *total < Currency()) {
        RefuseTypedField(edtRecipientTotal, QStringLiteral("Комиссия превышает сумму перевода"));
        return;
    }
    uCMD_::TResultCMDPtr res =
        SessionOlderCmd().SendCMD(SaveFields(), QStringLiteral("adm_setparams_western_order"), false);
    if (!res)
        return;
    // The server's text is shown for success and refusal alike. Accepting the dialog is what makes
    // Execute return true, and that takes status 2 together with result 0.
    ShowInfo(res->result_text);
    // A refused save keeps the editor open with the operator's values.
    if (res->status == 2 && res->result == 0)
        accept();
}
