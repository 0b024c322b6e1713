#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// "Перекидка платежа на другой шлюз": which gateway processes the payment and in what state; sends it to
// another gateway with the same parameters, or marks a payment in processing successful.
class TfmRehow : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRehow(const QString& transact, QWidget* parent = nullptr);

    // False after the error box (the window is then not shown).
    bool GetData();

    QString FTransact;
    QStringList FParams;   // "param1", "param2", … up to the first empty one

    QLabel* lblTransact = nullptr;
    QLabel* lblOperator = nullptr;
    QLabel* lblHow = nullptr;
    QLabel* lblHowResult = nullptr;
    QComboBox* cbHow = nullptr;
    QPushButton* btnGo = nullptr;
    QPushButton* btnClose = nullptr;
    QToolButton* btnAction = nullptr;
    QMenu* pAction = nullptr;
    QAction* miCopyParam = nullptr;
    QAction* miCopyTransact = nullptr;
    QAction* miCopyHowResult = nullptr;
    QAction* miChangeParams = nullptr;
    QAction* miSelfOk = nullptr;
    QAction* miResend = nullptr;
    QAction* miRefuse = nullptr;

public slots:
    void btnGoClick();
    void miSelfOkClick();
    void btnActionClick();

private:
    void Finish(const QString& cmd, const QString& title, bool withHow);
};

// Moves a payment to another gateway or marks a payment in processing successful; true when either succeeded.
bool GetDataFromReHow(const QString& FTransact, QWidget* parent = nullptr);
