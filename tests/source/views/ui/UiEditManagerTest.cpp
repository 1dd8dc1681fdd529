/*
 * Checks that instance() hands out one shared manager and that a change of edit mode made through
 * it is seen by whoever asks next.
 */
#include "UiEditManager.h"

#include <gtest/gtest.h>

using namespace Kestrune;

TEST(UiEditManagerTest, OneManagerHoldsTheEditFlag)
{
    UiEditManager* pManager = UiEditManager::instance();
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(UiEditManager::instance(), pManager);
    EXPECT_FALSE(pManager->isEditEnabled());

    pManager->onEditModeChanged(true);
    EXPECT_TRUE(UiEditManager::instance()->isEditEnabled());
    pManager->onEditModeChanged(false);
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
}
