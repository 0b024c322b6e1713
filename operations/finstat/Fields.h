#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;
class TGrid;
class TIniFile;
class TMemTable;

// The column chooser of lists whose columns the server chooses: they ask for columns by name
// ("list_fields") and learn every column the server can return from "all_fields" and
// "all_captions". The choice is kept per grid key in the "<key>_vis" section of Fields.ini.
// (The grid column chooser of shell/lists/ColumnChooser.h works on a grid's own table instead.)
namespace Fields {

// "Выбор столбцов": one row per column (caption shown, name hidden), marked when asked for.
class TfmFields : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFields(QWidget* parent = nullptr);
    ~TfmFields() override;

    // Rows for the pairs present in both comma lists, in their order. A name without a value in
    // the key's section is written "1" at once; a row is marked when its stored value is true.
    // False with the reason when Fields.ini cannot be written.
    bool LoadFields(const QString& allFields, const QString& allCaptions, const QString& key, QString& reason);

    TMemTable* DataSet() const { return FDataSet.get(); }
    const QString& SectionName() const { return FSectionName; }

public slots:
    // "Сохранить": writes every row's mark ("1"/"0"); with none marked the error box, and the
    // dialog stays open.
    void btnSaveClick();

public:
    QLabel* lblInfo = nullptr;
    TGrid* DBGrid = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    std::unique_ptr<TIniFile> FIni;
    std::unique_ptr<TMemTable> FDataSet;
    QString FSectionName;
};

// Lets the user choose among the columns of "all_fields"/"all_captions" for the grid key; `mode`
// is "Fields". True when the choice was saved.
bool EditFieldsWithParam(const QString& allFields, const QString& allCaptions, const QString& key,
                         const QString& mode, QWidget* parent = nullptr);

// Table form: every column of the grid's table is shown or hidden by its value in the key's
// section; a field without a value is shown.
void GetVisibleFields(TGrid& grid, const QString& key);

// List form: appends to `list`, after a ",", each name of the key's section whose value is "1"
// (ignoring case), in the section's order; true when `list` is then not empty.
bool GetVisibleFields(QString& list, const QString& key);

} // namespace Fields
