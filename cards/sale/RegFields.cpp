/*
 * Turns a server table of field definitions into labelled inputs inside existing group boxes and
 * reads the typed values back. ReadDefs makes the list of definitions; BuildGroups matches each
 * one to a box by the number in the box's object name, has MakeInput create the widget, and stacks
 * rows and boxes by pixel position, without layouts. A property on the inputs marks them as
 * occupying space, so new rows go below those already there. TakeDates checks the date fields, and
 * InputValue gives a widget's value as text.
 */
#include "cards/sale/RegFields.h"

#include <algorithm>

#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>

namespace regfields {

namespace {

constexpr int kRowStep = 27;
constexpr int kLabelLeft = 8;
constexpr int kInputLeft = 184;
constexpr int kInputWidth = 230;
constexpr int kGroupPadding = 10;
constexpr int kGroupGap = 8;
const char* const kInputProperty = "regInput";

// Where the next row's label goes: below every input the box holds already.
int NextLabelTop(const QGroupBox* box)
{
    // An empty box starts its first row at 27. An input at y 24 with height 21 puts the next label
    // at 24 + max(27, 27) = 51. Unmarked children, such as the labels, are not counted.
    int top = 0;
    bool any = false;
    for (const QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->property(kInputProperty).toBool())
            continue;
        any = true;
        top = std::max(top, w->y() + std::max(kRowStep, w->height() + 6));
    }
    return any ? top : kRowStep;
}

} // namespace

QList<TFieldDef> ReadDefs(const uCMD_::TResultFields* table)
{
    QList<TFieldDef> defs;
    if (!table)
        return defs;
    // The columns found once, not by name for every cell.
    const int num = table->ColumnIndex(QStringLiteral("num_param"));
    const int group = table->ColumnIndex(QStringLiteral("group"));
    const int control = table->ColumnIndex(QStringLiteral("control"));
    const int value = table->ColumnIndex(QStringLiteral("value"));
    const int label = table->ColumnIndex(QStringLiteral("r_param"));
    const int optional = table->ColumnIndex(QStringLiteral("optional"));
    const int param = table->ColumnIndex(QStringLiteral("param"));
    // A column the table lacks has an index below zero and reads as empty text, so without
    // num_param or group every row is dropped below.
    auto cell = [table](int row, int column) { return column < 0 ? QString() : table->Cell(row, column); };
    // The reservation is held to the data actually present, so an oversized or negative RowCount
    // does not decide how much memory is asked for.
    defs.reserve(qMax(0, qMin(table->RowCount, qint32(table->Data.size()))));
    for (int row = 0; row < table->RowCount; ++row) {
        TFieldDef d;
        bool numOk = false, groupOk = false, kindOk = false;
        d.Num = cell(row, num).trimmed().toInt(&numOk);
        d.Group = cell(row, group).trimmed().toInt(&groupOk);
        d.Kind = cell(row, control).trimmed().toInt(&kindOk);
        if (!numOk || !groupOk)
            continue;
        // An unreadable kind still gives a plain edit, while a row with no readable number or
        // group was skipped, as it could not be placed.
        if (!kindOk)
            d.Kind = kEdit;
        d.Value = cell(row, value);
        d.Label = cell(row, label);
        // Anything but exactly "1", a missing column included, makes the field required.
        d.Optional = cell(row, optional) == QLatin1String("1");
        d.Param = cell(row, param);
        defs.append(std::move(d));
    }
    return defs;
}

bool IsSkipped(int num)
{
    // ReadDefs keeps these numbers in the list; it is HasGroup and BuildGroups that pass them
    // over.
    switch (num) {
    case 2383: case 2384: case 2385: case 2388: case 2389: case 2390: case 2404:
        return true;
    default:
        return false;
    }
}

bool HasGroup(const QList<TFieldDef>& defs, int group)
{
    for (const TFieldDef& d : defs)
        if (d.Group == group && !IsSkipped(d.Num))
            return true;
    return false;
}

QWidget* MakeInput(const TFieldDef& def, QWidget* parent)
{
    QWidget* input = nullptr;
    switch (def.Kind) {
    case kDate: {
        // Starts empty; a date the definitions require is asked for by its mark (BuildGroups), and a date typed
        // is refused when it does not read.
        auto* date = new TDateField(def.Label, parent);
        date->setCalendarPopup(true);
        date->SetOptional(true);
        input = date;
        break;
    }
    case kMemo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setFixedHeight(48);
        input = memo;
        break;
    }
    case kRadio: {
        auto* radio = new QRadioButton(parent);
        // Radio buttons with one parent normally switch each other off. Here each is a separate
        // yes or no field, so that is disabled.
        radio->setAutoExclusive(false);
        radio->setChecked(def.Value == QLatin1String("1"));
        input = radio;
        break;
    }
    case kSex: {
        auto* sex = new QComboBox(parent);
        ComboAddItem(sex, QStringLiteral("Мужской"), QStringLiteral("male"));
        ComboAddItem(sex, QStringLiteral("Женский"), QStringLiteral("female"));
        ComboSetValue(sex, def.Value);
        input = sex;
        break;
    }
    case kCheck: {
        auto* check = new QCheckBox(parent);
        check->setChecked(def.Value == QLatin1String("1"));
        input = check;
        break;
    }
    case kDocType: {
        auto* docs = new QComboBox(parent);
        TLocalData::LoadRegTypeDocument(docs, def.Value);
        input = docs;
        break;
    }
    default:
        input = new QLineEdit(parent);
        break;
    }
    input->setObjectName(QStringLiteral("edt") + def.Param);
    input->setProperty(kHelpKeywordProperty, def.Param);
    input->setProperty(kInputProperty, true);
    return input;
}

