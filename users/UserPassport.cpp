/*
 * Shows which digital passport series a user holds and sends an edited selection back, for one
 * user or for a list of users. One of the two load methods has to run before the dialog is
 * executed; it picks the mode, and fillGrid turns the server's table into rows under group
 * headings. Heading rows are ordinary table rows, told apart by FGroupRows, and the painting,
 * clicking, marking and applying code has to ask IsGroupRow before treating a row as a series.
 * apply() collects the marked codes and sends them with the comment and the user IDs.
 */
#include "users/UserPassport.h"

#include "core/Abort.h"
#include "core/Face.h"
#include "core/GridTableCopy.h"
#include "core/MessageBoxes.h"
#include "core/ThreadLog.h"
#include "core/UserKey.h"
#include "core/dmApi.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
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
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Names the stored column widths. Loading and saving must use the same key, or the saved widths
// would not be found again.
const QString kGridKey = QStringLiteral("right_getparams_trust");
const QString kScript = QStringLiteral("semtra/rights.py");
const QString kGroup = QStringLiteral("group");
const QString kCode = QStringLiteral("code");
// The series that needs a contract number.
const QString kContractSeries = QStringLiteral("320");

QColor GroupRowColor() { return QColor(247, 237, 172); }

// A missing column or a row outside the table gives an empty string, so callers need no checks of
// their own.
QString CellText(const TMemTable& table, int row, const QString& field)
{
    const int f = table.FindField(field);
    return f < 0 || row < 0 || row >= table.RecordCount() ? QString() : table.Cell(row, f).toString();
}

