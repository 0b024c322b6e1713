/*
 * Shows passport series under group headings and sends the checked ones back as the new set, for
 * one user or for several. A Load method must run before Execute: it sets FMultySet, which decides
 * what apply checks and sends, and fills FDataSet through fetch and fillGrid. FGroupRows tells
 * heading rows from series rows, and the marks in FDataSet are the selection that apply reads.
 * FMarking is raised while code changes marks, so that the markChanged handler stays out of the
 * way. The two SetUsersDigitalParssport functions run the whole sequence.
 */
#include "users/operations/UserPassport.h"

#include "core/Abort.h"
#include "core/ThreadLog.h"
#include "core/answers/GridTableCopy.h"
#include "core/local/UserKey.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/lists/GroupedRows.h"
#include "users/UserDialogSupport.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column widths are loaded in fillGrid and saved in done under this one key; both places must go
// on using the same key, or saved widths are not found again.
const QString kGridKey = QStringLiteral("right_getparams_trust");
const QString kPassportScript = QStringLiteral("semtra/rights.py");
const QString kGroup = QStringLiteral("group");
const QString kCode = QStringLiteral("code");
// The series that needs a contract number.
const QString kContractSeries = QStringLiteral("320");

using picklists::CellText;

} // namespace

TfmUserPassport::TfmUserPassport(QWidget* parent) : TOneCommandDialog(parent), FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmUserPassport"));
    setWindowTitle(QStringLiteral("Цифровой паспорт пользователя"));
    resize(678, 620);

    pnlOneUser = new QFrame(this);
    pnlOneUser->setObjectName(QStringLiteral("pnlOneUser"));
    pnlOneUser->setFixedHeight(96);
    lblInfo = new QLabel(pnlOneUser);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QFont bold = lblInfo->font();
    bold.setBold(true);
    lblInfo->setFont(bold);
    lblInfo->setWordWrap(true);
    lblRegInfo = new QLabel(QStringLiteral("Информация о регистрации:"), pnlOneUser);
    lblRegInfo->setObjectName(QStringLiteral("lblRegInfo"));
    btnEditUser = new QPushButton(QStringLiteral("Редактировать данные пользователя"), pnlOneUser);
    btnEditUser->setObjectName(QStringLiteral("btnEditUser"));
    btnEditUser->setAutoDefault(false);
    connect(btnEditUser, &QPushButton::clicked, this, &TfmUserPassport::btnEditUserClick);
    auto* one = new QVBoxLayout(pnlOneUser);
    one->addWidget(lblInfo);
    auto* reg = new QHBoxLayout;
    reg->addWidget(lblRegInfo);
    reg->addWidget(btnEditUser);
    reg->addStretch(1);
    one->addLayout(reg);

    pnlManyUsers = new QFrame(this);
    pnlManyUsers->setObjectName(QStringLiteral("pnlManyUsers"));
    pnlManyUsers->setFixedHeight(96);
    auto* lblListUsers = new QLabel(QStringLiteral("ID пользователей:"), pnlManyUsers);
    lblListUsers->setObjectName(QStringLiteral("lblListUsers"));
    mmListUsersID = new QPlainTextEdit(pnlManyUsers);
    mmListUsersID->setObjectName(QStringLiteral("mmListUsersID"));
    auto* many = new QVBoxLayout(pnlManyUsers);
    many->addWidget(lblListUsers);
    many->addWidget(mmListUsersID, 1);
    pnlManyUsers->hide();

    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid gets a bare pointer while the dialog owns the table through FDataSet, so the
    // destructor has to detach it.
    DBGridEh1->SetTable(FDataSet.get());
    DBGridEh1->SetCheckColumnVisible(true);
    // The rows stand under their group headings: a title click would scatter them.
    DBGridEh1->View()->horizontalHeader()->setSectionsClickable(false);
    DBGridEh1->View()->horizontalHeader()->setStretchLastSection(true);
    connect(DBGridEh1->View(), &QTableView::clicked, this, [this](const QModelIndex& index) { rowClicked(index.row()); });
    // Keeps headings unmarked: a mark set on a heading row is taken off at once. FMarking is
    // raised around SetMarked because changing the mark can raise markChanged again, and the
    // nested call must return at the first test.
    connect(FDataSet.get(), &TMemTable::markChanged, this, [this](int row) {
        if (FMarking || !IsGroupRow(row) || !FDataSet->IsMarked(row))
            return;
        FMarking = true;
        FDataSet->SetMarked(row, false);
        FMarking = false;
    });

    auto* gbChange = new QGroupBox(QStringLiteral(" Изменение цифрового паспорта пользователя "), this);
    gbChange->setObjectName(QStringLiteral("gbChange"));
    lblTellerStr = new QLabel(QStringLiteral("Номер договора"), gbChange);
    lblTellerStr->setObjectName(QStringLiteral("lblTellerStr"));
    edtTellerStr = new QLineEdit(gbChange);
    edtTellerStr->setObjectName(QStringLiteral("edtTellerStr"));
    auto* lblComment = new QLabel(QStringLiteral("Комментарий к изменению в списке паспортов :"), gbChange);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    mComment = new QPlainTextEdit(gbChange);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(60);
    // Only the look of a required field is set up here; the refusal of an empty comment comes from
    // RequireFilled in apply.
    MarkRequired(mComment, true, lblComment);
    chbAutoValid = new QCheckBox(QStringLiteral("\"Автоматически установить статус проверен у всех данных, "
                                                "подлежащих автоматической проверке\""),
                                 gbChange);
    chbAutoValid->setObjectName(QStringLiteral("chbAutoValid"));
    chbAutoValid->setChecked(false);
    btnApply = new QPushButton(QStringLiteral("Применить"), gbChange);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // Without this, a QPushButton inside a dialog becomes an auto-default button, and Enter in the
    // contract number field could press it and send the change.
    btnApply->setAutoDefault(false);
    connect(btnApply, &QPushButton::clicked, this, &TfmUserPassport::ApplyExecute);
    auto* change = new QGridLayout(gbChange);
    change->addWidget(lblTellerStr, 0, 0);
    change->addWidget(edtTellerStr, 0, 1);
    change->addWidget(lblComment, 1, 0, 1, 2);
    change->addWidget(mComment, 2, 0, 1, 2);
    change->addWidget(chbAutoValid, 3, 0, 1, 2);
    change->addWidget(btnApply, 4, 1, Qt::AlignRight);
    change->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlOneUser);
    layout->addWidget(pnlManyUsers);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(gbChange);

    // Stands last because it is given the dialog as a whole: the child widgets have to exist by
    // then.
    userdlg::ApplyLang(this);
}

