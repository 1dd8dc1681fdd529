#ifndef PAR_3458_HELPERS_H
#define PAR_3458_HELPERS_H

// The response style of the 3458A emulation: the data elements of one answer
// separated by commas, the command's header in front only in the ALPHA query
// format, words or numbers by the format, and the instrument's number forms.
// A query answers: preamble, Ustart_response, Uprint_3458_header, the values,
// Uend_response.

#include <string>

namespace Parser {

// The query formats of QFORMAT; only ALPHA changes what is printed.
enum QUERY_FORMAT_3458 : unsigned char { QUERY_FORMAT_NUM, QUERY_FORMAT_NORM, QUERY_FORMAT_ALPHA };

// The 3458A function view reports its query format through reader (null:
// NORM, the format after a reset).
void set3458QueryFormatReader(QUERY_FORMAT_3458 (*reader)());

// The comma before a data element (none first in a unit); the unit is open.
void separator();
void Uprint_3458_header(const std::string& header);
void Uprint_3458_quotes(const std::string& text);
void Uprint_3458_noquotes(const std::string& text);
// ALPHA: the text for the value; otherwise 1 or 0.
void Uprint_3458(bool value, const std::string& textTrue, const std::string& textFalse);
void Uprint_3458(unsigned int value);
// ALPHA: the text; otherwise the value.
void Uprint_3458_txtval(unsigned int value, const std::string& text);
// ALPHA: word `index` of the '|'-separated list (nothing past its end); otherwise the index.
void Uprint_3458_index(unsigned int index, const std::string& list);
void Uprint_3458_fixed(double value, int digits);
void Uprint_3458_sci(double value, int digits);
void Uprint_3458_eng(double value, int digits);
void Uprint_3458_range(double range);

// The number forms the routines above print.
std::string format3458Fixed(double value, int digits);
// Upper-case exponent letter, a sign and at least two exponent digits.
std::string format3458Sci(double value, int digits);
// As scientific, the exponent lowered to a multiple of 3 and the point moved to match.
std::string format3458Eng(double value, int digits);
// Between 0.002 and 200 (both excluded) two decimals without the leading 0
// and without a trailing 0 or, from 10 up, without decimals (10, 1.0, .1,
// .12); otherwise one decimal and a bare exponent (2.0E2, 2.0E-3).
std::string format3458Range(double range);

// What the GPIB task sends when the instrument is addressed to talk without
// a query: the remote measurement view's reading, taken through fetch
// (installed with setUnqueriedReading3458). send false only prepares it.
// 0 when a reading was sent, -1 otherwise.
int Unqueried_response_3458(bool send);
void setUnqueriedReading3458(bool (*fetch)(bool send));

} // namespace Parser

#endif
