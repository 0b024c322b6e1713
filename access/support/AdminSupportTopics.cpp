/*
 * Builds the support desk's topic list and carries out its commands. build() lays out filters,
 * actions and buttons, then the first load fetches both dictionaries and the list in one batch.
 * BuildRequest() serves the base list screen and takes its parameters from the same
 * ParamsListSupportTopics() as that first load. PrepareTable() keeps the row count that
 * updateActions() uses to enable the row commands. Commands that change a topic act on the grid's
 * current row and, apart from IgnoreClick(), re-fetch the list once the server accepts them. The
 * trust level filter starts hidden and is toggled by two hidden steps run in order.
 */
#include "access/support/AdminSupportTopics.h"

#include "access/support/FmEditAdvUser.h"
#include "access/support/SupportDialogs.h"
#include "access/support/SupportModel.h"
#include "access/support/TopicDelegate.h"
#include "core/ThreadLog.h"
#include "core/channel/SEMTRAOperation.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/CodeNames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

using namespace support;

namespace {

const QString kListCmd = QStringLiteral("admin_getlist_support_topic");
const QString kParamsCmd = QStringLiteral("admin_set_support_topic_params");
const QString kCloseCmd = QStringLiteral("admin_close_support_topic");

// Drops the text when there is no dmApi or it has no log, so callers need no check of their own.
void Log(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

} // namespace

TfmAdminSupportTopics::TfmAdminSupportTopics(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmAdminSupportTopics::TfmAdminSupportTopics(QWidget* owner) : TListScreen(owner)
{
    build();
}

// Shared by both constructors. The order matters: the widgets come first, then the actions, then
// the menus and buttons that refer to them, and the first load last, because it reads the filters
// and fills the combos.
void TfmAdminSupportTopics::build()
{
    setObjectName(QStringLiteral("fmAdminSupportTopics"));
    setWindowTitle(QStringLiteral("Чат поддержки"));
    SetGridKey(GridKeyName);
    // The same "code" field is what the change and close requests send as "topic".
    SetRowKeyField(QStringLiteral("code"));
    FDelegate = new TTopicDelegate(Grid()->View());
    Grid()->View()->setItemDelegate(FDelegate);
    Grid()->SetSearchPanelVisible(true);

    // The lists and the searches side by side, the period and the check box each on a row of its own below them:
    // the period beside the lists would make the screen wider than a small display.
    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblStatus", QStringLiteral("Статус:")), 0, 0);
    clbStatus = FilterControl<TCheckListCombo>("clbStatus");
    clbStatus->SetEmptyText(QStringLiteral("== ВСЕ =="));
    for (const TStatusEntry& e : StatusEntries()) {
        CheckListAddItem(clbStatus->List(), e.Caption, e.Tag);
        // The entry just added is the last one, at count() - 1. Every status starts ticked, so the
        // first request already carries the full set.
        clbStatus->List()->item(clbStatus->List()->count() - 1)->setCheckState(Qt::Checked);
    }
    clbStatus->setMinimumWidth(220);
    grid->addWidget(clbStatus, 0, 1);
    // Categories and urgencies come from the server: a long name is cut in the box rather than widening the screen
    // (the open list still shows it whole).
    const auto dictionary = [&](const char* name) {
        auto* c = FilterControl<QComboBox>(name);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(16);
        return c;
    };
    grid->addWidget(FilterControl<QLabel>("lblCategory", QStringLiteral("Категория:")), 1, 0);
    cbCategory = dictionary("cbCategory");
    grid->addWidget(cbCategory, 1, 1);
    grid->addWidget(FilterControl<QLabel>("lblUrgency", QStringLiteral("Срочность:")), 2, 0);
    cbUrgency = dictionary("cbUrgency");
    grid->addWidget(cbUrgency, 2, 1);

    // Puts a caption in column 2 and an edit from column 3 on. A ready-made edit may be passed in,
    // as for the user ID, which needs its own type; otherwise a plain one is created. The span is
    // 2 for the text searches, covering columns 3 and 4, and 1 for the user ID, leaving column 4
    // to the find button.
    const auto edit = [&](const char* label, const QString& caption, const char* name, int row, int span,
                          QLineEdit* e = nullptr) {
        grid->addWidget(FilterControl<QLabel>(label, caption), row, 2);
        if (!e)
            e = FilterControl<QLineEdit>(name);
        e->setToolTip(QStringLiteral("Допустимо использование % и ?"));
        e->setPlaceholderText(QStringLiteral("Допустимо использование % и ?"));
        // Wide enough for the whole hint.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(e->placeholderText()) + 16);
        grid->addWidget(e, row, 3, 1, span);
        WatchFilter(e);
        return e;
    };
    edtMessageText = edit("lblMessageText", QStringLiteral("Поиск в сообщениях:"), "edtMessageText", 0, 2);
    // User IDs, with the wildcards of a search.
    edtUserId = FilterControl<TAmountField>("edtUserId", QStringLiteral("ID пользователя"), TAmountField::TKind::Code);
    edtUserId->SetOptional(true);
    edtUserId->SetWildcards(true);
    edit("lblUserId", QStringLiteral("ID пользователя:"), "edtUserId", 1, 1, edtUserId);
    btnFindUser = FilterControl<QToolButton>("btnFindUser");
    btnFindUser->setText(QStringLiteral("..."));
    btnFindUser->setToolTip(QStringLiteral("Найти пользователя"));
    grid->addWidget(btnFindUser, 1, 4);
    edtTopicText = edit("lblTopicText", QStringLiteral("Поиск в теме:"), "edtTopicText", 2, 2);

    chkDate = FilterControl<QCheckBox>("chkDate", QStringLiteral("Период:"));
    grid->addWidget(chkDate, 3, 0);
    FrameDate = FilterControl<TFrameDateFilter>("FrameDate");
    FrameDate->SetBtnShow(btnShow);
    const QDate today = QDate::currentDate();
    // Covers the whole current day, 00:00:00 to 23:59:59. The range is sent only while chkDate is
    // ticked, so until then it is just a starting value for the editors.
    FrameDate->SetRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    grid->addWidget(FrameDate, 3, 1, 1, 4);
    const auto enableDates = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{FrameDate->dtpBegin, FrameDate->dtpEnd,
                                                          FrameDate->timeBegin, FrameDate->timeEnd})
            w->setEnabled(on);
    };
    // Called by hand once, because a box that starts unticked emits no toggled signal. After that
    // the editors follow the box, including when code changes it.
    enableDates(false);
    connect(chkDate, &QCheckBox::toggled, this, enableDates);
    chkOnlyNew = FilterControl<QCheckBox>("chkOnlyNew", QStringLiteral("Только требующие ответа"));
    grid->addWidget(chkOnlyNew, 4, 0, 1, 2);
    lblLevelTrust = FilterControl<QLabel>("lblLevelTrust", QStringLiteral("Уровень доверия"));
    grid->addWidget(lblLevelTrust, 4, 2);
    cbLevelTrust = FilterControl<QComboBox>("cbLevelTrust");
    grid->addWidget(cbLevelTrust, 4, 3, 1, 2);
    // Built-in trust levels, used until MagicValueExecute() replaces them with the server's list.
    // The second string is the code kept with the entry; "-1" stands for no restriction.
    const std::pair<const char*, const char*> levels[] = {
        {"==ВСЕ==", "-1"}, {"Не проверен", "0"}, {"Подозрение на некорректность данных", "1"},
        {"Формально одобрен", "2"}, {"Проверен", "3"}, {"Хакер", "4"}, {"Мошенник", "5"}};
    for (const auto& [caption, value] : levels)
        ComboAddItem(cbLevelTrust, QString::fromUtf8(caption), QString::fromLatin1(value));
    // A topic's trust level reads as the trust-level list names it.
    codenames::ShowCodeWords(*Grid(), QStringLiteral("level_trust"), codenames::ChoiceWords(cbLevelTrust));
    // Label and box are created in every case and only hidden, so the rest of the code can use
    // them without null checks.
    lblLevelTrust->hide();
    cbLevelTrust->hide();
    // The filters occupy columns 0 to 4; the empty column 5 takes the spare width and keeps them
    // together on the left.
    grid->setColumnStretch(5, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{clbStatus, cbCategory, cbUrgency, cbLevelTrust, chkDate})
        WatchFilter(w);
    // Ticks are changes to the items of the inner list, so they are connected here separately. The
    // connection comes after the loop that ticked the entries, so filling the list does not
    // trigger it.
    connect(clbStatus->List(), &QListWidget::itemChanged, this, [this] { MarkShow(true); });
    btnShow->setText(QStringLiteral("Показать"));

