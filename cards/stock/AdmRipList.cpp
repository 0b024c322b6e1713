/*
 * Lists the duplicate cards of one owner in a modal dialog and lets the user add one by number or
 * delete the current one. Execute() stores the owner and fetches before the dialog opens. Every
 * command goes through send(), which keeps the answer in FAnswer and judges whether it succeeded.
 * Deleting looks up the card code in FAnswer by the row number of the view, so a successful add or
 * delete is followed by a refresh that brings the table and the view back in step.
 */
#include "cards/stock/AdmRipList.h"

#include "cards/stock/CardDialogs.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/GridFill.h"
#include "shell/lists/ColumnFit.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmAdmRipList::TfrmAdmRipList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdmRipList"));
    resize(560, 320);
    lvCards = new QTreeWidget(this);
    lvCards->setObjectName(QStringLiteral("lvCards"));
    lvCards->setRootIsDecorated(false);
    lvCards->setColumnCount(1);
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("+"));
    btnDelete = button("btnDelete", QStringLiteral("-"));
    btnRefresh = button("btnRefresh", QStringLiteral("Обновить"));
    btnClose = button("btnClose", QStringLiteral("Закрыть"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnRefresh);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvCards, 1);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnAddClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnDeleteClick(); }); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnRefreshClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Whether a card can be deleted depends on the current row, so each change of it is checked.
    connect(lvCards, &QTreeWidget::currentItemChanged, this, [this] { updateDelete(); });
    if (dmApi)
        dmApi->SetFormLang(this);
    // No answer has arrived yet, so this leaves the delete button disabled.
    updateDelete();
}

bool TfrmAdmRipList::Execute(const QString& ownerId)
{
    // Must be set before the refresh below, which sends it as owner_id.
    FOwnerId = ownerId;
    GuardedAction([this] { btnRefreshClick(); });
    return ExecModal(*this) == QDialog::Accepted;
}

bool TfrmAdmRipList::send(const QString& cmd, const uCMD_::TFormFields& fields)
{
    FAnswer = SessionOlderCmd().SendCMD(fields, cmd, false);
    // The button is judged against the table of the answer just stored, so it is checked again
    // before either return.
    updateDelete();
    // Success takes an answer with status 2 and result 0. Status 2 with result 5, for example, is
    // a refusal and shows its result_text; no answer at all shows an empty text.
    if (!FAnswer || FAnswer->status != 2 || FAnswer->result != 0) {
        ShowMessage(FAnswer ? FAnswer->result_text : QString(), TMsgDlgType::mtInformation);
        return false;
    }
    return true;
}

void TfrmAdmRipList::btnRefreshClick()
{
    // One column is the state the constructor leaves, with no widths worth keeping. The save comes
    // before send() because it is given the old FAnswer, which send() replaces.
    if (lvCards->columnCount() > 1)
        GridFill::SaveColumnWidth(lvCards, FAnswer.get(), QString(), QString(), ListKey);
    // A refused fetch leaves the list as it was.
    if (!send(QStringLiteral("getlist_ripcards"), {{QStringLiteral("owner_id"), FOwnerId}}))
        return;
    GridFill::ShowResInListView(lvCards, FAnswer.get(), ListKey, QString(), true, QString());
    FitUnstoredWidths(lvCards, ListKey);
    // The check inside send() still saw the old rows; this one sees the refilled view.
    updateDelete();
}

void TfrmAdmRipList::btnAddClick()
{
    QString number;
    if (!GetValue(QStringLiteral("Номер карты дубликата"), QStringLiteral("Ввод номера карты"), false, number))
        return;
    // The answer to this command has taken the place of the fetched table in FAnswer; the refresh
    // puts a list there again.
    if (send(QStringLiteral("add_ripcard"),
             {{QStringLiteral("owner_id"), FOwnerId}, {QStringLiteral("card_number"), number}}))
        btnRefreshClick();
}

void TfrmAdmRipList::btnDeleteClick()
{
    // The row is -1 when nothing is current. It serves as the table row too, so the view must keep
    // the order of the table.
    const int row = lvCards->indexOfTopLevelItem(lvCards->currentItem());
    if (!FAnswer || !FAnswer->Table || row < 0 || row >= FAnswer->Table->RowCount)
        return;
    const QString code = FAnswer->Table->GetFieldValue(QStringLiteral("code"), row);
    if (send(QStringLiteral("del_ripcard"), {{QStringLiteral("code"), code}}))
        btnRefreshClick();
}

// Applies the same test as btnDeleteClick(): with three rows, 0 to 2 enable the button.
void TfrmAdmRipList::updateDelete()
{
    const int row = lvCards->indexOfTopLevelItem(lvCards->currentItem());
    btnDelete->setEnabled(FAnswer && FAnswer->Table && FAnswer->Table->RowCount > 0 && row >= 0
                          && row < FAnswer->Table->RowCount);
}

bool cards::ShowRipCards(const QString& ownerId, QWidget* parent)
{
    TfrmAdmRipList dialog(parent);
    return dialog.Execute(ownerId);
}
