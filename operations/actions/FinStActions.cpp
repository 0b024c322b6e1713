/*
 * Describes the controls of the statistics list as data and decides from that data whether each
 * one is visible and enabled. Build assembles the table once; FinStControls hands out that single
 * list and FindFinStControl points into it. DecideFinStControl weighs a table row against the
 * caller's situation: rights, loaded rows, the payment's state and a run in progress. It keeps
 * nothing between calls, so callers must ask again when the situation changes. QuickRepayAllowed
 * is a separate test on the raw text of a state.
 */
#include "operations/actions/FinStActions.h"

namespace {

constexpr int kRightRepay = 51919;
constexpr int kRightQuickRepay = 51909;
constexpr int kRightRehow = 51922;
constexpr int kRightNotice = 12348;

// Re-postings are for refused payments only; a gateway move for payments still in processing.
const QList<int> kRefused{-2, 2};
const QList<int> kInProcessing{0};

QList<TFinStControl> Build()
{
    using A = TFinStAction;
    using P = TFinStPlace;
    // Rows are required unless the entry says otherwise, the reverse of the default in
    // TFinStControl, so an entry that works without a list must pass false explicitly.
    auto c = [](const char* name, const char* caption, A action, P place, int right = 0, bool needsRows = true) {
        TFinStControl e;
        e.Name = QString::fromLatin1(name);
        e.Caption = QString::fromUtf8(caption);
        e.Action = action;
        e.Place = place;
        e.Right = right;
        e.NeedsRows = needsRows;
        return e;
    };
    // Builds an entry of a button's drop-down. It needs rows but carries no right, so a restricted
    // action placed here would need its Right set separately.
    auto item = [&](const char* name, const char* caption, const char* parent, A action) {
        TFinStControl e = c(name, caption, action, P::RowMenu);
        e.Parent = QString::fromLatin1(parent);
        return e;
    };
    // This helper and the two after it take an entry by value and return the changed copy, so they
    // can be nested around c() inside the table.
    auto separated = [](TFinStControl e) {
        e.SeparatorBefore = true;
        return e;
    };
    auto onDone = [](TFinStControl e, const QList<int>& done) {
        e.Done = done;
        return e;
    };
    auto hidden = [](TFinStControl e) {
        e.HiddenWithoutRight = true;
        return e;
    };
    // Names must stay unique, because FindFinStControl returns the first match; an action offered
    // in several places therefore has a differently named entry for each, such as miAnnul,
    // btnAnnul and miAnnulB.
    return {
        c("miDetails", "Показать подробности операции", A::Details, P::Popup),
        c("miRefresh", "Обновить (Показать)", A::Refresh, P::Popup, 0, false),
        separated(c("miStatusRequest", "Запросить статус", A::StatusRequest, P::Popup)),
        c("miExchangeLog", "Данные шлюза", A::ExchangeLog, P::Popup),
        c("miCopyTransact", "Копировать номер транзакции", A::CopyTransact, P::Popup),
        separated(c("miAnnul", "Аннулировать", A::AnnulOne, P::Popup)),
        c("miAnnulAbove", "Аннулировать все что больше суммы...", A::AnnulAbove, P::Popup),
        c("miCancelPayment", "Отмена платежа", A::CancelPayment, P::Popup),
        c("miComplete", "Завершить...", A::Complete, P::Popup),
        separated(onDone(c("miQuickRepay", "Быстрая перепроводка с теми же параметрами", A::QuickRepay, P::Popup,
                           kRightQuickRepay),
                         kRefused)),
        onDone(c("miRepay", "Перепровести", A::Repay, P::Popup, kRightRepay), kRefused),
        c("miRepayHistory", "История перепроводок", A::RepayHistory, P::Popup),
        hidden(onDone(c("miRehow", "Перекинуть на другой шлюз", A::Rehow, P::Popup, kRightRehow), kInProcessing)),
        c("miMassRepay", "Массовая быстрая перепроводка", A::MassRepay, P::Popup, kRightQuickRepay),
        separated(c("miExport", "Экспортировать в Excel", A::Export, P::Popup)),
        c("miPrint", "Печать", A::Print, P::Popup),
        // The notice of no selected operation is a valid request (an empty list).
        hidden(c("miNotice", "Сформировать ФЭС", A::Notice, P::Popup, kRightNotice, false)),

        c("btnDetails", "Подробности транзакции", A::Details, P::RowButton),
        c("btnExchangeLog", "Логи шлюза", A::ExchangeLog, P::RowButton),
        c("btnCopy", "Копировать", A::CopyTransact, P::RowButton),
        item("miCopyTransactB", "Копировать номер транзакции", "btnCopy", A::CopyTransact),
        item("miCopyZenkPay", "Копировать номер счета плательщика", "btnCopy", A::CopyZenkPay),
        item("miCopyZenkShop", "Копировать номер счета получателя", "btnCopy", A::CopyZenkShop),
        c("btnColor", "", A::Recolor, P::RowButton),
        c("btnColorPick", "...", A::Recolor, P::RowButton),
        c("btnAnnul", "Аннулировать", A::AnnulOne, P::RowButton),
        item("miAnnulB", "Аннулировать", "btnAnnul", A::AnnulOne),
        item("miAnnulAboveB", "Аннулировать все что больше суммы...", "btnAnnul", A::AnnulAbove),
        c("btnRepay", "Перепровести", A::Repay, P::RowButton, kRightRepay),

        // Without a list they say so themselves.
        c("btnExportList", "Экспорт списка", A::Export, P::Toolbar, 0, false),
        c("btnPrintList", "Печать списка", A::Print, P::Toolbar, 0, false),
    };
}

} // namespace

const QList<TFinStControl>& FinStControls()
{
    // Built on the first call and never changed, so references and pointers into the list stay
    // valid while the program runs.
    static const QList<TFinStControl> controls = Build();
    return controls;
}

const TFinStControl* FindFinStControl(const QString& name)
{
    for (const TFinStControl& c : FinStControls())
        if (c.Name == name)
            return &c;
    return nullptr;
}

TFinStControlState DecideFinStControl(const TFinStControl& control, const TFinStSituation& situation)
{
    // Without a HasRight callback, every control that needs a right counts as not granted; the
    // check also avoids calling an empty std::function, which would throw.
    const bool granted = control.Right == 0 || (situation.HasRight && situation.HasRight(control.Right));
    TFinStControlState state;
    // A missing right hides only the entries marked for it; others stay visible but disabled.
    // Without their rights miRehow disappears, while miRepay is shown greyed.
    state.Visible = granted || !control.HiddenWithoutRight;
    // All conditions must hold together. For miRehow, whose list is {0}, a granted right, loaded
    // rows and a state of 2 give a visible but disabled item; a state of 0 enables it, and so does
    // an unknown state.
    state.Enabled = !situation.Running && granted && (!control.NeedsRows || situation.Rows)
                    && (control.Done.isEmpty() || !situation.Done || control.Done.contains(*situation.Done));
    return state;
}

bool QuickRepayAllowed(const QString& done)
{
    bool ok = false;
    const int value = done.trimmed().toInt(&ok);
    // Text that is not a whole number is refused, so an empty state gives false while " -1 " gives
    // true. The value -1 passes here although kRefused, which governs the pop-up item, does not
    // hold it.
    return ok && (value == -1 || value == -2 || value == 2);
}
