#include "native_language.h"

#include "LanguageDispatcher.h"
#include "native_dispatch.h"
#include "parser_language.h"

namespace Parser {
namespace {

// Only the parser thread runs commands, so one matcher keeps the command
// tree from one command of a message to the next.
SCPI_Matcher& matcher()
{
    static SCPI_Matcher native = [] {
        SCPI_Matcher m;
        SCPI_MatcherInit(&m, &SCPI_NativeTable);
        return m;
    }();
    return native;
}

short runNext(void*, const char** cursor, bool resetTree)
{
    return runNextCommand(&matcher(), cursor, resetTree, dispatch_6170_commands);
}

const LanguageDispatcher NATIVE = {nullptr, runNext, nullptr, nullptr};

} // namespace

void registerNativeLanguage()
{
    Uregister_language(REMLANG_NATIVE, &NATIVE);
}

} // namespace Parser
