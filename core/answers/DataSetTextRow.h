#pragma once

#include "core/answers/DataSet.h"

#include <QString>

#include <cstring>

// A row of text cells as the answer parser reads it: every text in one block, the block shared by the cells read
// from it, eight bytes of the table's room per cell instead of a variant. Private to core (the parser and the table).
class TDataSetTextRow
{
public:
    // Room for `count` cells and `units` UTF-16 units of text, terminators included.
    TDataSetTextRow(int count, qsizetype units);
    // Where the texts are written, one after another.
    char16_t* Texts() { return FTexts; }
    // Cell `c` is `length` units at `begin` units into Texts(); a cell never set is an empty text. Inline: the
    // parser sets every cell of a list.
    void SetCell(int c, qsizetype begin, qsizetype length)
    {
        if (FWide) {
            const quint32 span[2] = {quint32(begin), quint32(length)};
            std::memcpy(FPairs + 4 * qsizetype(c), span, sizeof span);
        } else {
            FPairs[2 * qsizetype(c)] = char16_t(begin);
            FPairs[2 * qsizetype(c) + 1] = char16_t(length);
        }
    }

    int Count() const { return FCount; }
    QString Block() const { return FBlock; }
    // The cells' places take 32-bit numbers: the texts reach past 65,535 units.
    bool Wide() const { return FWide; }

private:
    QString FBlock;
    char16_t* FPairs = nullptr;
    char16_t* FTexts = nullptr;
    int FCount = 0;
    bool FWide = false;
};

// Appends the row to `table` (a table of CreateDataSet); its cells read as the texts, empty ones as null texts.
// std::runtime_error "Wrong column count" when the counts differ.
void AppendTextRow(IDataSet& table, TDataSetTextRow&& row);

// Room in `table` (a table of CreateDataSet) for `rows` more rows, so that a table read row by row is never moved.
void ReserveTextRows(IDataSet& table, int rows);