    // Makes an action whose slot runs through Guard(). The slot pointer is captured by value
    // because the connection outlives this call and the lambda's parameters.
    const auto action = [this](const char* name, const QString& caption, void (TfmAdminSupportTopics::*slot)(),
                               const QIcon& icon = QIcon()) {
        auto* a = new QAction(icon, caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, slot] { Guard([this, slot] { (this->*slot)(); }); });
        return a;
    };
    aShowTopic = action("aShowTopic", QStringLiteral("Показать тему"), &TfmAdminSupportTopics::ShowTopicClick);
    aCloseTopic = action("aCloseTopic", QStringLiteral("Закрыть тему"), &TfmAdminSupportTopics::CloseTopicClick,
                         CloseTopicIcon());
    aMarkUnread = action("aMarkUnread", QStringLiteral("Пометить как непрочитанное"),
                         &TfmAdminSupportTopics::MarkUnreadClick);
    aIgnore = action("aIgnore", QStringLiteral("Ответ не требуется"), &TfmAdminSupportTopics::IgnoreClick,
                     IgnoreTopicIcon());
    aBindTo = action("aBindTo", QStringLiteral("Привязать..."), &TfmAdminSupportTopics::BindToClick);
    aBindMe = action("aBindMe", QStringLiteral("Привязать ко мне"), &TfmAdminSupportTopics::BindMeClick);
    aUntieMe = action("aUntieMe", QStringLiteral("Отвязать от меня"), &TfmAdminSupportTopics::UntieMeClick);
    aCopyId = action("aCopyId", QStringLiteral("Копировать ID пользователя"), &TfmAdminSupportTopics::CopyIdClick);
    aCopyName = action("aCopyName", QStringLiteral("Копировать имя пользователя"),
                       &TfmAdminSupportTopics::CopyNameClick);
    aRefresh = new QAction(QStringLiteral("Обновить данные"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    connect(aRefresh, &QAction::triggered, this, [this] { Refresh(); });
    aVizLevelTrust = action("aVizLevelTrust", QStringLiteral("Уровень доверия"),
                            &TfmAdminSupportTopics::VizLevelTrustExecute);
    aMagicValue = action("aMagicValue", QStringLiteral("К уровню доверия"), &TfmAdminSupportTopics::MagicValueExecute);

    // The menu and the buttons below share the same QAction objects, so disabling an action in
    // updateActions() greys it out in both places. aIgnore is offered only in the status button's
    // menu.
    pmTopics = new QMenu(this);
    pmTopics->setObjectName(QStringLiteral("pmTopics"));
    pmTopics->addActions({aShowTopic, aCloseTopic, aMarkUnread});
    pmTopics->addSeparator();
    pmTopics->addActions({aBindTo, aBindMe, aUntieMe});
    pmTopics->addSeparator();
    pmTopics->addActions({aCopyId, aCopyName});
    pmTopics->addSeparator();
    pmTopics->addAction(aRefresh);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        ButtonArea()->addWidget(b);
        return b;
    };
    // The popup menu belongs to its button and goes with it, while the actions stay owned by the
    // screen: adding an action to a menu does not transfer ownership.
    const auto menuButton = [this](const char* name, const QString& caption, QList<QAction*> actions) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* menu = new QMenu(b);
        menu->addActions(actions);
        b->setMenu(menu);
        ButtonArea()->addWidget(b);
        return b;
    };
    btnShowTopic = button("btnShowTopic", QStringLiteral("Показать тему"));
    connect(btnShowTopic, &QPushButton::clicked, aShowTopic, &QAction::trigger);
    btnStatusMenu = menuButton("btnStatusMenu", QStringLiteral("Изменить статус"), {aCloseTopic, aMarkUnread, aIgnore});
    btnBindMenu = menuButton("btnBindMenu", QStringLiteral("Привязка"), {aBindTo, aBindMe, aUntieMe});
    btnCopyMenu = menuButton("btnCopyMenu", QStringLiteral("Копировать"), {aCopyId, aCopyName});
    btnCreateTopic = button("btnCreateTopic", QStringLiteral("Создать новую тему"));
    connect(btnCreateTopic, &QPushButton::clicked, this, [this] { Guard([this] { CreateTopicClick(); }); });
    btnEditCategories = button("btnEditCategories", QStringLiteral("Редактировать категории"));
    connect(btnEditCategories, &QPushButton::clicked, this, [this] { Guard([this] { EditCategoriesClick(); }); });
    // Decided once, while the screen is built; updateActions() does not touch this button.
    btnEditCategories->setEnabled(dmApi && dmApi->CMD() && dmApi->UserKey);
    ButtonArea()->addStretch();

    connect(btnFindUser, &QToolButton::clicked, this, [this] { Guard([this] { SearchUserClick(); }); });
    // clicked, unlike toggled, is not emitted by setChecked(), so only the user's own click
    // re-fetches the list at once.
    connect(chkOnlyNew, &QCheckBox::clicked, this, [this] { Refresh(); });
    // Row commands are re-evaluated after each fetch; the call below sets their state before the
    // first list arrives.
    connect(this, &TListScreen::listFetched, this, [this](bool) { updateActions(); });
    updateActions();

    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { openWithParallelRun(); });
}

