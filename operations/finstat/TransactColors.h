#pragma once

#include "core/answers/HybridArray.h"

#include <QString>

// The local colour overrides of operations (TransactColor.xml in the per-user data folder): root "colors",
// one child "T<transaction number>" per override holding the colour as a decimal Windows colour value.
namespace TransactColors {

// The file in the per-user data folder; empty without the service object.
QString FileName();

// Every child of the root becomes an entry (name → text). A missing file, or one without a root, gives an
// empty map; false with the reason only when the file exists and does not read as XML (the map is empty then).
bool Load(const QString& path, IHybridArrayPtr& map, QString& reason);

// Writes (creates or replaces) the file from the map. Entries whose name would not make an element name
// are left out. False with the reason when the file cannot be written.
bool Save(const QString& path, const IHybridArrayPtr& map, QString& reason);

} // namespace TransactColors
