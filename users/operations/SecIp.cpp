/*
 * Shows and edits the list of IP addresses from which a user may or may not work, together with
 * the switch that turns the restriction on. The list travels as one string, which ParseIpAccess
 * splits into entries and FormatIpAccess joins again. In between it lives in an in-memory table
 * shown by the grid: LoadStatus fills it, the add buttons append to it after NormalizeIpAddress
 * has checked the input, and Entries reads it back for saving. Edits stay in that table until
 * btnSaveClick sends the whole list with the state of the switch. FUserIP has to be set before
 * loading, as both commands take the user from it.
 */
#include "users/operations/SecIp.h"

#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/FieldRefusal.h"
#include "users/UserDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kScript = QStringLiteral("semtra/security.py");
// The field names of the in-memory table; columns are found through them, not through fixed
// positions.
const QString kNum = QStringLiteral("num");
const QString kFrom = QStringLiteral("ip_from");
const QString kTo = QStringLiteral("ip_to");
const QString kAccess = QStringLiteral("access");
const QString kNoAddress = QStringLiteral("0.0.0.0");

// The table stores this text, not a flag, and Entries gets the flag back by comparing with it. The
// two texts must therefore differ, and must stay the same while the dialog is open.
QString AllowText() { return userdlg::Lang(QStringLiteral("message399")); }
QString BlockText() { return userdlg::Lang(QStringLiteral("message400")); }

QLineEdit* IpEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(^\d{0,3}(\.\d{0,3}){0,3}$)")), e));
    e->setPlaceholderText(QStringLiteral("0.0.0.0"));
    e->setMaximumWidth(140);
    return e;
}

} // namespace

// ---- wire format ----------------------------------------------------------------------------------------

QString NormalizeIpAddress(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // Exactly four parts are needed; "10.0.1" gives three and is refused. "10..0.1" does give
    // four, but its empty part fails the number test below.
    if (parts.size() != 4)
        return kNoAddress;
    QStringList out;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        // The sign tests are needed besides the range: "+5" and "-0" convert to numbers within 0
        // to 255. The length test turns down "0001", whose value alone would pass.
        if (!ok || p.isEmpty() || p.size() > 3 || v < 0 || v > 255 || p.startsWith(QLatin1Char('+'))
            || p.startsWith(QLatin1Char('-')))
            return kNoAddress;
        out << QString::number(v);
    }
    return out.join(QLatin1Char('.'));
}

QList<TIpAccessEntry> ParseIpAccess(const QString& text)
{
    QList<TIpAccessEntry> entries;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString entry = piece.trimmed();
        if (entry.isEmpty())
            continue;
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        const QString range = colon < 0 ? entry : entry.left(colon);
        const QString flag = colon < 0 ? QString() : entry.mid(colon + 1).trimmed();
        const qsizetype dash = range.indexOf(QLatin1Char('-'));
        TIpAccessEntry e;
        e.First = (dash < 0 ? range : range.left(dash)).trimmed();
        e.Last = (dash < 0 ? range : range.mid(dash + 1)).trimmed();
        // Overwrites the struct's default of true: a missing flag is an empty string here and so
        // blocks.
        e.Allow = flag == QLatin1String("1");
        entries.append(e);
    }
    return entries;
}

QString FormatIpAccess(const QList<TIpAccessEntry>& entries)
{
    QString out;
    for (const TIpAccessEntry& e : entries) {
        if (!out.isEmpty())
            out += QLatin1Char(';');
        out += e.First;
        // The ends are compared as text, so a block typed with equal ends is written as a single
        // address.
        if (e.Last != e.First)
            out += QLatin1Char('-') + e.Last;
        out += e.Allow ? QStringLiteral(":1") : QStringLiteral(":0");
    }
    return out;
}

// ---- dialog -----------------------------------------------------------------------------------------------

