/*
 * Holds the main window's table of commands and its table of tab sheets, and answers questions
 * about them. The rows are written through a small builder, visible ones first and hidden ones
 * after; a last pass gives a sheet to the tab rows that name none, found by the screen class they
 * open. Both tables are built once, on first use, and stay constant, so the lookups can hand out
 * pointers into them. The lookups go by a row's key or by the screen it opens; the remaining
 * functions gather the command numbers and test a user's key against a sheet.
 */
#include "shell/mainwindow/MainEntries.h"

#include "core/service/AccessHelpers.h"
#include "shell/ScreenRight.h"

#include <QHash>

namespace {

using K = TEntryKind;

// Lets a row be completed in a chain, as in item(...).sep().keys(...). It refers to an entry
// inside the builder's list, and the next row appended may move that list's storage, so a chain
// has to be finished before another row is added.
class TEntryRef
{
public:
    explicit TEntryRef(TMainEntry& entry) : e(entry) {}
    // Replaces the whole argument set, unlike flags(), which adds bits. A second args() in one
    // chain would drop the first, so a row with several arguments passes them together in one
    // call.
    TEntryRef& args(const TOpenArgs& a) { e.Args = a; return *this; }
    // The bits are merged, so sep() and flags() can stand in one chain in either order:
    // miHistoryBalance ends up with both efSeparatorBefore and efPeriodWeek.
    TEntryRef& flags(unsigned f) { e.Flags |= f; return *this; }
    TEntryRef& sep() { e.Flags |= efSeparatorBefore; return *this; }
    TEntryRef& keys(const char* shortcut) { e.Shortcut = QString::fromUtf8(shortcut); return *this; }
    TEntryRef& hint(const char* text) { e.Hint = QString::fromUtf8(text); return *this; }
    // A caption other than the last part of a hidden entry's path (one with a "/" of its own).
    TEntryRef& caption(const char* text) { e.Caption = QString::fromUtf8(text); return *this; }

private:
    TMainEntry& e;
};

// Collects the rows in the order of the calls. That order is kept in MainEntries() and decides in
// which order EntriesOpening() returns the rows of one screen. menu() sets a state that the item()
// calls after it read; button() and hidden() do not use it.
class TBuilder
{
public:
    // A toolbar button.
    TEntryRef button(const char* name, const char* caption, int command, K kind, const char* opener = "",
                     const char* sheet = "")
    {
        // For a button of kind Menu the opener holds the name of its drop-down, the same text that
        // menu() is given later: bnUsers carries "pmUsers", and the items of that menu get
        // "pmUsers" as their Parent. Renaming a menu means changing both places.
        TMainEntry& e = push(QString::fromUtf8(name), caption, command, kind, opener, sheet);
        // A button's name alone is its key, with no menu in front, so "bnExit" is looked up just
        // so.
        e.Name = e.Key;
        return TEntryRef(e);
    }

    // Items of a visible drop-down menu.
    void menu(const char* name) { FMenu = QString::fromUtf8(name); }
    TEntryRef item(const char* name, const char* caption, int command, K kind, const char* opener = "",
                   const char* sheet = "")
    {
        // The key comes from the menu and the caption, not from the name: miAdmListUsers is found
        // as "pmUsers/Список пользователей". Changing a caption therefore changes the key, and two
        // items of one menu need different captions to stay apart.
        TMainEntry& e = push(FMenu + u'/' + QString::fromUtf8(caption), caption, command, kind, opener, sheet);
        e.Name = QString::fromUtf8(name);
        e.Parent = FMenu;
        return TEntryRef(e);
    }

    // A command no control reaches: `path` is its place in its designed menu ("Регистрация/Терминалы оплаты").
    TEntryRef hidden(const char* path, int command, K kind, const char* opener = "", const char* sheet = "")
    {
        const QString key = QString::fromUtf8(path);
        TMainEntry& e = push(key, nullptr, command, kind, opener, sheet);
        // Takes what follows the last slash, and the line below takes what precedes it.
        // "Пин-коды/Загрузка/В ручном режиме" gives the caption "В ручном режиме" and the parent
        // "Пин-коды/Загрузка", while the key keeps the full path.
        e.Caption = key.section(u'/', -1);
        e.Parent = key.section(u'/', 0, -2);
        // Set here and nowhere else, so this is what separates a hidden row from a button or a
        // menu item. Name is left alone too: a hidden row is known by its key.
        e.Visible = false;
        return TEntryRef(e);
    }

    // Taken by BuildEntries() when the rows are complete. Until then the sheet of a tab row may
    // still be empty.
    QList<TMainEntry> list;

private:
    // The three row makers share this step and then set what differs between them: the name, the
    // parent, the caption of a hidden row and its visibility.
    TMainEntry& push(const QString& key, const char* caption, int command, K kind, const char* opener,
                     const char* sheet)
    {
        // A fresh entry for each row, so the flags, arguments, hint and shortcut of one row cannot
        // carry over into the next.
        TMainEntry e;
        e.Key = key;
        // hidden() passes a null caption, as it works the caption out from the path afterwards.
        e.Caption = caption ? QString::fromUtf8(caption) : QString();
        e.Command = command;
        e.Kind = kind;
        e.Opener = QString::fromUtf8(opener);
        e.Sheet = QString::fromUtf8(sheet);
        list.append(e);
        // Returns the stored element and not the local one, which ends with this call; the setters
        // of TEntryRef would otherwise write into a dead object.
        return list.last();
    }

