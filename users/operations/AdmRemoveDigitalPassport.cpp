/*
 * Schedules the recall of a user's digital passport: the operator picks a reason, a date and the
 * one passport the user is to hold afterwards. LoadData has to run first, since it stores UserID
 * and fills the passport grid and the reason list with two separate requests; Execute with a user
 * id does this and then runs the dialog. btnApplyClick checks the choices and passes them to
 * SendAndClose. The passport is chosen by its check mark in FDataSet, not by the current row.
 */
#include "users/operations/AdmRemoveDigitalPassport.h"

#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/PickListSupport.h"
#include "users/operations/BlockReasons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kRemoveGridKey = QStringLiteral("adm_remote_digital_passport");
}

TfmAdmRemoveDigitalPassport::TfmAdmRemoveDigitalPassport(QWidget* parent)
    : TOneCommandDialog(parent)
    , FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmAdmRemoveDigitalPassport"));
    setWindowTitle(QStringLiteral("Отсроченный отзыв цифрового паспорта..."));

    lblHeader = CreateHeaderBand(
        QStringLiteral("Здесь вы можете задать данные для отсроченного отзыва цифрового паспорта"), this);
    cbReason = new QComboBox(this);
    cbReason->setObjectName(QStringLiteral("cbReason"));
    // A built-in list, in use until LoadData fetches the server's reasons and still there if that
    // fetch fails. The values are the positions: "Проверен" is entry 3 and gives "3".
    const QStringList initial{QStringLiteral("Не проверен"), QStringLiteral("Подозрение на некорректность данных"),
                              QStringLiteral("Формально одобрен"), QStringLiteral("Проверен"), QStringLiteral("Хакер"),
                              QStringLiteral("Мошенник")};
    for (int i = 0; i < initial.size(); ++i)
        ComboAddItem(cbReason, initial[i], QString::number(i));
    cbReason->setCurrentIndex(0);
    dtpRecall = NewDateField(this, "dtpRecall", QStringLiteral("Дата отзыва цифрового паспорта"));
    dtpRecall->setCalendarPopup(true);
    dtpRecall->setDate(QDate::currentDate());
    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    // The check marks are what btnApplyClick reads through MarkedRows.
    DBGridEh1->SetCheckColumnVisible(true);
    btnApply = new QPushButton(QStringLiteral("Применить"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);
    connect(btnApply, &QPushButton::clicked, this, &TfmAdmRemoveDigitalPassport::btnApplyClick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Причины для отзыва цифрового паспорта: "), cbReason);
    form->addRow(QStringLiteral("Дата отзыва цифрового паспорта: "), dtpRecall);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(form);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

// Placed here because deleting the table through unique_ptr needs the full TMemTable, which the
// header does not include.
TfmAdmRemoveDigitalPassport::~TfmAdmRemoveDigitalPassport() = default;

void TfmAdmRemoveDigitalPassport::LoadData(const QString& userId)
{
    // Kept for btnApplyClick, which sends it as "uid"; the passport request below names the same
    // value "id_user".
    UserID = userId;
    QString err;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("id_user"), UserID);
    IResultCMDPtr res;
    IDataSetPtr table;
    if (picklists::Send(QStringLiteral("Список цифровых паспортов"), QStringLiteral("right_getparams_trust"),
                        QStringLiteral("semtra/rights.py"), params, 1, 0, res, err)
        && (table = picklists::AnswerTable(res, QStringLiteral("passport_list"), err))) {
        if (CopyTo(table, *FDataSet, nullptr, err)) {
            // Only the passports the server offers for holding after a recall can be chosen.
            const int recall = FDataSet->FindField(QStringLiteral("recall"));
            // Keeps the grid from following each single deletion; EnableControls below must be
            // reached to bring it up to date.
            FDataSet->DisableControls();
            // Goes from the last row up, because a deletion shifts the rows after it. With recall
            // values 1, 0, 1, 0 rows 3 and 1 go and rows 0 and 2 stay; going down, the row after a
            // deleted one would be skipped.
            for (int row = FDataSet->RecordCount() - 1; row >= 0; --row) {
                // If the answer has no "recall" column, no row passes, the grid ends up empty and
                // nothing can be applied.
                if (recall >= 0 && FDataSet->Cell(row, recall).toString() == QLatin1String("1"))
                    continue;
                FDataSet->SetRecNo(row);
                FDataSet->Delete();
            }
            FDataSet->EnableControls();
            if (!FDataSet->IsEmpty())
                FDataSet->First();
            // Columns without a stored width fit their contents.
            DBGridEh1->View()->resizeColumnsToContents();
            // The stored widths come after the fit to contents so that they win over it.
            TFace::LoadStringWidth(*DBGridEh1, kRemoveGridKey, table);
            TFace::SetColumnsNames(*DBGridEh1, kRemoveGridKey, table);
            // Hidden from view only: the fields stay in the table. A field the answer lacks gives
            // a negative index and is passed over.
            for (const char* hidden : {"recall", "active", "main", "group"}) {
                const int field = FDataSet->FindField(QLatin1String(hidden));
                if (field >= 0)
                    DBGridEh1->SetColumnVisible(field, false);
            }
        } else {
            ShowError(err);
        }
    } else {
        ShowError(err);
    }

    // The reasons are fetched even when the passports failed, so one call can show two error
    // boxes.
    res = nullptr;
    IDataSetPtr reasons;
    if (picklists::Send(QStringLiteral("Список причин для отзыва цифровых паспортов"),
                        QStringLiteral("getlist_type_passport_recall"), QStringLiteral("semtra/direct.py"),
                        CreateHybridArray(), 1, 0, res, err)
        && (reasons = picklists::AnswerTable(res, QStringLiteral("type_passport_recall"), err))) {
        FillReasonList(cbReason, reasons);
        // Choosing the first reason from code should not reach listeners as a change by the user.
        // An empty list gets -1, no selection.
        const QSignalBlocker blocker(cbReason);
        cbReason->setCurrentIndex(cbReason->count() > 0 ? 0 : -1);
    } else {
        ShowError(err);
    }
}

bool TfmAdmRemoveDigitalPassport::Execute(const QString& userId)
{
    // A failed fetch does not stop the dialog from opening. The call below is the base class
    // overload, which the header brings in with using.
    LoadData(userId);
    return Execute();
}

void TfmAdmRemoveDigitalPassport::btnApplyClick()
{
    GuardedAction([this] {
        // An inactive table counts as nothing marked, which the next check refuses, as it does two
        // or more marks.
        const std::vector<int> marked = FDataSet->Active() ? FDataSet->MarkedRows() : std::vector<int>{};
        if (marked.size() != 1) {
            ShowError(QStringLiteral("Необходимо выбрать один из паспорта который будет присвоен пользователю после "
                                     "отзыва."));
            return;
        }
        QDate recall;
        // When the field does not give a date the attempt ends here, with the dialog still open.
        if (!dtpRecall->Take(recall))
            return;
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("uid"), UserID);
        params->SetItems(QStringLiteral("recall_type"), ComboGetValue(cbReason));
        params->SetItems(QStringLiteral("recall_date"), WireDate(recall));
        // Exactly one row is marked at this point, so front() is valid. The code comes from that
        // row even if the cursor is on another.
        params->SetItems(QStringLiteral("passport_code"),
                         picklists::CellText(*FDataSet, marked.front(), QStringLiteral("code")));
        SendAndClose({QStringLiteral("Назначение отложенного отзыва цифровых паспортов"),
                      QStringLiteral("adm_passport_pending_review"), QStringLiteral("semtra/admin.py"), params});
    });
}

void TfmAdmRemoveDigitalPassport::done(int result)
{
    QString reason;
    // Saved before the base class closes the dialog, whether it was applied or dismissed.
    TFace::SaveStringWidth(*DBGridEh1, kRemoveGridKey, reason);
    TOneCommandDialog::done(result);
}