// Group headings span the row with the group's name; series rows are drawn in the house style.
class TGroupedDelegate : public QStyledItemDelegate
{
public:
    TGroupedDelegate(const TfmUserPassport* form, QObject* parent) : QStyledItemDelegate(parent), FForm(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The heading's text is read from the table and not from `index`, because the group column
        // itself is hidden.
        if (FForm->IsGroupRow(index.row())) {
            painter->fillRect(option.rect, GroupRowColor());
            // The view uses one painter for many cells; without save and restore the bold font and
            // the black pen would carry over to the next ones.
            painter->save();
            QFont font = option.font;
            font.setBold(true);
            painter->setFont(font);
            painter->setPen(Qt::black);
            painter->drawText(option.rect.adjusted(6, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              CellText(*FForm->DataSet(), index.row(), kGroup));
            painter->restore();
            return;
        }
        // Column 0 holds the check boxes, which the standard delegate draws.
        if (index.column() == 0)
            QStyledItemDelegate::paint(painter, option, index);
        else
            TFace::DrawDataCell(*painter, option, index);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Returning true marks the event as handled, so a click on a heading does not toggle its
        // check box.
        if (FForm->IsGroupRow(index.row()))
            return true;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    const TfmUserPassport* FForm;
};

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
    // The form starts in the layout for one user; LoadOneUser and LoadManyUsers each set both
    // panels again for their mode.
    pnlManyUsers->hide();

    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    // Puts the check column in front of the table's fields, so column numbers in the view are one
    // higher than field numbers.
    DBGridEh1->SetCheckColumnVisible(true);
    // The rows stand under their group headings: a title click would scatter them.
    DBGridEh1->View()->horizontalHeader()->setSectionsClickable(false);
    DBGridEh1->View()->horizontalHeader()->setStretchLastSection(true);
    connect(DBGridEh1->View(), &QTableView::clicked, this, [this](const QModelIndex& index) { rowClicked(index.row()); });
    // Takes back a mark that reaches a heading by some way other than a click. FMarking is set
    // around the correction so that a signal raised by it is not handled again, and LoadOneUser
    // uses the same flag while it sets marks itself.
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
    auto* lblComment = new QLabel(QStringLiteral("Комментарий к изменению в списке паспортов : *"), gbChange);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    mComment = new QPlainTextEdit(gbChange);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setFixedHeight(60);
    chbAutoValid = new QCheckBox(QStringLiteral("\"Автоматически установить статус проверен у всех данных, "
                                                "подлежащих автоматической проверке\""),
                                 gbChange);
    chbAutoValid->setObjectName(QStringLiteral("chbAutoValid"));
    chbAutoValid->setChecked(false);
    btnApply = new QPushButton(QStringLiteral("Применить"), gbChange);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // Otherwise Enter in the contract number field could press this button and send the change.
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

    userdlg::ApplyLang(this);
}

TfmUserPassport::~TfmUserPassport()
{
    // FDataSet is a member and is destroyed before the base class deletes the child widgets.
    // Without this line the grid would outlive the table it points to.
    DBGridEh1->SetTable(nullptr);
}

// Answers for a row as displayed. A row outside the table is no heading.
bool TfmUserPassport::IsGroupRow(int row) const
{
    if (row < 0 || row >= FDataSet->RecordCount())
        return false;
    // FGroupRows follows the order in which rows were appended, so the displayed row is first
    // translated to its storage row. The size check covers a row that has been appended but not
    // yet flagged by fillGrid.
    const size_t storage = size_t(FDataSet->StorageRow(row));
    return storage < FGroupRows.size() && FGroupRows[storage];
}

// Works on a copy because the rows have to be reordered and headings put between them. Rows with
// the groups B, A, B are taken in the order 1, 0, 2 and become: heading A, row 1, heading B, row
// 0, row 2. FGroupRows is then true, false, true, false, false. Without a group column the rows
// keep the server's order and get no headings.
bool TfmUserPassport::fillGrid(const IDataSetPtr& table, QString& err)
{
    TMemTable copy;
    if (!CopyTo(table, copy, nullptr, err))
        return false;
    // Sorted by group, stable so that the server's order stays within a group; each group under a heading.
    const int groupField = copy.FindField(kGroup);
    auto groupOf = [&copy, groupField](int row) {
        return groupField < 0 ? QString() : copy.Cell(row, groupField).toString();
    };
    // Row numbers are sorted instead of the rows themselves, so the copy stays untouched while it
    // is read.
    std::vector<int> order(size_t(copy.RecordCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (groupField >= 0)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return groupOf(a) < groupOf(b); });

    // The table is rebuilt between this call and EnableControls. The two have to stay paired, so a
    // new early return must not be placed between them.
    FDataSet->DisableControls();
    FDataSet->SetFieldDefs(copy.FieldDefs());
    FDataSet->Open();
    FGroupRows.clear();
    QString current;
    bool first = true;
    for (int row : order) {
        // `first` is needed for a group with an empty name: it equals the initial `current`, and
        // its heading would be left out.
        if (groupField >= 0 && (first || groupOf(row) != current)) {
            current = groupOf(row);
            FDataSet->Append();
            // A heading row gets only its group value. Its code stays unset, one more reason why
            // code reading series has to skip headings.
            FDataSet->SetValue(groupField, copy.Cell(row, groupField), err);
            FDataSet->Post();
            // One flag is pushed for each appended row, here and below; a missing or extra one
            // would shift every later row's flag.
            FGroupRows.push_back(true);
        }
        first = false;
        FDataSet->Append();
        for (int field = 0; field < copy.FieldCount(); ++field)
            FDataSet->SetValue(field, copy.Cell(row, field), err);
        FDataSet->Post();
        FGroupRows.push_back(false);
    }
    FDataSet->EnableControls();
    err.clear();

    TFace::SetColumnsNames(*DBGridEh1, QString(), table);
    // Columns without a stored width fit their texts; stored widths win.
    DBGridEh1->View()->resizeColumnsToContents();
    TFace::LoadStringWidth(*DBGridEh1, kGridKey, table);
    // The headings already show the group, so its column would only repeat it.
    if (groupField >= 0)
        DBGridEh1->SetColumnVisible(groupField, false);
    QTableView* view = DBGridEh1->View();
    // A view does not take ownership of its delegate; making the view the parent ties their
    // lifetimes together.
    view->setItemDelegate(new TGroupedDelegate(this, view));
    // Spans belong to row numbers, so old ones could otherwise merge cells of rows that are now
    // series.
    view->clearSpans();
    // The span covers the check column as well as the fields: with four fields it is five columns
    // wide. That also hides the heading's check box.
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (IsGroupRow(row))
            view->setSpan(row, 0, 1, FDataSet->FieldCount() + 1);
    // Appending leaves the table's cursor at the end; the list should open at its top.
    if (!FDataSet->IsEmpty())
        FDataSet->First();
    return true;
}

// Loads the form for one user. Returns false after an error has been shown, and the caller then
// does not open the dialog.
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
    c.Script = kScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("id_user"), UserId);
    c.Tries = 2;
    c.WaitMs = 100;
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    IResultCMDPtr res;
    if (!SendOneCommand(c, &res, nullptr, report))
        return false;
    FResShow = res;
    QString err;
    IDataSetPtr list, own;
    // One answer carries both tables: "passport_list" has the series to offer and "passports"
    // those the user holds. The chain stops at the first failure, so `err` belongs to the step
    // that failed, and the grid is not filled unless both tables are there.
    if (!res->GetTableByName(QStringLiteral("passport_list"), list, err)
        || !res->GetTableByName(QStringLiteral("passports"), own, err) || !fillGrid(list, err)) {
        ShowError(err);
        return false;
    }

    const int ownCode = own->GetHeader()->IndexOf(kCode);
    const int ownCount = own->GetHeader()->IndexOf(QStringLiteral("count"));
    QStringList held;
    // A series with the count "0" is listed but not held, so it gets no mark; "1" or "2" counts as
    // held. Without a count column each listed code counts, and without a code column nothing is
    // marked.
    for (int row = 0; ownCode >= 0 && row < own->GetRowCount(); ++row)
        if (ownCount < 0 || own->GetItem(row, ownCount).toString().trimmed() != QLatin1String("0"))
            held.append(own->GetItem(row, ownCode).toString().trimmed());
    // Keeps the markChanged handler out of the way while the marks are set by code; headings are
    // skipped in the loop itself.
    FMarking = true;
    // Codes are compared without surrounding blanks on either side, so padding in one table does
    // not lose a mark.
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (!IsGroupRow(row) && held.contains(CellText(*FDataSet, row, kCode).trimmed()))
            FDataSet->SetMarked(row, true);
    FMarking = false;
    return true;
}

