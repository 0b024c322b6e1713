/*
 * Builds the mask text of an open-file dialog from a server table of allowed extensions. Filter
 * scans the rows for a command and file parameter, splits the extension list of a match, puts a
 * star before bare extensions and joins the items with semicolons. SplitDelimitedText and
 * JoinDelimitedText share the same quoting rules, so an item with blanks or delimiters survives
 * the trip. SessionFilesInfo supplies the table and the log.
 */
#include "shell/dialogs/FileTypes.h"

#include "core/ThreadLog.h"
#include "core/service/dmApi.h"

#include <stdexcept>

namespace {

bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

bool SameText(const QVariant& cell, const QString& text)
{
    return cell.toString().compare(text, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void Raise(const QString& text) { throw std::runtime_error(text.toStdString()); }

} // namespace

// With a comma as delimiter, a,"b ""c""" d, gives four items: a, then b "c", then d (the blank
// separates it), then an empty one for the closing comma.
QStringList SplitDelimitedText(const QString& text, QChar delimiter)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && IsBlank(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            // A quote opens a quoted item only at the item's start; inside an unquoted item it is
            // an ordinary character.
            const qsizetype start = p;
            while (p < n && text[p].unicode() > ' ' && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        // Empty items are kept: in "a,,b" the second round starts on a delimiter, reads nothing
        // and appends an empty text, giving three items.
        items.append(item);
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            // A delimiter that ends the text closes one more, empty item.
            if (p + 1 == n)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

QString JoinDelimitedText(const QStringList& items, QChar delimiter)
{
    // Written as a quoted empty text, because a plain empty text would split back into no items at
    // all.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    for (const QString& item : items) {
        bool quote = false;
        for (QChar c : item)
            if (c.unicode() <= ' ' || c == u'"' || c == delimiter) {
                quote = true;
                break;
            }
        if (quote) {
            QString q = item;
            q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out.append(u'"' + q + u'"');
        } else {
            out.append(item);
        }
    }
    return out.join(delimiter);
}

TFilesInfo::TFilesInfo(IDataSetPtr Table, TThreadLog* Log) : FDataTable(std::move(Table)), FLog(Log) {}

void TFilesInfo::Info(const QString& text) const
{
    if (FLog)
        FLog->WriteInfo(text);
}

QString TFilesInfo::Filter(const QString& Cmd, const QString& ParamFile, const QString& Dependency,
                           const QString& DependencyValue) const
{
    if (!FDataTable)
        Raise(QStringLiteral("Отсутствует информация о поддерживаемых типах файлов!"));
    if (FDataTable->GetRowCount() == 0)
        Raise(QStringLiteral("Список файлов доступных для загрузки пуст. (Record count: %1)")
                  .arg(FDataTable->GetRowCount()));

    QString result;
    // The scan moves the table's own row cursor, so it rewinds it first.
    FDataTable->ResetRowCur();
    while (FDataTable->Next()) {
        if (!SameText(FDataTable->GetFieldByName(QStringLiteral("cmd")), Cmd)
            || !SameText(FDataTable->GetFieldByName(QStringLiteral("param_file")), ParamFile))
            continue;
        // An empty argument skips the test, so a row that does carry a dependency still matches.
        if (!Dependency.isEmpty()
            && !SameText(FDataTable->GetFieldByName(QStringLiteral("param_dependency")), Dependency))
            continue;
        if (!DependencyValue.isEmpty()
            && !SameText(FDataTable->GetFieldByName(QStringLiteral("param_dependency_value")), DependencyValue))
            continue;

        const QString extension = FDataTable->GetFieldByName(QStringLiteral("extension")).toString();
        Info(QStringLiteral("Get file filter: Cmd:%1, Param:%2.").arg(Cmd, ParamFile));
        Info(QStringLiteral("Value extension: %1").arg(extension));
        if (extension.isEmpty())
            Raise(QStringLiteral("Значение параметра отсутствует.(cmd=%1; param_file=%2)").arg(Cmd, ParamFile));

        QStringList items = SplitDelimitedText(extension, u',');
        for (QString& item : items)
            if (item.startsWith(u'.'))
                item.prepend(u'*');
        // ".pdf,.png,doc" becomes "*.pdf;*.png;doc". The scan goes on after a match, so a later
        // matching row without extensions still raises.
        result = JoinDelimitedText(items, u';');
        Info(QStringLiteral("Extension result: %1.").arg(result));
    }
    return result;
}

TFilesInfo SessionFilesInfo()
{
    // Without the service object the result holds no table, and its Filter throws.
    return dmApi ? TFilesInfo(dmApi->FilesInfo(), dmApi->Log()) : TFilesInfo(nullptr, nullptr);
}
