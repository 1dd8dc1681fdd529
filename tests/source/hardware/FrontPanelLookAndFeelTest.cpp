#include "FrontPanelFixture.h"

#include "setup/LookAndFeel.h"
#include "setup/SettingsFile.h"

using namespace Kestrune;
using Testing::FrontPanelTest;

namespace {

TEST_F(FrontPanelTest, StartsFromTheUsersBacklightSettings)
{
    m_root.write(SettingsFile::PATH, "[General]\nbrightness=80\nscreenTimeout=60\n");
    LookAndFeel look;
    LookAndFeel::m_pInstance = &look;
    look.initialize();
    // One "second" of the time-out lasts a millisecond here.
    m_manager.setInactivityCheckInterval(5);
    m_manager.setScreenTimeoutUnit(1);

    start();
    EXPECT_EQ(m_panel.backlightLevels().front(), 490);
    // Left alone for the time-out, it dims to the dimming level 0.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.backlightLevels().size() == 2; }, DEADLINE_MS));
    EXPECT_EQ(m_panel.backlightLevels().back(), 50);
    LookAndFeel::m_pInstance = nullptr;
}

TEST_F(FrontPanelTest, BrightnessOutsideItsRangeInTheFileNeverReachesThePanel)
{
    m_root.write(SettingsFile::PATH, "[General]\nbrightness=150\n");
    LookAndFeel look;
    LookAndFeel::m_pInstance = &look;
    look.initialize();
    start();
    EXPECT_EQ(m_panel.backlightLevels(), std::vector<int>{325});
    LookAndFeel::m_pInstance = nullptr;
}

} // namespace
