/*
 * Forwards the handlers' requests to the installed function table, or gives a fixed answer when
 * the table or the entry is null.
 */
#include "parser_services.h"

#include "parser_errors.h"

#include <atomic>

namespace Parser {
namespace {

std::atomic<const Services*> s_services{nullptr};

// Fallback is a separate type so that an error enumerator can be given for a short result.
template <typename Result, typename Fallback>
Result call(Result (*Services::*entry)(void*), Fallback fallback)
{
    // The pointer is loaded once, so the null test and the call use the same table even if another
    // is installed meanwhile.
    const Services* services = s_services;
    if (services && services->*entry)
        return (services->*entry)(services->context);
    return fallback;
}

} // namespace

void installServices(const Services* services)
{
    s_services = services;
}

short serializeOperation()
{
    return call(&Services::serializeOperation, short(0));
}

short remoteReset()
{
    return call(&Services::remoteReset, PARSER_ERR_UNAVAILABLE);
}

short executeGroupTrigger()
{
    return call(&Services::executeGroupTrigger, PARSER_ERR_UNAVAILABLE);
}

bool isAdjustmentAccessEnabled()
{
    return call(&Services::isAdjustmentAccessEnabled, false);
}

std::string identity()
{
    return call(&Services::identity, std::string());
}

std::string undefinedValueAsString()
{
    return call(&Services::undefinedValueAsString, std::string("+9.91E+37"));
}

short setRemoteEmulation(ENUM_REMLANG language)
{
    // Written out because call() passes only the context, and this entry also takes the language.
    const Services* services = s_services;
    if (services && services->setEmulationMode)
        return services->setEmulationMode(services->context, language);
    return PARSER_ERR_UNAVAILABLE;
}

} // namespace Parser
