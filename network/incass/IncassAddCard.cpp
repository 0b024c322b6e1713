/*
 * Runs two small modal dialogs, one for a card number or range of cards and one for a cassette's
 * nominal and note count. In both, Apply checks the input and calls accept() only when it passes,
 * so values should be read after Execute() returned true. RunIncassAddCard wraps the card dialog
 * for a TIncassCardEntry and writes to the entry only on acceptance. The cassette dialog keeps no
 * separate sum: the amount is worked out again from nominal and count whenever either changes.
 */
#include "network/incass/IncassAddCard.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "network/incass/IncassKit.h"
#include "shell/Named.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// A whole number in the signed 64-bit range, as the card numbers must be.
bool IsWhole64(const QString& text)
{
    // Empty text, letters and values beyond 64 bits clear ok, while a leading sign is accepted.
    // The edits hold at most 16 characters, so 9999999999999999 is the largest number typed there
    // and is far from overflowing.
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

QHBoxLayout* ButtonRow(QPushButton* apply, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(cancel);
    return row;
}

} // namespace

// ---- One card -----------------------------------------------------------------------------------------

TfrmIncassAddCard::TfrmIncassAddCard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIncassAddCard"));
    setWindowTitle(QStringLiteral("Добавление карты"));
    edtNumber = Named(new QLineEdit(this), "edtNumber");
    edtNumber->setMaxLength(16);
    chkDiapason = Named(new QCheckBox(QStringLiteral("Добавить диапазон карт:"), this), "chkDiapason");
    lblLastNumber = Named(new QLabel(QStringLiteral("Последний номер диапазона"), this), "lblLastNumber");
    edtLastNumber = Named(new QLineEdit(this), "edtLastNumber");
    edtLastNumber->setMaxLength(16);
    btnApply = Named(new QPushButton(QStringLiteral("Применить"), this), "btnApply");
    btnApply->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "btnCancel");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Номер карты (16 цифр):"), this));
    layout->addWidget(edtNumber);
    layout->addWidget(chkDiapason);
    layout->addWidget(lblLastNumber);
    layout->addWidget(edtLastNumber);
    layout->addLayout(ButtonRow(btnApply, btnCancel));
    setMinimumWidth(300);

    connect(chkDiapason, &QCheckBox::toggled, this, [this] { UpdateRange(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // toggled fires only on a change, so the starting state, with the range fields disabled, has
    // to be set by hand.
    UpdateRange();
}

void TfrmIncassAddCard::UpdateRange()
{
    const bool on = chkDiapason->isChecked();
    lblLastNumber->setEnabled(on);
    edtLastNumber->setEnabled(on);
}

void TfrmIncassAddCard::ApplyClick()
{
    if (!IsWhole64(edtNumber->text())) {
        ShowError(QStringLiteral("Номер карты должен быть целым числом."));
        return;
    }
    // The last number matters only for a range; text left in the disabled edit must not stop a
    // single card from being accepted.
    if (chkDiapason->isChecked() && !IsWhole64(edtLastNumber->text())) {
        ShowError(QStringLiteral("Последний номер диапазона должен быть целым числом."));
        return;
    }
    // An unset Check counts as no refusal; calling an empty std::function would throw. It runs
    // after both parses, so it can rely on numbers that read.
    if (const QString refusal = Check ? Check() : QString(); !refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    accept();
}

bool TfrmIncassAddCard::Execute() { return exec() == QDialog::Accepted; }
bool TfrmIncassAddCard::GetDiapason() const { return chkDiapason->isChecked(); }
QString TfrmIncassAddCard::GetNumber() const { return edtNumber->text(); }
// Returns whatever the edit holds even when the range box is off, so look at GetDiapason() before
// using it.
QString TfrmIncassAddCard::GetLastNumber() const { return edtLastNumber->text(); }
void TfrmIncassAddCard::SetNumber(const QString& number) { edtNumber->setText(number); }

bool RunIncassAddCard(TIncassCardEntry& entry, QWidget* parent)
{
    TfrmIncassAddCard d(parent);
    d.SetNumber(entry.Number);
    // A disabled box stays unchecked, so such an entry comes back with Diapason false.
    d.chkDiapason->setEnabled(entry.RangeEnabled);
    // The lambda holds references to d and entry, which is sound because both outlive the modal
    // run. It tests a copy, so the caller's entry keeps its old values while the dialog is open,
    // and fields not typed here reach the check unchanged.
    if (entry.Check)
        d.Check = [&d, &entry] {
            TIncassCardEntry typed = entry;
            typed.Number = d.GetNumber();
            typed.Diapason = d.GetDiapason();
            typed.LastNumber = d.GetLastNumber();
            return entry.Check(typed);
        };
    // On cancel the entry is left exactly as the caller passed it.
    if (!d.Execute())
        return false;
    entry.Number = d.GetNumber();
    entry.Diapason = d.GetDiapason();
    entry.LastNumber = d.GetLastNumber();
    return true;
}

// ---- One cassette -------------------------------------------------------------------------------------

TfrmIncassAddCassete::TfrmIncassAddCassete(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIncassAddCassete"));
    setWindowTitle(QStringLiteral("Добавление кассеты"));
    edtId = Named(new QLineEdit(this), "edtId");
    edtId->setReadOnly(true);
    cbNominal = Named(new QComboBox(this), "cbNominal");
    for (int nominal : incass::OlderNominals())
        ComboAddItem(cbNominal, QString::number(nominal), QString::number(nominal));
    // Adding the first item to an empty combo selects it, so the selection is removed again;
    // otherwise the dialog would open with a nominal nobody chose.
    cbNominal->setCurrentIndex(-1);
    // A count of notes: a whole number, none when left empty.
    edtCount = NewAmountField(this, "edtCount", QStringLiteral("Количество"), TAmountField::TKind::Whole);
    edtCount->SetOptional(true);
    // The upper bound is the largest int because Count() narrows the value to int.
    edtCount->SetRange(Decimal(), Decimal::fromInt(std::numeric_limits<int>::max()));
    edtSum = Named(new QLineEdit(this), "edtSum");
    edtSum->setReadOnly(true);
    btnApply = Named(new QPushButton(QStringLiteral("Применить"), this), "btnApply");
    btnApply->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "btnCancel");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ID кассеты:"), edtId);
    form->addRow(QStringLiteral("Номинал:"), cbNominal);
    form->addRow(QStringLiteral("Количество:"), edtCount);
    form->addRow(QStringLiteral("Сумма:"), edtSum);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow(btnApply, btnCancel));
    setMinimumWidth(300);

    connect(cbNominal, &QComboBox::currentIndexChanged, this, [this] { UpdateSum(); });
    connect(edtCount, &QLineEdit::textChanged, this, [this] { UpdateSum(); });
    // Take only decides here whether the dialog may close; its text is dropped and callers read
    // Count() instead. The nominal is not tested, so it may still be 0 after acceptance.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        QString count;
        if (edtCount->Take(count))
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateSum();
}

QString TfrmIncassAddCassete::CasseteID() const { return edtId->text(); }
void TfrmIncassAddCassete::SetCasseteID(const QString& id) { edtId->setText(id); }

int TfrmIncassAddCassete::Nominal() const
{
    return cbNominal->currentIndex() < 0 ? 0 : ComboGetValue(cbNominal).toInt();
}

void TfrmIncassAddCassete::SetNominal(int nominal)
{
    // findData gives -1 for a nominal outside the list, which clears the selection:
    // SetNominal(200) leaves Nominal() at 0, since OlderNominals() has no 200.
    cbNominal->setCurrentIndex(nominal == 0 ? -1 : cbNominal->findData(QString::number(nominal)));
    UpdateSum();
}

int TfrmIncassAddCassete::Count() const
{
    QString wire, error;
    // Value() may be dereferenced below only after the text has read and is not empty; an empty
    // optional field reads successfully but holds no number.
    if (!edtCount->Read(wire, error) || wire.isEmpty())
        return 0;
    // raw() is the value multiplied by Scale, so a count of 25 is stored as 25 × Scale and the
    // division gives back 25.
    return int(edtCount->Value()->raw() / Decimal::Scale);
}

void TfrmIncassAddCassete::SetCount(int count)
{
    edtCount->setText(count == 0 ? QString() : QString::number(count));
    UpdateSum();
}

QString TfrmIncassAddCassete::Amount() const { return incass::WholeAmountText(Nominal(), Count()); }

// Writes only to edtSum, whose signals are not connected here, so the update cannot trigger
// itself.
void TfrmIncassAddCassete::UpdateSum() { edtSum->setText(Amount()); }

bool TfrmIncassAddCassete::Execute() { return exec() == QDialog::Accepted; }
