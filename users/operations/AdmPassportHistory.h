#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class TGrid;
class TMemTable;

// "История изменения паспортов....": the history of a user's digital passports.
class TfmAdmPassportHistory : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmPassportHistory(const QString& uid, QWidget* parent = nullptr);
    ~TfmAdmPassportHistory() override;

    QString FUId;
    TMemTable* DataSet() const { return FDataSet.get(); }

    QLabel* lblHeader = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    // False after the error box.
    bool Refresh();
    void done(int result) override;

private:
    std::unique_ptr<TMemTable> FDataSet;
};

// Fetches and shows the user's passport history modally; false, since the window has no OK.
bool GetPassportsHist(const QString& uid, QWidget* parent = nullptr);
