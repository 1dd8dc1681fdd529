#include "remmain.h"

#include "event.h"
#include "umsgx.h"

#include <atomic>

namespace {

std::atomic<bool> s_parser_dcl_has_run{false};

} // namespace

void REMclearErrorFlags()
{
    previous_unterm = false;
}

bool REMparserDclHasRan()
{
    return s_parser_dcl_has_run;
}

void REMsetParserDclHasRan(bool ran)
{
    s_parser_dcl_has_run = ran;
}

void REMResetParserDclState()
{
    s_parser_dcl_has_run = false;
}

void REMpostMessageExchange()
{
    EVTnotifier.notify(0, REM_EVENT_MSGX).signal();
}
