#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The regular expression of a registration field, checked as it is typed.
class TfmRegExpInput : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRegExpInput(QWidget* parent = nullptr);
    QLineEdit* edtExpression = nullptr;
    QLabel* lblCheck = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// "Параметры регистрации пользователей": the registration form's fields per country and user type.
class TfmAdmRegistrationParams : public QDialog
{
    Q_OBJECT
public:
    enum TColumn { cSort, cGroup, cField, cName, cControl, cNeedly, cRe, cAllCountry, cEdit, cCount };

    explicit TfmAdmRegistrationParams(QWidget* parent = nullptr);
    bool Execute();

    void ShowClick();
    void AddFieldClick();
    void UpClick();
    void DownClick();
    void RemoveClick();
    void RegExpClick();
    void SaveClick();
    // The save document of the grid; false (the box shown) when a row lacks its group or input kind.
    bool BuildDocument(QString& document);

    // The entries of the in-cell lists of "Группа" and "Тип", in the order of their numbers.
    static QStringList GroupEntries();
    static QStringList ControlEntries();

    QComboBox* cbCountry = nullptr;
    QPushButton* btnAllCountries = nullptr;
    QRadioButton* rbNatural = nullptr;
    QRadioButton* rbLegal = nullptr;
    QPushButton* btnShow = nullptr;
    QTableWidget* ViewMain = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* Up = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnRegExp = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void appendRow(const QStringList& cells);
    void swapRows(int a, int b);
    void renumber();
    QString userType() const;
    QString FLastExpression;
};
