#pragma once

// The unloading rests of one order of the older ATM cash collection: the server's, the ATM's and the hand-counted
// figures of every cassette and of the Reject, Retract and bill-acceptor cassettes.

#include "core/channel/OlderCMD.h"
#include "network/incass/IncassKit.h"
#include "shell/dialogs/AmountField.h"
#include "platform/report/ReportDataSource.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>


class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// "Изменение данных по кассете": only the actual count is typed; everything else comes back as given.
class TfrmIncassRestCassete : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIncassRestCassete(QWidget* parent = nullptr);

    QString CasseteID() const;
    void SetCasseteID(const QString& id);
    // A nominal outside the offered ones is listed as an extra item, so that it comes back unchanged; 0 when none.
    int Nominal() const;
    void SetNominal(int nominal);
    int Count() const;
    void SetCount(int value);
    int LastCount() const;
    void SetLastCount(int value);
    int CountDevice() const;
    void SetCountDevice(int value);
    int CountFact() const;
    void SetCountFact(int value);
    QString Amount() const;
    bool Execute();

    QLineEdit* edtId = nullptr;
    QComboBox* cbNominal = nullptr;
    QLineEdit *edtCount = nullptr, *edtLastCount = nullptr, *edtCountDevice = nullptr;
    TAmountField* edtCountFact = nullptr;
    QLineEdit *edtSumCount = nullptr, *edtSumLast = nullptr, *edtSumDevice = nullptr, *edtSumFact = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;

private:
    void UpdateSums();

    int FCount = 0, FLastCount = 0, FCountDevice = 0;
};

class TfrmIncassRest : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIncassRest(QWidget* parent = nullptr);

    // Set by the opener before loading; printed.
    QString OrderNumber, DateOrderStr, NumPoint;

    // False (the reason shown) when the answer could not be had, lacks its cassettes or holds a count that is no
    // whole number; the caller then does not show the dialog.
    bool LoadOrderParams(const QString& order);
    // True when the figures were saved.
    bool Execute();

    void RebuildCassettes();
    void CassetteEditClick();
    uCMD_::TFormFields SaveFields() const;
    // False after the refusal's error box; the dialog keeps its input.
    bool SaveClick();
    // The counters form's data as the dialog holds it now.
    QList<TReportDataSourcePtr> PrintSources() const;
    QList<QPair<QString, QVariant>> PrintVariables() const;
    void PrintClick();
    void StatisticsClick();

    const incass::TMoneyData& Moneys() const { return FMoneys; }
    QDateTime NextDate() const { return FNextDate; }
    QDateTime DateBankomat() const { return FDateBankomat; }

    QLineEdit *edtDate = nullptr, *edtOrder = nullptr, *edtDateBankomat = nullptr, *edtNextDate = nullptr;
    QComboBox *cbNumPoint = nullptr, *cbStatus = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QTreeWidget* lvCassettes = nullptr;
    QLabel* lblTotalNow = nullptr;
    QLineEdit *edtRetractCount = nullptr, *edtBankomatRetractCount = nullptr;
    TAmountField *edtFactRetractCount = nullptr, *edtFactRetractSum = nullptr;
    QLineEdit *edtRejectCount = nullptr, *edtRejectSum = nullptr, *edtBankomatRejectCount = nullptr,
              *edtBankomatRejectSum = nullptr;
    TAmountField *edtFactRejectCount = nullptr, *edtFactRejectSum = nullptr;
    QLineEdit *edtCashCount = nullptr, *edtCashSum = nullptr, *edtBankomatCashCount = nullptr,
              *edtBankomatCashSum = nullptr;
    TAmountField *edtFactCashCount = nullptr, *edtFactCashSum = nullptr;
    QPushButton *btnPrint = nullptr, *btnStatistics = nullptr, *btnSave = nullptr, *btnCancel = nullptr;

private:
    QString FOrderNum;
    incass::TMoneyData FMoneys;
    QDateTime FNextDate, FDateBankomat;
};
