#ifndef PARSER_EXTRACT_H
#define PARSER_EXTRACT_H

// Typed reads of the parsed parameters for the command handlers. Each
// returns 0, or a negative code (the value is then left untouched).

#include "scpi_types.h"

namespace Parser {

short extractValue(strParam* params, bool* value, unsigned char index);
// A whole, non-negative number of at most 32 bits.
short extractValue(strParam* params, unsigned int* value, unsigned char index);
// A whole number in the int range.
short extractValue(strParam* params, int* value, unsigned char index);
short extractValue(strParam* params, double* value, unsigned char index);
// An absent parameter leaves value untouched and answers 0.
short extractOptionalValue(strParam* params, unsigned int* value, unsigned char index);

// A number, or the alternatives 0, 1, 2 of a MINimum|MAXimum|DEFault record
// as "MIN", "MAX", "DEF" in which. Reads parameter 0.
short extractNumberOrMinMixDef(strParam* params, double* value, const char*& which);
// The same; an absent parameter sets nothing and answers 0.
short extractOptionalNumberOrMinMixDef(strParam* params, double* value, const char*& which);
short extractOptionalMinMaxDef(strParam* params, const char*& which);

// Copies parameter 0, a quoted string of at most maximum characters, NUL
// terminated (destination holds maximum + 1 bytes).
short extractQuotedString(strParam* params, char* destination, unsigned char maximum);

} // namespace Parser

#endif
