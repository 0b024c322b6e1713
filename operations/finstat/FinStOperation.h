#pragma once

#include "core/answers/ResultCMD.h"
#include "platform/report/ReportDataSource.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;
class TGrid;
class TMemTable;

// "Подробности операции": everything the server tells about one financial operation — its describing
// texts in tabs, the additional parameters, the postings, the merchant callbacks and the device data —
// with shortcuts from the IDs and account numbers found in the texts, the transfer application and the
// cancelling of a pending payment.
class TfmFinStOperation : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFinStOperation(QWidget* parent = nullptr);
    ~TfmFinStOperation() override;

    // Asks the server for the operation and fills the window; a failed request leaves it empty after the
    // error box.
    void FormShow();

    QString FTransactNum;
    bool FIsArchive = false;
    QString FSubdealers;
    QString FTypeLocal;   // the direction as the list shows it
    IResultCMDPtr FRes;
    QString FFormCode;    // "subj_param" after its first ":"
    QString finded_word;  // the word last clicked in a text

    TMemTable* AddTable() const { return FAddTable.get(); }
    TMemTable* ConductingTable() const { return FConductingTable.get(); }
    TMemTable* CallbacksTable() const { return FCallbacksTable.get(); }

    QComboBox* cbStyle = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget *tsMain = nullptr, *tsFin = nullptr, *tsDealer = nullptr, *tsPay = nullptr, *tsShop = nullptr,
            *tsAdd = nullptr, *tsPayProc = nullptr, *tsShopProc = nullptr, *tsConducting = nullptr,
            *tsCallbacks = nullptr, *tsDevice = nullptr;
    QTextEdit *reMain = nullptr, *reFin = nullptr, *reDealer = nullptr, *rePay = nullptr, *reShop = nullptr,
              *rePayProc = nullptr, *reShopProc = nullptr;
    TGrid* grdAdd = nullptr;
    TGrid* grdConducting = nullptr;
    TGrid* grdCallbacks = nullptr;
    QLineEdit* edtCallback = nullptr;
    QWidget* pnlProtect = nullptr;
    QLineEdit* edtProtectCode = nullptr;
    TAmountField* edtProtectDays = nullptr;
    QPushButton* btnEndPay = nullptr;   // no action of its own in this window
    QPushButton* btnPrintOrder = nullptr;
    QPushButton* btnCancelPay = nullptr;

    QMenu* pmID = nullptr;
    QAction *actCopyID = nullptr, *actCopyMyID = nullptr;
    QMenu* pmZenk = nullptr;
    QAction *actCopyZenk = nullptr, *actCheckZenk = nullptr, *actPayZenk = nullptr;
    QAction* actCopy = nullptr;          // "Копировать значение параметра", Ctrl+C
    QAction* actCopyConducting = nullptr; // "Копировать строку" of the postings
    QAction* actCopyCallback = nullptr;   // "Копировать строку" of the callbacks

    // Whether a tab is shown.
    bool TabShown(QWidget* tab) const;
    // The seven text sections, in tab order.
    QList<QTextEdit*> TextSections() const;

    // A click in a text at `position`: keeps the word there and gives the pop-up it opens (its items set
    // for the word), or null when it opens none.
    QMenu* WordClicked(QTextEdit* text, int position);

    // The device tab's label and edit of column `i`; null when the answer had no such column.
    QLabel* DeviceLabel(int i) const;
    QLineEdit* DeviceEdit(int i) const;

public slots:
    void CheckZenk();
    void PayToZenk();
    void CopyValue();
    void CopyConductingRow();
    void CopyCallbackRow();
    void PrintOrder();
    void CancelPendingPayment();
    void cbStyleChange();
    void ShowHiddenTabs();   // Alt+F9
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The texts whose words open pop-ups: every section but the main one.
    QList<QTextEdit*> WordTexts() const;
    void ShowParamsOperation();
    int AddRows(QTextEdit* text, const QString& list, const QStringList& important);
    void ShowDevice(const IDataSetPtr& device);
    void PlaceDeviceEdits();
    void UpdateCancelButton();
    void SaveWidths();
    void Log(const char* step) const;
    void SetTabShown(QWidget* tab, bool shown);

    std::unique_ptr<TMemTable> FAddTable, FConductingTable, FCallbacksTable;
    QList<QLabel*> FDeviceLabels;
    QList<QLineEdit*> FDeviceEdits;
};

namespace finstat {

// The text after the first ":" of a value, trimmed; a text without ":" only trimmed.
QString GetLastStr(const QString& text);
// The word around `position`, bounded by a blank, ":", a line feed, a carriage return, ".", "," or ";".
QString FindWord(const QString& text, int position);
bool IsID(const QString& word);     // exactly 15 decimal digits
bool IsZenk(const QString& word);   // exactly 20 decimal digits
// An amount with "# ### ### ##0.00": groups of three digits apart by a blank, the program's separator.
QString FormatOrderAmount(const QString& text);

// The transfer application's data source "frxUserDataSetOrder" from the last row of table 0 and the
// answer's values; null with the reason when the answer has no table 0.
TReportDataSourcePtr PaymentOrderDataSource(const IResultCMDPtr& answer, QString& err);

// Opens the full window of the operation modally and discards it.
void ViewManyFinParams(const QString& FTransactNum, const QString& FSubdealers, const QString& FTypeLocal,
                       bool FIsArchive, QWidget* parent = nullptr);

} // namespace finstat
