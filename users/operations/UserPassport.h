#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TGrid;
class TMemTable;

// "Цифровой паспорт пользователя": the passport series of one user, or of several users at once, with a
// comment. The series are listed under their groups; a user's series are the checked rows.
class TfmUserPassport : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmUserPassport(QWidget* parent = nullptr);
    ~TfmUserPassport() override;

    // One user: the user's series ("right_getparams_trust"), checked where the user holds them. False after
    // the error box.
    bool LoadOneUser(const QString& UserId, const QString& Info);
    // Several users: every series ("adm_getlist_type_passport"), nothing checked; with MultiSet off nothing
    // is fetched. False after the error box.
    bool LoadManyUsers(bool MultiSet, const QStringList& Uids);

    TMemTable* DataSet() const { return FDataSet.get(); }
    // A group heading row of the grid (not a series).
    bool IsGroupRow(int row) const;

    QString FUserId;
    IResultCMDPtr FResShow;
    bool FMultySet = false;

    QWidget* pnlOneUser = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* lblRegInfo = nullptr;
    QPushButton* btnEditUser = nullptr;
    QWidget* pnlManyUsers = nullptr;
    QPlainTextEdit* mmListUsersID = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QLabel* lblTellerStr = nullptr;
    QLineEdit* edtTellerStr = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QCheckBox* chbAutoValid = nullptr;
    QPushButton* btnApply = nullptr;

public slots:
    void ApplyExecute();
    void btnEditUserClick();
    void done(int result) override;

private:
    // Fills the grid from `table` under group headings; false with the reason.
    bool fillGrid(const IDataSetPtr& table, QString& err);
    // Sends a list request (two tries); on success the answer becomes FResShow. False after the error box.
    bool fetch(TOneCommand command);
    void rowClicked(int row);
    void apply();

    std::unique_ptr<TMemTable> FDataSet;
    std::vector<bool> FGroupRows; // by storage row
    bool FMarking = false;
};

// Several users (MultiSet: the several-users mode is asked for): true when the dialog closed after a
// successful apply.
bool SetUsersDigitalParssport(bool MultiSet, const QStringList& Uids, QWidget* parent = nullptr);
// One user; the information text (the user's name) heads the dialog. The passport series is not used.
bool SetUsersDigitalParssport(const QString& UserId, const QString& PassportSerial, const QString& Info,
                              QWidget* parent = nullptr);