void MarkInput(QWidget* input)
{
    // For inputs made outside MakeInput, so that the rows BuildGroups adds go below them.
    input->setProperty(kInputProperty, true);
}

QString InputValue(const QWidget* input)
{
    // The widget's class picks the reading, not the definition's kind. An unhandled class or a
    // null pointer falls through to an empty string.
    if (const auto* date = qobject_cast<const TDateField*>(input))
        return WireDate(date->date(), TWireDateForm::DayFirst);
    if (const auto* edit = qobject_cast<const QLineEdit*>(input))
        return edit->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(input))
        return memo->toPlainText();
    if (const auto* radio = qobject_cast<const QRadioButton*>(input))
        return radio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* check = qobject_cast<const QCheckBox*>(input))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* combo = qobject_cast<const QComboBox*>(input))
        return ComboGetValue(combo);
    return {};
}

int GroupNumber(const QGroupBox* box)
{
    QString digits;
    // The digits of the whole name are joined: "box12" gives 12, and so does "a1b2". A name
    // without digits gives 0.
    for (const QChar c : box->objectName())
        if (c.isDigit())
            digits += c;
    return digits.toInt();
}

bool TakeDates(const QList<QGroupBox*>& groups)
{
    for (const QGroupBox* box : groups)
        for (TDateField* date : box->findChildren<TDateField*>(Qt::FindDirectChildrenOnly))
            if (!date->Take())
                return false;
    return true;
}

int BuildGroups(const QList<QGroupBox*>& groups, const QList<TFieldDef>& defs)
{
    int bottom = 0;
    const QGroupBox* previous = nullptr;
    for (QGroupBox* box : groups) {
        const int number = GroupNumber(box);
        int lowest = -1;
        // Where the next row goes, found once among the box's inputs and then kept up as rows are added.
        int next = -1;
        for (const TFieldDef& d : defs) {
            if (IsSkipped(d.Num) || d.Group != number)
                continue;
            // For an empty box the label goes to 27, a plain input to 24 and the next row to 51. A
            // memo 48 high in that next row sits at 48 and moves the following label to 48 + 54 =
            // 102.
            const int top = next < 0 ? NextLabelTop(box) : next;
            auto* label = new QLabel(d.Label, box);
            label->setObjectName(QStringLiteral("lbl") + d.Param);
            // The caption is the server's text: markup in it is shown, never rendered.
            label->setTextFormat(Qt::PlainText);
            label->setGeometry(kLabelLeft, top, kInputLeft - kLabelLeft - 4, 17);
            // A caption longer than the column is read in full from its hint.
            label->setToolTip(d.Label);
            QWidget* input = MakeInput(d, box);
            if (!d.Optional) {
                MarkRequired(input, true, label);
                // A caption another group of the page shows too is named by its group as well.
                const bool shared = std::any_of(defs.begin(), defs.end(), [&](const TFieldDef& o) {
                    return o.Group != number && o.Label == d.Label && !IsSkipped(o.Num)
                           && std::any_of(groups.begin(), groups.end(),
                                          [&](const QGroupBox* g) { return GroupNumber(g) == o.Group; });
                });
                if (shared && !box->title().trimmed().isEmpty())
                    SetRequiredName(input, d.Label + QStringLiteral(" (") + box->title().trimmed() + u')');
            }
            // A new child widget is 30 pixels high in Qt, so only inputs given more, such as the
            // memo, keep their height; the others become 21.
            input->setGeometry(kInputLeft, top - 3, kInputWidth, input->height() > 30 ? input->height() : 21);
            // Children added to a parent that is already visible stay hidden until shown.
            label->show();
            input->show();
            lowest = std::max(lowest, input->geometry().bottom() + 1);
            next = std::max(top, input->y() + std::max(kRowStep, input->height() + 6));
        }
        // The box only grows: with the lowest input ending at 45 it becomes at least 55 high, and
        // a taller box keeps its size.
        if (lowest >= 0 && box->height() < lowest + kGroupPadding)
            box->resize(box->width(), lowest + kGroupPadding);
        // Each box is moved to 8 pixels below the one before, once that one has its final height,
        // so the list's order is the order on the page.
        if (previous)
            box->move(box->x(), previous->geometry().bottom() + 1 + kGroupGap);
        bottom = box->geometry().bottom() + 1;
        previous = box;
    }
    // The first free pixel below the last box, or 0 when there were no boxes.
    return bottom;
}

} // namespace regfields
