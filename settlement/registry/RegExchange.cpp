/*
 * Runs the day journal of registry exchange procedures: a date that reads becomes FDay and starts
 * a refresh, and BuildRequest turns that day into the list request whose rows fill the grid.
 * Drawing, size hints, row colours and export share one test, HasStatus: a row with a status code
 * gets the journal's own look and words, any other row keeps the grid's. The row actions work on
 * the table's current record and name a procedure by its step, together with FDay. The direction
 * codes run opposite to the captions: "out" is shown and handled as incoming, "in" as outgoing.
 */
#include "settlement/registry/RegExchange.h"

#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "settlement/registry/FmEdRegExchangeIn.h"
#include "settlement/registry/FmEdRegExchangeOut.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegStatus.h"
#include "settlement/registry/ReviewRegistry.h"
#include "settlement/registry/RevokedCertificates.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/export/GridExportSource.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace {

const QString kListCmd = QStringLiteral("getlist_registries_exchange_procedures");

// A cell as text; a typed date and time in the journal's form.
QString CellValue(const TMemTable& table, int row, int field)
{
    // The type is checked before converting because toString() of a QDateTime would give Qt's ISO
    // text with a "T" between date and time, not the journal's blank.
    const QVariant v = table.Cell(row, field);
    return v.metaType() == QMetaType::fromType<QDateTime>() ? TfmRegExchange::DateTimeText(v.toDateTime())
                                                             : v.toString();
}

// Looks the field up by name on each call and gives an empty string for an unknown field or a row
// out of range, so callers can pass both unchecked.
QString Field(const TMemTable& table, int row, const char* name)
{
    const int f = table.FindField(QLatin1String(name));
    if (f < 0 || row < 0 || row >= table.RecordCount())
        return QString();
    return CellValue(table, row, f);
}

// The gate for the journal's own treatment of a row. The delegate, the row colour hook and the
// export source all ask it, so a change here moves the three together and the sheet keeps matching
// the screen.
bool HasStatus(const TMemTable& table, int row)
{
    const int f = table.FindField(QStringLiteral("status_code"));
    return f >= 0 && row >= 0 && row < table.RecordCount() && !table.Cell(row, f).toString().isEmpty();
}

