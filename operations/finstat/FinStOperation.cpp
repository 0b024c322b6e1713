/*
 * Fills and runs the window with the details of one financial operation. ViewManyFinParams sets
 * the operation's number, subdealers, type and archive mark on the window before it calls
 * FormShow, which builds its single request from them. FormShow keeps the answer in FRes and
 * spreads it out: tables go to the memory tables behind the grids, named values go as coloured
 * lines into the text tabs, and the device table becomes labels and edits. The operation's type,
 * the user's access and the length of each list decide which tabs show. Later actions work from
 * what was loaded: printing reads FRes, copying reads the tables and texts, and the word pop-ups
 * read the word last clicked.
 */
#include "operations/finstat/FinStOperation.h"

#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/AmountInWords.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"
#include "platform/Currency.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

using picklists::LangText;
using picklists::Send;

// SaveWidths stores column widths under these keys, and the constructor and FormShow load them by
// the same keys. A changed key no longer finds the widths stored under the old one.
const QString kAddKey = QStringLiteral("getparams_finoperation_add");
const QString kConductingKey = QStringLiteral("getparams_finoperation_conducting");
const QString kStatisticsScript = QStringLiteral("semtra/statistics.py");

// Windows colour values $804000 and $FD0000 (red in the low byte).
const QColor kEvenLine(0x00, 0x40, 0x80);
const QColor kOddLine(0x00, 0x00, 0xFD);

// Null while there is no dmApi, so a caller must be ready for a missing log.
TThreadLog* ProgramLog()
{
    return dmApi ? dmApi->Log() : nullptr;
}

void WriteLog(const QString& text)
{
    if (TThreadLog* log = ProgramLog())
        log->WriteInfo(text);
}

// The answer's table of that name; null when it has none.
IDataSetPtr NamedTable(const IResultCMDPtr& res, const QString& name)
{
    // The reason for a failure is dropped, because callers treat the table as optional: FormShow
    // just leaves out the callbacks or the device when null comes back.
    IDataSetPtr table;
    QString err;
    if (!res || !res->GetTableByName(name, table, err))
        return nullptr;
    return table;
}

// An unknown field or a row outside the table gives an empty text, so callers can pass RecNo() as
// it stands, even when it is negative.
QString CellText(const TMemTable& table, int row, const QString& field)
{
    const int f = table.FindField(field);
    if (f < 0 || row < 0 || row >= table.RecordCount())
        return QString();
    return VarToStr(table.Cell(row, f));
}

// Every cell of the current row, joined by ";"; empty for a closed or empty table.
QString CurrentRowText(const TMemTable& table)
{
    if (!table.Active() || table.IsEmpty() || table.RecNo() < 0)
        return QString();
    QStringList cells;
    for (int f = 0; f < table.FieldCount(); ++f)
        cells << VarToStr(table.Cell(table.RecNo(), f));
    return cells.join(QLatin1Char(';'));
}

