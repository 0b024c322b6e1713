#pragma once

#include <QString>

class QWidget;

namespace antifraud {

// "Антифрод-редактор": edits an antifraud rule's validation script with the server's palettes; gives the
// edited text (lines joined by CR LF) on "Сохранить", the given text unchanged otherwise.
QString AntifraudEditor(const QString& script, QWidget* parent = nullptr);

} // namespace antifraud
