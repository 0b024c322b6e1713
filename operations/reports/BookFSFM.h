#pragma once

#include "platform/report/ReportDataSource.h"
#include "shell/lists/ListScreen.h"

#include <QDate>
#include <QString>

class QAction;
class QCheckBox;
class TDateField;
class QPushButton;
class TReport;

// "Книга учета операций, переданных в ФСФМ...": the operations passed on to financial monitoring for a
// period, the registration data of the user concerned, and the printed book.
class TfmBookFSFM : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getlist_obligatory_control");
    static inline const QString TemplateName = QStringLiteral("FSFM.fr3");
    static inline const QString SourceName = QStringLiteral("frxBookFSFM");

    TfmBookFSFM(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmBookFSFM(QWidget* owner);

    // The book from the per-user template, or the built-in layout when there is none, fed from the list.
    // False with the reason when it cannot be loaded.
    bool BuildReport(TReport& report, QString& error) const;
    // The print rows: the list's first ten shown columns in grid order as "col_1" … "col_10", then "code",
    // "zenk", "transact" by name and the period.
    TReportDataSourcePtr PrintSource() const;
    void PrintClick();
    void CloseClick();

    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;   // hidden; Esc reaches it through its action
    QAction* actShow = nullptr;
    QAction* actPrint = nullptr;
    QAction* actClose = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void RowDoubleClicked() override;

private:
    void build();
};
