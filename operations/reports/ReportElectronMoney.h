#pragma once

#include "core/answers/ResultCMD.h"
#include "platform/workbook/BiffWorkbook.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class TDateField;
class QPushButton;
class TBiffSheetView;
class TFrameDateFilter;

// "Информация за период" of the e-money report (form 259): the period and the rounding the server
// applies; "Выбрать" fetches the statistics by user groups and opens the report.
class TFmFormInfoDateBeginEnd : public QDialog
{
    Q_OBJECT
public:
    explicit TFmFormInfoDateBeginEnd(QWidget* parent = nullptr);

    bool Execute();
    void btnSelectClick();
    // True for an edit that shows no date.
    static bool IsEmptyDate(const TDateField* edit);
    static void ClearDate(TDateField* edit);

    TFrameDateFilter* frDates = nullptr;
    TDateField* dtBegin = nullptr;
    TDateField* dtEnd = nullptr;
    QComboBox* cbRoundType = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnClose = nullptr;
};

// "Отчет по ЭДС": the template "ReportElectronicMoney.xls" of the report folder filled from the answer
// tables, ten rows per placement; "Исходные данные" switches to the tables with the figures as entered.
class TFmReportElectronMoney : public QDialog
{
    Q_OBJECT
public:
    static inline const QString TemplateName = QStringLiteral("ReportElectronicMoney.xls");
    // Where each answer table goes: the sheet, its first row (0-based) and how many rows.
    struct TPlacement
    {
        QString table;
        int sheet;
        int firstRow;
    };
    static constexpr int kRowsPerPlacement = 10;
    static const QList<TPlacement>& Placements();

    TFmReportElectronMoney(const IResultCMDPtr& answer, QWidget* parent = nullptr);

    static QString TemplatePath();
    // Loads the template and fills it for the state of "Исходные данные"; false when the template is
    // missing or unreadable (the box shown).
    bool LoadAndFill();
    // Fills an already loaded workbook; missing tables are reported in the error box, each on its own.
    static void Fill(TBiffWorkbook& book, const IResultCMDPtr& answer, bool source);
    void chkSourceClick();
    void btnSaveClick();
    bool SaveBook(const QString& chosen, QString& error, QString* written = nullptr) const;

    const TBiffWorkbook& Book() const { return FBook; }

    QCheckBox* chkSource = nullptr;
    QPushButton* btnSave = nullptr;
    TBiffSheetView* svReport = nullptr;

private:
    IResultCMDPtr FAnswer;
    TBiffWorkbook FBook;
};

// Shows the report window on the answer; true when it closes with OK. A missing template says so and
// opens nothing.
bool GetReportElectronMoney(const IResultCMDPtr& answer, QWidget* parent = nullptr);

// The period dialog; true when it closes with OK.
bool ShowDateBeginEnd(QWidget* parent = nullptr);
