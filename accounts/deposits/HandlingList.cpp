/*
 * Shows transfers into trust management as a filtered list with totals per currency. Both
 * constructors run build(), which lays out the filters, fills their choices and starts the first
 * Refresh if that worked. BuildRequest turns the filters into request parameters, and AfterFill
 * hands the received rows to BuildHandlingTotals, whose lines and caption go to the summary panel.
 * RegisterHandlingOpeners makes this screen and the TfmRegVelmora dialog available by name.
 */
#include "accounts/deposits/HandlingList.h"

#include "accounts/deposits/HandlingType.h"
#include "accounts/deposits/RegVelmora.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "shell/Openers.h"
#include "shell/Pickers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/SummaryPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kAllHandlings = QStringLiteral("==ВСЕ==");
const QString kCaptionHead = QStringLiteral("Инвестиции:");

// Empty at first: no bound of the period.
TDateField* EmptyableDate(TDateField* edit)
{
    edit->setCalendarPopup(true);
    edit->SetOptional(true);
    return edit;
}

// A blank date field yields an invalid QDate, and the request then carries -1 for that bound.
QString DateParam(const TDateField* edit)
{
    const QDate day = edit->date();
    return day.isValid() ? WireDate(day) : QStringLiteral("-1");
}

} // namespace

// Groups the rows by currency first and formats afterwards, because the column widths depend on
// all groups. Rows of 100 USD insured for 0, 50 EUR insured for 20 and 200 USD insured for 30 give
// two lines: USD with 2 transfers for 300, of which 1 insured for 30, then EUR with 1 for 50, of
// which 1 insured for 20.
THandlingTotals BuildHandlingTotals(const QList<THandlingRow>& rows)
{
    // The append below fills these fields by position. Swapping Sum and InsuredSum here would
    // still compile but exchange the two amounts.
    struct Totals
    {
        QString Curr;
        Currency Sum, InsuredSum;
        qint64 Count = 0, InsuredCount = 0;
    };
    QList<Totals> totals;
    for (const THandlingRow& row : rows) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const Totals& t) { return t.Curr == row.Curr; });
        if (it == totals.end()) {
            totals.append({row.Curr, row.Amount, row.Insured, 1, 0});
            // Appending can move the list's storage, so the old iterator is no longer valid and is
            // taken anew.
            it = totals.end() - 1;
        } else {
            it->Sum += row.Amount;
            it->InsuredSum += row.Insured;
            ++it->Count;
        }
        // Runs for new and known currencies alike, which is why a new entry starts with an insured
        // count of 0. A transfer with nothing insured adds to Count alone.
        if (row.Insured > Currency())
            ++it->InsuredCount;
    }
    QList<qint64> counts, insuredCounts;
    QList<Currency> sums, insuredSums;
    for (const Totals& t : totals) {
        counts << t.Count;
        insuredCounts << t.InsuredCount;
        sums << t.Sum;
        insuredSums << t.InsuredSum;
    }
    // Each width is worked out over all currencies, so the same column has the same width on each
    // line.
    const int w1 = GetValueFormatInt(counts).toInt();
    const int w2 = GetValueFormatExt(sums).toInt();
    const int w3 = GetValueFormatInt(insuredCounts).toInt();
    const int w4 = GetValueFormatExt(insuredSums).toInt();

    THandlingTotals out;
    qsizetype gap = 0;
    for (const Totals& t : totals) {
        const QString first = QStringLiteral("- ") + FormatSummaryCount(t.Count, w1) + QStringLiteral(" шт.  на сумму  ")
                              + FormatSummaryAmount(t.Sum, w2) + u' ' + t.Curr + u' ' + QString(15, u' ');
        const QString second = QStringLiteral("- ") + FormatSummaryCount(t.InsuredCount, w3)
                               + QStringLiteral(" шт.  на сумму  ") + FormatSummaryAmount(t.InsuredSum, w4) + u' '
                               + t.Curr;
        out.Lines << first + second;
        // The second heading stands above the insured part of the lines.
        if (gap - kCaptionHead.size() < first.size())
            gap = first.size() - kCaptionHead.size();
    }
    // Without rows the gap is still 0 and the caption stays empty. Otherwise the 15 closing spaces
    // of a first part alone exceed the 11 characters of the heading. For a single line whose first
    // part has 50 characters, the gap is 39, and the second heading starts right above the insured
    // part.
    if (gap >= 1)
        out.Caption = kCaptionHead + QString(gap, u' ') + QStringLiteral("в т.ч. покрыто страховкой:");
    return out;
}

