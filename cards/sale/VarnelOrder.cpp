/*
 * Takes an order for cards to be resold, from filling the lists to sending the command. Load
 * fetches the delivery types, their variants and the card types, and the variant and card-type
 * tables stay in members so that later choices are answered without another request. Choosing a
 * delivery type refills the variants, and choosing a variant sets the price, the note and whether
 * an account and address are wanted. The order button runs the checks, builds the parameters and
 * closes the dialog only when the send succeeds. Load has to succeed before there is anything to
 * choose from.
 */
#include "cards/sale/VarnelOrder.h"

#include "cards/sale/OrderDialogLayout.h"
#include "cards/sale/SaleKit.h"
#include "cards/stock/CardModel.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "platform/Currency.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A null table or an absent column reads as an empty string, so callers can show the result
// directly. The row is not checked and must be within the table.
QString Text(const IDataSetPtr& table, int row, const QString& field)
{
    const int col = table ? table->GetHeader()->IndexOf(field) : -1;
    return col < 0 ? QString() : table->GetItem(row, col).toString();
}

// The first row whose `key` cell is `value`; -1 when none.
int RowOf(const IDataSetPtr& table, const QString& key, const QString& value)
{
    // The table is tested in the loop condition, so a null one falls through to -1. An empty
    // `value` would match the first row whose cell is blank or whose column is absent.
    for (int row = 0; table && row < table->GetRowCount(); ++row)
        if (Text(table, row, key) == value)
            return row;
    return -1;
}

QTextEdit* RichText(const char* name, QWidget* parent, bool readOnly, int height)
{
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    edit->setFixedHeight(height);
    return edit;
}

} // namespace

// Builds the widgets and connects them, but leaves the server-fed lists empty for Load. The
// signals are connected after the fixed issue list is filled, so filling it runs no handler.
TfmVarnelOrder::TfmVarnelOrder(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmVarnelOrder"));
    setWindowTitle(QStringLiteral("Заказ карт под реализацию"));
    auto* header = NewDialogHeader(QStringLiteral("Заказ карт для продажи (под реализацию)"), this);
    auto* lblInfo = new QLabel(QStringLiteral("Пластиковые дебетовые карты позволяют выводить средства из системы в "
                                              "банкоматах Ulvenor. \n\nВнимание! При заказе карты с Вашего счета "
                                              "будет сразу удержана стоимость доставки."),
                               this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);

    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(300);
        return c;
    };
    cbCardType = combo("cbCardType");
    reTariff = RichText("reTariff", this, true, 60);
    cbTransport = combo("cbTransport");
    cbVariant = combo("cbVariant");
    reTransportInfo = RichText("reTransportInfo", this, true, 50);
    const cardsale::TPriceRow price = cardsale::NewPriceRow(this, "edtPrice", "lblPriceCurr");
    edtPrice = price.price;
    lblPriceCurr = price.currency;
    cbZenk = combo("cbZenk");
    seCount = NewAmountField(this, "seCount", QStringLiteral("Количество"), TAmountField::TKind::Whole);
    // Zero lies inside this range; CheckInput refuses it with a message of its own.
    seCount->SetRange(Decimal(), Decimal::fromInt(100000));
    seCount->setText(QStringLiteral("1"));
    reAddress = RichText("reAddress", this, false, 50);
    // OrderParams sends the address as plain text, so formatting pasted with it is not accepted
    // here.
    reAddress->setAcceptRichText(false);
    cbTypeOut = combo("cbTypeOut");
    // The order of these items is part of the request: OrderParams sends the index as type_out, so
    // "У агента" goes out as "1". Inserting or sorting items would change what the server
    // receives.
    cbTypeOut->addItems({QStringLiteral("В банкомате"), QStringLiteral("У агента"), QStringLiteral("В офисе")});
    cbTypeOut->setCurrentIndex(0);
    const cardsale::TOrderButtons buttons = cardsale::NewOrderButtons(this);
    btnOrder = buttons.order;
    btnCancel = buttons.cancel;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Тип карты:"), cbCardType);
    MarkRequired(cbCardType);
    form->addRow(QStringLiteral("Тарифы и\nусловия:"), reTariff);
    form->addRow(QStringLiteral("Доставка:"), cbTransport);
    MarkRequired(cbTransport);
    form->addRow(QString(), cbVariant);
    form->addRow(QString(), reTransportInfo);
    form->addRow(QStringLiteral("Стоимость:"), price.layout);
    form->addRow(QStringLiteral("Счет списания:"), cbZenk);
    MarkRequired(cbZenk);
    form->addRow(QStringLiteral("Количество:"), seCount);
    MarkRequired(seCount);
    form->addRow(QStringLiteral("Адрес:"), reAddress);
    MarkRequired(reAddress);
    form->addRow(QStringLiteral("Будет выдана:"), cbTypeOut);
    MarkRequired(cbTypeOut);
    cardsale::LayOutOrderDialog(this, header, lblInfo, form, buttons);

    connect(cbCardType, &QComboBox::currentIndexChanged, this, &TfmVarnelOrder::CardTypeChanged);
    connect(cbTypeOut, &QComboBox::currentIndexChanged, this, &TfmVarnelOrder::CardTypeChanged);
    connect(cbTransport, &QComboBox::currentIndexChanged, this, &TfmVarnelOrder::TransportChanged);
    connect(cbVariant, &QComboBox::currentIndexChanged, this, &TfmVarnelOrder::VariantChanged);
    connect(btnOrder, &QPushButton::clicked, this, &TfmVarnelOrder::btnOrderClick);
    // Nothing to pay until a variant with a price is chosen.
    cbZenk->setEnabled(false);
    reAddress->setEnabled(false);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmVarnelOrder::~TfmVarnelOrder() = default;

