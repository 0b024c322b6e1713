/*
 * Takes the free report from its parameters to a saved workbook: one dialog gathers a form file, a
 * period and two currencies and sends them as the command "free_report", and a second shows the
 * workbook that comes back. The parameters dialog is a single shared object reached through
 * Instance(), so its fields outlive a closing, while the viewer lives on the stack for one answer.
 * Control runs from Execute through btnMakeReportClick and GetFreeReport to LoadAnswer, which must
 * succeed before the viewer is shown. Lower functions return false with an error text, and the
 * click handlers and GetFreeReport put that text in a box.
 */
#include "operations/reports/ReportFree.h"

#include "core/answers/HybridArray.h"
#include "core/channel/CMD.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/PrivateFiles.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/MessageService.h"
#include "platform/workbook/BiffToXlsx.h"
#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/SheetView.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/DocumentFile.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/lists/DateFilter.h"
#include "shell/login/LoginWindows.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace {

// Returned by reference so that Instance can store a new dialog in the same pointer. The QPointer
// turns null by itself when the dialog is destroyed, by its Qt parent or by ReleaseInstance, so
// the next Instance call builds another and does not touch a dead object.
QPointer<TfmFormReportFree>& TheDialog()
{
    static QPointer<TfmFormReportFree> dialog;
    return dialog;
}

// The form file belongs to the server and travels as text: UTF-8 when it reads as such, else the
// code page the older report forms were written in.
QString FormFileText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts when its result is turned into a QString, so the text must be a real
    // QString before hasError() is asked; with "auto" the test would come before the decoding.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Cyrillic in the older code page rarely forms valid UTF-8: "Да" is the bytes C4 E0 there, and
    // E0 cannot follow the lead byte C4, so the decoder reports an error and the text is read
    // here. Plain ASCII reads the same both ways.
    return Cp1251::toUnicode(bytes);
}

} // namespace

bool SaveXlsBytes(const QByteArray& bytes, const QString& chosen, QString& error, QString* written)
{
    // The suffix is settled first, since the choice of format and the path given back in `written`
    // both depend on the final name. `written` may be null and is set on success alone.
    const QString path = WithXlsSuffix(chosen);
    // The server's workbook is an Excel 97 one: a name ending ".xlsx" gets its sheet in that format.
    if (IsXlsxName(path)) {
        TBiffWorkbook book;
        // The || stops at the first failure, so a workbook that did not load is not saved; either
        // call leaves its reason in `error`.
        if (!book.LoadFromBytes(bytes, error) || !SaveWorkbookAs(book, path, error))
            return false;
        if (written)
            *written = path;
        return true;
    }
    // Here the bytes go to disk unparsed, so the file equals what the caller passed in.
    if (QString reason; !WriteDataFile(path, bytes, reason)) {
        error = QStringLiteral("Не удалось сохранить файл: ") + reason;
        return false;
    }
    if (written)
        *written = path;
    return true;
}

// ---- Parameters dialog ------------------------------------------------------------------------------------

