#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TGrid;
class TGridTree;
class TMemTable;

// "Перепроводка платежа": the tree of the operators that take instant payments, with the payment's old
// operator painted; the chosen operator's form opens over it.
class TfmMomental : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKey = QStringLiteral("activate_momental_pay");
    static inline const QString TreeKey = QStringLiteral("get_tree_momental");

    explicit TfmMomental(QWidget* parent = nullptr);
    ~TfmMomental() override;

    // Fills the tree from "get_tree_momental"; false with the reason.
    bool LoadListMomentalPaymentOperators(QString& err);
    // The row of the old form, or the first row.
    void GoToOldForm();
    // The row's form code matches the old one.
    bool IsOldFormRow(int row) const;
    // A payment form: neither the "all" row nor a group of the tree.
    bool IsOperatorRow(int row) const;

    TMemTable* Table() const { return FTable; }

    QString FTransact_old, FAmount, FIdPay, FNameCorr, FOldFormId, FZenkPay;
    IHybridArrayPtr FOldParams;
    bool FRePay = false;

    QLabel* lblCaption = nullptr;
    TGrid* DBGrid = nullptr;
    QPushButton* btnCheckOperator = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* mSelect = nullptr;

public slots:
    void ASelectedForm();
    // Opens the receipt template editor (bound to no control).
    void mCheckTemplateClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void done(int result) override;

private:
    void SaveWidths();

    TMemTable* FTable = nullptr;
    TGridTree* FTree = nullptr;
};

// Re-posting a payment as an instant payment: the operator tree of instant payments ("Перепроводка
// платежа"), then the chosen operator's form. True when a payment was made; false when the tree could not
// be loaded (the error box has said why) or the operator cancelled.
bool ActivatedMomentalPay(const QString& transactOld, const QString& idPay, const QString& nameCorr,
                          const QString& amount, const IHybridArrayPtr& oldParams, bool rePay,
                          const QString& oldFormCode, const QString& zenkPay, QWidget* parent = nullptr);
