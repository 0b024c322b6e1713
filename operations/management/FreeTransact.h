#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/answers/ResultCmdCollection.h"
#include "platform/Currency.h"
#include "shell/dialogs/EditorDialog.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class TDateField;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// One posting of a free transaction: a collapsible band whose header shows its number (and, once filled,
// its accounts and amount) over a panel of controls found again by their tags (objectName).
class TFreeTransactBand : public QWidget
{
    Q_OBJECT
public:
    explicit TFreeTransactBand(QWidget* parent);

    QToolButton* Header() const { return FHeader; }
    QFrame* Panel() const { return FPanel; }
    void SetExpanded(bool expanded);
    bool Expanded() const;

private:
    QToolButton* FHeader = nullptr;
    QFrame* FPanel = nullptr;
};

// "Свободная транзакция": postings between accounts of any owner, with the accounts' signs and the planned
// balances after each posting, sent as one "create_free_transact".
class TfmFreeTransact : public QDialog
{
    Q_OBJECT
public:
    enum TSide { sdDebit, sdCredit };

    explicit TfmFreeTransact(QWidget* parent = nullptr);
    ~TfmFreeTransact() override;

    // The opening steps: final statuses, currencies, the mode, then one empty band or the clone of
    // `transactNum`. False (the reason shown) when the dialog must not be shown.
    bool Prepare(const QString& transactNum, TOperationType mode, bool allSubdealers);

    // ---- Bands
    TFreeTransactBand* AddItem(const QString& amount = QString(), const QString& currCode = QString(),
                               const QString& purpose = QString(), const QString& credit = QString(),
                               const QString& debit = QString());
    QList<TFreeTransactBand*> Bands() const { return FBands; }
    // The band control of that tag; throws for a tag the band does not have (a programming error).
    template <class W>
    W* GetControl(TFreeTransactBand* band, const QString& tag) const
    {
        W* w = band->findChild<W*>(tag);
        if (!w)
            throw std::logic_error("В проводке нет поля " + tag.toStdString());
        return w;
    }
    void ReDrawNums();
    void SetZenkInfo(TFreeTransactBand* band);
    void OnUp(TFreeTransactBand* band);
    void OnDown(TFreeTransactBand* band);
    void OnClickDel(TFreeTransactBand* band);
    void OnExchange(TFreeTransactBand* band);
    void OnClickCheckBox(TFreeTransactBand* band, TSide side);
    void OnClickUsers(TFreeTransactBand* band, TSide side);
    void OnClickZenkEdit(TFreeTransactBand* band, TSide side);
    void OnChangeUsers(TFreeTransactBand* band, TSide side);
    void OnChangeZenk(TFreeTransactBand* band, TSide side);
    void OnChangeCurr(TFreeTransactBand* band);
    // The owner's user ID typed on a side as it goes out; empty while the field holds no digits alone.
    QString TypedUid(TFreeTransactBand* band, TSide side) const;

    // ---- Saving
    // The postings text over the bands in order; false (the band marked and its message shown) when a band
    // lacks a field or its purpose cannot be sent.
    bool GetParamsFreeTransacts(QString& postings);
    void btnSaveClick();
    void btnEditDateClick();

    // The colour of a band's panel that a failed check leaves.
    static QColor ErrorColor() { return QColor(247, 237, 172); }
    // The colour of a band's panel now.
    static QColor PanelColor(TFreeTransactBand* band);

    // The logged-in user's ID (from the user key when the dialog is made).
    QString FMyID;
    TOperationType FOperationType = otAdd;

    QLineEdit* edtTransact = nullptr;
    TDateField* dtpDate = nullptr;
    TDateField* dtpTime = nullptr;
    QToolButton* btnEditDate = nullptr;
    QComboBox* cbDone = nullptr;
    QPushButton* btnCreateTemplate = nullptr;
    QPushButton* btnFromTemplate = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnAddTransact = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    bool CloneFreeTransact(const QString& transactNum, bool allSubdealers);
    void BuildBand(TFreeTransactBand* band);
    // Fills a side's account list; false (shown) when the accounts could not be had.
    bool GetListZenksSubdialer(TFreeTransactBand* band, TSide side, const QString& uid, QLabel* signLabel,
                               const QString& select, const QString& currFilter, QLabel* nameLabel);
    bool GetUIDByZenk(const QString& zenk, QString& uid, QString& sign);
    IResultCMDPtr GetDataFromZenk(const QString& zenk);
    bool CheckZenk(const QString& zenk, IResultCMDPtr& res, QString& err);
    bool GetParamsFreeTransact(TFreeTransactBand* band, QString& posting);
    void ShowErrorAbr(TFreeTransactBand* band, const QString& text);
    void SelectCurrencyOf(TFreeTransactBand* band);
    bool IsMe(const QString& uid) const;
    // Runs a handler: the silent abort ends it quietly, any other error is shown.
    void Guard(const std::function<void()>& handler);
    QString SideName(TSide side) const;
    IDataSetPtr& SideTable(TFreeTransactBand* band, TSide side);
    void Trace(const char* step);

    // Remembered answers and the lookup by identifier over them.
    IResultCmdCollectionPtr FZenksResArray, FCheckResArray;
    QHash<QString, int> FZenksIndex, FCheckIndex;
    IHybridArrayPtr FCurr;
    // The account tables last loaded per band and side.
    QHash<TFreeTransactBand*, IDataSetPtr> FDebetZenksTable, FCreditZenksTable;
    Currency FDebetZenk, FCreditZenk;
    QList<TFreeTransactBand*> FBands;
    QVBoxLayout* FBandsLayout = nullptr;
};

// Opens the editor: an empty one with one posting, or the clone of the operation `transactNum`; true when the
// transaction was created.
bool EditFreeTransact(const QString& transactNum, TOperationType mode, bool allSubdealers, QWidget* parent = nullptr);