    // Stays set until the next menu() call, so a group of items has to follow its own menu() line.
    // An item added before the first one would get a key that begins with a slash and an empty
    // parent.
    QString FMenu;
};

// Turns the static rows into sheet definitions in table order. The order matters to
// BuildEntries(): where two sheets hold the same screen class, the first row wins.
// TfmMultiprocessing stands in tsGateDict and again in tsMultiprocessing, and TfmOpPayrequestList
// in tsOpListInPayrequest and tsOpListOutPayrequest, so swapping such a pair changes the sheet a
// command gets by default.
QList<TSheetDef> BuildSheets()
{
    // The command is the number SheetGranted() tests, and it may be 0 or -1. A row with an empty
    // screen is passed over when commands are matched to sheets by class, so a command gets such a
    // sheet only by naming it.
    struct Row { const char* name; const char* caption; int command; const char* screen; };
    static const Row rows[] = {
        {"tsHello", "События", -1, ""},
        {"tsRegistriesExchange", "Реестровый обмен", 75700, "TfmRegExchange"},
        {"tsAdmListUsers", "Пользователи", 73402, "TfmAdmListUsers"},
        {"tsHistoryAccount", "История баланса", 0, "TfmHistoryBalance"},
        {"tsPassportsChecked", "Проверка паспортов", 0, "TfmPassportsChecked"},
        {"tsSearch550p", "Поиск сведений по 550-п", 0, "Tfm550p_p2"},
        {"tsAdmSupportTopic", "Чат поддержки", 32311, "TfmAdminSupportTopics"},
        {"tsAdmCmd", "Права на SEMTRA", 82411, "TfmAdmCmd"},
        {"tsOpTariffList", "Тарифные планы", 16102, "TfmAdmDealerTariff"},
        {"tsAdmAntifraud", "Антифрод", 0, "TfmAdmAntifraud"},
        {"tsAdmPointsAntifraud", "Баллы антифрода", 0, "TfmAdmPointsAntifraud"},
        {"tsAdminNews", "Новости", 0, "TfmAdminNewsList"},
        {"tsBookFSFM", "Книга учета операций, переданных в ФСФМ...", 78231, "TfmBookFSFM"},
        {"tsFreeTransactList", "Свободные транзакции", 0, "TfmFreeTransactList"},
        {"tsAcceptList", "Акцепт", 78648, "TfmAdmAcceptPoints"},
        {"tsBankomats", "Банкоматы", 15421, "TfmListBankomat"},
        {"tsPoint", "Точки", 11521, "TfmMnPointList"},
        {"tsIncass2OrderList", "Инкассация банкоматов", 41074, "TfmIncass2OrderList"},
        {"tsIncass2RestList", "Инкассационные остатки", 41089, "TfmIncass2RestList"},
        {"tsAdmStorage", "Ошибочные платежи", 51211, "TfmAdmStorage"},
        {"tsAdmVarnelCardList", "Список карт", 78631, "TfmAdmVarnelCardList"},
        {"tsAdmVarnelCardOrderList", "Заказы карт", 78601, "TfmAdmVarnelCardOrderList"},
        {"tsCardOperationList", "Операции по картам", 36400, "TfmCardOperationList"},
        {"tsMnTransactList", "Формы", 11821, "TfmMnTransactList"},
        {"tsGateDict", "Шлюзы", 0, "TfmMultiprocessing"},
        {"tsSetHowOnForm", "Настройки шлюза на форму", 0, "TfmSetHowOnForm"},
        {"tsMultiProcessingGo", "Переключение шлюзов", 0, "TfmMultiprocessingGo"},
        {"tsAdmDelayPay", "Задержанные платежи", 78761, "TfmAdmDelayPay"},
        {"tsPayDepositList", "Вклады", 73311, "TfmPayDepositList"},
        {"tsPayCreditsList", "Кредиты", 0, "TfmPayCreditList"},
        {"tsHandlingList", "Передачи в управление", 0, "TfmHandlingList"},
        {"tsOpZenk", "Счета", 12331, "TfmOpZenk"},
        {"tsZenkTransacts", "Проводки по счету", 0, "TfmZenkTransacts"},
        {"tsFinStOnline", "Финансовая статистика", 41011, "TfmFinStOnline"},
        {"tsStRepDealer", "Отчет агента", 42012, "TfmStRepDealer"},
        {"tsOpAdvUserList", "Персоны", 89104, "TfmOpAdvUserList"},
        {"tsMnInformator", "Информатор On-Line", 89021, ""},
        {"tsPinStat", "Статистика пин-кодов", 0, ""},
        {"tsPayterm", "Терминалы оплаты", 11421, "TfmListPayterm"},
        {"tsMomental", "Моментальная оплата", 51013, ""},
        {"tsFinStArchive", "Архив фин.операций", 41011, ""},
        {"tsStIncassOnline", "Журнал инкассации", 41051, "TfmStIncassOnline"},
        {"tsStMunicipal", "Коммунальные платежи", 42121, "TfmStMunicipal"},
        {"tsOpListInPayrequest", "Получ. счета к оплате", 35101, "TfmOpPayrequestList"},
        {"tsOpListOutPayrequest", "Выст. счета к оплате", 35121, "TfmOpPayrequestList"},
        {"tsStNoPay", "Отказанные платежи", 41081, "TfmStNoPay"},
        {"tsAdmTerminalModel", "Модели терминалов", 78241, "TfmAdmTerminalModel"},
        {"tsPinSummary", "Пин-коды (сводка)", 37021, "TfmPincodeSummary"},
        {"tsOpSelfOperation", "Ручная обработка", 42151, "TfmOpSelfOperation"},
        {"tsPinOffer", "Покупка пин-кодов", 37201, ""},
        {"tsPinList", "Список пин-кодов", 37021, "TfmPinList"},
        {"tsAdmHowOperators", "Настройка шлюзов", 78501, "TfmAdmHowOperators"},
        {"tsOpEshopList", "Электронные магазины", 14051, "TfmOpEshopList"},
        {"tsOpProgramList", "Программные продукты", 11721, "TfmOpProgramList"},
        {"tsOutMCardList", "Вывод на карты", 36431, "TfmOutMCardList"},
        {"tsAdmOutMCardList", "Адм. вывод на карты", 78621, "TfmAdmOutMCardList"},
        {"tsAdmPaySystemList", "Лимиты ПС", 78641, "TfmAdmPaySystemList"},
        {"tsAdmReestr", "Реестры ПС", 78661, "TfmAdmReestr"},
        {"tsOpProgramOperation", "Фин.операции из ПО", 47011, "TfmOpProgramOperation"},
        {"tsMnProviderList", "Поставщики услуг", 11801, "TfmMnProviderList"},
        {"tsAdmBankOut", "Заказы вывода в банк", 78721, "TfmAdmBankOut"},
        {"tsPinDiscount", "Скидки на пин-коды", 37181, "TfmPinDiscount"},
        {"tsSubReportDealerIn", "Отчет по зачислениям", 48022, "TfmSubReportDealerIn"},
        {"tsAdmCashBook", "Кассовая книга", 78801, "TfmAdmCashBook"},
        {"tsAdmBankReport", "Отчет по банкам", 78811, "TfmAdmBankReport"},
        {"tsAdmRepFloatingAssets", "Оборотные средства", 78849, "TfmAdmRepFloatingAssets"},
        {"tsAdmGateFlowList", "Движения по шлюзу", 78851, "TfmAdmGateFlowList"},
        {"tsAdmTerritory", "Территории", 74001, "TfmAdmTerritory"},
        {"tsAdmWesternBankpoint", "Ден.переводы. Точки", 38031, "TfmAdmWesternBankpoint"},
        {"tsAdmSemtraPersent", "Настройка системных комиссий", 78911, "TfmAdmSemtraPersent"},
        {"tsAdmWesternOrder", "Заказы на денежные переводы", 78311, "TfmAdmWesternOrder"},
        {"tsOperRoom", "Терминалы в оперзалах", 11441, "TfmOperRoom"},
        {"tsStDiagram", "Диаграммы", 42012, "TfmStDiagram"},
        {"tsSubList", "Субдилеры", 79012, "TfmSubList"},
        {"tsResume", "Сводка", 0, ""},
        {"tsAdmDealerTariff", "Дилерские тарифы", 78931, ""},
        {"tsOpAdvRightSet", "Наборы прав", 0, "TfmOpAdvRightSet"},
        {"tsSubReportDealerProc", "Процессинг", 79221, "TfmSubReportDealerProc"},
        {"tsMultiprocessing", "Мультипроцессинг", 18611, "TfmMultiprocessing"},
        {"tsOpHowOperators", "Переключение шлюзов", 18628, "TfmOpHowOperators"},
        {"tsVarnelOrderList", "Заявки на карты", 36451, "TfmVarnelOrderList"},
        {"tsIncassOrderList", "Заявки на инкассацию", 41061, "TfmIncassOrderList"},
        {"tsVarnelCardList", "Карты для продажи", 0, ""},
        // Gated by the registry's own number rather than the card list's 78631, so that a key granting the
        // card list alone does not open the registry (and one granting the registry alone does).
        {"tsAdmVarnelCardReestr", "Реестр карт", 78639, "TfmAdmVarnelCardReestr"},
        {"tsIncass2CollectorsList", "Список инкассаторов", 0, ""},
    };
    QList<TSheetDef> out;
    // Names and screen classes are plain ASCII, while the captions are Cyrillic and need UTF-8.
    // The second command number keeps its default here; the loop that follows sets it for the one
    // sheet that has two.
    for (const Row& r : rows)
        out.append({QString::fromLatin1(r.name), QString::fromUtf8(r.caption), r.command, QString::fromLatin1(r.screen)});
    // The deposits list's own description lets "Список вкладов" (53311) open its own mode in "Вклады", whose
    // number is that of the administration's "Вклады" (73311): either number opens the sheet.
    for (TSheetDef& s : out)
        if (s.Name == QLatin1String("tsPayDepositList"))
            s.AlsoCommand = 53311;
    return out;
}

// A one-argument set for the rows that need no more; rows with several arguments spell out the
// braces themselves. ArgsAgree() later compares the name and the value with what a caller passes,
// so the spelling of the name matters.
TOpenArgs Arg(const char* name, const QVariant& value)
{
    return {{QString::fromLatin1(name), value}};
}

// Adds the visible rows: the toolbar buttons, then the items of the drop-downs, menu by menu. The
// number in a row is the command's own, and the last text is the sheet. A Tab row may leave the
// sheet out when its screen class leads to the right one in the sheet table.
void AddToolbarAndMenus(TBuilder& b)
{
    // Login, exit and the buttons that merely drop down a menu carry -1 or 0 in place of a command
    // number. MainEntryNumbers() skips both values.
    b.button("bnLogin", "Войти", -1, K::Login);
    b.button("bnRegistry", "Реестровый обмен", 75700, K::Tab, "TfmRegExchange", "tsRegistriesExchange")
        .hint("Реестровый обмен");
    b.button("bnUsers", "Пользователи", 0, K::Menu, "pmUsers").hint("Поиск, просмотр, доступы, блокировки и др.");
    b.button("bnSubs", "Управление", 0, K::Menu, "pmManagement");
    b.button("bnATMs", "Банкоматы, точки", 0, K::Menu, "pmAtm")
        .hint("Банкоматы, терминалы оплаты, точки по приему платежей");
    b.button("bnCards", "Карты", 0, K::Menu, "pmCard").hint("Администрирование карт");
    b.button("bnPayments", "Платежи за услуги", 0, K::Menu, "pmProvider").hint("Администрирование приема платежей");
    b.button("sSpeedButton1", "Вклады и кредиты", 0, K::Menu, "pmDepositAndCredit").hint("Вклады и кредиты");
    b.button("bnReports", "Отчеты, статистика", 0, K::Menu, "pmStat").hint("Статистика и отчеты");
    b.button("bnOptions", "Настройки", -1, K::Menu, "pmSetup").hint("Настройки безопасности, доступов и др.");
    b.button("bnExit", "Выход", -1, K::Exit).hint("Выход из программы");

    b.menu("pmUsers");
    // A command's number need not be its sheet's: this row has 73401, while tsAdmListUsers is
    // tested with 73402. MainEntryNumbers() returns both, so the two can be granted apart from
    // each other.
    b.item("miAdmListUsers", "Список пользователей", 73401, K::Tab, "TfmAdmListUsers", "tsAdmListUsers")
        .flags(efShowAgain);
    // Several rows open TfmRegSubdealer, told apart by FSubdealer: true here, false in the
    // new-user rows among the hidden commands. The flags differ as well, so a row must not be
    // copied for its opener alone.
    b.item("miRegSubdealer", "Регистрация юридического лица или ИП", -1, K::Dialog, "TfmRegSubdealer")
        .sep().args(Arg("FSubdealer", true)).flags(efRegistration);
    b.item("miMassReg", "Регистрация пользователей", 11254, K::Dialog, "GetFmMassReg");
    b.item("miSubTransfer", "Корректирующее зачисление средств", 79053, K::Dialog, "TfmSubTransfer").sep();
    b.item("miSubCorr", "Корректирующее списание средств", 79063, K::Dialog, "TfmSubCorr");
    // The rows with admin false have the number 79069; the hidden row "Принудительное списание
    // овердрафта" opens the same dialog with admin true and the number 0. EntriesOpening() uses
    // this argument to find the right number for a caller.
    b.item("miSubCorrOver", "Списание овердрафта", 79069, K::Dialog, "TfmSubCorrOver").args(Arg("admin", false));
    b.item("miHistoryBalance", "История баланса", 42172, K::Tab, "TfmHistoryBalance", "tsHistoryAccount")
        .sep().flags(efPeriodWeek);
    b.item("miBadPassports", "Просроченные паспорта", 48152, K::Dialog, "TfmBadPassports");
    // No sheet is named, so BuildEntries() fills in tsPassportsChecked, the sheet whose screen is
    // TfmPassportsChecked. The row's number is 94499, while that sheet has 0.
    b.item("miPassportsChecked", "Проверка паспортов по базе недействительных", 94499, K::Tab, "TfmPassportsChecked");
    b.item("mi550p", "Поиск сведений по 550-п", 75706, K::Tab, "Tfm550p_p2", "tsSearch550p").flags(efShowAgain);
    b.item("miSupportTopics", "Чат поддержки клиентов", 32311, K::Tab, "TfmAdminSupportTopics").sep();

    b.menu("pmManagement");
    b.item("miAdmCmd", "Права на SEMTRA-команды", 82401, K::Tab, "TfmAdmCmd");
    b.item("miDealerTariff", "Тарифные планы", 16102, K::Tab, "TfmAdmDealerTariff", "tsOpTariffList");
    b.item("miAntifraud", "Антифрод", 0, K::Tab, "TfmAdmAntifraud");
    b.item("miPointsAntifraud", "Баллы антифрода", 16303, K::Tab, "TfmAdmPointsAntifraud");
    b.item("miNews", "Новости", 31005, K::Tab, "TfmAdminNewsList").sep();
    b.item("miUpdates", "Обновления", 19953, K::Dialog, "UpdateAdd");
    b.item("miBookFSFM", "Обязательный контроль ФСФМ", 78231, K::Tab, "TfmBookFSFM").sep();
    b.item("miFreeTransact", "Свободные транзакции", 0, K::Tab, "TfmFreeTransactList").sep();

    b.menu("pmAtm");
    b.item("miAcceptPoints", "Акцепт терминалов, банкоматов, точек", 78648, K::Tab, "TfmAdmAcceptPoints");
    // The argument is called FCodeGroup for this screen but CodeGroup for TfmListPayterm.
    // ArgsAgree() matches names exactly, and an argument it does not find on the other side counts
    // as no conflict, so a slip in the spelling shows no error.
    b.item("miBankomats", "Список банкоматов", 11421, K::Tab, "TfmListBankomat").args(Arg("FCodeGroup", 313));
    b.item("miPoints", "Список точек", 11522, K::Tab, "TfmMnPointList");
    b.item("miIncass2Orders", "Заявки на инкассацию банкоматов", 41091, K::Tab, "TfmIncass2OrderList").sep();
    b.item("miIncass2Rests", "Выгрузка инкассационных остатков", 41089, K::Tab, "TfmIncass2RestList");
    b.item("miCollectors", "Справочник инкассаторов", 41101, K::Dialog, "TfmIncass2CollectorsList");
    b.item("miAdmStorage", "Ошибочные платежи с банкоматов/терминалов", 51211, K::Tab, "TfmAdmStorage")
        .sep().keys("Ctrl+F6").args(Arg("FSub", false));

    b.menu("pmCard");
    b.item("miCardList", "Список карт", 78631, K::Tab, "TfmAdmVarnelCardList");
    b.item("miCardOrders", "Заявки на получение карт от БПА", 78601, K::Tab, "TfmAdmVarnelCardOrderList");
    b.item("miCardOperations", "Незавершенные операции", 36400, K::Tab, "TfmCardOperationList");
    b.item("miGenerateCard", "Генерация карт", 78640, K::Dialog, "GenerateCard2");

    b.menu("pmProvider");
    b.item("miTransactForms", "Формы транзакций", 11821, K::Tab, "TfmMnTransactList");
    // This class is held by two sheets. The name agrees with what the class would give, since
    // tsGateDict is the first of them, but it keeps the command here even if the sheet table is
    // reordered.
    b.item("miGateDict", "Справочник шлюзов (мультипроцессинг)", 18631, K::Tab, "TfmMultiprocessing", "tsGateDict")
        .sep();
    b.item("miSetHowOnForm", "Настройка шлюзов на формы", 78503, K::Tab, "TfmSetHowOnForm");
    b.item("miMultiprocessingGo", "Переключение шлюзов", 78503, K::Tab, "TfmMultiprocessingGo");
    // A row of kind Nothing has no opener, so EntriesOpening() passes it by. It keeps its key, its
    // caption and its place in the menu, and its number still counts in MainEntryNumbers().
    b.item("miTariffs", "Настройка тарифов", 78911, K::Nothing).sep();
    b.item("miDelayPay", "Задержанные платежи", 78761, K::Tab, "TfmAdmDelayPay").sep();
    b.item("miCancelTransact", "Отмена платежных поручений", 51083, K::Dialog, "TfmCancelTransact");
    b.item("miPayReturns", "Возвраты платежных поручений", 37171, K::Dialog, "TfmPayReturns");

    b.menu("pmDepositAndCredit");
    b.item("miDeposits", "Вклады", 73311, K::Tab, "TfmPayDepositList").args(Arg("FAdmin", true));
    b.item("miCredits", "Кредиты", 53512, K::Tab, "TfmPayCreditList").args(Arg("FAdmin", true));
    b.item("miHandling", "Передачи в управление", 89513, K::Tab, "TfmHandlingList").sep();

    b.menu("pmStat");
    b.item("miZenk", "Счета", 0, K::Tab, "TfmOpZenk", "tsOpZenk");
    b.item("miZenkTransacts", "Проводки по счету", 0, K::Tab, "TfmZenkTransacts").flags(efPeriodWeek);
    b.item("miFinStOnline", "Финансовая статистика", 41011, K::Tab, "TfmFinStOnline", "tsFinStOnline")
        .sep().keys("Ctrl+F5");
    b.item("miReportFree", "Свободный отчет", 42194, K::Dialog, "TfmFormReportFree").sep();
    b.item("miStRepDealer", "Отчеты агентов", 42012, K::Tab, "TfmStRepDealer");
    b.item("miEmoneyReport", "Отчетность по ЭДС (ф259)", 42193, K::Dialog, "GetDateBeginEnd");

    b.menu("pmSetup");
    b.item("miParams", "Настройки программы", -1, K::Dialog, "TfmParams");
    b.item("miAdvUsers", "Персоны администратора", 89104, K::Tab, "TfmOpAdvUserList").sep();
    b.item("miChangeLogin", "Логин администратора", 21055, K::Dialog, "TfmSecChangeLogin").args(Arg("admin", false));
    b.item("miChangePassword", "Пароль администратора", 21075, K::Dialog, "TfmSecChangePassword")
        .args(Arg("admin", false));
    b.item("miOneKey", "Одноразовые ключи администратора", 24032, K::Dialog, "TfmSecOneKey");
    b.item("miSecIp", "Доступ по IP администратора", 22102, K::Dialog, "TfmSecIp");
    b.item("miKeyGeneration", "Перегенерация ключа", -1, K::Dialog, "TfmRegKeyGeneration");
    b.item("miSecWeb", "Доступ в Web-кабинет", 24503, K::Dialog, "TfmSecWeb");
    b.item("miAbout", "О программе...", -1, K::Dialog, "TfmAbout").sep();
    // The kind alone says what to do here, as for login and exit; there is no opener or sheet to
    // give.
    b.item("miProgramLog", "Лог программы", -1, K::LogFolder);
}

// Adds the rows that no visible control leads to. They still have an effect: FindMainEntry() finds
// them by path, their positive numbers go into MainEntryNumbers(), and EntriesOpening() returns
// those of kind Tab and Dialog to whoever asks by screen, the unbound group excepted. Removing a
// row here can therefore change which numbers belong to a screen.
void AddHiddenCommands(TBuilder& b)
{
    // Hidden items of the services menu.
    b.hidden("pmProvider/Настройка мультипроцессинга (Старая форма)", 18611, K::Tab, "TfmMultiprocessing",
             "tsMultiprocessing");
    b.hidden("pmProvider/Настройка системной комиссии", 78911, K::Tab, "TfmAdmSemtraPersent");
    b.hidden("pmProvider/Ручная обработка", 42151, K::Tab, "TfmOpSelfOperation");
    b.hidden("pmProvider/Настройка шлюзов (старая форма)", 0, K::Tab, "TfmAdmHowOperators");
    b.hidden("pmProvider/Переключение операторов", 18621, K::Tab, "TfmOpHowOperators");

    // The detached menu bar.
    b.hidden("Меню/Вход", -1, K::Login).keys("F2");
    b.hidden("Меню/Приветствие", -1, K::Dialog, "ShowWelcomeDialog");
    b.hidden("Меню/Интерфейс транзакций", 0, K::Nothing).keys("Ctrl+T");
    b.hidden("Меню/Внутренняя почта", 0, K::Nothing);
    // The message travels in the argument "text", because a row of this kind has no opener.
    b.hidden("Меню/Настройки персоны", 0, K::NotImplemented).args(Arg("text", QStringLiteral("Not implement.")));
    b.hidden("Меню/Выход из программы", -1, K::Exit);

    // The row "pmBtnReg/Регистрация нового пользователя" repeats this number, argument and set of
    // flags under another path. The two are written out separately, so a change to one has to be
    // made in the other to keep them alike.
    b.hidden("Регистрация/Регистрация нового пользователя", -1, K::Dialog, "TfmRegSubdealer")
        .args(Arg("FSubdealer", false)).flags(efRegistration | efOlderServer | efLoginAfterOk);
    b.hidden("Регистрация/Генерация/перегенерация ключа", -1, K::Dialog, "TfmRegKeyGeneration");
    // Nine paths open one dialog and differ in the CodeGroup they pass. Two of them share 304, so
    // EntriesOpening() returns both for TfmRegDealer with CodeGroup 304. With 313 it returns one
    // row from this table and the one under pmBtnReg.
    struct Dealer { const char* path; int group; };
    static const Dealer dealers[] = {
        {"Регистрация/Регистрация в качестве дилера/Дилер по денежным переводам", 316},
        {"Регистрация/Регистрация в качестве дилера/Дилер по приему платежей", 313},
        {"Регистрация/Регистрация в качестве дилера/Дилер по продаже карт", 304},
        {"Регистрация/Регистрация в качестве дилера/Продажа карт", 304},
        {"Регистрация/Регистрация в качестве дилера/Продажа пин-кодов", 309},
        {"Регистрация/Регистрация в качестве дилера/Терминалы приема и выдачи средств", 325},
        {"Регистрация/Регистрация в качестве дилера/Сторонние терминалы", 323},
        {"Регистрация/Регистрация в качестве дилера/Сторонний дилер", 324},
        {"Регистрация/Регистрация в качестве дилера/Сторонний сервис", 320},
    };
    for (const Dealer& d : dealers)
        b.hidden(d.path, 0, K::Dialog, "TfmRegDealer")
            .args({{QStringLiteral("CodeGroup"), d.group}, {QStringLiteral("subdealer"), QString()}});
    b.hidden("Регистрация/Регистрация партнера/Пайщик \"Velmora\"", 11904, K::Dialog, "TfmRegVelmora");
    b.hidden("Регистрация/Регистрация партнера/Партнер - разработчик ПО", 0, K::Dialog, "TfmRegProgramer");
    b.hidden("Регистрация/Регистрация партнера/Процессор", 0, K::Nothing);
    b.hidden("Регистрация/Регистрация партнера/Поставщик услуг", 0, K::Tab, "TfmMnProviderList");
    b.hidden("Регистрация/Регистрация дополнительных пользователей/Список дополнительных пользователей", 89101, K::Tab,
             "TfmOpAdvUserList");
    b.hidden("Регистрация/Регистрация дополнительных пользователей/Добавить нового", 89104, K::Dialog, "TfmRegAdvUser");
    b.hidden("Регистрация/Регистрация дополнительных пользователей/Наборы прав", 0, K::Tab, "TfmOpAdvRightSet");
    b.hidden("Регистрация/Регистрация в Mirvex", 0, K::Nothing);
    b.hidden("Регистрация/Терминалы оплаты", 0, K::Tab, "TfmListPayterm", "tsPayterm").args(Arg("CodeGroup", 313));
    // The point list's own description numbers its commands other than "Список точек" as its sheet.
    b.hidden("Регистрация/Точки по приему платежей", 11521, K::Tab, "TfmMnPointList", "tsPoint");
    b.hidden("Регистрация/Электронные магазины", 0, K::Tab, "TfmOpEshopList");
    b.hidden("Регистрация/POS-терминалы/Регистрация POS-терминала", 0, K::Dialog, "TfmMnPostermReg");
    b.hidden("Регистрация/POS-терминалы/Список POS-терминалов", 0, K::Nothing);
    b.hidden("Регистрация/Терминалы в оперзалах", 0, K::Tab, "TfmOperRoom", "tsOperRoom");

    b.hidden("Платежи и переводы/Моментальная оплата", 0, K::NotImplemented)
        .keys("F3").args(Arg("text", QStringLiteral("Код не реализован")));
    b.hidden("Платежи и переводы/Перевод средств другому пользователю", 0, K::Dialog, "TfmOpPayID").keys("F4");
    b.hidden("Платежи и переводы/Перевод по своим счетам", 0, K::Dialog, "TfmPayZenk").keys("Ctrl+M");
    b.hidden("Платежи и переводы/Платеж на номер мессенджера", 0, K::Dialog, "TfmOpPayUin").keys("Ctrl+I");
    b.hidden("Платежи и переводы/Счета пользователя", 0, K::Tab, "TfmOpZenk", "tsOpZenk").keys("Ctrl+K");
    b.hidden("Платежи и переводы/Пополнить счет/Через банк", 0, K::Dialog, "TfmInBank");
    b.hidden("Платежи и переводы/Пополнить счет/Электронным чеком", 53103, K::Dialog, "TfmPayPecheck");
    b.hidden("Платежи и переводы/Пополнить счет/Платеж через терминал", 0, K::TerminalInfo);
    // One row for each way to top up, expanded below into an entry of kind Site. The code replaces
    // %1 in the path, so 41 gives e_code=41. The site is passed by name and not by address.
    struct TopUp { const char* caption; int code; };
    static const TopUp topUps[] = {
        {"Переводом из Visa, MasterCard", 5309},     {"Переводом из LiqPay", 5310},
        {"Переводом из Интернет.Деньги (Paycash)", 5314}, {"Переводом из НСМЕП UAH", 5313},
        {"Переводом из Limonex", 5312},              {"Переводом из PerfectMoney", 5311},
        {"Переводом из UkrMoney", 201},               {"Переводом из Pecunix", 5275},
        {"Переводом из MoneyMail", 41},               {"Переводом из Webmoney Transfer", 56},
        {"Переводом из RBKMoney", 182},               {"Переводом из Музыкальной карты", 164},
        {"Переводом из Liberty Reserve", 5182},
    };
    for (const TopUp& t : topUps) {
        // The bytes need to live just through the hidden() call, which converts them into a
        // QString of its own; the pointer from constData() is not kept.
        const QByteArray path = QByteArray("Платежи и переводы/Пополнить счет/") + t.caption;
        b.hidden(path.constData(), 0, K::Site)
            .args({{QStringLiteral("site"), QStringLiteral("WebCabinet")},
                   {QStringLiteral("path"),
                    QStringLiteral("/?e_code=%1&zenk_checked=checked").arg(t.code)}});
    }
    b.hidden("Платежи и переводы/Пополнить счет/Переводом из Мобильного кошелька", 0, K::Site)
        .args({{QStringLiteral("site"), QStringLiteral("MobileWallet")}, {QStringLiteral("path"), QString()}});
    b.hidden("Платежи и переводы/Пополнить счет/Все варианты пополнения счета", 0, K::Site)
        .args({{QStringLiteral("site"), QStringLiteral("BrandSite")}, {QStringLiteral("path"), QStringLiteral("/funds.php")}});
    b.hidden("Платежи и переводы/Вывести средства/На пластиковую карту", 0, K::Dialog, "TfmOutMCard");
    b.hidden("Платежи и переводы/Вывести средства/На банковский счет", 0, K::Dialog, "TfmOutBank");
    b.hidden("Платежи и переводы/Вывести средства/Все варианты вывода средств", 0, K::Site)
        .args({{QStringLiteral("site"), QStringLiteral("BrandSite")},
               {QStringLiteral("path"), QStringLiteral("/withdraw.php")}});
    b.hidden("Платежи и переводы/Оплата счета до востребования", 0, K::Dialog, "TfmPosteRestante");
    b.hidden("Платежи и переводы/Приобретение лицензий", 0, K::Dialog, "TfmPayLicense");

    b.hidden("Операции/Пользователи с просроченными паспортами", 48152, K::Dialog, "TfmBadPassports");
    b.hidden("Операции/Электронные чеки/Создать электронный чек", 53104, K::Dialog, "TfmOpCreateEcheck");
    b.hidden("Операции/Электронные чеки/Список выписанных чеков", 53101, K::Dialog, "TfmOpListEcheck");
    b.hidden("Операции/Электронные чеки/Проверка чека", 53102, K::Dialog, "TfmOpCheckEcheck");
    b.hidden("Операции/Электронные чеки/Активация чека", 53103, K::Dialog, "TfmPayPecheck");
    b.hidden("Операции/Счета к оплате/Выписать счет к оплате", 0, K::Dialog, "TfmOpPayrequestCreate")
        .args(Arg("editing", true));
    // One class serves two sheets, so this row and the next name theirs; by class alone both would
    // land in tsOpListInPayrequest, the first in the sheet table. The argument type_payrequest,
    // "out" here and "in" in the next row, also keeps them apart in EntriesOpening().
    b.hidden("Операции/Счета к оплате/Список выписанных Вами счетов", 0, K::Tab, "TfmOpPayrequestList",
             "tsOpListOutPayrequest")
        .args(Arg("type_payrequest", QStringLiteral("out"))).flags(efNewPerSheet);
    b.hidden("Операции/Счета к оплате/Список полученных на оплату счетов", 0, K::Tab, "TfmOpPayrequestList",
             "tsOpListInPayrequest")
        .args(Arg("type_payrequest", QStringLiteral("in"))).flags(efNewPerSheet);
    b.hidden("Операции/Счета к оплате/Оплата счета до востребования", 0, K::Dialog, "TfmPosteRestante");
    b.hidden("Операции/Электронные магазины", 0, K::Tab, "TfmOpEshopList", "tsOpEshopList");
    b.hidden("Операции/Программные продукты/Список программных продуктов", 0, K::Tab, "TfmOpProgramList",
             "tsOpProgramList");
    b.hidden("Операции/Программные продукты/Регистрация программного продукта", 0, K::Dialog, "TfmRegProgram");
    b.hidden("Операции/Программные продукты/Вознаграждение за финансовые операции", 47011, K::Tab,
             "TfmOpProgramOperation",
             "tsOpProgramOperation");
    // Three rows share this dialog and the number 36124 and differ in card_type. A caller who
    // passes "vip" gets one row back from EntriesOpening(), and one who passes no card_type gets
    // the three.
    b.hidden("Операции/GIFT-карты/Купить GIFT-карту", 36124, K::Dialog, "TfmPayGift")
        .args(Arg("card_type", QStringLiteral("normal")));
    b.hidden("Операции/GIFT-карты/Купить GIFT-VIP", 36124, K::Dialog, "TfmPayGift")
        .args(Arg("card_type", QStringLiteral("vip")));
    b.hidden("Операции/GIFT-карты/Получить GIFT бесплатно", 36124, K::Dialog, "TfmPayGift")
        .args(Arg("card_type", QStringLiteral("free")));
    b.hidden("Операции/Депозиты и вклады/Новый вклад", 53314, K::Dialog, "TfmPayDepositCreate");
    b.hidden("Операции/Депозиты и вклады/Пополнить вклад с операционного счета", 53313, K::Dialog,
             "TfmPayDepositFillOper");
    // FAdmin is false here and true in the two rows numbered 73311. EntriesOpening() for
    // TfmPayDepositList returns this row alone when FAdmin is false, those two when it is true,
    // and the three of them when the argument is left out.
    b.hidden("Операции/Депозиты и вклады/Список вкладов", 53311, K::Tab, "TfmPayDepositList")
        .args(Arg("FAdmin", false));
    // The same five rows go under two parents, so a change in the loop reaches both menus. The
    // parent keeps the keys apart: "Операции/Инкассация/Список инкассаторов" and "ppIncass/Список
    // инкассаторов". The numbers come twice, which MainEntryNumbers() reduces to one.
    for (const char* menu : {"Операции/Инкассация", "ppIncass"}) {
        const QByteArray m = QByteArray(menu) + '/';
        b.hidden((m + "Заявки на инкассацию").constData(), 0, K::Nothing);
        b.hidden((m + "Выгрузка остатков").constData(), 41089, K::Tab, "TfmIncass2RestList");
        b.hidden((m + "Список инкассаторов").constData(), 41101, K::Dialog, "TfmIncass2CollectorsList");
        b.hidden((m + "Инкассация банкомата (старая)").constData(), 0, K::Tab, "TfmIncassOrderList",
                 "tsIncassOrderList");
        b.hidden((m + "Инкассация терминалов").constData(), 0, K::Tab, "TfmStIncassOnline", "tsStIncassOnline");
    }
    b.hidden("Операции/Пластиковые карты/Продажа карты с существующему или новому пользователю", 36529, K::Dialog,
             "TfmCheckingUser")
        .args(Arg("NewUser", false));
    b.hidden("Операции/Пластиковые карты/Продажа карты существующему или новому пользователю", 36529, K::Dialog,
             "TfmCheckingUser")
        .args(Arg("NewUser", false));
    // The number and the dialog are those of the two rows above; NewUser true is the one thing
    // EntriesOpening() has to tell this row from them.
    b.hidden("Операции/Пластиковые карты/Продажа карты новому пользователю", 36529, K::Dialog, "TfmCheckingUser")
        .args(Arg("NewUser", true));
    b.hidden("Операции/Пластиковые карты/Список карт", 36411, K::Dialog, "TfmMCardList");
    b.hidden("Операции/Пластиковые карты/Заказ новой карты", 36414, K::Dialog, "TfmMcardOrder");
    b.hidden("Операции/Пластиковые карты/Заявки на получение карт для продажи", 36451, K::Tab, "TfmVarnelOrderList",
             "tsVarnelOrderList");
    b.hidden("Операции/Пластиковые карты/Список карт для продажи", 0, K::Dialog, "TfmVarnelCardList");
    b.hidden("Операции/Пластиковые карты/Заказ вывода средств на карту", 0, K::Dialog, "TfmOutMCard");
    b.hidden("Операции/Пластиковые карты/Список заказов на вывод средств", 0, K::Tab, "TfmOutMCardList");
    b.hidden("Операции/Мультипроцессинг/Настройка шлюзов", 0, K::Tab, "TfmMultiprocessing", "tsMultiprocessing");
    b.hidden("Операции/Мультипроцессинг/Переключение операторов", 0, K::Tab, "TfmOpHowOperators");
    b.hidden("Операции/Тарифы системы", 0, K::Nothing);
    b.hidden("Операции/Настройка комиссии", 0, K::Dialog, "TfmPointComiss");
    b.hidden("Операции/Удаленное управление терминалами", 0, K::AdminClient);
    b.hidden("Операции/Ручная обработка", 42151, K::Tab, "TfmOpSelfOperation");
    // Here the opener is the name of an update and not of a screen class. The rows still have kind
    // Dialog, so EntriesOpening() finds them by that name.
    struct Refresh { const char* caption; const char* opener; };
    static const Refresh refreshes[] = {
        {"Обновить справочник стран", "UpdateCountries"},
        {"Обновить краткий справочник стран", "UpdateCountriesMini"},
        {"Обновить справочник регионов", "UpdateRegions"},
        {"Обновить справочник городов", "UpdateCities"},
        {"Обновить справочник валют", "UpdateCurr"},
        {"Обновить краткий справочник валют", "UpdateCurrMini"},
        {"Обновить список своих точек", "UpdatePoints"},
        {"Обновить справочник платежных форм", "UpdatePayform"},
        {"Обновить справочник статусов", "UpdateStatus"},
        {"Обновить справочник результатов", "UpdateResult"},
    };
    for (const Refresh& r : refreshes) {
        const QByteArray path = QByteArray("Операции/Обновление/") + r.caption;
        TEntryRef ref = b.hidden(path.constData(), 0, K::Dialog, r.opener);
        // Compares the characters, as comparing the two pointers would say nothing reliable about
        // equal literals. This is the one update in the table that gets arguments, and they are
        // set within the same turn, before the next hidden() call can move the list under ref.
        if (QByteArray(r.opener) == "UpdatePayform")
            ref.args({{QStringLiteral("Region"), -1}, {QStringLiteral("Country"), -1}, {QStringLiteral("NumPoint"), 0}});
    }
    b.hidden("Операции/Обновление/Полностью обновить справочник команд", 0, K::Nothing);

    // A second way to what miFinStOnline opens: same class, number and sheet, but with F5 in place
    // of Ctrl+F5. EntriesOpening() returns both rows, the visible one first.
    b.hidden("Статистика/Финансовая статистика", 41011, K::Tab, "TfmFinStOnline", "tsFinStOnline").keys("F5");
    b.hidden("Статистика/Архив финансовых операций", 0, K::Nothing);
    b.hidden("Статистика/Отказанные платежи", 0, K::Tab, "TfmStNoPay");
    b.hidden("Статистика/Ошибочные платежи", 51211, K::Tab, "TfmAdmStorage").keys("F6").args(Arg("FSub", false));
    // Numbered by the order list's own description.
    b.hidden("Статистика/Журнал инкассации терминала", 41051, K::Tab, "TfmIncass2OrderList");
    b.hidden("Статистика/Коммунальные платежи/Реестры по типу 01", 0, K::Tab, "TfmStMunicipal");
    b.hidden("Статистика/Коммунальные платежи/Реестры в формате DBF", 0, K::Dialog, "TfmStMunicipalDBF");
    b.hidden("Статистика/Отчет агента", 42012, K::Tab, "TfmStRepDealer");
    b.hidden("Статистика/Графики и диаграммы", 0, K::Tab, "TfmStDiagram");
    b.hidden("Статистика/Вознаграждение за фин. операции из ПО", 47011, K::Tab, "TfmOpProgramOperation");

    // The row has 37022, while its sheet tsPinSummary is tested with 37021, so one number does not
    // stand for the other.
    b.hidden("Пин-коды/Сводка по имеющимся пин-кодам", 37022, K::Tab, "TfmPincodeSummary", "tsPinSummary");
    b.hidden("Пин-коды/Статистика продаж", 0, K::NotImplemented).args(Arg("text", QStringLiteral("Код не реализован")));
    b.hidden("Пин-коды/Список имеющихся пин-кодов", 37021, K::Tab, "TfmPinList", "tsPinList");
    b.hidden("Пин-коды/Загрузка/В ручном режиме", 37024, K::Dialog, "TfmPinLoad");
    b.hidden("Пин-коды/Загрузка/В автоматическом режиме", 37029, K::Dialog, "TfmPinLoadWizard");
    b.hidden("Пин-коды/Резерв терминала", 37151, K::Dialog, "TfmPinReserve");
    b.hidden("Пин-коды/Скидки на продажу дилерам", 37181, K::Tab, "TfmPinDiscount", "tsPinDiscount");
    b.hidden("Пин-коды/Купить пин-коды", 37201, K::Dialog, "TfmOpCreateEcheck").keys("Ctrl+P");

    b.hidden("Безопасность/Изменить логин", 21055, K::Dialog, "TfmSecChangeLogin").args(Arg("admin", false));
    b.hidden("Безопасность/Изменить пароль", 21075, K::Dialog, "TfmSecChangePassword").args(Arg("admin", false));
    b.hidden("Безопасность/Доступ по IP", 22102, K::Dialog, "TfmSecIp");
    b.hidden("Безопасность/Одноразовые ключи", 24032, K::Dialog, "TfmSecOneKey");
    b.hidden("Безопасность/Доступ в Web-кабинет", 24502, K::Dialog, "TfmSecWeb");
    b.hidden("Безопасность/Оплата в один клик", 22052, K::Dialog, "TfmSecOneClick");
    b.hidden("Безопасность/Операции с Ident", 23082, K::Dialog, "TfmSecIdent");
    b.hidden("Безопасность/Смена UIN в Mirvex", 0, K::Nothing);
    b.hidden("Безопасность/Смена платежного пароля Mirvex", 0, K::Dialog, "TfmSecChangePayPassword");

    b.hidden("Администрирование/Настройка шлюзов", 78501, K::Tab, "TfmMultiprocessingGo").keys("Ctrl+S");
    b.hidden("Администрирование/Проводка задержанных платежей", 78761, K::Tab, "TfmAdmDelayPay");
    b.hidden("Администрирование/Отмена платежа по номеру транзакции", 0, K::Nothing);
    b.hidden("Администрирование/Возвраты...", 0, K::Nothing);
    b.hidden("Администрирование/Книга учета операций, переданных в ФСФМ...", 78231, K::Tab, "TfmBookFSFM");
    b.hidden("Администрирование/Акцептирование точек, терминалов и банкоматов", 78648, K::Tab, "TfmAdmAcceptPoints");
    b.hidden("Администрирование/Банк/Заказы вывода в банк", 0, K::Tab, "TfmAdmBankOut", "tsAdmBankOut");
    // caption() changes the shown text and leaves the key alone: this row is still looked up as
    // "Администрирование/Банк/Поступления в банк", not by "Банковское поступление".
    b.hidden("Администрирование/Банк/Поступления в банк", 78819, K::Dialog, "TfmAdmBankIn")
        .caption("Банковское поступление");
    b.hidden("Администрирование/Банк/Движение средств по банку", 78829, K::Dialog, "TfmAdmBankOutFlow")
        .caption("Банковский расход");
    b.hidden("Администрирование/Банк/Отчет по банкам", 78811, K::Tab, "TfmAdmBankReport", "tsAdmBankReport");
    // This caption has a slash of its own. Written into the path it would be split, leaving the
    // caption "расход (кассовая проводка)" and a parent ending in "Приход", so it is given
    // separately.
    b.hidden("Администрирование/Касса/Движение по кассе", 78804, K::Dialog, "TfmAdmCashFlow")
        .caption("Приход/расход (кассовая проводка)");
    b.hidden("Администрирование/Касса/Кассовая книга", 78801, K::Tab, "TfmAdmCashBook", "tsAdmCashBook");
    b.hidden("Администрирование/Пластиковые карты/Заявки на получение карт от БПА", 78601, K::Tab,
             "TfmAdmVarnelCardOrderList");
    b.hidden("Администрирование/Пластиковые карты/Адм. вывод на карты", 0, K::Tab, "TfmAdmOutMCardList");
    b.hidden("Администрирование/Пластиковые карты/Список карт", 78631, K::Tab, "TfmAdmVarnelCardList");
    b.hidden("Администрирование/Пластиковые карты/Реестр карт", 78639, K::Tab, "TfmAdmVarnelCardReestr",
             "tsAdmVarnelCardReestr");
    b.hidden("Администрирование/Пластиковые карты/Незавершенные операции", 36400, K::Tab, "TfmCardOperationList");
    b.hidden("Администрирование/Платежные системы/Лимиты платежных систем", 78641, K::Tab, "TfmAdmPaySystemList");
    b.hidden("Администрирование/Платежные системы/Реестры платежных систем", 78661, K::Tab, "TfmAdmReestr");
    b.hidden("Администрирование/Вклады", 73311, K::Tab, "TfmPayDepositList").args(Arg("FAdmin", true));
    b.hidden("Администрирование/Пользователи/Список пользователей", 73401, K::Tab, "TfmAdmListUsers",
             "tsAdmListUsers")
        .flags(efShowAgain);
    b.hidden("Администрирование/Пользователи/Параметры регистрации пользователей", 78431, K::Dialog, "TfmAdmRegistrationParams");
    b.hidden("Администрирование/Пользователи/Смена паролей дилерам", 0, K::NotImplemented)
        .args(Arg("text", QStringLiteral("Код не реализован")));
    b.hidden("Администрирование/Принудительное списание овердрафта", 0, K::Dialog, "TfmSubCorrOver")
        .args(Arg("admin", true));
    b.hidden("Администрирование/Отчеты/Оборотные средства", 78849, K::Tab, "TfmAdmRepFloatingAssets", "tsAdmRepFloatingAssets")
        .caption("Оборотные средства процессинга");
    b.hidden("Администрирование/Шлюзы/Движение по шлюзу", 78854, K::Dialog, "TfmAdmGateFlow")
        .caption("Дополнительный приход/расход");
    b.hidden("Администрирование/Шлюзы/Движения по шлюзу (список)", 78851, K::Tab, "TfmAdmGateFlowList", "tsAdmGateFlowList")
        .caption("Список операций");
    b.hidden("Администрирование/Денежные переводы/Заказы на денежные переводы", 0, K::Tab, "TfmAdmWesternOrder");
    b.hidden("Администрирование/Денежные переводы/Ден.переводы. Точки", 0, K::Tab, "TfmAdmWesternBankpoint");
    b.hidden("Администрирование/Настройка системы/Группы операций", 82401, K::Tab, "TfmAdmCmd");
    b.hidden("Администрирование/Настройка системы/Суперпользовательские команды", -1, K::Dialog, "TfmAdmSuperCMD");
    b.hidden("Администрирование/Настройка системы/Настройка системных комиссий", 0, K::Tab, "TfmAdmSemtraPersent");
    b.hidden("Администрирование/Настройка системы/Курсы валют", 0, K::Dialog, "TfmAdmRates");
    b.hidden("Администрирование/Настройка системы/Модели терминалов", 0, K::Tab, "TfmAdmTerminalModel");
    b.hidden("Администрирование/Настройка системы/Территории", 74001, K::Tab, "TfmAdmTerritory");
    // tsAdmDealerTariff has a name closer to this class, but its row in the sheet table gives no
    // screen. The class belongs to tsOpTariffList, the sheet that the visible miDealerTariff names
    // too.
    b.hidden("Администрирование/Настройка системы/Дилерские тарифы", 16102, K::Tab, "TfmAdmDealerTariff",
             "tsOpTariffList");
    b.hidden("Администрирование/Поддержка пользователей (чат)", 32311, K::Tab, "TfmAdminSupportTopics");

    b.hidden("Субдилеры/Регистрация субдилера", 0, K::Dialog, "TfmRegSubdealer").args(Arg("FSubdealer", true));
    b.hidden("Субдилеры/Субдилеры...", 0, K::Tab, "TfmSubList", "tsSubList");
    b.hidden("Субдилеры/Сведения о субдилере", 0, K::NotImplemented).args(Arg("text", QStringLiteral("Not implement.")));
    // The dialog of miChangeLogin with admin true and the number 0, where the other rows for it
    // have admin false and 21055. The next row does the same for the password, against 21075.
    b.hidden("Субдилеры/Смена логина субдилеру", 0, K::Dialog, "TfmSecChangeLogin").args(Arg("admin", true));
    b.hidden("Субдилеры/Смена пароля субдилеру", 0, K::Dialog, "TfmSecChangePassword").args(Arg("admin", true));
    b.hidden("Субдилеры/Зачисление на счет", 79053, K::Dialog, "TfmSubTransfer").keys("F7");
    b.hidden("Субдилеры/Корректирующее списание средств", 79063, K::Dialog, "TfmSubCorr");
    b.hidden("Субдилеры/Списание овердрафта", 79069, K::Dialog, "TfmSubCorrOver").args(Arg("admin", false));
    b.hidden("Субдилеры/Выдача наличных средств в кассе", 79063, K::Dialog, "TfmCashOut");
    b.hidden("Субдилеры/Отчеты/Отчет по зачислениям", 48022, K::Tab, "TfmSubReportDealerIn", "tsSubReportDealerIn")
        .caption("Отчет по зачислению средств субагентам");
    b.hidden("Субдилеры/Отчеты/Процессинг", 79221, K::Tab, "TfmSubReportDealerProc", "tsSubReportDealerProc")
        .caption("Оборот по процессингу");
    // Differs from the rows numbered 51211 by FSub true. For TfmAdmStorage with FSub true
    // EntriesOpening() returns this row alone, since the similar row under "unbound" is left out
    // there.
    b.hidden("Субдилеры/Storage (непроведенные платежи)", 0, K::Tab, "TfmAdmStorage").args(Arg("FSub", true));

    b.hidden("Настройки/Настройки программы...", -1, K::Dialog, "TfmParams").keys("Ctrl+P");
    b.hidden("Настройки/Настройка уведомлений", 0, K::Dialog, "TfmInformatorSettings");
    b.hidden("Настройки/Настройки архивной БД", -1, K::Dialog, "TfmOptionsDB");
    b.hidden("Настройки/Язык интерфейса [Language]/Русский", 0, K::Nothing);
    b.hidden("Настройки/Язык интерфейса [Language]/English", 0, K::Nothing);

    b.hidden("Помощь/Тестовая команда", 0, K::Nothing);
    b.hidden("Помощь/Руководство On-Line", -1, K::Site)
        .keys("F1")
        .args({{QStringLiteral("site"), QStringLiteral("BrandSite")}, {QStringLiteral("path"), QStringLiteral("/oruma.html")}});
    b.hidden("Помощь/О программе...", -1, K::Dialog, "TfmAbout");

    // Pop-up menus bound to no control.
    b.hidden("pmBtnTerm/Список банкоматов", 11421, K::Tab, "TfmListBankomat").args(Arg("FCodeGroup", 313));
    // Repeats the opener, sheet and CodeGroup of "Регистрация/Терминалы оплаты" under another
    // parent, so both rows come back for TfmListPayterm.
    b.hidden("pmBtnTerm/Терминалы оплаты", 0, K::Tab, "TfmListPayterm", "tsPayterm").args(Arg("CodeGroup", 313));
    b.hidden("pmBtnTerm/Зарегистрировать новый терминал", 0, K::Dialog, "TfmRegPayterm").args(Arg("FAct", 4));
    b.hidden("pmBtnTerm/Список дилерских точек", 11521, K::Tab, "TfmMnPointList");
    b.hidden("pmBtnTerm/Зарегистрировать новую точку", 0, K::Dialog, "TfmRegisterPoint").args(Arg("CreationForm", 1));
    b.hidden("pmBtnTransact/Поставщики услуг", 0, K::Tab, "TfmMnProviderList");
    b.hidden("pmBtnTransact/Регистрация поставщика услуг", 0, K::Dialog, "TfmRegProvider")
        .args(Arg("NewProvider", true));
    b.hidden("pmBtnTransact/Список транзакций", 0, K::Nothing);
    b.hidden("pmBtnTransact/Добавить новую транзакцию", 0, K::Nothing);
    b.hidden("pmBtnReg/Регистрация нового пользователя", -1, K::Dialog, "TfmRegSubdealer")
        .args(Arg("FSubdealer", false)).flags(efRegistration | efOlderServer | efLoginAfterOk);
    b.hidden("pmBtnReg/Регистрация субдилера", 0, K::Dialog, "TfmRegSubdealer").args(Arg("FSubdealer", true));
    b.hidden("pmBtnReg/Дилер по приему платежей", 0, K::Dialog, "TfmRegDealer")
        .args({{QStringLiteral("CodeGroup"), 313}, {QStringLiteral("subdealer"), QString()}});
    b.hidden("pmBtnReg/Регистрация поставщика услуг", 0, K::Dialog, "TfmRegProvider").args(Arg("NewProvider", true));
    b.hidden("pmBtnReg/Список дополнительных пользователей", 0, K::Tab, "TfmOpAdvUserList");
    b.hidden("pmBtnReg/Регистрационная информация о пользователе", 0, K::NotImplemented)
        .args(Arg("text", QStringLiteral("Not implement.")));

    // Handlers bound to nothing.
    b.hidden("unbound/Внутреннее вознаграждение субдилеров", 0, K::Dialog, "TfmAdmIdCompensation");
    // The word "unbound" is more than a heading: hidden() makes it the Parent, and
    // EntriesOpening() leaves out rows whose Parent is exactly that. A row meant for this group
    // has to sit directly under it, since a longer path would give another Parent. FindMainEntry()
    // still finds these rows.
    b.hidden("unbound/Storage (непроведенные платежи)", 0, K::Tab, "TfmAdmStorage").args(Arg("FSub", true));
    b.hidden("unbound/Заявки на инкассацию банкоматов", 0, K::Tab, "TfmIncass2OrderList");
    // TfmPayOrder has no row outside this group, so EntriesOpening() returns an empty list for it.
    b.hidden("unbound/Платежное поручение", 0, K::Dialog, "TfmPayOrder");
}

// Works in two passes: the rows first, then the sheets they left open. The first call builds the
// sheet table as well, through MainSheets(). That function must not call MainEntries() in turn,
// because the static list there is still under construction at this point.
QList<TMainEntry> BuildEntries()
{
    TBuilder b;
    // The visible rows go in first, so they stand ahead of the hidden ones in what
    // EntriesOpening() returns for a screen.
    AddToolbarAndMenus(b);
    AddHiddenCommands(b);
    // A screen's sheet, when the row does not name it, is the sheet that holds that screen class.
    QHash<QString, QString> sheetOf;
    // The check for a class already present makes the first sheet win; insert() alone would let a
    // later one replace it. TfmMultiprocessing thus leads to tsGateDict and not to
    // tsMultiprocessing.
    for (const TSheetDef& s : MainSheets())
        if (!s.Screen.isEmpty() && !sheetOf.contains(s.Screen))
            sheetOf.insert(s.Screen, s.Name);
    // A sheet named in the row is kept. miIncass2Orders names none, so its opener
    // TfmIncass2OrderList gives it tsIncass2OrderList. A class that no sheet holds yields an empty
    // name and no error, so a new Tab row needs its screen in the sheet table or a sheet of its
    // own.
    for (TMainEntry& e : b.list)
        if (e.Kind == TEntryKind::Tab && e.Sheet.isEmpty())
            e.Sheet = sheetOf.value(e.Opener);
    return b.list;
}

} // namespace

