/*
 * Lists the payments the server did not accept, keeps the current row's payment file in an
 * editable memo under the grid, and sends commands that post or deny payments. BuildRequest turns
 * the filters into the list request; showFile then passes the row's data through FileLines into
 * the memo, and FileBody reads the memo back for posting. Single-payment commands go through
 * readyToSend first, mass ones through sendMass. FSub, set at construction, picks the script and
 * command names and decides whether mass posting is offered. Memo and current row must stay in
 * step, because posting joins the text of one with the storage number of the other.
 */
#include "operations/statistics/AdmStorage.h"

#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/ListFilters.h"
#include "shell/lists/RowColors.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using picklists::LangText;

const QString kFin = QStringLiteral("semtra/fin.py");
const QString kSubdealer = QStringLiteral("semtra/subdealer.py");
const QColor kLightBlue(0xEE, 0xF4, 0xFF);
const QColor kCurrent(0xC8, 0xDC, 0xF8);

// A file this short cannot be a payment.
constexpr int kShortestFile = 9;

} // namespace

// FSub is set before build() runs, and has to be: buildActions reads it to show or hide the mass
// posting sub-menus.
TfmAdmStorage::TfmAdmStorage(QWidget* owner, QWidget* tabSheet, bool sub) : TListScreen(owner, tabSheet), FSub(sub)
{
    build();
}

TfmAdmStorage::TfmAdmStorage(QWidget* owner, bool sub) : TListScreen(owner), FSub(sub)
{
    build();
}

// Serves the list request and the single-payment commands; sendMass names kSubdealer itself, since
// its callers return early outside subdealer mode.
QString TfmAdmStorage::script() const
{
    return FSub ? kSubdealer : kFin;
}

void TfmAdmStorage::build()
{
    setObjectName(QStringLiteral("fmAdmStorage"));
    setWindowTitle(QStringLiteral("Администрирование - Storage (непринятые платежи)"));
    SetGridKey(GridKeyName);
    // Rows are identified by the same field that readyToSend hands to the post and deny commands.
    SetRowKeyField(QStringLiteral("storage"));
    btnShow->setDefault(true);

    QGridLayout* grid = FilterGrid();
    auto label = [this](const char* name, const QString& text) { return FilterControl<QLabel>(name, text); };
    const TPeriodEdits period = NewPeriodEdits(FilterArea());
    dtpBegin = period.Begin;
    dtpEnd = period.End;
    for (TDateField* d : {dtpBegin, dtpEnd})
        d->setMaximumWidth(160);
    grid->addWidget(label("lblBegin", QStringLiteral("с")), 0, 0);
    grid->addWidget(dtpBegin, 0, 1);
    grid->addWidget(label("lblEnd", QStringLiteral("по")), 0, 2);
    grid->addWidget(dtpEnd, 0, 3);

    // Whole numbers from 0 to 999999999. It starts at 0, which the label explains as all errors,
    // so an untouched filter does not narrow the list.
    edtError = FilterControl<TAmountField>("edtError", QStringLiteral("Ошибка"), TAmountField::TKind::Whole);
    edtError->SetRange(Decimal(), Decimal::fromInt(999999999));
    edtError->setText(QStringLiteral("0"));
    edtError->setMaximumWidth(160);
    grid->addWidget(label("lblError", QStringLiteral("Ошибка (0-все)")), 1, 0);
    grid->addWidget(edtError, 1, 1);
    // Optional, so an empty check number passes Take; BuildRequest then sends "0" in its place.
    edtCheck = FilterControl<TAmountField>("edtCheck", QStringLiteral("Номер чека"), TAmountField::TKind::Code);
    edtCheck->SetOptional(true);
    grid->addWidget(label("lblCheck", QStringLiteral("Номер чека")), 1, 2);
    grid->addWidget(edtCheck, 1, 3);

    const TPointFilter points = NewPointFilter(FilterArea(), 24);
    cbPoint = points.Points;
    btnRefreshPoints = points.RefreshButton;
    grid->addWidget(label("lblPoint", QStringLiteral("Номер точки")), 2, 0);
    grid->addLayout(points.Row, 2, 1, 1, 3);

    // Mass posting of all payments takes its users from here; the edit is never shown.
    edtIds = FilterControl<QLineEdit>("edtIds", QStringLiteral("0"));
    edtIds->hide();
    grid->setColumnStretch(3, 1);

    // edtIds is left out because it is hidden and takes no part in the list request; only sendMass
    // receives its text, through PayAllClick.
    for (QWidget* w : std::initializer_list<QWidget*>{dtpBegin, dtpEnd, edtError, edtCheck, cbPoint})
        WatchFilter(w);
    connect(btnRefreshPoints, &QToolButton::clicked, this, [this] { Guard([this] { RefreshPointsClick(); }); });

    buildActions();

    // The payment file under the grid, the two parted by a splitter.
    auto* filePane = new QWidget(this);
    filePane->setObjectName(QStringLiteral("pnlFile"));
    auto* fileLayout = new QHBoxLayout(filePane);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    auto* side = new QLabel(QStringLiteral("Файл платежа\n\nПри необходимости для устранения ошибки текст файла "
                                           "платежа можно изменить"),
                            filePane);
    side->setObjectName(QStringLiteral("lblFile"));
    side->setWordWrap(true);
    side->setFixedWidth(170);
    side->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    mmFile = new QPlainTextEdit(filePane);
    mmFile->setObjectName(QStringLiteral("mmFile"));
    mmFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    fileLayout->addWidget(side);
    fileLayout->addWidget(mmFile, 1);

    // The grid leaves the base's layout for the splitter, in the same place.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splFile"));
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        // The position is read before the grid is removed, as indexOf would give -1 afterwards.
        // Adding the grid to the splitter further down makes the splitter its new parent.
        const int at = box->indexOf(Grid());
        if (at >= 0) {
            box->removeWidget(Grid());
            box->insertWidget(at, splitter, 1);
        }
    }
    splitter->addWidget(Grid());
    splitter->addWidget(filePane);
    // Extra height is shared three parts to the grid and one to the file pane; the user can still
    // drag the splitter.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    // White and very light blue by turns; the current row its own colour.
    QPointer<QTableView> view(Grid()->View());
    Grid()->SetRowColorHook([view](const TMemTable&, int row, QColor& background, QColor& foreground) {
        background = IsRowCurrentOrSelected(view, row) ? kCurrent : (row % 2 ? kLightBlue : QColor(Qt::white));
        foreground = Qt::black;
    });
    InstallRowColorDelegate(*Grid());

    // The memo always holds the current row's file, however the row became current: posting sends it under
    // that row's storage number.
    connect(DataSet(), &TMemTable::currentChanged, this, [this] { showFile(); });
    connect(this, &TListScreen::listFetched, this, [this] { showFile(); });

    // Runs after the controls and both menus exist. Without dmApi the call is skipped and the
    // texts set above stay.
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { loadPoints(); });
}

