#pragma once

#include "network/incass/IncassKit.h"
#include "platform/MemTable.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TGrid;
class TZeroPictureDelegate;

// "Текущие счетчики": what the server counts in one ATM now, per cassette and per device group, with the
// incassation that last loaded and unloaded each. Nothing is sent back; a cassette row may be corrected here
// to see its effect on the totals.
class TfmIncass2Counter : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_Incass2Counters");

    explicit TfmIncass2Counter(QWidget* parent = nullptr);
    ~TfmIncass2Counter() override;

    // Loads the ATM's counters; false (the error box shown) when the request failed, the answer has no
    // "cassette" table or a cassette's nominal or counts are not whole numbers.
    bool LoadOrderParams(const QString& atm);
    // The totals line again, then the dialog modally; true only when it closed with OK.
    bool Execute();

    // Corrects a cassette row through the cassette counts dialog and recomputes the totals line.
    void EditCassette(int row);
    QString Cell(int row, const QString& field) const;
    // The text of a device group's state line.
    static QString StateLine(const QString& number, const QString& code, const QString& loaded,
                             const QString& unloaded, const QString& collectors);

    QComboBox* cbNumPoint = nullptr;
    QPushButton* btnGetInfo = nullptr;
    QGroupBox* gbDispenser = nullptr;
    TGrid* grdCassettes = nullptr;
    QLabel* lblTotals = nullptr;
    QLineEdit* edtAtmTotal = nullptr;
    QGroupBox* gbRR = nullptr;
    QLabel* lblRRInfo = nullptr;
    QLineEdit *edtRejectCount = nullptr, *edtRejectSum = nullptr, *edtRetractCount = nullptr, *edtRetractSum = nullptr;
    QGroupBox* gbCardReject = nullptr;
    QLabel* lblCRInfo = nullptr;
    QLineEdit* edtCardRejectCount = nullptr;
    QGroupBox* gbCards = nullptr;
    QLabel* lblCardInfo = nullptr;
    QLineEdit* edtCardCount = nullptr;
    QGroupBox* gbValidator = nullptr;
    QLabel* lblValidatorInfo = nullptr;
    QLineEdit *edtCashCount = nullptr, *edtCashSum = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void done(int r) override;

private:
    void CalcTotals();
    void SaveWidths();

    TMemTable FDataSet;
    TZeroPictureDelegate* FZeroDelegate = nullptr;
    // Nominal and server count of each cassette, for the ATM total.
    QList<QPair<int64_t, int64_t>> FServer;
};

// Loads the ATM's counters and shows the dialog; nothing is shown when loading failed (the reason shown).
void ShowIncass2Counter(QWidget* parent, const QString& atm);
