/*
 * Exports a period's payments of one operator from the server into a dBase file built on an empty
 * template. The dialog's operator and dates go out as one command, whose answer brings a table of
 * columns and a table of rows. The file name pattern yields both the suggested target name and the
 * name of the template, which is looked up in the settings folder and taken from the program's
 * folder when absent there. The rows then go to the dbfexport code, which fills a copy of the
 * template and puts it in the target's place. The dialog is constructed first, then Prepare loads
 * the operators, then it is run modally.
 */
#include "settlement/dbfexport/StMunicipalDBF.h"

#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitJob.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "settlement/dbfexport/DbfWriter.h"
#include "settlement/payouts/PayoutKit.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Derives two names from one pattern: the date marks are filled in for the file to save and cut
// out for its template. With "s_skDDMM" and an end date of 5 March 2024 they are "s_sk0503.dbf"
// and "s_sk.dbf", so one template serves all dates.
TMunicipalFileName MunicipalFileName(const QString& nameTemplate, const QDate& endDate)
{
    // YYYY has to come before YY: the marks are replaced in this order, and YY first would turn
    // "YYYY" into "2424" for 2024.
    const std::pair<const char*, QString> tokens[] = {
        {"DD", endDate.toString(QStringLiteral("dd"))},
        {"MM", endDate.toString(QStringLiteral("MM"))},
        {"YYYY", endDate.toString(QStringLiteral("yyyy"))},
        {"YY", endDate.toString(QStringLiteral("yy"))},
    };
    QString name = nameTemplate;
    QString base = nameTemplate;
    for (const auto& [token, value] : tokens) {
        name.replace(QLatin1String(token), value);
        base.remove(QLatin1String(token));
    }
    return {name + QStringLiteral(".dbf"), base + QStringLiteral(".dbf")};
}

