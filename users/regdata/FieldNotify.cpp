/*
 * Lets the user pick a notification form and fill in its fields, and stores both in one string:
 * the form, then the field values as Base64, separated by colons. SetValue splits such a string
 * and LoadFields asks the server for the form's fields, building one block per row and pairing it
 * with a stored value by position. Picking another form discards the blocks and starts with blank
 * values. The OK handler checks the blocks and writes the new string to FValue, which
 * GetNotifyForm hands to its caller. The format functions at the top do not depend on the dialog.
 */
#include "users/regdata/FieldNotify.h"

#include "core/service/FieldCaption.h"
#include "core/service/MessageBoxes.h"
#include "platform/Codepage.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/SelectForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Marks the field that stopped the OK handler, whether it is empty or holds a character that
// cannot be encoded.
const QColor kEmptyFieldColor(255, 255, 196);

// Decoding is strict, so a part that is not valid Base64 is returned as it stands: "MTIz" becomes
// "123", while "a-b" stays "a-b". A character outside Latin-1 turns into "?" in the conversion,
// which is not a Base64 character either, so such text is also kept.
QString DecodePart(const QString& part)
{
    const auto decoded = QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? Cp1251::toUnicode(*decoded) : part;
}

// An invalid colour means "remove the mark": the background returns to that of the default
// palette.
void SetFieldColor(QLineEdit* edit, const QColor& color)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, color.isValid() ? color : QPalette().color(QPalette::Base));
    edit->setPalette(palette);
}

} // namespace

// ---- Value format -------------------------------------------------------------------------------

QString MakeNotifyValue(const QString& form, const QStringList& fieldValues)
{
    QStringList parts;
    for (const QString& v : fieldValues)
        parts.append(QString::fromLatin1(Cp1251::fromUnicodeLossy(v).toBase64())); // checked by the dialog first
    // Form "F1" with the value "12" gives "F1:MTI=". Base64 has no colon, so a colon inside a
    // value cannot be mistaken for a separator. Without values the result is the form alone, with
    // no trailing colon.
    return parts.isEmpty() ? form : form + QLatin1Char(':') + parts.join(QLatin1Char(':'));
}

// Reverses MakeNotifyValue: "F1:MTI=:MTIz" gives the form "F1" and the values "12" and "123". An
// empty string gives an empty form and no values. The form part is not decoded.
void SplitNotifyValue(const QString& value, QString& form, QStringList& fieldValues)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    form = parts.value(0);
    fieldValues.clear();
    for (int i = 1; i < parts.size(); ++i)
        fieldValues.append(DecodePart(parts[i]));
}

// For display, "F1:MTI=" becomes "F1:12". Do not split the result again, because a decoded value
// may itself contain a colon.
QString NotifyValueText(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return value;
    QStringList shown{parts[0]};
    for (int i = 1; i < parts.size(); ++i)
        shown.append(DecodePart(parts[i]));
    return shown.join(QLatin1Char(':'));
}

// ---- TNotifyFieldBlock --------------------------------------------------------------------------

TNotifyFieldBlock::TNotifyFieldBlock(const QString& caption, const QString& text, QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setFixedHeight(31);
    edtField = new QLineEdit(text, this);
    edtField->setObjectName(QStringLiteral("edtField"));
    edtField->setPlaceholderText(caption);
    // The hint goes once the field holds text: a message about the value still names the field by it.
    edtField->setProperty("caption", caption);
    edtField->setFixedHeight(19);
    auto button = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setEnabled(false);
        b->resize(22, 22);
        return b;
    };
    btnAdd = button("btnAdd", QStyle::SP_FileDialogNewFolder);
    btnDelete = button("btnDelete", QStyle::SP_TrashIcon);
}

// The block has no layout, so its children are placed here. At width 300 and height 31 the edit
// spans 7 to 237 at y 6, and the 22-pixel buttons start at 244 and 270 at y 4. Below a width of 90
// the edit stops shrinking at 20 pixels.
void TNotifyFieldBlock::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    edtField->setGeometry(7, (height() - 19) / 2, std::max(width() - 70, 20), 19);
    btnAdd->move(width() - 56, (height() - 22) / 2);
    btnDelete->move(width() - 30, (height() - 22) / 2);
}

// ---- TFmFieldNotify -----------------------------------------------------------------------------

TFmFieldNotify::TFmFieldNotify(TOperationType OperationType, QWidget* parent)
    : QDialog(parent), FOperationType(OperationType)
{
    setObjectName(QStringLiteral("FmFieldNotify"));
    setWindowTitle(QStringLiteral("Настройка формы уведомлений"));

    auto* band = new QLabel(QStringLiteral("Параметры формы уведомлений."), this);
    band->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = band->font();
    bold.setBold(true);
    band->setFont(bold);

    ceForms = new QLineEdit(this);
    ceForms->setObjectName(QStringLiteral("ceForms"));
    // The form comes from the picker only, so the fields shown always belong to the form shown.
    ceForms->setReadOnly(true);
    btnForms = new QToolButton(this);
    btnForms->setObjectName(QStringLiteral("btnForms"));
    btnForms->setText(QStringLiteral("…"));
    connect(btnForms, &QToolButton::clicked, this, &TFmFieldNotify::ChooseForm);
    auto* formRow = new QHBoxLayout;
    auto* lblForms = new QLabel(QStringLiteral("Форма:"), this);
    lblForms->setObjectName(QStringLiteral("lblForms"));
    lblForms->setBuddy(ceForms);
    formRow->addWidget(lblForms);
    formRow->addWidget(ceForms, 1);
    formRow->addWidget(btnForms);

    sbFields = new QScrollArea(this);
    sbFields->setObjectName(QStringLiteral("sbFields"));
    sbFields->setWidgetResizable(true);
    auto* content = new QWidget;
    FFieldsLayout = new QVBoxLayout(content);
    FFieldsLayout->setContentsMargins(5, 5, 5, 5);
    FFieldsLayout->setSpacing(5);
    // The trailing stretch keeps the blocks packed at the top. LoadFields inserts at count() - 1
    // to stay ahead of it, so it must remain the last item.
    FFieldsLayout->addStretch(1);
    // The scroll area takes ownership of the content widget, which was created without a parent.
    sbFields->setWidget(content);

    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TFmFieldNotify::btnOkClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addLayout(formRow);
    layout->addWidget(sbFields, 1);
    layout->addLayout(buttons);
    resize(420, 360);
}

