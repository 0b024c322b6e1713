/*
 * Shows a series of one-time keys in a grid, generates a new one, switches the service, hides the
 * keys and prints them. The server sends a series as one comma-separated text, which OneKeySeries
 * turns into a list of fixed length for PaintGrid. Printing takes the opposite way: GridKeys reads
 * the cells back and OneKeyPrintDocument lays them out as a page. FTag, FHasSeries and FKeysHidden
 * hold what the server last reported or accepted, and each changes only after a successful
 * command. Load comes first, as it decides which buttons are offered.
 */
#include "access/rights/SecOneKey.h"

#include "access/rights/RightsCommon.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>

using namespace rights;

namespace {

// The grid's fixed 6 by 7 size rests on these two values: 15 keys at 5 to a column make three
// pairs of number and key columns. Changing either means changing the grid and its column loops
// too.
constexpr int kKeys = 15;
constexpr int kRowsPerColumn = 5;

// Points to the document's pixels: a QTextDocument lays out at 96 dots per inch.
qreal points(qreal pt)
{
    return pt * 96.0 / 72.0;
}

} // namespace

QStringList OneKeySeries(const QString& text)
{
    // Makes 15 empty strings. Each return path gives a list of this length, which lets PaintGrid
    // index it without a check.
    QStringList keys(kKeys);
    if (text.isEmpty())
        return keys;
    // The text is the number of the first key followed by the keys. split gives at least one part
    // for a non-empty text, so first() has something to read.
    const QStringList parts = text.split(u',');
    bool number = false;
    const int first = parts.first().trimmed().toInt(&number);
    // Keeps keys[n - 1] within the list; a text that does not begin with a number from 1 to 15
    // counts as holding no keys.
    if (!number || first < 1 || first > kKeys)
        return keys;
    // For "3,a,b" first is 3, so key 3 takes parts[1] = "a" and key 4 takes parts[2] = "b". From
    // key 5 on value() runs past the parts and gives an empty string, and keys 1 and 2 stay empty.
    for (int n = first; n <= kKeys; ++n)
        keys[n - 1] = parts.value(n - first + 1);
    return keys;
}

std::unique_ptr<QTextDocument> OneKeyPrintDocument(const QStringList& keys)
{
    auto doc = std::make_unique<QTextDocument>();
    // The white edge of the page comes from the printer margins set in PrintClick; a document
    // margin would be added to them.
    doc->setDocumentMargin(0);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(12);
    doc->setDefaultFont(font);
    QTextCursor cursor(doc.get());
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    QTextCharFormat bold;
    bold.setFont(font);
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat plain;
    plain.setFont(font);
    cursor.setBlockFormat(left);
    cursor.insertText(Msg("message406"), bold);

    QTextTableFormat table;
    table.setBorder(0);
    table.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    table.setCellPadding(0);
    table.setCellSpacing(0);
    // 34.0128 points come to 45.3504 pixels for the number column and 85.032 points to 113.376 for
    // the key column.
    table.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, points(34.0128)),
                                     QTextLength(QTextLength::FixedLength, points(85.032))});
    // Row 0 holds the headings, so key n stands in row n and the table has 16 rows.
    QTextTable* grid = cursor.insertTable(kKeys + 1, 2, table);
    const auto put = [&](int row, int column, const QString& text, Qt::Alignment align, const QTextCharFormat& format) {
        QTextCursor c = grid->cellAt(row, column).firstCursorPosition();
        QTextBlockFormat block;
        block.setAlignment(align);
        c.setBlockFormat(block);
        c.insertText(text, format);
    };
    put(0, 0, QStringLiteral("№"), Qt::AlignHCenter, plain);
    put(0, 1, Msg("message405"), Qt::AlignHCenter, bold);
    for (int n = 1; n <= kKeys; ++n) {
        put(n, 0, QString::number(n), Qt::AlignRight, plain);
        // value() gives an empty cell for a list shorter than 15, where an index would run past
        // its end.
        put(n, 1, keys.value(n - 1), Qt::AlignRight, plain);
    }
    return doc;
}