QString SelectedText(const QTextEdit* text)
{
    // Qt separates the paragraphs of a selection with U+2029 instead of a line feed. Without the
    // replacement, several copied lines would reach other programs with that character between
    // them.
    QString s = text->textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

void ToClipboard(const QString& text)
{
    StrToClipbrd(text, ProgramLog());
}

// Two decimals, groups of three digits apart by a blank, the program's decimal separator.
QString GroupedAmount(const Currency& amount)
{
    // Works on the text, not the number. "-1234567.50" loses its minus first, so the sign is not
    // counted as a digit; the whole part becomes "1 234 567"; then the program's separator, "50"
    // and the minus are put back.
    QString plain = amount.toString(2, QLatin1Char('.'));
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    // True when every character but the dot is "0", as in "0.00" with three zeros in four
    // characters. A tiny negative amount whose text is "-0.00" is then shown without its minus.
    const bool zero = plain.count(QLatin1Char('0')) == plain.size() - 1;
    QString digits = plain.left(dot);
    // Goes from right to left, so a blank already inserted never shifts the places still to come:
    // in "1234567" they are 4, then 1. Stopping above 0 keeps "123" from getting a leading blank.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    const QString text = digits + DecimalSeparator() + plain.mid(dot + 1);
    return negative && !zero ? QLatin1Char('-') + text : text;
}

// The core's reading of an amount: blanks removed, "." (or ",") the separator, four decimals kept;
// a text that is no number counts as 0.
Currency ReadAmount(const QString& text)
{
    return Currency::parse(DeleteSpaceInNumber(text.trimmed())).value_or(Currency());
}

// Makes a page with one read-only text and hands the text back through the reference, so one call
// sets both the tab and its text. The height is fixed, not left to the layout, and FormShow
// changes it when the protection panel needs room.
QWidget* TextTab(QTextEdit*& text, const char* tabName, const char* textName, QWidget* parent)
{
    auto* tab = new QWidget(parent);
    tab->setObjectName(QLatin1String(tabName));
    text = new QTextEdit(tab);
    text->setObjectName(QLatin1String(textName));
    text->setReadOnly(true);
    text->setFixedHeight(380);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(text);
    layout->addStretch();
    return tab;
}

QAction* MenuAction(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// ---- Helpers ----------------------------------------------------------------------------------

namespace finstat {

// Takes what follows the first colon, so a value with colons of its own stays whole: "Дата:
// 01.02.2020 10:15" gives "01.02.2020 10:15". A text without a colon comes back complete, only
// trimmed.
QString GetLastStr(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return (colon < 0 ? text : text.mid(colon + 1)).trimmed();
}

// The position is a cursor place between characters, so the text's size is still valid. It grows
// both ways up to a delimiter: in "ID: 123456, x" place 6 widens to 4 and 10 and gives "123456".
// Between two delimiters the word is empty.
QString FindWord(const QString& text, int position)
{
    static const QString delimiters = QStringLiteral(" :\n\r.,;");
    if (position < 0 || position > text.size())
        return QString();
    qsizetype begin = position, end = position;
    while (begin > 0 && !delimiters.contains(text.at(begin - 1)))
        --begin;
    while (end < text.size() && !delimiters.contains(text.at(end)))
        ++end;
    return text.mid(begin, end - begin);
}

// Compares with "0" to "9" instead of calling QChar::isDigit, which would also accept the digits
// of other scripts.
static bool AllDigits(const QString& word, int length)
{
    if (word.size() != length)
        return false;
    for (QChar c : word)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Only the length and the digits are checked. As IsZenk asks for another length, a word can never
// pass both tests, and WordClicked has one pop-up at most to offer.
bool IsID(const QString& word)
{
    return AllDigits(word, 15);
}

bool IsZenk(const QString& word)
{
    return AllDigits(word, 20);
}

// The printed form's way of writing an amount: "1234.5" becomes "1 234", the program's separator
// and "50". A text that is no number is printed as a zero amount.
QString FormatOrderAmount(const QString& text)
{
    return GroupedAmount(ReadAmount(text));
}

// Prepares the values of the printed transfer order from an answer already received. Null is
// returned, with the reason in err, when there is no answer or it has no first table; an empty
// table is no error and only leaves its fields blank.
TReportDataSourcePtr PaymentOrderDataSource(const IResultCMDPtr& answer, QString& err)
{
    IDataSetPtr table;
    if (!answer) {
        err = QStringLiteral("Empty result table count");
        return nullptr;
    }
    if (!answer->GetTableByIndex(0, table, err))
        return nullptr;
    // The last row is the one printed. For an empty table this is -1, which the cell helper below
    // turns into empty texts; a column the table lacks is treated the same way.
    const int row = table->GetRowCount() - 1;
    auto cell = [&](int column) {
        return row < 0 || column >= table->GetColCount() ? QString() : VarToStr(table->GetItem(row, column));
    };
    // Named values come with a caption before a colon, which GetLastStr cuts off; the cells of the
    // table are taken as they are.
    auto value = [&](const char* name) { return GetLastStr(answer->GetAnswerValue(QLatin1String(name))); };
    auto amount = [&](const char* name) { return ReadAmount(value(name)); };

    const QString date = value("date_in");
    // Keeps the date without the time: "01.02.2020 10:15" gives "01.02.2020". The value is already
    // trimmed, so the first blank is the one inside it and not the one after the caption's colon.
    // With no blank the printed date stays empty.
    const qsizetype blank = date.indexOf(QLatin1Char(' '));
    const Currency total = amount("s_itogo"), commission = amount("p_pay_comiss"), full = amount("p_sum");
    // Columns are taken by position, 0 to 8 here and 10 to 17 below, so the column order of the
    // answer's first table is a contract with the server. A moved column would silently print,
    // say, an account in place of a bank.
    const QString receiver = cell(0) + QStringLiteral(", р/с ") + cell(7) + QStringLiteral(". Банк: ") + cell(5)
                             + QStringLiteral(", ") + cell(4) + QStringLiteral(", БИК ") + cell(3)
                             + QStringLiteral(", к/с ") + cell(6) + QStringLiteral(", ИНН ") + cell(1)
                             + QStringLiteral(", КПП ") + cell(2) + QStringLiteral(". Назначение платежа: ")
                             + cell(8);
    // Each of the three amounts goes in twice, as grouped digits and in words, both from the same
    // Currency value, so the two cannot disagree about what was read.
    return TReportDataSource::FromValues(
        QStringLiteral("frxUserDataSetOrder"),
        {{QStringLiteral("mTransactNum"), value("transact")},
         {QStringLiteral("mCurrentDate"), blank < 0 ? QString() : date.left(blank)},
         {QStringLiteral("full_name"), cell(10)},
         {QStringLiteral("address"), cell(17)},
         {QStringLiteral("passport"), QStringList{cell(11), cell(12), cell(13), cell(14)}.join(QLatin1Char(' '))},
         {QStringLiteral("passport2"), QString()},
         {QStringLiteral("passport3"), QString()},
         {QStringLiteral("mPhoneOut"), QString()},
         {QStringLiteral("birth_day"), cell(15)},
         {QStringLiteral("summa"), GroupedAmount(total)},
         {QStringLiteral("summ_cursive"), RealToRouble(total.toDouble())},
         {QStringLiteral("curr_text"), value("p_curr_text")},
         {QStringLiteral("mLandOut"), cell(16)},
         {QStringLiteral("mCommisia"), GroupedAmount(commission)},
         {QStringLiteral("mCommisiaCurcive"), RealToRouble(commission.toDouble())},
         {QStringLiteral("mFullSumma"), GroupedAmount(full)},
         {QStringLiteral("mFullSummaCurcive"), RealToRouble(full.toDouble())},
         {QStringLiteral("mReaderFull"), cell(0)},
         {QStringLiteral("mReaderLand"), receiver}});
}

void ViewManyFinParams(const QString& FTransactNum, const QString& FSubdealers, const QString& FTypeLocal,
                       bool FIsArchive, QWidget* parent)
{
    WriteLog(QStringLiteral("ViewManyFinParams: 00001"));
    {
        // The window lives in its own block, so it is already destroyed when the closing log line
        // is written. Without a given parent the active window takes that place.
        TfmFinStOperation window(parent ? parent : QApplication::activeWindow());
        window.FTransactNum = FTransactNum;
        window.FSubdealers = FSubdealers;
        window.FTypeLocal = FTypeLocal;
        window.FIsArchive = FIsArchive;
        // Loading and the modal loop share one guarded call: an exception from FormShow skips
        // ExecModal. A failed request is different, since FormShow then shows the error and
        // returns, and the window still opens without data.
        GuardedAction([&window] {
            window.FormShow();
            ExecModal(window);
        });
    }
    WriteLog(QStringLiteral("ViewManyFinParams: 90000"));
}

} // namespace finstat

using namespace finstat;

// ---- The window -------------------------------------------------------------------------------

TfmFinStOperation::TfmFinStOperation(QWidget* parent)
    : QDialog(parent)
    , FAddTable(std::make_unique<TMemTable>())
    , FConductingTable(std::make_unique<TMemTable>())
    , FCallbacksTable(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmFinStOperation"));
    setWindowTitle(QStringLiteral("Подробности операции"));

    auto* lblStyle = new QLabel(QStringLiteral("Стиль отображения:"), this);
    lblStyle->setObjectName(QStringLiteral("lblStyle"));
    cbStyle = new QComboBox(this);
    cbStyle->setObjectName(QStringLiteral("cbStyle"));
    cbStyle->addItem(QStringLiteral("Краткий"), 1);
    cbStyle->addItem(QStringLiteral("Полный"), 2);
    // Selects "Полный", the style this window stands for. It must come before the signal is
    // connected further down; otherwise building the window would already run cbStyleChange, which
    // closes it and opens the operation again.
    cbStyle->setCurrentIndex(1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tsMain = TextTab(reMain, "tsMain", "reMain", PageControl);
    tsFin = TextTab(reFin, "tsFin", "reFin", PageControl);
    tsDealer = TextTab(reDealer, "tsDealer", "reDealer", PageControl);
    tsPay = TextTab(rePay, "tsPay", "rePay", PageControl);
    tsShop = TextTab(reShop, "tsShop", "reShop", PageControl);

    tsAdd = new QWidget(PageControl);
    tsAdd->setObjectName(QStringLiteral("tsAdd"));
    grdAdd = new TGrid(tsAdd);
    grdAdd->setObjectName(QStringLiteral("grdAdd"));
    grdAdd->SetTable(FAddTable.get());
    (new QVBoxLayout(tsAdd))->addWidget(grdAdd);

    tsPayProc = TextTab(rePayProc, "tsPayProc", "rePayProc", PageControl);
    tsShopProc = TextTab(reShopProc, "tsShopProc", "reShopProc", PageControl);

    tsConducting = new QWidget(PageControl);
    tsConducting->setObjectName(QStringLiteral("tsConducting"));
    grdConducting = new TGrid(tsConducting);
    grdConducting->setObjectName(QStringLiteral("grdConducting"));
    grdConducting->SetTable(FConductingTable.get());
    grdConducting->SetSearchPanelVisible(true);
    (new QVBoxLayout(tsConducting))->addWidget(grdConducting);

    tsCallbacks = new QWidget(PageControl);
    tsCallbacks->setObjectName(QStringLiteral("tsCallbacks"));
    auto* lblCallback = new QLabel(QStringLiteral("Уведомление:"), tsCallbacks);
    lblCallback->setObjectName(QStringLiteral("lblCallback"));
    edtCallback = new QLineEdit(tsCallbacks);
    edtCallback->setObjectName(QStringLiteral("edtCallback"));
    edtCallback->setReadOnly(true);
    grdCallbacks = new TGrid(tsCallbacks);
    grdCallbacks->setObjectName(QStringLiteral("grdCallbacks"));
    grdCallbacks->SetTable(FCallbacksTable.get());
    auto* callbackLine = new QHBoxLayout;
    callbackLine->addWidget(lblCallback);
    callbackLine->addWidget(edtCallback, 1);
    auto* callbacksLayout = new QVBoxLayout(tsCallbacks);
    callbacksLayout->addLayout(callbackLine);
    callbacksLayout->addWidget(grdCallbacks, 1);

    // Labels and edits are placed by coordinates, as the device answer lays them out.
    tsDevice = new QWidget(PageControl);
    tsDevice->setObjectName(QStringLiteral("tsDevice"));
    // Resizes of the page arrive in eventFilter, which places the device edits anew. No layout
    // does this for them.
    tsDevice->installEventFilter(this);

    // The order here is the order of the tabs. Everything else finds a tab by its widget, so rows
    // can be moved without touching other code.
    const std::pair<QWidget*, QString> tabs[] = {
        {tsMain, QStringLiteral("Общие")},
        {tsFin, QStringLiteral("Финансовые")},
        {tsDealer, QStringLiteral("Дилер")},
        {tsPay, QStringLiteral("Плательщик")},
        {tsShop, QStringLiteral("Получатель")},
        {tsAdd, QStringLiteral("Дополнительные")},
        {tsPayProc, QStringLiteral("Процессор плательщика")},
        {tsShopProc, QStringLiteral("Процессор получателя")},
        {tsConducting, QStringLiteral("Проводки")},
        {tsCallbacks, QStringLiteral("Уведомления получателю")},
        {tsDevice, QStringLiteral("Устройство")},
    };
    for (const auto& [tab, caption] : tabs)
        PageControl->addTab(tab, caption);
    // These start hidden. FormShow opens the payer, dealer and payee tabs by the operation's type
    // or the user's access, and ShowParamsOperation may then hide them again if they have too
    // little to show.
    for (QWidget* tab : {tsFin, tsDealer, tsPay, tsShop})
        SetTabShown(tab, false);
    PageControl->setCurrentIndex(0);

    // The protection panel: the code is completed in the short window.
    pnlProtect = new QWidget(this);
    pnlProtect->setObjectName(QStringLiteral("pnlProtect"));
    auto* lblProtect = new QLabel(QStringLiteral("Для завершения операции необходим код протекции:"), pnlProtect);
    lblProtect->setObjectName(QStringLiteral("lblProtect"));
    auto* lblProtectCode = new QLabel(QStringLiteral("Код протекции:"), pnlProtect);
    lblProtectCode->setObjectName(QStringLiteral("lblProtectCode"));
    edtProtectCode = new QLineEdit(pnlProtect);
    edtProtectCode->setObjectName(QStringLiteral("edtProtectCode"));
    edtProtectCode->setEnabled(false);
    auto* lblProtectDays = new QLabel(QStringLiteral("Срок протекции:"), pnlProtect);
    lblProtectDays->setObjectName(QStringLiteral("lblProtectDays"));
    // The days of protection are shown and never changed here: the box stays disabled.
    edtProtectDays = NewAmountField(pnlProtect, "edtProtectDays", QStringLiteral("Срок протекции"),
                                    TAmountField::TKind::Whole);
    edtProtectDays->SetRange(Decimal::fromInt(1), Decimal::fromInt(365));
    edtProtectDays->setText(QStringLiteral("3"));
    edtProtectDays->setEnabled(false);
    auto* lblDays = new QLabel(QStringLiteral("дн."), pnlProtect);
    lblDays->setObjectName(QStringLiteral("lblDays"));
    btnEndPay = new QPushButton(QStringLiteral("Завершить"), pnlProtect);
    btnEndPay->setObjectName(QStringLiteral("btnEndPay"));
    btnEndPay->setAutoDefault(false);
    btnEndPay->setEnabled(false);
    btnEndPay->setToolTip(
        QStringLiteral("Сделка завершается кодом протекции в окне «Параметры операции» (стиль отображения «Краткий»)"));
    auto* protectLine = new QHBoxLayout;
    protectLine->addWidget(lblProtectCode);
    protectLine->addWidget(edtProtectCode, 1);
    protectLine->addWidget(lblProtectDays);
    protectLine->addWidget(edtProtectDays);
    protectLine->addWidget(lblDays);
    protectLine->addWidget(btnEndPay);
    auto* protectLayout = new QVBoxLayout(pnlProtect);
    protectLayout->setContentsMargins(0, 0, 0, 0);
    protectLayout->addWidget(lblProtect);
    protectLayout->addLayout(protectLine);
    pnlProtect->hide();

    btnPrintOrder = new QPushButton(QStringLiteral("Печать заявления на перевод"), this);
    btnPrintOrder->setObjectName(QStringLiteral("btnPrintOrder"));
    btnPrintOrder->setAutoDefault(false);
    btnPrintOrder->hide();
    btnCancelPay = new QPushButton(QStringLiteral("Отмена платежа"), this);
    btnCancelPay->setObjectName(QStringLiteral("btnCancelPay"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them. Switching this
    // off here and on the other buttons keeps a stray Enter from sending the cancellation.
    btnCancelPay->setAutoDefault(false);
    btnCancelPay->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(lblStyle);
    top->addWidget(cbStyle);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnPrintOrder);
    bottom->addWidget(btnCancelPay);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl, 1);
    layout->addWidget(pnlProtect);
    layout->addLayout(bottom);
    resize(960, 580);

    // Pop-ups of the words in the texts.
    pmID = new QMenu(this);
    pmID->setObjectName(QStringLiteral("pmID"));
    actCopyID = MenuAction(pmID, "actCopyID", QStringLiteral("Копировать ID"));
    actCopyMyID = MenuAction(pmID, "actCopyMyID", QStringLiteral("Копировать мой ID"));
    pmZenk = new QMenu(this);
    pmZenk->setObjectName(QStringLiteral("pmZenk"));
    actCopyZenk = MenuAction(pmZenk, "actCopyZenk", QStringLiteral("Копировать номер счета"));
    actCheckZenk = MenuAction(pmZenk, "actCheckZenk", QStringLiteral("Проверить текущий баланс"));
    actPayZenk = MenuAction(pmZenk, "actPayZenk", QStringLiteral("Перевести средства на счет"));
    // One handler serves all three actions, as they differ only in caption. It reads finded_word
    // when triggered, and WordClicked has set that word just before the pop-up opened.
    for (QAction* copy : {actCopyID, actCopyMyID, actCopyZenk})
        connect(copy, &QAction::triggered, this, [this] { ToClipboard(finded_word); });
    connect(actCheckZenk, &QAction::triggered, this, [this] { GuardedAction([this] { CheckZenk(); }); });
    connect(actPayZenk, &QAction::triggered, this, [this] { GuardedAction([this] { PayToZenk(); }); });
    // A QTextEdit gets its mouse events through its viewport, so a filter on the text widget
    // itself would not see the clicks.
    for (QTextEdit* text : WordTexts())
        text->viewport()->installEventFilter(this);

    actCopy = new QAction(QStringLiteral("Копировать значение параметра"), this);
    actCopy->setObjectName(QStringLiteral("actCopy"));
    actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Disabled until the first click on a row of grdAdd; from then on the copy is enabled for the
    // other tabs too.
    actCopy->setEnabled(false);
    addAction(actCopy);
    connect(actCopy, &QAction::triggered, this, &TfmFinStOperation::CopyValue);
    // The same action object is added to all three widgets, and with ActionsContextMenu Qt builds
    // each pop-up from the widget's actions. CopyValue finds out from the current tab what to
    // copy.
    for (QWidget* holder : {static_cast<QWidget*>(grdAdd->View()), static_cast<QWidget*>(rePayProc),
                            static_cast<QWidget*>(reShopProc)}) {
        holder->setContextMenuPolicy(Qt::ActionsContextMenu);
        holder->addAction(actCopy);
    }
    actCopyConducting = new QAction(QStringLiteral("Копировать строку"), this);
    actCopyConducting->setObjectName(QStringLiteral("actCopyConducting"));
    grdConducting->View()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdConducting->View()->addAction(actCopyConducting);
    connect(actCopyConducting, &QAction::triggered, this, &TfmFinStOperation::CopyConductingRow);
    actCopyCallback = new QAction(QStringLiteral("Копировать строку"), this);
    actCopyCallback->setObjectName(QStringLiteral("actCopyCallback"));
    grdCallbacks->View()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdCallbacks->View()->addAction(actCopyCallback);
    connect(actCopyCallback, &QAction::triggered, this, &TfmFinStOperation::CopyCallbackRow);

    connect(grdAdd->View(), &QTableView::clicked, this, [this] {
        if (FAddTable->Active() && FAddTable->RecordCount() > 0)
            actCopy->setEnabled(true);
    });
    // Whether the payment is pending is read from the current row, so the button has to be checked
    // again whenever that row changes.
    connect(FAddTable.get(), &TMemTable::currentChanged, this, [this] { UpdateCancelButton(); });
    connect(btnPrintOrder, &QPushButton::clicked, this, [this] { GuardedAction([this] { PrintOrder(); }); });
    connect(btnCancelPay, &QPushButton::clicked, this, [this] { GuardedAction([this] { CancelPendingPayment(); }); });
    connect(cbStyle, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { cbStyleChange(); }); });

    auto* altF9 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F9), this);
    altF9->setContext(Qt::WindowShortcut);
    connect(altF9, &QShortcut::activated, this, &TfmFinStOperation::ShowHiddenTabs);

    // Comes after all controls and actions have been created, so that they exist when the form is
    // translated.
    if (dmApi)
        dmApi->SetFormLang(this);
    // The stored widths are asked for before any data arrives, because FormShow calls SaveWidths
    // before it sends its request.
    TFace::LoadStringWidth(*grdAdd, kAddKey);
    TFace::LoadStringWidth(*grdConducting, kConductingKey);
}

