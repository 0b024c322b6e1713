#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Оплата в один клик": the user's one-click purchases switched on or off.
class TfmSecOneClick : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSecOneClick(QWidget* parent = nullptr);
    void Load();
    bool Execute();
    // Sends the switch's new state; a refusal puts the previous state back.
    void SwitchClick();
    bool IsOn() const;

    QLabel* lblInfo = nullptr;
    QCheckBox* swOneClick = nullptr;
    QLabel* lblOn = nullptr;
    QLabel* lblOff = nullptr;
    QPushButton* btnOk = nullptr;

private:
    void showState(bool on);
};

// "Операции с IDENT": whether a personal identifier exists, and its creation, change and deletion.
class TfmSecIdent : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSecIdent(QWidget* parent = nullptr);
    void Load();
    bool Execute();
    void CreateClick();
    void ChangeClick();
    void DeleteClick();
    bool HasIdent() const { return FHas; }

    QLabel* lblInfo = nullptr;
    QLineEdit* edtIdent = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void setState(bool has);
    bool send(const QString& cmd, bool withIdent);
    bool FHas = false;
};