// The journal's own drawing of a procedure's cells: the colours of the model, a darker mark for the focused
// cell of today's rows, the status icon, the direction's words and "none" left empty.
class TRegExchangeDelegate : public QStyledItemDelegate
{
public:
    // The view becomes the parent because setItemDelegate does not take ownership. The screen is
    // kept only as a pointer, read at paint time for its day and clock, so it has to outlive the
    // painting.
    TRegExchangeDelegate(TfmRegExchange* screen, QTableView* view) : QStyledItemDelegate(view), FScreen(screen) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const TMemTableModel*>(index.model());
        const int field = TMemTableModel::FieldOfColumn(index.column());
        // Columns without a table field and rows without a status go to the standard painter,
        // which keeps its own handling of them.
        if (!model || !model->Table() || field < 0 || !HasStatus(*model->Table(), index.row())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        try {
            const TMemTable& table = *model->Table();
            // The colour roles may hold nothing; value<QColor>() then gives an invalid colour,
            // which the isValid() checks below replace from the palette.
            QColor background = index.data(Qt::BackgroundRole).value<QColor>();
            QColor text = index.data(Qt::ForegroundRole).value<QColor>();
            const bool focused = option.state & QStyle::State_HasFocus;
            // Focus overrides the model's colours, but only if the start time reads and the day is
            // today. On any other day `readable` stays false and the focused cell looks like its
            // neighbours.
            if (focused) {
                bool readable = false;
                const bool passed =
                    TfmRegExchange::Passed(Field(table, index.row(), "time_start"), FScreen->Day(), FScreen->Now(),
                                           readable);
                if (readable) {
                    background = TfmRegExchange::MoneyGreen;
                    text = passed ? TfmRegExchange::PassedText : QColor(Qt::black);
                }
            }
            // Otherwise the grid's own colours, the selection's among them.
            const bool selected = option.state & QStyle::State_Selected;
            // Runs after the focus step, so the palette fills in only what neither the model nor
            // the focus has set. Selection comes before the alternate-row shade.
            if (!background.isValid())
                background = option.palette.color(selected ? QPalette::Highlight
                                                   : (option.features & QStyleOptionViewItem::Alternate)
                                                       ? QPalette::AlternateBase
                                                       : QPalette::Base);
            if (!text.isValid())
                text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
            painter->fillRect(option.rect, background);
            const QString name = table.Field(field).Name;
            if (name.compare(QLatin1String("status_code"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                int code = table.Cell(index.row(), field).toString().toInt(&ok);
                // The bounds are those of StatusIcon's table, 0 to 8; text that is not a number
                // and codes outside them are drawn as 0, not defined.
                if (!ok || code < 0 || code > 8)
                    code = 0;
                const QIcon icon = TfmRegExchange::StatusIcon(code);
                // The icon is at most 16 pixels and leaves 2 pixels of the row's height free: a
                // row 24 high gives min(16, 22) = 16, a row 14 high gives 12. Half of the side is
                // then taken off the cell's centre to place it.
                const int side = qMin(16, option.rect.height() - 2);
                const QRect r(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
                icon.paint(painter, r);
                // The status cell ends here, otherwise the number itself would be written over the
                // icon.
                return;
            }
            painter->setPen(text);
            painter->setFont(option.font);
            painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              Shown(table, index, field));
        } catch (...) {
            // A cell that cannot be drawn stays as it is.
        }
    }

    // Fitted to the words drawn, not to the answer's codes behind them ("in" is "Исходящий реестр").
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto* model = qobject_cast<const TMemTableModel*>(index.model());
        const int field = TMemTableModel::FieldOfColumn(index.column());
        if (!model || !model->Table() || field < 0 || !HasStatus(*model->Table(), index.row()))
            return size;
        const QString shown = Shown(*model->Table(), index, field);
        // The 4 makes up for the 2 pixels paint() takes off the text at each side, the 6 is spare
        // room. The larger of both widths wins, so the standard hint is never narrowed.
        size.setWidth(qMax(size.width(), QFontMetrics(option.font).horizontalAdvance(shown) + 4 + 6));
        return size;
    }

private:
    static QString Shown(const TMemTable& table, const QModelIndex& index, int field)
    {
        // The direction is taken from the raw cell, since CellText compares it with the exact
        // codes "in" and "out". The other fields go in as the model displays them, so its
        // formatting is kept.
        const QString name = table.Field(field).Name;
        return name.compare(QLatin1String("inout"), Qt::CaseInsensitive) == 0
                   ? TfmRegExchange::CellText(name, table.Cell(index.row(), field).toString())
                   : TfmRegExchange::CellText(name, index.data(Qt::DisplayRole).toString());
    }

    TfmRegExchange* FScreen;
};

// The journal's grid for the spreadsheet: the rows the journal draws itself carry the texts it shows, the
// status code as its caption.
class TJournalExportSource final : public IGridExportSource
{
public:
    // The shown rows are copied once, here, to map an export record to its table row. The grid is
    // held by reference, so the source must not outlive it, and rows shown later are not in the
    // map.
    explicit TJournalExportSource(const TGrid& grid) : FGrid(grid), FRows(grid), FShownRows(grid.ShownRows()) {}

