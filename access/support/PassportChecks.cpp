/*
 * Two list screens share one list base: the first shows users with bad passport data in a modal
 * window, the second checks passport numbers entered in a memo. The first needs no input, so its
 * request does not vary. The second normalises the lines in CheckClick, keeps them joined in
 * FSeriesAndNumbers, sends the check itself and passes the answer on to Refresh; BuildRequest
 * forms the same request from the kept string. FExamples tells whether the memo holds the grey
 * sample lines or the user's text.
 */
#include "access/support/PassportChecks.h"

#include "access/support/SupportModel.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/grid/Grid.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace support;

// ---- Bad passports --------------------------------------------------------------------------------------

TfmBadPassports::TfmBadPassports(QWidget* owner) : TListScreen(owner)
{
    setObjectName(QStringLiteral("fmBadPassports"));
    setWindowTitle(QStringLiteral("Список пользователей с просроченными паспортами..."));
    SetGridKey(GridKeyName);
    Grid()->SetSearchPanelVisible(true);
    Grid()->SetCheckColumnVisible(true);
    Grid()->View()->verticalHeader()->setVisible(true); // record numbers
    btnShow->setText(QStringLiteral("Обновить"));
    btnDetails = new QPushButton(QStringLiteral("Подробная информация"), this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    ButtonArea()->addWidget(btnDetails);
    ButtonArea()->addWidget(btnClose);
    ButtonArea()->addStretch();
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 560);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmBadPassports::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка пользователей с некорректными паспортными данными");
    request.Cmd = QStringLiteral("getlist_bad_passports");
    request.Script = kStatisticsScript;
    request.Tries = 1;
    request.WaitMs = 0;
    return true;
}

void TfmBadPassports::Execute()
{
    // The layout is restored before the rows are asked for, and both calls come before ShowModal.
    LoadLayout();
    LoadAfterRightCheck(this, [this] { Refresh(); });
    ShowModal();
}

// ---- Passport check -------------------------------------------------------------------------------------