TfmSecIp::TfmSecIp(QWidget* parent) : TOneCommandDialog(parent), FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmSecIp"));
    setWindowTitle(QStringLiteral("Доступ по IP"));
    resize(560, 560);

    lblHint = new QLabel(QStringLiteral("Настройка доступа по IP-адресу не позволит Вам работать с системой \n"
                                        "с адреса, не прописанного в списке разрешенных"),
                         this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);

    lblStatus = new QLabel(QStringLiteral("Текущий статус ограничения доступа по IP-адресам:"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    swEdit = new QCheckBox(this);
    swEdit->setObjectName(QStringLiteral("swEdit"));
    swEdit->setToolTip(QStringLiteral("Заблокировать"));
    lblOn = new QLabel(QStringLiteral("Включен"), this);
    lblOn->setObjectName(QStringLiteral("lblOn"));
    lblOff = new QLabel(QStringLiteral("Выключен"), this);
    lblOff->setObjectName(QStringLiteral("lblOff"));
    connect(swEdit, &QCheckBox::toggled, this, &TfmSecIp::updateSwitchLabels);

    auto* gbAdd = new QGroupBox(QStringLiteral(" Добавить адреса "), this);
    gbAdd->setObjectName(QStringLiteral("gbAdd"));
    auto* lblCurrentIp = new QLabel(QStringLiteral("Ваш текущий IP-адрес:"), gbAdd);
    lblCurrentIp->setObjectName(QStringLiteral("lblCurrentIp"));
    lblIp = new QLabel(QStringLiteral("Не определен"), gbAdd);
    lblIp->setObjectName(QStringLiteral("lblIp"));
    lblIp->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto button = [this](QWidget* owner, const char* name, const QString& caption, void (TfmSecIp::*slot)()) {
        auto* b = new QPushButton(caption, owner);
        b->setObjectName(QLatin1String(name));
        // With auto-default left on, QDialog would let Enter in an address field press one of
        // these buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btnAddCurrentIp = button(gbAdd, "btnAddCurrentIp", QStringLiteral("Добавить"), &TfmSecIp::btnAddCurrentIpClick);
    rbIp = new QRadioButton(QStringLiteral("Адрес"), gbAdd);
    rbIp->setObjectName(QStringLiteral("rbIp"));
    rbIp->setChecked(true);
    rbRange = new QRadioButton(QStringLiteral("Блок адресов"), gbAdd);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    edtIp1 = IpEdit(gbAdd, "edtIp1");
    btnAddIp = button(gbAdd, "btnAddIp", QStringLiteral("Добавить"), &TfmSecIp::btnAddIpClick);
    auto* lblFrom = new QLabel(QStringLiteral("с"), gbAdd);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    edtIpFrom = IpEdit(gbAdd, "edtIpFrom");
    auto* lblTo = new QLabel(QStringLiteral("по"), gbAdd);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    edtIpTo = IpEdit(gbAdd, "edtIpTo");
    btnAddRange = button(gbAdd, "btnAddRange", QStringLiteral("Добавить"), &TfmSecIp::btnAddRangeClick);
    // The two radio buttons share a parent and exclude each other, so rbIp's signal alone reports
    // a change in either direction.
    connect(rbIp, &QRadioButton::toggled, this, &TfmSecIp::updateKind);

    auto* add = new QGridLayout(gbAdd);
    add->addWidget(lblCurrentIp, 0, 0, 1, 2);
    add->addWidget(lblIp, 0, 2, 1, 3);
    add->addWidget(btnAddCurrentIp, 0, 5);
    add->addWidget(rbIp, 1, 0, 1, 2);
    add->addWidget(edtIp1, 1, 2, 1, 3);
    add->addWidget(btnAddIp, 1, 5);
    add->addWidget(rbRange, 2, 0);
    add->addWidget(lblFrom, 2, 1, Qt::AlignRight);
    add->addWidget(edtIpFrom, 2, 2);
    add->addWidget(lblTo, 2, 3, Qt::AlignRight);
    add->addWidget(edtIpTo, 2, 4);
    add->addWidget(btnAddRange, 2, 5);
    add->setColumnStretch(4, 1);

    // Fifteen characters hold the longest dotted address, 255.255.255.255.
    FDataSet->SetFieldDefs({
        {kNum, TFieldType::Largeint, 0, QStringLiteral("№ п/п")},
        {kFrom, TFieldType::String, 15, QStringLiteral("С адреса")},
        {kTo, TFieldType::String, 15, QStringLiteral("По адрес")},
        {kAccess, TFieldType::String, 20, QStringLiteral("Доступ")},
    });
    FDataSet->Open();
    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    QTableView* view = DBGridEh1->View();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->SetDefaultColumnWidth(0, 60);
    DBGridEh1->SetDefaultColumnWidth(1, 130);
    DBGridEh1->SetDefaultColumnWidth(2, 130);
    // Only a double click in the access column opens the drop-down. The view's column is
    // translated into a table field first, because the two are numbered separately.
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (TMemTableModel::FieldOfColumn(index.column()) == FDataSet->FindField(kAccess))
            editAccess(index.row());
    });

    btnDelete = button(this, "btnDelete", QStringLiteral("Удалить выбранный"), &TfmSecIp::btnDeleteClick);
    btnSave = button(this, "btnSave", QStringLiteral("Сохранить"), &TfmSecIp::btnSaveClick);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* status = new QHBoxLayout;
    status->addWidget(lblStatus);
    status->addWidget(swEdit);
    status->addWidget(lblOn);
    status->addWidget(lblOff);
    status->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addLayout(status);
    layout->addWidget(gbAdd);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);

    // Neither signal has fired yet: the switch starts unchecked, and rbIp was checked before its
    // signal was connected. These calls bring labels and fields in line with that starting state.
    updateSwitchLabels();
    updateKind();
    userdlg::ApplyLang(this);
}

