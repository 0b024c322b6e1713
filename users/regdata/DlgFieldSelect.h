#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class TGrid;
class TMemTable;

// "Выбор поля": the server's dictionary of field definitions, through the older command path. The opener
// shows it modally and then reads SelectResult(): 1 when a field was chosen (FieldNumber, FieldName),
// 2 otherwise.
class TfmDlgFieldSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDlgFieldSelect(QWidget* parent = nullptr);
    ~TfmDlgFieldSelect() override;

    // "Обновить": "getlist_field" into the grid.
    void LoadList();
    // "Добавить новое": the definition dialog, then the list again.
    void btnAddClick();
    // "Удалить": the focused field after a confirmation.
    void btnDeleteClick();
    // "Выбрать" and a double click: closes with the focused field chosen.
    void btnSelectClick();

    int SelectResult() const { return FSelectResult; }
    // The focused row's field number (first column) and national name (third column).
    QString FieldNumber() const;
    QString FieldName() const;

    TMemTable* DataSet() const { return FDataSet.get(); }

    TGrid* grdFields = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString CurrentText(int field) const;

    std::unique_ptr<TMemTable> FDataSet;
    int FSelectResult = 2;
};
