#pragma once

#include "core/DataSet.h"
#include "core/HybridArray.h"

#include <QString>

class QWidget;

// The form of an instant payment to `operName`'s payment form `newFormId`, built from its field table and
// answer values ("get_form_fields"); a re-posting when `rePay`. True after a successful payment.
bool EditMomentalReconducting(const QString& operName, const QString& newFormId, const IDataSetPtr& fields,
                              const IHybridArrayPtr& formValues, const QString& transactOld, const QString& amount,
                              const QString& idPay, const IHybridArrayPtr& oldParams, bool rePay,
                              const QString& oldFormCode, const QString& zenkPay, QWidget* parent = nullptr);
