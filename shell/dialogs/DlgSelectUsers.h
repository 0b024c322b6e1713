#pragma once

#include "core/answers/DataSet.h"

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class TGrid;
class TMemTable;

namespace subdealerpicker {

// Several (or one) of the user's subdealers ticked in a grid ("Выбор субдилеров").
class TfmDlgSelectUsers : public QDialog
{
    Q_OBJECT
public:
    TfmDlgSelectUsers(bool multiSelect, QWidget* parent = nullptr);
    ~TfmDlgSelectUsers() override;

    // `table` null: the list comes from the server. False when it could not be fetched (box shown).
    bool LoadTable(const IDataSetPtr& table);
    TMemTable* DataSet() const { return FDataSet.get(); }
    QString FUids;
    QString FUIdsText;

    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnSelect = nullptr;

public slots:
    void btnSelectClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TMemTable> FDataSet;
    bool FIsMultySelect = false;
    bool FMarking = false;
};

// True on "Выбрать" (also with nothing ticked): the ticked rows' "id" and "name" values joined by ",",
// in table order. Both texts are emptied first. `table` may be null.
bool GetSubdialer(QString& ids, QString& names, const IDataSetPtr& table, bool multiSelect,
                  QWidget* parent = nullptr);

} // namespace subdealerpicker