void TfmAdmStorage::buildActions()
{
    // Makes an action owned by the screen whose handler, a member of this class, runs inside Guard
    // like the refresh button's. The lambda captures the member pointer by value, so it outlives
    // this method.
    auto action = [this](const char* name, const QString& text, void (TfmAdmStorage::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miPayOne = action("miPayOne", QStringLiteral("Провести выбранный платеж"), &TfmAdmStorage::PayOneClick);
    miPayAll = action("miPayAll", QStringLiteral("Все платежи"), &TfmAdmStorage::PayAllClick);
    miPayDealer = action("miPayDealer", QStringLiteral("Платежи выбранного дилера"), &TfmAdmStorage::PayDealerClick);
    miDeny = action("miDeny", QStringLiteral("Запретить проводку..."), &TfmAdmStorage::DenyOneClick);
    miExport = action("miExport", QStringLiteral("Экспортировать в Excel"), &TfmAdmStorage::ExportClick);

    // Fills either menu with the same shared QAction objects, so a change to miPayOne, for
    // example, shows in both. The mass posting sub-menu is created anew for each menu, which is
    // why its own action is returned and kept twice, as miMass and miMassGrid.
    auto fill = [this](QMenu* menu, const char* massName) {
        menu->addAction(miPayOne);
        auto* mass = menu->addMenu(QStringLiteral("Массовая проводка"));
        mass->setObjectName(QLatin1String(massName));
        mass->addAction(miPayAll);
        mass->addAction(miPayDealer);
        menu->addAction(miDeny);
        menu->addSeparator();
        menu->addAction(miExport);
        return mass->menuAction();
    };
    btnActions = new QToolButton(this);
    btnActions->setObjectName(QStringLiteral("btnActions"));
    btnActions->setText(QStringLiteral("Действия"));
    btnActions->setPopupMode(QToolButton::MenuButtonPopup);
    btnActions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnActions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pmActions = new QMenu(btnActions);
    pmActions->setObjectName(QStringLiteral("pmActions"));
    miMass = fill(pmActions, "pmMass");
    btnActions->setMenu(pmActions);
    // In MenuButtonPopup mode only the arrow opens the menu by itself; this makes a click on the
    // button's text open it too.
    connect(btnActions, &QToolButton::clicked, btnActions, &QToolButton::showMenu);
    ButtonArea()->addWidget(btnActions);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miMassGrid = fill(pmGrid, "pmMassGrid");
    // Hiding a sub-menu's action hides the whole sub-menu, so outside subdealer mode neither mass
    // command can be reached from a menu. PayAllClick and PayDealerClick test FSub again, as they
    // are public and can be called directly.
    miMass->setVisible(FSub);
    miMassGrid->setVisible(FSub);
}

void TfmAdmStorage::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them and every show after the first keeps the period the user has chosen
    // from being set back to today.
    if (event->spontaneous() || FShownOnce)
        return;
    FShownOnce = true;
    Quietly([this] {
        dtpBegin->setDate(QDate::currentDate());
        dtpEnd->setDate(QDate::currentDate());
    });
    miMass->setVisible(FSub);
    miMassGrid->setVisible(FSub);
}

void TfmAdmStorage::loadPoints()
{
    Quietly([this] { LoadPointList(cbPoint); });
}

// The combo box is refilled only when UpdateLocalPoints reports success; otherwise the present
// list and choice stay.
void TfmAdmStorage::RefreshPointsClick()
{
    if (UpdateLocalPoints())
        loadPoints();
}

// Returns false, leaving the request untouched, when the error or check field does not pass Take.
bool TfmAdmStorage::BuildRequest(TListRequest& request)
{
    // Only a receiver for Take, whose result matters here as a check; the values sent are read
    // again through Wire().
    QString wire;
    if (!edtError->Take(wire) || !edtCheck->Take(wire))
        return false;
    request.Title = QStringLiteral("Получение списка ошибочных платежей");
    request.Cmd = FSub ? QStringLiteral("sub_getlist_storage") : QStringLiteral("getlist_storage");
    request.Script = script();
    request.Tries = 1;
    request.WaitMs = 0;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    p->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    p->SetItems(QStringLiteral("error"), edtError->Wire());
    // An empty check number travels as "0"; a filled one goes as typed into the field's wire form.
    p->SetItems(QStringLiteral("check"), edtCheck->Wire().isEmpty() ? QStringLiteral("0") : edtCheck->Wire());
    p->SetItems(QStringLiteral("only_notadmin"), QStringLiteral("1"));
    p->SetItems(QStringLiteral("num_point"), PointWire(cbPoint));
    request.Params = p;
    return true;
}

void TfmAdmStorage::AfterFill()
{
    showFile();
}

QMenu* TfmAdmStorage::PopupMenu()
{
    return pmGrid;
}

// CR LF pairs are dropped first, joining the text around them; then "[[" and "]]" become angle
// brackets with a line break after the closing one, and "|" also ends a line. For example,
// "[[a]]1|[[b]]2" becomes "<a>", "1", "<b>", "2". Empty data gives a single empty line.
QStringList TfmAdmStorage::FileLines(const QString& data)
{
    QString text = data;
    text.remove(QStringLiteral("\r\n"));
    text.replace(QStringLiteral("[["), QStringLiteral("<"));
    text.replace(QStringLiteral("]]"), QStringLiteral(">\n"));
    QStringList lines;
    for (const QString& part : text.split(u'|'))
        lines << part.split(u'\n');
    return lines;
}

// The memo separates lines with a bare line feed, and posting sends CR LF. The "[[", "]]" and "|"
// replaced by FileLines are not restored: the file goes out with the angle brackets and lines the
// operator sees.
QString TfmAdmStorage::FileBody() const
{
    return mmFile->toPlainText().split(u'\n').join(QStringLiteral("\r\n"));
}

// Replaces the whole memo, so corrections not yet posted are lost when another row becomes current
// or the list is filled again. Before the first list is shown the memo is left alone; a list
// without rows empties it.
void TfmAdmStorage::showFile()
{
    if (!WasShow())
        return;
    mmFile->setPlainText(HasRows() ? FileLines(CurrentValue(QStringLiteral("data"))).join(u'\n') : QString());
}

// Writes `storage` only when it returns true. With no list, no rows or no stored file it refuses
// silently; a memo that is too short is explained to the user.
bool TfmAdmStorage::readyToSend(QString& storage)
{
    if (!WasShow() || !HasRows() || CurrentValue(QStringLiteral("data")).isEmpty())
        return false;
    // The length is that of the text as sent, so each line break counts as two characters: nine
    // characters are refused and ten pass. It is the edited memo that is measured, not the row's
    // stored data.
    if (FileBody().size() <= kShortestFile) {
        ShowInfo(LangText(QStringLiteral("message614")));
        return false;
    }
    storage = CurrentValue(QStringLiteral("storage"));
    return true;
}

void TfmAdmStorage::PayOneClick()
{
    QString storage;
    if (!readyToSend(storage))
        return;
    // The body comes from the memo, so the operator's corrections are included, while the storage
    // number still names the original row.
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("filebody"), FileBody());
    p->SetItems(QStringLiteral("storage_num"), storage);
    SendOneCommand({FSub ? QStringLiteral("Проведение платежа из Storage") : QStringLiteral("Проведение ошибочного платежа"),
                    FSub ? QStringLiteral("sub_pay_storage") : QStringLiteral("pay_storage"), script(), p, 1, 0});
}