// FDataSet is a member and is destroyed before the child widgets, which the QWidget base
// destructor deletes later. Without this detachment the grid would still point at a freed table in
// between.
TfmSecIp::~TfmSecIp()
{
    DBGridEh1->SetTable(nullptr);
}

void TfmSecIp::updateSwitchLabels()
{
    lblOn->setVisible(swEdit->isChecked());
    lblOff->setVisible(!swEdit->isChecked());
}

void TfmSecIp::updateKind()
{
    // Only the controls of the chosen kind are usable; the button for the current address works
    // with either choice.
    const bool single = rbIp->isChecked();
    edtIp1->setEnabled(single);
    btnAddIp->setEnabled(single);
    edtIpFrom->setEnabled(!single);
    edtIpTo->setEnabled(!single);
    btnAddRange->setEnabled(!single);
}

void TfmSecIp::LoadStatus()
{
    TOneCommand c;
    c.Title = QStringLiteral("Получение статуса доступа по IP");
    c.Cmd = QStringLiteral("get_access_ip_status");
    c.Script = kScript;
    c.Params = CreateHybridArray();
    if (!FUserIP.isEmpty())
        c.Params->SetItems(QStringLiteral("uid"), FUserIP);
    IResultCMDPtr res;
    // On failure nothing below runs, so the switch and the shown address stay as they were.
    if (!userdlg::SendQuiet(c, res))
        return;
    auto value = [&res](const QString& name) { return res->GetAnswerValue(name); };
    const bool on = value(QStringLiteral("status")) == QLatin1String("1");
    swEdit->setChecked(on);
    const QString userIp = value(QStringLiteral("user_ip"));
    // Without an address in the answer the label keeps its "Не определен" text, which
    // btnAddCurrentIpClick then refuses because it is no address.
    if (!userIp.isEmpty())
        lblIp->setText(userIp);
    FDataSet->Close();
    FDataSet->Open();
    // The "ip" value is read only while the restriction is on.
    if (!on)
        return;
    const QList<TIpAccessEntry> entries = ParseIpAccess(value(QStringLiteral("ip")));
    FDataSet->DisableControls();
    // Goes through appendRow and not addRow, so the server's list is shown whole, without the
    // duplicate test and with each entry's own flag.
    for (const TIpAccessEntry& e : entries)
        appendRow(e.First, e.Last, e.Allow);
    FDataSet->EnableControls();
    if (!FDataSet->IsEmpty())
        FDataSet->First();
}

void TfmSecIp::appendRow(const QString& first, const QString& last, bool allow)
{
    // Counted before Append, so the fourth entry gets number 4. The number is for display only:
    // Entries leaves it out and deleting goes by row position.
    const qlonglong number = FDataSet->RecordCount() + 1;
    FDataSet->Append();
    FDataSet->SetValue(kNum, number);
    FDataSet->SetValue(kFrom, first);
    FDataSet->SetValue(kTo, last);
    FDataSet->SetValue(kAccess, allow ? AllowText() : BlockText());
    FDataSet->Post();
}

bool TfmSecIp::addRow(const QString& first, const QString& last)
{
    const int fFrom = FDataSet->FieldByName(kFrom), fTo = FDataSet->FieldByName(kTo);
    for (int row = 0; row < FDataSet->RecordCount(); ++row) {
        if (FDataSet->Cell(row, fFrom).toString() == first || FDataSet->Cell(row, fTo).toString() == last) {
            ShowInfo(userdlg::Lang(QStringLiteral("message401")));
            return false;
        }
    }
    // A new entry starts as allowed; blocking it takes a change of its access cell.
    appendRow(first, last, true);
    return true;
}

void TfmSecIp::btnAddCurrentIpClick()
{
    GuardedAction([this] {
        // Reads the label back, so its initial text has to be expected as well as an address. The
        // refusal is a plain message, since there is no input field to point at.
        const QString ip = NormalizeIpAddress(lblIp->text());
        if (ip == kNoAddress) {
            ShowInfo(userdlg::Lang(QStringLiteral("message402")));
            return;
        }
        addRow(ip, ip);
    });
}

void TfmSecIp::btnAddIpClick()
{
    GuardedAction([this] {
        const QString ip = NormalizeIpAddress(edtIp1->text());
        if (ip == kNoAddress) {
            RefuseTypedField(edtIp1, userdlg::Lang(QStringLiteral("message402")));
            return;
        }
        // A single address is stored as a block with equal ends, the form ParseIpAccess gives as
        // well.
        addRow(ip, ip);
    });
}

