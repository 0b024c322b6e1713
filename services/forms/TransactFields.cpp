/*
 * Keeps a payment form's fields and list choices in two in-memory text tables and turns them back
 * into an XML document. An answer, or the built-in empty template parsed into one, is shaped into
 * both tables, and its field numbers become row positions. Deleting or moving a field changes the
 * fields table first, then hands a number-mapping callback to one shared routine that walks the
 * choices. For output the template is parsed afresh, its two empty tables are replaced by filled
 * ones with captions from the loaded answer, and the escaped text is returned. Small helpers look
 * up captions by code and read the current record.
 */
#include "services/forms/TransactFields.h"

#include "core/answers/AnswerParser.h"
#include "core/answers/SEMTRA.h"

#include <QHash>

#include <pugixml.hpp>

namespace {

// These two names serve both for finding the tables in an answer and for the "name" attribute in
// the written document, so they must match the ones in the template.
const QString kFields = QStringLiteral("fields");
const QString kChoices = QStringLiteral("fields_list_values");
const QString kNoNumber = QStringLiteral("Поле не имеет номера, продолжение работы невозможно");

// The element texts are those of the server's answers; the layout is free, the parser drops it.
const char kTemplate[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<response>
  <status>2</status>
  <result_text>Операция успешно завершена. Данные о форме транзакции</result_text>
  <result>0</result>
  <date>20200115134811</date>
  <table col="25" name="fields" row="0">
    <colnames>
      <f_field display="show" type="int">Номер</f_field>
      <f_sort display="show" type="int">Сортировка</f_sort>
      <f_param display="show" type="str">Параметр</f_param>
      <f_name display="show" type="str">Наименование</f_name>
      <f_alias display="show" type="str">Псевдоним</f_alias>
      <f_custom_regexp display="show" type="str">Регулярное выражение</f_custom_regexp>
      <f_custom_size_min display="show" type="int">Минимальная длина значения</f_custom_size_min>
      <f_custom_size_max display="show" type="int">Максимальная длина значения</f_custom_size_max>
      <f_type_field display="show" type="str">Номер типа</f_type_field>
      <f_custom_symbol_set display="show" type="str">Тип клавиатуры</f_custom_symbol_set>
      <f_custom_mask display="show" type="str">Маска</f_custom_mask>
      <f_need_mask display="show" type="int">Присылать значение с маской</f_need_mask>
      <f_obligatory display="show" type="int">Обязательность</f_obligatory>
      <f_visible_conditions display="show" type="int">Видимость</f_visible_conditions>
      <f_custom_regexp_source display="show" type="int">Источник регулярного выражения</f_custom_regexp_source>
      <f_default_value display="show" type="str">Значение по умолчанию</f_default_value>
      <f_default_type display="show" type="str">Тип поля по умолчанию</f_default_type>
      <f_tab display="show" type="int">Таб</f_tab>
      <f_group display="show" type="int">Группа</f_group>
      <f_custom_linebreak display="show" type="int">Количество переносов у поля</f_custom_linebreak>
      <f_format_value display="show" type="str">Формат значения</f_format_value>
      <f_access display="show" type="int">Тип доступа к полю</f_access>
      <f_custom_example display="show" type="str">Пример</f_custom_example>
      <f_hint display="show" type="str">Инструкция</f_hint>
      <f_custom_custom display="show" type="int">Разрешить ввод пользовательского значения</f_custom_custom>
    </colnames>
    <excluded_colnames/>
  </table>
  <table col="4" name="fields_list_values" row="0">
    <colnames>
      <num display="show" type="str">Номер</num>
      <value display="show" type="str">Значение</value>
      <field display="show" type="int">Поле</field>
      <next_field display="show" type="int">Следующее поле</next_field>
    </colnames>
  </table>
  <transact>0</transact>
  <status_text/>
  <ext_transact>0</ext_transact>
  <advanced/>
</response>
)";

// Every column as text, so that each value goes back exactly as it came ("0004", "None").
void shape(const IDataSetPtr& table, TMemTable& mem)
{
    const IColumnHeadCollectionPtr header = table->GetHeader();
    std::vector<TFieldDef> defs;
    for (int c = 0; c < header->GetCount(); ++c) {
        const IColumnHeadItemPtr column = header->GetItemByIndex(c);
        TFieldDef def;
        def.Name = column->GetName();
        def.DataType = TFieldType::String;
        def.DisplayLabel = column->GetCaption();
        def.Visible = column->GetVisible();
        defs.push_back(def);
    }
    mem.SetFieldDefs(std::move(defs));
    mem.Open();
    // Paired with EnableControls below; a return added between the two would leave the controls
    // disabled.
    mem.DisableControls();
    const int cols = table->GetColCount();
    for (int r = 0; r < table->GetRowCount(); ++r) {
        mem.Append();
        // Column c of the data fills definition c taken from the header, so both must list the
        // columns in the same order.
        for (int c = 0; c < cols; ++c)
            mem.SetValue(c, table->GetItem(r, c).toString());
        mem.Post();
    }
    mem.EnableControls();
    if (!mem.IsEmpty())
        mem.First();
}

// Gives the table no columns but still opens it, so later code can ask for counts and fields
// without a special case for a table the answer did not have.
void shapeEmpty(TMemTable& mem)
{
    mem.SetFieldDefs({});
    mem.Open();
}

// A negative column gives empty text, so the result of FindField can be passed in unchecked;
// CurFieldsTransact relies on this when there is no "f_field" column. Rows count from 0.
QString cellText(const TMemTable& table, int row, int field)
{
    if (field < 0)
        return QString();
    const QVariant v = table.Cell(row, field);
    return v.isValid() ? v.toString() : QString();
}

// Moves the current record to `row` and leaves it there, so callers that loop over rows put the
// position back themselves.
void setCell(TMemTable& table, int row, int field, const QString& value)
{
    table.SetRecNo(row);
    table.Edit();
    table.SetValue(field, value);
    table.Post();
}

// Runs `renumber` over the choices' "field" and "next_field" numbers; it returns the new text of a
// number (unchanged when it returns the same). Rows for which `drop` holds are deleted first.
template <typename Drop, typename Renumber>
void renumberChoices(TMemTable& choices, Drop drop, Renumber renumber)
{
    if (!choices.Active())
        return;
    const int fieldCol = choices.FindField(QStringLiteral("field"));
    const int nextCol = choices.FindField(QStringLiteral("next_field"));
    if (fieldCol < 0)
        return;
    // Both the deletions and setCell move the current record, so its place is remembered here and
    // restored at the end.
    const int keep = choices.RecNo();
    choices.DisableControls();
    // Goes from the last row up, because a deletion shifts the rows below it: going down, the row
    // after a deleted one would be skipped. It also has to finish before renumbering, or choices
    // just lowered to the deleted number would be dropped too.
    for (int r = choices.RecordCount() - 1; r >= 0; --r)
        if (drop(cellText(choices, r, fieldCol))) {
            choices.SetRecNo(r);
            choices.Delete();
        }
    for (int r = 0; r < choices.RecordCount(); ++r) {
        const QString field = cellText(choices, r, fieldCol);
        const QString newField = renumber(field);
        if (newField != field)
            setCell(choices, r, fieldCol, newField);
        // "next_field" is optional: without that column only the owners are renumbered. An empty
        // jump is left empty and never reaches `renumber`.
        if (nextCol >= 0) {
            const QString next = cellText(choices, r, nextCol);
            if (next.isEmpty())
                continue;
            const QString newNext = renumber(next);
            if (newNext != next)
                setCell(choices, r, nextCol, newNext);
        }
    }
    // Deletions may have left fewer rows than the remembered position, so it is clamped: with 5
    // rows, position 4 and 2 rows deleted, the current row becomes 2.
    if (choices.RecordCount() > 0)
        choices.SetRecNo(qBound(0, keep, choices.RecordCount() - 1));
    choices.EnableControls();
}

// The writer escapes nothing itself (it cannot be told to write the double quote of element texts as
// an entity), so every text and attribute value is escaped here before writing.
QString escaped(const char* value)
{
    QString text = QString::fromUtf8(value);
    // The ampersand must go first. Replaced later, it would hit the entities made by the other
    // lines, and "<" would end up as "&amp;lt;".
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    text.replace(u'"', QStringLiteral("&quot;"));
    return text;
}

// Rewrites the tree in place, so it may run only once per document: a second pass would turn
// "&amp;" into "&amp;amp;". Only plain text nodes and attributes of elements are changed, at every
// depth.
void escapeTree(pugi::xml_node node)
{
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata)
            n.set_value(escaped(n.value()).toUtf8().constData());
        else if (n.type() == pugi::node_element) {
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                a.set_value(escaped(a.value()).toUtf8().constData());
            escapeTree(n);
        }
    }
}