TfmSecOneKey::TfmSecOneKey(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSecOneKey"));
    setWindowTitle(QStringLiteral("Одноразовые ключи"));
    lblInfo = Named<QLabel>(this, "lblInfo",
                            QStringLiteral("Одноразовые ключи значительно повышают безопасность системы.\n"
                                           "При входе в программу, кроме логина и пароля, будет запрошен текущий ключ "
                                           "серии. Генерируется сразу 15 ключей, которые активируются один за другим; "
                                           "15-й ключ действует до создания новой серии."));
    lblInfo->setWordWrap(true);
    // One heading row and five key rows; column 0 is a narrow empty edge, followed by three pairs
    // of number and key columns.
    gridKeys = Named<QTableWidget>(this, "gridKeys", 6, 7);
    gridKeys->horizontalHeader()->hide();
    gridKeys->verticalHeader()->hide();
    gridKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridKeys->setColumnWidth(0, 12);
    // Odd columns hold the numbers and are narrow, even ones hold the keys. PaintGrid and GridKeys
    // rely on the same split.
    for (int c = 1; c < 7; ++c)
        gridKeys->setColumnWidth(c, c % 2 ? 34 : 110);
    btnGenerate = Named<QPushButton>(this, "btnGenerate", QStringLiteral("Сгенерировать ключи"));
    btnSwitch = Named<QPushButton>(this, "btnSwitch", QStringLiteral("Включить сервис"));
    btnHide = Named<QPushButton>(this, "btnHide", QStringLiteral("Скрыть"));
    btnPrint = Named<QPushButton>(this, "btnPrint", QStringLiteral("Печать"));
    btnClose = Named<QPushButton>(this, "btnClose", QStringLiteral("Закрыть окно"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(gridKeys, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnGenerate, btnSwitch, btnHide, btnPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(640, 360);
    connect(btnGenerate, &QPushButton::clicked, this, [this] { GuardedAction([this] { GenerateClick(); }); });
    connect(btnSwitch, &QPushButton::clicked, this, [this] { GuardedAction([this] { SwitchClick(); }); });
    connect(btnHide, &QPushButton::clicked, this, [this] { GuardedAction([this] { HideClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { GuardedAction([this] { PrintClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Until Load has an answer the grid shows its headings and numbers with empty key cells.
    PaintGrid(QString());
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmSecOneKey::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// The tag is the service value SwitchClick computes the next one from, so it has to change
// together with the caption.
void TfmSecOneKey::setSwitch(int tag, bool on)
{
    FTag = tag;
    btnSwitch->setText(on ? Msg("message404") : Msg("message403"));
}

void TfmSecOneKey::Load()
{
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Получение одноразовых ключей"), QStringLiteral("get_disposable_keys"), kSecurityScript,
              Params(), 1, res))
        return;
    const QString active = res->GetAnswerValue(QStringLiteral("active"));
    const QString visible = res->GetAnswerValue(QStringLiteral("visible"));
    // "-1" in both values means that the server has no series: only generation and closing are
    // then offered, and the tag is left alone.
    const bool nothing = active == QLatin1String("-1") && visible == QLatin1String("-1");
    FHasSeries = !nothing;
    btnGenerate->setVisible(true);
    btnSwitch->setVisible(!nothing);
    btnPrint->setVisible(!nothing && visible != QLatin1String("0"));
    btnHide->setVisible(!nothing && visible != QLatin1String("0"));
    if (!nothing)
        setSwitch(active.toInt(), active != QLatin1String("0"));
    // A hidden series is painted as an empty one, whatever keys the answer may carry.
    FKeysHidden = !nothing && visible == QLatin1String("0");
    PaintGrid(FKeysHidden ? QString() : res->GetAnswerValue(QStringLiteral("disposable_keys")));
}

void TfmSecOneKey::PaintGrid(const QString& series)
{
    const auto put = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        if (row == 0 || column % 2)
            item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the item and deletes the one it replaces, so repainting
        // leaves no old cells behind.
        gridKeys->setItem(row, column, item);
    };
    for (int c = 1; c < 7; c += 2) {
        put(0, c, QStringLiteral("№"));
        put(0, c + 1, Msg("message405"));
    }
    const QStringList keys = OneKeySeries(series);
    for (int n = 1; n <= kKeys; ++n) {
        // Keys run down the columns: for key 7 the row is 6 % 5 + 1 = 2 and the column 6 / 5 * 2 +
        // 1 = 3, so its number stands in column 3 and the key in column 4.
        const int row = (n - 1) % kRowsPerColumn + 1, column = (n - 1) / kRowsPerColumn * 2 + 1;
        put(row, column, QString::number(n));
        put(row, column + 1, keys[n - 1]);
    }
}

QStringList TfmSecOneKey::GridKeys() const
{
    QStringList keys;
    for (int n = 1; n <= kKeys; ++n) {
        // The inverse of PaintGrid's placing, so the two formulas must change together: key 15 is
        // read from row 14 % 5 + 1 = 5 and column 14 / 5 * 2 + 2 = 6.
        const QTableWidgetItem* item = gridKeys->item((n - 1) % kRowsPerColumn + 1, (n - 1) / kRowsPerColumn * 2 + 2);
        keys << (item ? item->text() : QString());
    }
    return keys;
}

void TfmSecOneKey::GenerateClick()
{
    // The question comes only when there is a series to lose; any answer but 1 leaves it
    // untouched.
    if (FHasSeries
        && ShowConfirm(QStringLiteral("Сгенерировать новую серию одноразовых ключей? Текущая серия, в том числе "
                                      "распечатанная, перестанет действовать."))
               != 1)
        return;
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Генерация одноразовых ключей"), QStringLiteral("set_disposable_keys"), kSecurityScript,
              Params(), 1, res))
        return;
    // A fresh series is visible even if the last one was hidden. Clearing FKeysHidden lets
    // PrintClick work again, and the buttons that Load or HideClick took away come back.
    FHasSeries = true;
    FKeysHidden = false;
    PaintGrid(res->GetAnswerValue(QStringLiteral("disposable_keys")));
    for (QPushButton* b : {btnSwitch, btnPrint, btnHide})
        b->setVisible(true);
    const QString active = res->GetAnswerValue(QStringLiteral("active"));
    setSwitch(active.toInt(), active == QLatin1String("1"));
}

void TfmSecOneKey::SwitchClick()
{
    // Turns the tag into the value to ask for: 0 gives 1 and 1 gives 0.
    const int value = FTag < 1 ? 1 - FTag : FTag - 1;
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Активация/деактивация сервиса одноразовых ключей"),
              QStringLiteral("activation_disposable_keys"), kSecurityScript,
              Params({{QStringLiteral("active"), QString::number(value)}}), 1, res))
        return;
    // Reached only after the server accepted the value, so a refusal leaves both tag and caption
    // as they were.
    setSwitch(value, value != 0);
    ShowInfo(res->GetResult_text());
}

void TfmSecOneKey::HideClick()
{
    if (!AskYesNo(Msg("message407"), QString(), TMsgDlgType::mtConfirmation, this))
        return;
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Скрытие одноразовых ключей"), QStringLiteral("offvisible_disposable_keys"),
              kSecurityScript, Params(), 1, res))
        return;
    // FHasSeries stays true: the server still holds the hidden series, and generating a new one
    // goes on asking first.
    FKeysHidden = true;
    PaintGrid(QString());
    btnHide->setVisible(false);
    btnPrint->setVisible(false);
    ShowInfo(res->GetResult_text());
}

void TfmSecOneKey::PrintClick()
{
    // With hidden keys the grid is empty, and the page would carry numbers without keys.
    if (FKeysHidden)
        return;
    const std::unique_ptr<QTextDocument> doc = OneKeyPrintDocument(GridKeys());
    QPrinter printer(QPrinter::HighResolution);
    // The order is left, top, right, bottom: 20 mm on the left and 10 mm on the other sides.
    printer.setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Печать"));
    // The preview may ask for the page more than once, so the document is held by reference; being
    // declared before the preview, it also outlives it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&doc](QPrinter* p) { doc->print(p); });
    ExecModal(preview);
}
