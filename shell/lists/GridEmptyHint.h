#pragma once

#include <QLabel>

#include <functional>

class QTableWidget;

// The text a table shows on its viewport while it holds no data row ("<Информация не загружена с сервера>" by
// default). It stands under the rows the table does hold (a caption row, a new-row line), so it never covers
// them, and follows their count and heights by itself.
class TGridEmptyHint : public QLabel
{
    Q_OBJECT
public:
    static constexpr const char* DefaultText = "<Информация не загружена с сервера>";

    // `dataRows` tells how many of the table's rows hold data.
    TGridEmptyHint(QTableWidget* table, std::function<int()> dataRows,
                   const QString& text = QString::fromUtf8(DefaultText));

    // Shows or hides the text and lays it under the last row.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* FTable;
    std::function<int()> FDataRows;
};