QString writeDocument(pugi::xml_document& doc)
{
    escapeTree(doc.document_element());
    struct Writer : pugi::xml_writer
    {
        QByteArray out;
        void write(const void* data, size_t size) override
        {
            out.append(static_cast<const char*>(data), qsizetype(size));
        }
    } w;
    // Values are already escaped in the tree, hence format_no_escapes; the default would escape
    // their ampersands again. format_raw adds no indentation or line breaks.
    doc.save(w, "", pugi::format_raw | pugi::format_no_escapes, pugi::encoding_utf8);
    QString text = QString::fromUtf8(w.out);
    text.remove(u'\t');
    text.remove(QStringLiteral("\r\n"));
    return text;
}

// Empty text adds no text node, so the element is written as an empty one and still keeps its
// place among the columns.
void setText(pugi::xml_node node, const QString& text)
{
    if (!text.isEmpty())
        node.text().set(text.toUtf8().constData());
}

// Appends a "table" element for `mem`: captions by position from the loaded answer's table of that
// name (left out, with its error text in `warnings`, when the answer has none); `cell` gives each
// written value.
template <typename Cell>
void appendTable(pugi::xml_node root, const QString& name, const TMemTable& mem, const IResultCMDPtr& loaded,
                 QStringList& warnings, Cell cell)
{
    pugi::xml_node table = root.append_child("table");
    table.append_attribute("name").set_value(name.toUtf8().constData());
    table.append_attribute("row").set_value(mem.RecordCount());
    table.append_attribute("col").set_value(mem.FieldCount());
    // Column names are converted once and used for the captions and for every row, since each cell
    // becomes an element named after its column.
    std::vector<QByteArray> names;
    for (const TFieldDef& def : mem.FieldDefs())
        names.push_back(def.Name.toUtf8());

    IDataSetPtr source;
    QString error;
    if (loaded && loaded->GetTableByName(name, source, error)) {
        pugi::xml_node colnames = table.append_child("colnames");
        const IColumnHeadCollectionPtr header = source->GetHeader();
        // Captions are matched by position, as shape() created the columns in header order. A
        // column beyond the header gets an empty caption element.
        for (int c = 0; c < mem.FieldCount(); ++c)
            setText(colnames.append_child(names[size_t(c)].constData()),
                    c < header->GetCount() ? header->GetItemByIndex(c)->GetCaption() : QString());
    } else {
        warnings.append(loaded ? error : QStringLiteral("Table not exist: ") + name);
    }
    for (int r = 0; r < mem.RecordCount(); ++r) {
        pugi::xml_node values = table.append_child("colvalues");
        for (int c = 0; c < mem.FieldCount(); ++c)
            setText(values.append_child(names[size_t(c)].constData()), cell(r, c));
    }
}

