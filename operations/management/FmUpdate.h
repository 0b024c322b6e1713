#pragma once

#include "core/answers/DataSet.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TGrid;
class TMemTable;

// The catalogue of update records offered to the client programs ("Обновления").
class TfmUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmUpdate(QWidget* parent = nullptr);
    ~TfmUpdate() override;

    TMemTable* DataSet() const { return FDataSet.get(); }

    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnShow = nullptr;
    QPushButton* btnColumns = nullptr;
    QComboBox* cbCodeProgram = nullptr;
    QCheckBox* cbActive = nullptr;
    QLineEdit* edtVersion = nullptr;
    QPlainTextEdit* mmDescription = nullptr;
    QLineEdit* edtURL = nullptr;
    QLineEdit* edtSEMTRAVer = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;

public slots:
    void LoadPrograms();
    void btnShowClick();
    void btnColumnsClick();
    void CellClick();
    void btnAddClick();
    void btnEditClick();
    void done(int result) override;

private:
    // Sends the entry of the panel; an edit names the current row's entry first.
    void Send(bool edit);

    std::unique_ptr<TMemTable> FDataSet;
    IDataSetPtr FTable;
};

namespace management {
// The catalogue as a modal window; true when it closed with OK. `Text` (the program's version) is unused.
bool UpdateAdd(const QString& Text, QWidget* parent = nullptr);
} // namespace management
