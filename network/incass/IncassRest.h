#pragma once

#include "core/answers/DataSet.h"
#include "network/incass/IncassKit.h"
#include "shell/dialogs/AmountField.h"
#include "platform/Currency.h"
#include "platform/MemTable.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QAbstractItemDelegate;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TGrid;
class TReportDataSource;

// What the collectors found in one ATM at unloading: per cassette and per device the server's, the ATM's and the
// hand-counted figures, the found cards and the comments; saves the hand figures as a rest record.
class TfmIncass2Rest : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2Rest(QWidget* parent = nullptr);
    ~TfmIncass2Rest() override;

    // The group status sent with a counters request ("50" for new rests, "40" on a record).
    QString Status = QStringLiteral("50");
    // "yyyy-mm-dd hh:nn:ss" or "yyyy-mm-dd"; printed only.
    QString DateOrderStr;
    QString NumPoint;
    // The rest record's code; empty until loaded or saved.
    QString OrderNumber;

    // Shows the dialog; true when it closed with OK or a save succeeded meanwhile, so the opener refreshes.
    bool Execute(bool unused = false);
    // The ATM's counters; false when the answer's cassettes were not taken. A refused or failed request leaves
    // the dialog as it was.
    bool LoadOrderParams(const QString& point);
    // A saved rest record; false (after the error box) when the request failed.
    bool LoadRecord(const QString& code);
    void SetEmpty();
    void SelectAtm(const QString& atm);
    bool Saved() const { return FSaved; }

    void GetInfoClick();
    void SaveClick();
    void PrintClick();
    void CardsClick();
    // Double-click on a cassette row.
    void EditCassette(int row);
    void CalcSumm();
    void CalcResulting();

    // The print's data sources and variables as "Печать" gives them.
    QList<std::shared_ptr<TReportDataSource>> PrintSources() const;
    QList<QPair<QString, QVariant>> PrintVariables() const;

    TMemTable& DataSet() { return FDataSet; }
    const incass::TMoneyData& Moneys() const { return FMoneys; }
    Currency SummLoad() const { return FSummLoad; }
    Currency SummServer() const { return FSummServer; }
    Currency SummBankomat() const { return FSummBankomat; }
    Currency SummFact() const { return FSummFact; }

    incass::TCardListRest rejectCard, tubeCard;
    QString rejectStr, tubeStr;

    QComboBox* cbNumPoint = nullptr;
    TGrid* grdCassettes = nullptr;
    QLabel* Label25 = nullptr;
    QGroupBox *gbDispenser = nullptr, *gbRR = nullptr, *gbValidator = nullptr, *gbCardReject = nullptr, *gbCards = nullptr;
    QLineEdit *edtRejectCount = nullptr, *edtRejectSum = nullptr, *edtDeviceRejectCount = nullptr,
              *edtDeviceRejectSum = nullptr;
    TAmountField *edtFactRejectCount = nullptr, *edtFactRejectSum = nullptr;
    QLineEdit *edtRetractCount = nullptr, *edtRetractSumm = nullptr, *edtDeviceRetractCount = nullptr,
              *edtDeviceRetractSumm = nullptr;
    TAmountField *edtFactRetractCount = nullptr, *edtFactRetractSum = nullptr;
    QLineEdit *edtCashCount = nullptr, *edtCashSum = nullptr, *edtDeviceCashCount = nullptr, *edtDeviceCashSum = nullptr;
    TAmountField *edtFactCashCount = nullptr, *edtFactCashSum = nullptr;
    QLineEdit *edtServerRCCount = nullptr, *edtDeviceRCCount = nullptr;
    TAmountField* edtFactRCCount = nullptr;
    QLineEdit *edtServerCRCount = nullptr, *edtDeviceCRCount = nullptr;
    TAmountField* edtFactCRCount = nullptr;
    QLineEdit *edtServerCount = nullptr, *edtAtmCount = nullptr, *edtFactCount = nullptr;
    QPlainTextEdit *mRRComment = nullptr, *mValidatorComment = nullptr, *mCRComment = nullptr, *mCardComment = nullptr,
                   *mComment = nullptr;
    QLabel *lblRRInfo = nullptr, *lblValidatorInfo = nullptr, *lblCRInfo = nullptr, *lblIncassCards = nullptr;
    QPushButton *btnGetInfo = nullptr, *btnSave = nullptr, *btnPrint = nullptr, *btnClose = nullptr, *btnCards = nullptr;

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QLineEdit*> CountBoxes() const;
    // The hand-counted figures the user types.
    QList<TAmountField*> FactFields() const;
    QList<QPlainTextEdit*> Memos() const;
    void ReadMoneys(const std::function<QString(const QString&)>& value);
    void SetInfo(QLabel* label, const QString& prefix, const std::function<QString(const QString&)>& value);
    void TakeCassettes(const IDataSetPtr& table);
    void TypedFact();
    void SaveWidths();
    QString Cell(int row, const QString& field) const;

    TMemTable FDataSet;
    QAbstractItemDelegate* FZeroDelegate = nullptr;
    incass::TMoneyData FMoneys;
    Currency FSummLoad, FSummServer, FSummBankomat, FSummFact;
    bool FSaved = false;
    bool FFilling = false;
};

// Opens the saved rest record `code` of ATM `point`; true when it was saved again (the opener refreshes).
bool EditParamIncassATMRest(const QString& point, const QString& code, QWidget* parent = nullptr);
