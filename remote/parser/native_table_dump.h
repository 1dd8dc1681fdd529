#ifndef NATIVE_TABLE_DUMP_H
#define NATIVE_TABLE_DUMP_H

// Prints the compiled native table as a markdown table (index, header, slots,
// handler, what the entry passes), so that a review of the table is a text
// diff against its description.

#include <ostream>

namespace Parser {

void dumpNativeTable(std::ostream& out);

} // namespace Parser

#endif
