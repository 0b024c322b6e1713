/*
 * Lets the operator pick a new payment form from a tree and re-post a payment to it.
 * ActivatedMomentalPay loads the tree, fills the dialog's public fields with the old payment's
 * data and runs it modally. A choice then goes through ASelectedForm, which rejects groups,
 * requests the form's fields and opens the re-posting form over the tree. The dialog is accepted
 * when that form reports success. Column widths are saved before a reload and when the dialog
 * ends.
 */
#include "operations/actions/ActivateMomentalPay.h"

#include "core/answers/GridTableCopy.h"
#include "core/local/ConfigKRV.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "operations/actions/DlgTemplate.h"
#include "operations/actions/MomentalReconducting.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/DialogLayout.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/GridTree.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

} // namespace

TfmMomental::TfmMomental(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMomental"));
    setWindowTitle(QStringLiteral("Моментальная оплата."));
    resize(640, 520);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto* lblOld = new QLabel(QStringLiteral("Старый оператор"), header);
    lblOld->setObjectName(QStringLiteral("lblOldOperator"));
    QFont bold = lblOld->font();
    bold.setBold(true);
    lblOld->setFont(bold);
    lblCaption = new QLabel(header);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    auto* lblChoose = new QLabel(QStringLiteral("Выберите нового оператора"), header);
    lblChoose->setObjectName(QStringLiteral("lblChoose"));
    auto* headerLayout = new QVBoxLayout(header);
    auto* oldLine = new QHBoxLayout;
    oldLine->addWidget(lblOld);
    oldLine->addWidget(lblCaption, 1);
    headerLayout->addLayout(oldLine);
    headerLayout->addWidget(lblChoose);

    FTable = new TMemTable(this);
    DBGrid = new TGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetTable(FTable);
    DBGrid->SetSearchPanelVisible(true);
    // The hook tests the row when it is called, so FOldFormId may be set after the table is
    // loaded, as ActivatedMomentalPay does.
    DBGrid->SetRowColorHook([this](const TMemTable&, int row, QColor& background, QColor&) {
        if (IsOldFormRow(row))
            background = kSkyBlue;
    });
    FTree = new TGridTree(DBGrid, QStringLiteral("code"), QStringLiteral("root"));

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    mSelect = pmGrid->addAction(QStringLiteral("Выбрать оператора"));
    mSelect->setObjectName(QStringLiteral("mSelect"));
    // The menu, the double click and the button all lead to ASelectedForm, which takes the table's
    // current row, not a row passed by the signal.
    connect(mSelect, &QAction::triggered, this, &TfmMomental::ASelectedForm);
    DBGrid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmGrid->popup(DBGrid->View()->viewport()->mapToGlobal(pos)); });
    connect(DBGrid->View(), &QAbstractItemView::doubleClicked, this, &TfmMomental::ASelectedForm);

    btnCheckOperator = new QPushButton(QStringLiteral("Выбрать оператора"), this);
    btnCheckOperator->setObjectName(QStringLiteral("btnCheckOperator"));
    btnCheckOperator->setDefault(true);
    connect(btnCheckOperator, &QPushButton::clicked, this, &TfmMomental::ASelectedForm);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without auto-default the cancel button does not take over Enter when it gets the focus;
    // Enter stays with the select button.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LayOutPanelGridButtons(this, header, DBGrid, {btnCheckOperator, btnCancel});

    if (dmApi) {
        QString err;
        // A false result with an empty reason is passed over; a stated reason goes to the log and
        // the dialog opens anyway.
        if (!SetFormLang(this, dmApi->LangFile, {}, err) && !err.isEmpty())
            dmApi->WriteError(err);
    }
}

// The table and the grid are children of the dialog, so Qt destroys them after this body has run.
// The tree and the table are unhooked here, while both still exist, so that neither is used by the
// other during that teardown.
TfmMomental::~TfmMomental()
{
    FTree->Detach();
    DBGrid->SetTable(nullptr);
}

void TfmMomental::SaveWidths()
{
    // Before the first successful load the grid has no columns, and there are no widths worth
    // storing.
    if (DBGrid->FieldCount() == 0)
        return;
    QString reason;
    if (!TFace::SaveStringWidth(*DBGrid, GridKey, reason) && dmApi && dmApi->Log())
        dmApi->Log()->WriteWarning(reason);
}