// First load: the two dictionaries and the list go out as one collection instead of three requests
// in turn. The results are then read in the order the screen needs them: combos first, list last.
void TfmAdminSupportTopics::openWithParallelRun()
{
    auto categories = CreateSEMTRAOperation(QStringLiteral("getlist_support_category"), kSupportScript);
    auto urgencies = CreateSEMTRAOperation(QStringLiteral("getlist_support_urgency"), kSupportScript);
    auto list = CreateSEMTRAOperation(kListCmd, kSupportScript);
    // The combos are still empty here, so their index is -1 and neither category nor urgency is
    // sent. With the starting filters the request holds just the ticked statuses and only_new =
    // "0".
    list->SetParams(ParamsListSupportTopics());
    const ICollectionOperationPtr batch = CreateCollectionOperation({categories, urgencies, list});
    // A failed run is logged and does not stop the opening. The code below copes with absent
    // answers: fillDictionary() leaves only the "all" entry, and the list answer is checked before
    // use.
    try {
        CreateThreadCollection()->Run(batch);
    } catch (const std::exception& e) {
        Log(QString::fromUtf8(e.what()));
    }
    Quietly([&] {
        fillDictionary(cbCategory, categories->GetResult(), true);
        fillDictionary(cbUrgency, urgencies->GetResult(), false);
        // fillDictionary() leaves a combo with several entries unselected, so urgency is moved to
        // its "all" entry here. Both states mean no filter in ParamsListSupportTopics().
        if (cbUrgency->count() > 0)
            cbUrgency->setCurrentIndex(0);
        edtMessageText->clear();
        edtTopicText->clear();
    });
    const IResultCMDPtr answer = list->GetResult();
    // The list from the batch must be handed over before Refresh(). An answer that is missing, has
    // a negative status or carries no tables is not handed over, and Refresh() runs either way.
    if (answer && answer->GetStatus() >= 0 && answer->GetTables())
        UseAnswerOnce(answer);
    Refresh();
}

