#pragma once

// The benchmark answer: 100,000 rows x 20 columns of mixed cells ("str" with Cyrillic text,
// "int", "decimal", "datetime") in the server's answer layout.
#include <string>
#include <vector>

namespace bench {

constexpr int kAnswerRows = 100000;
constexpr int kAnswerCols = 20;

// A column a benchmark fills with its own cells in place of the mixed ones (the first columns of the answer).
struct TOwnColumn
{
    std::string name;
    std::string type;
    std::string (*cell)(int row);
};

// lastColumn, when given, names the last column instead of "f<n>" (a name of the log's secret list
// makes the request log mask that column in every row). own, when given, replaces the first columns.
inline std::string MakeAnswer(int rows = kAnswerRows, int cols = kAnswerCols, const std::string& lastColumn = {},
                              const std::vector<TOwnColumn>& own = {})
{
    static const char* const types[] = {"str", "int", "decimal", "datetime"};
    static const char* const words[] = {"Иванов Пётр", "ООО «Ромашка»", "Payment 42", "Оплата услуг связи",
                                        "Москва, ул. Тверская, д. 7", "terminal-0815"};
    std::string s;
    s.reserve(size_t(rows) * size_t(cols) * 32);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status><result>0</result>"
         "<result_text>Операция успешно завершена.</result_text><date>20261215101530</date>"
         "<transact>123456789</transact><ext_transact>987654321</ext_transact>"
         "<status_text>Команда выполнена</status_text><advanced><count>" + std::to_string(rows) + "</count></advanced>";
    s += "<table name=\"list\" col=\"" + std::to_string(cols) + "\" row=\"" + std::to_string(rows) + "\"><colnames>";
    const size_t owned = own.size();
    auto column = [&](int c) {
        if (size_t(c) < owned)
            return own[size_t(c)].name;
        return c == cols - 1 && !lastColumn.empty() ? lastColumn : "f" + std::to_string(c);
    };
    for (int c = 0; c < cols; ++c)
        s += "<" + column(c) + " type=\"" + (size_t(c) < owned ? own[size_t(c)].type.c_str() : types[c % 4]) +
             "\">Поле " + std::to_string(c) + "</" + column(c) + ">";
    s += "</colnames>";
    for (int r = 0; r < rows; ++r) {
        s += "<colvalues>";
        for (int c = 0; c < cols; ++c) {
            const std::string tag = column(c);
            s += "<" + tag + ">";
            if (size_t(c) < owned) {
                s += own[size_t(c)].cell(r);
                s += "</" + tag + ">";
                continue;
            }
            switch (c % 4) {
            case 0: s += words[(r + c) % 6]; break;
            case 1: s += std::to_string(r * 31 + c); break;
            case 2: s += std::to_string(r) + "." + std::to_string((r * 7 + c) % 100); break;
            default: s += "2026-12-" + std::to_string(10 + c % 18) + " 10:2" + std::to_string(c % 10) + ":00"; break;
            }
            s += "</" + tag + ">";
        }
        s += "</colvalues>";
    }
    s += "</table></response>";
    return s;
}

} // namespace bench
