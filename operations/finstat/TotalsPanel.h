#pragma once


#include <array>

class QGridLayout;
class QLabel;
class QWidget;

namespace OperationList {

// The eight lines of the totals panel in a grid on `panel`: the outputs' five lines in columns 0-3,
// the inputs' three in columns 5-8, each a caption, its sum and the sum of the unsuccessful ones.
// Fills `totals` and `unsuccessful` with the value labels; columns from 9 on are the caller's.
QGridLayout* BuildTotalsGrid(QWidget* panel, std::array<QLabel*, 8>& totals, std::array<QLabel*, 8>& unsuccessful);

} // namespace OperationList