// FOldFormId stays empty unless the payment is a re-pay; the empty check then keeps rows without a
// code from matching it. Case is ignored in the comparison.
bool TfmMomental::IsOldFormRow(int row) const
{
    return !FOldFormId.isEmpty()
           && picklists::CellText(*FTable, row, QStringLiteral("code")).compare(FOldFormId, Qt::CaseInsensitive) == 0;
}

// Sends the request, copies the answer into FTable, builds the tree and dresses the columns. The
// && chain stops at the first failing step, with err filled by that step. Without a configuration,
// country and region are sent as 0.
bool TfmMomental::LoadListMomentalPaymentOperators(QString& err)
{
    SaveWidths();
    IHybridArrayPtr params = CreateHybridArray();
    const bool withConfig = dmApi && dmApi->ConfigKRV;
    params->SetItems(QStringLiteral("country"), QString::number(withConfig ? dmApi->ConfigKRV->Place->CountryCode() : 0));
    params->SetItems(QStringLiteral("region"), QString::number(withConfig ? dmApi->ConfigKRV->Place->RegionCode() : 0));
    IResultCMDPtr res;
    IDataSetPtr table;
    bool ok = picklists::Send(QStringLiteral("Получение списка операторов для моментальной оплаты"),
                              QStringLiteral("get_tree_momental"), QStringLiteral("semtra/direct.py"), params, 2, 100,
                              res, err)
              && (table = picklists::AnswerTable(res, QString(), err)) && CopyTo(table, *FTable, nullptr, err);
    if (ok) {
        FTree->Apply();
        // A parent or root is one of the tree's own rows: it is shown by that row's name; the cells keep the codes
        // the tree is built from.
        TCodeWords names;
        // The names are collected over the whole table first, because a row may refer to a parent
        // that stands below it. If code 7 is named "Mobile", a cell with 7 under "parent" or
        // "root" is shown as "Mobile".
        for (int row = 0; row < FTable->RecordCount(); ++row)
            names.Add(picklists::CellText(*FTable, row, QStringLiteral("code")).trimmed(),
                      picklists::CellText(*FTable, row, QStringLiteral("name")));
        for (const char* reference : {"parent", "root"})
            codenames::ShowCodeWords(*DBGrid, QLatin1String(reference), names);
        TFace::SetColumnsNames(*DBGrid, TreeKey, table);
        // Columns without a stored width fit their texts (the first one with the tree's indentation).
        DBGrid->FitColumnsToContents();
        // Widths are applied from the weakest source to the strongest: fitted to the contents,
        // then those kept for TreeKey, then those SaveWidths stored under GridKey. Fitting later
        // would overwrite the stored ones.
        TFace::LoadStringWidth(*DBGrid, TreeKey, table);
    }
    TFace::LoadStringWidth(*DBGrid, GridKey);
    return ok;
}

