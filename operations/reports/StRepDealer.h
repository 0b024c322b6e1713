#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/workbook/BiffWorkbook.h"
#include "shell/lists/ChildForm.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBiffSheetView;

// "Отчет агента": the agent report of the user or one of its subdealers for a period, written into the
// template "report/DealerReport_<lang>.xls" of the data folder: the answer's rows at the table marker,
// the answer's figures in place of the template's keywords. The sheet can be printed and saved.
class TfmStRepDealer : public TChildForm
{
    Q_OBJECT
public:
    static inline const QString Marker = QStringLiteral("<ReportByform>");
    // The marker is looked for in this many rows.
    static constexpr int kMarkerRows = 900;
    // The table's columns on the sheet (0-based).
    static constexpr int kFirstCol = 1;
    static constexpr int kLastCol = 5;

    TfmStRepDealer(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmStRepDealer(QWidget* owner);

    // The calendar month before the one of `today`, first to last day.
    static std::pair<QDate, QDate> DefaultPeriod(const QDate& today);
    static QString TemplatePath();
    // The template's keywords and what replaces each, in the order they are replaced.
    static void KeywordValues(const uCMD_::TResultCMD& answer, const QDate& begin, const QDate& end,
                              const QDate& today, QStringList& keywords, QStringList& values);
    // The answer's rows at the marker, rows inserted so that they fit.
    enum class TFill { Done, NoMarker, NoRoom };
    static TFill FillTable(TBiffSheet& sheet, const uCMD_::TResultFields* table);

    void btnShowClick();
    void btnExportClick();
    void btnPrintClick();
    void NodeChosen();
    // The user ID of the chosen node; empty when none is chosen.
    QString ChosenId() const;

    const TBiffWorkbook& Book() const { return FBook; }
    bool ShowMain = false;
    uCMD_::TResultCMDPtr ResTree;

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbZenk = nullptr;
    QCheckBox* chkSubdealer = nullptr;
    QPushButton* btnShow = nullptr;
    QToolButton* btnMore = nullptr;
    QMenu* pmMore = nullptr;
    QAction* miRefresh = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr;
    QTreeWidget* tvSubdealers = nullptr;
    TBiffSheetView* ssReport = nullptr;

private:
    void build();
    void buildTree();
    // Runs a handler: the older path's silent abort ends it quietly, other failures go to the error box.
    static void Guarded(const std::function<void()>& handler);

    TBiffWorkbook FBook;
};
