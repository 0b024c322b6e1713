#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGrid;
class TMemTable;

// One entry of a user's IP access list: an address (First == Last) or a block, allowed or blocked.
struct TIpAccessEntry
{
    QString First;
    QString Last;
    bool Allow = true;

    bool operator==(const TIpAccessEntry&) const = default;
};

// The list as the server keeps it: entries joined by ";", each the first address, "-" and the last one when
// they differ, then ":1" (allow) or ":0" (block). Empty entries are skipped; an entry without ":" (or with a
// flag other than "1") blocks.
QList<TIpAccessEntry> ParseIpAccess(const QString& text);
QString FormatIpAccess(const QList<TIpAccessEntry>& entries);
// A dotted IPv4 address in its plain form ("010.0.0.1" reads as "10.0.0.1"); "0.0.0.0" for anything that is
// not a complete address, as an empty address field reads.
QString NormalizeIpAddress(const QString& text);

// "Доступ по IP": switches a user's restriction of access by IP address and edits its list.
class TfmSecIp : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmSecIp(QWidget* parent = nullptr);
    ~TfmSecIp() override;

    // Reads the restriction's state and list ("get_access_ip_status"); a failure is shown and leaves the
    // list empty.
    void LoadStatus();

    TMemTable* DataSet() const { return FDataSet.get(); }
    // Sets the "Доступ" cell of a row (what the cell's drop-down does).
    void SetRowAccess(int row, bool allow);
    // The entries of the grid in its order.
    QList<TIpAccessEntry> Entries() const;

    // Despite its name, the ID of the user concerned; empty for the logged-in user.
    QString FUserIP;

    QLabel* lblHint = nullptr;
    QLabel* lblStatus = nullptr;
    QCheckBox* swEdit = nullptr;
    QLabel* lblOn = nullptr;
    QLabel* lblOff = nullptr;
    QLabel* lblIp = nullptr;
    QPushButton* btnAddCurrentIp = nullptr;
    QRadioButton* rbIp = nullptr;
    QRadioButton* rbRange = nullptr;
    QLineEdit* edtIp1 = nullptr;
    QPushButton* btnAddIp = nullptr;
    QLineEdit* edtIpFrom = nullptr;
    QLineEdit* edtIpTo = nullptr;
    QPushButton* btnAddRange = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnAddCurrentIpClick();
    void btnAddIpClick();
    void btnAddRangeClick();
    void btnDeleteClick();
    void btnSaveClick();

private:
    void updateSwitchLabels();
    void updateKind();
    // False, with the duplicate message, when a row has the same first or the same last address.
    bool addRow(const QString& first, const QString& last);
    void appendRow(const QString& first, const QString& last, bool allow);
    void editAccess(int row);

    std::unique_ptr<TMemTable> FDataSet;
};

// Opens "Доступ по IP" for the user (empty: the logged-in user), modally, and frees it; always true.
bool SetAccessIP(const QString& UserId, QWidget* parent = nullptr);