TfmStMunicipalDBF::TfmStMunicipalDBF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStMunicipalDBF"));
    setWindowTitle(QStringLiteral("Экспорт реестров платежей в DBF-формат"));
    lblHeading = NewDialogHeader(QStringLiteral("Экспорт коммунальных платежей"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblNote = new QLabel(QStringLiteral("Экспорт реестра коммунальных платежей в формате DBF может быть использован "
                                        "для передачи файла реестра поставщику услуг."),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);

    cbOperator = new QComboBox(this);
    cbOperator->setObjectName(QStringLiteral("cbOperator"));
    cbOperator->setMinimumWidth(260);
    // The period starts as the whole of yesterday, from 00:00:00 to 23:59:59.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    auto dateEdit = [this](const char* name, const QString& caption, const QDateTime& value) {
        TDateField* edit = NewDateField(this, name, caption, TDateField::TKind::DateTime);
        edit->setDateTime(value);
        edit->setCalendarPopup(true);
        return edit;
    };
    dtpStart = dateEdit("dtpStart", QStringLiteral("Период с"), QDateTime(yesterday, QTime(0, 0, 0)));
    dtpEnd = dateEdit("dtpEnd", QStringLiteral("Период по"), QDateTime(yesterday, QTime(23, 59, 59)));
    cbFormat = new QComboBox(this);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    cbFormat->addItem(QStringLiteral("файл DBF"), QStringLiteral("dbf"));
    cbFormat->addItem(QStringLiteral("файл DBF в ZIP-архиве"), QStringLiteral("zip"));
    cbFormat->setEnabled(false);
    cbFileName = new QComboBox(this);
    cbFileName->setObjectName(QStringLiteral("cbFileName"));
    // The order matters: OperatorChanged picks these entries by index. The pattern is also stored
    // as item data, which btnSaveClick reads back.
    for (const char* name : {"s_skDDMM", "s_ukDDMM", "s_fkDDMM"})
        cbFileName->addItem(QLatin1String(name), QLatin1String(name));
    cbEncoding = new QComboBox(this);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    cbEncoding->addItem(QStringLiteral("WIN1251"), QStringLiteral("win1251"));
    cbEncoding->addItem(QStringLiteral("DOS"), QStringLiteral("dos"));
    cbEncoding->setCurrentIndex(1);
    cbEncoding->setEnabled(false);
    btnSave = new QPushButton(QStringLiteral("Сохранить файл..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* period = new QHBoxLayout;
    period->addWidget(dtpStart);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(dtpEnd);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Оператор:"), cbOperator);
    form->addRow(QStringLiteral("Период:     с"), period);
    form->addRow(QStringLiteral("Формат:"), cbFormat);
    form->addRow(QStringLiteral("Имя файла:"), cbFileName);
    form->addRow(QStringLiteral("Кодировка:"), cbEncoding);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeading);
    root->addWidget(lblNote);
    root->addLayout(form);
    root->addLayout(buttons);

    connect(cbOperator, &QComboBox::currentIndexChanged, this, [this] { OperatorChanged(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmStMunicipalDBF::~TfmStMunicipalDBF() = default;

// Separate from the constructor, which leaves the operator box empty. The index is reset after
// loading because a combo box selects the first item put into it when empty.
void TfmStMunicipalDBF::Prepare()
{
    if (dmApi && dmApi->LoadDB)
        dmApi->LoadDB->LoadSelfPayforms(cbOperator, false, QString());
    // No operator is chosen at first.
    cbOperator->setCurrentIndex(-1);
}

// Operator 6717 selects "s_skDDMM" and 6718 selects "s_ukDDMM"; for other operators the file name
// stays as it was, and it can still be changed by hand.
void TfmStMunicipalDBF::OperatorChanged()
{
    const QString value = ComboGetValue(cbOperator);
    if (value == QLatin1String("6717"))
        cbFileName->setCurrentIndex(0);
    else if (value == QLatin1String("6718"))
        cbFileName->setCurrentIndex(1);
}

// The server is asked before the file is chosen, so a cancelled file dialog ends the export with
// nothing written.
void TfmStMunicipalDBF::btnSaveClick()
{
    if (!dtpStart->Take() || !dtpEnd->Take())
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("payform"), ComboGetValue(cbOperator)},
         {QStringLiteral("date_start"), WireDate(dtpStart->dateTime(), TWireDateForm::DateTime)},
         {QStringLiteral("date_end"), WireDate(dtpEnd->dateTime(), TWireDateForm::DateTime)}},
        QStringLiteral("getlist_muni_dbf"));
    // Each row of "fields" stands for one column, so its RowCount is passed on as the column
    // count; the export refuses a count above the template's own number of columns.
    const uCMD_::TResultFields* fields = res->GetNamedTable(QStringLiteral("fields"), true);
    const uCMD_::TResultFields* values = res->GetNamedTable(QStringLiteral("values"), true);

    // The end of the period, not its start, dates the file. The template follows from the pattern
    // alone, whatever name the user then gives the target.
    const TMunicipalFileName names = MunicipalFileName(cbFileName->currentData().toString(), dtpEnd->date());
    const QString target = ui::messages().chooseFile(windowTitle(), QDir::home().filePath(names.fileName),
                                                     QStringLiteral("*.dbf"), true, this);
    if (target.isEmpty())
        return;
    const QString templatePath = QDir(dmApi->PathSettings).filePath(QStringLiteral("dbf/") + names.baseName);
    // A fresh data folder takes the shipped empty template on first use.
    const QString shipped = QDir(PathProgram()).filePath(QStringLiteral("Template/dbf/") + names.baseName);
    // Only a missing template is copied, so one already in the settings folder is kept. The
    // reasons for a failure here are dropped because the check below reports the path if there is
    // still no file.
    if (QString ignored; !QFileInfo::exists(templatePath) && QFileInfo::exists(shipped)
                         && MakeDataFolders(QFileInfo(templatePath).path(), ignored))
        CopyDataFile(shipped, templatePath, ignored);
    if (!QFileInfo::exists(templatePath)) {
        ShowMessage(LangMessage(QStringLiteral("message421")) + QStringLiteral(": ") + templatePath,
                    TMsgDlgType::mtInformation);
        return;
    }
    int written = 0;
    QString err;
    bool stopped = false, exported = false;
    {
        // The block ends the job before one of the message boxes below can open.
        TWaitJob job(QStringLiteral("Экспорт в DBF"));
        // Step's answer is passed back before each record, and false stops the export. With no
        // rows it is not asked, and the target becomes a plain copy of the template.
        exported = dbfexport::ExportFromTemplate(
            templatePath, target, fields->RowCount, values->Data, written, err,
            [&job](qint64 done, qint64 total) { return job.Step(done, total); }, &stopped);
    }
    // A failure does not always leave the target untouched: if a value in the third row is
    // refused, the file already holds the first two rows and err names the record, column and
    // value.
    if (!exported) {
        // The user who stopped it needs no box: the file chosen stays as it was.
        if (!stopped)
            ShowError(err);
        return;
    }
    ShowMessage(LangMessage(QStringLiteral("message422")), TMsgDlgType::mtInformation);
}

// Saving does not close the dialog, so several files can be exported in one go; the close button
// rejects it, which gives false here.
bool ShowStMunicipalDBF(QWidget* parent)
{
    TfmStMunicipalDBF dialog(parent);
    GuardedAction([&dialog] { dialog.Prepare(); });
    return ExecModal(dialog) == QDialog::Accepted;
}