// Defined here and not inline because the unique_ptr members need the complete TMemTable type to
// delete their tables.
TfmFinStOperation::~TfmFinStOperation() = default;

void TfmFinStOperation::Log(const char* step) const
{
    WriteLog(QStringLiteral("ViewManyFinParams: ") + QLatin1String(step));
}

bool TfmFinStOperation::TabShown(QWidget* tab) const
{
    return PageControl->isTabVisible(PageControl->indexOf(tab));
}

// A hidden tab keeps its page and its index in the QTabWidget, so it can be looked up and shown
// again later.
void TfmFinStOperation::SetTabShown(QWidget* tab, bool shown)
{
    PageControl->setTabVisible(PageControl->indexOf(tab), shown);
}

QList<QTextEdit*> TfmFinStOperation::TextSections() const
{
    return {reMain, reFin, reDealer, rePay, reShop, rePayProc, reShopProc};
}

// The texts whose words react to a click. Unlike TextSections, this leaves out reMain, so an ID or
// account number there opens no pop-up.
QList<QTextEdit*> TfmFinStOperation::WordTexts() const
{
    return {reFin, reDealer, rePay, reShop, rePayProc, reShopProc};
}

// Null for an index without a label: QList::value returns a default value where operator[] would
// go out of bounds.
QLabel* TfmFinStOperation::DeviceLabel(int i) const
{
    return FDeviceLabels.value(i);
}