// Loads the form for a list of users. No series is marked beforehand, as the users may hold
// different ones. With `MultiSet` off nothing is requested and the grid stays unfilled, but the
// call still succeeds.
bool TfmUserPassport::LoadManyUsers(bool MultiSet, const QStringList& Uids)
{
    FMultySet = true;
    FUserId.clear();
    // The IDs 7 and 12 appear as "7,12". apply() sends the text of this field and not `Uids`, so
    // what the operator changes here takes effect.
    mmListUsersID->setPlainText(Uids.join(QLatin1Char(',')));
    // A contract number belongs to a single user; in this mode apply() neither asks for one nor
    // sends one.
    lblTellerStr->hide();
    edtTellerStr->hide();
    btnEditUser->hide();
    lblInfo->hide();
    lblRegInfo->hide();
    pnlOneUser->hide();
    pnlManyUsers->show();
    resize(775, height());
    if (!MultiSet)
        return true;

    TOneCommand c;
    c.Title = QStringLiteral("Получение списка серий цифровых паспортов");
    c.Cmd = QStringLiteral("adm_getlist_type_passport");
    c.Script = kScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("hand_deliver"), QStringLiteral("1"));
    c.Tries = 2;
    c.WaitMs = 100;
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    IResultCMDPtr res;
    if (!SendOneCommand(c, &res, nullptr, report))
        return false;
    FResShow = res;
    QString err;
    IDataSetPtr table;
    // The table is taken by position, as the only one this command is read for; fillGrid then
    // treats it like the list for one user.
    if (!res->GetTableByIndex(0, table, err) || !fillGrid(table, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

// Copies the contract number of the clicked series into the edit field. Headings and tables
// without that column are ignored. An exception is only logged, since a failed convenience should
// not interrupt the selection.
void TfmUserPassport::rowClicked(int row)
{
    try {
        if (IsGroupRow(row) || FDataSet->FindField(QStringLiteral("agreement_number")) < 0)
            return;
        const QString number = CellText(*FDataSet, row, QStringLiteral("agreement_number"));
        // A series without a number leaves the field as it is, so a number typed by hand is not
        // wiped by a click.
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
    // EAbort ends the action without a message. Its handler stands before the general one, which
    // would otherwise be able to report it as an error.
    try {
        apply();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Exception in function \"ApplyExecute\": ") + QString::fromUtf8(e.what()));
    }
}

// Collects the marked series, checks the contract number and sends the change. With no row marked
// the code list is empty and the command is still sent.
void TfmUserPassport::apply()
{
    QStringList codes;
    bool contractSeries = false;
    for (int row = 0; row < FDataSet->RecordCount(); ++row) {
        if (IsGroupRow(row) || !FDataSet->IsMarked(row))
            continue;
        const QString code = CellText(*FDataSet, row, kCode);
        codes.append(code);
        contractSeries = contractSeries || code.trimmed() == kContractSeries;
    }
    // Applies to one user only. If series 320 is marked and the number is blank, the message
    // appears, nothing is sent and the dialog stays open with its marks.
    if (!FMultySet && contractSeries && edtTellerStr->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("Необходимо указать номер договора"));
        return;
    }

    TOneCommand c;
    c.Title = QStringLiteral("Редактирование уровня доверия к пользователю");
    c.Cmd = QStringLiteral("right_setparams_trust");
    c.Script = kScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("user_data_checked_set"),
                       chbAutoValid->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    c.Params->SetItems(QStringLiteral("passport_comment"), mComment->toPlainText());
    c.Params->SetItems(QStringLiteral("passports_code"), codes.join(QLatin1Char(',')));
    // FUserId is empty in the mode for many users, so the mode decides where the IDs come from.
    c.Params->SetItems(QStringLiteral("id_user"), FMultySet ? mmListUsersID->toPlainText() : FUserId);
    // Sent empty for many users, even if the hidden field holds a number copied there by a row
    // click.
    c.Params->SetItems(QStringLiteral("agreement_number"), FMultySet ? QString() : edtTellerStr->text());
    c.Tries = 2;
    c.WaitMs = 100;
    SendAndClose(c);
}

