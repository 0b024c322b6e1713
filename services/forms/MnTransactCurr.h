#pragma once

#include "shell/dialogs/AmountField.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

namespace uCMD_ { class TResultCMD; }
class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// One currency pair as the list shows it: the currencies by their captions ("RUB - Российский рубль"),
// the rate as typed or loaded (the local decimal separator, any grouping) and the date it applies from.
struct TCurrPair
{
    QString From;
    QString To;
    QString Rate;
    QDate Date;
};

// "Валютная пара": the editor of one pair.
class TfmMnTransactCurrItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMnTransactCurrItem(QWidget* parent = nullptr);

    // Loads the currencies with "getlist_curr"; a failure leaves the lists empty (its box shown).
    void LoadCurrencies();
    void SetPair(const TCurrPair& pair);
    TCurrPair Pair() const;
    // The code of a currency caption; empty when the lists do not hold it.
    QString CurrencyCode(const QString& caption) const;
    // "Сохранить": true (and the dialog accepted) when the pair is complete; otherwise the box that says
    // what is missing, the focus on that control.
    bool btnSaveClick();

    QComboBox* cbFrom = nullptr;
    QComboBox* cbTo = nullptr;
    TAmountField* edtRate = nullptr;
    TDateField* dtpDate = nullptr;
    QLabel* lblRate = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void updateRateText();
};

// "Настройка курсов валют": the currency pairs of one payment form.
class TfmMnTransactCurr : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_curr_transact");

    TfmMnTransactCurr(int form, const QString& formName, QWidget* parent = nullptr);
    ~TfmMnTransactCurr() override;

    // Fetches the pairs of the form into the grid.
    void LoadPairs();
    int PairCount() const;
    TCurrPair PairAt(int dataRow) const;
    // Adds a pair as a new last row; false (and the box) when an identical row is listed already.
    bool AddPair(const TCurrPair& pair);
    void SetPairAt(int dataRow, const TCurrPair& pair);
    // Removes the data row (the only data row is emptied instead).
    void DeletePair(int dataRow);
    // The "values" the save sends.
    QString ValuesText() const;
    // "Сохранить": sends the pairs; true (and the dialog accepted) when the server took them, otherwise the
    // error box and the dialog stays open with its rows.
    bool btnSaveClick();

    void btnAddClick();
    void btnChangeClick();
    void btnDeleteClick();

    TfmMnTransactCurrItem* Item() const { return FItem; }

    QTableWidget* Grid = nullptr;
    QLabel* lblName = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void done(int result) override;

private:
    void setRow(int row, const TCurrPair& pair);
    bool rowEmpty(int row) const;
    void renumber();

    int FForm = 0;
    TfmMnTransactCurrItem* FItem = nullptr;
    std::unique_ptr<uCMD_::TResultCMD> FAnswer;   // the loaded pairs, for the column widths
};

// Opens the currency pairs of a form modally.
void ShowTransactCurr(int form, const QString& formName, QWidget* parent = nullptr);