TfmFormReportFree::TfmFormReportFree(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFormReportFree"));
    setWindowTitle(QStringLiteral("Свободный отчет"));
    auto* root = new QVBoxLayout(this);

    auto* gbForm = new QGroupBox(QStringLiteral(" Форма отчета "), this);
    gbForm->setObjectName(QStringLiteral("gbForm"));
    auto* form = new QGridLayout(gbForm);
    rbTemplate = new QRadioButton(QStringLiteral("Загруженный ранее отчет"), gbForm);
    rbTemplate->setObjectName(QStringLiteral("rbTemplate"));
    cbTemplate = new QComboBox(gbForm);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    rbFile = new QRadioButton(QStringLiteral("Из файла"), gbForm);
    rbFile->setObjectName(QStringLiteral("rbFile"));
    rbFile->setChecked(true);
    edtFile = new QLineEdit(gbForm);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    btnFile = new QToolButton(gbForm);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnFile);
    form->addWidget(rbTemplate, 0, 0);
    form->addWidget(cbTemplate, 0, 1);
    form->addWidget(rbFile, 1, 0);
    form->addLayout(fileRow, 1, 1);
    form->setColumnStretch(1, 1);
    root->addWidget(gbForm);

    auto* gbParams = new QGroupBox(QStringLiteral(" Параметры отчета "), this);
    gbParams->setObjectName(QStringLiteral("gbParams"));
    auto* params = new QGridLayout(gbParams);
    lblPeriod = new QLabel(QStringLiteral("Информация за период"), gbParams);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    frDates = new TFrameDateFilter(gbParams);
    frDates->VisibleTime(false);
    // The frame's own labels are found by object name; if one is missing, the frame keeps its
    // caption and nothing fails.
    if (auto* l = frDates->findChild<QLabel*>(QStringLiteral("lblBegin")))
        l->setText(QStringLiteral("с"));
    if (auto* l = frDates->findChild<QLabel*>(QStringLiteral("lblEnd")))
        l->setText(QStringLiteral("по"));
    const QDate today = QDate::currentDate();
    // The period starts as the whole of today, 00:00:00 to 23:59:59. The time part is hidden, and
    // btnMakeReportClick takes plain dates from the two editors.
    frDates->SetRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    auto* lblCurr = new QLabel(QStringLiteral("Условные единицы:"), gbParams);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    cbCurr = new QComboBox(gbParams);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    cbCurr->setMinimumContentsLength(28);
    auto* lblCurrResult = new QLabel(QStringLiteral("Валюта результата:"), gbParams);
    lblCurrResult->setObjectName(QStringLiteral("lblCurrResult"));
    cbCurrResult = new QComboBox(gbParams);
    cbCurrResult->setObjectName(QStringLiteral("cbCurrResult"));
    params->addWidget(lblPeriod, 0, 0);
    params->addWidget(frDates, 0, 1);
    params->addWidget(lblCurr, 1, 0);
    params->addWidget(cbCurr, 1, 1);
    params->addWidget(lblCurrResult, 2, 0);
    params->addWidget(cbCurrResult, 2, 1);
    params->setColumnStretch(1, 1);
    root->addWidget(gbParams);

    lblInfo = new QLabel(QStringLiteral("Формат файла отчета вы можете найти на сайте документации процессинга.\n"
                                        "После формирования отчета вы сможете сохранить шаблон отчета. "),
                         this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    root->addWidget(lblInfo);

    auto* buttons = new QHBoxLayout;
    btnSaveTemplate = new QPushButton(QStringLiteral("Сохранить шаблон"), this);
    btnSaveTemplate->setObjectName(QStringLiteral("btnSaveTemplate"));
    btnSaveTemplate->setEnabled(false);
    btnMakeReport = new QPushButton(QStringLiteral("Сформировать отчет"), this);
    btnMakeReport->setObjectName(QStringLiteral("btnMakeReport"));
    btnMakeReport->setDefault(true);
    buttons->addWidget(btnSaveTemplate);
    buttons->addStretch(1);
    buttons->addWidget(btnMakeReport);
    root->addLayout(buttons);
    resize(560, 330);

    // The two buttons share a parent and so exclude each other: one click toggles both and runs
    // the slot twice. That is harmless, as the slot derives everything from the current state.
    connect(rbTemplate, &QRadioButton::toggled, this, [this] { updateSourceMode(); });
    connect(rbFile, &QRadioButton::toggled, this, [this] { updateSourceMode(); });
    connect(btnFile, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnFileClick(); }); });
    connect(btnMakeReport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnMakeReportClick(); }); });
    // rbFile was checked before the signals were connected, so the first state has to be set by
    // hand: file name and "..." enabled, template list disabled.
    updateSourceMode();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The parent counts only for the call that creates the dialog; later calls get the existing one
// under its first parent. When that parent is destroyed, the dialog goes with it and the next call
// starts with empty fields.
TfmFormReportFree* TfmFormReportFree::Instance(QWidget* parent)
{
    QPointer<TfmFormReportFree>& dialog = TheDialog();
    if (!dialog) {
        dialog = new TfmFormReportFree(parent);
        // Done inside the creation branch, so a dialog is registered once however often it is
        // opened.
        ReleaseAtLogin(dialog);
    }
    return dialog.data();
}

void TfmFormReportFree::ReleaseInstance()
{
    // Deleting null does nothing, so this may be called when no dialog exists. The pointer needs
    // no reset, because the QPointer clears itself.
    delete TheDialog().data();
}

void TfmFormReportFree::updateSourceMode()
{
    cbTemplate->setEnabled(rbTemplate->isChecked());
    edtFile->setEnabled(rbFile->isChecked());
    btnFile->setEnabled(rbFile->isChecked());
}

