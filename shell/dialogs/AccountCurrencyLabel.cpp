/*
 * Copies the first three characters of a combo box's current text into a label, once at the call
 * and again on each connected signal.
 */
#include "shell/dialogs/AccountCurrencyLabel.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

void BindAccountCurrencyLabel(QComboBox* accounts, QLabel* currency)
{
    if (!accounts || !currency)
        return;
    QPointer<QLabel> label(currency);
    auto update = [accounts, label]() {
        if (label)
            label->setText(accounts->currentText().left(3));
    };
    // With the label as context, the connections end when it is destroyed.
    QObject::connect(accounts, &QComboBox::currentTextChanged, currency, update);
    // These follow the model present now, so set the model before binding.
    QObject::connect(accounts->model(), &QAbstractItemModel::modelReset, currency, update);
    QObject::connect(accounts->model(), &QAbstractItemModel::dataChanged, currency, update);
    QObject::connect(accounts->model(), &QAbstractItemModel::rowsInserted, currency, update);
    QObject::connect(accounts->model(), &QAbstractItemModel::rowsRemoved, currency, update);
    update();
}