// Rebuilds a combo from an answer with "code" and "name" columns, always starting with an "all"
// entry of value "-1". Any problem with the answer goes to the log, not to the user, and leaves
// the combo with that single entry.
void TfmAdminSupportTopics::fillDictionary(QComboBox* combo, const IResultCMDPtr& answer, bool chooseAllWhenAlone)
{
    combo->clear();
    ComboAddItem(combo, AllItemText(QStringLiteral("==ВСЕ==")), QStringLiteral("-1"));
    QString err;
    IDataSetPtr table;
    // The null tests come first because the checks in the next branch work on the answer itself.
    // Those run left to right, each needing the one before: accepted, then a first table, then the
    // two columns.
    if (!answer || !answer->GetTables() || answer->GetTables()->GetCount() == 0)
        err = QStringLiteral("Empty response table count");
    else if (listload::Accepted(answer, err) && listload::FirstTable(answer, table, err)
             && listload::HasColumns(table, {QStringLiteral("code"), QStringLiteral("name")}, err)) {
        const int cCode = listload::Column(table, QStringLiteral("code"));
        const int cName = listload::Column(table, QStringLiteral("name"));
        for (int row = 0; row < table->GetRowCount(); ++row)
            ComboAddItem(combo, listload::Cell(table, row, cName), listload::Cell(table, row, cCode));
    }
    if (!err.isEmpty())
        Log(err);
    // With chooseAllWhenAlone and no rows loaded, count() is 1 and "all" is selected. With, say,
    // four rows count() is 5 and nothing is selected. Without the flag the result is always -1.
    combo->setCurrentIndex(chooseAllWhenAlone && combo->count() == 1 ? 0 : -1);
}

