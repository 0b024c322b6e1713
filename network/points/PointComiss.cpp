/*
 * Lets the user view and change the commission settings of one sales point, payment form by
 * payment form, and sends back just the rows that were changed. FormShow fills the point list,
 * then the profiles, then the table; that order matters because rows take their profile names from
 * the loaded list. Edits reach the rows from the cell editors or the quick settings, and both
 * routes put a mark in the first column. Saving gathers the marked rows into one request. Each
 * cell keeps the server's own text under WireRole beside the formatted text on screen, and the
 * code reads the former.
 */
#include "network/points/PointComiss.h"

#include "network/points/CommissionProfile.h"

#include "core/Abort.h"
#include "core/channel/MarkedRowRequest.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "platform/grid/BandHeader.h"
#include "shell/ModalRunner.h"
#include "shell/lists/ColumnFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Sent as code_group both when the table is read and when it is saved, so the two requests must go
// on using the same value.
const QString kGroup = QStringLiteral("313");

// Without dmApi the message name itself is returned, so the dialog can still be built and shown.
QString Lang(const char* name)
{
    return dmApi ? dmApi->LangMsg.GetMessage(QLatin1String(name)) : QLatin1String(name);
}

// A column's own caption and the heading of the band above it. The band is what tells equal
// captions apart: "Мин." stands once under the payment limits and once under the commission
// limits.
struct TColumnTitle
{
    const char* Caption;
    const char* Band;
};

// The position here is the column number, and LoadTable copies the answer's cells by that same
// number. Moving a column therefore means keeping this table, the column constants and the order
// of the answer in step.
const TColumnTitle kColumns[TfmPointComiss::ColumnCount] = {
    {"Испр.", "Платежная форма"}, {"№ формы", "Платежная форма"},     {"Название", "Платежная форма"},
    {"Профиль", "Профиль"},       {"Мин.", "Лимит суммы платежа"},   {"Макс.", "Лимит суммы платежа"},
    {"%", "Процент"},             {"Мин.", "Лимит комиссии"},        {"Макс.", "Лимит комиссии"},
    {"Макс.%", "Сис.лимит"},      {"Группа", "Платежная форма"},
};

// The values a record takes when it is switched to the simple profile.
const char* const kSimpleDefaults[] = {"0", "1000000", "0", "0", "1000000"};

// The five figures a user may set, from the minimum payment to the maximum commission. The system
// percent lies just outside the range: it is formatted as a figure but cannot be edited or sent.
bool IsNumberColumn(int column)
{
    return column >= TfmPointComiss::colMinSum && column <= TfmPointComiss::colMaxComiss;
}

// Shows the small wait window for the length of a block. Hiding it in the destructor covers early
// returns and exceptions too.
class TWaitScope
{
public:
    // A missing dmApi or window leaves the pointer null, and both ends then do nothing. The window
    // is borrowed and is not deleted here.
    explicit TWaitScope(const QString& text) : FWait(dmApi ? dmApi->fmWaitMiniApi.data() : nullptr)
    {
        if (FWait)
            FWait->FormWaitMiniStart(text);
    }
    ~TWaitScope()
    {
        if (FWait)
            FWait->FormWaitMiniHide();
    }

private:
    TfmWaitMini* FWait;
};

// The profile drop-down and the number edits of the table; every change goes through the dialog, which
// marks the record.
// What a cell's editor showed when it opened.
constexpr const char* kShownText = "shownText";

