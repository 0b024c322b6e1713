#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Список запросов": the questions about payment forms with their answers; in the administrator mode the
// answer box takes an answer to the chosen question.
class TfmControlTransactList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmControlTransactList(bool admin, QWidget* parent = nullptr);

    // Fetches the questions into the grid.
    void SelectListControl();
    // Shows the question of a grid row (from 1) and its answer in the answer box.
    void ViewAnswer(int row);
    // A mouse press at a viewport point: the row under it becomes current and "Удалить" follows it.
    void GridMousePress(const QPoint& pos);
    void miDeleteClick();
    void btnAnswerClick();

    QTableWidget* Grid = nullptr;
    QLabel* lblForm = nullptr;
    QPlainTextEdit* memAnswer = nullptr;
    QPushButton* btnAnswer = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miDelete = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLastColumn();
    // Shows a sending command's result text; false for a refusal (shown in the error box).
    bool showResult(int result, const QString& text);

    bool FAdmin = false;
    QString FNum;
};

// "Контроль транзакции оператором": one question about one form.
class TfmControlTransact : public QDialog
{
    Q_OBJECT
public:
    explicit TfmControlTransact(const QString& form, QWidget* parent = nullptr);

    // "Отправить на проверку": true (and the dialog accepted) when the server took the question;
    // a refusal shows the error box and keeps the dialog open with the text.
    bool btnSendClick();
    void btnListClick();

    QLabel* lblTitle = nullptr;
    QPlainTextEdit* memQuestion = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnList = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString FForm;
};

void ShowControlTransact(const QString& form, QWidget* parent = nullptr);
