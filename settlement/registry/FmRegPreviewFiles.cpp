#include "settlement/registry/FmRegPreviewFiles.h"

#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/text/TextUtils.h"
#include "platform/ui/DesktopService.h"
#include "platform/workbook/Workbook.h"
#include "settlement/registry/RegStorage.h"
#include "settlement/registry/RegistryTableModel.h"
#include "shell/ModalRunner.h"
#include "shell/export/GridExportSource.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/lists/CellFillDelegate.h"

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
                                 const TRegistryHeading& heading, QWidget* parent)
    : QDialog(parent), FPath(path), FDay(dayText), FCaption(caption), FSigner(heading.Signer)
{
    setObjectName(QStringLiteral("FmPreviewFiles"));
    // The file lies in the unpacking folder under a name of no meaning to the user.
    setWindowTitle(heading.Name.isEmpty() ? QFileInfo(path).fileName() : heading.Name);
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

    Model = new TRegistryTableModel(this);
    View = new QTableView(this);
    View->setObjectName(QStringLiteral("DBGrid"));
    View->setModel(Model);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->verticalHeader()->setDefaultSectionSize(View->fontMetrics().height() + 6);
    QHeaderView* header = View->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &TFmPreviewFiles::TitleClick);
    QTableView* view = View;
    auto* cells = new TCellFillDelegate(
        [view](const QStyleOptionViewItem&, int row, int) { return RowFill(row, view->currentIndex().row()); }, view);
    cells->SetShownLength(ShownCellLength);
    view->setItemDelegate(cells);
    // (the view's own Ctrl+C copies the current cell's whole text, cut or not)
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view->viewport(),
            qOverload<>(&QWidget::update));
    root->addWidget(View, 1);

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
    if (!Model->Load(FPath, regstorage::RegistryLimits().EntryBytes, DecimalSeparator(), reason))
        return false;
    if (Model->rowCount() > 0)
        View->setCurrentIndex(Model->index(0, 0));
    return true;
}

void TFmPreviewFiles::TitleClick(int column)
{
    QHeaderView* header = View->horizontalHeader();
    // Up at the first click on a title, then down and up in turn.
    const Qt::SortOrder order = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
                                        && header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    Model->sort(column, order);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

void TFmPreviewFiles::RealSizeToggled(bool on)
{
    QHeaderView* header = View->horizontalHeader();
    if (on) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        View->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
}

QStringList TFmPreviewFiles::PrintHeader() const
{
    return {FCaption, QStringLiteral("за ") + FDay};
}

QStringList TFmPreviewFiles::PrintTrailer() const
{
    QString name = QStringLiteral("         ФИО             ");
    if (!FSigner.trimmed().isEmpty())
        name.replace(QStringLiteral("ФИО"), FSigner.trimmed());
    return {QStringLiteral("                         "), QStringLiteral("   Документ подписан     "),
            QStringLiteral("      электронной        "), QStringLiteral("       подписью          "), name};
}

void TFmPreviewFiles::PrintClick()
{
    TGridPrintOptions options;
    options.HeaderLines = PrintHeader();
    options.TrailerLines = PrintTrailer();
    options.OptimalWidths = true;
    QList<TGridPrintColumn> columns;
    for (int c = 0; c < Model->columnCount(); ++c)
        columns.append({c, QString(), View->columnWidth(c), false});
    ShowGridPrintPreview(*Model, columns, AllPrintRows(*Model), FCaption, this, {}, options);
}

void TFmPreviewFiles::SaveXlsClick()
{
    std::vector<int> widths;
    for (int c = 0; c < Model->columnCount(); ++c)
        widths.push_back(View->columnWidth(c));
    ExportToChosenXls(TRegistryExportSource(*Model, widths), this);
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
    const int fields = Model->columnCount();
    const int rows = Model->rowCount();
    for (int f = 0; f < fields; ++f)
        book.SetValue(0, f, Model->Table().Columns().at(f));
    const QChar decimal = DecimalSeparator();
    for (int f = 0; f < fields; ++f) {
        bool textColumn = false;
        for (int r = 0; r < rows; ++r) {
            const QString v = Model->Cell(r, f);
            if (v.size() == 20 && AllDigits(v)) {
                // An account number: all its digits, never a rounded number.
                book.SetValue(r + 1, f, v);
                textColumn = true;
                continue;
            }
            const qsizetype point = v.indexOf(decimal);
            bool ok = false;
            if (point > 0 && v.size() - point - 1 == 2) {
                const double d = QString(v).replace(point, 1, u'.').toDouble(&ok);
                if (ok) {
                    book.SetValue(r + 1, f, d);
                    book.SetNumberFormat({r + 1, f, r + 1, f}, QStringLiteral("0.00"));
                    continue;
                }
            }
            // A code with a leading zero ("044525225") is text: as a number it would lose the zero.
            if (v.size() < 16 && AllDigits(v) && (v.size() == 1 || v.front() != u'0')) {
                book.SetValue(r + 1, f, v.toLongLong());
                continue;
            }
            book.SetValue(r + 1, f, v);
        }
        if (textColumn)
            book.SetNumberFormat({1, f, qMax(1, rows), f}, QStringLiteral("@"));
        int width = int(Model->Table().Columns().at(f).size());
        for (int r = 0; r < qMin(rows, 500); ++r)
            width = qMax(width, int(Model->Cell(r, f).size()));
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

bool RegPreview(const QString& path, const QString& dayText, const QString& caption, const TRegistryHeading& heading,
                QString& reason, QWidget* parent)
{
    TFmPreviewFiles preview(path, dayText, caption, heading, parent);
    if (!preview.Load(reason))
        return false;
    ExecModal(preview);
    return true;
}
