#pragma once

#include "core/answers/HybridArray.h"
#include "operations/actions/ActivateMomentalPay.h"
#include "operations/actions/DlgStatus.h"
#include "operations/actions/FmDebugLog.h"
#include "operations/actions/FmDone.h"
#include "operations/actions/FmGetTransactNotice.h"
#include "operations/actions/Rehow.h"
#include "operations/actions/RepayHistory.h"
#include "platform/Currency.h"

#include <QString>

#include <functional>

class QWidget;
class TListScreen;
class TMemTable;

// The dialogs the financial statistics' actions open; tests put recorders in their place.
struct TFinStActionDialogs
{
    std::function<bool(TMemTable*, TAnulateType, bool, Currency, QWidget*)> Annul = GetDoneAndAnnulaneTransact;
    std::function<bool(const QString&, QWidget*)> Status = GetDlgStatus;
    std::function<bool(const QString&, const QString&, const QString&, const QString&, const IHybridArrayPtr&, bool,
                       const QString&, const QString&, QWidget*)>
        Repay = ActivatedMomentalPay;
    std::function<bool(const QString&, QWidget*)> RepayHistory = LoadRePayHistory;
    std::function<bool(const QString&, QWidget*)> Rehow = GetDataFromReHow;
    std::function<bool(const QString&, QWidget*)> ExchangeLog = GetDebugLog;
    std::function<bool(const QString&, QWidget*)> Notice = GetTransactNotice;
};

// What the financial statistics list offers its actions: the list screen itself (grid, table, rows, reload,
// the run lock, the parent of their dialogs) and the few things only this list knows.
class IFinStOnlineList
{
public:
    virtual ~IFinStOnlineList() = default;

    virtual TListScreen& Screen() = 0;
    // A load has filled the grid.
    virtual bool Loaded() const = 0;
    virtual void ShowDetails() = 0;
    // Colours the current row with the colour chosen in the totals panel.
    virtual void RecolorCurrentRow() = 0;
    virtual void AddProgramStateNote(const QString& note) = 0;
    // A completion code with its text from the "Статус:" list: "\"Отказ\" (-2)".
    virtual QString StatusName(const QString& done) const = 0;
    virtual const TFinStActionDialogs& ActionDialogs() const = 0;
};
