#include "cards/pins/PincodeSummary.h"

#include "cards/pins/PinCommon.h"
#include "cards/pins/PinReserve.h"
#include "core/MessageBoxes.h"
#include "core/SessionOlderCmd.h"
#include "core/dmApi.h"
#include "platform/report/Report.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/OneCommandDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

const QString kBreak = QStringLiteral("\n\r");

// One page, one text block that grows with the summary.
const char kSummaryReport[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Сводка по пин-кодам" paper="A4" orientation="portrait" margins="15 10 10 10" font="DejaVu Sans Mono" font-size="9">
  <band type="masterdata" source="udsResShow" height="6">
    <text x="0" y="0" w="180" h="6" align="left" valign="top" grow="1">[udsResShow.value1]</text>
  </band>
</report>
)";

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
    GuardedAction([this] { RefreshClick(); });
}

void TfmPincodeSummary::RefreshClick()
{
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({}, QStringLiteral("get_summary_pincode"), false);
    FRes = std::move(a);
    while (tbGroups->count() > 0) {
        QWidget* page = tbGroups->widget(0);
        tbGroups->removeItem(0);
        delete page;
    }
    const uCMD_::TResultFields* t = FRes->Table.get();
    for (int col = 3; t && col < t->ColCount; ++col) {
        auto* scroll = new QScrollArea;
        auto* page = new QWidget;
        int n = 0;
        for (int r = 0; r < t->RowCount; ++r) {
            const QString value = t->Cell(r, col);
            if (value == QLatin1String("0"))
                continue;
            ++n;
            const int y = 25 + 16 * (n - 1);
            // Odd items blue, even ones dark teal.
            const QString colour = n % 2 == 1 ? QStringLiteral("rgb(0,0,253)") : QStringLiteral("rgb(0,64,128)");
            auto place = [&](const QString& text, int x, int width) {
                auto* label = new QLabel(text, page);
                label->setStyleSheet(QStringLiteral("color: %1").arg(colour));
                label->setGeometry(x, y, width, 16);
            };
            place(QString::number(n), 4, 24);
            place(t->Cell(r, 0), 30, 180);
            place(t->Cell(r, 1), 200, 180);
            place(t->Cell(r, 2), 400, 180);
            place(value, 600, 180);
        }
        page->setMinimumSize(800, 25 + 16 * n + 8);
        scroll->setWidget(page);
        scroll->setObjectName(QStringLiteral("tsGroup%1").arg(col - 2));
        tbGroups->addItem(scroll, t->ColRName.value(col));
    }
    if (tbGroups->count() > 0)
        tbGroups->setCurrentIndex(0);
}

QString TfmPincodeSummary::SummaryText() const
{
    QString text;
    const uCMD_::TResultFields* t = FRes ? FRes->Table.get() : nullptr;
    for (int col = 3; t && col < t->ColCount; ++col) {
        text += QLatin1Char(' ') + t->ColRName.value(col) + QLatin1Char(':') + kBreak;
        int n = 0;
        for (int r = 0; r < t->RowCount; ++r) {
            const QString value = t->Cell(r, col);
            if (value == QLatin1String("0"))
                continue;
            ++n;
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
    report.AddDataSource(TReportDataSource::FromValues(QStringLiteral("udsResShow"), {{QStringLiteral("value1"), shown}}));
    if (!report.ShowPreview(this, err))
        ShowError(err);
}

void TfmPincodeSummary::ReserveClick()
{
    TfmPinReserve dialog(this);
    ExecModal(dialog);
}
