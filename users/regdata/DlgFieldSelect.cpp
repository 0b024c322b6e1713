/*
 * Shows the server's field dictionary in a grid and lets the user add, delete or choose an entry.
 * The in-memory table is the shared state: LoadList refills it, the grid displays it, and the
 * accessors and button handlers read its current record. Server requests run inside Guarded, which
 * keeps exceptions from leaving a handler. The outcome is held in FSelectResult, which is reset
 * whenever the dialog is shown and set to 1 just before it is accepted.
 */
#include "users/regdata/DlgFieldSelect.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "users/UserDialogSupport.h"
#include "users/regdata/DlgFieldCreate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Describes one grid column. An entry's index in kColumns is also the field index in the table and
// the column index in the server's answer, so reordering entries would break CurrentText(0) and
// CurrentText(2), which rely on the number being first and the Russian name third.
struct TFieldColumn
{
    const char* Name;
    const char* Caption;
    int Width;
};

// The first seven columns of the answer, by position.
const TFieldColumn kColumns[] = {
    {"num_field", "Номер поля", 80}, {"eng_name", "Англ.название", 120},   {"rus_name", "Название", 170},
    {"re", "Регулярное выражение", 170}, {"keyboard", "Тип клавиатуры", 100}, {"mask", "Маска ввода", 130},
    {"class", "Раздел", 110},
};

// Runs a handler that reaches the older command path: its own failures have been shown already.
template <typename F>
void Guarded(F&& f)
{
    // An exception skips the rest of the handler: when a delete request throws, neither the result
    // text nor the reload follows.
    try {
        f();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Throws when there is no command object, so call it inside Guarded, which turns the exception
// into a message.
uCMD_::TCMD& Older()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    return *dmApi->GetCMD_();
}

} // namespace

TfmDlgFieldSelect::TfmDlgFieldSelect(QWidget* parent) : QDialog(parent), FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmDlgFieldSelect"));
    setWindowTitle(QStringLiteral("Выбор поля"));
    resize(760, 460);

    std::vector<TFieldDef> defs;
    // The type is decided before the entry is added, while the list is still empty for the first
    // column: num_field becomes Largeint and the other six become String.
    for (const TFieldColumn& c : kColumns)
        defs.push_back({QString::fromLatin1(c.Name), defs.empty() ? TFieldType::Largeint : TFieldType::String, 0,
                        QString::fromUtf8(c.Caption), true});
    FDataSet->SetFieldDefs(std::move(defs));
    // Opened before the grid receives it, so the grid has an open, empty table even if the first
    // load fails.
    FDataSet->Open();

    grdFields = new TGrid(this);
    grdFields->setObjectName(QStringLiteral("grdFields"));
    grdFields->SetTable(FDataSet.get());
    for (int field = 0; field < int(std::size(kColumns)); ++field)
        grdFields->SetDefaultColumnWidth(field, kColumns[field].Width);
    connect(grdFields->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            btnSelectClick();
    });

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnRefresh = button("btnRefresh", "Обновить");
    btnAdd = button("btnAdd", "Добавить новое");
    btnDelete = button("btnDelete", "Удалить");
    btnSelect = button("btnSelect", "Выбрать");
    btnCancel = button("btnCancel", "Отмена");
    btnSelect->setDefault(true);
    connect(btnRefresh, &QPushButton::clicked, this, &TfmDlgFieldSelect::LoadList);
    connect(btnAdd, &QPushButton::clicked, this, &TfmDlgFieldSelect::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfmDlgFieldSelect::btnDeleteClick);
    connect(btnSelect, &QPushButton::clicked, this, &TfmDlgFieldSelect::btnSelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdFields, 1);
    layout->addLayout(buttons);

    userdlg::ApplyLang(this);
    LoadList();
}

// The table is a member and is destroyed before the base class deletes the child widgets.
// Detaching it here keeps the grid from holding a pointer to a destroyed table.
TfmDlgFieldSelect::~TfmDlgFieldSelect()
{
    grdFields->SetTable(nullptr);
}

void TfmDlgFieldSelect::showEvent(QShowEvent* event)
{
    // Without this reset, a dialog shown again after a choice and then cancelled would still
    // report 1.
    FSelectResult = 2;
    QDialog::showEvent(event);
}

void TfmDlgFieldSelect::LoadList()
{
    Guarded([this] {
        // The request comes before any change to the table, so a failed one leaves the previous
        // rows in place and the wait window unopened. It also proves dmApi is not null for the
        // next line.
        const uCMD_::TResultCMDPtr res = Older().SendCMD({}, QStringLiteral("getlist_field"));
        TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();
        if (wait)
            wait->FormWaitMiniStart(userdlg::Lang(QStringLiteral("message677")));
        // Controls are disabled while the rows are replaced, so the grid need not follow the
        // intermediate states; they are enabled again after the move to the first record.
        FDataSet->DisableControls();
        FDataSet->Close();
        FDataSet->Open();
        const uCMD_::TResultFields* table = res->Table.get();
        // An answer without a table gives no iterations, and the list ends up empty.
        for (int row = 0; table && row < table->RowCount; ++row) {
            FDataSet->Append();
            bool isNumber = false;
            const qlonglong number = table->Cell(row, 0).toLongLong(&isNumber);
            // A cell that does not parse as a number leaves the field unset instead of storing 0.
            if (isNumber)
                FDataSet->SetValue(0, number);
            // The bound is the table's own field count, so further columns in the answer are
            // ignored.
            for (int column = 1; column < FDataSet->FieldCount(); ++column)
                FDataSet->SetValue(column, table->Cell(row, column));
            FDataSet->Post();
        }
        FDataSet->First();
        FDataSet->EnableControls();
        if (wait)
            wait->FormWaitMiniHide();
    });
}

// Gives an empty string both when there is no current record and when the field is null. A numeric
// cell is returned as text, for example 15 as "15".
QString TfmDlgFieldSelect::CurrentText(int field) const
{
    const int row = FDataSet->RecNo();
    if (row < 0 || FDataSet->IsNull(row, field))
        return QString();
    return FDataSet->Cell(row, field).toString();
}

QString TfmDlgFieldSelect::FieldNumber() const
{
    return CurrentText(0);
}

QString TfmDlgFieldSelect::FieldName() const
{
    return CurrentText(2);
}

void TfmDlgFieldSelect::btnAddClick()
{
    {
        // The inner scope destroys the dialog before the list is fetched. Its result is not
        // examined, so the list reloads after a cancel too.
        TfmDlgFieldCreate create(this);
        create.exec();
    }
    LoadList();
}

void TfmDlgFieldSelect::btnDeleteClick()
{
    if (FDataSet->RecNo() < 0)
        return;
    // Read once before the question, so the number the user confirms is the same one that is sent.
    const QString number = FieldNumber();
    if (ShowConfirm(userdlg::Lang(QStringLiteral("message676")) + QLatin1Char(' ') + number + QLatin1Char('?')) != 1)
        return;
    Guarded([this, &number] {
        const uCMD_::TResultCMDPtr res =
            Older().SendCMD({{QStringLiteral("num_field"), number}}, QStringLiteral("delete_field"), false);
        ShowInfo(res->result_text);
        // LoadList has its own guard, so a failing reload is reported there and does not come back
        // here.
        LoadList();
    });
}

// With no current record the dialog stays open. Closing does not touch the table, so the opener
// can still read the chosen row afterwards.
void TfmDlgFieldSelect::btnSelectClick()
{
    if (FDataSet->RecNo() < 0)
        return;
    FSelectResult = 1;
    accept();
}
