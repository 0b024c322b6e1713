#pragma once

class QWidget;
class TGrid;
class TMemTable;

namespace picklists {

// The grid "DBGridEh1" of a pick-list dialog over `table`: a check box a row and the search panel. Unless
// `multiSelect`, a newly checked row becomes the only checked one. `marking` is the dialog's guard, true while the
// dialog marks rows itself: those marks are left as they are.
TGrid* NewPickGrid(QWidget* dialog, TMemTable& table, bool multiSelect, bool& marking);

} // namespace picklists
