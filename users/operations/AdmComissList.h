#pragma once

#include "core/answers/DataSet.h"

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class TCellFillDelegate;
class TGrid;
class TMemTable;

// "Комиссии пользователя...": a user's individual system commissions for instant payments, one set per
// payment form, with add, change and delete.
class TfmAdmComissList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmComissList(const QString& uid, QWidget* parent = nullptr);
    ~TfmAdmComissList() override;

    QString FUid;
    TMemTable* DataSet() const { return FDataSet.get(); }

    QLabel* lblHeader = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

public slots:
    // Fetches the list (also before the list is first shown); false after the error box.
    bool Refresh();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void done(int result) override;

private:
    void updateActions();

    std::unique_ptr<TMemTable> FDataSet;
    TCellFillDelegate* FDelegate = nullptr;
};

// Shows the user's commissions modally; false, since the list has no OK button.
bool GetIndividualCommiss(const QString& uid, QWidget* parent = nullptr);
