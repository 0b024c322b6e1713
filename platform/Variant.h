#pragma once

#include "platform/Currency.h"

#include <QVariant>

// Variant values of parameter bags and table cells are QVariants:
//   unassigned  = an invalid QVariant (QVariant())
//   null        = a QVariant holding std::nullptr_t
//   currency    = a QVariant holding Currency
//   interface   = a QVariant holding a std::shared_ptr of the interface
namespace Variant {

inline QVariant unassigned() { return QVariant(); }
inline QVariant null() { return QVariant::fromValue(nullptr); }
inline bool isUnassigned(const QVariant& v) { return !v.isValid(); }
inline bool isNull(const QVariant& v) { return v.isValid() && v.metaType() == QMetaType::fromType<std::nullptr_t>(); }
inline bool isCurrency(const QVariant& v) { return v.metaType() == QMetaType::fromType<Currency>(); }
inline QVariant fromCurrency(Currency c) { return QVariant::fromValue(c); }

} // namespace Variant
