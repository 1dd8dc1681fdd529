#pragma once

namespace Kestrune {

// The external shunts of the shunt current functions: the list of shunt
// records, its order and selection, and the AC-DC difference points of the
// selected shunt. The XCURrent[:DC] and XCURrent:AC forms share each handler.
void installShuntCommands();

} // namespace Kestrune
