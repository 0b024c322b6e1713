#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;

// "Терминалы в оперзалах": the dealer's operating rooms on the left, the operator terminals of the chosen room
// on the right. Lists and terminals go over the older command path.
class TfmOperRoom : public TChildForm
{
    Q_OBJECT
public:
    TfmOperRoom(QWidget* owner, QWidget* tabSheet);
    explicit TfmOperRoom(QWidget* owner = nullptr);
    ~TfmOperRoom() override;

    // "Обновить список" of the rooms: the chosen line is chosen again by its text.
    void RefreshRooms();
    // A click on a room's line; the room already shown is not fetched again.
    void RoomClick(int row);
    void RefreshTerms();

    void AddRoomClick();
    void EditRoomClick();
    void DeleteRoomClick();
    void AddTermClick();
    void EditTermClick();
    void DeleteTermClick();

    // The answer row of the grid's current terminal; -1 without one.
    int CurrentTermRow() const;
    QString TermValue(const QString& field) const;
    // The columns the grid shows: the answer's "only_fields" without any secret.
    QStringList ShownColumns() const;
    uCMD_::TResultCMD* Rooms() const { return ResRoom.get(); }
    uCMD_::TResultCMD* Terms() const { return ResTerm.get(); }

    QListWidget* listRoom = nullptr;
    QLabel* lblRoom = nullptr;
    QTableWidget* sgTerm = nullptr;
    QPushButton *btnAddRoom = nullptr, *btnRefreshRooms = nullptr, *btnDelRoom = nullptr;
    QPushButton *btnAddTerm = nullptr, *btnEditTerm = nullptr, *btnDelTerm = nullptr, *btnRefreshTerm = nullptr;
    QMenu *pmRoom = nullptr, *pmTerm = nullptr;
    QAction *miAddRoom = nullptr, *miEditRoom = nullptr, *miDelRoom = nullptr, *miRefreshRooms = nullptr;
    QAction *miAddTerm = nullptr, *miEditTerm = nullptr, *miDelTerm = nullptr, *miRefreshTerm = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void SaveWidths();
    int ChosenRoom() const;
    QString RoomCode(int row) const;
    void UpdateRoomActions();
    void UpdateTermActions();
    void PaintTerms();
    // The room dialog over a new room (code "0") or an existing one (`edit`: confirmed by "commit"); the rooms
    // again once it saved.
    void OpenRoom(const QString& code, bool edit);

    uCMD_::TResultCMDPtr ResRoom, ResTerm;
    bool WasShow = false;
};

// "Добавление операционного зала": a new room (code "0") or an existing one, saved through the session channel.
class TfmOperRoomCreate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOperRoomCreate(QWidget* parent = nullptr);

    // For an existing room: its parameters are read; the room's own account is chosen once the accounts arrived.
    void SetCode(const QString& code);
    QString Code() const { return FCode; }
    void OkClick();

    QLineEdit *edtName = nullptr, *edtAddress = nullptr;
    QComboBox* cbZenk = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

private:
    void AccountsArrived();

    QString FCode = QStringLiteral("0");
    QString FZenk;
    bool FAccounts = false;
};

// "Создание терминала в операционный зал": a new operator terminal (code "0") or an existing one.
class TfmOperTermCreate : public QDialog
{
    Q_OBJECT
public:
    // `rooms` is the screen's rooms answer (kept by the screen while the dialog lives); `room` the position
    // to choose.
    TfmOperTermCreate(uCMD_::TResultCMD* rooms, int room, QWidget* parent = nullptr);

    QString code = QStringLiteral("0");
    void OkClick();

    QLineEdit *edtName = nullptr, *edtLogin = nullptr, *edtPassword = nullptr, *edtPassword2 = nullptr;
    QComboBox* cbRoom = nullptr;
    QCheckBox *chkRecreate = nullptr, *chkMulticheck = nullptr, *chkOtheractive = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
};
