#pragma once

#include "core/HybridArray.h"

#include <QString>

class QWidget;

// Re-posting a payment as an instant payment: the operator tree of instant payments ("Перепроводка
// платежа"), then the chosen operator's form. True when a payment was made; false when the tree could not
// be loaded (the error box has said why) or the operator cancelled.
bool ActivatedMomentalPay(const QString& transactOld, const QString& idPay, const QString& nameCorr,
                          const QString& amount, const IHybridArrayPtr& oldParams, bool rePay,
                          const QString& oldFormCode, const QString& zenkPay, QWidget* parent = nullptr);
