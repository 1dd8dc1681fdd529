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

} // namespace Parser

#endif