QLineEdit* TfmFinStOperation::DeviceEdit(int i) const
{
    return FDeviceEdits.value(i);
}

// A failed save is not reported, since lost widths should not disturb loading or closing. The
// callbacks grid has no key, so its widths are not kept.
void TfmFinStOperation::SaveWidths()
{
    QString reason;
    TFace::SaveStringWidth(*grdAdd, kAddKey, reason);
    TFace::SaveStringWidth(*grdConducting, kConductingKey, reason);
}

void TfmFinStOperation::FormShow()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact_num"), FTransactNum);
    params->SetItems(QStringLiteral("archive"), FIsArchive ? QStringLiteral("1") : QStringLiteral("0"));
    params->SetItems(QStringLiteral("subdealers"), FSubdealers);
    // The earlier answer is dropped before sending, so after a failed request PrintOrder finds no
    // answer and reports an error instead of printing old data.
    FRes.reset();
    SaveWidths();

    QString err;
    if (!Send(QStringLiteral("Получение параметров финансовой операции"), QStringLiteral("getparams_finoperation"),
              kStatisticsScript, params, 1, 0, FRes, err)) {
        ShowError(err);
        return;
    }
    Log("00003");

    IDataSetPtr table;
    // Reading and copying must both succeed, and whichever fails leaves its reason in err. A
    // failure skips everything up to the print and cancel buttons, but the postings further down
    // are still loaded.
    const bool addShown = FRes->GetTableByIndex(0, table, err) && CopyTo(table, *FAddTable, nullptr, err);
    if (!addShown) {
        ShowError(err);
    } else {
        TFace::SetColumnsNames(*grdAdd, kAddKey, table);
        TFace::LoadStringWidth(*grdAdd, kAddKey, table);
        FAddTable->First();
        Log("00004");
        Log("000041");

        // Must be set before UpdateCancelButton is called below, since the code "7202" decides
        // about the cancel button as well as the print button.
        FFormCode = GetLastStr(FRes->GetAnswerValue(QStringLiteral("subj_param")));
        Log("000042");

        Log("000043");
        // The type is compared with translated text, so the caller has to pass the caption in the
        // program's current language; a code or another language's word would open no tab here.
        if (FTypeLocal == LangText(QStringLiteral("message217"))) {
            Log("000044");
            SetTabShown(tsPay, true);
            SetTabShown(tsDealer, true);
        }
        Log("000045");
        if (FTypeLocal == LangText(QStringLiteral("message218")))
            SetTabShown(tsShop, true);
        Log("000046");
        Log("00005");
        Log("000051");
        // This access right opens all three tabs whatever the type. The checks before it matter
        // because dmApi or the user key may be absent, which counts as no right.
        if (dmApi && dmApi->UserKey && dmApi->UserKey->HasAccess(78225)) {
            Log("000052");
            SetTabShown(tsPay, true);
            Log("000053");
            SetTabShown(tsShop, true);
            SetTabShown(tsDealer, true);
        }
        Log("000054");

        // Callbacks are optional: with no such table the tab stays empty and no error is shown.
        // The request text is filled in even if copying the rows fails.
        if (const IDataSetPtr callbacks = NamedTable(FRes, QStringLiteral("merchant_callbacks_tries"))) {
            if (CopyTo(callbacks, *FCallbacksTable, nullptr, err)) {
                TFace::SetColumnsNames(*grdCallbacks, QString(), callbacks);
                FCallbacksTable->First();
            }
            edtCallback->setText(FRes->GetAnswerValue(QStringLiteral("callback_request")));
        }
        Log("000060");

        if (const IDataSetPtr device = NamedTable(FRes, QStringLiteral("device")))
            ShowDevice(device);
        Log("000061");

        // The exception is only noted in the log and passed on, so the steps after it are skipped
        // and the caller's guard deals with it.
        try {
            ShowParamsOperation();
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
            throw;
        }
        Log("00007");

        // Both values are compared as they come, without cutting off a caption. A block code "1"
        // with status "0" shows the panel; the same code with status "2" does not.
        const bool protect = FRes->GetAnswerValue(QStringLiteral("temp_block_code")) == QLatin1String("1")
                             && FRes->GetAnswerValue(QStringLiteral("status_code")) != QLatin1String("2");
        pnlProtect->setVisible(protect);
        // The texts have a fixed height, so they give up 41 pixels to make room for the panel.
        for (QTextEdit* text : TextSections())
            text->setFixedHeight(protect ? 339 : 380);

        btnPrintOrder->setVisible(FFormCode == QLatin1String("7202"));
        // First() above could move the current row before FFormCode was known, so the check
        // triggered by that change may have hidden the button. It is repeated now that both are
        // set.
        UpdateCancelButton();
    }

    Log("00008");
    IDataSetPtr postings;
    // Unlike the callbacks and the device, the postings are expected in every answer, so a missing
    // table is shown as an error.
    if (!FRes->GetTableByName(QStringLiteral("kernel_entry"), postings, err)
        || !CopyTo(postings, *FConductingTable, nullptr, err)) {
        ShowError(err);
    } else {
        TFace::SetColumnsNames(*grdConducting, kConductingKey, postings);
        TFace::LoadStringWidth(*grdConducting, kConductingKey, postings);
        FConductingTable->First();
    }
    Log("00009");
}

