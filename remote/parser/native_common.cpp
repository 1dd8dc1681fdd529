// The IEEE 488.2 common commands of the native set.
#include "native_handlers.h"
#include "native_masks.h"

#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "nv.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "parser_services.h"
#include "umsgx.h"
#include "uoutput.h"

namespace Parser {
namespace {

short intQuery(int value)
{
    if (const short refused = queryPreamble())
        return refused;
    Uint_response(value);
    return 0;
}

// One arbitrary ASCII response unit; later queries of the message are refused.
short arbitraryAsciiQuery(const std::string& text)
{
    if (const short refused = queryPreamble())
        return refused;
    Ustart_response();
    Uprintf_aard("%s", text.c_str());
    Uend_aard_response();
    return 0;
}

} // namespace

short command_handle_CLS(const NativeCall&)
{
    RemoteStatus::instance().clear();
    return serializeOperation();
}

short command_handle_ESE(const NativeCall& call)
{
    return setEnableMask(call, &RemoteStatus::setEse);
}

short command_handle_ESEQRY(const NativeCall&)
{
    return intQuery(RemoteStatus::instance().ese());
}

short command_handle_ESRQRY(const NativeCall&)
{
    return intQuery(RemoteStatus::instance().esr());
}

short command_handle_IDNQRY(const NativeCall&)
{
    const short result = arbitraryAsciiQuery(identity());
    if (result == 0)
        isIdnQuery = true;
    return result;
}

short command_handle_OPC(const NativeCall&)
{
    const short result = serializeOperation();
    RemoteStatus::instance().setEventBit(EVENT_OPERATION_COMPLETE, true);
    return result;
}

short command_handle_OPCQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    const short result = serializeOperation();
    Ubool_response(true);
    return result;
}

short command_handle_OPTQRY(const NativeCall&)
{
    return arbitraryAsciiQuery("0");
}

short command_handle_PSC(const NativeCall& call)
{
    bool on = false;
    if (const short error = extractValue(call.params, &on, 0))
        return error;
    RemoteStatus& status = RemoteStatus::instance();
    RemoteSettings& settings = RemoteSettings::active();
    // With the clear off, the masks in use now are the ones power-on restores.
    if (!on && (!settings.setValue(nv::REM_SRE, status.sre(), true) ||
                !settings.setValue(nv::REM_ESE, status.ese(), true)))
        return UERR_SAVE_FAILED;
    if (!settings.setValue(nv::REM_PSC, on ? 1 : 0, true))
        return UERR_SAVE_FAILED;
    return serializeOperation();
}

short command_handle_PSCQRY(const NativeCall&)
{
    return intQuery(RemoteStatus::instance().isPscEnabled() ? 1 : 0);
}

short command_handle_PUD(const NativeCall& call)
{
    if (!isAdjustmentAccessEnabled())
        return PARSER_ERR_PUD_PROTECTED;
    unsigned char* data = nullptr;
    unsigned short length = 0;
    if (SCPI_ParamToArbitraryBlock(&call.params[0], &data, &length) != SCPI_OK)
        return SCPI_ERR_WRONG_TYPE;
    // The store keeps 140 bytes; a longer block is refused whole rather than cut.
    if (length > nv::BLOCK_SIZE)
        return PARSER_ERR_OUT_OF_RANGE;
    if (!nv::set(nv::REM_PUD, reinterpret_cast<const char*>(data), length, nv::CURRENT, true))
        return UERR_SAVE_FAILED;
    return 0;
}

short command_handle_PUDQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    unsigned char data[nv::BLOCK_SIZE];
    const unsigned int length = nv::get(nv::REM_PUD, data, sizeof data, nv::CURRENT);
    if (length == 0)
        return PARSER_ERR_EMPTY_NV;
    Ustart_response();
    Uprintf_aard("#%u%u", Ublock_digits(length), length);
    Uprint_raw(data, length);
    Uend_aard_response();
    return 0;
}

short command_handle_RST(const NativeCall&)
{
    return remoteReset();
}

short command_handle_SRE(const NativeCall& call)
{
    return setEnableMask(call, &RemoteStatus::setSre);
}

short command_handle_SREQRY(const NativeCall&)
{
    return intQuery(RemoteStatus::instance().sre());
}

short command_handle_STBQRY(const NativeCall&)
{
    return intQuery(RemoteStatus::instance().stb());
}

short command_handle_TRG(const NativeCall&)
{
    const short result = executeGroupTrigger();
    if (result >= 0)
        serializeOperation();
    return result;
}

short command_handle_WAI(const NativeCall&)
{
    return serializeOperation();
}

} // namespace Parser
