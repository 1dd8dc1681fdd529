#ifndef NATIVE_DISPATCH_H
#define NATIVE_DISPATCH_H

// The native command set's dispatcher: the generated entry of the matched
// command names its handler and what the entry passes besides the
// parameters; every handler has the one signature below.

#include "native_table.h"

#include <initializer_list>

struct NativeCall {
    strParam* params;
    const unsigned int* suffixes; // the header's numeric suffixes, for the entries that pass them
    unsigned char suffixCount;
    short constant;               // REMOTE_FUNCTION code or language number, as the entry says
};

typedef short (*NativeHandler)(const NativeCall& call);

// Runs the handler of entry index: its result, 0 for an index past the table.
short dispatch_6170_commands(unsigned short index, strParam* params, unsigned int* suffixes,
                             unsigned char suffixCount);

namespace Parser {

// The function a handler id runs.
NativeHandler nativeHandler(NativeHandlerId id);

struct NativeHandlerBinding {
    NativeHandlerId id;
    NativeHandler handler;
};

// Installs the handlers of a command group that lives above the parser (the
// groups that work through the remote manager's views). Called before the
// remote side starts; ids past the table are ignored.
void installNativeHandlers(std::initializer_list<NativeHandlerBinding> bindings);

// Stands in for the handlers other command groups bring: the command is
// refused with -31746 ("Operation unavailable in this context").
short command_handle_unavailable(const NativeCall& call);

} // namespace Parser

#endif
