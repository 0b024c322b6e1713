/*
 * Builds the parts the card order dialogs have in common and puts them together. NewPriceRow
 * returns its layout unplaced and NewOrderButtons leaves the order button unconnected, so both are
 * for the calling dialog to finish. LayOutOrderDialog then stacks the header, text, form and
 * buttons it is given.
 */
#include "cards/sale/OrderDialogLayout.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cardsale {

TPriceRow NewPriceRow(QWidget* parent, const char* priceName, const char* currencyName)
{
    auto* price = new QLineEdit(parent);
    price->setObjectName(QLatin1String(priceName));
    price->setReadOnly(true);
    price->setAlignment(Qt::AlignRight);
    price->setMaximumWidth(120);
    auto* currency = new QLabel(parent);
    currency->setTextFormat(Qt::PlainText);
    currency->setObjectName(QLatin1String(currencyName));
    auto* layout = new QHBoxLayout;
    layout->addWidget(price);
    layout->addWidget(currency);
    layout->addStretch();
    // The layout has no parent yet; the caller has to add it to another layout, which then owns
    // it.
    return {price, currency, layout};
}

TOrderButtons NewOrderButtons(QDialog* dialog)
{
    auto* order = new QPushButton(QStringLiteral("Заказать"), dialog);
    order->setObjectName(QStringLiteral("btnOrder"));
    order->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter on the order button: an auto-default button would become the default one while
    // it has the focus.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {order, cancel};
}

void LayOutOrderDialog(QDialog* dialog, QWidget* header, QWidget* info, QFormLayout* form,
                       const TOrderButtons& buttons, QPushButton* aside)
{
    auto* row = new QHBoxLayout;
    if (aside)
        row->addWidget(aside);
    row->addStretch();
    row->addWidget(buttons.order);
    row->addWidget(buttons.cancel);
    // This becomes the dialog's own layout, so the dialog must not have one already.
    auto* root = new QVBoxLayout(dialog);
    root->addWidget(header);
    root->addWidget(info);
    root->addLayout(form);
    root->addLayout(row);
}

} // namespace cardsale
