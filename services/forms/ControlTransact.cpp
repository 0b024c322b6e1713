/*
 * Lets a user send a question about a form's transaction to an operator, and lists the questions
 * with their answers. Both dialogs talk to the server through Send, whose null result means that
 * nothing came back. The list keeps its data in the grid itself: SelectListControl fills it, with
 * hidden columns holding the full texts, and the other methods read the cells back by column
 * number, so the column order must agree among them. In admin mode the same list opens the text
 * for writing an answer and hides deletion.
 */
#include "services/forms/ControlTransact.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

QString Lang(const char* name)
{
    // Without dmApi the message's name itself is shown, so the dialogs can still be built.
    const QString key = QLatin1String(name);
    return dmApi ? dmApi->LangMsg.GetMessage(key) : key;
}

// The information box captioned with the language message "message".
void InfoBox(const QString& text, QWidget* parent)
{
    ui::messages().showMessage(ui::MessageKind::Information, Lang("message"), text, parent);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QString Cell(const QTableWidget& grid, int row, int col)
{
    // A cell that was never filled has no item; it reads as empty text, which the row checks below
    // rely on.
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

QString FromBase64(const QString& text)
{
    // Reverses the encoding SelectListControl applies to columns 7 and 8; base64 is plain ASCII,
    // so toLatin1 loses nothing.
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

// Sends an older command; none when the transport failed (its box shown).
uCMD_::TResultCMDPtr Send(const uCMD_::TFormFields& fields, const QString& cmd)
{
    // Null also stands for a missing dmApi or command channel, so callers must test the result
    // before reading it.
    if (!dmApi || !dmApi->GetCMD_())
        return nullptr;
    // Only EAbort is turned into null; other exceptions go on to the caller.
    try {
        return dmApi->GetCMD_()->SendCMD(fields, cmd, false, 100, 1);
    } catch (const EAbort&) {
        return nullptr;
    }
}

// Starting widths of the six visible columns. The first five add up to 425 pixels; fitLastColumn
// then gives the sixth what is left.
constexpr std::array<int, 6> kWidths{45, 120, 90, 70, 100, 350};

} // namespace

// ---- Questions list ---------------------------------------------------------------------------

TfmControlTransactList::TfmControlTransactList(bool admin, QWidget* parent) : QDialog(parent), FAdmin(admin)
{
    setObjectName(QStringLiteral("fmControlTransactList"));
    setWindowTitle(QStringLiteral("Список запросов"));
    auto* root = new QVBoxLayout(this);
    Grid = new QTableWidget(2, 9, this);
    Grid->setObjectName(QStringLiteral("sgList"));
    // The grid's own headers are hidden because row 0 carries the captions, so data starts at row
    // 1 and every handler has to leave row 0 out.
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    TFace::InstallDrawCell(*Grid);
    root->addWidget(Grid, 2);
    lblForm = new QLabel(this);
    lblForm->setObjectName(QStringLiteral("lblForm"));
    root->addWidget(lblForm);
    memAnswer = new QPlainTextEdit(this);
    memAnswer->setObjectName(QStringLiteral("memAnswer"));
    memAnswer->setReadOnly(true);
    root->addWidget(memAnswer, 1);
    auto* buttons = new QHBoxLayout;
    btnAnswer = Button(this, "btnAnswer", QStringLiteral("Отправить ответ"));
    // Stays hidden until ViewAnswer shows a question in admin mode, since only then is there a
    // number to answer to.
    btnAnswer->hide();
    btnClose = Button(this, "btnClose", QStringLiteral("Закрыть"));
    buttons->addWidget(btnAnswer);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miDelete = pmGrid->addAction(QStringLiteral("Удалить"));
    miDelete->setObjectName(QStringLiteral("miDelete"));
    // GridMousePress enables it once a data row is pressed.
    miDelete->setEnabled(false);
    miDelete->setVisible(!FAdmin);
    resize(860, 520);

    // The viewport, not the table, receives the mouse presses, so the filter has to sit there.
    Grid->viewport()->installEventFilter(this);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) { ViewAnswer(row); });
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmGrid->popup(Grid->viewport()->mapToGlobal(pos)); });
    connect(miDelete, &QAction::triggered, this, &TfmControlTransactList::miDeleteClick);
    connect(btnAnswer, &QPushButton::clicked, this, &TfmControlTransactList::btnAnswerClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmControlTransactList::SelectListControl()
{
    memAnswer->clear();
    memAnswer->setReadOnly(true);
    // Back to a caption row and one blank row, which is what remains when the request fails or
    // finds nothing. The blank first cell keeps that row from being taken for a question.
    Grid->clearContents();
    Grid->setColumnCount(9);
    Grid->setRowCount(2);
    const QStringList headers{QStringLiteral("№№"), Lang("message661"), Lang("message662"), Lang("message663"),
                              Lang("message664"), Lang("message665")};
    for (int col = 0; col < 9; ++col) {
        // Columns 6 to 8 hold the status code and the encoded question and answer for the code's
        // use, not for the reader.
        Grid->setColumnHidden(col, col > 5);
        if (col <= 5) {
            Grid->setItem(0, col, new QTableWidgetItem(headers[col]));
            Grid->setColumnWidth(col, kWidths[size_t(col)]);
        }
    }
    uCMD_::TFormFields fields;
    if (FAdmin)
        fields.AddFormField(QStringLiteral("admin"), QStringLiteral("1"));
    const uCMD_::TResultCMDPtr res = Send(fields, QStringLiteral("getlist_control_transact"));
    if (!res)
        return;
    // The table belongs to res, which must stay alive while the rows are read.
    const uCMD_::TResultFields* table = res->Table.get();
    if (!table || table->RowCount == 0 || table->ColCount == 0) {
        InfoBox(Lang("message666"), this);
        return;
    }
    // One row more than the answer has, for the captions: record r goes to grid row r + 1.
    Grid->setRowCount(table->RowCount + 1);
    for (int r = 0; r < table->RowCount; ++r) {
        auto value = [&](const char* name) { return table->GetFieldValue(QLatin1String(name), r); };
        const QString status = value("status");
        // A status other than 0, 1 or 2 leaves the column blank.
        QString state;
        if (status == QStringLiteral("1"))
            state = Lang("message667");
        else if (status == QStringLiteral("2"))
            state = Lang("message668");
        else if (status == QStringLiteral("0"))
            state = Lang("message669");
        QString date;
        const QString rawDate = value("date");
        // An empty date, the text "None" and a value that does not parse all show as blank.
        if (!rawDate.isEmpty() && rawDate != QStringLiteral("None")) {
            const QDateTime when = DateTimeFromMysqlformat(rawDate);
            if (when.isValid())
                date = FormatDate(when.date());
        }
        QString oneLine = value("question");
        // Only the visible copy is flattened to one line: "a\r\nb" shows with two spaces between a
        // and b, while column 7 keeps the breaks.
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        // The order here sets the column numbers: 0 is the question's number, 3 and 4 the form and
        // its name, 7 and 8 the encoded texts that ViewAnswer decodes.
        const QStringList cells{value("num"), date, state, value("form"), value("form_name"), oneLine, status,
                                QString::fromLatin1(value("question").toUtf8().toBase64()),
                                QString::fromLatin1(value("answer").toUtf8().toBase64())};
        for (int col = 0; col < cells.size(); ++col)
            Grid->setItem(r + 1, col, new QTableWidgetItem(cells[col]));
    }
    fitLastColumn();
}

void TfmControlTransactList::ViewAnswer(int row)
{
    // The signal also comes while the grid is being rebuilt or cleared, with row -1, the captions
    // or the blank row; none of them is a question.
    if (row < 1 || row >= Grid->rowCount() || Cell(*Grid, row, 0).isEmpty())
        return;
    lblForm->setText(Cell(*Grid, row, 3) + QStringLiteral(" \"") + Cell(*Grid, row, 4) + QStringLiteral("\""));
    QStringList lines;
    // The pair \r\n stands first in the pattern so that it counts as one break. A question
    // "a\r\nb" answered "ok" becomes ">a", ">b", an empty line and "ok".
    for (const QString& line : FromBase64(Cell(*Grid, row, 7)).trimmed().split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        lines << (QStringLiteral(">") + line);
    QString text = lines.join(u'\n');
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    const QString answer = FromBase64(Cell(*Grid, row, 8)).trimmed();
    if (!answer.isEmpty())
        text += QStringLiteral("\n\n") + answer;
    memAnswer->setPlainText(text);
    if (FAdmin) {
        // The number is remembered here for btnAnswerClick, which sends FNum rather than looking
        // at the grid again.
        FNum = Cell(*Grid, row, 0);
        memAnswer->setReadOnly(false);
        btnAnswer->show();
    }
}

void TfmControlTransactList::GridMousePress(const QPoint& pos)
{
    const QModelIndex index = Grid->indexAt(pos);
    const bool dataRow = index.isValid() && index.row() >= 1 && !Cell(*Grid, index.row(), 0).isEmpty();
    // Makes the pressed row current before the menu opens, so that deletion acts on the row under
    // the pointer; a change of cell also shows its text through ViewAnswer.
    if (dataRow)
        Grid->setCurrentCell(index.row(), index.column());
    miDelete->setEnabled(dataRow);
}

bool TfmControlTransactList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid->viewport() && event->type() == QEvent::MouseButtonPress)
        GridMousePress(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The press is only observed: it is passed on, and the grid still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

bool TfmControlTransactList::showResult(int result, const QString& text)
{
    // Zero is the server's success; any other code shows the text as an error. A null result must
    // be ruled out before the call.
    if (result != 0) {
        ShowError(text);
        return false;
    }
    InfoBox(text, this);
    return true;
}

void TfmControlTransactList::miDeleteClick()
{
    const int row = Grid->currentRow();
    // Checked again because the menu item may still be enabled after a reload has changed the
    // rows.
    if (row < 1 || Cell(*Grid, row, 0).isEmpty())
        return;
    const uCMD_::TResultCMDPtr res =
        Send({{QStringLiteral("num_question"), Cell(*Grid, row, 0)}}, QStringLiteral("del_control_transact"));
    if (res)
        showResult(res->result, res->result_text);
    // Reloads whatever the outcome, so the grid is filled from the server rather than edited
    // locally.
    SelectListControl();
}

void TfmControlTransactList::btnAnswerClick()
{
    // The whole text is sent, including the question quoted with ">" unless the operator removed
    // it.
    const uCMD_::TResultCMDPtr res =
        Send({{QStringLiteral("num"), FNum}, {QStringLiteral("answer"), memAnswer->toPlainText()}},
             QStringLiteral("answer_control_transact"));
    if (res)
        showResult(res->result, res->result_text);
    SelectListControl();
    // The reload has emptied the text and made it read-only; the button returns when ViewAnswer
    // shows a question again.
    btnAnswer->hide();
}

void TfmControlTransactList::fitLastColumn()
{
    int others = 0;
    for (int col = 0; col < 5; ++col)
        others += Grid->columnWidth(col);
    int rowsHeight = 0;
    for (int row = 0; row < Grid->rowCount(); ++row)
        rowsHeight += Grid->rowHeight(row);
    // A wider margin leaves room for the vertical scroll bar when the rows are taller than the
    // view. With a grid 840 wide and the starting widths, the last column gets 840 - 425 - 10 =
    // 405, or 395 when they overflow.
    const int margin = rowsHeight > Grid->viewport()->height() ? 20 : 10;
    const int width = Grid->width() - others - margin;
    // In a grid too narrow for the other columns the last one keeps its previous width.
    if (width > 0)
        Grid->setColumnWidth(5, width);
}

void TfmControlTransactList::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitLastColumn();
}

// ---- Question dialog --------------------------------------------------------------------------

TfmControlTransact::TfmControlTransact(const QString& form, QWidget* parent) : QDialog(parent), FForm(form)
{
    setObjectName(QStringLiteral("fmControlTransact"));
    setWindowTitle(QStringLiteral("Контроль транзакции оператором"));
    auto* root = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setBold(true);
    lblTitle->setFont(f);
    root->addWidget(lblTitle);
    root->addWidget(new QLabel(QStringLiteral("В этой форме Вы можете передать параметры транзакции\n"
                                              "на проверку оператору на предмет правильности ее заполнения"),
                               this));
    auto* questionCaption = new QLabel(QStringLiteral("Запрос на проверку настроек транзакции:"), this);
    root->addWidget(questionCaption);
    memQuestion = new QPlainTextEdit(this);
    memQuestion->setObjectName(QStringLiteral("memQuestion"));
    root->addWidget(memQuestion, 1);
    // btnSendClick relies on this mark: RequiredFilled is asked about the dialog, not about this
    // field by name.
    MarkRequired(memQuestion, true, questionCaption);
    auto* buttons = new QHBoxLayout;
    btnSend = Button(this, "btnSend", QStringLiteral("Отправить на проверку"));
    btnList = Button(this, "btnList", QStringLiteral("Список запросов"));
    btnClose = Button(this, "btnClose", QStringLiteral("Закрыть"));
    buttons->addWidget(btnSend);
    buttons->addWidget(btnList);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    resize(520, 360);
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnList, &QPushButton::clicked, this, &TfmControlTransact::btnListClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
    // The form's name stands between two language messages, so the title is put together here.
    lblTitle->setText(Lang("message658") + QStringLiteral(": ") + FForm + QStringLiteral(" ") + Lang("message659"));
}

bool TfmControlTransact::btnSendClick()
{
    // Each false return leaves the dialog open with the question still in it; only a zero result
    // closes it.
    if (!RequiredFilled(this))
        return false;
    const QString question = memQuestion->toPlainText();
    const uCMD_::TResultCMDPtr res =
        Send({{QStringLiteral("form"), FForm}, {QStringLiteral("question"), question}},
             QStringLiteral("question_control_transact"));
    if (!res)
        return false;
    if (res->result != 0) {
        ShowError(res->result_text);
        return false;
    }
    InfoBox(res->result_text, this);
    accept();
    return true;
}

void TfmControlTransact::btnListClick()
{
    TfmControlTransactList list(false, this);
    // The constructor leaves the grid without data, so the list has to be loaded before exec,
    // which blocks until it is closed.
    list.SelectListControl();
    list.exec();
}

void ShowControlTransact(const QString& form, QWidget* parent)
{
    TfmControlTransact dialog(form, parent);
    // Returns once the dialog is closed; whether a question was sent is not reported.
    dialog.exec();
}
