/*
 * Asks for a period and a rounding, fetches the statistics and shows them in a spreadsheet
 * template that can be saved. ShowDateBeginEnd runs the period dialog; its btnSelectClick sends
 * the request and passes the answer to GetReportElectronMoney, which loads and fills the template
 * before it opens the report window. The window keeps the answer, so switching between the two
 * sets of figures needs no new request. FBook is the filled workbook that both the view and the
 * saving use.
 */
#include "operations/reports/ReportElectronMoney.h"

#include "core/answers/HybridArray.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "operations/reports/ReportFree.h"
#include "platform/ui/MessageService.h"
#include "platform/workbook/BiffToXlsx.h"
#include "platform/workbook/SheetView.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/DBGridEhExportAsXLS8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>


// ---- Period dialog -----------------------------------------------------------------------------------------

TFmFormInfoDateBeginEnd::TFmFormInfoDateBeginEnd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmFormInfoDateBeginEnd"));
    setWindowTitle(QStringLiteral("Информация за период"));
    auto* root = new QVBoxLayout(this);

    frDates = new TFrameDateFilter(this);
    frDates->VisibleTime(false);
    // Shortcuts to the edits inside the frame, which stay the frame's own; they must not be
    // deleted or replaced through these pointers.
    dtBegin = frDates->dtpBegin;
    dtEnd = frDates->dtpEnd;
    // The captions are found by object name. If the frame has no such label, the search gives null
    // and the frame keeps its own text.
    if (auto* l = frDates->findChild<QLabel*>(QStringLiteral("lblBegin")))
        l->setText(QStringLiteral("Информация за период c"));
    if (auto* l = frDates->findChild<QLabel*>(QStringLiteral("lblEnd")))
        l->setText(QStringLiteral("по"));
    // Either may be emptied; "Выбрать" then says which one is missing.
    for (TDateField* d : {dtBegin, dtEnd})
        d->SetOptional(true);
    // The period the date-range frame starts with everywhere: today.
    const QDate today = QDate::currentDate();
    // The times are hidden by VisibleTime(false) and never sent: btnSelectClick takes only the
    // date part of each edit.
    frDates->SetRange(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59)));
    root->addWidget(frDates);

    auto* round = new QHBoxLayout;
    auto* lblRound = new QLabel(QStringLiteral("Тип округления:"), this);
    lblRound->setObjectName(QStringLiteral("lblRoundType"));
    cbRoundType = new QComboBox(this);
    cbRoundType->setObjectName(QStringLiteral("cbRoundType"));
    // The order of the items is part of the request, since the index itself is sent as
    // "rounding_type": "0" for exact figures, "1" for whole thousands, "2" for thousands with
    // hundredths. Reordering them would change what the server is asked for.
    cbRoundType->addItems({QStringLiteral("Точные числа (в рублях с копейками)"),
                           QStringLiteral("Тыс. руб., округлить до целых чисел"),
                           QStringLiteral("Тыс. руб., в сотых долях")});
    cbRoundType->setCurrentIndex(0);
    round->addWidget(lblRound);
    round->addWidget(cbRoundType, 1);
    root->addLayout(round);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    connect(btnSelect, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSelectClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TFmFormInfoDateBeginEnd::IsEmptyDate(const TDateField* edit)
{
    return edit->IsEmpty();
}

void TFmFormInfoDateBeginEnd::ClearDate(TDateField* edit)
{
    edit->clear();
}

bool TFmFormInfoDateBeginEnd::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// Sends the request only when both edits are taken and neither is empty. The start is tested
// first, so with both empty only the missing start is reported.
void TFmFormInfoDateBeginEnd::btnSelectClick()
{
    // A period without dates would reach the server as a made-up one.
    if (!dtBegin->Take() || !dtEnd->Take())
        return;
    if (IsEmptyDate(dtBegin)) {
        ShowError(QStringLiteral("Дата начала периода не может быть пустой!"));
        return;
    }
    if (IsEmptyDate(dtEnd)) {
        ShowError(QStringLiteral("Дата окончания периода не может быть пустой!"));
        return;
    }
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("date_start"), WireDate(dtBegin->date()));
    p->SetItems(QStringLiteral("date_end"), WireDate(dtEnd->date()));
    p->SetItems(QStringLiteral("rounding_type"), QString::number(cbRoundType->currentIndex()));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение финансовой статистики по группам пользователей"),
                         QStringLiteral("getlist_finoperation_user_group_statistics"),
                         QStringLiteral("semtra/statistics.py"), p, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // The result is not used and the dialog is not closed, so after the report the user can pick
    // another period.
    GetReportElectronMoney(res, this);
}

bool ShowDateBeginEnd(QWidget* parent)
{
    TFmFormInfoDateBeginEnd dialog(parent);
    return dialog.Execute();
}

// ---- Report window -----------------------------------------------------------------------------------------

const QList<TFmReportElectronMoney::TPlacement>& TFmReportElectronMoney::Placements()
{
    // Rows are 0-based and each placement spans ten of them: 31 means rows 32 to 41 as Excel
    // numbers them on the first sheet, and 6 means rows 7 to 16 on the second. The numbers are
    // tied to the template, so moving a block there means changing them here.
    static const QList<TPlacement> placements{{QStringLiteral("inout"), 0, 31},
                                              {QStringLiteral("inout_between_wallets"), 1, 6}};
    return placements;
}

