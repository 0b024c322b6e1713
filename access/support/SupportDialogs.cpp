/*
 * Holds the support service's dialogs: a new topic from the administrator, the list of ticket
 * categories with its editor, and a persons picker. The free functions are the entry points; they
 * build a dialog, load what it needs and run it, and the constructors themselves ask the server
 * for no data. Changes go out through SendOneCommand, and a dialog accepts only after that call
 * succeeds, so a failed command leaves the user's input on screen. The category list relies on
 * this result: it fetches its rows again only when the editor or a deletion reports success.
 */
#include "access/support/SupportDialogs.h"

#include "access/support/SupportModel.h"
#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace support;

namespace {

// The category code that turns the new-topic form from user IDs to a transaction number.
// CategoryChanged and CreateClick must test the same code, or the visible field would not be the
// one that is sent.
const QString kOperationCategory = QStringLiteral("90");

// Does nothing when the application object or its log does not exist, so callers need no check of
// their own.
void Log(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

// Passes the parent as the last constructor argument, after the forwarded ones:
// Named<QLabel>(this, "x", text) makes QLabel(text, this), and with no extra arguments it makes
// W(parent). W therefore needs a constructor of that shape. The parent owns the result.
template <class W, class... Args>
W* Named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The stretch comes first and pushes the buttons to the right edge. The row is returned without a
// parent, so the caller has to add it to a layout, which then owns it.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ---- New topic ------------------------------------------------------------------------------------------

TfmSupportAdminCreateTopic::TfmSupportAdminCreateTopic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSupportAdminCreateTopic"));
    setWindowTitle(QStringLiteral("Создание новой темы"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    lblUserId = Named<QLabel>(this, "lblUserId", QStringLiteral("ID пользователя(ей)"));
    // User IDs, one or several, and a transaction number: digits.
    edtUserId = NewAmountField(this, "edtUserId", QStringLiteral("ID пользователя(ей)"), TAmountField::TKind::Code);
    edtUserId->SetOptional(true);
    edtUserId->SetList(true);
    btnSearchUser = Named<QToolButton>(this, "btnSearchUser");
    btnSearchUser->setText(QStringLiteral("..."));
    btnSearchUser->setToolTip(QStringLiteral("Поиск пользователя"));
    chkForAll = Named<QCheckBox>(this, "chkForAll", QStringLiteral("Для всех"));
    lblTransact = Named<QLabel>(this, "lblTransact", QStringLiteral(": Номер транзакции"));
    edtTransact = NewAmountField(this, "edtTransact", QStringLiteral("Номер транзакции"), TAmountField::TKind::Code);
    edtTransact->SetOptional(true);
    cbCategory = Named<QComboBox>(this, "cbCategory");
    cbUrgency = Named<QComboBox>(this, "cbUrgency");
    edtTopic = Named<QLineEdit>(this, "edtTopic");
    mMessage = Named<QPlainTextEdit>(this, "mMessage");
    form->addWidget(lblUserId, 0, 0);
    form->addWidget(edtUserId, 0, 1);
    form->addWidget(btnSearchUser, 0, 2);
    form->addWidget(chkForAll, 0, 3);
    form->addWidget(lblTransact, 1, 0);
    form->addWidget(edtTransact, 1, 1, 1, 3);
    form->addWidget(Named<QLabel>(this, "lblCategory", QStringLiteral("Категория")), 2, 0);
    form->addWidget(cbCategory, 2, 1, 1, 3);
    form->addWidget(Named<QLabel>(this, "lblUrgency", QStringLiteral("Срочность")), 3, 0);
    form->addWidget(cbUrgency, 3, 1, 1, 3);
    form->addWidget(Named<QLabel>(this, "lblTopic", QStringLiteral("Тема")), 4, 0);
    form->addWidget(edtTopic, 4, 1, 1, 3);
    form->addWidget(Named<QLabel>(this, "lblMessage", QStringLiteral("Сообщение")), 5, 0, Qt::AlignTop);
    form->addWidget(mMessage, 5, 1, 1, 3);
    layout->addLayout(form);
    btnCreate = Named<QPushButton>(this, "btnCreate", QStringLiteral("Создать"));
    btnExit = Named<QPushButton>(this, "btnExit", QStringLiteral("Выход"));
    layout->addLayout(ButtonRow({btnCreate, btnExit}));
    resize(520, 360);
    // The form starts in its user ID state; CategoryChanged swaps the two groups of controls once
    // a category is known.
    lblTransact->hide();
    edtTransact->hide();
    connect(cbCategory, &QComboBox::currentIndexChanged, this, [this] { CategoryChanged(); });
    connect(btnSearchUser, &QToolButton::clicked, this, [this] { GuardedAction([this] { SearchUserClick(); }); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { GuardedAction([this] { CreateClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Fills both combo boxes and brings the form in line with the first category. It must run before
// the dialog is shown. A list that fails to load is only written to the log, and the dialog still
// opens without its entries.
void TfmSupportAdminCreateTopic::LoadLists()
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    // One answer object each: the channel takes an answer already held as the reply and sends nothing, so a
    // shared one would fill the urgencies with the categories.
    IResultCMDPtr categories, urgencies;
    QString err;
    if (!dmApi->LoadDB->LoadSupportCategory(cbCategory, false, categories, err, QString()))
        Log(err);
    if (!dmApi->LoadDB->LoadSupportUrgency(cbUrgency, false, urgencies, err, QString()))
        Log(err);
    for (QComboBox* c : {cbCategory, cbUrgency})
        if (c->count() > 0)
            c->setCurrentIndex(0);
    // Called directly because the combo box emits no signal when its index does not change:
    // filling an empty box already selects entry 0, and selecting 0 again is silent.
    CategoryChanged();
}

// Shows either the user controls or the transaction controls, never both. Hidden controls keep
// their contents, so switching the category back and forth loses nothing that was typed.
void TfmSupportAdminCreateTopic::CategoryChanged()
{
    const bool operation = ComboGetValue(cbCategory) == kOperationCategory;
    for (QWidget* w : std::initializer_list<QWidget*>{lblUserId, edtUserId, btnSearchUser, chkForAll})
        w->setVisible(!operation);
    lblTransact->setVisible(operation);
    edtTransact->setVisible(operation);
}

void TfmSupportAdminCreateTopic::SearchUserClick()
{
    QString ids, names;
    // The chosen IDs replace the whole text of the field and are not added to it. When the picker
    // returns false the field stays as it was.
    if (pickers::GetSubdialer(false, ids, names, this))
        edtUserId->setText(ids);
}

// Checks the texts first, then takes the recipient from the one source that fits the category, and
// sends the command last. Each failed check returns with the dialog still open.
void TfmSupportAdminCreateTopic::CreateClick()
{
    // An empty topic would be opened as a success, with nothing for anyone to answer.
    if (!RequireFilled(edtTopic, QStringLiteral("Тема")) || !RequireFilled(mMessage, QStringLiteral("Сообщение")))
        return;
    const QString category = ComboGetValue(cbCategory);
    QString users;
    // All three sources end up in the same user_id parameter: the transaction number for category
    // 90, the word "all" for the check box, otherwise the typed IDs. The category is tested first,
    // so a "for all" mark that was set before the box was hidden has no effect on a transaction
    // topic. Only the field in use is read, so the contents of the hidden one cannot block
    // sending.
    if (category == kOperationCategory) {
        if (!edtTransact->Take(users))
            return;
    } else if (chkForAll->isChecked()) {
        users = QStringLiteral("all");
    } else if (!edtUserId->Take(users)) {
        return;
    }
    TOneCommand command;
    command.Title = QStringLiteral("Создание топика для администратора");
    command.Cmd = QStringLiteral("admin_add_support_topic");
    command.Script = kSupportScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("category"), category);
    command.Params->SetItems(QStringLiteral("urgency"), ComboGetValue(cbUrgency));
    command.Params->SetItems(QStringLiteral("message"), mMessage->toPlainText());
    command.Params->SetItems(QStringLiteral("topic"), edtTopic->text());
    command.Params->SetItems(QStringLiteral("user_id"), users);
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    if (SendOneCommand(command, nullptr, nullptr, report))
        accept();
}

// Returns true only when the topic was sent; closing or cancelling the dialog gives false with err
// empty.
bool AddSupportAdminTopic(QString& err, QWidget* parent)
{
    err.clear();
    TfmSupportAdminCreateTopic dialog(parent);
    dialog.LoadLists();
    return ExecModal(dialog) == QDialog::Accepted;
}

// ---- Categories -----------------------------------------------------------------------------------------

TFmSupportCategories::TFmSupportCategories(QWidget* owner) : TListScreen(owner)
{
    setObjectName(QStringLiteral("FmSupportCategories"));
    setWindowTitle(QStringLiteral("Категории тикетов"));
    SetGridKey(GridKeyName);
    SetRowKeyField(QStringLiteral("code"));
    auto* header = CreateHeaderBand(QStringLiteral("Список категорий тикетов"), FilterArea());
    FilterGrid()->addWidget(header, 0, 0);
    // There is no filter to apply, so the inherited button is not needed: the list is fetched
    // before it is shown and again after each successful change.
    btnShow->hide();
    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("Изменить"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setToolTip(QStringLiteral("Редактировать поле"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setToolTip(QStringLiteral("Удалить поле"));
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete})
        ButtonArea()->addWidget(b);
    ButtonArea()->addStretch();
    connect(btnAdd, &QPushButton::clicked, this, [this] { Guard([this] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Guard([this] { DeleteClick(); }); });
    // The flag of the signal is ignored on purpose of the rows themselves: updateButtons looks at
    // what the list holds now, whatever the outcome of the fetch.
    connect(this, &TListScreen::listFetched, this, [this](bool) { updateButtons(); });
    resize(640, 420);
    updateButtons();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Always returns true, since there is no user input here that could be missing or wrong.
bool TFmSupportCategories::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка категорий вопросов для обращения в техническую поддержку");
    request.Cmd = QStringLiteral("getlist_support_category");
    request.Script = kSupportScript;
    request.Tries = 1;
    request.WaitMs = 0;
    return true;
}

void TFmSupportCategories::RowDoubleClicked()
{
    Guard([this] { EditClick(); });
}

void TFmSupportCategories::updateButtons()
{
    btnEdit->setEnabled(HasRows());
    btnDelete->setEnabled(HasRows());
}

// The empty code is never sent: the editor passes a category code only in otEdit mode.
void TFmSupportCategories::AddClick()
{
    if (EditTicketCategories(QString(), otAdd, this))
        Refresh();
}

// Can also be reached by a double click, which does not depend on the state of btnEdit, hence the
// check for rows. The button is disabled while the editor is open and gets its state back from
// updateButtons even when nothing was saved. The code of the row is read before the editor opens.
void TFmSupportCategories::EditClick()
{
    if (!HasRows())
        return;
    btnEdit->setEnabled(false);
    const bool saved = EditTicketCategories(CurrentValue(QStringLiteral("code")), otEdit, this);
    updateButtons();
    if (saved)
        Refresh();
}

// Deletes the category of the current row by its code. The button stays disabled while the command
// runs, so a second click cannot repeat it. After a failure the list is left as it is and only the
// buttons are restored.
void TFmSupportCategories::DeleteClick()
{
    if (!HasRows())
        return;
    btnDelete->setEnabled(false);
    TOneCommand command;
    command.Title = QStringLiteral("Удалить категорию технической поддержки");
    command.Cmd = QStringLiteral("delete_support_category");
    command.Script = kSupportScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("category"), CurrentValue(QStringLiteral("code")));
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    const bool ok = SendOneCommand(command, nullptr, nullptr, report);
    updateButtons();
    if (ok)
        Refresh();
}

// Returns whether the list could be opened, not whether anything in it was changed.
bool GetListCategories(QWidget* parent)
{
    auto* dialog = new TFmSupportCategories(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->Refresh()) {
        // WA_DeleteOnClose works only when a window is closed, and this one was never shown, so it
        // has to be deleted here. After ShowModal the dialog deletes itself on closing, and the
        // pointer must not be used again.
        delete dialog;
        return false;
    }
    dialog->ShowModal();
    return true;
}

// ---- Category editor ------------------------------------------------------------------------------------

TFmTicketCategories::TFmTicketCategories(TOperationType mode, const QString& category, QWidget* parent)
    : QDialog(parent)
    , FMode(mode)
    , FCategory(category)
{
    setObjectName(QStringLiteral("FmTicketCategories"));
    setWindowTitle(QStringLiteral("Добавление/редактирование категории"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateHeaderBand(
        QStringLiteral("Тикеты этой категории смогут создавать ваши пользователи.\nЕсли ответственный не назначается "
                       "автоматически, то первый сотрудник, который открыл тикет, становится ответственным за решение "
                       "вопроса."),
        this));
    auto* form = new QFormLayout;
    edtName = Named<QLineEdit>(this, "edtName");
    form->addRow(QStringLiteral("Название категории:"), edtName);
    MarkRequired(edtName);
    edtEmails = Named<QLineEdit>(this, "edtEmails");
    form->addRow(QStringLiteral("Почтовые ящики (через запятую):"), edtEmails);
    cbUserBind = Named<QComboBox>(this, "cbUserBind");
    form->addRow(QStringLiteral("Автоматически назначать ответственным:"), cbUserBind);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Пользователи, которые могут создавать тикеты с этой категорией:"), this));
    clbPassports = Named<QListWidget>(this, "clbPassports");
    layout->addWidget(clbPassports);
    layout->addWidget(
        new QLabel(QStringLiteral("Сотрудники, которые имеют право на ответы в тикетах данной категории:"), this));
    // The table starts empty and is filled by LoadLists. The choice of staff is kept as row marks
    // in this table: LoadCategory sets them and SaveClick reads them back.
    FUsers = new TMemTable(this);
    gridUsers = Named<TGrid>(this, "gridUsers");
    gridUsers->SetTable(FUsers);
    gridUsers->SetCheckColumnVisible(true);
    layout->addWidget(gridUsers);
    btnSave = Named<QPushButton>(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));
    layout->addLayout(ButtonRow({btnSave, btnCancel}));
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(600, 560);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Fills the passport list, the combo box of responsible persons and the staff grid. It has to
// succeed before LoadCategory, which only ticks and selects entries that are already there. On
// false the lists may be partly filled, so the dialog should not be shown.
bool TFmTicketCategories::LoadLists()
{
    IHybridArrayPtr groups, codes;
    if (!TLocalData::LoadPassportsToCheckList(clbPassports, groups, codes))
        return false;
    // Added first so that index 0 means nobody is responsible. The value -1 exists only inside the
    // dialog; SaveClick sends an empty string in its place.
    ComboAddItem(cbUserBind, QStringLiteral("Ответственное лицо отсутствует"), QStringLiteral("-1"));
    IDataSetPtr persons;
    if (!TLocalData::LoadListPersons(persons, nullptr))
        return false;
    QString err;
    // Checked before the column numbers are looked up, so the loop below can use them without
    // testing each one.
    if (!listload::HasColumns(persons, {QStringLiteral("num"), QStringLiteral("name")}, err)) {
        ShowError(err);
        return false;
    }
    const int cNum = listload::Column(persons, QStringLiteral("num"));
    const int cName = listload::Column(persons, QStringLiteral("name"));
    for (int row = 0; row < persons->GetRowCount(); ++row)
        ComboAddItem(cbUserBind, listload::Cell(persons, row, cName), listload::Cell(persons, row, cNum));
    cbUserBind->setCurrentIndex(0);
    // The grid gets the same persons as the combo box, from one request, so both offer the same
    // people.
    if (!CopyTo(persons, *FUsers, nullptr, err)) {
        ShowError(err);
        return false;
    }
    // Captions are set by position, which relies on the copied table having its columns in the
    // order of the source.
    for (int c = 0; c < persons->GetColCount(); ++c)
        gridUsers->SetColumnCaption(c, persons->GetHeader()->GetItemByIndex(c)->GetCaption());
    return true;
}

// Ticks and selects what the server has stored for the category. In otAdd mode there is nothing to
// fetch, so it returns true at once and the controls keep their initial state.
bool TFmTicketCategories::LoadCategory()
{
    if (FMode != otEdit || !dmApi)
        return true;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("category"), FCategory);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The order of the two calls matters: the table is looked for only if the command succeeded.
    // Either failure leaves its text in err for the one message below.
    if (!dmApi->SendCMDUI(QStringLiteral("Получение параметров категории технической поддержки"),
                          QStringLiteral("getparams_support_category"), kSupportScript, p, 1, 0, res, err)
        || !listload::FirstTable(res, table, err)) {
        ShowError(err);
        return false;
    }
    // Reads a field from the first row. A missing column or a table without rows gives an empty
    // string, so an absent field looks the same as an empty one.
    const auto value = [&](const char* field) {
        const int c = table->GetHeader()->IndexOf(QLatin1String(field));
        return c >= 0 && table->GetRowCount() > 0 ? listload::Cell(table, 0, c) : QString();
    };
    edtName->setText(value("name"));
    edtEmails->setText(value("emails"));
    // Empty parts are dropped: "12,,15" gives 12 and 15, and an empty value gives no codes at all,
    // not one empty code.
    const QStringList series = value("passports_code").split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < clbPassports->count(); ++i) {
        QListWidgetItem* item = clbPassports->item(i);
        // Rows that the user cannot check are passed over here and in SaveClick, so they are never
        // marked or sent.
        if ((item->flags() & Qt::ItemIsUserCheckable) && series.contains(item->data(Qt::UserRole).toString()))
            item->setCheckState(Qt::Checked);
    }
    const QStringList users = value("code_users").split(u',', Qt::SkipEmptyParts);
    const int fNum = FUsers->FindField(QStringLiteral("num"));
    // Without a num column fNum is negative and the loop does not run at all. The codes are
    // compared without regard to case.
    for (int row = 0; fNum >= 0 && row < FUsers->RecordCount(); ++row)
        if (users.contains(FUsers->Cell(row, fNum).toString(), Qt::CaseInsensitive))
            FUsers->SetMarked(row, true);
    // With no stored person the combo box stays at index 0, the "nobody" entry chosen by
    // LoadLists.
    if (const QString bind = value("code_user_bind"); !bind.isEmpty())
        ComboSetValue(cbUserBind, bind);
    return true;
}

// Builds both code lists afresh from the present ticks and sends the complete settings, not just
// the changes. With the rows numbered 7 and 9 marked, code_users becomes "7,9"; with none marked
// it is empty.
void TFmTicketCategories::SaveClick()
{
    QStringList users;
    const int fNum = FUsers->FindField(QStringLiteral("num"));
    for (int row = 0; fNum >= 0 && row < FUsers->RecordCount(); ++row)
        if (FUsers->IsMarked(row))
            users << FUsers->Cell(row, fNum).toString();
    QStringList series;
    for (int i = 0; i < clbPassports->count(); ++i) {
        const QListWidgetItem* item = clbPassports->item(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
            series << item->data(Qt::UserRole).toString();
    }
    const QString bind = ComboGetValue(cbUserBind);
    TOneCommand command;
    command.Title = QStringLiteral("Настройка категории технической поддержки");
    command.Cmd = FMode == otAdd ? QStringLiteral("add_support_category") : QStringLiteral("setparams_support_category");
    command.Script = kSupportScript;
    command.Params = CreateHybridArray();
    // A new category has no code yet, so only the editing command names the one to change.
    if (FMode == otEdit)
        command.Params->SetItems(QStringLiteral("category"), FCategory);
    command.Params->SetItems(QStringLiteral("code_users"), users.join(u','));
    command.Params->SetItems(QStringLiteral("code_user_bind"), bind == QLatin1String("-1") ? QString() : bind);
    command.Params->SetItems(QStringLiteral("name"), edtName->text());
    command.Params->SetItems(QStringLiteral("passports_code"), series.join(u','));
    command.Params->SetItems(QStringLiteral("emails"), edtEmails->text());
    if (SendOneCommand(command))
        accept();
}

// Accepts just the two modes the editor knows. The lists are loaded before the category, and the
// dialog opens only if both steps succeed. A false result covers a wrong mode, a failed load and a
// cancelled dialog alike, so callers can take true as "saved, fetch again".
bool EditTicketCategories(const QString& category, TOperationType mode, QWidget* parent)
{
    if (mode != otAdd && mode != otEdit)
        return false;
    TFmTicketCategories dialog(mode, category, parent);
    if (!dialog.LoadLists() || !dialog.LoadCategory())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}

// ---- Persons picker -------------------------------------------------------------------------------------

TfmPersonaSelect::TfmPersonaSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPersonaSelect"));
    setWindowTitle(QStringLiteral("Выбор персоны:"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateHeaderBand(QStringLiteral("Укажите ID и посмотрите список его персон.\nВыберите одну или "
                                                      "несколько персон и нажмите \"Выбрать\"."),
                                       this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Укажите ID:"), this));
    edtId = NewAmountField(this, "edtId", QStringLiteral("ID"), TAmountField::TKind::Code);
    edtId->SetOptional(true);
    row->addWidget(edtId);
    btnShowPersons = Named<QPushButton>(this, "btnShowPersons", QStringLiteral("Показать персон"));
    row->addWidget(btnShowPersons);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Персоны ID:"), this));
    clbPersons = Named<QListWidget>(this, "clbPersons");
    layout->addWidget(clbPersons);
    btnSelect = Named<QPushButton>(this, "btnSelect", QStringLiteral("Выбрать"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));
    layout->addLayout(ButtonRow({btnSelect, btnCancel}));
    // Both buttons end the dialog directly, and GetListPersons turns the outcome into its result:
    // true for btnSelect, false for btnCancel or closing the window.
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool GetListPersons(QWidget* parent)
{
    TfmPersonaSelect dialog(parent);
    return ExecModal(dialog) == QDialog::Accepted;
}