void removeTable(pugi::xml_node root, const QString& name)
{
    const QByteArray n = name.toUtf8();
    for (pugi::xml_node t = root.child("table"); t;) {
        // The next sibling is fetched before the removal, because a removed node can no longer be
        // used to step on.
        pugi::xml_node next = t.next_sibling("table");
        if (QByteArray(t.attribute("name").value()) == n)
            root.remove_child(t);
        t = next;
    }
}

} // namespace

TTransactFields::TTransactFields()
{
    shapeEmpty(FFields);
    shapeEmpty(FChoices);
}

QString TTransactFields::EmptyFormTemplate() { return QString::fromUtf8(kTemplate); }

// If the template fails to parse, Load is never reached and the tables and the loaded answer stay
// as they were.
bool TTransactFields::LoadTemplate(QString& error)
{
    IResultCMDPtr answer;
    if (!ParseXML(QStringLiteral("getparams_transact"), CreateHybridArray(), QStringLiteral("semtra/reg_transact.py"),
                  EmptyFormTemplate(), answer, error))
        return false;
    return Load(answer, error);
}

bool TTransactFields::Load(const IResultCMDPtr& answer, QString& error)
{
    error.clear();
    // Set before any check, so a null answer also clears the previously loaded one, in step with
    // the tables emptied below.
    FLoaded = answer;
    if (!answer) {
        error = QStringLiteral("Нет ответа сервера");
        shapeEmpty(FFields);
        shapeEmpty(FChoices);
        return false;
    }
    // A missing table leaves its side empty; the other is still shaped and the document is still made.
    IDataSetPtr fields, choices;
    QString choicesError;
    const bool haveFields = answer->GetTableByName(kFields, fields, error);
    const bool haveChoices = answer->GetTableByName(kChoices, choices, choicesError);
    haveFields ? shape(fields, FFields) : shapeEmpty(FFields);
    haveChoices ? shape(choices, FChoices) : shapeEmpty(FChoices);
    // Only one reason is reported: the fields table's error wins, and the choices' error is used
    // when there is none.
    if (!haveChoices && error.isEmpty())
        error = choicesError;
    const bool complete = haveFields && haveChoices;

    // Numbers are positions from here on, so that moves, deletions and the field editor (which all
    // work by position) find each field's choices.
    const int numberCol = FFields.FindField(QStringLiteral("f_field"));
    if (numberCol < 0)
        return complete;
    // Maps each old number to its new position. Fields numbered 3, 7, 9 become 1, 2, 3, and a
    // choice with field "7" and next_field "9" becomes "2" and "3". If two fields share a number,
    // the first one keeps the choices. A blank number stays blank, and CurFieldsTransact later
    // refuses it.
    QHash<QString, QString> renumbered;
    bool moved = false;
    FFields.DisableControls();
    for (int r = 0; r < FFields.RecordCount(); ++r) {
        const QString old = cellText(FFields, r, numberCol).trimmed();
        const QString now = QString::number(r + 1);
        if (old.isEmpty())
            continue;
        if (!renumbered.contains(old))
            renumbered.insert(old, now);
        if (old != now) {
            setCell(FFields, r, numberCol, now);
            moved = true;
        }
    }
    if (FFields.RecordCount() > 0)
        FFields.First();
    FFields.EnableControls();
    // Runs after the map is complete and looks each number up once, so numbers that trade places
    // do not chain into each other. A number that no field carries is kept as it is.
    if (moved)
        renumberChoices(
            FChoices, [](const QString&) { return false; },
            [&](const QString& n) { return renumbered.value(n.trimmed(), n); });
    return complete;
}

