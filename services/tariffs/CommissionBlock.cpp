/*
 * Builds the controls for one commission and converts between them and named wire values. The
 * constructor creates the controls the setup asks for but leaves the lists empty, so they have to
 * be filled before Read can select anything in them. Read and Write both get their names from
 * WireName, which keeps loading and saving in step. Take checks the amounts before Write sends
 * them. What can be edited follows from the radio buttons and check boxes through updateEnabled,
 * which the toggles, SetDefaults and Read all call.
 */
#include "services/tariffs/CommissionBlock.h"

#include "core/service/ServiceHelpers.h"
#include "core/text/TextUtils.h"
#include "services/tariffs/CommissionInputs.h"
#include "services/tariffs/TariffModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

// ---- TAmountEdit ----------------------------------------------------------------------------------------------

TAmountEdit::TAmountEdit(const QString& caption, QWidget* parent) : TAmountField(caption, parent)
{
    // No bound on either side, so negative amounts pass; the block narrows the percent field
    // itself.
    SetRange(std::nullopt, std::nullopt);
    SetWireDecimals(2);
    SetValue(Decimal());
}

// Text of spaces only counts as empty too; other text is passed on untrimmed.
void TAmountEdit::SetWireText(const QString& wire)
{
    TAmountField::SetWireText(wire.trimmed().isEmpty() ? QStringLiteral("0") : wire);
}

// ---- combos ----------------------------------------------------------------------------------------------------

QString ComboValue(const QComboBox* combo)
{
    // A null combo and a combo without a selection both give an empty string, so a block without
    // an optional list can be asked as well.
    if (!combo || combo->currentIndex() < 0)
        return QString();
    return combo->currentData().toString();
}

bool SetComboValue(QComboBox* combo, const QString& value)
{
    if (!combo)
        return false;
    // Values are compared as text and the first match wins if two items carry the same value.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == value) {
            combo->setCurrentIndex(i);
            return true;
        }
    // The earlier selection stays when nothing matches. Read ignores this result, so a value
    // unknown to a list leaves that list where it was.
    return false;
}

// ---- TCommissionBlock ------------------------------------------------------------------------------------------

namespace {

// Returns the widget with its own type, so creating, naming and assigning it fit in one expression
// without a cast.
template <class T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QComboBox* combo(QWidget* parent, const QString& name)
{
    auto* c = named(new QComboBox(parent), name);
    // The width follows the minimum length of 14 characters instead of the longest item, so long
    // entries do not stretch the form.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(14);
    return c;
}

TAmountEdit* amount(QWidget* parent, const QString& name, const QString& caption)
{
    auto* e = named(new TAmountEdit(caption, parent), name);
    e->setMaximumWidth(110);
    return e;
}

} // namespace