// The answer describes its own layout: values such as "show_pay" hold comma-separated names, and
// each name is in turn the key of a line's text. "Important" lists the names to be set in bold.
void TfmFinStOperation::ShowParamsOperation()
{
    const QStringList important =
        SplitString(FRes->GetAnswerValue(QStringLiteral("Important")), QStringLiteral(","), QString(), true);
    for (QTextEdit* text : TextSections())
        text->clear();
    auto list = [this](const char* name) { return FRes->GetAnswerValue(QLatin1String(name)); };

    // Both lists go into the same text, the second below the first. The line colours start afresh
    // with the second list, because AddRows counts them for each call.
    AddRows(reMain, list("show_main"), important);
    AddRows(reMain, list("show_fin"), important);
    const std::pair<const char*, std::pair<QTextEdit*, QWidget*>> sections[] = {
        {"show_pay", {rePay, tsPay}},
        {"show_shop", {reShop, tsShop}},
        {"show_dealer", {reDealer, tsDealer}},
        {"show_payproc", {rePayProc, tsPayProc}},
        {"show_shopproc", {reShopProc, tsShopProc}},
    };
    // A section with one line or none is hidden, even if FormShow has just opened its tab by type
    // or access. This is why it runs after those steps.
    for (const auto& [name, place] : sections)
        if (AddRows(place.first, list(name), important) < 2)
            SetTabShown(place.second, false);
}

