#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Формирование ФЭС": the classification of a regulator notice about the operations; the server builds the
// notice and the window saves the file it returns.
class TFmGetTransactNotice : public QDialog
{
    Q_OBJECT
public:
    explicit TFmGetTransactNotice(QWidget* parent = nullptr);

    // Fills the eight lists from the keyword dictionary; the first that cannot be filled is reported and
    // stops the filling.
    void InitForm();

    // The name the save dialog proposes: the base name of the answer's "name", without any folder.
    static QString SafeFileName(const QString& name);

    QComboBox* cbTypeFES = nullptr;
    QComboBox* cbInfoType = nullptr;
    QComboBox* cbOperationsType = nullptr;
    QComboBox* cbOperCode = nullptr;
    QLineEdit* edtTransactNum = nullptr;
    QPlainTextEdit* mmOperationsComments = nullptr;
    QComboBox* cbAdditOperCode = nullptr;
    QComboBox* cbEspOperation = nullptr;
    QComboBox* cbTerror = nullptr;
    QComboBox* cbUnusualOperCode = nullptr;
    QPushButton* btnOk = nullptr;

    QString FSaveName;   // the file name last proposed to the save dialog

public slots:
    void btnOkClick();

private:
    struct TList
    {
        QComboBox* Combo;
        QString Key;
        bool Always;
    };
    QList<TList> FLists;   // in the order they are filled
};

// Builds the regulator notice for the operations (numbers joined by ",") and saves the file; always false.
bool GetTransactNotice(const QString& FTransactNum, QWidget* parent = nullptr);