// Only builds the window. LoadAndFill has to succeed before it is shown, as until then FBook is
// empty and the view has no workbook.
TFmReportElectronMoney::TFmReportElectronMoney(const IResultCMDPtr& answer, QWidget* parent)
    : QDialog(parent), FAnswer(answer)
{
    setObjectName(QStringLiteral("FmReportElectronMoney"));
    setWindowTitle(QStringLiteral("Отчет по ЭДС"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    chkSource = new QCheckBox(QStringLiteral("Исходные данные"), this);
    chkSource->setObjectName(QStringLiteral("chkSource"));
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("Показать отчет"));
    top->addWidget(chkSource);
    top->addStretch(1);
    top->addWidget(btnSave);
    root->addLayout(top);
    svReport = new TBiffSheetView(this);
    svReport->setObjectName(QStringLiteral("svReport"));
    root->addWidget(svReport, 1);
    resize(1000, 650);

    // clicked comes only from the user, unlike toggled, so setting the box from code does not
    // reload the report.
    connect(chkSource, &QCheckBox::clicked, this, [this] { GuardedAction([this] { chkSourceClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

QString TFmReportElectronMoney::TemplatePath()
{
    return (dmApi ? dmApi->PathReport : QString()) + TemplateName;
}

void TFmReportElectronMoney::Fill(TBiffWorkbook& book, const IResultCMDPtr& answer, bool source)
{
    for (const TPlacement& place : Placements()) {
        // The figures as entered come in tables of their own: "inout" becomes "inout_source", with
        // the same place on the sheet.
        const QString name = source ? place.table + QStringLiteral("_source") : place.table;
        QString err;
        const IDataSetPtr table = picklists::AnswerTable(answer, name, err);
        if (!table) {
            ShowError(err);
            continue;
        }
        // A template with fewer sheets than the placements expect is no error; that table is left
        // out without a message.
        if (place.sheet >= book.SheetCount())
            continue;
        TBiffSheet& sheet = book.Sheet(place.sheet);
        const int rows = table->GetRowCount();
        const int cols = table->GetColCount();
        // Of fourteen rows only the first ten are written, so nothing below the block is
        // overwritten; with four rows, the other six keep the template's content. Table column k
        // goes to sheet column k, so row 3, column 2 of "inout" lands in row 34, column 2, all
        // counted from 0.
        for (int i = 0; i < kRowsPerPlacement && i < rows; ++i)
            for (int k = 0; k < cols; ++k) {
                const QString value = table->GetItem(i, k).toString();
                // An empty value keeps what the template holds there.
                if (!value.isEmpty())
                    sheet.SetText(place.firstRow + i, k, value);
            }
    }
}

bool TFmReportElectronMoney::LoadAndFill()
{
    const QString path = TemplatePath();
    if (!QFileInfo(path).isFile()) {
        ShowError(QStringLiteral("Файл не найден: ") + path);
        return false;
    }
    // The template is read afresh each time. Fill skips empty values, so filling the old workbook
    // again would leave figures of the other set in those cells. Working on a local book also
    // means that a failed load leaves FBook and the view as they were.
    TBiffWorkbook book;
    QString err;
    if (!book.Load(path, err)) {
        ShowError(err);
        return false;
    }
    Fill(book, FAnswer, chkSource->isChecked());
    FBook = std::move(book);
    // The view gets the address of the member, not of the local book, which is gone after the
    // return. It is set again on each load, since FBook has new content.
    svReport->SetWorkbook(&FBook);
    return true;
}

// Tests for the template before LoadAndFill does, because here a missing file also closes the
// window: accept ends the modal run, then the box names the path.
void TFmReportElectronMoney::chkSourceClick()
{
    const QString path = TemplatePath();
    if (!QFileInfo(path).isFile()) {
        accept();
        ShowError(QStringLiteral("Файл не найден: ") + path);
        return;
    }
    // The wait window is optional; without dmApi or the window itself the refill runs without it.
    TfmWaitMini* wait = dmApi ? dmApi->fmWaitMiniApi.data() : nullptr;
    if (wait)
        wait->FormWaitMiniStart(QStringLiteral(" Пожалуйста подождите "));
    LoadAndFill();
    if (wait)
        wait->FormWaitMiniHide();
}

// The file name actually used can differ from the chosen one because of the suffix, so it is
// handed back through "written", if given, and only after a successful save.
bool TFmReportElectronMoney::SaveBook(const QString& chosen, QString& error, QString* written) const
{
    const QString path = WithXlsSuffix(chosen);
    if (!SaveWorkbookAs(FBook, path, error))
        return false;
    if (written)
        *written = path;
    return true;
}

void TFmReportElectronMoney::btnSaveClick()
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить"), QString(),
                                                     QStringLiteral("Таблицы Excel (*.xls)"), true, this);
    // An empty name means that no file was chosen, which is not an error.
    if (chosen.isEmpty())
        return;
    QString err;
    if (!SaveBook(chosen, err))
        ShowError(err);
}

bool GetReportElectronMoney(const IResultCMDPtr& answer, QWidget* parent)
{
    TFmReportElectronMoney report(answer, parent);
    // Loading comes before the window is opened, so on failure the user sees just the error box
    // and no empty report.
    if (!report.LoadAndFill())
        return false;
    return ExecModal(report) == QDialog::Accepted;
}
