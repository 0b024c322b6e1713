#include "settlement/registry/FmRegPreviewFiles.h"

#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/text/TextUtils.h"
#include "platform/ui/DesktopService.h"
#include "platform/workbook/SheetStream.h"
#include "platform/workbook/Workbook.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegStorage.h"
#include "settlement/registry/RegistryJob.h"
#include "settlement/registry/RegistryTableModel.h"
#include "settlement/registry/SizeLimitText.h"
#include "shell/ModalRunner.h"
#include "shell/export/GridExportSource.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/lists/CellFillDelegate.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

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
                // A stop asked for by the user needs no box.
                if (!OpenInEditor(reason) && !reason.isEmpty())
                    ShowError(reason);
            }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 560);
}

qint64 TFmPreviewFiles::MaxShownLines(qint64 fileBytes, int rowHeight)
{
    // The view places its rows by a pixel count of int.
    const qint64 placed = std::numeric_limits<int>::max() / std::max(rowHeight, 1) - 1;
    return std::min(placed, std::max(AlwaysShownLines, fileBytes / BytesPerShownLine));
}

bool TFmPreviewFiles::Load(QString& reason)
{
    // Finding the lines of a large file takes a while.
    regexchange::TWaitScope wait(QStringLiteral("Подождите пожалуйста"));
    const qint64 maxRows = MaxShownLines(QFileInfo(FPath).size(), View->verticalHeader()->defaultSectionSize());
    if (!Model->Load(FPath, regstorage::RegistryLimits().EntryBytes, DecimalSeparator(), reason, maxRows))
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
    if (Model->rowCount() < SortWaitRows) {
        Model->sort(column, order);
    } else {
        // Ordered on a worker behind the wait window, how far it is shown; a stop leaves the registry as it was.
        TRegistryJob job(QStringLiteral("Сортировка реестра"));
        std::vector<int> sorted;
        std::atomic<double> done{0};
        QTimer told;
        told.setInterval(TRegistryJob::ShowEveryMs / 2);
        connect(&told, &QTimer::timeout, &told, [&] {
            job.SetState(QStringLiteral("Выполнено %1%").arg(int(done * 100)));
        });
        told.start();
        const TRegistryTableModel* model = Model;
        const bool finished = job.RunOnWorker([&](const std::atomic<bool>& stop) {
            sorted = model->SortedOrder(column, order, &stop, &done);
        });
        if (!finished || sorted.empty())
            return;
        Model->ApplyOrder(std::move(sorted));
    }
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

void TFmPreviewFiles::RealSizeToggled(bool on)
{
    QHeaderView* header = View->horizontalHeader();
    if (on) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        // The view's own fitting asks column after column for the same rows, decoding every line once a column.
        const std::vector<int> widths = ContentWidths(View->rowAt(0));
        for (int c = 0; c < int(widths.size()); ++c)
            View->setColumnWidth(c, widths[size_t(c)]);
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

std::vector<int> TFmPreviewFiles::ContentWidths(int first) const
{
    const int columns = Model->columnCount();
    std::vector<int> widths(size_t(std::max(columns, 0)));
    const QHeaderView* header = View->horizontalHeader();
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = header->sectionSizeHint(c);
    // Each row read once, as many as the view itself would measure.
    const QFontMetrics metrics(View->font());
    first = std::max(first, 0);
    const int last = std::min(Model->rowCount(), first + FittedRows);
    for (int r = first; r < last; ++r) {
        const QStringList cells = Model->ShownRow(r);
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            const QString& text = cells[c];
            const int width = metrics.horizontalAdvance(
                text.size() > ShownCellLength ? text.left(ShownCellLength) + QChar(0x2026) : text);
            // As the cells are drawn: 5 pixels in, 2 kept free at the right, and the grid line.
            widths[size_t(c)] = std::max(widths[size_t(c)], width + 8);
        }
    }
    return widths;
}

bool TFmPreviewFiles::CanPrint(QString& reason) const
{
    const qint64 cells = qint64(Model->rowCount()) * Model->columnCount();
    const qint64 bytes = Model->Table().TextBytes();
    if (cells <= MaxPrintedCells && bytes <= MaxPrintedBytes)
        return true;
    reason = QStringLiteral("Реестр слишком велик для печати: ")
             + (cells > MaxPrintedCells ? QStringLiteral("ячеек ") + QString::number(cells)
                                              + QStringLiteral(", печатается не больше ")
                                              + QString::number(MaxPrintedCells)
                                        : QStringLiteral("файл ") + SizeLimitText(bytes)
                                              + QStringLiteral(", печатается не больше ")
                                              + SizeLimitText(MaxPrintedBytes))
             + QStringLiteral(". Сохраните его в Excel или откройте в редакторе.");
    return false;
}

QList<TGridPrintColumn> TFmPreviewFiles::PrintColumns() const
{
    // Fitted here, row by row, rather than by the print's own measure of one column after another.
    QList<TGridPrintColumn> columns;
    const std::vector<int> widths = ContentWidths(0);
    for (int c = 0; c < Model->columnCount(); ++c)
        columns.append({c, QString(), widths[size_t(c)], false});
    return columns;
}

TGridPrintOptions TFmPreviewFiles::PrintOptions() const
{
    TGridPrintOptions options;
    options.HeaderLines = PrintHeader();
    options.TrailerLines = PrintTrailer();
    return options;
}

void TFmPreviewFiles::PrintClick()
{
    QString reason;
    if (!CanPrint(reason)) {
        ShowError(reason);
        return;
    }
    ShowGridPrintPreview(*Model, PrintColumns(), AllPrintRows(*Model), FCaption, this, {}, PrintOptions());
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

// One cell of the editor's sheet as the spreadsheet program is to read it; false with the reason.
bool WriteEditorCell(TSheetStream& sheet, int row, int col, const QString& v, QChar decimal, bool& keptText,
                     QString& error)
{
    if (v.size() == 20 && AllDigits(v)) {
        // An account number: all its digits, never a rounded number.
        keptText = true;
        return sheet.KeptText(row, col, v, error);
    }
    const qsizetype point = v.indexOf(decimal);
    if (point > 0 && v.size() - point - 1 == 2) {
        bool ok = false;
        const double d = QString(v).replace(point, 1, u'.').toDouble(&ok);
        if (ok)
            return sheet.Amount(row, col, d, error);
    }
    // A code with a leading zero ("044525225") is text: as a number it would lose the zero.
    if (v.size() < 16 && AllDigits(v) && (v.size() == 1 || v.front() != u'0'))
        return sheet.Number(row, col, double(v.toLongLong()), error);
    return sheet.Text(row, col, v, error);
}

} // namespace

QString TFmPreviewFiles::EditorPath() const
{
    QString folder = PathTemporary();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QFileInfo(FPath).completeBaseName() + QStringLiteral(".xlsx");
}

bool TFmPreviewFiles::OpenInEditor(QString& reason, QString* written)
{
    const int fields = Model->columnCount();
    const int rows = Model->rowCount();
    // The titles take the sheet's first row; a cut registry would read as a whole one.
    if (rows > TWorkbook::MaxRows - 1) {
        reason = QStringLiteral("Реестр не помещается на лист редактора: строк ") + QString::number(rows)
                 + QStringLiteral(", а лист вмещает не больше ") + QString::number(TWorkbook::MaxRows - 1)
                 + QStringLiteral(" строк под строкой названий колонок (") + QString::number(TWorkbook::MaxRows)
                 + QStringLiteral(" строк всего)");
        return false;
    }
    const QString path = EditorPath();
    // Fed to the file in small steps from the event loop, so that the wait window repaints and can stop it:
    // a stopped file is dropped, the one written before (if any) and the registry stay as they were.
    TRegistryJob job(QStringLiteral("Открытие реестра в редакторе"));
    // Row after row, each row read once and gone to disk before the next: what is held stays near a row.
    TSheetStream sheet;
    if (!sheet.Open(path, QFileInfo(FPath).completeBaseName(), reason))
        return false;
    QString why;
    bool writeFailed = false;
    const auto failed = [&reason, &path, &why] {
        reason = QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") + why;
        return false;
    };
    std::vector<int> widths(size_t(fields), 0);
    std::vector<bool> keptText(size_t(fields), false);
    for (int f = 0; f < fields; ++f) {
        const QString& title = Model->Table().Columns().at(f);
        widths[size_t(f)] = int(title.size());
        if (!sheet.Text(0, f, title, why))
            return failed();
    }
    const QChar decimal = DecimalSeparator();
    const QString total = QString::number(rows);
    int r = 0;
    const bool finished = job.RunInSteps([&] {
        if (r >= rows)
            return false;
        const QStringList cells = Model->ShownRow(r);
        for (int f = 0; f < fields && f < cells.size(); ++f) {
            bool kept = false;
            if (!WriteEditorCell(sheet, r + 1, f, cells[f], decimal, kept, why)) {
                writeFailed = true;
                return false;
            }
            if (kept)
                keptText[size_t(f)] = true;
            if (r < WidthRows)
                widths[size_t(f)] = std::max(widths[size_t(f)], int(cells[f].size()));
        }
        ++r;
        if (r % 1000 == 0 || r == rows)
            job.SetState(QStringLiteral("Строка %1 из %2").arg(r).arg(total));
        return r < rows;
    });
    if (writeFailed)
        return failed();
    if (!finished) {
        reason.clear();
        return false;
    }
    for (int f = 0; f < fields; ++f)
        sheet.SetColumn(f, std::min(60, widths[size_t(f)] + 2), keptText[size_t(f)]);
    // Packing the workbook takes a moment of its own; the window stays painted meanwhile. Past this point the
    // file is finished whatever is pressed.
    job.SetState(QStringLiteral("Сохранение файла"));
    bool closed = false;
    job.RunOnWorker([&](const std::atomic<bool>&) { closed = sheet.Close(reason); });
    if (!closed)
        return false;
    // The editor's copy lies in the data folder: the registry's payments are its user's only.
    KeepDataFilePrivate(path);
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