// Appends one line for each name and returns how many this call added. With the list "a,b,c" and
// "b" important, a and c get the even colour in normal weight, and b the odd colour in bold.
int TfmFinStOperation::AddRows(QTextEdit* text, const QString& list, const QStringList& important)
{
    const QStringList names = SplitString(list, QStringLiteral(","), QString(), true);
    QTextCursor cursor(text->document());
    cursor.movePosition(QTextCursor::End);
    int line = 0;
    for (const QString& name : names) {
        QTextCharFormat format;
        format.setForeground(line % 2 == 0 ? kEvenLine : kOddLine);
        format.setFontWeight(important.contains(name) ? QFont::Bold : QFont::Normal);
        // The document's first block is there from the start; every later line opens its own.
        if (text->property("lines").toInt() > 0)
            cursor.insertBlock(QTextBlockFormat(), format);
        else
            cursor.setBlockCharFormat(format);
        cursor.setCharFormat(format);
        cursor.insertText(FormatDatesInText(FRes->GetAnswerValue(name)), format);
        // The total is kept on the widget because it must outlast the call: the second list in
        // reMain has to open a new block, although its own line count starts at 0.
        text->setProperty("lines", text->property("lines").toInt() + 1);
        ++line;
    }
    return line;
}

// Lays the device table out as a form, one line for each column. All rows write to the same
// controls, so with several rows the values of the last one remain.
void TfmFinStOperation::ShowDevice(const IDataSetPtr& device)
{
    const IColumnHeadCollectionPtr header = device->GetHeader();
    for (int row = 0; row < device->GetRowCount(); ++row)
        for (int i = 0; i < device->GetColCount(); ++i) {
            // Controls are made only when a column has none yet. As i rises by one, the new pair
            // lands exactly at index i in both lists, which the lines below and PlaceDeviceEdits
            // rely on.
            if (i >= FDeviceLabels.size()) {
                auto* label = new QLabel(tsDevice);
                label->setObjectName(QStringLiteral("lblDevice%1").arg(i));
                auto* edit = new QLineEdit(tsDevice);
                edit->setObjectName(QStringLiteral("edtDevice%1").arg(i));
                edit->setReadOnly(true);
                FDeviceLabels.append(label);
                FDeviceEdits.append(edit);
            }
            QLabel* label = FDeviceLabels[i];
            const IColumnHeadItemPtr column = header ? header->GetItemByIndex(i) : nullptr;
            label->setText((column ? column->GetCaption() : QString()) + QStringLiteral(": "));
            label->adjustSize();
            // Lines are 28 pixels apart: column 2 has its label at 66 and its edit at 64. The step
            // must match the one in PlaceDeviceEdits, or labels and edits drift apart.
            label->move(8, 10 + 28 * i);
            FDeviceEdits[i]->setText(VarToStr(device->GetItem(row, i)));
        }
    PlaceDeviceEdits();
}

