/*
 * Lists the operations passed on to financial monitoring for a period and prints them as a book.
 * Both constructors share build, which sets up the filter, the buttons and the shortcut actions;
 * BuildRequest then turns the filter into the server command that fills the list. Printing runs
 * from PrintClick through BuildReport, which picks a layout and attaches the rows that PrintSource
 * collects from the grid. The grid with its data set and the two date fields are the state that
 * loading and printing share.
 */
#include "operations/reports/BookFSFM.h"

#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/export/GridPrintPreview.h"
#include "shell/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>

namespace {

// How many columns are taken by grid position, as col_1 to col_10. The built-in layout names each
// of them, so a change here needs a matching change there.
constexpr int kPrintColumns = 10;

// The book as the tab lays it out when the report folder has no template of its own: landscape A4, the
// thirteen columns of the register, one line per listed operation, the signature block at the end.
const char* BuiltInLayout()
{
    // Each cell's x is the sum of the widths before it: the last column starts at 258 and is 19
    // wide, which ends at 277, the A4 landscape width of 297 less two margins of 10. Changing one
    // width means shifting every later cell, in the header band and the data band alike. The
    // bracketed names must match SourceName, the columns of PrintSource and the variables set in
    // BuildReport. Note that col_10 is printed last, after the three columns taken by name.
    return R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Книга учета операций, переданных в ФСФМ" paper="A4" orientation="landscape" margins="10 10 10 10" font="DejaVu Sans" font-size="7">
  <band type="title" height="16">
    <text x="0" y="0" w="277" h="8" bold="1" align="center" valign="center" font-size="12">Книга учета операций, переданных в ФСФМ</text>
    <text x="0" y="8" w="277" h="6" align="center" valign="center" font-size="9">за период с [mFromDate] по [mToDate]</text>
  </band>
  <band type="pageheader" height="20">
    <text x="0" y="0" w="14" h="20" border="ltrb" align="center" valign="center">№&#10;операции</text>
    <text x="14" y="0" w="16" h="20" border="ltrb" align="center" valign="center">Статус&#10;операции</text>
    <text x="30" y="0" w="20" h="20" border="ltrb" align="center" valign="center">Дата&#10;операции</text>
    <text x="50" y="0" w="20" h="20" border="ltrb" align="center" valign="center">Дата направления</text>
    <text x="70" y="0" w="22" h="20" border="ltrb" align="center" valign="center">Сумма операции</text>
    <text x="92" y="0" w="28" h="20" border="ltrb" align="center" valign="center">Плательщик</text>
    <text x="120" y="0" w="28" h="20" border="ltrb" align="center" valign="center">Получатель</text>
    <text x="148" y="0" w="28" h="20" border="ltrb" align="center" valign="center">Назначение платежа</text>
    <text x="176" y="0" w="22" h="20" border="ltrb" align="center" valign="center">Дата&#10;обработки ОЭС в&#10;Росфин- монито- ринге</text>
    <text x="198" y="0" w="14" h="20" border="ltrb" align="center" valign="center">Код&#10;операции</text>
    <text x="212" y="0" w="28" h="20" border="ltrb" align="center" valign="center">Номер счета</text>
    <text x="240" y="0" w="18" h="20" border="ltrb" align="center" valign="center">Номер транзакции</text>
    <text x="258" y="0" w="19" h="20" border="ltrb" align="center" valign="center">Комментарий</text>
  </band>
  <band type="masterdata" source="frxBookFSFM" height="8">
    <text x="0" y="0" w="14" h="8" border="ltrb" grow="1">[frxBookFSFM.col_1]</text>
    <text x="14" y="0" w="16" h="8" border="ltrb" grow="1">[frxBookFSFM.col_2]</text>
    <text x="30" y="0" w="20" h="8" border="ltrb" grow="1">[frxBookFSFM.col_3]</text>
    <text x="50" y="0" w="20" h="8" border="ltrb" grow="1">[frxBookFSFM.col_4]</text>
    <text x="70" y="0" w="22" h="8" border="ltrb" grow="1" align="right">[frxBookFSFM.col_5]</text>
    <text x="92" y="0" w="28" h="8" border="ltrb" grow="1">[frxBookFSFM.col_6]</text>
    <text x="120" y="0" w="28" h="8" border="ltrb" grow="1">[frxBookFSFM.col_7]</text>
    <text x="148" y="0" w="28" h="8" border="ltrb" grow="1">[frxBookFSFM.col_8]</text>
    <text x="176" y="0" w="22" h="8" border="ltrb" grow="1">[frxBookFSFM.col_9]</text>
    <text x="198" y="0" w="14" h="8" border="ltrb" grow="1">[frxBookFSFM.code]</text>
    <text x="212" y="0" w="28" h="8" border="ltrb" grow="1">[frxBookFSFM.zenk]</text>
    <text x="240" y="0" w="18" h="8" border="ltrb" grow="1">[frxBookFSFM.transact]</text>
    <text x="258" y="0" w="19" h="8" border="ltrb" grow="1">[frxBookFSFM.col_10]</text>
  </band>
  <band type="summary" height="30">
    <text x="0" y="10" w="30" h="6" font-size="9" valign="bottom">Должность</text>
    <line x1="30" y1="16" x2="150" y2="16" width="0.2"/>
    <text x="30" y="16.5" w="120" h="4" align="center" font-size="6">(подпись, Ф.И.О.)</text>
    <text x="160" y="10" w="20" h="6" font-size="9" valign="bottom">М.П.</text>
    <text x="200" y="10" w="77" h="6" font-size="9" align="right" valign="bottom">[mCurDate]</text>
  </band>
</report>
)XML";
}

