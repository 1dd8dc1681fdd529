#ifndef PARSER_QUERY_H
#define PARSER_QUERY_H

// The steps every native query handler takes before it answers, and the
// answer of a reading query without a valid value.

namespace Parser {

// When the output ring is nearly full the parser thread marks itself blocked
// and, in the wait, runs the message exchange until there is room again.
void signalIfResponseBlocked();
void waitForParserToUnblock();

// Refuses a query that follows an arbitrary ASCII response of the same
// message (-32636, nothing sent); otherwise waits for output room and moves
// the message exchange to the query state. 0 when the answer may follow.
short queryPreamble();

// Sends the remote manager's undefined-value text as one response unit.
void returnInvalidValue();

} // namespace Parser

#endif