// False means the delivery types or the card types could not be had, and the error has already
// been shown. A failure at the card types leaves the delivery list and accounts already filled.
bool TfmVarnelOrder::Load()
{
    IResultCMDPtr res;
    QString err;
    IDataSetPtr transport;
    // The table is looked for only after a successful send, and both steps are given the same
    // `err`, so one ShowError covers either failure.
    if (!picklists::Send(QStringLiteral("Получение вариантов доставки"), QStringLiteral("getlist_transport"),
                         cards::kCardsScript, CreateHybridArray(), 1, 0, res, err)
        || !(transport = picklists::AnswerTable(res, QStringLiteral("type_transport"), err))) {
        ShowError(err);
        return false;
    }
    // A missing variant table is told when a delivery type is chosen.
    QString noVariants;
    FVariants = picklists::AnswerTable(res, QStringLiteral("type_transport_variant"), noVariants);
    {
        // Qt selects the first item added to an empty combo box. Blocking the signals keeps
        // TransportChanged from running for that automatic choice, and the index of -1 below
        // leaves the choice to the user.
        const QSignalBlocker block(cbTransport);
        cbTransport->clear();
        for (int row = 0; row < transport->GetRowCount(); ++row)
            ComboAddItem(cbTransport, Text(transport, row, QStringLiteral("name")),
                         Text(transport, row, QStringLiteral("code")));
        cbTransport->setCurrentIndex(-1);
    }
    LoadOwnAccounts(cbZenk);
    IResultCMDPtr types;
    if (!picklists::Send(QStringLiteral("Получение списка типов пластиковых карт"), QStringLiteral("getlist_mcard_type"),
                         cards::kCardsScript, CreateHybridArray(), 1, 0, types, err)
        || !(FCardTypes = picklists::AnswerTable(types, QString(), err))) {
        ShowError(err);
        return false;
    }
    // This block lasts to the end of the function, so it also covers the reset to -1.
    const QSignalBlocker block(cbCardType);
    cbCardType->clear();
    for (int row = 0; row < FCardTypes->GetRowCount(); ++row)
        ComboAddItem(cbCardType, Text(FCardTypes, row, QStringLiteral("name")),
                     Text(FCardTypes, row, QStringLiteral("num")));
    cbCardType->setCurrentIndex(-1);
    return true;
}

void TfmVarnelOrder::CardTypeChanged()
{
    // The row is found by the type's `num`, not by the combo index, so the list need not keep the
    // table's order.
    const int row = RowOf(FCardTypes, QStringLiteral("num"), ComboGetValue(cbCardType));
    reTariff->setHtml(row < 0 ? QString() : Text(FCardTypes, row, QStringLiteral("admin_text")));
}

void TfmVarnelOrder::TransportChanged()
{
    {
        // The old variants belong to the previous delivery type. They are cleared silently so that
        // VariantChanged runs once, by the call below, instead of during the clearing.
        const QSignalBlocker block(cbVariant);
        cbVariant->clear();
        cbVariant->setCurrentIndex(-1);
    }
    // Called before the early returns: with no variant selected it empties the price and note and
    // disables the account and address, so nothing stays from the previous delivery type.
    VariantChanged();
    if (cbTransport->currentIndex() < 0)
        return;
    if (!FVariants) {
        ShowError(LangMessage(QStringLiteral("message654")) + QStringLiteral("type_transport_variant"));
        return;
    }
    const QString code = ComboGetValue(cbTransport);
    // Adding the first match would select it, so signals are blocked again. Since the selection
    // ends at -1, the fields just cleared still agree with it.
    const QSignalBlocker block(cbVariant);
    for (int row = 0; row < FVariants->GetRowCount(); ++row)
        if (Text(FVariants, row, QStringLiteral("transport_code")) == code)
            ComboAddItem(cbVariant, Text(FVariants, row, QStringLiteral("name")),
                         Text(FVariants, row, QStringLiteral("inc")));
    cbVariant->setCurrentIndex(-1);
}