TfmUserPassport::~TfmUserPassport()
{
    // Members are destroyed before the QWidget base deletes its children, so FDataSet would be
    // gone while the grid still pointed at it.
    DBGridEh1->SetTable(nullptr);
}

bool TfmUserPassport::IsGroupRow(int row) const
{
    return groupedrows::IsHeading(*FDataSet, FGroupRows, row);
}

bool TfmUserPassport::fillGrid(const IDataSetPtr& table, QString& err)
{
    // The answer is first copied into a flat local table; if that fails, the grid and FGroupRows
    // keep what they had. Fill then writes the grouped rows to FDataSet and the heading flags to
    // FGroupRows.
    TMemTable copy;
    if (!CopyTo(table, copy, nullptr, err))
        return false;
    const int groupField = copy.FindField(kGroup);
    groupedrows::Fill(copy, *FDataSet, kGroup, FGroupRows, err);
    err.clear();

    TFace::SetColumnsNames(*DBGridEh1, QString(), table);
    // Columns without a stored width fit their texts; stored widths win.
    DBGridEh1->View()->resizeColumnsToContents();
    TFace::LoadStringWidth(*DBGridEh1, kGridKey, table);
    // The group's text already stands in the heading rows, so its own column is hidden. It is only
    // hidden, not removed, because the delegate below still reads the heading text from it.
    if (groupField >= 0)
        DBGridEh1->SetColumnVisible(groupField, false);
    QTableView* view = DBGridEh1->View();
    // A view does not take ownership of its delegate, so the view is also passed as the parent
    // that deletes it. The lambdas ask the dialog for the row's kind and text on every call and
    // therefore follow the current contents of FDataSet.
    view->setItemDelegate(new TGroupedRowsDelegate(
        [this](int row) { return IsGroupRow(row); }, [this](int row) { return CellText(*FDataSet, row, kGroup); },
        view));
    groupedrows::SpanHeadings(*view, *FDataSet, FGroupRows);
    if (!FDataSet->IsEmpty())
        FDataSet->First();
    return true;
}

// The command is taken by value, so the retry settings stay in this copy. FResShow changes only on
// success: after a failed request it still holds the previous answer.
bool TfmUserPassport::fetch(TOneCommand command)
{
    command.Tries = 2;
    command.WaitMs = 100;
    IResultCMDPtr res;
    if (!userdlg::SendQuiet(command, res))
        return false;
    FResShow = res;
    return true;
}

