#include "ScpiTestSupport.h"
#include "native_table.h"

#include <gtest/gtest.h>

TEST(ScpiMatcher, Smoke)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_NativeTable);
    std::string message = "CURR:RANG 1;AC:RANG 2;*CLS;:ARM:LAY2:COUN 5;DEL 1";
    auto commands = parseMessage(&matcher, message);
    for (auto& c : commands)
        printf("%d %u\n", c.code, c.index);
}
