#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TGrid;
class TMemTable;

// What the caller hands in and gets back on "Сохранить": the form's shown name and its priority mode key.
struct TResultHowParams
{
    QString Name;
    QString HowPriority;
};

// "Список обработчиков формы": the gateways bound to one payment form; each change (add, edit, delete, make
// recommended, make current) reaches the server at once, only the priority mode and the name wait for the caller.
class TfmTransactParamsHows : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_how_from_form");

    TfmTransactParamsHows(const QString& operatorLabel, const QString& formNum, const QString& recommendHow,
                          const TResultHowParams& params, QWidget* parent = nullptr);
    ~TfmTransactParamsHows() override;

    // Fetches the form's gateways into the grid, keeping the current row; false with the reason.
    bool LoadHows(QString& err);

    // Something changed on the server since the dialog opened.
    bool ServerChanged() const { return FChanged; }
    const QString& HowPriority() const { return FHowPriority; }
    const QString& RecommendHow() const { return FRecommendHow; }
    TMemTable* HowsTable() const { return FHows.get(); }

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnRecommendClick();
    void btnCurrentClick();
    // The grid's current row was clicked.
    void rowClicked();

    QLabel* lblHeader = nullptr;
    QLabel* lblOperator = nullptr;
    QLineEdit* edtName = nullptr;
    TGrid* Grid = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnRecommend = nullptr;
    QToolButton* btnCurrent = nullptr;
    QGroupBox* gbPriority = nullptr;
    QRadioButton* rbNoAutoswitch = nullptr;
    QRadioButton* rbRecommendHand = nullptr;
    QRadioButton* rbProfit = nullptr;
    QRadioButton* rbBalanceBig = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void done(int result) override;

private:
    void updateRadios();
    void chooseRadio(QRadioButton* radio);
    bool hasRow() const;
    QString currentHow() const;
    void reloadAfterChange();

    QString FOperatorLabel;
    QString FFormNum;
    QString FRecommendHow;
    QString FHowPriority;
    bool FChanged = false;
    std::unique_ptr<TMemTable> FHows;
};

// Opens the dialog for one form. On "Сохранить" the chosen priority key and the edited name are written into
// `params`. Returns whether anything changed on the server, however the dialog was closed, so that the caller
// refreshes; false without showing it when the gateways cannot be loaded. `unused` is kept for the callers.
bool TransactFormHowsParams(const QString& operatorLabel, const QString& formNum, bool unused,
                            TResultHowParams& params, const QString& recommendHow, QWidget* parent = nullptr);
