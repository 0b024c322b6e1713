#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Настройка списка выбора для шлюза": what one gateway does with the items of a payment form's choice list
// (ignore them, put them into the account, send them as a payment parameter or send the operator's code) and
// the value sent for each item. Older command path.
class TfmAdmHowChecklist : public QDialog
{
    Q_OBJECT
public:
    TfmAdmHowChecklist(const QString& form, const QString& how, const QString& howText, const QString& formName,
                       QWidget* parent = nullptr);

    // Loads the items; false when the request failed (its box shown).
    bool Prepare();
    // What choosing an action in the list does to the grid.
    void ActionChosen();
    // "values": code ":" value of every item line, joined by ";".
    QString Values() const;
    // The first code or value that holds ":" or ";" (which would split the list differently on the server);
    // empty when there is none.
    QString UnsendableText() const;
    void btnSaveClick();

    QLabel* lblOperator = nullptr;
    QLabel* lblHow = nullptr;
    QLabel* lblFieldName = nullptr;
    QComboBox* cbAction = nullptr;
    QTableWidget* sgList = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void setCell(int row, int column, const QString& text);
    QString cellText(int row, int column) const;

    QString FForm;
    QString FHow;
};

// Shows the dialog modally for the form and gateway.
void AdmHowChecklist(const QString& form, const QString& how, const QString& howText, const QString& formName,
                     QWidget* parent = nullptr);