TfmHandlingList::TfmHandlingList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmHandlingList::TfmHandlingList(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmHandlingList::~TfmHandlingList() = default;

// Runs inside the constructors, so virtual calls made on the way reach this class's overrides, but
// not those of a class derived from it.
void TfmHandlingList::build()
{
    setObjectName(QStringLiteral("fmHandlingList"));
    setWindowTitle(QStringLiteral("Передачи в управление"));
    SetGridKey(GridKeyName);

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblStatus", QStringLiteral("Статус:")), 0, 0);
    cbStatus = FilterControl<QComboBox>("cbStatus");
    cbStatus->setMinimumWidth(160);
    grid->addWidget(cbStatus, 0, 1);
    grid->addWidget(FilterControl<QLabel>("lblTypeInvestment", QStringLiteral("Тип инвестиции:")), 0, 2);
    cbTypeInvestment = FilterControl<QComboBox>("cbTypeInvestment");
    cbTypeInvestment->setMinimumWidth(160);
    grid->addWidget(cbTypeInvestment, 0, 3);
    grid->addWidget(FilterControl<QLabel>("lblCurr", QStringLiteral("Валюта:")), 0, 4);
    cbCurr = FilterControl<QComboBox>("cbCurr");
    cbCurr->setMinimumWidth(100);
    grid->addWidget(cbCurr, 0, 5);

    grid->addWidget(FilterControl<QLabel>("lblId", QStringLiteral("ID пользователя:")), 1, 0);
    // The ID field and its pick button share one grid cell through this box, which keeps the three
    // label and field pairs aligned across both rows.
    auto* idBox = new QWidget(FilterArea());
    auto* idRow = new QHBoxLayout(idBox);
    idRow->setContentsMargins(0, 0, 0, 0);
    idRow->setSpacing(2);
    // User IDs, one or several picked, as digits.
    edtId = NewAmountField(idBox, "edtId", QStringLiteral("ID пользователя"), TAmountField::TKind::Code);
    edtId->SetOptional(true);
    edtId->SetList(true);
    btnPickUsers = new QPushButton(QStringLiteral("..."), idBox);
    btnPickUsers->setObjectName(QStringLiteral("btnPickUsers"));
    btnPickUsers->setFixedWidth(28);
    idRow->addWidget(edtId);
    idRow->addWidget(btnPickUsers);
    grid->addWidget(idBox, 1, 1);
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("Период с:")), 1, 2);
    dtpBegin = EmptyableDate(FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с")));
    grid->addWidget(dtpBegin, 1, 3);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("до:")), 1, 4);
    dtpEnd = EmptyableDate(FilterControl<TDateField>("dtpEnd", QStringLiteral("Период до")));
    grid->addWidget(dtpEnd, 1, 5);
    // Column 6 is empty and takes the spare width, so the filters stay together on the left.
    grid->setColumnStretch(6, 1);

    btnTypes = new QPushButton(QStringLiteral("Настройка типов"), this);
    btnTypes->setObjectName(QStringLiteral("btnTypes"));
    ButtonArea()->addWidget(btnTypes);
    connect(btnTypes, &QPushButton::clicked, this, [this] { Guard([this] { btnTypesClick(); }); });
    connect(btnPickUsers, &QPushButton::clicked, this, [this] { Guard([this] { btnPickUsersClick(); }); });

    pnlSummary = new TSummaryPanel(this);
    BottomArea()->addWidget(pnlSummary);

    pmList = new QMenu(this);
    QMenu* copy = pmList->addMenu(QStringLiteral("Копировать"));
    // The value is read when the action is triggered, so it comes from the row that is current at
    // that moment.
    copy->addAction(QStringLiteral("ФИО"), this, [this] { StrToClipbrd(CurrentValue(QStringLiteral("name")), nullptr); });
    copy->addAction(QStringLiteral("ID"), this, [this] { StrToClipbrd(CurrentValue(QStringLiteral("uid")), nullptr); });

    if (dmApi)
        dmApi->SetFormLang(this);
    // The choices are filled before WatchFilter is called below, so setting the initial values
    // happens while the filters are not yet watched.
    Quietly([this] { FFiltersLoaded = LoadFilters(); });
    // The dates do not mark "Показать".
    for (QWidget* w : std::initializer_list<QWidget*>{cbStatus, cbTypeInvestment, cbCurr, edtId})
        WatchFilter(w);
    MarkShow(false);
    // Without its choices the screen still opens, but with no first fetch.
    if (FFiltersLoaded)
        Refresh();
}