// Control names are put together from the stem: a stem of "Pay" gives "blkPay", "rbPayFormula" and
// "edtPayPersent". Optional parts that the setup leaves out keep their null pointers, so other
// methods must test the pointer or the setup flag before using them.
TCommissionBlock::TCommissionBlock(const TCommissionBlockSetup& setup, QWidget* parent)
    : QWidget(parent)
    , FSetup(setup)
{
    const QString& s = FSetup.Stem;
    setObjectName(QStringLiteral("blk") + s);
    auto* layout = new QVBoxLayout(this);

    rbAsHow = named(new QRadioButton(FSetup.Reward ? QStringLiteral("Не выплачивать") : QStringLiteral("Не взимать"), this),
                    QStringLiteral("rb") + s + QStringLiteral("AsHow"));
    rbFormula = named(new QRadioButton(QStringLiteral("Рассчитывать по формуле:"), this),
                      QStringLiteral("rb") + s + QStringLiteral("Formula"));
    auto* mode = new QButtonGroup(this);
    mode->addButton(rbAsHow);
    mode->addButton(rbFormula);
    layout->addWidget(rbAsHow);
    layout->addWidget(rbFormula);

    pnlFormula = named(new QWidget(this), QStringLiteral("pnl") + s + QStringLiteral("Formula"));
    auto* grid = new QGridLayout(pnlFormula);
    grid->setContentsMargins(20, 0, 0, 0);
    // The counter moves on with the last widget of each line, so a label and its input share a row
    // and the optional last row needs no fixed number.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Процент:"), pnlFormula), row, 0);
    edtPersent = amount(pnlFormula, QStringLiteral("edt") + s + QStringLiteral("Persent"), QStringLiteral("Процент"));
    // Replaces the open range from the TAmountEdit constructor: a percent must lie between 0 and
    // 100.
    edtPersent->SetRange(Decimal(), Decimal::fromInt(100));
    cbPercentType = combo(pnlFormula, QStringLiteral("cb") + s + QStringLiteral("PercentType"));
    cbPercentRule = combo(pnlFormula, QStringLiteral("cb") + s + QStringLiteral("PercentRule"));
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(edtPersent);
    percentRow->addWidget(cbPercentType, 1);
    percentRow->addWidget(cbPercentRule, 1);
    grid->addLayout(percentRow, row++, 1);

    grid->addWidget(new QLabel(QStringLiteral("Дополнительная сумма к комиссии:"), pnlFormula), row, 0);
    edtPlus = amount(pnlFormula, QStringLiteral("edt") + s + QStringLiteral("Plus"), QStringLiteral("Дополнительная сумма к комиссии"));
    cbPlusCurr = combo(pnlFormula, QStringLiteral("cb") + s + QStringLiteral("PlusCurr"));
    auto* plusRow = new QHBoxLayout;
    plusRow->addWidget(edtPlus);
    plusRow->addWidget(cbPlusCurr, 2);
    grid->addLayout(plusRow, row++, 1);

    chkMin = named(new QCheckBox(QStringLiteral("Ограничить минимальную сумму комиссии:"), pnlFormula),
                   QStringLiteral("chk") + s + QStringLiteral("Min"));
    edtMin = amount(pnlFormula, QStringLiteral("edt") + s + QStringLiteral("Min"), QStringLiteral("Минимальная сумма комиссии"));
    chkMax = named(new QCheckBox(QStringLiteral("Макс. сумму:"), pnlFormula), QStringLiteral("chk") + s + QStringLiteral("Max"));
    edtMax = amount(pnlFormula, QStringLiteral("edt") + s + QStringLiteral("Max"), QStringLiteral("Максимальная сумма комиссии"));
    grid->addWidget(chkMin, row, 0);
    auto* boundsRow = new QHBoxLayout;
    boundsRow->addWidget(edtMin);
    boundsRow->addSpacing(12);
    boundsRow->addWidget(chkMax);
    boundsRow->addWidget(edtMax);
    boundsRow->addStretch();
    grid->addLayout(boundsRow, row++, 1);

    grid->addWidget(new QLabel(QStringLiteral("Округление:"), pnlFormula), row, 0);
    cbRound = combo(pnlFormula, QStringLiteral("cb") + s + QStringLiteral("Round"));
    grid->addWidget(cbRound, row++, 1);
    if (FSetup.CalcType) {
        grid->addWidget(new QLabel(QStringLiteral("Порядок удержания комиссии:"), pnlFormula), row, 0);
        cbCalcType = combo(pnlFormula, QStringLiteral("cb") + s + QStringLiteral("CalcType"));
        grid->addWidget(cbCalcType, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(pnlFormula);

    if (FSetup.Export) {
        gbExport = named(new QGroupBox(QStringLiteral(" Добавление комиссии за экспорт шлюза "), this),
                         QStringLiteral("gbExport") + s);
        auto* ex = new QVBoxLayout(gbExport);
        rbExportEnabled = named(new QRadioButton(QStringLiteral("Комиссия за экспорт шлюза включена"), gbExport),
                                QStringLiteral("rbExport") + s + QStringLiteral("Enabled"));
        pnlExcess = named(new QWidget(gbExport), QStringLiteral("pnlExcess") + s);
        auto* excess = new QVBoxLayout(pnlExcess);
        excess->setContentsMargins(20, 0, 0, 0);
        excess->addWidget(new QLabel(
            QStringLiteral("В случае превышения комиссии за экспорт шлюза суммы комиссии с клиента:"), pnlExcess));
        rbUpClient = named(new QRadioButton(QStringLiteral("Увеличить комиссию с клиента"), pnlExcess),
                           QStringLiteral("rbUp") + s);
        rbExportLoss = named(new QRadioButton(QStringLiteral("Отнести на убыток"), pnlExcess),
                             QStringLiteral("rbExport") + s + QStringLiteral("Loss"));
        rbExportError = named(new QRadioButton(QStringLiteral("Выдать ошибку"), pnlExcess),
                              QStringLiteral("rbExport") + s + QStringLiteral("Error"));
        // A group of its own lets one excess choice stay checked independently of the choice
        // between the two export modes.
        auto* excessGroup = new QButtonGroup(this);
        for (QRadioButton* rb : {rbUpClient, rbExportLoss, rbExportError}) {
            excessGroup->addButton(rb);
            excess->addWidget(rb);
        }
        rbAddWithClientSum = named(
            new QRadioButton(QStringLiteral("Добавлять комиссию за экспорт шлюза к сумме комиссии с клиента"), gbExport),
            QStringLiteral("rbAdd") + s + QStringLiteral("WithClientSum"));
        // These two exclude each other although the excess panel is placed between them in the
        // layout.
        auto* addGroup = new QButtonGroup(this);
        addGroup->addButton(rbExportEnabled);
        addGroup->addButton(rbAddWithClientSum);
        ex->addWidget(rbExportEnabled);
        ex->addWidget(pnlExcess);
        ex->addWidget(rbAddWithClientSum);
        layout->addWidget(gbExport);
        // One connection is enough: within the exclusive group, checking the other button unchecks
        // this one and so toggles it too. The same holds for rbFormula below.
        connect(rbExportEnabled, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    }

    auto* commentRow = new QHBoxLayout;
    commentRow->addWidget(new QLabel(QStringLiteral("Комментарий пользователю:"), this));
    edtComent = named(new QLineEdit(this), QStringLiteral("edt") + s + QStringLiteral("Coment"));
    commentRow->addWidget(edtComent, 1);
    layout->addLayout(commentRow);
    layout->addStretch();

    connect(rbFormula, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(chkMin, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(chkMax, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    // Comes last because it touches controls from every part of the block. The lists are still
    // empty, so its list choices take effect only if it is called again after they are filled.
    SetDefaults();
}

// A name from the setup's table wins over the composed one. Without an entry, prefix
// "pay_commission" and suffix "percent" give "pay_commission_percent".
QString TCommissionBlock::WireName(const QString& suffix) const
{
    const auto it = FSetup.Names.constFind(suffix);
    if (it != FSetup.Names.constEnd())
        return it.value();
    return FSetup.Prefix + QLatin1Char('_') + suffix;
}

// The currency list is not offered here: "curr" gives null although the block has a combo for it.
QComboBox* TCommissionBlock::KeywordCombo(const QString& suffix) const
{
    if (suffix == QLatin1String("percent_type"))
        return cbPercentType;
    if (suffix == QLatin1String("percent_rule"))
        return cbPercentRule;
    if (suffix == QLatin1String("rounding"))
        return cbRound;
    if (suffix == QLatin1String("calc_type"))
        return cbCalcType;
    return nullptr;
}

// Uses the same flag as the constructor, so every suffix returned here has a combo in
// KeywordCombo.
QStringList TCommissionBlock::KeywordSuffixes() const
{
    QStringList out{QStringLiteral("percent_type"), QStringLiteral("percent_rule"), QStringLiteral("rounding")};
    if (FSetup.CalcType)
        out.append(QStringLiteral("calc_type"));
    return out;
}

void TCommissionBlock::SetDefaults()
{
    rbAsHow->setChecked(true);
    // cbCalcType is null in blocks without that part, and an empty list has no first item to
    // select.
    for (QComboBox* c : {cbPercentType, cbPercentRule, cbRound, cbCalcType})
        if (c && c->count() > 0)
            c->setCurrentIndex(0);
    // Falls back to the first currency when the list has no item with the value "-1".
    if (!SetComboValue(cbPlusCurr, QStringLiteral("-1")) && cbPlusCurr->count() > 0)
        cbPlusCurr->setCurrentIndex(0);
    for (TAmountEdit* e : {edtPersent, edtPlus, edtMin, edtMax})
        e->SetValue(Decimal());
    chkMin->setChecked(false);
    chkMax->setChecked(false);
    edtComent->clear();
    if (FSetup.Export) {
        // Adding to the client's sum disables the excess panel, yet one of its buttons is preset
        // so that a choice exists once the user switches to the other mode.
        rbAddWithClientSum->setChecked(true);
        rbUpClient->setChecked(true);
    }
    // A button that already had the wanted state emits no toggle, so the enabled states must be
    // brought up to date explicitly.
    updateEnabled();
}

void TCommissionBlock::Read(const std::function<QString(const QString& wireName)>& value)
{
    // Looks a value up by suffix through WireName. For "active" only "1" selects the formula; an
    // empty or different value means that no commission is taken.
    const auto v = [&](const char* suffix) { return value(WireName(QLatin1String(suffix))); };
    (v("active") == QLatin1String("1") ? rbFormula : rbAsHow)->setChecked(true);
    edtPersent->SetWireText(v("percent"));
    edtPlus->SetWireText(v("plusmoney"));
    // A bound counts as set only when its text is not blank and its amount is not zero: "15.00"
    // checks the box, "0.00" leaves it clear. This mirrors Write, which sends "0.00" for a cleared
    // box. The text must be loaded first because IsZero reads the field.
    const auto bound = [](TAmountEdit* edit, QCheckBox* box, const QString& wire) {
        edit->SetWireText(wire);
        box->setChecked(!wire.trimmed().isEmpty() && !edit->IsZero());
    };
    bound(edtMin, chkMin, v("minlimit"));
    bound(edtMax, chkMax, v("maxlimit"));
    SetComboValue(cbPercentType, v("percent_type"));
    SetComboValue(cbPercentRule, v("percent_rule"));
    SetComboValue(cbPlusCurr, v("curr"));
    SetComboValue(cbRound, v("rounding"));
    if (cbCalcType)
        SetComboValue(cbCalcType, v("calc_type"));
    edtComent->setText(v("comment"));
    // Only "1" selects adding to the client's sum; a missing value selects the other mode.
    if (FSetup.Export) {
        (v("add_export_commission") == QLatin1String("1") ? rbAddWithClientSum : rbExportEnabled)->setChecked(true);
        TExcessChoice{rbUpClient, rbExportLoss, rbExportError}.Show(v("excess_export_commission"), rbAddWithClientSum);
    }
    updateEnabled();
}

// Sends the formula values even when the block is switched off; only "active" tells the
// difference. A bound depends on its box: with 5 in edtMin and chkMin clear, "minlimit" goes out
// as "0.00".
void TCommissionBlock::Write(const IHybridArrayPtr& params) const
{
    const auto set = [&](const char* suffix, const QString& text) {
        params->SetItems(WireName(QLatin1String(suffix)), text);
    };
    set("rounding", ComboValue(cbRound));
    set("comment", edtComent->text());
    set("active", ByFormula() ? QStringLiteral("1") : QStringLiteral("0"));
    set("maxlimit", chkMax->isChecked() ? edtMax->WireText() : QStringLiteral("0.00"));
    set("minlimit", chkMin->isChecked() ? edtMin->WireText() : QStringLiteral("0.00"));
    set("percent", edtPersent->WireText());
    set("percent_rule", ComboValue(cbPercentRule));
    set("percent_type", ComboValue(cbPercentType));
    set("plusmoney", edtPlus->WireText());
    set("curr", ComboValue(cbPlusCurr));
    if (cbCalcType)
        set("calc_type", ComboValue(cbCalcType));
    // The excess choice matters only when the commission is not simply added, so its value is sent
    // empty in that case.
    if (FSetup.Export) {
        const bool add = rbAddWithClientSum->isChecked();
        set("add_export_commission", add ? QStringLiteral("1") : QStringLiteral("0"));
        const TExcessChoice excess{rbUpClient, rbExportLoss, rbExportError};
        set("excess_export_commission", add ? QString() : excess.Code());
    }
}

bool TCommissionBlock::ByFormula() const
{
    return rbFormula->isChecked();
}

void TCommissionBlock::SetCaption(const QString& caption)
{
    const QString of = caption + QStringLiteral(": ");
    edtPersent->SetCaption(of + QStringLiteral("процент"));
    edtPlus->SetCaption(of + QStringLiteral("дополнительная сумма"));
    edtMin->SetCaption(of + QStringLiteral("минимальная сумма"));
    edtMax->SetCaption(of + QStringLiteral("максимальная сумма"));
}

// The chain stops at the first refused input, so at most one message appears. Bounds with a
// cleared box are skipped because Write does not send their text, while percent and additional sum
// are checked even when the formula is off. The local string is only a place for Take to write to;
// Write reads the fields again.
bool TCommissionBlock::Take()
{
    QString wire;
    return edtPersent->Take(wire) && edtPlus->Take(wire) && (!chkMin->isChecked() || edtMin->Take(wire))
           && (!chkMax->isChecked() || edtMax->Take(wire));
}

// Disabling the formula panel disables everything inside it. The bound inputs also need their own
// box checked, so with the formula on and chkMin clear edtMin stays disabled. The comment field
// lies outside the panel and can be edited in both modes.
void TCommissionBlock::updateEnabled()
{
    const bool formula = ByFormula();
    pnlFormula->setEnabled(formula);
    edtMin->setEnabled(formula && chkMin->isChecked());
    edtMax->setEnabled(formula && chkMax->isChecked());
    if (FSetup.Export) {
        gbExport->setEnabled(formula);
        rbExportEnabled->setEnabled(formula);
        rbAddWithClientSum->setEnabled(formula);
        // The excess choices apply only in the mode where the export commission is not added to
        // the client's sum.
        pnlExcess->setEnabled(formula && rbExportEnabled->isChecked());
    }
}
