/*
 * Builds the ATM list screen, fetches its table from the server and runs the actions on the
 * current row. Both constructors go through build(), which ends by tying the first Refresh() to
 * the right check. BuildRequest() turns the filter into request parameters and PrepareTable()
 * retypes the balance column of the answer. An action takes its key from the current row, then
 * sends a command through Send() or opens a dialog. Those that may have changed the list call
 * Refresh(), so the grid shows the server's state and not a local edit. Registering for a
 * subdealer rewrites the filter edtId, so later fetches stay on that subdealer.
 */
#include "network/points/ListBankomat.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "network/points/InfoBankomat.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/GridPrintPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

namespace {

// Serves the list, the deletion and the remote-control parameters; the acceptance goes to another
// script, which is why Send() takes the script as a parameter.
const QString kBankomatListScript = QStringLiteral("semtra/bankomat.py");
// Section and key of the options file where RemoteControlClick() keeps the path of the program, so
// that the user is asked for it only while the stored value is empty.
const QString kAmmySection = QStringLiteral("AmmyProgram");
const QString kAmmyKey = QStringLiteral("path");

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Takes the file of the loaded configuration when there is one, else appends Options.ini straight
// to PathSettings, which therefore has to end with a separator. Without dmApi the name is empty.
QString OptionsFile()
{
    if (!dmApi)
        return QString();
    return dmApi->ConfigKRV ? dmApi->ConfigKRV->ConfigFileName : dmApi->PathSettings + QStringLiteral("Options.ini");
}

} // namespace

