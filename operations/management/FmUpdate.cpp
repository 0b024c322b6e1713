/*
 * Shows the update records in a grid with an entry panel under it, and adds or edits records on
 * the server. UpdateAdd checks the right, then loads the programs and the records before the
 * window opens. btnShowClick copies the server's answer into FDataSet, which the grid displays,
 * and a change of its current row fills the panel through CellClick. Send reads the panel back,
 * asks for the passports, sends the add or the edit command and fetches the list again, so the
 * grid shows the server's records and not the typed values.
 */
#include "operations/management/FmUpdate.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/text/CodeWords.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/ColumnChooser.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column widths are saved and loaded under this key, and the column chooser gets it too; the three
// uses must agree, or a saved layout is not found again.
const QString kGridKey = QStringLiteral("getlist_program_updates");

// The answer into the list; the update's "active" (1 or 0) is a yes-or-no, shown as a check as the lists' other
// yes-or-no columns are.
bool CopyShown(const IDataSetPtr& table, TMemTable& list, QString& err)
{
    // The type is changed in the answer's own header before CopyTo runs, so the list's field is
    // created as a boolean and CellClick can read it with toBool. An answer without the column is
    // copied as it is.
    const IColumnHeadCollectionPtr header = table->GetHeader();
    if (const int column = header->IndexOf(QStringLiteral("active")); column >= 0) {
        header->GetItemByIndex(column)->SetProcType(QString());
        header->GetItemByIndex(column)->SetTypeOf(ctBoolean);
    }
    return CopyTo(table, list, nullptr, err);
}
const QString kScript = QStringLiteral("semtra/updates.py");

} // namespace