// Built on the first call and shared from then on; C++ constructs a local static once even when
// several threads arrive together. It depends on no other table, which lets BuildEntries() use it
// while the command table is being made.
const QList<TSheetDef>& MainSheets()
{
    static const QList<TSheetDef> sheets = BuildSheets();
    return sheets;
}

// FindMainEntry() and EntriesOpening() hand out pointers into this list, and the latter keeps some
// in a static table. The list therefore has to stay constant: appending to it could move the
// entries and leave those pointers dangling.
const QList<TMainEntry>& MainEntries()
{
    static const QList<TMainEntry> entries = BuildEntries();
    return entries;
}

// Gathers the distinct positive numbers of both tables in the order they first appear, commands
// before sheets. The result begins 75700, 73401, 11254: bnRegistry comes first, and the other
// buttons have no positive number. The list is made anew on each call, so a caller in a loop
// should keep it.
QList<int32_t> MainEntryNumbers()
{
    QList<int32_t> out;
    // The search through the result keeps a number used by many rows from coming twice. It is
    // linear, which costs little at this size and preserves the order.
    for (const TMainEntry& e : MainEntries())
        if (e.Command > 0 && !out.contains(e.Command))
            out.append(e.Command);
    // The sheets add numbers that no command has, such as 73402 of tsAdmListUsers. The second
    // number is put through the same test, so a sheet without one adds nothing for it as long as
    // the field is not positive.
    for (const TSheetDef& s : MainSheets())
        for (const int command : {s.Command, s.AlsoCommand})
            if (command > 0 && !out.contains(command))
                out.append(command);
    return out;
}

