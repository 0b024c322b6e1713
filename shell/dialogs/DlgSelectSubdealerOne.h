#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// The picker of one subdealer: a drop-down list of "<ID> <name>" items that keep the ID (the value,
// Qt::UserRole) and the name (NameRole) apart, refreshed from the server, with a search through the
// items. Callers may keep one instance and show it again; afterwards they read `ok`, `id` and `name`.
class TfmDlgSelectSubdealerOne : public QDialog
{
    Q_OBJECT
public:
    // Loads the list at once.
    explicit TfmDlgSelectSubdealerOne(QWidget* parent = nullptr);

    static constexpr int NameRole = Qt::UserRole + 1;

    QString FindS;
    QString id;
    QString name;
    bool ok = false;

    QLabel* lblSelect = nullptr;
    QComboBox* cbId = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnCopyId = nullptr;

public slots:
    void btnRefreshClick();
    void btnOkClick();
    void btnFindClick();
    void btnFindNextClick();
    void btnCopyIdClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The first item from `from` on whose text holds FindS ignoring case; -1 when none.
    int findFrom(int from) const;
};

// The one picker the screens share, made on first use for the session that is logged in then. A
// picker of an earlier session (another login, another user) is dropped and made again, so it never
// shows the previous user's subdealers.
TfmDlgSelectSubdealerOne& SharedSubdealerPicker();
// Drops the shared picker; the login calls it whenever it installs a new session.
void DropSharedSubdealerPicker();