// Supplies the cell editors: a drop-down for the profile column and an amount field for the
// others. It writes nothing to the model itself but calls the dialog's setters, since a direct
// write would leave the row unmarked and its flags stale.
class TComissDelegate : public QStyledItemDelegate
{
public:
    TComissDelegate(TfmPointComiss* form) : QStyledItemDelegate(form), FForm(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (index.column() == TfmPointComiss::colProfile) {
            // The entries are copied from the quick settings' profile list, number included, so a
            // cell offers the same profiles that SetRecordProfile can find a name for.
            auto* combo = new QComboBox(parent);
            for (int i = 0; i < FForm->cbProfile->count(); ++i)
                combo->addItem(FForm->cbProfile->itemText(i), FForm->cbProfile->itemData(i));
            return combo;
        }
        // The column caption goes to the field as its name. Percent cells accept 0 to 100; the
        // rest accept 0 to 99999999 hundredths, that is 999999.99.
        auto* edit = new TAmountField(index.model()->headerData(index.column(), Qt::Horizontal).toString(), parent);
        // A percent is a share of the payment, never above all of it.
        edit->SetRange(Decimal(), index.column() == TfmPointComiss::colPersent
                                      ? Decimal::fromInt(100)
                                      : std::optional(Decimal::fromRaw(99999999 * (Decimal::Scale / 100))));
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString number = FForm->RecordProfile(index.row());
            combo->setCurrentIndex(std::max(0, combo->findData(number)));
        } else if (auto* edit = qobject_cast<TAmountField*>(editor)) {
            // The editor starts from the wire text, not the formatted cell text. What it then
            // displays is remembered, so that setModelData can tell an untouched cell from an
            // edited one.
            edit->SetWireText(index.data(TfmPointComiss::WireRole).toString());
            edit->setProperty(kShownText, edit->text());
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString number = combo->currentData().toString();
            // Choosing the same profile again must not reach SetRecordProfile, which would replace
            // the row's figures with the defaults and mark it as changed.
            if (combo->currentIndex() >= 0 && number != FForm->RecordProfile(index.row()))
                FForm->SetRecordProfile(index.row(), number);
        } else if (auto* edit = qobject_cast<TAmountField*>(editor)) {
            // A cell left as it was is not read again: the server's values may lie beyond what may be typed.
            if (edit->text() == edit->property(kShownText).toString())
                return;
            // What is not an amount keeps the value that was there, and the user is told which column refused it.
            QString wire, error;
            // The comparison is by value, not by text: typing "5" over a stored "5.00" changes the
            // text but not the amount, so the row stays unmarked.
            if (!edit->Read(wire, error))
                ShowMessage(error, TMsgDlgType::mtError);
            else if (edit->Value() != Decimal::parse(index.data(TfmPointComiss::WireRole).toString()))
                FForm->SetRecordValue(index.row(), index.column(), wire);
        }
    }

private:
    TfmPointComiss* FForm;
};