void TfmFinStOperation::PlaceDeviceEdits()
{
    // The tab has its real width only once the window is laid out: the edits follow it.
    const QFontMetrics metrics(tsDevice->font());
    for (int i = 0; i < FDeviceEdits.size(); ++i) {
        QLineEdit* edit = FDeviceEdits[i];
        // Fits the edit to its text plus 25 pixels. A text of 100 pixels gets the minimum of 150;
        // one of 1000 in a tab 900 wide gets 900 - 175 - 8 = 717. In a very narrow tab the width
        // stops at 0 instead of turning negative.
        int width = metrics.horizontalAdvance(edit->text()) + 25;
        if (width < 150)
            width = 150;
        else if (width > tsDevice->width())
            width = std::max(tsDevice->width() - 175 - 8, 0);
        edit->setGeometry(175, 8 + 28 * i, width, 23);
    }
}

// Offers the cancellation only for form code "7202" while the current row's result_text reads "В
// обработке" after its caption. The check relies on the server's wording, so another text for that
// state hides the button.
void TfmFinStOperation::UpdateCancelButton()
{
    const bool pending = FFormCode == QLatin1String("7202") && FAddTable->Active()
                         && FAddTable->FindField(QStringLiteral("result_text")) >= 0
                         && GetLastStr(CellText(*FAddTable, FAddTable->RecNo(), QStringLiteral("result_text")))
                                == QStringLiteral("В обработке");
    btnCancelPay->setVisible(pending);
}

bool TfmFinStOperation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tsDevice && event->type() == QEvent::Resize)
        PlaceDeviceEdits();
    // Acts on the release of the button, when the click is complete. The event is always passed on
    // to the base class, so selecting text with the mouse works as usual.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        for (QTextEdit* text : WordTexts())
            if (watched == text->viewport() && mouse->button() == Qt::LeftButton) {
                // The event comes from the viewport, and cursorForPosition expects viewport
                // coordinates, so no mapping is needed even when the text is scrolled. popup()
                // returns at once, so the filter does not wait for the menu to close.
                const int position = text->cursorForPosition(mouse->position().toPoint()).position();
                if (QMenu* menu = WordClicked(text, position))
                    menu->popup(mouse->globalPosition().toPoint());
                break;
            }
    }
    return QDialog::eventFilter(watched, event);
}

