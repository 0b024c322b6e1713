#pragma once

#include "shell/lists/ChildForm.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// One answer table as the operators screens hold it: column names and rows of texts.
struct THowOperatorsTable
{
    QStringList Columns;
    QList<QStringList> Rows;
    // Empty for a row or column that does not exist.
    QString Value(int row, const QString& column) const;
    bool SetValue(int row, const QString& column, const QString& value);
};

// The payment forms of the operators with the gateway serving each: another gateway is chosen for many
// forms at once and applied in one batch. The two screens differ in their command path.
class THowOperatorsScreen : public TChildForm
{
    Q_OBJECT
public:
    enum TColumn { cEdit, cSelect, cForm, cName, cHow, cRecomendHow, cGroup, cDayAmount, ColumnCount };

    THowOperatorsScreen(QWidget* owner, QWidget* tabSheet);
    ~THowOperatorsScreen() override;

    // Fetches the forms; false when the request failed (its box shown).
    bool btnRefreshClick();
    void btnApplyClick();
    void btnResetClick();
    // "Сбросить изменения": the focused row only.
    void btnResetRowClick();
    void btnSetClick();
    void SelectAll(bool selected);
    void btnHowSettingsClick();
    void btnAddHowClick();
    void btnDeleteHowClick();
    void btnRecommendClick();
    void btnChecklistClick();
    void btnPossibleClick();

    const THowOperatorsTable& Answer() const { return FAnswer; }
    // The gateways of the focused form that its "Шлюз" drop-down offers.
    const QStringList& HowItems() const { return FHowItems; }
    // The cell texts of a grid row.
    QString CellText(int row, int column) const;
    bool RowSelected(int row) const;
    void SetRowSelected(int row, bool selected);

    QComboBox* cbGroup = nullptr;
    QCheckBox* chkWorkOperator = nullptr;
    QCheckBox* chkWorkGate = nullptr;
    QCheckBox* chkActiveGate = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnPossible = nullptr;
    QGroupBox* gbSelected = nullptr;
    QToolButton* btnSelectAll = nullptr;
    QToolButton* btnUnselectAll = nullptr;
    QComboBox* cbHowBatch = nullptr;
    QPushButton* btnSet = nullptr;
    QGroupBox* gbCurrent = nullptr;
    QLabel* lblOperator = nullptr;
    QPushButton* btnHowSettings = nullptr;
    QPushButton* btnAddHow = nullptr;
    QPushButton* btnDeleteHow = nullptr;
    QToolButton* btnRecommend = nullptr;
    QToolButton* btnChecklist = nullptr;
    QPushButton* btnResetRow = nullptr;
    QTableWidget* ViewMain = nullptr;
    QLabel* lblEmpty = nullptr;
    QMenu* pmGrid = nullptr;

protected:
    struct TRequest
    {
        QString Caption;
        QString Cmd;
        QString Script;
        QList<QPair<QString, QString>> Params;
        QString Table;   // the table to read; empty: the first
    };
    // Sends one command; false after its box when it failed or was refused. `table` (when given) receives the
    // answer's table.
    virtual bool Request(const TRequest& request, THowOperatorsTable* table, QString& resultText) = 0;
    // The gateway list's command, script and wait caption.
    virtual TRequest HowsRequest() const = 0;
    virtual TRequest BatchRequest(const QString& howXml) const = 0;
    virtual QString FetchScript() const = 0;
    // The tab's own differences.
    virtual bool Older() const = 0;

    // Gateways, groups and the first fetch (when shown); run by the screens' constructors.
    void Open();
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void loadLists();
    void writeRow(int row);
    void focusRow(int row);
    void updateEmpty();
    int currentRow() const;
    QString howName(const QString& num) const;
    // The focused row's "Шлюз" text split into number and name; false (after "no_correct_how") when the row
    // shows no connected gateway.
    bool currentHow(int row, QString& num, QString& name) const;
    QString formCaption(int row) const;

    QList<QPair<QString, QString>> FHows;   // number, name, in the server's order
    THowOperatorsTable FAnswer;
    QStringList FHowItems;
    bool FFilling = false;
    bool FShown = false;
    bool FOpened = false;
};

// "Список операторов" (tab "Настройка шлюзов").
class TfmAdmHowOperators : public THowOperatorsScreen
{
    Q_OBJECT
public:
    TfmAdmHowOperators(QWidget* owner, QWidget* tabSheet);

protected:
    bool Request(const TRequest& request, THowOperatorsTable* table, QString& resultText) override;
    TRequest HowsRequest() const override;
    TRequest BatchRequest(const QString& howXml) const override;
    QString FetchScript() const override { return QStringLiteral("semtra/module.py"); }
    bool Older() const override { return false; }
};
