#pragma once

// Pieces the workbook's reader and writer share with it; not for use outside platform/workbook.
#include "platform/workbook/BiffWorkbook.h"

#include <QHash>

#include <vector>

struct TBiffSheet::StylePool
{
    std::vector<TBiffStyle> styles{TBiffStyle()};
    QHash<TBiffStyle, uint32_t> index{{TBiffStyle(), 0}};

    uint32_t Intern(const TBiffStyle& style)
    {
        const auto it = index.constFind(style);
        if (it != index.constEnd())
            return it.value();
        const uint32_t at = uint32_t(styles.size());
        styles.push_back(style);
        index.insert(style, at);
        return at;
    }
};

namespace biff {
// The spreadsheet's built-in number format of an index, empty when it has none of its own.
QString BuiltInFormat(int index);
// The index of a built-in format with that code, -1 when there is none.
int BuiltInFormatIndex(const QString& code);
// Whether the formula tokens stand alone: no shared or array formula, no names, no other sheets.
bool FormulaTokensStandAlone(const char* tokens, int size);
} // namespace biff

class TBiffReader
{
public:
    // Fills an empty pool and sheet list; `maxBytes` above 0 bounds the memory the workbook takes.
    // `active` gets the index of the sheet the file shows first (0 when that is no worksheet).
    static bool Read(const QByteArray& stream, const std::shared_ptr<TBiffSheet::StylePool>& styles,
                     std::vector<std::unique_ptr<TBiffSheet>>& sheets, int& active, QString& error,
                     qint64 maxBytes = 0);
    class SheetReader;
};

class TBiffWriter
{
public:
    static bool Write(QIODevice& device, const TBiffSheet::StylePool& styles,
                      const std::vector<std::unique_ptr<TBiffSheet>>& sheets, int active, QString& error);
};