void TfmSecIp::btnAddRangeClick()
{
    GuardedAction([this] {
        const QString first = NormalizeIpAddress(edtIpFrom->text());
        if (first == kNoAddress) {
            RefuseTypedField(edtIpFrom, userdlg::Lang(QStringLiteral("message402")));
            return;
        }
        const QString last = NormalizeIpAddress(edtIpTo->text());
        if (last == kNoAddress) {
            RefuseTypedField(edtIpTo, userdlg::Lang(QStringLiteral("message402")));
            return;
        }
        // A block whose first address lies above its last holds no address: the server would keep it as typed.
        if (QHostAddress(first).toIPv4Address() > QHostAddress(last).toIPv4Address()) {
            ShowMessage(QStringLiteral("Первый адрес блока (%1) больше последнего (%2).").arg(first, last),
                        TMsgDlgType::mtError, edtIpFrom);
            return;
        }
        addRow(first, last);
    });
}

void TfmSecIp::btnDeleteClick()
{
    GuardedAction([this] {
        std::vector<int> rows;
        for (const QModelIndex& index : DBGridEh1->View()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        // Deleting runs from the bottom up, so the rows still to go keep their positions. With
        // rows 1 and 3 selected, removing row 1 first would move the other to 2. The sort also
        // puts equal numbers side by side, as std::unique needs.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int row : rows) {
            if (row < 0 || row >= FDataSet->RecordCount())
                continue;
            FDataSet->SetRecNo(row);
            FDataSet->Delete();
        }
    });
}

void TfmSecIp::SetRowAccess(int row, bool allow)
{
    // The drop-down remembers its row from the moment it was opened, and the table may have become
    // shorter before a choice is made.
    if (row < 0 || row >= FDataSet->RecordCount())
        return;
    FDataSet->SetRecNo(row);
    FDataSet->Edit();
    FDataSet->SetValue(kAccess, allow ? AllowText() : BlockText());
    FDataSet->Post();
}

void TfmSecIp::editAccess(int row)
{
    QTableView* view = DBGridEh1->View();
    const QModelIndex index =
        DBGridEh1->Model()->index(row, TMemTableModel::ColumnOfField(FDataSet->FieldByName(kAccess)));
    // A temporary box laid over the cell, not a delegate of the view; its position is taken once,
    // when it opens.
    auto* combo = new QComboBox(view->viewport());
    combo->setObjectName(QStringLiteral("cbAccess"));
    combo->addItems({AllowText(), BlockText()});
    // Item 0 must stay the allowing one: the handler below turns the item's position straight into
    // the flag.
    combo->setCurrentIndex(FDataSet->Cell(row, FDataSet->FieldByName(kAccess)).toString() == AllowText() ? 0 : 1);
    combo->setGeometry(view->visualRect(index));
    // QComboBox emits activated also when the entry already shown is picked again, so that choice
    // removes the box too. deleteLater is used because the box is still in the middle of its own
    // signal.
    connect(combo, &QComboBox::activated, this, [this, combo, row](int item) {
        SetRowAccess(row, item == 0);
        combo->deleteLater();
    });
    combo->show();
    combo->setFocus();
    combo->showPopup();
}

QList<TIpAccessEntry> TfmSecIp::Entries() const
{
    QList<TIpAccessEntry> entries;
    const int fFrom = FDataSet->FieldByName(kFrom), fTo = FDataSet->FieldByName(kTo),
              fAccess = FDataSet->FieldByName(kAccess);
    // Any other text in the cell counts as blocked.
    const QString allow = AllowText();
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        entries.append({FDataSet->Cell(row, fFrom).toString(), FDataSet->Cell(row, fTo).toString(),
                        FDataSet->Cell(row, fAccess).toString() == allow});
    return entries;
}

void TfmSecIp::btnSaveClick()
{
    GuardedAction([this] {
        TOneCommand c;
        c.Title = QStringLiteral("Смена статуса доступа по IP");
        c.Cmd = QStringLiteral("set_access_ip_status");
        c.Script = kScript;
        c.Params = CreateHybridArray();
        if (!FUserIP.isEmpty())
            c.Params->SetItems(QStringLiteral("uid"), FUserIP);
        c.Params->SetItems(QStringLiteral("ip_access"), FormatIpAccess(Entries()));
        c.Params->SetItems(QStringLiteral("status"), swEdit->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        SendAndClose(c);
    });
}

bool SetAccessIP(const QString& UserId, QWidget* parent)
{
    TfmSecIp dialog(parent);
    dialog.FUserIP = UserId;
    // The callback refers to the local dialog, so it must not run after this function returns;
    // Execute below keeps the dialog alive while it is open. Its result is dropped, so callers
    // cannot tell a saved change from a cancelled one.
    LoadAfterRightCheck(&dialog, [&dialog] { dialog.LoadStatus(); });
    dialog.Execute();
    return true;
}
