/*
 * Asks the operator for a comment and a way of undoing the bookings, then sends annulment commands
 * for one row or for many rows of a list it does not own. The click handler either sends a single
 * command for the current row or walks the rows chosen by AnnulCandidates, with Params building
 * each request from the dialog's controls. The dialog is accepted only when everything sent has
 * succeeded, and that is what GetDoneAndAnnulaneTransact returns to the opener.
 */
#include "operations/actions/FmDone.h"

#include "core/ThreadLog.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/VariantText.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Аннулирование транзакции");

QString Cell(const TMemTable& table, int row, const QString& field)
{
    return picklists::CellText(table, row, field);
}

// The row's amount, whether the list keeps it as a decimal, a number or a text with "." or ",".
std::optional<Decimal> Amount(const TMemTable& table, int row)
{
    // A missing "sum" column or a row outside the table gives no amount, which is different from a
    // zero amount: AnnulCandidates skips such a row whatever the bound is.
    const int f = table.FindField(QStringLiteral("sum"));
    if (f < 0 || row < 0 || row >= table.RecordCount())
        return std::nullopt;
    const QVariant v = table.Cell(row, f);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return Decimal::fromCurrency(v.value<Currency>());
    // Any other cell type is read through its text, so a number and a string take the same path.
    return Decimal::parse(VarToStr(v).trimmed());
}

} // namespace

TFmDone::TFmDone(TMemTable* list, TAnulateType type, bool manualEnd, Currency sum, QWidget* parent)
    : QDialog(parent)
    , FList(list)
    , FAnulateType(type)
    , FManualEnd(manualEnd)
    , FSum(sum)
{
    setObjectName(QStringLiteral("FmDone"));
    setWindowTitle(QStringLiteral("Brevanto"));
    QLabel* header = CreateHeaderBand(QStringLiteral("Аннулирование"), this);
    rbReverse = new QRadioButton(QStringLiteral("Аннулирование с обратными проводками"), this);
    rbReverse->setObjectName(QStringLiteral("rbReverse"));
    // One way is preselected, so a request has a definite "annulate_type" even if the operator
    // touches neither button.
    rbReverse->setChecked(true);
    rbRollback = new QRadioButton(QStringLiteral("Аннулирование с откатом проводок"), this);
    rbRollback->setObjectName(QStringLiteral("rbRollback"));
    auto* caption = new QLabel(QStringLiteral("Комментарий:"), this);
    caption->setObjectName(QStringLiteral("lblComment"));
    mmComment = new QPlainTextEdit(this);
    mmComment->setObjectName(QStringLiteral("mmComment"));
    MarkRequired(mmComment, true, caption);
    bnSaveStatus = new QPushButton(QStringLiteral("Ок"), this);
    bnSaveStatus->setObjectName(QStringLiteral("bnSaveStatus"));
    // Without auto-default, pressing Enter in the dialog does not trigger the annulment; the
    // button has to be pressed itself.
    bnSaveStatus->setAutoDefault(false);
    connect(bnSaveStatus, &QPushButton::clicked, this, [this] { GuardedAction([this] { bnSaveStatusClick(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bnSaveStatus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(rbReverse);
    layout->addWidget(rbRollback);
    layout->addWidget(caption);
    layout->addWidget(mmComment, 1);
    layout->addLayout(buttons);
    resize(440, 300);
    if (dmApi)
        dmApi->SetFormLang(this);
}

IHybridArrayPtr TFmDone::Params(const QString& transact) const
{
    // A bag of its own per request: the channel writes its defaults back into the bag it is given.
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("comment"), mmComment->toPlainText());
    params->SetItems(QStringLiteral("annulate_type"), rbRollback->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    params->SetItems(QStringLiteral("transact_old"), transact);
    return params;
}

void TFmDone::bnSaveStatusClick()
{
    // The check comes before any request is built, so a refused click sends nothing and leaves the
    // dialog open.
    if (mmComment->toPlainText().isEmpty()) {
        RefuseTypedField(mmComment, QStringLiteral("Не заполнено поле комментарий."));
        return;
    }
    if (!FList)
        return;
    // The position is remembered before sending and put back afterwards on success and failure
    // alike. The bounds test in `restore` covers a list without a current row as well as one that
    // has become shorter.
    const int current = FList->RecNo();
    auto restore = [this, current] {
        if (current >= 0 && current < FList->RecordCount())
            FList->SetRecNo(current);
    };

    // FManualEnd chooses the command and its module together; the two conditions must stay in
    // step, or a command would go to the other module.
    if (FAnulateType == TAnulateType::atOneTransact) {
        const TOneCommand command{kTitle,
                                  FManualEnd ? QStringLiteral("anullate_self_operation")
                                             : QStringLiteral("annulate_transact"),
                                  FManualEnd ? QStringLiteral("semtra/municipal.py") : QStringLiteral("semtra/fin.py"),
                                  Params(Cell(*FList, current, QStringLiteral("transact"))), 1, 0};
        const bool ok = SendOneCommand(command);
        restore();
        // After a failure the dialog stays open with the comment still in place, so the operator
        // can try again.
        if (ok)
            accept();
        return;
    }

    QString report;
    int annulled = 0;
    // The candidates are collected once, before the first command goes out, so the set of rows
    // does not change while the loop runs. FManualEnd plays no part in this branch.
    for (int row : AnnulCandidates(*FList, FSum)) {
        const QString transact = Cell(*FList, row, QStringLiteral("transact"));
        IResultCMDPtr res;
        QString err;
        if (!picklists::Send(kTitle, QStringLiteral("annulate_transact"), QStringLiteral("semtra/fin.py"),
                             Params(transact), 1, 0, res, err)) {
            if (dmApi && dmApi->Log())
                dmApi->Log()->WriteInfo(err);
            // A failed row does not stop the run. Its transaction number and error are added to
            // the report, and the next candidate is sent.
            report += QStringLiteral("\n\r") + transact + QLatin1Char(':') + err;
        } else {
            ++annulled;
        }
    }
    restore();
    // One failure is enough to show the report instead of the count and to keep the dialog open,
    // even if other rows were annulled.
    if (!report.isEmpty()) {
        ShowError(report);
        return;
    }
    // The operator learns what the run did; the list is loaded again by the opener.
    ShowInfo(QStringLiteral("Аннулировано операций: %1.").arg(annulled));
    accept();
}

std::vector<int> AnnulCandidates(const TMemTable& list, Currency bound)
{
    const std::optional<Decimal> limit = Decimal::fromCurrency(bound);
    std::vector<int> rows;
    for (int row = 0; row < list.RecordCount(); ++row) {
        // The cheap text tests come first, so the amount is read only for rows that have a number
        // and are marked as done.
        if (Cell(list, row, QStringLiteral("transact")).isEmpty()
            || Cell(list, row, QStringLiteral("done")) != QStringLiteral("1"))
            continue;
        const std::optional<Decimal> sum = Amount(list, row);
        // The bound itself is excluded: with a bound of 100.00, a sum of 100.00 is left out and
        // 100.01 is taken. A sum that cannot be read is left out too.
        if (sum && limit && *sum > *limit)
            rows.push_back(row);
    }
    return rows;
}

bool GetDoneAndAnnulaneTransact(TMemTable* list, TAnulateType FAnulateType, bool FManualEnd, Currency FSum,
                                QWidget* parent)
{
    // The dialog lives only for this call and keeps a bare pointer to `list`, so the table has to
    // outlive the modal loop.
    TFmDone dialog(list, FAnulateType, FManualEnd, FSum, parent);
    return ExecModal(dialog) == QDialog::Accepted;
}
