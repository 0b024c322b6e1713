#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QTabBar;
class TGrid;
class TMemTable;

// "Отладочная информация": the exchanges of one operation with its gateway, one tab per processing step.
class TFmDebugLog : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("getparams_finoperation_debug_log");

    explicit TFmDebugLog(const QString& transact, QWidget* parent = nullptr);
    ~TFmDebugLog() override;

    // False after the error box (the window is then not shown).
    bool GetLog();

    QString FTransact;
    QStringList FTabsArray;   // the steps that have a tab, in the order they first occur
    QString FActiveColumn;    // the field of the cell clicked last
    // The rows of the chosen step; the whole log stays in FAll.
    TMemTable* DataSet() const { return FDataSet.get(); }

    QLabel* lblHowData = nullptr;
    QTabBar* PageControl = nullptr;
    QPlainTextEdit* mMemo = nullptr;
    TGrid* DBGrid = nullptr;

public slots:
    void PageControlPageChange(int index);
    void DBGridCellClick(const QModelIndex& index);
    void DBGridDblClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString CurrentText(const QString& field) const;

    std::unique_ptr<TMemTable> FAll;
    std::unique_ptr<TMemTable> FDataSet;
};

// The gateway exchange log of one operation, one tab per processing step; always false.
bool GetDebugLog(const QString& FTransact, QWidget* parent = nullptr);
