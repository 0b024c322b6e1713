/*
 * Shows the history of a user's digital passports as a read-out with Refresh and Close.
 * GetPassportsHist fetches the rows before the window appears; Refresh sends the command, copies
 * the answer into FDataSet, which the grid displays, and then sets widths and captions.
 * kHistoryGridKey names both the server command and the stored column widths, so changing it
 * affects both.
 */
#include "users/operations/AdmPassportHistory.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kHistoryGridKey = QStringLiteral("adm_getlist_passport_histrory");
}

TfmAdmPassportHistory::TfmAdmPassportHistory(const QString& uid, QWidget* parent)
    : QDialog(parent)
    , FUId(uid)
    , FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmAdmPassportHistory"));
    setWindowTitle(QStringLiteral("История изменения паспортов...."));

    lblHeader = CreateHeaderBand(QStringLiteral("История изменений цифрового паспорта(ов) пользователя"), this);
    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    DBGridEh1->View()->verticalHeader()->show();   // row numbers
    // Stripes the list: row indexes 1, 3, 5 get the pale blue, 0, 2, 4 keep their background. The
    // text colour is left alone.
    DBGridEh1->SetRowColorHook([](const TMemTable&, int row, QColor& background, QColor&) {
        if (row % 2 == 1)
            background = QColor(0xDE, 0xE4, 0xF5);
    });

    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { Refresh(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);   // Esc does the same

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(820, 420);

    // Loaded before the first Refresh, which starts by saving whatever widths the grid has.
    TFace::LoadStringWidth(*DBGridEh1, kHistoryGridKey);
}

// The destructor sits here, where TMemTable is a complete type that unique_ptr can delete.
TfmAdmPassportHistory::~TfmAdmPassportHistory() = default;

bool TfmAdmPassportHistory::Refresh()
{
    QString err;
    TFace::SaveStringWidth(*DBGridEh1, kHistoryGridKey, err);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FUId);
    IResultCMDPtr res;
    IDataSetPtr table;
    const bool ok = picklists::Send(QStringLiteral("Получение истории выдачи цифровых паспортов"), kHistoryGridKey,
                                    QStringLiteral("semtra/admin.py"), params, 1, 0, res, err)
                    && (table = picklists::AnswerTable(res, QString(), err)) && CopyTo(table, *FDataSet, nullptr, err);
    // A failure at the send, the table lookup or the copy ends here, before widths, captions and
    // the current row are touched.
    if (!ok) {
        ShowError(err);
        return false;
    }
    // Columns without a stored width fit their contents.
    DBGridEh1->View()->resizeColumnsToContents();
    // Must follow the fit to contents: in the opposite order the fit would overwrite the widths
    // the user had stored.
    TFace::LoadStringWidth(*DBGridEh1, kHistoryGridKey, table);
    TFace::SetColumnsNames(*DBGridEh1, kHistoryGridKey, table);
    FDataSet->First();
    return true;
}

void TfmAdmPassportHistory::done(int result)
{
    QString reason;
    // Every way of closing a QDialog by button, Esc or close box ends in done, so this one place
    // saves the widths.
    TFace::SaveStringWidth(*DBGridEh1, kHistoryGridKey, reason);
    QDialog::done(result);
}

bool GetPassportsHist(const QString& uid, QWidget* parent)
{
    TfmAdmPassportHistory window(uid, parent);
    // A failed fetch does not keep the window from opening; Refresh can be pressed there.
    window.Refresh();
    return ExecModal(window) == QDialog::Accepted;
}