// Needs two tables from one answer: "passport_list" fills the grid with the series on offer, and
// "passports" tells which of them the user holds. The marks can be set only after fillGrid, when
// the rows and the heading flags exist.
bool TfmUserPassport::LoadOneUser(const QString& UserId, const QString& Info)
{
    FUserId = UserId;
    FMultySet = false;
    lblInfo->setText(Info);
    pnlManyUsers->hide();
    pnlOneUser->show();
    resize(678, height());

    TOneCommand c;
    c.Title = QStringLiteral("Получение параметров доверия к пользователю");
    c.Cmd = QStringLiteral("right_getparams_trust");
    c.Script = kPassportScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("id_user"), UserId);
    if (!fetch(c))
        return false;
    QString err;
    IDataSetPtr list, own;
    // The chain stops at the first failure, so err holds the reason of the step that failed.
    if (!FResShow->GetTableByName(QStringLiteral("passport_list"), list, err)
        || !FResShow->GetTableByName(QStringLiteral("passports"), own, err) || !fillGrid(list, err)) {
        ShowError(err);
        return false;
    }

    // Missing columns are allowed for. Without "code" the loop does not run and nothing gets
    // checked; without "count" every listed code is taken as held. With both, a code whose count
    // is "0" is left out: rows 320 with count 1 and 410 with count 0 leave only "320" in `held`.
    const int ownCode = own->GetHeader()->IndexOf(kCode);
    const int ownCount = own->GetHeader()->IndexOf(QStringLiteral("count"));
    QStringList held;
    for (int row = 0; ownCode >= 0 && row < own->GetRowCount(); ++row)
        if (ownCount < 0 || own->GetItem(row, ownCount).toString().trimmed() != QLatin1String("0"))
            held.append(own->GetItem(row, ownCode).toString().trimmed());
    // The markChanged handler returns early during this loop, which is why the loop itself has to
    // skip the heading rows. Codes are trimmed on both sides, so stray spaces do not spoil the
    // match.
    FMarking = true;
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (!IsGroupRow(row) && held.contains(CellText(*FDataSet, row, kCode).trimmed()))
            FDataSet->SetMarked(row, true);
    FMarking = false;
    return true;
}

bool TfmUserPassport::LoadManyUsers(bool MultiSet, const QStringList& Uids)
{
    FMultySet = true;
    FUserId.clear();
    // The IDs are joined by commas, "12" and "34" giving "12,34". The field stays the source from
    // here on: apply reads its text, so edits by the operator count.
    mmListUsersID->setPlainText(Uids.join(QLatin1Char(',')));
    // Contract number and user editing belong to one user only; apply accordingly skips the
    // contract check and sends an empty "agreement_number" in this mode.
    lblTellerStr->hide();
    edtTellerStr->hide();
    btnEditUser->hide();
    lblInfo->hide();
    lblRegInfo->hide();
    pnlOneUser->hide();
    pnlManyUsers->show();
    resize(775, height());
    // Without MultiSet the dialog opens with the layout for several users but with an empty grid,
    // and that counts as success.
    if (!MultiSet)
        return true;

    TOneCommand c;
    c.Title = QStringLiteral("Получение списка серий цифровых паспортов");
    c.Cmd = QStringLiteral("adm_getlist_type_passport");
    c.Script = kPassportScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("hand_deliver"), QStringLiteral("1"));
    if (!fetch(c))
        return false;
    QString err;
    IDataSetPtr table;
    // The series stand in "digital_passports"; the answer's first table holds only their groups.
    if (!FResShow->GetTableByName(QStringLiteral("digital_passports"), table, err) || !fillGrid(table, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

// Copies the clicked series' contract number into the edit field. Headings and tables without that
// column are passed over, and an empty number leaves the field's text alone, so a typed number is
// not wiped by a click.
void TfmUserPassport::rowClicked(int row)
{
    try {
        if (IsGroupRow(row) || FDataSet->FindField(QStringLiteral("agreement_number")) < 0)
            return;
        const QString number = CellText(*FDataSet, row, QStringLiteral("agreement_number"));
        if (!number.isEmpty())
            edtTellerStr->setText(number);
    } catch (const std::exception& e) {
        if (dmApi && dmApi->Log())
            dmApi->Log()->WriteError(QStringLiteral("Exception in \"Set user passports\" module: ")
                                     + QString::fromUtf8(e.what()));
    }
}

void TfmUserPassport::ApplyExecute()
{
    try {
        // EAbort ends the action without a message; other standard exceptions are shown here, so
        // they do not escape from the slot into Qt's event loop.
        apply();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Exception in function \"ApplyExecute\": ") + QString::fromUtf8(e.what()));
    }
}