// Builds one quick-setting field with its starting value. It begins disabled to match its unticked
// check box; the constructor then ties the two together.
TAmountField* ValueEdit(QWidget* parent, const char* name, const QString& caption, int64_t units)
{
    // No upper end: the quick values start at a million, beyond what a cell takes typed.
    auto* edit = NewAmountField(parent, name, caption);
    edit->SetValue(*Decimal::fromInt(units));
    edit->setEnabled(false);
    edit->setMaximumWidth(120);
    return edit;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// Drops a zero fraction of exactly two digits: "150.00" becomes "150", while "1.50" and "1.125"
// pass unchanged, as does an empty string.
QString CommissionValueToSend(const QString& value)
{
    return value.endsWith(QLatin1String(".00")) ? value.chopped(3) : value;
}

TfmPointComiss::TfmPointComiss(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPointComiss"));
    setWindowTitle(QStringLiteral("Настроить комиссию точки"));
    // Kept as a replaceable function, so the dialog reaches the profile editor only through this
    // member. A profile number of -1, passed by addProfile, stands for a new one.
    EditProfile = [this](int profile, const QString& owner) {
        TfmPointProfile editor(this);
        editor.profile = profile;
        editor.id = owner;
        return editor.Execute();
    };

    cbNumPoint = new QComboBox(this);
    cbNumPoint->setObjectName(QStringLiteral("cbNumPoint"));
    cbNumPoint->setMinimumWidth(280);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Номер точки:"), this));
    top->addWidget(cbNumPoint, 1);

    gvComiss = new QTableWidget(0, ColumnCount, this);
    gvComiss->setObjectName(QStringLiteral("gvComiss"));
    gvComiss->setHorizontalHeader(new TBandHeader(gvComiss, [](int section) {
        return section >= 0 && section < ColumnCount ? QString::fromUtf8(kColumns[section].Band) : QString();
    }));
    QStringList captions;
    for (const TColumnTitle& c : kColumns)
        captions.append(QString::fromUtf8(c.Caption));
    gvComiss->setHorizontalHeaderLabels(captions);
    gvComiss->setColumnHidden(colGroup, true);
    gvComiss->verticalHeader()->hide();
    gvComiss->setSelectionBehavior(QAbstractItemView::SelectRows);
    gvComiss->setSelectionMode(QAbstractItemView::SingleSelection);
    gvComiss->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    gvComiss->setItemDelegate(new TComissDelegate(this));
    gvComiss->setColumnWidth(colMark, 44);
    gvComiss->setColumnWidth(colForm, 64);
    gvComiss->setColumnWidth(colName, 200);
    gvComiss->setColumnWidth(colProfile, 130);
    // One width for each column from colMinSum to colSysPersent. The loop below indexes the array
    // by the distance from colMinSum, so a column added in that range needs an entry here.
    const int numbers[] = {76, 88, 64, 76, 88, 74};
    for (int c = colMinSum; c <= colSysPersent; ++c)
        gvComiss->setColumnWidth(c, numbers[c - colMinSum]);
    WidenToCaptions(gvComiss);
    // The columns scroll sideways, so that the dialog fits a small screen beside the quick settings.
    gvComiss->setMinimumWidth(420);

    auto* quick = new QGroupBox(QStringLiteral(" Быстрая настройка для всех "), this);
    quick->setObjectName(QStringLiteral("gbQuick"));
    chkProfile = Check(quick, "chkProfile", QStringLiteral("Профиль"));
    cbProfile = new QComboBox(quick);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    cbProfile->setEnabled(false);
    cbProfile->setMinimumWidth(160);
    btnEdtProfile = new QPushButton(QStringLiteral("..."), quick);
    btnEdtProfile->setObjectName(QStringLiteral("btnEdtProfile"));
    btnEdtProfile->setToolTip(QStringLiteral("Редактировать выбранный профиль"));
    btnEdtProfile->setFixedWidth(28);
    btnAddProfile = new QPushButton(QStringLiteral("Добавить новый профиль"), quick);
    btnAddProfile->setObjectName(QStringLiteral("btnAddProfile"));
    cbMinSumm = Check(quick, "cbMinSumm");
    edtMinSumm = ValueEdit(quick, "edtMinSumm", QStringLiteral("Мин.сумма платежа"), 0);
    cbMaxSumm = Check(quick, "cbMaxSumm");
    edtMaxSumm = ValueEdit(quick, "edtMaxSumm", QStringLiteral("Макс.сумма платежа"), 1000000);
    cbPersent = Check(quick, "cbPersent");
    edtPersent = ValueEdit(quick, "edtPersent", QStringLiteral("Процент"), 0);
    // The same 0 to 100 as in the percent cells; otherwise the quick setting could put a percent
    // into the rows that a cell would refuse when typed.
    edtPersent->SetRange(Decimal(), Decimal::fromInt(100));
    cbMinSummComiss = Check(quick, "cbMinSummComiss");
    edtMinSummComiss = ValueEdit(quick, "edtMinSummComiss", QStringLiteral("Комиссия не менее"), 0);
    cbMaxSummComiss = Check(quick, "cbMaxSummComiss");
    edtMaxSummComiss = ValueEdit(quick, "edtMaxSummComiss", QStringLiteral("Комиссия не более"), 1000000);
    btnSet = new QPushButton(QStringLiteral("Установить"), quick);
    btnSet->setObjectName(QStringLiteral("btnSet"));

    auto* q = new QGridLayout(quick);
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(cbProfile, 1);
    profileRow->addWidget(btnEdtProfile);
    q->addWidget(chkProfile, 0, 0);
    q->addLayout(profileRow, 0, 1);
    q->addWidget(btnAddProfile, 1, 1);
    const struct
    {
        QCheckBox* Box;
        const char* Caption;
        TAmountField* Edit;
    } values[] = {{cbMinSumm, "Мин.сумма платежа", edtMinSumm},
                  {cbMaxSumm, "Макс.сумма платежа", edtMaxSumm},
                  {cbPersent, "Процент", edtPersent},
                  {cbMinSummComiss, "но не менее", edtMinSummComiss},
                  {cbMaxSummComiss, "и не более", edtMaxSummComiss}};
    int row = 2;
    for (const auto& v : values) {
        v.Box->setText(QString::fromUtf8(v.Caption));
        q->addWidget(v.Box, row, 0);
        q->addWidget(v.Edit, row, 1);
        // Clearing a box also disables its field. updateQuickState relies on this: it only unticks
        // the boxes and leaves the fields to follow.
        connect(v.Box, &QCheckBox::toggled, v.Edit, &QWidget::setEnabled);
        ++row;
    }
    q->addWidget(btnSet, row, 1, Qt::AlignRight);
    q->setRowStretch(row + 1, 1);

    cbAllPoint = Check(this, "cbAllPoint", QStringLiteral("Применить настройки для всех точек"));
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* middle = new QHBoxLayout;
    middle->addWidget(gvComiss, 1);
    middle->addWidget(quick);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbAllPoint);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(1000, 560);

    // Choosing a point loads its table at once. Code that fills or sets this list itself must
    // block its signals, or it would start a request for each change.
    connect(cbNumPoint, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { LoadTable(); }); });
    connect(chkProfile, &QCheckBox::toggled, this, [this] { updateQuickState(); });
    connect(cbProfile, &QComboBox::currentIndexChanged, this, [this] { updateQuickState(); });
    connect(btnEdtProfile, &QPushButton::clicked, this, [this] { guarded([this] { editProfile(); }); });
    connect(btnAddProfile, &QPushButton::clicked, this, [this] { guarded([this] { addProfile(); }); });
    connect(btnSet, &QPushButton::clicked, this, [this] { guarded([this] { btnSetClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { guarded([this] { btnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the starting state by hand, as no signal has fired yet. The profile list is still empty
    // here, so its edit button begins disabled.
    updateQuickState();

    if (dmApi)
        dmApi->SetFormLang(this);
}

// Wraps the slots that may send commands or open dialogs, so that no exception escapes into Qt's
// event loop. EAbort ends the action silently; other standard exceptions are shown to the user.
void TfmPointComiss::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

QString TfmPointComiss::SimpleName() const { return Lang("message295"); }

// Returns the stored wire text, not the text on screen, and an empty string where the cell has no
// item.
QString TfmPointComiss::cell(int row, int column) const
{
    const QTableWidgetItem* item = gvComiss->item(row, column);
    return item ? item->data(WireRole).toString() : QString();
}

// Every write of cell text goes through here, which keeps the wire value and the displayed text
// together. It does not touch ProfileRole, so a caller that changes the profile column must set
// the number as well, and only after this call, which creates the item if needed.
void TfmPointComiss::setCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = gvComiss->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // The table takes ownership of the item from here on.
        gvComiss->setItem(row, column, item);
    }
    item->setData(WireRole, text);
    const bool figure = IsNumberColumn(column) || column == colSysPersent;
    // A figure keeps the decimals the server wrote, up to a percent's four ("1,125"), money's two at least.
    item->setText(figure ? FormatAmountText(text, 2, 4) : text);
    if (figure)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The mark is stored like any other cell value, and CommissionText later picks out rows by
// comparing it with ChangeMark.
void TfmPointComiss::markRow(int row) { setCell(row, colMark, ChangeMark); }

// Has to run after a row's profile changes. A simple row opens the profile and the five figures
// for editing; a row with a named profile opens the profile alone, because its figures are left
// blank.
void TfmPointComiss::updateRowFlags(int row)
{
    const bool simple = IsSimple(row);
    for (int c = 0; c < ColumnCount; ++c) {
        QTableWidgetItem* item = gvComiss->item(row, c);
        if (!item)
            continue;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (c == colProfile || (simple && IsNumberColumn(c)))
            f |= Qt::ItemIsEditable;
        item->setFlags(f);
    }
}

// The profile's number, held apart from the cell text, which shows the name. Names may repeat or
// be translated, so comparisons and requests use the number.
QString TfmPointComiss::RecordProfile(int row) const
{
    const QTableWidgetItem* item = gvComiss->item(row, colProfile);
    return item ? item->data(ProfileRole).toString() : QString();
}

// Puts a profile on a row, both during a load and after a user's choice; FLoading decides what
// happens to the figures and the mark.
void TfmPointComiss::SetRecordProfile(int row, const QString& number)
{
    if (row < 0 || row >= gvComiss->rowCount())
        return;
    // A number that is not in the list stays visible as the number itself.
    QString name = number;
    if (number == SimpleProfile) {
        name = SimpleName();
    } else {
        // The first profile of that number names it; the simple one never does.
        for (int i = 1; i < cbProfile->count(); ++i)
            if (cbProfile->itemData(i).toString() == number) {
                name = cbProfile->itemText(i);
                break;
            }
    }
    setCell(row, colProfile, name);
    gvComiss->item(row, colProfile)->setData(ProfileRole, number);
    // A user's switch to the simple profile fills in 0, 1000000, 0, 0 and 1000000, a switch to a
    // named one blanks the figures, and either marks the row. During a load nothing is marked, and
    // a simple row keeps the figures the server sent.
    if (!FLoading) {
        for (int c = colMinSum; c <= colMaxComiss; ++c)
            setCell(row, c, number == SimpleProfile ? QLatin1String(kSimpleDefaults[c - colMinSum]) : QString());
        markRow(row);
    } else if (number != SimpleProfile) {
        for (int c = colMinSum; c <= colMaxComiss; ++c)
            setCell(row, c, QString());
    }
    updateRowFlags(row);
}

// Calls for a row out of range, a column that is not one of the five figures, or a row with a
// named profile are ignored, so such a row is neither changed nor marked.
void TfmPointComiss::SetRecordValue(int row, int column, const QString& value)
{
    if (row < 0 || row >= gvComiss->rowCount() || !IsNumberColumn(column) || !IsSimple(row))
        return;
    setCell(row, column, value);
    markRow(row);
}

bool TfmPointComiss::loadProfiles()
{
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("uid"), id}},
                                                         QStringLiteral("getlist_formpoint_profile"));
    // Clearing and refilling would otherwise run updateQuickState on a half-built list. FormShow
    // calls it once the list is complete.
    const QSignalBlocker blocker(cbProfile);
    cbProfile->clear();
    // The simple profile has to be the first entry: SetRecordProfile starts its search at index 1
    // to pass over it.
    cbProfile->addItem(SimpleName(), SimpleProfile);
    if (res->Table) {
        const uCMD_::TResultFields& t = *res->Table;
        for (int r = 0; r < t.RowCount; ++r)
            cbProfile->addItem(t.GetFieldValue(QStringLiteral("name"), r), t.GetFieldValue(QStringLiteral("num"), r));
    }
    cbProfile->setCurrentIndex(0);
    return true;
}

// Returns false, after showing the error, when the points cannot be loaded; profiles and table are
// then left alone. It also serves as a reload after a profile has been added.
bool TfmPointComiss::FormShow()
{
    QString err;
    IResultCMDPtr answer;
    {
        // Filling the list would otherwise trigger LoadTable before the profiles are there to name
        // the rows.
        const QSignalBlocker blocker(cbNumPoint);
        if (!TLocalData::LoadPoints(cbNumPoint, err, answer, id, Lang("message296"), true)) {
            ShowError(err);
            return false;
        }
    }
    loadProfiles();
    updateQuickState();
    // The preset point is selected silently and the table loaded explicitly below, which gives
    // exactly one load even if the selection did not change. Without a preset point the table
    // waits for the user's choice.
    if (!point.isEmpty()) {
        const QSignalBlocker blocker(cbNumPoint);
        ComboSetValue(cbNumPoint, point);
    }
    if (!point.isEmpty())
        LoadTable();
    return true;
}

void TfmPointComiss::LoadTable()
{
    const QString chosen = ComboGetValue(cbNumPoint);
    // These values name no single point to read, so no request is sent and the grid keeps the rows
    // it has.
    if (chosen.isEmpty() || chosen == QLatin1String("0") || chosen == QLatin1String("-1"))
        return;
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(
        {{QStringLiteral("num_point"), chosen}, {QStringLiteral("code_group"), kGroup}}, QStringLiteral("getlist_formpoint"));
    TWaitScope wait(Lang("message288"));
    gvComiss->setUpdatesEnabled(false);
    // Tells SetRecordProfile that the values come from the server, so it neither marks the rows
    // nor fills in defaults.
    FLoading = true;
    // Drops the previous point's items, and with them their marks and profile numbers.
    gvComiss->setRowCount(0);
    const uCMD_::TResultFields* t = res->Table.get();
    const int rows = t ? t->RowCount : 0;
    gvComiss->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            setCell(r, c, t->Cell(r, c));
        // The copy above has put the profile's number into the cell as text. This replaces it with
        // the name, stores the number under ProfileRole, and sets the row's flags, so it must come
        // after the copy.
        SetRecordProfile(r, t->Cell(r, colProfile));
    }
    FLoading = false;
    gvComiss->setUpdatesEnabled(true);
    if (rows > 0)
        gvComiss->setCurrentCell(0, colName);
}

// Brings the quick settings into line with the chosen profile. Ticking the profile box with a
// named profile selected clears and locks the five value boxes, since figures apply to simple rows
// only; the simple profile leaves them free.
void TfmPointComiss::updateQuickState()
{
    cbProfile->setEnabled(chkProfile->isChecked());
    const bool named = cbProfile->currentIndex() >= 0 && cbProfile->currentData().toString() != SimpleProfile;
    btnEdtProfile->setEnabled(named);
    const bool valuesOff = chkProfile->isChecked() && named;
    for (QCheckBox* box : {cbMinSumm, cbMaxSumm, cbPersent, cbMinSummComiss, cbMaxSummComiss}) {
        if (valuesOff)
            box->setChecked(false);
        box->setEnabled(!valuesOff);
    }
}

// Copies the ticked quick settings to the rows of the table. Nothing is sent until the user saves.
void TfmPointComiss::btnSetClick()
{
    // Wire starts empty and is filled by Take for the ticked boxes. All of them are read before
    // the first row is touched, so a bad value cannot leave the table half changed.
    struct
    {
        QCheckBox* Box;
        TAmountField* Edit;
        int Column;
        QString Wire;
    } values[] = {{cbMinSumm, edtMinSumm, colMinSum, {}},
                  {cbMaxSumm, edtMaxSumm, colMaxSum, {}},
                  {cbPersent, edtPersent, colPersent, {}},
                  {cbMinSummComiss, edtMinSummComiss, colMinComiss, {}},
                  {cbMaxSummComiss, edtMaxSummComiss, colMaxComiss, {}}};
    // A ticked value that is not an amount is copied to no row.
    for (auto& v : values)
        if (v.Box->isChecked() && !v.Edit->Take(v.Wire))
            return;
    TWaitScope wait(Lang("message294"));
    for (int r = 0; r < gvComiss->rowCount(); ++r) {
        if (cell(r, colMark) == QStringLiteral("Нет"))
            continue;
        markRow(r);
        // The profile goes first, because it decides whether the row is simple and may take the
        // figures below. With a named profile the row's old figures are blanked.
        if (chkProfile->isChecked() && cbProfile->currentIndex() >= 0) {
            const QString number = cbProfile->currentData().toString();
            setCell(r, colProfile, cbProfile->currentText());
            gvComiss->item(r, colProfile)->setData(ProfileRole, number);
            if (number != SimpleProfile)
                for (int c = colMinSum; c <= colMaxComiss; ++c)
                    setCell(r, c, QString());
            updateRowFlags(r);
        }
        if (IsSimple(r))
            for (const auto& v : values)
                if (v.Box->isChecked())
                    setCell(r, v.Column, v.Wire);
    }
}

// Builds the request text from the marked rows alone. Form, profile number and figures come from
// the stored values, so the screen's formatting never gets into the request; a row with a named
// profile sends its figures empty.
QString TfmPointComiss::CommissionText() const
{
    QList<TRowAttributes> rows;
    for (int r = 0; r < gvComiss->rowCount(); ++r) {
        if (cell(r, colMark) != ChangeMark)
            continue;
        rows.append({{QStringLiteral("f"), cell(r, colForm)},
                     {QStringLiteral("pr"), RecordProfile(r)},
                     {QStringLiteral("mis"), CommissionValueToSend(cell(r, colMinSum))},
                     {QStringLiteral("mxs"), CommissionValueToSend(cell(r, colMaxSum))},
                     {QStringLiteral("per"), CommissionValueToSend(cell(r, colPersent))},
                     {QStringLiteral("mic"), CommissionValueToSend(cell(r, colMinComiss))},
                     {QStringLiteral("mxc"), CommissionValueToSend(cell(r, colMaxComiss))}});
    }
    return WriteMarkedRowRequest(rows);
}

uCMD_::TFormFields TfmPointComiss::SaveFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("num_point"), ComboGetValue(cbNumPoint));
    fields.AddFormField(QStringLiteral("code_group"), kGroup);
    fields.AddFormField(QStringLiteral("comiss"), CommissionText());
    // The field is left out altogether when the box is not ticked.
    if (cbAllPoint->isChecked())
        fields.AddFormField(QStringLiteral("all_point"), QStringLiteral("1"));
    return fields;
}

