#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class TGrid;
class TMemTable;

// "История перепроводок транзакции": the re-postings of one payment as the server keeps them.
class TfmRepayHistory : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("getlist_repay_history");

    explicit TfmRepayHistory(const QString& transact, QWidget* parent = nullptr);
    ~TfmRepayHistory() override;

    // False after the error box.
    bool GetHistTransact();

    QString FTransact;
    TMemTable* DataSet() const { return FDataSet.get(); }
    QLabel* lblTransact = nullptr;
    TGrid* DBGrid = nullptr;

private:
    std::unique_ptr<TMemTable> FDataSet;
};

// The re-postings of a payment; the window has no OK, so the result is false whenever it was shown.
bool LoadRePayHistory(const QString& FTransact, QWidget* parent = nullptr);