// The form must be in ceForms before LoadFields runs, because that is where LoadFields reads it
// from.
void TFmFieldNotify::SetValue(const QString& Value)
{
    FValue = Value;
    QString form;
    QStringList values;
    SplitNotifyValue(Value, form, values);
    ceForms->setText(form);
    LoadFields(values);
}

void TFmFieldNotify::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ceForms->setFocus();
}

// Deleting a block also takes it out of its layout and parent. The list is emptied afterwards so
// that no pointer to a deleted block remains.
void TFmFieldNotify::ClearBlocks()
{
    for (TNotifyFieldBlock* block : FBlocks)
        delete block;
    FBlocks.clear();
}

void TFmFieldNotify::LoadFields(const QStringList& values)
{
    const QString form = ceForms->text();
    if (form.isEmpty())
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("payform"), form);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The table is looked up only if the request succeeded, and either step leaves its reason in
    // err for the message below.
    if (!picklists::Send(QStringLiteral("Получить поля платежной формы"), QStringLiteral("get_form_fields"),
                         QStringLiteral("semtra/direct.py"), params, 2, 100, res, err) ||
        !(table = picklists::AnswerTable(res, QString(), err))) {
        ShowError(err);
        return;
    }
    if (table->GetRowCount() == 0)
        return;
    ClearBlocks();
    for (int row = 0; row < table->GetRowCount(); ++row) {
        table->GotoIndex(row);
        QVariant caption;
        table->GetFieldValue(QStringLiteral("rus_name"), caption);
        // A row beyond the stored values gets an empty string from value(row), so a short or empty
        // list is fine; surplus values are not shown.
        auto* block = new TNotifyFieldBlock(caption.toString(), values.value(row), sbFields->widget());
        block->setObjectName(QStringLiteral("pnlField%1").arg(row + 1));
        FFieldsLayout->insertWidget(FFieldsLayout->count() - 1, block);
        FBlocks.append(block);
    }
}

// Cancelling the picker or choosing the same form again keeps what has been typed. For a different
// form the blocks are removed before the request, so a failed one does not leave the old form's
// fields under the new name.
void TFmFieldNotify::ChooseForm()
{
    const QString chosen = GetDictForms(false, this);
    if (chosen.isEmpty() || chosen == ceForms->text())
        return;
    ClearBlocks();
    ceForms->setText(chosen);
    LoadFields({});
}

// Leaves the dialog open with FValue unchanged at the first field that fails a check. Accepting
// without a form, after confirmation, stores an empty value.
void TFmFieldNotify::btnOkClick()
{
    const QString form = ceForms->text();
    if (form.isEmpty()) {
        if (ShowConfirm(QStringLiteral("Не выбрана форма. Продолжить?")) != 1)
            return;
        FValue.clear();
        accept();
        return;
    }
    QStringList values;
    for (int i = 0; i < FBlocks.size(); ++i) {
        QLineEdit* edit = FBlocks[i]->edtField;
        // Clears a mark left by an earlier attempt before the field is checked again.
        SetFieldColor(edit, QColor());
        if (!edit->text().isEmpty()) {
            // A field value goes as the Base64 of its 1251 bytes: a character without one would become "?".
            const QString character = Cp1251::firstUnencodable(edit->text());
            if (!character.isEmpty()) {
                SetFieldColor(edit, kEmptyFieldColor);
                edit->setFocus();
                ShowError(Cp1251::unencodableText(QStringLiteral("Поле \"%1\"").arg(InputCaption(edit)), character));
                return;
            }
            values.append(edit->text());
            continue;
        }
        // The last field alone may be empty, and it is then left out of the value. Values are
        // matched to fields by position, so a gap earlier on would shift the ones after it: "a",
        // "b", "" is accepted as two values, while "a", "", "c" stops at the second field.
        if (i == FBlocks.size() - 1)
            continue;
        SetFieldColor(edit, kEmptyFieldColor);
        edit->setFocus();
        ShowError(QStringLiteral("Необходимо заполнить или удалить поле."));
        return;
    }
    FValue = MakeNotifyValue(form, values);
    accept();
}

// ---- Entry point --------------------------------------------------------------------------------

bool GetNotifyForm(const QString& Value, TOperationType OperationType, QString& Result, QWidget* parent)
{
    TFmFieldNotify form(OperationType, parent);
    // Loads the form's fields before the dialog appears, so a failed request is reported ahead of
    // it.
    form.SetValue(Value);
    if (form.exec() == QDialog::Accepted) {
        Result = form.Value();
        return true;
    }
    // When the dialog is not accepted, Result still receives the original value, so the caller can
    // use it whatever is returned.
    Result = Value;
    return false;
}
