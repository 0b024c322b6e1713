#pragma once

// The order editor of the older ATM cash collection: one order to load an ATM with cassettes and cards.

#include "core/channel/OlderCMD.h"
#include "network/incass/IncassKit.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class TAmountField;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace incass {

// Ascending by nominal by exchanges (equal nominals keep their places), then every ID renumbered from the ATM
// value and the two-digit position.
void SortAndRenumber(TMoneyData& moneys, const QString& atm);
// A whole amount with the locale's group separator.
QString GroupedWhole(qint64 value);
// "# ### ### ### ##0": groups of three split by blanks, no decimals.
QString PatternWhole(qint64 value);
// "cassete" + the 1-based position (no leading zeros) + suffix: the older wire names of a cassette.
QString OlderCassetteName(int index, const char* suffix);
// The older orders' ATM choice: "all" ("-1"), the user's accepted ATMs, then the refresh item ("-100"); the
// first item chosen.
void LoadOrderAtms(QComboBox* combo);

} // namespace incass

class TfrmIncassOrder : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIncassOrder(QWidget* parent = nullptr);

    // Fills the dialog with the order from the server; false (its box shown) when the answer could not be had or
    // lacks one of its tables, and the caller then does not show the editor.
    bool LoadOrderParams(const QString& order);
    // With `isNew` the dialog is cleared for a new order first; true when the order was saved.
    bool Execute(bool isNew);
    void SetEmpty();

    void LoadAtms();
    void LoadStatuses();
    void RebuildCassettes();
    void RebuildCards();
    void CassetteAddClick();
    void CassetteEditClick();
    void CassetteDeleteClick();
    void CardAddClick();
    void CardEditClick();
    void CardDeleteClick();
    void CardListClick();
    // The wire fields of the save, in the order they go out.
    uCMD_::TFormFields SaveFields() const;
    // False after the refusal's error box; the dialog then keeps its input.
    bool SaveClick();
    // Collapses the cards group while no card is declared or added.
    void ApplyCardCount();
    bool CardsCollapsed() const { return FCollapsed; }

    QString OrderNum() const { return FOrderNum; }
    const incass::TMoneyData& Moneys() const { return FMoneys; }
    const incass::TCardData& Cards() const { return FCards; }

    QLineEdit *edtDate = nullptr, *edtOrder = nullptr, *edtDateBankomat = nullptr;
    QComboBox *cbNumPoint = nullptr, *cbStatus = nullptr;
    QPushButton* btnRefreshAtm = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QCheckBox* chkOutOfTurn = nullptr;
    QGroupBox *gbCassettes = nullptr, *gbCards = nullptr;
    QTreeWidget *lvCassettes = nullptr, *lvCards = nullptr;
    QLineEdit* edtTotal = nullptr;
    TAmountField* edtCardCount = nullptr;
    QLineEdit* edtCardsAdded = nullptr;
    QPushButton *btnCasAdd = nullptr, *btnCasEdit = nullptr, *btnCasDelete = nullptr;
    QPushButton *btnCardAdd = nullptr, *btnCardEdit = nullptr, *btnCardDelete = nullptr, *btnCardList = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

private:
    QString AtmValue() const;
    int SelectedRow(const QTreeWidget* list) const;
    void AppendCard(const QString& number);

    incass::TMoneyData FMoneys;
    incass::TCardData FCards;
    QString FOrderNum;
    bool FCollapsed = false;
};