// Only filters that are set are added; the exceptions are "status" and "only_new", which are
// always present. Both the first batch and BuildRequest() use this, so a new filter needs adding
// only here.
IHybridArrayPtr TfmAdminSupportTopics::ParamsListSupportTopics() const
{
    IHybridArrayPtr p = CreateHybridArray();
    QList<int> checked;
    for (int i = 0; i < clbStatus->List()->count(); ++i) {
        const QListWidgetItem* item = clbStatus->List()->item(i);
        // The status tag stored with the entry is collected, not its position in the list.
        if (item->checkState() == Qt::Checked)
            checked << item->data(Qt::UserRole).toInt();
    }
    p->SetItems(QStringLiteral("status"), StatusParam(checked));
    // Skips both -1 (nothing chosen) and 0 (the "all" entry), so the value "-1" is never sent.
    // With the entry at index 3 chosen, its stored code goes out. Urgency works the same way.
    if (cbCategory->currentIndex() > 0)
        p->SetItems(QStringLiteral("category"), ComboGetValue(cbCategory));
    if (cbUrgency->currentIndex() > 0)
        p->SetItems(QStringLiteral("urgency"), ComboGetValue(cbUrgency));
    p->SetItems(QStringLiteral("only_new"), chkOnlyNew->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (chkDate->isChecked()) {
        p->SetItems(QStringLiteral("date_start"), WireDate(FrameDate->Begin(), TWireDateForm::DateTime));
        p->SetItems(QStringLiteral("date_end"), WireDate(FrameDate->End(), TWireDateForm::DateTime));
    }
    if (!edtMessageText->text().isEmpty())
        p->SetItems(QStringLiteral("message_text"), edtMessageText->text());
    // Tests and sends the field's Wire() form rather than the text shown in the edit.
    if (!edtUserId->Wire().isEmpty())
        p->SetItems(QStringLiteral("user_id"), edtUserId->Wire());
    if (!edtTopicText->text().isEmpty())
        p->SetItems(QStringLiteral("topic_text"), edtTopicText->text());
    return p;
}

// Returns false, leaving the request unfilled, when the user ID field does not yield a value.
// Take() serves only as that check: the ID sent is read again in ParamsListSupportTopics().
bool TfmAdminSupportTopics::BuildRequest(TListRequest& request)
{
    QString user;
    if (!edtUserId->Take(user))
        return false;
    request.Title = QStringLiteral("Получение списка запросов в тех. поддержку");
    request.Cmd = kListCmd;
    request.Script = kSupportScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Params = ParamsListSupportTopics();
    return true;
}

void TfmAdminSupportTopics::PrepareTable(const IDataSetPtr& table)
{
    // A null table counts as no rows, which keeps the row commands disabled.
    FRowCount = table ? table->GetRowCount() : 0;
}

// Works on whatever columns the grid has at the moment: a column that is absent is skipped, so the
// rules do not depend on the server sending all of them.
void TfmAdminSupportTopics::ApplyColumnRules()
{
    TGrid* g = Grid();
    for (int f = 0; f < g->FieldCount(); ++f) {
        const QString caption = g->ColumnCaption(f);
        // These columns are recognised by their caption, while the loops below go by field name. A
        // caption worded differently is left at its own width.
        if (caption == QLatin1String("Код важности") || caption == QLatin1String("Код категории")
            || caption == QLatin1String("Дата создания"))
            g->SetColumnWidth(f, 1);
    }
    for (const char* name : {"category", "bind_code", "dt_create"})
        if (const int f = g->FindColumn(QLatin1String(name)); f >= 0)
            g->SetColumnVisible(f, false);
    // The icon columns are narrow, yet wide enough for their captions.
    for (const char* name : {"status", "urgency"})
        if (const int f = g->FindColumn(QLatin1String(name)); f >= 0)
            g->SetDefaultColumnWidth(f, 28);
}

QMenu* TfmAdminSupportTopics::PopupMenu()
{
    return pmTopics;
}

void TfmAdminSupportTopics::RowDoubleClicked()
{
    Guard([this] { ShowTopicClick(); });
}

void TfmAdminSupportTopics::updateActions()
{
    // Both must hold: the last answer had rows, and the grid has rows now. The marking and binding
    // actions are not switched here; their handlers test HasRows() themselves.
    const bool rows = FRowCount > 0 && HasRows();
    for (QAction* a : {aShowTopic, aCloseTopic, aCopyId, aCopyName})
        a->setEnabled(rows);
    btnShowTopic->setEnabled(rows);
}

void TfmAdminSupportTopics::ShowTopicClick()
{
    // The double click and the menu can get here with an empty grid, so the current row is tested
    // before its values are read.
    if (!HasRows())
        return;
    ::ShowSupportDialog(CurrentValue(QStringLiteral("id")), CurrentValue(QStringLiteral("code")),
                        CurrentValue(QStringLiteral("id_name")), CurrentValue(QStringLiteral("dt_create")),
                        CurrentValue(QStringLiteral("name")), this);
}

// Sends the current topic's code plus the given name and value pairs. It shows the error itself,
// so callers only test the result. No current row or no dmApi gives false without a message. For
// BindToClick() the request holds topic, bind_me = "1" and advuser_access_num.
bool TfmAdminSupportTopics::sendTopicParams(const QList<QPair<QString, QString>>& change, IResultCMDPtr* answer)
{
    if (!HasRows() || !dmApi)
        return false;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("topic"), CurrentValue(QStringLiteral("code")));
    for (const auto& [name, value] : change)
        p->SetItems(name, value);
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Редактирование параметров топика"), kParamsCmd, kSupportScript, p, 1, 0, res,
                          err)) {
        ShowError(err);
        return false;
    }
    // Written only on success; after a false result the caller's pointer is unchanged.
    if (answer)
        *answer = res;
    return true;
}

