#pragma once

#include "core/answers/ResultCMD.h"
#include "platform/workbook/BiffWorkbook.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TBiffSheetView;
class TFrameDateFilter;

// "Свободный отчет": the operator's report-form file goes to the server with a period and two currencies;
// the workbook that comes back is shown and may be saved. One dialog serves the whole login, so the file
// name, the period and the unit survive between openings; the next login starts with a new one.
class TfmFormReportFree : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFormReportFree(QWidget* parent = nullptr);

    // The login's dialog, made on first use.
    static TfmFormReportFree* Instance(QWidget* parent = nullptr);
    // Frees it (tests start afresh).
    static void ReleaseInstance();

    // Refills both currency lists and shows the dialog modally; true when it closed with OK.
    bool Execute();
    void RefillLists();

    void btnMakeReportClick();
    void btnFileClick();

    QRadioButton* rbTemplate = nullptr;
    QComboBox* cbTemplate = nullptr;
    QRadioButton* rbFile = nullptr;
    QLineEdit* edtFile = nullptr;
    QToolButton* btnFile = nullptr;
    QLabel* lblPeriod = nullptr;
    TFrameDateFilter* frDates = nullptr;
    QComboBox* cbCurr = nullptr;
    QComboBox* cbCurrResult = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnSaveTemplate = nullptr;
    QPushButton* btnMakeReport = nullptr;

private:
    void updateSourceMode();
};

// The received workbook shown read-only; "Сохранить" writes the bytes exactly as they came.
class TReportFree : public QDialog
{
    Q_OBJECT
public:
    explicit TReportFree(QWidget* parent = nullptr);

    // Decodes the answer value "file"; false with the reason when it is no readable workbook.
    bool LoadAnswer(const IResultCMDPtr& answer, QString& error);
    // Writes the received file under the chosen name with its ".xls" suffix; `written` gets the path.
    bool SaveFile(const QString& chosen, QString& error, QString* written = nullptr) const;
    void btnSaveClick();

    const QByteArray& FileBytes() const { return FFile; }
    const TBiffWorkbook& Book() const { return FBook; }

    TBiffSheetView* svReport = nullptr;
    QPushButton* btnSave = nullptr;

private:
    QByteArray FFile;
    TBiffWorkbook FBook;
};

// Opens the viewer on the answer of "free_report"; true when it closes with OK. An answer without a
// readable workbook is reported in the error box and opens nothing.
bool GetFreeReport(const IResultCMDPtr& answer, QWidget* parent = nullptr);

// Saves raw workbook bytes under the chosen name with its ".xls" suffix, replacing the file only when
// written whole.
bool SaveXlsBytes(const QByteArray& bytes, const QString& chosen, QString& error, QString* written = nullptr);
