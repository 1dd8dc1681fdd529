#ifndef SINGLE_COMMAND_CASES_H
#define SINGLE_COMMAND_CASES_H

// Table-driven checks of messages that hold one command each.

#include "ScpiTestSupport.h"

#include <gtest/gtest.h>

struct SingleCommandCase {
    const char* line;
    short code;
    unsigned short index; // the entry, for code 0
};

// Each line, parsed from the root of `table`, gives its code and entry, and
// the reference agrees.
inline void expectSingleCommands(const SCPI_Table* table, std::initializer_list<SingleCommandCase> cases)
{
    for (const SingleCommandCase& c : cases) {
        SCOPED_TRACE(c.line);
        SCPI_Matcher matcher;
        SCPI_MatcherInit(&matcher, table);
        std::string message = c.line;
        const std::vector<ParsedCommand> parsed = parseMessage(&matcher, message);
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].code, c.code);
        if (c.code == SCPI_OK) {
            EXPECT_EQ(parsed[0].index, c.index);
        }
        EXPECT_EQ(differencesOnMessage(table, c.line), "");
    }
}

#endif