void TfmAdminSupportTopics::refreshQuietly()
{
    Refresh();
}

// Closing has a command of its own and therefore does not go through sendTopicParams(). The list
// is re-fetched only if the server accepted it; otherwise the error is shown and the rows stay as
// they are.
void TfmAdminSupportTopics::CloseTopicClick()
{
    if (!HasRows() || !dmApi)
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("topic"), CurrentValue(QStringLiteral("code")));
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Закрытие топика тех. поддержки"), kCloseCmd, kSupportScript, p, 1, 0, res,
                          err)) {
        ShowError(err);
        return;
    }
    Refresh();
}

void TfmAdminSupportTopics::MarkUnreadClick()
{
    if (sendTopicParams({{QStringLiteral("mark_as_unread"), QStringLiteral("1")}}))
        refreshQuietly();
}

void TfmAdminSupportTopics::IgnoreClick()
{
    // The answer is requested here because its text is what the user gets to see; the sibling
    // commands need only the success flag.
    IResultCMDPtr res;
    if (sendTopicParams({{QStringLiteral("ignore"), QStringLiteral("1")}}, &res))
        ShowInfo(res->GetResult_text());
}

// Sends the same bind_me flag as BindMeClick(), with the chosen employee's number beside it.
// Cancelling the dialog, or a failure to load its list, ends the command before anything is sent.
void TfmAdminSupportTopics::BindToClick()
{
    if (!HasRows())
        return;
    QString num;
    if (!EditAdvUserAccessNum(num, this))
        return;
    if (sendTopicParams({{QStringLiteral("bind_me"), QStringLiteral("1")}, {QStringLiteral("advuser_access_num"), num}}))
        refreshQuietly();
}