// Uses the same precondition as posting, so a row whose memo is too short cannot be denied either,
// although the file itself is not sent.
void TfmAdmStorage::DenyOneClick()
{
    QString storage;
    if (!readyToSend(storage))
        return;
    // The dialog starts with a ready-made reason and writes the operator's text back into the same
    // variable; cancelling it sends nothing.
    QString reason = LangText(QStringLiteral("message615"));
    if (!ui::messages().inputValue(LangText(QStringLiteral("message616")), LangText(QStringLiteral("message617")), reason,
                                   this))
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("storage_num"), storage);
    p->SetItems(QStringLiteral("admin_text"), reason);
    SendOneCommand({QStringLiteral("Запрет на проведение платежа из storage субдилера"),
                    FSub ? QStringLiteral("sub_denied_storage") : QStringLiteral("denied_storage"), script(), p, 1, 0});
}

// Posts by filter and not by the rows on screen: the period, error and check number are taken from
// the fields as they stand now, even if the list was fetched with other values. `uids` names the
// users whose payments are meant. An invalid field stops the command before anything is sent.
void TfmAdmStorage::sendMass(const QString& title, const QString& uids)
{
    QString wire;
    if (!dtpBegin->Take() || !dtpEnd->Take() || !edtError->Take(wire) || !edtCheck->Take(wire))
        return;
    IHybridArrayPtr p = CreateHybridArray();
    // The period covers whole days, from the start of the first to the end of the last; with both
    // dates equal it is that one day.
    p->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date(), TWireDateForm::DayStart));
    p->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date(), TWireDateForm::DayEnd));
    p->SetItems(QStringLiteral("error"), edtError->Wire());
    p->SetItems(QStringLiteral("check"), edtCheck->Wire());
    p->SetItems(QStringLiteral("uids"), uids);
    SendOneCommand({title, QStringLiteral("sub_pay_storage_all"), kSubdealer, p, 1, 0});
}

// The users come from the hidden edit, whose starting "0" stands for all of them. Any answer to
// the confirmation other than 1 cancels.
void TfmAdmStorage::PayAllClick()
{
    if (!FSub || ShowConfirm(LangText(QStringLiteral("message618"))) != 1)
        return;
    sendMass(QStringLiteral("Проведение всех платежей из storage"), WithoutDigitGroups(edtIds->text()));
}

void TfmAdmStorage::PayDealerClick()
{
    if (!FSub || ShowConfirm(LangText(QStringLiteral("message618"))) != 1)
        return;
    if (!ListTable() || !HasRows()) {
        ShowError(QStringLiteral("Отсутствуют данные для проводки."));
        return;
    }
    // The user is the "id" of the current row, so the payments posted can include ones that this
    // row's dealer has elsewhere in the period.
    sendMass(QStringLiteral("Проведение всех платежей из Storage"), CurrentValue(QStringLiteral("id")));
}

// Needs a list that has been shown and has rows; otherwise the user gets an error and no export
// starts.
void TfmAdmStorage::ExportClick()
{
    if (!WasShow() || !HasRows()) {
        ShowError(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    ExportToXls();
}