void TfmUserPassport::btnEditUserClick()
{
    GuardedAction([this] {
        // Without a service object or key this is empty, and a user with an ID is then edited as
        // somebody else.
        const QString own = dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
        TOpenArgs args;
        args.insert(QStringLiteral("uid"), FUserId);
        // True when the user shown is not the logged-in one. IDs differing only in letter case
        // count as the same user, so "ab1" and "AB1" open the editor without the administrator
        // flag.
        args.insert(QStringLiteral("admin"), FUserId.compare(own, Qt::CaseInsensitive) != 0);
        // Opened by name through the registry, so RegisterRegDataOpeners must have run before.
        RunDialog(QStringLiteral("RegEditNew"), args, this);
    });
}

// QDialog passes through here on accept and on reject, so the column widths are kept even when the
// user cancels.
void TfmUserPassport::done(int result)
{
    QString reason;
    // A grid that was not filled has no columns; saving then would replace the stored widths with
    // nothing useful.
    if (FDataSet->Active() && FDataSet->FieldCount() > 0)
        TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    TOneCommandDialog::done(result);
}

// Opens the form for several users. False stands both for a failed load, where the dialog is not
// shown, and for a dialog that ended without a change.
bool SetUsersDigitalParssport(bool MultiSet, const QStringList& Uids, QWidget* parent)
{
    TfmUserPassport dialog(parent);
    if (!dialog.LoadManyUsers(MultiSet, Uids))
        return false;
    return dialog.Execute();
}

bool SetUsersDigitalParssport(const QString& UserId, const QString& /*PassportSerial*/, const QString& Info,
                              QWidget* parent)
{
    TfmUserPassport dialog(parent);
    // LoadOneUser has already shown its error, so the caller gets a plain false and need not
    // report it again.
    if (!dialog.LoadOneUser(UserId, Info))
        return false;
    return dialog.Execute();
}