// Closes the dialog only when the server answers with result 0. A missing choice of point or a
// refusal leaves it open.
void TfmPointComiss::btnSaveClick()
{
    // "-1" is the "all points" entry and is meant; no choice at all would save the commission for no point.
    const QString chosen = ComboGetValue(cbNumPoint);
    if (chosen.isEmpty() || chosen == QLatin1String("0")) {
        ShowError(QStringLiteral("Не выбрана точка: выберите точку, для которой сохраняется комиссия."));
        cbNumPoint->setFocus();
        return;
    }
    uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD(SaveFields(), QStringLiteral("set_formpoint"), false);
    // A refusal keeps the changes here, so that they can be corrected and sent again.
    if (res->result != 0) {
        ShowError(res->result_text.isEmpty() ? QStringLiteral("Команда не выполнена: set_formpoint") : res->result_text);
        return;
    }
    ShowMessage(res->result_text, TMsgDlgType::mtInformation);
    accept();
}

void TfmPointComiss::editProfile()
{
    const QString number = cbProfile->currentData().toString();
    if (cbProfile->currentIndex() < 0 || number == SimpleProfile)
        return;
    // The list is not reloaded afterwards, so the table and its marks stay as they are.
    EditProfile(number.toInt(), id);
}

void TfmPointComiss::addProfile()
{
    EditProfile(-1, id);
    if (!FormShow())
        return;
    // With signals blocked the selection would not refresh the dependent controls, hence the
    // direct call to updateQuickState below.
    const QSignalBlocker blocker(cbProfile);
    cbProfile->setCurrentIndex(cbProfile->count() - 1);
    updateQuickState();
}

// Loads the data, then runs the dialog modally. The result is true only if it was accepted, which
// btnSaveClick does after a successful save.
bool TfmPointComiss::Execute()
{
    // A failed load has shown its box; the dialog opens with what did arrive, and nothing is marked to send.
    try {
        FormShow();
    } catch (const EAbort&) {
    }
    return ExecModal(*this) == QDialog::Accepted;
}
