/*
 * Checks that *STB? reads 16, message available, behind an earlier answer.
 */
#include "RemoteFixture.h"

TEST_F(RemoteFixture, TwoQueriesAnswerInOneResponseWithEndOnTheTerminator)
{
    EXPECT_EQ(query("*ESR?;*STB?\n"), "0;16\n");
    EXPECT_TRUE(m_port->lastByteHadEnd());
}