void TfmAdminSupportTopics::BindMeClick()
{
    if (sendTopicParams({{QStringLiteral("bind_me"), QStringLiteral("1")}}))
        refreshQuietly();
}

void TfmAdminSupportTopics::UntieMeClick()
{
    if (sendTopicParams({{QStringLiteral("untie_me"), QStringLiteral("1")}}))
        refreshQuietly();
}

void TfmAdminSupportTopics::CreateTopicClick()
{
    QString err;
    // False with an empty error text passes without a message. The list is re-fetched in every
    // case.
    if (!AddSupportAdminTopic(err, this) && !err.isEmpty())
        ShowError(err);
    Refresh();
}

void TfmAdminSupportTopics::EditCategoriesClick()
{
    // The category editor runs first; when it returns false the combo is left alone, with its
    // current choice.
    if (!GetListCategories(this) || !dmApi || !dmApi->LoadDB)
        return;
    IResultCMDPtr res;
    QString err;
    Quietly([&] {
        if (!dmApi->LoadDB->LoadSupportCategory(cbCategory, true, res, err, QStringLiteral("==ВСЕ==")))
            Log(err);
        // Reloading replaces the entries, so the filter goes back to the first one instead of
        // keeping a position that may now mean another category.
        if (cbCategory->count() > 0)
            cbCategory->setCurrentIndex(0);
    });
}

void TfmAdminSupportTopics::SearchUserClick()
{
    QString ids, names;
    // The field is overwritten only when the picker returns true, so a typed search survives a
    // cancelled pick.
    if (pickers::GetSubdialer(false, ids, names, this))
        edtUserId->setText(ids);
}

void TfmAdminSupportTopics::CopyIdClick()
{
    if (HasRows())
        StrToClipbrd(CurrentValue(QStringLiteral("id")), dmApi ? dmApi->Log() : nullptr);
}

void TfmAdminSupportTopics::CopyNameClick()
{
    if (HasRows())
        StrToClipbrd(CurrentValue(QStringLiteral("id_name")), dmApi ? dmApi->Log() : nullptr);
}

// ---- Hidden steps ---------------------------------------------------------------------------------------

