#ifndef PAR_3458_EXEC_H
#define PAR_3458_EXEC_H

// The 3458A emulation's dispatcher: the generated entry of the matched
// command names its handler. Handlers that work through the remote views are
// installed by the groups above the parser; until then their commands are
// refused with -31746.

#include "em3458_table.h"
#include "native_dispatch.h"

#include <initializer_list>

// Runs the handler of entry index: its result, 0 for an index past the table.
short dispatch_3458_commands(unsigned short index, strParam* parameters);

namespace Parser {

NativeHandler em3458Handler(Em3458HandlerId id);

struct Em3458HandlerBinding {
    Em3458HandlerId id;
    NativeHandler handler;
};

// Called before the remote side starts; ids past the table are ignored.
void install3458Handlers(std::initializer_list<Em3458HandlerBinding> bindings);

// Registers the 3458A set, with its line formatter, for language 2.
void registerEmulation3458Language();

} // namespace Parser

#endif