// Either of a sheet's two numbers is enough. For tsPayDepositList a key that grants 53311 but not
// 73311 passes through the second test.
bool SheetGranted(const TSheetDef& sheet, const IUserKey* key)
{
    // The first number goes to IsEnable() as it is, 0 and -1 included, so the answer for those is
    // up to that function. The second is asked about only when positive; otherwise a sheet without
    // one could be granted by whatever IsEnable() says of an unset number.
    return IsEnable(sheet.Command, key) || (sheet.AlsoCommand > 0 && IsEnable(sheet.AlsoCommand, key));
}

// Looks a row up by its key: the name for a button, the menu and caption for an item, the full
// path for a hidden command. The Name of a menu item, such as "miZenk", is not a key and finds
// nothing.
const TMainEntry* FindMainEntry(const QString& key)
{
    // Made once, on the first lookup. It can hold plain positions because the entry list does not
    // change after it is built.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> out;
        const QList<TMainEntry>& all = MainEntries();
        // insert() replaces an earlier value, so of two rows with the same key the later one would
        // be found and the earlier one could not be reached. A new row therefore needs a key of
        // its own.
        for (int i = 0; i < all.size(); ++i)
            out.insert(all.at(i).Key, i);
        return out;
    }();
    const auto it = index.constFind(key);
    // An unknown key gives null, which the caller has to test for. Otherwise the pointer leads
    // into the shared list: it must not be deleted, and it stays good as long as that list exists.
    return it == index.constEnd() ? nullptr : &MainEntries().at(*it);
}

