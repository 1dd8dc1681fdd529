#pragma once

// Shapes shared by the command groups that work through the remote function
// view.

#include "MResult.h"
#include "RemoteManager.h"
#include "parser_query.h"
#include "uoutput.h"

#include <string>

namespace Parser {

inline Kestrune::RemoteFunctionView* functionView()
{
    return Kestrune::RemoteManager::functionConfiguration();
}

// A setting whose own result the command does not answer still reports the
// model's refusal; the model's success codes (stored, unchanged, sent) are
// all plain success.
inline short assertedResult(short result)
{
    return result < 0 ? result : 0;
}

// A query of a function this model lacks still answers, with the given
// placeholder, so that a client waiting for its response is not left
// hanging; the refusal is queued as for the setting.
inline short refuseQuery(std::string const& placeholder)
{
    if (const short refused = queryPreamble())
        return refused;
    Uprintfast_response(placeholder.c_str());
    return Kestrune::MR_SETTINGS_CONFLICT;
}

} // namespace Parser