bool TTransactFields::DeleteField(int position)
{
    if (position < 1 || position > FFields.RecordCount())
        return false;
    // Positions count from 1, record numbers from 0.
    FFields.SetRecNo(position - 1);
    FFields.Delete();
    const QString gone = QString::number(position);
    renumberChoices(
        FChoices, [&](const QString& f) { return f.trimmed() == gone; },
        [&](const QString& n) {
            // Deleting field 2 turns "3" into "2", leaves "1" alone and empties a jump to "2".
            // Choices owned by field 2 are gone by now, so the equal case is met only in
            // "next_field". Text that is not a number passes through unchanged.
            bool ok = false;
            const int v = n.trimmed().toInt(&ok);
            if (!ok)
                return n;
            if (v == position)
                return QString();   // a jump to the deleted field goes to the next one
            return v > position ? QString::number(v - 1) : n;
        });
    return true;
}

bool TTransactFields::MoveField(int position, bool up)
{
    // With three fields, moving position 3 down gives neighbour 4 and moving position 1 up gives
    // 0; both are refused before anything is touched.
    const int other = up ? position - 1 : position + 1;
    if (position < 1 || position > FFields.RecordCount() || other < 1 || other > FFields.RecordCount())
        return false;
    const int a = position - 1, b = other - 1;
    const int numberCol = FFields.FindField(QStringLiteral("f_field"));
    // Both rows are copied before either is written, since the first write overwrites the only
    // other copy of its row.
    std::vector<QVariant> rowA, rowB;
    for (int c = 0; c < FFields.FieldCount(); ++c) {
        rowA.push_back(FFields.Cell(a, c));
        rowB.push_back(FFields.Cell(b, c));
    }
    FFields.DisableControls();
    // Everything in a row travels except its number, which is set to the position being written. A
    // blank number stays blank rather than being filled in.
    auto write = [&](int row, const std::vector<QVariant>& values, int number) {
        FFields.SetRecNo(row);
        FFields.Edit();
        for (int c = 0; c < FFields.FieldCount(); ++c)
            FFields.SetValue(c, c == numberCol && !values[size_t(c)].toString().isEmpty() ? QVariant(QString::number(number))
                                                                                           : values[size_t(c)]);
        FFields.Post();
    };
    write(a, rowB, position);
    write(b, rowA, other);
    // The moved field now sits in the neighbour's row, so the selection goes there.
    FFields.SetRecNo(b);
    FFields.EnableControls();
    const QString pa = QString::number(position), pb = QString::number(other);
    renumberChoices(
        FChoices, [](const QString&) { return false; },
        [&](const QString& n) {
            // Both directions are decided from the original text in one pass. Two separate
            // replacements, 2 to 1 and then 1 to 2, would put both fields' choices on the same
            // number.
            const QString t = n.trimmed();
            return t == pa ? pb : t == pb ? pa : n;
        });
    return true;
}

