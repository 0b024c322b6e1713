#pragma once


#include <array>

class QGridLayout;
class QLabel;
class QWidget;

namespace OperationList {

// The eight lines of the totals panel in a grid on `panel`, in columns 0-3: the outputs' title and five lines
// in rows 0-5, the inputs' title and three lines in rows 6-9, each a caption, its sum and the sum of the
// unsuccessful ones. Fills `totals` and `unsuccessful` with the value labels; columns from 5 on are the caller's.
QGridLayout* BuildTotalsGrid(QWidget* panel, std::array<QLabel*, 8>& totals, std::array<QLabel*, 8>& unsuccessful);

} // namespace OperationList
