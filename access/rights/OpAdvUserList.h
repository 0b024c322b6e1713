#pragma once

#include "shell/lists/ListScreen.h"
#include "shell/registration/KeyFileWriter.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

// "Регистрация персоны": name, login, password and its repeat; one command registers the person.
class TfmRegAdvUser : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRegAdvUser(QWidget* parent = nullptr);
    bool Execute();
    void RegisterClick();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtRepeat = nullptr;
    QPushButton* btnRegister = nullptr;
    QPushButton* btnCancel = nullptr;
};

// "Список персон": the logged-in user's persons and what is done to them.
class TfmOpAdvUserList : public TListScreen
{
    Q_OBJECT
public:
    TfmOpAdvUserList(QWidget* owner, QWidget* tabSheet = nullptr);
    ~TfmOpAdvUserList() override;

    void RegisterClick();
    void RenameClick();
    void DeleteClick();
    void NewPasswordClick();
    void RightsClick();
    void KeyClick();

    // The random source of the key file's padding (tests give a small, fixed one).
    void SetRandom(TRandomBelow random) { FRandom = std::move(random); }

    QPushButton* btnRegister = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnRights = nullptr;
    QPushButton* btnKey = nullptr;
    QMenu* pmPersons = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    QMenu* PopupMenu() override { return pmPersons; }
    void showEvent(QShowEvent* event) override;
    void RowDoubleClicked() override;

private:
    bool sendPersonCommand(const QString& title, const QString& cmd, const IHybridArrayPtr& params,
                           IResultCMDPtr* answer = nullptr);
    TRandomBelow FRandom;
    bool FShown = false;
};
