/*
 * Parses one command from the line and hands its table index, parameters and suffixes to the
 * language's dispatcher.
 */
#include "parser_language.h"

namespace Parser {

short runNextCommand(SCPI_Matcher* matcher, const char** cursor, bool resetTree, TableDispatch dispatch)
{
    char* line = const_cast<char*>(*cursor);
    unsigned short index = 0;
    strParam params[SCPI_MAX_PARAMS] = {};
    unsigned char suffixCount = 0;
    unsigned int suffixes[SCPI_MAX_SUFFIXES] = {};
    const short result = SCPI_Parse(matcher, &line, resetTree ? 1 : 0, &index, params, &suffixCount, suffixes);
    *cursor = line;
    // The cursor is stored before this test, so the parser's position is kept on failure too.
    if (result != SCPI_OK)
        return result;
    return dispatch(index, params, suffixes, suffixCount);
}

} // namespace Parser