void TfmVarnelOrder::VariantChanged()
{
    // Without a selection the lookup is skipped, so an empty key cannot match a row whose `inc` is
    // blank.
    const int row = cbVariant->currentIndex() < 0 ? -1 : RowOf(FVariants, QStringLiteral("inc"), ComboGetValue(cbVariant));
    const QString price = row < 0 ? QString() : Text(FVariants, row, QStringLiteral("price"));
    reTransportInfo->setHtml(row < 0 ? QString() : Text(FVariants, row, QStringLiteral("note")));
    const std::optional<Currency> amount = Currency::parse(price);
    // A price that does not read is shown as it came; it is not taken for a free delivery.
    edtPrice->setText(cardsale::WholePriceText(price));
    lblPriceCurr->setText(row < 0 ? QString() : Text(FVariants, row, QStringLiteral("price_curr_text")));
    // A free delivery charges no account and needs no address.
    const bool paid = amount ? amount->raw() != 0 : !price.trimmed().isEmpty();
    cbZenk->setEnabled(paid);
    reAddress->setEnabled(paid);
}

// Checks the fields in screen order and stops at the first failure, handing RefuseTypedField that
// field and its message. Each `failed` flag is computed when its array is built, which is why the
// rules come in two arrays: the second needs the count that Take reads in between.
bool TfmVarnelOrder::CheckInput()
{
    struct Rule
    {
        bool failed;
        QString text;
        QWidget* focus;
    };
    const auto failed = [](const Rule& r) {
        if (!r.failed)
            return false;
        RefuseTypedField(r.focus, r.text);
        return true;
    };
    const Rule choices[] = {
        {cbCardType->currentIndex() < 0, LangMessage(QStringLiteral("select_type_card")), cbCardType},
        {cbTransport->currentIndex() < 0, QStringLiteral("Выберите тип доставки"), cbTransport},
        {cbVariant->currentIndex() < 0, QStringLiteral("Укажите вариант доставки"), cbVariant},
    };
    for (const Rule& r : choices)
        if (failed(r))
            return false;
    // The count is read by its field, which names it when the text is not a whole number.
    QString count;
    if (!seCount->Take(count))
        return false;
    // The address is demanded only while VariantChanged has it enabled, that is for a paid
    // variant, and one made of spaces counts as missing.
    const Rule rules[] = {
        {count == QLatin1String("0"), QStringLiteral("Укажите количество карт"), seCount},
        {reAddress->isEnabled() && reAddress->toPlainText().trimmed().isEmpty(),
         QStringLiteral("Укажите адрес доставки"), reAddress},
        {cbTypeOut->currentIndex() < 0, QStringLiteral("Укажите вариант выдачи карты"), cbTypeOut},
    };
    for (const Rule& r : rules)
        if (failed(r))
            return false;
    return true;
}

// Reads the widgets as they stand and checks nothing itself, so CheckInput must have passed first.
// Every entry is set for every order, free deliveries included.
IHybridArrayPtr TfmVarnelOrder::OrderParams() const
{
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("type_mcard"), ComboGetValue(cbCardType));
    p->SetItems(QStringLiteral("zenk"), cbZenk->currentData().toString());
    p->SetItems(QStringLiteral("type_transport"), ComboGetValue(cbTransport));
    p->SetItems(QStringLiteral("type_out"), QString::number(cbTypeOut->currentIndex()));
    p->SetItems(QStringLiteral("type_transport_variant"), ComboGetValue(cbVariant));
    p->SetItems(QStringLiteral("transport_info"), reAddress->toPlainText());
    // The count goes in the field's wire form, not as the text on screen.
    p->SetItems(QStringLiteral("card_count"), seCount->Wire());
    return p;
}

void TfmVarnelOrder::btnOrderClick()
{
    if (!CheckInput())
        return;
    IResultCMDPtr res;
    QString err;
    // Asked after CheckInput, so a field that has a specific message there gets that one first.
    if (!RequiredFilled(this))
        return;
    if (!picklists::Send(QStringLiteral("Заказ пластиковой карты"), QStringLiteral("add_varnelcard_order"),
                         cards::kCardsScript, OrderParams(), 1, 0, res, err)) {
        // The dialog stays open with its input intact, so the order can be corrected or sent
        // again.
        ShowError(err);
        return;
    }
    // The server's text is shown before accept() closes the dialog; an answer without a result
    // object gives an empty text.
    ShowInfo(res ? res->GetResult_text() : QString());
    accept();
}
