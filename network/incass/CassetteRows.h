#pragma once

class TMemTable;
class TfmIncass2RestCassete;

namespace incass {

// Writes what the cassette dialog holds back into the cassette's row; fields the table lacks are passed over.
void StoreCassette(TMemTable& table, int row, const TfmIncass2RestCassete& d);

} // namespace incass
