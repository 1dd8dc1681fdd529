/*
 * Holds the handler table of the 3458A set and connects it to the language dispatcher. The
 * registered dispatcher carries the line formatter and a runner over SCPI_3458Table that ends in
 * dispatch_3458_commands. There the entry index gives a handler id and a constant, and the handler
 * found under that id is called with both the parameters and the constant. Lookups and later
 * installs work on the same table.
 */
#include "par_3458_exec.h"

#include "LanguageDispatcher.h"
#include "dispatch_handlers.h"
#include "native_handlers.h"
#include "par_3458_lineformatter.h"
#include "parser_language.h"

namespace Parser {
namespace {

using HandlerTable = HandlerSlots<Em3458HandlerId, EM3458_HANDLER_COUNT>;

HandlerTable buildHandlers()
{
    HandlerTable table;
    table[H3458_setRemoteEmulation] = setRemoteEmulation;
    return table;
}

HandlerTable& handlers()
{
    // Built on the first call, so even a caller running during static initialisation finds a
    // filled table.
    static HandlerTable table = buildHandlers();
    return table;
}

short rewriteLine(void*, const char* line, std::string* rewritten)
{
    return parser::F3458_LineFormatter(line, *rewritten);
}

std::string lastCommand(void*)
{
    return parser::F3458_lastCommand();
}

// The table has no *TRG: a device trigger takes a single reading, as
// TRIG SGL does.
const LanguageDispatcher EMULATION_3458 = {
    nullptr, runNextOf<&SCPI_3458Table, withoutSuffixes<dispatch_3458_commands>>, rewriteLine, lastCommand,
    "TRIG SGL"};

} // namespace

NativeHandler em3458Handler(Em3458HandlerId id)
{
    return handlers().at(id);
}

void install3458Handlers(std::initializer_list<Em3458HandlerBinding> bindings)
{
    handlers().install(bindings);
}

void registerEmulation3458Language()
{
    Uregister_language(REMLANG_3458, &EMULATION_3458);
}

} // namespace Parser

short dispatch_3458_commands(unsigned short index, strParam* parameters)
{
    if (index >= SCPI_3458Table.count)
        return 0;
    // The index was checked against SCPI_3458Table, so both tables must keep the same entries in
    // the same order.
    const Em3458DispatchEntry& entry = sDispatch3458[index];
    const NativeCall call{parameters, nullptr, 0, entry.constant};
    return Parser::em3458Handler(entry.handler)(call);
}
