#pragma once

class TGrid;

// A click on a column title sorts the grid as answer grids sort (DBGridTitleBtnClick), with the service
// object's small wait window up while a long list is sorted.
void SortTitlesWithWait(TGrid& grid);
