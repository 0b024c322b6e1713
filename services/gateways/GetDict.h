#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Получение справочника": asks a gateway to refresh its reference dictionary of one type, optionally for
// the listed operators only.
class TFmGetDict : public QDialog
{
    Q_OBJECT
public:
    explicit TFmGetDict(const QString& how, QWidget* parent = nullptr);

    // Fills the dictionary types from the keyword list; false (after the error box) when it cannot.
    bool Prepare();
    // "Ок": sends the request; closes with OK when it succeeded, otherwise the error box and the dialog stays.
    void btnOkClick();

    QString FHow;
    QLabel* lblHeader = nullptr;
    QLabel* lblType = nullptr;
    QComboBox* cbType = nullptr;
    QLabel* lblOperators = nullptr;
    QPlainTextEdit* mOperators = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
