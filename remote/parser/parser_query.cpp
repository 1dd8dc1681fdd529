/*
 * Puts the output checks and waits in front of a query's answer and sends the text for an invalid
 * value.
 */
#include "parser_query.h"

#include "RemoteStatus.h"
#include "parser_services.h"
#include "umsgx.h"
#include "uoutput.h"

namespace Parser {

void signalIfResponseBlocked()
{
    Usignal_if_response_blocked();
}

void waitForParserToUnblock()
{
    Uwait_for_parser_to_unblock();
}

short queryPreamble()
{
    // Tested first, so a refused query neither waits nor changes the exchange state.
    if (RemoteStatus::instance().indefiniteResponseSent())
        return UERR_QUERY_AFTER_INDEFINITE;
    signalIfResponseBlocked();
    waitForParserToUnblock();
    UmxReadtoQuery();
    return 0;
}

void returnInvalidValue()
{
    Uprintfast_response(undefinedValueAsString().c_str());
}

} // namespace Parser
