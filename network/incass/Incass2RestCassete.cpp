/*
 * Shows one cassette in a modal-style form: its nominal, four note counts and an amount beside
 * each, with only the hand count and the remark open to typing. The caller fills it through the
 * setters and reads the results back through the getters. Every amount is derived from the
 * selected nominal and its own count, so a change of either rewrites it. Three counts are kept in
 * fields as well as shown, while the hand count lives only in its box and is parsed on demand.
 */
#include "network/incass/Incass2RestCassete.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "network/incass/IncassKit.h"
#include "shell/dialogs/AmountField.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kHint = QStringLiteral("Допустимо использование % и ?");

} // namespace

// Signals are connected only after all boxes exist and hold their first values, so filling the
// nominals and the hand count here triggers no recalculation into a box not yet created.
TfmIncass2RestCassete::TfmIncass2RestCassete(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2RestCassete"));
    setWindowTitle(QStringLiteral("Изменение данных по кассете"));
    auto edit = [this](const char* name, bool editable) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(!editable);
        if (!editable) {
            // The palette is a copy, so the changed colour takes effect only once it is set back
            // on the box.
            QPalette p = e->palette();
            p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
            e->setPalette(p);
        }
        return e;
    };
    edtCasseteID = edit("edtCasseteID", false);
    cbNominal = new QComboBox(this);
    cbNominal->setObjectName(QStringLiteral("cbNominal"));
    // Disabled for the user; the selection changes through SetNominal.
    cbNominal->setEnabled(false);
    for (int n : incass::CurrentNominals())
        ComboAddItem(cbNominal, QString::number(n), QString::number(n));
    // A combo box selects its first item when one is added to an empty list; this returns it to no
    // selection, which GetNominal reports as 0.
    cbNominal->setCurrentIndex(-1);
    edtCount = edit("edtCount", false);
    edtAmount = edit("edtAmount", false);
    edtLastCount = edit("edtLastCount", false);
    edtLastAmount = edit("edtLastAmount", false);
    edtCountDevice = edit("edtCountDevice", false);
    edtAmountDevice = edit("edtAmountDevice", false);
    edtCountFact = NewAmountField(this, "edtCountFact", QStringLiteral("Количество (Фактическое состояние)"),
                                  TAmountField::TKind::Whole);
    // The upper bound is the largest int because GetCountFact narrows the value to int.
    edtCountFact->SetRange(Decimal(), Decimal::fromInt(std::numeric_limits<int>::max()));
    edtCountFact->setText(QStringLiteral("0"));
    // Only the box that is typed into carries the hint; the figures shown read-only take no typing.
    edtCountFact->setToolTip(kHint);
    edtAmountFact = edit("edtAmountFact", false);
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setMaximumHeight(70);
    lblLoad = new QLabel(this);
    lblLoad->setObjectName(QStringLiteral("lblLoad"));
    lblUnLoad = new QLabel(this);
    lblUnLoad->setObjectName(QStringLiteral("lblUnLoad"));
    btnApply = new QPushButton(QStringLiteral("Применить"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The text Take returns is not used here; its success alone decides whether the dialog closes,
    // and the caller then reads GetCountFact.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        QString count;
        if (edtCountFact->Take(count))
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    // Advanced only with the last widget of each line, so that a caption and its boxes share one
    // grid row.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("ID кассеты:"), this), row, 0);
    grid->addWidget(edtCasseteID, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Номинал:"), this), row, 0);
    grid->addWidget(cbNominal, row++, 1);
    const std::pair<const char*, std::pair<QLineEdit*, QLineEdit*>> rows[] = {
        {"Количество (Загружено):", {edtCount, edtAmount}},
        {"Количество (Счетчик на сервере):", {edtLastCount, edtLastAmount}},
        {"Количество (Счетчик на Банкомате):", {edtCountDevice, edtAmountDevice}},
        {"Количество (Фактическое состояние):", {edtCountFact, edtAmountFact}}};
    for (const auto& [caption, boxes] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(boxes.first, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Сумма:"), this), row, 2);
        grid->addWidget(boxes.second, row++, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("Комментарий:"), this), row, 0, Qt::AlignTop);
    grid->addWidget(mComment, row++, 1, 1, 3);
    grid->addWidget(lblLoad, row++, 0, 1, 4);
    grid->addWidget(lblUnLoad, row++, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The hand count keeps its own amount; the nominal drives them all.
    connect(edtCountFact, &QLineEdit::textChanged, this, [this] { Recompute(GetCountFact(), edtAmountFact); });
    connect(cbNominal, &QComboBox::currentIndexChanged, this, [this] { RecomputeAll(); });
    RecomputeAll();
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmIncass2RestCassete::Recompute(int count, QLineEdit* amount)
{
    amount->setText(incass::WholeAmountText(GetNominal(), count));
}

void TfmIncass2RestCassete::RecomputeAll()
{
    // These three come from the stored fields; the hand count has no field and is read from its
    // box.
    Recompute(FCount, edtAmount);
    Recompute(FLastCount, edtLastAmount);
    Recompute(FCountDevice, edtAmountDevice);
    Recompute(GetCountFact(), edtAmountFact);
}

void TfmIncass2RestCassete::SetCasseteID(const QString& id) { edtCasseteID->setText(id); }
QString TfmIncass2RestCassete::GetCasseteID() const { return edtCasseteID->text(); }

// 0 clears the selection. A nominal missing from the list is added first: 25, if absent, becomes
// an item "25" and is then selected. The lookup uses text because the items are added with their
// number as text.
void TfmIncass2RestCassete::SetNominal(int n)
{
    if (n == 0) {
        cbNominal->setCurrentIndex(-1);
    } else {
        const QString value = QString::number(n);
        if (cbNominal->findData(value) < 0)
            ComboAddItem(cbNominal, value, value);
        cbNominal->setCurrentIndex(cbNominal->findData(value));
    }
    // Needed even with the signal connected, since an unchanged index emits nothing.
    RecomputeAll();
}

int TfmIncass2RestCassete::GetNominal() const
{
    return cbNominal->currentIndex() < 0 ? 0 : StrToInteger(cbNominal->currentData().toString());
}

// The setters may come in any order relative to SetNominal: a count set first is kept in its field
// and its amount is rewritten once the nominal is known.
void TfmIncass2RestCassete::SetCount(int n)
{
    FCount = n;
    edtCount->setText(QString::number(n));
    Recompute(n, edtAmount);
}

void TfmIncass2RestCassete::SetLastCount(int n)
{
    FLastCount = n;
    edtLastCount->setText(QString::number(n));
    Recompute(n, edtLastAmount);
}

void TfmIncass2RestCassete::SetCountDevice(int n)
{
    FCountDevice = n;
    edtCountDevice->setText(QString::number(n));
    Recompute(n, edtAmountDevice);
}

void TfmIncass2RestCassete::SetCountFact(int n) { edtCountFact->setText(QString::number(n)); }

// 0 while the hand count holds no whole number; Apply refuses it then.
int TfmIncass2RestCassete::GetCountFact() const
{
    QString wire, error;
    if (!edtCountFact->Read(wire, error))
        return 0;
    // Value is dereferenced only after Read has succeeded. The raw number is the count times
    // Scale, so 25 is held as 25 * Scale and the division gives 25 back.
    return int(edtCountFact->Value()->raw() / Decimal::Scale);
}
void TfmIncass2RestCassete::SetComment(const QString& text) { mComment->setPlainText(text); }
QString TfmIncass2RestCassete::GetComment() const { return mComment->toPlainText(); }
// This label and the next stay blank until their text is set.
void TfmIncass2RestCassete::SetLoadInfo(const QString& text) { lblLoad->setText(text); }
void TfmIncass2RestCassete::SetUnLoadInfo(const QString& text) { lblUnLoad->setText(text); }
