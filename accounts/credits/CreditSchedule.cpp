/*
 * Copies an answer table into a dialog's own memory table, shows it in a grid and sums the payment
 * columns in the footer. ShowTable is the entry: it builds the window on the stack, runs Prepare,
 * and opens the window modally if that succeeds. Prepare must bind the grid before CalcTotals,
 * which walks the grid's fields to place the footer texts. The sums come from cell texts read
 * through ScheduleCellAmount, so a cell that is no number adds zero instead of stopping the count.
 */
#include "accounts/credits/CreditSchedule.h"

#include "accounts/zenks/HistoryBalanceData.h"
#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridFooter.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/export/GridExportSource.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kNum = QStringLiteral("num");
// The order is tied to the totals array in CalcTotals: index 0 adds to FMainDebt, 1 to
// FInterestCharges, 2 to FAmountPayment.
const QStringList kTotals{QStringLiteral("main_debt"), QStringLiteral("interest_charges"),
                          QStringLiteral("amount_payment")};

// $0055D5FF
const QColor kFooterColor(255, 213, 85);

} // namespace

Currency ScheduleCellAmount(const QString& text)
{
    QString s = text.trimmed();
    // With "," as the separator, "1234.50" becomes "1234,50" and passes the scan; "1 234.50" stops
    // at the inner space and "1.2.3" at the second separator, so both count as zero.
    s.replace(u'.', DecimalSeparator());
    // One separator at most, digits on at least one side, an optional sign: what a floating number reads as.
    const QChar sep = DecimalSeparator();
    qsizetype i = s.startsWith(u'-') || s.startsWith(u'+') ? 1 : 0;
    bool digits = false;
    bool separator = false;
    for (; i < s.size(); ++i) {
        // isDigit also accepts digits of other scripts; the bound of 128 leaves 0 to 9.
        if (s.at(i).isDigit() && s.at(i).unicode() < 128)
            digits = true;
        else if (s.at(i) == sep && !separator)
            separator = true;
        else
            return {};
    }
    // A lone sign or separator gets through the loop, so it is turned away here.
    if (!digits)
        return {};
    return Currency::parse(s).value_or(Currency{});
}

TFmPreviewTable::TFmPreviewTable(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FmPreviewTable"));
    resize(820, 480);
    lblInfo = CreateHeaderBand(QStringLiteral("График платежей"), this, QStringLiteral("lblInfo"));
    FTable = new TMemTable(this);
    DBGrid = new TGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    btnExport = new QPushButton(QStringLiteral("Экспортировать в XLS"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnExport);
    buttons->addStretch(1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblInfo);
    root->addWidget(DBGrid, 1);
    root->addLayout(buttons);
    connect(btnExport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExportClick(); }); });
}

TFmPreviewTable::~TFmPreviewTable()
{
    // The table and the grid are both children of the dialog and are destroyed after this body, so
    // the grid lets go of the table while both still exist.
    DBGrid->SetTable(nullptr);
}

bool TFmPreviewTable::Prepare(const QString& caption, const IDataSetPtr& table)
{
    setWindowTitle(caption);
    QString err;
    if (!table) {
        ShowError(QStringLiteral("Нет таблицы для просмотра"));
        return false;
    }
    if (!CopyTo(table, *FTable, nullptr, err)) {
        ShowError(err);
        return false;
    }
    DBGrid->SetTable(FTable);
    FTable->First();
    TFace::SetColumnsNames(*DBGrid, QString(), table);
    DBGrid->FitColumnsToContents(300);
    // The columns fill the window.
    DBGrid->View()->horizontalHeader()->setStretchLastSection(true);
    DBGrid->SetFooterVisible(true);
    const int num = DBGrid->FindColumn(kNum);
    const int footerWidth = DBGrid->fontMetrics().horizontalAdvance(QStringLiteral("ИТОГО:")) + 16;
    // The number column may be narrower than its footer word, so it is widened to fit but never
    // narrowed.
    if (num >= 0 && DBGrid->ColumnWidth(num) < footerWidth)
        DBGrid->SetColumnWidth(num, footerWidth);
    if (auto* footer = DBGrid->findChild<TGridFooter*>()) {
        QPalette p = footer->palette();
        p.setColor(QPalette::Button, kFooterColor);
        footer->setPalette(p);
    }
    CalcTotals();
    return true;
}

void TFmPreviewTable::CalcTotals()
{
    // Totals restart from zero, because CalcTotals runs in Prepare and again at each show event.
    FMainDebt = FInterestCharges = FAmountPayment = Currency{};
    Currency* totals[] = {&FMainDebt, &FInterestCharges, &FAmountPayment};
    if (FTable->Active()) {
        for (int t = 0; t < kTotals.size(); ++t) {
            const int f = FTable->FindField(kTotals[t]);
            // A column the answer lacks gives a negative f, the loop does not run and that total
            // stays zero.
            for (int r = 0; f >= 0 && r < FTable->RecordCount(); ++r)
                *totals[t] += ScheduleCellAmount(FTable->Cell(r, f).toString());
        }
        FTable->First();
    }
    for (int f = 0; f < DBGrid->FieldCount(); ++f) {
        const QString name = DBGrid->FieldName(f);
        const int t = int(kTotals.indexOf(name));
        if (name == kNum)
            DBGrid->SetFooter(f, TFooterKind::Text, QStringLiteral("ИТОГО:"));
        else if (t >= 0)
            DBGrid->SetFooter(f, TFooterKind::Text, history::FormatAmount(*totals[t], DecimalSeparator()));
        else
            DBGrid->SetFooter(f, TFooterKind::None);
    }
}

void TFmPreviewTable::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CalcTotals();
}

void TFmPreviewTable::btnExportClick() { ExportGridToChosenXls(*DBGrid, this); }

void ShowTable(const QString& caption, const IDataSetPtr& table, QWidget* parent)
{
    TFmPreviewTable window(parent);
    if (dmApi)
        dmApi->SetFormLang(&window);
    // Prepare comes after SetFormLang, so the caption and column names it sets are applied last.
    if (!window.Prepare(caption, table))
        return;
    ExecModal(window);
}
