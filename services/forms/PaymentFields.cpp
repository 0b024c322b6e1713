/*
 * Builds a preview of a payment form from the field descriptions the server returns.
 * PrevPaymentFields creates the dialog, calls Prepare and runs it modally. Prepare fills the
 * language menu, loads the currencies and selects the first language, which causes the first
 * drawing. DrawTransactFields fetches the description once, makes a box for each group and has
 * AddElement put a label and a control into it for each field. A language change goes through
 * SetItemLang and rebuilds all controls from the kept answer, so whatever was typed is lost.
 */
#include "services/forms/PaymentFields.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/MultiLangText.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/LanguageFlags.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Reads the row the table's cursor stands on, so the caller must position it first. A missing
// column and an invalid value both give an empty string, which lets the callers use optional
// columns without a test.
QString cell(const IDataSetPtr& table, const QString& column)
{
    if (!table->FindField(column))
        return QString();
    const QVariant v = table->GetFieldByName(column);
    return v.isValid() ? v.toString() : QString();
}

// The entry of the language; a text that is not a multilingual object is shown as it is.
QString langEntry(const QString& text, const QString& language)
{
    TMultiLangText t;
    QString error;
    return t.Parse(text, error) ? t.Text(language) : text;
}

// The server's masks write a digit place as X. It becomes the 9 of an edit mask, which QtInputMask
// turns into a digit that may be left out: "+7(XXX)" becomes "+7(999)" and then "+7(000)".
QString digitsMask(QString mask)
{
    mask.replace(u'X', u'9');
    mask.replace(u'x', u'9');
    return mask;
}

// A number of the previewed form, read by the amount rule as the payment screen reads it; any sign.
TAmountField* numberBox(const QString& caption, int decimals)
{
    auto* box = new TAmountField(caption);
    box->SetDecimals(decimals);
    box->SetRange(std::nullopt, std::nullopt);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return box;
}

// QPlainTextEdit has no length limit of its own, so the text is cut after each change. A size of 0
// or less sets no limit.
void limitLength(QPlainTextEdit* edit, int max)
{
    if (max <= 0)
        return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
        const QString text = edit->toPlainText();
        // setPlainText raises textChanged again, but the text then has exactly max characters and
        // the nested call stops. With a limit of 5, a pasted text of 8 is cut to 5 and the second
        // pass changes nothing.
        if (text.size() > max)
            edit->setPlainText(text.left(max));
    });
}

} // namespace

// Translates an edit mask of up to three parts separated by semicolons. The first part is the mask
// and the third gives the blank character; the second is ignored. The two notations use 0 and 9
// the opposite way round, so copying the mask as it is would make required digits optional and
// optional ones required.
QString QtInputMask(const QString& editMask)
{
    const QStringList parts = editMask.split(u';');
    const QString mask = parts.value(0);
    const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QString();
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case u'0': out += u'9'; break;           // a digit that must be typed
        case u'9': out += u'0'; break;           // a digit that may be left out
        case u'#': out += u'#'; break;
        case u'L': out += u'A'; break;
        case u'l': out += u'a'; break;
        case u'A': out += u'N'; break;
        case u'a': out += u'n'; break;
        case u'C': out += u'X'; break;
        case u'c': out += u'x'; break;
        case u'>': case u'<': out += c; break;
        case u'!': break;                        // blanks leading or trailing: no counterpart
        // An escaped character is copied with its backslash and skipped by the loop, so that it is
        // not translated as a mask letter. A backslash at the very end has nothing to escape and
        // is dropped.
        case u'\\':
            if (i + 1 < mask.size()) {
                out += u'\\';
                out += mask.at(++i);
            }
            break;
        default:
            // Letters and marks that mean something to Qt's masks are kept literal.
            if (QStringLiteral("AaNnXxDdHhBb[]{}").contains(c))
                out += u'\\';
            out += c;
        }
    }
    // Qt expects the blank character after a semicolon at the end and shows spaces when none is
    // given.
    if (!blank.isEmpty())
        out += u';' + blank;
    return out;
}