QAction* TfmAdminSupportTopics::HotKeyAction(THotKey key)
{
    // Step one arms the switch and the other key carries it out; see the two handlers below.
    return key == THotKey::StepOne ? aVizLevelTrust : aMagicValue;
}

bool TfmAdminSupportTopics::TrustLevelVisible() const
{
    // isHidden() reflects the box's own hide and show calls. isVisible() would also be false while
    // the screen itself is not on display, and the toggle would then go the wrong way.
    return !cbLevelTrust->isHidden();
}

void TfmAdminSupportTopics::setTrustLevelVisible(bool visible)
{
    lblLevelTrust->setVisible(visible);
    cbLevelTrust->setVisible(visible);
    // The filter box always exists, but the column is there only if the grid has that field, hence
    // the index test.
    if (const int f = Grid()->FindColumn(QStringLiteral("level_trust")); f >= 0)
        Grid()->SetColumnVisible(f, visible);
}

// First hidden step. It changes nothing on screen: a user holding kTrustRight gets FTrustArmed
// set, which the second step requires. Without the right only the first log line is written.
void TfmAdminSupportTopics::VizLevelTrustExecute()
{
    Log(QStringLiteral("OnClick: Ctrl + Alt + T 1"));
    if (dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(kTrustRight)) {
        Log(QStringLiteral("OnClick: Ctrl + Alt + T 2"));
        FTrustArmed = true;
    }
}

// Second hidden step. It loads the server's trust levels on first use, then toggles the filter and
// column if armed. Starting hidden, step one and then this step show them and clear the flag;
// repeating the pair hides them again.
void TfmAdminSupportTopics::MagicValueExecute()
{
    Log(QStringLiteral("OnClick: Ctrl + Alt + S 1"));
    // Read before anything changes, because the toggle at the end is its opposite.
    const bool wasShown = TrustLevelVisible();
    if (const int f = Grid()->FindColumn(QStringLiteral("level_trust")); f >= 0)
        Grid()->SetColumnVisible(f, false);
    Log(QStringLiteral("OnClick: Ctrl + Alt + S : FIsActive:") + QLatin1Char(FTrustLoaded ? '1' : '0'));
    if (!FTrustLoaded && dmApi) {
        // Set before the request goes out, so the server is asked at most once per screen,
        // whatever the outcome.
        FTrustLoaded = true;
        IResultCMDPtr res;
        QString err;
        IDataSetPtr table;
        if (dmApi->SendCMDUI(QStringLiteral("Получение уровня доверия к пользователю"),
                             QStringLiteral("getlist_level_trust"), kRightsScript, CreateHybridArray(), 1, 0, res, err)
            && listload::FirstTable(res, table, err) && listload::HasColumnCount(table, 2, err)) {
            // Swaps the built-in levels for the server's: column 1 is the caption and column 0 the
            // code. The "all" entry with "-1" is put back first, because clear() removed it as
            // well.
            Quietly([&] {
                cbLevelTrust->clear();
                ComboAddItem(cbLevelTrust, LangMessage(QStringLiteral("message230")), QStringLiteral("-1"));
                for (int row = 0; row < table->GetRowCount(); ++row)
                    ComboAddItem(cbLevelTrust, listload::Cell(table, row, 1), listload::Cell(table, row, 0));
                cbLevelTrust->setCurrentIndex(0);
            });
            // The grid's wording is taken from the combo's entries, so it has to be set again
            // after they were replaced.
            codenames::ShowCodeWords(*Grid(), QStringLiteral("level_trust"), codenames::ChoiceWords(cbLevelTrust));
        } else {
            ShowError(err);
        }
    }
    // Arming lasts for one toggle: the flag is cleared here, and the next toggle needs step one
    // again, including its rights check.
    if (cbLevelTrust->count() > 0 && FTrustArmed) {
        setTrustLevelVisible(!wasShown);
        FTrustArmed = false;
    }
}