namespace {

// The typed entry points that show a command's screen under a name of their own, with that command's opener.
const QHash<QString, QString>& TypedEntryScreens()
{
    // Maps such a name to the class that the rows carry as their opener. "GetSubTransfer" becomes
    // "TfmSubTransfer" and so reaches the two rows numbered 79053. A new entry point of this sort
    // needs a line here, or EntriesOpening() finds no row for it.
    static const QHash<QString, QString> screens{
        {QStringLiteral("GetSubTransfer"), QStringLiteral("TfmSubTransfer")},
        {QStringLiteral("ViewHistoryBalance"), QStringLiteral("TfmHistoryBalance")},
        {QStringLiteral("ShowSupportDialog"), QStringLiteral("TfmAdminSupportTopics")},
        {QStringLiteral("ShowFinStOnline"), QStringLiteral("TfmFinStOnline")},
        {QStringLiteral("ShowVarnelCardList"), QStringLiteral("TfmVarnelCardList")},
    };
    return screens;
}

// Tells whether a row's arguments contradict those of a caller. Only a name present on both sides
// with different values is a contradiction, so a row without arguments agrees with every caller,
// and a caller without arguments agrees with every row.
bool ArgsAgree(const TOpenArgs& entryArgs, const TOpenArgs& args)
{
    // Goes through the row's arguments, so extra ones from the caller are ignored. With FAdmin
    // true in the row, a caller's FAdmin false gives false, while a caller who passes some other
    // argument gets true.
    for (auto it = entryArgs.constBegin(); it != entryArgs.constEnd(); ++it) {
        const auto given = args.constFind(it.key());
        if (given != args.constEnd() && *given != it.value())
            return false;
    }
    return true;
}

} // namespace

