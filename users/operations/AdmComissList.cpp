/*
 * Shows a user's individual commissions in a grid and lets the operator add, change or delete them
 * on the server. Refresh fetches the list into FDataSet, the table the grid displays, and the
 * three editing slots work from that table's current row or the user id. After a successful edit
 * the whole list is fetched again, so the window shows the server's state and not a local guess.
 * Column widths are kept under kGridKey, which is also the name of the fetch command.
 */
#include "users/operations/AdmComissList.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/lists/CellFillDelegate.h"
#include "users/operations/AdmSetComiss.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kGridKey = QStringLiteral("adm_getlist_s_fin_individual");
}

TfmAdmComissList::TfmAdmComissList(const QString& uid, QWidget* parent)
    : QDialog(parent)
    , FUid(uid)
    , FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmAdmComissList"));
    setWindowTitle(QStringLiteral("Комиссии пользователя..."));

    lblHeader = CreateHeaderBand(QStringLiteral("Комиссия пользователя"), this);
    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    DBGridEh1->View()->verticalHeader()->show();   // row numbers
    // Each column as wide as its caption and its values (a whole ID, "Системная комиссия"); the last takes the
    // rest, and a list wider than the window scrolls.
    DBGridEh1->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGridEh1->View()->horizontalHeader()->setStretchLastSection(true);

    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("Изменить"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // Without this Qt would let Enter press one of these buttons, since push buttons in a dialog
    // are auto-default.
    for (QPushButton* b : {btnRefresh, btnAdd, btnEdit, btnDelete})
        b->setAutoDefault(false);

    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { Refresh(); }); });
    connect(btnAdd, &QPushButton::clicked, this, &TfmAdmComissList::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfmAdmComissList::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfmAdmComissList::btnDeleteClick);
    // A double click ignores the enabled state of btnEdit, so btnEditClick checks for rows itself.
    connect(DBGridEh1->View(), &QTableView::doubleClicked, this, &TfmAdmComissList::btnEditClick);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnRefresh, btnAdd, btnEdit, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1, 1);
    resize(760, 420);

    FDelegate = new TCellFillDelegate(TCellFillDelegate::TContent::Text, DBGridEh1->View());
    // Refresh begins by saving the widths, so the stored ones have to be in the grid before its
    // first call.
    TFace::LoadStringWidth(*DBGridEh1, kGridKey);
    DBGridEh1->View()->setItemDelegate(FDelegate);
    updateActions();
}

// Defined here because the header only forward-declares TMemTable, and unique_ptr needs the
// complete type to delete it.
TfmAdmComissList::~TfmAdmComissList() = default;

// Edit and Delete need a current row, so they are off before the first fetch and for an empty
// list; Add and Refresh stay available.
void TfmAdmComissList::updateActions()
{
    const bool rows = FDataSet->Active() && !FDataSet->IsEmpty();
    btnEdit->setEnabled(rows);
    btnDelete->setEnabled(rows);
}

bool TfmAdmComissList::Refresh()
{
    QString err;
    // Widths the user has dragged are saved before the refill and loaded again after it. A failed
    // save does not stop the fetch.
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, err);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FUid);
    IResultCMDPtr res;
    IDataSetPtr table;
    // The values go back to the server as the editor's texts, so they are kept as they came.
    const bool ok = picklists::Send(QStringLiteral("Получение списка индивидуальных комиссий для моментальной оплаты"),
                                    kGridKey, QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)
        && (table = picklists::AnswerTable(res, QString(), err)) && CopyTo(table, *FDataSet, nullptr, true, err);
    // The chain above stops at its first failing step, so ok means that the command was sent, its
    // table found and the rows copied.
    if (ok) {
        TFace::LoadStringWidth(*DBGridEh1, kGridKey, table);
        TFace::SetColumnsNames(*DBGridEh1, kGridKey, table);
        // The server writes the figures as texts; they show in the program's form, sort by value and go back as
        // they came.
        for (const char* figure : {"sys_pay_persent", "sys_pay_plusmoney", "sys_pay_minlimit", "sys_pay_maxlimit",
                                   "comiss_from_dealer"}) {
            // At least two and at most eight decimals: 1.5 shows as 1.50, 0.125 stays 0.125. A
            // column the answer lacks is skipped below.
            DBGridEh1->Model()->SetDisplayFormat(QLatin1String(figure), QStringLiteral("#,##0.00######"));
            if (const int field = FDataSet->FindField(QLatin1String(figure)); field >= 0)
                FDataSet->SetNumberTexts(field, true);
        }
        FDataSet->First();
    }
    // Runs after success and failure alike, and before the error box, so the buttons already match
    // the table while the box is open.
    updateActions();
    if (!ok)
        ShowError(err);
    return ok;
}

void TfmAdmComissList::btnAddClick()
{
    GuardedAction([this] {
        if (DoSetNewCommiss(FUid, this))
            Refresh();
    });
}

void TfmAdmComissList::btnEditClick()
{
    GuardedAction([this] {
        if (!FDataSet->Active() || FDataSet->IsEmpty())
            return;
        // The editor is given the table itself and no row number, so the current row decides which
        // set is changed.
        if (DoSetCommiss(*FDataSet, this))
            Refresh();
    });
}

void TfmAdmComissList::btnDeleteClick()
{
    GuardedAction([this] {
        if (!FDataSet->Active() || FDataSet->IsEmpty())
            return;
        // The row is read in full before sending, because the delete command carries the set's own
        // values, with "1" passed to Params.
        const TCommissSet row = TCommissSet::FromRow(*FDataSet, FDataSet->RecNo());
        if (SendOneCommand({kCommissCaption, QStringLiteral("adm_set_s_fin_individual"),
                            QStringLiteral("semtra/admin.py"), row.Params(QStringLiteral("1"))}))
            Refresh();
    });
}

void TfmAdmComissList::done(int result)
{
    QString reason;
    // Accept, reject, Esc and the window's close box all pass through done, so the widths are
    // saved however the list is closed. The reason for a failed save is dropped so that it cannot
    // hold up closing.
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    QDialog::done(result);
}

bool GetIndividualCommiss(const QString& uid, QWidget* parent)
{
    TfmAdmComissList dialog(uid, parent);
    // The result is ignored on purpose of flow: after a failed fetch the window still opens, and
    // the Refresh button can try again.
    dialog.Refresh();
    return ExecModal(dialog) == QDialog::Accepted;
}
