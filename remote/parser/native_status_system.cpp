// The native STATus handlers, the SYSTem handlers that work on the remote
// status itself, and the language commands.
#include "native_handlers.h"
#include "native_masks.h"

#include "RemoteStatus.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "parser_services.h"
#include "uoutput.h"

namespace Parser {
namespace {

// The SCPI registers answer with a sign.
short signedQuery(unsigned short (RemoteStatus::*get)())
{
    if (const short refused = queryPreamble())
        return refused;
    Uprintf_response("%+d", (RemoteStatus::instance().*get)());
    return 0;
}

// On GPIB and USBTMC the bus owns the remote and lockout state.
bool onEthernet()
{
    const ENUM_REMPORT port = RemoteStatus::instance().remotePort();
    return port != REMPORT_GPIB && port != REMPORT_USBTMC;
}

enum : unsigned char { PRESET_NORMAL = 0, PRESET_FAST = 1 };

} // namespace

short command_handle_STAT_OPER_CONDQRY(const NativeCall&)
{
    return signedQuery(&RemoteStatus::osc);
}

short command_handle_STAT_OPER_EVENQRY(const NativeCall&)
{
    return signedQuery(&RemoteStatus::osr);
}

short command_handle_STAT_OPER_ENAB(const NativeCall& call)
{
    return setEnableMask(call, &RemoteStatus::setOse);
}

short command_handle_STAT_OPER_ENABQRY(const NativeCall&)
{
    return signedQuery(&RemoteStatus::ose);
}

short command_handle_STAT_QUES_CONDQRY(const NativeCall&)
{
    return signedQuery(&RemoteStatus::qsc);
}

short command_handle_STAT_QUES_EVENQRY(const NativeCall&)
{
    return signedQuery(&RemoteStatus::qsr);
}

short command_handle_STAT_QUES_ENAB(const NativeCall& call)
{
    return setEnableMask(call, &RemoteStatus::setQse);
}

short command_handle_STAT_QUES_ENABQRY(const NativeCall&)
{
    return signedQuery(&RemoteStatus::qse);
}

short command_handle_STAT_PRES(const NativeCall&)
{
    RemoteStatus& status = RemoteStatus::instance();
    status.setQse(0);
    status.setOse(0);
    serializeOperation();
    return 0;
}

short command_handle_SYST_ERRQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    const RemoteError error = RemoteStatus::instance().popError();
    Uprintf_response("%+d,\"%s\"", error.code(), error.text().c_str());
    return 0;
}

short command_handle_SYST_LOC(const NativeCall&)
{
    if (!onEthernet())
        return PARSER_ERR_NOT_ETHERNET;
    RemoteStatus::instance().setLockout(false);
    RemoteStatus::instance().setRemote(false);
    return 0;
}

short command_handle_SYST_REM(const NativeCall&)
{
    if (!onEthernet())
        return PARSER_ERR_NOT_ETHERNET;
    RemoteStatus::instance().setRemote(true);
    return 0;
}

short command_handle_SYST_RWL(const NativeCall&)
{
    if (!onEthernet())
        return PARSER_ERR_NOT_ETHERNET;
    RemoteStatus::instance().setRemote(true);
    RemoteStatus::instance().setLockout(true);
    return 0;
}

short command_handle_SYST_VERSQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    Uprintf_response("%s", "1999.0");
    return 0;
}

short command_handle_SYST_PRESET(const NativeCall& call)
{
    const strParam& choice = call.params[0];
    if (choice.type != PARAM_ABSENT && choice.type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    if (choice.type == PARAM_CHAR_DATA && choice.charData.index == PRESET_FAST)
        return PARSER_ERR_UNAVAILABLE; // the fast preset comes with the instrument views
    remoteReset();
    return 0;
}

short setRemoteEmulation(const NativeCall& call)
{
    return setRemoteEmulation(static_cast<ENUM_REMLANG>(call.constant));
}

} // namespace Parser
