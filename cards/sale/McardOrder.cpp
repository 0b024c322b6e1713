/*
 * Lets the user order a plastic card by choosing its type and the account to be charged. The
 * constructor builds the form and loads the accounts, while the card types are fetched when the
 * dialog is first shown. The fetched answer is kept in FTypes, from which TypeChanged takes the
 * conditions, price and currency of the chosen type. Ordering sends the type's number with the
 * account and closes the dialog once an answer arrives, which ShowMcardOrder reports to its caller
 * as true.
 */
#include "cards/sale/McardOrder.h"

#include "cards/sale/OrderDialogLayout.h"
#include "cards/sale/SaleKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/mainwindow/SitePages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

TfmMcardOrder::TfmMcardOrder(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMcardOrder"));
    setWindowTitle(QStringLiteral("Заказ пластиковой карты"));
    auto* header = NewDialogHeader(QStringLiteral("Заказ пластиковой карты для вывода средств"), this);
    auto* lblInfo = new QLabel(QStringLiteral("Пластиковые дебетовые карты позволяют выводить \n"
                                              "средства из системы в любом банкомате мира. \n\n"
                                              "Внимание! При заказе карты с Вашего счета\n"
                                              "будет сразу удержана стоимость карты."),
                               this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));

    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->setMinimumWidth(300);
    reAdminText = new QTextEdit(this);
    reAdminText->setObjectName(QStringLiteral("reAdminText"));
    reAdminText->setReadOnly(true);
    reAdminText->setMaximumHeight(90);
    const cardsale::TPriceRow price = cardsale::NewPriceRow(this, "edtPrice", "lblCurr");
    edtPrice = price.price;
    lblCurr = price.currency;
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(300);
    const cardsale::TOrderButtons buttons = cardsale::NewOrderButtons(this);
    btnOrder = buttons.order;
    btnCancel = buttons.cancel;
    btnRules = new QPushButton(QStringLiteral("Порядок оформления"), this);
    btnRules->setObjectName(QStringLiteral("btnRules"));
    btnRules->setAutoDefault(false);
    // Tab order follows the order of creation, and btnRules was created after the other two. These
    // calls place it between ordering and cancelling.
    setTabOrder(btnOrder, btnRules);
    setTabOrder(btnRules, btnCancel);

    auto* form = new QFormLayout;
    // Just the type is added as a required row. An account left unselected is sent as an empty
    // "zenk".
    AddRequiredRow(form, QStringLiteral("Тип карты:"), cbType);
    form->addRow(QStringLiteral("Тарифы и\nусловия:"), reAdminText);
    form->addRow(QStringLiteral("Стоимость:"), price.layout);
    form->addRow(QStringLiteral("Счет списания:"), cbZenk);
    cardsale::LayOutOrderDialog(this, header, lblInfo, form, buttons, btnRules);

    connect(cbType, &QComboBox::currentIndexChanged, this, &TfmMcardOrder::TypeChanged);
    connect(btnOrder, &QPushButton::clicked, this, &TfmMcardOrder::btnOrderClick);
    connect(btnRules, &QPushButton::clicked, this, &TfmMcardOrder::btnRulesClick);
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadOwnAccounts(cbZenk);
}

TfmMcardOrder::~TfmMcardOrder() = default;

void TfmMcardOrder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    // Set before loading, so that showing the dialog again, for instance after it was minimised,
    // does not fetch the types anew and drop the user's choice.
    FShown = true;
    LoadTypes();
}

void TfmMcardOrder::LoadTypes()
{
    try {
        FTypes = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_mcard_type"));
    } catch (const EAbort&) {
        // An aborted request leaves the dialog open with its type list untouched; the exception
        // must not leave the show event.
        return;
    }
    // Adding the first item to an empty combo box makes it current and would run TypeChanged in
    // the middle of filling. The block lasts to the end of the method and so covers the reset of
    // the index too.
    const QSignalBlocker block(cbType);
    cbType->clear();
    // The type's name is what the user sees, and its "num" is stored as the item's data, which
    // serves as the key in TypeChanged and in the order.
    if (FTypes && FTypes->Table)
        for (int row = 0; row < FTypes->Table->RowCount; ++row)
            ComboAddItem(cbType, FTypes->Table->GetFieldValue(QStringLiteral("name"), row),
                         FTypes->Table->GetFieldValue(QStringLiteral("num"), row));
    // Undoes the automatic selection of the first item, so the user has to pick a type, and
    // picking even the first one counts as a change and fills in the price.
    cbType->setCurrentIndex(-1);
}

void TfmMcardOrder::TypeChanged()
{
    // Index -1 means that no type is chosen; the texts shown so far are then left alone.
    if (!FTypes || !FTypes->Table || cbType->currentIndex() < 0)
        return;
    const QString num = cbType->currentData().toString();
    const uCMD_::TResultFields& t = *FTypes->Table;
    // The row is found by its "num" and not by the combo box index, so the lookup does not depend
    // on the order of the items. The conditions are set as HTML, so markup in "admin_text" is
    // rendered.
    reAdminText->setHtml(t.FindFieldValue(QStringLiteral("num"), QStringLiteral("admin_text"), num));
    edtPrice->setText(cardsale::WholePriceText(t.FindFieldValue(QStringLiteral("num"), QStringLiteral("price"), num)));
    lblCurr->setText(t.FindFieldValue(QStringLiteral("num"), QStringLiteral("curr_text"), num));
}

void TfmMcardOrder::btnOrderClick()
{
    if (!RequiredFilled(this))
        return;
    // A refused order keeps the dialog with its choice.
    const uCMD_::TResultCMDPtr res = SendOrder({{QStringLiteral("type_mcard"), cbType->currentData().toString()},
                                                {QStringLiteral("zenk"), cbZenk->currentData().toString()}},
                                               QStringLiteral("order_mcard"));
    if (!res)
        return;
    // The answer's text is shown first; accept() then gives ExecModal its Accepted result.
    ShowInfo(res->result_text);
    accept();
}

void TfmMcardOrder::btnRulesClick()
{
    OpenSitePage(QStringLiteral("BrandSite"), QStringLiteral("/mcard/index.php"));
}

bool ShowMcardOrder(QWidget* parent)
{
    // The dialog lives on the stack for the length of the modal run, so its widgets and the
    // fetched types are released on return. Cancelling gives false.
    TfmMcardOrder dialog(parent);
    return ExecModal(dialog) == QDialog::Accepted;
}
