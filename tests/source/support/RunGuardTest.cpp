#include "RunGuard.h"
#include "support/TemporaryRoot.h"

#include <gtest/gtest.h>

TEST(RunGuard, OneHolderAtATime)
{
    Testing::TemporaryRoot root;
    RunGuard first(QStringLiteral("devorize"));
    RunGuard second(QStringLiteral("devorize"));
    RunGuard otherKey(QStringLiteral("another"));

    EXPECT_FALSE(second.isAnotherRunning());
    ASSERT_TRUE(first.tryToRun());
    EXPECT_FALSE(first.isAnotherRunning()) << "the holder is not another instance";
    EXPECT_TRUE(second.isAnotherRunning());
    EXPECT_FALSE(second.tryToRun());
    EXPECT_TRUE(otherKey.tryToRun());
    EXPECT_TRUE(first.lockFileName().startsWith(root.path()));

    first.release();
    EXPECT_FALSE(second.isAnotherRunning());
    EXPECT_TRUE(second.tryToRun());
}