// Builds only the frame: the language menu and the field area stay empty until Prepare is called.
TFmPaymentFields::TFmPaymentFields(const QString& name, const QString& form, const IHybridArrayPtr& groups,
                                   QWidget* parent)
    : QDialog(parent), FName(name), FForm(form), FGroups(groups)
{
    setObjectName(QStringLiteral("FmPaymentFields"));
    setWindowTitle(QStringLiteral("Совершить платеж: ") + name);
    resize(640, 600);
    pmLang = new QMenu(this);
    pmLang->setObjectName(QStringLiteral("pmLang"));

    lblHeader = new QLabel(QStringLiteral("Предварительный просмотр\nформы платежа."), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont headerFont = lblHeader->font();
    headerFont.setBold(true);
    headerFont.setPointSize(headerFont.pointSize() + 2);
    lblHeader->setFont(headerFont);
    lblTitle = new QLabel(name, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setWordWrap(true);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    sbFields = new QScrollArea(this);
    sbFields->setObjectName(QStringLiteral("sbFields"));
    sbFields->setWidgetResizable(true);
    pnlFields = new QWidget;
    pnlFields->setObjectName(QStringLiteral("pnlFields"));
    FBoxes = new QVBoxLayout(pnlFields);
    FBoxes->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the layout and keeps the boxes at the top.
    // DrawTransactFields relies on it: it inserts the boxes before the last item and clears until
    // one item is left.
    FBoxes->addStretch();
    // The scroll area takes ownership of the panel, which was created without a parent.
    sbFields->setWidget(pnlFields);
    sbFields->setFocusPolicy(Qt::StrongFocus);
    // Covers the area itself, for the pointer entering it. The controls inside get the same filter
    // after each drawing, because they do not exist yet.
    sbFields->installEventFilter(this);

    btnLang = new QToolButton(this);
    btnLang->setObjectName(QStringLiteral("btnLang"));
    btnLang->setMenu(pmLang);
    btnLang->setPopupMode(QToolButton::InstantPopup);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnLang);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(lblTitle);
    layout->addWidget(sbFields, 1);
    layout->addLayout(bottom);
}

// Has to be called once, after the constructor and before the dialog is shown. Without dmApi the
// menu gets two built-in languages, so that it is never left empty for that reason.
void TFmPaymentFields::Prepare()
{
    const auto pick = [this](QAction* item) { SetItemLang(item, true); };
    if (dmApi) {
        dmApi->LoadLanguage(pmLang, QStringLiteral("FormPrevTransactForm"), pick);
    } else {
        for (const QString& caption : {QStringLiteral("RU"), QStringLiteral("EN")}) {
            QAction* item = pmLang->addAction(caption);
            item->setData(caption == QLatin1String("RU") ? 0 : 1);   // the built-in pictures
            connect(item, &QAction::triggered, this, [pick, item] { pick(item); });
        }
    }
    // The currencies must be there before the first drawing below, since currency fields fill
    // their lists from them. A table that is already set is kept.
    if (!Currencies)
        TLocalData::LoadCurr(Currencies);
    // The first language is chosen without the question about lost data, as nothing has been typed
    // yet. If the menu is empty, nothing is drawn.
    if (!pmLang->actions().isEmpty())
        SetItemLang(pmLang->actions().first(), false);
}

// picked tells a choice in the menu from the first selection made by Prepare. Only a choice in the
// menu asks for confirmation, and any answer but 1 leaves the language and the typed values
// untouched.
void TFmPaymentFields::SetItemLang(QAction* item, bool picked)
{
    if (!item)
        return;
    QString caption = item->text();
    if (picked) {
        if (ShowConfirm(QStringLiteral("Не сохраненные данные будут потеряны! Продолжить загрузку?")) != 1)
            return;
        // Menu captions can carry a mnemonic mark, and FLang must be the bare name to find its
        // entry in the multilingual texts: "&RU" becomes "RU".
        if (caption.startsWith(u'&'))
            caption.remove(0, 1);
    }
    FLang = caption;
    ShowLanguage(btnLang, FLang, LanguageImageIndex(item), TLanguageButton::Caption);
    DrawTransactFields();
    // During Prepare the dialog is not visible yet, so the focus is moved only on later changes.
    if (isEnabled() && isVisible())
        sbFields->setFocus();
}

void TFmPaymentFields::DrawTransactFields()
{
    // The answer is kept, so a language change redraws without asking the server again. After a
    // failure it stays empty and the next drawing tries once more.
    if (!Answer) {
        if (!dmApi) {
            ShowError(QStringLiteral("CMD is empty"));
            return;
        }
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("form"), FForm);
        IResultCMDPtr res;
        QString err;
        if (!dmApi->SendCMDUI(QStringLiteral("Получение параметров транзакции"), QStringLiteral("getparams_transact"),
                              QStringLiteral("semtra/reg_transact.py"), params, 2, 100, res, err)) {
            ShowError(err);
            return;
        }
        Answer = res;
    }
    IDataSetPtr fields, choices;
    QString err;
    // Both tables are fetched before the old boxes are removed, so an error here leaves the
    // present fields on the screen.
    if (!Answer->GetTableByName(QStringLiteral("fields"), fields, err) ||
        !Answer->GetTableByName(QStringLiteral("fields_list_values"), choices, err)) {
        ShowError(err);
        return;
    }

    // takeAt only hands the item over, so the box and its layout item are both deleted here.
    // Deleting a box deletes the labels and controls inside it too.
    while (FBoxes->count() > 1) {
        QLayoutItem* item = FBoxes->takeAt(0);
        delete item->widget();
        delete item;
    }

    // The first pass only collects the groups, in the order they first appear: fields of groups 2,
    // 1, 2 give the boxes 2 and 1. All boxes thus exist before the second pass fills them.
    QStringList groupOrder;
    fields->ResetRowCur();
    while (fields->Next()) {
        const QString group = cell(fields, QStringLiteral("f_group"));
        if (!groupOrder.contains(group))
            groupOrder << group;
    }
    for (const QString& code : groupOrder) {
        QString caption;
        // A group without a name in FGroups still gets its box, with a blank caption, so its
        // fields are not lost.
        if (FGroups && FGroups->NameExist(code))
            caption = FGroups->GetItems(code).toString();
        auto* box = new QGroupBox(QLatin1Char(' ') + caption + QLatin1Char(' '), pnlFields);
        // The name carries the group's code, by which the second pass finds the box again.
        box->setObjectName(QStringLiteral("grp_") + code);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(5, 5, 5, 1);
        grid->setColumnMinimumWidth(0, 170);
        grid->setColumnStretch(1, 1);
        FBoxes->insertWidget(FBoxes->count() - 1, box);
    }

    // Counts through all groups without starting over, so names such as "lbl3" and "val3" are
    // unique in the whole form.
    int n = 0;
    // The first pass left the cursor at the end; without the reset this loop would find no field.
    fields->ResetRowCur();
    while (fields->Next()) {
        ++n;
        const QString number = cell(fields, QStringLiteral("f_field"));
        QStringList codes, texts;
        for (int r = 0; r < choices->GetRowCount(); ++r) {
            choices->GotoIndex(r);
            if (cell(choices, QStringLiteral("field")) == number) {
                codes << cell(choices, QStringLiteral("num"));
                texts << cell(choices, QStringLiteral("value"));
            }
        }
        // The search runs over the panel after the old boxes are gone, so a group's name leads to
        // the box just made for it.
        QWidget* box = pnlFields->findChild<QGroupBox*>(QStringLiteral("grp_") + cell(fields, QStringLiteral("f_group")));
        // The choices travel as two parallel lists joined with "|", where the same position holds
        // a code and its text. AddElement splits them again.
        AddElement(box, n, langEntry(cell(fields, QStringLiteral("f_name")), FLang), fields, codes.join(u'|'),
                   texts.join(u'|'));
    }
    // Qt sends a wheel event to the control under the pointer first, so each of them needs the
    // filter. It is installed anew after every drawing because the controls are new.
    for (QWidget* w : pnlFields->findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Takes the field from the current row of the table, so the caller must not move the cursor before
// the call. The name comes already in the chosen language.
void TFmPaymentFields::AddElement(QWidget* box, int n, const QString& name, const IDataSetPtr& fields,
                                  const QString& codes, const QString& texts)
{
    if (!box)
        return;
    auto* grid = static_cast<QGridLayout*>(box->layout());
    // Appends below the rows in use. An empty QGridLayout already reports one row, so the first
    // field of a box goes into row 1.
    const int row = grid->rowCount();
    const QString caption = name + QLatin1Char(':');
    const bool obligatory = cell(fields, QStringLiteral("f_obligatory")) == QLatin1String("1");
    auto* label = new QLabel(caption, box);
    label->setObjectName(QStringLiteral("lbl") + QString::number(n));
    label->setWordWrap(true);
    label->setFixedWidth(170);
    label->setMinimumHeight(25);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setToolTip(cell(fields, QStringLiteral("f_format")));

    const QString type = cell(fields, QStringLiteral("f_type_field"));
    // An empty or unreadable size becomes 0, which the branches below take as no limit.
    const int maxSize = cell(fields, QStringLiteral("f_custom_size_max")).toInt();
    const QString mask = cell(fields, QStringLiteral("f_custom_mask"));
    QWidget* control = nullptr;
    const auto lineEdit = [&](int maxLength) {
        auto* e = new QLineEdit;
        // A maximum of 0 would let nothing be typed, so only a positive size is set.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    const auto maskedEdit = [&](const QString& editMask) {
        auto* e = new QLineEdit;
        e->setInputMask(QtInputMask(editMask));
        return e;
    };
    const auto choiceList = [&]() {
        auto* combo = new QComboBox;
        combo->setEditable(false);
        return combo;
    };
    if (type == QLatin1String("STRING")) {
        control = lineEdit(maxSize);
    } else if (type == QLatin1String("2") || type == QLatin1String("3") || type == QLatin1String("4")) {
        auto* memo = new QPlainTextEdit;
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setFixedHeight(60);
        limitLength(memo, maxSize);
        control = memo;
    } else if (type == QLatin1String("INT")) {
        // Without a mask, each character of the maximum size becomes one optional digit place: a
        // size of 3 gives "999", in Qt's terms "000". A size of 0 gives an empty mask, which
        // QLineEdit treats as no mask.
        control = maskedEdit(mask.isEmpty() ? QString(qMax(maxSize, 0), u'9') : digitsMask(mask));
    } else if (type == QLatin1String("6")) {
        control = numberBox(caption, 8);
    } else if (type == QLatin1String("DATE")) {
        auto* date = new TDateField(caption);
        date->setCalendarPopup(true);
        date->setDate(QDate::currentDate());
        control = date;
    } else if (type == QLatin1String("8")) {
        // A month of a year, in the program's one form whatever the field's own format says.
        auto* date = new TDateField(caption, TDateField::TKind::MonthYear, nullptr);
        date->setDate(QDate::currentDate());
        control = date;
    } else if (type == QLatin1String("9")) {
        control = lineEdit(0);
    } else if (type == QLatin1String("SELECT")) {
        auto* combo = choiceList();
        // Splitting an empty string yields one empty element, so without this test a field with no
        // choices would show a blank one and not be disabled below.
        if (!codes.isEmpty() || !texts.isEmpty()) {
            const QStringList c = codes.split(u'|'), t = texts.split(u'|');
            // value(i) gives an empty text where the second list is shorter, instead of reading
            // past its end.
            for (int i = 0; i < c.size(); ++i)
                combo->addItem(langEntry(t.value(i), FLang), c[i]);
        }
        // QComboBox selects the first item added to an empty list, so the selection is cleared
        // once the list is filled.
        combo->setCurrentIndex(-1);
        control = combo;
    } else if (type == QLatin1String("CURR")) {
        auto* combo = choiceList();
        IDataSetPtr table;
        QString err;
        // A currency table that was never loaded has no error text of its own. In both failures
        // the list stays empty and is disabled below, and the rest of the form is still drawn.
        if (!Currencies || !Currencies->GetTableByIndex(0, table, err)) {
            ShowError(Currencies ? err : QStringLiteral("Empty result table count"));
        } else {
            table->ResetRowCur();
            while (table->Next())
                combo->addItem(cell(table, QStringLiteral("small_name")) + QStringLiteral(" - ") +
                                   cell(table, QStringLiteral("full_name")),
                               cell(table, QStringLiteral("code")));
            // For a currency field the first code of the choices is the currency to preselect.
            // findData gives -1 for a code not in the list, which leaves nothing selected.
            combo->setCurrentIndex(codes.isEmpty() ? -1 : combo->findData(codes.split(u'|').first()));
        }
        control = combo;
    } else if (type == QLatin1String("PHONE")) {
        control = maskedEdit(mask.isEmpty() ? QStringLiteral("+9(999)99-99-999") : digitsMask(mask));
    } else if (type == QLatin1String("BOOL")) {
        control = new QCheckBox;
    } else if (type == QLatin1String("AMOUNT")) {
        control = numberBox(caption, 2);
    } else if (type == QLatin1String("TIME")) {
        // QtInputMask makes "09:99;_" of this: the first digit of the hour may be left out, the
        // other three are needed, and an underscore marks an empty place.
        control = maskedEdit(QStringLiteral("!90:00;1;_"));
    } else if (type == QLatin1String("DECIMAL")) {
        control = numberBox(caption, 2);
    } else {
        control = lineEdit(0);   // "13" and any code not known here
    }
    // Covers choice and currency fields alike: a list with nothing to choose is shown but cannot
    // be opened.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->count() == 0)
        combo->setEnabled(false);

    // The control had no parent until now. From here the box owns it, and it is deleted with the
    // box at the next drawing.
    control->setParent(box);
    control->setObjectName(QStringLiteral("val") + QString::number(n));
    // The field's number, its regular expression and its name are kept on the control as
    // properties, so they can be read from it without the table. A number that does not parse is
    // stored as 0.
    control->setProperty("tag", cell(fields, QStringLiteral("f_field")).toInt());
    control->setProperty("hint", cell(fields, QStringLiteral("f_custom_regexp")));
    control->setProperty("helpKeyword", name);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    if (obligatory)
        MarkRequired(control, true, label);
    // A field of this type is built, named and given its properties like the others, but neither
    // its label nor its control is shown.
    if (type == QLatin1String("9")) {
        label->hide();
        control->hide();
    }
}

bool TFmPaymentFields::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer entering the area gives it the focus, so that the wheel scrolls it; a control of the area
    // being typed into keeps its focus.
    if (watched == sbFields && event->type() == QEvent::Enter) {
        QWidget* focused = focusWidget();
        if (focused != sbFields && !(focused && sbFields->isAncestorOf(focused)))
            sbFields->setFocus(Qt::MouseFocusReason);
        // Returning false lets the area handle the event as usual after the focus has moved.
        return false;
    }
    // The wheel scrolls the area, whatever control is under the pointer.
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = sbFields->verticalScrollBar();
        // Touchpads report pixels, while an ordinary wheel reports only an angle, usually 120 for
        // one notch. One notch up thus lowers the bar's value by 120, and setValue keeps the
        // result within the bar's range.
        const int delta = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : wheel->pixelDelta().y();
        bar->setValue(bar->value() - delta);
        // The event ends here. Passed on, it would let a list, date or number control under the
        // pointer change its value while the user only means to scroll.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The table and the language are accepted but not used: the dialog fetches the fields itself and
// starts with the first language of its menu. It lives on the stack, so its controls and the kept
// answer are released once the modal run returns.
void PrevPaymentFields(const QString& name, const QString& form, TMemTable* /*fields*/, const QString& /*language*/,
                       const IHybridArrayPtr& groups, QWidget* parent)
{
    TFmPaymentFields dialog(name, form, groups, parent);
    dialog.Prepare();
    ExecModal(dialog);
}
