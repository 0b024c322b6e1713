/*
 * Edits the server entries of an ini section and fills combo boxes from them. In TFmServers,
 * picking an item copies its name and address into the fields and looks up the key of its line;
 * changing and deleting work on that remembered key, while adding takes a free one. A successful
 * add or change closes the dialog with the result kept in its members, whereas a deletion reloads
 * the list and leaves it open. ServersEditing hands that result to the caller, and
 * EditServersAndReload also reopens the ini file and refills the caller's list.
 */
#include "shell/login/ServerList.h"

#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/FieldRefusal.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString ServerKeyPrefix = QStringLiteral("Server_");

QString ServerListOptionsFile(const QString& given)
{
    if (!given.isEmpty())
        return given;
    // Folder and file name are joined as they are, so the folder text has to end with a separator.
    return (dmApi ? dmApi->PathSettings : PathData()) + QStringLiteral("Options.ini");
}

// A value the [Servers] line could not keep: ";" would split it, and blanks have no place in an address.
bool Storable(const QString& text, bool address)
{
    // Control characters are refused in names as well as addresses: a line break would cut the
    // entry's line in the ini file. An ordinary space is allowed in a name.
    for (QChar c : text)
        if (c == u';' || c.unicode() < 0x20 || (address && c.isSpace()))
            return false;
    return true;
}

} // namespace

void AppendServers(QComboBox& combo, const TIniFile& Ini)
{
    // FillServers gets a scratch combo and the items are copied over, so whatever `combo` already
    // holds stays. LoadData depends on this for its first item.
    QComboBox parsed;
    FillServers(parsed, Ini);
    for (int i = 0; i < parsed.count(); ++i)
        combo.addItem(parsed.itemText(i), parsed.itemData(i));
}

