#include "native_dispatch.h"

#include "dispatch_handlers.h"
#include "native_handlers.h"
#include "parser_errors.h"

namespace Parser {
namespace {

using HandlerTable = HandlerSlots<NativeHandlerId, NATIVE_HANDLER_COUNT>;

// Every handler id not built here runs command_handle_unavailable.
HandlerTable buildHandlers()
{
    HandlerTable table;

    table[NH_CLS] = command_handle_CLS;
    table[NH_ESE] = command_handle_ESE;
    table[NH_ESEQRY] = command_handle_ESEQRY;
    table[NH_ESRQRY] = command_handle_ESRQRY;
    table[NH_IDNQRY] = command_handle_IDNQRY;
    table[NH_OPC] = command_handle_OPC;
    table[NH_OPCQRY] = command_handle_OPCQRY;
    table[NH_OPTQRY] = command_handle_OPTQRY;
    table[NH_PSC] = command_handle_PSC;
    table[NH_PSCQRY] = command_handle_PSCQRY;
    table[NH_PUD] = command_handle_PUD;
    table[NH_PUDQRY] = command_handle_PUDQRY;
    table[NH_RST] = command_handle_RST;
    table[NH_SRE] = command_handle_SRE;
    table[NH_SREQRY] = command_handle_SREQRY;
    table[NH_STBQRY] = command_handle_STBQRY;
    table[NH_TRG] = command_handle_TRG;
    table[NH_WAI] = command_handle_WAI;

    table[NH_STAT_OPER_CONDQRY] = command_handle_STAT_OPER_CONDQRY;
    table[NH_STAT_OPER_ENAB] = command_handle_STAT_OPER_ENAB;
    table[NH_STAT_OPER_ENABQRY] = command_handle_STAT_OPER_ENABQRY;
    table[NH_STAT_OPER_EVENQRY] = command_handle_STAT_OPER_EVENQRY;
    table[NH_STAT_PRES] = command_handle_STAT_PRES;
    table[NH_STAT_QUES_CONDQRY] = command_handle_STAT_QUES_CONDQRY;
    table[NH_STAT_QUES_ENAB] = command_handle_STAT_QUES_ENAB;
    table[NH_STAT_QUES_ENABQRY] = command_handle_STAT_QUES_ENABQRY;
    table[NH_STAT_QUES_EVENQRY] = command_handle_STAT_QUES_EVENQRY;

    table[NH_SYST_ERRQRY] = command_handle_SYST_ERRQRY;
    table[NH_SYST_LOC] = command_handle_SYST_LOC;
    table[NH_SYST_REM] = command_handle_SYST_REM;
    table[NH_SYST_RWL] = command_handle_SYST_RWL;
    table[NH_SYST_VERSQRY] = command_handle_SYST_VERSQRY;
    table[NH_SYST_PRESET] = command_handle_SYST_PRESET;
    table[NH_setRemoteEmulation] = setRemoteEmulation;
    return table;
}

HandlerTable& handlers()
{
    static HandlerTable table = buildHandlers();
    return table;
}

} // namespace

NativeHandler nativeHandler(NativeHandlerId id)
{
    return handlers().at(id);
}

void installNativeHandlers(std::initializer_list<NativeHandlerBinding> bindings)
{
    handlers().install(bindings);
}

short command_handle_unavailable(const NativeCall&)
{
    return PARSER_ERR_UNAVAILABLE;
}

// Entries without a handler accept the command and do nothing.
short command_accept(const NativeCall&)
{
    return 0;
}

} // namespace Parser

short dispatch_6170_commands(unsigned short index, strParam* params, unsigned int* suffixes,
                             unsigned char suffixCount)
{
    if (index >= SCPI_NativeTable.count)
        return 0;
    const NativeDispatchEntry& entry = sDispatchKestrune[index];
    const bool withSuffixes = entry.pass == PASS_SUFFIXES;
    const NativeCall call{params, withSuffixes ? suffixes : nullptr,
                          static_cast<unsigned char>(withSuffixes ? suffixCount : 0), entry.constant};
    return Parser::nativeHandler(entry.handler)(call);
}