TfmListBankomat::TfmListBankomat(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmListBankomat::TfmListBankomat(QWidget* owner) : TListScreen(owner)
{
    build();
}

// Widgets come first, the connections next and the load last, because the request reads edtId and
// cbActiveOnly, which must exist by then.
void TfmListBankomat::build()
{
    setObjectName(QStringLiteral("fmListBankomat"));
    setWindowTitle(QStringLiteral("Банкоматы"));
    SetGridKey(GridKeyName);
    // The ATM number identifies a row; the commands below send the same field to the server.
    SetRowKeyField(QStringLiteral("num_point"));
    Grid()->SetSearchPanelVisible(true);
    Grid()->View()->verticalHeader()->setVisible(true);
    Grid()->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked, yet each action takes a single num_point through CurrentValue().
    Grid()->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows count from 0, so 1, 3 and 5 turn light grey while 0, 2 and 4 keep the background they
    // came with.
    Grid()->SetRowColorHook([](const TMemTable&, int row, QColor& background, QColor&) {
        if (row % 2)
            background = QColor(0xEF, 0xEF, 0xEF);
    });

    // The filters do not mark the refresh button: the list is fetched again on every action anyway.
    QGridLayout* grid = FilterGrid();
    auto* lblId = FilterControl<QLabel>("lblId", QStringLiteral("Субдилер (несколько ч/з запятую)"));
    grid->addWidget(lblId, 0, 0);
    edtId = FilterControl<TAmountField>("edtId", QStringLiteral("Субдилер"), TAmountField::TKind::Code);
    // An empty filter is valid input and is sent as empty uids; list mode lets several IDs stand
    // in one field.
    edtId->SetOptional(true);
    edtId->SetList(true);
    edtId->setMinimumWidth(260);
    lblId->setBuddy(edtId);
    grid->addWidget(edtId, 0, 1);
    btnFindSubdealers = FilterControl<QToolButton>("btnFindSubdealers");
    btnFindSubdealers->setText(QStringLiteral("..."));
    btnFindSubdealers->setToolTip(QStringLiteral("Выбрать субдилеров"));
    grid->addWidget(btnFindSubdealers, 0, 2);
    cbActiveOnly = FilterControl<QCheckBox>("cbActiveOnly", QStringLiteral("Показывать только акцептованные"));
    grid->addWidget(cbActiveOnly, 1, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);

    btnRegister = new QToolButton(this);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    btnRegister->setText(QStringLiteral("Регистрация"));
    // A click on the face registers an own ATM through the clicked connection below; only the
    // arrow opens the menu with the subdealer choice.
    btnRegister->setPopupMode(QToolButton::MenuButtonPopup);
    btnRegister->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnRegister->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pmRegister = new QMenu(btnRegister);
    QAction* own = pmRegister->addAction(QStringLiteral("Свой банкомат"));
    own->setObjectName(QStringLiteral("miRegisterOwn"));
    QAction* sub = pmRegister->addAction(QStringLiteral("Субдилерский..."));
    sub->setObjectName(QStringLiteral("miRegisterSubdealer"));
    // Only marks the entry that does the same as the face of the button; the click itself does not
    // depend on it.
    pmRegister->setDefaultAction(own);
    btnRegister->setMenu(pmRegister);
    btnEdit = MakeButton("btnEdit", QStringLiteral("Редактировать"), this);
    btnDelete = MakeButton("btnDelete", QStringLiteral("Удалить"), this);
    btnPrintMoney = MakeButton("btnPrintMoney", QStringLiteral("Печать балансов"), this);
    btnCounters = MakeButton("btnCounters", QStringLiteral("Смотреть счетчики"), this);
    // This button comes ready from the base screen; just its caption and its place among the
    // others are set here.
    btnShow->setText(QStringLiteral("Обновить"));
    btnPrintList = MakeButton("btnPrintList", QStringLiteral("Печать списка"), this);
    ButtonArea()->addWidget(btnRegister);
    for (QPushButton* b : {btnEdit, btnDelete, btnPrintMoney, btnCounters})
        ButtonArea()->addWidget(b);
    ButtonArea()->addWidget(btnShow);
    ButtonArea()->addWidget(btnPrintList);

    pmGrid = new QMenu(this);
    // The handler is captured by value, since the connection outlives this function, and it runs
    // inside Guard() like the button clicks below.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler] { Guard(handler); });
        return a;
    };
    miRefresh = item(pmGrid, "miRefresh", QStringLiteral("Обновить"), [this] { Refresh(); });
    QMenu* reg = pmGrid->addMenu(QStringLiteral("Регистрация нового банкомата"));
    reg->setObjectName(QStringLiteral("miRegisterMenu"));
    miRegOwn = item(reg, "miRegOwn", QStringLiteral("Регистрация своего банкомата"), [this] { RegisterOwnClick(); });
    miRegSub = item(reg, "miRegSub", QStringLiteral("Регистрация субдилерского банкомата"),
                    [this] { RegisterSubdealerClick(); });
    pmGrid->addSeparator();
    miEdit = item(pmGrid, "miEdit", QStringLiteral("Редактировать"), [this] { EditClick(); });
    pmGrid->setDefaultAction(miEdit);
    miCommission = item(pmGrid, "miCommission", QStringLiteral("Настроить комиссию"), [this] { CommissionClick(); });
    miCounters = item(pmGrid, "miCounters", QStringLiteral("Смотреть счетчики"), [this] { CountersClick(); });
    miDelete = item(pmGrid, "miDelete", QStringLiteral("Удалить"), [this] { DeleteClick(); });
    miAccept = item(pmGrid, "miAccept", QStringLiteral("Акцептовать/Снять акцепт"), [this] { AcceptClick(); });
    // Decided once, while the screen is built: without dmApi, a user key or the right to this
    // command the entry stays hidden.
    miAccept->setVisible(dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(AcceptCommand));
    miRemote = item(pmGrid, "miRemote", QStringLiteral("Удаленное управление"), [this] { RemoteControlClick(); });
    miRemote->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    miRemote->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut with this context works only for widgets that hold the action. In the pop-up
    // alone Ctrl+R would not answer while the focus is in the grid or a filter, so the screen
    // holds the action too.
    addAction(miRemote);
    pmGrid->addSeparator();
    miExport = item(pmGrid, "miExport", QStringLiteral("Экспортировать в Excel"), [this] { ExportToXls(); });
    miPrint = item(pmGrid, "miPrint", QStringLiteral("Печать"), [this] { PrintGridClick(); });

    connect(own, &QAction::triggered, this, [this] { Guard([this] { RegisterOwnClick(); }); });
    connect(sub, &QAction::triggered, this, [this] { Guard([this] { RegisterSubdealerClick(); }); });
    connect(btnRegister, &QToolButton::clicked, this, [this] { Guard([this] { RegisterOwnClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Guard([this] { DeleteClick(); }); });
    connect(btnPrintMoney, &QPushButton::clicked, this, [this] { Guard([this] { PrintClick(true); }); });
    connect(btnCounters, &QPushButton::clicked, this, [this] { Guard([this] { CountersClick(); }); });
    connect(btnPrintList, &QPushButton::clicked, this, [this] { Guard([this] { PrintClick(false); }); });
    connect(btnFindSubdealers, &QToolButton::clicked, this, [this] { Guard([this] { SubdealerFilterClick(); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { Refresh(); });
}

// Trimmed so that blanks around the key's ID do not make CommissionClick() take an own ATM for a
// subdealer's. Empty when nobody is logged in.
QString TfmListBankomat::OwnId() const
{
    return dmApi && dmApi->UserKey ? dmApi->UserKey->GetID().trimmed() : QString();
}

// The check of dmApi comes first, so the call is never made through a null pointer. Callers must
// return on false before they touch res, which may hold no result then.
bool TfmListBankomat::Send(const QString& title, const QString& cmd, const QString& script,
                           const IHybridArrayPtr& params, IResultCMDPtr& res)
{
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(title, cmd, script, params, 1, 0, res, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

// The filter is taken before anything is written, so input that Take() refuses leaves the request
// as it was.
bool TfmListBankomat::BuildRequest(TListRequest& request)
{
    QString uids;
    if (!edtId->Take(uids))
        return false;
    request.Title = QStringLiteral("Получение списка банкоматов");
    request.Cmd = QStringLiteral("getlist_bankomat");
    request.Script = kBankomatListScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Params->SetItems(QStringLiteral("uids"), uids);
    // Sent in both states, as "1" or "0", so the server need not guess a default.
    request.Params->SetItems(QStringLiteral("active_only"),
                             cbActiveOnly->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

void TfmListBankomat::PrepareTable(const IDataSetPtr& table)
{
    // The balance comes as text; called a number, it shows by the program's amount rule like any other amount.
    const IColumnHeadCollectionPtr header = table->GetHeader();
    // An answer without this column gives a negative index, and the table is left as it came.
    if (const int balance = header->IndexOf(QStringLiteral("amount_of_cassettes")); balance >= 0)
        header->GetItemByIndex(balance)->SetProcType(QStringLiteral("float"));
}

QMenu* TfmListBankomat::PopupMenu()
{
    return pmGrid;
}

void TfmListBankomat::RowDoubleClicked()
{
    EditClick();
}

// The choice replaces the filter instead of adding to it; when the picker returns false, both the
// filter and the list stay as they were.
void TfmListBankomat::SubdealerFilterClick()
{
    QString ids;
    if (!pickers::GetSubdialers(ids, this))
        return;
    edtId->setText(ids);
    Refresh();
}

// The dialog is the one that registers terminals; FBankomat switches it to ATMs. Both
// registrations here pass FAct 4 with the owner in Fid, while the edit passes 5 with the ATM
// number.
void TfmListBankomat::RegisterOwnClick()
{
    const TOpenArgs args{{QStringLiteral("FAct"), 4}, {QStringLiteral("Fid"), OwnId()},
                         {QStringLiteral("FBankomat"), true}};
    if (RunDialog(QStringLiteral("TfmRegPayterm"), args, this))
        Refresh();
}

void TfmListBankomat::RegisterSubdealerClick()
{
    TfmDlgSelectSubdealerOne& picker = SharedSubdealerPicker();
    // The picker is one shared object that keeps its last answer. Without this reset, closing it
    // with no choice could register an ATM for the subdealer picked before.
    picker.ok = false;
    ExecModal(picker);
    if (!picker.ok)
        return;
    // Copied before the next dialog runs, so a later use of the shared picker cannot change the
    // owner halfway.
    const QString uid = picker.id;
    const TOpenArgs args{{QStringLiteral("FAct"), 4}, {QStringLiteral("Fid"), uid},
                         {QStringLiteral("FBankomat"), true}};
    if (!RunDialog(QStringLiteral("TfmRegPayterm"), args, this))
        return;
    // Shows the ATMs of that subdealer, the new one among them.
    edtId->setText(uid);
    Refresh();
}

void TfmListBankomat::EditClick()
{
    if (!HasRows())
        return;
    const TOpenArgs args{{QStringLiteral("FAct"), 5}, {QStringLiteral("FNumTerm"), CurrentValue(QStringLiteral("num_point"))},
                         {QStringLiteral("FBankomat"), true}};
    if (RunDialog(QStringLiteral("TfmRegPayterm"), args, this))
        Refresh();
}

void TfmListBankomat::DeleteClick()
{
    if (!HasRows())
        return;
    // Read once, so that the question and the command name the same ATM.
    const QString point = CurrentValue(QStringLiteral("num_point"));
    // Only 1 means consent; any other answer leaves the ATM alone.
    if (ShowConfirm(picklists::LangText(QStringLiteral("message725")) + point + QStringLiteral("?")) != 1)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_term"), point);
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Удаление банкомата"), QStringLiteral("delete_bankomat"), kBankomatListScript, params, res))
        return;
    ShowInfo(res->GetResult_text());
    Refresh();
}

void TfmListBankomat::AcceptClick()
{
    if (!HasRows())
        return;
    // The command sets a state and does not toggle one, so the opposite of the shown state is
    // worked out here. A row whose accept equals the program's yes text sends "0", any other value
    // sends "1".
    const bool accepted = dmApi && CurrentValue(QStringLiteral("accept")) == dmApi->yes_text;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("terminal_num"), CurrentValue(QStringLiteral("num_point")));
    params->SetItems(QStringLiteral("accept"), accepted ? QStringLiteral("0") : QStringLiteral("1"));
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Акцептовать(снять акцепт) объект"), QStringLiteral("sub_setaccept_object"),
              QStringLiteral("semtra/subdealer.py"), params, res))
        return;
    ShowInfo(res->GetResult_text());
    Refresh();
}

void TfmListBankomat::CommissionClick()
{
    if (!HasRows())
        return;
    const QString point = CurrentValue(QStringLiteral("num_point"));
    if (point == QLatin1String("-1"))
        return;
    const QString owner = CurrentValue(QStringLiteral("id"));
    // The owner is passed only for someone else's ATM. With the own ID 15, a row of owner 15 gives
    // an empty id and a row of owner 20 gives "20".
    const TOpenArgs args{{QStringLiteral("id"), owner != OwnId() ? owner : QString()},
                         {QStringLiteral("point"), point}};
    RunDialog(QStringLiteral("TfmPointComiss"), args, this);
}

void TfmListBankomat::CountersClick()
{
    if (!HasRows())
        return;
    // The dialog can live on the stack because Execute() is modal. Its result is not used:
    // counters are only shown, so there is nothing to fetch again.
    TfrmInfoBankomat dialog(this);
    dialog.Execute(CurrentValue(QStringLiteral("num_point")));
}

// Gathers the connection data from the server, the path of the program and a valid ID, in that
// order; whichever is lacking is reported and ends the action. The path is asked for only after
// the request worked, so a failed request never bothers the user with it.
void TfmListBankomat::RemoteControlClick()
{
    if (!HasRows())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_term"), CurrentValue(QStringLiteral("num_point")));
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение параметров банкомата"), QStringLiteral("getparams_bankomat"), kBankomatListScript,
              params, res))
        return;
    IDataSetPtr table;
    QString err;
    // A command that succeeded may still bring no table, so this is checked apart from Send().
    if (!res->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return;
    }

    TIniFile ini(OptionsFile());
    QString path = ini.ReadString(kAmmySection, kAmmyKey, QString());
    if (path.isEmpty()) {
        QString entered;
        if (GetValue(QStringLiteral("Путь к программе AmmyAdmin:"),
                     QStringLiteral("Пример: C:\\Program Files\\AmmyAdmin\\AA_v3.exe"), true, entered)) {
            path = entered;
            QString reason;
            // A failed write is shown but does not stop the action: the path just entered still
            // serves this run.
            if (!ini.WriteString(kAmmySection, kAmmyKey, path, reason))
                ShowError(reason);
        }
    }
    // A stored path is checked like a typed one, since the program may have been moved or removed.
    // A folder is refused too, and a cancelled question ends here with an empty path.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowError(QStringLiteral("AmmyProgram not found:") + path);
        return;
    }

    // Puts the cursor before the first row, the only one read. An empty table leaves both strings
    // empty, which the check below reports.
    table->ResetRowCur();
    QString id, password;
    if (table->Next()) {
        // A column that the answer lacks reads as empty text and is not fetched by name.
        const auto cell = [&table](const char* name) {
            return table->FindField(QLatin1String(name)) ? table->GetFieldByName(QLatin1String(name)).toString()
                                                         : QString();
        };
        id = cell("remote_id");
        password = cell("remote_password");
    }
    if (id.isEmpty() || password.isEmpty()) {
        // The password is never shown: a mask tells only whether there is one.
        ShowError(QStringLiteral("Отсутствует ID или пароль к удаленному банкомату.\r(AmmyID: \"%1\", AmmyPass: \"%2\")")
                      .arg(id, password.isEmpty() ? QString() : QStringLiteral("***")));
        return;
    }
    // The ID goes to the program as an argument of its own; anything but digits is no ID of it.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // For example "12345" passes, while "123 456" or "-12" is refused.
    if (!digits.match(id).hasMatch()) {
        ShowError(QStringLiteral("Неверный ID удаленного банкомата: \"%1\"").arg(id));
        return;
    }
    TShellProcessPtr process;
    if (!ShellExecProgram(QStringLiteral("open"), path,
                          {QStringLiteral("-connect"), id, QStringLiteral("-password"), password}, process, err))
        ShowError(err);
}

// Values go into a source by position, so the column names and the seven values of each
// AppendRow() must keep the same order and number. A new column needs a change in both places.
QList<TReportDataSourcePtr> TfmListBankomat::PrintSources(bool balances) const
{
    const auto v = [this](int row, const char* field) { return Value(row, QLatin1String(field)); };
    // With no rows the data set is not asked, and the source comes out with its columns but empty.
    const int rows = HasRows() ? DataSet()->RecordCount() : 0;
    if (balances) {
        auto set = std::make_shared<TReportDataSource>(
            QStringLiteral("frxUserDataSet"),
            QStringList{"mPP", "mID", "mZenk", "mNumPoint", "mNamePoint", "mAddress", "mBalance"});
        // The printed number starts at 1, so row 0 prints as 1. The balance is formatted here
        // because the source gets the raw text of the field.
        for (int r = 0; r < rows; ++r)
            set->AppendRow({r + 1, v(r, "id"), v(r, "zenk"), v(r, "num_point"), v(r, "name_point"), v(r, "address"),
                            FormatAmountText(v(r, "amount_of_cassettes"))});
        return {set};
    }
    auto set = std::make_shared<TReportDataSource>(
        QStringLiteral("frxUserDataSetList"),
        QStringList{"mPP", "mAgent", "mZenk", "mNumPoint", "mNamePoint", "mAddress", "mMap"});
    // The empty text at the end holds the place of mMap, so that each row has as many values as
    // there are columns.
    for (int r = 0; r < rows; ++r)
        set->AppendRow({r + 1, v(r, "user_name"), v(r, "zenk"), v(r, "num_point"), v(r, "name_point"),
                        v(r, "address"), QString()});
    return {set};
}

// The flag has to choose the template and the sources together: BankomatMoney.fr3 goes with
// frxUserDataSet and AtmList.fr3 with frxUserDataSetList.
void TfmListBankomat::PrintClick(bool balances)
{
    if (!HasRows())
        return;
    ShowTemplateReport(balances ? QStringLiteral("BankomatMoney.fr3") : QStringLiteral("AtmList.fr3"),
                       PrintSources(balances), {}, QStringLiteral("Файл не найден: "));
}

// Prints from the grid itself, with the window title as heading, and needs no template file,
// unlike PrintClick().
void TfmListBankomat::PrintGridClick()
{
    if (!HasRows())
        return;
    ShowGridPrintPreview(*Grid(), windowTitle(), this);
}
