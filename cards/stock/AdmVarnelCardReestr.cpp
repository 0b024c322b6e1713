/*
 * Shows the register of sold cards with a mark in the column of the channel each went through, and
 * prints it in three forms. btnRefreshClick turns one server answer into FRecords and five
 * counters, and rebuildList draws the records and counts the column totals. The prints use what
 * the last successful fetch left: the card list rereads the kept answer, the register uses the
 * records and totals, and the rests use the counters. Changing the filter therefore affects them
 * only after another refresh.
 */
#include "cards/stock/AdmVarnelCardReestr.h"

#include "cards/stock/CardModel.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ColumnFit.h"
#include "shell/lists/ListScreen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace cards;

namespace {

// The order must match the header labels and the widths in build; cCount, kept last, is the number
// of columns.
enum TColumn { cNo, cDate, cNumber, cName, cOffice, cATM, cMail, cAgent, cBackAgent, cBackATM, cCount };


// Shared by the list and the printed register, so both show a sale as "14:05 03.02.2024" and an
// unknown date as blank.
QString DateText(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("HH:mm dd.MM.yyyy")) : QString();
}

// A type may occur in several rows: with type and count pairs 1/5, 0/2 and 1/3, the sum for type 1
// is 8. A count that is not a number adds 0.
int Sum(const uCMD_::TResultFields& table, int typeOut)
{
    int total = 0;
    for (int row = 0; row < table.RowCount; ++row)
        if (table.GetFieldValue(QStringLiteral("type_out"), row).toInt() == typeOut)
            total += table.GetFieldValue(QStringLiteral("count"), row).toInt();
    return total;
}

} // namespace

// Translates the server's type into the channel code that rebuildList and ReestrSource use: 0
// office, 1 ATM, 3 agent, 4 no column. Type "2" with agent "7" gives 0 when the office agent is
// "7", but 3 when it is "9", because a sale by another agent is first turned into type 1. The IDs
// are compared as text.
quint8 CardOutType(const QString& typeOut, const QString& agentId, const QString& officeAgentId)
{
    bool number = false;
    // The flag matters because toInt returns 0 for unreadable text, and 0 is a real type that
    // would put the card in the ATM column.
    int type = typeOut.trimmed().toInt(&number);
    if (!number)
        return 4;
    if (type == 2 && agentId != officeAgentId)
        type = 1;
    switch (type) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 0;
    default:
        return 4;
    }
}

