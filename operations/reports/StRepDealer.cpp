/*
 * Shows an agent's report in a workbook made from a template. The chosen node of the dealer tree
 * decides which accounts the combo offers; btnShowClick() sends the node, account and period to
 * the server, loads a fresh template and fills its first sheet. FillTable() runs before the
 * keywords are replaced, because it inserts rows and so moves what stands below the table. FBook
 * is the state the handlers share: the sheet view points at it, and export works on it. Handlers
 * called from signals run inside Guarded().
 */
#include "operations/reports/StRepDealer.h"

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "platform/ui/MessageService.h"
#include "platform/workbook/SheetView.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/export/ReportTemplate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

using picklists::LangText;

// Figures of the answer shown in the program's form.
const QStringList kAmountNames{
    QStringLiteral("itogo_sum"),     QStringLiteral("itogo_comiss"),      QStringLiteral("itogo_comiss_nds"),
    QStringLiteral("itogo_comiss_without_nds"), QStringLiteral("sum_outcome"), QStringLiteral("sum_income"),
    QStringLiteral("sum_error"),     QStringLiteral("balance_start"),     QStringLiteral("balance_end"),
    QStringLiteral("balance_end_minus"), QStringLiteral("balance_end_plus_comiss")};
// Texts put into the sheet as they came, without the amount formatting. Each name serves both as
// the keyword and as the name of the answer's value.
const QStringList kPlainNames{QStringLiteral("region"), QStringLiteral("company_name"),
                              QStringLiteral("short_company_name"), QStringLiteral("company_id")};
// Keyword, answer value: the amounts in words.
const QList<std::pair<QString, QString>> kWordNames{
    {QStringLiteral("str_itogo_comiss_without_nds"), QStringLiteral("STRitogo_comiss_without_nds")},
    {QStringLiteral("str_sum_income"), QStringLiteral("STRsum_income")},
    {QStringLiteral("str_sum_outcome"), QStringLiteral("STRsum_outcome")},
    {QStringLiteral("str_itogo_sum"), QStringLiteral("STRitogo_sum")},
    {QStringLiteral("str_balance_start"), QStringLiteral("STRbalance_start")},
    {QStringLiteral("str_balance_end"), QStringLiteral("STRbalance_end")}};

// Gives a keyword the form it has in the template: region becomes <region>.
QString Key(const QString& name)
{
    return u'<' + name + u'>';
}

// Replaces every full stop, not only one between digits: with a comma as separator "1.5" becomes
// "1,5". The text is taken by value, so the caller's string stays as it was.
QString WithLocalSeparator(QString text)
{
    return text.replace(u'.', DecimalSeparator());
}

// A figure of the report's table in the program's form with the decimals it has; a whole number (a count) and a
// text as they came.
QString ShownFigure(const QString& text)
{
    return text.contains(u'.') ? FormatAmountText(text, 2, 8) : text;
}

QString ShortDate(const QDate& date)
{
    return FormatDate(date);
}

} // namespace