// Finds the rows that open a screen, narrowed by the arguments it is opened with. This is how a
// screen opened from elsewhere is traced to its command numbers. The result keeps the table's
// order and points into the shared list, and it is empty when no row has that opener.
QList<const TMainEntry*> EntriesOpening(const QString& opener, const TOpenArgs& args)
{
    // Groups the rows by opener once, so that a call compares arguments for one screen's rows and
    // not for the whole table. Buttons of kind Menu are kept out because their opener is the name
    // of a menu; the other kinds left out have no opener.
    static const QHash<QString, QList<const TMainEntry*>> byOpener = [] {
        QHash<QString, QList<const TMainEntry*>> out;
        // A handler bound to nothing opens nothing: its 0 would open the screen for every key.
        for (const TMainEntry& e : MainEntries())
            if ((e.Kind == TEntryKind::Tab || e.Kind == TEntryKind::Dialog) && e.Parent != QLatin1String("unbound"))
                out[e.Opener].append(&e);
        return out;
    }();
    // A name without an alias stands for itself, through the default given to value(). An opener
    // unknown to the table gives an empty list here, and the steps below then return it unchanged.
    const QList<const TMainEntry*> all = byOpener.value(TypedEntryScreens().value(opener, opener));
    QList<const TMainEntry*> agreeing;
    // For TfmSubCorrOver with admin true this keeps the one row with the number 0; with admin
    // false it keeps the visible row and the one under "Субдилеры", both numbered 79069.
    for (const TMainEntry* e : all)
        if (ArgsAgree(e->Args, args))
            agreeing.append(e);
    // When no row agrees, the whole group is returned and not an empty list, so an empty result
    // means that the opener has no row. TfmPayGift with a card_type that none of its rows has
    // gives back the three of them.
    return agreeing.isEmpty() ? all : agreeing;
}