// Reads fixed positions of a text such as "2024-03-05 14:07:09", giving 5 March 2024, 14:07:09.
// The separators are not examined and anything after the 19th character is ignored. "None", a
// shorter text or an impossible date or time gives an invalid value, which DateText shows as
// blank.
QDateTime CardSellDate(const QString& text)
{
    if (text == QLatin1String("None") || text.size() < 19)
        return QDateTime();
    // Positions are counted from 1, so the month is part(6, 2). An unreadable piece becomes -1,
    // which is no valid month, day, hour, minute or second.
    const auto part = [&](int from, int length) {
        bool ok = false;
        const int v = text.mid(from - 1, length).toInt(&ok);
        return ok ? v : -1;
    };
    const QDate date(part(1, 4), part(6, 2), part(9, 2));
    const QTime time(part(12, 2), part(15, 2), part(18, 2));
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

TfmAdmVarnelCardReestr::TfmAdmVarnelCardReestr(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmAdmVarnelCardReestr::TfmAdmVarnelCardReestr(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmAdmVarnelCardReestr::~TfmAdmVarnelCardReestr() = default;

void TfmAdmVarnelCardReestr::build()
{
    setObjectName(QStringLiteral("fmAdmVarnelCardReestr"));
    setWindowTitle(QStringLiteral("Реестр карт"));
    chkPeriod = new QCheckBox(QStringLiteral("Период"), this);
    chkPeriod->setObjectName(QStringLiteral("chkPeriod"));
    chkPeriod->setChecked(true);
    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Период с"), TDateField::TKind::DateTime);
    dtpEnd = NewDateField(this, "dtpEnd", QStringLiteral("Период по"), TDateField::TKind::DateTime);
    BindPeriod(chkPeriod, dtpBegin, dtpEnd);
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnRefresh = button("btnRefresh", QStringLiteral("Обновить"));
    btnPrintList = button("btnPrintList", QStringLiteral("Печать списка карт"));
    btnPrintReestr = button("btnPrintReestr", QStringLiteral("Печать реестра карт"));
    btnPrintRest = button("btnPrintRest", QStringLiteral("Печать остатков карт"));

    lvReestr = new QTreeWidget(this);
    lvReestr->setObjectName(QStringLiteral("lvReestr"));
    lvReestr->setRootIsDecorated(false);
    lvReestr->setHeaderLabels({QStringLiteral("п/п"), QStringLiteral("Дата продажи"), QStringLiteral("Номер карты"),
                               QStringLiteral("ФИО или Название агента"), QStringLiteral("Выдано в НКО"),
                               QStringLiteral("Выдано в банкомате"), QStringLiteral("Выдано через почту"),
                               QStringLiteral("Выдано через агента"), QStringLiteral("Возвращено агентом"),
                               QStringLiteral("Возвращено банкоматом")});
    // One width per column: the loop below runs to cCount, so a new column needs an entry here as
    // well as a header label.
    const int widths[] = {40, 120, 140, 280, 120, 150, 150, 150, 150, 170};
    for (int c = 0; c < cCount; ++c)
        lvReestr->setColumnWidth(c, widths[c]);

    auto* filter = new QHBoxLayout;
    filter->addWidget(chkPeriod);
    filter->addWidget(new QLabel(QStringLiteral("с"), this));
    filter->addWidget(dtpBegin);
    filter->addWidget(new QLabel(QStringLiteral("по"), this));
    filter->addWidget(dtpEnd);
    filter->addWidget(btnRefresh);
    filter->addSpacing(24);
    filter->addWidget(btnPrintList);
    filter->addWidget(btnPrintReestr);
    filter->addWidget(btnPrintRest);
    filter->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(lvReestr, 1);

    connect(chkPeriod, &QCheckBox::toggled, this, &TfmAdmVarnelCardReestr::periodToggled);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnRefreshClick(); }); });
    connect(btnPrintList, &QPushButton::clicked, this, [this] { GuardedAction([this] { PrintCardList(); }); });
    connect(btnPrintReestr, &QPushButton::clicked, this, [this] { GuardedAction([this] { PrintReestr(); }); });
    connect(btnPrintRest, &QPushButton::clicked, this, [this] { GuardedAction([this] { PrintRest(); }); });
    // The box was ticked before its signal was connected, so the buttons are set by hand here.
    periodToggled(true);
    // With no records yet this puts up the "no data" row, so the list is not blank while the first
    // load waits for the right check.
    rebuildList();
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { btnRefreshClick(); }); });
}

// The register and the rests can be printed only with a period chosen; the plain card list has no
// such condition.
void TfmAdmVarnelCardReestr::periodToggled(bool on)
{
    btnPrintReestr->setEnabled(on);
    btnPrintRest->setEnabled(on);
}

// Gathers everything from the answer into locals first and replaces the members at the end, so a
// fetch that breaks off midway leaves the list and the prints on the previous data.
void TfmAdmVarnelCardReestr::btnRefreshClick()
{
    if (!TakePeriod(chkPeriod, dtpBegin, dtpEnd))
        return;
    const bool period = chkPeriod->isChecked();
    uCMD_::TFormFields fields;
    // Without a period both ends are sent as "-1" instead of a date.
    fields.AddFormField(QStringLiteral("date_start"), period ? DateTimeParam(dtpBegin->dateTime()) : QStringLiteral("-1"));
    fields.AddFormField(QStringLiteral("date_end"), period ? DateTimeParam(dtpEnd->dateTime()) : QStringLiteral("-1"));
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD(fields, QStringLiteral("adm_getlist_varnel_card_reestr"), false);
    // When the configuration is not available the office ID is empty, and a type 2 card that has
    // an agent then counts as sold by that agent.
    const QString office = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->OfficeAgentId() : QString();

    std::vector<RReestrCards> records;
    // An answer without the main table gives an empty list, provided the two named tables below
    // are there.
    if (const uCMD_::TResultFields* t = answer->Table.get()) {
        records.reserve(size_t(t->RowCount));
        for (int row = 0; row < t->RowCount; ++row) {
            const auto cell = [&](const char* name) { return t->GetFieldValue(QLatin1String(name), row); };
            RReestrCards r;
            r.SellDate = CardSellDate(cell("date_sell"));
            r.OrderNum = cell("order_number").toInt();
            // The list and the register keep the first 16 characters; the card list print takes
            // the number in full from the answer.
            r.CardNum = cell("card_number").left(16);
            // The slash is added even when one side is empty, so a card without a user shows as
            // "/agent".
            r.Name = cell("user_name") + QLatin1Char('/') + cell("agent_name");
            r.OutType = CardOutType(cell("type_out"), cell("agent_id"), office);
            records.push_back(std::move(r));
        }
    }
    // Both tables are required: a refused answer has neither and ends the fetch with the list as it was.
    uCMD_::TResultFields* counts = answer->GetNamedTable(QStringLiteral("counts"), true);
    // From here on both tables are at hand and the members can be changed together.
    uCMD_::TResultFields* summary = answer->GetNamedTable(QStringLiteral("summary"), true);
    OutATM = Sum(*counts, 0);
    OutAgent = Sum(*counts, 1);
    SellATM = Sum(*summary, 0);
    SellAgent = Sum(*summary, 1);
    SellFiz = Sum(*summary, 2);
    FRecords = std::move(records);
    // The answer is kept because CardListSource needs columns that the records do not hold.
    FAnswer = std::move(answer);
    rebuildList();
}