TfmUpdate::TfmUpdate(QWidget* parent) : QDialog(parent), FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmUpdate"));
    setWindowTitle(QStringLiteral("Обновления"));
    resize(980, 640);

    auto* caption = new QLabel(QStringLiteral("Список доступных обновлений"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    btnShow = new QPushButton(QStringLiteral("Показать"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnShow->setToolTip(QStringLiteral("Показать статистику"));
    btnColumns = new QPushButton(QStringLiteral("Столбцы"), this);
    btnColumns->setObjectName(QStringLiteral("btnColumns"));
    btnColumns->setToolTip(QStringLiteral("Настройка отображения столбцов"));
    // In a dialog, Enter would press an auto-default button; with this off, Enter in the search or
    // in a field does not start a fetch.
    for (QPushButton* b : {btnShow, btnColumns})
        b->setAutoDefault(false);
    connect(btnShow, &QPushButton::clicked, this, &TfmUpdate::btnShowClick);
    connect(btnColumns, &QPushButton::clicked, this, &TfmUpdate::btnColumnsClick);

    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    DBGridEh1->SetSearchPanelVisible(true);
    connect(DBGridEh1->View(), &QTableView::clicked, this, &TfmUpdate::CellClick);
    // The form below shows the row the grid highlights, however it became current.
    connect(FDataSet.get(), &TMemTable::currentChanged, this, [this](int row) {
        // With no current row the panel keeps what it shows, so a half-typed entry is not wiped
        // while the list is empty.
        if (row >= 0)
            CellClick();
    });

    cbCodeProgram = new QComboBox(this);
    cbCodeProgram->setObjectName(QStringLiteral("cbCodeProgram"));
    cbActive = new QCheckBox(QStringLiteral(" Вкл / Выкл"), this);
    cbActive->setObjectName(QStringLiteral("cbActive"));
    edtVersion = new QLineEdit(this);
    edtVersion->setObjectName(QStringLiteral("edtVersion"));
    edtVersion->setPlaceholderText(QStringLiteral("0.0.0.0000"));
    mmDescription = new QPlainTextEdit(this);
    mmDescription->setObjectName(QStringLiteral("mmDescription"));
    mmDescription->setMaximumHeight(90);
    edtURL = new QLineEdit(this);
    edtURL->setObjectName(QStringLiteral("edtURL"));
    edtURL->setPlaceholderText(QStringLiteral("https://example.com/downloads/setup.exe"));
    edtSEMTRAVer = new QLineEdit(this);
    edtSEMTRAVer->setObjectName(QStringLiteral("edtSEMTRAVer"));
    edtSEMTRAVer->setPlaceholderText(QStringLiteral("0.0.0.0"));
    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("Изменить"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    // Enter in one of the panel's fields must not send the record; adding and editing take a
    // deliberate press.
    for (QPushButton* b : {btnAdd, btnEdit})
        b->setAutoDefault(false);
    connect(btnAdd, &QPushButton::clicked, this, &TfmUpdate::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfmUpdate::btnEditClick);

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addStretch(1);
    top->addWidget(btnShow);
    top->addWidget(btnColumns);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Код программы:"), cbCodeProgram);
    form->addRow(QStringLiteral("Активность:"), cbActive);
    form->addRow(QStringLiteral("Версия:"), edtVersion);
    form->addRow(QStringLiteral("Описание:"), mmDescription);
    form->addRow(QStringLiteral("Адрес:"), edtURL);
    form->addRow(QStringLiteral("SEMTRA Версия:"), edtSEMTRAVer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

TfmUpdate::~TfmUpdate()
{
    // The grid is a child widget, deleted by the base class only after FDataSet is destroyed.
    // Detaching the table first keeps the grid from reaching a list that is gone.
    DBGridEh1->SetTable(nullptr);
}

void TfmUpdate::LoadPrograms()
{
    cbCodeProgram->clear();
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The table is assigned inside the condition: it is read only if the request succeeded, and
    // whichever step fails leaves its reason in err.
    if (!picklists::Send(QStringLiteral("Получение списка программ"), QStringLiteral("adm_getlist_program"),
                         QStringLiteral("semtra/register_partner.py"), CreateHybridArray(), 2, 100, res, err) ||
        !(table = picklists::AnswerTable(res, QString(), err))) {
        ShowError(err);
        return;
    }
    const int name = table->GetHeader()->IndexOf(QStringLiteral("name"));
    const int code = table->GetHeader()->IndexOf(QStringLiteral("code_number"));
    TCodeWords programs;
    // The column checks sit in the loop condition, so an answer lacking either column gives an
    // empty choice instead of a read at index -1.
    for (int row = 0; name >= 0 && code >= 0 && row < table->GetRowCount(); ++row)
        programs.Add(table->GetItem(row, code).toString(), table->GetItem(row, name).toString());
    codenames::FillCodeChoice(cbCodeProgram, programs);
    // No program is preselected: the operator or CellClick picks one, so a new record does not
    // silently get the first program of the list.
    cbCodeProgram->setCurrentIndex(-1);
    // The list names each update's program as the choice does.
    codenames::ShowCodeWords(*DBGridEh1, QStringLiteral("program_code"), programs);
}

// Fetches the records again while keeping the operator's place: the current record's code and the
// column widths are taken before the fetch and put back after it.
void TfmUpdate::btnShowClick()
{
    btnShow->setEnabled(false);
    // Read before CopyShown replaces the rows; afterwards the same row number may belong to
    // another record.
    const QString code = picklists::CellText(*FDataSet, FDataSet->RecNo(), QStringLiteral("code"));
    QString err;
    // Saved before the fetch because FitColumnsToContents below overwrites the widths;
    // LoadStringWidth then brings the operator's own back.
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, err);
    IResultCMDPtr res;
    IDataSetPtr table;
    if (!picklists::Send(QStringLiteral("Получение списка текущих обновлений"), QStringLiteral("getlist_program_updates"),
                         kScript, CreateHybridArray(), 2, 100, res, err) ||
        !(table = picklists::AnswerTable(res, QString(), err)) || !CopyShown(table, *FDataSet, err)) {
        ShowError(err);
    } else {
        // Kept only once the whole chain succeeded, so after a failed fetch btnColumnsClick still
        // works with the last good answer.
        FTable = table;
        // The first row is the fallback. If record "17" was current and now stands in row 4, the
        // loop moves there; if it has disappeared, the list stays at the top.
        FDataSet->First();
        const int field = FDataSet->FindField(QStringLiteral("code"));
        for (int row = 0; field >= 0 && !code.isEmpty() && row < FDataSet->RecordCount(); ++row)
            if (FDataSet->Cell(row, field).toString() == code) {
                FDataSet->SetRecNo(row);
                break;
            }
        TFace::SetColumnsNames(*DBGridEh1, QString(), table);
        DBGridEh1->FitColumnsToContents(320);
        // Loaded last, so that the stored widths win over the ones just fitted to the contents.
        TFace::LoadStringWidth(*DBGridEh1, kGridKey, table);
        // Called directly because the row number may be the same as before the fetch while its
        // values have changed.
        if (FDataSet->RecNo() >= 0)
            CellClick();
    }
    btnShow->setEnabled(true);
    btnShow->setDown(false);
}

void TfmUpdate::btnColumnsClick()
{
    // The chooser works on the columns of the last answer, so a first fetch is made if there has
    // been none.
    if (!FTable)
        btnShowClick();
    // A confirmed choice is applied by fetching again, which runs the column naming and width
    // loading of btnShowClick.
    if (EditFieldsWithParam(*DBGridEh1, FTable, kGridKey, QStringLiteral("Fields"), this))
        btnShowClick();
}

void TfmUpdate::CellClick()
{
    const int row = FDataSet->RecNo();
    auto cell = [&](const char* field) { return picklists::CellText(*FDataSet, row, QLatin1String(field)); };
    edtVersion->setText(cell("version"));
    const int active = FDataSet->FindField(QStringLiteral("active"));
    // A missing column or no current row reads as switched off; both are tested before Cell is
    // called.
    cbActive->setChecked(active >= 0 && row >= 0 && FDataSet->Cell(row, active).toBool());
    // Found by the program's code, not its shown name. A code absent from the choice gives -1 and
    // leaves the choice empty.
    cbCodeProgram->setCurrentIndex(cbCodeProgram->findData(cell("program_code")));
    mmDescription->setPlainText(cell("description"));
    edtSEMTRAVer->setText(cell("semtra_protocol_version"));
    edtURL->setText(cell("url"));
}

void TfmUpdate::btnAddClick() { Send(false); }

void TfmUpdate::btnEditClick() { Send(true); }

// Adding and editing share one path: the same panel values go out under different commands, and
// only an edit carries the record's code. A refused field, a cancelled passport choice or a failed
// request returns early and leaves the panel as typed.
void TfmUpdate::Send(bool edit)
{
    // An update names its program, its version and where it is fetched from; none of them may go empty.
    if (!RequireFilled(cbCodeProgram, QStringLiteral("Код программы")) || !RequireFilled(edtVersion, QStringLiteral("Версия"))
        || !RequireFilled(edtURL, QStringLiteral("Адрес")))
        return;
    const int row = FDataSet->RecNo();
    IHybridArrayPtr params = CreateHybridArray();
    if (edit)
        params->SetItems(QStringLiteral("code"), picklists::CellText(*FDataSet, row, QStringLiteral("code")));
    params->SetItems(QStringLiteral("program_code"), cbCodeProgram->currentData().toString());
    params->SetItems(QStringLiteral("active"), cbActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    params->SetItems(QStringLiteral("version"), edtVersion->text());
    params->SetItems(QStringLiteral("description"), mmDescription->toPlainText());
    params->SetItems(QStringLiteral("url"), edtURL->text());
    params->SetItems(QStringLiteral("semtra_protocol_version_"), edtSEMTRAVer->text());
    // An edit starts from the passports the record already has; a new record starts with none
    // chosen.
    const QString preset = edit ? picklists::CellText(*FDataSet, row, QStringLiteral("for_passports")) : QString();
    QString codes;
    // Leaving the passport choice without confirming ends the method before anything is sent.
    if (!GetCheckedPassports(nullptr, nullptr, preset, true, codes, this))
        return;
    params->SetItems(QStringLiteral("for_passports"), codes);

    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(edit ? QStringLiteral("Редактирование обновления") : QStringLiteral("Добавить новое обновление"),
                         edit ? QStringLiteral("setparams_program_update") : QStringLiteral("add_program_update"),
                         kScript, params, 1, 0, res, err) ||
        !picklists::AnswerTable(res, QString(), err)) {
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    // The reload stays on the current record by its code, so after an edit the same row is shown
    // with the values now stored.
    btnShowClick();
}

// OK, Cancel, Esc and the close box all pass through done(), so the widths are saved whichever way
// the window closes. The reason is dropped: a failed save must not hold the window open.
void TfmUpdate::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    QDialog::done(result);
}

bool management::UpdateAdd(const QString&, QWidget* parent)
{
    TfmUpdate form(parent);
    // Run past the modal runner: the dialog checks its command itself before it fetches.
    if (!CheckRight(&form))
        return false;
    if (dmApi)
        dmApi->SetFormLang(&form);
    // Loaded before exec(): a dialog already visible when exec() starts would not become modal.
    form.LoadPrograms();
    // Needs the programs loaded first: filling the list runs CellClick, which looks up the
    // record's program in that choice.
    form.btnShowClick();
    return form.exec() == QDialog::Accepted;
}
