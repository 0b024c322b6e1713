#pragma once

#include "platform/MemTable.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAmountField;
class TGrid;

// Asks for one cassette of an order: its slot, nominal, note count and comment.
class TfmIncass2AddCasset : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2AddCasset(QWidget* parent = nullptr);

    // `table` holds the order's cassettes; `editedRow` is the row being edited (-1 when adding), the one row
    // whose ID the chosen one may repeat.
    void Prepare(const TMemTable* table, int editedRow, const QString& id, const QString& nominal,
                 const QString& count, const QString& comment);
    // The checks of "Применить": false after the error box.
    bool Check();
    QString GetId() const;
    QString GetNominal() const;
    QString GetCount() const;
    QString GetComment() const;

    QLabel* lblAtm = nullptr;
    QComboBox *cbSlot = nullptr, *cbNominal = nullptr;
    TAmountField* edtCount = nullptr;
    QLineEdit *edtSum = nullptr, *edtComment = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;

private:
    void UpdateSum();

    const TMemTable* FTable = nullptr;
    int FEditedRow = -1;
    QString FAtm;
};

// The cassette dialog over the order's cassettes; mode "insert" or "edit" (then `editedRow` is the row edited).
// True on OK with id, nominal, count and comment taken from the dialog.
bool GetCassetParam(const TMemTable& table, QString& id, QString& nominal, const QString& mode, QString& comment,
                    QString& count, int editedRow = -1, QWidget* parent = nullptr);

// Asks for one card number or a range of them.
class TfmIncass2AddCard : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2AddCard(QWidget* parent = nullptr);
    void SetNumber(const QString& number);
    bool Execute();
    bool GetDiapason() const;
    QString GetNumber() const;
    QString GetLastNumber() const;

    QLineEdit *edtNumber = nullptr, *edtLastNumber = nullptr;
    QCheckBox* chkDiapason = nullptr;
    QLabel* lblLast = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;
};

// The incassation order of one ATM: its cassettes, cards, replacements, out-of-turn loading and collectors.
class TfmIncass2Order : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2Order(QWidget* parent = nullptr);
    ~TfmIncass2Order() override;

    // With `isNew` the dialog is first cleared for a new order; true when the order was saved.
    bool Execute(bool isNew);
    // Loads the order; false (after the error box) when the request failed or the answer lacks the order's
    // cassettes or cards, and the caller then does not show the dialog.
    bool LoadOrderParams(const QString& order);
    void SetEmpty();
    void SelectAtm(const QString& atm);

    void CassetteAddClick();
    void CassetteEditClick();
    void CassetteDeleteClick();
    void CardAddClick();
    void CardEditClick();
    void CardDeleteClick();
    void CardListClick();
    void CollectorsClick();
    void SaveClick();
    // The rule that follows the declared card count.
    void ApplyCardCount();

    QString OrderNumber() const { return FOrder; }
    QString CollectorIds() const { return FCollectorIds; }
    TMemTable& Cassettes() { return FCassettes; }
    TMemTable& Cards() { return FCards; }

    QLineEdit *edtOrder = nullptr, *edtDate = nullptr, *edtDateBankomat = nullptr, *edtCollectors = nullptr;
    QComboBox *cbNumPoint = nullptr, *cbStatus = nullptr;
    QPlainTextEdit *mComment = nullptr, *mRRComment = nullptr, *mValidatorComment = nullptr, *mCardComment = nullptr;
    QCheckBox *chkSpecial = nullptr, *chkRR = nullptr, *chkValidator = nullptr;
    QGroupBox* gbCards = nullptr;
    TAmountField* edtCardCount = nullptr;
    QCheckBox *chkCardReject = nullptr, *chkTubeClear = nullptr;
    TGrid *grdCassettes = nullptr, *grdCards = nullptr;
    QPushButton *btnCasAdd = nullptr, *btnCasEdit = nullptr, *btnCasDelete = nullptr;
    QPushButton *btnCardList = nullptr, *btnCardAdd = nullptr, *btnCardEdit = nullptr, *btnCardDelete = nullptr;
    QPushButton *btnCollectors = nullptr, *btnRefreshAtm = nullptr, *btnSave = nullptr, *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    QString Atm() const;
    bool NeedAtm() const;
    void SortCassettes();
    void UpdateActions();
    void UpdateRemovalBoxes();
    void AddCardRow(const QString& number);
    void LoadWidths();
    void SaveWidths();
    static void DefineCassettes(TMemTable& table);
    static void DefineCards(TMemTable& table);

    TMemTable FCassettes, FCards;
    QString FOrder, FCollectorIds;
    QDateTime FDate;
};

// Creates the editor with that ATM chosen (none when it is not in the list), shows it and frees it; true when the
// order was saved.
bool AddCassetInBancomat(const QString& atm, QWidget* parent = nullptr);