// Rebuilds the whole list from FRecords and counts the totals on the way. ReestrSource prints
// those totals, so this has to run after every change of the records.
void TfmAdmVarnelCardReestr::rebuildList()
{
    // Must be read before clear() deletes the items. Only the row's position is remembered, not
    // its card, so after a refresh the same row may hold another one.
    const int selected = lvReestr->indexOfTopLevelItem(lvReestr->currentItem());
    lvReestr->clear();
    AllOffice = AllATM = AllMail = AllAgent = 0;
    QList<QTreeWidgetItem*> items;
    // Two shades alternate by row index; the totals row continues the alternation in its own
    // colours and bold type.
    const auto paint = [](QTreeWidgetItem* item, int index, bool total) {
        const QColor background = ColorToQColor(total ? (index % 2 == 0 ? 0xECECFF : 0xDCDCFF)
                                                       : (index % 2 == 0 ? 0xECFFEC : 0xDCFFDC));
        const QColor text = total ? QColor(Qt::red) : QColor(0, 0x80, 0);
        for (int c = 0; c < cCount; ++c) {
            item->setBackground(c, background);
            item->setForeground(c, text);
            if (total) {
                QFont f = item->font(c);
                f.setBold(true);
                item->setFont(c, f);
            }
        }
    };
    for (const RReestrCards& r : FRecords) {
        auto* item = new QTreeWidgetItem;
        // The item is appended at the end of the pass, so size() is still its zero-based index and
        // the shown number is one more.
        item->setText(cNo, QString::number(items.size() + 1));
        item->setText(cDate, DateText(r.SellDate));
        item->setText(cNumber, r.CardNum);
        item->setText(cName, r.Name);
        // The mark carries the order number: a card from order 12 shows "X (12)".
        const QString mark = QStringLiteral("X (") + QString::number(r.OrderNum) + QLatin1Char(')');
        // A card with code 4 is listed but gets no mark and enters no total, so the totals can add
        // up to less than the number of rows.
        switch (r.OutType) {
        case 0: item->setText(cOffice, mark); ++AllOffice; break;
        case 1: item->setText(cATM, mark); ++AllATM; break;
        case 2: item->setText(cMail, mark); ++AllMail; break;
        case 3: item->setText(cAgent, mark); ++AllAgent; break;
        default: break;
        }
        paint(item, int(items.size()), false);
        items.append(item);
    }
    auto* last = new QTreeWidgetItem;
    if (FRecords.empty()) {
        last->setText(cNo, QStringLiteral("Нет данных"));
        last->setFirstColumnSpanned(true);
    } else {
        last->setText(cDate, QStringLiteral("Итого:"));
        last->setText(cOffice, QString::number(AllOffice));
        last->setText(cATM, QString::number(AllATM));
        last->setText(cMail, QString::number(AllMail));
        last->setText(cAgent, QString::number(AllAgent));
    }
    paint(last, int(items.size()), true);
    items.append(last);
    lvReestr->addTopLevelItems(items);
    // Spanning works only on an item that already belongs to a tree, so it has to be set after
    // addTopLevelItems.
    if (FRecords.empty())
        last->setFirstColumnSpanned(true);
    // The last row is added in either case, so row 0 exists. With row 7 selected and only 5 rows
    // now, the selection goes back to row 0.
    const int row = selected >= 0 && selected < items.size() ? selected : 0;
    lvReestr->setCurrentItem(lvReestr->topLevelItem(row));
    WidenToContents(lvReestr);
}

