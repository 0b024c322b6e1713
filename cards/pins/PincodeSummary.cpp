/*
 * Shows the server's summary of available PIN codes as one page per figure column, and prints the
 * same figures as plain text. A refresh stores the answer in FRes and rebuilds the pages from it;
 * printing takes its text from that stored answer and sends no new request. Columns 0 to 2
 * describe a row and each column from 3 on forms a group, a layout that both the pages and the
 * text rely on. The reserve dialog is opened from here as well.
 */
#include "cards/pins/PincodeSummary.h"

#include "cards/pins/PinCommon.h"
#include "cards/pins/PinReserve.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// Line feed first, then carriage return. PrintClick looks for exactly this pair, so the text and
// the replacement must use the same constant.
const QString kBreak = QStringLiteral("\n\r");

// One page, one text block that grows with the summary.
const char kSummaryReport[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Сводка по пин-кодам" paper="A4" orientation="portrait" margins="15 10 10 10" font="DejaVu Sans Mono" font-size="9">
  <band type="masterdata" source="udsResShow" height="6">
    <text x="0" y="0" w="180" h="6" align="left" valign="top" grow="1">[udsResShow.value1]</text>
  </band>
</report>
)";

// One group: a table of the rows with something in column `col` (a "0" has nothing to show), numbered within
// the group; odd items blue, even ones dark teal. Its cells are the server's texts, shown as they stand.
QTableWidget* GroupTable(const uCMD_::TResultFields& t, int col)
{
    QList<int> rows;
    // The rows are picked first, as the table is created with its final row count. The comparison
    // is with the exact text: an empty cell or 0.00 counts as something to show.
    for (int r = 0; r < t.RowCount; ++r)
        if (t.Cell(r, col) != QLatin1String("0"))
            rows.append(r);
    auto* table = new QTableWidget(int(rows.size()), 5);
    // Group names count from 1: column 3 gives tsGroup1, column 5 gives tsGroup3.
    table->setObjectName(QStringLiteral("tsGroup%1").arg(col - 2));
    // value() gives an empty caption where the answer has fewer names than columns.
    table->setHorizontalHeaderLabels({QStringLiteral("№"), t.ColRName.value(0), t.ColRName.value(1),
                                      t.ColRName.value(2), t.ColRName.value(col)});
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    for (int n = 0; n < rows.size(); ++n) {
        // n counts from 0 while the number shown is n + 1, so an even n is an odd item and gets
        // blue.
        const QColor colour = n % 2 == 0 ? QColor(0, 0, 253) : QColor(0, 64, 128);
        const int r = rows[n];
        const QStringList cells{QString::number(n + 1), t.Cell(r, 0), t.Cell(r, 1), t.Cell(r, 2), t.Cell(r, col)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setForeground(colour);
            if (c == 0 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(n, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace

TfmPincodeSummary::TfmPincodeSummary(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmPincodeSummary::TfmPincodeSummary(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmPincodeSummary::~TfmPincodeSummary() = default;

void TfmPincodeSummary::build()
{
    setObjectName(QStringLiteral("fmPincodeSummary"));
    setWindowTitle(QStringLiteral("Сводка по имеющимся пин-кодам"));
    btnRefresh = pins::Button(this, "btnRefresh", QStringLiteral("Обновить"));
    btnRefresh->setToolTip(QStringLiteral("Обновить данные"));
    btnPrint = pins::Button(this, "btnPrint", QStringLiteral("Печать"));
    btnReserve = pins::Button(this, "btnReserve", QStringLiteral("Резерв терминала"));
    tbGroups = Named(new QToolBox(this), "tbGroups");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnRefresh, btnPrint, btnReserve})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(tbGroups, 1);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { RefreshClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { GuardedAction([this] { PrintClick(); }); });
    connect(btnReserve, &QPushButton::clicked, this, [this] { GuardedAction([this] { ReserveClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { RefreshClick(); }); });
}

void TfmPincodeSummary::RefreshClick()
{
    // The request comes before any change, so that an exception from it would leave the old answer
    // and its pages in place together.
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({}, QStringLiteral("get_summary_pincode"), false);
    FRes = std::move(a);
    while (tbGroups->count() > 0) {
        // removeItem takes the page out without deleting it, so the pointer is fetched first and
        // the page is deleted here. The remaining pages move up, which is why the index stays 0.
        QWidget* page = tbGroups->widget(0);
        tbGroups->removeItem(0);
        delete page;
    }
    const uCMD_::TResultFields* t = FRes->Table.get();
    // No table, or one with three columns or fewer, gives no pages. The tool box takes over each
    // table it is given.
    for (int col = 3; t && col < t->ColCount; ++col)
        tbGroups->addItem(GroupTable(*t, col), t->ColRName.value(col));
    if (tbGroups->count() > 0)
        tbGroups->setCurrentIndex(0);
}

QString TfmPincodeSummary::SummaryText() const
{
    QString text;
    const uCMD_::TResultFields* t = FRes ? FRes->Table.get() : nullptr;
    for (int col = 3; t && col < t->ColCount; ++col) {
        // The heading is written even when the group has no rows to list, and the numbering starts
        // again from 1 under it.
        text += QLatin1Char(' ') + t->ColRName.value(col) + QLatin1Char(':') + kBreak;
        int n = 0;
        for (int r = 0; r < t->RowCount; ++r) {
            const QString value = t->Cell(r, col);
            if (value == QLatin1String("0"))
                continue;
            ++n;
            // All arguments go in by one call, so a percent sign followed by a digit in a server
            // text or in the text so far is not taken for a placeholder. rightJustified(5) pads on
            // the left, 42 becoming three spaces and 42, and leaves longer values whole.
            text = QStringLiteral("%1   %2   %3     %4  %5")
                       .arg(text, t->Cell(r, 0).rightJustified(5), t->Cell(r, 1).rightJustified(5),
                            t->Cell(r, 2).rightJustified(5), value.rightJustified(5))
                + QLatin1Char(' ') + QString::number(n) + kBreak + QStringLiteral("-------------------------") + kBreak;
        }
    }
    return text;
}

void TfmPincodeSummary::PrintClick()
{
    TReport report;
    QString err;
    if (!report.LoadFromXml(QByteArray(kSummaryReport), QString(), err)) {
        ShowError(err);
        return;
    }
    // The report's lines end with a line feed alone; the text keeps its own pairs for whoever reads it.
    QString shown = SummaryText();
    shown.replace(kBreak, QStringLiteral("\n"));
    // The source and field names must match the placeholder [udsResShow.value1] of the template;
    // the whole text is the one value of one row.
    report.AddDataSource(TReportDataSource::FromValues(QStringLiteral("udsResShow"), {{QStringLiteral("value1"), shown}}));
    if (!report.ShowPreview(this, err))
        ShowError(err);
}

void TfmPincodeSummary::ReserveClick()
{
    TfmPinReserve dialog(this);
    ExecModal(dialog);
}
