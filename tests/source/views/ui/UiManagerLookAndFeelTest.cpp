/*
 * Writes a settings file under a temporary root and checks that UiManager's initialize applies its
 * language, decimal point and brightness.
 */
#include "UiManager.h"
#include "language/Language.h"
#include "setup/LookAndFeel.h"
#include "setup/SettingsFile.h"
#include "support/TemporaryRoot.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

TEST(UiManagerLookAndFeel, InitializeAppliesTheStoredPreferences)
{
    Testing::TemporaryRoot root;
    root.write(SettingsFile::PATH, "[General]\nlanguage=3\nbrightness=70\n");
    LookAndFeel look;
    // Registered before the manager is made, and cleared only after the manager's scope has ended,
    // as look lives on the stack.
    LookAndFeel::m_pInstance = &look;
    QSignalSpy brightness(&look, &LookAndFeel::brightnessChanged);

    {
        UiManager manager;
        manager.initialize();
        EXPECT_EQ(look.language(), LookAndFeel::GERMAN);
        EXPECT_EQ(LookAndFeel::decimalPoint, QLatin1Char(','));
        ASSERT_EQ(brightness.size(), 1);
        EXPECT_EQ(brightness.first().first().toInt(), 70);
    }

    LookAndFeel::m_pInstance = nullptr;
    // The dictionary is not part of look and outlasts it, so English is set again for tests that
    // follow in the same process.
    language::setDictionary(STR_ENGLISH);
    LookAndFeel english;
}

} // namespace
