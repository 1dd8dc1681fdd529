#ifndef PAR_3458_LINEFORMATTER_H
#define PAR_3458_LINEFORMATTER_H

// Turns a 3458A program message into one the common matcher takes: upper
// case outside quoted text, a comma in place of the blank after a command
// word read as that blank, RMATH and RSTATE given the question mark their
// table entries carry, and a semicolon at the end. An empty parameter
// between two commas stays empty and takes its default.

#include "umsgx.h"

#include <cstddef>
#include <string>

namespace parser {

// The longest rewritten line the parser thread's line buffer holds.
enum : std::size_t { F3458_LINE_LIMIT = UINPUT_LINE_SIZE - 1 };

// 0 and the rewritten line in `formatted`, or -32665 (nothing in `formatted`)
// when it would be longer than `limit` characters. Also keeps the line,
// upper case and without surrounding blanks, for F3458_lastCommand.
short F3458_LineFormatter(const char* line, std::string& formatted, std::size_t limit = F3458_LINE_LIMIT);

// The last line given to the formatter, for the 3458A error texts. Parser
// thread only.
std::string F3458_lastCommand();

} // namespace parser

#endif
