#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class TGridEmptyHint;

// "Ден.переводы. Точки": the points where money transfers are paid out, filtered by country, region, city and
// bank, with a link to the territories tab for what is missing.
class TfmAdmWesternBankpoint : public TChildForm
{
    Q_OBJECT
public:
    TfmAdmWesternBankpoint(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmWesternBankpoint(QWidget* owner);
    ~TfmAdmWesternBankpoint() override;

    // "Обновить": asks "message633" first when a shown row carries an unsaved mark.
    void btnRefreshClick();
    void LoadCountries();
    void LoadRegions();
    void LoadCities();
    void LoadBanks();
    // Opens the territories tab through the main window.
    void TerritoriesLinkClick();
    // The points shown (the new-row line left out).
    int PointCount() const;
    // The new-row line's click: an empty editable row above it, its first editable cell current.
    void AppendPoint();


    QComboBox* cbCountry;
    QComboBox* cbRegion;
    QComboBox* cbCity;
    QComboBox* cbBank;
    QToolButton* btnCountry;
    QToolButton* btnRegion;
    QToolButton* btnCity;
    QToolButton* btnBank;
    QLabel* lblTerritories;
    QPushButton* btnRefresh;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    QTableWidget* grPoints;
    TGridEmptyHint* lblNoData;

private:
    void build();
    // A filter list: "all" first, then the answer's rows (the first column the value, `textColumn` the text).
    void FillFilter(QComboBox* combo, const QString& cmd, const uCMD_::TFormFields& fields, int textColumn);
    void ShowPoints();
    // Row `row` as a point row: the mark cell, three editable cells and the check box of "Контроль".
    void SetPointRow(int row, const QStringList& values, bool control);
    // The prompt line at the foot, spanning the grid.
    void SetNewRowLine();
    void UpdateNoData();
    void CellEdited(int row, int column);

    uCMD_::TResultCMDPtr FRes;
    bool FWasShow = false;
    bool FFilling = false;
};