TFmServers::TFmServers(QWidget* parent, const QString& IniFileName)
    : QDialog(parent), FIni(std::make_unique<TIniFile>(ServerListOptionsFile(IniFileName)))
{
    setObjectName(QStringLiteral("FmServers"));
    setWindowTitle(QStringLiteral("Сервера"));

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlHeading"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(palette);
    lblHeading = new QLabel(QStringLiteral("Сервера"), band);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblHeading->setFont(bold);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(10, 10, 10, 10);
    bandLayout->addWidget(lblHeading);

    cbServers = new QComboBox(this);
    cbServers->setObjectName(QStringLiteral("cbServers"));
    edtServerName = new QLineEdit(this);
    edtServerName->setObjectName(QStringLiteral("edtServerName"));
    edtServerValue = new QLineEdit(this);
    edtServerValue->setObjectName(QStringLiteral("edtServerValue"));
    auto* lblName = new QLabel(QStringLiteral("Название шаблона:"), this);
    lblName->setObjectName(QStringLiteral("lblServerName"));
    lblName->setBuddy(edtServerName);
    auto* lblValue = new QLabel(QStringLiteral("Адрес сервера:"), this);
    lblValue->setObjectName(QStringLiteral("lblServerValue"));
    lblValue->setBuddy(edtServerValue);

    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDel = new QPushButton(QStringLiteral("Удалить"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnEdit = new QPushButton(QStringLiteral("Применить"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    lblState = new QLabel(QStringLiteral("Нельзя изменить или удалить этот сервер."), this);
    lblState->setObjectName(QStringLiteral("lblState"));
    QPalette warn = lblState->palette();
    warn.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    lblState->setPalette(warn);
    lblState->setVisible(false);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(10, 8, 10, 0);
    fields->addWidget(cbServers, 0, 0, 1, 2);
    fields->addWidget(lblName, 1, 0);
    fields->addWidget(edtServerName, 1, 1);
    fields->addWidget(lblValue, 2, 0);
    fields->addWidget(edtServerValue, 2, 1);
    fields->addWidget(lblState, 3, 0, 1, 2);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 8);
    buttons->addStretch();
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnEdit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(band);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 230);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // refilling the list in LoadData does not run the handler.
    connect(cbServers, &QComboBox::activated, this, &TFmServers::cbServersChange);
    connect(btnAdd, &QPushButton::clicked, this, &TFmServers::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFmServers::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TFmServers::btnDelClick);

    // LoadData selects the new-server item without running cbServersChange, so the matching button
    // state is set by hand.
    btnEdit->setEnabled(false);
    btnDel->setEnabled(false);
    LoadData();
}

// Defined here because the header only forward-declares TIniFile, and the unique_ptr needs the
// complete type to delete it.
TFmServers::~TFmServers() = default;

void TFmServers::GetSectionKey(QString& Key) const
{
    for (int n = 1;; ++n) {
        // The number is padded to at least two digits: 1 gives "Server_01", 12 "Server_12" and 100
        // "Server_100". Gaps are filled first, so with 01 and 03 present the result is
        // "Server_02".
        Key = ServerKeyPrefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        if (!FIni->ValueExists(ServersSection, Key))
            return;
    }
}

void TFmServers::GetDataSection(const QString& Address, const QString& Name, QString& Value, QString& Key) const
{
    Value.clear();
    Key.clear();
    // This is the form storeEntry writes, such as "host1;Office". The whole value is compared, so
    // a line kept in another form yields no key, and the change and delete handlers then do
    // nothing.
    const QString wanted = Address + u';' + Name;
    for (const auto& line : FIni->ReadSectionValues(ServersSection)) {
        if (line.second.compare(wanted, Qt::CaseInsensitive) == 0) {
            Key = line.first;
            Value = line.second;
            return;
        }
    }
}

void TFmServers::LoadData()
{
    const QSignalBlocker block(cbServers);
    cbServers->clear();
    // Has to stay the first item: cbServersChange takes index 0, or no selection, to mean a new
    // server.
    cbServers->addItem(QStringLiteral("Новый сервер"), QStringLiteral("-1"));
    AppendServers(*cbServers, *FIni);
    cbServers->setCurrentIndex(0);
    edtServerName->clear();
    edtServerValue->clear();
}

void TFmServers::cbServersChange(int index)
{
    FSelectIndex = index;
    // After a pick by the user the combo already shows this item; the call matters when the
    // handler is called directly. An index out of range leaves the current item as it is.
    if (FSelectIndex >= 0 && FSelectIndex < cbServers->count())
        cbServers->setCurrentIndex(FSelectIndex);
    const bool isNew = cbServers->currentIndex() <= 0;
    btnEdit->setEnabled(!isNew);
    btnDel->setEnabled(!isNew);
    if (isNew) {
        edtServerName->clear();
        edtServerValue->clear();
    } else {
        edtServerName->setText(cbServers->currentText());
        edtServerValue->setText(cbServers->currentData().toString());
    }
    // The lookup reads the fields back, so it has to follow the code that sets them.
    GetDataSection(edtServerValue->text(), edtServerName->text(), FSectionValue, FSectionKey);
    lblState->setVisible(FSectionKey.isEmpty());
}

bool TFmServers::CheckFields() const
{
    if (edtServerValue->text().isEmpty()) {
        RefuseTypedField(edtServerValue, QStringLiteral("Необходимо заполнить адрес сервера."));
        return false;
    }
    if (edtServerName->text().isEmpty()) {
        RefuseTypedField(edtServerName, QStringLiteral("Необходимо заполнить название шаблона."));
        return false;
    }
    if (!Storable(edtServerValue->text(), true) || !Storable(edtServerName->text(), false)) {
        ShowError(QStringLiteral("Адрес и название сервера не могут содержать \";\", а адрес — пробелы."));
        return false;
    }
    return true;
}

void TFmServers::btnAddClick()
{
    if (!CheckFields())
        return;
    QString key;
    GetSectionKey(key);
    storeEntry(key);
}

void TFmServers::btnEditClick()
{
    if (!CheckFields())
        return;
    if (FSectionKey.isEmpty())
        return;
    // The key was remembered when the item was picked and is not looked up again. The edited texts
    // no longer match the stored line, yet they replace exactly that line.
    storeEntry(FSectionKey);
}

void TFmServers::storeEntry(const QString& key)
{
    QString err;
    // Copied before LoadData, which empties both fields. The result members are set only once the
    // write has succeeded, so a failed write leaves the earlier ones.
    const QString address = edtServerValue->text(), name = edtServerName->text();
    if (!FIni->WriteString(ServersSection, key, address + u';' + name, err)) {
        ShowError(err);
        return;
    }
    FServerValue = address;
    FServerName = name;
    LoadData();
    accept();
}

void TFmServers::btnDelClick()
{
    if (FSectionKey.isEmpty())
        return;
    QString err;
    if (!FIni->DeleteKey(ServersSection, FSectionKey, err)) {
        ShowError(err);
        return;
    }
    // LoadData resets neither the remembered key nor the buttons, so both are cleared here;
    // otherwise they would still refer to the deleted line.
    FSectionKey.clear();
    FSectionValue.clear();
    btnEdit->setEnabled(false);
    btnDel->setEnabled(false);
    LoadData();
}

void ServersEditing(QComboBox& List, QString& Name, QString& Address, const QString& IniFileName)
{
    Name.clear();
    Address.clear();
    TFmServers form(List.window(), IniFileName);
    // This preset never comes back as a result: storeEntry replaces it before the dialog accepts,
    // and on a cancel it is not read.
    form.SetServerName(List.currentText());
    if (ExecModal(form) != QDialog::Accepted)
        return;
    Name = form.ServerName();
    Address = form.ServerValue();
}

void EditServersAndReload(QComboBox& List, std::unique_ptr<TIniFile>& Ini)
{
    QString name, address;
    // The reload below does not depend on the outcome, since entries may have been deleted before
    // the dialog was cancelled. Ini must not be null, as its file name is needed here and for
    // reopening.
    ServersEditing(List, name, address, Ini->FileName());
    // The dialog wrote the file through its own object: read it again.
    Ini = std::make_unique<TIniFile>(Ini->FileName());
    const QSignalBlocker block(List);
    List.clear();
    AppendServers(List, *Ini);
    int found = -1;
    // After a cancel the name is empty and the loop does not run, so found stays -1 and the list
    // ends with nothing selected. If several entries share a name, the first is taken, whatever
    // its address.
    for (int i = 0; i < List.count() && !name.isEmpty(); ++i)
        if (List.itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    List.setCurrentIndex(found);
}
