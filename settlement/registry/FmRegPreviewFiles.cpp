#include "settlement/registry/FmRegPreviewFiles.h"

#include "core/MessageBoxes.h"
#include "core/UserFolders.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/DesktopService.h"
#include "platform/workbook/Workbook.h"
#include "settlement/registry/RegistryText.h"
#include "shell/CellFillDelegate.h"
#include "shell/GridExportSource.h"
#include "shell/GridPrintPreview.h"
#include "shell/ModalRunner.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QColor TFmPreviewFiles::RowFill(int row, int currentRow)
{
    if (row == currentRow)
        return SelectedRow;
    return row % 2 == 0 ? OddRow : QColor(Qt::white);
}

TFmPreviewFiles::TFmPreviewFiles(const QString& path, const QString& dayText, const QString& caption,
                                 QWidget* parent)
    : QDialog(parent), FPath(path), FDay(dayText), FCaption(caption)
{
    setObjectName(QStringLiteral("FmPreviewFiles"));
    setWindowTitle(path);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    chkRealSize = new QCheckBox(QStringLiteral("Установить реальный размер колонок"), this);
    chkRealSize->setObjectName(QStringLiteral("chkRealSize"));
    top->addWidget(chkRealSize);
    top->addStretch(1);
    auto button = [this, top](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        top->addWidget(b);
        return b;
    };
    btnPrint = button("btnPrint", QStringLiteral("Печать"));
    btnSaveXls = button("btnSaveXls", QStringLiteral("Сохранить в Excel"));
    btnEditor = button("btnEditor", QStringLiteral("Открыть в редакторе"));
    btnClose = button("btnClose", QStringLiteral("Закрыть"));
    root->addLayout(top);

    Table = new TMemTable(this);
    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid"));
    Grid->SetTable(Table);
    QTableView* view = Grid->View();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont bold = view->horizontalHeader()->font();
    bold.setBold(true);
    view->horizontalHeader()->setFont(bold);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->setItemDelegate(new TCellFillDelegate(
        [](const QStyleOptionViewItem&, int row, int currentRow) { return RowFill(row, currentRow); }, view));
    connect(Table, &TMemTable::currentChanged, view->viewport(), qOverload<>(&QWidget::update));
    root->addWidget(Grid, 1);

    const auto guard = [](const std::function<void()>& f) {
        return [f] {
            try {
                f();
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
            }
        };
    };
    connect(chkRealSize, &QCheckBox::toggled, this, &TFmPreviewFiles::RealSizeToggled);
    connect(btnPrint, &QPushButton::clicked, this, guard([this] { PrintClick(); }));
    connect(btnSaveXls, &QPushButton::clicked, this, guard([this] { SaveXlsClick(); }));
    connect(btnEditor, &QPushButton::clicked, this, guard([this] {
                QString reason;
                if (!OpenInEditor(reason))
                    ShowError(reason);
            }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 560);
}

bool TFmPreviewFiles::Load(QString& reason)
{
    return regtext::LoadFile(FPath, *Table, reason);
}

void TFmPreviewFiles::RealSizeToggled(bool on)
{
    QHeaderView* header = Grid->View()->horizontalHeader();
    if (on) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        Grid->View()->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
}

QStringList TFmPreviewFiles::PrintHeader() const
{
    return {FCaption, QStringLiteral("за ") + FDay};
}

QStringList TFmPreviewFiles::PrintTrailer()
{
    return {QStringLiteral("                         "), QStringLiteral("   Документ подписан     "),
            QStringLiteral("      электронной        "), QStringLiteral("       подписью          "),
            QStringLiteral("         ФИО             ")};
}

void TFmPreviewFiles::PrintClick()
{
    TGridPrintOptions options;
    options.HeaderLines = PrintHeader();
    options.TrailerLines = PrintTrailer();
    options.OptimalWidths = true;
    ShowGridPrintPreview(*Grid->Model(), GridPrintColumns(*Grid), GridPrintRows(*Grid), FCaption, this, {}, options);
}

void TFmPreviewFiles::SaveXlsClick()
{
    ExportGridToChosenXls(*Grid, this);
}

namespace {

bool AllDigits(const QString& v)
{
    if (v.isEmpty())
        return false;
    for (QChar c : v)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

bool TFmPreviewFiles::OpenInEditor(QString& reason, QString* written)
{
    TWorkbook book(QFileInfo(FPath).completeBaseName());
    const int fields = Table->Active() ? Table->FieldCount() : 0;
    const int rows = Table->Active() ? Table->RecordCount() : 0;
    for (int f = 0; f < fields; ++f)
        book.SetValue(0, f, Table->Field(f).Name);
    for (int f = 0; f < fields; ++f) {
        bool textColumn = false;
        for (int r = 0; r < rows; ++r) {
            const QString v = Table->Cell(r, f).toString();
            if (v.size() == 20 && AllDigits(v)) {
                // An account number: all its digits, never a rounded number.
                book.SetValue(r + 1, f, v);
                textColumn = true;
                continue;
            }
            const qsizetype comma = v.indexOf(u',');
            bool ok = false;
            if (comma > 0 && v.size() - comma - 1 == 2) {
                const double d = QString(v).replace(u',', u'.').toDouble(&ok);
                if (ok) {
                    book.SetValue(r + 1, f, d);
                    book.SetNumberFormat({r + 1, f, r + 1, f}, QStringLiteral("0.00"));
                    continue;
                }
            }
            if (v.size() < 16 && AllDigits(v)) {
                book.SetValue(r + 1, f, v.toLongLong());
                continue;
            }
            book.SetValue(r + 1, f, v);
        }
        if (textColumn)
            book.SetNumberFormat({1, f, qMax(1, rows), f}, QStringLiteral("@"));
        int width = Table->Field(f).Name.size();
        for (int r = 0; r < qMin(rows, 500); ++r)
            width = qMax(width, int(Table->Cell(r, f).toString().size()));
        book.SetColumnWidth(f, qMin(60, width + 2));
    }
    QString folder = PathTemporary();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString path = folder + QFileInfo(FPath).completeBaseName() + QStringLiteral(".xlsx");
    if (!book.SaveAs(path, reason))
        return false;
    if (written)
        *written = path;
    if (!ui::desktop().openFile(path)) {
        reason = QStringLiteral("Не удалось открыть файл ") + path;
        return false;
    }
    return true;
}

bool RegPreview(const QString& path, const QString& dayText, const QString& caption, QString& reason, QWidget* parent)
{
    TFmPreviewFiles preview(path, dayText, caption, parent);
    if (!preview.Load(reason))
        return false;
    ExecModal(preview);
    return true;
}
