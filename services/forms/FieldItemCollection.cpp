/*
 * Edits one choice of a list field in a modal dialog and writes it to the choices table.
 * EditItemCollection drives it: the constructor loads the boxes from the current record when
 * editing, btnSaveClick accepts the dialog only when code and value are filled, and only then does
 * WriteChoice touch the table, so closing the dialog any other way leaves the records as they
 * were. The table is held by reference and must outlive the dialog. WriteChoice acts on the
 * table's current record, so that record must not move while the dialog is open.
 */
#include "services/forms/FieldItemCollection.h"

#include "core/service/MessageBoxes.h"
#include "platform/MemTable.h"
#include "services/forms/TransactFields.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/RequiredInput.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* helpButton(QWidget* parent, const QString& name, const QString& text)
{
    // The text is captured by value because the lambda outlives the argument; with the parent as
    // context, the connection ends when either object goes.
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("?"));
    QObject::connect(b, &QToolButton::clicked, parent, [text] { ShowInfo(text); });
    return b;
}

QWidget* withHelp(QWidget* parent, QWidget* edit, QToolButton* help)
{
    // Adding both widgets to the layout hands them over to the box, whatever parent they were
    // created with; stretch 1 gives the spare width to the edit.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    row->addWidget(help);
    return box;
}

// A column the table lacks is skipped, so the same write works for tables with fewer columns.
void setIfPresent(TMemTable& table, const QString& field, const QString& value)
{
    const int f = table.FindField(field);
    if (f >= 0)
        table.SetValue(f, value);
}

} // namespace

TfmFieldItemCollection::TfmFieldItemCollection(TMemTable& choices, const QString& field, TOperationType mode,
                                               QWidget* parent)
    : QDialog(parent), FChoices(choices), FField(field), FMode(mode)
{
    setObjectName(QStringLiteral("fmFieldItemCollection"));
    setWindowTitle(QStringLiteral("Вариант списка"));
    auto* form = new QFormLayout;
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtMasterValue = new QLineEdit(field, this);
    edtMasterValue->setObjectName(QStringLiteral("edtMasterValue"));
    edtMasterValue->setReadOnly(true);
    edtNextField = new QLineEdit(this);
    edtNextField->setObjectName(QStringLiteral("edtNextField"));
    // A field number or nothing (the next field).
    edtNextField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edtNextField));
    btnHelpMaster = helpButton(this, QStringLiteral("btnHelpMaster"),
                               QStringLiteral("Укажите значение главного поля, при котором этот элемент списка выбора "
                                              "будет отображаться."));
    btnHelpNext = helpButton(this, QStringLiteral("btnHelpNext"),
                             QStringLiteral("Укажите номер поля, на которое перескакивать при выборе этого варианта. "
                                            "Оставьте поле пустым, чтобы перейти к следующему полю."));
    form->addRow(QStringLiteral("Код:"), edtCode);
    MarkRequired(edtCode);
    form->addRow(QStringLiteral("Значение:"), edtValue);
    MarkRequired(edtValue);
    form->addRow(QStringLiteral("Значение мастер-поля:"), withHelp(this, edtMasterValue, btnHelpMaster));
    form->addRow(QStringLiteral("При выборе этого значения\nпереходить к полю №:"),
                 withHelp(this, edtNextField, btnHelpNext));

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TfmFieldItemCollection::btnSaveClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addStretch();
    main->addLayout(buttons);
    resize(420, 200);

    // A new choice starts with empty boxes; editing without a current record does too, which
    // matches WriteChoice appending in that case.
    if (FMode == otEdit && FChoices.Active() && FChoices.RecNo() >= 0) {
        edtCode->setText(FieldText(FChoices, QStringLiteral("num")));
        edtValue->setText(FieldText(FChoices, QStringLiteral("value")));
        edtNextField->setText(FieldText(FChoices, QStringLiteral("next_field")));
    }
}

void TfmFieldItemCollection::btnSaveClick()
{
    const auto missing = [](const QString& box) {
        ShowError(QStringLiteral("%1: %2").arg(QStringLiteral("Необходимо заполнить поле"), box));
    };
    // The checks stop at the first empty box and give it the focus, so with both empty only the
    // code is reported.
    if (edtCode->text().isEmpty()) {
        missing(QStringLiteral("Код"));
        edtCode->setFocus();
        return;
    }
    if (edtValue->text().isEmpty()) {
        missing(QStringLiteral("Значение"));
        edtValue->setFocus();
        return;
    }
    accept();
}

void TfmFieldItemCollection::WriteChoice()
{
    // Edit or Append opens the record, the values go in between and Post completes it. FField is
    // written each time, which ties a new choice to its field.
    if (FMode == otEdit && FChoices.RecNo() >= 0)
        FChoices.Edit();
    else
        FChoices.Append();
    setIfPresent(FChoices, QStringLiteral("num"), edtCode->text());
    setIfPresent(FChoices, QStringLiteral("value"), edtValue->text());
    setIfPresent(FChoices, QStringLiteral("field"), FField);
    setIfPresent(FChoices, QStringLiteral("next_field"), edtNextField->text());
    FChoices.Post();
}

bool EditItemCollection(TMemTable& choices, const QString& field, TOperationType mode, QWidget* parent)
{
    // WriteChoice does not test Active itself, so a closed table has to be turned away here.
    if (!choices.Active())
        return false;
    TfmFieldItemCollection dialog(choices, field, mode, parent);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    dialog.WriteChoice();
    return true;
}