TfmPassportsChecked::TfmPassportsChecked(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmPassportsChecked::TfmPassportsChecked(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmPassportsChecked::~TfmPassportsChecked()
{
    SaveLayout();
}

const QStringList& TfmPassportsChecked::ExampleLines()
{
    static const QStringList lines{QStringLiteral("4510 123456"), QStringLiteral("4603 654321"),
                                   QStringLiteral("4001 112233"), QStringLiteral("4512765432"),
                                   QStringLiteral("6004 100200"), QStringLiteral("7101300400")};
    return lines;
}

void TfmPassportsChecked::build()
{
    setObjectName(QStringLiteral("fmPassportsChecked"));
    setWindowTitle(QStringLiteral("Проверка паспортов"));
    SetGridKey(GridKeyName);
    // The check is started by btnCheck on this screen, so the base's own button is hidden.
    btnShow->hide();
    QGridLayout* grid = FilterGrid();
    auto* header = CreateHeaderBand(QStringLiteral("Проверка паспортов осуществляется по базе отозванных паспортов.\n"
                                                   "Невозможно точно сказать, что паспорт валидный, однако "
                                                   "недействительные, отозванные, утерянные паспорта будут определены."),
                                    FilterArea());
    grid->addWidget(header, 0, 0, 1, 3);
    grid->addWidget(FilterControl<QLabel>("lblPassports", QStringLiteral("Укажите серию и номер паспорта.\n"
                                                                         "Можно указывать сразу несколько:")),
                    1, 0, Qt::AlignTop);
    mPassports = FilterControl<QPlainTextEdit>("mPassports");
    mPassports->setToolTip(QStringLiteral("Например: ") + ExampleLines().at(0) + u'\n' + ExampleLines().at(3));
    mPassports->setFixedHeight(120);
    // Focus events reach the editor itself, but mouse presses go to its viewport, so the filter
    // has to watch both.
    mPassports->installEventFilter(this);
    mPassports->viewport()->installEventFilter(this);
    grid->addWidget(mPassports, 1, 1);
    btnCheck = FilterControl<QPushButton>("btnCheck", QStringLiteral("Проверить!"));
    grid->addWidget(btnCheck, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    btnExport = new QPushButton(QStringLiteral("Экспортировать результат"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    ButtonArea()->addWidget(btnExport);
    ButtonArea()->addStretch();
    connect(btnCheck, &QPushButton::clicked, this, [this] { Guard([this] { CheckClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Guard([this] { ExportClick(); }); });
    // Text put in by other means than typing (a paste, a script) ends the examples as typing does.
    connect(mPassports, &QPlainTextEdit::textChanged, this, [this] {
        // The comparison keeps the flag set when showExamples itself puts the text in.
        if (FExamples && mPassports->toPlainText() != ExampleLines().join(u'\n')) {
            FExamples = false;
            QPalette pal = mPassports->palette();
            pal.setColor(QPalette::Text, Qt::black);
            mPassports->setPalette(pal);
        }
    });
    showExamples();
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmPassportsChecked::showExamples()
{
    FExamples = true;
    QPalette pal = mPassports->palette();
    pal.setColor(QPalette::Text, Qt::gray);
    mPassports->setPalette(pal);
    mPassports->setPlainText(ExampleLines().join(u'\n'));
}

// The first focus or click empties the memo and turns its text black; leaving it empty brings the
// examples back, while entered text is kept. The event still goes on to the base class rather than
// being swallowed here.
bool TfmPassportsChecked::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mPassports || watched == mPassports->viewport()) {
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) && FExamples) {
            // Reset before clear(), so the textChanged handler finds nothing left to do.
            FExamples = false;
            mPassports->clear();
            QPalette pal = mPassports->palette();
            pal.setColor(QPalette::Text, Qt::black);
            mPassports->setPalette(pal);
        } else if (event->type() == QEvent::FocusOut && !FExamples && mPassports->toPlainText().isEmpty()) {
            showExamples();
        }
    }
    return TListScreen::eventFilter(watched, event);
}

// Runs in stages, each of which can end it: gather the lines, normalise them, send them, look at
// the answer. The list is refreshed only when the answer has rows.
void TfmPassportsChecked::CheckClick()
{
    // The grey examples are a hint, not what the user asks about: with them shown the memo is empty.
    const QString text = FExamples ? QString() : mPassports->toPlainText();
    if (text.isEmpty())
        return;
    // Blank lines (a trailing line end, a gap between blocks) hold no passport and are dropped.
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    if (lines.isEmpty())
        return;
    bool refused = false;
    // The loop goes on after a refusal, so each bad line gets its own error box. A refused line
    // keeps the text as entered.
    for (QString& line : lines) {
        QString normalised, error;
        if (PrepairData(line, normalised, error)) {
            line = normalised;
        } else {
            refused = true;
            ShowError(error);
        }
    }
    {
        const bool examples = FExamples;
        // Written back after a refusal too: the accepted lines appear normalised, and only the
        // refused ones remain to be corrected.
        mPassports->setPlainText(lines.join(u'\n'));
        FExamples = examples;
    }
    if (refused) {
        ShowInfo(QStringLiteral("Исправьте ошибки и повторите попытку снова."));
        return;
    }
    // Eleven characters hold four digits, a space and six digits, as in "4510 123456"; anything
    // after them is cut off. Two such lines become "4510 123456 4603 654321".
    QStringList parts;
    for (const QString& line : lines)
        parts << line.left(11);
    // Kept in a member because BuildRequest needs the same numbers when the list is refreshed.
    FSeriesAndNumbers = parts.join(u' ');
    SaveLayout();
    TOneCommand command;
    command.Title = QStringLiteral("Проверка документа");
    command.Cmd = QStringLiteral("check_document");
    command.Script = kRightsScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("series_and_numbers"), FSeriesAndNumbers);
    IResultCMDPtr res;
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    if (!SendOneCommand(command, &res, nullptr, report))
        return;
    IDataSetPtr table;
    QString err;
    if (!res->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return;
    }
    // An answer without rows is not treated as an error: the server's text is shown as
    // information.
    if (table->GetRowCount() == 0) {
        ShowInfo(res->GetResult_text());
        return;
    }
    // This must precede Refresh, which is to show the answer already at hand.
    UseAnswerOnce(res);
    Refresh();
}

// The command, script and parameter must stay the same as in CheckClick. It returns false until a
// first check has filled FSeriesAndNumbers.
bool TfmPassportsChecked::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Проверка документа");
    request.Cmd = QStringLiteral("check_document");
    request.Script = kRightsScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Params->SetItems(QStringLiteral("series_and_numbers"), FSeriesAndNumbers);
    return !FSeriesAndNumbers.isEmpty();
}

void TfmPassportsChecked::ExportClick()
{
    ExportToXls();
}
