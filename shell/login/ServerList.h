#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TIniFile;

// The servers of Options.ini, section [Servers]: one line per server, "Server_NN=<address>;<name>".
inline const QString ServersSection = QStringLiteral("Servers");

// Appends every [Servers] entry to the list: text = display name, value (Qt::UserRole) = address. A value
// without ";" is read with ":" as the separator.
void AppendServers(QComboBox& combo, const TIniFile& Ini);

// "Сервера": adds, changes and deletes the [Servers] entries. It closes with OK only through "Добавить" or
// "Применить"; its close box cancels.
class TFmServers : public QDialog
{
    Q_OBJECT
public:
    // Works on Options.ini of the data folder (or IniFileName when given).
    explicit TFmServers(QWidget* parent = nullptr, const QString& IniFileName = QString());
    ~TFmServers() override;

    // The first "Server_NN" (NN from 01) not yet in [Servers].
    void GetSectionKey(QString& Key) const;
    // The first [Servers] line whose value is Address;Name (ignoring case): its key and value; none gives
    // two empty texts.
    void GetDataSection(const QString& Address, const QString& Name, QString& Value, QString& Key) const;
    // Refills the list ("Новый сервер", then the [Servers] entries), selects the first item and empties the
    // fields.
    void LoadData();

    // The list's change handler (the user picked item `index`).
    void cbServersChange(int index);
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();

    QString SectionKey() const { return FSectionKey; }
    QString ServerValue() const { return FServerValue; }
    QString ServerName() const { return FServerName; }
    void SetServerName(const QString& Name) { FServerName = Name; }

    QLabel* lblHeading = nullptr;
    QComboBox* cbServers = nullptr;
    QLineEdit* edtServerName = nullptr;
    QLineEdit* edtServerValue = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnEdit = nullptr;
    QLabel* lblState = nullptr;

private:
    // The two fields' checks; false after the error box.
    bool CheckFields() const;
    // Writes the fields as the entry `key`, remembers them as the result and closes with OK; the error box
    // and the dialog stays open when the file cannot be written.
    void storeEntry(const QString& key);

    QString FSectionKey;
    QString FSectionValue;
    std::unique_ptr<TIniFile> FIni;
    int FSelectIndex = -1;
    QString FServerValue;
    QString FServerName;
};

// Opens the server dialog; when it closes with OK, Name and Address are those of the entry added or
// changed, otherwise both are empty.
void ServersEditing(QComboBox& List, QString& Name, QString& Address, const QString& IniFileName = QString());

// Opens the server dialog for the list and `Ini`'s file, then reads that file again and refills the list,
// selecting the entry added or changed by its name (none after a cancel). The list's signals stay quiet.
void EditServersAndReload(QComboBox& List, std::unique_ptr<TIniFile>& Ini);
