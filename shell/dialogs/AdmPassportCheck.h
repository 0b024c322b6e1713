#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QPushButton;
class TGrid;
class TMemTable;

// The picker of digital-passport series, grouped under their group names: rows are chosen by
// their check boxes, rows whose "main" is "1" are bold.
class TfmAdmPassportCheck : public QDialog
{
    Q_OBJECT
public:
    TfmAdmPassportCheck(bool multiSelect, QWidget* parent = nullptr);
    ~TfmAdmPassportCheck() override;

    // Fetches the series when `table` is null; replaces integer group codes in the table by the
    // groups' names; fills the grid and checks the rows whose "code" is one of `checked`. False
    // after an error box.
    bool LoadTable(IDataSetPtr table, const IHybridArrayPtr& groups, const QString& checked);

    // A group heading row of the grid (not a series).
    bool IsGroupRow(int row) const;

    TMemTable* DataSet() const { return FDataSet.get(); }
    const QString& ResultCode() const { return FResultCode; }
    const QString& ResultValue() const { return FResultValue; }

    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnCheckAll = nullptr;
    QPushButton* btnUncheckAll = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnCheckAllClick();
    void btnUncheckAllClick();
    void btnSetClick();
    void done(int result) override;

private:
    void markAll(bool marked);

    IHybridArrayPtr FPassportGroups;
    std::unique_ptr<TMemTable> FDataSet;
    std::vector<bool> FGroupRows; // by storage row
    QString FResultCode;
    QString FResultValue;
    bool FIsMultySelect = false;
    bool FMarking = false;
};

// True on "Установить" (also with nothing chosen): `codes` gets the chosen "code" values and
// `serials` the chosen "serial" values, each joined by ",". `table` may be null: the picker then
// fetches the series and their groups itself. A caller that picks for another purpose than subgroup rights
// gives its own `caption`.
bool GetCheckedPassports(const IDataSetPtr& table, const IHybridArrayPtr& groups, const QString& checked,
                         bool multiSelect, QString& codes, QWidget* parent = nullptr);
bool GetCheckedPassports(const IDataSetPtr& table, const IHybridArrayPtr& groups, const QString& checked,
                         bool multiSelect, QString& codes, QString& serials, QWidget* parent = nullptr,
                         const QString& caption = QString());
