#include "native_language.h"

#include "LanguageDispatcher.h"
#include "native_dispatch.h"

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
    // The line is the parser thread's own buffer; the matcher cuts it in place.
    char* line = const_cast<char*>(*cursor);
    unsigned short index = 0;
    strParam params[SCPI_MAX_PARAMS] = {};
    unsigned char suffixCount = 0;
    unsigned int suffixes[SCPI_MAX_SUFFIXES] = {};
    const short result = SCPI_Parse(&matcher(), &line, resetTree ? 1 : 0, &index, params, &suffixCount, suffixes);
    *cursor = line;
    if (result != SCPI_OK)
        return result;
    return dispatch_6170_commands(index, params, suffixes, suffixCount);
}

const LanguageDispatcher NATIVE = {nullptr, runNext, nullptr, nullptr};

} // namespace

void registerNativeLanguage()
{
    Uregister_language(REMLANG_NATIVE, &NATIVE);
}

} // namespace Parser