    int columnCount() const override { return FRows.columnCount(); }
    TExportColumn column(int column) const override
    {
        TExportColumn c = FRows.column(column);
        // The columns whose cells are replaced by words are declared as text, or the type would
        // contradict a status caption or an emptied date.
        if (isShownColumn(c.fieldName))
            c.fieldType = TExportFieldType::String;
        return c;
    }
    bool showsTitles() const override { return FRows.showsTitles(); }
    int recordCount() const override { return FRows.recordCount(); }
    TExportCell cell(int record, int column) const override
    {
        TExportCell c = FRows.cell(record, column);
        const TMemTable* table = FGrid.Table();
        // A record is a position among the shown rows, not a table row. With shown rows 4, 7, 9,
        // record 1 reads table row 7; a record outside the map becomes -1, which HasStatus turns
        // down.
        const int row = record >= 0 && size_t(record) < FShownRows.size() ? FShownRows[size_t(record)] : -1;
        if (!table || column < 0 || column >= table->FieldCount() || !HasStatus(*table, row))
            return c;
        const QString name = table->Field(column).Name;
        if (!isShownColumn(name))
            return c;
        const QString raw = CellValue(*table, row, column);
        // A status that does not read as a number becomes 0 through toInt() and gets the caption
        // of that code.
        const QString shown = name.compare(QLatin1String("status_code"), Qt::CaseInsensitive) == 0
                                  ? RegStatusToString(raw.trimmed().toInt())
                                  : TfmRegExchange::CellText(name, raw);
        // All three forms of the cell get the same words, so it does not matter which of them is
        // read: none still holds the raw code.
        c.value = shown;
        c.text = shown;
        c.displayText = shown;
        return c;
    }
    bool fieldValue(int record, const QString& fieldName, QVariant& value) const override
    {
        // Passed through unchanged: a value asked for by field name is the grid's own, without the
        // words that cell() puts in.
        return FRows.fieldValue(record, fieldName, value);
    }
    int footerRowCount() const override { return FRows.footerRowCount(); }
    TExportFooter footer(int footerRow, int column) const override { return FRows.footer(footerRow, column); }
    TGridSelection selection() const override { return FRows.selection(); }
    void beginExport() const override { FRows.beginExport(); }
    void endExport() const override { FRows.endExport(); }

private:
    // Has to list every field that cell() rewrites, since both the column type and the cell text
    // depend on it. Names are compared without regard to case.
    static bool isShownColumn(const QString& name)
    {
        for (const char* shown : {"status_code", "inout", "fact_date", "comment"})
            if (name.compare(QLatin1String(shown), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    const TGrid& FGrid;
    TGridExportSource FRows;
    std::vector<int> FShownRows;
};

} // namespace

TfmRegExchange::TfmRegExchange(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmRegExchange::TfmRegExchange(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmRegExchange::SetClock(TClock clock)
{
    // An empty clock brings back the computer's time. The repaint is needed because whether a row
    // is greyed depends on Now(); the day and the rows stay as they are.
    FClock = std::move(clock);
    Grid()->View()->viewport()->update();
}

QDateTime TfmRegExchange::Now() const
{
    return FClock ? FClock() : QDateTime::currentDateTime();
}

// Shared by both constructors. The controls and the delegate are made before the first load is
// arranged, because SetDay writes into edtDate and the answer is drawn by the delegate.
void TfmRegExchange::build()
{
    setObjectName(QStringLiteral("fmRegExchange"));
    setWindowTitle(QStringLiteral("Реестровый обмен"));
    SetGridKey(GridKeyName);
    // The step identifies a procedure within the day; OpenProcedure finds its row again by the
    // same field.
    SetRowKeyField(QStringLiteral("step"));
    btnShow->setText(QStringLiteral("Обновить"));
    btnShow->setEnabled(false);

    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblDate", QStringLiteral("Дата:")), 0, 0);
    btnPrevDay = FilterControl<QToolButton>("btnPrevDay");
    btnPrevDay->setArrowType(Qt::LeftArrow);
    btnPrevDay->setToolTip(QStringLiteral("Предыдущий день"));
    grid->addWidget(btnPrevDay, 0, 1);
    edtDate = FilterControl<TDateField>("edtDate", QStringLiteral("Дата"));
    grid->addWidget(edtDate, 0, 2);
    btnNextDay = FilterControl<QToolButton>("btnNextDay");
    btnNextDay->setArrowType(Qt::RightArrow);
    btnNextDay->setToolTip(QStringLiteral("Следующий день"));
    grid->addWidget(btnNextDay, 0, 3);
    btnReport = FilterControl<QPushButton>("btnReport", QStringLiteral("Сформировать отчет"));
    grid->addWidget(btnReport, 0, 4);
    btnExport = FilterControl<QPushButton>("btnExport", QStringLiteral("Выгрузить в Excel"));
    grid->addWidget(btnExport, 0, 5);
    btnReview = FilterControl<QPushButton>("btnReview", QStringLiteral("Обзор по дням"));
    grid->addWidget(btnReview, 0, 6);
    // The empty column after the last button takes the spare width, which keeps the controls
    // packed to the left.
    grid->setColumnStretch(7, 1);

    pmGrid = new QMenu(this);
    // The handler is captured by value, since the connection outlives this call. Each menu handler
    // runs inside Guard, like those of the buttons below.
    const auto item = [this](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = pmGrid->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler] { Guard(handler); });
        return a;
    };
    miSkip = item("miSkip", QStringLiteral("Пропустить реестр"), [this] { SkipClick(); });
    miRegenerate = item("miRegenerate", QStringLiteral("Переформировать реестр"), [this] { RegenerateClick(); });
    pmGrid->addSeparator();
    miInfo = item("miInfo", QStringLiteral("Информация"), [this] { InfoClick(); });

    QTableView* view = Grid()->View();
    installDelegate();
    // Without tracking, mouse moves would arrive only while a button is held, and eventFilter
    // could not keep the tooltip up to date. The filter sits on the viewport because that is the
    // widget which receives the view's mouse events.
    view->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    // Colours only rows whose start time reads and whose day is today: the current record turns
    // green, a passed one gets grey text, and a row can have both. Now() is asked on each call, so
    // the result follows the clock.
    Grid()->SetRowColorHook([this](const TMemTable& table, int row, QColor& background, QColor& foreground) {
        if (!HasStatus(table, row))
            return;
        bool readable = false;
        const bool passed = Passed(Field(table, row, "time_start"), FDay, Now(), readable);
        if (!readable)
            return;
        if (row == table.RecNo())
            background = MoneyGreen;
        if (passed)
            foreground = PassedText;
    });
    // The green row depends on RecNo(), so a move of the current record changes two rows, the one
    // left and the one entered. Repainting the whole viewport covers both; qOverload<>() picks the
    // update() without arguments.
    connect(FDataSet, &TMemTable::currentChanged, view->viewport(), qOverload<>(&QWidget::update));

    connect(btnPrevDay, &QToolButton::clicked, this, [this] { Guard([this] { PrevDayClick(); }); });
    connect(btnNextDay, &QToolButton::clicked, this, [this] { Guard([this] { NextDayClick(); }); });
    connect(edtDate, &QLineEdit::textChanged, this, [this] { Guard([this] { DateTextChanged(); }); });
    connect(btnReport, &QPushButton::clicked, this, [this] { Guard([this] { ReportClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guard([this] { ExportClick(); }); });
    connect(btnReview, &QPushButton::clicked, this, [this] { Guard([this] { ReviewClick(); }); });

    // Without dmApi or its configuration the type stays empty and the revoked certificates are not
    // refreshed.
    const QString type = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Sign->SignType() : QString();
    if (type.compare(QLatin1String("SignalCom"), Qt::CaseInsensitive) == 0)
        Guard([this] {
            if (RefreshRevokedCertificates())
                MarkShow(false);
        });
    // The day's journal comes from the server once the screen may open.
    LoadAfterRightCheck(this, [this] { SetDay(Now().date()); });
    btnShow->setEnabled(true);
    // In place before the first fetch, so that the columns fit the words it draws.
    installDelegate();
}

void TfmRegExchange::installDelegate()
{
    // The layout code gives the grid its own cell painter at every fetch; the journal draws its cells itself.
    QTableView* view = Grid()->View();
    // The delegate class has no Q_OBJECT macro, so qobject_cast cannot recognise it and
    // dynamic_cast is used. The check makes repeated calls harmless: a view that already has the
    // journal's delegate keeps it.
    if (!dynamic_cast<TRegExchangeDelegate*>(view->itemDelegate()))
        view->setItemDelegate(new TRegExchangeDelegate(this, view));
}

void TfmRegExchange::AfterFill()
{
    installDelegate();
    // The column shows words where the answer has "in" and "out".
    const int inout = DataSet()->FindField(QStringLiteral("inout"));
    // Only widens: a column of 80 becomes 120, while one already at 200 keeps its width.
    if (inout >= 0 && Grid()->ColumnWidth(inout) < 120)
        Grid()->SetColumnWidth(inout, 120);
}

void TfmRegExchange::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    installDelegate();
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They do not set the flag, so the check of the signature key below belongs to the
    // first show made by the program.
    if (FOpened || event->spontaneous())
        return;
    FOpened = true;
    if (dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Sign->ParamKey().isEmpty())
        ShowInfo(QStringLiteral("Проверьте настройки путей к файлам подписи"));
}

void TfmRegExchange::SetDay(const QDate& day)
{
    // An invalid day is dropped here, which also covers the day arrows before a first day is set:
    // addDays on a null date gives a null date.
    if (!day.isValid())
        return;
    const QString text = FormatDate(day);
    // QLineEdit sends no textChanged when the text stays the same, so choosing the day already
    // shown has to refresh directly.
    if (edtDate->text() == text) {
        FDay = day;
        Refresh();
        return;
    }
    // The rest happens through the signal: textChanged calls DateTextChanged, which sets FDay and
    // refreshes. Doing the same here as well would request the day twice.
    edtDate->setText(text);
}

void TfmRegExchange::PrevDayClick()
{
    // Counts from the last day that read, not from the text in the field. If the text is half
    // typed, the arrow replaces it with the neighbour of FDay.
    SetDay(FDay.addDays(-1));
}

void TfmRegExchange::NextDayClick()
{
    SetDay(FDay.addDays(1));
}

void TfmRegExchange::DateTextChanged()
{
    // While the text does not read, FDay and the rows stay those of the last day. Refresh then
    // goes through BuildRequest, which takes the date from the field once more.
    const QDate day = edtDate->date();
    if (!day.isValid())
        return;
    FDay = day;
    Refresh();
}

bool TfmRegExchange::BuildRequest(TListRequest& request)
{
    // "Обновить" lists the day typed, or nothing: never the last day that read under a text that does not.
    QDate typed;
    // The day is taken from the field again because a refresh by the button does not pass through
    // DateTextChanged.
    if (!edtDate->Take(typed))
        return false;
    FDay = typed;
    if (dmApi)
        dmApi->SetFormLang(this);
    request.Title = QStringLiteral("Запрашиваем список реестров");
    request.Cmd = kListCmd;
    request.Script = regexchange::kScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Table = QStringLiteral("exchange_procedure");
    request.Params->SetItems(QStringLiteral("date"), WireDate(FDay));
    return true;
}

// Two results in one: `readable` tells whether the question makes sense for this row, the return
// value answers it. Callers check `readable` first, since a false answer alone may also mean
// another day or a bad time.
bool TfmRegExchange::Passed(const QString& timeStart, const QDate& day, const QDateTime& now, bool& readable)
{
    readable = false;
    if (day != now.date())
        return false;
    QString t = timeStart.trimmed();
    // QTime ends at 23:59:59.999 and cannot hold hour 24, so the day's end becomes its last
    // second. Such a procedure counts as passed from 23:59:59 on.
    if (t == QLatin1String("24:00:00"))
        t = QStringLiteral("23:59:59");
    QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    // The second pattern takes an hour without a leading zero, such as "9:05:00".
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        return false;
    readable = true;
    // The very moment counts as passed: a start of 10:00:00 is not passed at 09:59:59 and is
    // passed at 10:00:00.
    return !(QDateTime(day, time) > now);
}

QString TfmRegExchange::DateTimeText(const QDateTime& when)
{
    // With no AM/PM mark in the pattern, hh counts 24 hours: five past two in the afternoon is
    // written 14:05:00. An invalid date and time gives an empty string.
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Shared by the grid, the export and the report, so that the three agree. Field names match in any
// case, but the value must be exactly "none" to be hidden, and in other fields "none" stays
// visible.
QString TfmRegExchange::CellText(const QString& field, const QString& value)
{
    if (field.compare(QLatin1String("inout"), Qt::CaseInsensitive) == 0)
        return DirectionText(value);
    if ((field.compare(QLatin1String("fact_date"), Qt::CaseInsensitive) == 0
         || field.compare(QLatin1String("comment"), Qt::CaseInsensitive) == 0)
        && value == QLatin1String("none"))
        return QString();
    return value;
}

QString TfmRegExchange::DirectionText(const QString& inout)
{
    if (inout == QLatin1String("in"))
        return QStringLiteral("Исходящий реестр");
    if (inout == QLatin1String("out"))
        return QStringLiteral("Входящий реестр");
    return QStringLiteral("Тип не определен");
}

QIcon TfmRegExchange::StatusIcon(int code)
{
    struct TPicture
    {
        const char* Theme;
        QStyle::StandardPixmap Fallback;
    };
    // The position in this table is the status code, so entries cannot be reordered or inserted
    // without changing the icons of later codes. Its nine entries fix the 0 to 8 bound here and in
    // the delegate.
    static const TPicture pictures[] = {
        {"dialog-question", QStyle::SP_MessageBoxQuestion},   // not defined
        {"document-new", QStyle::SP_FileIcon},                // not formed
        {"document-save", QStyle::SP_DialogSaveButton},       // formed
        {"mail-receive", QStyle::SP_ArrowDown},               // received by the correspondent
        {"dialog-ok-apply", QStyle::SP_DialogApplyButton},    // checked and correct
        {"dialog-error", QStyle::SP_MessageBoxCritical},      // error
        {"go-next", QStyle::SP_MediaSkipForward},             // skipped
        {"view-refresh", QStyle::SP_BrowserReload},           // on regeneration
        {"dialog-information", QStyle::SP_MessageBoxInformation},
    };
    if (code < 0 || code > 8)
        code = 0;
    // The theme's icon is preferred; the one from the application's style is used where the theme
    // has none of that name, as on platforms without icon themes.
    return QIcon::fromTheme(QLatin1String(pictures[code].Theme),
                            QApplication::style()->standardIcon(pictures[code].Fallback));
}

QString TfmRegExchange::OpenRefusal(const QString& inout, int statusCode, const QString& statusText,
                                    const QString& factDate, QString& formed)
{
    // Cleared first, so a refusal or an outgoing procedure never leaves an old time in `formed`.
    formed.clear();
    if (inout.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0) {
        // Only incoming procedures are held to a status: 2 to 6 open, while 1 and 7 are refused
        // with the status text. Outgoing ones open at any status.
        if (statusCode < 2 || statusCode > 6)
            return QStringLiteral("Неверный статус: ") + statusText;
        QDateTime when;
        // Three readings are tried in turn: the SQL form, the default locale's short date with
        // long time, then a fixed day-first form. By the last one "05.03.2024 9:07:00" becomes
        // "2024-03-05 09:07:00" in `formed`. If none reads, the procedure is refused with the raw
        // text.
        if (!TrySQLFormatToDateTime(factDate, when)) {
            const QLocale locale;
            when = locale.toDateTime(factDate, locale.dateFormat(QLocale::ShortFormat) + u' '
                                                   + locale.timeFormat(QLocale::LongFormat));
            if (!when.isValid())
                when = QDateTime::fromString(factDate.trimmed(), QStringLiteral("dd.MM.yyyy H:mm:ss"));
        }
        if (!when.isValid())
            return QStringLiteral("Неверное значение поля времени: ") + factDate;
        formed = DateTimeText(when);
        return QString();
    }
    if (inout.compare(QLatin1String("in"), Qt::CaseInsensitive) == 0)
        return QString();
    return QStringLiteral("Неверное значение поля InOut: ") + inout;
}

void TfmRegExchange::RowDoubleClicked()
{
    OpenProcedure();
}

void TfmRegExchange::OpenProcedure()
{
    if (!HasRows())
        return;
    // The row's values are copied before a dialog opens, so the calls below do not depend on which
    // record is current later; the step is needed again after the refresh.
    const QString step = CurrentValue(QStringLiteral("step"));
    const QString name = CurrentValue(QStringLiteral("name"));
    const QString inout = CurrentValue(QStringLiteral("inout"));
    const QString status = CurrentValue(QStringLiteral("status"));
    const QString timeStart = CurrentValue(QStringLiteral("time_start"));
    const int code = CurrentValue(QStringLiteral("status_code")).toInt();
    const QString comment = CurrentValue(QStringLiteral("comment"));
    QString formed;
    const QString refusal = OpenRefusal(inout, code, status, CurrentValue(QStringLiteral("fact_date")), formed);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    bool changed = false;
    QString err;
    if (inout.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0) {
        EditRegExchangeIn(step, name, err, changed, comment, code, formed, timeStart, FDay, this);
    } else {
        // Only "in" can get here, since OpenRefusal has turned down every other direction. This
        // dialog gets the present time where the incoming one gets the formed time.
        EditRegExchangeOut(QStringLiteral("Исходящий реестр"), step, err, changed, code, DateTimeText(Now()), timeStart, status,
                           name, FDay, this);
    }
    // An error and a change are handled separately: a dialog that reports both shows its message
    // and still has the list refreshed.
    if (!err.isEmpty())
        ShowError(err);
    if (changed)
        Refresh();
    // Makes the procedure just worked on current again, looked up by step because row numbers may
    // differ after a refresh. If the step is not found, the current record is left alone.
    const int row = FindRow(QStringLiteral("step"), step);
    if (row >= 0)
        DataSet()->SetRecNo(row);
}

QMenu* TfmRegExchange::PopupMenu()
{
    // The items are set for the current row each time the menu is asked for, so their state cannot
    // be left over from another procedure.
    UpdatePopup();
    return pmGrid;
}

void TfmRegExchange::UpdatePopup()
{
    // Regeneration is for incoming procedures ("out") and skipping for the others, so with rows
    // present exactly one of the two is enabled. Information also needs a failure text to show.
    const bool rows = HasRows();
    miInfo->setEnabled(rows && !CurrentValue(QStringLiteral("failure_info")).isEmpty());
    const bool incoming = CurrentValue(QStringLiteral("inout")).compare(QLatin1String("out"), Qt::CaseInsensitive) == 0;
    miRegenerate->setEnabled(rows && incoming);
    miSkip->setEnabled(rows && !incoming);
}

void TfmRegExchange::SkipClick()
{
    if (!HasRows())
        return;
    QString err;
    // The status goes out for the day shown and the current step. On failure the message is shown
    // and the list is not refreshed, so the row keeps its state.
    if (!regexchange::SetRegistryStatus(FDay, CurrentValue(QStringLiteral("step")), int(TRegStatus::rsPassed),
                                        nullptr, QStringLiteral("Сохраняем статус обработки"), err)) {
        ShowError(err);
        return;
    }
    Refresh();
}

void TfmRegExchange::RegenerateClick()
{
    if (!HasRows())
        return;
    QString err;
    const QString empty;
    // The request goes first and the row is edited only after it succeeds, so a refused
    // regeneration leaves the journal as it was.
    if (!regexchange::SetRegistryStatus(FDay, CurrentValue(QStringLiteral("step")),
                                        int(TRegStatus::rsOnRegeneration), &empty,
                                        QStringLiteral("Отправка запроса на переформирование реестра"), err)) {
        ShowError(err);
        return;
    }
    // Shown at once; the next fetch brings the server's state.
    TMemTable* table = DataSet();
    // Edit and Post enclose both changes to the current record, so code and caption change
    // together; code 7 also picks the reload icon in StatusIcon.
    table->Edit();
    table->SetValue(QStringLiteral("status_code"), QStringLiteral("7"));
    table->SetValue(QStringLiteral("status"), QStringLiteral("Переформируется"));
    table->Post();
}

void TfmRegExchange::InfoClick()
{
    if (!HasRows())
        return;
    ShowInfo(CurrentValue(QStringLiteral("failure_info")));
}

void TfmRegExchange::ReportClick()
{
    TMemTable* table = DataSet();
    if (table->Active() && !table->IsEmpty())
        table->First();
    // The names give the order of the report's columns, and each AppendRow below must supply its
    // eight values in the same order, beginning with the picture.
    auto source = std::make_shared<TReportDataSource>(
        QStringLiteral("frxRegistry"),
        QStringList{"pic", "step", "name", "kind", "status", "time_start", "fact_date", "comment"});
    // An inactive table counts as no rows, so the report still opens, with only its date filled
    // in.
    const int rows = table->Active() ? table->RecordCount() : 0;
    for (int r = 0; r < rows; ++r) {
        const QString code = Field(*table, r, "status_code");
        const QString inout = Field(*table, r, "inout");
        bool ok = false;
        int n = code.toInt(&ok);
        if (!ok || n < 0 || n > 7)
            n = 0;
        // The report has its own short direction words, so it does not use DirectionText; a code
        // other than "in" and "out" is printed as an error.
        const QString kind = inout == QLatin1String("in")    ? QStringLiteral("Исходящий")
                             : inout == QLatin1String("out") ? QStringLiteral("Входящий")
                                                             : QStringLiteral("Ошибка");
        source->AppendRow({StatusIcon(n).pixmap(16, 16).toImage(), Field(*table, r, "step"), Field(*table, r, "name"),
                           kind, Field(*table, r, "status"), Field(*table, r, "time_start"),
                           CellText(QStringLiteral("fact_date"), Field(*table, r, "fact_date")),
                           CellText(QStringLiteral("comment"), Field(*table, r, "comment"))});
    }
    ShowTemplateReport(QStringLiteral("RegExchange.fr3"), {source},
                       {{QStringLiteral("SelectedDate"), FormatDate(FDay)}},
                       QStringLiteral("Файл не найден: "));
}

void TfmRegExchange::ExportClick()
{
    // Nothing is exported while a request is running, when the rows may be about to change. The
    // temporary source lives until the call returns, which is as long as it may be used.
    if (!Running())
        ExportToChosenXls(TJournalExportSource(*Grid()), this);
}

void TfmRegExchange::ReviewClick()
{
    QString day;
    if (!ReviewRegistryForDate(FReviewTable, day, this))
        return;
    // The chosen day comes back as text, for example "2024-03-05"; one that does not read changes
    // nothing. SetDay refreshes even if the same day is picked again.
    const QDate chosen = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (chosen.isValid())
        SetDay(chosen);
}

bool TfmRegExchange::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid()->View()->viewport() && event->type() == QEvent::MouseMove && HasRows()) {
        auto* move = static_cast<QMouseEvent*>(event);
        const QModelIndex index = Grid()->View()->indexAt(move->position().toPoint());
        if (index.isValid() && TMemTableModel::FieldOfColumn(index.column()) >= 0)
            Grid()->View()->setToolTip(CurrentValue(QStringLiteral("failure_info")));
    }
    // The event is passed on in every case, so setting the tooltip takes nothing away from the
    // base screen's own handling.
    return TListScreen::eventFilter(watched, event);
}
