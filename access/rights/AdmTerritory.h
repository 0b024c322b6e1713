#pragma once

#include "core/channel/MarkedRowRequest.h"
#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class TGridEmptyHint;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The column kinds of a territory grid.
enum class TTerritoryKind { Integer, Text, Check };

struct TTerritoryColumn
{
    QString Caption;
    QString Attribute;   // answer column and saved attribute
    TTerritoryKind Kind = TTerritoryKind::Text;
    QString NewValue;    // the value of a new row ("1"/"0" for check boxes)
    bool Editable = true;
};

// One page of the territory directory: a grid of marked rows over the last list answer.
class TTerritoryPage : public QWidget
{
    Q_OBJECT
public:
    enum TPage { Countries, Regions, Cities };

    TTerritoryPage(TPage page, QWidget* parent);

    TPage Page() const { return FPage; }
    QTableWidget* Grid() const { return FGrid; }
    QComboBox* CountryList() const { return FCountries; }
    QComboBox* RegionList() const { return FRegions; }
    const std::vector<TTerritoryColumn>& Columns() const { return FColumns; }

    // The page's list from the server; false when nothing was fetched (a refusal or Cancel included).
    bool Refresh();
    // Sends the marked rows; true when the server took them (the page is then loaded again). A refusal shows
    // the error box and keeps every mark and edit.
    bool Save();
    // The focused row marked for deletion / put back as the last answer holds it (a new row is dropped).
    void MarkDeleted();
    void UndoRow();
    // Appends a new row with the columns' new values, marked changed, and focuses it.
    int AddRow();
    void FillCountries();
    void FillRegions();
    // The save document of the marked rows, in grid order; empty when no row is marked.
    QString SaveDocument(int* rows = nullptr) const;
    QString Mark(int row) const;
    // The data rows (the new-row line not counted).
    int DataRows() const;
    bool Loaded() const { return FLoaded; }

    QPushButton* btnRefresh = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnUpdateCountries = nullptr;
    QPushButton* btnUpdateRegions = nullptr;
    QMenu* pmGrid = nullptr;

private:
    void fillRow(int row, const uCMD_::TResultFields* table, int answerRow);
    void setMark(int row, const QString& mark);
    void addNewLine();
    void cellChanged(int row, int column);
    bool anyMarked() const;
    QString cellValue(int row, int column) const;
    // Every number of a changed row reads as a whole number; the first that does not is named in the error box
    // and made the current cell.
    bool codesRead();
    void updateEmptyText();
    // A new choice in a territory list: with marked rows the user is asked first, and Cancel puts the previous
    // choice back; otherwise the page follows the choice and loads again.
    void territoryChosen(QComboBox* list, QString& chosen);
    bool confirmLeave() const;
    void clearRows();
    bool load(bool ask);
    QString listCommand() const;
    uCMD_::TFormFields listFields() const;

    TPage FPage;
    std::vector<TTerritoryColumn> FColumns;
    QTableWidget* FGrid = nullptr;
    TGridEmptyHint* FEmpty = nullptr;
    QComboBox* FCountries = nullptr;
    QComboBox* FRegions = nullptr;
    uCMD_::TResultCMDPtr FRes;
    bool FLoaded = false;
    int FFilling = 0;
    // The choice the lists last settled on, put back when the user cancels a change.
    QString FChosenCountry;
    QString FChosenRegion;
    // The territory the grid's rows were loaded for: their save names it, whatever the lists show by then.
    bool FHasTerritory = false;
    QString FRowsCountry;
    QString FRowsRegion;
};

// The territory directory: countries, their regions and the regions' cities, edited in batches.
class TfmAdmTerritory : public TChildForm
{
    Q_OBJECT
public:
    explicit TfmAdmTerritory(QWidget* owner, QWidget* tabSheet = nullptr);
    void ShowPage(int page);
    TTerritoryPage* Page(int page) const;

    QListWidget* nbTerritory = nullptr;
    QStackedWidget* pcPages = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TTerritoryPage* FPages[3] = {};
    bool FShown = false;
};
