#pragma once

class QDialog;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The frame the card order dialogs share: a header, the information text, the form, then a row of buttons.
namespace cardsale {

// The read-only price box and its currency label, named `priceName` and `currencyName`.
struct TPriceRow
{
    QLineEdit* price;
    QLabel* currency;
    QHBoxLayout* layout;
};
TPriceRow NewPriceRow(QWidget* parent, const char* priceName, const char* currencyName);

// "Заказать" (the default button) and "Отмена", which rejects the dialog.
struct TOrderButtons
{
    QPushButton* order;
    QPushButton* cancel;
};
TOrderButtons NewOrderButtons(QDialog* dialog);

// Lays the dialog out from the top; `aside`, when given, stands at the left of the button row.
void LayOutOrderDialog(QDialog* dialog, QWidget* header, QWidget* info, QFormLayout* form,
                       const TOrderButtons& buttons, QPushButton* aside = nullptr);

} // namespace cardsale
