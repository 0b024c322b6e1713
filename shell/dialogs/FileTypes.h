#pragma once

#include "core/answers/DataSet.h"

#include <QString>
#include <QStringList>

class TThreadLog;

// Which kinds of file the server lets the user upload for each file parameter of a command: the answer
// table "type_files_info" of "getlist_files_info" (columns "cmd", "param_file", "param_dependency",
// "param_dependency_value", "extension"), kept from one login to the next.
class TFilesInfo
{
public:
    // Keeps both; the table may be absent (Filter then refuses).
    TFilesInfo(IDataSetPtr Table, TThreadLog* Log);

    // The open-file masks of one file parameter, "*.pdf;*.png": every matching row's "extension" split
    // at "," (blanks also separate, double quotes group), a "*" put before each item that starts with
    // ".", joined by ";". The last matching row decides; no matching row gives an empty text. Dependency
    // and DependencyValue, when given, must equal the row's two dependency columns; every comparison
    // ignores case. Throws std::runtime_error without a table, for an empty table and for a matching row
    // without extensions.
    QString Filter(const QString& Cmd, const QString& ParamFile, const QString& Dependency = QString(),
                   const QString& DependencyValue = QString()) const;

    IDataSetPtr Table() const { return FDataTable; }

private:
    void Info(const QString& text) const;

    IDataSetPtr FDataTable;
    TThreadLog* FLog = nullptr;
};

// A delimited-text split: items are separated by `delimiter` and by blanks (control characters
// included); a double-quoted item keeps its blanks and delimiters, "" inside it standing for one quote.
QStringList SplitDelimitedText(const QString& text, QChar delimiter);
// The inverse: items joined by `delimiter`, an item holding a blank, the delimiter or a double quote
// written in double quotes (its quotes doubled).
QString JoinDelimitedText(const QStringList& items, QChar delimiter);

// The file-type table of the session: the service object's table with its main log.
TFilesInfo SessionFilesInfo();