// Decides by three tests: code "0" is the "all" row, type "0" or "None" is a group, and so is a
// row whose code another row has as its root. With codes 12 and 30, where row 30 has root 12, row
// 12 is refused even if its type is "1", while row 30 passes if no other row names it. An answer
// without a "type" column skips the second test. ASelectedForm has already turned away an empty
// code, which would match rows with an empty root.
bool TfmMomental::IsOperatorRow(int row) const
{
    const QString code = picklists::CellText(*FTable, row, QStringLiteral("code")).trimmed();
    if (code == QLatin1String("0"))
        return false;
    if (FTable->FindField(QStringLiteral("type")) >= 0) {
        const QString type = picklists::CellText(*FTable, row, QStringLiteral("type")).trimmed();
        if (type == QLatin1String("0") || type.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // A row others hang under is a group whatever its type says.
    for (int other = 0; other < FTable->RecordCount(); ++other)
        if (other != row && picklists::CellText(*FTable, other, QStringLiteral("root")).trimmed() == code)
            return false;
    return true;
}

// Needs FOldFormId to be set and the table loaded. If several rows carry the old code, the first
// one wins; if none does, the current row becomes row 0, and an empty table is left alone.
void TfmMomental::GoToOldForm()
{
    for (int row = 0; row < FTable->RecordCount(); ++row)
        if (IsOldFormRow(row)) {
            FTable->SetRecNo(row);
            return;
        }
    if (!FTable->IsEmpty())
        FTable->SetRecNo(0);
}

// Works in the order check, request, edit. Any failure shows its message and returns with the tree
// still open, so that another operator can be chosen.
void TfmMomental::ASelectedForm()
{
    const int row = FTable->RecNo();
    const QString code = picklists::CellText(*FTable, row, QStringLiteral("code"));
    if (code.isEmpty()) {
        ShowError(QStringLiteral("Номер платежной формы не определен."));
        return;
    }
    // The tree's "all" row and its groups carry a code but are no payment form: only an operator can be posted to.
    if (!IsOperatorRow(row)) {
        ShowError(QStringLiteral("Выбрана группа операторов, а не оператор. Выберите оператора, на которого "
                                 "перепроводится платеж."));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    const bool withConfig = dmApi && dmApi->ConfigKRV;
    params->SetItems(QStringLiteral("payform"), code);
    // Without a configuration the point number is sent as -1 and the auto rate as 0.
    params->SetItems(QStringLiteral("num_point"), QString::number(withConfig ? dmApi->ConfigKRV->Place->NumPoint() : -1));
    params->SetItems(QStringLiteral("auto_rate"), QString::number(withConfig ? dmApi->ConfigKRV->Main->AutoRate() : 0));
    IResultCMDPtr res;
    IDataSetPtr fields;
    QString err;
    // The table is assigned inside the condition, so both a failed request and an answer without a
    // table end in the same error box, with err from the step that failed.
    if (!picklists::Send(QStringLiteral("Получить поля платежной формы"), QStringLiteral("get_form_fields"),
                         QStringLiteral("semtra/direct.py"), params, 1, 0, res, err)
        || !(fields = picklists::AnswerTable(res, QString(), err))) {
        ShowError(err);
        return;
    }
    // The form's answer values carry its commission parameters.
    IHybridArrayPtr values = CreateHybridArray();
    if (const IResultAnswerCollectionPtr answer = res->GetAnswer())
        for (int i = 0; i < answer->Count(); ++i)
            if (const IResultAnswerItemPtr item = answer->GetItems(i))
                values->SetItems(item->GetName(), item->GetValue());
    // The fields come from the answer's table and the values from its named items. Cancelling this
    // form leaves the tree open, because accept() is reached on true alone.
    if (EditMomentalReconducting(picklists::CellText(*FTable, row, QStringLiteral("name")), code, fields, values,
                                 FTransact_old, FAmount, FIdPay, FOldParams, FRePay, FOldFormId, FZenkPay, this))
        accept();
}

void TfmMomental::mCheckTemplateClick()
{
    EditCheckTemplate(this);
}

void TfmMomental::mousePressEvent(QMouseEvent* event)
{
    // A click on the window's own free area closes it, as "Отмена" does.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

// QDialog sends both accept() and reject() through done(), so saving here covers either way out,
// while the grid still has its columns.
void TfmMomental::done(int result)
{
    SaveWidths();
    QDialog::done(result);
}

bool ActivatedMomentalPay(const QString& transactOld, const QString& idPay, const QString& nameCorr,
                          const QString& amount, const IHybridArrayPtr& oldParams, bool rePay,
                          const QString& oldFormCode, const QString& zenkPay, QWidget* parent)
{
    TfmMomental w(parent);
    QString err;
    if (!w.LoadListMomentalPaymentOperators(err)) {
        ShowError(err);
        return false;
    }
    w.setWindowTitle(QStringLiteral("Перепроводка платежа"));
    w.lblCaption->setText(nameCorr);
    w.FRePay = rePay;
    // For a payment that is not a re-pay the old form code is dropped: no row is painted and the
    // cursor goes to the first row.
    if (rePay) {
        w.FOldFormId = oldFormCode;
        w.FZenkPay = zenkPay;
    }
    w.FIdPay = idPay;
    w.FNameCorr = nameCorr;
    w.FTransact_old = transactOld;
    w.FAmount = amount;
    w.FOldParams = oldParams;
    // Has to follow the assignment of FOldFormId, which it searches for.
    w.GoToOldForm();
    return ExecModal(w) == QDialog::Accepted;
}
