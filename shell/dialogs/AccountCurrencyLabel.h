#pragma once

class QComboBox;
class QLabel;

// The currency beside an account list: the first three characters of the chosen item (the account
// texts begin with their currency code), kept current on every change of the choice or of the list.
void BindAccountCurrencyLabel(QComboBox* accounts, QLabel* currency);
