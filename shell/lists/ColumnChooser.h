#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/OlderCMD.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class TGrid;
class TIniFile;
class TMemTable;

// The column chooser of list screens: the fields of a grid's table with the answer's captions,
// checked when visible; "Сохранить" stores the choice in the "_vis" section of Fields.ini, from
// which the screen applies it again (TFace::LoadStringWidth). Closing the window saves nothing.
class TFmColumnsSettings : public QDialog
{
    Q_OBJECT
public:
    // Captions and field names longer than this are cut for the list.
    static constexpr int FieldSize = 25;

    explicit TFmColumnsSettings(QWidget* parent = nullptr);
    ~TFmColumnsSettings() override;

    // One row per field of `memTable` in field order. `grid`, when given, is the grid that shows
    // the table: its columns' visibility is the current one; without it, the fields' own.
    void LoadFields(const TMemTable& memTable, const IDataSetPtr& table, const QString& key, const QString& loadType,
                    const TGrid* grid = nullptr);

    // The columns of an older answer's table (captions from the answer), checked as the older string grids
    // show them: the layout section of `key` with "<field>Chk", which saving writes back.
    void LoadOlderFields(const uCMD_::TResultFields& table, const QString& key);

    TMemTable* DataSet() const { return FDataSet.get(); }
    const QString& SectionName() const { return FSectionName; }

public slots:
    void btnSaveParamsClick();

protected:
    void showEvent(QShowEvent* event) override;

public:
    QWidget* pnlInfo = nullptr;
    QLabel* imgInfo = nullptr;
    QLabel* lblInfo = nullptr;
    TGrid* DBGrid = nullptr;
    QPushButton* btnSaveParams = nullptr;

private:
    // The key a row's check is stored under: the field name for "Fields", the caption otherwise.
    QString storeKey(int row) const;

    std::unique_ptr<TIniFile> FIni;
    IResultCMDPtr FRes;
    std::unique_ptr<TMemTable> FDataSet;
    QString FSectionName;
    QString FLoadType;
    QString FKeySuffix;   // appended to the stored key ("Chk" for the older grids)
};

// Shows the chooser for the grid's table; true when the user saved. `table` gives the captions
// (may be null); `loadType` is "Fields" (the key is the field name) or "Table" (the caption).
bool EditFieldsWithParam(TGrid& grid, const IDataSetPtr& table, const QString& key, const QString& loadType,
                         QWidget* parent = nullptr);
// The same for a table without a grid at hand: the fields' own visibility is the current one.
bool EditFieldsWithParam(const TMemTable& memTable, const IDataSetPtr& table, const QString& key,
                         const QString& loadType, QWidget* parent = nullptr);
// The chooser over the columns of an older string grid's answer table; true when the user saved (the grid then
// shows the choice at its next fill).
bool EditOlderGridColumns(const uCMD_::TResultFields& table, const QString& key, QWidget* parent = nullptr);
