#pragma once

// One commission (or reward) block as the tariff rule and the gateway editors show it: not taken, or computed by
// formula from a percent, an additional sum, two bounds and a rounding, with a comment for the user; commission
// blocks also say how the gateway's export commission is added.

#include "core/answers/HybridArray.h"
#include "shell/dialogs/AmountField.h"

#include <QHash>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// An amount input of a commission: the amount field, negative amounts taken, preset "0,00". A loaded value keeps
// its digits up to two decimals; an empty one reads as 0.
class TAmountEdit : public TAmountField
{
    Q_OBJECT
public:
    explicit TAmountEdit(const QString& caption, QWidget* parent = nullptr);

    // A loaded amount ("." as separator; empty reads as 0).
    void SetWireText(const QString& wire);
    // The wire form, two decimals at least ("12.50"), for requests built after Take passed.
    QString WireText() const { return Wire(); }
    bool IsZero() const { return Value().value_or(Decimal()).isZero(); }
};

// What makes one block: its wire names and which parts it has.
struct TCommissionBlockSetup
{
    QString Prefix;             // "pay_commission"; a value's wire name is prefix + "_" + suffix
    QString Stem;               // control names: "rb" + stem + "Formula", "edt" + stem + "Persent", ...
    bool Reward = false;        // "Не выплачивать" instead of "Не взимать"
    bool CalcType = false;      // "Порядок удержания комиссии:" (suffix "calc_type")
    bool Export = false;        // the export group (suffixes "add_export_commission", "excess_export_commission")
    QHash<QString, QString> Names;  // suffix -> wire name, for editors whose names do not follow the prefix
};

class TCommissionBlock : public QWidget
{
    Q_OBJECT
public:
    explicit TCommissionBlock(const TCommissionBlockSetup& setup, QWidget* parent = nullptr);

    const TCommissionBlockSetup& Setup() const { return FSetup; }
    // The wire name of a value by its suffix ("percent", "minlimit", ...).
    QString WireName(const QString& suffix) const;
    // The selection list filled from a keyword list: "percent_type", "percent_rule", "rounding", "calc_type";
    // null for another suffix or a part the block lacks.
    QComboBox* KeywordCombo(const QString& suffix) const;
    // The suffixes of KeywordCombo in the block's order.
    QStringList KeywordSuffixes() const;

    // The currency on "-1", every other list on its first item, the amounts 0, the bounds off; not taken.
    void SetDefaults();
    // Reads the block's values by wire name; a value the source lacks reads empty.
    void Read(const std::function<QString(const QString& wireName)>& value);
    // Appends the block's values in the wire order: rounding, comment, active, maxlimit, minlimit, percent,
    // percent_rule, percent_type, plusmoney, curr, then calc_type, add_export_commission and
    // excess_export_commission where the block has them.
    void Write(const IHybridArrayPtr& params) const;

    bool ByFormula() const;
    // Names the block's inputs after `caption` in their messages ("Комиссия с плательщика: процент").
    void SetCaption(const QString& caption);
    // Reads every input Write sends; false after the error box that names the first refused one.
    bool Take();

    QRadioButton* rbAsHow = nullptr;
    QRadioButton* rbFormula = nullptr;
    QWidget* pnlFormula = nullptr;
    TAmountEdit* edtPersent = nullptr;
    QComboBox* cbPercentType = nullptr;
    QComboBox* cbPercentRule = nullptr;
    TAmountEdit* edtPlus = nullptr;
    QComboBox* cbPlusCurr = nullptr;
    QCheckBox* chkMin = nullptr;
    TAmountEdit* edtMin = nullptr;
    QCheckBox* chkMax = nullptr;
    TAmountEdit* edtMax = nullptr;
    QComboBox* cbRound = nullptr;
    QComboBox* cbCalcType = nullptr;        // with CalcType
    QLineEdit* edtComent = nullptr;
    QGroupBox* gbExport = nullptr;          // with Export
    QRadioButton* rbExportEnabled = nullptr;
    QRadioButton* rbAddWithClientSum = nullptr;
    QWidget* pnlExcess = nullptr;
    QRadioButton* rbUpClient = nullptr;
    QRadioButton* rbExportLoss = nullptr;
    QRadioButton* rbExportError = nullptr;

private:
    void updateEnabled();

    TCommissionBlockSetup FSetup;
};

// The value kept with a combo's current item; empty without one.
QString ComboValue(const QComboBox* combo);
// Chooses the item whose value is `value`; false (choice unchanged) when none has it.
bool SetComboValue(QComboBox* combo, const QString& value);
