#pragma once

#include "shell/export/GridPrintPreview.h"
#include "shell/lists/OlderListScreen.h"

#include <QColor>

#include <vector>

class TAmountField;
class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class QWidget;
class TReport;

// "Платежные требования": the invoices the user issued ("out") or received ("in") over a period.
class TfmOpPayrequestList : public TOlderListScreen
{
    Q_OBJECT
public:
    TfmOpPayrequestList(QWidget* owner, QWidget* tabSheet, const QString& type);
    // A window of its own (tests, screenshots).
    TfmOpPayrequestList(QWidget* owner, const QString& type);

    const QString type_payrequest;

    // The form fields of the list command, in the order they are sent.
    uCMD_::TFormFields ListFields() const;
    void btnShowClick() override;
    // Decides the pop-up's items for the current row, as the menu does when it opens.
    void UpdateMenu();
    // The background of a grid cell: the result colour of its row, darker in the current row.
    QColor CellColor(int row, int col) const;

    // The list as printed: letter paper, 12.7 mm margins, the titles on every page.
    bool BuildListReport(TReport& report, QString& error) const;
    void PrintList();

    void miDetailsClick();
    void miPayClick();
    void miRefuseClick();
    void miTransactClick();

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbStatus = nullptr;
    QComboBox* cbPosteRestante = nullptr;
    QCheckBox* cbLimit = nullptr;
    QWidget* pnlLimit = nullptr;
    TAmountField* edtLimit = nullptr;

    QAction* miDetails = nullptr;
    QAction* miPay = nullptr;
    QAction* miRefuse = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miTransact = nullptr;

private:
    void build();
    QList<TGridPrintColumn> PrintColumns() const;
    std::vector<int> PrintRows() const;
    bool RowHasRows() const;
};