void TfmFormReportFree::RefillLists()
{
    {
        // The chosen unit stays chosen when it is still listed.
        const QString chosen = ComboGetValue(cbCurr);
        // Read before the reload below, which refills the same combo box.
        IResultCMDPtr answer;
        if (TLocalData::LoadCurr(cbCurr, answer, QString(), false) && !chosen.isEmpty())
            ComboSetValue(cbCurr, chosen);
    }
    cbCurrResult->clear();
    QString err;
    // Starts as false so that an exception counts as a failed load, with its message shown by the
    // same ShowError below.
    bool ok = false;
    try {
        ok = TLocalData::LoadToComboBox(cbCurrResult, QStringLiteral("free_report"), false, err,
                                        QStringLiteral("curr_all"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    // A QComboBox selects its first item when it is filled; -1 undoes that, so the result currency
    // has to be picked again at each opening.
    cbCurrResult->setCurrentIndex(-1);
    if (!ok)
        ShowError(err);
}

bool TfmFormReportFree::Execute()
{
    // The refill is handed over before ExecModal, which does not return until the dialog is
    // closed. Making a report does not close it, so several can be made in one opening.
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { RefillLists(); }); });
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmFormReportFree::btnFileClick()
{
    const QString path = ui::messages().chooseFile(windowTitle(), QFileInfo(edtFile->text()).path(), QString(), false,
                                                   this);
    // An empty path means no file was chosen, and the name already in the field stays.
    if (!path.isEmpty())
        edtFile->setText(path);
}

// The checks run in order, and the first that fails ends the click with the entered values kept.
// Nothing is sent until the file name, both dates, the file itself and the unit have passed.
void TfmFormReportFree::btnMakeReportClick()
{
    // The file name counts whichever source is chosen: the stored reports list is never filled.
    const QString fileName = edtFile->text();
    if (fileName.isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать файл формы отчета."));
        return;
    }
    QDate begin, end;
    if (!frDates->dtpBegin->Take(begin) || !frDates->dtpEnd->Take(end))
        return;
    // A date that Take accepted can still be invalid, which is how an empty field arrives here.
    if (!begin.isValid()) {
        ShowError(QStringLiteral("Дата начала периода не может быть пустой!"));
        return;
    }
    if (!end.isValid()) {
        ShowError(QStringLiteral("Дата окончания периода не может быть пустой!"));
        return;
    }
    // isFile() is false for a folder as well as for a missing path, so both end in this message.
    if (!QFileInfo(fileName).isFile()) {
        ShowError(QStringLiteral("Файл ") + fileName + QStringLiteral(" не найден!"));
        return;
    }
    if (cbCurr->currentIndex() < 0 || ComboGetValue(cbCurr).isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать условную единицу!"));
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Не удалось прочитать файл ") + fileName + QStringLiteral(": ") + FileErrorText(file));
        return;
    }
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("date_start"), WireDate(begin));
    p->SetItems(QStringLiteral("date_end"), WireDate(end));
    // The server gets the form's text and not its path, as the file is on the operator's machine.
    p->SetItems(QStringLiteral("file"), FormFileText(file.readAll()));
    p->SetItems(QStringLiteral("conventional_units"), ComboGetValue(cbCurr));
    // May be empty: RefillLists leaves this list without a selection, and no check above demands
    // one.
    p->SetItems(QStringLiteral("curr_all"), ComboGetValue(cbCurrResult));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Свободный отчет"), QStringLiteral("free_report"),
                         QStringLiteral("semtra/statistics.py"), p, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // The result is not needed, since the viewer reports its own errors. The parameters dialog
    // stays open behind it.
    GetFreeReport(res, this);
}

// ---- Viewer -----------------------------------------------------------------------------------------------

TReportFree::TReportFree(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportFree"));
    setWindowTitle(QStringLiteral("Отчет по ЭДС"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("Показать отчет"));
    top->addWidget(btnSave);
    top->addStretch(1);
    root->addLayout(top);
    // The view has no workbook yet; LoadAnswer supplies it.
    svReport = new TBiffSheetView(this);
    svReport->setObjectName(QStringLiteral("svReport"));
    root->addWidget(svReport, 1);
    resize(900, 600);
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Works on local copies and replaces the members after both decoding and parsing have passed, so a
// failed call leaves the previous bytes and workbook in place and still matching each other.
bool TReportFree::LoadAnswer(const IResultCMDPtr& answer, QString& error)
{
    QByteArray decoded;
    QString reason;
    if (!answer || !DecodeBase64Document(answer->GetAnswerValue(QStringLiteral("file")), decoded, reason)) {
        error = QStringLiteral("Сервер не вернул файл отчета.");
        return false;
    }
    TBiffWorkbook book;
    // A workbook from outside may unpack to no more than the answer that carries it may.
    if (!book.LoadFromBytes(decoded, reason, DefaultCMDOptions().MaxAnswerBytes)) {
        error = QStringLiteral("Не удалось открыть файл отчета: ") + reason;
        return false;
    }
    FFile = decoded;
    FBook = std::move(book);
    // The view gets the address of the member, not of the local book, which is gone on return. It
    // is set after the move so that the view reads the new content.
    svReport->SetWorkbook(&FBook);
    return true;
}

bool TReportFree::SaveFile(const QString& chosen, QString& error, QString* written) const
{
    // Saving starts from the received bytes and not from the parsed FBook, so an ".xls" file is
    // identical to the server's; an ".xlsx" name makes SaveXlsBytes parse them again and convert.
    return SaveXlsBytes(FFile, chosen, error, written);
}

void TReportFree::btnSaveClick()
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить"), QString(),
                                                     QStringLiteral("Таблицы Excel (*.xls)"), true, this);
    if (chosen.isEmpty())
        return;
    QString err;
    if (!SaveFile(chosen, err))
        ShowError(err);
}

bool GetFreeReport(const IResultCMDPtr& answer, QWidget* parent)
{
    // Loading comes before ExecModal, so a bad answer ends in an error box and no empty viewer
    // appears.
    TReportFree viewer(parent);
    QString err;
    if (!viewer.LoadAnswer(answer, err)) {
        ShowError(err);
        return false;
    }
    return ExecModal(viewer) == QDialog::Accepted;
}
