#pragma once

#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One field of the notification form: a text field whose placeholder is the field's name, and the add
// and remove buttons (not used by this dialog).
class TNotifyFieldBlock : public QFrame
{
    Q_OBJECT
public:
    TNotifyFieldBlock(const QString& caption, const QString& text, QWidget* parent);

    QLineEdit* edtField = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnDelete = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// "Настройка формы уведомлений": the payment form of a NOTIFY field and the values of its fields.
class TFmFieldNotify : public QDialog
{
    Q_OBJECT
public:
    explicit TFmFieldNotify(TOperationType OperationType, QWidget* parent = nullptr);

    // The opening: the form of the value and its fields, filled from the value's field values.
    void SetValue(const QString& Value);
    // The form's fields from "get_form_fields", filled in order from `values`; nothing without a form.
    void LoadFields(const QStringList& values);
    // The button of "Форма:": the forms picker; another form replaces the fields.
    void ChooseForm();
    // "Ок": the value from the form and the filled fields.
    void btnOkClick();

    const QString& Value() const { return FValue; }
    TOperationType OperationType() const { return FOperationType; }
    const QList<TNotifyFieldBlock*>& Blocks() const { return FBlocks; }

    QLineEdit* ceForms = nullptr;
    QToolButton* btnForms = nullptr;
    QScrollArea* sbFields = nullptr;
    QPushButton* btnOk = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ClearBlocks();

    QString FValue;
    TOperationType FOperationType;
    QList<TNotifyFieldBlock*> FBlocks;
    QVBoxLayout* FFieldsLayout = nullptr;
};

// Edits a NOTIFY value. Result: the new value after "Ок" (true), the given Value when the dialog was
// closed otherwise (false).
bool GetNotifyForm(const QString& Value, TOperationType OperationType, QString& Result, QWidget* parent = nullptr);

// The value format: the form number, then, when there are field values, ":" and each value's Base64
// (of its 1251 bytes), joined by ":".
QString MakeNotifyValue(const QString& form, const QStringList& fieldValues);
// The reverse: the form number and the decoded field values; a part that is not Base64 is kept as it is.
void SplitNotifyValue(const QString& value, QString& form, QStringList& fieldValues);
// The value as the registration data shows it: the form number and the decoded field values joined by
// ":"; a value without field values as it is.
QString NotifyValueText(const QString& value);
