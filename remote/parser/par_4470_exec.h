#ifndef PAR_4470_EXEC_H
#define PAR_4470_EXEC_H

// The 4470A emulation's dispatcher: the generated entry of the matched
// command names its handler and, for the function commands and L1 to L3, the
// function code or language it passes. Handlers that work through the
// remote views are installed by the groups above the parser; until then
// their commands are refused with -31746.

#include "em4470_table.h"
#include "native_dispatch.h"

#include <initializer_list>

// Runs the handler of entry index: its result, 0 for an index past the table.
// A value outside its limits (-31762) also raises the out-of-range condition
// of the measurement event register.
short dispatch_4470_commands(unsigned short index, strParam* params);

namespace Parser {

NativeHandler em4470Handler(Em4470HandlerId id);

struct Em4470HandlerBinding {
    Em4470HandlerId id;
    NativeHandler handler;
};

// Called before the remote side starts; ids past the table are ignored.
void install4470Handlers(std::initializer_list<Em4470HandlerBinding> bindings);

// Registers the 4470A set for language 1.
void registerEmulation4470Language();

} // namespace Parser

#endif
