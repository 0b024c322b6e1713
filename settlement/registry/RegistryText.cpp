#include "settlement/registry/RegistryText.h"

#include "platform/Codepage.h"
#include "platform/MemTable.h"

#include <QFile>
#include <QLocale>
#include <QStringView>

namespace regtext {

namespace {

const QString kEnd = QStringLiteral("#END#");

// Splits one line without making a copy of it first.
void SplitInto(QStringView line, QStringList& fields)
{
    fields.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    QString field;
    while (true) {
        field.clear();
        if (i < n && line[i] == u'\'') {
            // Quoted: up to the closing quote, a doubled quote standing for one; what follows up to the TAB
            // belongs to the field too.
            ++i;
            while (i < n) {
                if (line[i] == u'\'') {
                    if (i + 1 < n && line[i + 1] == u'\'') {
                        field += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        }
        const qsizetype tab = line.indexOf(u'\t', i);
        const qsizetype stop = tab < 0 ? n : tab;
        field += line.mid(i, stop - i);
        fields.append(field);
        if (tab < 0)
            break;
        i = tab + 1;
    }
}

} // namespace

QStringList SplitLine(const QString& line)
{
    QStringList out;
    SplitInto(line, out);
    return out;
}

QString LocalNumber(const QString& field, QChar decimalSeparator)
{
    if (!field.contains(u'.'))
        return field;
    QString local = field;
    local.replace(u'.', decimalSeparator);
    // Digits with one separator and an optional sign: what a number with a fraction is written as.
    qsizetype digits = 0, separators = 0;
    for (qsizetype i = 0; i < local.size(); ++i) {
        const QChar c = local[i];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == decimalSeparator)
            ++separators;
        else if (!(i == 0 && (c == u'-' || c == u'+')))
            return field;
    }
    return digits > 0 && separators == 1 ? local : field;
}

bool Parse(const QByteArray& bytes, QChar decimalSeparator, TRegistryText& out, QString& error)
{
    out = {};
    const QString text = Cp1251::toUnicode(bytes);
    const QStringView all(text);
    qsizetype pos = 0;
    auto nextLine = [&](QStringView& line) {
        if (pos >= all.size())
            return false;
        qsizetype end = all.indexOf(u'\n', pos);
        if (end < 0)
            end = all.size();
        line = all.mid(pos, end - pos);
        if (line.endsWith(u'\r'))
            line.chop(1);
        pos = end + 1;
        return true;
    };
    QStringView line;
    if (!nextLine(line) || line.isEmpty()) {
        error = QStringLiteral("В файле нет строки с названиями колонок");
        return false;
    }
    SplitInto(line, out.Columns);
    const qsizetype width = out.Columns.size();
    QStringList fields;
    int lineNo = 1;
    while (nextLine(line)) {
        ++lineNo;
        if (line.isEmpty())
            break;
        SplitInto(line, fields);
        if (fields.first() == kEnd)
            break;
        if (fields.size() > width) {
            error = QStringLiteral("Строка ") + QString::number(lineNo) + QStringLiteral(": полей ")
                    + QString::number(fields.size()) + QStringLiteral(", колонок ") + QString::number(width);
            return false;
        }
        for (qsizetype f = 0; f < width; ++f)
            out.Cells.push_back(f < fields.size() ? QVariant(LocalNumber(fields[f], decimalSeparator)) : QVariant());
        ++out.RowCount;
    }
    return true;
}

bool LoadFile(const QString& path, TMemTable& table, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString() + QStringLiteral(" (") + path + u')';
        return false;
    }
    TRegistryText text;
    if (!Parse(f.readAll(), QLocale().decimalPoint().at(0), text, error))
        return false;
    std::vector<TFieldDef> defs;
    defs.reserve(text.Columns.size());
    for (const QString& name : text.Columns)
        defs.push_back({name, TFieldType::String, 250, name, true});
    table.SetFieldDefs(std::move(defs));
    table.Open();
    table.ReserveRows(text.RowCount);
    table.AppendStoredRows(std::move(text.Cells));
    if (!table.IsEmpty())
        table.First();
    return true;
}

} // namespace regtext
