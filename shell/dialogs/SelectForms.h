#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class TGrid;
class TMemTable;

// The picker of payment forms: number, name and gateway of each form, from the service
// object's cache of the forms table (fetched once per run). In multiple mode a column "Ред."
// is ticked for each chosen form.
class TFmSelectForms : public QDialog
{
    Q_OBJECT
public:
    explicit TFmSelectForms(bool multiSelect, QWidget* parent = nullptr);
    ~TFmSelectForms() override;

    // Fetches the forms table when the cache has none and fills the grid; false after an error
    // box.
    bool LoadForms();

    TMemTable* DataSet() const { return FDataSet.get(); }
    const QString& StrForms() const { return FStrForms; }

    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnOk = nullptr;

public slots:
    void btnOkClick();

private:
    std::unique_ptr<TMemTable> FDataSet;
    QString FStrForms;
    bool FMultiSelect = false;
};

// The chosen form numbers: one in single mode, the ticked ones joined by "," in multiple mode;
// empty when cancelled or nothing was ticked.
QString GetDictForms(bool multiSelect, QWidget* parent = nullptr);