// Collects the checked series, runs the checks, and only then builds the command. A failed check
// returns before anything is sent and leaves the dialog open with its input intact.
void TfmUserPassport::apply()
{
    QStringList codes;
    bool contractSeries = false;
    for (int row = 0; row < FDataSet->RecordCount(); ++row) {
        if (IsGroupRow(row) || !FDataSet->IsMarked(row))
            continue;
        // The code is sent as the cell shows it; trimming is done only for the comparison with the
        // contract series, so " 320" also asks for a contract number.
        const QString code = CellText(*FDataSet, row, kCode);
        codes.append(code);
        contractSeries = contractSeries || code.trimmed() == kContractSeries;
    }
    if (!FMultySet && contractSeries && edtTellerStr->text().trimmed().isEmpty()) {
        RefuseTypedField(edtTellerStr, QStringLiteral("Необходимо указать номер договора"));
        return;
    }
    if (!RequireFilled(mComment, QStringLiteral("Комментарий к изменению в списке паспортов")))
        return;
    // The users' IDs, one or several between commas or on lines of their own, go as the list shows them.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    // The split serves the check alone: "12, 34" followed by 56 on a new line is checked as 12, 34
    // and 56, with empty parts dropped. ReadCodes supplies the text of the refusal.
    if (QString error; FMultySet
                       && !ReadCodes(QStringLiteral("ID пользователей"),
                                     mmListUsersID->toPlainText().split(separators, Qt::SkipEmptyParts), error)) {
        RefuseTypedField(mmListUsersID, error);
        return;
    }
    // An empty list takes every series away from the marked users: a mark forgotten must not do that unasked.
    if (FMultySet && codes.isEmpty()
        && !AskYesNo(QStringLiteral("Не отмечена ни одна серия цифрового паспорта. У выбранных пользователей будут "
                                    "сняты все серии цифрового паспорта. Продолжить?"),
                     QString(), TMsgDlgType::mtWarning, this))
        return;

    // For a single user an empty selection gets here without the question above and is sent as an
    // empty "passports_code".
    TOneCommand c;
    c.Title = QStringLiteral("Редактирование уровня доверия к пользователю");
    c.Cmd = QStringLiteral("right_setparams_trust");
    c.Script = kPassportScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("user_data_checked_set"),
                       chbAutoValid->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    c.Params->SetItems(QStringLiteral("passport_comment"), mComment->toPlainText());
    // The list is the complete set of checked series, not the difference from what was loaded: 320
    // and 410 checked give "320,410" even if 320 was held before.
    c.Params->SetItems(QStringLiteral("passports_code"), codes.join(QLatin1Char(',')));
    // In the mode for several users FUserId is empty, so the ID has to come from the text field;
    // the contract number is sent for one user only.
    c.Params->SetItems(QStringLiteral("id_user"), FMultySet ? mmListUsersID->toPlainText() : FUserId);
    c.Params->SetItems(QStringLiteral("agreement_number"), FMultySet ? QString() : edtTellerStr->text());
    c.Tries = 2;
    c.WaitMs = 100;
    SendAndClose(c);
}

void TfmUserPassport::btnEditUserClick()
{
    GuardedAction([this] {
        // Without a user key the own ID is empty, so any non-empty FUserId counts as another user
        // and `admin` becomes true. Letter case is ignored: "AB1" and "ab1" are the same user, and
        // `admin` is then false.
        const QString own = dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
        TOpenArgs args;
        args.insert(QStringLiteral("uid"), FUserId);
        args.insert(QStringLiteral("admin"), FUserId.compare(own, Qt::CaseInsensitive) != 0);
        RunDialog(QStringLiteral("RegEditNew"), args, this);
    });
}

// QDialog's accept and reject both end in done, so the column widths are kept after cancelling
// too. A table that is inactive or has no fields is skipped, as there are no columns to save; a
// failed save is not reported and does not hold up the closing.
void TfmUserPassport::done(int result)
{
    QString reason;
    if (FDataSet->Active() && FDataSet->FieldCount() > 0)
        TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    TOneCommandDialog::done(result);
}

bool SetUsersDigitalParssport(bool MultiSet, const QStringList& Uids, QWidget* parent)
{
    TfmUserPassport dialog(parent);
    // A failed load has already shown its error box, so the dialog is dropped without being run.
    if (!dialog.LoadManyUsers(MultiSet, Uids))
        return false;
    return dialog.Execute();
}

bool SetUsersDigitalParssport(const QString& UserId, const QString& /*PassportSerial*/, const QString& Info,
                              QWidget* parent)
{
    TfmUserPassport dialog(parent);
    // False covers both a failed load and a dialog closed without a successful apply; the caller
    // cannot tell them apart.
    if (!dialog.LoadOneUser(UserId, Info))
        return false;
    return dialog.Execute();
}
