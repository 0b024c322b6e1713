#pragma once

#include "core/answers/ResultCMD.h"
#include "shell/lists/ChildForm.h"

#include <QList>
#include <QString>

#include <memory>

class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QsciScintilla;
class TGrid;
class TMemTable;

// A search group of the panel: a title bar that opens and closes it, and its body.
class TSearchGroup : public QWidget
{
    Q_OBJECT
public:
    TSearchGroup(const QString& title, QWidget* parent);

    bool Expanded() const;
    void SetExpanded(bool expanded);

    QToolButton* Header = nullptr;
    QWidget* Body = nullptr;

signals:
    void expandedChanged(bool expanded);
};

// "Поиск сведений по 550-п": the regulator's register of clients refused by banks, searched by what is known
// of a company or of a person; each record in the grid, its XML document in a read-only viewer.
class Tfm550p_p2 : public TChildForm
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("search_registry550p");

    // A window of its own, or embedded in a tab sheet.
    explicit Tfm550p_p2(QWidget* owner, QWidget* tabSheet = nullptr);
    ~Tfm550p_p2() override;

    // "Искать!": the open group's parameters to the server, the records into the grid.
    void btnSearchClick();
    // "Экспорт списка": the grid as an Excel 97 workbook.
    void btnExportClick();
    // Enables the panel of the chosen kind of data and disables the others of its group.
    void ChooseKnown(QRadioButton* choice);
    // The current record's XML document into the viewer.
    void ShowCurrentXml();

    TMemTable* DataSet() const { return FDataSet.get(); }
    // The answer's table of the last search (columns for the copy menu).
    IDataSetPtr ResultTable() const { return FResultTable; }

    TSearchGroup* gbLegal = nullptr;
    TSearchGroup* gbPerson = nullptr;
    QRadioButton *rbLegalInn = nullptr, *rbLegalOgrn = nullptr, *rbLegalName = nullptr;
    QRadioButton *rbPersonFio = nullptr, *rbPersonPassport = nullptr, *rbPersonInn = nullptr;
    QLineEdit *edtINNUr = nullptr, *edtOGRN = nullptr, *edtNameUr = nullptr;
    QLineEdit *edtSurname = nullptr, *edtNameFiz = nullptr, *edtMiddle = nullptr;
    QLineEdit *edtPersonalPassportSerial = nullptr, *edtPersonalPassportNumber = nullptr, *edtINNFiz = nullptr;
    QPushButton* btnSearch = nullptr;
    QToolButton* btnExport = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QsciScintilla* Editor = nullptr;
    QMenu* pmGrid = nullptr;
    QMenu* miCopy = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    IHybridArrayPtr LegalParams() const;
    IHybridArrayPtr PersonParams() const;
    void FillResult(const IDataSetPtr& table);
    void RebuildCopyMenu(const IDataSetPtr& table);
    void SaveWidths();

    std::unique_ptr<TMemTable> FDataSet;
    IDataSetPtr FResultTable;
    QList<QRadioButton*> FLegalChoices, FPersonChoices;
};

// Makes the screen reachable from the main window under its class name "Tfm550p_p2".
void InstallSearch550pOpener();
