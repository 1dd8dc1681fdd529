#ifndef PARSER_LANGUAGE_H
#define PARSER_LANGUAGE_H

// The step every command language of the message exchange takes: cut the
// next command off the line, match it against the language's table and run
// the matched entry through the language's dispatcher.

#include "scpi_matcher.h"

namespace Parser {

typedef short (*TableDispatch)(unsigned short index, strParam* params, unsigned int* suffixes,
                               unsigned char suffixCount);

// Moves *cursor past the command (the line is the parser thread's own buffer,
// cut in place). The parser's code when the command does not match, else the
// handler's result.
short runNextCommand(SCPI_Matcher* matcher, const char** cursor, bool resetTree, TableDispatch dispatch);

// The runNext of a language's dispatcher. Only the parser thread runs
// commands, so one matcher per language keeps the command tree from one
// command of a message to the next.
template <const SCPI_Table* Table, TableDispatch Dispatch>
short runNextOf(void*, const char** cursor, bool resetTree)
{
    static SCPI_Matcher matcher = [] {
        SCPI_Matcher m;
        SCPI_MatcherInit(&m, Table);
        return m;
    }();
    return runNextCommand(&matcher, cursor, resetTree, Dispatch);
}

// A dispatcher whose commands take no numeric suffixes, as a TableDispatch.
template <short (*Dispatch)(unsigned short index, strParam* params)>
short withoutSuffixes(unsigned short index, strParam* params, unsigned int*, unsigned char)
{
    return Dispatch(index, params);
}

} // namespace Parser

#endif