// Status and investment type come from TLocalData under the grid key, and both must load before a
// default is set. An exception is turned into the same error box as an ordinary failure.
bool TfmHandlingList::LoadFilters()
{
    QString err;
    bool ok = false;
    try {
        ok = TLocalData::LoadToComboBox(cbStatus, GridKeyName, true, err, QStringLiteral("status"))
             && TLocalData::LoadToComboBox(cbTypeInvestment, GridKeyName, true, err, QStringLiteral("type_investment"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok) {
        ShowError(err);
        return false;
    }
    ComboSetValue(cbStatus, QStringLiteral("-1"));
    ComboSetValue(cbTypeInvestment, QStringLiteral("-1"));
    // LoadCurr gives back no error text, so a failure here returns false without a box from this
    // method.
    if (!TLocalData::LoadCurr(cbCurr, true, kAllHandlings))
        return false;
    ComboSetValue(cbCurr, QStringLiteral("-1"));
    return true;
}

bool TfmHandlingList::BuildRequest(TListRequest& request)
{
    // The IDs are taken before the request is touched, so a refused entry leaves it as it came. A
    // blank field is allowed, because edtId is optional.
    QString uid;
    if (!edtId->Take(uid))
        return false;
    request.Title = QStringLiteral("Получение списка переведённых средств в управление субдилерами");
    request.Cmd = QStringLiteral("sub_getlist_handlings");
    request.Script = QStringLiteral("semtra/handling.py");
    request.Tries = 2;
    request.WaitMs = 100;
    // A reference to the request's own parameters: the caller must have created them, as they are
    // used without a null check.
    IHybridArrayPtr& p = request.Params;
    p->SetItems(QStringLiteral("date_create_start"), DateParam(dtpBegin));
    p->SetItems(QStringLiteral("date_create_end"), DateParam(dtpEnd));
    // A currency of -1 means all and is left out of the request, whereas status and investment
    // type are sent even when they are -1.
    const QString curr = ComboGetValue(cbCurr);
    if (curr != QLatin1String("-1"))
        p->SetItems(QStringLiteral("curr"), curr);
    p->SetItems(QStringLiteral("status"), ComboGetValue(cbStatus));
    p->SetItems(QStringLiteral("type_investment"), ComboGetValue(cbTypeInvestment));
    if (!uid.isEmpty())
        p->SetItems(QStringLiteral("uid"), uid);
    return true;
}

// Sums the rows now in FDataSet, so the panel follows the filters. An empty result gives no lines
// and an empty caption, which replace the previous totals.
void TfmHandlingList::AfterFill()
{
    QList<THandlingRow> rows;
    for (int row = 0; row < FDataSet->RecordCount(); ++row) {
        THandlingRow r;
        // An amount that cannot be parsed counts as zero: the transfer still raises its currency's
        // count but adds nothing to the sum. Likewise, an unreadable insured sum leaves it out of
        // the insured count.
        r.Amount = Currency::parse(Value(row, QStringLiteral("amount_of_investment"))).value_or(Currency());
        r.Insured = Currency::parse(Value(row, QStringLiteral("insured"))).value_or(Currency());
        r.Curr = Value(row, QStringLiteral("curr"));
        rows.append(r);
    }
    const THandlingTotals totals = BuildHandlingTotals(rows);
    pnlSummary->SetLines(totals.Lines);
    pnlSummary->SetCaption(totals.Caption);
}

// The copy actions need a current row, so an empty list gets no menu.
QMenu* TfmHandlingList::PopupMenu()
{
    return HasRows() ? pmList : nullptr;
}

void TfmHandlingList::btnTypesClick()
{
    GetHandlingListTariffs(this);
}

// A cancelled pick leaves the field as it was; a completed one replaces the earlier IDs. The list
// is not fetched here, and the show button is marked instead.
void TfmHandlingList::btnPickUsersClick()
{
    QString ids;
    if (!pickers::GetSubdialers(ids, this))
        return;
    edtId->setText(ids);
    MarkShow(true);
}

void RegisterHandlingOpeners()
{
    // The registered text is the key by which the screen is opened, so it must match what callers
    // ask for. The open arguments are ignored, both here and for the dialog below.
    Openers().RegisterScreen(QStringLiteral("TfmHandlingList"), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
        return static_cast<TChildForm*>(new TfmHandlingList(owner, sheet));
    });
    Openers().RegisterDialog(QStringLiteral("TfmRegVelmora"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowRegVelmora(parent); });
}