QMenu* TfmFinStOperation::WordClicked(QTextEdit* text, int position)
{
    // The word is remembered even when it fits neither pop-up. toPlainText has one line feed for
    // each paragraph break, so the cursor's position points to the same character in it.
    finded_word = FindWord(text->toPlainText(), position);
    if (IsID(finded_word)) {
        const QString own = dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
        // Exactly one of the two captions is visible, depending on whether the clicked number is
        // the user's own ID; both copy the same word.
        actCopyID->setVisible(finded_word != own);
        actCopyMyID->setVisible(finded_word == own);
        return pmID;
    }
    if (IsZenk(finded_word))
        return pmZenk;
    return nullptr;
}

// Asks the server for the balance of the account number in finded_word. The action is found only
// in pmZenk, so the word has passed IsZenk and consists of 20 digits.
void TfmFinStOperation::CheckZenk()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("zenk"), finded_word);
    IResultCMDPtr res;
    QString err;
    if (!Send(QStringLiteral("Проверка существования счета"), QStringLiteral("check_zenk"),
              QStringLiteral("semtra/notfin_service.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // A value that is no number is shown as it came rather than as a made-up zero.
    auto amount = [&res](const char* name) {
        const QString text = res->GetAnswerValue(QLatin1String(name));
        const std::optional<Currency> value = Currency::parse(text);
        return value ? GroupedAmount(*value) : text;
    };
    ShowInfo(LangText(QStringLiteral("message714")) + amount("balance") + QLatin1Char('\n')
             + LangText(QStringLiteral("message715")) + amount("over") + QLatin1Char('\n')
             + LangText(QStringLiteral("message716")) + amount("balance_itogo"));
}

void TfmFinStOperation::PayToZenk()
{
    // The clicked account number is handed over under the control name edtZenkPay, which has to
    // match the name used in that dialog.
    RunDialog(QStringLiteral("TfmOpPayID"), {{QStringLiteral("edtZenkPay"), finded_word}}, this);
}

void TfmFinStOperation::CopyValue()
{
    // Starts with an empty text, so that on a tab not handled below an earlier copy is not taken
    // for the value just asked for.
    ToClipboard(QString());
    QWidget* tab = PageControl->currentWidget();
    if (tab == tsAdd) {
        // Copies the "value" field of the current row, whichever column was clicked.
        ToClipboard(CellText(*FAddTable, FAddTable->RecNo(), QStringLiteral("value")));
        return;
    }
    // The processor texts offer the copy in their pop-up too.
    const std::pair<QWidget*, QTextEdit*> texts[] = {{tsMain, reMain},       {tsShop, reShop},
                                                     {tsPay, rePay},         {tsDealer, reDealer},
                                                     {tsPayProc, rePayProc}, {tsShopProc, reShopProc}};
    for (const auto& [page, text] : texts)
        if (tab == page) {
            ToClipboard(SelectedText(text));
            return;
        }
}

void TfmFinStOperation::CopyConductingRow()
{
    ToClipboard(CurrentRowText(*FConductingTable));
}

void TfmFinStOperation::CopyCallbackRow()
{
    ToClipboard(CurrentRowText(*FCallbacksTable));
}

void TfmFinStOperation::PrintOrder()
{
    QString err;
    // Prints from the answer FormShow received and sends no new request, so the order shows the
    // operation as it was when the window opened.
    const TReportDataSourcePtr source = PaymentOrderDataSource(FRes, err);
    if (!source) {
        ShowError(err);
        return;
    }
    TReport report;
    // The folder and the file name are simply joined, so PathReport has to end with a separator.
    const QString path = (dmApi ? dmApi->PathReport : QString()) + QStringLiteral("PaymentOrder.fr3");
    if (!report.LoadFromFile(path, err)) {
        ShowError(err);
        return;
    }
    report.AddDataSource(source);
    // The program's own way of showing reports is preferred if one is set; otherwise the report
    // opens its own preview over this window. Both leave the reason for a failure in err.
    const bool shown = dmApi && dmApi->Print && dmApi->Print->ShowReport ? dmApi->Print->ShowReport(report, err)
                                                                          : report.ShowPreview(this, err);
    if (!shown)
        ShowError(err);
}

// The operation is named by the number the window was opened with, not by the grid's current row.
void TfmFinStOperation::CancelPendingPayment()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact"), FTransactNum);
    SendOneCommand({QStringLiteral("Отмена незавершенных платежей"), QStringLiteral("cancel_pending_payments"),
                    QStringLiteral("semtra/fin.py"), params, 1, 0});
}

void TfmFinStOperation::cbStyleChange()
{
    // The style is stored before the operation is opened again below, so that the new opening can
    // go by the choice just made.
    if (dmApi && dmApi->ConfigKRV)
        dmApi->ConfigKRV->Main->SetStParamsStyle(cbStyle->currentData().toInt());
    // Hidden first so that this window does not stay on screen beside the one opened next. It is
    // closed through reject() only after that call, which still needs its fields.
    hide();
    TFace::ShowParamsFinOperation(FTransactNum, FIsArchive ? 1 : 0, FSubdealers, FTypeLocal);
    reject();
}

// Run by Alt+F9. It also brings back a payer or payee tab that was hidden for having fewer than
// two lines; the dealer tab is left as it is.
void TfmFinStOperation::ShowHiddenTabs()
{
    SetTabShown(tsPay, true);
    SetTabShown(tsShop, true);
}

// QDialog's accept() and reject() both end here, as do Esc and the close button by way of
// reject(), so this one place saves the widths however the window is closed.
void TfmFinStOperation::done(int result)
{
    SaveWidths();
    QDialog::done(result);
}
