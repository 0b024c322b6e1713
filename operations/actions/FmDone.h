#pragma once

#include "platform/Currency.h"

class QWidget;
class TMemTable;

enum class TAnulateType { atManyTransact, atOneTransact };

// Annuls the current operation of `list`, or (atManyTransact) every successful one above FSum; the list's
// current row is kept. True when the dialog closed with OK.
bool GetDoneAndAnnulaneTransact(TMemTable* list, TAnulateType FAnulateType, bool FManualEnd, Currency FSum,
                                QWidget* parent = nullptr);
