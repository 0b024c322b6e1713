#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// One worksheet written as an .xlsx workbook row after row, each row going to disk once the next one starts:
// what is held stays small however many rows there are, where TWorkbook holds every cell until it is saved.
// Rows are written in order, cells of a row from left to right; rows and columns are 0-based.
class TSheetStream
{
public:
    TSheetStream();
    ~TSheetStream();
    TSheetStream(const TSheetStream&) = delete;
    TSheetStream& operator=(const TSheetStream&) = delete;

    // Starts the file under a temporary name beside `path`; false with the reason.
    bool Open(const QString& path, const QString& sheetName, QString& error);

    // A cell of text, of a number, of a number shown as "0.00", or of text the spreadsheet program keeps as text
    // when edited (format "@"). False with the reason for a cell outside the sheet or before one written
    // already, and for a failed write; nothing is written then.
    bool Text(int row, int col, QStringView text, QString& error);
    bool Number(int row, int col, double value, QString& error);
    bool Amount(int row, int col, double value, QString& error);
    bool KeptText(int row, int col, QStringView text, QString& error);
    // The column's width in characters, and the format "@" for the column where it is to keep text; at any
    // time before Close.
    void SetColumn(int col, double characters, bool keptText = false);

    // Finishes the file and puts it in place of `path`; false with the reason, the temporary file then gone.
    bool Close(QString& error);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