std::vector<int> TTransactFields::ChoiceRows(int field) const
{
    std::vector<int> rows;
    const int fieldCol = FChoices.Active() ? FChoices.FindField(QStringLiteral("field")) : -1;
    if (fieldCol < 0)
        return rows;
    // Numbers are compared as trimmed text, so " 2" belongs to field 2 but "02" does not.
    const QString number = QString::number(field);
    for (int r = 0; r < FChoices.RecordCount(); ++r)
        if (cellText(FChoices, r, fieldCol).trimmed() == number)
            rows.push_back(r);
    return rows;
}

bool TTransactFields::CurFieldsTransact(QString& text, QString& error, QStringList& warnings) const
{
    // `warnings` is only appended to, so a caller reusing the list keeps earlier entries.
    text.clear();
    error.clear();
    if (!FFields.Active())
        return true;
    pugi::xml_document doc;
    const QByteArray source = EmptyFormTemplate().toUtf8();
    if (!doc.load_buffer(source.constData(), size_t(source.size()), pugi::parse_default | pugi::parse_declaration,
                         pugi::encoding_utf8)) {
        error = QStringLiteral("Пустой шаблон формы не читается");
        return false;
    }
    // With no fields the template goes out with its two empty tables, whatever the choices table
    // holds.
    if (FFields.IsEmpty()) {
        text = writeDocument(doc);
        return true;
    }

    const int numberCol = FFields.FindField(QStringLiteral("f_field"));
    const int sortCol = FFields.FindField(QStringLiteral("f_sort"));
    // Old number to new: the choices and jumps follow their field.
    QHash<QString, QString> numbers;
    // Checks every row before the document is changed. A table without an "f_field" column fails
    // here as well, since cellText then gives empty text.
    for (int r = 0; r < FFields.RecordCount(); ++r) {
        const QString old = cellText(FFields, r, numberCol).trimmed();
        if (old.isEmpty()) {
            error = kNoNumber;
            return false;
        }
        if (!numbers.contains(old))
            numbers.insert(old, QString::number(r + 1));
    }

    // The rows' elements are named after the columns: a name that is none would make a malformed document.
    QStringList columns;
    for (const TMemTable* table : {&FFields, &FChoices})
        for (const TFieldDef& def : table->FieldDefs())
            columns.append(def.Name);
    if (!CheckElementNames(columns, error))
        return false;

    pugi::xml_node root = doc.document_element();
    // The template's own empty tables must go first, or the document would hold two tables of each
    // name. The filled ones are added at the end of the root element.
    removeTable(root, kFields);
    removeTable(root, kChoices);
    // Number and sort order are both written as the row's position, so the order of the rows alone
    // decides the order of the fields. The tables themselves are not changed.
    appendTable(root, kFields, FFields, FLoaded, warnings, [&](int r, int c) {
        if (c == sortCol || c == numberCol)
            return QString::number(r + 1);
        return cellText(FFields, r, c);
    });
    const int fieldCol = FChoices.FindField(QStringLiteral("field"));
    const int nextCol = FChoices.FindField(QStringLiteral("next_field"));
    appendTable(root, kChoices, FChoices, FLoaded, warnings, [&](int r, int c) {
        const QString value = cellText(FChoices, r, c);
        // A missing column has index -1, which no `c` equals, so its check simply never applies. A
        // number not found in the map is written unchanged.
        if ((c == fieldCol || c == nextCol) && !value.isEmpty())
            return numbers.value(value.trimmed(), value);
        return value;
    });
    text = writeDocument(doc);
    return true;
}

// Gives an empty lookup, not a null one, when the table or either column is missing. It moves the
// table's own row cursor, so a caller in the middle of reading the same table loses its place.
IHybridArrayPtr LoadCodeNames(const IDataSetPtr& table, const QString& codeColumn, const QString& nameColumn)
{
    IHybridArrayPtr lookup = CreateHybridArray();
    if (!table || !table->FindField(codeColumn) || !table->FindField(nameColumn))
        return lookup;
    table->ResetRowCur();
    while (table->Next())
        lookup->SetItems(table->GetFieldByName(codeColumn).toString(), table->GetFieldByName(nameColumn).toString());
    return lookup;
}

// A null lookup is treated like an unknown code, so callers need no check of their own; a code
// whose caption is empty looks the same to them.
QString CodeName(const IHybridArrayPtr& lookup, const QString& code)
{
    if (!lookup || !lookup->NameExist(code))
        return QString();
    return lookup->GetItems(code).toString();
}

QString FieldText(const TMemTable& table, const QString& field)
{
    // A closed table is handled like a missing field, so this can be called before anything is
    // loaded.
    const int f = table.Active() ? table.FindField(field) : -1;
    if (f < 0 || table.RecNo() < 0)
        return QString();
    const QVariant v = table.Value(f);
    return v.isValid() ? v.toString() : QString();
}
