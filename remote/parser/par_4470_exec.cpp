/*
 * Binds the 4470A handler ids to functions and runs the one that a matched entry names. The table
 * starts with the common command handlers and the emulation's own view-free ones; installs add to
 * that same table, and dispatch looks the handler up again for each command. Dispatch also
 * inspects the handler's result, because one error code has to show in the remote status as well.
 */
#include "par_4470_exec.h"

#include "LanguageDispatcher.h"
#include "RemoteStatus.h"
#include "dispatch_handlers.h"
#include "native_handlers.h"
#include "par_4470_functions.h"
#include "parser_errors.h"
#include "parser_language.h"

namespace Parser {
namespace {

using HandlerTable = HandlerSlots<Em4470HandlerId, EM4470_HANDLER_COUNT>;

// The common commands the 4470A shares with the native set, and the
// handlers that need no view.
HandlerTable buildHandlers()
{
    // Declaring a handler is not enough: its id must be assigned here or installed later, or the
    // command stays refused.
    HandlerTable table;
    table[H4470_CLS] = command_handle_CLS;
    table[H4470_ESE] = command_handle_ESE;
    table[H4470_ESEQRY] = command_handle_ESEQRY;
    table[H4470_ESRQRY] = command_handle_ESRQRY;
    table[H4470_OPC] = command_handle_OPC;
    table[H4470_OPCQRY] = command_handle_OPCQRY;
    table[H4470_PSC] = command_handle_PSC;
    table[H4470_PSCQRY] = command_handle_PSCQRY;
    table[H4470_PUD] = command_handle_PUD;
    table[H4470_PUDQRY] = command_handle_PUDQRY;
    table[H4470_SRE] = command_handle_SRE;
    table[H4470_SREQRY] = command_handle_SREQRY;
    table[H4470_STBQRY] = command_handle_STBQRY;
    table[H4470_TRG] = command_handle_TRG;
    table[H4470_WAI] = command_handle_WAI;
    // The language to switch to is not fixed by the handler; it arrives as the constant of the
    // entry.
    table[H4470_setRemoteEmulation] = setRemoteEmulation;

    // From here on the handlers come from par_4470_functions.cpp.
    table[H4470_OPTQRY] = command_handle_EM4470_OPTQRY;
    table[H4470_MESE] = command_handle_EM4470_MESE;
    table[H4470_MESEQRY] = command_handle_EM4470_MESEQRY;
    table[H4470_MESRQRY] = command_handle_EM4470_MESRQRY;
    table[H4470_EXQQRY] = command_handle_EM4470_EXQQRY;
    table[H4470_DEVTNQRY] = command_handle_EM4470_DEVTNQRY;
    table[H4470_DDQQRY] = command_handle_EM4470_DDQQRY;
    table[H4470_CALQRY] = command_handle_EM4470_CALQRY;
    table[H4470_CHSEQRY] = command_handle_EM4470_CHSEQRY;
    table[H4470_HV_LINQRY] = command_handle_EM4470_HV_LINQRY;
    table[H4470_ENBCAL] = command_handle_EM4470_ENBCAL;
    table[H4470_CLRMEM] = command_handle_EM4470_CLRMEM;
    table[H4470_EXITCAL] = command_handle_EM4470_EXITCAL;
    table[H4470_SERIAL] = command_handle_EM4470_SERIAL;
    table[H4470_PRTQRY] = command_handle_EM4470_PRTQRY;
    table[H4470_PRT_DATAQRY] = command_handle_EM4470_PRT_DATAQRY;
    table[H4470_PRT_COEF] = command_handle_EM4470_PRT_COEF;
    table[H4470_PRT_DEL] = command_handle_EM4470_PRT_DEL;
    table[H4470_SELSPOT] = command_handle_EM4470_SELSPOT;
    return table;
}

HandlerTable& handlers()
{
    // Built on the first call, so an install made during static initialisation already finds the
    // entries above and adds to them.
    static HandlerTable table = buildHandlers();
    return table;
}

// The last two members are where the 3458A set gives its line formatter and last command; this set
// supplies neither.
const LanguageDispatcher EMULATION_4470 = {
    nullptr, runNextOf<&SCPI_4470Table, withoutSuffixes<dispatch_4470_commands>>, nullptr, nullptr};

} // namespace

NativeHandler em4470Handler(Em4470HandlerId id)
{
    return handlers().at(id);
}

void install4470Handlers(std::initializer_list<Em4470HandlerBinding> bindings)
{
    // Nothing here locks the table that dispatch reads, which is why installs have to be finished
    // before commands run.
    handlers().install(bindings);
}

void registerEmulation4470Language()
{
    // The address is handed over, which works because the dispatcher has static storage and
    // outlives the call.
    Uregister_language(REMLANG_4470, &EMULATION_4470);
}

} // namespace Parser

short dispatch_4470_commands(unsigned short index, strParam* params)
{
    if (index >= SCPI_4470Table.count)
        return 0;
    // The bound came from SCPI_4470Table, so sDispatch4470 must match it entry for entry.
    const Em4470DispatchEntry& entry = sDispatch4470[index];
    const NativeCall call{params, nullptr, 0, entry.constant};
    const short result = Parser::em4470Handler(entry.handler)(call);
    // Raised here rather than in the handlers, so that installed ones are covered too. A MESE mask
    // of 256, for example, returns this code, sets the condition, and the code still goes back to
    // the caller.
    if (result == PARSER_ERR_OUT_OF_RANGE)
        RemoteStatus::instance().setQuestionableConditionBit(COND_VALUE_OUT_OF_RANGE, true);
    return result;
}