QString DateText(const QDate& date)
{
    return FormatDate(date);
}

} // namespace

TfmBookFSFM::TfmBookFSFM(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmBookFSFM::TfmBookFSFM(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmBookFSFM::build()
{
    setObjectName(QStringLiteral("fmBookFSFM"));
    setWindowTitle(QStringLiteral("Книга учета операций, переданных в ФСФМ..."));
    SetGridKey(GridKeyName);
    SetRowAfterFetch(TRowAfterFetch::First);
    SetEmptyText(QStringLiteral("Поиск..."));
    Grid()->SetSearchPanelVisible(true);
    btnShow->setToolTip(QStringLiteral("Показать статистику"));

    QGridLayout* grid = FilterGrid();
    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("Период"));
    const QDate today = QDate::currentDate();
    dtpBegin = FilterControl<TDateField>("dtpBegin", QStringLiteral("Период с"));
    dtpEnd = FilterControl<TDateField>("dtpEnd", QStringLiteral("Период по"));
    // Both dates start as today and disabled. The handler below runs only when the tick changes,
    // so the state that goes with an unticked box has to be set by hand.
    for (TDateField* d : {dtpBegin, dtpEnd}) {
        d->setCalendarPopup(true);
        d->setDate(today);
        d->setEnabled(false);
    }
    grid->addWidget(chkPeriod, 0, 0);
    grid->addWidget(dtpBegin, 0, 1);
    grid->addWidget(dtpEnd, 0, 2);
    // The empty fourth column takes the spare width and keeps the filter controls together on the
    // left.
    grid->setColumnStretch(3, 1);
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{chkPeriod, dtpBegin, dtpEnd})
        WatchFilter(w);

    btnPrint = new QPushButton(QStringLiteral("Напечатать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    ButtonArea()->addWidget(btnPrint);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->hide();
    ButtonArea()->addWidget(btnClose);

    // The shortcut context limits the keys to the time when the focus is inside this form, so
    // other open tabs can use the same Esc or Ctrl+P without a clash. The context is judged by the
    // widget the action was added to, so without addAction the shortcuts would not work.
    auto action = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    actShow = action("actShow", QStringLiteral("Показать"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    actPrint = action("actPrint", QStringLiteral("Напечатать"), QKeySequence(Qt::CTRL | Qt::Key_P));
    actClose = action("actClose", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    connect(actShow, &QAction::triggered, this, [this] { Guard([this] { Refresh(); }); });
    connect(actPrint, &QAction::triggered, this, [this] { Guard([this] { PrintClick(); }); });
    // The button triggers the action instead of calling PrintClick itself, so the click and Ctrl+P
    // share one path, Guard included.
    connect(btnPrint, &QPushButton::clicked, actPrint, &QAction::trigger);
    connect(actClose, &QAction::triggered, this, [this] { CloseClick(); });
    connect(btnClose, &QPushButton::clicked, actClose, &QAction::trigger);

    // Comes last, when all the controls and actions of the form exist and have their object names.
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Nothing is written to the request until both dates are taken. If the first one fails, the second
// is not tried and the result is false.
bool TfmBookFSFM::BuildRequest(TListRequest& request)
{
    // The dates go also while the period is not ticked, so they are read then too.
    if (!dtpBegin->Take() || !dtpEnd->Take())
        return false;
    request.Title = QStringLiteral("Получение списка оповещений для ФСФМ");
    request.Cmd = QStringLiteral("adm_getlist_obligatory_control");
    request.Script = QStringLiteral("semtra/admin.py");
    request.Tries = 2;
    request.WaitMs = 100;
    // The server takes the dates whether or not the period is ticked.
    request.Params->SetItems(QStringLiteral("date_start"), WireDate(dtpBegin->date()));
    request.Params->SetItems(QStringLiteral("date_end"), WireDate(dtpEnd->date()));
    return true;
}

// Opens the registration data of the user whose id stands in the current row; with no rows or an
// empty id nothing happens.
void TfmBookFSFM::RowDoubleClicked()
{
    if (!HasRows())
        return;
    const QString uid = CurrentValue(QStringLiteral("id"));
    if (uid.isEmpty())
        return;
    const QString own = dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
    TOpenArgs args;
    args.insert(QStringLiteral("uid"), uid);
    // True for anyone but the current user. Case is ignored, so "AB1" and "ab1" count as the same
    // user and give false. Without a user key the own id is empty, and as uid is not empty here,
    // the result is true.
    args.insert(QStringLiteral("admin"), uid.compare(own, Qt::CaseInsensitive) != 0);
    RunDialog(QStringLiteral("RegEditNew"), args, this);
}

// Builds fifteen columns: ten by grid position, three by name, two for the period. The cells of
// each row must be appended in just this order, since they carry no names of their own.
TReportDataSourcePtr TfmBookFSFM::PrintSource() const
{
    QStringList columns;
    for (int i = 1; i <= kPrintColumns; ++i)
        columns << QStringLiteral("col_%1").arg(i);
    const QStringList named{QStringLiteral("code"), QStringLiteral("zenk"), QStringLiteral("transact")};
    columns << named << QStringLiteral("mFromDate") << QStringLiteral("mToDate");
    auto source = std::make_shared<TReportDataSource>(SourceName, columns);
    // Before the list has been shown the source has its columns but no rows, so a book can still
    // be built, with an empty register.
    if (!WasShow() || !DataSet()->Active())
        return source;

    // The printed columns as the grid shows them: amounts and dates in the program's form.
    QList<int> fields;
    // Walks the shown columns in grid order and keeps those backed by a field of the data set. A
    // column without a field is passed over and uses up no number: if the third shown column has
    // none, the fourth becomes col_3.
    for (const TGridPrintColumn& c : GridPrintColumns(*Grid())) {
        const int field = TMemTableModel::FieldOfColumn(c.Column);
        if (field >= 0 && field < DataSet()->FieldCount())
            fields << field;
        if (fields.size() == kPrintColumns)
            break;
    }
    const QString from = DateText(dtpBegin->date());
    const QString to = DateText(dtpEnd->date());
    for (int row : GridPrintRows(*Grid())) {
        QVariantList cells;
        // Missing columns are padded with empty text. With only seven fields, col_8 to col_10 stay
        // blank and "code" remains the eleventh cell; without the padding the named values would
        // slide into the wrong columns.
        for (int i = 0; i < kPrintColumns; ++i)
            cells << (i < fields.size() ? Grid()->Model()->DisplayText(row, fields[i]) : QString());
        // These are looked up by name, so moving columns about in the grid does not change where
        // they are printed.
        for (const QString& name : named)
            cells << Value(row, name);
        // The period is repeated in every row, so a template may take it from the data source as
        // well as from the report variables.
        cells << from << to;
        source->AppendRow(cells);
    }
    return source;
}

bool TfmBookFSFM::BuildReport(TReport& report, QString& error) const
{
    // No separator is added between the two parts, so PathReport has to end with one. Without
    // dmApi the bare file name is looked up in the working directory.
    const QString path = (dmApi ? dmApi->PathReport : QString()) + TemplateName;
    // The built-in layout stands in only for a template that does not exist. One that exists but
    // fails to load ends in false with the error, not in a silent switch to the other layout.
    const bool loaded = QFileInfo::exists(path) ? report.LoadFromFile(path, error)
                                                : report.LoadFromXml(QByteArray(BuiltInLayout()), QString(), error);
    if (!loaded)
        return false;
    report.AddDataSource(PrintSource());
    // The title and the signature block lie outside the data rows, so the built-in layout reads
    // the period and the current date from these variables.
    report.SetVariable(QStringLiteral("mFromDate"), DateText(dtpBegin->date()));
    report.SetVariable(QStringLiteral("mToDate"), DateText(dtpEnd->date()));
    report.SetVariable(QStringLiteral("mCurDate"), DateText(QDate::currentDate()));
    return true;
}

// The report lives on the stack, so it must not be used after this method returns. Errors from
// building and from showing it both end in the error box.
void TfmBookFSFM::PrintClick()
{
    TReport report;
    QString err;
    if (!BuildReport(report, err)) {
        ShowError(err);
        return;
    }
    // The shared print service is used when it is there and has ShowReport set; otherwise the
    // report opens its own preview over this form.
    const bool shown = dmApi && dmApi->Print && dmApi->Print->ShowReport ? dmApi->Print->ShowReport(report, err)
                                                                          : report.ShowPreview(this, err);
    if (!shown)
        ShowError(err);
}

void TfmBookFSFM::CloseClick()
{
    // In a tab the tab goes with the form.
    if (AsChild() && fmMain && fmMain->pgCtrlMain) {
        // The index is -1 when the page is not in the main window's tab control; the form is then
        // closed like a plain window.
        const int index = fmMain->pgCtrlMain->indexOf(TempParent());
        if (index >= 0) {
            // Closing the page takes the form along, so return at once and touch no member after
            // this call.
            fmMain->pgCtrlMainClose(index);
            return;
        }
    }
    close();
}