// Builds the rows from the kept answer instead of FRecords, which lacks most of these columns.
// Before the first successful fetch the source has no rows.
TReportDataSourcePtr TfmAdmVarnelCardReestr::CardListSource() const
{
    QList<TCardRow> rows;
    if (FAnswer && FAnswer->Table) {
        const uCMD_::TResultFields& t = *FAnswer->Table;
        for (int row = 0; row < t.RowCount; ++row) {
            const auto cell = [&](const char* name) { return t.GetFieldValue(QLatin1String(name), row); };
            TCardRow r;
            r.CardNumber = cell("card_number");
            r.Zenk = cell("zenk");
            r.UserId = cell("user_id");
            r.UserName = cell("user_name");
            r.AgentId = cell("agent_id");
            r.AgentName = cell("agent_name");
            r.StateText = cell("card_state_text");
            r.InStat = cell("instat");
            r.OutStat = cell("outstat");
            r.NeedConfiscate = cell("need_confiscate");
            r.Index = cell("index_card");
            r.Balance = cell("balance");
            r.CurrText = cell("curr_text");
            r.DateSell = cell("date_sell");
            r.ValidThru = cell("valid_thru");
            rows.append(r);
        }
    }
    return CardListPrintSource(rows);
}

// Makes one record per card, with values in exactly the order of the field names. The totals are
// repeated in every record, so the template can read them from whichever one it stands on.
TReportDataSourcePtr TfmAdmVarnelCardReestr::ReestrSource() const
{
    auto set = std::make_shared<TReportDataSource>(
        QStringLiteral("frxUserDataSetReestr"),
        QStringList{"mPP", "mDateSell", "mNumber", "mName", "mOutOffice", "mOutATM", "mOutMail", "mOutAgent",
                    "mBackAgent", "mBackATM", "mAllOffice", "mAllATM", "mAllMail", "mAllAgent"});
    int n = 0;
    for (const RReestrCards& r : FRecords) {
        QVariantList row{++n, DateText(r.SellDate), r.CardNum, r.Name};
        // The channel codes 0 to 3 follow the field order office, ATM, mail, agent: code 3 gives
        // three blanks and an "X", and code 4 gives four blanks.
        for (int channel = 0; channel < 4; ++channel)
            row << (r.OutType == channel ? QStringLiteral("X") : QString());
        row << QString() << QString() << AllOffice << AllATM << AllMail << AllAgent;
        set->AppendRow(row);
    }
    return set;
}

// The counters come from the answer's two summary tables, not from counting the listed cards, so
// they need not equal the totals under the list.
QList<QPair<QString, QVariant>> TfmAdmVarnelCardReestr::RestVariables() const
{
    return {{QStringLiteral("mOutFiz"), SellFiz},   {QStringLiteral("mSellAgent"), SellAgent},
            {QStringLiteral("mOutAgents"), OutAgent}, {QStringLiteral("mOutATM"), OutATM},
            {QStringLiteral("mSellATM"), SellATM},  {QStringLiteral("mBad"), 0},
            {QStringLiteral("mBackAgent"), 0},      {QStringLiteral("mBackATM"), 0}};
}

void TfmAdmVarnelCardReestr::PrintCardList()
{
    TListScreen::ShowTemplateReport(QStringLiteral("VarnelCardList.fr3"), {CardListSource()}, {},
                                    QStringLiteral("Не найден файл: "));
}

void TfmAdmVarnelCardReestr::PrintReestr()
{
    TListScreen::ShowTemplateReport(QStringLiteral("VarnelCardReestr.fr3"), {ReestrSource()}, {},
                                    QStringLiteral("Не найден файл: "));
}

void TfmAdmVarnelCardReestr::PrintRest()
{
    // The rests come as the fields of a data set without records; the template reads them as variables.
    QStringList fields;
    // Taking the names from RestVariables keeps the field list and the variables passed below in
    // step when one is added or renamed.
    for (const auto& v : RestVariables())
        fields << v.first;
    auto rest = std::make_shared<TReportDataSource>(QStringLiteral("frxUserDataSetRest"), fields);
    TListScreen::ShowTemplateReport(QStringLiteral("VarnelCardRest.fr3"), {rest}, RestVariables(),
                                    QStringLiteral("Не найден файл: "));
}