TfmStRepDealer::TfmStRepDealer(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

TfmStRepDealer::TfmStRepDealer(QWidget* owner) : TChildForm(owner)
{
    build();
}

// Exceptions must not leave a slot, as Qt's event loop does not support it. EAbort ends the
// command without a message, and any other std::exception is shown in the error box.
void TfmStRepDealer::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Gives the whole calendar month before today's. For 15 March 2024 that is 1 to 29 February 2024;
// for 10 January 2025 it is 1 to 31 December 2024. Starting from day 1 keeps addMonths() from
// having to shorten a date such as the 31st.
std::pair<QDate, QDate> TfmStRepDealer::DefaultPeriod(const QDate& today)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

QString TfmStRepDealer::TemplatePath()
{
    return ReportTemplatePath(QStringLiteral("DealerReport"));
}

void TfmStRepDealer::build()
{
    setObjectName(QStringLiteral("fmStRepDealer"));
    setWindowTitle(QStringLiteral("Отчет агента"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    const auto [begin, end] = DefaultPeriod(QDate::currentDate());
    auto date = [this](const char* name, const QString& caption, const QDate& value) {
        TDateField* d = NewDateField(this, name, caption);
        d->setCalendarPopup(true);
        d->setDate(value);
        // Connected after setDate(), so the starting value does not trigger it. A changed date
        // clears ShowMain, and only a completed btnShowClick() sets it again.
        connect(d, &TDateField::dateChanged, this, [this] { ShowMain = false; });
        return d;
    };
    dtpBegin = date("dtpBegin", QStringLiteral("Период с"), begin);
    dtpEnd = date("dtpEnd", QStringLiteral("Период по"), end);
    auto* lblBegin = new QLabel(QStringLiteral("с"), this);
    lblBegin->setObjectName(QStringLiteral("lblBegin"));
    auto* lblEnd = new QLabel(QStringLiteral("по"), this);
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    auto* lblZenk = new QLabel(QStringLiteral("Номер счета"), this);
    lblZenk->setObjectName(QStringLiteral("lblZenk"));
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    // A long account name must not widen the screen: the field takes the row's room, its list shows the name whole.
    cbZenk->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbZenk->setMinimumContentsLength(30);
    chkSubdealer = new QCheckBox(QStringLiteral("Включить обороты субдилеров"), this);
    chkSubdealer->setObjectName(QStringLiteral("chkSubdealer"));
    btnShow = new QPushButton(QStringLiteral("Показать"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnShow->setDefault(true);
    btnMore = new QToolButton(this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setText(QStringLiteral("Дополнительно"));
    btnMore->setPopupMode(QToolButton::InstantPopup);
    pmMore = new QMenu(btnMore);
    pmMore->setObjectName(QStringLiteral("pmMore"));
    miRefresh = pmMore->addAction(QStringLiteral("Обновить"));
    miRefresh->setObjectName(QStringLiteral("miRefresh"));
    btnMore->setMenu(pmMore);
    btnExport = new QPushButton(QStringLiteral("Экспортировать в Excel"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // The period and the account above, the commands under them: one row would not fit a small screen.
    top->addWidget(lblBegin);
    top->addWidget(dtpBegin);
    top->addWidget(lblEnd);
    top->addWidget(dtpEnd);
    top->addSpacing(12);
    top->addWidget(lblZenk);
    top->addWidget(cbZenk, 1);
    top->addWidget(chkSubdealer);
    root->addLayout(top);
    auto* commands = new QHBoxLayout;
    commands->addWidget(btnShow);
    commands->addWidget(btnMore);
    commands->addWidget(btnExport);
    commands->addWidget(btnPrint);
    commands->addStretch(1);
    root->addLayout(commands);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splReport"));
    ssReport = new TBiffSheetView(splitter);
    ssReport->setObjectName(QStringLiteral("ssReport"));
    tvSubdealers = new QTreeWidget(splitter);
    tvSubdealers->setObjectName(QStringLiteral("tvSubdealers"));
    tvSubdealers->setHeaderHidden(true);
    splitter->addWidget(ssReport);
    splitter->addWidget(tvSubdealers);
    // The indexes follow the order of the widgets in the splitter: 0 is the sheet, 1 the tree.
    // Changing that order means changing these two lines as well.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    root->addWidget(splitter, 1);

    // Disabling only blocks the choice: btnShowClick() reads the combo's value in either state.
    connect(chkSubdealer, &QCheckBox::toggled, this, [this](bool on) { cbZenk->setEnabled(!on); });
    connect(btnShow, &QPushButton::clicked, this, [this] { Guarded([this] { btnShowClick(); }); });
    connect(miRefresh, &QAction::triggered, this, [this] { Guarded([this] { btnShowClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guarded([this] { btnExportClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { btnPrintClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    // The tree is filled before currentItemChanged is connected, so filling it does not start
    // NodeChosen() for items made current on the way; buildTree() calls it once itself. The inner
    // Guarded() keeps a failed load from skipping the connection.
    LoadAfterRightCheck(this, [this] {
        Guarded([this] { buildTree(); });
        connect(tvSubdealers, &QTreeWidget::currentItemChanged, this, [this] { Guarded([this] { NodeChosen(); }); });
    });
}

void TfmStRepDealer::buildTree()
{
    // The answer is kept after the tree is filled because NodeChosen() looks up each dealer's
    // accounts in it.
    ResTree = GridFill::FillSubdealerTree(tvSubdealers);
    NodeChosen();
}

// Reads the id from the first 15 characters of the node's caption and cuts off the padding, so the
// caption must keep its name out of those positions. With no current node the result is empty,
// which the callers take as nothing chosen.
QString TfmStRepDealer::ChosenId() const
{
    const QTreeWidgetItem* node = tvSubdealers->currentItem();
    return node ? node->text(0).left(15).trimmed() : QString();
}

// Refills the account combo for the chosen dealer. The accounts come from the tree's own answer
// where it has them; the value "-1" there sends the search on to LoadZenks(). The combo is cleared
// first, so every early return leaves it without the previous dealer's accounts.
void TfmStRepDealer::NodeChosen()
{
    cbZenk->clear();
    const QString id = ChosenId();
    if (id.isEmpty())
        return;
    // A tree answer without a table is given the same "-1", so both cases take the path through
    // LoadZenks().
    const QString zenks = ResTree && ResTree->Table
                              ? ResTree->Table->FindFieldValue(QStringLiteral("id"), QStringLiteral("zenks"), id)
                              : QStringLiteral("-1");
    // An empty text is not "-1": it leaves the combo empty and makes no request.
    if (zenks != QLatin1String("-1")) {
        for (const QString& part : zenks.split(u',', Qt::SkipEmptyParts)) {
            const QString entry = part.trimmed();
            if (entry.isEmpty())
                continue;
            // The entry is shown whole and its second word is the item's value: "ABC 123" gives
            // the value "123". For an entry of one word value(1) returns an empty string instead
            // of failing.
            ComboAddItem(cbZenk, entry, entry.split(u' ', Qt::SkipEmptyParts).value(1));
        }
        if (cbZenk->count() > 0)
            cbZenk->setCurrentIndex(0);
        return;
    }
    if (!dmApi || !dmApi->LoadDB)
        return;
    // The user's own id is passed to LoadZenks() as an empty string, any other id as it is.
    // Without a UserKey own is empty and cannot equal id, which was checked above, so id itself is
    // passed.
    const QString own = dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
    QStringList lines;
    QString err;
    IResultCMDPtr answer;
    dmApi->LoadDB->LoadZenks(lines, err, answer, QString(), QStringLiteral("-1"), id == own ? QString() : id,
                             QString(), false, false);
    // A failure goes to the log as a warning and not to a message box; the combo stays empty.
    if (!err.isEmpty()) {
        if (dmApi->Log())
            dmApi->Log()->WriteWarning(err);
        return;
    }
    for (const QString& line : lines) {
        // Splits at the first "=" into value and caption: "12=Main" shows "Main" with the value
        // "12", and "12=A=B" shows "A=B". A line without "=" serves as both.
        const qsizetype eq = line.indexOf(u'=');
        ComboAddItem(cbZenk, eq < 0 ? line : line.mid(eq + 1), eq < 0 ? line : line.left(eq));
    }
    if (cbZenk->count() > 0)
        cbZenk->setCurrentIndex(0);
}

// Fills two parallel lists: the value at an index belongs to the keyword at the same index. Old
// contents are dropped first.
void TfmStRepDealer::KeywordValues(const uCMD_::TResultCMD& answer, const QDate& begin, const QDate& end,
                                   const QDate& today, QStringList& keywords, QStringList& values)
{
    keywords.clear();
    values.clear();
    // The only place that appends, so the two lists cannot differ in length. New keywords should
    // be added through it.
    auto add = [&](const QString& key, const QString& value) {
        keywords << Key(key);
        values << value;
    };
    for (const QString& name : kAmountNames)
        add(name, FormatAmountText(answer.GetAnswerValue(name)));
    for (const QString& name : kPlainNames)
        add(name, answer.GetAnswerValue(name));
    add(QStringLiteral("date_start"), ShortDate(begin));
    add(QStringLiteral("date_end"), ShortDate(end));
    add(QStringLiteral("date_now"), ShortDate(today));
    // Here the keyword and the answer's name differ, hence the pairs: <str_sum_income> is filled
    // from STRsum_income.
    for (const auto& [key, name] : kWordNames)
        add(key, answer.GetAnswerValue(name));
    add(QStringLiteral("system_name"), answer.GetAnswerValue(QStringLiteral("system_name")));
}

// Looks for the marker row in the template and puts the answer's rows there. The marker's own row
// takes the first of them, so one row fewer is inserted: with the marker in row 10 and three rows,
// two are inserted and rows 10 to 12 are filled. A missing marker or lack of room is reported
// before any cell is written.
TfmStRepDealer::TFill TfmStRepDealer::FillTable(TBiffSheet& sheet, const uCMD_::TResultFields* table)
{
    int markerRow = -1;
    // The break leaves only the inner loop; the test of markerRow in the outer condition ends the
    // search at the first row with a marker.
    for (int row = 0; row < kMarkerRows && markerRow < 0; ++row)
        for (int col = kFirstCol; col <= kLastCol; ++col)
            if (sheet.Value(row, col).toString().contains(Marker)) {
                markerRow = row;
                break;
            }
    if (markerRow < 0)
        return TFill::NoMarker;
    // A null table counts as one without rows, so table is not touched again on that path.
    const int rows = table ? table->RowCount : 0;
    if (rows <= 0) {
        // Nothing to list: only the marker goes.
        for (int col = kFirstCol; col <= kLastCol; ++col)
            if (sheet.Value(markerRow, col).toString().contains(Marker))
                sheet.ClearValue(markerRow, col);
        return TFill::Done;
    }
    // A single row needs no insertion, and the test for it comes first, so InsertRows() is never
    // asked for zero rows.
    if (rows > 1 && !sheet.InsertRows(markerRow, rows - 1))
        return TFill::NoRoom;
    for (int i = 0; i < rows; ++i) {
        const int row = markerRow + i;
        for (int col = kFirstCol; col <= kLastCol; ++col) {
            const QString cell = table->Cell(i, col - kFirstCol);
            // Writing the first row also overwrites the marker, which lies within these columns.
            // The first column is text, so only its separator is changed; the others go through
            // ShownFigure().
            sheet.SetText(row, col, col == kFirstCol ? WithLocalSeparator(cell) : ShownFigure(cell));
            // The cell's present style is read, changed and written back, so the properties not
            // set here stay as they are.
            TBiffStyle style = sheet.Style(row, col);
            style.left = style.right = style.top = style.bottom = TCellBorder::Thin;
            style.hAlign = TCellHAlign::Right;
            style.numberFormat = QStringLiteral("0.00");
            // The outer edges of the table get the medium line, on the left here and on the right
            // at the last column; the lines between the cells stay thin.
            if (col == kFirstCol) {
                style.left = TCellBorder::Medium;
                style.wrap = true;
                style.hAlign = TCellHAlign::Left;
            }
            if (col == kLastCol)
                style.right = TCellBorder::Medium;
            sheet.SetStyle(row, col, style);
        }
    }
    return TFill::Done;
}

void TfmStRepDealer::btnShowClick()
{
    const QString uid = ChosenId();
    if (uid.isEmpty()) {
        ShowError(LangText(QStringLiteral("message426")));
        return;
    }
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    QDate begin, end;
    // Both dates are checked before anything is sent. The values taken here also go into the
    // sheet's keywords, so the report names the period it was asked for.
    if (!dtpBegin->Take(begin) || !dtpEnd->Take(end))
        return;
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("date_start"), WireDate(begin));
    fields.AddFormField(QStringLiteral("date_end"), WireDate(end));
    fields.AddFormField(QStringLiteral("uid"), uid);
    fields.AddFormField(QStringLiteral("zenk"), ComboGetValue(cbZenk));
    fields.AddFormField(QStringLiteral("sub"), chkSubdealer->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Sent before the template is loaded, so an exception from here leaves the report on the
    // screen untouched.
    uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD(fields, QStringLiteral("sub_get_agent_report"));

    // Loaded into a local workbook first: if the template cannot be read, FBook and the view keep
    // the previous report.
    TBiffWorkbook book;
    QString err;
    if (!book.Load(TemplatePath(), err)) {
        ShowError(err);
        return;
    }
    FBook = std::move(book);
    // The view is given a pointer to the member, not to the local book, which is gone when this
    // method returns.
    ssReport->SetWorkbook(&FBook);
    if (FBook.SheetCount() == 0)
        return;

    TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();
    if (wait)
        wait->FormWaitMiniStart(LangText(QStringLiteral("message427")));
    // The destructor hides the wait window on every way out, including the early return after a
    // failed fill and an exception. It does nothing when there is no such window.
    struct HideAtEnd
    {
        TfmWaitMini* w;
        ~HideAtEnd()
        {
            if (w)
                w->FormWaitMiniHide();
        }
    } hide{wait};

    // A reference into FBook, so FBook must not be replaced while sheet is in use.
    TBiffSheet& sheet = FBook.Sheet(0);
    const TFill filled = FillTable(sheet, answer->Table.get());
    if (filled != TFill::Done) {
        ShowError(filled == TFill::NoMarker ? LangText(QStringLiteral("message425"))
                                            : QStringLiteral("Строки отчета не помещаются на лист шаблона."));
        return;
    }
    QStringList keywords, values;
    KeywordValues(*answer, begin, end, QDate::currentDate(), keywords, values);
    const int rows = answer->Table ? answer->Table->RowCount : 0;
    // The row count is added because the inserted rows push the template's lower text down: 25
    // rows give 65 here. With a fixed number, keywords below a long table could be missed.
    TFace::SpreadSheetReplaceKeywords(sheet, rows + 40, kLastCol, 0, 100, keywords, values);
    ssReport->SetWorkbook(&FBook);
    // Reached only after both the table and the keywords are in; each earlier return leaves the
    // flag as it was.
    ShowMain = true;
}

void TfmStRepDealer::btnExportClick()
{
    // Exports FBook, the workbook the view shows, without asking the server again.
    ExportReportWorkbook(FBook, this);
}

void TfmStRepDealer::btnPrintClick()
{
    QString err;
    // The preview is made by the sheet view from the workbook it was given; the reason for a
    // failure comes back in err and is shown here.
    if (!ssReport->ShowPreview(err))
        ShowError(err);
}
