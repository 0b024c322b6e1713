/*
 * Edits the field conditions of a tariff rule as rows of field number and value, which must all
 * hold together. Load turns the rule's text into rows, the add button appends blank ones, and
 * saving checks the rows in order and turns them back into text. Parsing, row checks and the text
 * format belong to the tariffs helpers; this code handles the widgets and the result.
 */
#include "services/tariffs/AddRuleValue.h"

#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "services/tariffs/TariffModel.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kRefused(255, 255, 196);

// The light yellow of a refused row, or the window's own colours back.
void Colour(QLineEdit* edit, const QColor* colour)
{
    if (!colour) {
        // A default palette sets no colours of its own, so the edit inherits them again. Starting
        // from the edit's current palette would keep the yellow.
        edit->setPalette(QPalette());
        return;
    }
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, *colour);
    edit->setPalette(p);
}

} // namespace

TfmAddRuleValue::TfmAddRuleValue(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddRuleValue"));
    setWindowTitle(QStringLiteral("Условие по значениям полей"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateHeaderBand(QStringLiteral("Применить данное тарифное правило, если..."), this));

    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("sbRows"));
    area->setWidgetResizable(true);
    auto* rows = new QWidget(area);
    FGrid = new QGridLayout(rows);
    // Keeps a few rows together at the top; otherwise the grid would spread them over the whole
    // height of the scroll area.
    FGrid->setAlignment(Qt::AlignTop);
    area->setWidget(rows);
    layout->addWidget(area, 1);

    auto* buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Добавить условие"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    layout->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddRow(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { onSave(); }); });
    resize(520, 220);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmAddRuleValue::AddRow(const QString& num, const QString& value)
{
    // The joining word goes on the previous row only once another follows, so the last row never
    // ends in "и".
    if (!FRows.isEmpty())
        FRows.last().And->setText(QStringLiteral("и"));
    // Serves as both the grid line and the object name suffix, counted from 0: the first row gets
    // edtNum0 and edtValue0.
    const int r = int(FRows.size());
    TRow row;
    row.Num = new QLineEdit(num, FGrid->parentWidget());
    row.Num->setObjectName(QStringLiteral("edtNum%1").arg(r));
    row.Num->setMaximumWidth(90);
    row.Value = new QLineEdit(value, FGrid->parentWidget());
    row.Value->setObjectName(QStringLiteral("edtValue%1").arg(r));
    row.And = new QLabel(FGrid->parentWidget());
    FGrid->addWidget(new QLabel(QStringLiteral("Если поле №"), FGrid->parentWidget()), r, 0);
    FGrid->addWidget(row.Num, r, 1);
    FGrid->addWidget(new QLabel(QStringLiteral("имеет значение"), FGrid->parentWidget()), r, 2);
    FGrid->addWidget(row.Value, r, 3);
    FGrid->addWidget(row.And, r, 4);
    FGrid->setColumnStretch(3, 1);
    FRows.append(row);
    // The dialog grows with its rows, up to a sensible height; the area scrolls beyond.
    if (FRows.size() > 3 && height() < 600)
        resize(width(), height() + row.Num->sizeHint().height() + FGrid->verticalSpacing());
}

// Called once, before the dialog is shown, since it appends to the rows already there. Text that
// cannot be parsed adds no rows and returns false; text without conditions gives one blank row to
// fill in.
bool TfmAddRuleValue::Load(const QString& text, QString& error)
{
    QList<tariffs::TFieldValueItem> items;
    if (!tariffs::ParseFieldValues(text, items, error))
        return false;
    if (items.isEmpty())
        AddRow();
    for (const auto& item : items)
        AddRow(item.Num, item.Value);
    return true;
}

void TfmAddRuleValue::onSave()
{
    // All rows are cleared first, so one corrected since the last attempt does not stay yellow.
    for (const TRow& row : FRows) {
        Colour(row.Num, nullptr);
        Colour(row.Value, nullptr);
    }
    QList<tariffs::TFieldValueItem> items;
    for (int i = 0; i < FRows.size(); ++i) {
        // Outer spaces are dropped from the number but kept in the value: " 5 " is checked and
        // saved as "5", while the value stays as typed.
        const tariffs::TFieldValueItem item{FRows[i].Num->text().trimmed(), FRows[i].Value->text()};
        // The rows are numbered for the user as the dialog shows them, from 1.
        const QString problem = tariffs::FieldValueRowProblem(item, i + 1);
        // Stops at the first refused row. The dialog stays open and FResult is not touched.
        if (!problem.isEmpty()) {
            Colour(FRows[i].Num, &kRefused);
            Colour(FRows[i].Value, &kRefused);
            ShowError(problem);
            return;
        }
        items.append(item);
    }
    FResult = tariffs::FieldValuesText(items);
    accept();
}

// `result` is written only after acceptance, so the caller's text survives a parse error or a
// cancel.
bool RuleList(const QString& text, QString& result, QWidget* parent)
{
    TfmAddRuleValue dialog(parent);
    QString error;
    if (!dialog.Load(text, error)) {
        ShowError(error);
        return false;
    }
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    result = dialog.Result();
    return true;
}
