#include "InGuardSelectors.h"
#include "guardcrossing/InGuardCommands.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

TEST(InGuardSelectors, ModelValuesMapToTheirWireValuesWithAFallback)
{
    using namespace InGuardSelectors;
    EXPECT_EQ(commandOf(GUARD_SELECTOR), GUARD_SELECT);
    EXPECT_EQ(wireValue(GUARD_SELECTOR, 0), 1u);
    EXPECT_EQ(wireValue(GUARD_SELECTOR, 1), 2u) << "no row of its own: the fallback";
    EXPECT_EQ(wireValue(TRIGGER_EVENT_SOURCE_SELECTOR, 7), 128u);
}

// A selector without a rule is a programming slip: it must not read past the
// table, and what it yields is refused by the command builder.
TEST(InGuardSelectors, ASelectorWithoutARuleYieldsNoCommand)
{
    const auto unknown = InGuardSelectors::SELECTOR(999);
    EXPECT_FALSE(InGuardCommands::build(InGuardSelectors::commandOf(unknown), 0));
    EXPECT_EQ(InGuardSelectors::wireValue(unknown, 1), 0u);
}

} // namespace
