#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

// The staff picker "Выбор ответственного сотрудника": the centre's staff ("getlist_advuser") in one drop-down.
class TFmEditAdvUser : public QDialog
{
    Q_OBJECT
public:
    explicit TFmEditAdvUser(QWidget* parent = nullptr);

    // Fills the list; false (after the error box) when the request failed or brought no rows.
    bool Load();
    QString Value() const;

    QComboBox* cbAdvUser = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Shows the picker; true with the chosen staff member's number when "Выбрать" closed it with one chosen.
bool EditAdvUserAccessNum(QString& accessNum, QWidget* parent = nullptr);
