/*
 * Builds a list screen that fetches the entries of one account for a period and a set of statuses,
 * and opens it for other screens. Both constructors run build, which lays out the filter, sets its
 * starting values and loads the status list. A fetch takes its parameters from BuildRequest, which
 * reads the filter controls at that moment, so values passed by an opener must be applied before
 * the show button is clicked. OpenZenkTransacts keeps that order, whether it finds a screen in the
 * entries tab or makes a window.
 */
#include "accounts/zenks/ZenkTransacts.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/DateField.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <exception>

namespace {

// Object name of the tab page that OpenZenkTransacts looks for; when no page bears it, the screen
// opens in its own window.
const char* const kEntriesSheet = "tsZenkTransacts";

void AddStatus(QListWidget* list, const QString& text, int code)
{
    CheckListAddItem(list, text, code);
}

} // namespace

TfmZenkTransacts::TfmZenkTransacts(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmZenkTransacts::TfmZenkTransacts(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmZenkTransacts::~TfmZenkTransacts() = default;

void TfmZenkTransacts::build()
{
    setObjectName(QStringLiteral("fmZenkTransacts"));
    setWindowTitle(QStringLiteral("История баланса"));
    SetGridKey(GridKeyName);
    btnShow->setDefault(true);

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblAccount", QStringLiteral("Счет")), 0, 0);
    edtAccount = FilterControl<QLineEdit>("edtAccount");
    edtAccount->setMinimumWidth(200);
    grid->addWidget(edtAccount, 0, 1);
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("Период с")), 0, 2);
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"));
    dtpBegin->setCalendarPopup(true);
    grid->addWidget(dtpBegin, 0, 3);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 0, 4);
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"));
    dtpEnd->setCalendarPopup(true);
    grid->addWidget(dtpEnd, 0, 5);
    grid->addWidget(FilterControl<QLabel>("lblStatus", QStringLiteral("Статус:")), 0, 6);
    cbStatus = FilterControl<TCheckListCombo>("cbStatus");
    cbStatus->SetEmptyText(QStringLiteral("==ВСЕ=="));
    cbStatus->setMinimumWidth(160);
    // The combo and this list are one control: the combo is enabled or disabled as a whole, while
    // the items and their ticks are read and written through the list.
    clbStatus = cbStatus->List();
    clbStatus->setObjectName(QStringLiteral("clbStatus"));
    grid->addWidget(cbStatus, 0, 7);
    // The empty column after the last control takes the spare width, so the filter stays packed to
    // the left.
    grid->setColumnStretch(8, 1);

    btnExport = new QPushButton(QStringLiteral("Экспорт"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    ButtonArea()->addWidget(btnExport);
    connect(btnExport, &QPushButton::clicked, this, [this] { Guard([this] { btnExportClick(); }); });

    const QDate today = QDate::currentDate();
    // The period counts back from today: on the 15th the fields read 8 to 15.
    dtpBegin->setDate(today.addDays(-7));
    dtpEnd->setDate(today);
    if (dmApi)
        dmApi->SetFormLang(this);
    FillStatuses();
    // Watched only after the dates and statuses have their starting values. The list type is
    // spelled out because the controls are pointers to different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{edtAccount, dtpBegin, dtpEnd, clbStatus})
        WatchFilter(w);
    MarkShow(false);
}

// Puts the four built-in statuses in first, then replaces them with the server's list if that
// loads. After a failure the built-in ones stay, with the combo disabled.
void TfmZenkTransacts::FillStatuses()
{
    auto defaults = [this] {
        clbStatus->clear();
        AddStatus(clbStatus, QStringLiteral("В обработке"), 0);
        AddStatus(clbStatus, QStringLiteral("Успешные"), 1);
        AddStatus(clbStatus, QStringLiteral("Отказанные (-2)"), -2);
        AddStatus(clbStatus, QStringLiteral("Аннулированные (-3)"), -3);
        cbStatus->setEnabled(false);
    };
    defaults();
    QString err;
    bool loaded = false;
    // Loaded into a separate list, so a load that fails or throws midway leaves the built-in
    // statuses whole.
    QListWidget fetched;
    try {
        loaded = TLocalData::LoadToCheckComboBox(&fetched, QStringLiteral("getlist_finoperation_entry"), false, err,
                                                 QStringLiteral("done"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!loaded) {
        ShowError(err);
        return;
    }
    clbStatus->clear();
    while (fetched.count() > 0) {
        // takeItem hands over ownership and addItem passes it to the visible list. Taking row 0
        // until none is left keeps the server's order.
        QListWidgetItem* item = fetched.takeItem(0);
        // Only code 1 starts ticked, so an untouched filter asks for that status alone.
        item->setCheckState(item->data(Qt::UserRole).toString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        clbStatus->addItem(item);
    }
    cbStatus->setEnabled(clbStatus->count() > 0);
}

// Changes only the fields whose keys are present; the others keep their values. The dates arrive
// as date-times and lose their time of day.
void TfmZenkTransacts::ApplyArgs(const TOpenArgs& args)
{
    if (args.contains(QStringLiteral("edtAccount")))
        edtAccount->setText(args.value(QStringLiteral("edtAccount")).toString());
    if (args.contains(QStringLiteral("dtpBegin")))
        dtpBegin->setDate(args.value(QStringLiteral("dtpBegin")).toDateTime().date());
    if (args.contains(QStringLiteral("dtpEnd")))
        dtpEnd->setDate(args.value(QStringLiteral("dtpEnd")).toDateTime().date());
}

QString TfmZenkTransacts::StatusCodes() const
{
    QStringList ticked, all;
    for (int i = 0; i < clbStatus->count(); ++i) {
        const QString code = clbStatus->item(i)->data(Qt::UserRole).toString();
        all << code;
        if (clbStatus->item(i)->checkState() == Qt::Checked)
            ticked << code;
    }
    // With 0, 1, -2 and -3 listed and only 1 ticked the result is "1"; with none ticked it is
    // "0,1,-2,-3". An empty list gives an empty string.
    return (ticked.isEmpty() ? all : ticked).join(u',');
}

bool TfmZenkTransacts::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение проводок");
    request.Cmd = QStringLiteral("getlist_finoperation_entry");
    request.Script = QStringLiteral("semtra/statistics.py");
    request.Params = CreateHybridArray();
    request.Params->SetItems(QStringLiteral("zenk"), edtAccount->text());
    request.Params->SetItems(QStringLiteral("done"), StatusCodes());
    request.Params->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    request.Params->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

void TfmZenkTransacts::btnExportClick()
{
    if (!HasRows()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    ExportToXls();
}

void OpenZenkTransacts(const QString& zenk)
{
    const QDateTime now = QDateTime::currentDateTime();
    const TOpenArgs args{{QStringLiteral("edtAccount"), zenk},
                         {QStringLiteral("dtpBegin"), now.addDays(-7)},
                         {QStringLiteral("dtpEnd"), now}};
    TfmZenkTransacts* screen = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (auto* candidate : top->findChildren<TfmZenkTransacts*>()) {
            QWidget* sheet = candidate->parentWidget();
            if (candidate->AsChild() && sheet && sheet->objectName() == QLatin1String(kEntriesSheet)) {
                screen = candidate;
                break;
            }
        }
        // The inner break leaves only the search within one window; this one ends the search over
        // the rest.
        if (screen)
            break;
    }
    if (screen) {
        QWidget* sheet = screen->parentWidget();
        // A tab widget keeps its pages inside an inner stack, so it is not the page's direct
        // parent and has to be found by climbing.
        for (QWidget* w = sheet->parentWidget(); w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                tabs->setCurrentWidget(sheet);
                break;
            }
    } else {
        // Owned by the application, so that it outlives the screen that opened it.
        screen = new TfmZenkTransacts(nullptr);
        // Without a parent, nothing else would delete the window when the user closes it.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->resize(900, 560);
    }
    // The fields must be filled before the click, since the click starts the fetch that reads
    // them. The status ticks of a reused screen stay as they were.
    screen->ApplyArgs(args);
    screen->show();
    screen->btnShow->click();
}
